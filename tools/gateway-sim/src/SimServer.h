#pragma once

#include "ActionTable.h"
#include "FaultPlan.h"
#include "RequestLog.h"
#include "SimData.h"

#include <QList>
#include <QString>

#include <memory>

namespace httplib {
class Server;
struct Request;
struct Response;
class ContentReader;
} // namespace httplib

namespace qvsim {

struct SimOptions {
    int port = 0;               // 0: any free port
    QString dataFolder;
    QString usersFile;          // empty: <data>/users
    QString logFile;            // empty: no request log
    QString tlsCert;
    QString tlsKey;
    bool appletAuth = false;    // ask credentials for the applet folder too
    QString tsaCert;            // the time-stamp authority at /tsa (PEM) ...
    QString tsaKey;             // ... and its key; none when empty
    QList<Fault> faults;
};

// The simulated HTTP(S) server of the gateway, bound to 127.0.0.1 only.
//   /quovane400p/<program>    the gateway's programs (Basic auth)
//   /quovane400/applet/<file> the plain applet download folder
//   /tsa                      an RFC 3161 time-stamp authority (POST)
//   /__sim/...                the control path (loopback only, no auth)
class SimServer {
public:
    explicit SimServer(SimOptions options);
    ~SimServer();

    // Loads the data folder, opens the log and binds; false with an error text.
    bool start(QString* error);
    int port() const { return m_port; }
    // Serves until stop().
    void run();
    void stop();

    ActionTable& actions() { return m_actions; }

private:
    void handle(const httplib::Request& req, httplib::Response& res);
    // A POST: its body is read here (at the pace of a pending "rate" fault
    // for an upload), then handled.
    void handlePost(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader);
    void handleControl(const httplib::Request& req, httplib::Response& res);
    void runProgram(const Fault* fault, const QString& programName, const httplib::Request& req, const RequestDocument* doc,
                    const QList<QPair<QString, QString>>& query, const QString& action,
                    const QString& user, std::optional<Packing> forcedPacking, httplib::Response& res);
    void serveApplet(const QString& relative, httplib::Response& res);

    SimOptions m_options;
    SimData m_data;
    ActionTable m_actions;
    FaultPlan m_faults;
    RequestLog m_log;
    std::unique_ptr<httplib::Server> m_server;
    int m_port = 0;
};

// "a=1&b=x+y%21" decoded as a CGI program decodes its query string.
QList<QPair<QString, QString>> parseCgiQuery(const QByteArray& raw);

} // namespace qvsim
