/*
 * Ties the stored system password to one gateway and decides, per session, whether it may be used
 * there. Binding splits the host text, fingerprints the CA pinned for that host and port, and
 * writes gateway, plain flag and fingerprint to the profile settings. Before a request, the
 * binding is read back and compared with the session's server, port and scheme, so the session
 * must be set up first. The started-by-host flag overrides all of this.
 */
#include "host/xfSystemCredentials.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfProfileSettings.h"
#include "environment/xfSettingsCatalogue.h"
#include "environment/xfTrace.h"
#include "host/xfHostCaPin.h"
#include "host/xfQuovane400Session.h"

#include <QCryptographicHash>
#include <QFile>

#include <atomic>

namespace {

std::atomic<bool> g_startedByHost{false};

QString S(const char* text)
{
    return QString::fromLatin1(text);
}

// Hashes the pinned CA file's bytes as they stand, so the same certificate saved in another
// encoding counts as another CA. No pinned file, or one that can't be opened, gives an empty text.
QString caFingerprint(const QString& host, int port)
{
    const QString pinned = xfPinnedCaFile(host, port);
    if (pinned.isEmpty())
        return {};
    QFile file(pinned);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
}

void writeBinding(const QString& gateway, bool plain, const QString& ca)
{
    using namespace xfSettings;
    xfWriteProfileString(S(kSectionClientServer), S(kSystemPasswordGateway), gateway);
    xfWriteProfileBool(S(kSectionClientServer), S(kSystemPasswordPlain), plain);
    xfWriteProfileString(S(kSectionClientServer), S(kSystemPasswordCa), ca);
}

} // namespace

bool xfSplitHostText(const QString& hostText, QString& host, int& port, int defaultPort)
{
    QString text = hostText.trimmed();
    port = defaultPort;
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        if (close < 0)
            return false;
        // For "[::1]:4400" the bracket closes at index 4, so the host is "::1" and the rest
        // ":4400" gives the port.
        host = text.mid(1, close - 1);
        const QString rest = text.mid(close + 1);
        if (rest.startsWith(QLatin1Char(':'))) {
            bool ok = false;
            port = rest.mid(1).toInt(&ok);
            if (!ok)
                return false;
        } else if (!rest.isEmpty()) {
            return false;
        }
    } else {
        // The first colon splits the text, so an IPv6 host needs brackets: a bare "::1" leaves an
        // empty host and fails.
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        host = colon < 0 ? text : text.left(colon);
        if (colon >= 0) {
            bool ok = false;
            port = text.mid(colon + 1).toInt(&ok);
            if (!ok)
                return false;
        }
    }
    // Host and port may already be overwritten when this is false, so callers must not use them
    // then.
    return !host.isEmpty() && port > 0 && port <= 65535;
}

xfSystemPasswordGateway xfGetSystemPasswordGateway()
{
    using namespace xfSettings;
    xfSystemPasswordGateway gateway;
    const QString text = xfGetProfileString(S(kSectionClientServer), S(kSystemPasswordGateway), QString());
    // The default port 0 is out of range, so a stored text without a port fails to split and reads
    // back as unbound.
    if (!text.isEmpty() && !xfSplitHostText(text, gateway.host, gateway.port, 0)) {
        gateway.host.clear();
        gateway.port = 0;
    }
    gateway.plain = xfGetProfileBool(S(kSectionClientServer), S(kSystemPasswordPlain), false);
    gateway.caSha256 = xfGetProfileString(S(kSectionClientServer), S(kSystemPasswordCa), QString());
    return gateway;
}

void xfBindSystemPassword(const QString& hostText, bool plain)
{
    QString host;
    int port = 0;
    if (!xfSplitHostText(hostText, host, port)) {
        // A host text that can't be split drops the earlier binding too.
        writeBinding(QString(), false, QString());
        return;
    }
    // Brackets go back around an IPv6 host so that the stored text splits again into the same host
    // and port.
    const QString gateway = host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]:%2").arg(host).arg(port)
                                                            : QStringLiteral("%1:%2").arg(host).arg(port);
    writeBinding(gateway, plain, caFingerprint(host, port));
    xfTrace(QStringLiteral("System password bound to %1%2").arg(gateway, plain ? QStringLiteral(" (HTTP)") : QString()));
}

void xfBindSystemPasswordIfUnbound(const QString& hostText, bool plain)
{
    // Without a stored password nothing is bound, which leaves the gateway open until there is
    // one.
    if (xfIsStartedByHost() || xfGetEnvironment()->GetSystemPassword().isEmpty()
        || xfGetSystemPasswordGateway().IsBound())
        return;
    xfBindSystemPassword(hostText, plain);
}

bool xfUseSystemCredentials(xfQuovane400Session& session)
{
    // Cleared first, so each refusal below leaves the session without credentials.
    session.m_user.clear();
    session.m_password.clear();
    if (xfIsStartedByHost())
        return false;
    xf400EnvironmentControl* env = xfGetEnvironment();
    const xfSystemPasswordGateway gateway = xfGetSystemPasswordGateway();
    QString server = session.m_server;
    // The bound host is kept without brackets, so they come off here before the comparison.
    if (server.startsWith(QLatin1Char('[')) && server.endsWith(QLatin1Char(']')))
        server = server.mid(1, server.size() - 2);
    const auto refuse = [&](const char* why) {
        xfTrace(QStringLiteral("System password not sent to %1:%2: %3")
                    .arg(server)
                    .arg(session.m_port)
                    .arg(QLatin1String(why)));
        return false;
    };
    if (!gateway.IsBound())
        return refuse("bound to no gateway");
    if (server.compare(gateway.host, Qt::CaseInsensitive) != 0 || int(session.m_port) != gateway.port)
        return refuse("another gateway");
    if (!session.IsSSL() && !gateway.plain)
        return refuse("not HTTPS");
    if (session.IsSSL()) {
        // When a CA is bound, an empty fingerprint differs from it, so removing the pinned file
        // also stops the password.
        const QString ca = caFingerprint(gateway.host, gateway.port);
        if (!gateway.caSha256.isEmpty() && ca.compare(gateway.caSha256, Qt::CaseInsensitive) != 0)
            return refuse("another CA");
        // The first CA pinned for the gateway is bound from now on.
        if (gateway.caSha256.isEmpty() && !ca.isEmpty())
            xfWriteProfileString(S(xfSettings::kSectionClientServer), S(xfSettings::kSystemPasswordCa), ca);
    }
    const QString password = env->GetSystemPassword();
    if (password.isEmpty())
        return false;
    session.m_user = env->GetSystemUser();
    session.m_password = password;
    return true;
}

void xfSetStartedByHost(bool on)
{
    // Affects later calls only; credentials already put on a session stay there.
    g_startedByHost = on;
}

bool xfIsStartedByHost()
{
    return g_startedByHost.load();
}
