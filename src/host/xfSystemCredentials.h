#pragma once

#include <QString>

class xfQuovane400Session;

// The gateway's system user and its stored password (settings SystemUser
// and SystemPassword) serve the requests made before the user signs on: the
// user profile, the server environment, the password change and the host
// CA's download. The password belongs to the one gateway it was stored for
// and goes nowhere else:
// - to that host and port only (the client's command line /H when the
//   password came with --system-password-file, else the gateway of the
//   first sign-on the user starts: the sign-on dialog or the command line);
// - over HTTPS, or over plain HTTP only when the user set the connection
//   plain for that gateway (its /H without /PY, or a plain sign-on in the
//   dialog);
// - where a CA was pinned for that gateway, only while the same CA is
//   pinned (the first CA pinned after the binding is bound too);
// - never from a client that a host message started.
// The binding lives beside the password in the settings (SezioneClientServer:
// SystemPasswordGateway, SystemPasswordPlain, SystemPasswordCa); storing a
// new password drops it.

struct xfSystemPasswordGateway
{
    QString host;     // as the session names its server, without brackets
    int port = 0;
    bool plain = false;
    QString caSha256; // hex SHA-256 of the pinned CA's file, empty: none bound
    bool IsBound() const { return !host.isEmpty() && port > 0; }
};

xfSystemPasswordGateway xfGetSystemPasswordGateway();
// Binds the stored password to the gateway of `hostText` ("host[:port]",
// port 4400 when none is given); `plain` allows plain HTTP to it. The CA
// pinned for it now, if any, is bound with it.
void xfBindSystemPassword(const QString& hostText, bool plain);
// The same for a sign-on the user started, when the password is bound to
// no gateway yet.
void xfBindSystemPasswordIfUnbound(const QString& hostText, bool plain);
// Splits "host[:port]" (an IPv6 host in brackets) with `defaultPort`.
bool xfSplitHostText(const QString& hostText, QString& host, int& port, int defaultPort = 4400);

// Puts the system user and password on `session` when its server, port and
// scheme are those of the bound gateway (see above), else clears them. True
// when they were put. Call it after the session's URL and scheme are set.
bool xfUseSystemCredentials(xfQuovane400Session& session);

// A client started by a host message (the environment variable below set by
// the client that started it): it never sends the system password.
inline constexpr const char* xfStartedByHostVariable = "QUOVANE400_STARTED_BY_HOST";
void xfSetStartedByHost(bool on);
bool xfIsStartedByHost();
