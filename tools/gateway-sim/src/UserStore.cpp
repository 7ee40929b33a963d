/*
 * Keeps the simulator's user profiles in a hash under their upper-case names and checks passwords
 * against stored SHA-256 digests. A load parses the whole file into a local table and takes the
 * mutex only to install it, so lookups on other threads see either the old users or the new ones.
 * Lookups and password changes hold the same mutex and fold the name to upper case first.
 */
#include "UserStore.h"

#include <QFile>

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace qvsim {

// Gives 64 lower-case hex digits, the form load() stores, so the two can be compared byte by byte.
QByteArray UserStore::hashPassword(const QByteArray& password)
{
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(password.constData(), static_cast<size_t>(password.size()), md, &len, EVP_sha256(), nullptr);
    return QByteArray(reinterpret_cast<const char*>(md), static_cast<qsizetype>(len)).toHex();
}

bool UserStore::load(const QString& path, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read users file %1").arg(path);
        return false;
    }
    QHash<QString, User> users;
    int lineNo = 0;
    while (!f.atEnd()) {
        ++lineNo;
        const QByteArray line = f.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> parts = line.split(':');
        // A SHA-256 digest is 32 bytes, hence 64 hex characters; only the length is checked here.
        // One bad line refuses the whole file, and the users loaded before stay in force.
        if (parts.size() < 2 || parts[0].trimmed().isEmpty() || parts[1].trimmed().size() != 64) {
            *error = QStringLiteral("%1:%2: expected NAME:SHA256[:FLAGS]").arg(path).arg(lineNo);
            return false;
        }
        User u;
        u.name = QString::fromUtf8(parts[0].trimmed()).toUpper();
        u.passwordHash = parts[1].trimmed().toLower();
        // Unknown flags are skipped. "pwdexp=" is 7 characters long, so "pwdexp=14" yields 14;
        // without the flag the field stays at -1.
        if (parts.size() > 2) {
            for (const QByteArray& flag : parts[2].split(',')) {
                const QByteArray fl = flag.trimmed();
                if (fl == "disabled")
                    u.disabled = true;
                else if (fl.startsWith("pwdexp="))
                    u.pwdExpDays = fl.mid(7).toInt();
            }
        }
        // A name that appears twice keeps its last line.
        users.insert(u.name, u);
    }
    std::lock_guard lock(m_mutex);
    m_users = users;
    return true;
}

// The disabled state is reported only after the password has matched; a wrong password on a
// disabled profile gives BadPassword.
UserStore::Check UserStore::check(const QString& name, const QByteArray& password) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_users.constFind(name.toUpper());
    if (it == m_users.constEnd())
        return Check::Unknown;
    const QByteArray h = hashPassword(password);
    // CRYPTO_memcmp reads the given length from both buffers, so the sizes must be found equal
    // first.
    if (h.size() != it->passwordHash.size()
        || CRYPTO_memcmp(h.constData(), it->passwordHash.constData(), static_cast<size_t>(h.size())) != 0)
        return Check::BadPassword;
    return it->disabled ? Check::Disabled : Check::Ok;
}

bool UserStore::find(const QString& name, User* out) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_users.constFind(name.toUpper());
    if (it == m_users.constEnd())
        return false;
    *out = *it;
    return true;
}

// Replaces only the hash; the flags stay, and the next load() overwrites the change.
bool UserStore::setPassword(const QString& name, const QByteArray& password)
{
    std::lock_guard lock(m_mutex);
    auto it = m_users.find(name.toUpper());
    if (it == m_users.end())
        return false;
    it->passwordHash = hashPassword(password);
    return true;
}

} // namespace qvsim
