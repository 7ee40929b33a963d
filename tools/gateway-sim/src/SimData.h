#pragma once

#include "UserStore.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QHash>
#include <QString>
#include <QStringList>

#include <mutex>

namespace qvsim {

// The simulator's data folder:
//   users            the HTTP Basic users (see UserStore)
//   serverenv.conf   KEY=VALUE lines the gateway reports about itself
//   profiles/NAME.xml, profiles/DEFAULT.xml
//                    the QVUSRDTA content of a user-profile answer
//   applet/          the plain applet download folder
// The simulator's own demo data: installed beside the program
// (<prefix>/share/quovane400/gateway-sim), else the source tree's folder.
QString defaultDataFolder();

class SimData {
public:
    bool load(const QString& folder, const QString& usersFile, QString* error);

    QString folder() const { return m_folder; }
    QString appletFolder() const;
    UserStore& users() { return m_users; }

    // KEY=VALUE pairs of serverenv.conf, in file order.
    const QList<QPair<QString, QString>>& serverEnvironment() const { return m_serverEnv; }
    QString serverValue(const QString& key, const QString& fallback = QString()) const;

    // The QVUSRDTA content for a user (its own file, else DEFAULT.xml), with
    // ${USER}, ${PORT} and ${SSL} replaced; false when there is none.
    bool userProfileXml(const QString& user, int port, bool tls, QByteArray* out) const;

    // An IBM i object name: 1-10 of A-Z 0-9 $ # @ _ and ".", not starting with a digit.
    static bool isIbmiName(const QString& name);

    // Notifications waiting for a user (the host programs that ask the
    // user's client to start a program): the message poll takes the oldest.
    void queueNotification(const QString& user, const QString& command);
    QString takeNotification(const QString& user);

private:
    std::mutex m_notificationsLock;
    QHash<QString, QStringList> m_notifications;
    QString m_folder;
    UserStore m_users;
    QList<QPair<QString, QString>> m_serverEnv;
};

} // namespace qvsim
