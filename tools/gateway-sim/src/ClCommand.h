#pragma once

#include <QString>
#include <QStringList>

namespace qvsim {

// One CL CALL command taken apart as the command analyser would, never run:
//   CALL [PGM(]name[)] [PARM(p1 p2 ...)]
// A parameter is a quoted literal ('it''s' stands for it's) or an unquoted
// word. Keywords and the program name are case-insensitive and returned in
// upper case; quoted values keep their case.
struct ClCall {
    QString program;
    QStringList parameters;
};

// False (with the reason) when the text is not such a command: unbalanced
// quotes or parentheses, another verb, text after PARM(...).
bool parseClCall(const QString& command, ClCall* out, QString* error);

// The host programs the customisation dialogs call: the environment setter
// QVPUTENV and the maintenance programs QVLNGMC, QVOBJPRFC, QVTABHANC and
// QVDSAHANC. The simulator accepts and logs them and never runs them.
bool isCustomisationProgram(const QString& program);

} // namespace qvsim
