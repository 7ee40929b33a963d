#pragma once

#include <QByteArray>

// Every connection of the client and its companion programs takes the proxy
// the desktop names: libcurl reads `https_proxy` and `http_proxy` from the
// environment. The hosts that bypass it are the environment's `no_proxy`
// list plus loopback, which never goes through a proxy (a gateway tunnelled
// to this machine, the demo gateway). The setting UseSystemProxy (default
// TRUE) turns the proxy off for every connection.

// The value to give CURLOPT_NOPROXY for a transfer: "*" while the proxy is
// off. Setting it replaces libcurl's own reading of `no_proxy`, so that
// list is part of the answer.
QByteArray xfNoProxyHosts();

// Reads UseSystemProxy from the user's settings (each program at start).
void xfApplyProxySetting();
void xfSetUseSystemProxy(bool use);
bool xfUseSystemProxy();
