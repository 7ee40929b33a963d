#pragma once

#include <QString>

#include <memory>
#include <vector>

class xfSQLThread;

// The external query runs of the client, owned by the environment. Owners
// append their runs; the frames' 400 ms timer calls StartPendingThreads,
// which starts waiting runs in order of their addition while fewer than six
// count as running, and retires the runs their owners are done with. Used
// on the user-interface thread only.
class xfSQLThreadManager
{
public:
    static constexpr int kDefaultLimit = 6;

    xfSQLThreadManager();
    ~xfSQLThreadManager();
    xfSQLThreadManager(const xfSQLThreadManager&) = delete;
    xfSQLThreadManager& operator=(const xfSQLThreadManager&) = delete;

    // Copies the gateway URL, user, password and application from the
    // environment; the main frame calls it when it is created.
    void LoadConnectionSettings();
    // Drops the runs that are done, and the given-up ones whose process has
    // ended (or never began); the number of started runs left.
    int CountRunning();
    // The timer step.
    void StartPendingThreads();
    // Takes the run; the caller keeps a pointer to it until it sets the done
    // or given-up flag.
    xfSQLThread* Add(std::unique_ptr<xfSQLThread> run);
    const std::vector<std::unique_ptr<xfSQLThread>>& Runs() const { return m_runs; }

    QString m_gatewayUrl;
    QString m_user;
    QString m_password;
    QString m_application;
    int m_spare = 0;
    int m_limit = kDefaultLimit;

private:
    std::vector<std::unique_ptr<xfSQLThread>> m_runs;
    bool m_busy = false;
};
