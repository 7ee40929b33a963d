#include "environment/xfComponentPaths.h"

#include "environment/xfTrace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <array>
#include <memory>

namespace {

constexpr std::array<xfComponentInfo, 22> kComponents{{
    {1, "QSOBROKER", "QSOBROKER.EXE", "QSOBROKER.EXE", 10, 11},
    {2, "QSSQLBROKER", "QSSQLBROKER.EXE", "QSSQLBROKER.EXE", 0, 0},
    {3, "QSMAILAGNT", "QSMAILAGNT.EXE", "QSMAILAGNT.EXE", 0, 0},
    {4, "QSDSPLDR", "QSDSPLDR.exe", "QSDSPLDR.EXE", 0, 0},
    {5, "QS400HELP", "QS400HELP.EXE", "QS400HELP.EXE", 0, 0},
    {6, "QSEOLEOB", "QSEOLEOB.EXE", "QSEOLEOB.EXE", 0, 0},
    {7, "QSACTDC", "QSACTDC.EXE", "QSACTDC.EXE", 0, 0},
    {8, "QSOVIEW", "QSOVIEW.EXE", "QSOVIEW.EXE", 0, 0},
    {9, "QSHTMLCNV", "QSHTMLCNV.EXE", "QSHTMLCNV.EXE", 0, 0},
    {10, "QSIMGCNV", "QSIMGCNV.EXE", "QSIMGCNV.EXE", 0, 0},
    {11, "QSIMGLIB", "QSIMGLIB.DLL", "QSIMGLIB.DLL", 0, 0},
    {12, "QSDIALER", "QSDIALER.OCX", "QSDIALER.OCX", 0, 0},
    {13, "ZQDICONS", "ZQDICONS.DLL", "ZQDICONS.DLL", 0, 0},
    {14, "QSSCANNER", "QSSCANNER.OCX", "QSSCANNER.OCX", 10, 11},
    {16, "ZXHTML", "ZXHTML.OCX", "ZXHTML.OCX", 0, 0},
    {23, "QVNOTIFYAGENT", "QVNOTIFYAGENT.EXE", "QVNOTIFYAGENT.EXE", 0, 0},
    {24, "ZSIGNER", "ZQDSIGNER.EXE", "ZQDSIGNER.EXE", 25, 0},
    {25, "QVSIGNER", "QVSIGNER.EXE", "QVSIGNER.EXE", 24, 0},
    {26, "ZDIGITALSIGNER", "ZDIGITALSIGNER.EXE", "ZDIGITALSIGNER.EXE", 27, 0},
    {27, "ZSigner", "ZSIGNER.DLL", "ZSIGNER.DLL", 0, 0},
    {28, "ZWCONTROL", "ZWCONTROL.OCX", "ZWCONTROL.OCX", 0, 0},
    {29, "TX16", "TX16RES.PKG", "TX16RES.PKG", 0, 0},
}};
constexpr std::array<xfComponentInfo, 2> kMore{{
    {30, "QVMVIEWER", "QVMVIEWER.EXE", "QVMVIEWER.EXE", 0, 0},
    {31, "QVFILEMAN", "QVFILEMANAGER.EXE", "QVFILEMANAGER.EXE", 0, 0},
}};
constexpr xfComponentInfo kPlainText{18, nullptr, nullptr, nullptr, 0, 0};

struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};
struct MdFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

} // namespace

const xfComponentInfo* xfFindComponent(int code)
{
    if (code == 18)
        return &kPlainText;
    for (const auto& c : kComponents)
        if (c.code == code)
            return &c;
    for (const auto& c : kMore)
        if (c.code == code)
            return &c;
    return nullptr;
}

bool xfVerifyDetachedSignature(const QString& file, const QByteArray& signature, const QByteArray& publicKeyPem)
{
    if (signature.isEmpty() || publicKeyPem.isEmpty())
        return false;
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(publicKeyPem.constData(), int(publicKeyPem.size())));
    if (!bio)
        return false;
    std::unique_ptr<EVP_PKEY, PkeyFree> key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    if (!key)
        return false;
    std::unique_ptr<EVP_MD_CTX, MdFree> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1)
        return false;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // One-shot verification covers every key type (Ed25519 included).
    const QByteArray data = in.readAll();
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                            size_t(signature.size()), reinterpret_cast<const unsigned char*>(data.constData()),
                            size_t(data.size()))
        == 1;
}

bool xfInstallVerifiedComponent(const QString& url, const QString& path, const QByteArray& publicKeyPem,
                                const xfComponentDownload& download, const QString& version, QString& error)
{
    error.clear();
    if (publicKeyPem.isEmpty()) {
        error = QStringLiteral("no publisher key is configured");
        return false;
    }
    const QFileInfo target(path);
    QDir().mkpath(target.absolutePath());
    const QString temp = target.absolutePath() + QStringLiteral("/@QV") + target.fileName() + QStringLiteral(".part");
    const QString tempSig = temp + QStringLiteral(".sig");
    QFile::remove(temp);
    QFile::remove(tempSig);
    auto fail = [&](const QString& why) {
        QFile::remove(temp);
        QFile::remove(tempSig);
        error = why;
        xfTrace(QStringLiteral("Component %1 refused: %2").arg(url, why));
        return false;
    };
    const qint64 written = download(url, temp);
    const qint64 size = QFileInfo(temp).size();
    if (written <= 0 || size <= 0)
        return fail(QStringLiteral("download failed"));
    if (size != written || size > xfComponentMaxBytes)
        return fail(QStringLiteral("size check failed"));
    if (download(url + QStringLiteral(".sig"), tempSig) <= 0)
        return fail(QStringLiteral("the file is not signed"));
    QFile sig(tempSig);
    if (!sig.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("the signature cannot be read"));
    const QByteArray signature = sig.read(64 * 1024);
    sig.close();
    if (!xfVerifyDetachedSignature(temp, signature, publicKeyPem))
        return fail(QStringLiteral("signature check failed"));
    QFile::remove(tempSig);
    QFile::remove(path);
    if (!QFile::rename(temp, path))
        return fail(QStringLiteral("the file cannot be put in place"));
    if (path.endsWith(QLatin1String(".EXE"), Qt::CaseInsensitive))
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!version.isEmpty()) {
        QSaveFile marker(path + QStringLiteral(".ver"));
        if (marker.open(QIODevice::WriteOnly)) {
            marker.write(version.toUtf8());
            marker.commit();
        }
    }
    return true;
}
