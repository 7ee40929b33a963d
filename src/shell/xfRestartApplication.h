#pragma once

#include <QStringList>

// The arguments of a restart: `arguments` (the program's own, without the
// program) less every item that carries a password: a "/W" or "-W" switch,
// the standard-input password option and the password-file options with
// their file names.
QStringList xfRestartArguments(const QStringList& arguments);

// Starts the client again, detached, with its arguments less the password
// items (the new instance signs on through its dialog). True when the new
// process started.
bool xfRestartApplication();
