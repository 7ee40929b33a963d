#pragma once

#include "host/xfQuovane400Session.h"

#include <atomic>

class CxfQFMTSessionEventHandler;

// The file manager's gateway session: the gateway session's IFS transfers,
// reported to an event handler (not owned): the start and end of each
// download and upload, a running total after each piece of a download's
// answer body and after each 1024-byte piece of an uploaded file. The
// upload's path block (and the file's pieces, when translation is asked)
// goes through the fixed host table of CCSID 280.
class CxfQFMTSession : public xfQuovane400Session
{
public:
    explicit CxfQFMTSession(const QString& agent = QStringLiteral("QUOVANE400 5.70"), int accessType = 0);
    ~CxfQFMTSession() override;

    void SetEventHandler(CxfQFMTSessionEventHandler* handler) { m_handler = handler; }
    CxfQFMTSessionEventHandler* GetEventHandler() const { return m_handler; }
    // A flag (not owned) that, once set, breaks off the download or upload
    // in progress within a moment: the transfer then fails. Null: none.
    void SetCancelFlag(const std::atomic<bool>* flag) { m_cancel = flag; }

    // An empty local file is not sent (0). Otherwise the gateway session's
    // upload: 1 only when the gateway accepted the whole body.
    int PutFileInIFS(const QString& localPath, const QString& ifsPath, int translate) override;
    // 1 only when the object was written whole to `localPath`; an answer
    // document in place of the object is a failure.
    int GetIFSObject(const QString& objectName, const QString& localPath, int fromHost, int deleteObject,
                     int zipMode) override;

    // The host table of uploads, PC byte to EBCDIC byte.
    static const xfTranslationTable& HostTable();

protected:
    void OnResponsePiece(qint64 received) override;
    void OnUploadPiece(qint64 sent) override;
    qsizetype UploadPieceSize() const override { return 1024; }
    const xfTranslationTable& UploadToHostTable() const override { return HostTable(); }

private:
    // Watches the cancel flag while the transfer runs (libcurl's progress
    // callback); put back when the transfer ends.
    class CancelWatch;

    CxfQFMTSessionEventHandler* m_handler = nullptr;
    const std::atomic<bool>* m_cancel = nullptr;
    bool m_downloading = false; // answer pieces are a download's only inside GetIFSObject
};
