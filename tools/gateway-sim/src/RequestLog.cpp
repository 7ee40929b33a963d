/*
 * Appends one compact JSON object per request to a log file that open() prepares and write() then
 * fills, both under one mutex because requests are served on several threads.
 */
#include "RequestLog.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

namespace qvsim {

bool RequestLog::open(const QString& path, QString* error)
{
    std::lock_guard lock(m_mutex);
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        *error = QStringLiteral("cannot open log %1: %2").arg(path, m_file.errorString());
        return false;
    }
    return true;
}

void RequestLog::write(const LogEntry& e)
{
    QJsonObject o;
    o[QStringLiteral("time")] = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    o[QStringLiteral("method")] = e.method;
    o[QStringLiteral("path")] = e.path;
    o[QStringLiteral("action")] = e.action;
    o[QStringLiteral("user")] = e.user;
    o[QStringLiteral("status")] = e.status;
    o[QStringLiteral("type")] = e.contentType;
    if (e.cut)
        o[QStringLiteral("cut")] = true;
    if (e.faulted)
        o[QStringLiteral("fault")] = true;
    if (!e.bodyCoding.isEmpty())
        o[QStringLiteral("coding")] = e.bodyCoding;
    if (!e.object.isEmpty())
        o[QStringLiteral("object")] = e.object;
    if (!e.note.isEmpty())
        o[QStringLiteral("note")] = e.note;
    if (e.micros >= 0)
        o[QStringLiteral("us")] = e.micros;
    const QByteArray line = QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
    // The line is built before the lock is taken, so threads wait only for the file and cannot mix
    // their lines. Without an open file the entry is dropped silently.
    std::lock_guard lock(m_mutex);
    if (!m_file.isOpen())
        return;
    m_file.write(line);
    // Flushed after each line, so that a reader of the file sees the entry at once.
    m_file.flush();
}

} // namespace qvsim
