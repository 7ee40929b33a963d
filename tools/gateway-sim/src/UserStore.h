#pragma once

#include <QHash>
#include <QString>

#include <mutex>

namespace qvsim {

// The users the simulated HTTP server accepts. File format, one user a line:
//   NAME:SHA256-HEX-OF-PASSWORD[:FLAG,FLAG...]
// FLAGs: "disabled" (the profile exists but is disabled), "pwdexp=N" (days
// until the password expires). Lines starting with '#' are comments. Names
// are IBM i user profiles: compared without regard to case. Passwords are
// kept only as their SHA-256; a password change lives in memory only.
class UserStore {
public:
    struct User {
        QString name;
        QByteArray passwordHash; // hex
        bool disabled = false;
        int pwdExpDays = -1;
    };
    enum class Check { Ok, Unknown, BadPassword, Disabled };

    bool load(const QString& path, QString* error);

    Check check(const QString& name, const QByteArray& password) const;
    bool find(const QString& name, User* out) const;
    bool setPassword(const QString& name, const QByteArray& password);

    static QByteArray hashPassword(const QByteArray& password);

private:
    mutable std::mutex m_mutex;
    QHash<QString, User> m_users; // key: upper-case name
};

} // namespace qvsim
