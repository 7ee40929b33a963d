#pragma once

#include <QFile>
#include <QString>

#include <mutex>

namespace qvsim {

// One JSON line per request: time, method, path (no query string), ACTION,
// user, status, content type, the fault applied and how a POSTed document
// was coded, the IFS object an IFS action names and the time the handler
// took (`us`, microseconds: what a client's benchmark takes off its wait). Nothing else of the
// request is written: no password, no Authorization header, no body.
struct LogEntry {
    QString method;
    QString path;
    QString action;
    QString user;
    int status = 0;
    QString contentType;
    bool cut = false;
    bool faulted = false;
    QString bodyCoding; // "ebcdic" or "utf-8" for a POSTed document
    QString object;     // the IFS object an IFS action names (IFSOBJNAME, PATH)
    QString note;       // what the handler noted (setLogNote)
    qint64 micros = -1; // the handler's own time, without the transfer
};

class RequestLog {
public:
    bool open(const QString& path, QString* error);
    void write(const LogEntry& e);

private:
    std::mutex m_mutex;
    QFile m_file;
};

} // namespace qvsim
