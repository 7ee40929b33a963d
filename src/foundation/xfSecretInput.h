#pragma once

#include <QString>

// Secrets handed to our programs never come in their arguments: they come
// on standard input or in a private file that the reader deletes.

// Reads the first line of `path`, which must be a regular 0600 (or
// stricter) file of the user; the file is deleted once read. A file refused
// for its kind, owner or mode is left as it was. False with `error` set
// when the file cannot be used.
bool xfReadPasswordFile(const QString& path, QString& password, QString& error);

// Reads the first line of the descriptor `fd` (standard input by default).
// On a terminal the prompt goes to standard error and the typing is not
// echoed. A trailing carriage return is dropped.
QString xfReadPasswordLine(int fd = 0, const QString& prompt = QStringLiteral("Password: "));
