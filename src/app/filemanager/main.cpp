// qv-filemanager: the PC's folders beside the gateway's IFS, in one window,
// for the user the client signed on.
//
//   qv-filemanager /F<command-line file>
//
// The command-line file (QVCMDLINE / QVARGS / QVARG N=name) names the
// gateway with its port (HOST), the user and password (USER, PWD), the
// secure flag (SSL, "Y" or "S" for on), the application (APPNAME) and the
// session's application and id (QVAPPN, QVSESI). It carries the password,
// so it is read only when it is a regular file of the user, not a link,
// with no access for others, in a folder of the user that no one else may
// enter; it is deleted once read. The password stays in memory.
//
// Exit status: 0 the window was closed, 1 the gateway refused the sign-on
// (its reason on standard error and, on a screen, in a box), 2 wrong usage
// or a refused command-line file.
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfProxyPolicy.h"
#include "environment/xfTrace.h"
#include "environment/xfXmlCmdLine.h"
#include "filemanager/CxfQBrowserPair.h"
#include "filemanager/CxfQPathCombo.h"
#include "filemanager/CxfQLocalBrowserDlg.h"
#include "filemanager/CxfQRemoteBrowserDlgT.h"
#include "filemanager/core/CZQDQuovaneFileManagerT.h"
#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfResourceStrings.h"
#include "host/ui/xfMessageBox.h"
#include "host/xfXmlHelpers.h"
#include "shell/xfQtTranslation.h"
#include "shell/xfScreenTextDump.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QGuiApplication>
#include <QTimer>

#include <cstdio>

namespace {

enum : int {
    kMsgSignOnRefused = 61266,
    kMsgGatewayUnreachable = 61267,
};

// The window: the PC's browser at the left, the IFS browser at the right,
// with drags from one list to the other. It stays open while either
// browser keeps the user (files in edit, transfers running).
class FileManagerWindow : public QWidget
{
public:
    FileManagerWindow()
    {
        setObjectName(QStringLiteral("fileManager"));
        setWindowTitle(QStringLiteral("QV File Manager"));
        m_pair = new CxfQBrowserPair(this);
        m_pair->CreateBrowsers();
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_pair);
        resize(960, 480);
    }
    // Signs on to the IFS; the folders visited are kept per gateway.
    int Connect(const QString& host, const QString& user, const QString& password)
    {
        return m_pair->Remote()->Connect(host, user, password, 0, 0, host);
    }
    // The IFS path first: a folder is typed there, then Tab goes to its list.
    void FocusRemotePath() { m_pair->Remote()->PathCombo()->setFocus(); }
    // The gateway's answer to the last sign-on (an HTTP status, 0 without one).
    int LastStatus() const
    {
        auto* remote = qobject_cast<CxfQRemoteBrowserDlgT*>(m_pair->Remote());
        return remote && remote->ThreadedManager() ? remote->ThreadedManager()->Worker().Agent().GetLastStatus() : 0;
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (!m_pair->Local()->CanClose() || !m_pair->Remote()->CanClose())
            event->ignore();
        else
            event->accept();
    }

private:
    CxfQBrowserPair* m_pair = nullptr;
};

// Why the gateway did not take the sign-on, in the program's words.
QString refusalText(const QString& host, const QString& user, int status)
{
    if (status == 401 || status == 403)
        return xfFormatMessageText(xfLoadResourceString(kMsgSignOnRefused), {user, host});
    return xfFormatMessageText(xfLoadResourceString(kMsgGatewayUnreachable),
                               {host, status > 0 ? QString::number(status) : QStringLiteral("-")});
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    xmlInitParser();
    // Qt's own buttons and boxes speak the program's language.
    xfInstallQtTranslation(QStringLiteral("it"));
    xfInstallScreenTextDump();
    QHash<QString, QString> args;
    if (!xfTakeCommandLineFile(app.arguments(), "qv-filemanager", "command-line file", args))
        return 2;
    const QString host = args.value(QStringLiteral("HOST"));
    const QString user = args.value(QStringLiteral("USER"));
    QString password = args.value(QStringLiteral("PWD"));
    args[QStringLiteral("PWD")].fill(QLatin1Char('\0'));
    if (host.isEmpty() || user.isEmpty()) {
        std::fputs("qv-filemanager: the command-line file names no gateway or user\n", stderr);
        return 2;
    }
    xfAddTraceSecret(password);

    // The IFS transfers take their settings from an environment.
    xf400EnvironmentControl env;
    xfSetEnvironment(&env);
    xfApplyProxySetting();
    const QString ssl = args.value(QStringLiteral("SSL"));
    env.SetSSL(ssl.compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0
                       || ssl.compare(QLatin1String("S"), Qt::CaseInsensitive) == 0
                   ? 1
                   : 0);
    const QString application = args.value(QStringLiteral("APPNAME"));
    env.SetApplicationName(application.isEmpty() ? QStringLiteral("QUOVANE400") : application);

    int result = 1;
    {
        FileManagerWindow window;
        window.show();
        if (window.Connect(host, user, password) == 1) {
            // There may be no window manager to give it the keyboard: the
            // window takes it, in the IFS path (once its events are in).
            window.raise();
            window.activateWindow();
            QTimer::singleShot(0, &window, [&window] { window.FocusRemotePath(); });
            result = app.exec() == 0 ? 0 : 1;
        } else {
            const QString reason = refusalText(host, user.toUpper(), window.LastStatus());
            std::fprintf(stderr, "qv-filemanager: %s\n", reason.toLocal8Bit().constData());
            // A window nobody sees (the offscreen platform) gets no box to
            // wait for.
            if (QGuiApplication::platformName() != QLatin1String("offscreen"))
                xfShowMessageBox(&window, reason, xfMbOk | xfMbIconError);
        }
    }
    password.fill(QLatin1Char('\0'));
    xfSetEnvironment(nullptr);
    return result;
}
