#pragma once

#include "AnswerDocument.h"
#include "AnswerPacking.h"
#include "RequestDocument.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

namespace qvsim {

class SimData;

// Gateway programs the simulator plays, by file name in the CGI folder.
namespace program {
inline const QString Display = QStringLiteral("qsxhtml09.pgm");
inline const QString UserProfile = QStringLiteral("qvsupgm.pgm");
} // namespace program

// A POST whose Content-Type is "application/qv-file-encoded" (an IFS upload:
// a 1024-byte EBCDIC path block, then the file) carries no request document;
// it is dispatched under this action name with the raw body in the context.
inline const QString kUploadAction = QStringLiteral("*UPLOAD");

// A request that a "retry" fault catches is dispatched under this name.
inline const QString kRetryFaultAction = QStringLiteral("*RETRY");

// Everything a handler sees of one request and everything it answers.
struct ActionContext {
    // The request.
    QString program;                       // e.g. "qsxhtml09.pgm"
    QString method;                        // "GET" or "POST"
    QString action;                        // ACTION of the query or the document
    QList<QPair<QString, QString>> query;  // decoded query string, in order
    const RequestDocument* document = nullptr; // POSTed document, or none
    QByteArray requestBody;                // the POST body as it arrived
    QByteArray requestContentType;
    QString user;                          // the authenticated user
    QString remoteAddr;
    QString userAgent;
    QString accept;
    QString hostHeader;
    int localPort = 0;
    bool tls = false;
    SimData* data = nullptr;

    // A parameter: from the document's QVHEAD for a POST, else the query.
    QString param(const QString& name) const;

    // The answer: by default the document, packed as `packing`.
    AnswerDocument answer;
    Packing packing = Packing::XmlDoc;
    int status = 200;
    // Set to send these bytes instead of the answer document (objects).
    bool rawBody = false;
    QByteArray body;
    QString entryName = QStringLiteral("answer.xml"); // archive entry of the ZIP forms
};

using ActionHandler = std::function<void(ActionContext&)>;

// Dispatch table: (program, ACTION) -> handler. Each program may have a
// fallback that answers actions it does not know.
class ActionTable {
public:
    void add(const QString& program, const QString& action, ActionHandler handler);
    void setFallback(const QString& program, ActionHandler handler);
    const ActionHandler* find(const QString& program, const QString& action) const;
    bool hasProgram(const QString& program) const;
    QStringList actions(const QString& program) const;

private:
    QHash<QString, QHash<QString, ActionHandler>> m_table;
    QHash<QString, ActionHandler> m_fallbacks;
};

// A short note a handler adds to its request's log line ("note"): what a
// test must see of the request beyond its action (the key a display request
// ended with, the host program a command called). Never a secret.
void setLogNote(const QString& note);
// The names of the QVHEAD children a POSTed document carried, in order,
// joined by ","; empty for a GET.
QString requestChildNames(const ActionContext& c);
// The note of the request this thread serves, emptied.
QString takeLogNote();

// Every program's actions; the one place a new action file is hooked in.
void registerAllActions(ActionTable& table);

} // namespace qvsim
