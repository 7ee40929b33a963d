#pragma once

#include "foundation/ZDFHeader.h"

#include <QFile>
#include <QString>

// A resource container: one file stored compressed and password-protected
// behind a fixed header. Opened by its caller for one store or one
// extraction, then closed.
class ZDFFile
{
public:
    // Open flags, with the values callers pass.
    enum OpenFlags : unsigned {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareDenyWrite = 0x0020,
        modeCreate = 0x1000,
    };

    ZDFFile() = default;
    virtual ~ZDFFile();
    ZDFFile(const ZDFFile&) = delete;
    ZDFFile& operator=(const ZDFFile&) = delete;

    // Opens the container. Opened for reading only, its header is read and
    // checked and an invalid header makes the open fail. Returns the open
    // flag (1 open, 0 not). `exception` is accepted for callers and unused.
    virtual int Open(const QString& path, unsigned flags, void* exception = nullptr);
    virtual void Close();

    // Stores `source` into a container opened for writing. Returns 1 when
    // the container was written whole, 0 when it was not; a failed store
    // leaves the container empty (so it never opens as valid).
    int StoreContent(const QString& source);

    // Produces the stored file at `target` from a container opened for
    // reading. Non-zero on success; 0 on any failure (the target is then
    // left as it was).
    int ExtractContent(const QString& target);

    bool IsOpen() const { return m_open; }
    QString GetFilePath() const { return m_path; }
    const ZDFHeader& GetHeader() const { return m_header; }

private:
    bool makeTempArchiveName();
    void removeTempArchive();

    bool m_open = false;
    QString m_path;
    QString m_tempArchive;
    ZDFHeader m_header;
    QFile m_file;
};
