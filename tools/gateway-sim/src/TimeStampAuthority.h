#pragma once

#include <QByteArray>
#include <QString>

namespace qvsim {

// An RFC 3161 time-stamp authority for tests: it answers a time-stamp
// query (DER) with a granted stamp signed by `cert`/`key` (PEM; the
// certificate must carry the critical timeStamping usage). The answer is
// empty when the query cannot be read or the authority cannot sign.
QByteArray timestampAnswer(const QByteArray& query, const QString& cert, const QString& key, QString* error);

} // namespace qvsim
