// The notification channel: naming, ownership between two instances, the
// owner-only segment and folder, and the files taken from the folder.
#include "EnvTestSupport.h"
#include "environment/xfNotificationChannel.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using qv::test::EnvironmentTest;

// Gives each test a fixed user and a host of its own, the two parts the channel name is made from,
// and closes the channel at the end.
class NotificationChannelTest : public EnvironmentTest
{
protected:
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        m_env->SetUser(QStringLiteral("USER1"));
        // Segments are named per user across the machine: each test process
        // takes a host of its own so that tests running side by side never
        // meet each other's channel.
        m_env->SetHost(QStringLiteral("alpha%1.beta:4400").arg(::getpid()));
    }
    void TearDown() override
    {
        // The channel is switched off while m_env can still be used, before the base class takes
        // its environment down.
        m_env->EnableNotificationChannel(0);
        EnvironmentTest::TearDown();
    }
};

// The port after the colon is dropped, the dot becomes an underscore and the letters become
// capitals: alpha.beta:4400 turns into ALPHA_BETA. The folder is kept as given.
TEST_F(NotificationChannelTest, NameFromUserAndHost)
{
    xfNotificationChannel channel;
    xfFormatNotificationChannelName(channel, QStringLiteral("USER1"), QStringLiteral("alpha.beta:4400"),
                                    QStringLiteral("/x"));
    EXPECT_EQ(channel.GetChannelName(), QStringLiteral("Global\\USER1_ALPHA_BETA_NotificationChannel"));
    EXPECT_EQ(channel.GetBaseFolder(), QStringLiteral("/x"));
}

TEST_F(NotificationChannelTest, SegmentIsOwnerOnlyAndFolderPrivate)
{
    m_env->EnableNotificationChannel(1);
    ASSERT_TRUE(m_env->m_notificationChannel);
    ASSERT_TRUE(m_env->m_notificationChannel->IsOpen());
    EXPECT_TRUE(m_env->m_notificationChannel->IsOwner());

    struct stat st {};
    // On Linux a POSIX shared memory segment shows up as a file under /dev/shm, so its mode and
    // owner can be read with stat. SegmentName must bring its own leading slash, as none is added
    // here.
    const QByteArray segment = "/dev/shm"
        + CSharedMemory::SegmentName(m_env->m_notificationChannel->GetChannelName());
    ASSERT_EQ(::stat(segment.constData(), &st), 0) << segment.constData();
    // The mask drops the file type bits of st_mode and leaves the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_uid, ::getuid());

    const QString folder = m_env->GetNotificationDirectory();
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(QFile::encodeName(folder + QStringLiteral("/notify.chn")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(NotificationChannelTest, SecondInstanceLetsGo)
{
    m_env->EnableNotificationChannel(1);
    ASSERT_TRUE(m_env->m_notificationChannel->IsOpen());

    xf400EnvironmentControl second;
    second.SetApplicationName(QStringLiteral("QUOVANE400"));
    second.SetUser(QStringLiteral("USER1"));
    // Same user and same host give the same channel name, which is what makes the two instances
    // compete. The host has to be taken from m_env because it contains the process id.
    second.SetHost(m_env->GetHost());
    second.EnableNotificationChannel(1);
    // The instance that comes second still gets a channel object, but a closed one. Code that uses
    // the channel must therefore test IsOpen, not just the pointer.
    ASSERT_TRUE(second.m_notificationChannel);
    EXPECT_FALSE(second.m_notificationChannel->IsOpen());
    // Polling tries again to take the channel; as long as the first instance owns it, the poll
    // reports 0 and the channel stays closed.
    EXPECT_EQ(second.PollNotificationChannel(), 0);
    EXPECT_FALSE(second.m_notificationChannel->IsOpen());

    // Once the owner ends, the next poll creates the channel.
    m_env->EnableNotificationChannel(0);
    // The result is 0 although this very poll opens the channel: the return value tells of
    // notifications, not of a change of ownership.
    EXPECT_EQ(second.PollNotificationChannel(), 0);
    EXPECT_TRUE(second.m_notificationChannel->IsOpen());
    EXPECT_TRUE(second.m_notificationChannel->IsOwner());
    // TearDown switches off the channel of m_env only, so the second instance has to be ended
    // here.
    second.EnableNotificationChannel(0);
}

// Polling must not create a channel as a side effect, and taking a file must cope with the missing
// channel object.
TEST_F(NotificationChannelTest, DisabledChannelPollsNothing)
{
    EXPECT_EQ(m_env->PollNotificationChannel(), 0);
    EXPECT_FALSE(m_env->m_notificationChannel);
    EXPECT_TRUE(xfTakeNotificationFile(*m_env).isEmpty());
}

TEST_F(NotificationChannelTest, TakesTheNamedFileAndClearsTheRecord)
{
    m_env->EnableNotificationChannel(1);
    const QString folder = m_env->GetNotificationDirectory();
    ASSERT_TRUE(qv::test::writeFile(folder + QStringLiteral("/n1.xml"), "<QVDOC/>"));

    // Plays the sending side: it attaches to the existing segment by its name and posts a bare
    // file name, which the receiver joins to its own notification folder.
    xfNotificationChannel agent;
    agent.SetChannelName(m_env->m_notificationChannel->GetChannelName());
    ASSERT_TRUE(agent.Open());
    ASSERT_TRUE(agent.PostMessage(QStringLiteral("n1.xml")));
    // The poll has to come first: it notes the message in the environment, and
    // xfTakeNotificationFile works from that.
    EXPECT_NE(m_env->PollNotificationChannel(), 0);

    EXPECT_EQ(xfTakeNotificationFile(*m_env), folder + QStringLiteral("/n1.xml"));
    // Read through the agent's own object, so this shows that the shared record itself was cleared
    // and not just the environment's copy. If the mark or the text stayed, the same file would be
    // announced again.
    EXPECT_EQ(agent.GetPendingMark(), 0);
    QString text;
    EXPECT_FALSE(agent.ReadMessage(text));
    EXPECT_TRUE(xfTakeNotificationFile(*m_env).isEmpty());
}

TEST_F(NotificationChannelTest, PendingMarkWithoutTextTakesFirstXmlFile)
{
    m_env->EnableNotificationChannel(1);
    const QString folder = m_env->GetNotificationDirectory();
    ASSERT_TRUE(qv::test::writeFile(folder + QStringLiteral("/b.xml"), "<QVDOC/>"));
    ASSERT_TRUE(qv::test::writeFile(folder + QStringLiteral("/a.xml"), "<QVDOC/>"));
    ASSERT_TRUE(qv::test::writeFile(folder + QStringLiteral("/a.txt"), "x"));
    // Sets the mark by hand and leaves the pending name empty, so the folder has to be searched.
    // a.xml wins over b.xml by name although it was written later, and a.txt, which would sort
    // before both, does not count because of its ending.
    m_env->m_pendingNotificationFlag = 1;
    EXPECT_EQ(xfTakeNotificationFile(*m_env), folder + QStringLiteral("/a.xml"));
    // b.xml is still there: the next poll is asked for.
    EXPECT_EQ(m_env->m_pendingNotificationFlag, 1);
}

TEST_F(NotificationChannelTest, NamesThatLeaveTheFolderAreRefused)
{
    const QString folder = m_env->GetNotificationDirectory();
    ASSERT_TRUE(qv::test::writeFile(folder + QStringLiteral("/ok.xml"), "x"));
    const QString outside = qv::test::freshFolder(QStringLiteral("outside"));
    ASSERT_TRUE(qv::test::writeFile(outside + QStringLiteral("/secret.xml"), "x"));
    // The target exists, so link.xml is refused for being a link that leads outside and not
    // because it leads nowhere.
    ASSERT_EQ(::symlink(QFile::encodeName(outside + QStringLiteral("/secret.xml")).constData(),
                        QFile::encodeName(folder + QStringLiteral("/link.xml")).constData()),
              0);
    // A folder with the right ending: the name alone is not enough, it must be a file.
    QDir(folder).mkdir(QStringLiteral("sub.xml"));

    // The accepted name comes first, to show that the folder itself is fine and that the refusals
    // below are due to the names.
    EXPECT_EQ(xfNotificationFilePath(folder, QStringLiteral("ok.xml")), folder + QStringLiteral("/ok.xml"));
    for (const char* bad : {"../outside/secret.xml", "/etc/passwd", "a/b.xml", "..\\x.xml", "..", ".hidden",
                            "link.xml", "sub.xml", "missing.xml", ""})
        EXPECT_TRUE(xfNotificationFilePath(folder, QString::fromLatin1(bad)).isEmpty()) << bad;

    m_env->EnableNotificationChannel(1);
    // Puts the name where a poll would leave it. The refused name must also be dropped, or it
    // would stay pending and be tried again at each later take.
    m_env->m_pendingNotification = QStringLiteral("../outside/secret.xml");
    EXPECT_TRUE(xfTakeNotificationFile(*m_env).isEmpty());
    EXPECT_TRUE(m_env->m_pendingNotification.isEmpty());
}

TEST_F(NotificationChannelTest, AFolderOthersMayWriteToGivesNoFile)
{
    const QString folder = m_env->GetNotificationDirectory();
    ASSERT_TRUE(qv::test::writeFile(folder + QStringLiteral("/ok.xml"), "x"));
    // Proves that the file is accepted under the folder's own mode, so that the empty results in
    // the loop can come only from the changed mode.
    ASSERT_FALSE(xfNotificationFilePath(folder, QStringLiteral("ok.xml")).isEmpty());
    // 0705 gives others no right to write and is refused all the same, so the rule is stricter
    // than the test's name says. The mode goes back to 0700 after the loop.
    for (mode_t mode : {0770, 0705, 0777}) {
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), mode), 0);
        EXPECT_TRUE(xfNotificationFilePath(folder, QStringLiteral("ok.xml")).isEmpty()) << std::oct << mode;
    }
    ::chmod(QFile::encodeName(folder).constData(), 0700);
}

} // namespace
