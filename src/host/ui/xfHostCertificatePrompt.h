#pragma once

#include <QString>

struct xfHostCertificateInfo;

// The question the user answers before the client trusts a gateway whose
// HTTPS certificate is not trusted yet: the certificate's subject, issuer,
// validity and SHA-256 fingerprint, and whether to trust the gateway's CA
// for this host alone.
QString xfHostCertificateQuestion(const xfHostCertificateInfo& info);
// Asks it (Yes/No through the message box function); true for Yes.
bool xfAskHostCertificate(const xfHostCertificateInfo& info);
// Installs xfAskHostCertificate as the sessions' certificate confirmation.
void xfInstallHostCertificatePrompt();
