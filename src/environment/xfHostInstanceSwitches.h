#pragma once

#include <QString>
#include <QStringList>

// The switches a host may choose for a new instance of the client that it
// asks for (action queue code 95, or "QUOVANE400.EXE" in a command to run):
// the application ("/A"), the session ("/S") and the start command ("/C" or
// "/C:"), read as the client reads its own command line. The host, the user
// and the password are the current connection's and are added by the
// client; nothing else of the host's text reaches the new instance.
struct xfHostInstanceSwitches {
    QStringList switches; // "/A...", "/S...", "/C..." in the host's order
    QString refused;      // the first item refused; empty when all were taken
};

// Reads `hostText`. An item that is not one of the three switches (an
// option such as "--password-file", another switch such as "/W" or "/H", a
// file name or address) or a switch whose value is no name (a path, a
// second value) refuses the whole text: `refused` names that item.
xfHostInstanceSwitches xfReadHostInstanceSwitches(const QString& hostText);
