/*
 * Appends lines to the day files of the diagnostic trace. A writer checks its setting, runs the
 * purge, reads the clock once, builds the day's path from that reading and passes both to
 * appendLine. That function masks the text, then opens, checks, writes and closes the file for
 * each line, so no file stays open between calls. The clock and the registered secrets share one
 * mutex, which is not recursive; the purge flag is an atomic of its own.
 */
#include "environment/xfTrace.h"

#include "environment/xf400EnvironmentControl.h"
#include "foundation/xfFileHelpers.h"
#include "foundation/xfFileUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>

#include <algorithm>

#include "platform/Seams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {

constexpr qint64 kMaxTraceBytes = 300000;
constexpr int kFormatBuffer = 2048;

std::atomic<bool> g_purged{false};

// A function-local static, like the clock and the secret list below, is built at its first use, so
// a trace written while other statics are still being constructed finds it ready.
QMutex& stateMutex()
{
    static QMutex m;
    return m;
}

xfTraceClock& clockRef()
{
    static xfTraceClock c;
    return c;
}

QStringList& secrets()
{
    static QStringList s;
    return s;
}

// A replacement clock runs with the mutex held. It must not trace, mask or set the clock, since
// locking the mutex a second time on the same thread would hang.
QDateTime now()
{
    QMutexLocker lock(&stateMutex());
    return clockRef() ? clockRef()() : QDateTime::currentDateTime();
}

QString tracesFolder(xf400EnvironmentControl* env)
{
    return env->GetDataDirectory() + QStringLiteral("/TRACES");
}


QString dayName(const QString& prefix, const QDateTime& when, const char* suffix)
{
    const QDate d = when.date();
    return QString::asprintf("%s%04d-%02d-%02d%s", prefix.toLocal8Bit().constData(), d.year(), d.month(),
                             d.day(), suffix);
}

// Traces name users, hosts and programs: the folder is 0700 and every day
// file 0600, and one left wider by an older run is narrowed when opened.
void appendLine(const QString& path, const QDateTime& when, const QString& text)
{
    const QTime t = when.time();
    QByteArray line = QString::asprintf("%02d.%02d.%02d ", t.hour(), t.minute(), t.second()).toLocal8Bit();
    line += xfMaskTraceSecrets(text).toLocal8Bit();
    line += '\n';
    qv::platform::ensurePrivateFolder(QFileInfo(path).absolutePath());
    // O_NOFOLLOW refuses a link in place of the day file, and O_APPEND puts each write at the
    // current end even when another process has the file open.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                          0600);
    if (fd < 0)
        return;
    // The checks go through the open descriptor and not the path, so they concern the very file
    // that is about to be written.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) {
        ::close(fd);
        return;
    }
    // A file left at 0644 has 0644 & 077 = 044 and is narrowed to 0644 & 0700 = 0600.
    if ((st.st_mode & 077) != 0)
        ::fchmod(fd, st.st_mode & 0700);
    QFile f;
    // Once this open succeeds, f owns the descriptor and closes it on return; only after a failed
    // open must it be closed by hand.
    if (f.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle))
        f.write(line);
    else
        ::close(fd);
}

QString vformat(const char* format, va_list args)
{
    char buffer[kFormatBuffer];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    return QString::fromLocal8Bit(buffer);
}

} // namespace

void xfSetTraceClock(xfTraceClock clock)
{
    QMutexLocker lock(&stateMutex());
    clockRef() = std::move(clock);
}

void xfResetTracePurge()
{
    g_purged = false;
}

void xfAddTraceSecret(const QString& secret)
{
    if (secret.isEmpty())
        return;
    QMutexLocker lock(&stateMutex());
    if (!secrets().contains(secret))
        secrets().append(secret);
}

QString xfMaskTraceSecrets(const QString& text)
{
    QString out = text;
    QStringList known;
    {
        // The copy lets the lock go before the environment is asked for the password, and the sort
        // below leaves the registered list in its order.
        QMutexLocker lock(&stateMutex());
        known = secrets();
    }
    if (xf400EnvironmentControl* env = xfGetEnvironment()) {
        known << env->GetPassword();
    }
    // Longest first, so a secret that contains another is masked whole.
    std::sort(known.begin(), known.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& s : std::as_const(known))
        if (!s.isEmpty())
            out.replace(s, QStringLiteral("****"));
    return out;
}

QString xfMaskCommandLine(const QString& commandLine)
{
    // The switch must start the text or follow white space, and at least one character must be
    // attached to it: "/Ubob /Pxyz" becomes "/Ubob /P****".
    static const QRegularExpression sw(QStringLiteral("(^|\\s)([/-][PpWw])(\\S+)"));
    QString out = commandLine;
    out.replace(sw, QStringLiteral("\\1\\2****"));
    return xfMaskTraceSecrets(out);
}

QStringList xfMaskArguments(const QStringList& arguments)
{
    QStringList out;
    out.reserve(arguments.size());
    for (const QString& a : arguments)
        out << xfMaskCommandLine(a);
    return out;
}

QString xfTraceFilePath(const QDateTime& when)
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    return tracesFolder(env) + QLatin1Char('/') + dayName(env->GetTracePrefix(), when, ".log");
}

void xfPurgeTraceFiles()
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    // The environment is tested first, so a call without one leaves the flag unset and a later
    // call still purges. The exchange lets just one of several simultaneous callers through.
    if (!env || g_purged.exchange(true))
        return;
    const QString folder = tracesFolder(env);
    qv::platform::ensurePrivateFolder(folder);
    xfDeleteOldFiles(folder, now().addDays(-7), true);
}

void xfTrace(const QString& text)
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    if (!env || !env->m_TraceEnabled)
        return;
    xfPurgeTraceFiles();
    // One reading serves both the file name and the time stamp, so a line written around midnight
    // lands in the file of its own day.
    const QDateTime when = now();
    const QString path = xfTraceFilePath(when);
    const QFileInfo info(path);
    // The size is tested before the write, so the last line may pass the limit: a file of exactly
    // 300000 bytes still grows, one of 300001 is deleted and appendLine creates it anew.
    if (info.exists() && info.size() > kMaxTraceBytes)
        xfRemoveFile(path, true);
    appendLine(path, when, text);
}

void xfTraceFormat(const char* format, ...)
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    // xfTrace repeats this test; making it here spares the formatting while the trace is off.
    if (!env || !env->m_TraceEnabled)
        return;
    va_list args;
    va_start(args, format);
    const QString text = vformat(format, args);
    va_end(args);
    xfTrace(text);
}

void xfTraceTime(const char* format, ...)
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    if (!env || !env->m_TraceTimeStatistics)
        return;
    va_list args;
    va_start(args, format);
    const QString text = vformat(format, args);
    va_end(args);
    xfPurgeTraceFiles();
    const QDateTime when = now();
    appendLine(tracesFolder(env) + QLatin1Char('/') + dayName(QStringLiteral("Times"), when, ".log"), when, text);
}

void xfTraceUserProfile(const QString& text)
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    if (!env || !env->m_TraceEnabled)
        return;
    xfPurgeTraceFiles();
    const QDateTime when = now();
    appendLine(tracesFolder(env) + QLatin1Char('/') + dayName(env->GetTracePrefix(), when, "UsrPrf.log"), when,
               text);
}
