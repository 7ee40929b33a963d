#pragma once

#include <QString>

// The CA pinned for one gateway host: a PEM file in the user's config
// folder, written after the user accepted the CA's fingerprint. A session
// trusts that CA, and only it, for the host it was pinned for; no system
// store is read or written for a pinned host.
//
// Path: <config>/quovane400/pinned-ca/<host>_<port>.pem, where <host> keeps
// only letters, digits, "." and "-" (every other character becomes "_").

// Where the CA of `host` and `port` is (or would be) pinned.
QString xfPinnedCaPath(const QString& host, int port);
// The pinned CA file when one is usable: a regular file (not a link) owned
// by the user and not writable by others. Empty otherwise.
QString xfPinnedCaFile(const QString& host, int port);
// The folder of the pins.
QString xfPinnedCaFolder();

// A server certificate the user accepted in this process: the sessions of
// this process trust that very certificate for that host and port until the
// process ends, also when the host's CA could not be fetched and pinned, so
// the user is asked once. Nothing of it is written to disk.
void xfAcceptCertificateForProcess(const QString& host, int port, const QByteArray& pem);
// The PEM of the certificate accepted for `host` and `port`, empty when none.
QByteArray xfAcceptedCertificate(const QString& host, int port);
