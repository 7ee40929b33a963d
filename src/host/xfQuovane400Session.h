#pragma once

#include "host/xfHostCodePage.h"
#include "host/xfIFSEntry.h"
#include "host/xfQuovane400Request.h"
#include "model/xfModelSession.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

typedef void CURL;
struct curl_slist;
class xfHttpServerEnvironment;
class xfQVHCLList;

// Error codes the session reports for failures of the transport (the last
// error of a failed attempt; 0 after an attempt that got an answer).
enum : long {
    xfSessionErrorNone = 0,
    xfSessionErrorTimeout = 12002,
    xfSessionErrorCannotConnect = 12029,
    xfSessionErrorConnectionAborted = 12030,
    xfSessionErrorCertificateNotTrusted = 12045, // the gateway's CA is not trusted
    xfSessionErrorSecureChannel = 12157,          // any other TLS failure
    xfSessionErrorOther = 12000,
};

// The user agent of the sessions this subsystem and the environment build.
inline constexpr const char* xfDefaultSessionAgent = "QUOVANE400 5.00";

// One HTTP(S) connection of the client with the gateway: one libcurl easy
// handle, one request at a time, blocking. The answer body is streamed into
// the session's response file and post-processed by its content type; the
// HTTP status, content type and content length of the last answer stay
// readable. A 401 on a connection that has already given a 2xx answer is
// answered by one reconnection and one resending of the request.
//
// Credentials are sent with HTTP Basic to the session's own server only:
// redirects are never followed and a request path can never name another
// host. TLS peers are verified; a CA pinned for the host in the user's
// folder (see xfHostCaPin.h) is the only CA trusted for that host.
class xfQuovane400Session : public xfModelSession
{
public:
    explicit xfQuovane400Session(const QString& agent = QString::fromLatin1(xfDefaultSessionAgent),
                                 int accessType = 0);
    ~xfQuovane400Session() override;
    xfQuovane400Session(const xfQuovane400Session&) = delete;
    xfQuovane400Session& operator=(const xfQuovane400Session&) = delete;

    // Stores the URL and splits it into server, object path and port; an
    // "https" URL switches SSL on (an "http" one never switches it off).
    int SetURL(const QString& url);
    // Disconnects and sets the scheme.
    int SetSSL(int on);
    // Opens the connection unless one exists; true when one exists
    // afterwards. `cookie` is accepted and ignored: no local path is ever
    // handed to outside web sites.
    bool Connect(int cookie = 0);
    int Disconnect();
    virtual void Close();
    // Nothing to bring on line on this platform: 1.
    int GoOnline(void* window = nullptr);

    // GET of the object path with `query` (or, with `pathFlag`, of `query`
    // as a complete path on the same server). Query values are
    // percent-encoded here. The body length when the status is 200..298,
    // else 0.
    virtual int Get(const QString& query, const QString& target = QString(), int pathFlag = 0);
    // GET of the object path with a query built from name/value pairs, each
    // name and value percent-encoded on its own, so a value may hold "&",
    // "=" or "%" and still reach the gateway as one value. The typed
    // actions use this form.
    using QueryPairs = QList<QPair<QString, QString>>;
    int GetPairs(const QueryPairs& pairs, const QString& target = QString());
    // POST of the body to the object path. In the ISO-8859-1 XML mode the
    // body is translated to EBCDIC in place first. The body length after
    // post-processing, or 0.
    int Post(char* body, int length, const QString& target = QString());
    int Post(QByteArray& body, const QString& target = QString());

    // Runs the request prepared by Get or Post and streams its body into
    // `path` (created). Total bytes, or -1 when the transfer failed (the
    // error is then in GetLastError()).
    virtual qint64 ReadResponseToFile(const QString& path);

    qint64 LoadResponseFile(const QString& path);
    void AllocateBuffer(qsizetype bytes);
    void FreeBuffer();
    void CreateResponseFileName();
    void DeleteResponseFile();

    // Answer post-processing by content type (see xfQuovane400Session.cpp).
    qint64 ProcessResponse(const QString& target);
    qint64 InflateResponse(const QString& responseFile);
    qint64 UnzipResponse(const QString& responseFile);

    // Host character sets.
    void SelectCodePage(int code) { m_codePage.SelectCodePage(code); }
    void TranslateToHost(unsigned char* target, const unsigned char* source, int length) const
    {
        m_codePage.TranslateToHost(target, source, length);
    }
    void TranslateFromHost(unsigned char* target, const unsigned char* source, int length) const
    {
        m_codePage.TranslateFromHost(target, source, length);
    }
    bool CopyFileFromHost(const QString& target, const QString& source, bool force) const
    {
        return xfCopyFileFromHost(target, source, force, m_codePage.FromHostTable());
    }
    const xfHostCodePage& CodePage() const { return m_codePage; }

    // Status texts of the transfer steps; the progress callback gets them.
    virtual void OnStatusCallback(unsigned long context, unsigned long status, const void* info, unsigned long length);
    static QString StatusText(unsigned long status);
    using ProgressCallback = std::function<void(const QString& text, unsigned long userValue)>;
    void SetProgressCallback(ProgressCallback callback, unsigned long userValue)
    {
        m_progress = std::move(callback);
        m_progressUserValue = userValue;
    }

    // Accessors.
    bool IsConnected() const { return m_connected; }
    unsigned long GetStatus() const { return m_status; }
    long GetLastError() const { return m_lastError; }
    const QString& GetLastErrorText() const { return m_lastErrorText; }
    bool IsCertificateNotTrusted() const { return m_lastError == xfSessionErrorCertificateNotTrusted; }
    const QString& GetContentType() const { return m_contentType; }
    const QString& GetContentLength() const { return m_contentLength; }
    int GetBodyLength() const { return m_bodyLength; }
    const char* GetBuffer() const { return m_buffer.constData(); }
    qsizetype GetBufferSize() const { return m_buffer.size(); }
    QByteArray GetBody() const { return m_buffer.left(qMax(0, m_bodyLength)); }
    double GetElapsed() const { return m_elapsed; }
    bool HasGoodAnswer() const { return m_goodAnswer; }
    int IsSSL() const { return m_ssl; }
    // The pinned CA file used for the current server, empty when none.
    QString GetTrustedCaFile() const;
    // The URL a request path is sent to (scheme, server, port, path).
    QString BuildRequestUrl(const QString& requestPath) const;

    // Members the creator and callers read and write directly.
    QString m_url;
    QString m_server;
    QString m_objectPath;
    QString m_user;
    QString m_password;
    QString m_requestPath;
    QString m_requestHeaders;
    QString m_responseFile;
    QString m_contentType;
    QString m_contentLength;
    QString m_agent;
    QString m_scheme = QStringLiteral("http");
    int m_statusCallback = 1;
    int m_goodAnswer = 0;
    int m_accessType = 0;
    unsigned long m_status = 599;
    int m_bodyLength = 0;
    double m_elapsed = 0;
    unsigned short m_port = 80;
    int m_serviceType = 0;
    int m_ssl = 0;
    // Set while GetPairs runs: the query of the request path is already encoded.
    bool m_queryEncoded = false;

    // IFS transfers and housekeeping
public:
    // Uploads a local file to the IFS path in one POST: the 1024-byte path
    // block, then the file's bytes. 1 only when the request was sent whole
    // and the gateway answered 200..298; the status stays in the session.
    virtual int PutFileInIFS(const QString& localPath, const QString& ifsPath, int translate);
    // Downloads an IFS object into `localPath`: 1 only when one of the three
    // object forms arrived and the local file was written whole. `zipMode`
    // 1 asks for "Y", 2 for "D", anything else for "N".
    virtual int GetIFSObject(const QString& objectName, const QString& localPath, int fromHost, int deleteObject,
                             int zipMode);
    // Times and size of an IFS object; true when the answer is "PROCEED".
    bool GetIFSObjectInfo(const QString& objectName, xfIFSFileStatus& status);
    // The directory file of an IFS path into `target` (POST "GETDIRFL").
    int GetDirectoryFile(const QString& path, const QString& target);
    // Housekeeping POSTs; the answer stays in the receive buffer. Post's
    // result, or -1 when no request could be built.
    int RemoveIFSObject(const QString& objectName);
    int RemoveIFSPath(const QString& path);
    int CheckIFSPath(const QString& path);

protected:
    // The easy handle of the connection (null without one).
    CURL* Handle() const { return m_curl; }

    // Hooks of sessions that report the progress of their transfers, with
    // running totals: each piece of an answer body as it is written to the
    // response file, each piece of an uploaded file as it is handed to the
    // connection. Nothing by default.
    virtual void OnResponsePiece(qint64 received) { (void)received; }
    virtual void OnUploadPiece(qint64 sent) { (void)sent; }
    // Bytes per piece of an uploaded file: the environment's setting (in KB)
    // by default.
    virtual qsizetype UploadPieceSize() const;
    // The table an upload's path block (and its pieces, when asked) is
    // translated with: the session's code page by default.
    virtual const xfTranslationTable& UploadToHostTable() const;

public:
    // Typed gateway actions ---------------------------------------------
    // GET actions: the result of Get (the body length, 0 on failure).
    int SendIdle();
    int SendAlive(const QString& jobName, const QString& jobKey, const QString& programKey);
    // Without a program key the two-key form is sent.
    int SendRetry(const QString& jobKey, const QString& programKey, const QString& jobName);
    int SendQuit(const QString& jobKey, const QString& programKey, const QString& jobName);
    int DisplayJobLog(const QString& jobName, const QString& jobKey, const QString& programKey);
    int GetSpoolFile(const QString& command, const QString& target);
    int RetrieveMessages(const QString& user);
    // Decodes the answer into the server environment and loads its values
    // when the result is positive.
    int GetServerEnvironment(xfHttpServerEnvironment& serverEnvironment);

    // POST actions with the generic builder: Post's result, -1 when no
    // request could be built.
    int GetImageText(const QString& library, const QString& user, const QString& application, const QString& target);
    int GetEnvironments(const QString& user, const QString& group, const QString& library, const QString& target);
    int GetServerConfiguration(const QString& target);
    int GetQvCmd(const QString& library, const QString& user, const QString& company, const QString& application,
                 const xfRequestConfig& config, const QString& target);
    int GetQvFtr(const QString& library, const QString& user, const QString& language, const QString& group,
                 const QString& company, const QString& target);
    int GetFQCommands(const QString& user, const QString& company, const QString& application,
                      const xfRequestConfig& config, const QString& target);
    int GetDisplayFileDescription(const QString& library, const QString& displayFile, int ccsid);
    int UpdateDisplayFileDescription(const QString& library, const QString& displayFile, int ccsid);
    int RefreshSubfile(const QString& jobKey, const QString& programKey, const QString& displayFile,
                       const QString& masterFormat, const QString& library, const QString& target);
    // The LIBRARY texts of the answer's header into `list` (emptied first);
    // the list's count.
    int GetLibraryList(const QString& jobName, const QString& jobNumber, QStringList& list);

    // POST actions with the other builders.
    int GetDisplayFile(const QString& library, const QString& displayFile, int ccsid, const xfRequestConfig& config,
                       const QString& target);
    int GetMenuInfo(const xfRequestConfig& config, const QString& company);
    int GetUserMenu(const xfRequestConfig& config, const QString& company, const QString& target, int mode);
    // The help document of a screen key; when the answer is a help document
    // record, `path` := its document path. Post's result.
    int GetHelpDocument(const xfRequestConfig& config, const QString& key, const QString& displayFileLibrary,
                        QString& path);
    int SaveDefaults(const xfRequestConfig& config, const QString& user, const QString& company,
                     const QString& group, const QString& language, const QString& key, const QString& id,
                     const QString& description, int standard, const QString& fileName);
    int DeleteDefaults(const QString& library, const QString& user, const QString& company, const QString& group,
                       const QString& language, const QString& key, const QString& id,
                       const QString& description, int standard, const QString& fileName);
    int GetDefaultsList(const QString& library, const QString& user, const QString& group,
                        const QString& language, const QString& company, const QString& key,
                        const QString& target);
    int GetDefaults(const QString& library, const QString& user, const QString& group, const QString& language,
                    const QString& company, const QString& key, const QString& id, const QString& description,
                    int standard, const QString& target, int data);
    int ReadSubfile(const QString& jobKey, const QString& programKey, const QString& library,
                    const QString& displayFile, const QString& masterFormat, const QString& format,
                    const QByteArray& filter, int firstRecord, int lastRecord, int pageSize,
                    const QString& target);

    // POST actions with their own documents.
    // A QVDOC whose QVHEAD holds exactly `pairs`, in order (ACTION among
    // them): Post's result, -1 when no request could be built. The answer
    // stays in the receive buffer.
    int PostHeadRequest(const xfRequestPairs& pairs, const QString& target = QString());
    // The action code of the answer, -1 when nothing came back.
    int ExecuteRemote(const QString& command);
    int ExecuteBatch(const QString& serverJobKey, const QString& serverProgramKey, const QString& command);
    // The gateway's command program: 1 when an answer came back, else 0.
    int ExecuteCommand(const QString& command, const QString& target);
    // The gateway's SQL program: waits for the ready path (up to `tries`
    // downloads, a pause after each failure) and downloads the result path
    // into the target (or the response file). The result of that download,
    // or -1.
    int RunSqlQuery(const QString& query, const QString& target, int tries);
    // The pause after a failed poll of the ready path (500 ms).
    void SetSqlPollInterval(int milliseconds) { m_sqlPollInterval = milliseconds; }
    // The FILE texts of a help-template list file; 1 when it was parsed.
    int LoadTemplateFileList(const QString& path, QStringList& list);
    // The help classes of an application library in a language, cached in
    // the user's Xml folder and fetched at most once a day; falls back to
    // the classes of the empty language when the language has none. The
    // list's count.
    int LoadHelpClasses(const QString& applicationLibrary, xfQVHCLList& list, const QString& language);

private:
    int postGeneric(const QString& action, const xfRequestPairs& pairs, const QString& target);
    int postBuilt(int built, QByteArray& buffer, int length, const QString& target);
    int postOwnDocument(const char* action, const xfRequestPairs& pairs, const QString& target);
    int m_sqlPollInterval = 500;

    // End of typed gateway actions -------------------------------------
private:
    enum class Verb { Get, Post };
    // A POST body that is read while it is sent (IFS uploads): its content
    // type, its declared length and curl's read callback.
    struct StreamedBody
    {
        const char* contentType = nullptr;
        qint64 length = 0;
        size_t (*read)(char* buffer, size_t size, size_t count, void* user) = nullptr;
        void* user = nullptr;
    };
    // One attempt: status, content type and length, body into the response
    // file. False when the transport failed.
    bool perform(Verb verb, const QString& requestPath, const char* body, int length,
                 const StreamedBody* stream = nullptr);
    void notify(unsigned long status);
    bool replaceTarget(const QString& decoded, const QString& target);
    // The receive buffer at its usual size for the next answer.
    void reuseBuffer();
    // The options that stay the same for every call on the handle.
    void configureHandle();

    xfHostCodePage m_codePage;
    QByteArray m_buffer;
    qsizetype m_bufferUsed = 0;   // the leading bytes of the buffer an answer filled
    CURL* m_curl = nullptr;
    bool m_handleConfigured = false;
    bool m_handleHasCaFile = false;
    // What the handle trusts beside the system's store: a pinned CA file or
    // a certificate the user accepted in this process ("" for neither).
    QByteArray m_handleTrust;
    curl_slist* m_headers = nullptr;
    bool m_connected = false;
    long m_lastError = 0;
    QString m_lastErrorText;
    ProgressCallback m_progress;
    unsigned long m_progressUserValue = 0;
};

// The host-certificate step asked when a POST over HTTPS finds the gateway's
// CA not trusted: true when it made the CA trusted (the POST is then sent
// once more). None is installed until the sign-on's certificate step lands;
// without one the POST fails with the "not trusted" error.
using xfHostCertificateInstaller = std::function<bool(xfQuovane400Session& session)>;
void xfSetHostCertificateInstaller(xfHostCertificateInstaller installer);
bool xf400InstallHostCertificate(xfQuovane400Session& session);

// Percent-encodes the names and values of a query string ("A=x y&B=é"),
// splitting at "&" and the first "=" of each pair, as a CGI splits it.
QString xfEncodeQueryString(const QString& query);

// Inflates a zlib-stream file into another: 0 when inflation failed, else
// the size of the target (also 0 for an empty stream).
qint64 xfInflateFile(const QString& source, const QString& target);
// The first entry of a ZIP archive into `target`: bytes written, 0 when the
// archive or its entry cannot be read (the target is then untouched).
qint64 xfUnzipFirstEntry(const QString& target, const QString& archive);
