/*
 * Reads the simulator's data folder and answers questions about it while requests are served.
 * load() sets the folder, the users and the server values without a lock, so it must have finished
 * before the first request. Profiles are read from disk at each call, so a changed file shows in
 * the next answer. The notification queues change during serving and have a mutex of their own.
 */
#include "SimData.h"

#include "AnswerDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#ifndef QV_SIM_DATA
#define QV_SIM_DATA "data"
#endif

namespace qvsim {

QString defaultDataFolder()
{
    const QString program = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    const QString installed = QFileInfo(program).absolutePath() + QStringLiteral("/../share/quovane400/gateway-sim");
    // The installed folder counts only if its users file is there; otherwise the folder compiled
    // into the program is used.
    if (!program.isEmpty() && QFileInfo(installed + QStringLiteral("/users")).isFile())
        return QDir(installed).absolutePath();
    return QStringLiteral(QV_SIM_DATA);
}

bool SimData::load(const QString& folder, const QString& usersFile, QString* error)
{
    m_folder = QDir(folder).absolutePath();
    if (!QFileInfo(m_folder).isDir()) {
        *error = QStringLiteral("data folder %1 does not exist").arg(m_folder);
        return false;
    }
    const QString users = usersFile.isEmpty() ? m_folder + QStringLiteral("/users") : usersFile;
    if (!m_users.load(users, error))
        return false;
    m_serverEnv.clear();
    QFile env(m_folder + QStringLiteral("/serverenv.conf"));
    if (env.open(QIODevice::ReadOnly)) {
        while (!env.atEnd()) {
            const QString line = QString::fromUtf8(env.readLine()).trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            // Split at the first "=", so "A=b=c" gives A with "b=c". A line with an unusable key
            // is skipped without an error.
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            // Keys become element names of the answer header.
            static const QRegularExpression keyRe(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
            if (eq <= 0 || !keyRe.match(line.left(eq).trimmed()).hasMatch())
                continue;
            m_serverEnv.append({line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
        }
    }
    return true;
}

QString SimData::appletFolder() const
{
    return m_folder + QStringLiteral("/applet");
}

QString SimData::serverValue(const QString& key, const QString& fallback) const
{
    for (const auto& p : m_serverEnv)
        if (p.first == key)
            return p.second;
    return fallback;
}

bool SimData::isIbmiName(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Z$#@_.][A-Z0-9$#@_.]{0,9}$"));
    // "." and ".." match the pattern but would climb out of any folder the
    // name becomes part of.
    return re.match(name).hasMatch() && name != QLatin1String(".") && name != QLatin1String("..");
}

bool SimData::userProfileXml(const QString& user, int port, bool tls, QByteArray* out) const
{
    QString path;
    if (isIbmiName(user.toUpper()))
        path = m_folder + QStringLiteral("/profiles/") + user.toUpper() + QStringLiteral(".xml");
    // A name that is no IBM i name never becomes part of a path and gets DEFAULT.xml, as does a
    // user without an own file.
    if (path.isEmpty() || !QFileInfo::exists(path))
        path = m_folder + QStringLiteral("/profiles/DEFAULT.xml");
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QByteArray xml = f.readAll();
    // The name is escaped because it goes into XML and, by way of DEFAULT.xml, need not be a valid
    // IBM i name.
    xml.replace("${USER}", AnswerDocument::escape(user.toUpper()));
    xml.replace("${PORT}", QByteArray::number(port));
    xml.replace("${SSL}", tls ? "S" : "N");
    *out = xml.trimmed();
    return true;
}

void SimData::queueNotification(const QString& user, const QString& command)
{
    std::lock_guard<std::mutex> lock(m_notificationsLock);
    m_notifications[user.toUpper()].append(command);
}

QString SimData::takeNotification(const QString& user)
{
    std::lock_guard<std::mutex> lock(m_notificationsLock);
    // operator[] adds an empty list for a user not seen before; a null string then says that
    // nothing waits.
    QStringList& waiting = m_notifications[user.toUpper()];
    return waiting.isEmpty() ? QString() : waiting.takeFirst();
}

} // namespace qvsim
