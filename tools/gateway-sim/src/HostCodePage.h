#pragma once

#include <QByteArray>

#include <array>

namespace qvsim {

// The gateway receives POST bodies of the ISO-8859-1 mode translated to
// EBCDIC by the client's fixed to-host table. This is the inverse of that
// table (EBCDIC byte -> ISO-8859-1 byte), built from the client's own table
// (xfPostBodyToHostTable) so that what the client sends comes back byte for
// byte.
const std::array<unsigned char, 256>& postBodyFromHostTable();

// Bytes translated from host code with the table above.
QByteArray translatePostBodyFromHost(const QByteArray& ebcdic);

// The inverse direction (ISO-8859-1 -> EBCDIC), for tests and demo tooling.
QByteArray translateToHost(const QByteArray& latin1);

// True when the bytes begin with "<?xm" written in EBCDIC.
bool looksHostCoded(const QByteArray& bytes);

} // namespace qvsim
