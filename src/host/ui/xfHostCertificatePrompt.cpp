#include "host/ui/xfHostCertificatePrompt.h"

#include "foundation/xfMessageBoxHook.h"
#include "host/ui/xfMessageBox.h"
#include "host/xfUserProfileRequest.h"

#include <QApplication>
#include <QDateTime>

QString xfHostCertificateQuestion(const xfHostCertificateInfo& info)
{
    const auto when = [](const QDateTime& t) {
        return t.isValid() ? t.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss 'UTC'")) : QStringLiteral("?");
    };
    return QStringLiteral("The HTTPS certificate of the gateway %1:%2 is not trusted yet.\n\n"
                          "Subject: %3\nIssuer: %4\nValid from %5 to %6\nSHA-256 fingerprint:\n%7\n\n"
                          "Trust the certificate authority of this gateway for this host only?")
        .arg(info.host)
        .arg(info.port)
        .arg(info.subject, info.issuer, when(info.notBefore), when(info.notAfter), info.sha256Fingerprint);
}

bool xfAskHostCertificate(const xfHostCertificateInfo& info)
{
    return xfShowMessageBox(QApplication::activeWindow(), xfHostCertificateQuestion(info),
                            xfMbYesNo | xfMbIconQuestion)
           == xfIdYes;
}

void xfInstallHostCertificatePrompt()
{
    xfSetHostCertificateConfirmation([](const xfHostCertificateInfo& info) { return xfAskHostCertificate(info); });
}
