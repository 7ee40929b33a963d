#pragma once

#include <QDir>
#include <QProcess>
#include <QString>

// A key pair made now with the openssl tool, for files signed at test time;
// the private half stays in the test's own folder.
struct SigningKey {
    QString folder;
    QString publicPem;
    bool make(const QString& where)
    {
        folder = where;
        QDir().mkpath(folder);
        publicPem = folder + QStringLiteral("/publisher.pem");
        const QString key = folder + QStringLiteral("/publisher.key");
        return QProcess::execute(QStringLiteral("openssl"),
                                 {QStringLiteral("genpkey"), QStringLiteral("-algorithm"), QStringLiteral("EC"),
                                  QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:P-256"),
                                  QStringLiteral("-out"), key})
            == 0
            && QProcess::execute(QStringLiteral("openssl"), {QStringLiteral("pkey"), QStringLiteral("-in"), key,
                                                            QStringLiteral("-pubout"), QStringLiteral("-out"), publicPem})
            == 0;
    }
    // The detached signature goes to `signature`, by default "<file>.sig".
    bool sign(const QString& file, const QString& signature = QString()) const
    {
        return QProcess::execute(QStringLiteral("openssl"),
                                 {QStringLiteral("dgst"), QStringLiteral("-sha256"), QStringLiteral("-sign"),
                                  folder + QStringLiteral("/publisher.key"), QStringLiteral("-out"),
                                  signature.isEmpty() ? file + QStringLiteral(".sig") : signature, file})
            == 0;
    }
};
