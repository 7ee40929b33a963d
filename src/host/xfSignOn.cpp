#include "host/xfSignOn.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfTrace.h"
#include "foundation/xfResourceStrings.h"
#include "host/xfQuovane400Request.h"
#include "host/xfQuovane400Response.h"
#include "host/xfQuovane400Session.h"
#include "host/xfSignOnServices.h"
#include "host/xfXmlHelpers.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>

namespace {

const QHash<int, QString>& defaults()
{
    static const QHash<int, QString> table = {
        {xfMsgPasswordExpiring,
         QStringLiteral("La password utente scade tra %1 giorno/i.\nSi desidera modificarla adesso?")},
        {xfMsgUserDisabled, QStringLiteral("Utente disabilitato.\nContattare l'amministratore di sistema.")},
        {xfMsgAccessDenied, QStringLiteral("Accesso negato.")},
        {xfMsgForbidden, QStringLiteral("Forbidden by rule.")},
        {xfMsgNotExecutable, QStringLiteral("Richiesta non eseguibile.")},
        {xfMsgProxyAuthentication,
         QStringLiteral("Proxy Authentication Required.\nVerificare le impostazioni del proxy.\nLa porta 4400 deve "
                        "essere abilitata.")},
        {xfMsgServerTimeout, QStringLiteral("Http server timeout.")},
        {xfMsgNotAS400User, QStringLiteral("Accesso negato. Utente non AS400.")},
        {xfMsgServerError,
         QStringLiteral("Il server ha restituito l'errore %ld.\nContattare l'amministratore di sistema.")},
        {xfMsgLoadingConfiguration, QStringLiteral("Caricamento configurazione...")},
        {xfMsgLoadingMenu, QStringLiteral("Caricamento menu...")},
        {xfMsgLoadingDictionaries, QStringLiteral("Caricamento dizionari...")},
    };
    return table;
}

QString& programName()
{
    static QString name;
    return name;
}

int messageBox(const QString& text)
{
    return xfGetSignOnServices().MessageBox(text, xfSignOnServices::Error);
}

} // namespace

QString xfSignOnText(int id)
{
    QString text = xfLoadResourceString(id);
    if (text.isEmpty())
        text = defaults().value(id);
    text.replace(QLatin1String("\\n"), QLatin1String("\n"));
    return text;
}

QString xfNotReachableText(int port)
{
    return QStringLiteral("HTTP Server not reachable\nVerify TCP Port Number %1 Is Open").arg(port);
}

xfSignOnExchange::Outcome xfSignOnExchange::countRule()
{
    const bool last = m_attempts >= 3;
    ++m_attempts;
    return last ? Cancelled : StayOpen;
}

bool xfSignOnExchange::passwordExpiryPrompt(xfSignOnData& data, const QString& cgiBuild)
{
    Q_UNUSED(cgiBuild);
    if (m_daysToExpiry < 0 || m_daysToExpiry > 3)
        return true;
    xfSignOnServices& ui = xfGetSignOnServices();
    const QString text = xfSignOnText(xfMsgPasswordExpiring).replace(QLatin1String("%1"),
                                                                    QString::number(m_daysToExpiry));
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
    env.SetHost(data.host);
    env.SetUser(data.user);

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
    switch (status) {
    case 0:
    case 599:
        messageBox(xfNotReachableText(env.GetPort()));
        return StayOpen;
    case 401:
        messageBox(xfSignOnText(xfMsgAccessDenied));
        return countRule();
    case 404:
        messageBox(xfSignOnText(xfMsgNotExecutable));
        return countRule();
    case 407:
        messageBox(xfSignOnText(xfMsgProxyAuthentication));
        return countRule();
    case 408:
        messageBox(xfSignOnText(xfMsgServerTimeout));
        return countRule();
    case 403:
        messageBox(xfSignOnText(xfMsgForbidden));
        return Cancelled;
    default:
        break;
    }
    if (status >= 400) {
        messageBox(xfSignOnText(xfMsgServerError).replace(QLatin1String("%ld"), QString::number(status)));
        return Cancelled;
    }
    if (answered <= 0)
        return StayOpen;

    xfTrace(QStringLiteral("xfAuthenticationRequestDialog DecodeHostResponse"));
    xfQuovane400Response response;
    const QByteArray answer = session.GetBody();
    const int code = response.DecodeHostResponseBuffer(answer.constData(), answer.size());
    if (code == 0) {
        messageBox(QString::fromLatin1(xfInvalidServerResponseText));
        return m_attempts == 3 ? Cancelled : StayOpen;
    }
    m_daysToExpiry = response.m_passwordExpiryDays;
    if (!passwordExpiryPrompt(data, QString()))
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
    Outcome outcome = Cancelled;
    xfSignOnServices& ui = xfGetSignOnServices();
    ui.UpdateUpdater(session);
    int flag = 1;
    int update = ui.CheckVersion(session, 1);
    if (update != 1) {
        flag = 0;
        update = ui.CheckVersion(session, 0);
    }
    if (update == 1)
        ui.StartUpdater(flag);
    else
        outcome = LoadSessionEnvironment(session);
    ++m_attempts;
    return outcome;
}

xfSignOnExchange::Outcome xfSignOnExchange::LoadSessionEnvironment(xfQuovane400Session& session)
{
    Q_UNUSED(session);
    return Cancelled;
}

void xfSetSignOnProgramName(const QString& name)
{
    programName() = name.toUpper();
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
    data.host = env.GetHost().section(QLatin1Char(':'), 0, 0);
    data.user = env.GetUser();
    data.password = env.GetPassword();
    if (!xfGetSignOnServices().RunSignOnDialog(data, env.m_MainFrameVersion == 7))
        return 0;
    env.SetHost(data.host);
    env.SetUser(data.user);
    env.SetPassword(data.password);
    data.password.fill(QLatin1Char('\0'));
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
    return dialogSignOn();
}

namespace {

int silentSignOn(xfSignOnReport* report, const QString& application, const QString& sessionName)
{
    Q_UNUSED(report);
    Q_UNUSED(application);
    Q_UNUSED(sessionName);
    // The silent road needs the user profile, the server environment and
    // the session configuration; until they are loadable it signs nobody on.
    xfTrace(QStringLiteral("xfSignOn: silent sign-on not available"));
    return 0;
}

} // namespace
