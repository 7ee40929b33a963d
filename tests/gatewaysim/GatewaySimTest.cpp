// The gateway simulator as a real process over real HTTP(S) on loopback.
#include "common/SimHarness.h"

#include "common/TestSupport.h"
#include "foundation/xfProcessUtils.h"
#include "host/xfHostCodePage.h"
#include "host/xfQuovane400Session.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <curl/curl.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace simtest;

namespace {

// Drives the simulator through its command line, its HTTP answers, its fault hook under /__sim and
// its request log. The GatewaySim fixture prepares a fresh data folder and log path but leaves the
// start to the test, which may first change the data or add options. Requests are built by get and
// post, or by hand where other credentials are needed, and answers are read with parseAnswer.
// Faults queued through addFault wait in the simulator and shape later matching requests until
// their count is used up, so the order of requests within a test matters.
const QString kUser = QStringLiteral("TESTER");
const QString kPassword = QStringLiteral("Pa55-w0rd!");

// Fills in the tester's credentials; a test that needs another user overwrites them in the
// returned request. Requests to the /__sim addresses are built without this helper because they
// need no sign-on.
HttpRequest get(const QString& url)
{
    HttpRequest r;
    r.url = url;
    r.user = kUser;
    r.password = kPassword;
    return r;
}

HttpRequest post(const QString& url, const QByteArray& body)
{
    HttpRequest r = get(url);
    r.method = "POST";
    r.body = body;
    return r;
}

// The client's fixed POST table: what the client sends in ISO-8859-1 mode.
QByteArray latin1ToPostedEbcdic(const QByteArray& latin1)
{
    // The output gets its full length first, since the translation writes one byte for each input
    // byte straight into the buffer.
    QByteArray out(latin1.size(), '\0');
    xfAsciiToEbcdic(int(latin1.size()), reinterpret_cast<const unsigned char*>(latin1.constData()),
                    reinterpret_cast<unsigned char*>(out.data()));
    return out;
}

// Nothing is converted or escaped here: the encoding only fills the XML declaration. Callers must
// pass bytes that match it and write an ampersand in a value as its entity.
QByteArray requestDocument(const QByteArray& encoding, const QList<QPair<QByteArray, QByteArray>>& head)
{
    QByteArray x = "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\n<QVDOC>\n  <QVHEAD>\n";
    for (const auto& p : head)
        x += "    <" + p.first + ">" + p.second + "</" + p.first + ">\n";
    x += "  </QVHEAD>\n</QVDOC>\n";
    return x;
}

class GatewaySim : public ::testing::Test {
protected:
    // Only prepares paths. Starting the process here would leave no room for extra options or for
    // changes to the data folder, such as the link the applet test places before the start.
    void SetUp() override
    {
        data = makeDataFolder();
        logFile = qv::test::freshFolder(QStringLiteral("simlog")) + QStringLiteral("/requests.log");
    }
    // Returns void because ASSERT_TRUE leaves the function with a plain return. The extra
    // arguments follow the fixed --data and --log pairs.
    void startSim(QStringList extra = {})
    {
        QString error;
        ASSERT_TRUE(sim.start(QStringList{QStringLiteral("--data"), data, QStringLiteral("--log"), logFile} + extra, &error))
            << error.toStdString();
    }
    // Reads the whole file again on each call, so the result covers the requests logged up to that
    // moment. The newline at the end of the log yields an empty piece, which is skipped. A line
    // that is not JSON becomes an empty object: it still counts in size checks, and its values
    // read as empty.
    QList<QJsonObject> logLines() const
    {
        QList<QJsonObject> lines;
        for (const QByteArray& l : qv::test::readFile(logFile).split('\n'))
            if (!l.isEmpty())
                lines.append(QJsonDocument::fromJson(l).object());
        return lines;
    }
    // Settings are key=value pairs joined by an ampersand, while the --fault option separates them
    // with commas. The result is returned so that a test can tell an accepted setting (200) from a
    // refused one (400).
    HttpResult addFault(const QByteArray& setting)
    {
        HttpRequest r;
        r.url = sim.base() + QStringLiteral("/__sim/fault");
        r.method = "POST";
        r.body = setting;
        return http(r);
    }

    QString data;
    QString logFile;
    // Declared last, so it is destroyed before the paths it was started with.
    SimProcess sim;
};

} // namespace

TEST_F(GatewaySim, PrintsItsPortFirstAndAnswersOnIt)
{
    startSim();
    EXPECT_GT(sim.port(), 0);
    HttpRequest r;
    r.url = sim.base() + QStringLiteral("/__sim/health");
    const HttpResult h = http(r);
    EXPECT_EQ(h.status, 200);
    // The health answer names the port the simulator believes it listens on, so a match shows that
    // the answer comes from this process.
    EXPECT_EQ(QJsonDocument::fromJson(h.body).object().value(QStringLiteral("port")).toInt(), sim.port());
}

TEST_F(GatewaySim, BindsLoopbackAddressOnly)
{
    startSim();
    // Another loopback address and every non-loopback IPv4 address of the
    // machine must refuse the connection.
    QStringList others{QStringLiteral("127.0.0.2")};
    // If the interface list cannot be read, the test still covers 127.0.0.2.
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) == 0) {
        for (ifaddrs* i = list; i; i = i->ifa_next) {
            // An interface without an address has a null pointer here, so that test must come
            // before the family is read.
            if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET)
                continue;
            char buf[INET_ADDRSTRLEN];
            inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr, buf, sizeof buf);
            if (QString::fromLatin1(buf) != QLatin1String("127.0.0.1"))
                others << QString::fromLatin1(buf);
        }
        // getifaddrs allocates the list, and the caller has to free it. The addresses were copied
        // into strings, so nothing points into it afterwards.
        freeifaddrs(list);
    }
    for (const QString& addr : others) {
        const HttpResult r = http(get(QStringLiteral("http://%1:%2/quovane400p/qsxhtml09.pgm?ACTION=IDLE").arg(addr).arg(sim.port())));
        // The connection itself must fail. An HTTP error status would mean that something had
        // accepted it on that address.
        EXPECT_EQ(r.curlCode, CURLE_COULDNT_CONNECT) << addr.toStdString();
    }
    // Shows that the simulator was still running, so the refusals above were not due to a process
    // that had ended.
    EXPECT_EQ(http(get(sim.displayUrl(QStringLiteral("ACTION=IDLE")))).status, 200);
}

TEST_F(GatewaySim, BasicAuthAcceptsKnownUsersAndRefusesOthers)
{
    startSim();
    struct Case { const char* user; const char* password; long status; };
    const Case cases[] = {
        {"", "", 401},                 // no credentials
        {"TESTER", "wrong", 401},      // wrong password
        {"TESTER", "pa55-w0rd!", 401}, // passwords are case-sensitive
        {"NOBODY", "x", 401},          // unknown user
        {"QVOFF", "off", 401},         // disabled profile
        {"TESTER", "Pa55-w0rd!", 200},
        {"tester", "Pa55-w0rd!", 200}, // user names are not
    };
    // The address stays the same for all cases, so only the credentials can change the status. A
    // disabled profile gets the same 401 as an unknown user or a wrong password.
    for (const Case& c : cases) {
        HttpRequest r = get(sim.displayUrl(QStringLiteral("ACTION=IDLE")));
        r.user = QString::fromLatin1(c.user);
        r.password = QString::fromLatin1(c.password);
        const HttpResult res = http(r);
        EXPECT_EQ(res.status, c.status) << c.user << "/" << c.password;
        // A refusal must carry the Basic challenge and an HTML body, not the gateway's XML
        // document type.
        if (c.status == 401) {
            EXPECT_TRUE(res.wwwAuthenticate.startsWith("Basic")) << c.user;
            EXPECT_TRUE(res.contentType.startsWith("text/html"));
        }
    }
}

TEST_F(GatewaySim, AnswersEachQueryAction)
{
    startSim();
    {
        const HttpResult r = http(get(sim.displayUrl(QStringLiteral("ACTION=IDLE"))));
        ASSERT_EQ(r.status, 200);
        EXPECT_EQ(r.contentType, "application/qv-xml-doc");
        const Answer a = parseAnswer(r.body);
        ASSERT_TRUE(a.ok);
        EXPECT_EQ(a.action(), QStringLiteral("PROCEED"));
        EXPECT_EQ(a.head.value(QStringLiteral("SVRSYSNAME")), QStringLiteral("TESTSYS"));
        EXPECT_EQ(a.head.value(QStringLiteral("SVRUSER")), kUser);
    }
    {
        // Values are decoded as a CGI decodes its query: %XX and '+'.
        const HttpResult r = http(get(sim.displayUrl(
            QStringLiteral("ACTION=ALIVE&JOBNAME=QPADEV%2B01+X&K18=K%26Y&KPGM18=%C3%A0"))));
        const Answer a = parseAnswer(r.body);
        // The query is split into pairs before the values are decoded: %26 in K18 gives K&Y and
        // does not start a new pair. In JOBNAME, %2B stays a plus sign while the bare plus becomes
        // a space, so QPADEV%2B01+X reads QPADEV+01 X.
        EXPECT_EQ(a.action(), QStringLiteral("PROCEED"));
        EXPECT_EQ(a.head.value(QStringLiteral("JOBNAME")), QStringLiteral("QPADEV+01 X"));
        EXPECT_EQ(a.head.value(QStringLiteral("K18")), QStringLiteral("K&Y"));
        EXPECT_EQ(a.head.value(QStringLiteral("KPGM18")), QString::fromUtf8("\xC3\xA0"));
    }
    {
        const Answer a = parseAnswer(http(get(sim.displayUrl(QStringLiteral("ACTION=QUIT&K18=1&KPGM18=2&JOBNAME=J")))).body);
        EXPECT_EQ(a.action(), QStringLiteral("QUIT"));
        EXPECT_EQ(a.head.value(QStringLiteral("JOBNAME")), QStringLiteral("J"));
    }
    {
        // The environment answer mixes the simulator's own values with facts about this request,
        // so the test sends a known User-Agent and expects it back in HTTP_USER_AGENT.
        HttpRequest req = get(sim.displayUrl(QStringLiteral("ACTION=GETSRVENV")));
        req.headers << "User-Agent: QUOVANE400 5.00";
        const Answer a = parseAnswer(http(req).body);
        EXPECT_EQ(a.action(), QStringLiteral("PROCEED"));
        EXPECT_EQ(a.head.value(QStringLiteral("QUOVANE_VERSION")), QStringLiteral("5.0.0.7"));
        EXPECT_EQ(a.head.value(QStringLiteral("QUOVANE_LIBRARY")), QStringLiteral("QUOVANE400"));
        EXPECT_EQ(a.head.value(QStringLiteral("QUOVANE_CGI_BUILD")), QStringLiteral("5.0.0.7"));
        EXPECT_EQ(a.head.value(QStringLiteral("CGI_EBCDIC_CCSID")), QStringLiteral("280"));
        EXPECT_EQ(a.head.value(QStringLiteral("REMOTE_USER")), kUser);
        EXPECT_EQ(a.head.value(QStringLiteral("REMOTE_ADDR")), QStringLiteral("127.0.0.1"));
        EXPECT_EQ(a.head.value(QStringLiteral("SERVER_PORT")), QString::number(sim.port()));
        EXPECT_EQ(a.head.value(QStringLiteral("HTTP_USER_AGENT")), QStringLiteral("QUOVANE400 5.00"));
        EXPECT_EQ(a.head.value(QStringLiteral("AUTH_TYPE")), QStringLiteral("Basic"));
    }
    {
        // Unknown action: a program error with a host message.
        const Answer a = parseAnswer(http(get(sim.displayUrl(QStringLiteral("ACTION=NOSUCH")))).body);
        EXPECT_EQ(a.action(), QStringLiteral("PROGRAMERROR"));
        EXPECT_FALSE(a.head.value(QStringLiteral("EXCEPTION_ID")).isEmpty());
        // Fatal, because the next line reads the first message.
        ASSERT_EQ(a.messages.size(), 1);
        EXPECT_TRUE(a.messages[0].text.contains(QStringLiteral("NOSUCH")));
    }
}

TEST_F(GatewaySim, DecodesPostedDocumentsInUtf8AndInEbcdic)
{
    startSim();
    // The same job name appears three times in this test: here as the expected text, then as UTF-8
    // bytes and as Latin-1 bytes. The accented A is C3 80 in the first form and C0 in the second,
    // and both posts must give this text. The space after A7 also ends the hex escape, which would
    // otherwise take the following A as another digit.
    const QString job = QString::fromUtf8("CITT\xC3\x80 \xC3\xA8\xC2\xB0\xC2\xA7 A&B");

    // UTF-8 mode: the body as the XML library wrote it.
    const QByteArray utf8Doc = requestDocument("UTF-8", {{"ACTION", "ALIVE"}, {"JOBNAME", "CITT\xC3\x80 \xC3\xA8\xC2\xB0\xC2\xA7 A&amp;B"}});
    Answer a = parseAnswer(http(post(sim.displayUrl(), utf8Doc)).body);
    EXPECT_EQ(a.action(), QStringLiteral("PROCEED"));
    EXPECT_EQ(a.head.value(QStringLiteral("JOBNAME")), job);

    // ISO-8859-1 mode: the document is written in Latin-1 and the whole body
    // translated to EBCDIC with the client's fixed table before it is sent.
    const QByteArray latinDoc = requestDocument("ISO-8859-1", {{"ACTION", "ALIVE"}, {"JOBNAME", "CITT\xC0 \xE8\xB0\xA7 A&amp;B"}, {"K18", "\xE0"}});
    // The tags and the XML declaration are translated along with the values. The declaration still
    // names ISO-8859-1 but cannot be read until the body has been translated back.
    const QByteArray ebcdic = latin1ToPostedEbcdic(latinDoc);
    // Guards the test's own input: without a body that is really EBCDIC, the checks below would
    // prove nothing about decoding it.
    ASSERT_TRUE(ebcdic.startsWith("\x4C\x6F\xA7\x94")); // "<?xm"
    // A zero byte follows the document, and the simulator must still decode the document before
    // it.
    const HttpResult r = http(post(sim.displayUrl(), ebcdic + QByteArray(1, '\0')));
    ASSERT_EQ(r.status, 200);
    a = parseAnswer(r.body);
    EXPECT_EQ(a.action(), QStringLiteral("PROCEED"));
    EXPECT_EQ(a.head.value(QStringLiteral("JOBNAME")), job);
    EXPECT_EQ(a.head.value(QStringLiteral("K18")), QString::fromUtf8("\xC3\xA0"));

    // A body that is no request document is a program error, not a crash.
    a = parseAnswer(http(post(sim.displayUrl(), "<QVDOC><NOHEAD/></QVDOC>")).body);
    EXPECT_EQ(a.action(), QStringLiteral("PROGRAMERROR"));
    // The case above is well-formed XML without a head, while this one is not XML at all.
    a = parseAnswer(http(post(sim.displayUrl(), "garbage")).body);
    EXPECT_EQ(a.action(), QStringLiteral("PROGRAMERROR"));

    const QList<QJsonObject> lines = logLines();
    ASSERT_GE(lines.size(), 2);
    // The log keeps the order of the requests, so the first two lines are the UTF-8 and the EBCDIC
    // post. Their action can only come from the decoded body, as no ACTION was given in the
    // address.
    EXPECT_EQ(lines[0].value(QStringLiteral("action")).toString(), QStringLiteral("ALIVE"));
    EXPECT_EQ(lines[1].value(QStringLiteral("action")).toString(), QStringLiteral("ALIVE"));
    EXPECT_EQ(lines[1].value(QStringLiteral("method")).toString(), QStringLiteral("POST"));
}

TEST_F(GatewaySim, AnswersInEveryContentTypeOnDemand)
{
    startSim();
    struct Case { const char* packing; const char* type; int decode; }; // 0 plain, 1 zlib, 2 zip, 3 html
    const Case cases[] = {
        {"xml", "application/qv-xml-doc", 0},
        {"deflated-xml", "application/qv-deflated-xml-doc", 1},
        {"octet-stream", "application/octet-stream", 2},
        {"binary-object", "application/qv-binary-object", 0},
        {"zipped-object", "application/qv-zipped-object", 2},
        {"deflated-object", "application/qv-deflated-object", 1},
        {"html", "text/html", 3},
    };
    for (const Case& c : cases) {
        // Each packing is asked for in both ways: first by the QVSIMPACK query value, then by a
        // fault that applies to a posted document.
        for (int viaFault = 0; viaFault < 2; ++viaFault) {
            HttpResult r;
            if (viaFault) {
                // With a count of 1 the fault is used up by the post that follows, so the next
                // case starts without one.
                ASSERT_EQ(addFault("count=1&packing=" + QByteArray(c.packing)).status, 200);
                // POSTed document: the fault hook chooses the packing.
                r = http(post(sim.displayUrl(), requestDocument("UTF-8", {{"ACTION", "IDLE"}})));
            } else {
                r = http(get(sim.displayUrl(QStringLiteral("ACTION=IDLE&QVSIMPACK=") + QLatin1String(c.packing))));
            }
            ASSERT_EQ(r.status, 200) << c.packing;
            EXPECT_EQ(r.contentType, QByteArray(c.type)) << c.packing << viaFault;
            QByteArray doc = r.body;
            if (c.decode == 1)
                doc = inflateZlib(r.body);
            else if (c.decode == 2)
                doc = firstZipEntry(r.body);
            // The HTML answer holds no gateway document, so there is no action to read from it.
            if (c.decode == 3) {
                EXPECT_TRUE(r.body.contains("<html")) << c.packing;
                continue;
            }
            EXPECT_EQ(parseAnswer(doc).action(), QStringLiteral("PROCEED")) << c.packing << viaFault;
        }
    }
}

TEST_F(GatewaySim, FaultStatusForTheNextRequestsThenNormal)
{
    // This fault is bound to the action QUIT, so the IDLE requests below pass it by without using
    // up its count.
    startSim({QStringLiteral("--fault"), QStringLiteral("count=1,status=500,action=QUIT")});
    ASSERT_EQ(addFault("count=2&status=503").status, 200);
    const QString idle = sim.displayUrl(QStringLiteral("ACTION=IDLE"));
    // The count of 2 covers this request and the next; the third is answered normally.
    EXPECT_EQ(http(get(idle)).status, 503);
    EXPECT_EQ(http(get(idle)).status, 503);
    EXPECT_EQ(http(get(idle)).status, 200);
    // The command-line fault waits for its action.
    EXPECT_EQ(http(get(sim.displayUrl(QStringLiteral("ACTION=QUIT")))).status, 500);
    // The single use of the command-line fault is gone, so the same request now succeeds.
    EXPECT_EQ(http(get(sim.displayUrl(QStringLiteral("ACTION=QUIT")))).status, 200);

    // A forced 401 after a good answer (the client's re-logon case) carries
    // the challenge; a forced content type changes only the header.
    ASSERT_EQ(addFault("status=401").status, 200);
    const HttpResult r401 = http(get(idle));
    EXPECT_EQ(r401.status, 401);
    EXPECT_TRUE(r401.wwwAuthenticate.startsWith("Basic"));
    ASSERT_EQ(addFault("type=text/plain").status, 200);
    const HttpResult typed = http(get(idle));
    EXPECT_EQ(typed.contentType, "text/plain");
    EXPECT_EQ(parseAnswer(typed.body).action(), QStringLiteral("PROCEED"));

    // Bad settings are refused; a listing and a clear work.
    EXPECT_EQ(addFault("count=1").status, 400);
    // A status has to be a number. The setting above is refused because a count alone names no
    // effect.
    EXPECT_EQ(addFault("status=abc").status, 400);
    // Five uses are queued and none is spent before the DELETE. If clearing did nothing, the IDLE
    // request after it would get 502.
    ASSERT_EQ(addFault("count=5&status=502").status, 200);
    HttpRequest clear;
    clear.url = sim.base() + QStringLiteral("/__sim/fault");
    clear.method = "DELETE";
    EXPECT_EQ(http(clear).status, 200);
    EXPECT_EQ(http(get(idle)).status, 200);
}

TEST_F(GatewaySim, FaultCutsTheConnectionAndDelays)
{
    startSim();
    ASSERT_EQ(addFault("cut=1").status, 200);
    const HttpResult cut = http(get(sim.displayUrl(QStringLiteral("ACTION=IDLE"))));
    // The connection closes without any HTTP answer, so curl reports an error and the status stays
    // 0.
    EXPECT_NE(cut.curlCode, CURLE_OK);
    EXPECT_EQ(cut.status, 0);
    // A fault given without a count applies to one request only.
    EXPECT_EQ(http(get(sim.displayUrl(QStringLiteral("ACTION=IDLE")))).status, 200);

    ASSERT_EQ(addFault("delay=300").status, 200);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(http(get(sim.displayUrl(QStringLiteral("ACTION=IDLE")))).status, 200);
    // The bound lies 50 ms under the requested 300 so that small timing differences do not fail
    // the test.
    EXPECT_GE(t.elapsed(), 250);

    const QList<QJsonObject> lines = logLines();
    // Three display requests were sent and two faults were posted; the posts to /__sim/fault leave
    // no line in the log.
    ASSERT_EQ(lines.size(), 3);
    // A cut request is still logged, with status 0 because no answer went out.
    EXPECT_TRUE(lines[0].value(QStringLiteral("cut")).toBool());
    EXPECT_EQ(lines[0].value(QStringLiteral("status")).toInt(), 0);
}

TEST_F(GatewaySim, RequestLogHasOneLinePerRequestAndNoSecrets)
{
    startSim();
    const QByteArray oldPw = "Pa55-w0rd!";
    const QByteArray newPw = "N3w-Secr3t#";
    http(get(sim.displayUrl(QStringLiteral("ACTION=IDLE"))));
    // A refused sign-on is part of the test: its password must stay out of the log just like a
    // valid one.
    HttpRequest bad = get(sim.displayUrl(QStringLiteral("ACTION=ALIVE")));
    bad.password = QStringLiteral("Wr0ng-Guess");
    http(bad);
    // Password change through the user-profile program under the system user.
    HttpRequest change;
    change.url = sim.base() + QStringLiteral("/quovane400p/qvsupgm.pgm");
    change.method = "POST";
    change.user = QStringLiteral("VGOJORDI");
    change.password = QStringLiteral("system");
    // P1 names the user whose password changes, P2 carries the current password and P3 the new
    // one. The system user only signs the request.
    change.body = requestDocument("UTF-8", {{"ACTION", "2"}, {"P1", "TESTER"}, {"P2", oldPw}, {"P3", newPw}});
    const Answer changed = parseAnswer(http(change).body);
    EXPECT_EQ(changed.action(), QStringLiteral("PROCEED"));
    HttpRequest withNew = get(sim.displayUrl(QStringLiteral("ACTION=QUIT")));
    withNew.password = QString::fromLatin1(newPw);
    // The new password works at once, without a restart of the simulator.
    EXPECT_EQ(http(withNew).status, 200);
    EXPECT_EQ(http(get(sim.displayUrl(QStringLiteral("ACTION=IDLE")))).status, 401); // old one is gone

    // The secrets are searched for in the raw bytes, not in the parsed lines, so one would be
    // found under an unexpected key or in a line that does not parse.
    const QByteArray raw = qv::test::readFile(logFile);
    const QList<QJsonObject> lines = logLines();
    ASSERT_EQ(lines.size(), 5);
    // Five requests in the order sent. The second was refused with 401 but still shows its action,
    // and the user-profile program logs its numeric action as it came.
    const char* actions[] = {"IDLE", "ALIVE", "2", "QUIT", "IDLE"};
    const int statuses[] = {200, 401, 200, 200, 401};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(lines[i].value(QStringLiteral("action")).toString(), QLatin1String(actions[i]));
        EXPECT_EQ(lines[i].value(QStringLiteral("status")).toInt(), statuses[i]);
        EXPECT_FALSE(lines[i].value(QStringLiteral("method")).toString().isEmpty());
        EXPECT_TRUE(lines[i].value(QStringLiteral("path")).toString().startsWith(QLatin1String("/quovane400p/")));
    }
    EXPECT_EQ(lines[0].value(QStringLiteral("user")).toString(), kUser);
    EXPECT_EQ(lines[2].value(QStringLiteral("user")).toString(), QStringLiteral("VGOJORDI"));
    // The Base64 forms are listed as well: Basic authentication sends user and password joined by
    // a colon in that form, so a logged header would not contain the plain password.
    for (const QByteArray& secret : {oldPw, newPw, QByteArray("Wr0ng-Guess"), QByteArray("system"),
                                     QByteArray("TESTER:" + oldPw).toBase64(), QByteArray("VGOJORDI:system").toBase64(),
                                     QByteArray("Authorization"), QByteArray("Basic")})
        EXPECT_FALSE(raw.contains(secret)) << secret.constData();
}

TEST_F(GatewaySim, UserProfileProgramAnswersPerUser)
{
    startSim();
    // Signs on as the system user and asks for the profile of the user named in U, so the
    // signed-on user and the subject of the answer differ.
    auto profile = [&](const QString& user) {
        HttpRequest r;
        r.url = sim.base() + QStringLiteral("/quovane400p/qvsupgm.pgm?ACTION=1&U=") + user;
        r.user = QStringLiteral("VGOJORDI");
        r.password = QStringLiteral("system");
        return parseAnswer(http(r).body);
    };
    // Asked for in lower case; the record below comes back with the name in upper case.
    Answer a = profile(QStringLiteral("tester"));
    EXPECT_EQ(a.action(), QStringLiteral("PROCEED"));
    // The data folder is made before the simulator starts, so the port in the record has to be
    // filled in by the running process.
    EXPECT_TRUE(a.userData.contains("<XODHTP>" + QByteArray::number(sim.port()) + "</XODHTP>"));
    EXPECT_TRUE(a.userData.contains("<XODSSL>N</XODSSL>"));
    EXPECT_TRUE(a.userData.contains("<XODUSR>TESTER</XODUSR>"));
    // The expiry value is present only for a user it applies to: it is missing for TESTER and
    // reads 3 for QVEXPIRE.
    EXPECT_FALSE(a.head.contains(QStringLiteral("PWDEXPDAYS")));
    EXPECT_EQ(profile(QStringLiteral("QVEXPIRE")).head.value(QStringLiteral("PWDEXPDAYS")), QStringLiteral("3"));
    EXPECT_EQ(profile(QStringLiteral("NOBODY")).action(), QStringLiteral("ENOENT"));
    EXPECT_EQ(profile(QStringLiteral("QVOFF")).action(), QStringLiteral("EDISUSR"));
    // Without a profile record the program answers ENOREC.
    QFile::remove(data + QStringLiteral("/profiles/DEFAULT.xml"));
    // The same user was answered with PROCEED before the file was removed, so the record is looked
    // up for each request and not kept from an earlier one.
    EXPECT_EQ(profile(QStringLiteral("TESTER")).action(), QStringLiteral("ENOREC"));
}

TEST_F(GatewaySim, AppletFolderServesItsFilesOnly)
{
    // The link's own name lies inside the applet folder while its target lies outside it. A check
    // of the requested name alone would let it through.
    ASSERT_TRUE(QFile::link(data + QStringLiteral("/outside.txt"), data + QStringLiteral("/applet/link.txt")));
    startSim();
    HttpRequest r;
    r.url = sim.base() + QStringLiteral("/quovane400/applet/RV.VER");
    HttpResult res = http(r);
    EXPECT_EQ(res.status, 200);
    EXPECT_EQ(res.body, "[CHECK_VERSION]\nVersione=1\n");
    // One level of subfolder is allowed, and its RV.VER is a different file from the one above:
    // version 2 instead of 1.
    r.url = sim.base() + QStringLiteral("/quovane400/applet/QUOV4R0450/RV.VER");
    EXPECT_EQ(http(r).body, "[CHECK_VERSION]\nVersione=2\n");
    // Covers plain and percent-encoded steps upwards, the link, a path that leaves a subfolder and
    // returns to an existing file, too many levels, a missing file, an empty name, a hidden name
    // and a folder name that starts with a digit. All must look the same from outside: 404.
    for (const char* bad : {"../outside.txt", "%2e%2e/outside.txt", "..%2Foutside.txt", "link.txt",
                            "QUOV4R0450/../RV.VER", "a/b/c", "missing.txt", "", ".hidden", "1BAD/RV.VER"}) {
        r.url = sim.base() + QStringLiteral("/quovane400/applet/") + QLatin1String(bad);
        res = http(r);
        EXPECT_EQ(res.status, 404) << bad;
        EXPECT_FALSE(res.body.contains("not in the applet folder")) << bad;
    }
}

TEST_F(GatewaySim, AppletFolderAsksCredentialsWhenTold)
{
    startSim({QStringLiteral("--applet-auth")});
    HttpRequest r;
    r.url = sim.base() + QStringLiteral("/quovane400/applet/RV.VER");
    // The applet files are served without a sign-on by default; with --applet-auth the same
    // request needs one.
    EXPECT_EQ(http(r).status, 401);
    r.user = kUser;
    r.password = kPassword;
    EXPECT_EQ(http(r).status, 200);
}

TEST_F(GatewaySim, UploadBodiesAreNotReadAsDocuments)
{
    startSim();
    // An IFS upload (path block + data) has no document; an all-blank path
    // block names no object and is refused by the upload handler.
    HttpRequest r = post(sim.displayUrl(), QByteArray(1024, '\x40') + "data");
    // This content type is what marks the body as an upload. The address is the one that otherwise
    // takes request documents.
    r.headers << "Content-Type: application/qv-file-encoded;";
    const HttpResult result = http(r);
    // The refusal shows twice: in the HTTP status and in a gateway document whose action is
    // PROGRAMERROR.
    EXPECT_EQ(result.status, 403);
    const Answer a = parseAnswer(result.body);
    EXPECT_EQ(a.action(), QStringLiteral("PROGRAMERROR"));
    // value(0) gives an empty object when the log has no line, so the check fails instead of
    // reading past the end. An upload names no action, and the log shows *UPLOAD in its place.
    EXPECT_EQ(logLines().value(0).value(QStringLiteral("action")).toString(), QStringLiteral("*UPLOAD"));
}

TEST_F(GatewaySim, ServesHttpsWithTheGeneratedTestCa)
{
    const QString caDir = qv::test::freshFolder(QStringLiteral("ca"));
    QProcess make;
    // With this option the simulator writes its certificate files and exits, so the test waits for
    // the end of the process before it uses the folder.
    make.start(simulatorPath(), {QStringLiteral("--make-test-ca"), caDir});
    ASSERT_TRUE(make.waitForFinished(30000));
    ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().constData();
    // The private key must not be readable by the group or by others.
    EXPECT_EQ(QFile::permissions(caDir + QStringLiteral("/server.key")) & (QFile::ReadGroup | QFile::ReadOther), 0);

    startSim({QStringLiteral("--tls-cert"), caDir + QStringLiteral("/server.pem"),
              QStringLiteral("--tls-key"), caDir + QStringLiteral("/server.key")});
    HttpRequest r = get(sim.displayUrl(QStringLiteral("ACTION=IDLE"), true));
    // The generated CA is given to curl explicitly because no system store knows it.
    r.caFile = caDir + QStringLiteral("/ca.pem");
    const HttpResult ok = http(r);
    EXPECT_EQ(ok.curlCode, CURLE_OK);
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(parseAnswer(ok.body).action(), QStringLiteral("PROCEED"));

    // The same name through "localhost" is covered by the certificate.
    r.url = QStringLiteral("https://localhost:%1/quovane400p/qsxhtml09.pgm?ACTION=IDLE").arg(sim.port());
    const HttpResult local = http(r);
    if (local.curlCode != CURLE_COULDNT_CONNECT) { // localhost may resolve to ::1 first
        EXPECT_EQ(local.status, 200);
    }

    // Without the CA the certificate is not trusted.
    r.url = sim.displayUrl(QStringLiteral("ACTION=IDLE"), true);
    // A file that holds a key but no certificate gives curl nothing to trust, so the handshake has
    // to fail although the server is unchanged.
    r.caFile = caDir + QStringLiteral("/server.key"); // no CA in it
    EXPECT_NE(http(r).curlCode, CURLE_OK);
}

TEST_F(GatewaySim, RunsWithItsOwnDemoData)
{
    QString error;
    SimProcess demo;
    // Started with no arguments, hence without the fixture's data folder; the sign-on below uses
    // the demo user, not the tester.
    ASSERT_TRUE(demo.start({}, &error)) << error.toStdString();
    HttpRequest r;
    r.url = demo.displayUrl(QStringLiteral("ACTION=IDLE"));
    r.user = QStringLiteral("QVDEMO");
    r.password = QStringLiteral("demo");
    EXPECT_EQ(http(r).status, 200);
}

TEST_F(GatewaySim, FaultSettingsComeFromTheQueryTheBodyOrBoth)
{
    startSim();
    // The query and the body are passed separately so that a setting can come from either or be
    // split between them.
    auto control = [this](const QString& query, const QByteArray& body, bool noLength) {
        HttpRequest r;
        r.url = sim.base() + QStringLiteral("/__sim/fault") + query;
        r.method = "POST";
        r.body = body;
        if (noLength) // as "curl -X POST URL" sends it: no body, no Content-Length
            r.headers << "Content-Length:";
        // A header name with a colon and no value tells libcurl to leave that header out, so the
        // request goes out without a Content-Length.
        return http(r);
    };
    EXPECT_EQ(control(QStringLiteral("?count=1&status=503"), QByteArray(), true).status, 200);
    EXPECT_EQ(control(QStringLiteral("?count=1&status=502"), QByteArray(), false).status, 200);
    // The two sources are merged: the status comes from the query and the count from the body,
    // which gives two answers with 504.
    EXPECT_EQ(control(QStringLiteral("?status=504"), "count=2", false).status, 200);
    // A refused setting adds nothing to the queue, as the sequence below shows.
    EXPECT_EQ(control(QStringLiteral("?bogus=1"), QByteArray(), true).status, 400);
    const QString idle = sim.displayUrl(QStringLiteral("ACTION=IDLE"));
    // Faults are used in the order they were added: 503 once, 502 once, 504 twice, and then the
    // normal answer.
    for (long expected : {503L, 502L, 504L, 504L, 200L})
        EXPECT_EQ(http(get(idle)).status, expected);
}

TEST_F(GatewaySim, FaultsDamageTheAnswerItself)
{
    startSim();
    const QString idle = sim.displayUrl(QStringLiteral("ACTION=IDLE"));
    // An undamaged answer in the same packing, taken before any fault is queued, serves as the
    // measure for the shortened one.
    const QByteArray whole = http(get(sim.displayUrl(QStringLiteral("ACTION=IDLE&QVSIMPACK=deflated-xml")))).body;
    ASSERT_FALSE(inflateZlib(whole).isEmpty());

    // A deflated answer cut short: the stream does not inflate whole.
    ASSERT_EQ(addFault("packing=deflated-xml&truncate=1").status, 200);
    const HttpResult cut = http(get(idle));
    EXPECT_EQ(cut.contentType, "application/qv-deflated-xml-doc");
    // Half of its own packed size; the answer carries the time, so two
    // answers differ by a byte or two once deflated.
    EXPECT_NEAR(double(cut.body.size()), double(whole.size()) / 2, 2.0);
    // inflateZlib gives an empty result for a stream that stops early, so no partial document is
    // returned.
    EXPECT_TRUE(inflateZlib(cut.body).isEmpty());

    // A ZIP answer whose entry's checksum was altered.
    ASSERT_EQ(addFault("packing=octet-stream&badcrc=1").status, 200);
    const HttpResult bad = http(get(idle));
    EXPECT_EQ(bad.contentType, "application/octet-stream");
    // Reading the entry to its end, as the client does, shows the damage.
    const QString folder = qv::test::freshFolder(QStringLiteral("crc"));
    ASSERT_TRUE(qv::test::writeFile(folder + QStringLiteral("/bad.zip"), bad.body));
    // A failed extraction returns 0 and must leave no output file that could be taken for a good
    // answer.
    EXPECT_EQ(xfExtractFirstZipEntry(folder + QStringLiteral("/out"), folder + QStringLiteral("/bad.zip")), 0);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/out")));
    const QByteArray good = http(get(sim.displayUrl(QStringLiteral("ACTION=IDLE&QVSIMPACK=octet-stream")))).body;
    ASSERT_TRUE(qv::test::writeFile(folder + QStringLiteral("/good.zip"), good));
    // The same call on an undamaged archive succeeds, which ties the failure above to the altered
    // checksum and not to the archive's layout.
    EXPECT_GT(xfExtractFirstZipEntry(folder + QStringLiteral("/out"), folder + QStringLiteral("/good.zip")), 0);
}

TEST_F(GatewaySim, AFaultAddsAHostMessageOfTheActionQueue)
{
    startSim();
    // The part before the colon is the message type and the rest is its text. After decoding,
    // 95:%2FAQVDEMO becomes type 95 with a text that starts with /AQVDEMO; the remaining %2F
    // sequences become slashes too.
    ASSERT_EQ(addFault("action=IDLE&hostmessage=95:%2FAQVDEMO --password-file %2Fhome%2Fu%2Fpw").status, 200);
    const QString idle = sim.displayUrl(QStringLiteral("ACTION=IDLE"));
    EXPECT_TRUE(http(get(idle)).body.contains(
        "<QVMSG msgtype=\"95\" msgsev=\"99\">/AQVDEMO --password-file /home/u/pw</QVMSG>"));
    // Once only; a type outside the action queue's is refused.
    EXPECT_FALSE(http(get(idle)).body.contains("<QVMSG"));
    // The type is checked when the fault is set, so a wrong one never waits in the queue.
    EXPECT_EQ(addFault("hostmessage=42:x").status, 400);
}

// Connections that send half a request line and wait must not keep other
// clients waiting: a sign-on completes while 60 of them are held open.
TEST_F(GatewaySim, HalfOpenConnectionsDoNotStallOtherClients)
{
    startSim();
    // Keeps the descriptors open until the measurement is over; closing one earlier would free the
    // simulator from waiting on it.
    QList<int> held;
    for (int i = 0; i < 60; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(quint16(sim.port()));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        // The line stops inside the query and has no line end, so the simulator cannot answer yet
        // and has to wait for more.
        static const char partial[] = "GET /quovane400p/qsxhtml09.pgm?ACTI";
        // One byte less than the array, so that the terminating zero is not sent.
        ASSERT_EQ(::send(fd, partial, sizeof partial - 1, 0), ssize_t(sizeof partial - 1));
        held << fd;
    }
    QElapsedTimer t;
    t.start();
    // Both a full client sign-on and a plain request have to get through while the 60 connections
    // are open.
    auto session = connectSession(sim, kUser, kPassword);
    EXPECT_TRUE(session);
    EXPECT_EQ(http(get(sim.displayUrl(QStringLiteral("ACTION=IDLE")))).status, 200);
    // A generous bound (room for a retried connect), well below the stall
    // of many seconds that held connections caused when they occupied
    // every worker.
    EXPECT_LT(t.elapsed(), 5000);
    for (int fd : held)
        ::close(fd);
}

TEST_F(GatewaySim, APortInUseIsRefusedWithAMessage)
{
    startSim();
    QProcess second;
    // Uses the port the first simulator holds, so binding to it has to fail.
    second.start(simulatorPath(), {QStringLiteral("--data"), data, QStringLiteral("--port"), QString::number(sim.port())});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_NE(second.exitCode(), 0);
    // The message goes to standard error only, so nothing on standard output can be taken for a
    // port.
    EXPECT_TRUE(second.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(second.readAllStandardError().contains("in use"));
    // The failed second start must not disturb the simulator that owns the port.
    EXPECT_EQ(http(get(sim.displayUrl(QStringLiteral("ACTION=IDLE")))).status, 200);
}

TEST(GatewaySimCommandLine, RefusesBadOptions)
{
    // A port that is no number, an unknown fault setting, a data folder that does not exist, and a
    // certificate file that does not exist and comes without a key.
    for (const QStringList& args : {QStringList{QStringLiteral("--port"), QStringLiteral("x")},
                                    QStringList{QStringLiteral("--fault"), QStringLiteral("bogus=1")},
                                    QStringList{QStringLiteral("--data"), QStringLiteral("/nonexistent/folder")},
                                    QStringList{QStringLiteral("--tls-cert"), QStringLiteral("/nonexistent.pem")}}) {
        QProcess p;
        p.start(simulatorPath(), args);
        // The process has to end by itself. A simulator that accepted the option would go on
        // serving, and this wait would run out.
        ASSERT_TRUE(p.waitForFinished(10000)) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_NE(p.exitCode(), 0) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
    }
}

TEST(GatewaySimCommandLine, HashesAPasswordForTheUsersFile)
{
    QProcess p;
    p.start(simulatorPath(), {QStringLiteral("--hash-password")});
    ASSERT_TRUE(p.waitForStarted(10000));
    // The password goes in through standard input, which keeps it out of the process's argument
    // list.
    p.write("demo\n");
    // Closing the channel tells the simulator that no more input will come.
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0);
    // The expected text is fixed, so the same password must give the same hash in each run; a
    // change to the hashing shows up here. Trimming removes the line end after it.
    EXPECT_EQ(p.readAllStandardOutput().trimmed(),
              QByteArray("2a97516c354b68848cdbd8f54a226a0a55b21ed138e207ad6c5cbb9c00aa5aea"));
}
