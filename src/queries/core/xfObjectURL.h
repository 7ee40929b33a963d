#pragma once

#include <QString>

class xfQuovane400Session;

// One link to an object that a host screen names (a picture, a document, a
// page, a command), classified by its scheme and resolved to a local file
// of the per-user objects cache: web pages pass as they are; HTTP and FTP
// objects are downloaded; objects of the gateway's IFS are fetched through
// the gateway with a time-stamp check, or asked of the object broker, which
// writes the object into the cache and then a ready marker beside it.
//
// Cache file names come from host text: each is cut to its base name, and
// ".", "..", empty names and names that would pass through a link are
// refused, so that nothing is ever written outside the cache folder. The
// user and password go only to the gateway's own scheme, host and port.
class xfObjectURL
{
public:
    // Link kinds.
    enum Kind {
        kindNone = 0,
        kindHttp = 1,
        kindFtp = 2,
        kindFile = 3,
        kindNotes = 4,
        kindServerImage = 5,
        kindExec = 6,
        kindExei = 7,
        kindExeb = 8,
        kindMailto = 9,
        kindSqli = 10,
        kindIfs = 11,
    };
    // Placeholder pictures of the client ("#BMP(n)").
    static constexpr long kBitmapCommand = 2025;
    static constexpr long kBitmapReserved = 2027;
    static constexpr long kBitmapMissing = 2029;

    xfObjectURL();
    // Keeps the link and the library and takes the connection settings.
    xfObjectURL(const QString& link, const QString& library);
    xfObjectURL(const xfObjectURL& other);
    ~xfObjectURL();
    // Copies the link, host and port, user, password, library, program,
    // cache folder and SSL flag; not the other flags, the resolved address
    // or the extension.
    xfObjectURL& operator=(const xfObjectURL& other);

    // Host and port, user, password, program, SSL flag and cache folder of
    // the environment.
    void LoadConnectionSettings();

    static int GetURLType(const QString& link);
    void GetURLBitmap(const QString& link, QString& reference, int& kind) const;

    // 3 the object is at `path` (or a placeholder reference was written),
    // 2 a request for it is pending, 1 a request has just been filed, 0 not
    // resolved.
    int ResolveURL(const QString& link, QString& path, int& kind);
    int ResolveHttpURL(const QString& link, QString& path, int& downloaded);
    int ResolveServerObject(const QString& objectPath, QString& path);
    int ResolveFtpURL(const QString& link, QString& path);
    int ResolveFileURL(const QString& link, QString& path);

    // The cache file of a link; false (and an empty path) when the link
    // names no acceptable file name or the cache folder cannot be had.
    bool GetCachePath(const QString& link, QString& cachePath);
    // The marker of a cache file: the file name in upper case (".GIF"
    // turned into ".TIF" with the TIF flag), then `extension`.
    void BuildMarkerFileName(const QString& cachePath, const QString& extension, QString& markerPath) const;
    bool RequestFileExists(const QString& cachePath);
    bool CreateRequestFile(const QString& cachePath);
    void DeleteRequestFile(const QString& cachePath);
    bool ReadyFileExists(const QString& cachePath) const;
    void DeleteReadyFile(const QString& cachePath);
    int CheckCache(const QString& cachePath, QString& localPath);

    // Fetches an IFS object whole into its cache file (through a temporary
    // file beside it, so that a failed fetch leaves the old copy) and gives
    // it the object's times; true on success.
    bool FetchIFSObject(xfQuovane400Session& session, const QString& objectPath, const QString& cachePath);

    // The gateway's address of a named object (GETGOBJ): its status, -1
    // when there is none.
    int GetObjectURL(const QString& objectName, QString& address);
    // Puts a local file on the IFS path of the link: 3 when the gateway
    // accepted the idle request, the folder check and the file, else 0.
    int UploadFile(const QString& link, const QString& localFile);
    // Makes sure the folder of an IFS path exists: 1 accepted, 0 refused,
    // -1 when the path has no "/".
    int CheckRemoteFolder(xfQuovane400Session& session, const QString& ifsPath);

    QString m_link;
    QString m_resolvedAddress;
    QString m_extension;
    QString m_hostAndPort;
    QString m_user;
    QString m_password;
    QString m_library;
    QString m_program;
    QString m_cacheFolder;
    int m_synchronisedImage = 0;
    int m_tifFlag = 0;
    int m_fromGateway = 0;
    int m_noObjectUrl = 0;
    int m_httpFirst = 1;
    int m_skipCache = 0;
    int m_requestPending = 0;
    int m_fresh = 0;
    int m_noRefresh = 0;
    int m_ssl = 0;

private:
    // "http" or "https" (upper case when asked).
    QString scheme(bool upper) const;
    QString programUrl(bool upper) const;
    // Downloads `url` into `localPath`, replacing it only with a whole
    // answer; true on success.
    bool download(const QString& url, const QString& localPath) const;
    // Asks the environment to have the object broker fetch the link; true
    // when it started the broker.
    bool startBroker();
};

// Downloads an HTTP(S) or FTP address into `localPath` (replaced only by a
// whole answer). `user` and `password` are sent only when the address (and
// every address it is redirected to) has the scheme, host and port of
// `gateway` ("host:port", `gatewaySsl`); redirects from HTTPS to HTTP are
// refused. HTTPS to the gateway trusts the CA pinned for it, to other hosts
// the system's CA store. True when the file was written whole.
bool xfDownloadObject(const QString& url, const QString& localPath, const QString& user, const QString& password,
                      const QString& gateway, int gatewaySsl);

// Sets a local file's access and modification times (seconds since 1970);
// a link is never followed. True on success.
bool xfSetLocalFileTimes(const QString& path, qint64 accessTime, qint64 modificationTime);
