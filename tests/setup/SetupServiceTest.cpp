// The setup-service client and the service state against the test daemon
// (qv-setup-service-sim) on a socket of the test's own.
#include "SetupTestSupport.h"

#include "foundation/CQuovaneRegistry.h"
#include "setup/core/CZSetupServiceClient.h"
#include "setup/core/CZWindowsService.h"
#include "setup/core/xfInstallHelpers.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <csignal>
#include <unistd.h>

namespace {

// The environment variable wins over the path built in at compile time, and an empty variable
// counts as unset. With neither, the result is empty and the fixture skips its tests.
QString daemonPath()
{
    const QByteArray env = qgetenv("QV_SETUP_SERVICE_SIM");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
#ifdef QV_SETUP_SERVICE_SIM_PATH
    return QStringLiteral(QV_SETUP_SERVICE_SIM_PATH);
#else
    return QString();
#endif
}

// Runs the daemon as a separate process. The client learns the socket and the account from the
// machine settings, the daemon gets the socket on its command line, and the tests see what arrived
// by reading the daemon's request log.
class SetupService : public SetupFiles
{
protected:
    void SetUp() override
    {
        SetupFiles::SetUp();
        // A skip in SetUp keeps the test body from running, but TearDown still runs, so stopping
        // has to cope with a daemon that was never started.
        if (daemonPath().isEmpty() || !QFileInfo(daemonPath()).isExecutable())
            GTEST_SKIP() << "qv-setup-service-sim is not built";
        socket = base + QStringLiteral("/run/quovane400/ZSETUPMANAGER");
        requests = base + QStringLiteral("/requests.log");
        setMachineValue(xfSetupServiceSocketSetting, socket);
        // A daemon that runs as this (non-root) user is the configured
        // service account.
        QString user;
        xfGetCurrentUserName(user);
        setMachineValue(xfSetupServiceUserSetting, ::geteuid() == 0 ? QString() : user);
    }

    void TearDown() override
    {
        // The daemon goes first: its socket and log lie in the folder of the parent class, which
        // should not be taken down while a process still uses it.
        stopDaemon();
        SetupFiles::TearDown();
    }

    static void setMachineValue(const char* name, const QString& value)
    {
        CQuovaneRegistry registry;
        ASSERT_TRUE(registry.SetRootValue(QLatin1String(name), value));
    }

    bool startDaemon(const QStringList& more = {})
    {
        daemon.start(daemonPath(), QStringList{QStringLiteral("--socket"), socket, QStringLiteral("--log"), requests}
                                       + more);
        if (!daemon.waitForStarted())
            return false;
        // The daemon prints a line when it is listening, and connecting before that would be a
        // race. The buffer is checked before each wait, because the line may already be there or
        // may have arrived only in part. A wait that times out after ten seconds, or a daemon that
        // exits, ends the start as a failure.
        while (!daemon.canReadLine())
            if (!daemon.waitForReadyRead(10000))
                return false;
        return daemon.readLine().trimmed() == "ready";
    }

    void stopDaemon()
    {
        // Makes a second call harmless, for instance after a test has killed the daemon itself.
        if (daemon.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(daemon.processId()), SIGTERM);
        // SIGTERM lets the daemon end in its own way for up to five seconds. After that it is
        // killed, and the second wait collects the process so that none is left behind.
        if (!daemon.waitForFinished(5000)) {
            daemon.kill();
            daemon.waitForFinished();
        }
    }

    // The requests the daemon recorded, in order.
    QList<QJsonObject> received() const
    {
        QList<QJsonObject> lines;
        // The log has one JSON object per line. Splitting at the line breaks leaves an empty piece
        // after the last one, which would otherwise count as a request.
        for (const QByteArray& line : qv::test::readFile(requests).split('\n'))
            if (!line.isEmpty())
                lines << QJsonDocument::fromJson(line).object();
        return lines;
    }

    QString socket, requests;
    QProcess daemon;
};

} // namespace

TEST_F(SetupService, ARequestIsUtf16WithoutTerminator)
{
    ASSERT_TRUE(startDaemon());
    CZSetupServiceClient client;
    ASSERT_EQ(1, client.Connect());
    EXPECT_EQ(1, client.Send(QStringLiteral("abc")));
    // The reply is "OK;" in little-endian UTF-16. The length is given because every second byte is
    // zero and would end a plain C string after the O.
    EXPECT_EQ(QByteArray("O\0K\0;\0", 6), client.GetLastReply());
    const QList<QJsonObject> lines = received();
    ASSERT_EQ(1, lines.size());
    // Three characters of two bytes each make 6; a terminating zero character would make it 8.
    EXPECT_EQ(6, lines[0].value(QStringLiteral("bytes")).toInt());
    EXPECT_EQ(QStringLiteral("610062006300"), lines[0].value(QStringLiteral("hex")).toString());
}

TEST_F(SetupService, ADaemonThatClosesAfterEveryRequestReceivesThemAll)
{
    ASSERT_TRUE(startDaemon({QStringLiteral("--close-after-each")}));
    CZSetupServiceClient client;
    // Connect is called once for four requests although the daemon drops the connection after
    // each, so Send has to restore the connection by itself.
    ASSERT_EQ(1, client.Connect());
    const QStringList sent = {QStringLiteral("RegisterComponent;VIEWER;/opt/q/viewer.bin;"),
                              QStringLiteral("RegisterServer;/opt/q/ctl.ocx;"),
                              QStringLiteral("MoveAtReboot;/tmp/a;/opt/q/a;"), QStringLiteral("RegisterServer;x;")};
    for (const QString& request : sent)
        EXPECT_EQ(1, client.Send(request)) << request.toStdString();
    QStringList texts;
    for (const QJsonObject& line : received())
        texts << line.value(QStringLiteral("text")).toString();
    // Comparing the whole list catches a request that was lost, sent twice by a retry, or sent out
    // of order.
    EXPECT_EQ(sent, texts);
}

// A catalog name or path with ";" or a control character would add or split
// a field of the request: such a request is never sent.
TEST_F(SetupService, FieldsWithSeparatorsOrControlCharactersAreNotSent)
{
    ASSERT_TRUE(startDaemon());
    CZSetupServiceClient client;
    ASSERT_EQ(1, client.Connect());
    // The separator is tried in either field, then a line feed, the control character 1, and
    // U+2028. The last is a Unicode line separator outside the ASCII control range, so a check for
    // codes below 32 would let it through.
    const QStringList refused[] = {
        {QStringLiteral("VIEWER;RegisterServer"), QStringLiteral("/opt/q/viewer.bin")},
        {QStringLiteral("VIEWER"), QStringLiteral("/opt/q/a;b.bin")},
        {QStringLiteral("VIEW\nER"), QStringLiteral("/opt/q/viewer.bin")},
        {QStringLiteral("VIEWER"), QStringLiteral("/opt/q/\x01.bin")},
        {QStringLiteral("VIEW") + QChar(0x2028) + QStringLiteral("ER"), QStringLiteral("/opt/q/viewer.bin")},
    };
    for (const QStringList& fields : refused) {
        EXPECT_FALSE(CZSetupServiceClient::FieldsAllowed(fields)) << fields.join(QLatin1Char('|')).toStdString();
        // The check is tested alone and through SendRequest, because a caller that never asks
        // FieldsAllowed must be stopped as well.
        EXPECT_EQ(0, client.SendRequest(QStringLiteral("RegisterComponent"), fields));
    }
    // Read before the valid request goes out, while the log must still be empty.
    EXPECT_TRUE(received().isEmpty());
    // The rule is not limited to ASCII: an accented letter passes. Name and fields are each
    // followed by a semicolon, the last one included.
    EXPECT_EQ(1, client.SendRequest(QStringLiteral("RegisterComponent"),
                                    {QStringLiteral("VIEWER"), QStringLiteral("/opt/q/vièwer.bin")}));
    const QList<QJsonObject> lines = received();
    ASSERT_EQ(1, lines.size());
    EXPECT_EQ(lines[0].value(QStringLiteral("text")).toString(), QStringLiteral("RegisterComponent;VIEWER;/opt/q/vièwer.bin;"));
}

TEST_F(SetupService, WithoutADaemonConnectWaitsOnceAndAnswersZero)
{
    CZSetupServiceClient client;
    EXPECT_EQ(0, client.Connect());
    EXPECT_EQ(0, client.IsConnected());
    // A missing socket costs one wait and no loop of retries, so a caller without the service is
    // not held up for long.
    EXPECT_EQ(1, client.GetPipe().GetWaitCount());
    EXPECT_FALSE(QFile::exists(socket));
    // The client must not create the socket or its folder; both are the daemon's to make.
    EXPECT_FALSE(QFile::exists(QFileInfo(socket).absolutePath()));
}

TEST_F(SetupService, ADaemonOfAnotherAccountReceivesNothing)
{
    // The mismatch is reached in two ways. Root can start the daemon as another user; an ordinary
    // user cannot, so there the account name stored by SetUp is overwritten while the daemon still
    // runs as this user.
    if (::geteuid() == 0) {
        ASSERT_TRUE(startDaemon({QStringLiteral("--user"), QStringLiteral("nobody")}));
    } else {
        setMachineValue(xfSetupServiceUserSetting, QString());
        ASSERT_TRUE(startDaemon());
    }
    CZSetupServiceClient client;
    EXPECT_EQ(0, client.Connect());
    // Sending after the refused connection must fail too, since Send can open a connection by
    // itself.
    EXPECT_EQ(0, client.Send(QStringLiteral("RegisterServer;x;")));
    EXPECT_TRUE(received().isEmpty());
}

TEST_F(SetupService, TheServiceStateFollowsTheDaemon)
{
    const QString name = QString::fromLatin1(xfSetupServiceName);
    // Both objects exist before the daemon does and are used through all three stages, so an
    // answer remembered from an earlier stage would fail.
    CZWindowsService service(name);
    CZWindowsServiceControl control;
    EXPECT_FALSE(service.IsInstalled());
    EXPECT_FALSE(control.OpenService(name));
    // Zero means that no service could be opened, which is different from 1, a service that is
    // there but stopped.
    EXPECT_EQ(0, control.QueryStatus());

    ASSERT_TRUE(startDaemon());
    EXPECT_TRUE(service.IsInstalled());
    EXPECT_TRUE(control.OpenService(name));
    EXPECT_EQ(4, control.QueryStatus());
    EXPECT_EQ(QStringLiteral("Running"), control.GetStateText());

    // A daemon that died leaves its socket: installed, but stopped.
    daemon.kill();
    daemon.waitForFinished();
    EXPECT_TRUE(service.IsInstalled());
    // The control is not opened again: the handle from the running stage has to notice that the
    // daemon has ended.
    EXPECT_EQ(1, control.QueryStatus());
    EXPECT_EQ(QStringLiteral("Stopped"), control.GetStateText());

    // Another service name has a socket of its own.
    CZWindowsService other(QStringLiteral("Some Other Service"));
    EXPECT_FALSE(other.IsInstalled());
}

TEST_F(SetupService, TheDaemonsSocketIsAGroupChannelInAFolderOnlyItsOwnerWrites)
{
    ASSERT_TRUE(startDaemon());
    // Qt reports the rights of the owner and of the current user separately, and here the daemon
    // runs as the current user, so both sets appear. Together with the group this is mode 0660,
    // and the exact comparison rules out access for others.
    EXPECT_EQ(QFileDevice::Permissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                       | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::WriteGroup),
              QFileInfo(socket).permissions());
    const QFileInfo folder(QFileInfo(socket).absolutePath());
    // Whoever may write to a folder can remove or replace what lies in it, whatever the mode of
    // the socket itself. Only the write bits are checked; reading the folder is left open.
    EXPECT_FALSE(folder.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther));
}
