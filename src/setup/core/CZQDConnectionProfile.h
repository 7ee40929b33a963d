#pragma once

#include "foundation/ZXMLProfile.h"

#include <QString>

#include <functional>

// The host connection that the setup components use when the client itself
// is not signed on: profile "zqdcnct", section "SezioneClientServer". The
// password never lies in the profile: "RPassword" holds only a reference
// into the secret store (keyring, else its private file). Older stored
// forms (a "#" clear text, a Base64 text, a clear value imported from the
// INI twin) move into the store at the first read, and the INI twin never
// keeps a password.
class CZQDConnectionProfile : public ZXMLProfile
{
public:
    explicit CZQDConnectionProfile(const QString& profileName = QStringLiteral("zqdcnct"));
    ~CZQDConnectionProfile() override;

    // Stores the password in the secret store and writes every key, the
    // reference in place of the password.
    void Save();

    // The INI twin "ZQDCNCT.INI" beside the profile (no password in it).
    QString IniTwinPath() const;
    // Writes the INI twin's connection keys (never "RPassword").
    void WriteIniTwin() const;

    // The secret store's name of this profile's password.
    QString SecretName() const;

    QString m_systemName;
    QString m_user;
    QString m_password;      // clear, in memory only
    QString m_storedPassword; // what the profile holds: a reference or empty
    QString m_sessionName;
    QString m_serialName;
    QString m_hostVersion;
    QString m_timezone;
    QString m_utcOffset;
    QString m_servicesVersion;
    int m_conversionTablePair = 1;

    static const QString kSection;

private:
    void readPassword();
    void cleanIniTwins();
    QStringList iniTwins() const;

    bool m_migrate = false;
};

// Applies a conversion-table pair of the profile (0 default, 1-4 the
// combo's pairs, above 4 pair 1): selects the host translation tables.
void xfSelectConversionTables(int value);

// The host level of the host-defaults record (512).
int xfGetHostLevel();

// Asks the user for the connection (the properties dialog, on `profile`):
// 1 when the user confirmed (the profile filled and saved), 0 when cancelled.
// The user interface installs one; without one every question is cancelled.
using xfConnectionPropertiesAsker = std::function<int(CZQDConnectionProfile& profile)>;
void xfSetConnectionPropertiesAsker(xfConnectionPropertiesAsker asker);

// Makes sure host, user and password of the profile "zqdcnct" are known,
// asking while one is missing. 1 with the values (each at most 63
// characters) in the out-arguments; 0 when the user cancelled.
int xfAskConnectionProperties(QString& host, QString& user, QString& password, QString* session = nullptr,
                              QString* serialName = nullptr);
