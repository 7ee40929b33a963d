#pragma once

#include <QMap>
#include <QString>

#include <optional>

// Where the client keeps secrets (passwords of settings such as the gateway's
// system user). Values never go to a settings hive, a trace or a log. The
// store is the desktop keyring (a Secret Service on the session bus, through
// libsecret) whenever one answers; only without one is it a file readable by
// the owner only (0600) in the user's config folder (a 0700 folder). A
// secret found in that file while the keyring answers moves into the keyring
// and leaves the file. Tests may install another back end through
// setSecretStoreBackend.
namespace qv::platform {

class SecretStoreBackend {
public:
    virtual ~SecretStoreBackend() = default;
    virtual std::optional<QString> read(const QString& name) = 0;
    virtual bool write(const QString& name, const QString& value) = 0;
    virtual bool remove(const QString& name) = 0;
};

// The file back end: "<XDG config>/quovane400/secrets" unless a path is given.
class FileSecretStore : public SecretStoreBackend {
public:
    explicit FileSecretStore(const QString& path = QString());
    static QString defaultPath();

    std::optional<QString> read(const QString& name) override;
    bool write(const QString& name, const QString& value) override;
    bool remove(const QString& name) override;
    QString path() const { return m_path; }
    // Every secret of the file (empty when it is missing or not trusted).
    QMap<QString, QString> entries() const;

private:
    bool save(const QMap<QString, QString>& entries);
    QMap<QString, QString> load() const;
    QString m_path;
};

// The desktop keyring: one item per secret, of the schema
// "org.quovane400.Secret" with the attribute "name", in the default
// collection. Secrets left in `fallback` (the file store) move into the
// keyring when the store is made. A secret the keyring will not take (a
// locked keyring nobody unlocks) goes to the fallback instead of being lost.
class KeyringSecretStore : public SecretStoreBackend {
public:
    explicit KeyringSecretStore(FileSecretStore* fallback = nullptr);

    std::optional<QString> read(const QString& name) override;
    bool write(const QString& name, const QString& value) override;
    bool remove(const QString& name) override;

    // The keyring alone, without the fallback (tests look here).
    std::optional<QString> readKeyring(const QString& name);

    // Moves every secret of the fallback into the keyring; the file goes
    // once it is empty. The number moved.
    int migrate();

private:
    FileSecretStore* m_fallback;
};

// True when a Secret Service answers on the session bus now (it owns its
// name or the bus can start it). Without a session bus: false, quickly.
bool secretServiceAvailable();

// The installed back end: the keyring when a Secret Service answers, else
// the file store, unless another was installed (null restores the choice).
// Not owned.
void setSecretStoreBackend(SecretStoreBackend* backend);
SecretStoreBackend& secretStore();

std::optional<QString> readSecret(const QString& name);
bool writeSecret(const QString& name, const QString& value);
bool removeSecret(const QString& name);

} // namespace qv::platform
