#pragma once

#include <QString>

// True when `name` is an IBM i object name as this client accepts one before
// it becomes part of a local path: 1-10 characters of A-Z, 0-9, "$", "#",
// "@", "_" and ".", not beginning with a digit, and not "." or "..".
bool xfIsValidIbmiName(const QString& name);
