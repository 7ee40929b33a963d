#pragma once

#include <QByteArray>

#include <array>

namespace qvsim {

// The gateway receives POST bodies of the ISO-8859-1 mode translated to
// EBCDIC by the client's fixed to-host table. This is the inverse of that
// table (EBCDIC byte -> ISO-8859-1 byte). It is built from iconv's IBM-280
// conversion until the client's own table exists; every caller goes through
// this one function, so swapping the source of the table touches nothing else.
const std::array<unsigned char, 256>& postBodyFromHostTable();

// Bytes translated from host code with the table above.
QByteArray translatePostBodyFromHost(const QByteArray& ebcdic);

// The inverse direction (ISO-8859-1 -> EBCDIC), for tests and demo tooling.
QByteArray translateToHost(const QByteArray& latin1);

// True when the bytes begin with "<?xm" written in EBCDIC.
bool looksHostCoded(const QByteArray& bytes);

} // namespace qvsim
