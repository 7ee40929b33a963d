#pragma once

#include <QString>

// Gateway versions and builds ("5.0.0.10") compared part by dotted part,
// each part by its leading number (then by the rest as text); a missing
// part counts as 0, so "" is older than any real version. Negative, 0 or
// positive as `a` is older than, equal to or newer than `b`.
int xfCompareVersions(const QString& a, const QString& b);

// An IBM i object name: 1-10 of A-Z 0-9 $ # @ _ and ".", not starting with
// a digit. Text from the host is checked with it before it becomes part of
// a local path, an SQL statement or a command.
bool xfIsValidIbmiName(const QString& name);

// The text with every apostrophe doubled, for a quoted SQL or CL literal.
QString xfQuoteLiteralText(const QString& text);

// A name setting of "SezioneApplicazioni" (a display file, format, field,
// program or library the client stands in for): upper-cased; one that is
// not an IBM i name is traced and the default holds.
QString xfGetIbmiNameSetting(const char* key, const char* def);
