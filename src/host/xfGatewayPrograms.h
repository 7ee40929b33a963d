#pragma once

#include <QString>

// The gateway's SQL query program and command program travel as the ACTION
// of their requests. Their names are settings of the client-server section
// (the simulator answers under the same defaults).
inline constexpr const char* xfSqlQueryProgramKey = "SqlQueryProgram";
inline constexpr const char* xfSqlQueryProgramDefault = "QVSQLQRY";
inline constexpr const char* xfCommandProgramKey = "CommandProgram";
inline constexpr const char* xfCommandProgramDefault = "QVCMDEXC";

QString xfSqlQueryProgramName();
QString xfCommandProgramName();
