#pragma once

#include <QString>

// True when `name` is an IBM i object name as the client accepts it for a
// local folder or file: 1 to 10 of A-Z 0-9 $ # @ _ and ".", not starting
// with a digit, and neither "." nor "..". Lower-case letters are refused:
// host names arrive in upper case, and a name that is not one never shapes
// a local path.
bool xfIsValidIbmiName(const QString& name);

// Text for a quoted CL or SQL literal: every apostrophe doubled.
QString xfQuoteLiteralText(const QString& text);
