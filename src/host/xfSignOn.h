#pragma once

#include <QList>
#include <QPair>
#include <QString>

class xfQuovane400Session;

// Message numbers of the sign-on (texts in the string table).
enum : int {
    xfMsgPasswordExpiring = 57351,
    xfMsgUserDisabled = 57388,
    xfMsgAccessDenied = 57389,
    xfMsgForbidden = 57390,
    xfMsgNotExecutable = 57391,
    xfMsgProxyAuthentication = 57392,
    xfMsgServerTimeout = 57393,
    xfMsgNotAS400User = 57394,
    xfMsgServerError = 57474,
    xfMsgLoadingConfiguration = 57428,
    xfMsgLoadingMenu = 57429,
    xfMsgLoadingDictionaries = 57430,
};

// The text of a sign-on message from the string table, line breaks made real.
QString xfSignOnText(int id);
inline constexpr const char* xfInvalidServerResponseText = "Invalid Server Response";
QString xfNotReachableText(int port);
// The sign-on's refusal when the gateway has no session configuration for
// the application and session asked for.
QString xfNoSessionConfigurationText(const QString& application, const QString& session);
// The text of a gateway whose TLS certificate is not trusted.
QString xfCertificateNotTrustedText(const QString& host, int port);

// Why an exchange of the sign-on with the gateway failed, as the sign-on
// tells the user: the certificate, an unreachable gateway (no answer, a cut
// connection), the numbered message of a refused or failed HTTP status, or
// "Invalid Server Response" for an answer of another status or one that is
// not a document.
QString xfSignOnFailureText(const xfQuovane400Session& session);

// The data the sign-on dialog exchanges with its controls.
struct xfSignOnData {
    QString host;
    QString user;
    QString password;
};

// The sign-on exchange run by the dialog's OK button, and the loading of the
// session environment after it. Headless: messages, questions, wait boxes and
// dialogs go through the installed xfSignOnServices.
class xfSignOnExchange
{
public:
    enum Outcome { StayOpen = 0, Accepted = 1, Cancelled = 2 };

    // The attempts counted so far; the fourth counted failure cancels.
    int m_attempts = 0;
    // The alternative please-wait box (MainFrameVersion 7).
    bool m_alternativeWait = false;
    // Set when the user changed the password on the way.
    bool m_passwordChanged = false;
    // Called when the password changed so the dialog shows its data again.
    void (*m_onDataChanged)(void* context) = nullptr;
    void* m_context = nullptr;

    // One press of OK with the dialog's data.
    Outcome Run(xfSignOnData& data);
    // Application choice, current session, menu and dictionaries.
    Outcome LoadSessionEnvironment(xfQuovane400Session& session);

    // The status of the last sign-on POST (599 when none was sent).
    unsigned long LastStatus() const { return m_lastStatus; }

private:
    Outcome countRule();
    // The expiry prompt: false when the user asked to change the password
    // and then declined the change.
    bool passwordExpiryPrompt(xfSignOnData& data, const QString& cgiBuild);
    unsigned long m_lastStatus = 599;
};

// What a sign-on loaded, as name and value lines (for the command-line
// sign-on's report; never a password).
struct xfSignOnReport {
    QList<QPair<QString, QString>> lines;
    void add(const QString& name, const QString& value) { lines.append({name, value}); }
};

// The sign-on of the process: silent with a complete command line (four
// switches or more, user and password known), otherwise through the sign-on
// dialog. 1 when signed on with the session environment loaded, else 0.
int xfSignOn(xfSignOnReport* report = nullptr);

// True once a sign-on of this process found a newer client on the gateway
// and started the live-update program in its place: the sign-on did not
// fail, the client ends so that its files can be replaced.
bool xfSignOnHandedToUpdater();

// The running program's base name (upper case, no extension) as the
// sign-on's program-name check sees it; tests and tools may set it.
void xfSetSignOnProgramName(const QString& name);
QString xfGetSignOnProgramName();
