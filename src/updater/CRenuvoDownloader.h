#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

// Fetches one file of the gateway over HTTP(S) on a worker thread of its
// own while the caller's thread keeps its events going (a 10 ms timer polls
// the worker). HTTPS is verified against the CA pinned for the gateway; no
// redirect is followed, so an answer that is not the file itself (status
// 200) fetches nothing.
class CRenuvoDownloader
{
public:
    enum State { Idle = 0, ThreadCreated = 1, SessionCreated = 2, Copied = 10, LocalNotOpened = 11 };

    CRenuvoDownloader() = default;
    ~CRenuvoDownloader();
    CRenuvoDownloader(const CRenuvoDownloader&) = delete;
    CRenuvoDownloader& operator=(const CRenuvoDownloader&) = delete;

    // 0 at once when disabled (unless `force`). Otherwise runs the transfer
    // on a new thread; without `wait` answers 0 at once, with it waits for
    // the thread, running the caller's events and the progress callback,
    // and answers 1. The transfer's own result is Result().
    int Start(bool wait, bool force = false);
    // The transfer itself (on the worker thread): 1 when the file was
    // copied, else -1.
    int Transfer();
    // True while a started transfer has not ended.
    bool IsRunning() const { return m_thread.joinable() && !m_done.load(); }
    // Waits for a running transfer, running the caller's events.
    void WaitForThread();

    int Result() const { return m_result.load(); }
    int State() const { return m_state.load(); }
    QString Status() const;

    // Connection data (host with an optional ":port").
    QString m_host;
    QString m_user;
    QString m_password;
    QString m_remotePath;
    QString m_localPath;
    int m_https = 0;
    int m_connectTimeoutMs = 0;
    bool m_enabled = true;
    std::atomic<bool> m_stop{false};
    // Runs on the caller's thread while it waits.
    std::function<void()> m_progress;

private:
    void SetStatus(const QString& text);
    void Join();

    std::thread m_thread;
    std::atomic<bool> m_done{true};
    std::atomic<int> m_state{Idle};
    std::atomic<int> m_result{0};
    mutable std::mutex m_mutex;
    QString m_status;
};
