/*
 * Keeps two kinds of trust for a gateway host and port: a CA file on disk and a certificate held
 * in memory until the process ends. The file is only located and checked here, with its path built
 * from a cleaned host name. The accepted certificates share one table, which is touched only under
 * its mutex.
 */
#include "host/xfHostCaPin.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

QString xfPinnedCaFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/quovane400/pinned-ca");
}

QString xfPinnedCaPath(const QString& host, int port)
{
    QString name;
    name.reserve(host.size());
    for (const QChar c : host) {
        const ushort u = c.unicode();
        const bool keep = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.'
            || u == '-';
        // Lower case makes the spellings of a host share one file: "GW:a" on port 992 gives
        // "gw_a_992.pem".
        name += keep ? c.toLower() : QLatin1Char('_');
    }
    // A name of dots alone would climb out of the folder.
    if (name.isEmpty() || name.count(QLatin1Char('.')) == name.size())
        name = QStringLiteral("_") + name;
    return QStringLiteral("%1/%2_%3.pem").arg(xfPinnedCaFolder(), name).arg(port);
}

QString xfPinnedCaFile(const QString& host, int port)
{
    if (host.isEmpty())
        return {};
    const QString path = xfPinnedCaPath(host, port);
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    // Mode 0644 passes; 0664 fails on its group write bit.
    if (!S_ISREG(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return {};
    return path;
}

namespace {

QMutex& acceptedLock()
{
    static QMutex lock;
    return lock;
}

QHash<QString, QByteArray>& accepted()
{
    static QHash<QString, QByteArray> certificates;
    return certificates;
}

QString acceptedKey(const QString& host, int port)
{
    return QStringLiteral("%1:%2").arg(host.toLower()).arg(port);
}

} // namespace

void xfAcceptCertificateForProcess(const QString& host, int port, const QByteArray& pem)
{
    if (host.isEmpty() || pem.isEmpty())
        return;
    // A later acceptance for the same key replaces the earlier one.
    QMutexLocker lock(&acceptedLock());
    accepted().insert(acceptedKey(host, port), pem);
}

QByteArray xfAcceptedCertificate(const QString& host, int port)
{
    QMutexLocker lock(&acceptedLock());
    return accepted().value(acceptedKey(host, port));
}
