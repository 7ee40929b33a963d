/*
 * Turns a link (web, FTP, file, or a path on the gateway) into something usable: a cached local
 * file, an address, or a "#BMP(n)" reference. ResolveURL classifies the link and hands it to the
 * resolver of its kind. The resolvers derive a cache file with GetCachePath, ask CheckCache about
 * it, then download, fetch through a host session, or leave the work to a broker, tracked by empty
 * .req and .rdy marker files beside the cached file. They share one scale of results: 0
 * unresolved, 1 requested just now, 2 request still pending, 3 path usable. UploadFile goes the
 * other way and sends a local file to the host.
 */
#include "queries/core/xfObjectURL.h"

#include "environment/xfProxyPolicy.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfProfileSettings.h"
#include "environment/xfSettingsCatalogue.h"
#include "environment/xfTrace.h"
#include "foundation/xfHostInputLimits.h"
#include "foundation/xfProcessUtils.h"
#include "help/core/xfFindRightPath.h"
#include "host/xfHostCaPin.h"
#include "host/xfQuovane400Request.h"
#include "host/xfQuovane400Response.h"
#include "host/xfQuovane400Session.h"
#include "host/xfXmlHelpers.h"
#include "platform/Seams.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <curl/curl.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace {

// Counts redirects, not requests: the download loop runs hops 0 to 5, so at most six requests are
// made for one object.
constexpr int kMaxRedirects = 5;
// Serves twice: as the connect timeout in milliseconds and, divided by 1000, as the 60 seconds a
// transfer may stall.
constexpr long kConnectTimeoutMs = 60000;

QString bitmapReference(long number)
{
    return QStringLiteral("#BMP(%1)").arg(number);
}

bool startsWithCi(const QString& text, const char* prefix)
{
    return text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

// The file name after the last "/", cut at its first "." and upper-cased,
// compared with the reserved image name of the settings (never when that
// is empty).
bool isReservedImage(const QString& link)
{
    const QString reserved = xfGetProfileString(QString::fromLatin1(xfSettings::kSectionApplications),
                                                QString::fromLatin1(xfSettings::kReservedImageName), QString())
                                 .trimmed()
                                 .toUpper();
    if (reserved.isEmpty())
        return false;
    // "/pics/logo.small.gif" gives "logo.small.gif", then "logo", and is compared as "LOGO".
    // Without a slash lastIndexOf returns -1, so the whole link counts as the name.
    QString name = link.mid(link.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return name.toUpper() == reserved;
}

struct FileStatus
{
    bool exists = false;
    qint64 mtime = 0;
};

// Uses lstat and accepts regular files only, so a symbolic link or a folder counts as not existing
// and its time stays 0. The empty path that ResolveServerObject passes when it has no cache path
// also ends as "not existing".
FileStatus statusOf(const QString& path)
{
    FileStatus status;
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    if (!native.isEmpty() && ::lstat(native.constData(), &st) == 0 && S_ISREG(st.st_mode)) {
        status.exists = true;
        status.mtime = qint64(st.st_mtime);
    }
    return status;
}

bool isLink(const QString& path)
{
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    return ::lstat(native.constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// An empty marker file of the user's own (created or truncated); a link in
// its place is never followed.
bool createEmptyFile(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    // Only the presence of a marker is ever tested, so nothing is written to it. Mode 0600 keeps a
    // newly created one private to the user.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// lstat finds a dangling link too, and unlink removes the link itself rather than its target. The
// outcome is not reported; callers that need the place free find out when they create their file
// there.
void removeIfExists(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) == 0)
        ::unlink(native.constData());
}

// --- downloads ---------------------------------------------------------------

struct Sink
{
    FILE* file = nullptr;
    qint64 total = 0;
    qint64 limit = 0;
    bool failed = false;
};

// Returning fewer bytes than offered makes libcurl abort the transfer. The limit is checked before
// writing: with a limit of 1000 and 900 bytes received, a block of 200 raises the total to 1100
// and none of it reaches the file, while a total of exactly 1000 passes.
size_t writeToSink(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<Sink*>(user);
    const size_t bytes = size * count;
    sink->total += qint64(bytes);
    if (sink->limit > 0 && sink->total > sink->limit) {
        sink->failed = true;
        xfHostDownloadLimitScope::NoteExceeded();
        return 0;
    }
    if (std::fwrite(data, 1, bytes, sink->file) != bytes) {
        sink->failed = true;
        return 0;
    }
    return bytes;
}

struct Origin
{
    QString scheme;
    QString host;
    int port = -1;
};

Origin originOf(const QUrl& url)
{
    Origin o;
    o.scheme = url.scheme().toLower();
    o.host = url.host().toLower();
    o.port = url.port(o.scheme == QLatin1String("https") ? 443 : o.scheme == QLatin1String("ftp") ? 21 : 80);
    return o;
}

// An empty host matches nothing, not even another empty one. A gateway setting that cannot be
// parsed therefore leaves every address foreign, and no credentials are sent.
bool sameOrigin(const Origin& a, const Origin& b)
{
    return !a.host.isEmpty() && a.scheme == b.scheme && a.host == b.host && a.port == b.port;
}

} // namespace

// Takes whole seconds since the epoch and leaves the nanoseconds at zero. Cached copies get the
// host's times this way, which lets ResolveServerObject detect a changed object by comparing
// modification times. A link at the path would be stamped itself, not its target.
bool xfSetLocalFileTimes(const QString& path, qint64 accessTime, qint64 modificationTime)
{
    struct timespec times[2] {};
    times[0].tv_sec = time_t(accessTime);
    times[1].tv_sec = time_t(modificationTime);
    const QByteArray native = QFile::encodeName(path);
    return ::utimensat(AT_FDCWD, native.constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

// Loads the object into a temporary file beside the target and renames it over the target only
// when it is complete, so a failure leaves an existing copy as it was. The user and password are
// sent only to hops whose scheme, host and port equal the gateway's; other hosts are asked without
// them.
bool xfDownloadObject(const QString& address, const QString& localPath, const QString& user, const QString& password,
                      const QString& gateway, int gatewaySsl)
{
    QUrl url(address, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || localPath.isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("ftp")))
        return false;
    // An object for the cache: an IFS object's limit unless the road that
    // asked for it set its own; its scope reports a refusal once.
    const xfHostDownloadLimitScope objectLimit(xfHostAnswerKind::IfsObject, true);
    // The gateway's own origin, against which each hop is compared. "gw:8080" without SSL becomes
    // http, gw, 8080; plain "gw" with SSL becomes https, gw, 443.
    Origin home;
    home.scheme = gatewaySsl ? QStringLiteral("https") : QStringLiteral("http");
    {
        const QUrl g(home.scheme + QStringLiteral("://") + gateway + QLatin1Char('/'));
        home.host = g.host().toLower();
        home.port = g.port(gatewaySsl ? 443 : 80);
    }

    const QFileInfo target(localPath);
    // The temporary file has to be in the target's folder: rename replaces a file in one step only
    // within a single file system.
    const QString part = target.absolutePath() + QStringLiteral("/@QV") + target.fileName() + QStringLiteral(".dl");
    const QByteArray partName = QFile::encodeName(part);
    // A leftover of an interrupted download must go first, because O_EXCL refuses to open a file
    // that already exists.
    removeIfExists(part);
    const int fd = ::open(partName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        ::close(fd);
        ::unlink(partName.constData());
        return false;
    }

    CURL* curl = curl_easy_init();
    bool whole = false;
    bool wasHttps = false;
    // Each pass makes one request, and a redirect leads to the next pass. Leaving the loop without
    // setting whole, whether by a break, by running out of hops or for want of a curl handle,
    // makes the download fail.
    for (int hop = 0; curl && hop <= kMaxRedirects; ++hop) {
        const Origin origin = originOf(url);
        // FTP is accepted only as the address the caller gave. A redirect may lead to http or
        // https alone.
        if (origin.scheme != QLatin1String("http") && origin.scheme != QLatin1String("https")
            && !(hop == 0 && origin.scheme == QLatin1String("ftp")))
            break;
        // An HTTPS address is never followed to a plain one.
        if (wasHttps && origin.scheme != QLatin1String("https"))
            break;
        wasHttps = origin.scheme == QLatin1String("https");
        const bool home_ = sameOrigin(origin, home);

        // Drops what an earlier hop wrote, such as the body of a redirect answer. The rewind comes
        // before the truncation because it also flushes buffered bytes, which would otherwise land
        // in the file afterwards.
        std::rewind(file);
        if (::ftruncate(::fileno(file), 0) != 0)
            break;
        Sink sink;
        sink.file = file;
        sink.limit = xfHostDownloadLimitScope::CurrentLimit();
        // Clears the options of the previous hop, so a user, password or CA file set for the
        // gateway does not carry over to the host it redirected to. Every option must therefore be
        // set again below.
        curl_easy_reset(curl);
        const QByteArray urlBytes = url.toEncoded();
        curl_easy_setopt(curl, CURLOPT_URL, urlBytes.constData());
        // Restricts libcurl to the scheme that was just checked. The temporary byte array may go
        // at the end of the statement, since libcurl copies string options.
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, origin.scheme.toLatin1().constData());
        // Redirects are followed by the loop and not by libcurl, so that each new address passes
        // the scheme checks and the origin comparison before anything is sent to it.
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(curl, CURLOPT_UNRESTRICTED_AUTH, 0L);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_NOPROXY, xfNoProxyHosts().constData());
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
        // Gives up when less than one byte per second arrives for 60 seconds. There is no limit on
        // the total time, so a large object on a slow line can still complete.
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kConnectTimeoutMs / 1000);
        curl_easy_setopt(curl, CURLOPT_USERAGENT, xfDefaultSessionAgent);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeToSink);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
        // Lets libcurl refuse an object whose announced size is over the limit before its body is
        // read. writeToSink counts the bytes that really arrive, which covers answers that
        // announce no size.
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(sink.limit));
        const QByteArray userBytes = user.toUtf8();
        QByteArray passwordBytes = password.toUtf8();
        if (home_ && !user.isEmpty()) {
            curl_easy_setopt(curl, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
            curl_easy_setopt(curl, CURLOPT_USERNAME, userBytes.constData());
            curl_easy_setopt(curl, CURLOPT_PASSWORD, passwordBytes.constData());
        }
        QByteArray caFile;
        if (origin.scheme == QLatin1String("https")) {
            curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
            curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
            // The gateway trusts its pinned CA alone; other hosts the
            // system's store, which is only read.
            const QString pinned = home_ ? xfPinnedCaFile(origin.host, origin.port) : QString();
            if (!pinned.isEmpty()) {
                caFile = QFile::encodeName(pinned);
                curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
                // Without this, libcurl could still accept certificates from its default CA
                // directory in addition to the pinned file.
                curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
            }
        }
        const CURLcode code = curl_easy_perform(curl);
        passwordBytes.fill('\0');
        // writeToSink reports its own refusals, but here libcurl stopped the transfer itself, so
        // the exceeded limit has to be noted separately.
        if (code == CURLE_FILESIZE_EXCEEDED)
            xfHostDownloadLimitScope::NoteExceeded();
        if (code != CURLE_OK || sink.failed)
            break;
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        // An FTP reply code is not an HTTP status, so a transfer that libcurl reports as
        // successful is enough.
        if (origin.scheme == QLatin1String("ftp")) {
            whole = true;
            break;
        }
        if (status >= 300 && status < 400) {
            char* next = nullptr;
            // libcurl returns the redirect target as an absolute address, or null if the answer
            // named none, as with a 304. The string belongs to the handle and must be copied
            // before the next pass resets it.
            curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &next);
            if (!next)
                break;
            url = QUrl(QString::fromUtf8(next), QUrl::TolerantMode);
            continue;
        }
        // Only 200 counts as the whole object; a partial (206) or an empty (204) answer must not
        // replace a cached copy.
        whole = status == 200;
        break;
    }
    if (curl)
        curl_easy_cleanup(curl);
    // The flush stands first so that it runs in every case and so that buffered bytes which no
    // longer fit on the disk turn the result into a failure before the rename.
    whole = std::fflush(file) == 0 && whole;
    std::fclose(file);
    if (whole && ::rename(partName.constData(), QFile::encodeName(localPath).constData()) == 0)
        return true;
    ::unlink(partName.constData());
    return false;
}

// --- the link object ----------------------------------------------------------

xfObjectURL::xfObjectURL() = default;

xfObjectURL::xfObjectURL(const QString& link, const QString& library) : m_link(link), m_library(library)
{
    LoadConnectionSettings();
}

xfObjectURL::xfObjectURL(const xfObjectURL& other)
{
    *this = other;
}

xfObjectURL::~xfObjectURL()
{
    m_password.fill(QLatin1Char('\0'));
}

// Copies the link, the connection data and the cache folder only. The mode flags and the results
// of earlier lookups, such as m_skipCache, m_tifFlag, m_fresh, m_requestPending and
// m_resolvedAddress, are not carried over, so a caller that needs them in the copy has to set them
// there.
xfObjectURL& xfObjectURL::operator=(const xfObjectURL& other)
{
    if (this != &other) {
        m_link = other.m_link;
        m_hostAndPort = other.m_hostAndPort;
        m_user = other.m_user;
        m_password = other.m_password;
        m_library = other.m_library;
        m_program = other.m_program;
        m_cacheFolder = other.m_cacheFolder;
        m_ssl = other.m_ssl;
    }
    return *this;
}

// Takes a snapshot: later changes in the environment do not reach this object. Without an
// environment the members keep their values, and an empty m_program then makes ResolveServerObject
// skip the host session.
void xfObjectURL::LoadConnectionSettings()
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    if (!env)
        return;
    m_hostAndPort = env->GetHostAndPort();
    m_user = env->GetUser();
    m_password = env->GetPassword();
    m_program = env->GetHostProgram();
    m_ssl = env->IsSSL();
    m_cacheFolder = env->GetObjectsCacheDirectory();
}

QString xfObjectURL::scheme(bool upper) const
{
    if (upper)
        return m_ssl ? QStringLiteral("HTTPS") : QStringLiteral("HTTP");
    return m_ssl ? QStringLiteral("https") : QStringLiteral("http");
}

QString xfObjectURL::programUrl(bool upper) const
{
    return QStringLiteral("%1://%2/quovane400p/%3").arg(scheme(upper), m_hostAndPort, m_program);
}

// Judges by the prefix alone, ignoring case, and the order of the tests matters. The server image
// folder must come before the general leading slash, and the double backslash of a network path
// before the single one. A path such as "/docs/a.pdf" is kindHttp although it names no host, while
// a lone "/" is kindNone.
int xfObjectURL::GetURLType(const QString& link)
{
    if (link.isEmpty())
        return kindNone;
    const QString upper = link.toUpper();
    const auto begins = [&upper](const char* prefix) { return upper.startsWith(QLatin1String(prefix)); };
    if (begins("HTTP://") || begins("WWW.") || begins("HTTPS://"))
        return kindHttp;
    if (begins("FTP://"))
        return kindFtp;
    if (begins("FILE:"))
        return kindFile;
    if (begins("NOTES://"))
        return kindNotes;
    if (begins("IFS://"))
        return kindIfs;
    if (begins("EXEC://"))
        return kindExec;
    if (begins("EXEI://"))
        return kindExei;
    if (begins("EXEB://"))
        return kindExeb;
    if (begins("SQLI://"))
        return kindSqli;
    if (begins("MAILTO:"))
        return kindMailto;
    if (upper.left(18) == QLatin1String("/QUOVANE400/IMAGES"))
        return kindServerImage;
    if (begins("\\\\"))
        return kindFile;
    if (begins("\\") || begins("/"))
        return link.size() > 1 ? kindHttp : kindNone;
    if (link.size() >= 3 && link.at(0).isLetter() && link.at(1) == QLatin1Char(':')
        && link.at(2) == QLatin1Char('\\'))
        return kindFile;
    return kindNone;
}

// Answers from the text of the link without touching the cache or the host. Kinds other than a
// reserved server image or a command get the "missing" bitmap, so the reference is never empty.
void xfObjectURL::GetURLBitmap(const QString& link, QString& reference, int& kind) const
{
    long number = kBitmapMissing;
    kind = GetURLType(link);
    if (kind == kindServerImage && isReservedImage(link))
        number = kBitmapReserved;
    else if (kind == kindExec)
        number = kBitmapCommand;
    reference = bitmapReference(number);
}

// Maps a link to a file directly inside the cache folder. The folders of the link are dropped: an
// object "/docs/img/logo.gif" becomes "\docs\img\logo.gif" and then "logo.gif". On false cachePath
// is empty, which ResolveHttpURL relies on to skip its download.
bool xfObjectURL::GetCachePath(const QString& link, QString& cachePath)
{
    cachePath.clear();
    if (m_cacheFolder.isEmpty())
        if (xf400EnvironmentControl* env = xfGetEnvironment())
            m_cacheFolder = env->GetObjectsCacheDirectory();
    if (m_cacheFolder.isEmpty() || !qv::platform::ensurePrivateFolder(m_cacheFolder))
        return false;

    int service = 0;
    int port = 0;
    QString server;
    QString object;
    // When the parser finds no object part, the link itself supplies the name.
    xfParseUrl(link, service, server, object, port);
    QString name = object.isEmpty() ? link : object;
    name.replace(QLatin1Char('/'), QLatin1Char('\\'));
    if (!name.startsWith(QLatin1Char('\\'))) {
        // A drive letter, then its colon and a leading backslash.
        name.remove(0, 1);
        if (name.startsWith(QLatin1Char(':'))) {
            name.remove(0, 1);
            if (name.startsWith(QLatin1Char('\\')))
                name.remove(0, 1);
        }
    }
    name = name.mid(name.lastIndexOf(QLatin1Char('\\')) + 1);
    // In this mode "logo.gif" is looked up as "logo.TIF". Synchronised images keep their name,
    // since they are stored just as the host delivers them.
    if (m_tifFlag && !m_synchronisedImage
        && (name.endsWith(QLatin1String(".GIF")) || name.endsWith(QLatin1String(".gif"))))
        name = name.left(name.size() - 3) + QStringLiteral("TIF");
    // Host text becomes a file of the cache only as a plain base name.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QChar(0))
        || name.contains(QLatin1Char('/')))
        return false;
    const QString path = m_cacheFolder + QLatin1Char('/') + name;
    // Refusing a link here keeps callers from reading or copying through it to a place outside the
    // cache folder.
    if (isLink(path))
        return false;
    cachePath = path;
    return true;
}

// "/cache/logo.gif" with ".req" gives "/cache/LOGO.GIF.req", or "/cache/LOGO.TIF.req" when
// m_tifFlag is set. The request and the ready marker share this rule, so names differing only in
// case use the same pair. The test for ".GIF" can be exact because the name is already in upper
// case.
void xfObjectURL::BuildMarkerFileName(const QString& cachePath, const QString& extension,
                                      QString& markerPath) const
{
    // Only the file name is upper-cased: the folder is the cache's own.
    const qsizetype slash = cachePath.lastIndexOf(QLatin1Char('/'));
    QString name = cachePath.mid(slash + 1).toUpper();
    if (m_tifFlag && name.endsWith(QLatin1String(".GIF")))
        name = name.left(name.size() - 4) + QStringLiteral(".TIF");
    markerPath = cachePath.left(slash + 1) + name + extension;
}

// Also records the answer in m_requestPending, which CheckCache consults before it looks at the
// disk again.
bool xfObjectURL::RequestFileExists(const QString& cachePath)
{
    QString marker;
    BuildMarkerFileName(cachePath, QStringLiteral(".req"), marker);
    m_requestPending = statusOf(marker).exists ? 1 : 0;
    return m_requestPending != 0;
}

bool xfObjectURL::CreateRequestFile(const QString& cachePath)
{
    QString marker;
    BuildMarkerFileName(cachePath, QStringLiteral(".req"), marker);
    return createEmptyFile(marker);
}

void xfObjectURL::DeleteRequestFile(const QString& cachePath)
{
    QString marker;
    BuildMarkerFileName(cachePath, QStringLiteral(".req"), marker);
    removeIfExists(marker);
}

bool xfObjectURL::ReadyFileExists(const QString& cachePath) const
{
    QString marker;
    BuildMarkerFileName(cachePath, QStringLiteral(".rdy"), marker);
    return statusOf(marker).exists;
}

void xfObjectURL::DeleteReadyFile(const QString& cachePath)
{
    QString marker;
    BuildMarkerFileName(cachePath, QStringLiteral(".rdy"), marker);
    removeIfExists(marker);
}

bool xfObjectURL::startBroker()
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    return env && env->StartObjectBroker(*this) != 0;
}

// Reports the state of one cached object and, if it is missing, orders it. For a synchronised
// image the result is 0 or 3 only, because its caller fetches it directly. For other objects 0
// comes only from m_skipCache or an empty path; a missing file gives 1 or 2.
int xfObjectURL::CheckCache(const QString& cachePath, QString& localPath)
{
    m_fresh = 0;
    if (m_skipCache || cachePath.isEmpty())
        return 0;
    int state = 0;
    const QString name = cachePath.mid(cachePath.lastIndexOf(QLatin1Char('/')) + 1);
    // A name with a dot is tested as it stands, and one beginning with "*" is never taken as
    // present. A name without a dot goes to xfFindRightPath, which may return a different path;
    // hence localPath and not cachePath is the file to use.
    if (name.contains(QLatin1Char('.'))) {
        if (!name.startsWith(QLatin1Char('*')) && statusOf(cachePath).exists) {
            localPath = cachePath;
            state = 3;
        }
    } else {
        QString found;
        if (xfFindRightPath(found, cachePath)) {
            localPath = found;
            state = 3;
        }
    }
    if (!m_synchronisedImage) {
        if (state == 0) {
            const bool pending = m_requestPending != 0;
            if (pending || RequestFileExists(cachePath)) {
                state = 2;
            } else {
                state = 1;
                // The marker is written before the broker starts, so a later call finds it and
                // answers 2 instead of starting another one. The state is 1 whether or not the
                // broker could be started.
                if (CreateRequestFile(cachePath))
                    startBroker();
            }
        } else if (ReadyFileExists(cachePath)) {
            // The ordered copy has arrived. Both markers are removed so that this is noticed once,
            // and m_fresh tells ResolveServerObject not to order the same object again straight
            // away.
            DeleteReadyFile(cachePath);
            DeleteRequestFile(cachePath);
            m_fresh = 1;
        } else if (RequestFileExists(cachePath)) {
            // A copy exists but a newer one is on order: the state is 2, yet localPath is already
            // set and can be shown meanwhile.
            state = 2;
        }
    }
    return state;
}

// Dispatches on the kind of link. For kinds without a case here, such as mailto links, the result
// is 0 and path is left untouched.
int xfObjectURL::ResolveURL(const QString& link, QString& path, int& kind)
{
    // "/docs/a.pdf" gives ".PDF": the dot is kept and the case raised, which is the form
    // ResolveHttpURL looks up in its list of pages.
    if (link.indexOf(QLatin1Char('.'), 1) > 0)
        m_extension = link.mid(link.lastIndexOf(QLatin1Char('.'))).toUpper();
    kind = GetURLType(link);
    int downloaded = 0;
    switch (kind) {
    case kindHttp:
        // A kindHttp link that is a bare path has no host of its own and is looked up on the
        // gateway.
        if (startsWithCi(link, "HTTP"))
            return ResolveHttpURL(link, path, downloaded);
        return ResolveServerObject(link, path);
    case kindFtp:
        return ResolveFtpURL(link, path);
    case kindFile:
        return ResolveFileURL(link, path);
    case kindNotes:
        path = bitmapReference(kBitmapMissing);
        return 3;
    case kindServerImage: {
        if (link.indexOf(QLatin1Char('/'), 1) < 0)
            return 3;
        if (isReservedImage(link)) {
            path = bitmapReference(kBitmapReserved);
            return 3;
        }
        const int state = ResolveServerObject(link, path);
        // Shows a placeholder until the image is there, while the returned state still tells the
        // caller whether a request is under way.
        if (state != 3)
            path = bitmapReference(kBitmapMissing);
        return state;
    }
    case kindExec:
        path = bitmapReference(kBitmapCommand);
        return 3;
    default:
        return 0;
    }
}

int xfObjectURL::ResolveHttpURL(const QString& link, QString& path, int& downloaded)
{
    m_fromGateway = 0;
    static const QStringList pages = {QStringLiteral(".HTM"), QStringLiteral(".HTML"), QStringLiteral(".JSP"),
                                      QStringLiteral(".PHP")};
    // Web pages are not cached; the address itself is the result and counts as resolved.
    if (pages.contains(m_extension)) {
        m_resolvedAddress = link;
        path = link;
        return 3;
    }
    // A link with a query is handed back unchanged with state 0 and never cached, since the cache
    // name would not be a faithful key for it.
    if (link.contains(QLatin1Char('?'))) {
        path = link;
        return 0;
    }
    m_resolvedAddress = link;
    QString cachePath;
    QString localPath;
    int state = 0;
    if (GetCachePath(link, cachePath))
        state = CheckCache(cachePath, localPath);
    // Synchronised images are downloaded again even when a copy exists. If every attempt fails,
    // path and state fall back to what CheckCache found, so an older copy stays usable.
    if (m_synchronisedImage && !cachePath.isEmpty()) {
        QStringList tries;
        if (!m_extension.isEmpty())
            tries << QString();
        else
            tries = xfDocumentExtensions();
        for (const QString& extension : tries) {
            const QString target = cachePath + extension;
            if (xfDownloadObject(link + extension, target, m_user, m_password, m_hostAndPort, m_ssl)) {
                path = target;
                downloaded = 1;
                return 3;
            }
        }
    }
    path = localPath;
    return state;
}

// Tries two roads: a plain HTTP request if m_httpFirst is set, then a session with the host
// program, which can also compare file times. If the session cannot connect, the result of the
// first road stands.
int xfObjectURL::ResolveServerObject(const QString& objectPath, QString& path)
{
    int state = 0;
    int downloaded = 0;
    if (m_httpFirst)
        state = ResolveHttpURL(QStringLiteral("%1://%2%3").arg(scheme(true), m_hostAndPort, objectPath), path,
                               downloaded);
    if (m_program.isEmpty())
        return state;
    if (m_httpFirst && m_skipCache && state == 3)
        return 3;

    // Kept because the session replaces the address with that of the host program; it is put back
    // at the end if a synchronised image was not obtained.
    const QString savedAddress = m_resolvedAddress;
    auto session = std::make_unique<xfQuovane400Session>(QString::fromLatin1(xfDefaultSessionAgent));
    m_resolvedAddress = programUrl(true);
    session->SetURL(m_resolvedAddress);
    session->SetSSL(m_ssl);
    session->m_user = m_user;
    session->m_password = m_password;
    if (session->Connect(0)) {
        QString cachePath;
        QString localPath;
        const bool cached = GetCachePath(objectPath, cachePath);
        // Read before anything is fetched below, so the comparison with the host concerns the copy
        // that was there.
        const FileStatus local = statusOf(cachePath);
        // CheckCache would otherwise return 0 at once and hide the copy. The flag stays cleared
        // for later calls on this object.
        m_skipCache = 0;
        state = cached ? CheckCache(cachePath, localPath) : 0;
        // A stale synchronised copy stays in use until its successor is whole.
        bool stale = false;
        if (state == 3) {
            path = localPath;
            if (!m_synchronisedImage) {
                // The cached copy can be shown, but a newer one is ordered in the background, so
                // the state becomes 1 while path already names the old file. Without the m_fresh
                // test each delivery would trigger the next order.
                if (!m_fresh && !m_noRefresh && CreateRequestFile(cachePath) && startBroker())
                    state = 1;
            } else {
                xfIFSFileStatus remote;
                if (session->GetIFSObjectInfo(objectPath, remote)) {
                    if (remote.m_mtime != local.mtime) {
                        // The HTTP road has just written this file, so its time is that of the
                        // download. Giving it the host's times makes the next comparison match
                        // instead of fetching it again.
                        if (downloaded) {
                            xfSetLocalFileTimes(localPath, remote.m_atime, remote.m_mtime);
                        } else {
                            stale = true;
                            // State 0 sends the object through the fetch below. If that fails, the
                            // stale flag restores state 3, and path still names the old copy.
                            state = 0;
                        }
                    } else {
                        m_fromGateway = 1;
                    }
                }
            }
        }
        if (cached && m_synchronisedImage && state == 0) {
            if (FetchIFSObject(*session, objectPath, cachePath)) {
                m_fromGateway = 1;
                state = 3;
                path = cachePath;
            } else if (stale) {
                state = 3;
            }
        } else if (cached && !m_synchronisedImage && state == 0) {
            state = CheckCache(cachePath, localPath);
            if (state == 3)
                path = localPath;
        }
        session->Close();
    }
    if (m_synchronisedImage && state == 0) {
        m_resolvedAddress = savedAddress;
        m_fromGateway = 0;
    }
    return state;
}

// Replaces the cached copy by a rename, so a broken transfer leaves the previous one in place.
// Afterwards it stamps the file with the host's times. If those cannot be read the fetch still
// succeeds, but the file keeps its local time and will normally be fetched again at the next
// check.
bool xfObjectURL::FetchIFSObject(xfQuovane400Session& session, const QString& objectPath, const QString& cachePath)
{
    const QFileInfo target(cachePath);
    const QString part = target.absolutePath() + QStringLiteral("/@QV") + target.fileName() + QStringLiteral(".ob");
    removeIfExists(part);
    const QByteArray partName = QFile::encodeName(part);
    // The steps run in this order and stop at the first failure: the file is complete and
    // restricted to the user before it appears under its cache name.
    bool fetched = session.GetIFSObject(objectPath, part, 0, 0, 0) == 1 && ::chmod(partName.constData(), 0600) == 0
        && ::rename(partName.constData(), QFile::encodeName(cachePath).constData()) == 0;
    removeIfExists(part);
    if (fetched) {
        xfIFSFileStatus times;
        if (session.GetIFSObjectInfo(objectPath, times))
            xfSetLocalFileTimes(cachePath, times.m_atime, times.m_mtime);
    }
    return fetched;
}

// Downloads directly only when CheckCache returns 0, that is with m_skipCache set or for a
// synchronised image not yet cached. Otherwise a missing object is left to the broker, and 1 or 2
// is returned with an empty path.
int xfObjectURL::ResolveFtpURL(const QString& link, QString& path)
{
    QString cachePath;
    QString localPath;
    if (!GetCachePath(link, cachePath))
        return 0;
    const int state = CheckCache(cachePath, localPath);
    if (state != 0) {
        path = localPath;
        return state;
    }
    // FTP servers are never the gateway: the transfer is anonymous.
    if (!xfDownloadObject(link, cachePath, m_user, m_password, m_hostAndPort, m_ssl))
        return 0;
    path = cachePath;
    return 3;
}

// Looks for a local file first, then in the cache, and finally asks the host under which address
// it keeps the object.
int xfObjectURL::ResolveFileURL(const QString& link, QString& path)
{
    xfTrace(QStringLiteral("xfObjectURL::ResolveFileURL"));
    // A "file:" link names a local file as RFC 8089 says; drive-letter and
    // network paths name nothing on this system.
    QString local;
    if (startsWithCi(link, "FILE:")) {
        const QUrl url(link, QUrl::TolerantMode);
        const QString host = url.host().toLower();
        const QString file = url.path();
        const bool drive = file.size() >= 2 && file.at(0).isLetter() && file.at(1) == QLatin1Char(':');
        if (url.isValid() && (host.isEmpty() || host == QLatin1String("localhost")) && !drive
            && !file.contains(QLatin1Char('\\')))
            local = file;
    } else {
        xfTrace(QStringLiteral("xfObjectURL::ResolveFileURL file"));
    }
    xfTrace(QStringLiteral("xfObjectURL::ResolveFileURL xfFindRightPath"));
    QString found;
    int state = 0;
    if (!local.isEmpty() && xfFindRightPath(found, local)) {
        xfTrace(QStringLiteral("xfObjectURL::ResolveFileURL xfFindRightPath ok"));
        bool available = true;
        // In this mode a local GIF is replaced by its entry in the cache. State 3 uses the entry
        // and state 0 puts a copy there; with a request outstanding or no cache path the file is
        // not available yet, so path is cleared and the result is 0.
        if (m_tifFlag && found.endsWith(QLatin1String("GIF"), Qt::CaseInsensitive)) {
            QString cachePath;
            QString cached;
            const int cacheState = GetCachePath(found, cachePath) ? CheckCache(cachePath, cached) : 1;
            if (cacheState == 3) {
                found = cached;
            } else if (cacheState == 0) {
                // QFile::copy does not overwrite, so an older entry has to be removed first.
                removeIfExists(cachePath);
                available = QFile::copy(found, cachePath);
                found = cachePath;
            } else {
                available = false;
            }
        }
        xfTrace(QStringLiteral("xfObjectURL::ResolveFileURL GetStatus"));
        if (available && statusOf(found).exists) {
            xfTrace(QStringLiteral("xfObjectURL::ResolveFileURL GetStatus ok"));
            path = found;
            state = 3;
        } else {
            xfTrace(QStringLiteral("xfObjectURL::ResolveFileURL GetStatus ko"));
            path.clear();
        }
    } else {
        xfTrace(QStringLiteral("xfObjectURL::ResolveFileURL ObjectExistInCache"));
        QString cachePath;
        QString cached;
        if (GetCachePath(link, cachePath))
            state = CheckCache(cachePath, cached);
        if (state != 0) {
            path = cached;
        } else {
            QString address;
            if (GetObjectURL(link, address) >= 0)
                state = ResolveServerObject(address, path);
        }
    }
    xfTrace(QStringLiteral("xfObjectURL::ResolveFileURL End"));
    return state;
}

// Asks the host program for the address of a named object. A negative result means that no address
// was set; otherwise it is the STATUS of the answer, or 0 if that is not a number. ResolveFileURL
// goes on only with a result of 0 or more.
int xfObjectURL::GetObjectURL(const QString& objectName, QString& address)
{
    if (m_noObjectUrl)
        return -1;
    xfQuovane400Request request;
    QByteArray buffer;
    int length = 0;
    if (request.BuildRequest(buffer, length, QStringLiteral("GETGOBJ"),
                             {{QStringLiteral("QVDSPFLIB"), m_library}, {QStringLiteral("OBJNAME"), objectName}})
            <= 0
        || length <= 0)
        return -1;
    auto session = std::make_unique<xfQuovane400Session>(QString::fromLatin1(xfDefaultSessionAgent));
    session->SetURL(programUrl(false));
    session->SetSSL(m_ssl);
    session->m_user = m_user;
    session->m_password = m_password;
    int status = -1;
    if (session->Connect(0) && session->Post(buffer.data(), length) > 0) {
        xfQuovane400Response answer;
        answer.DecodeHostResponseBuffer(session->GetBuffer(), session->GetBodyLength());
        QString objectUrl;
        QString statusText;
        // Looks at the direct children of the head element only. If an element is repeated, the
        // last one counts.
        for (const xmlNode* e = answer.m_headElement ? answer.m_headElement->children : nullptr; e; e = e->next) {
            if (e->type != XML_ELEMENT_NODE)
                continue;
            if (xfXmlStrCmp(e->name, "OBJURL") == 0)
                objectUrl = xfXmlNodeGetContentW(e).trimmed();
            else if (xfXmlStrCmp(e->name, "STATUS") == 0)
                statusText = xfXmlNodeGetContentW(e).trimmed();
        }
        // An answer that merely repeats the name adds nothing, so it is treated like no answer and
        // the status stays -1.
        if (!objectUrl.isEmpty() && objectUrl != objectName) {
            bool ok = false;
            const int value = statusText.toInt(&ok);
            status = ok ? value : 0;
            address = objectUrl;
        }
    }
    session->Close();
    return status;
}

// Returns 1 if the host accepts the folder, 0 if it refuses or cannot be asked, and -1 if the path
// has no slash and so names no folder. For "/docs/a.txt" the folder asked about is "/docs/", with
// its final slash.
int xfObjectURL::CheckRemoteFolder(xfQuovane400Session& session, const QString& ifsPath)
{
    const qsizetype slash = ifsPath.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return -1;
    if (session.CheckIFSPath(ifsPath.left(slash + 1)) <= 0)
        return 0;
    xfQuovane400Response answer;
    return answer.DecodeHostResponseBuffer(session.GetBuffer(), session.GetBodyLength()) == xfActionProceed ? 1 : 0;
}

// Sends a local file to the host named in the link, or to the gateway if it names none. Returns 3
// on success, like the resolvers, and 0 for each kind of failure.
int xfObjectURL::UploadFile(const QString& link, const QString& localFile)
{
    int service = 0;
    int port = 0;
    QString server;
    QString object;
    xfParseUrl(link, service, server, object, port);
    if (object.isEmpty())
        object = link;
    QString host = server;
    if (!host.isEmpty() && port > 0)
        host += QStringLiteral(":%1").arg(port);
    if (host.isEmpty())
        host = m_hostAndPort;
    QString program = m_program;
    if (program.isEmpty())
        if (xf400EnvironmentControl* env = xfGetEnvironment())
            program = env->GetHostProgram();

    auto session = std::make_unique<xfQuovane400Session>(QString::fromLatin1(xfDefaultSessionAgent));
    session->SetURL(QStringLiteral("%1://%2/quovane400p/%3").arg(scheme(true), host, program));
    session->SetSSL(m_ssl);
    // The credentials belong to the gateway alone.
    const bool gateway = QString::compare(host, m_hostAndPort, Qt::CaseInsensitive) == 0;
    if (gateway) {
        session->m_user = m_user;
        session->m_password = m_password;
    }
    int result = 0;
    if (session->Connect(0)) {
        // A small request first shows that the host program answers; the folder check and the
        // transfer are not attempted without it.
        const bool idle = session->SendIdle() > 0 && session->GetStatus() >= 200 && session->GetStatus() <= 298;
        // Only a refusal (0) stops the upload. The -1 of a path without a folder passes, because
        // there is no folder to check.
        if (idle && CheckRemoteFolder(*session, object) != 0 && session->PutFileInIFS(localFile, object, 0) == 1)
            result = 3;
        session->Close();
    }
    return result;
}
