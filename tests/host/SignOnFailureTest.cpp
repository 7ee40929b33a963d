// The silent sign-on against the gateway simulator after one good sign-on of
// the same user in the same folders: every failure of the gateway ends with
// no sign-on, the reason in the one message box and the cached lists and
// settings untouched; a refused password reaches the gateway once; what
// the sign-on writes is private.
#include "common/SimHarness.h"
#include "common/TestSupport.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfEnvironmentLoading.h"
#include "host/xfSignOn.h"
#include "host/xfSignOnServices.h"
#include "host/xfSystemCredentials.h"
#include "host/xfXmlHelpers.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QJsonObject>
#include <QMap>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace simtest;

namespace {

// The client's command line as its switch parser reads it (host, user and
// application, with the password given apart: four), and every message box.
class CommandLineSignOn : public xfSignOnServices
{
public:
    QString host;
    QStringList shown;
    int ParseCommandLineSwitches(QString& application, QString&) override
    {
        xfGetEnvironment()->SetHost(host);
        xfGetEnvironment()->SetUser(QStringLiteral("QVDEMO"));
        application = QStringLiteral("QVDEMO");
        return 4;
    }
    int MessageBox(const QString& text, int kind) override
    {
        shown << text;
        return xfSignOnServices::MessageBox(text, kind);
    }
};

struct SignOnRun {
    int signedOn = -1;
    QStringList shown;
};

class SignOnFailureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_log = qv::test::freshFolder(QStringLiteral("signon")) + QStringLiteral("/requests.log");
        QString error;
        ASSERT_TRUE(m_sim.start({QStringLiteral("--log"), m_log}, &error)) << error.toStdString();
    }

    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_sim.port()); }

    // One start of the client's silent sign-on, in a new environment loaded
    // from the settings as the client loads it.
    SignOnRun signOn(const QString& hostText, const QString& password)
    {
        SignOnRun run;
        {
            xf400EnvironmentControl env;
            xfSetEnvironment(&env);
            xfLoadEnvironmentSettings(QStringLiteral("QUOVANE400"));
            env.SetSystemPassword(QStringLiteral("system"));
            // Stored for the simulator, whichever gateway the run names.
            xfBindSystemPassword(host(), true);
            env.SetPassword(password);
            CommandLineSignOn services;
            services.host = hostText;
            xfSetSignOnServices(&services);
            run.signedOn = xfSignOn();
            run.shown = services.shown;
            xfSetSignOnServices(nullptr);
            env.SetPassword(QString());
            xfSetEnvironment(nullptr);
        }
        xfSetXmlUtf8Mode(0);
        return run;
    }

    // Every cache and settings file of the client, by path, with its checksum.
    static QMap<QString, QByteArray> checksums()
    {
        QMap<QString, QByteArray> sums;
        for (const char* d : {"config", "data", "cache", "machine"}) {
            QDirIterator it(qv::test::isolatedRoot() + QLatin1Char('/') + QLatin1String(d),
                            QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                if (path.contains(QLatin1String("/TRACES/")) || path.endsWith(QLatin1String(".lock")))
                    continue;
                sums.insert(path, QCryptographicHash::hash(qv::test::readFile(path), QCryptographicHash::Sha256)
                                      .toHex());
            }
        }
        return sums;
    }

    void setFault(const QString& setting) { ASSERT_TRUE(m_sim.setFault(setting.toUtf8())) << setting.toStdString(); }
    void clearFaults()
    {
        HttpRequest r;
        r.url = m_sim.base() + QStringLiteral("/__sim/fault");
        r.method = "DELETE";
        http(r);
    }

    QList<QJsonObject> logLines() const { return readRequestLog(m_log); }

    QString m_log;
    SimProcess m_sim;
};

TEST_F(SignOnFailureTest, EveryFailureAfterAGoodSignOnSaysWhyAndLeavesTheCachesAlone)
{
    const SignOnRun good = signOn(host(), QStringLiteral("demo"));
    ASSERT_EQ(good.signedOn, 1) << good.shown.join(QLatin1Char('|')).toStdString();
    const QMap<QString, QByteArray> before = checksums();
    ASSERT_FALSE(before.isEmpty());
    // The host lists of that sign-on are cached: they must not stand in for
    // a sign-on the gateway did not accept.
    bool cachedLists = false;
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        cachedLists |= it.key().endsWith(QLatin1String("qvxparms.xml"));
    ASSERT_TRUE(cachedLists);

    const QString invalid = QString::fromLatin1(xfInvalidServerResponseText);
    struct Case {
        const char* name;
        QString fault;
        QString host;
        QString password;
        QString message;
    };
    const QList<Case> cases{
        {"gateway down", {}, QStringLiteral("127.0.0.1:1"), QStringLiteral("demo"), xfNotReachableText(1)},
        {"cut connection", QStringLiteral("count=50&cut=1"), host(), QStringLiteral("demo"),
         xfNotReachableText(m_sim.port())},
        {"status 500", QStringLiteral("count=50&status=500"), host(), QStringLiteral("demo"),
         xfSignOnText(xfMsgServerError).replace(QLatin1String("%ld"), QLatin1String("500"))},
        {"status 503", QStringLiteral("count=50&status=503"), host(), QStringLiteral("demo"),
         xfSignOnText(xfMsgServerError).replace(QLatin1String("%ld"), QLatin1String("503"))},
        {"status 401", QStringLiteral("count=50&status=401"), host(), QStringLiteral("demo"),
         xfSignOnText(xfMsgAccessDenied)},
        {"status 404", QStringLiteral("count=50&status=404"), host(), QStringLiteral("demo"),
         xfSignOnText(xfMsgNotExecutable)},
        {"type text/html", QStringLiteral("count=50&type=text/html"), host(), QStringLiteral("demo"), invalid},
        {"packing html", QStringLiteral("count=50&packing=html"), host(), QStringLiteral("demo"), invalid},
        {"deflated type on a plain answer", QStringLiteral("count=50&type=application/qv-deflated-xml-doc"), host(),
         QStringLiteral("demo"), invalid},
        {"wrong password", {}, host(), QStringLiteral("not-the-password"), xfSignOnText(xfMsgAccessDenied)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearFaults();
        if (!c.fault.isEmpty())
            setFault(c.fault);
        const SignOnRun run = signOn(c.host, c.password);
        EXPECT_EQ(run.signedOn, 0);
        EXPECT_EQ(run.shown, QStringList{c.message}) << run.shown.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(checksums(), before);
    }
    clearFaults();
}

TEST_F(SignOnFailureTest, ARefusedPasswordReachesTheGatewayOnce)
{
    const SignOnRun run = signOn(host(), QStringLiteral("not-the-password"));
    EXPECT_EQ(run.signedOn, 0);
    EXPECT_EQ(run.shown, QStringList{xfSignOnText(xfMsgAccessDenied)});
    QStringList withUserPassword;
    for (const QJsonObject& o : logLines())
        if (o.value(QStringLiteral("user")).toString() == QLatin1String("QVDEMO"))
            withUserPassword << QStringLiteral("%1 %2").arg(o.value(QStringLiteral("action")).toString())
                                    .arg(o.value(QStringLiteral("status")).toInt());
    EXPECT_EQ(withUserPassword, QStringList{QStringLiteral("GETSRVENV 401")});
}

TEST_F(SignOnFailureTest, AfterASignOnWithTracesNothingIsOpenToOthers)
{
    ASSERT_EQ(signOn(host(), QStringLiteral("demo")).signedOn, 1);
    // Traces on (a machine-wide setting), then a second full sign-on.
    const QString machineHive = qv::test::isolatedRoot() + QStringLiteral("/machine/registry/machine.reg");
    QByteArray hive = qv::test::readFile(machineHive);
    ASSERT_TRUE(hive.contains("\"TraceEnabled\"=sz:\"FALSE\""));
    hive.replace("\"TraceEnabled\"=sz:\"FALSE\"", "\"TraceEnabled\"=sz:\"TRUE\"");
    ASSERT_TRUE(qv::test::writeFile(machineHive, hive));
    const SignOnRun run = signOn(host(), QStringLiteral("demo"));
    ASSERT_EQ(run.signedOn, 1) << run.shown.join(QLatin1Char('|')).toStdString();

    QStringList open;
    int traces = 0;
    for (const char* d : {"config", "data", "cache", "tmp"}) {
        QDirIterator it(qv::test::isolatedRoot() + QLatin1Char('/') + QLatin1String(d),
                        QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            traces += path.contains(QLatin1String("/TRACES/")) ? 1 : 0;
            struct stat st {};
            ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
            const bool folder = S_ISDIR(st.st_mode);
            // No file that group or others can read, no folder they can enter.
            if ((folder && (st.st_mode & 011)) || (!folder && (st.st_mode & 044)))
                open << QStringLiteral("%1 %2").arg(st.st_mode & 0777, 0, 8).arg(path);
        }
    }
    EXPECT_GT(traces, 0);
    EXPECT_TRUE(open.isEmpty()) << open.join(QLatin1Char('\n')).toStdString();
    // Traces off again for the tests that follow in this program.
    hive = qv::test::readFile(machineHive);
    hive.replace("\"TraceEnabled\"=sz:\"TRUE\"", "\"TraceEnabled\"=sz:\"FALSE\"");
    ASSERT_TRUE(qv::test::writeFile(machineHive, hive));
}

} // namespace
