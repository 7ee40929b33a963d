#pragma once

// Starts qv-gateway-sim as a real process on a free loopback port and talks
// HTTP(S) to it with libcurl.
#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

class xfQuovane400Session;

namespace simtest {

struct HttpResult {
    int curlCode = -1;       // CURLcode
    long status = 0;
    QByteArray contentType;
    QByteArray wwwAuthenticate;
    QByteArray body;
};

struct HttpRequest {
    QString url;
    QByteArray method = "GET";
    QByteArray body;
    QString user;            // Basic credentials when not empty
    QString password;
    QString caFile;          // CA to trust for HTTPS
    QList<QByteArray> headers;
};

HttpResult http(const HttpRequest& r);

// The answer document, read the way the client reads it.
struct Answer {
    bool ok = false;
    QHash<QString, QString> head;
    QByteArray userData;          // raw QVUSRDTA content
    struct Msg { int type; int sev; QString text; };
    QList<Msg> messages;
    QString action() const { return head.value(QStringLiteral("ACTION")); }
};
Answer parseAnswer(const QByteArray& xml);

QByteArray inflateZlib(const QByteArray& bytes);
QByteArray firstZipEntry(const QByteArray& bytes);

// A data folder with known users: TESTER/Pa55-w0rd!, VGOJORDI/system,
// QVOFF/off (disabled), QVEXPIRE/expire (pwdexp=3).
QString makeDataFolder();

class SimProcess {
public:
    ~SimProcess();
    // Starts with these arguments (--port 0 is added); false on failure.
    bool start(const QStringList& args, QString* error);
    int port() const { return m_port; }
    QString base(bool https = false) const;
    QString displayUrl(const QString& query = QString(), bool https = false) const;
    void stop();
    // Sets a fault for the next requests through the control path
    // ("status=500&count=1", …); false when the simulator refused it.
    bool setFault(const QByteArray& setting) const;
    // Drops what is left of the fault settings.
    bool clearFault() const;
    // Queues a notification: the user's next message poll answers it.
    bool notify(const QString& user, const QString& command) const;

private:
    std::unique_ptr<QProcess> m_proc;
    int m_port = 0;
};

QString simulatorPath();

// The lines of the simulator's request log (--log), one object a request.
QList<QJsonObject> readRequestLog(const QString& path);
// How many requests of the log at `path` carried ACTION `action`.
int countRequests(const QString& path, const QString& action);

// A client session on the simulator's display program, connected with these
// credentials; null when the connection fails.
std::unique_ptr<xfQuovane400Session> connectSession(const SimProcess& sim, const QString& user,
                                                    const QString& password, bool https = false);

} // namespace simtest
