#include "setup/core/xfSetupManager.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfComponentPaths.h"
#include "environment/xfGatewayNames.h"
#include "environment/xfTrace.h"
#include "foundation/xfFileHelpers.h"
#include "foundation/xfResourceStrings.h"
#include "host/xfQuovane400Session.h"
#include "host/xfSignOnServices.h"
#include "host/xfUserProfileRequest.h"
#include "platform/PrivateProfile.h"
#include "setup/core/xfSetupFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {

const QString kSection = QStringLiteral("CHECK_VERSION");
const QString kUpdaterKey = QStringLiteral("Versione");

// The release folder's name when the gateway asks for one and names it as
// an IBM i library (a name from the gateway never makes any other path).
QString releaseName()
{
    xf400EnvironmentControl& env = *xfGetEnvironment();
    if (!env.IsReleaseVersionRequired())
        return {};
    const QString library = env.GetGatewayLibrary();
    return xfIsValidIbmiName(library) ? library : QString();
}

QString join(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// A scratch file "<temp>@SM…<suffix>"; both it and the temp routine's own
// file are removed when it goes.
struct ScratchFile {
    QString base;
    QString path;
    explicit ScratchFile(const QString& suffix)
    {
        xfGetTempFileName(base, QStringLiteral("@SM"));
        path = base + suffix;
    }
    ~ScratchFile()
    {
        QFile::remove(path);
        if (!base.isEmpty())
            QFile::remove(base);
    }
};

// The install folder when it is a real one; updates are never made relative
// to wherever the process runs.
QString installFolder()
{
    const QString folder = xfGetEnvironment()->GetInstallDirectory();
    return QDir::isAbsolutePath(folder) ? folder : QString();
}

} // namespace

QString xfSetupManager::ReleaseName()
{
    return releaseName();
}

QString xfSetupManager::InstallFolder()
{
    return installFolder();
}

qint64 xfSetupManager::ReadVersionNumber(const QString& file, const QString& key)
{
    if (!QFileInfo(file).isFile())
        return 0;
    const QString text = qv::platform::getPrivateProfileString(kSection, key, QString(), file, 256);
    return qMax<qint64>(0, xfSetupLeadingNumber(text));
}

bool xfSetupManager::WriteVersionNumber(const QString& file, const QString& key, qint64 number)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    return qv::platform::writePrivateProfileString(kSection, key, QString::number(number), file);
}

QString xfSetupManager::AppletUrl(const QString& remote) const
{
    xf400EnvironmentControl& env = *xfGetEnvironment();
    return QStringLiteral("%1://%2/quovane400/applet/%3")
        .arg(env.IsSSL() ? QStringLiteral("https") : QStringLiteral("http"), env.GetHostAndPort(), remote);
}

bool xfSetupManager::Download(const QString& remote, const QString& local)
{
    const QString user = m_session ? m_session->m_user : QString();
    const QString password = m_session ? m_session->m_password : QString();
    return xfDownloadURLToFile(AppletUrl(remote), local, user, password, xfGetEnvironment()->IsSSL()) > 0;
}

QString xfSetupManager::DescriptionName()
{
    QString key = xfGetEnvironment()->GetSettingsSection();
    if (key.isEmpty() || key.contains(QLatin1Char('/')) || key.startsWith(QLatin1Char('.')))
        key = QStringLiteral("QUOVANE400");
    return key + QStringLiteral(".pkt");
}

bool xfSetupManager::FetchDescription(const QString& prefix, const QString& local, xfSignedDescription& description)
{
    const xfComponentDownload download = [this, &prefix](const QString& name, const QString& path) -> qint64 {
        return Download(prefix + name, path) ? QFileInfo(path).size() : 0;
    };
    QString error;
    if (description.Fetch(DescriptionName(), local, xfComponentPublisherKey(), download, error))
        return true;
    // A gateway without a description has nothing to offer; one that is
    // there but not the publisher's is a refusal.
    if (error != QLatin1String(xfComponentRefusal::kDownloadFailed))
        Refuse(DescriptionName(), error);
    return false;
}

void xfSetupManager::Refuse(const QString& what, const QString& why)
{
    m_refusal = QStringLiteral("%1: %2").arg(what, why);
    xfTrace(QStringLiteral("xfSetupManager: %1 refused: %2").arg(what, why));
}

int xfSetupManager::UpdateUpdater()
{
    m_refusal.clear();
    const QString install = installFolder();
    if (install.isEmpty())
        return 0;
    // A program the user cannot replace is not fetched at every sign-on
    // only to be refused at its placing: the install's owner updates it.
    if (!xfInstallFolderUpdatable(install)) {
        xfTrace(QStringLiteral("xfSetupManager::UpdateUpdater: no update: read-only install"));
        return 0;
    }
    const QString release = releaseName();
    const QString prefix = release.isEmpty() ? QString() : release + QLatin1Char('/');
    const QString folder = release.isEmpty() ? install : join(install, release);
    const QString localVersionFile = join(release.isEmpty() ? xfInstallDataFolder(install) : folder,
                                          QStringLiteral("RV.VER"));
    const qint64 local = ReadVersionNumber(localVersionFile, kUpdaterKey);

    // The number and the program's bytes come from the signed package
    // description; the gateway's unsigned "RV.VER" is not read.
    ScratchFile scratch(QStringLiteral("desc.pkt"));
    xfSignedDescription description;
    if (scratch.base.isEmpty() || !FetchDescription(prefix, scratch.path, description))
        return 0;
    const qint64 announced = description.Number(kUpdaterKey);
    // A description that announces no number has no newer program (it is
    // fetched only while none is installed).
    if (announced < 0 && local > 0)
        return 0;
    const qint64 remote = qMax<qint64>(0, announced);
    if (local > 0 && remote < local) {
        const QString why =
            QStringLiteral("%1 (%2 < %3)").arg(QLatin1String(xfComponentRefusal::kDowngrade)).arg(remote).arg(local);
        Refuse(QStringLiteral("RENUVO.EXE"), why);
        xfGetSignOnServices().MessageBox(xfUpdateRefusedText(QStringLiteral("RENUVO.EXE"), why),
                                         xfSignOnServices::Error);
        return 0;
    }
    if (!(remote > local || local == 0))
        return 0;

    xfSignOnServices& ui = xfGetSignOnServices();
    QString text = xfLoadResourceString(57427);
    if (text.isEmpty())
        text = QStringLiteral("Aggiornamento Renuvo ...");
    ui.ShowWait(text, xfGetEnvironment()->m_MainFrameVersion == 7);
    const QString program = join(folder, xfLocalProgramName(QStringLiteral("RENUVO.EXE")));
    const xfComponentDownload download = [this, &prefix](const QString& url, const QString& path) -> qint64 {
        const QString name = url.section(QLatin1Char('/'), -1);
        return Download(prefix + name, path) ? QFileInfo(path).size() : 0;
    };
    xfSignedFile entry;
    QString error;
    // The number is written only once the verified program is in place, so
    // that a failed or refused download is tried again at the next start.
    const bool placed = description.Entry(QStringLiteral("RENUVO"), QStringLiteral("RENUVO.EXE"), entry, error)
        && xfInstallVerifiedComponent(AppletUrl(prefix + QStringLiteral("RENUVO.EXE")), program, entry, download,
                                      QString(), error);
    ui.HideWait();
    if (placed) {
        QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        WriteVersionNumber(localVersionFile, kUpdaterKey, remote);
    } else if (error != QLatin1String(xfComponentRefusal::kDownloadFailed)) {
        Refuse(QStringLiteral("RENUVO.EXE"), error);
        ui.MessageBox(xfUpdateRefusedText(QStringLiteral("RENUVO.EXE"), error), xfSignOnServices::Error);
    } else {
        xfTrace(QStringLiteral("xfSetupManager::UpdateUpdater: RENUVO.EXE not installed: %1").arg(error));
    }
    return 0;
}

int xfSetupManager::CheckVersion(int mainApplication)
{
    m_refusal.clear();
    const QString install = installFolder();
    if (install.isEmpty())
        return 0;
    xf400EnvironmentControl& env = *xfGetEnvironment();
    QString key = env.GetSettingsSection();
    if (key.isEmpty())
        key = QStringLiteral("QUOVANE400");
    const QString release = mainApplication ? QString() : releaseName();
    const QString prefix = release.isEmpty() ? QString() : release + QLatin1Char('/');
    const QString localFile = release.isEmpty() ? join(install, QStringLiteral("quovane400.ver"))
                                                : join(join(install, release), QStringLiteral("quovane400.ver"));
    const qint64 local = ReadVersionNumber(localFile, key);

    // The client's number is the one the signed package description
    // carries; the gateway's unsigned "quovane400.ver" is not read.
    ScratchFile scratch(QStringLiteral("desc.pkt"));
    xfSignedDescription description;
    if (scratch.base.isEmpty() || !FetchDescription(prefix, scratch.path, description))
        return 0;
    const qint64 remote = description.Number(key);
    // A gateway that announces no number has no newer client.
    if (remote <= 0)
        return 0;
    if (local > 0 && remote < local) {
        Refuse(key,
               QStringLiteral("%1 (%2 < %3)").arg(QLatin1String(xfComponentRefusal::kDowngrade)).arg(remote).arg(local));
        return 0;
    }
    if (!(remote > local || local == 0))
        return 0;
    // The live-update program replaces files of the install folder as the
    // user: an install the user cannot write is updated by its owner.
    if (!xfInstallFolderUpdatable(install)) {
        xfTrace(QStringLiteral("xfSetupManager::CheckVersion: no update: read-only install"));
        return 0;
    }
    if (!WriteVersionNumber(localFile, key, remote))
        return 0;
    return 1;
}

QString xfUpdateRefusedText(const QString& file, const QString& why)
{
    return QStringLiteral("Aggiornamento rifiutato: %1 non viene installato (%2).")
        .arg(file, xfComponentRefusalText(why));
}

int xfSetupManager::StartUpdater(int mainApplication)
{
    xfGetSignOnServices().StartUpdater(mainApplication);
    return 1;
}
