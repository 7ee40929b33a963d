/*
 * Decides at an application's start whether the host has a newer catalog, then starts either the
 * setup manager or the application. CheckForUpdates downloads the host's version file, compares it
 * with the local one and marks the command line; RunSetupManager is meant to follow it, so that
 * the mark travels with whichever program starts. Both fill host, user and password from the
 * connection profile when the caller has not set them. Each start goes through
 * xfRunInstalledApplication, which finds the program in the registry and launches it detached.
 */
#include "setup/core/CZQDRenuvo.h"

#include "environment/xf400EnvironmentControl.h"
#include "foundation/CQuovaneRegistry.h"
#include "foundation/xfFileHelpers.h"
#include "foundation/xfProductFolders.h"
#include "host/xfQuovane400TransferAgent.h"
#include "platform/Seams.h"
#include "setup/core/CAHCatalog.h"
#include "setup/core/CAHCompareVersions.h"
#include "setup/core/CZQDConnectionProfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>

#include <signal.h>

namespace {

const QString kNoRenuvo = QStringLiteral("/NoRenuvo");

QString versionOf(const QString& path)
{
    CAHCatalog catalog;
    catalog.SetPath(path);
    catalog.Load();
    return catalog.GetVersion();
}

// The detached program still runs (not ended, not a zombie left unreaped).
bool isRunning(qint64 pid)
{
    // Signal 0 sends nothing and just tests that the process can be signalled; one that has ended,
    // or that this user may not signal, counts as not running.
    if (pid <= 0 || ::kill(pid_t(pid), 0) != 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // The program name stands in parentheses and may itself hold spaces or a ")", so the last one
    // is searched. The state letter is two places on: in "42 (ab) Z 1" the ")" is at 6 and the "Z"
    // at 8.
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || close + 2 >= line.size() || line.at(close + 2) != 'Z';
}

// The program an application key of the product root names, or empty.
QString registeredProgram(const QString& key)
{
    CQuovaneRegistry registry;
    QString folder, file;
    registry.GetApplicationValue(key, QStringLiteral("InstallDirectory"), folder);
    registry.GetApplicationValue(key, QStringLiteral("Filename"), file);
    // Both values are needed, and the file must exist, so a stale registration gives an empty path
    // just as a missing one does.
    if (folder.isEmpty() || file.isEmpty())
        return QString();
    const QString program = QDir(folder).filePath(file);
    return QFileInfo(program).isFile() ? program : QString();
}

} // namespace

int xfRunInstalledApplication(const QString& key, const QStringList& arguments, int /*elevate*/, int wait,
                              const QString& standardInput)
{
    const QString program = registeredProgram(key);
    if (program.isEmpty())
        return 0;
    const QString folder = QFileInfo(program).absolutePath();
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(folder);
    // The secret goes through a private file that is removed as soon as the
    // program holds it open as its standard input.
    QTemporaryDir privateFolder(qv::platform::clientTempFolder() + QStringLiteral("/qvsm-XXXXXX"));
    QString inputFile;
    if (!standardInput.isEmpty()) {
        // Without a private folder the start is given up, as the input has no other way to the
        // program.
        if (!privateFolder.isValid())
            return 0;
        QFile::setPermissions(privateFolder.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        inputFile = privateFolder.filePath(QStringLiteral("input"));
        QFile out(inputFile);
        if (!out.open(QIODevice::WriteOnly) || !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return 0;
        out.write(standardInput.toUtf8() + '\n');
        out.close();
        process.setStandardInputFile(inputFile);
    }
    qint64 pid = 0;
    const bool started = process.startDetached(&pid);
    if (!inputFile.isEmpty())
        QFile::remove(inputFile);
    if (!started)
        return 0;
    // The short first pause lets a program that ends at once return quickly. The full 300 rounds
    // take 0.05 + 299 seconds, about five minutes; after that the program runs on and the result
    // is still 1.
    for (int i = 0; wait && i < 300 && isRunning(pid); ++i)
        QThread::msleep(i == 0 ? 50 : 1000);
    return 1;
}

CZQDRenuvo::CZQDRenuvo(const QString& applicationKey, const QString& commandLine)
    : m_commandLine(commandLine)
    , m_applicationKey(applicationKey)
    , m_profile(std::make_unique<CZQDConnectionProfile>())
    , m_agent(std::make_unique<xfQuovane400TransferAgent>())
{
}

// The downloaded version file belongs to this object and stays on disk until here, so its path can
// be used while the object lives.
CZQDRenuvo::~CZQDRenuvo()
{
    if (!m_downloadedVersionFile.isEmpty())
        QFile::remove(m_downloadedVersionFile);
}

void CZQDRenuvo::fillFromProfile()
{
    // The three values go together: if one is missing, all three are replaced from the profile,
    // including those the caller had set. A connected object keeps its own.
    if (m_connected || (!m_host.isEmpty() && !m_user.isEmpty() && !m_password.isEmpty()))
        return;
    m_host = m_profile->m_systemName;
    m_user = m_profile->m_user;
    m_password = m_profile->m_password;
    xf400EnvironmentControl& env = *xfGetEnvironment();
    if (!m_host.isEmpty())
        env.SetHost(m_host);
    env.SetUser(m_user);
    env.SetPassword(m_password);
    env.SetSSL(m_secure);
}

int CZQDRenuvo::CheckForUpdates()
{
    // The mark stops a loop: an application restarted by the setup manager comes back with it and
    // is not checked again.
    if (m_commandLine.contains(kNoRenuvo))
        return 0;
    const QString hostFile = QStringLiteral("%1/%2").arg(QStringLiteral("/Quovane400/zsetupmgr"),
                                                          QStringLiteral("catalog.ver"));
    QString appData;
    xfGetAppDataFolder(appData);
    m_localVersionFile = QDir(appData).filePath(QStringLiteral("catalog.ver"));
    QString temp;
    xfGetTempFileName(temp, QStringLiteral("@SM"));

    fillFromProfile();
    xf400EnvironmentControl& env = *xfGetEnvironment();
    int answer = 0;
    if (!temp.isEmpty() && !m_host.isEmpty() && !m_user.isEmpty()) {
        m_agent->SetParameters(m_host, m_user, m_password, temp, hostFile, QStringLiteral("QUOVANE400"), 0,
                               env.GetPort(), m_secure);
        if (m_agent->Download()) {
            // Clearing temp hands the file over to m_downloadedVersionFile; otherwise the removal
            // below would delete it before its version is read.
            m_downloadedVersionFile = temp;
            temp.clear();
        }
    }
    if (!temp.isEmpty())
        QFile::remove(temp);
    // Without a download the answer stays 0, so an unreachable host does not keep the application
    // from starting.
    if (!m_downloadedVersionFile.isEmpty()) {
        const QString host = versionOf(m_downloadedVersionFile);
        const QString local = QFileInfo(m_localVersionFile).isFile() ? versionOf(m_localVersionFile) : QString();
        // Versions compare as numbers ("10" is newer than "9"); a missing
        // local version is older than any the host announces.
        if (!host.isEmpty())
            answer = local.isEmpty() || CAHCompareVersions(host, local) > 0 ? 1 : 0;
    }
    // Added whatever the answer is, so "doc" becomes "doc /NoRenuvo" for a direct start as well as
    // for a restart.
    m_commandLine += QLatin1Char(' ') + kNoRenuvo;
    return answer;
}

QStringList CZQDRenuvo::SetupManagerArguments(int wait) const
{
    QStringList out{QStringLiteral("/L:%1").arg(m_applicationKey), QStringLiteral("/H:%1").arg(m_host),
                    QStringLiteral("/U:%1").arg(m_user)};
    // The command line travels inside one argument and is quoted when it has a space: key "APP"
    // with "doc /NoRenuvo" gives /B:APP:"doc /NoRenuvo".
    if (m_backgroundMode && !m_applicationKey.isEmpty()) {
        if (m_commandLine.contains(QLatin1Char(' ')))
            out << QStringLiteral("/B:%1:\"%2\"").arg(m_applicationKey, m_commandLine);
        else
            out << QStringLiteral("/B:%1:%2").arg(m_applicationKey, m_commandLine);
    }
    if (wait)
        out << QStringLiteral("/X");
    return out;
}

int CZQDRenuvo::RunSetupManager(int wait)
{
    fillFromProfile();
    // The setup manager is an outside program: where it is not installed
    // the application starts directly.
    if (!m_host.isEmpty() && !m_user.isEmpty() && !m_password.isEmpty()
        && !registeredProgram(QStringLiteral("ZSETUPMGR")).isEmpty())
        return xfRunInstalledApplication(QStringLiteral("ZSETUPMGR"), SetupManagerArguments(wait), 1, wait,
                                         m_password);
    // The direct start needs separate arguments, so the command line is split at its spaces, with
    // quoted parts kept whole. No password is passed on this way.
    return xfRunInstalledApplication(m_applicationKey, QProcess::splitCommand(m_commandLine), 0, wait);
}
