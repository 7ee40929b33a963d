#pragma once

#include <QString>

// Secrets handed to our programs never come in their arguments: they come
// on standard input or in a private file that the reader deletes.

// Where a password file was named. A client started by another client (or
// by any program the client started) takes a password file only from a
// client's private temporary folder, where the starter wrote it; only the
// user's own command line may name a file anywhere else.
enum class xfPasswordFileOrigin { ClientStart, UserCommandLine };

// The environment variable the client sets for the programs it starts: a
// client that finds it was started by a client, not typed by the user.
inline constexpr char kStartedByClientVariable[] = "QUOVANE400_STARTED_BY_CLIENT";

// True when `path` is a file directly in a client's private temporary
// folder: a 0700 folder of the user ("@QV<number>" or "quovane400-<uid>")
// directly in the system's temporary folder.
bool xfIsInClientPrivateFolder(const QString& path);

// Reads the first line of `path`, which must be a regular 0600 (or
// stricter) file of the user. A file in a client's private temporary folder
// is deleted once read; any other file (only the user's own command line
// may name one) is left where the user keeps it. A file refused for its
// kind, owner, mode or place is left as it was. False with `error` set when
// the file cannot be used.
bool xfReadPasswordFile(const QString& path, QString& password, QString& error, xfPasswordFileOrigin origin);

// Reads the first line of the descriptor `fd` (standard input by default).
// On a terminal the prompt goes to standard error and the typing is not
// echoed. A trailing carriage return is dropped.
QString xfReadPasswordLine(int fd = 0, const QString& prompt = QStringLiteral("Password: "));
