#pragma once
// A forwarding HTTP proxy on a free loopback port, as a company proxy
// stands between the desktop and the gateway. Every request it is given is
// sent to 127.0.0.1 at the port its target names, whatever host the target
// names, so a test can name a gateway host that only the proxy knows.
// Plain requests are forwarded one per connection; CONNECT opens a tunnel.
// With `requireAuth`, every request without Proxy-Authorization is answered
// 407.
#include <QByteArray>
#include <QList>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace simtest {

class LoopbackProxy
{
public:
    explicit LoopbackProxy(bool requireAuth = false);
    ~LoopbackProxy();
    LoopbackProxy(const LoopbackProxy&) = delete;
    LoopbackProxy& operator=(const LoopbackProxy&) = delete;

    bool start();
    int port() const { return m_port; }
    // "http://127.0.0.1:PORT", for http_proxy and https_proxy.
    QByteArray url() const;
    // The request targets it was given, in order ("GET http://h:p/path",
    // "CONNECT h:p").
    QList<QByteArray> targets() const;

private:
    void run();
    void serve(int client);

    bool m_requireAuth;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::vector<std::thread> m_connections;
    mutable std::mutex m_mutex;
    QList<QByteArray> m_targets;
};

// Sets an environment variable for a scope and restores what was there.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const QByteArray& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace simtest
