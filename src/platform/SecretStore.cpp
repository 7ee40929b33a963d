/*
 * Reads and writes named secrets through one back end, chosen anew at each call by secretStore():
 * an installed one, else the keyring, else the file. The file store keeps no entries in memory;
 * each operation loads the whole file, and a change writes the whole map back through a temporary
 * file. The keyring store borrows the file store as its fallback, so the two are built and
 * replaced together.
 */
#include "platform/SecretStore.h"

#include "platform/Seams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace qv::platform {

namespace {

// One entry per line: the name and the value, each percent-encoded, so any
// character survives and a line break never splits an entry.
QByteArray encodeLine(const QString& name, const QString& value)
{
    // Encoding turns "=" into %3D, so the first "=" of a line is the separator: name "a=b" with
    // value "c d" gives "a%3Db=c%20d".
    return QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value) + '\n';
}

SecretStoreBackend* g_backend = nullptr;

} // namespace

FileSecretStore::FileSecretStore(const QString& path) : m_path(path.isEmpty() ? defaultPath() : path) {}

QString FileSecretStore::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/quovane400/secrets");
}

QMap<QString, QString> FileSecretStore::entries() const
{
    return load();
}

QMap<QString, QString> FileSecretStore::load() const
{
    QMap<QString, QString> entries;
    // Only a regular file of our own, not readable by others, is trusted.
    struct stat st {};
    const QByteArray native = QFile::encodeName(m_path);
    if (::lstat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid())
        return entries;
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly))
        return entries;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const int eq = line.indexOf('=');
        // Skips lines without a separator or with an empty name, including the empty piece that
        // split() leaves after the final line break.
        if (eq <= 0)
            continue;
        entries.insert(QUrl::fromPercentEncoding(line.left(eq)), QUrl::fromPercentEncoding(line.mid(eq + 1)));
    }
    return entries;
}

bool FileSecretStore::save(const QMap<QString, QString>& entries)
{
    // The folder has to exist first, because QSaveFile creates its temporary file beside the
    // target.
    if (!ensurePrivateFolder(QFileInfo(m_path).absolutePath()))
        return false;
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // The temporary file is made owner-only before a byte is written.
    if (!f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        f.cancelWriting();
        return false;
    }
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        f.write(encodeLine(it.key(), it.value()));
    // A failed write above surfaces here: commit() then returns false and the previous file stays
    // in place.
    if (!f.commit())
        return false;
    return ::chmod(QFile::encodeName(m_path).constData(), 0600) == 0;
}

std::optional<QString> FileSecretStore::read(const QString& name)
{
    const auto entries = load();
    auto it = entries.constFind(name);
    if (it == entries.cend())
        return std::nullopt;
    return it.value();
}

bool FileSecretStore::write(const QString& name, const QString& value)
{
    auto entries = load();
    entries.insert(name, value);
    return save(entries);
}

bool FileSecretStore::remove(const QString& name)
{
    auto entries = load();
    // An absent name counts as removed, and the file is not rewritten.
    if (entries.remove(name) == 0)
        return true;
    if (entries.isEmpty()) {
        // No secret left: no file either.
        return QFile::remove(m_path) || !QFileInfo::exists(m_path);
    }
    return save(entries);
}

void setSecretStoreBackend(SecretStoreBackend* backend)
{
    g_backend = backend;
}

SecretStoreBackend& secretStore()
{
    // Only the pointer is kept, so an installed back end must outlive its use here.
    if (g_backend)
        return *g_backend;
    // The choice follows the session bus and XDG_CONFIG_HOME at the time of
    // each call: a keyring that appears later is used from then on.
    static std::unique_ptr<FileSecretStore> fileStore;
    static std::unique_ptr<KeyringSecretStore> keyring;
    static QString chosenFor;
    const QString path = FileSecretStore::defaultPath();
    const bool useKeyring = secretServiceAvailable();
    // The key holds all that the choice depends on; a new config path, a new bus address or a
    // keyring that comes or goes changes it and forces a rebuild.
    const QString key = path + (useKeyring ? QStringLiteral("\n") + qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS")
                                           : QString());
    if (!fileStore || chosenFor != key) {
        // The keyring store points at the file store, so it goes first. References returned
        // earlier end here too, so fetch the store afresh for each operation, as readSecret()
        // does.
        keyring.reset();
        fileStore = std::make_unique<FileSecretStore>(path);
        if (useKeyring) {
            keyring = std::make_unique<KeyringSecretStore>(fileStore.get());
            // Runs once per rebuild, not at each call; a secret that could not move stays in the
            // file, where the keyring store's read() still finds it.
            keyring->migrate();
        }
        chosenFor = key;
    }
    if (keyring)
        return *keyring;
    return *fileStore;
}

std::optional<QString> readSecret(const QString& name)
{
    return secretStore().read(name);
}

bool writeSecret(const QString& name, const QString& value)
{
    return secretStore().write(name, value);
}

bool removeSecret(const QString& name)
{
    return secretStore().remove(name);
}

} // namespace qv::platform
