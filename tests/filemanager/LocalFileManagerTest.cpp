// The PC back end on Linux paths, in a temporary folder.
#include "filemanager/core/CZQDWindowsFileManager.h"

#include "common/TestSupport.h"
#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfProcessUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Exercises the local back end directly, without a browser, on a fresh temporary folder: path
// rules, listings, trees, links, creation, removal and opening for edit. The manager keeps a
// current path, against which relative names are resolved, so many tests begin with
// ChangeDirectory. A root path, once set, limits which paths are valid and which links count as
// folders. Messages are collected by a hook for the life of a test, and comparing the whole
// collection also shows which calls stayed silent.
class LocalFileManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The canonical form has no links in it, so the paths built from it still match if the
        // temporary folder is itself reached through a link.
        top = QDir(qv::test::freshFolder(QStringLiteral("local"))).canonicalPath();
        xfSetMessageBoxHook([this](const QString& text, int kind) {
            boxes << text;
            return xfHeadlessMessageBoxAnswer(kind);
        });
    }
    // The hook holds the address of the fixture, so it has to be cleared before the fixture is
    // destroyed.
    void TearDown() override { xfSetMessageBoxHook({}); }
    QString at(const QString& relative) const { return top + QLatin1Char('/') + relative; }
    void makeFile(const QString& relative, const QByteArray& bytes = "x")
    {
        QDir().mkpath(QFileInfo(at(relative)).absolutePath());
        // A fatal check leaves only this helper, not the test that called it, and googletest
        // allows it only in functions returning void.
        ASSERT_TRUE(qv::test::writeFile(at(relative), bytes));
    }
    static QStringList names(CxfQFileManagerList* list)
    {
        QStringList out;
        // A null list gives no names instead of a crash. The result is sorted, so the expectations
        // do not depend on the order in which the disk returns entries.
        for (int i = 0; list && i < list->GetCount(); ++i)
            out << list->GetAt(i)->GetName();
        out.sort();
        return out;
    }

    QString top;
    QStringList boxes;
    CZQDWindowsFileManager fm;
};

// Without a root path the whole disk is open, and "/" is its own parent. A trailing slash does not
// count as a level, so the parent of "/data/x/" is "/data".
TEST_F(LocalFileManagerTest, PathsWithoutARootPath)
{
    EXPECT_EQ(1, fm.IsValidPath(QStringLiteral("/")));
    EXPECT_EQ(1, fm.IsRootPath(QStringLiteral("/")));
    EXPECT_EQ(QStringLiteral("/"), fm.GetParentPath(QStringLiteral("/")));
    EXPECT_EQ(QStringLiteral("/"), fm.GetParentPath(QStringLiteral("/data")));
    EXPECT_EQ(QStringLiteral("/data"), fm.GetParentPath(QStringLiteral("/data/x/")));
    EXPECT_EQ(0, fm.IsRootPath(QStringLiteral("/data")));
    // Relative paths are invalid and resolve against the current path.
    EXPECT_EQ(0, fm.IsValidPath(QStringLiteral("data/x")));
    ASSERT_EQ(1, fm.ChangeDirectory(top));
    EXPECT_EQ(at(QStringLiteral("data/x")), fm.ResolvePath(QStringLiteral("data/x")));
    EXPECT_EQ(QFileInfo(top).path(), fm.ResolvePath(QStringLiteral("..")));
    EXPECT_TRUE(fm.ResolvePath(QStringLiteral(".")).isEmpty());
    // The folder "a" does not exist, so the ".." is worked out on the text of the path and not by
    // looking at the disk.
    EXPECT_EQ(top, fm.ResolvePath(top + QStringLiteral("/a/../")));
    EXPECT_FALSE(fm.GetHomePath().isEmpty());
}

TEST_F(LocalFileManagerTest, ARootPathBoundsEveryPath)
{
    QDir().mkpath(at(QStringLiteral("work/in")));
    QDir().mkpath(at(QStringLiteral("other")));
    // Begins with the same letters as the root path "work" but lies beside it, so it catches a
    // comparison that ignores the separator.
    QDir().mkpath(at(QStringLiteral("workshop")));
    fm.SetRootPath(at(QStringLiteral("work")));
    ASSERT_EQ(1, fm.ChangeDirectory(at(QStringLiteral("work/in"))));

    const struct {
        const char* path;
        int valid;
    } cases[] = {
        {"work", 1}, {"work/in", 1}, {"work/", 1}, {"other", 0}, {"workshop", 0}, {"work/../other", 0},
        {"work/in/../..", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.valid, fm.IsValidPath(at(QString::fromLatin1(c.path)))) << c.path;

    // Refused: the current path stays, and is still valid.
    EXPECT_EQ(1, fm.ChangeDirectory(at(QStringLiteral("other"))));
    EXPECT_EQ(at(QStringLiteral("work/in")), fm.GetCurrentPath());
    // From "work/in" this leads to "other", so a relative path is held to the same limit as an
    // absolute one.
    EXPECT_EQ(1, fm.ChangeDirectory(QStringLiteral("../../other")));
    EXPECT_EQ(at(QStringLiteral("work/in")), fm.GetCurrentPath());

    EXPECT_EQ(1, fm.IsRootPath(at(QStringLiteral("work"))));
    EXPECT_EQ(at(QStringLiteral("work")), fm.GetParentPath(at(QStringLiteral("work"))));
    EXPECT_EQ(at(QStringLiteral("work")), fm.GetParentPath(at(QStringLiteral("work/in"))));
    fm.ListDirectory(at(QStringLiteral("other")));
    // Exactly one box, from ListDirectory: the two refused changes of folder before it raised
    // none.
    EXPECT_EQ(QStringList{QStringLiteral("E' stato richiesto un path non valido")}, boxes);
}

// Lists the same folder under different show settings. They filter ListDirectory, while ListTree
// returns files and folders regardless, so an operation on a whole tree leaves nothing out.
TEST_F(LocalFileManagerTest, ListingsFollowTheShowSettingsAndTreesDoNot)
{
    makeFile(QStringLiteral("d/a.txt"), "12345");
    makeFile(QStringLiteral("d/sub/b.txt"));
    makeFile(QStringLiteral("d/.hidden"));
    ASSERT_EQ(1, fm.ChangeDirectory(at(QStringLiteral("d"))));

    // An empty path stands for the current one. The list is not deleted by the caller, whereas
    // ListTree hands over ownership in a unique_ptr.
    CxfQFileManagerList* list = fm.ListDirectory(QString());
    EXPECT_EQ((QStringList{".hidden", "a.txt", "sub"}), names(list));
    for (int i = 0; i < list->GetCount(); ++i) {
        const CxfQFileManagerListItem* item = list->GetAt(i);
        EXPECT_EQ(at(QStringLiteral("d")), item->GetFolder());
        if (item->GetName() == QLatin1String("a.txt")) {
            EXPECT_EQ(QStringLiteral("F"), item->GetType());
            EXPECT_EQ(5u, item->GetSize());
            EXPECT_GT(item->GetTime(), 0);
        }
        if (item->GetName() == QLatin1String("sub")) {
            EXPECT_EQ(QStringLiteral("D"), item->GetType());
        }
    }

    fm.SetShowFiles(0);
    EXPECT_EQ(QStringList{QStringLiteral("sub")}, names(fm.ListDirectory(QString())));
    // The second argument is the base of the relative folders: seen from the top, entries of "d"
    // get "d" and "b.txt" gets "d/sub".
    std::unique_ptr<CxfQFileManagerList> tree = fm.ListTree(at(QStringLiteral("d")), top);
    ASSERT_TRUE(tree);
    EXPECT_EQ((QStringList{".hidden", "a.txt", "b.txt", "sub"}), names(tree.get()));
    for (int i = 0; i < tree->GetCount(); ++i) {
        const CxfQFileManagerListItem* item = tree->GetAt(i);
        EXPECT_EQ(item->GetName() == QLatin1String("b.txt") ? QStringLiteral("d/sub") : QStringLiteral("d"),
                  item->GetRelativeFolder())
            << item->GetName().toStdString();
    }
    fm.SetShowFiles(1);
    fm.SetShowDirectories(0);
    EXPECT_EQ((QStringList{".hidden", "a.txt"}), names(fm.ListDirectory(QString())));
    // A relative starting path is invalid for a tree, and the result is then null rather than an
    // empty list.
    EXPECT_FALSE(fm.ListTree(QStringLiteral("relative"), top));
}

TEST_F(LocalFileManagerTest, LinksToFoldersInsideTheRootAreFoldersNoTreeFollows)
{
    makeFile(QStringLiteral("outside/keep.txt"));
    QDir().mkpath(at(QStringLiteral("tree/inner")));
    ASSERT_TRUE(QFile::link(at(QStringLiteral("outside")), at(QStringLiteral("tree/link"))));
    ASSERT_TRUE(QFile::link(at(QStringLiteral("outside")), at(QStringLiteral("tree/inner/deep"))));
    ASSERT_TRUE(QFile::link(at(QStringLiteral("tree/inner")), at(QStringLiteral("tree/near"))));

    const auto typesOf = [this] {
        QStringList out;
        CxfQFileManagerList* list = fm.ListDirectory(at(QStringLiteral("tree")));
        for (int i = 0; i < list->GetCount(); ++i)
            out << list->GetAt(i)->GetName() + QLatin1Char(' ') + list->GetAt(i)->GetType();
        out.sort();
        return out;
    };
    // The whole disk is the root: both links are folders.
    EXPECT_EQ((QStringList{"inner D", "link D", "near D"}), typesOf());
    // A root that the first link leaves: it is shown, not a folder.
    fm.SetRootPath(at(QStringLiteral("tree")));
    EXPECT_EQ((QStringList{"inner D", "link F", "near D"}), typesOf());
    fm.SetRootPath(QString());
    // A tree lists the links and goes down none of them.
    std::unique_ptr<CxfQFileManagerList> tree = fm.ListTree(at(QStringLiteral("tree")), top);
    // Following "link" would have added "keep.txt", and following "near" would have listed "deep"
    // a second time.
    EXPECT_EQ((QStringList{"deep", "inner", "link", "near"}), names(tree.get()));

    // Removing a folder link removes the link; removing the tree removes
    // the links, never what they point to.
    EXPECT_EQ(1, fm.RemoveDir(at(QStringLiteral("tree/link")), 1));
    // isSymLink looks at the link itself, while exists follows links, so the two checks tell the
    // removed link from its untouched target.
    EXPECT_FALSE(QFileInfo(at(QStringLiteral("tree/link"))).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(at(QStringLiteral("outside/keep.txt"))));
    EXPECT_EQ(1, fm.RemoveDir(at(QStringLiteral("tree")), 1));
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("tree"))));
    EXPECT_TRUE(QFileInfo::exists(at(QStringLiteral("outside/keep.txt"))));
}

// Goes through creation and removal with relative names. MakeDir makes one level and fails on an
// existing folder; RemoveDir needs its second argument to be 1 before it removes a folder that
// still holds something.
TEST_F(LocalFileManagerTest, FoldersAndFiles)
{
    ASSERT_EQ(1, fm.ChangeDirectory(top));
    EXPECT_EQ(1, fm.MakeDir(QStringLiteral("made")));
    EXPECT_TRUE(QFileInfo(at(QStringLiteral("made"))).isDir());
    EXPECT_EQ(0, fm.MakeDir(QStringLiteral("missing/made"))); // one level only
    EXPECT_EQ(0, fm.MakeDir(QStringLiteral("made")));

    makeFile(QStringLiteral("full/a/b/c.txt"));
    makeFile(QStringLiteral("full/top.txt"));
    EXPECT_EQ(0, fm.RemoveDir(QStringLiteral("full"), 0)); // not empty
    EXPECT_EQ(1, fm.RemoveDir(QStringLiteral("full"), 1));
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("full"))));
    EXPECT_EQ(1, fm.RemoveDir(QStringLiteral("made"), 0));

    makeFile(QStringLiteral("f.txt"));
    EXPECT_EQ(1, fm.RemoveFile(QStringLiteral("f.txt")));
    EXPECT_EQ(0, fm.RemoveFile(QStringLiteral("f.txt"))); // nothing was removed

    // A removal that fails makes the recursive removal fail.
    makeFile(QStringLiteral("locked/inner/x.txt"));
    // Without write permission on the folder, its entries cannot be removed, which makes the
    // recursive removal fail half way down.
    QFile::setPermissions(at(QStringLiteral("locked/inner")), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // The attempt itself finds out whether permissions are enforced. Root is not bound by them, so
    // the file is then gone and the checks are left out.
    if (!QFile::remove(at(QStringLiteral("locked/inner/x.txt")))) { // not root
        EXPECT_EQ(0, fm.RemoveDir(QStringLiteral("locked"), 1));
        EXPECT_TRUE(QFileInfo::exists(at(QStringLiteral("locked/inner/x.txt"))));
    }
    // Write permission is given back so that the folder can be cleared away later.
    QFile::setPermissions(at(QStringLiteral("locked/inner")), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                  | QFileDevice::ExeOwner);

    // Transfers are the remote back end's: they touch nothing.
    EXPECT_EQ(1, fm.GetFile(QStringLiteral("/x"), at(QStringLiteral("nothing"))));
    EXPECT_EQ(1, fm.PutFile(at(QStringLiteral("nothing")), QStringLiteral("/x")));
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("nothing"))));

    EXPECT_EQ(0, fm.cp(QStringLiteral("/a"), QStringLiteral("/b")));
    EXPECT_EQ(0, fm.mv(QStringLiteral("/a"), QStringLiteral("/b")));
    // The whole list is compared, so the failed removals and the two transfers above must not have
    // raised any box.
    EXPECT_EQ((QStringList{"CZQDWindowsFileManager::cp not implemented yet",
                           "CZQDWindowsFileManager::mv not implemented yet"}),
              boxes);
    EXPECT_EQ(0, fm.HasFilesInEdit());
    EXPECT_EQ(0, fm.HasActiveTransfers());
}

TEST_F(LocalFileManagerTest, OpenForEditStartsTheDesktopsEditorAndKeepsNoRecord)
{
    makeFile(QStringLiteral("doc.txt"));
    ASSERT_EQ(1, fm.ChangeDirectory(top));
    QStringList verbs;
    // Refuses "edit" and accepts "open", which forces the manager to its second choice. The order
    // of the recorded verbs shows that editing is tried first, each time with the full path.
    xfSetShellOpenHandler([&](const QString& verb, const QString& file) -> qint64 {
        verbs << verb + QLatin1Char(' ') + file;
        return verb == QLatin1String("open") ? 4242 : 0;
    });
    EXPECT_EQ(4242, fm.OpenForEdit(QStringLiteral("doc.txt")));
    xfSetShellOpenHandler({});
    EXPECT_EQ((QStringList{"edit " + at(QStringLiteral("doc.txt")), "open " + at(QStringLiteral("doc.txt"))}),
              verbs);
    // The value returned by the handler is passed on to the caller but not remembered, so the
    // manager reports neither a running editor nor a file in edit.
    EXPECT_EQ(0, fm.IsEditorRunning(4242));
    EXPECT_EQ(0, fm.HasFilesInEdit());
}

} // namespace
