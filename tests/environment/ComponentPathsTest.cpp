// Downloaded components: only a file whose detached signature verifies with
// the publisher key is put in place; the version marker follows it.
#include "EnvTestSupport.h"
#include "environment/xfComponentPaths.h"

#include <QFile>
#include <QFileInfo>

#include <utility>

#include <openssl/evp.h>
#include <openssl/pem.h>

namespace {

struct Key {
    QByteArray publicPem;
    EVP_PKEY* pkey = nullptr;
    explicit Key(const char* type = "EC")
    {
        pkey = QByteArray(type) == "EC"    ? EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256")
            : QByteArray(type) == "RSA" ? EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t(2048))
                                        : EVP_PKEY_Q_keygen(nullptr, nullptr, type);
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PUBKEY(bio, pkey);
        char* data = nullptr;
        const long n = BIO_get_mem_data(bio, &data);
        publicPem = QByteArray(data, n);
        BIO_free(bio);
    }
    ~Key() { EVP_PKEY_free(pkey); }
    QByteArray sign(const QByteArray& bytes) const
    {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        size_t len = 0;
        const int base = EVP_PKEY_get_base_id(pkey);
        EVP_DigestSignInit(ctx, nullptr, base == EVP_PKEY_ED25519 ? nullptr : EVP_sha256(), nullptr, pkey);
        EVP_DigestSign(ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size());
        QByteArray sig(qsizetype(len), '\0');
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &len,
                       reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size());
        EVP_MD_CTX_free(ctx);
        sig.truncate(qsizetype(len));
        return sig;
    }
};

class ComponentPathsTest : public qv::test::EnvironmentTest
{
protected:
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        served = qv::test::freshFolder(QStringLiteral("applet"));
        program = qv::test::freshFolder(QStringLiteral("program"));
        download = [this](const QString& url, const QString& local) -> qint64 {
            const QString name = url.section(QLatin1Char('/'), -1);
            QFile in(served + QLatin1Char('/') + name);
            if (!in.open(QIODevice::ReadOnly))
                return 0;
            const QByteArray bytes = in.readAll();
            return qv::test::writeFile(local, bytes) ? bytes.size() : 0;
        };
    }
    QString served;
    QString program;
    xfComponentDownload download;
    Key key;
    const QString url = QStringLiteral("http://h:4400/quovane400/applet/QSMAILAGNT.EXE");
};

TEST_F(ComponentPathsTest, SignedComponentIsPutInPlaceWithItsMarker)
{
    const QByteArray body = "component body";
    qv::test::writeFile(served + QStringLiteral("/QSMAILAGNT.EXE"), body);
    qv::test::writeFile(served + QStringLiteral("/QSMAILAGNT.EXE.sig"), key.sign(body));
    const QString path = program + QStringLiteral("/QSMAILAGNT.EXE");
    QString error;
    ASSERT_TRUE(xfInstallVerifiedComponent(url, path, key.publicPem, download, QStringLiteral("5.0.0.7"), error))
        << error.toStdString();
    EXPECT_EQ(qv::test::readFile(path), body);
    EXPECT_EQ(qv::test::readFile(path + QStringLiteral(".ver")), QByteArray("5.0.0.7"));
    EXPECT_EQ(QDir(program).entryList(QDir::Files).size(), 2); // no temporary left
}

TEST_F(ComponentPathsTest, PublisherKeysOfEachKindVerify)
{
    const QByteArray body = "component body";
    const QString file = program + QStringLiteral("/body");
    qv::test::writeFile(file, body);
    for (const char* type : {"EC", "RSA", "ED25519"}) {
        const Key publisher(type);
        const Key other(type);
        EXPECT_TRUE(xfVerifyDetachedSignature(file, publisher.sign(body), publisher.publicPem)) << type;
        EXPECT_FALSE(xfVerifyDetachedSignature(file, other.sign(body), publisher.publicPem)) << type;
        EXPECT_FALSE(xfVerifyDetachedSignature(file, publisher.sign("other body"), publisher.publicPem)) << type;
    }
}

TEST_F(ComponentPathsTest, UnsignedWrongOrKeylessFilesAreDeleted)
{
    const QByteArray body = "component body";
    qv::test::writeFile(served + QStringLiteral("/QSMAILAGNT.EXE"), body);
    const QString path = program + QStringLiteral("/QSMAILAGNT.EXE");
    QString error;
    EXPECT_FALSE(xfInstallVerifiedComponent(url, path, key.publicPem, download, QStringLiteral("1"), error));
    EXPECT_EQ(error, QStringLiteral("the file is not signed"));

    Key other;
    qv::test::writeFile(served + QStringLiteral("/QSMAILAGNT.EXE.sig"), other.sign(body));
    EXPECT_FALSE(xfInstallVerifiedComponent(url, path, key.publicPem, download, QStringLiteral("1"), error));
    EXPECT_EQ(error, QStringLiteral("signature check failed"));

    qv::test::writeFile(served + QStringLiteral("/QSMAILAGNT.EXE.sig"), key.sign("another body"));
    EXPECT_FALSE(xfInstallVerifiedComponent(url, path, key.publicPem, download, QStringLiteral("1"), error));

    EXPECT_FALSE(xfInstallVerifiedComponent(url, path, QByteArray(), download, QStringLiteral("1"), error));
    EXPECT_TRUE(QDir(program).entryList(QDir::Files).isEmpty());
}

TEST_F(ComponentPathsTest, TableKnowsTheCodes)
{
    EXPECT_STREQ(xfFindComponent(3)->gatewayFile, "QSMAILAGNT.EXE");
    EXPECT_EQ(xfFindComponent(14)->companion1, 10);
    // The object broker and the file manager are built beside the client
    // and never downloaded.
    for (const auto& [code, program] :
         {std::pair{1, "qv-objbroker"}, std::pair{2, "qv-sqlrun"}, std::pair{5, "qv-helpagent"},
          std::pair{9, "qv-convert"}, std::pair{24, "qv-signer"}, std::pair{25, "qv-signer"},
          std::pair{31, "qv-filemanager"}}) {
        EXPECT_STREQ(xfFindComponent(code)->localFile, program);
        EXPECT_EQ(xfFindComponent(code)->gatewayFile, nullptr);
    }
    EXPECT_EQ(xfFindComponent(18)->localFile, nullptr);
    for (int code : {0, 15, 17, 19, 20, 21, 22, 32})
        EXPECT_EQ(xfFindComponent(code), nullptr) << code;
}

TEST_F(ComponentPathsTest, GatewayFileNamesOfOurOwnProgramsMapToThem)
{
    const std::pair<const char*, const char*> cases[] = {
        {"RENUVO.EXE", "qv400up"},       {"QV400UP.EXE", "qv400up"},     {"renuvo.exe", "qv400up"},
        {"QUOVANE400.EXE", "Quovane400"}, {"QSMAILAGNT.EXE", "QSMAILAGNT.EXE"}, {"", ""},
    };
    for (const auto& [wire, local] : cases)
        EXPECT_EQ(xfLocalProgramName(QLatin1String(wire)), QLatin1String(local)) << wire;
}

} // namespace
