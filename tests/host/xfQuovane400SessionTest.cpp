// The gateway session against the real simulator over loopback HTTP(S).
#include "host/xfQuovane400Session.h"

#include "HostPrinters.h"
#include "common/SimHarness.h"
#include "common/TestSupport.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfTrace.h"
#include "host/xfHostCaPin.h"
#include "host/xfQuovane400Request.h"
#include "host/xfQuovane400Response.h"
#include "host/xfXmlHelpers.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

using namespace simtest;

namespace {

const QString kUser = QStringLiteral("TESTER");
const QString kPassword = QStringLiteral("Pa55-w0rd!");

// Gives each test its own data folder, request log and simulator process. SetUp leaves the
// simulator stopped, so a test can first change the data files or choose other options; startSim()
// has to run before connect(), which needs the port.
class SessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data = makeDataFolder();
        logFile = qv::test::freshFolder(QStringLiteral("simlog")) + QStringLiteral("/requests.log");
        xfSetXmlUtf8Mode(1);
    }
    void TearDown() override
    {
        xfSetXmlUtf8Mode(0);
        // An installer set by a test holds references to that test's local variables, so it must
        // be gone before another test posts over HTTPS.
        xfSetHostCertificateInstaller({});
    }
    void startSim(const QStringList& extra = {})
    {
        QString error;
        // A failed ASSERT leaves just this helper, and the test that called it runs on. The same
        // holds for addFault().
        ASSERT_TRUE(sim.start(QStringList{QStringLiteral("--data"), data, QStringLiteral("--log"), logFile} + extra,
                              &error))
            << error.toStdString();
    }
    std::unique_ptr<xfQuovane400Session> connect(bool https = false, const QString& password = kPassword)
    {
        auto s = std::make_unique<xfQuovane400Session>();
        s->SetURL(sim.displayUrl(QString(), https));
        s->m_user = kUser;
        s->m_password = password;
        // Connect sends no request, as the request log shows, so a wrong password or an untrusted
        // certificate shows up at the first Get or Post. EXPECT is used because ASSERT needs a
        // void function.
        EXPECT_TRUE(s->Connect(0));
        return s;
    }
    // The log holds one JSON object per line and is read anew at each call. Control requests to
    // /__sim/fault do not appear in it, so the tests count gateway requests alone.
    QList<QJsonObject> logLines() const
    {
        QList<QJsonObject> lines;
        for (const QByteArray& l : qv::test::readFile(logFile).split('\n'))
            if (!l.isEmpty())
                lines.append(QJsonDocument::fromJson(l).object());
        return lines;
    }
    QList<int> loggedStatuses() const
    {
        QList<int> out;
        for (const QJsonObject& o : logLines())
            out << o.value(QStringLiteral("status")).toInt();
        return out;
    }
    // The setting reads like a query: count is the number of requests the fault applies to, action
    // restricts it to one action, and the rest describes the answer to give. Once the count is
    // used up, normal answers follow.
    void addFault(const QByteArray& setting)
    {
        HttpRequest r;
        r.url = sim.base() + QStringLiteral("/__sim/fault");
        r.method = "POST";
        r.body = setting;
        ASSERT_EQ(http(r).status, 200);
    }
    static QString actionOf(const xfQuovane400Session& s)
    {
        xfQuovane400Response r;
        const QByteArray body = s.GetBody();
        r.DecodeHostResponseBuffer(body.constData(), body.size());
        return r.m_action;
    }

    QString data;
    QString logFile;
    SimProcess sim;
};

// BuildRequest reports the used length apart from the buffer, so the buffer is cut to that length
// before it is posted.
QByteArray postBody(const QString& action, const xfRequestPairs& pairs = {})
{
    xfQuovane400Request request;
    QByteArray buffer;
    int length = 0;
    request.BuildRequest(buffer, length, action, pairs);
    return buffer.left(length);
}

} // namespace

// --- re-logon -------------------------------------------------------------------

TEST_F(SessionTest, A401AfterAGoodAnswerReconnectsOnceAndResends)
{
    startSim();
    auto s = connect();
    // The good answer has to come first: a session reconnects and resends after a 401 when its
    // present connection has already had one.
    ASSERT_GT(s->Get(QStringLiteral("ACTION=IDLE")), 0);
    EXPECT_TRUE(s->HasGoodAnswer());

    addFault("count=1&status=401&action=IDLE");
    const int length = s->Get(QStringLiteral("ACTION=IDLE"));
    EXPECT_GT(length, 0);
    EXPECT_EQ(s->GetStatus(), 200u);
    EXPECT_EQ(actionOf(*s), QStringLiteral("PROCEED"));
    // The first Get, the refused one and its resend make three log lines, while the caller sees
    // the second Get as one call that ends with status 200.
    EXPECT_EQ(loggedStatuses(), (QList<int>{200, 401, 200}));

    // The same for a POST.
    addFault("count=1&status=401&action=ALIVE");
    QByteArray body = postBody(QStringLiteral("ALIVE"), {{QStringLiteral("JOBNAME"), QStringLiteral("J1")}});
    EXPECT_GT(s->Post(body), 0);
    EXPECT_EQ(actionOf(*s), QStringLiteral("PROCEED"));
    EXPECT_EQ(loggedStatuses(), (QList<int>{200, 401, 200, 401, 200}));

    // Two 401s in a row: the new connection has no good answer yet, so the
    // second one ends the call.
    addFault("count=2&status=401");
    EXPECT_EQ(s->Get(QStringLiteral("ACTION=IDLE")), 0);
    EXPECT_EQ(s->GetStatus(), 401u);
    EXPECT_EQ(loggedStatuses().size(), 7);
}

TEST_F(SessionTest, A401OnTheFirstRequestFailsWithoutRetry)
{
    startSim();
    auto s = connect();
    // No good answer came before, so the session takes the 401 as final and does not send the
    // request again; the log must show a single line.
    addFault("count=1&status=401");
    EXPECT_EQ(s->Get(QStringLiteral("ACTION=IDLE")), 0);
    EXPECT_EQ(s->GetStatus(), 401u);
    EXPECT_FALSE(s->HasGoodAnswer());
    EXPECT_EQ(loggedStatuses(), (QList<int>{401}));

    // Wrong credentials on a fresh session: one request, status 401.
    auto wrong = connect(false, QStringLiteral("not-the-password"));
    QByteArray body = postBody(QStringLiteral("IDLE"));
    EXPECT_EQ(wrong->Post(body), 0);
    EXPECT_EQ(wrong->GetStatus(), 401u);
    EXPECT_EQ(loggedStatuses(), (QList<int>{401, 401}));
    EXPECT_EQ(logLines().last().value(QStringLiteral("user")).toString(), kUser);
}

TEST_F(SessionTest, CloseAndConnectOpenANewConnectionWithTheSameData)
{
    startSim();
    auto s = connect();
    ASSERT_GT(s->Get(QStringLiteral("ACTION=IDLE")), 0);
    s->Close();
    EXPECT_FALSE(s->IsConnected());
    EXPECT_EQ(s->Get(QStringLiteral("ACTION=IDLE")), 0); // no connection: nothing sent
    EXPECT_EQ(logLines().size(), 1);
    ASSERT_TRUE(s->Connect(0));
    // The mark belongs to the connection and not to the session, so after a reconnect a 401 on the
    // first request would again end the call.
    EXPECT_FALSE(s->HasGoodAnswer());
    EXPECT_GT(s->Get(QStringLiteral("ACTION=IDLE")), 0);
    EXPECT_EQ(logLines().size(), 2);
}

TEST_F(SessionTest, StatusesOutsideTheGoodRangeReturnZeroAndStayReadable)
{
    startSim();
    auto s = connect();
    // A 200 can return a length, while 204 and 299 give 0 like the error statuses although they
    // are in the 2xx range too.
    for (int status : {204, 299, 404, 500, 503}) {
        addFault(QStringLiteral("count=1&status=%1").arg(status).toLatin1());
        EXPECT_EQ(s->Get(QStringLiteral("ACTION=IDLE")), 0) << status;
        EXPECT_EQ(s->GetStatus(), unsigned(status));
    }
    // 204 counted as a good answer.
    addFault("count=1&status=204");
    auto fresh = connect();
    EXPECT_EQ(fresh->Get(QStringLiteral("ACTION=IDLE")), 0);
    EXPECT_TRUE(fresh->HasGoodAnswer());

    // A connection cut before any answer: status 599.
    addFault("count=1&cut=1");
    EXPECT_EQ(s->Get(QStringLiteral("ACTION=IDLE")), 0);
    // 599 is the session's own status for a request that got no answer; a refused certificate
    // gives the same value in the HTTPS test.
    EXPECT_EQ(s->GetStatus(), 599u);
    EXPECT_NE(s->GetLastError(), 0);
}

TEST_F(SessionTest, QueryValuesArePercentEncodedAndCredentialsStayOnTheServer)
{
    startSim();
    auto s = connect();
    // ALIVE echoes the job keys: a value with "=", "+", "%", blanks and
    // accented letters must arrive whole.
    const QString key = QString::fromUtf8("x=y+z%20 \xC3\xA8#");
    // The "%20" inside the key must arrive as three characters and the real blank as a blank,
    // which works when the percent sign itself is encoded. The key has no "&", because that
    // character separates the pairs in this text.
    ASSERT_GT(s->Get(QStringLiteral("ACTION=ALIVE&K18=") + key), 0);
    xfQuovane400Response r;
    const QByteArray body = s->GetBody();
    r.DecodeHostResponseBuffer(body.constData(), body.size());
    EXPECT_EQ(r.m_jobKey, key);

    // A complete path cannot name another host.
    EXPECT_TRUE(s->BuildRequestUrl(QStringLiteral("http://elsewhere/x")).startsWith(QStringLiteral("http://127.0.0.1:%1/").arg(sim.port())));
    // No redirect is followed.
    EXPECT_GT(s->Get(QStringLiteral("/quovane400/applet/RV.VER"), QString(), 1), 0);
    EXPECT_EQ(QByteArray(s->GetBody()), QByteArray("[CHECK_VERSION]\nVersione=1\n"));
}

TEST_F(SessionTest, NeverTracesThePasswordOrTheAuthorizationHeader)
{
    startSim();
    // Tracing is switched on before the connection is made, so that connecting is covered too. The
    // two cut connections then force error lines from Post and Get, the texts searched for below.
    xfGetEnvironment()->m_TraceEnabled = 1;
    xfGetEnvironment()->m_TraceTimeStatistics = 1;
    auto s = connect();
    addFault("count=1&cut=1");
    QByteArray body = postBody(QStringLiteral("IDLE"));
    EXPECT_EQ(s->Post(body), 0);
    addFault("count=1&cut=1");
    EXPECT_EQ(s->Get(QStringLiteral("ACTION=IDLE")), 0);
    // Both switches are global and TearDown does not touch them, so they are set back before the
    // ASSERT below can end the test.
    xfGetEnvironment()->m_TraceEnabled = 0;
    xfGetEnvironment()->m_TraceTimeStatistics = 0;
    const QString trace = QString::fromUtf8(qv::test::readFile(xfTraceFilePath(QDateTime::currentDateTime())));
    // This check comes first because the searches for absent text would succeed on an empty trace
    // as well.
    ASSERT_TRUE(trace.contains(QStringLiteral("Post on 127.0.0.1:%1 catch error").arg(sim.port()))) << trace.toStdString();
    EXPECT_TRUE(trace.contains(QStringLiteral("xfQuovane400Session::Get error :")));
    EXPECT_FALSE(trace.contains(kPassword));
    EXPECT_FALSE(trace.contains(QStringLiteral("Authorization")));
    // HTTP Basic authentication sends user and password joined by a colon in Base64, so the
    // encoded form must be absent like the plain one.
    EXPECT_FALSE(trace.contains(QString::fromLatin1(QStringLiteral("%1:%2").arg(kUser, kPassword).toUtf8().toBase64())));
}

// --- answer bodies ------------------------------------------------------------------

TEST_F(SessionTest, HtmlAnswersGiveLengthZeroByPrefixOnly)
{
    startSim();
    auto s = connect();
    // The type carries a charset, so comparing the whole text would miss it. The call gives 0
    // although the status is 200, and the content type stays readable.
    addFault("count=1&type=text/html; charset=ISO-8859-1");
    EXPECT_EQ(s->Get(QStringLiteral("ACTION=IDLE")), 0);
    EXPECT_EQ(s->GetStatus(), 200u);
    EXPECT_EQ(s->GetBodyLength(), 0);
    EXPECT_EQ(s->GetContentType(), QStringLiteral("text/html; charset=ISO-8859-1"));

    // The same type in capitals is not HTML: loaded as a plain answer.
    addFault("count=1&type=TEXT/HTML");
    EXPECT_GT(s->Get(QStringLiteral("ACTION=IDLE")), 0);
    EXPECT_EQ(actionOf(*s), QStringLiteral("PROCEED"));
}

TEST_F(SessionTest, DeflatedAndZippedDocumentsAreDecoded)
{
    startSim();
    auto s = connect();
    // QVSIMPACK tells the simulator how to pack the answer; the session picks the decoding by the
    // content type it receives.
    ASSERT_GT(s->Get(QStringLiteral("ACTION=IDLE&QVSIMPACK=deflated-xml")), 0);
    EXPECT_EQ(s->GetContentType(), QStringLiteral("application/qv-deflated-xml-doc"));
    EXPECT_TRUE(s->GetBody().startsWith("<?xml"));
    EXPECT_EQ(actionOf(*s), QStringLiteral("PROCEED"));
    EXPECT_EQ(s->GetBodyLength(), QFileInfo(s->m_responseFile).size()); // the inflated file replaced the raw one

    // A zipped answer (octet-stream) yields its first entry.
    ASSERT_GT(s->Get(QStringLiteral("ACTION=IDLE&QVSIMPACK=octet-stream")), 0);
    EXPECT_EQ(actionOf(*s), QStringLiteral("PROCEED"));

    // Into a target file.
    const QString folder = qv::test::freshFolder(QStringLiteral("targets"));
    const QString target = folder + QStringLiteral("/answer.xml");
    const int length = s->Get(QStringLiteral("ACTION=IDLE&QVSIMPACK=octet-stream"), target);
    ASSERT_GT(length, 0);
    EXPECT_EQ(QFileInfo(target).size(), length);
    xfQuovane400Response r;
    EXPECT_EQ(r.DecodeHostResponse(target), 1);

    for (const char* packing : {"zipped-object", "deflated-object", "binary-object", "deflated-xml", "xml"}) {
        // Removing the file first makes sure that the decoder reads the result of this round and
        // not one left from the packing before.
        QFile::remove(target);
        EXPECT_GT(s->Get(QStringLiteral("ACTION=IDLE&QVSIMPACK=%1").arg(QLatin1String(packing)), target), 0) << packing;
        xfQuovane400Response decoded;
        EXPECT_EQ(decoded.DecodeHostResponse(target), 1) << packing;
    }
}

TEST_F(SessionTest, ObjectsWithoutTargetStayInTheResponseFile)
{
    startSim();
    auto s = connect();
    ASSERT_GT(s->Get(QStringLiteral("ACTION=IDLE")), 0);
    // The earlier IDLE answer filled the buffer. Without a target the object stays in
    // m_responseFile and the return value is the size of that file, while the buffer is zeroed, so
    // old bytes cannot pass for the object.
    const int raw = s->Get(QStringLiteral("ACTION=ALIVE&JOBNAME=OBJ&QVSIMPACK=binary-object"));
    EXPECT_GT(raw, 0);
    EXPECT_EQ(raw, QFileInfo(s->m_responseFile).size());
    EXPECT_TRUE(qv::test::readFile(s->m_responseFile).contains("OBJ"));
    EXPECT_EQ(QByteArray(s->GetBuffer(), raw), QByteArray(raw, '\0')); // the buffer was not loaded
}

TEST_F(SessionTest, AFailedDecodingLeavesTheOldTargetIntact)
{
    startSim();
    auto s = connect();
    const QString target = qv::test::freshFolder(QStringLiteral("keep")) + QStringLiteral("/object.bin");
    ASSERT_TRUE(qv::test::writeFile(target, "OLD CONTENT"));

    // A plain document typed as deflated does not inflate.
    for (const char* type : {"application/qv-deflated-xml-doc", "application/qv-deflated-object",
                             "application/octet-stream", "application/qv-zipped-object"}) {
        // The fault changes the declared type and leaves the body as plain XML, so the HTTP
        // exchange succeeds with 200 and the unpacking fails.
        addFault(QByteArray("count=1&type=") + type);
        EXPECT_EQ(s->Get(QStringLiteral("ACTION=IDLE"), target), 0) << type;
        EXPECT_EQ(s->GetStatus(), 200u);
        EXPECT_EQ(qv::test::readFile(target), QByteArray("OLD CONTENT")) << type;
    }
    // Without a target, nothing partial reaches the buffer.
    addFault("count=1&type=application/qv-deflated-xml-doc");
    EXPECT_EQ(s->Get(QStringLiteral("ACTION=IDLE")), 0);
    EXPECT_EQ(s->GetBodyLength(), 0);
    EXPECT_TRUE(s->GetBody().isEmpty());

    // A good answer then replaces it.
    EXPECT_GT(s->Get(QStringLiteral("ACTION=IDLE&QVSIMPACK=deflated-object"), target), 0);
    EXPECT_TRUE(qv::test::readFile(target).startsWith("<?xml"));
}

// Answers damaged on the way: a ZIP entry whose checksum does not match, a
// deflated stream cut short. Each road reports the failure, loads nothing
// and leaves the target as it was.
TEST_F(SessionTest, DamagedZippedOrDeflatedAnswersAreFailures)
{
    startSim();
    auto s = connect();
    const QString target = qv::test::freshFolder(QStringLiteral("damaged")) + QStringLiteral("/object.bin");
    ASSERT_TRUE(qv::test::writeFile(target, "OLD CONTENT"));
    for (const char* fault : {"packing=octet-stream&badcrc=1", "packing=zipped-object&badcrc=1",
                              "packing=deflated-xml&truncate=1", "packing=deflated-object&truncate=1"}) {
        SCOPED_TRACE(fault);
        addFault(QByteArray("count=1&") + fault);
        EXPECT_EQ(s->Get(QStringLiteral("ACTION=IDLE"), target), 0);
        EXPECT_EQ(qv::test::readFile(target), QByteArray("OLD CONTENT"));
    }
    // The two document types are repeated without a target, where a failure must leave the buffer
    // empty; objects without a target stay in the response file.
    for (const char* fault : {"packing=octet-stream&badcrc=1", "packing=deflated-xml&truncate=1"}) {
        SCOPED_TRACE(fault);
        addFault(QByteArray("count=1&") + fault);
        EXPECT_EQ(s->Get(QStringLiteral("ACTION=IDLE")), 0);
        EXPECT_EQ(s->GetBodyLength(), 0);
        EXPECT_TRUE(s->GetBody().isEmpty());
    }
    EXPECT_GT(s->Get(QStringLiteral("ACTION=IDLE&QVSIMPACK=octet-stream"), target), 0);
    EXPECT_TRUE(qv::test::readFile(target).startsWith("<?xml"));
}

TEST_F(SessionTest, ALargeDeflatedDocumentGrowsTheBuffer)
{
    startSim();
    auto s = connect();
    // A run of equal letters deflates to a small fraction of its size, so the buffer has to grow
    // by the unpacked length, as the number of received bytes would be far too small. The closing
    // tag checked below shows that the end arrived too.
    const QString big(200000, QLatin1Char('x'));
    addFault("count=1&packing=deflated-xml");
    QByteArray body = postBody(QStringLiteral("ALIVE"), {{QStringLiteral("JOBNAME"), big}});
    ASSERT_GT(s->Post(body), 0);
    EXPECT_EQ(s->GetContentType(), QStringLiteral("application/qv-deflated-xml-doc"));
    EXPECT_GT(s->GetBodyLength(), 200000);
    EXPECT_GE(s->GetBufferSize(), s->GetBodyLength());
    EXPECT_TRUE(s->GetBody().trimmed().endsWith("</QVDOC>"));
}

TEST_F(SessionTest, AShortAnswerAfterALongOneHasOnlyZerosBehindIt)
{
    // The buffer is kept from call to call; what a longer answer left in it
    // must not show behind a shorter one.
    startSim();
    auto s = connect();
    QByteArray body = postBody(QStringLiteral("ALIVE"), {{QStringLiteral("JOBNAME"), QString(6000, QLatin1Char('x'))}});
    ASSERT_GT(s->Post(body), 6000);
    const int longLength = s->GetBodyLength();
    const int shortLength = s->Get(QStringLiteral("ACTION=IDLE"));
    ASSERT_GT(shortLength, 0);
    // These two checks keep the comparison inside the buffer: it reads from shortLength up to
    // longLength.
    ASSERT_LT(shortLength, longLength);
    ASSERT_GE(s->GetBufferSize(), longLength);
    EXPECT_EQ(QByteArray(s->GetBuffer() + shortLength, longLength - shortLength),
              QByteArray(longLength - shortLength, '\0'));
    EXPECT_EQ(actionOf(*s), QStringLiteral("PROCEED"));
}

// --- character sets -----------------------------------------------------------------

TEST_F(SessionTest, APostInIsoEbcdicModeReachesTheGatewayDecoded)
{
    // A user whose password needs the Latin-1 letters.
    const QString password = QString::fromUtf8("p\xC3\xA0ss\xC2\xB0\xC2\xA7\xC3\xA9");
    QFile users(data + QStringLiteral("/users"));
    ASSERT_TRUE(users.open(QIODevice::Append));
    // The line is the user name and the SHA-256 of the UTF-8 password in hex. The simulator can
    // match it when the accented letters survive the way through Latin-1 and EBCDIC and come out
    // as the same UTF-8 bytes.
    users.write("ACCENT:" + QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256).toHex() + "\n");
    users.close();
    startSim();

    xfSetXmlUtf8Mode(0);
    auto s = std::make_unique<xfQuovane400Session>();
    s->SetURL(sim.displayUrl());
    s->m_user = QStringLiteral("ACCENT");
    s->m_password = password;
    ASSERT_TRUE(s->Connect(0));

    xfQuovane400Request request;
    QByteArray buffer;
    int length = 0;
    ASSERT_GT(request.EncodeAuthorizationRequest(buffer, length, QStringLiteral("USRAUTH"), QStringLiteral("ACCENT"),
                                                 password, QStringLiteral("1700000000"), 0),
              0);
    ASSERT_TRUE(buffer.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"));
    // A copy is needed for the comparison, since Post translates the caller's buffer. After the
    // call the buffer holds EBCDIC, so the test encodes a new request for the wrong password
    // instead of changing this one.
    const QByteArray latin = buffer.left(length);
    ASSERT_GT(s->Post(buffer.data(), length), 0);
    EXPECT_NE(buffer.left(length), latin); // translated in place
    // These bytes are "<?xm" in EBCDIC, the start of the XML declaration checked above in Latin-1.
    EXPECT_TRUE(buffer.startsWith("\x4C\x6F\xA7\x94"));
    EXPECT_EQ(actionOf(*s), QStringLiteral("PROCEED"));

    // ALIVE echoes what the gateway decoded.
    const QString job = QString::fromUtf8("CITT\xC3\x80 \xC3\xA8\xC2\xB0\xC2\xA7 A&B <x>");
    QByteArray body = postBody(QStringLiteral("ALIVE"), {{QStringLiteral("JOBNAME"), job}});
    ASSERT_GT(s->Post(body), 0);
    xfQuovane400Response r;
    const QByteArray answer = s->GetBody();
    r.DecodeHostResponseBuffer(answer.constData(), answer.size());
    EXPECT_EQ(r.m_jobName, job);

    // A wrong password inside the document is refused by the gateway.
    request.EncodeAuthorizationRequest(buffer, length, QStringLiteral("USRAUTH"), QStringLiteral("ACCENT"),
                                       QStringLiteral("pass"), QStringLiteral("1700000000"), 0);
    // The session still has the right credentials, so the HTTP exchange succeeds and returns a
    // length; the refusal is in the document, as the action PROGRAMERROR and not as a 401.
    ASSERT_GT(s->Post(buffer.data(), length), 0);
    EXPECT_EQ(actionOf(*s), QStringLiteral("PROGRAMERROR"));
}

// --- HTTPS -------------------------------------------------------------------------

TEST_F(SessionTest, HttpsTrustsThePinnedCaAndTakesTheUntrustedRoadWithoutIt)
{
    const QString caDir = qv::test::freshFolder(QStringLiteral("ca"));
    QProcess make;
    // The simulator writes the files itself: ca.pem is the authority to pin, server.pem and
    // server.key go to the server side started next.
    make.start(simulatorPath(), {QStringLiteral("--make-test-ca"), caDir});
    ASSERT_TRUE(make.waitForFinished(30000));
    ASSERT_EQ(make.exitCode(), 0);
    startSim({QStringLiteral("--tls-cert"), caDir + QStringLiteral("/server.pem"), QStringLiteral("--tls-key"),
              caDir + QStringLiteral("/server.key")});

    // No pin: the certificate is not trusted.
    auto s = connect(true);
    EXPECT_EQ(s->IsSSL(), 1);
    EXPECT_TRUE(s->GetTrustedCaFile().isEmpty());
    EXPECT_EQ(s->Get(QStringLiteral("ACTION=IDLE")), 0);
    // The failed handshake leaves two marks: status 599, as for a lost connection, and the
    // certificate flag that tells the two cases apart.
    EXPECT_TRUE(s->IsCertificateNotTrusted());
    EXPECT_EQ(s->GetStatus(), 599u);

    // A POST asks the certificate step once; when it pins the CA, the POST
    // is sent again and succeeds.
    int asked = 0;
    const QString pin = xfPinnedCaPath(QStringLiteral("127.0.0.1"), sim.port());
    // The step gets the session and returns whether the trust was set up; true makes the POST go
    // out once more. asked, pin and caDir are held by reference, so they must outlive the calls.
    xfSetHostCertificateInstaller([&](xfQuovane400Session& session) {
        ++asked;
        EXPECT_TRUE(session.IsCertificateNotTrusted());
        QDir().mkpath(QFileInfo(pin).path());
        return QFile::copy(caDir + QStringLiteral("/ca.pem"), pin);
    });
    QByteArray body = postBody(QStringLiteral("IDLE"));
    EXPECT_GT(s->Post(body), 0);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(actionOf(*s), QStringLiteral("PROCEED"));
    EXPECT_EQ(s->GetTrustedCaFile(), pin);
    EXPECT_GT(s->Get(QStringLiteral("ACTION=IDLE")), 0);

    // The pin belongs to its host and port only.
    EXPECT_TRUE(xfPinnedCaFile(QStringLiteral("localhost"), sim.port()).isEmpty());
    EXPECT_TRUE(xfPinnedCaFile(QStringLiteral("127.0.0.1"), sim.port() + 1).isEmpty());

    // A pin that others may write is not trusted.
    QFile::setPermissions(pin, QFile::permissions(pin) | QFile::WriteOther);
    EXPECT_TRUE(xfPinnedCaFile(QStringLiteral("127.0.0.1"), sim.port()).isEmpty());
    QFile::remove(pin);

    // A certificate step that reports success without fixing the trust
    // does not make the POST loop.
    asked = 0;
    xfSetHostCertificateInstaller([&](xfQuovane400Session&) { ++asked; return true; });
    auto again = connect(true);
    // One POST asks the step once. The resend fails on the same certificate, and the call then
    // returns 0 instead of asking again.
    EXPECT_EQ(again->Post(body), 0);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(again->IsCertificateNotTrusted());
}

TEST_F(SessionTest, SetUrlSwitchesToHttpsButNeverBack)
{
    xfQuovane400Session s;
    EXPECT_EQ(s.IsSSL(), 0);
    s.SetURL(QStringLiteral("https://gw.example:4443/quovane400p/qsxhtml09.pgm"));
    EXPECT_EQ(s.IsSSL(), 1);
    EXPECT_EQ(s.m_server, QStringLiteral("gw.example"));
    EXPECT_EQ(s.m_port, 4443);
    EXPECT_EQ(s.m_objectPath, QStringLiteral("/quovane400p/qsxhtml09.pgm"));
    // The new port is taken over, but the http scheme does not switch encryption off: the port
    // becomes 4400 and the request address still starts with https.
    s.SetURL(QStringLiteral("http://gw.example:4400/quovane400p/qsxhtml09.pgm"));
    EXPECT_EQ(s.IsSSL(), 1);
    EXPECT_TRUE(s.BuildRequestUrl(s.m_objectPath).startsWith(QStringLiteral("https://gw.example:4400/")));
    EXPECT_EQ(xfQuovane400Session::StatusText(30), QStringLiteral("   Internet status sending request "));
    EXPECT_TRUE(xfQuovane400Session::StatusText(999).isEmpty());
}

TEST_F(SessionTest, AnArchiveFromTheAppletFolderYieldsItsFirstEntryOnly)
{
    // Two entries, "a/b.txt" first; the applet folder serves ".zip" files
    // as application/octet-stream.
    ASSERT_TRUE(QFile::copy(qv::test::fixturePath(QStringLiteral("compress/plain.zip")),
                            data + QStringLiteral("/applet/two.zip")));
    startSim();
    auto s = connect();
    const int length = s->Get(QStringLiteral("/quovane400/applet/two.zip"), QString(), 1);
    ASSERT_GT(length, 0);
    EXPECT_EQ(s->GetContentType(), QStringLiteral("application/octet-stream"));
    EXPECT_EQ(s->GetBody(), QByteArray("hello\n"));
    const QString target = qv::test::freshFolder(QStringLiteral("zip")) + QStringLiteral("/first.txt");
    // 6 is the length of "hello" and its newline, so the call returns the size of the unpacked
    // entry and not of the archive.
    EXPECT_EQ(s->Get(QStringLiteral("/quovane400/applet/two.zip"), target, 1), 6);
    EXPECT_EQ(qv::test::readFile(target), QByteArray("hello\n"));
}
