#include "host/xfSignOn.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfTrace.h"
#include "foundation/xfResourceStrings.h"
#include "host/xfQuovane400Request.h"
#include "host/xfQuovane400Response.h"
#include "host/xfQuovane400Session.h"
#include "host/xfSignOnServices.h"
#include "host/xfXmlHelpers.h"
#include "host/xfSessionSelection.h"
#include "host/xfSystemCredentials.h"
#include "host/xfUserProfileRequest.h"
#include "environment/xfHttpServerEnvironment.h"
#include "environment/xfMenuKitServices.h"
#include "environment/xfServerEnvs.h"
#include "environment/xfSessionConfig.h"
#include "environment/xfGatewayNames.h"
#include "environment/xfUserProfile.h"
#include "environment/xfProfileSettings.h"
#include "environment/xfSettingsCatalogue.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>

namespace {

bool& handedToUpdater()
{
    static bool handed = false;
    return handed;
}

QString& programName()
{
    static QString name;
    return name;
}

// The application and session the command line named (/A, /S) when the
// sign-on still goes through the dialog: the choice of sessions starts
// from them, as the silent sign-on does.
QPair<QString, QString>& commandLineChoice()
{
    static QPair<QString, QString> choice;
    return choice;
}

int messageBox(const QString& text)
{
    return xfGetSignOnServices().MessageBox(text, xfSignOnServices::Error);
}

} // namespace

QString xfSignOnText(int id)
{
    return xfLoadResourceString(id);
}

QString xfNotReachableText(int port)
{
    return QStringLiteral("HTTP Server not reachable\nVerify TCP Port Number %1 Is Open").arg(port);
}

QString xfNoSessionConfigurationText(const QString& application, const QString& session)
{
    return QStringLiteral("Il gateway non ha una configurazione per l'applicazione \"%1\" e la sessione \"%2\".")
        .arg(application, session);
}

QString xfCertificateNotTrustedText(const QString& host, int port)
{
    return QStringLiteral("Il certificato del server HTTPS %1:%2 non è attendibile.\n"
                          "L'autorità che lo ha emesso non è stata accettata per questo sistema.")
        .arg(host)
        .arg(port);
}

QString xfSignOnFailureText(const xfQuovane400Session& session)
{
    const unsigned long status = session.GetStatus();
    if (status == 0 || status == 599) {
        if (session.IsCertificateNotTrusted())
            return xfCertificateNotTrustedText(session.m_server, session.m_port);
        return xfNotReachableText(session.m_port);
    }
    switch (status) {
    case 401: return xfSignOnText(xfMsgAccessDenied);
    case 403: return xfSignOnText(xfMsgForbidden);
    case 404: return xfSignOnText(xfMsgNotExecutable);
    case 407: return xfSignOnText(xfMsgProxyAuthentication);
    case 408: return xfSignOnText(xfMsgServerTimeout);
    default: break;
    }
    if (status >= 400)
        return xfSignOnText(xfMsgServerError).replace(QLatin1String("%ld"), QString::number(status));
    return QString::fromLatin1(xfInvalidServerResponseText);
}

xfSignOnExchange::Outcome xfSignOnExchange::countRule()
{
    const bool last = m_attempts >= 3;
    ++m_attempts;
    return last ? Cancelled : StayOpen;
}

bool xfSignOnExchange::passwordExpiryPrompt(xfSignOnData& data, const QString& cgiBuild)
{
    // Builds compare numerically: "5.0.0.10" is newer than "5.0.0.2".
    if (xfCompareVersions(cgiBuild, QStringLiteral("5.0.0.2")) < 0)
        return true;
    // The days come from the user profile before the sign-on request and
    // from its answer after it.
    const int days = xfGetEnvironment()->m_passwordExpiryDays;
    if (days < 0 || days > 3)
        return true;
    xfSignOnServices& ui = xfGetSignOnServices();
    const QString text = xfSignOnText(xfMsgPasswordExpiring).replace(QLatin1String("%1"), QString::number(days));
    if (ui.MessageBox(text, xfSignOnServices::Question) != xfSignOnServices::Yes)
        return true;
    QString next;
    if (!ui.ChangePassword(data.password, next))
        return false;
    m_passwordChanged = true;
    data.password = next;
    xfGetEnvironment()->SetPassword(next);
    if (m_onDataChanged)
        m_onDataChanged(m_context);
    return true;
}

xfSignOnExchange::Outcome xfSignOnExchange::Run(xfSignOnData& data)
{
    xfTrace(QStringLiteral("xfAuthenticationRequestDialog::OnOK()"));
    if (data.host.isEmpty())
        return StayOpen;
    while (data.host.endsWith(QLatin1Char(' ')))
        data.host.chop(1);
    xf400EnvironmentControl& env = *xfGetEnvironment();
    // "https://" before the system asks for the secure connection, "http://"
    // for the plain one; without a scheme the connection stays as the
    // command line set it.
    int scheme = -1;
    data.host = xf400EnvironmentControl::SplitSystemName(data.host, &scheme);
    if (data.host.isEmpty())
        return StayOpen;
    if (scheme >= 0)
        env.SetSSL(scheme);
    env.SetHost(data.host);
    env.SetUser(data.user);
    // The user named this gateway: a system password stored without one
    // belongs to it from now on.
    xfBindSystemPasswordIfUnbound(data.host, !env.IsSSL());
    const int profile = xf400LoadUserProfile(data.host, data.user);
    if (profile == 7) {
        messageBox(xfSignOnText(xfMsgNotAS400User));
        return StayOpen;
    }
    if (profile == 8) {
        messageBox(xfSignOnText(xfMsgUserDisabled));
        return StayOpen;
    }
    data.host = env.GetHostAndPort();
    xfLoadServerEnvironment(nullptr);
    const QString cgiBuild = env.m_serverEnvironment ? env.m_serverEnvironment->m_gatewayBuild : QString();
    // From build 5.0.0.6 on the gateway sends the mode flag with the profile;
    // a profile read without it is asked for once more.
    if (xfCompareVersions(cgiBuild, QStringLiteral("5.0.0.6")) >= 0 && env.m_userProfile
        && env.m_userProfile->GetMode() < 0) {
        long status = 599;
        xf400GetUserProfile(data.host, data.user, env.m_userProfile->GetFilePath(), status, env.IsSSL());
        if (status >= 200 && status <= 299)
            env.m_userProfile->LoadXmlFile(0);
    }
    if (!passwordExpiryPrompt(data, cgiBuild))
        return StayOpen;

    // The sign-on request goes in the gateway's ISO-8859-1 mode, its body
    // translated to the host code page.
    xfQuovane400Session session;
    session.SetURL(env.GetBaseUrl());
    session.m_user = data.user;
    session.m_password = data.password;
    session.GoOnline();
    session.Connect(1);
    const int savedMode = xfGetXmlUtf8Mode();
    xfSetXmlUtf8Mode(0);
    xfTrace(QStringLiteral("xfAuthenticationRequestDialog: EncodeAuthorizationRequest"));
    QByteArray body;
    int length = 0;
    {
        xfQuovane400Request request;
        request.EncodeAuthorizationRequest(body, length, QStringLiteral("USRAUTH"), data.user, data.password,
                                           QString::number(QDateTime::currentSecsSinceEpoch()), 0);
    }
    int answered = 0;
    if (length > 0)
        answered = session.Post(body, QString());
    body.fill('\0');
    Q_UNUSED(savedMode);
    xfSetXmlUtf8Mode(1);

    m_lastStatus = session.GetStatus();
    xfTrace(QStringLiteral("xfAuthenticationRequestDialog Status Code:%1").arg(m_lastStatus));
    const unsigned long status = m_lastStatus;
    if (status == 0 || status == 599) {
        // No answer: the gateway cannot be reached, cut the connection or
        // showed a certificate nobody trusts. The attempt is not counted.
        messageBox(xfSignOnFailureText(session));
        return StayOpen;
    }
    switch (status) {
    case 401:
    case 404:
    case 407:
    case 408:
        // A refused password is sent once: the next try is the user's.
        messageBox(xfSignOnFailureText(session));
        return countRule();
    case 403:
        messageBox(xfSignOnFailureText(session));
        return Cancelled;
    default:
        break;
    }
    if (status >= 400) {
        messageBox(xfSignOnFailureText(session));
        return Cancelled;
    }

    xfQuovane400Response response;
    int code = 0;
    if (answered > 0) {
        xfTrace(QStringLiteral("xfAuthenticationRequestDialog DecodeHostResponse"));
        const QByteArray answer = session.GetBody();
        code = response.DecodeHostResponseBuffer(answer.constData(), answer.size());
    }
    if (code == 0) {
        // An answer without a body (a page in another type, an answer that
        // could not be unpacked) is no more a sign-on than one that is not
        // a document: both say so and neither counts.
        messageBox(QString::fromLatin1(xfInvalidServerResponseText));
        return m_attempts == 3 ? Cancelled : StayOpen;
    }
    env.m_passwordExpiryDays = response.m_passwordExpiryDays;
    if (!passwordExpiryPrompt(data, cgiBuild))
        return StayOpen;
    if (response.m_action != QLatin1String("PROCEED")) {
        messageBox(xfSignOnText(xfMsgNotAS400User));
        return countRule();
    }
    env.SetHost(data.host);
    env.SetUser(data.user);
    env.SetPassword(data.password);
    env.SaveHostList();
    env.SaveUserName();
    xfTrace(QStringLiteral("xfAuthenticationRequestDialog xfLoadServerEnvironment"));
    xfLoadServerEnvironment(&session);
    Outcome outcome = Cancelled;
    xfSignOnServices& ui = xfGetSignOnServices();
    ui.UpdateUpdater(session);
    int flag = 1;
    int update = ui.CheckVersion(session, 1);
    if (update != 1) {
        flag = 0;
        update = ui.CheckVersion(session, 0);
    }
    if (update == 1) {
        ui.StartUpdater(flag);
        handedToUpdater() = true;
    } else
        outcome = LoadSessionEnvironment(session);
    ++m_attempts;
    return outcome;
}

xfSignOnExchange::Outcome xfSignOnExchange::LoadSessionEnvironment(xfQuovane400Session& session)
{
    xfSignOnServices& ui = xfGetSignOnServices();
    ui.ShowWait(xfSignOnText(xfMsgLoadingConfiguration), m_alternativeWait);
    QString application = commandLineChoice().first;
    QString sessionId = commandLineChoice().second;
    if (xfSelectApplication(session, application, sessionId, 1) != 0) {
        ui.HideWait();
        return Cancelled;
    }
    if (application.isEmpty()) {
        ui.HideWait();
        return Cancelled;
    }
    const xfSessionConfig& current = xfCurrentSessionConfig();
    if (xfLoadCurrentSession(session, current.QVAPPN, current.QVSESI)) {
        ui.ShowWait(xfSignOnText(xfMsgLoadingMenu), m_alternativeWait);
        xfLoadUserMenu(session);
        ui.ShowWait(xfSignOnText(xfMsgLoadingDictionaries), m_alternativeWait);
        xfLoadDictionary(session);
    }
    ui.HideWait();
    return Accepted;
}

void xfSetSignOnProgramName(const QString& name)
{
    programName() = name.toUpper();
}

bool xfSignOnHandedToUpdater()
{
    return handedToUpdater();
}

QString xfGetSignOnProgramName()
{
    if (programName().isEmpty())
        return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toUpper();
    return programName();
}

namespace {

int silentSignOn(xfSignOnReport* report, const QString& application, const QString& sessionName);

int dialogSignOn()
{
    xf400EnvironmentControl& env = *xfGetEnvironment();
    xfSignOnData data;
    // The system as it was named the last time, with its port and, for the
    // host signed on last, its scheme: the next sign-on goes where that one
    // went.
    int lastSsl = -1;
    const QString last = xf400EnvironmentControl::SplitSystemName(
        xfGetProfileString(QString::fromLatin1(xfSettings::kSectionClientServer),
                           QString::fromLatin1(xfSettings::kHostname), QString()),
        &lastSsl);
    const bool secure = env.IsSSL() || (lastSsl == 1 && last.compare(env.GetHost(), Qt::CaseInsensitive) == 0);
    data.host = xf400EnvironmentControl::SystemName(env.GetHost(), secure);
    data.user = env.GetUser();
    data.password = env.GetPassword();
    if (!xfGetSignOnServices().RunSignOnDialog(data, env.m_MainFrameVersion == 7))
        return 0;
    env.SetHost(data.host);
    env.SetUser(data.user);
    env.SetPassword(data.password);
    data.password.fill(QLatin1Char('\0'));
    if (xfCurrentSessionConfig().QVWRID)
        env.m_MainFrameVersion = 4;
    return 1;
}

} // namespace

int xfSignOn(xfSignOnReport* report)
{
    xf400EnvironmentControl& env = *xfGetEnvironment();
    QString application;
    QString sessionName;
    const int switches = xfGetSignOnServices().ParseCommandLineSwitches(application, sessionName);
    if (switches >= 4 && !env.GetUser().isEmpty() && !env.GetPassword().isEmpty())
        return silentSignOn(report, application, sessionName);
    commandLineChoice() = {application, sessionName};
    return dialogSignOn();
}

namespace {

void describe(xfSignOnReport& report)
{
    xf400EnvironmentControl& env = *xfGetEnvironment();
    if (env.m_serverEnvironment) {
        report.add(QStringLiteral("gateway-version"), env.m_serverEnvironment->m_gatewayVersion);
        report.add(QStringLiteral("gateway-library"), env.m_serverEnvironment->m_gatewayLibrary);
        report.add(QStringLiteral("gateway-build"), env.m_serverEnvironment->m_gatewayBuild);
    }
    const xfSessionConfig& current = xfCurrentSessionConfig();
    report.add(QStringLiteral("application"), current.QVAPPN);
    report.add(QStringLiteral("session"), current.QVSESI);
    report.add(QStringLiteral("configurations"), QString::number(xfGetSessionConfiguration().m_configurations.size()));
    if (env.m_serverList)
        report.add(QStringLiteral("information-systems"), QString::number(env.m_serverList->GetSize()));
    report.add(QStringLiteral("user-profile"), env.m_userProfile ? QStringLiteral("loaded") : QStringLiteral("none"));
}

// True when the server-environment request of `session` was answered now
// with a status of 2xx and a document.
bool acceptedNow(const xfQuovane400Session& session)
{
    const unsigned long status = session.GetStatus();
    if (status < 200 || status > 299 || session.GetBodyLength() <= 0)
        return false;
    const xf400EnvironmentControl& env = *xfGetEnvironment();
    return env.m_serverEnvironment && env.m_serverEnvironment->m_answer.m_docElement != nullptr;
}

int silentSignOn(xfSignOnReport* report, const QString& commandApplication, const QString& commandSession)
{
    xf400EnvironmentControl& env = *xfGetEnvironment();
    xfSignOnServices& ui = xfGetSignOnServices();
    QString application = commandApplication;
    QString sessionName = commandSession;

    // Program-name check: the companion program QUOSPIFX runs the QUOSPI
    // application under its own name and asks for no first notification poll.
    const QString program = xfGetSignOnProgramName();
    if (program != QLatin1String("QUOSPIFX"))
        env.m_pendingNotificationFlag = 1;
    else if (application == QLatin1String("QUOSPI"))
        env.SetApplicationName(QStringLiteral("QUOSPIFX"));
    else
        env.m_pendingNotificationFlag = 1;

    // Host and port of the host text.
    QString hostText = env.GetHost();
    QString hostName = hostText.section(QLatin1Char(':'), 0, 0);
    int port = 4400;
    if (hostText.contains(QLatin1Char(':')))
        port = hostText.section(QLatin1Char(':'), 1).toInt();
    else
        env.SetHost(QStringLiteral("%1:%2").arg(hostText).arg(port));
    env.SetPort(port);

    // Update check over the gateway's HTTPS port.
    {
        xfQuovane400Session check;
        check.SetURL(QStringLiteral("https://%1:4400/quovane400p/qsxhtml09.pgm").arg(hostName));
        // The version files are public: the user's password goes out first
        // with the server environment, where its answer is judged.
        if (check.Connect(0) && ui.CheckVersion(check, 1) == 1) {
            ui.StartUpdater(1);
            handedToUpdater() = true;
            return 0;
        }
    }

    // A system password stored without a gateway belongs to the one the
    // user's command line names.
    xfBindSystemPasswordIfUnbound(env.GetHost(), !env.IsSSL());
    // The user profile (which may move the connection to its own port or to
    // HTTPS); the silent sign-on goes on whatever it answers.
    xf400LoadUserProfile(env.GetHost(), env.GetUser());

    xfQuovane400Session session;
    session.SetURL(env.GetBaseUrl());
    session.m_user = env.GetUser();
    session.m_password = env.GetPassword();
    if (!session.Connect(0)) {
        messageBox(xfNotReachableText(env.GetPort()));
        return 0;
    }
    const bool alternative = env.m_MainFrameVersion == 7;
    ui.ShowWait(QString(), alternative);
    xfLoadServerEnvironment(&session);
    // The server environment is the first request that carries this user's
    // own password: the sign-on stands only when the gateway accepted it
    // now. Nothing cached from an earlier sign-on stands in for it, and a
    // refused password is not sent again.
    if (!acceptedNow(session)) {
        ui.HideWait();
        messageBox(xfSignOnFailureText(session));
        return 0;
    }
    if (xfSelectApplication(session, application, sessionName, 0) != 0) {
        ui.HideWait();
        return 0;
    }
    ui.ShowWait(xfSignOnText(xfMsgLoadingConfiguration), alternative);
    if (!xfLoadCurrentSession(session, application, sessionName)) {
        ui.HideWait();
        messageBox(xfNoSessionConfigurationText(application, sessionName));
        return 0;
    }
    ui.ShowWait(xfSignOnText(xfMsgLoadingMenu), alternative);
    xfLoadUserMenu(session);
    ui.ShowWait(xfSignOnText(xfMsgLoadingDictionaries), alternative);
    xfLoadDictionary(session);
    ui.HideWait();
    if (report)
        describe(*report);
    return 1;
}

} // namespace
