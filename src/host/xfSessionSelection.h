#pragma once

#include <QString>
#include <QStringList>

class xfQuovane400Session;
struct xfSessionConfig;

// After the gateway has accepted the user: its server environment (which
// fixes the XML mode for the process), the choice of the application and
// session configuration this process runs, and the current session.

// Asks the gateway for its server environment, over `session` or, without
// one, over a session of the system user. Sets the XML mode: UTF-8, or
// ISO-8859-1 with EBCDIC bodies for a gateway older than 4.00. 0.
int xfLoadServerEnvironment(xfQuovane400Session* session);

// Loads the configurations and chooses one (with the session choice dialog
// when several remain). 0 when this process goes on with the application and
// session named in the two texts (or none), non-zero when other client
// instances were started and this process must end.
int xfSelectApplication(xfQuovane400Session& session, QString& application, QString& sessionId, int interactive);

// Starts a client instance for the application and session identifier.
// The password goes to it in a 0600 file that it deletes, never in its
// arguments. True when one was started.
bool xfGoApplication(const QString& application, const QString& sessionId);

// The program of an application: true when its file exists, with its folder
// and path; the environment's application name follows the name found.
bool xfFindApplicationProgram(const QString& application, QString& folder, QString& path);

// Makes the configuration of that application and session current; true
// when one matched.
bool xfLoadCurrentSession(xfQuovane400Session& session, const QString& application, const QString& sessionId);

// A configuration's line in the choice list ("APP - SESSION", or "APP" for a
// session "*ALL").
QString xfSessionLine(const xfSessionConfig& config);

// The arguments of a started client instance (no password among them).
QStringList xfApplicationArguments(const QString& application, const QString& sessionId,
                                   const QString& passwordFile);
