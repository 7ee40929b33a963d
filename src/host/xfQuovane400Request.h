#pragma once

#include "host/xfClientRequest.h"
#include "host/xfRequestConfig.h"

#include <QList>
#include <QPair>
#include <QString>

class xfFormatModel;

// Name/value pairs of a request header, written in the given order.
using xfRequestPairs = QList<QPair<QString, QString>>;

// The request documents the client POSTs to the gateway: root QVDOC, first
// child QVHEAD with one text element per parameter. Every builder replaces
// the previous document, serialises the new one into `buffer` and returns
// its length (0 when no document could be made); `length` receives it too.
class xfQuovane400Request : public xfClientRequest
{
public:
    xfQuovane400Request() = default;
    ~xfQuovane400Request() override = default;

    int SaveToFile(const QString& path) override;
    int GetBuffer(QByteArray& buffer, int& length) override;

    // QVHEAD holding exactly the pairs, in order (the first is usually
    // ACTION): the documents of the gateway's own actions (EXECR, the rule
    // and help actions) that carry no language, code page or installation.
    virtual int BuildHeadRequest(QByteArray& buffer, int& length, const xfRequestPairs& pairs);
    // ACTION, QVLANGID, QVCCSID, QVUUID, then one element per pair. A null
    // action builds nothing and returns `length` unchanged.
    virtual int BuildRequest(QByteArray& buffer, int& length, const QString& action, const xfRequestPairs& pairs);
    // Command lists: a text that begins with "<CMD1>" is split into CMD1,
    // CMD2, ... and CMDCOUNT; any other text goes whole into CMD.
    virtual int BuildCommandRequest(QByteArray& buffer, int& length, const QString& command,
                                    const QString& prologue, const QString& epilogue, const QString& jobName,
                                    const QString& serverJob, const QString& serverJobKey,
                                    const QString& serverProgramKey, const char* batch, const char* action);
    virtual int BuildJobRequest(QByteArray& buffer, int& length, const QString& command, const QString& jobName,
                                const QString& serverJob, const QString& serverJobKey,
                                const QString& serverProgramKey, const char* batch, const char* action);
    // `menuKey` null: no MENUKEY element.
    virtual int BuildStartJobRequest(QByteArray& buffer, int& length, const QString& command,
                                     const QString& menuKey, const QString& jobName, const QString& company,
                                     const QString& action);
    // The sign-on request. With `tokenMode` a client token built from
    // `password` is sent in place of the password.
    virtual int EncodeAuthorizationRequest(QByteArray& buffer, int& length, const QString& action,
                                           const QString& user, const QString& password, const QString& time,
                                           int tokenMode);
    virtual int BuildMenuRequest(QByteArray& buffer, int& length, const QString& action,
                                 const xfRequestConfig& config, const QString& company, int mode);
    virtual int BuildHelpClassListRequest(QByteArray& buffer, int& length, const xfRequestConfig& config,
                                          const QString& displayFileLibrary);
    virtual int BuildHelpDocumentRequest(QByteArray& buffer, int& length, const xfRequestConfig& config,
                                         const QString& key, const QString& displayFileLibrary);
    virtual int BuildDisplayFileRequest(QByteArray& buffer, int& length, const QString& action,
                                        const QString& displayFile, const QString& library, int ccsid,
                                        const xfRequestConfig& config);
    virtual int BuildDefaultsRequest(QByteArray& buffer, int& length, const QString& action, const QString& library,
                                     const QString& user, const QString& company, const QString& group,
                                     const QString& language, const QString& key, const QString& id,
                                     const QString& description, int standard, const QString& fileName,
                                     int data);
    virtual int BuildParameterRequest(QByteArray& buffer, int& length, const char* action, const QString& p1,
                                      const QString& p2, const QString& p3);
    // READSUBFILE with the pairs and the filter bytes in Base64 under
    // CONDITIONS.
    virtual int BuildReadSubfileRequest(QByteArray& buffer, int& length, const QByteArray& filter,
                                        const xfRequestPairs& pairs);

    // "%08X%s" of the time in seconds and the environment's password,
    // translated to EBCDIC (CCSID 280) and Base64-encoded; kept as the last
    // token.
    QString BuildUserToken();
    const QString& LastUserToken() const { return m_userToken; }

    // The print-log value: "1" when the environment's PrintLogOnCGI is on.
    static QString PrintLogValue();

    // Subfile roll values of the last "ROLLNEXT" display request.
    QString m_rollTop;
    QString m_topRecord;
    QString m_lastRecord;
    QString m_lastRecordSent;
    QString m_lastSubfileRecord;

protected:
    // A new document with QVDOC and QVHEAD; QVHEAD, or null.
    xmlNodePtr StartDocument();
    static void Add(xmlNodePtr head, const char* name, const QString& value);
    int Finish(QByteArray& buffer, int& length);
    // The server job, batch flag, client token and session keys that end
    // both job requests.
    void AddServerJobTail(xmlNodePtr head, const QString& serverJob, const QString& serverJobKey,
                          const QString& serverProgramKey, const char* batch);

    QString m_userToken;

public:
    /* --- Display request (xfDisplayRequest.cpp) --- */
    // The display-file request of format `format` with action "PROCEED",
    // "REFRESH", "ROLLNEXT", "ROLLPREV" or "SFLDNLD": job keys, cursor
    // position, subfile position values and, under QVFMTS, the changed
    // records and fields of the formats shown. Consumes the parent format's
    // pending status, status indicator and AID code, and the local files of
    // the large objects it sends. 0 without a format or a document.
    virtual int BuildDisplayRequest(QByteArray& buffer, int& length, xfFormatModel* format, const char* action);
};

// The clock of the client token (seconds since 1970); tests replace it.
// Null restores the system clock.
void xfSetRequestClock(qint64 (*clock)());
