// The threaded IFS manager against the gateway simulator: requests queued
// one at a time, answered through the "done" event, settings that reach
// the worker, and the connection's user and password as they are sent.
#include "FileManagerSimFixture.h"

#include "filemanager/core/CZQDQuovaneFileManagerT.h"
#include "host/xfGatewayPrograms.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

using namespace fmtest;

namespace {

bool waitDone(CZQDQuovaneFileManagerT& fm)
{
    return waitFor([&fm] { return fm.GetDoneEvent().Wait(0); }, 20000);
}

TEST(ThreadedManager, DestroyedWithNothingQueuedStartsNoThread)
{
    auto fm = std::make_unique<CZQDQuovaneFileManagerT>();
    fm->SetShowFiles(0);
    fm->ChangeDirectory(QStringLiteral("/home"));
    EXPECT_EQ(nullptr, fm->GetThread());
    QElapsedTimer clock;
    clock.start();
    fm.reset();
    EXPECT_LT(clock.elapsed(), 50);
}

class ThreadedManagerTest : public FileManagerSimTest
{
protected:
    void SetUp() override
    {
        FileManagerSimTest::SetUp();
        hostWrite(QStringLiteral("/home/demo/a.txt"), "abc");
        hostWrite(QStringLiteral("/home/demo/sub/b.txt"), "bb");
    }
    CZQDQuovaneFileManagerT fm;
};

TEST_F(ThreadedManagerTest, OneRequestAtATimeAnsweredThroughTheDoneEvent)
{
    // The user goes in upper case, the mixed-case password as given.
    ASSERT_EQ(1, fm.OpenConnection(QStringLiteral("127.0.0.1"), QStringLiteral("tester"), kPassword, 0, sim.port()));
    EXPECT_EQ(kUser, fm.Worker().GetUser());
    EXPECT_EQ(kPassword, fm.Worker().GetPassword());
    EXPECT_EQ(kUser, fm.GetUser());
    EXPECT_EQ(nullptr, fm.GetThread()); // the connection test runs on this thread
    requests();

    EXPECT_FALSE(fm.GetDoneEvent().Wait(0)); // not set before the first operation
    EXPECT_EQ(nullptr, fm.ListDirectory(QStringLiteral("/home/demo")));
    EXPECT_EQ(0, fm.IsRequestRefused());
    EXPECT_NE(nullptr, fm.GetThread());
    EXPECT_EQ(nullptr, fm.ListDirectory(QStringLiteral("/home")));
    EXPECT_EQ(1, fm.IsRequestRefused());
    ASSERT_TRUE(waitDone(fm));
    EXPECT_EQ((QStringList{"a.txt", "sub"}), sortedNames(fm.GetLastResult()));
    // One listing reached the gateway (the directory list program run by
    // the command program), under the user in upper case.
    const QString commandProgram = xfCommandProgramName();
    int listings = 0;
    for (const QJsonObject& line : simtest::readRequestLog(log)) {
        if (line.value(QStringLiteral("action")).toString() == commandProgram) {
            ++listings;
            EXPECT_EQ(kUser, line.value(QStringLiteral("user")).toString());
        }
    }
    EXPECT_EQ(1, listings);
    requests();

    // The show flags act on the listings the worker makes.
    fm.SetShowFiles(0);
    EXPECT_EQ(0, fm.Worker().GetShowFiles());
    fm.ListDirectory(QStringLiteral("/home/demo"));
    ASSERT_EQ(0, fm.IsRequestRefused());
    ASSERT_TRUE(waitDone(fm));
    EXPECT_EQ(QStringList{"sub"}, sortedNames(fm.GetLastResult()));
    fm.SetShowFiles(1);

    // A tree, kept by the manager; then a download, an upload, a folder and
    // removals, each waited for.
    fm.ListTree(QStringLiteral("/home/demo"), QStringLiteral("/home"));
    ASSERT_TRUE(waitDone(fm));
    EXPECT_EQ((QStringList{"a.txt", "b.txt", "sub"}), sortedNames(fm.GetLastResult()));
    fm.GetFile(QStringLiteral("/home/demo/a.txt"), local(QStringLiteral("a.txt")));
    ASSERT_TRUE(waitDone(fm));
    EXPECT_EQ(QByteArray("abc"), qv::test::readFile(local(QStringLiteral("a.txt"))));
    fm.PutFile(local(QStringLiteral("a.txt")), QStringLiteral("/home/demo/c.txt"));
    ASSERT_TRUE(waitDone(fm));
    EXPECT_EQ(QByteArray("abc"), qv::test::readFile(hostFile(QStringLiteral("/home/demo/c.txt"))));
    fm.MakeDir(QStringLiteral("/home/demo/new"), 1);
    ASSERT_TRUE(waitDone(fm));
    EXPECT_TRUE(QFileInfo(hostFile(QStringLiteral("/home/demo/new"))).isDir());
    fm.RemoveDir(QStringLiteral("/home/demo/sub"), 1);
    ASSERT_TRUE(waitDone(fm));
    fm.RemoveFile(QStringLiteral("/home/demo/c.txt"));
    ASSERT_TRUE(waitDone(fm));
    EXPECT_FALSE(QFileInfo::exists(hostFile(QStringLiteral("/home/demo/sub"))));
    EXPECT_FALSE(QFileInfo::exists(hostFile(QStringLiteral("/home/demo/c.txt"))));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();

    // A worker's box is answered on this thread.
    fm.RemoveFile(QStringLiteral("/home/demo/missing.txt"));
    ASSERT_TRUE(waitDone(fm));
    EXPECT_EQ(QStringList{QStringLiteral("Impossibile eliminare /home/demo/missing.txt")}, boxes);
}

TEST_F(ThreadedManagerTest, AWrongPasswordIsRefusedAndPathsActOnTheWorker)
{
    EXPECT_EQ(0, fm.OpenConnection(QStringLiteral("127.0.0.1"), kUser, kPassword.toUpper(), 0, sim.port()));
    fm.SetRootPath(QStringLiteral("/home"));
    fm.SetHomePath(QStringLiteral("/home/demo"));
    EXPECT_EQ(QStringLiteral("/home"), fm.Worker().GetRootPath());
    EXPECT_EQ(QStringLiteral("/home/demo"), fm.Worker().GetHomePath());
    EXPECT_EQ(1, fm.ChangeDirectory(QStringLiteral("/home/demo")));
    EXPECT_EQ(QStringLiteral("/home/demo"), fm.Worker().GetCurrentPath());
    EXPECT_EQ(0, fm.ChangeDirectory(QStringLiteral("/tmp")));
    EXPECT_EQ(QStringLiteral("/home/demo/x"), fm.ResolvePath(QStringLiteral("x")));
    EXPECT_EQ(1, fm.IsRootPath(QStringLiteral("/home")));
    // Not connected: the listing is empty and the worker says why.
    fm.ListDirectory(QString());
    ASSERT_TRUE(waitDone(fm));
    ASSERT_NE(nullptr, fm.GetLastResult());
    EXPECT_EQ(0, fm.GetLastResult()->GetCount());
    EXPECT_EQ(QStringList{QStringLiteral("Non sei connesso a nessun server...")}, boxes);
}

} // namespace
