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
// Exit status: 0 the window was closed, 1 the gateway refused the sign-on,
// 2 wrong usage or a refused command-line file.
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfProxyPolicy.h"
#include "environment/xfTrace.h"
#include "environment/xfXmlCmdLine.h"
#include "filemanager/CxfQLocalBrowserDlg.h"
#include "filemanager/CxfQRemoteBrowserDlgT.h"
#include "host/xfXmlHelpers.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QSplitter>

#include <cstdio>

namespace {

// The window: the PC's browser at the left, the IFS browser at the right.
// It stays open while either browser keeps the user (files in edit,
// transfers running).
class FileManagerWindow : public QWidget
{
public:
    FileManagerWindow()
    {
        setObjectName(QStringLiteral("fileManager"));
        setWindowTitle(QStringLiteral("QV File Manager"));
        auto* splitter = new QSplitter(this);
        m_local = new CxfQLocalBrowserDlg(nullptr, 0);
        m_remote = new CxfQRemoteBrowserDlgT(nullptr, 0);
        m_local->resize(480, 440);
        m_remote->resize(480, 440);
        m_local->Create(CxfQBrowserDlg::IDD, splitter);
        m_remote->Create(CxfQBrowserDlg::IDD, splitter);
        splitter->addWidget(m_local);
        splitter->addWidget(m_remote);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(splitter);
        resize(960, 480);
    }
    // Signs on to the IFS; the folders visited are kept per gateway.
    int Connect(const QString& host, const QString& user, const QString& password)
    {
        return m_remote->Connect(host, user, password, 0, 0, host);
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (!m_local->CanClose() || !m_remote->CanClose())
            event->ignore();
        else
            event->accept();
    }

private:
    CxfQLocalBrowserDlg* m_local = nullptr;
    CxfQRemoteBrowserDlgT* m_remote = nullptr;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    xmlInitParser();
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
        if (window.Connect(host, user, password) == 1)
            result = app.exec() == 0 ? 0 : 1;
    }
    password.fill(QLatin1Char('\0'));
    xfSetEnvironment(nullptr);
    return result;
}
