#pragma once

#include "AnswerPacking.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <mutex>
#include <optional>

namespace qvsim {

// A fault applied to the next `count` requests that match it.
// Written form (command line "--fault", control path body or query):
//   count=N&status=503&type=text/plain&packing=deflated-xml&delay=250&cut=1&rate=65536
//   &truncate=1&badcrc=1&pad=N&chunked=1&path=/quovane400p/qsxhtml09.pgm&action=IDLE
//   &answer=PROGRAMERROR&errorcode=1524&message=text&stack=K:D:M:L:N;K:D:M:L:W
//   &hostmessage=95:%2FAQVDEMO
// ("," may separate the pairs as well as "&").
struct Fault {
    int count = 1;
    int status = 0;          // forced HTTP status, 0 = none
    QString contentType;     // forced Content-Type header, body left as it is
    QString location;        // Location header of a forced status (a redirect)
    std::optional<Packing> packing; // answer packed this way
    int delayMs = 0;         // wait before answering
    // "rate=N": the answer's body is sent, and an upload's body read, at N
    // bytes per second (a slow line, so that a transfer can be broken off
    // while it runs).
    int rate = 0;
    // "pad=N": the answer's body is made N bytes long with blanks after
    // what it holds, streamed (never held in memory); "chunked=1" sends it
    // without a length. An oversized answer of any kind.
    qint64 pad = 0;
    bool chunked = false;
    bool cut = false;        // close the connection without an answer
    bool truncate = false;   // answer only the first half of the packed body
    bool badCrc = false;     // alter the checksum of the ZIP answer's entry
    QString path;            // only requests to this path (empty: any)
    QString action;          // only requests with this ACTION (empty: any)
    // "retry=1": the request is answered ACTION RETRY with its job keys
    // echoed instead of running its action (a busy program).
    bool retry = false;
    // "answer=PROGRAMERROR", "QUIT", "NEWFORMAT" or "REWIND": the action
    // runs, then its answer becomes that action. ERRORCODE and MESSAGE are
    // set on the answer when given (also with "retry=1").
    QString answer;
    QString errorCode;
    QString message;
    // Display-stack entries (";" between them, ":" for their commas) added
    // to the answer.
    QStringList stack;
    // "hostmessage=TYPE:TEXT" (the text percent-encoded): the answer carries
    // one host message of that type and severity 99, an entry of the
    // client's action queue (95 a new client, 96 a service output, 98 a file
    // to mail, 99 a program to run).
    int hostMessageType = 0;
    QString hostMessageText;

    QJsonObject toJson() const;
};

bool parseFault(const QString& setting, Fault* out, QString* error);

class FaultPlan {
public:
    void add(const Fault& f);
    void clear();
    // The first pending fault that matches; its count is used up by one.
    std::optional<Fault> take(const QString& path, const QString& action);
    // The first pending fault that matches, left pending.
    std::optional<Fault> peek(const QString& path, const QString& action) const;
    QJsonArray pending() const;

private:
    mutable std::mutex m_mutex;
    QList<Fault> m_faults;
};

} // namespace qvsim
