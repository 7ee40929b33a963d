#pragma once

#include <QString>

// The gateway's SQL query program and command program travel as the ACTION
// of their requests. Their names are settings of the client-server section
// (the simulator answers under the same defaults).
inline constexpr const char* xfSqlQueryProgramKey = "SqlQueryProgram";
inline constexpr const char* xfSqlQueryProgramDefault = "QVSQLQRY";
inline constexpr const char* xfCommandProgramKey = "CommandProgram";
inline constexpr const char* xfCommandProgramDefault = "QVCMDEXC";

// The host program of remote queries: a session document whose command
// calls it ("<name>(") starts it in a secondary job with the ACTION "QV"
// followed by the name.
inline constexpr const char* xfRemoteQueryProgramKey = "RemoteQueryProgram";
inline constexpr const char* xfRemoteQueryProgramDefault = "RMTQRY";

QString xfSqlQueryProgramName();
QString xfRemoteQueryProgramName();
QString xfCommandProgramName();
