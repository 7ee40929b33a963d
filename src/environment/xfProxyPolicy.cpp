#include "environment/xfProxyPolicy.h"

#include "environment/xfProfileSettings.h"
#include "environment/xfSettingsCatalogue.h"

#include <QList>

#include <atomic>

namespace {

std::atomic<bool> g_useProxy{true};

// Hosts that reach this machine; libcurl matches the CIDR form too.
constexpr const char* kLoopback = "localhost,127.0.0.0/8,::1";

} // namespace

void xfSetUseSystemProxy(bool use)
{
    g_useProxy.store(use);
}

bool xfUseSystemProxy()
{
    return g_useProxy.load();
}

void xfApplyProxySetting()
{
    using namespace xfSettings;
    xfSetUseSystemProxy(xfGetProfileBool(QString::fromLatin1(kSectionApplications),
                                         QString::fromLatin1(kUseSystemProxy), true));
}

QByteArray xfNoProxyHosts()
{
    if (!xfUseSystemProxy())
        return QByteArrayLiteral("*");
    QByteArray listed = qgetenv("no_proxy");
    if (listed.isEmpty())
        listed = qgetenv("NO_PROXY");
    listed = listed.trimmed();
    // A lone "*" bypasses every host; beside other names libcurl would read
    // it as a host name.
    if (listed == "*")
        return listed;
    QByteArray hosts;
    for (const QByteArray& name : listed.split(',')) {
        const QByteArray host = name.trimmed();
        if (host.isEmpty() || host == "*")
            continue;
        hosts += host + ',';
    }
    return hosts + kLoopback;
}
