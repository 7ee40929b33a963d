/*
 * Keeps the client's connection data, its settings-backed lists and its local folders. Folder
 * getters work out a path on first request, create the folder where needed and cache the result in
 * a member; log, notification and style folders hang below the user XML folder, which hangs below
 * the data folder. Changing the user or host drops the paths built from them. At the end,
 * xfSetEnvironment chooses the current environment and connects the trace, model and field
 * services to it, while xfGetEnvironment falls back on a static instance.
 */
#include "environment/xf400EnvironmentControl.h"


#include "environment/xfEnvironmentLoading.h"
#include "environment/xfSessionConfig.h"
#include "model/xfSubfileModelEx.h"
#include "environment/xfEnvironmentFieldServices.h"

#include "environment/xfEnvironmentModelServices.h"
#include "environment/xfGatewayNames.h"
#include "environment/xfLibraryFKeyIcons.h"
#include "environment/xfProfileSettings.h"
#include "environment/xfRegistryValue.h"
#include "environment/xfSettingsCatalogue.h"
#include "environment/xfTrace.h"
#include "environment/xfUserProfile.h"
#include "foundation/CQuovaneRegistry.h"
#include "foundation/xfFileHelpers.h"
#include "foundation/xfFileUtils.h"
#include "foundation/xfModuleLog.h"
#include "foundation/xfPathUtils.h"
#include "foundation/xfProductFolders.h"
#include "platform/SecretStore.h"
#include "platform/Seams.h"
#include "queries/core/xfSQLThreadManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QLocale>
#include <QProcess>
#include <QRandomGenerator>

#include <sys/stat.h>

using namespace xfSettings;

namespace {

QString S(const char* text)
{
    return QString::fromLatin1(text);
}

// Host and user names shape local folders: only a plain base name is kept,
// and "." / ".." are refused.
QString safeFolderName(const QString& name)
{
    // Both kinds of separator count, so "a/b\c" gives "c" and "x/.." gives "_". Null characters go
    // before the dot test, because removing one could leave exactly "..". An empty name stays
    // empty.
    QString base = name;
    const int cut = qMax(base.lastIndexOf(QLatin1Char('/')), base.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0)
        base = base.mid(cut + 1);
    base.remove(QChar(0));
    if (base == QLatin1String(".") || base == QLatin1String(".."))
        base = QStringLiteral("_");
    return base;
}

QString hostWithoutPort(const QString& host)
{
    const int colon = host.indexOf(QLatin1Char(':'));
    return colon < 0 ? host : host.left(colon);
}

QString joinPath(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return name;
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

QString userMarkerPath(const QString& application, const QString& name)
{
    QString path;
    xfFormatProductKeyPath(path, QStringLiteral("%1\\%2").arg(application, name));
    return path;
}

// Not owned. Null means that xfGetEnvironment answers the static plain instance.
xf400EnvironmentControl* g_current = nullptr;

// The user asked for the bars at their first places: the tabbed layout
// keeps them under the "Workspace" key, the other layouts as bar records.
void resetBarPositions(const xf400EnvironmentControl& env)
{
    const QString application = env.GetSettingsSection();
    if (env.m_MainFrameVersion == 7) {
        const QString key = QStringLiteral("%1\\%2").arg(QString::fromLatin1(kMakerRootPath), application);
        qv::platform::RegistryHive hive(qv::platform::Hive::User);
        if (hive.keyExists(key) && !hive.deleteKey(key + QStringLiteral("\\Workspace")))
            xfTrace(QStringLiteral("xf400EnvironmentControl::Error deletingk RegKey(%1)").arg(key));
        return;
    }
    for (const char* name : {"ToolBar", "MenuBar", "FKeysBarPosition", "OptionsBarPosition",
                             "ServicesCommandsBarPosition"})
        xfWriteProfileString(application, QString::fromLatin1(name), QString());
}

} // namespace

// --- construction -------------------------------------------------------------

xf400EnvironmentControl::xf400EnvironmentControl()
    : xfBaseModel(PlainModel)
{
    m_cgiDirectory = QStringLiteral("quovane400p");
    m_hostProgram = QStringLiteral("qsxhtml09.pgm");
    m_userAgent = QStringLiteral("QUOVANE400 5.00");
    m_port = 4400;
    m_httpPort = 4400;
    m_tracePrefix = QStringLiteral("Trace");
    LoadLocaleSeparators();
    m_queryRunner = std::make_shared<xfSQLThreadManager>();
}

// The quit request comes first because it is handed this object and needs its members intact. The
// temporary folder is removed before the object stops being the current environment.
xf400EnvironmentControl::~xf400EnvironmentControl()
{
    // The host job this process started ends with it when the session
    // configuration asks for it (QVMSM).
    if (m_sessionConfiguration)
        xfSendQuitOnRelease(*this, m_sessionConfiguration->m_current.QVMSM);
    if (m_dataInterceptorLibrary && m_dataInterceptorLibrary->isLoaded())
        m_dataInterceptorLibrary->unload();
    DeleteTempDirectory();
    m_fkeyIconLibraries.clear();
    if (m_resetBarPositions)
        resetBarPositions(*this);
    // A destroyed environment is never left current.
    if (g_current == this)
        g_current = nullptr;
    m_syncGroups.clear();
}

void xf400EnvironmentControl::LoadLocaleSeparators(const QLocale* locale)
{
    // A separator that is not exactly one character falls back to '.' for decimals or ',' for
    // thousands, since the members hold a single character.
    const QLocale loc = locale ? *locale : QLocale::system();
    const QString dec = loc.decimalPoint();
    const QString grp = loc.groupSeparator();
    m_decimalSeparator = dec.size() == 1 ? dec.at(0) : QLatin1Char('.');
    m_thousandsSeparator = grp.size() == 1 ? grp.at(0) : QLatin1Char(',');
    // The date separator is the first non-letter, non-digit of the short date format.
    m_dateSeparator = QLatin1Char('/');
    // Letters, digits, quotes and blanks are passed over: "dd.MM.yy" gives '.', and a format with
    // nothing else in it keeps '/'.
    const QString fmt = loc.dateFormat(QLocale::ShortFormat);
    for (QChar c : fmt) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('\'') && !c.isSpace()) {
            m_dateSeparator = c;
            break;
        }
    }
    // The two separators must differ, or a number could not be read back. If both came out as '.',
    // the decimal one becomes ','; on any other clash it becomes '.'.
    if (m_decimalSeparator == m_thousandsSeparator)
        m_decimalSeparator = m_decimalSeparator == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.');
}

// --- virtual operations -----------------------------------------------------

void xf400EnvironmentControl::OpenDocument(const QString&, int) {}

int xf400EnvironmentControl::StartObjectBroker(const xfObjectURL&)
{
    return 0;
}

// GetComponentPath and InstallComponent: xfComponentPaths.cpp.

// --- connection data --------------------------------------------------------

void xf400EnvironmentControl::clearUserPaths()
{
    // The XML and log paths contain the user and host names, so they are emptied here and rebuilt
    // by the next GetUserXmlDirectory.
    m_userXmlDirectory.clear();
    m_logDirectory.clear();
    m_userProfileFile.clear();
}

void xf400EnvironmentControl::SetUser(const QString& user)
{
    QString text = user;
    // Only trailing blanks go: "QUSER  " becomes "QUSER", while leading ones stay.
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    m_user = text;
    clearUserPaths();
}

void xf400EnvironmentControl::SetPassword(const QString& password)
{
    m_password = password;
}

void xf400EnvironmentControl::SetHost(const QString& host)
{
    m_host = host;
    // The port stays in m_host as well: "sys1:8080" is kept whole and sets m_port to 8080. Without
    // a colon m_port keeps its former value.
    const int colon = host.indexOf(QLatin1Char(':'));
    if (colon >= 0)
        m_port = int(xfTextToLong(host.mid(colon + 1)));
    clearUserPaths();
}

QString xf400EnvironmentControl::GetHostAndPort()
{
    // The port is written back into m_host: "sys1" with port 4400 becomes "sys1:4400", and later
    // calls return that as it stands. A change to m_port alone no longer shows after that, and
    // code wanting the bare name must use hostWithoutPort.
    if (m_host.isEmpty() || m_host.contains(QLatin1Char(':')))
        return m_host;
    m_host = QStringLiteral("%1:%2").arg(m_host).arg(m_port);
    return m_host;
}

QString xf400EnvironmentControl::GetHostPortString() const
{
    static QString text;
    // A port already in m_host is replaced by m_httpPort: "sys1:8080" with m_httpPort 4400 gives
    // "sys1:4400".
    if (!m_host.isEmpty())
        text = QStringLiteral("%1:%2").arg(hostWithoutPort(m_host)).arg(m_httpPort);
    return text;
}

QString xf400EnvironmentControl::GetBaseUrl()
{
    const QString scheme = m_ssl ? QStringLiteral("https") : QStringLiteral("http");
    m_baseUrl = QStringLiteral("%1://%2/%3/%4").arg(scheme, GetHostAndPort(), m_cgiDirectory, m_hostProgram);
    return m_baseUrl;
}

QString xf400EnvironmentControl::SplitSystemName(const QString& name, int* ssl)
{
    QString text = name.trimmed();
    int scheme = -1;
    if (text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        scheme = 1;
        text = text.mid(8);
    } else if (text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)) {
        scheme = 0;
        text = text.mid(7);
    }
    // A path after the system ("https://host:port/") names nothing more.
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    if (scheme >= 0 && slash >= 0)
        text.truncate(slash);
    if (ssl)
        *ssl = scheme;
    return text;
}

QString xf400EnvironmentControl::SystemName(const QString& hostText, bool ssl)
{
    QString text = hostText.trimmed();
    if (text.endsWith(QLatin1String(":4400")))
        text.chop(5);
    if (text.isEmpty())
        return text;
    return ssl ? QStringLiteral("https://") + text : text;
}

void xf400EnvironmentControl::SetJobName(const QString& name)
{
    QString text = name;
    // Blanks inside the name go too: "MY JOB" becomes "MYJOB".
    text.remove(QLatin1Char(' '));
    m_jobName = text;
}

void xf400EnvironmentControl::SetApplicationName(const QString& name)
{
    m_applicationName = name;
    // The install folder is read from the settings section named after the application, so a
    // cached one would belong to the old name.
    m_installDirectory.clear();
}

void xf400EnvironmentControl::SaveInformationSystem(const QString& code, int makeCurrent)
{
    if (makeCurrent)
        m_informationSystem = code;
    // The code is stored per host and port even when it is not made current, so each system has
    // its own last one.
    xfWriteProfileString(S(kSectionApplications), S(kLastInformationSystemFmt).arg(GetHostAndPort()), code);
}

QString xf400EnvironmentControl::GetSystemUser()
{
    return xfGetProfileString(S(kSectionClientServer), S(kSystemUser), S(kSystemUserDefault));
}

QString xf400EnvironmentControl::GetSystemPassword()
{
    const QString password = xfGetProfileString(S(kSectionClientServer), S(kSystemPassword), QString());
    // The trace is told of the password before a caller receives it.
    xfAddTraceSecret(password);
    return password;
}

void xf400EnvironmentControl::SetSystemPassword(const QString& password)
{
    xfAddTraceSecret(password);
    xfWriteProfileString(S(kSectionClientServer), S(kSystemPassword), password);
    // A new password belongs to no gateway until it is bound to one.
    xfWriteProfileString(S(kSectionClientServer), S(kSystemPasswordGateway), QString());
    // The marks kept beside the former password are reset together with the gateway, so none of
    // them carries over to the new one.
    xfWriteProfileBool(S(kSectionClientServer), S(kSystemPasswordPlain), false);
    xfWriteProfileString(S(kSectionClientServer), S(kSystemPasswordCa), QString());
}

// --- lists in the settings ----------------------------------------------------

void xf400EnvironmentControl::LoadHostList(QStringList& list)
{
    // Appends one entry per slot, empty ones included, so with an empty list passed in, index i is
    // slot i + 1. SaveHostList relies on this to find its slot.
    for (int n = 1; n <= 20; ++n)
        list << xfGetProfileString(S(kSectionUser), S(kHostFmt).arg(n), QString());
}

void xf400EnvironmentControl::SaveHostList()
{
    // The system as the user named it, its port and scheme kept, so the
    // next sign-on goes where this one went.
    const QString host = SystemName(GetHostAndPort(), m_ssl != 0);
    QStringList entries;
    LoadHostList(entries);
    bool found = false;
    int firstEmpty = 0;
    // The search ends at the first empty slot, which is where a new system goes. With slots 1 and
    // 2 filled and no match, it goes to slot 3; with all 20 filled, it replaces slot 20. Upper and
    // lower case count as equal.
    for (int i = 0; i < entries.size(); ++i) {
        if (entries[i].isEmpty()) {
            firstEmpty = i + 1;
            break;
        }
        if (entries[i].toUpper() == host.toUpper()) {
            found = true;
            break;
        }
    }
    if (!found) {
        const int position = firstEmpty > 0 ? firstEmpty : 20;
        xfWriteProfileString(S(kSectionUser), S(kHostFmt).arg(position), host);
    }
    // Here the host keeps its port even when it is the default: GetHostAndPort has completed
    // m_host above, so the list may hold "sys1" while this setting holds "sys1:4400".
    xfWriteProfileString(S(kSectionClientServer), S(kHostname),
                         m_ssl ? QStringLiteral("https://") + m_host : m_host);
}

void xf400EnvironmentControl::SaveUserName()
{
    xfWriteProfileString(S(kSectionClientServer), S(kUsername), m_user);
}

void xf400EnvironmentControl::LoadRecentPrograms(QStringList& list)
{
    const QString application = GetCurrentApplication();
    QStringList values;
    for (int n = 1; n <= 13; ++n)
        values << xfGetProfileString(S(kSectionUser), S(kRecentProgramFmt).arg(application).arg(n), QString());
    // An empty first slot means that nothing has been saved for this application yet, so the empty
    // slots are then read from the older keys, which carry no application name. Empty values are
    // left out of the result.
    const bool oldForm = values.first().isEmpty();
    for (int n = 1; n <= 13; ++n) {
        QString value = values[n - 1];
        if (oldForm && value.isEmpty())
            value = xfGetProfileString(S(kSectionUser), S(kOldRecentProgramFmt).arg(n), QString());
        if (!value.isEmpty())
            list << value;
    }
}

void xf400EnvironmentControl::AddRecentProgram(const QString& program)
{
    QStringList list;
    LoadRecentPrograms(list);
    // A program already listed moves to the front instead of appearing twice: adding C to A, B, C
    // gives C, A, B. A fourteenth entry is not written. Entries that came from the older keys are
    // saved under the application's own keys here.
    const int at = list.indexOf(program);
    if (at >= 0)
        list.removeAt(at);
    list.prepend(program);
    const QString application = GetCurrentApplication();
    for (int n = 1; n <= 13 && n <= list.size(); ++n)
        xfWriteProfileString(S(kSectionUser), S(kRecentProgramFmt).arg(application).arg(n), list[n - 1]);
}

void xf400EnvironmentControl::LoadCurrentShortcut(QString& text)
{
    text = xfGetProfileString(S(kSectionUser), S(kCurrentShortcutFmt).arg(GetCurrentApplication()), QString());
}

void xf400EnvironmentControl::SaveCurrentShortcut(const QString& text)
{
    xfWriteProfileString(S(kSectionUser), S(kCurrentShortcutFmt).arg(GetCurrentApplication()), text);
}

bool xf400EnvironmentControl::IsReleaseVersionRequired() const
{
    xfTrace(QStringLiteral("IsReleaseVersionRequired"));
    // An empty library or exactly "QUOVANE400" needs no release folder, and GetProgramDirectory
    // then uses the install folder itself.
    const QString library = GetGatewayLibrary();
    if (library.isEmpty() || library == QLatin1String("QUOVANE400"))
        return false;
    xfTrace(QStringLiteral("IsReleaseVersionRequired:%1").arg(library));
    return true;
}

// --- folders ------------------------------------------------------------------

QString xf400EnvironmentControl::GetInstallDirectory()
{
    // An empty result does not count as cached, so the search below runs again on the next call.
    // It can also change m_applicationName and write settings.
    if (!m_installDirectory.isEmpty())
        return m_installDirectory;
    const QString app = m_applicationName;
    const bool firstTrace = !m_installTraced;
    m_installTraced = true;
    if (firstTrace)
        xfTrace(QStringLiteral("xf400EnvironmentControl::GetInstallDirectory(%1)").arg(app));

    // At least one character is kept, so the root "/" survives. The answer tells the caller
    // whether the stored setting needs rewriting.
    auto chopSeparators = [](QString& text) {
        bool changed = false;
        while (text.size() > 1 && (text.endsWith(QLatin1Char('/')) || text.endsWith(QLatin1Char('\\')))) {
            text.chop(1);
            changed = true;
        }
        return changed;
    };

    QString install;
    // Two settings hold the folder. kDirectoryInstallazione decides, and kInstallDirectory is only
    // tidied, or filled from it when empty.
    if (!app.isEmpty()) {
        install = xfGetProfileString(app, S(kDirectoryInstallazione), QString());
        if (!install.isEmpty()) {
            if (chopSeparators(install))
                xfWriteProfileString(app, S(kDirectoryInstallazione), install);
            QString other = xfGetProfileString(app, S(kInstallDirectory), QString());
            if (!other.isEmpty()) {
                if (chopSeparators(other))
                    xfWriteProfileString(app, S(kInstallDirectory), other);
            } else {
                xfWriteProfileString(app, S(kInstallDirectory), install);
            }
        }
    }
    // Without a stored folder the running module's title becomes the application name. Only the
    // three titles below also yield the module's own folder; with another title the name still
    // changes and the install folder stays empty.
    if (install.isEmpty()) {
        const QString title = xfGetFileTitle(xfGetModulePath()).toUpper();
        m_applicationName = title;
        if (title == QLatin1String("QUOVANE400") || title == QLatin1String("QUOVANE400E")
            || title == QLatin1String("QUOSPIFX")) {
            install = xfGetModuleFolder(false);
            chopSeparators(install);
            xfWriteProfileString(m_applicationName, S(kDirectoryInstallazione), install);
            xfWriteProfileString(m_applicationName, S(kInstallDirectory), install);
        }
    }
    const QString section = m_applicationName;
    // Values already stored are left alone; only empty ones are filled in for the section that was
    // finally chosen.
    if (!section.isEmpty()) {
        if (xfGetProfileString(section, S(kFileName), QString()).isEmpty()) {
            QString file = QStringLiteral("QUOVANE400.EXE");
            if (section == QLatin1String("QUOSPIFX"))
                file = QStringLiteral("QUOSPIFX.EXE");
            else if (section == QLatin1String("QUOVANE400E"))
                file = QStringLiteral("QUOVANE400E.EXE");
            xfWriteProfileString(section, S(kFileName), file);
        }
        if (xfGetProfileString(section, S(kInstallDirectory), QString()).isEmpty() && !install.isEmpty())
            xfWriteProfileString(section, S(kInstallDirectory), install);
    }
    m_installDirectory = install;
    if (firstTrace) {
        xfTrace(QStringLiteral("xf400EnvironmentControl::GetInstallDirectory(%1)").arg(m_applicationName));
        xfTrace(QStringLiteral("xf400EnvironmentControl::GetInstallDirectory(%1)").arg(install));
    }
    return m_installDirectory;
}

QString xf400EnvironmentControl::GetProgramDirectory()
{
    // While a gateway library is named, the cached folder is dropped on each call, because it
    // depends on that library. So "/opt/qv" with library "QUOV4R0500" gives "/opt/qv/QUOV4R0500".
    if (!GetGatewayLibrary().isEmpty())
        m_programDirectory.clear();
    if (!m_programDirectory.isEmpty())
        return m_programDirectory;
    QString folder = GetInstallDirectory();
    if (IsReleaseVersionRequired()) {
        folder = joinPath(folder, safeFolderName(GetGatewayLibrary()));
        // Only below a known installation: an empty or relative install
        // folder would make the release folder wherever the process runs.
        if (QDir::isAbsolutePath(GetInstallDirectory()))
            xfCreateDirectory(folder);
    }
    m_programDirectory = folder;
    return m_programDirectory;
}

QString xf400EnvironmentControl::GetDataDirectory()
{
    if (m_dataDirectory.isEmpty()) {
        QString root;
        xfGetUserDataRootFolder(root);
        m_dataDirectory = xfMakePath(root, QStringLiteral("Quovane400"));
        xfCreateDirectoryTree(m_dataDirectory);
        // The user's data, host lists and traces are nobody else's: the
        // folder is 0700, and one left wider by an older run is narrowed.
        qv::platform::ensurePrivateFolder(m_dataDirectory);
    }
    return m_dataDirectory;
}

QString xf400EnvironmentControl::GetUserXmlDirectory()
{
    if (!m_userXmlDirectory.isEmpty())
        return m_userXmlDirectory;
    const QString xml = joinPath(GetDataDirectory(), QStringLiteral("Xml"));
    const QString user = joinPath(xml, safeFolderName(m_user));
    // The port is left out of the folder name: user "QUSER" on "sys1:4400" gets Xml/QUSER/sys1,
    // whatever the port.
    const QString result = joinPath(user, safeFolderName(hostWithoutPort(m_host)));
    // Per-user and per-host folders are private (0700), narrowed when an
    // older run left them wider.
    qv::platform::ensurePrivateFolder(xml);
    qv::platform::ensurePrivateFolder(user);
    qv::platform::ensurePrivateFolder(result);

    // The marker in the user's registry hive makes the copy of the installed files a one-time step
    // per application. They go into the common Xml folder, not into the folder of this user and
    // host.
    xfRegistryValue copied;
    copied.Open(userMarkerPath(m_applicationName, S(kWorkingDirCopied)), QString(), 0, qv::platform::Hive::User);
    if (copied.GetValue() != QLatin1String("TRUE")) {
        const QString install = GetInstallDirectory();
        if (!install.isEmpty())
            xfCopyFolder(joinPath(install, QStringLiteral("Xml")), xml, false, false);
        copied.SetValue(QStringLiteral("TRUE"));
    }
    m_userXmlDirectory = result;
    // GetLogDirectory has no path of its own to work out; it calls this method and relies on the
    // log path being set here.
    m_logDirectory = joinPath(result, QStringLiteral("Log"));
    qv::platform::ensurePrivateFolder(m_logDirectory);
    return m_userXmlDirectory;
}

QString xf400EnvironmentControl::GetLogDirectory()
{
    if (m_logDirectory.isEmpty())
        GetUserXmlDirectory();
    return m_logDirectory;
}

QString xf400EnvironmentControl::GetNotificationDirectory()
{
    if (m_notificationDirectory.isEmpty()) {
        m_notificationDirectory = joinPath(GetUserXmlDirectory(), QStringLiteral("Notification"));
        qv::platform::ensurePrivateFolder(m_notificationDirectory);
    }
    return m_notificationDirectory;
}

QString xf400EnvironmentControl::GetStylesDirectory()
{
    if (m_stylesDirectory.isEmpty()) {
        m_stylesDirectory = joinPath(GetUserXmlDirectory(), QStringLiteral("Styles"));
        qv::platform::ensurePrivateFolder(m_stylesDirectory);
    }
    return m_stylesDirectory;
}

QString xf400EnvironmentControl::GetObjectsCacheDirectory()
{
    if (m_objectsCacheDirectory.isEmpty()) {
        // This folder lies directly below the data folder, so all users and hosts share it, and
        // changing either leaves the cached path valid.
        m_objectsCacheDirectory = joinPath(GetDataDirectory(), QStringLiteral("ObjectsCache"));
        qv::platform::ensurePrivateFolder(m_objectsCacheDirectory);
        xfRegistryValue copied;
        copied.Open(userMarkerPath(m_applicationName, S(kObjectsCacheCopied)), QString(), 0,
                    qv::platform::Hive::User);
        if (copied.GetValue() != QLatin1String("TRUE")) {
            const QString install = GetInstallDirectory();
            if (!install.isEmpty())
                xfCopyFolder(joinPath(install, QStringLiteral("ObjectsCache")), m_objectsCacheDirectory, false,
                             false);
            copied.SetValue(QStringLiteral("TRUE"));
        }
    }
    return m_objectsCacheDirectory;
}

QString xf400EnvironmentControl::GetRootCADirectory()
{
    if (m_rootCADirectory.isEmpty()) {
        m_rootCADirectory = joinPath(GetDataDirectory(), QStringLiteral("RootCA"));
        qv::platform::ensurePrivateFolder(m_rootCADirectory);
    }
    return m_rootCADirectory;
}

QString xf400EnvironmentControl::GetResourceDirectory()
{
    if (!m_resourceDirectory.isEmpty())
        return m_resourceDirectory;
    QString base = xfRawMainAppDataFolder();
    if (base.isEmpty())
        base = GetDataDirectory();
    QString appData;
    xfGetAppDataFolder(appData);
    // A trial file shows whether the application data folder can be written to. NewOnly keeps an
    // existing file of that name from being overwritten; the trial then fails and the user's data
    // folder is used instead.
    const QString probe = xfMakePath(appData, QStringLiteral("T"), QStringLiteral(".tmp"));
    QFile f(probe);
    if (!appData.isEmpty() && f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        f.close();
        f.remove();
    } else {
        base = GetDataDirectory();
    }
    m_resourceDirectory = joinPath(joinPath(base, QStringLiteral("Quovane400")), QStringLiteral("Res"));
    xfCreateDirectoryTree(m_resourceDirectory);
    // Access is narrowed only below the user's own data folder. A base elsewhere keeps the rights
    // it was created with, as other users may need it.
    if (base == GetDataDirectory()) {
        qv::platform::ensurePrivateFolder(joinPath(base, QStringLiteral("Quovane400")));
        qv::platform::ensurePrivateFolder(m_resourceDirectory);
    }
    return m_resourceDirectory;
}

QString xf400EnvironmentControl::GetTempDirectory()
{
    // If no folder could be made the member stays empty, so the next call tries again.
    if (m_tempDirectory.isEmpty())
        CreateTempDirectory();
    return m_tempDirectory;
}

QString xf400EnvironmentControl::GetUserProfilePath()
{
    // The file lies in the temporary folder and therefore disappears with it when the environment
    // is destroyed.
    if (m_userProfileFile.isEmpty())
        m_userProfileFile = joinPath(GetTempDirectory(), QStringLiteral("usrprf.xml"));
    return m_userProfileFile;
}

int xf400EnvironmentControl::EnsureDirectory(const QString& path)
{
    // The answer 1 means that the folder was made by this call; 0 covers an empty path, a folder
    // already there and a failure alike.
    if (path.isEmpty() || QFileInfo(path).isDir())
        return 0;
    return xfCreateDirectory(path) ? 1 : 0;
}

int xf400EnvironmentControl::CreateDirectoryPath(const QString& path)
{
    // Every prefix ending before a separator (not at position 0), then the
    // whole path unless it ends with a separator.
    for (int i = 1; i < path.size(); ++i) {
        // For "/a/b/c" this makes "/a" and "/a/b", and the step after the loop makes "/a/b/c".
        // Parents come first because each call adds a single level. Failures are not reported.
        if (path[i] == QLatin1Char('/') || path[i] == QLatin1Char('\\'))
            EnsureDirectory(path.left(i));
    }
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')) && !path.endsWith(QLatin1Char('\\')))
        EnsureDirectory(path);
    return 0;
}

void xf400EnvironmentControl::DeleteDirectoryTree(const QString& folder, int retry)
{
    // Only the contents are deleted; removing the folder itself is left to the caller, as the
    // recursion and DeleteTempDirectory both do.
    QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& info : entries) {
        // A link to a folder is removed like a file. Descending into it would delete what it
        // points to, outside the tree.
        if (info.isDir() && !info.isSymLink()) {
            // The subfolder must be emptied first, since rmdir takes only an empty one. The retry
            // flag is not passed down, so it affects only files directly in the first folder.
            DeleteDirectoryTree(info.absoluteFilePath(), 0);
            QDir().rmdir(info.absoluteFilePath());
        } else {
            xfRemoveFile(info.absoluteFilePath(), retry != 0);
        }
    }
}

void xf400EnvironmentControl::CreateTempDirectory()
{
    QString base = xfGetTempPath();
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    // A new folder of our own (0700); an existing name is never reused.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString candidate = base + QStringLiteral("@QV%1").arg(QRandomGenerator::global()->bounded(1u << 30));
        const QByteArray native = QFile::encodeName(candidate);
        // mkdir creates the folder and checks the name in one step, so two processes cannot both
        // get the same one. A taken name leads to another random one; any other error ends the
        // attempts with m_tempDirectory still empty.
        if (::mkdir(native.constData(), 0700) == 0) {
            m_tempDirectory = candidate;
            return;
        }
        if (errno != EEXIST)
            return;
    }
}

void xf400EnvironmentControl::DeleteTempDirectory()
{
    if (m_tempDirectory.isEmpty())
        return;
    DeleteDirectoryTree(m_tempDirectory, 1);
    QDir().rmdir(m_tempDirectory);
    m_tempDirectory.clear();
}

void xf400EnvironmentControl::WriteTraceDump(const QString&, const QByteArray&, qint64) const {}

// --- global access --------------------------------------------------------------

namespace {

xf400EnvironmentControl& plainInstance()
{
    // Built on first use, so it does not depend on the order in which static objects of other
    // sources are set up.
    static xf400EnvironmentControl instance;
    return instance;
}

xfEnvironmentModelServices& modelServices()
{
    static xfEnvironmentModelServices services;
    return services;
}

void installSeams()
{
    qv::platform::setTraceSink([](const QString& line) { xfTrace(line); });
    // The current environment is looked up when the folder is asked for, not when the provider is
    // installed, so the answer follows a later change of environment.
    qv::platform::setTempFolderProvider([]() { return xfGetEnvironment()->GetTempDirectory(); });
    // The services are static objects, so the address handed over stays good until the process
    // ends.
    xfSetModelServices(&modelServices());
    xfSetFieldServices(&xfGetEnvironmentFieldServices());
    xfInstallEnvironmentStyleServices();
    // subfile formats are built as the extended subfile model
    xfInstallSubfileModel();
    xfSetLogFolderProvider([]() {
        QString folder;
        xfGetLogFolder(folder);
        return folder;
    });
}

} // namespace

xf400EnvironmentControl* xfGetEnvironment()
{
    // Never null, so callers may use the result directly.
    return g_current ? g_current : &plainInstance();
}

void xfSetEnvironment(xf400EnvironmentControl* environment)
{
    // This builds the plain instance even when another environment is given, and makes it the
    // choice for null. The given object remains the caller's; its destructor takes it out of
    // g_current.
    g_current = &plainInstance();
    if (environment)
        g_current = environment;
    installSeams();
}

// --- subfile grid switches ---

const char* const xf400EnvironmentControl::kGridFontFace = "Lucida Console";

bool xf400EnvironmentControl::IsPivoraMode() const
{
    // A negative override means none is set; 0 forces the mode off and a positive value forces it
    // on. Without one, a user profile in mode 1 is needed.
    if (m_pivoraModeOverride >= 0)
        return m_pivoraModeOverride != 0;
    return m_userProfile && m_userProfile->GetMode() == 1;
}

xfLibraryFKeyIcons* xf400EnvironmentControl::GetFKeyIconLibrary(const QString& library)
{
    // The name becomes a cache folder and goes into host queries: only an
    // IBM i name is taken.
    if (library.isEmpty() || !xfIsValidIbmiName(library))
        return nullptr;
    // Each library is loaded once and then served from the map. The map keeps ownership, so the
    // returned pointer is good only until the destructor clears it.
    auto it = m_fkeyIconLibraries.find(library);
    if (it != m_fkeyIconLibraries.end())
        return it->get();
    auto icons = std::make_shared<xfLibraryFKeyIcons>(library);
    icons->Load();
    m_fkeyIconLibraries.insert(library, icons);
    return icons.get();
}

void xf400EnvironmentControl::GetFKeyIcon(int index, const QString& library, QString& name, int& size, int& flag)
{
    xfLibraryFKeyIcons* icons = GetFKeyIconLibrary(library);
    if (!icons)
        return;
    // Without a library none of the outputs is touched, so the caller must set defaults first.
    // With one, size and flag are overwritten, but the name keeps its default when the library has
    // none for this index.
    const QString found = icons->GetIconName(unsigned(index));
    if (!found.isEmpty())
        name = found;
    size = icons->GetIconSize(unsigned(index));
    flag = icons->GetIconFlag(unsigned(index));
}
