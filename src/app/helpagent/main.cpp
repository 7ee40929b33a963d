// qv-helpagent: the help agent of the client (component code 5). One runs
// per user: it listens on its socket in the runtime folder
// ("$XDG_RUNTIME_DIR/quovane400/helpagent.sock", owner only) and for each
// request line "/F<command-line file>\n" shows the help document the file
// names: fetched from the gateway's IFS into the objects cache and opened
// with the desktop's default application.
//
// Exit status: 0 after the event loop ends or when an agent already
// answers, 1 when it cannot listen.
#include "xfHelpAgent.h"

#include "environment/xfHelpAgentChannel.h"
#include "host/xfXmlHelpers.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Closing a document's window is no reason to end.
    app.setQuitOnLastWindowClosed(false);
    xmlInitParser();
    const QString socketPath = xfHelpAgentSocketPath();
    if (xfHelpAgent::IsRunning(socketPath))
        return 0;
    // A page that cannot be shown is told in a box of its own; the agent
    // goes on serving while it is up.
    xfSetHelpAgentNotice([](const QString& text) {
        auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Quovane400 Help Agent"), text,
                                    QMessageBox::Ok);
        box->setTextFormat(Qt::PlainText);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setObjectName(QStringLiteral("helpAgentNotice"));
        box->show();
    });
    xfHelpAgent agent;
    QString error;
    if (!agent.Listen(socketPath, &error)) {
        std::fprintf(stderr, "qv-helpagent: cannot listen on %s: %s\n", socketPath.toLocal8Bit().constData(),
                     error.toLocal8Bit().constData());
        return 1;
    }
    return app.exec();
}
