/*
 * Decides whether the zipped resource package holds a newer version than the copy already unpacked
 * beside the control, then unpacks it and registers the control file. Both versions come from the
 * first line of a "version.txt", one inside the archive and one in the control folder, and are
 * compared as text. The free function at the end replaces the default paths, runs the check and
 * installs only when it answers 1.
 */
#include "setup/core/CZQDTX16Control.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfComponentPaths.h"
#include "setup/core/xfInstallHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

namespace {

// Eight characters cover the whole "0.00.000" pattern. Its fields have fixed widths with leading
// zeros, so text order equals number order: "1.02.010" sorts after "1.02.009".
constexpr int kVersionChars = 8;
const QString kZeroVersion = QStringLiteral("0.00.000");

QString firstLine(const QByteArray& bytes)
{
    // Without a line break the whole buffer counts as the line. "1.02.003\r\n" loses the "\n" here
    // and the "\r" below, so Windows line ends do not disturb the comparison.
    const qsizetype end = bytes.indexOf('\n');
    QString line = QString::fromLatin1(end < 0 ? bytes : bytes.left(end));
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line.left(31);
}

// The first line of the archive's "version.txt"; false when the archive
// cannot be read or holds no such entry.
bool packageVersion(const QString& package, QString& version, QString& error)
{
    int code = 0;
    zip_t* zip = zip_open(QFile::encodeName(package).constData(), ZIP_RDONLY, &code);
    if (!zip) {
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        error = QString::fromLocal8Bit(zip_error_strerror(&e));
        zip_error_fini(&e);
        return false;
    }
    bool found = false;
    // ZIP_FL_NODIR compares only the last part of an entry's name and ZIP_FL_NOCASE ignores case,
    // so "res/VERSION.TXT" is found too.
    const zip_int64_t index = zip_name_locate(zip, "version.txt", ZIP_FL_NOCASE | ZIP_FL_NODIR);
    if (index >= 0) {
        if (zip_file_t* f = zip_fopen_index(zip, zip_uint64_t(index), 0)) {
            char buffer[256];
            const zip_int64_t n = zip_fread(f, buffer, sizeof buffer);
            // An empty entry reads 0 bytes and still counts as found; its empty version is greater
            // than no other, so the check answers 0.
            if (n >= 0) {
                version = firstLine(QByteArray(buffer, int(n)));
                found = true;
            }
            zip_fclose(f);
        }
    }
    zip_discard(zip);
    return found;
}

} // namespace

CZQDTX16Control::CZQDTX16Control()
    : m_log(QStringLiteral("TX16CONTROL.LOG"))
{
    m_packageFolder = xfGetEnvironment()->GetInstallDirectory();
    m_controlFolder = m_packageFolder + QStringLiteral("/TX16");
    m_controlPath = m_controlFolder + QStringLiteral("/TX4OLE16.OCX");
    m_packagePath = m_packageFolder + QStringLiteral("/TX16RES.PKG");
}

bool CZQDTX16Control::IsRegistered()
{
    return xfIsProgIdRegistered(QString::fromLatin1(xfTextControlProgId));
}

void CZQDTX16Control::Log(const QString& text) const
{
    m_log.Log(1, text);
}

int CZQDTX16Control::CheckSubsystemVersion()
{
    Log(QStringLiteral("TX16Control, CheckSubsystemVersion"));
    QString installed = kZeroVersion;
    QString packaged = kZeroVersion;
    if (!QFileInfo(m_packagePath).isFile())
        return 0;
    QFile local(m_controlFolder + QStringLiteral("/version.txt"));
    if (local.open(QIODevice::ReadOnly))
        installed = firstLine(local.read(256));
    QString error;
    // An archive that opens but holds no version entry leaves `error` empty, so only an unreadable
    // archive is logged.
    if (!packageVersion(m_packagePath, packaged, error)) {
        if (!error.isEmpty())
            Log(QStringLiteral("An error occoured checking TX16RES version\n%1").arg(error));
        return 0;
    }
    // With "1.02.003" packaged and nothing unpacked, "1.02.003" > "0.00.000" gives 1; equal
    // versions give 0.
    return packaged.left(kVersionChars) > installed.left(kVersionChars) ? 1 : 0;
}

int CZQDTX16Control::InstallSubsystem()
{
    Log(QStringLiteral("TX16Control, Install Subsystem"));
    if (!QFileInfo(m_packagePath).isFile()) {
        Log(QStringLiteral("TX16Control ERROR! %1 doesn't exists!").arg(m_packagePath));
        return 0;
    }
    QDir().mkpath(m_controlFolder);
    return xfExtractArchiveChecked(m_packagePath, m_controlFolder, [this](const QString& line) { Log(line); });
}

int CZQDTX16Control::InstallControl(int checkVersion)
{
    if (checkVersion && !CheckSubsystemVersion()) {
        Log(QStringLiteral("TXControl, Unable to install/update TXRES"));
        Log(QString());
        return 0;
    }
    // A failed unpacking does not end the method: a control file already in the folder is still
    // registered, and the result depends on that registration alone.
    if (InstallSubsystem())
        Log(QStringLiteral("TXControl, Successfully installed/updated"));
    int result = 0;
    QString line;
    if (QFileInfo(m_controlPath).isFile()) {
        Log(QStringLiteral("TX16Control, Install OCX (RegisterServer)"));
        result = RegisterActiveXFile(m_controlPath);
        line = result ? QStringLiteral("TX16Control SUCCESSFULLY INSTALLED!")
                      : QStringLiteral("TX16Control ERROR! Unable to RegisterServer %1").arg(m_controlPath);
    } else {
        line = QStringLiteral("TX16Control ERROR! %1 NOT FOUND!").arg(m_controlPath);
    }
    Log(line);
    return result;
}

int xfInstallTextControlPackage(const QString& controlFolder, const QString& controlFile, const QString& package)
{
    CZQDTX16Control control;
    control.m_controlFolder = controlFolder;
    control.m_controlPath = controlFile;
    control.m_packageFolder = QFileInfo(package).absolutePath();
    control.m_packagePath = package;
    // The paths must be set before this call, which reads them. Since the check is done here,
    // InstallControl gets 0 and does not repeat it.
    if (control.CheckSubsystemVersion())
        return control.InstallControl(0);
    return 0;
}
