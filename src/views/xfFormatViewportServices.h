#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Pieces of xfFormatViewport::RunHostServiceProgram, also read by tests.

// The settings key and default of the host's service program, the program
// that RunHostServiceProgram calls over an input file on the IFS. The name
// must be an IBM i name.
inline constexpr const char* xfServiceProgramKey = "ServiceProgram";
inline constexpr const char* xfServiceProgramDefault = "QVSRVPGM";
// The configured name, or empty when it is not an IBM i name.
QString xfServiceProgramName();

// The host command RunHostServiceProgram sends: CALL PGM(name)
// PARM('input' 'output') with every apostrophe of the paths doubled.
QString xfServiceProgramCommand(const QString& program, const QString& input, const QString& output);

// One 256-byte record of the input file, before translation: the line in
// the PC code page of host-table code `codePage`, cut at 256 bytes and
// filled with zero bytes.
QByteArray xfServiceProgramRecord(const QString& line, int codePage);
