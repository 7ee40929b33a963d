// The user-profile request, the password change and the host certificate
// against the real simulator.
#include "host/xfUserProfileRequest.h"

#include "HostPrinters.h"
#include "common/SimHarness.h"
#include "common/TestSupport.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfUserProfile.h"
#include "host/xfHostCaPin.h"
#include "host/xfQuovane400Request.h"
#include "host/xfQuovane400Session.h"
#include "host/xfXmlHelpers.h"
#include "host/xfSystemCredentials.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <gtest/gtest.h>

using namespace simtest;

namespace {

// Loads user profiles and changes passwords through free functions, then checks what they leave in
// the environment object that SetUp installs for the whole process. A test that needs the gateway
// first writes its profiles or certificates into the data folder and then calls startSim, which
// also binds the system password to the simulator's host and port. Results are read from the
// environment, the return codes and the request log. CertificateTest extends the fixture with a
// TLS server and a callback that stands for the user's answer to an unknown certificate.
class ProfileRequestTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data = makeDataFolder();
        logFile = qv::test::freshFolder(QStringLiteral("simlog")) + QStringLiteral("/requests.log");
        env = std::make_unique<xf400EnvironmentControl>();
        // The global setter gets a plain pointer and env keeps the ownership. The environment has
        // to be in place before startSim, which binds the system password set here.
        xfSetEnvironment(env.get());
        env->SetSystemPassword(QStringLiteral("system"));
        xfSetXmlUtf8Mode(1);
    }
    void TearDown() override
    {
        xfSetXmlUtf8Mode(0);
        xfSetHostCertificateInstaller({});
        // The tests' callbacks capture locals by reference, and those are gone by now, so no
        // callback may stay registered.
        xfSetHostCertificateConfirmation({});
        // The global pointer is cleared before the object is destroyed, so that it never points to
        // freed memory.
        xfSetEnvironment(nullptr);
        env.reset();
    }
    void startSim(const QStringList& extra = {})
    {
        QString error;
        ASSERT_TRUE(sim.start(QStringList{QStringLiteral("--data"), data, QStringLiteral("--log"), logFile} + extra,
                              &error))
            << error.toStdString();
        // The binding names host and port, and the port is known only once the simulator runs. A
        // restart therefore has to go through here again.
        xfBindSystemPassword(hostText(), true);
    }
    // The simulator finds a profile by user name: TESTER is read from profiles/TESTER.xml in the
    // data folder.
    void profileFor(const char* user, const QByteArray& userData)
    {
        qv::test::writeFile(data + QStringLiteral("/profiles/") + QLatin1String(user) + QStringLiteral(".xml"),
                            userData);
    }
    QString hostText() const { return QStringLiteral("127.0.0.1:%1").arg(sim.port()); }
    QList<QJsonObject> logLines() const
    {
        QList<QJsonObject> lines;
        for (const QByteArray& l : qv::test::readFile(logFile).split('\n'))
            if (!l.isEmpty())
                lines.append(QJsonDocument::fromJson(l).object());
        return lines;
    }
    // Lets the simulator program write a new test CA into a fresh folder; the tests use ca.pem,
    // server.pem and server.key from it. The checks are EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    QString makeCa()
    {
        const QString caDir = qv::test::freshFolder(QStringLiteral("ca"));
        QProcess make;
        make.start(simulatorPath(), {QStringLiteral("--make-test-ca"), caDir});
        EXPECT_TRUE(make.waitForFinished(30000));
        EXPECT_EQ(make.exitCode(), 0);
        return caDir;
    }

    QString data;
    QString logFile;
    SimProcess sim;
    std::unique_ptr<xf400EnvironmentControl> env;
};

TEST_F(ProfileRequestTest, AProceedProfileMovesTheConnectionToItsPortAndSsl)
{
    profileFor("TESTER", "<AODAZI><XODHTP>8443</XODHTP><XODSSL>S</XODSSL><QVMODE>T</QVMODE></AODAZI>");
    startSim();
    EXPECT_EQ(xf400LoadUserProfile(hostText(), QStringLiteral("TESTER")), 1);
    EXPECT_EQ(env->GetHost(), QStringLiteral("127.0.0.1:8443"));
    EXPECT_EQ(env->GetPort(), 8443);
    // Only the connection port follows the profile to 8443; the HTTP port stays the one the
    // profile was fetched from. Nothing has to listen on 8443, as this test sends no further
    // request.
    EXPECT_EQ(env->GetHttpPort(), sim.port());
    EXPECT_EQ(env->IsSSL(), 1);
    EXPECT_EQ(env->m_hostTextMode, 1);
    ASSERT_TRUE(env->m_userProfile);
    EXPECT_EQ(env->m_userProfile->XODHTP, QStringLiteral("8443"));

    // The request ran under the system user.
    const QList<QJsonObject> lines = logLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last().value(QStringLiteral("user")).toString(), QStringLiteral("VGOJORDI"));
    EXPECT_EQ(lines.last().value(QStringLiteral("action")).toString(), QStringLiteral("1"));
}

TEST_F(ProfileRequestTest, OutcomesOfTheProfileProgram)
{
    profileFor("TESTER", "<AODAZI><XODSSL>N</XODSSL></AODAZI>"); // no port: keep the one resolved
    startSim();
    struct Case { const char* user; int result; };
    // The cases share one environment, so each of them, the two failures with codes 7 and 8
    // included, must leave port, host and SSL as they were.
    for (const Case& c : {Case{"NOSUCH", 7}, Case{"QVOFF", 8}, Case{"TESTER", 1}}) {
        EXPECT_EQ(xf400LoadUserProfile(hostText(), QString::fromLatin1(c.user)), c.result) << c.user;
        EXPECT_EQ(env->GetPort(), sim.port()) << c.user;
        EXPECT_EQ(env->GetHost(), hostText()) << c.user;
        EXPECT_EQ(env->IsSSL(), 0) << c.user;
    }

    // A status outside 2xx: the sign-on goes on with what it had.
    HttpRequest fault;
    fault.url = sim.base() + QStringLiteral("/__sim/fault");
    fault.method = "POST";
    fault.body = "count=1&status=404";
    ASSERT_EQ(http(fault).status, 200);
    // The same user gave 7 above, so the 1 can only come from the failed HTTP status and not from
    // the profile program's answer.
    EXPECT_EQ(xf400LoadUserProfile(hostText(), QStringLiteral("NOSUCH")), 1);
}

TEST_F(ProfileRequestTest, AHostWithoutPortGoesToPort4400)
{
    // No simulator is started in this test: the default port has to be filled in, and the call
    // still has to give 1, without the fixture's gateway.
    EXPECT_EQ(xf400LoadUserProfile(QStringLiteral("127.0.0.1"), QStringLiteral("TESTER")), 1);
    EXPECT_EQ(env->GetHost(), QStringLiteral("127.0.0.1:4400"));
    EXPECT_EQ(env->GetPort(), 4400);
    EXPECT_EQ(env->GetHttpPort(), 4400);
}

TEST_F(ProfileRequestTest, AProfileNeverMovesHttpsBackToHttp)
{
    const QString caDir = makeCa();
    startSim({QStringLiteral("--tls-cert"), caDir + QStringLiteral("/server.pem"), QStringLiteral("--tls-key"),
              caDir + QStringLiteral("/server.key")});
    const QString pin = xfPinnedCaPath(QStringLiteral("127.0.0.1"), sim.port());
    // QFile::copy neither creates folders nor overwrites a file. The CA is put at the pin path
    // beforehand because no confirmation callback is set here that could accept the server.
    QDir().mkpath(QFileInfo(pin).path());
    ASSERT_TRUE(QFile::copy(caDir + QStringLiteral("/ca.pem"), pin));
    profileFor("TESTER", "<AODAZI><XODHTP>9999</XODHTP><XODSSL>N</XODSSL></AODAZI>");
    // Has to be set before the load, since the profile request itself already goes over HTTPS.
    env->SetSSL(1);
    EXPECT_EQ(xf400LoadUserProfile(hostText(), QStringLiteral("TESTER")), 1);
    EXPECT_EQ(env->IsSSL(), 1);
    // The port is refused along with the SSL switch: the profile asks for 9999 and "N", and
    // neither is applied.
    EXPECT_EQ(env->GetPort(), sim.port());
    // The profile was fetched (over HTTPS: the server speaks nothing else).
    ASSERT_TRUE(env->m_userProfile);
    EXPECT_EQ(env->m_userProfile->XODHTP, QStringLiteral("9999"));
}

TEST_F(ProfileRequestTest, PasswordChange)
{
    startSim();
    // The password change takes no host argument, so the host comes from the environment.
    env->SetHost(hostText());
    QString error;
    long status = 0;
    EXPECT_EQ(xf400ChangeUserPassword(QStringLiteral("TESTER"), QStringLiteral("wrong"), QStringLiteral("New-pa55"),
                                      error, status),
              0);
    EXPECT_FALSE(error.isEmpty());
    // A refused change still arrives with status 200, so callers have to go by the return value
    // and the error text.
    EXPECT_EQ(status, 200);
    // Cleared so that the empty text checked below belongs to the second call and is not a
    // leftover of the first.
    error.clear();
    EXPECT_EQ(xf400ChangeUserPassword(QStringLiteral("TESTER"), QStringLiteral("Pa55-w0rd!"),
                                      QStringLiteral("New-pa55"), error, status),
              1);
    EXPECT_TRUE(error.isEmpty());
}

// Returns the first certificate of a PEM file in DER form, or an empty array when the file holds
// none.
QByteArray derOfPemFile(const QString& path)
{
    const QByteArray pem = qv::test::readFile(path);
    // The BIO reads straight from the array's memory without copying it, so pem has to live until
    // the BIO is freed.
    BIO* bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (!cert)
        return {};
    unsigned char* out = nullptr;
    // With a null output pointer OpenSSL allocates the buffer itself. The bytes are copied into
    // the array before OPENSSL_free releases it.
    const int n = i2d_X509(cert, &out);
    QByteArray der(reinterpret_cast<const char*>(out), n);
    OPENSSL_free(out);
    X509_free(cert);
    return der;
}

// Runs the simulator with a certificate that no pin covers yet, while the matching CA lies on the
// host in DER form. Each test registers its own confirmation callback and then posts to trigger
// the question.
class CertificateTest : public ProfileRequestTest
{
protected:
    void SetUp() override
    {
        ProfileRequestTest::SetUp();
        caDir = makeCa();
        // The host keeps its CA where the gateway's download finds it.
        const QByteArray pem = qv::test::readFile(caDir + QStringLiteral("/ca.pem"));
        BIO* bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
        X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
        BIO_free(bio);
        ASSERT_NE(cert, nullptr);
        unsigned char* out = nullptr;
        const int n = i2d_X509(cert, &out);
        der = QByteArray(reinterpret_cast<const char*>(out), n);
        OPENSSL_free(out);
        X509_free(cert);
        const QString object = data + QStringLiteral("/ifs") + QLatin1String(xfHostCaObject);
        QDir().mkpath(QFileInfo(object).path());
        ASSERT_TRUE(qv::test::writeFile(object, der));
        // The CA object is already in the data folder at this point, so the first connection can
        // fetch it.
        startSim({QStringLiteral("--tls-cert"), caDir + QStringLiteral("/server.pem"), QStringLiteral("--tls-key"),
                  caDir + QStringLiteral("/server.key")});
        xfInstallHostCertificateStep();
        // Only the path is worked out here, after the start because it depends on the port; no
        // file is created.
        pin = xfPinnedCaPath(QStringLiteral("127.0.0.1"), sim.port());
    }
    // Sends one request through a new session, so trust that carries over to a second call cannot
    // come from the session object. The result is above 0 when the gateway answered and 0 when the
    // certificate was declined.
    int postIdle()
    {
        xfQuovane400Session s;
        s.SetURL(sim.displayUrl(QString(), true));
        s.m_user = QStringLiteral("TESTER");
        s.m_password = QStringLiteral("Pa55-w0rd!");
        // Connect has to succeed even in the refusal test, where the post then gives 0: a declined
        // certificate shows up only in Post.
        EXPECT_TRUE(s.Connect(0));
        xfQuovane400Request request;
        QByteArray buffer;
        int length = 0;
        request.BuildRequest(buffer, length, QStringLiteral("IDLE"), {});
        return s.Post(buffer.data(), length);
    }

    QString caDir;
    QByteArray der;
    QString pin;
};

TEST_F(CertificateTest, AnAcceptedFingerprintPinsTheCaForThatHostAlone)
{
    QList<xfHostCertificateInfo> shown;
    // The -1 means the callback has not run, so a 0 later proves that it ran and found the log
    // empty.
    int requestsBeforeAnswer = -1;
    xfSetHostCertificateConfirmation([&](const xfHostCertificateInfo& info) {
        shown << info;
        // The log has to be read inside the callback, because the accepted request adds to it as
        // soon as this returns true.
        requestsBeforeAnswer = int(logLines().size());
        return true;
    });
    EXPECT_GT(postIdle(), 0);
    ASSERT_EQ(shown.size(), 1);
    // Nothing reached the gateway, no credential among it, before the user
    // accepted: the fingerprint is the one the server shows in the handshake.
    EXPECT_EQ(requestsBeforeAnswer, 0);
    const QByteArray serverDer = derOfPemFile(caDir + QStringLiteral("/server.pem"));
    // The fingerprint is written as upper-case hex pairs with colons between them: 32 hash bytes
    // give 64 digits and 31 colons, 95 characters.
    const QByteArray expected = QCryptographicHash::hash(serverDer, QCryptographicHash::Sha256).toHex(':').toUpper();
    EXPECT_EQ(shown.first().sha256Fingerprint, QString::fromLatin1(expected));
    EXPECT_EQ(shown.first().host, QStringLiteral("127.0.0.1"));
    EXPECT_FALSE(shown.first().subject.isEmpty());
    EXPECT_EQ(xfPinnedCaFile(QStringLiteral("127.0.0.1"), sim.port()), pin);
    // The pin file must not be readable or writable by others, nor readable by the group.
    EXPECT_EQ(QFileInfo(pin).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup), 0);
    // A pin belongs to the host name as typed and to the port, so another name for the same
    // machine or the next port finds none.
    EXPECT_TRUE(xfPinnedCaFile(QStringLiteral("localhost"), sim.port()).isEmpty());
    EXPECT_TRUE(xfPinnedCaFile(QStringLiteral("127.0.0.1"), sim.port() + 1).isEmpty());

    // The CA was fetched over HTTPS under the system user.
    bool fetched = false;
    // Stays false if no such request was logged; with several, the last one decides.
    for (const QJsonObject& o : logLines())
        if (o.value(QStringLiteral("action")).toString() == QLatin1String("GETIFSOBJ"))
            fetched = o.value(QStringLiteral("user")).toString() == QLatin1String("VGOJORDI");
    EXPECT_TRUE(fetched);

    // Later sessions trust it without asking again.
    EXPECT_GT(postIdle(), 0);
    EXPECT_EQ(shown.size(), 1);
}

TEST_F(CertificateTest, ARefusalOrNoUserInterfacePinsNothing)
{
    int asked = 0;
    xfSetHostCertificateConfirmation([&](const xfHostCertificateInfo&) {
        ++asked;
        return false;
    });
    EXPECT_EQ(postIdle(), 0);
    // One question for the failed post: a refusal must not lead to a second attempt that asks
    // again.
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(QFile::exists(pin));

    // Without a callback nobody can accept the certificate, which has to count as a refusal.
    xfSetHostCertificateConfirmation({});
    EXPECT_EQ(postIdle(), 0);
    EXPECT_FALSE(QFile::exists(pin));
    // A declined certificate gets no request at all, so no credential.
    EXPECT_TRUE(logLines().isEmpty());
}

// A host CA that cannot serve as the pin (another CA, not a certificate,
// none at all): nothing is pinned, yet the certificate the user accepted
// serves this process, so the user is asked once however many sessions
// follow.
TEST_F(CertificateTest, WithoutAUsableHostCaTheAcceptedCertificateServesThisProcessUnpinned)
{
    const QString object = data + QStringLiteral("/ifs") + QLatin1String(xfHostCaObject);
    struct Case {
        const char* name;
        QByteArray ca; // empty: no CA object on the host
    };
    // The first case is a well-formed certificate from a separately made CA, which did not sign
    // the server's certificate; the second cannot be parsed at all.
    for (const Case& c : {Case{"another CA", derOfPemFile(makeCa() + QStringLiteral("/ca.pem"))},
                          Case{"not a certificate", "not a certificate"}, Case{"no CA", {}}}) {
        SCOPED_TRACE(c.name);
        // A new server certificate for each case: a new question.
        sim.stop();
        // An accepted certificate stays accepted for the process, so with the old one the next
        // case would never ask and asked would stay 0.
        const QString ca = makeCa();
        // Takes away what SetUp or the case before left there, so that the last case really runs
        // without a CA object.
        QFile::remove(object);
        if (!c.ca.isEmpty())
            ASSERT_TRUE(qv::test::writeFile(object, c.ca));
        startSim({QStringLiteral("--tls-cert"), ca + QStringLiteral("/server.pem"), QStringLiteral("--tls-key"),
                  ca + QStringLiteral("/server.key")});
        // Worked out again because the restarted simulator may listen on another port.
        pin = xfPinnedCaPath(QStringLiteral("127.0.0.1"), sim.port());
        int asked = 0;
        // Counts the question and accepts it in one expression, as the raised counter is above 0
        // each time.
        xfSetHostCertificateConfirmation([&](const xfHostCertificateInfo&) { return ++asked > 0; });
        EXPECT_GT(postIdle(), 0);
        // The second post uses a new session and there is no pin file, so only trust kept in the
        // process can spare the user another question.
        EXPECT_GT(postIdle(), 0);
        EXPECT_EQ(asked, 1);
        EXPECT_FALSE(QFile::exists(pin));
    }
}

} // namespace
