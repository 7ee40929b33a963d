#pragma once

#include <QString>

// The live-update program's command line, as the client writes it:
// "/H<host[:port]> /U<user> /P<password> /S<Y|N> /A<application>
// /L<library> /C[<client arguments>] /E". Nothing is read unless there are
// more than three tokens; a switch letter is taken in either case and a
// later one wins.
struct xfUpdateSwitches {
    QString host;
    QString user;
    QString password;
    int https = 0;       // /S value beginning with an upper-case "Y"
    QString application;
    QString library;     // upper-cased
    QString restartArguments;
    int eFlag = 0;

    // False when the line had too few tokens to be read.
    bool Parse(const QString& commandLine);
};
