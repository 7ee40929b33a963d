/*
 * Decides what a live-update run does with each component and how the client is started
 * afterwards. The folder functions supply the install and gateway folders; xfDecideComponent
 * combines them with the component's section of the package description and looks at the installed
 * file to choose between fetching, passing over and refusing. Versions are compared as packed
 * numbers, the text control by its date stamp. The decision itself changes nothing on disk:
 * fetching, and stamping a dated file afterwards, are left to the caller.
 */
#include "updater/core/xfUpdateDecisions.h"

#include "environment/xfComponentPaths.h"
#include "environment/xfGatewayNames.h"
#include "environment/xfProfileSettings.h"
#include "foundation/CQuovaneRegistry.h"
#include "setup/core/xfInstallHelpers.h"
#include "updater/core/xfPacketFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

// Examined whether or not they are installed.
const QStringList kAlwaysExamined{QStringLiteral("QUOVANE400.EXE"), QStringLiteral("QUOSPIFX.EXE"),
                                  QStringLiteral("QV400PLK.DLL"), QStringLiteral("QV400ENG.DLL"),
                                  QStringLiteral("EZCMPL32.DLL")};
// Fixed width with the largest unit first, so comparing two stamps as text orders them by time.
const QString kStampFormat = QStringLiteral("yyyyMMddHHmmss");

QString join(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return name;
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

bool withLibrary(const QString& library)
{
    return !library.isEmpty() && library.compare(QLatin1String("QUOVANE400"), Qt::CaseInsensitive) != 0;
}

QString dataInterceptorPath()
{
    QString path;
    if (!xfGetApplicationExecutablePath(QStringLiteral("QVDATAINTERCEPTOR"), path))
        return {};
    return path;
}

} // namespace

// "1.2" gives 0x0001000200000000, as missing parts count as 0, and "3b" reads as 3. A part above
// 65535 wraps: 70000 is kept as 4464. The 32-bit mask stops a long run of digits from overflowing
// and leaves the low 16 bits unchanged.
quint64 xfParseUpdateVersion(const QString& text)
{
    quint64 value = 0;
    const QStringList parts = text.split(QLatin1Char('.'));
    for (int i = 0; i < 4; ++i) {
        quint64 part = 0;
        if (i < parts.size()) {
            const QString p = parts.at(i).trimmed();
            for (QChar c : p) {
                if (!c.isDigit())
                    break;
                part = part * 10 + quint64(c.digitValue());
                part &= 0xFFFFFFFFULL;
            }
        }
        value = (value << 16) | (part & 0xFFFF);
    }
    return value;
}

// 0 stands for "no version known", which lets xfDecideComponent replace such a file without
// calling it a downgrade.
quint64 xfInstalledFileVersion(const QString& path)
{
    const QString text = xfRecordedFileVersion(path);
    return text.isEmpty() ? 0 : xfParseUpdateVersion(text);
}

QString xfUpdateAppletFolder(const QString& library)
{
    if (withLibrary(library) && !xfIsValidIbmiName(library))
        return {};
    QString folder = QStringLiteral("/quovane400/applet");
    if (withLibrary(library))
        folder += QLatin1Char('/') + library;
    return folder;
}

// With no "DirectoryInstallazione" set, the answer is empty or just the library name. Neither is
// an absolute path, so xfDecideComponent then fetches nothing.
QString xfUpdateInstallFolder(const QString& application, const QString& library)
{
    if (withLibrary(library) && !xfIsValidIbmiName(library))
        return {};
    QString folder = xfGetProfileString(application, QStringLiteral("DirectoryInstallazione"), QString());
    if (withLibrary(library))
        folder = join(folder, library);
    return folder;
}

QString xfGetFileStamp(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    return info.lastModified().toLocalTime().toString(kStampFormat);
}

bool xfSetFileStamp(const QString& path, const QString& stamp)
{
    // Text past fourteen characters is cut off; a shorter one, such as the default "0", does not
    // parse and leaves the file's times alone.
    const QDateTime when = QDateTime::fromString(stamp.left(14), kStampFormat);
    if (!when.isValid())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    return file.setFileTime(when, QFileDevice::FileModificationTime)
        && file.setFileTime(when, QFileDevice::FileAccessTime);
}

QString xfUpdateRefusalText(const QString& why)
{
    return xfComponentRefusalText(why);
}

// The order of the checks matters: the name and the install folder are checked before any local
// path is built from them. Each early return leaves `fetch` false and gives its reason.
xfComponentDecision xfDecideComponent(xfPacketFile& packet, const QString& component, const QString& installFolder,
                                      const QString& appletFolder)
{
    xfComponentDecision d;
    // Upper-cased first, because the names it is compared with below are upper case and compared
    // exactly.
    d.fileName = packet.GetFileName(component).toUpper();
    d.remoteVersion = packet.GetFileVersion(component);
    d.creationDate = packet.GetCreationDate(component);
    d.size = packet.GetFileSize(component);

    // A name from the gateway names a file of the install folder and
    // nothing else.
    if (d.fileName.size() < 5 || d.fileName.startsWith(QLatin1Char(' ')) || !xfIsPlainFileName(d.fileName)) {
        d.reason = QStringLiteral("not a plain file name");
        return d;
    }
    // Files go only into a known install folder, never where the process
    // happens to run.
    if (!QDir::isAbsolutePath(installFolder)) {
        d.reason = QStringLiteral("no install folder");
        return d;
    }
    const QString localName = xfLocalProgramName(d.fileName);
    // This file is looked for where the data interceptor's registered path says, not in the
    // install folder, and is examined only when it exists there.
    const bool interceptor = d.fileName == QLatin1String("QVDI.DLL");
    if (interceptor) {
        d.localPath = dataInterceptorPath();
        d.examined = !d.localPath.isEmpty() && QFileInfo(d.localPath).isFile();
    } else {
        // Our two programs live in the programs folder; every other
        // component where the client keeps what it fetches (the install's
        // library folder), unless an older install left it beside them.
        const bool program = localName != d.fileName;
        d.localPath = join(installFolder, localName);
        if (!program && !QFileInfo(d.localPath).isFile())
            d.localPath = join(xfInstallDataFolder(installFolder), localName);
        // The listed files are examined even when absent, so that a missing one gets fetched. Any
        // other component must already be installed, which means `present` below can be false only
        // for a listed file.
        d.examined = kAlwaysExamined.contains(d.fileName) || QFileInfo(d.localPath).isFile();
    }
    if (!d.examined) {
        d.reason = QStringLiteral("not installed");
        return d;
    }
    d.remotePath = appletFolder + QLatin1Char('/') + d.fileName;
    const bool present = QFileInfo(d.localPath).isFile();

    // The special cases go by the component's section name, not by its file name.
    const QString name = component.toUpper();
    if (name == QLatin1String("ZQDICONS")) {
        // The icons library is not a file of this client.
        d.reason = QStringLiteral("never fetched");
        return d;
    }
    if (name == QLatin1String("TX16")) {
        d.dated = true;
        d.textControl = true;
        // The local stamp is the file's modification time, so the file has to be given the
        // gateway's date after a fetch; otherwise the next run would compare against the time of
        // the download. "same date" also covers a gateway copy that is older.
        d.fetch = !present || d.creationDate > xfGetFileStamp(d.localPath);
        d.reason = d.fetch ? QStringLiteral("newer date") : QStringLiteral("same date");
        return d;
    }
    if (d.localPath.isEmpty()) {
        d.reason = QStringLiteral("no local place");
        return d;
    }
    const quint64 remote = xfParseUpdateVersion(d.remoteVersion);
    const quint64 installed = xfInstalledFileVersion(d.localPath);
    if (present && installed != 0 && remote < installed) {
        d.refused = true;
        d.reason = QString::fromLatin1(xfComponentRefusal::kDowngrade);
        return d;
    }
    d.fetch = !present || remote > installed;
    d.reason = d.fetch ? (present ? QStringLiteral("newer version") : QStringLiteral("missing"))
                       : QStringLiteral("up to date");
    return d;
}

xfRestartCommand xfBuildRestartCommand(const QString& installFolder, const QString& descriptionFileName,
                                       const QString& restartArguments, const xfRestartSignOn& signOn)
{
    xfRestartCommand c;
    const QString client = xfLocalProgramName(QStringLiteral("QUOVANE400.EXE"));
    // Both names go through the same mapping, so the description can only confirm the client; the
    // program started is built from the fixed name, not from the downloaded text.
    if (xfLocalProgramName(descriptionFileName.trimmed()) != client) {
        c.error = QStringLiteral("The package names \"%1\", not the client: nothing is started").arg(descriptionFileName);
        return c;
    }
    if (installFolder.isEmpty()) {
        c.error = QStringLiteral("No install folder: the client cannot be started");
        return c;
    }
    c.program = join(installFolder, client);
    const QStringList given = QProcess::splitCommand(restartArguments);
    // Only the first letter after "/" or "-" counts, in either case: "/Hgw1" and "-hgw1" both
    // answer for H.
    auto hasSwitch = [&given](QChar letter) {
        for (const QString& a : given)
            if (a.size() >= 2 && (a[0] == QLatin1Char('/') || a[0] == QLatin1Char('-')) && a[1].toUpper() == letter)
                return true;
        return false;
    };
    for (qsizetype i = 0; i < given.size(); ++i) {
        const QString& a = given[i];
        // The two-word form drops the file name after it as well, or that name would reach the
        // client as a stray argument.
        if (a == QLatin1String("--password-file")) {
            ++i;
            continue;
        }
        if (a == QLatin1String("--password-stdin") || a.startsWith(QLatin1String("--password-file=")))
            continue;
        c.arguments << a;
    }
    // Host and user are added together or not at all, so a host given in the arguments is never
    // paired with the user of this sign-on. Host "gw1" and user "USER1" over HTTPS add "/Hgw1",
    // "/UUSER1" and "/PY".
    if (!signOn.host.isEmpty() && !signOn.user.isEmpty() && !hasSwitch(QLatin1Char('H')) && !hasSwitch(QLatin1Char('U'))) {
        c.arguments << QStringLiteral("/H") + signOn.host << QStringLiteral("/U") + signOn.user;
        if (signOn.https && !hasSwitch(QLatin1Char('P')))
            c.arguments << QStringLiteral("/PY");
    }
    // Any "--password-stdin" already given was dropped above, so the switch appears at most once,
    // and only when the caller will write the password to the client's input.
    if (signOn.passwordOnInput)
        c.arguments << QStringLiteral("--password-stdin");
    return c;
}
