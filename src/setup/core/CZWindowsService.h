#pragma once

#include "foundation/xfModuleLog.h"

#include <QString>

#include <atomic>

// Services here are daemons that offer a Unix socket: a service is
// installed when its socket exists and running when the socket accepts a
// connection. The setup service's socket is a machine setting.

// The setup service: its names and the machine settings (product root of
// the machine hive) that name its socket and the account it runs as.
inline constexpr const char* xfSetupServiceName = "Quovane400 Setup Service";
inline constexpr const char* xfSetupServicePipeName = "ZSETUPMANAGER";
inline constexpr const char* xfSetupServiceSocketSetting = "SetupServiceSocket";
inline constexpr const char* xfSetupServiceUserSetting = "SetupServiceUser";
inline constexpr const char* xfSetupServiceDefaultSocket = "/run/quovane400/ZSETUPMANAGER";

// The socket of the setup service (the setting, else the default).
QString xfSetupServiceSocketPath();
// The account the setup service may run as besides root (the setting;
// empty when none is configured).
QString xfSetupServiceUser();
// The socket of a service by name: the setup service's names give its
// socket; any other name a socket of that name beside it.
QString xfServiceSocketPath(const QString& serviceName);

// True when the user may install machine-wide: the effective user is root,
// or may write to the machine's install prefix.
bool xfIsUserAdmin();

// A service's process: its name, its run loop and the control callbacks,
// each of which logs what it was asked. One instance per process is
// remembered so that signal handlers can reach it.
class CZWindowsService
{
public:
    explicit CZWindowsService(const QString& name);
    virtual ~CZWindowsService();
    CZWindowsService(const CZWindowsService&) = delete;
    CZWindowsService& operator=(const CZWindowsService&) = delete;

    // True when the service's socket exists.
    bool IsInstalled() const;

    // Logs, then sleeps in steps of 5000 ms while the service runs.
    virtual void Run();
    virtual int OnInit();
    virtual void OnStop();
    virtual void OnInterrogate();
    virtual void OnPause();
    virtual void OnContinue();
    virtual void OnShutdown();
    virtual int OnUserControl(quint32 code);

    // "[0x<thread>]: <text>" to the module log at level 1 when the log
    // switch is on.
    void DebugMessage(const QString& text);

    const QString& GetName() const { return m_name; }
    QString GetSocketPath() const { return xfServiceSocketPath(m_name); }
    int GetMajorVersion() const { return m_major; }
    int GetMinorVersion() const { return m_minor; }
    int GetState() const { return m_state; }
    bool IsRunning() const { return m_running.load(); }
    // Ends the run loop (from a signal handler as well).
    void RequestStop() { m_running.store(false); }
    void SetLogSwitch(int on) { m_logSwitch = on; }

    static CZWindowsService* Instance();

protected:
    void SetState(int state) { m_state = state; }

    QString m_name;
    int m_major = 1;
    int m_minor = 0;
    int m_state = 1; // stopped
    std::atomic<bool> m_running{true};
    xfModuleLog m_log;
    int m_logSwitch = 1;
};

// The state of a service as a client sees it.
class CZWindowsServiceControl
{
public:
    explicit CZWindowsServiceControl(quint32 access = 0);
    virtual ~CZWindowsServiceControl();

    // Keeps the name; true when the service is installed.
    bool OpenService(const QString& name, quint32 access = 0);
    // 4 "Running" when the socket accepts a connection, else 1 "Stopped";
    // 0 without an installed service. Answers the state.
    int QueryStatus();
    int GetState() const { return m_state; }
    const QString& GetStateText() const { return m_stateText; }
    const QString& GetName() const { return m_name; }
    qint64 GetLastQueryTime() const { return m_lastQuery; }

    static QString StateText(int state);

private:
    QString m_name;
    bool m_open = false;
    qint64 m_lastQuery = 0;
    int m_state = 0;
    QString m_stateText;
};
