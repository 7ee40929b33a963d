#pragma once

#include <QByteArray>
#include <QString>

// The help agent's door: a Unix stream socket, owner-only (0600), in the
// user's runtime folder. The client connects, writes one request and
// closes; the agent reads it and answers nothing. A request is one line of
// UTF-8 text ending in "\n": a command-line file path with the "/F" prefix
// ("/F/run/user/1000/quovane400/@XF12ab.tmp"). The agent owns the file from
// then on and deletes it once read; when no agent listens, the client
// deletes it itself.

// "<runtime folder>/quovane400/helpagent.sock"; the runtime folder is
// $XDG_RUNTIME_DIR, else the temporary folder.
QString xfHelpAgentSocketPath();

// The line sent for `text`: "/F" put in front unless it already begins with
// "/F" (case-sensitive), then "\n".
QByteArray xfHelpAgentRequest(const QString& text);
