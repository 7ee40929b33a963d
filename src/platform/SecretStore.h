#pragma once

#include <QMap>
#include <QString>

#include <optional>

// Where the client keeps secrets (passwords of settings such as the gateway's
// system user). Values never go to a settings hive, a trace or a log. The
// store is a file readable by the owner only (0600) in the user's config
// folder (a 0700 folder); a desktop keyring back end can take its place
// through setSecretStoreBackend.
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

private:
    bool save(const QMap<QString, QString>& entries);
    QMap<QString, QString> load() const;
    QString m_path;
};

// The installed back end (the file store unless another was installed;
// null restores the file store). Not owned.
void setSecretStoreBackend(SecretStoreBackend* backend);
SecretStoreBackend& secretStore();

std::optional<QString> readSecret(const QString& name);
bool writeSecret(const QString& name, const QString& value);
bool removeSecret(const QString& name);

} // namespace qv::platform
