// The sign-on against the gateway simulator: the order of its requests and
// the coding of the sign-on request.
#include "common/SimHarness.h"
#include "common/TestSupport.h"
#include "environment/xf400EnvironmentControl.h"
#include "host/xfSignOn.h"
#include "host/xfSignOnServices.h"
#include "host/xfXmlHelpers.h"
#include "host/xfSessionSelection.h"
#include "host/xfQuovane400Session.h"
#include "host/xfHostCaPin.h"
#include "host/xfUserProfileRequest.h"
#include <QFile>
#include "environment/xfHttpServerEnvironment.h"
#include "environment/xfSessionConfig.h"
#include "environment/xfProfileSettings.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

using namespace simtest;

namespace {

// The simulator is not started in SetUp because the tests differ in how they need it: with the
// prepared data folder, with its own demo data, with a certificate, or restarted for each gateway
// version.
class SignOnSequenceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data = makeDataFolder();
        log = qv::test::freshFolder(QStringLiteral("simlog")) + QStringLiteral("/requests.log");
        env = std::make_unique<xf400EnvironmentControl>();
        // The sign-on code finds the environment through this global pointer, while the fixture
        // keeps the ownership.
        xfSetEnvironment(env.get());
        env->SetApplicationName(QStringLiteral("QUOVANE400"));
        env->SetSystemPassword(QStringLiteral("system"));
    }
    // The order matters: both global pointers are cleared before what they point to is relied on
    // again. The services objects are locals of the test bodies and are already gone at this
    // point, and the environment must be unregistered before it is destroyed.
    void TearDown() override
    {
        xfSetSignOnServices(nullptr);
        xfSetEnvironment(nullptr);
        env.reset();
        xfSetXmlUtf8Mode(0);
    }
    void startSim()
    {
        QString error;
        ASSERT_TRUE(sim.start({QStringLiteral("--data"), data, QStringLiteral("--log"), log}, &error))
            << error.toStdString();
    }
    QList<QJsonObject> logLines() const { return readRequestLog(log); }

    QString data;
    QString log;
    SimProcess sim;
    std::unique_ptr<xf400EnvironmentControl> env;
};

TEST_F(SignOnSequenceTest, SignOnRequestGoesInTheHostCodePage)
{
    // An installed client: its settings stay under its own application name.
    xfWriteProfileString(QStringLiteral("QUOVANE400"), QStringLiteral("DirectoryInstallazione"),
                         qv::test::freshFolder(QStringLiteral("install")));
    startSim();
    // The mode is UTF-8 on purpose. The log must still show the sign-on request as ebcdic, and the
    // mode must be 1 again afterwards, so the exchange may use the host code page for that one
    // request but has to leave the global mode as it found it.
    xfSetXmlUtf8Mode(1);
    xfSignOnExchange exchange;
    xfSignOnData d{QStringLiteral("127.0.0.1:%1  ").arg(sim.port()), QStringLiteral("TESTER"),
                   QStringLiteral("Pa55-w0rd!")};
    exchange.Run(d);
    EXPECT_EQ(exchange.LastStatus(), 200u);
    EXPECT_EQ(d.host, QStringLiteral("127.0.0.1:%1").arg(sim.port())); // trailing blanks removed
    EXPECT_EQ(xfGetXmlUtf8Mode(), 1);
    QJsonObject first;
    // Picks the sign-on request out of the other requests of the exchange. Without a match the
    // object stays empty and the comparisons below fail on empty values.
    for (const QJsonObject& o : logLines())
        if (o.value(QStringLiteral("action")).toString() == QLatin1String("USRAUTH"))
            first = o;
    EXPECT_EQ(first.value(QStringLiteral("action")).toString(), QStringLiteral("USRAUTH"));
    EXPECT_EQ(first.value(QStringLiteral("coding")).toString(), QStringLiteral("ebcdic"));
    EXPECT_EQ(first.value(QStringLiteral("status")).toInt(), 200);
    // The accepted sign-on is kept in the environment and the host list.
    EXPECT_EQ(env->GetUser(), QStringLiteral("TESTER"));
    EXPECT_EQ(env->GetPassword(), QStringLiteral("Pa55-w0rd!"));
    EXPECT_EQ(env->GetSettingsSection(), QStringLiteral("QUOVANE400"));
    // The system keeps its port for the next sign-on.
    EXPECT_EQ(xfGetProfileString(QStringLiteral("SezioneUtente"), QStringLiteral("Host1"), QString()),
              QStringLiteral("127.0.0.1:%1").arg(sim.port()));
    EXPECT_EQ(xfGetProfileString(QStringLiteral("SezioneClientServer"), QStringLiteral("Hostname"), QString()),
              QStringLiteral("127.0.0.1:%1").arg(sim.port()));
    EXPECT_EQ(xfGetProfileString(QStringLiteral("SezioneClientServer"), QStringLiteral("Username"), QString()),
              QStringLiteral("TESTER"));
}

TEST_F(SignOnSequenceTest, EveryMessageOfTheSignOnComesFromTheStringTable)
{
    for (int id : {57351, 57388, 57389, 57390, 57391, 57392, 57393, 57394, 57428, 57429, 57430, 57474, 58000, 58001,
                   58002, 58028, 58029, 59001}) {
        const QString text = xfSignOnText(id);
        EXPECT_FALSE(text.isEmpty()) << id;
        // Looks for a backslash followed by an n, not for a line break: the escapes of the string
        // table have to be turned into real line breaks, as the two-line text below shows.
        EXPECT_FALSE(text.contains(QLatin1String("\\n"))) << id;
    }
    EXPECT_EQ(xfSignOnText(xfMsgUserDisabled), QStringLiteral("Utente disabilitato.\nContattare l'amministratore di sistema."));
    // The tests put the HTTP status in place of this marker, for example 503, so the text must
    // hold it exactly once.
    EXPECT_EQ(xfSignOnText(xfMsgServerError).count(QLatin1String("%ld")), 1);
}

TEST_F(SignOnSequenceTest, ExpiringPasswordAsksAndADeclinedChangeKeepsTheDialogOpen)
{
    startSim();
    struct Answering : xfSignOnServices {
        QStringList asked;
        // Bit 0x04 of the kind marks a Yes/No question, as MB_YESNO does on Windows. Yes asks for
        // the password change. Nothing else is overridden, so what follows the Yes is left to the
        // base class.
        int MessageBox(const QString& text, int kind) override
        {
            asked << text;
            return (kind & 0x04) ? Yes : Ok;
        }
    } services;
    xfSetSignOnServices(&services);
    xfSignOnExchange exchange;
    xfSignOnData d{QStringLiteral("127.0.0.1:%1").arg(sim.port()), QStringLiteral("QVEXPIRE"),
                   QStringLiteral("expire")};
    // The user agreed to a change that then did not take place, so the dialog stays open. This is
    // no failed sign-on, and the attempt counter checked below remains 0.
    EXPECT_EQ(exchange.Run(d), xfSignOnExchange::StayOpen);
    ASSERT_EQ(services.asked.size(), 1);
    EXPECT_TRUE(services.asked.first().startsWith(QStringLiteral("La password utente scade tra 3 giorno/i.")))
        << services.asked.first().toStdString();
    EXPECT_EQ(exchange.m_attempts, 0);
}

TEST_F(SignOnSequenceTest, TheProfilesDaysBringThePromptBeforeTheSignOnRequest)
{
    startSim();
    // Each prompt notes what the gateway had been asked so far; No goes on.
    struct Answering : xfSignOnServices {
        // A local struct cannot reach the fixture's members, so it gets its own copy of the log
        // path.
        QString log;
        QList<QStringList> seen;
        int MessageBox(const QString& text, int kind) override
        {
            QStringList actions;
            // The log is read while the prompt is up, which freezes the requests made before it.
            // Reading it after Run would also show the later ones and prove nothing about the
            // order.
            for (const QJsonObject& o : readRequestLog(log))
                actions << o.value(QStringLiteral("action")).toString();
            // Each entry starts with the text of the box, followed by the actions so far, for
            // example the prompt, then 1.
            seen << (QStringList{text} + actions);
            return (kind & 0x04) ? No : Ok;
        }
    } services;
    services.log = log;
    xfSetSignOnServices(&services);
    xfSignOnExchange exchange;
    xfSignOnData d{QStringLiteral("127.0.0.1:%1").arg(sim.port()), QStringLiteral("QVEXPIRE"),
                   QStringLiteral("expire")};
    exchange.Run(d);
    // At least one, since other boxes may follow. The checks below concern the first, and the
    // ASSERT protects the call of first().
    ASSERT_GE(services.seen.size(), 1);
    const QStringList first = services.seen.first();
    EXPECT_TRUE(first.first().startsWith(QStringLiteral("La password utente scade tra 3 giorno/i.")));
    // Action 1 is the user profile request. With it in the list and USRAUTH absent, the days in
    // this prompt can only stem from the profile.
    EXPECT_TRUE(first.contains(QStringLiteral("1"))) << first.join(QLatin1Char(',')).toStdString();
    EXPECT_FALSE(first.contains(QStringLiteral("USRAUTH"))) << first.join(QLatin1Char(',')).toStdString();
    // The sign-on request followed, and its answer's days replaced the profile's.
    EXPECT_EQ(countRequests(log, QStringLiteral("USRAUTH")), 1);
    EXPECT_EQ(env->m_passwordExpiryDays, 3);
}

} // namespace

namespace {

TEST_F(SignOnSequenceTest, SilentSignOnRunsTheSequenceAndLoadsTheEnvironment)
{
    // The simulator's own demo data: QVDEMO and its session configurations.
    QString error;
    ASSERT_TRUE(sim.start({QStringLiteral("--log"), log}, &error)) << error.toStdString();
    struct CommandLine : xfSignOnServices {
        // Stands in for a command line with four switches. The host, user and password are set
        // directly on the environment below, so just the application is handed over here.
        int ParseCommandLineSwitches(QString& application, QString&) override
        {
            application = QStringLiteral("QVDEMO");
            return 4;
        }
    } services;
    xfSetSignOnServices(&services);
    env->SetHost(QStringLiteral("127.0.0.1:%1").arg(sim.port()));
    env->SetUser(QStringLiteral("QVDEMO"));
    env->SetPassword(QStringLiteral("demo"));
    xfSignOnReport report;
    ASSERT_EQ(xfSignOn(&report), 1);
    QStringList order;
    for (const QJsonObject& o : logLines())
        order << o.value(QStringLiteral("action")).toString();
    // User profile, server environment, configurations, information systems,
    // current session.
    const QStringList expected{QStringLiteral("1"), QStringLiteral("GETSRVENV"), QStringLiteral("GETSRVCFG"),
                               QStringLiteral("GETENVS"), QStringLiteral("GETSRVCFG")};
    ASSERT_GE(order.size(), expected.size()) << order.join(QLatin1Char(',')).toStdString();
    // Compares the first five requests only, so the sign-on may send more after them. GETSRVCFG
    // occurs twice because the configurations and the current session are fetched by separate
    // requests.
    EXPECT_EQ(order.mid(0, expected.size()), expected) << order.join(QLatin1Char(',')).toStdString();
    ASSERT_TRUE(env->m_serverEnvironment);
    EXPECT_EQ(env->m_serverEnvironment->m_gatewayVersion, QStringLiteral("5.0.0.7"));
    EXPECT_EQ(xfCurrentSessionConfig().QVAPPN, QStringLiteral("QVDEMO"));
    EXPECT_TRUE(env->m_userProfile);
    EXPECT_TRUE(env->m_serverList);
    // Nothing in this test sets the mode, and the fixture's TearDown leaves it at 0, so the 1 is a
    // result of the sign-on with this gateway version.
    EXPECT_EQ(xfGetXmlUtf8Mode(), 1);
}

} // namespace

namespace {

TEST_F(SignOnSequenceTest, OldGatewayKeepsPostBodiesInTheHostCodePage)
{
    struct Case { const char* version; int utf8; const char* coding; };
    // The limit lies above 3.90 and no higher than 4.00. The last case adds a version of four
    // parts, which must not be taken for an old one.
    for (const Case& c : {Case{"3.90", 0, "ebcdic"}, Case{"4.00", 1, "utf-8"}, Case{"5.0.0.10", 1, "utf-8"}}) {
        QByteArray conf = qv::test::readFile(data + QStringLiteral("/serverenv.conf"));
        // Puts the new version in front of the old value and pushes that value into a comment
        // line. In the second round QUOVANE_VERSION=3.90 becomes QUOVANE_VERSION=4.00 followed by
        // a line #3.90. The key itself is not copied into the comment, so it still occurs once in
        // the next round.
        conf.replace(QByteArray("QUOVANE_VERSION="), QByteArray("QUOVANE_VERSION=") + c.version + "\n#");
        ASSERT_TRUE(qv::test::writeFile(data + QStringLiteral("/serverenv.conf"), conf));
        // The simulator is stopped and started again so that it runs with the changed file. The
        // log is removed in between, so that the last line read below belongs to this round.
        sim.stop();
        QFile::remove(log);
        startSim();
        xfQuovane400Session session;
        session.SetURL(sim.displayUrl());
        session.m_user = QStringLiteral("TESTER");
        session.m_password = QStringLiteral("Pa55-w0rd!");
        ASSERT_TRUE(session.Connect(0));
        // Loading the server environment is what sets the mode from the gateway's version.
        xfLoadServerEnvironment(&session);
        EXPECT_EQ(xfGetXmlUtf8Mode(), c.utf8) << c.version;
        // Sent to have a request made after the mode was settled. The coding logged for it shows
        // that the mode really governs what goes over the wire.
        session.GetServerConfiguration(qv::test::freshFolder(QStringLiteral("cfg")) + QStringLiteral("/q.xml"));
        const QJsonObject last = logLines().last();
        EXPECT_EQ(last.value(QStringLiteral("action")).toString(), QStringLiteral("GETSRVCFG")) << c.version;
        EXPECT_EQ(last.value(QStringLiteral("coding")).toString(), QLatin1String(c.coding)) << c.version;
    }
}

} // namespace

namespace {

// Every message box of the sign-on, in order.
struct CapturedMessages : xfSignOnServices {
    QStringList shown;
    // Records the text and answers Ok whatever the kind of box, so a Yes/No question would get
    // neither Yes nor No.
    int MessageBox(const QString& text, int) override
    {
        shown << text;
        return Ok;
    }
};

// The dialog's exchange against the simulator's faults: each ends with its
// reason in the one message box, never with a sign-on, and counts as the
// sign-on rules say.
TEST_F(SignOnSequenceTest, TheDialogsExchangeSaysWhyItFailed)
{
    startSim();
    CapturedMessages services;
    xfSetSignOnServices(&services);
    const QString invalid = QString::fromLatin1(xfInvalidServerResponseText);
    struct Case {
        const char* fault;
        const char* password;
        QString message;
        xfSignOnExchange::Outcome outcome;
        int attempts;
    };
    // The faults name the action USRAUTH and a count of 1, so they are aimed at the sign-on
    // request and not at those before it. A refused password raises the attempt counter; a lost
    // connection, a server error or an unreadable answer does not. Of these cases only the server
    // error ends the dialog with Cancelled.
    const QList<Case> cases{
        {"count=1&cut=1&action=USRAUTH", "Pa55-w0rd!", xfNotReachableText(sim.port()), xfSignOnExchange::StayOpen, 0},
        {"count=1&status=401&action=USRAUTH", "Pa55-w0rd!", xfSignOnText(xfMsgAccessDenied),
         xfSignOnExchange::StayOpen, 1},
        {"count=1&status=503&action=USRAUTH", "Pa55-w0rd!",
         xfSignOnText(xfMsgServerError).replace(QLatin1String("%ld"), QLatin1String("503")),
         xfSignOnExchange::Cancelled, 0},
        {"count=1&packing=html&action=USRAUTH", "Pa55-w0rd!", invalid, xfSignOnExchange::StayOpen, 0},
        {"count=1&type=application/qv-deflated-xml-doc&action=USRAUTH", "Pa55-w0rd!", invalid,
         xfSignOnExchange::StayOpen, 0},
        {"", "wrong", xfSignOnText(xfMsgAccessDenied), xfSignOnExchange::StayOpen, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // The last case has no fault: its wrong password is refused by the simulator's own check.
        if (*c.fault) {
            HttpRequest r;
            r.url = sim.base() + QStringLiteral("/__sim/fault");
            r.method = "POST";
            r.body = c.fault;
            ASSERT_EQ(http(r).status, 200);
        }
        services.shown.clear();
        // A new exchange for each case, so that the attempt counter starts from zero and the
        // expected values do not add up over the loop.
        xfSignOnExchange exchange;
        xfSignOnData d{QStringLiteral("127.0.0.1:%1").arg(sim.port()), QStringLiteral("TESTER"),
                       QString::fromLatin1(c.password)};
        EXPECT_EQ(exchange.Run(d), c.outcome);
        EXPECT_EQ(exchange.m_attempts, c.attempts);
        // Comparing the whole list also proves that there was exactly one box.
        EXPECT_EQ(services.shown, QStringList{c.message});
    }
    // A refused password went out once per press of OK, in the sign-on alone.
    int refused = 0;
    for (const QJsonObject& o : logLines())
        refused += o.value(QStringLiteral("user")).toString() == QLatin1String("TESTER")
                   && o.value(QStringLiteral("status")).toInt() == 401;
    // One from the 401 fault and one from the wrong password. A third would mean that the refused
    // password had also gone out with another request or been sent again.
    EXPECT_EQ(refused, 2);
}

TEST_F(SignOnSequenceTest, AnUntrustedCertificateSaysSo)
{
    const QString caDir = qv::test::freshFolder(QStringLiteral("ca"));
    QProcess make;
    // The simulator itself writes a fresh test CA with the server certificate and key, and is then
    // started with them. The client does not know this CA.
    make.start(simulatorPath(), {QStringLiteral("--make-test-ca"), caDir});
    ASSERT_TRUE(make.waitForFinished(30000));
    QString error;
    ASSERT_TRUE(sim.start({QStringLiteral("--data"), data, QStringLiteral("--log"), log, QStringLiteral("--tls-cert"),
                           caDir + QStringLiteral("/server.pem"), QStringLiteral("--tls-key"),
                           caDir + QStringLiteral("/server.key")},
                          &error))
        << error.toStdString();
    CapturedMessages services;
    xfSetSignOnServices(&services);
    // The system name below has no scheme, so HTTPS has to be switched on in the environment. No
    // certificate confirmation is set in this test, so the exchange has to end with the message.
    env->SetSSL(1);
    xfSignOnExchange exchange;
    xfSignOnData d{QStringLiteral("127.0.0.1:%1").arg(sim.port()), QStringLiteral("TESTER"),
                   QStringLiteral("Pa55-w0rd!")};
    EXPECT_EQ(exchange.Run(d), xfSignOnExchange::StayOpen);
    EXPECT_EQ(services.shown, QStringList{xfCertificateNotTrustedText(QStringLiteral("127.0.0.1"), sim.port())});
    EXPECT_TRUE(logLines().isEmpty()); // nothing, no password, reached the gateway
}

TEST_F(SignOnSequenceTest, TheSchemeInTheSystemNameSignsOnOverHttpsAskingOnceForTheCertificate)
{
    // A gateway over HTTPS whose IFS keeps no CA: the certificate the user
    // accepts cannot be pinned, yet every later request of the sign-on
    // (profile, server environment, sign-on, sessions) trusts it.
    const QString caDir = qv::test::freshFolder(QStringLiteral("ca"));
    QProcess make;
    make.start(simulatorPath(), {QStringLiteral("--make-test-ca"), caDir});
    ASSERT_TRUE(make.waitForFinished(30000));
    xfWriteProfileString(QStringLiteral("QUOVANE400"), QStringLiteral("DirectoryInstallazione"),
                         qv::test::freshFolder(QStringLiteral("install")));
    QString error;
    ASSERT_TRUE(sim.start({QStringLiteral("--data"), data, QStringLiteral("--log"), log, QStringLiteral("--tls-cert"),
                           caDir + QStringLiteral("/server.pem"), QStringLiteral("--tls-key"),
                           caDir + QStringLiteral("/server.key")},
                          &error))
        << error.toStdString();
    xfInstallHostCertificateStep();
    int asked = 0;
    // The callback accepts the certificate and counts how often it is asked. It captures locals by
    // reference, so it has to be removed again before the test returns.
    xfSetHostCertificateConfirmation([&](const xfHostCertificateInfo& info) {
        EXPECT_EQ(info.port, sim.port());
        ++asked;
        return true;
    });
    struct Quiet : xfSignOnServices {
        QStringList shown;
        int MessageBox(const QString& text, int) override
        {
            shown << text;
            return Ok;
        }
    } services;
    xfSetSignOnServices(&services);
    // Makes sure that HTTPS is off at the start, so that the later check of IsSSL shows the effect
    // of the scheme in the system name.
    ASSERT_FALSE(env->IsSSL());
    xfSignOnExchange exchange;
    xfSignOnData d{QStringLiteral("https://127.0.0.1:%1").arg(sim.port()), QStringLiteral("TESTER"),
                   QStringLiteral("Pa55-w0rd!")};
    exchange.Run(d);
    // Both hooks are global and would otherwise reach into the tests that follow; the first would
    // also call a lambda whose variables are gone.
    xfSetHostCertificateConfirmation({});
    xfSetHostCertificateInstaller({});
    // The exchange sends several requests over HTTPS, so a count of 1 means that the first
    // acceptance was remembered for the others.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(exchange.LastStatus(), 200u);
    EXPECT_TRUE(services.shown.isEmpty()) << services.shown.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(env->IsSSL());
    // The scheme is taken off the name in the sign-on data and lives on in the SSL switch. The
    // host list and the stored Hostname below keep it, as they are what the next start reads.
    EXPECT_EQ(d.host, QStringLiteral("127.0.0.1:%1").arg(sim.port()));
    // An empty path means that nothing was pinned: the trust came from the user's acceptance and
    // not from a stored CA.
    EXPECT_TRUE(xfPinnedCaFile(QStringLiteral("127.0.0.1"), sim.port()).isEmpty());
    bool signedOn = false;
    for (const QJsonObject& o : logLines())
        signedOn |= o.value(QStringLiteral("action")).toString() == QLatin1String("USRAUTH")
                    && o.value(QStringLiteral("status")).toInt() == 200;
    EXPECT_TRUE(signedOn);
    // The next start offers the same system, scheme and port included.
    QStringList hosts;
    env->LoadHostList(hosts);
    EXPECT_TRUE(hosts.contains(QStringLiteral("https://127.0.0.1:%1").arg(sim.port()))) << hosts.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(xfGetProfileString(QStringLiteral("SezioneClientServer"), QStringLiteral("Hostname"), QString()),
              QStringLiteral("https://127.0.0.1:%1").arg(sim.port()));
}

} // namespace
