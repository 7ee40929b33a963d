#pragma once

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    // Writes the package description "<folder>/<application>.pkt" that
    // binds each of `files` (names in `folder`) to its size and SHA-256, in
    // a section named after the file without its extension, adds `extra`
    // (more INI text) and signs it.
    bool describe(const QString& folder, const QStringList& files,
                  const QString& application = QStringLiteral("QUOVANE400"), const QByteArray& extra = {}) const
    {
        QByteArray text = "[SezioneSetup]\nCodiceProdotto=TEST\nNomeFile=QUOVANE400.EXE\nComponenti=\n";
        for (const QString& name : files) {
            QFile in(folder + QLatin1Char('/') + name);
            if (!in.open(QIODevice::ReadOnly))
                return false;
            const QByteArray bytes = in.readAll();
            text += "\n[" + QFileInfo(name).completeBaseName().toLatin1() + "]\nNomeFile=" + name.toLatin1()
                + "\nFileVersion=5.0.0.1\nDimensioneFile=" + QByteArray::number(bytes.size()) + "\nSHA256="
                + QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() + "\n";
        }
        text += extra;
        const QString path = folder + QLatin1Char('/') + application + QStringLiteral(".pkt");
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(text) != text.size())
            return false;
        out.close();
        return sign(path);
    }
};
