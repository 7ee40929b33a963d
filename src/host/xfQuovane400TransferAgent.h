#pragma once

#include "host/xfIFSEntry.h"

#include <QString>

#include <functional>
#include <memory>

class xfQuovane400Session;

// What the connection preparation needs of the user's profile on the
// gateway: its mode (1 redirects), port and scheme ("S" for HTTPS).
struct xfTransferAgentProfile
{
    int mode = 0;
    QString port;
    QString scheme;
};

// Asks the gateway's user-profile program about `user` at `hostAndPort`
// into `profileFile`, loads it into the environment's user-profile record
// and reports the values the preparation follows. `status` receives the
// HTTP status of the request. The default asks the gateway's user-profile
// program and loads the environment's user-profile record; tests may
// install another (an empty loader leaves the agent unprepared).
using xfTransferAgentProfileLoader = std::function<bool(const QString& hostAndPort, const QString& user, int ssl,
                                                         const QString& profileFile, xfTransferAgentProfile& profile,
                                                         int& status)>;
void xfSetTransferAgentProfileLoader(xfTransferAgentProfileLoader loader);
// Puts the default loader back.
void xfResetTransferAgentProfileLoader();

// One-shot IFS operations for callers that hold no session of their own:
// every operation opens a fresh gateway session, does its work and closes
// it again; only the HTTP status of the last operation is kept.
class xfQuovane400TransferAgent
{
public:
    xfQuovane400TransferAgent() = default;
    virtual ~xfQuovane400TransferAgent() = default;

    void SetParameters(const QString& host, const QString& user, const QString& password, const QString& localFile,
                       const QString& remoteFile, const QString& applicationName, int option, int port, int ssl);
    void SetConnection(const QString& host, const QString& user, const QString& password,
                       const QString& applicationName, int port);
    void SetFiles(const QString& localFile, const QString& remoteFile, int option);

    void PrepareConnection();

    virtual int Upload();
    virtual int Download();
    bool RemoveRemoteObject();
    bool ExecuteRemoteCommand(const QString& command);
    bool ListRemoteDirectory(const QString& path, xfIFSEntryArray& entries);
    int TestConnection(const QString& host, const QString& user, const QString& password);

    int GetLastStatus() const { return m_lastStatus; }
    bool IsPrepared() const { return m_prepared != 0; }
    const QString& GetHost() const { return m_host; }
    int GetPort() const { return m_port; }
    int IsSSL() const { return m_ssl; }
    int GetOption() const { return m_option; }
    const QString& GetLocalFile() const { return m_localFile; }
    const QString& GetRemoteFile() const { return m_remoteFile; }

protected:
    // A new connected session on the environment's base URL, or null.
    std::unique_ptr<xfQuovane400Session> OpenSession();
    // The session every operation runs on, not yet connected; agents that
    // report their transfers make their own kind.
    virtual std::unique_ptr<xfQuovane400Session> NewSession() const;
    void KeepStatus(const xfQuovane400Session& session);

private:

    QString m_host;
    QString m_user;
    QString m_password;
    QString m_localFile;
    QString m_remoteFile;
    QString m_applicationName;
    int m_option = 0;
    int m_port = 4400;
    int m_ssl = 0;
    int m_lastStatus = 0;
    int m_prepared = 0;
};

// The local name of a host object: the host name cut to its base name
// ("/", "\\" and ":" separate); empty when that is "", "." or "..".
QString xfLocalNameOfHostObject(const QString& hostName);
