#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;
class QLocalSocket;

// The help agent: one per user, listening on its socket in the runtime
// folder. Each connection brings one request line naming a command-line
// file ("/F<path>"); the file must be a private regular file of the user
// (it carries the password), is read and deleted, and the document it
// names (PATH) is fetched from the gateway's IFS into the objects cache
// under its base name and opened with the desktop's default application.
class xfHelpAgent : public QObject
{
    Q_OBJECT
public:
    explicit xfHelpAgent(QObject* parent = nullptr);
    ~xfHelpAgent() override;

    // Whether an agent already answers on `socketPath`.
    static bool IsRunning(const QString& socketPath);
    // Listens on `socketPath` (a stale socket file is removed; the folder
    // is made private); false with `error` when it cannot.
    bool Listen(const QString& socketPath, QString* error);
    // One request line handled; false when it was refused or the document
    // could not be fetched or opened.
    bool HandleRequest(const QByteArray& line);
    // The local copy of the last document fetched.
    QString LastCopy() const { return m_lastCopy; }

private:
    void onConnection();
    bool fetchAndOpen(const QHash<QString, QString>& args);

    QLocalServer* m_server = nullptr;
    QString m_lastCopy;
};

// Opens a local document with the desktop's default application: the Qt
// desktop services, else the GIO default application of its type. A file
// the desktop-open policy refuses (a program, a desktop entry, a Java
// archive) is not opened: false.
bool xfOpenWithDefaultApplication(const QString& file);

// What the user must read (a page no program opens, one that could not be
// fetched): the agent's main installs a box; without one the text goes to
// the standard error only.
void xfSetHelpAgentNotice(std::function<void(const QString& text)> notice);
