/*
 * Brings the current environment up and takes its libraries and host job down again.
 * xfLoadEnvironmentSettings runs the start in a fixed order: libraries, installation identifier,
 * the copy of the profile into the registry where a mark is lacking, then the settings read into
 * the environment object. At the end xfSendQuitOnRelease uses the connection values stored there
 * to quit the first host job, and xfReleaseEnvironmentLibraries undoes the library part.
 */
#include "environment/xfEnvironmentLoading.h"

#include "platform/Seams.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfProfileSettings.h"
#include "environment/xfProxyPolicy.h"
#include "environment/xfRegistryValue.h"
#include "environment/xfSettingsCatalogue.h"
#include "environment/xfTrace.h"
#include "foundation/CEZCompressionLibrary32Wrapper.h"
#include "foundation/CQuovaneRegistry.h"
#include "foundation/xfHostInputLimits.h"
#include "host/xfQuovane400Session.h"
#include "host/xfXmlHelpers.h"

#include <tuple>
#include <QDateTime>
#include <QUuid>

#include <libxml/parser.h>

using qv::platform::Hive;

namespace {

QString S(const char* text)
{
    return QString::fromLatin1(text);
}

QString productValuePath(const QString& relative)
{
    QString path;
    xfFormatProductKeyPath(path, relative);
    return path;
}

} // namespace

int xfInitXmlLibrary()
{
    xmlInitParser();
    xfSetXmlUtf8Mode(1);
    return 0;
}

int xfReleaseEnvironmentLibraries()
{
    // libxml2 allows this cleanup only when the process has finished with the library and no other
    // thread still uses it.
    xmlCleanupParser();
    xf400EnvironmentControl* env = xfGetEnvironment();
    // Either may be missing when the start did not get as far as binding the compression library.
    if (env && env->m_compression)
        env->m_compression->UnbindFunctions();
    return 0;
}

// Settles the identifier that names this installation. The version value is written at every
// start, while the identifier and its date are written only when no identifier is recorded yet.
void xf400EnvironmentControl::CreateInstallationId()
{
    xfRegistryValue version;
    version.Open(productValuePath(QStringLiteral("Quovane400\\CurrentVersion")), QString(), 1, Hive::Machine);
    version.SetValue(QStringLiteral("4.00.001"));
    xfRegistryValue code;
    code.Open(productValuePath(QStringLiteral("MainSettings\\PrimaryInstallationCode")), QString(), 1, Hive::Machine);
    m_installationId = code.GetValue();
    // A recorded identifier is kept, so it stays the same from one start to the next.
    if (!m_installationId.isEmpty())
        return;
    const QUuid uuid = QUuid::createUuid();
    if (!uuid.isNull()) {
        // Id128 writes the 32 hexadecimal digits without braces or hyphens. Were the identifier
        // null, nothing would be stored and the next start would try again.
        m_installationId = uuid.toString(QUuid::Id128).toUpper();
        code.SetValue(m_installationId);
    }
    xfRegistryValue when;
    when.Open(productValuePath(QStringLiteral("MainSettings\\DateTime")), QString(), 1, Hive::Machine);
    when.SetValue(QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd HH:mm:ss")));
}

void xfApplyHostAnswerLimitSettings()
{
    using namespace xfSettings;
    // Each entry holds the kind of answer, its setting and the default in megabytes; 64 becomes
    // 67108864 bytes. The widening to qint64 must come before the multiplication, since 2048 MB is
    // already one byte more than a 32-bit int can hold.
    for (const auto& [kind, key, mb] : {std::tuple{xfHostAnswerKind::Screen, kMaxScreenAnswerMB, 64},
                                        std::tuple{xfHostAnswerKind::Sql, kMaxSqlAnswerMB, 64},
                                        std::tuple{xfHostAnswerKind::IfsObject, kMaxIfsObjectMB, 512},
                                        std::tuple{xfHostAnswerKind::Component, kMaxComponentMB, 512},
                                        std::tuple{xfHostAnswerKind::FileManager, kMaxFileManagerTransferMB, 0}})
        xfSetHostAnswerLimit(kind, qint64(xfGetProfileInt(S(kSectionApplications), S(key), mb)) * 1024 * 1024);
}

int xfLoadEnvironmentSettings(const QString& application)
{
    // The environment is dereferenced at once, so it must be current before this is called.
    xf400EnvironmentControl& env = *xfGetEnvironment();
    // Settings, caches, traces and per-user folders are the user's alone.
    qv::platform::usePrivateFileModes();
    xfInitXmlLibrary();
    // The wrapper is made once and kept, so a second load binds the functions of the same object
    // again.
    if (!env.m_compression)
        env.m_compression = std::make_shared<CEZCompressionLibrary32Wrapper>();
    env.m_compression->BindFunctions();
    env.CreateInstallationId();
    env.SetApplicationName(application);

    const QString mark = productValuePath(QStringLiteral("%1\\RegistryCopyCreated").arg(application));
    xfRegistryValue machineMark;
    machineMark.Open(mark, QString(), 1, Hive::Machine);
    xfRegistryValue userMark;
    userMark.Open(mark, QString(), 1, Hive::User);
    // The copy is skipped only when both marks of this application say TRUE. The argument is 1
    // while the machine mark is not set, whatever the user mark says. It is 0 when only the user's
    // is lacking, as for a second user on a machine already copied. The marks are only read here.
    const bool machineCopied = machineMark.GetValue() == QLatin1String("TRUE");
    if (!machineCopied || userMark.GetValue() != QLatin1String("TRUE"))
        xfCopyProfileToRegistry(machineCopied ? 0 : 1);

    env.GetDataDirectory();
    using namespace xfSettings;
    const QString host = xfGetProfileString(S(kSectionClientServer), S(kHostname), QString());
    env.m_PrintLog = xfGetProfileBool(S(kSectionApplications), S(kPrintLog), false);
    env.m_PrintLogOnCGI = xfGetProfileBool(S(kSectionApplications), S(kPrintLogOnCGI), false);
    env.m_TraceEnabled = xfGetProfileBool(S(kSectionApplications), S(kTraceEnabled), false);
    env.m_TraceTimeStatistics = xfGetProfileBool(S(kSectionApplications), S(kTraceTimeStatistics), false);
    env.m_BufferSizeOnPutIFSObjects = xfGetProfileInt(S(kSectionApplications), S(kBufferSizeOnPutIFSObjects), 1);
    xfSetHostDownloadLimit(qint64(xfGetProfileInt(S(kSectionApplications), S(kMaxHostDownloadMB), 32)) * 1024 * 1024);
    xfApplyHostAnswerLimitSettings();
    xfApplyProxySetting();
    xfSetMaxWindowFields(xfGetProfileInt(S(kSectionApplications), S(kMaxFormatFields), kMinWindowFields));
    env.m_subfileSettings = xfGetProfileBool(S(kSectionUser), S(kSubfileSettings), false);
    // Grid columns narrower than this many characters are widened to their
    // heading (99: always).
    env.m_minHeadingWidth = qBound(0, xfGetProfileInt(S(kSectionUser), S(kMinColumnWidth), 0), 99);
    const QString user = xfGetProfileString(S(kSectionClientServer), S(kUsername), QString());
    const QString job = xfGetProfileString(S(kSectionClientServer), S(kJobname), QStringLiteral("QV"));
    // The scheme of the last system is the sign-on dialog's to offer again
    // (a command line names its own); the host text goes without it.
    env.SetHost(xf400EnvironmentControl::SplitSystemName(host, nullptr));
    env.SetUser(user);
    env.SetJobName(job);
    env.SetPort(4400);
    env.SetHttpPort(4400);
    // An absent setting has already given "QV" above, so this catches a job name that is stored
    // but empty. The user's name then stands in, and "QV" only when there is no user either.
    if (env.GetJobName().isEmpty())
        env.SetJobName(env.GetUser().isEmpty() ? QStringLiteral("QV") : env.GetUser());
    return 0;
}

// Sends the QUIT in a session of its own, built from the environment's address and credentials, so
// these must still be set when it is called. The result 0 covers a switch that is off, a missing
// session key and a failed connection; `answer` is left untouched in those cases.
int xfSendQuitOnRelease(xf400EnvironmentControl& env, int quitOnRelease, QByteArray* answer)
{
    if (!quitOnRelease || env.m_firstJobSessionKey.isEmpty())
        return 0;
    xfQuovane400Session session(env.GetSettingsSection());
    session.SetURL(env.GetBaseUrl());
    session.m_user = env.GetUser();
    session.m_password = env.GetPassword();
    if (!session.Connect(0))
        return 0;
    // Passing the three values in one arg call fills the markers in a single pass, so a "%2"
    // inside a key would stay plain text.
    session.Get(QStringLiteral("ACTION=QUIT&K18=%1&KPGM18=%2&JOBNAME=%3")
                    .arg(env.m_firstJobSessionKey, env.m_firstJobProgramKey, env.m_firstJobName));
    if (answer)
        *answer = session.GetBody();
    return 1;
}
