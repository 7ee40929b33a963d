/*
 * Starts programs, hands documents to the desktop, writes ".desktop" shortcuts, and offers helpers
 * for ZIP archives, URLs and profiles. Opening goes through xfShellExecuteAndWait, which applies
 * the desktop policy first and then calls the installed handler or, without one, defaultShellOpen.
 * The three replaceable handlers are process-wide state, reached through accessor functions.
 * xfCreateStartMenuShortcut and xfCreateDesktopShortcut make the destination folder before they
 * call xfCreateShortcut, because that refuses a folder that does not exist.
 */
#include "foundation/xfProcessUtils.h"

#include "foundation/CEZCompressionLibrary32Wrapper.h"
#include "foundation/xfDesktopOpenPolicy.h"
#include "foundation/xfFileUtils.h"
#include "foundation/xfPathUtils.h"
#include "foundation/xfProfileApi.h"
#include "platform/DesktopLaunch.h"
#include "platform/Seams.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QRegularExpression>
#include <QUrl>

#include <zip.h>

#include <cerrno>
#include <cstring>

namespace {

// Returning a reference lets the setter assign through the same function that callers test. The
// static is built at first use, so it does not depend on the initialisation order of other files.
xfShellOpenHandler& shellHandler()
{
    static xfShellOpenHandler h;
    return h;
}

xfOpenWithChooser& openWithChooser()
{
    static xfOpenWithChooser c;
    return c;
}

xfRegisterServerHandler& registerHandler()
{
    static xfRegisterServerHandler h;
    return h;
}

// The type's default application as the desktop launches it (which tells
// the process); "xdg-open" when the desktop knows none.
qint64 defaultShellOpen(const QString& verb, const QString& file)
{
    // The chooser's answer is final: a 0 from it does not fall through to the default application.
    if (verb.compare(QLatin1String("openas"), Qt::CaseInsensitive) == 0 && openWithChooser())
        return openWithChooser()(file);
    // Any nonzero answer ends the search, including -1 for a program started without a process
    // identifier.
    if (const qint64 launched = qv::platform::launchDefaultApplication(file))
        return launched;
    // The identifier obtained here is that of xdg-open itself, not of the program it goes on to
    // start.
    qint64 pid = 0;
    if (!QProcess::startDetached(QStringLiteral("xdg-open"), {xfDesktopOpenUrl(file).toString(QUrl::FullyEncoded)},
                                 QString(), &pid))
        return 0;
    return pid;
}

// Does nothing while there is no application object. User input is dispatched as well, so a
// function that waits through here can be entered again from an event handler.
void pumpOnce()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// The match is case-sensitive: "Tool.lnk" becomes "Tool", "Tool.LNK" stays.
QString stripLnk(QString name)
{
    if (name.endsWith(QLatin1String(".lnk")))
        name.chop(4);
    return name;
}

// An argument of the Exec key: quoted when it holds reserved characters,
// with '"', '`', '$' and '\' escaped inside the quotes; '%' doubled.
QString execArgument(const QString& arg)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString out = arg;
    // A "%" starts a field code in an Exec line, so a literal one is doubled. It does not call for
    // quotes by itself: "50%" becomes "50%%".
    out.replace(QLatin1Char('%'), QLatin1String("%%"));
    // An empty argument needs the quotes, or it would vanish from the command line.
    bool needsQuotes = out.isEmpty();
    for (QChar c : std::as_const(out))
        if (reserved.contains(c))
            needsQuotes = true;
    if (!needsQuotes)
        return out;
    QString quoted;
    for (QChar c : std::as_const(out)) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// A string value of a desktop entry: backslashes doubled, line breaks escaped.
QString entryValue(const QString& text)
{
    // A raw line break would end the value and start a new line of the entry, so none may get
    // through as it is.
    QString out;
    for (QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (c == QLatin1Char('\r'))
            out += QLatin1String("\\r");
        else if (c == QLatin1Char('\t'))
            out += QLatin1String("\\t");
        else
            out += c;
    }
    return out;
}

QString programsFolder(int)
{
    return xfGetSpecialFolder(CSIDL_PROGRAMS);
}

QString desktopFolder(int)
{
    return xfGetSpecialFolder(CSIDL_DESKTOPDIRECTORY);
}

QString shortcutPath(const QString& folder, const QString& name)
{
    return xfMakePath(folder, name + QStringLiteral(".desktop"));
}

} // namespace

// The result tells whether the program started, not how it ended: the exit code is not looked at.
int xfRunHiddenAndWait(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted())
        return 0;
    while (process.state() != QProcess::NotRunning) {
        // Waits in slices of 50 ms. A slice that times out is followed by one pass over the
        // pending events, which keeps the user interface responsive during a long run.
        if (!process.waitForFinished(50))
            xfWaitPumpingMessages(0);
    }
    return 1;
}

int xfCreateProcess(const QString& program, const QStringList& arguments, const QString& workingFolder, qint64* pid)
{
    qint64 id = 0;
    const bool ok = QProcess::startDetached(program, arguments, workingFolder, &id);
    if (pid)
        *pid = ok ? id : 0;
    return ok ? 1 : 0;
}

int xfWaitPumpingMessages(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    // The time is checked after each pass, so a slow event handler can stretch the wait beyond
    // `milliseconds`.
    do {
        pumpOnce();
    } while (timer.elapsed() < milliseconds);
    return 1;
}

int xfPumpPendingMessages()
{
    pumpOnce();
    return 1;
}

QString xfDesktopUrlOf(const QString& file)
{
    // Addresses the desktop opens as they are; everything else is a local
    // file, named by its file:// URL, so that no name (one starting with
    // "-", say) is ever read as an option.
    static const QStringList kSchemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"),
                                      QStringLiteral("tel"), QStringLiteral("file")};
    // A colon alone does not make an address: "a:b.txt" parses with the scheme "a", which is not
    // in the list, so it is treated as a local file.
    const QUrl url(file, QUrl::StrictMode);
    if (url.isValid() && kSchemes.contains(url.scheme().toLower()) && !file.startsWith(QLatin1Char('-')))
        return url.toString(QUrl::FullyEncoded);
    return QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString(QUrl::FullyEncoded);
}

void xfSetShellOpenHandler(xfShellOpenHandler handler)
{
    shellHandler() = std::move(handler);
}

// Returns as soon as the handler answers; the opened program may still be running.
qint64 xfShellExecuteAndWait(const QString& verb, const QString& file, int)
{
    if (file.isEmpty())
        return 0;
    // The same policy as every other desktop opening: no program, and a
    // mail address without its attachments.
    const QUrl allowed = xfDesktopOpenUrl(file);
    if (!allowed.isValid()) {
        qv::platform::trace(QStringLiteral("xfShellExecuteAndWait(%1): refused, not a document or an address").arg(file));
        return 0;
    }
    // A mail address is taken from the policy's result, since that is where the attachments are
    // gone. Other targets go on as the caller wrote them.
    const QString target = allowed.scheme() == QLatin1String("mailto") ? allowed.toString(QUrl::FullyEncoded) : file;
    // An installed handler receives every verb, "openas" included; the chooser is consulted by the
    // default alone.
    return shellHandler() ? shellHandler()(verb, target) : defaultShellOpen(verb, target);
}

bool xfIsProcessRunning(qint64 pid)
{
    return qv::platform::isProcessRunning(pid);
}

void xfSetOpenWithChooser(xfOpenWithChooser chooser)
{
    openWithChooser() = std::move(chooser);
}

int xfOpenWithDialog(const QString& path)
{
    // xfShellStartedWithoutProcess is -1, hence the test against 0 and not for a positive number.
    return xfShellExecuteAndWait(QStringLiteral("openas"), path) != 0 ? 1 : 0;
}

int xfGetLastErrorText(QString& text)
{
    // Read errno first: the calls below may change it.
    const int code = errno;
    text = QString::fromLocal8Bit(std::strerror(code)).left(260);
    return code;
}

void xfSetRegisterServerHandler(xfRegisterServerHandler handler)
{
    registerHandler() = std::move(handler);
}

int xfRegisterServer(const QString& path)
{
    if (!registerHandler()) {
        qv::platform::trace(QStringLiteral("xfRegisterServer(%1): no component registration here").arg(path));
        return 0;
    }
    return registerHandler()(path);
}

QString xfDesktopEntryText(const QString& name, const QString& target)
{
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\nVersion=1.0\n");
    text += QStringLiteral("Name=%1\n").arg(entryValue(name));
    // Two layers of escaping, undone by the reader in reverse order. The target /opt/a$b is first
    // quoted as "/opt/a\$b"; the entry value then doubles the backslash, so the file holds
    // "/opt/a\\$b". Swapping the two calls would break such names.
    text += QStringLiteral("Exec=%1\n").arg(entryValue(execArgument(target)));
    const QString folder = QFileInfo(target).absolutePath();
    if (!folder.isEmpty())
        text += QStringLiteral("Path=%1\n").arg(entryValue(folder));
    text += QStringLiteral("Terminal=false\n");
    return text;
}

int xfCreateShortcut(const QString& target, const QString& name, const QString& folder)
{
    if (target.isEmpty() && name.isEmpty() && folder.isEmpty())
        return 0;
    if (name.isEmpty() || folder.isEmpty() || !QFileInfo(folder).isDir())
        return 0;
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failed save leaves
    // an earlier shortcut whole. A failed write makes the commit fail, so checking the commit is
    // enough.
    QSaveFile f(shortcutPath(folder, name));
    if (!f.open(QIODevice::WriteOnly))
        return 0;
    f.write(xfDesktopEntryText(name, target).toUtf8());
    if (!f.commit())
        return 0;
    // Desktops launch only entries marked executable.
    QFile::setPermissions(shortcutPath(folder, name), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                          | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                                          | QFileDevice::ReadOther);
    return 1;
}

void xfCreateShortcutInSpecialFolder(const QString& name, const QString& target, const QString& group, int folderId)
{
    const QString base = xfGetSpecialFolder(folderId);
    if (base.isEmpty())
        return;
    // The group folder is not created here, so it has to exist already. An empty group means the
    // base folder.
    xfCreateShortcut(target, name, xfMakePath(base, group));
}

int xfCreateProgramGroup(const QString& group, int common)
{
    const QString base = programsFolder(common);
    if (base.isEmpty())
        return 0;
    xfCreateDirectoryTree(base);
    QString path = base;
    // Either separator splits and empty parts are skipped: "A\B//C" gives A, B and C.
    const QStringList parts = group.split(QRegularExpression(QStringLiteral("[\\\\/]")), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        // Relative parts are refused so that a group cannot lead out of the base folder. Levels
        // named before such a part have been created by then.
        if (part == QLatin1String("..") || part == QLatin1String("."))
            return 0;
        path = xfMakePath(path, part);
        if (!xfFileExists(path))
            xfCreateDirectory(path);
    }
    // The state on disk decides, as the results of the single creations are not looked at. An
    // empty group names the base folder itself.
    return QFileInfo(xfMakePath(base, parts.join(QLatin1Char('/')))).isDir() ? 1 : 0;
}

int xfCreateStartMenuShortcut(const QString& group, const QString& name, const QString& target, int common)
{
    if (!xfCreateProgramGroup(group, common))
        return 0;
    const QString shortName = stripLnk(name);
    QString groupPath = group;
    // The group's levels were created from a split at both separators, so the path needs "/"
    // throughout to reach the same folder.
    groupPath.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString folder = xfMakePath(programsFolder(common), groupPath);
    xfCreateShortcut(target, shortName, folder);
    // Success means that the file is there; an entry saved by an earlier call counts as well.
    return QFileInfo::exists(shortcutPath(folder, shortName)) ? 1 : 0;
}

int xfCreateDesktopShortcut(const QString& name, const QString& target, int common)
{
    const QString shortName = stripLnk(name);
    const QString folder = desktopFolder(common);
    xfCreateDirectoryTree(folder);
    xfCreateShortcut(target, shortName, folder);
    return QFileInfo::exists(shortcutPath(folder, shortName)) ? 1 : 0;
}

int xfCreateQuickLaunchShortcut(const QString& name, const QString& target)
{
    return xfCreateDesktopShortcut(name, target, 0);
}

void xfCreateProgramShortcuts(const QString&, const QString& programFolder, const QString& programFile,
                              const QString& name, int startMenu, const QString& group, int desktop,
                              int quickLaunch)
{
    const QString theGroup = group.isEmpty() ? QStringLiteral("Applicazioni Quovane") : group;
    QString shortcutName = name;
    // The name becomes a file name, so "In/Out" turns into "In-Out" and does not point into a
    // folder. The group is left alone because its separators stand for levels.
    xfReplaceInvalidFileNameChars(shortcutName, QStringLiteral("-"));
    const QString target = xfMakePath(programFolder, programFile);
    // The group is made whatever the three flags say; each flag counts only when it is exactly 1.
    xfCreateProgramGroup(theGroup, 1);
    if (startMenu == 1)
        xfCreateStartMenuShortcut(theGroup, shortcutName, target, 1);
    if (desktop == 1)
        xfCreateDesktopShortcut(shortcutName, target, 1);
    if (quickLaunch == 1)
        xfCreateQuickLaunchShortcut(shortcutName, target);
}

qint64 xfExtractFirstZipEntry(const QString& target, const QString& archive)
{
    int error = 0;
    zip_t* za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error);
    if (!za)
        return 0;
    // Read to the entry's end so that its checksum is checked: a damaged
    // entry is a failure and the target stays as it was.
    const qint64 written = zip_get_num_entries(za, 0) > 0 ? xfZipWriteEntry(za, 0, nullptr, target) : -1;
    // The archive was opened for reading, so discarding frees the handle with nothing to save.
    zip_discard(za);
    return written > 0 ? written : 0;
}

int xfParseUrl(const QString& url, int& service, QString& server, QString& object, int& port)
{
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    int kind = xfUrlUnknown;
    int defaultPort = 0;
    if (scheme == QLatin1String("http")) {
        kind = xfUrlHttp;
        defaultPort = 80;
    } else if (scheme == QLatin1String("https")) {
        kind = xfUrlHttps;
        defaultPort = 443;
    } else if (scheme == QLatin1String("ftp")) {
        kind = xfUrlFtp;
        defaultPort = 21;
    } else if (scheme == QLatin1String("file")) {
        kind = xfUrlFile;
    }
    // Only a "file" address may lack a host.
    if (!parsed.isValid() || kind == xfUrlUnknown || (kind != xfUrlFile && parsed.host().isEmpty())) {
        service = xfUrlUnknown;
        server.clear();
        object = url;
        port = 0;
        return 1;
    }
    service = kind;
    server = parsed.host();
    // The path and query are stored decoded, with "%20" as a space, so they must be encoded again
    // before they go back into a URL.
    object = parsed.path(QUrl::FullyDecoded);
    if (object.isEmpty())
        object = QStringLiteral("/");
    if (parsed.hasQuery())
        object += QLatin1Char('?') + parsed.query(QUrl::FullyDecoded);
    // An explicit port wins over the scheme's own. An https address with path "/a", query "x=1"
    // and no port gives the object "/a?x=1" and port 443.
    port = parsed.port(defaultPort);
    return 1;
}

QString xfGetProfilePassword(const QString& file, const QString& section, const QString& key, const QString&)
{
    return xfProfileGetString(file, section, key, QString());
}
