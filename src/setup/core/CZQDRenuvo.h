#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class xfQuovane400TransferAgent;
class CZQDConnectionProfile;

// The start-up check of an auxiliary application: when the host catalog's
// version ("/Quovane400/zsetupmgr/catalog.ver") is newer than the local
// one, the setup manager ("ZSETUPMGR") runs with the host connection on its
// command line (the password on its standard input) and restarts the
// application itself; otherwise the application starts directly.
class CZQDRenuvo
{
public:
    CZQDRenuvo(const QString& applicationKey, const QString& commandLine);
    virtual ~CZQDRenuvo();
    CZQDRenuvo(const CZQDRenuvo&) = delete;
    CZQDRenuvo& operator=(const CZQDRenuvo&) = delete;

    // 1 when the setup manager must run, else 0. Adds " /NoRenuvo" to the
    // command line (a command line that holds it already is not checked).
    virtual int CheckForUpdates();
    // Starts the setup manager (or, without a known connection, the
    // application); whether the program could be started.
    virtual int RunSetupManager(int wait);

    // The setup manager's arguments (never the password).
    QStringList SetupManagerArguments(int wait) const;

    QString m_host;
    QString m_user;
    QString m_password;
    int m_connected = 0;
    QString m_downloadedVersionFile;
    QString m_localVersionFile;
    int m_secure = 0;
    int m_backgroundMode = 1;
    QString m_commandLine;
    QString m_applicationKey;

private:
    void fillFromProfile();

    std::unique_ptr<CZQDConnectionProfile> m_profile;
    std::unique_ptr<xfQuovane400TransferAgent> m_agent;
};

// Starts the application registered under the product root as `key` (its
// "InstallDirectory" and "Filename") in its install folder, as the user
// (never elevated, whatever `elevate` asks). `standardInput`, when given,
// reaches the program on its standard input and never its arguments. With
// `wait` it waits while the program runs, polling every second, at most 300
// times. 1 when the program was started, 0 when it is not registered or did
// not start.
int xfRunInstalledApplication(const QString& key, const QStringList& arguments, int elevate, int wait,
                              const QString& standardInput = QString());
