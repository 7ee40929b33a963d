#pragma once

#include <QString>

namespace qvsim {

// Writes a throw-away certification authority and a server certificate for
// 127.0.0.1 and localhost into `folder`: ca.pem (the CA certificate a client
// trusts), ca.key, server.pem and server.key (keys 0600). For tests only.
bool makeTestCa(const QString& folder, QString* error);

} // namespace qvsim
