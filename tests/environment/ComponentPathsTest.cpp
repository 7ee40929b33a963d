// Downloaded components: only a file that is what the publisher's signed
// package description binds to its name (size and SHA-256) is put in place;
// the version marker follows it. The description itself counts only with a
// valid signature of the publisher key.
#include "EnvTestSupport.h"
#include "environment/xfComponentPaths.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <tuple>
#include <utility>

#include <openssl/evp.h>
#include <openssl/pem.h>

namespace {

// A key pair for signing test data: the private half stays in pkey for sign(), and the public half
// is kept as PEM text, the form the verifying functions take. The struct owns pkey and frees it in
// its destructor, so an instance is used where it was made and not copied; a copy would hold the
// same pointer and free it a second time.
struct Key {
    QByteArray publicPem;
    EVP_PKEY* pkey = nullptr;
    // "EC" gives a P-256 key and "RSA" one of 2048 bits; another type string goes to OpenSSL as
    // the algorithm name without parameters, which is how "ED25519" works. The argument list is
    // variadic and OpenSSL reads the RSA size back as a size_t, so the cast on 2048 must stay.
    explicit Key(const char* type = "EC")
    {
        pkey = QByteArray(type) == "EC"    ? EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256")
            : QByteArray(type) == "RSA" ? EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t(2048))
                                        : EVP_PKEY_Q_keygen(nullptr, nullptr, type);
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PUBKEY(bio, pkey);
        char* data = nullptr;
        const long n = BIO_get_mem_data(bio, &data);
        // The data pointer leads into the BIO's own buffer, so the bytes are copied out before
        // BIO_free releases it.
        publicPem = QByteArray(data, n);
        BIO_free(bio);
    }
    ~Key() { EVP_PKEY_free(pkey); }
    QByteArray sign(const QByteArray& bytes) const
    {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        size_t len = 0;
        const int base = EVP_PKEY_get_base_id(pkey);
        // Ed25519 does its own hashing and accepts no separate digest, so it gets null here; EC
        // and RSA sign a SHA-256 digest. The one-shot EVP_DigestSign below serves all three, since
        // Ed25519 has no update and final steps.
        EVP_DigestSignInit(ctx, nullptr, base == EVP_PKEY_ED25519 ? nullptr : EVP_sha256(), nullptr, pkey);
        // With a null output this call only reports the largest size a signature may take; the
        // second call writes it and sets len to the real size.
        EVP_DigestSign(ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size());
        QByteArray sig(qsizetype(len), '\0');
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &len,
                       reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size());
        EVP_MD_CTX_free(ctx);
        // A DER-encoded ECDSA signature varies in length: for P-256 the buffer holds up to 72
        // bytes while the signature is often 70 or 71. Without the cut, zero bytes would trail it.
        sig.truncate(qsizetype(len));
        return sig;
    }
};

// Two folders stand for the two ends of an install: served is what the gateway offers, program is
// where components are put. Tests pass the download member to the install function, so no network
// is involved. GoogleTest builds a new fixture for each test, so each one also gets its own key.
class ComponentPathsTest : public qv::test::EnvironmentTest
{
protected:
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        served = qv::test::freshFolder(QStringLiteral("applet"));
        program = qv::test::freshFolder(QStringLiteral("program"));
        // Stands in for the HTTP download: the last part of the URL picks the file in served, and
        // its bytes are written to the local path the installer chose. It returns the number of
        // bytes written, or 0 when the file cannot be opened or written. The folder is read at
        // call time, so a test may change its content between two installs.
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

// Builds the entry that a description would hold for exactly these bytes, taking size and hash
// from the body. Tests that need a faulty entry alter the returned copy.
xfSignedFile describe(const QByteArray& body)
{
    xfSignedFile entry;
    entry.section = QStringLiteral("QSMAILAGNT");
    entry.fileName = QStringLiteral("QSMAILAGNT.EXE");
    entry.size = body.size();
    entry.sha256 = QCryptographicHash::hash(body, QCryptographicHash::Sha256);
    return entry;
}

TEST_F(ComponentPathsTest, DescribedComponentIsPutInPlaceWithItsMarker)
{
    const QByteArray body = "component body";
    qv::test::writeFile(served + QStringLiteral("/QSMAILAGNT.EXE"), body);
    const QString path = program + QStringLiteral("/QSMAILAGNT.EXE");
    QString error;
    ASSERT_TRUE(xfInstallVerifiedComponent(url, path, describe(body), download, QStringLiteral("5.0.0.7"), error))
        << error.toStdString();
    EXPECT_EQ(qv::test::readFile(path), body);
    EXPECT_EQ(qv::test::readFile(path + QStringLiteral(".ver")), QByteArray("5.0.0.7"));
    // The two files are the component and its .ver marker.
    EXPECT_EQ(QDir(program).entryList(QDir::Files).size(), 2); // no temporary left
}

TEST_F(ComponentPathsTest, PublisherKeysOfEachKindVerify)
{
    const QByteArray body = "component body";
    const QString file = program + QStringLiteral("/body");
    qv::test::writeFile(file, body);
    for (const char* type : {"EC", "RSA", "ED25519"}) {
        const Key publisher(type);
        // Of the same type as the publisher, so the refusal below comes from the key itself and
        // not from a mismatch of algorithms.
        const Key other(type);
        EXPECT_TRUE(xfVerifyDetachedSignature(file, publisher.sign(body), publisher.publicPem)) << type;
        EXPECT_FALSE(xfVerifyDetachedSignature(file, other.sign(body), publisher.publicPem)) << type;
        EXPECT_FALSE(xfVerifyDetachedSignature(file, publisher.sign("other body"), publisher.publicPem)) << type;
    }
}

// Whatever arrives that is not the described file goes; an installed file
// and its marker stay as they were.
TEST_F(ComponentPathsTest, OtherBytesThanDescribedAreRefused)
{
    const QByteArray body = "component body";
    const QString path = program + QStringLiteral("/QSMAILAGNT.EXE");
    struct Case {
        const char* name;
        QByteArray served;  // empty: nothing served
        xfSignedFile expected;
        const char* error;
    };
    // Both incomplete entries are paired with the right body, so what refuses them is the gap in
    // the entry and not the content.
    xfSignedFile noHash = describe(body);
    noHash.sha256.clear();
    xfSignedFile noSize = describe(body);
    noSize.size = -1;
    const Case cases[] = {
        {"another signed file under this name", "another component", describe(body), xfComponentRefusal::kContent},
        {"same size, other bytes", "component BODY", describe(body), xfComponentRefusal::kContent},
        {"the described bytes and one more", body + 'x', describe(body), xfComponentRefusal::kContent},
        {"no hash described", body, noHash, xfComponentRefusal::kNotDescribed},
        {"no size described", body, noSize, xfComponentRefusal::kNotDescribed},
        {"nothing served", QByteArray(), describe(body), xfComponentRefusal::kDownloadFailed},
    };
    // Each pass writes the installed file and its marker anew, so a case cannot pass or fail
    // because of what the one before it left.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qv::test::writeFile(path, "INSTALLED");
        qv::test::writeFile(path + QStringLiteral(".ver"), "5.0.0.1");
        // Clears the file of the previous case. For the last case nothing replaces it, the
        // download returns 0, and the error must be kDownloadFailed.
        QFile::remove(served + QStringLiteral("/QSMAILAGNT.EXE"));
        if (!c.served.isEmpty())
            qv::test::writeFile(served + QStringLiteral("/QSMAILAGNT.EXE"), c.served);
        QString error;
        EXPECT_FALSE(xfInstallVerifiedComponent(url, path, c.expected, download, QStringLiteral("9.0.0.0"), error));
        EXPECT_EQ(error, QLatin1String(c.error));
        EXPECT_EQ(qv::test::readFile(path), QByteArray("INSTALLED"));
        EXPECT_EQ(qv::test::readFile(path + QStringLiteral(".ver")), QByteArray("5.0.0.1"));
        // Hidden files are counted too, so a temporary file under a dotted name would raise the
        // count above the component and its marker.
        EXPECT_EQ(QDir(program).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }
}

// The description binds names to sizes, hashes and numbers only when its
// signature verifies; one changed byte, another key or no key refuse it.
TEST_F(ComponentPathsTest, SignedDescriptionBindsNamesHashesAndNumbers)
{
    const QByteArray hash(32, '\x5a');
    // The RENUVO section has a file name and a size but no SHA256, for the refusal further down.
    // CHECK_VERSION holds the plain numbers that Number() reads.
    const QByteArray text = "[SezioneSetup]\nComponenti=QV400ENG\n\n[QV400ENG]\nNomeFile=QV400ENG.DLL\n"
                            "FileVersion=5.0.0.8\nDimensioneFile=53\nSHA256=" + hash.toHex() + "\n\n"
                            "[RENUVO]\nNomeFile=RENUVO.EXE\nDimensioneFile=71\n\n"
                            "[CHECK_VERSION]\nVersione=3\nQVDEMO=7\n";
    const QString path = program + QStringLiteral("/QVDEMO.pkt");
    qv::test::writeFile(path, text);
    QString error;
    xfSignedDescription description;
    ASSERT_TRUE(description.Adopt(path, key.sign(text), key.publicPem, error)) << error.toStdString();
    xfSignedFile entry;
    // The file name is asked for in lower case and still matches NomeFile=QV400ENG.DLL.
    ASSERT_TRUE(description.Entry(QStringLiteral("QV400ENG"), QStringLiteral("qv400eng.dll"), entry, error));
    EXPECT_EQ(entry.size, 53);
    EXPECT_EQ(entry.sha256, hash);
    EXPECT_EQ(entry.version, QStringLiteral("5.0.0.8"));
    EXPECT_TRUE(description.EntryForFile(QStringLiteral("QV400ENG.DLL"), entry, error));
    EXPECT_EQ(description.Number(QStringLiteral("Versione")), 3);
    EXPECT_EQ(description.Number(QStringLiteral("QVDEMO")), 7);
    // A name without a number answers -1, which keeps it apart from a real number such as 3 or 7.
    EXPECT_EQ(description.Number(QStringLiteral("QUOVANE400")), -1);
    // Another file under the section's name, a section without a hash, a
    // name described nowhere.
    EXPECT_FALSE(description.Entry(QStringLiteral("QV400ENG"), QStringLiteral("RENUVO.EXE"), entry, error));
    EXPECT_EQ(error, QLatin1String(xfComponentRefusal::kNotDescribed));
    EXPECT_FALSE(description.Entry(QStringLiteral("RENUVO"), QStringLiteral("RENUVO.EXE"), entry, error));
    EXPECT_FALSE(description.EntryForFile(QStringLiteral("QVMVIEWER.EXE"), entry, error));

    // From here the file on disk holds the changed text, and all four cases are checked against
    // it. In the first the signature is genuine but covers the old bytes; in the last it fits the
    // new bytes, but there is no key to check it with.
    QByteArray changed = text;
    changed.replace("Versione=3", "Versione=9");
    qv::test::writeFile(path, changed);
    const Key other;
    for (const auto& [name, signature, pem] :
         {std::tuple{"one changed byte", key.sign(text), key.publicPem},
          std::tuple{"another key", other.sign(changed), key.publicPem},
          std::tuple{"no signature", QByteArray(), key.publicPem},
          std::tuple{"no key", key.sign(changed), QByteArray()}}) {
        SCOPED_TRACE(name);
        xfSignedDescription refused;
        EXPECT_FALSE(refused.Adopt(path, signature, pem, error));
        // A refused description must answer as if it were empty, so a caller that overlooks the
        // false result still gets no number and no entry.
        EXPECT_EQ(refused.Number(QStringLiteral("Versione")), -1);
        EXPECT_FALSE(refused.Entry(QStringLiteral("QV400ENG"), QStringLiteral("QV400ENG.DLL"), entry, error));
    }
}

TEST_F(ComponentPathsTest, TableKnowsTheCodes)
{
    // A code without an entry gives a null pointer, so codes are dereferenced here only where the
    // table must have them.
    EXPECT_STREQ(xfFindComponent(3)->gatewayFile, "QSMAILAGNT.EXE");
    // A companion is itself a component code: looking up the scanner control, 14, also brings in
    // the files of its companions.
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
    // Code 18 has an entry but no file, unlike the codes below, which have no entry at all.
    // Callers need both tests: first the pointer, then localFile.
    EXPECT_EQ(xfFindComponent(18)->localFile, nullptr);
    for (int code : {0, 15, 17, 19, 20, 21, 22, 32})
        EXPECT_EQ(xfFindComponent(code), nullptr) << code;
}

TEST_F(ComponentPathsTest, GatewayFileNamesOfOurOwnProgramsMapToThem)
{
    // The match ignores case, as renuvo.exe shows. A name that is not one of the mapped programs
    // comes back unchanged, and an empty one stays empty.
    const std::pair<const char*, const char*> cases[] = {
        {"RENUVO.EXE", "qv400up"},       {"QV400UP.EXE", "qv400up"},     {"renuvo.exe", "qv400up"},
        {"QUOVANE400.EXE", "Quovane400"}, {"QSMAILAGNT.EXE", "QSMAILAGNT.EXE"}, {"", ""},
    };
    for (const auto& [wire, local] : cases)
        EXPECT_EQ(xfLocalProgramName(QLatin1String(wire)), QLatin1String(local)) << wire;
}

// Which install the user may replace (the live update serves those only),
// and where an install keeps its data files.
TEST_F(ComponentPathsTest, UpdatableInstallsAndTheirDataFolder)
{
    const QString tree = qv::test::freshFolder(QStringLiteral("tree"));
    const QString bin = tree + QStringLiteral("/bin");
    QDir().mkpath(bin);
    EXPECT_TRUE(xfInstallFolderUpdatable(bin));
    // The system's program trees are the package manager's, root or not.
    EXPECT_FALSE(xfInstallFolderUpdatable(QStringLiteral("/usr/bin")));
    EXPECT_FALSE(xfInstallFolderUpdatable(QString()));
    EXPECT_FALSE(xfInstallFolderUpdatable(tree + QStringLiteral("/missing")));
    // Marked read-only by its owner.
    QFile::setPermissions(bin, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // The missing write bit alone must be enough: for root a plain access test would still call
    // the folder writable.
    EXPECT_FALSE(xfInstallFolderUpdatable(bin));
    QFile::setPermissions(bin, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // A build tree keeps them beside its programs; an installed tree in its
    // library folder.
    EXPECT_EQ(xfInstallDataFolder(bin), bin);
    QDir().mkpath(tree + QStringLiteral("/lib/quovane400"));
    EXPECT_EQ(xfInstallDataFolder(bin), tree + QStringLiteral("/lib/quovane400"));
}

} // namespace

// A control class counts as installed only when its class id names a server
// file that exists; any missing step answers false.
TEST_F(ComponentPathsTest, AComServerIsInstalledOnlyWhenItsFileExists)
{
    // The server file exists from the start, so each refusal below comes from a missing or wrong
    // link in the registry: program id to class id, class id to InprocServer32, and from there to
    // the file.
    const QString server = qv::test::freshFolder(QStringLiteral("servers")) + QStringLiteral("/tx16.so");
    ASSERT_TRUE(qv::test::writeFile(server, "x"));
    const QString id = QStringLiteral("TIS.TX.TextControl.16");
    const QString classId = QStringLiteral("{6B8D1A1C-0000-4C6E-9E11-000000000016}");
    qv::platform::RegistryHive machine(qv::platform::Hive::Machine);
    const QString progKey = QStringLiteral("Software\\Classes\\") + id + QStringLiteral("\\CLSID");
    const QString serverKey = QStringLiteral("Software\\Classes\\CLSID\\") + classId + QStringLiteral("\\InprocServer32");

    EXPECT_FALSE(xfIsComServerInstalled(id)) << "no key";
    ASSERT_TRUE(machine.createKey(progKey));
    EXPECT_FALSE(xfIsComServerInstalled(id)) << "no class id";
    // An empty value name addresses the default value of the key, which is where COM keeps both
    // the class id and the server path.
    ASSERT_TRUE(machine.writeString(progKey, QString(), classId));
    EXPECT_FALSE(xfIsComServerInstalled(id)) << "no server key";
    ASSERT_TRUE(machine.createKey(serverKey));
    ASSERT_TRUE(machine.writeString(serverKey, QString(), server + QStringLiteral(".missing")));
    EXPECT_FALSE(xfIsComServerInstalled(id)) << "a missing file";
    // The text control check follows the same program id, so it turns from false to true together
    // with the general one once the path is corrected.
    EXPECT_FALSE(xfIsTextControlInstalled());
    ASSERT_TRUE(machine.writeString(serverKey, QString(), server));
    EXPECT_TRUE(xfIsComServerInstalled(id));
    EXPECT_TRUE(xfIsTextControlInstalled());
    // Asked while a complete registration is in place, so an empty id must be refused for itself.
    EXPECT_FALSE(xfIsComServerInstalled(QString()));
}
