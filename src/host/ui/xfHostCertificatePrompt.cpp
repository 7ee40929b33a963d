/*
 * Asks the user whether to trust a gateway's certificate. The install function registers a
 * callback; when it runs, the certificate details become one question text, and the message box's
 * answer becomes a bool.
 */
#include "host/ui/xfHostCertificatePrompt.h"

#include "foundation/xfMessageBoxHook.h"
#include "host/ui/xfMessageBox.h"
#include "host/xfUserProfileRequest.h"

#include <QApplication>
#include <QDateTime>

QString xfHostCertificateQuestion(const xfHostCertificateInfo& info)
{
    const auto when = [](const QDateTime& t) {
        return t.isValid() ? t.toUTC().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss 'UTC'")) : QStringLiteral("?");
    };
    // The five texts go in through one arg call, which fills its places in a single pass, so a
    // "%5" inside a subject stays as written.
    return QStringLiteral("Il certificato HTTPS del gateway %1:%2 non è ancora considerato attendibile.\n\n"
                          "Soggetto: %3\nEmesso da: %4\nValido dal %5 al %6\nImpronta SHA-256:\n%7\n\n"
                          "Considerare attendibile questo certificato e l'autorità che lo ha emesso, "
                          "solo per questo sistema?")
        .arg(info.host)
        .arg(info.port)
        .arg(info.subject, info.issuer, when(info.notBefore), when(info.notAfter), info.sha256Fingerprint);
}

bool xfAskHostCertificate(const xfHostCertificateInfo& info)
{
    // Only xfIdYes gives true; any other answer leaves the certificate unconfirmed.
    return xfShowMessageBox(QApplication::activeWindow(), xfHostCertificateQuestion(info),
                            xfMbYesNo | xfMbIconQuestion)
           == xfIdYes;
}

void xfInstallHostCertificatePrompt()
{
    xfSetHostCertificateConfirmation([](const xfHostCertificateInfo& info) { return xfAskHostCertificate(info); });
}
