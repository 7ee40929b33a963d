/*
 * Builds a small certificate chain by running openssl step by step in one temporary folder. make()
 * must succeed before the files are used, because the path methods only put names together and do
 * not look at the disk. Its openssl steps run in that folder with bare file names, and the first
 * one to fail skips the later ones and leaves its message in error. The files disappear when the
 * TestCertificates object is destroyed.
 */
#pragma once

// Certificates for the signing tests, made at test time with the openssl
// program: a CA, a signer (PKCS#12 with PIN "Pin-7g4Q", and the same as PEM
// certificate plus a key sealed with the PIN) and a time-stamp authority.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace qv::test {

// Runs the openssl program; its standard error when it fails.
inline bool openssl(const QStringList& arguments, QString* error = nullptr, const QString& folder = QString())
{
    QProcess p;
    if (!folder.isEmpty())
        p.setWorkingDirectory(folder);
    p.start(QStringLiteral("openssl"), arguments);
    // A program that cannot be started also ends here, since waitForFinished then returns false.
    // The limit is 60 seconds, so a hanging call fails instead of blocking the tests.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = QString::fromLocal8Bit(p.readAllStandardError());
        return false;
    }
    return true;
}

struct TestCertificates
{
    static constexpr const char* kPin = "Pin-7g4Q";
    QTemporaryDir dir;
    QString error;

    QString path(const QString& name) const { return dir.filePath(name); }
    QString ca() const { return path(QStringLiteral("ca.pem")); }
    QString pkcs12() const { return path(QStringLiteral("signer.p12")); }
    QString certificate() const { return path(QStringLiteral("signer.pem")); }
    QString sealedKey() const { return path(QStringLiteral("signer-sealed.key")); }
    QString tsaCertificate() const { return path(QStringLiteral("tsa.pem")); }
    QString tsaKey() const { return path(QStringLiteral("tsa.key")); }
    // A folder holding only the CA certificate (the client's RootCA).
    QString rootFolder() const { return path(QStringLiteral("RootCA")); }

    // Meant to be called once per object: QFile::copy does not overwrite, so a second call returns
    // false at the last step.
    bool make()
    {
        const QString f = dir.path();
        // Succeeds only if every byte was accepted. The file closes when the lambda returns, so
        // openssl finds it complete.
        auto write = [&](const char* name, const QByteArray& text) {
            QFile out(path(QLatin1String(name)));
            return out.open(QIODevice::WriteOnly) && out.write(text) == text.size();
        };
        const QString pass = QStringLiteral("pass:") + QLatin1String(kPin);
        // The extension files come first because signing the certificates reads them. The
        // timeStamping usage is what lets openssl accept the second certificate as a time-stamp
        // authority.
        bool ok = write("signer.ext", "keyUsage=critical,digitalSignature,nonRepudiation\n")
            && write("tsa.ext", "keyUsage=critical,digitalSignature\nextendedKeyUsage=critical,timeStamping\n")
            && openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem",
                        "-days", "2", "-subj", "/CN=Quovane Test CA", "-addext", "basicConstraints=critical,CA:TRUE",
                        "-addext", "keyUsage=critical,keyCertSign,cRLSign"},
                       &error, f);
        // Each name selects its own key, request, extension file and certificate: "tsa" uses
        // tsa.ext and gives tsa.pem, signed by the CA.
        for (const char* who : {"signer", "tsa"}) {
            const QString name = QLatin1String(who);
            ok = ok
                && openssl({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", name + ".key", "-out", name + ".csr",
                            "-subj", QStringLiteral("/CN=Quovane Test %1").arg(name)},
                           &error, f)
                && openssl({"x509", "-req", "-in", name + ".csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                            "-CAcreateserial", "-days", "2", "-out", name + ".pem", "-extfile", name + ".ext"},
                           &error, f);
        }
        ok = ok
            && openssl({"pkcs12", "-export", "-in", "signer.pem", "-inkey", "signer.key", "-certfile", "ca.pem", "-out",
                        "signer.p12", "-passout", pass},
                       &error, f)
            && openssl({"pkey", "-in", "signer.key", "-aes256", "-passout", pass, "-out", "signer-sealed.key"}, &error, f);
        QDir().mkpath(rootFolder());
        // The root folder gets its own copy, so a test can withdraw the trust there without losing
        // ca.pem.
        return ok && QFile::copy(ca(), QDir(rootFolder()).filePath(QStringLiteral("ca.pem")));
    }
};

} // namespace qv::test
