// The command-line sign-on (qv-signon) against the gateway simulator after
// one good sign-on of the same user in the same folders: every failure of
// the gateway ends with no sign-on, a non-zero exit, the reason on standard
// error and the cached lists and settings untouched; a refused password
// reaches the gateway once; what the sign-on writes is private.
#include "common/SimHarness.h"
#include "common/TestSupport.h"
#include "host/xfSignOn.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace simtest;

namespace {

struct SignOnRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    QByteArray echoed; // what the terminal showed of the typing
};

class SignOnFailureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_root = qv::test::freshFolder(QStringLiteral("signon"));
        for (const char* d : {"home", "config", "data", "cache", "tmp", "machine"})
            QDir().mkpath(m_root + QLatin1Char('/') + QLatin1String(d));
        m_log = m_root + QStringLiteral("/requests.log");
        QString error;
        ASSERT_TRUE(m_sim.start({QStringLiteral("--log"), m_log}, &error)) << error.toStdString();
        ASSERT_FALSE(qEnvironmentVariable("QV_SIGNON").isEmpty());
    }

    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_sim.port()); }

    // qv-signon in this test's own folders, the password on standard input
    // (or, with `terminal`, typed on a pseudo-terminal after the prompt).
    SignOnRun signOn(const QString& hostText, const QString& password, const QStringList& extra = {},
                     bool terminal = false)
    {
        const QString systemFile = m_root + QStringLiteral("/system-password");
        qv::test::writeFile(systemFile, "system\n");
        QFile::setPermissions(systemFile, QFile::ReadOwner | QFile::WriteOwner);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_root + QStringLiteral("/home"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_root + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_root + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_root + QStringLiteral("/cache"));
        env.insert(QStringLiteral("TMPDIR"), m_root + QStringLiteral("/tmp"));
        env.insert(QStringLiteral("QV_MACHINE_ROOT"), m_root + QStringLiteral("/machine"));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")); // the file form of the secret store
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(m_root);
        int master = -1;
        if (terminal) {
            master = ::posix_openpt(O_RDWR | O_NOCTTY);
            if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
                return {};
            p.setStandardInputFile(QString::fromLocal8Bit(::ptsname(master)));
        }
        p.start(qEnvironmentVariable("QV_SIGNON"),
                extra
                    + QStringList{QStringLiteral("--system-password-file"), systemFile, QStringLiteral("/H") + hostText,
                                  QStringLiteral("/UQVDEMO"), QStringLiteral("/AQVDEMO")});
        SignOnRun run;
        if (!p.waitForStarted(10000))
            return run;
        if (terminal) {
            p.setReadChannel(QProcess::StandardError);
            QByteArray prompt;
            while (!prompt.contains("Password: ") && p.waitForReadyRead(10000))
                prompt += p.readAllStandardError();
            run.err = prompt;
            const QByteArray typed = password.toUtf8() + '\n';
            if (::write(master, typed.constData(), size_t(typed.size())) != typed.size())
                return run;
        } else {
            p.write(password.toUtf8() + '\n');
            p.closeWriteChannel();
        }
        p.waitForFinished(60000);
        if (master >= 0) {
            ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
            char buffer[256];
            ssize_t n = 0;
            while ((n = ::read(master, buffer, sizeof buffer)) > 0)
                run.echoed.append(buffer, int(n));
            ::close(master);
        }
        run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        run.out = p.readAllStandardOutput();
        run.err += p.readAllStandardError();
        return run;
    }

    // Every cache and settings file of the client, by path, with its checksum.
    QMap<QString, QByteArray> checksums() const
    {
        QMap<QString, QByteArray> sums;
        for (const char* d : {"config", "data", "cache", "machine"}) {
            QDirIterator it(m_root + QLatin1Char('/') + QLatin1String(d), QDir::Files | QDir::Hidden,
                            QDirIterator::Subdirectories);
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

    // qv-signon writes each message on one line.
    static QByteArray oneLine(QString text) { return text.replace(QLatin1Char('\n'), QLatin1Char(' ')).toUtf8(); }

    QString m_root;
    QString m_log;
    SimProcess m_sim;
};

TEST_F(SignOnFailureTest, EveryFailureAfterAGoodSignOnSaysWhyAndLeavesTheCachesAlone)
{
    const SignOnRun good = signOn(host(), QStringLiteral("demo"));
    ASSERT_EQ(good.exitCode, 0) << good.err.toStdString();
    ASSERT_TRUE(good.out.contains("signed-on: yes"));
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
        EXPECT_NE(run.exitCode, 0);
        EXPECT_TRUE(run.out.contains("signed-on: no")) << run.out.toStdString();
        EXPECT_TRUE(run.err.contains(oneLine(c.message)))
            << "stderr: " << run.err.toStdString() << "\nexpected: " << oneLine(c.message).toStdString();
        EXPECT_EQ(checksums(), before);
    }
    clearFaults();
}

TEST_F(SignOnFailureTest, ARefusedPasswordReachesTheGatewayOnce)
{
    const SignOnRun run = signOn(host(), QStringLiteral("not-the-password"));
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(oneLine(xfSignOnText(xfMsgAccessDenied)))) << run.err.toStdString();
    QStringList withUserPassword;
    for (const QJsonObject& o : logLines())
        if (o.value(QStringLiteral("user")).toString() == QLatin1String("QVDEMO"))
            withUserPassword << QStringLiteral("%1 %2").arg(o.value(QStringLiteral("action")).toString())
                                    .arg(o.value(QStringLiteral("status")).toInt());
    EXPECT_EQ(withUserPassword, QStringList{QStringLiteral("GETSRVENV 401")});
}

TEST_F(SignOnFailureTest, AfterASignOnWithTracesNothingIsOpenToOthers)
{
    ASSERT_EQ(signOn(host(), QStringLiteral("demo")).exitCode, 0);
    // Traces on (a machine-wide setting), then a second full sign-on.
    const QString machineHive = m_root + QStringLiteral("/machine/registry/machine.reg");
    QByteArray hive = qv::test::readFile(machineHive);
    ASSERT_TRUE(hive.contains("\"TraceEnabled\"=sz:\"FALSE\""));
    hive.replace("\"TraceEnabled\"=sz:\"FALSE\"", "\"TraceEnabled\"=sz:\"TRUE\"");
    ASSERT_TRUE(qv::test::writeFile(machineHive, hive));
    const SignOnRun run = signOn(host(), QStringLiteral("demo"));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    QStringList open;
    int traces = 0;
    for (const char* d : {"config", "data", "cache", "tmp"}) {
        QDirIterator it(m_root + QLatin1Char('/') + QLatin1String(d), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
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
}

TEST_F(SignOnFailureTest, APasswordFileRefusedForItsModeIsLeftAsItWas)
{
    const QString file = m_root + QStringLiteral("/password");
    ASSERT_TRUE(qv::test::writeFile(file, "demo\n"));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    const SignOnRun refused = signOn(host(), QString(), {QStringLiteral("--password-file"), file});
    EXPECT_EQ(refused.exitCode, 3);
    EXPECT_TRUE(refused.err.contains("0600")) << refused.err.toStdString();
    EXPECT_EQ(qv::test::readFile(file), QByteArray("demo\n"));

    // The same file made private is read and consumed.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    const SignOnRun accepted = signOn(host(), QString(), {QStringLiteral("--password-file"), file});
    EXPECT_EQ(accepted.exitCode, 0) << accepted.err.toStdString();
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(SignOnFailureTest, APasswordTypedOnATerminalIsAskedFor)
{
    const SignOnRun run = signOn(host(), QStringLiteral("demo"), {}, true);
    EXPECT_TRUE(run.err.startsWith("Password: ")) << run.err.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_FALSE(run.echoed.contains("demo")) << run.echoed.toStdString(); // typed without echo
}

} // namespace
