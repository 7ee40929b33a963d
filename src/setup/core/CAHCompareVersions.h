#pragma once

#include <QString>

#include <array>

// Version texts of components and catalogs: "a.b.c.d" or "a,b,c,d"; any other
// text is read as "a.b.c" and stands for a.b.0.c. Numbers that cannot be
// read count as 0, except the first, which counts as 1 (so an empty text is
// 1.0.0.0). Each number is unsigned 32-bit.
using CAHVersionParts = std::array<quint32, 4>;
CAHVersionParts CAHReadVersionParts(const QString& version);

// The four numbers packed one byte each from the high byte down (the third
// of a three-part text in the lowest byte), with the overflow of 32-bit
// arithmetic where a number does not fit its byte.
quint32 CAHParseVersion(const QString& version);

// 1 when `a` is newer than `b`, -1 when older, 0 when equal, comparing the
// four numbers part by part: "1.2.3.300" is older than "1.2.4.0".
int CAHCompareVersions(const QString& a, const QString& b);
