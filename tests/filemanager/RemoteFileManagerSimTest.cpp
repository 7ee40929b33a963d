// The IFS back end against the gateway simulator over loopback.
#include "FileManagerSimFixture.h"

#include "filemanager/core/CZQDQuovaneFileManager.h"

#include <QFileInfo>

using namespace fmtest;

namespace {

// Exercises the file manager for the host's file system, first its path rules on an unconnected
// object, then its operations over a real loopback connection. The connected tests share a fixture
// that opens the connection and clears the request log before each test. An operation is judged by
// its result, 1 or 0, by the requests the simulator logged, by the files left on the simulated
// host and by the message boxes raised, so a refusal can be told from a failure on the host.
TEST(RemoteFileManagerPaths, ResolveValidateAndParents)
{
    CZQDQuovaneFileManager fm;
    EXPECT_EQ(QStringLiteral("/quovane400"), fm.GetHomePath());
    EXPECT_EQ(QStringLiteral("/x"), fm.ResolvePath(QStringLiteral("x"))); // no current path
    // No connection is open, yet the change succeeds. The relative paths in the table below are
    // resolved against this "/a".
    ASSERT_EQ(1, fm.ChangeDirectory(QStringLiteral("/a")));
    // "x/../y" is joined to "/a/x/../y" and reduced to "/a/y". An empty path means the current
    // folder, while "." resolves to an empty string.
    const struct {
        const char* path;
        const char* resolved;
    } resolves[] = {
        {"x", "/a/x"}, {"/b/./c/", "/b/c"}, {"", "/a"}, {"..", "/"}, {"../", "/"}, {".", ""}, {"x/../y", "/a/y"},
    };
    for (const auto& c : resolves)
        EXPECT_EQ(QString::fromLatin1(c.resolved), fm.ResolvePath(QString::fromLatin1(c.path))) << c.path;

    EXPECT_EQ(QStringLiteral("/"), fm.GetParentPath(QStringLiteral("/a")));
    EXPECT_EQ(QStringLiteral("/a"), fm.GetParentPath(QStringLiteral("/a/b/")));
    EXPECT_EQ(QStringLiteral("/"), fm.GetParentPath(QStringLiteral("/")));
    EXPECT_EQ(1, fm.IsRootPath(QStringLiteral("/")));

    // With no root set, a path must be absolute and outside /QSYS.LIB, in whatever case and after
    // ".." is worked out; "/QSYS.LIBRARY" passes because whole names are compared. With a root,
    // the path must be the root or lie below it: "/home/ab" merely starts with the same letters,
    // and "/home/a/../b" ends up at "/home/b".
    const struct {
        const char* root;
        const char* path;
        int valid;
    } valids[] = {
        {"", "/", 1},
        {"", "relative", 0},
        {"", "/QSYS.LIB", 0},
        {"", "/QSys.lib/", 0},
        {"", "/qsys.lib/QGPL.LIB", 0},
        {"", "/home/../QSYS.LIB/x", 0},
        {"", "/QSYS.LIBRARY", 1},
        {"/home/a", "/home/a", 1},
        {"/home/a", "/HOME/A/x", 1},
        {"/home/a", "/home/ab", 0},
        {"/home/a", "/home/b", 0},
        {"/home/a", "/home/a/../b", 0},
        {"/home/a", "/", 0},
    };
    for (const auto& c : valids) {
        fm.SetRootPath(QString::fromLatin1(c.root));
        EXPECT_EQ(c.valid, fm.IsValidPath(QString::fromLatin1(c.path))) << c.root << " " << c.path;
    }
    fm.SetRootPath(QStringLiteral("/home/a"));
    // The root is its own parent, so going up cannot leave it.
    EXPECT_EQ(QStringLiteral("/home/a"), fm.GetParentPath(QStringLiteral("/home/a")));
    EXPECT_EQ(1, fm.IsRootPath(QStringLiteral("/home/A/")));
    EXPECT_EQ(0, fm.ChangeDirectory(QStringLiteral("/home/b")));
    // The refused change leaves the current path alone. It is still the "/a" from before the root
    // was set, as setting a root does not move it.
    EXPECT_EQ(QStringLiteral("/a"), fm.GetCurrentPath());
}

class RemoteFileManagerTest : public FileManagerSimTest
{
protected:
    void SetUp() override
    {
        FileManagerSimTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // connection.
        ASSERT_EQ(1, fm.OpenConnection(QStringLiteral("127.0.0.1"), kUser, kPassword, 0, sim.port()));
        // Drops the requests made by the login, so that each test finds just its own in the log.
        requests();
    }
    CZQDQuovaneFileManager fm;
};

TEST_F(RemoteFileManagerTest, ListingsHideTheSystemFoldersAtTheTopOnly)
{
    hostWrite(QStringLiteral("/home/demo/a.txt"), "abc");
    hostWrite(QStringLiteral("/qopt.txt"), "not a folder of the system");
    EXPECT_EQ((QStringList{"home", "qopt.txt", "quovane400"}), sortedNames(fm.ListDirectory(QStringLiteral("/"))));
    EXPECT_TRUE(boxes.isEmpty());

    CxfQFileManagerList* home = fm.ListDirectory(QStringLiteral("/home"));
    // A QIBM folder is listed here, below /home, though the listing of "/" above shows none of the
    // system's folders.
    EXPECT_EQ((QStringList{"QIBM", "demo"}), sortedNames(home));
    for (int i = 0; i < home->GetCount(); ++i) {
        EXPECT_EQ(QStringLiteral("/home"), home->GetAt(i)->GetFolder());
        EXPECT_EQ(QStringLiteral("D"), home->GetAt(i)->GetType());
        EXPECT_EQ(kUser, home->GetAt(i)->GetUser());
    }

    ASSERT_EQ(1, fm.ChangeDirectory(QStringLiteral("/home/demo")));
    // An empty path lists the current folder, which is why the directory is changed first.
    CxfQFileManagerList* demo = fm.ListDirectory(QString());
    ASSERT_EQ(1, demo->GetCount());
    EXPECT_EQ(3u, demo->GetAt(0)->GetSize());
    EXPECT_EQ(QStringLiteral("F"), demo->GetAt(0)->GetType());
    // The folder holds a single file, so without files its listing is empty. The setting stays on
    // the manager and is turned back on for the checks that follow.
    fm.SetShowFiles(0);
    EXPECT_EQ(0, fm.ListDirectory(QString())->GetCount());
    fm.SetShowFiles(1);

    // A refused path and a missing folder leave the listing empty.
    EXPECT_EQ(0, fm.ListDirectory(QStringLiteral("/QSYS.LIB"))->GetCount());
    EXPECT_EQ(QStringList{QStringLiteral("E' stato richiesto un path non valido")}, boxes);
    EXPECT_EQ(0, fm.ListDirectory(QStringLiteral("/home/missing"))->GetCount());

    // The whole tree comes back as one flat list owned by the caller. Each entry's relative folder
    // is counted from the second argument: with "/" the file in /home/demo gets "home/demo".
    std::unique_ptr<CxfQFileManagerList> tree = fm.ListTree(QStringLiteral("/home"), QStringLiteral("/"));
    ASSERT_TRUE(tree);
    EXPECT_EQ((QStringList{"QIBM", "a.txt", "demo"}), sortedNames(tree.get()));
    for (int i = 0; i < tree->GetCount(); ++i)
        EXPECT_EQ(tree->GetAt(i)->GetName() == QLatin1String("a.txt") ? QStringLiteral("home/demo")
                                                                        : QStringLiteral("home"),
                  tree->GetAt(i)->GetRelativeFolder());
}

TEST_F(RemoteFileManagerTest, ATreeDeeperThanAListingMayGrowIsRefusedWhole)
{
    // A chain one level deeper than the limit: nothing of it is removed, and
    // the user is told why.
    QString deep = QStringLiteral("/home/t");
    // Adds kTreeMaxDepth folders below /home/t, the last of which holds the file.
    for (int i = 0; i < CZQDQuovaneFileManager::kTreeMaxDepth; ++i)
        deep += QStringLiteral("/d");
    hostWrite(deep + QStringLiteral("/a.txt"), "a");
    EXPECT_FALSE(fm.ListTree(QStringLiteral("/home/t"), QStringLiteral("/home")));
    ASSERT_EQ(1, boxes.size());
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("La cartella /home/t ha più di 64 livelli"))) << qPrintable(boxes[0]);
    // Clears the requests of the refused listing, so that the next check sees what RemoveDir alone
    // sends.
    requests();
    EXPECT_EQ(0, fm.RemoveDir(QStringLiteral("/home/t"), 1));
    // The removal must have the whole tree before it deletes anything; otherwise a tree that is
    // too deep would be left half removed.
    EXPECT_TRUE(requests({QStringLiteral("RMIFSOBJ"), QStringLiteral("RMVIFSPATH")}).isEmpty());

    // One level less is listed whole.
    boxes.clear();
    std::unique_ptr<CxfQFileManagerList> tree = fm.ListTree(QStringLiteral("/home/t/d"), QStringLiteral("/home"));
    ASSERT_TRUE(tree);
    // Starting one folder lower, 63 folders and the file remain, which makes 64 entries, exactly
    // the limit.
    EXPECT_EQ(CZQDQuovaneFileManager::kTreeMaxDepth, tree->GetCount());
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(RemoteFileManagerTest, RecursiveRemovalGoesFilesFirstThenDeepestFolders)
{
    hostWrite(QStringLiteral("/home/t/a.txt"), "a");
    hostWrite(QStringLiteral("/home/t/sub/b.txt"), "b");
    hostWrite(QStringLiteral("/home/t/sub/deep/c.txt"), "c");
    ASSERT_EQ(1, fm.RemoveDir(QStringLiteral("/home/t"), 1));
    // A folder can be removed once it is empty, so the files go first, then the folders from the
    // deepest up, and the folder asked for comes last.
    EXPECT_EQ((QStringList{"RMIFSOBJ /home/t/sub/deep/c.txt", "RMIFSOBJ /home/t/sub/b.txt", "RMIFSOBJ /home/t/a.txt",
                           "RMVIFSPATH /home/t/sub/deep", "RMVIFSPATH /home/t/sub", "RMVIFSPATH /home/t"}),
              requests({QStringLiteral("RMIFSOBJ"), QStringLiteral("RMVIFSPATH")}));
    EXPECT_FALSE(QFileInfo::exists(hostFile(QStringLiteral("/home/t"))));
    EXPECT_TRUE(boxes.isEmpty());

    // A missing folder: nothing was removed.
    EXPECT_EQ(0, fm.RemoveDir(QStringLiteral("/home/t"), 0));
    EXPECT_EQ(0, fm.RemoveDir(QStringLiteral("/QSYS.LIB/X.LIB"), 1));
    // Two removals failed but there is one box: the missing folder gives 0 silently, the refused
    // path is reported.
    EXPECT_EQ(QStringList{QStringLiteral("E' stato richiesto un path non valido")}, boxes);
}

TEST_F(RemoteFileManagerTest, FilesAndFolders)
{
    EXPECT_EQ(1, fm.MakeDir(QStringLiteral("/home/made/deeper")));
    EXPECT_TRUE(QFileInfo(hostFile(QStringLiteral("/home/made/deeper"))).isDir());

    qv::test::writeFile(local(QStringLiteral("up.txt")), "uploaded");
    ASSERT_EQ(1, fm.PutFile(local(QStringLiteral("up.txt")), QStringLiteral("/home/made/up.txt")));
    EXPECT_EQ(QByteArray("uploaded"), qv::test::readFile(hostFile(QStringLiteral("/home/made/up.txt"))));
    ASSERT_EQ(1, fm.GetFile(QStringLiteral("/home/made/up.txt"), local(QStringLiteral("down/down.txt"))));
    EXPECT_EQ(QByteArray("uploaded"), qv::test::readFile(local(QStringLiteral("down/down.txt"))));
    ASSERT_EQ(1, fm.RemoveFile(QStringLiteral("/home/made/up.txt")));
    EXPECT_FALSE(QFileInfo::exists(hostFile(QStringLiteral("/home/made/up.txt"))));
    EXPECT_TRUE(boxes.isEmpty());

    // Failures, each with its message.
    EXPECT_EQ(0, fm.RemoveFile(QStringLiteral("/home/made/up.txt")));
    EXPECT_EQ(0, fm.GetFile(QStringLiteral("/home/made/up.txt"), local(QStringLiteral("none.txt"))));
    // A failed download must not leave an empty local file behind that could pass for the real
    // one.
    EXPECT_FALSE(QFileInfo::exists(local(QStringLiteral("none.txt"))));
    EXPECT_EQ(0, fm.PutFile(local(QStringLiteral("missing.txt")), QStringLiteral("/home/made/m.txt")));
    EXPECT_EQ(0, fm.MakeDir(QStringLiteral("/QSYS.LIB/NEW.LIB")));
    EXPECT_EQ(0, fm.cp(QStringLiteral("/a"), QStringLiteral("/b")));
    EXPECT_EQ(0, fm.mv(QStringLiteral("/a"), QStringLiteral("/b")));
    // One box for each of the six failed calls, in the order of the calls.
    EXPECT_EQ((QStringList{"Impossibile eliminare /home/made/up.txt", "Impossibile trasferire /home/made/up.txt",
                           "Impossibile trasferire " + local(QStringLiteral("missing.txt")),
                           "E' stato richiesto un path non valido",
                           "CZQDQuovaneFileManager::cp not implemented yet",
                           "CZQDQuovaneFileManager::mv not implemented yet"}),
              boxes);
    // Entry by entry the icons of the boxes above: an error for the three file operations that
    // failed, information for the others.
    EXPECT_EQ((QList<int>{xfMbIconError, xfMbIconError, xfMbIconError, xfMbIconInformation, xfMbIconInformation,
                          xfMbIconInformation}),
              kinds);
    // Transfers that failed must not stay counted as active.
    EXPECT_EQ(0, fm.HasActiveTransfers());
}

TEST_F(RemoteFileManagerTest, WithoutAPasswordNothingIsSent)
{
    // Replaces the data of the connection opened in SetUp by the same data with an empty password.
    fm.SetConnection(QStringLiteral("127.0.0.1"), kUser, QString(), 0, sim.port());
    // The local file exists, so PutFile below can fail for want of a connection and not for want
    // of a file.
    qv::test::writeFile(local(QStringLiteral("x.txt")), "x");
    EXPECT_EQ(0, fm.RemoveFile(QStringLiteral("/home/x.txt")));
    EXPECT_EQ(0, fm.GetFile(QStringLiteral("/home/x.txt"), local(QStringLiteral("y.txt"))));
    EXPECT_EQ(0, fm.PutFile(local(QStringLiteral("x.txt")), QStringLiteral("/home/x.txt")));
    EXPECT_EQ(0, fm.ListDirectory(QStringLiteral("/home"))->GetCount());
    EXPECT_EQ(0, fm.IsConnected());
    const QString notConnected = QStringLiteral("Non sei connesso a nessun server...");
    // Four operations give four boxes; asking IsConnected() adds none.
    EXPECT_EQ((QStringList{notConnected, notConnected, notConnected, notConnected}), boxes);
    EXPECT_EQ(QList<int>(4, xfMbIconError), kinds);
    EXPECT_TRUE(requests().isEmpty());
}

} // namespace
