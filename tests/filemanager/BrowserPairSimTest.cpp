// The PC's browser beside the IFS browser: what is dragged out of the IFS
// list is the program's own data (IFS paths, never local file URLs), and
// dropped on the local list it is downloaded there. Against the simulator.
#include "DesktopSimFixture.h"

#include "filemanager/CxfQBrowserPair.h"
#include "filemanager/CxfQRemoteBrowserDlg.h"
#include "filemanager/core/CZQDWindowsFileManager.h"

#include <QMimeData>
#include <QStandardPaths>
#include <QUrl>

using namespace fmtest;
using namespace qv::test;

namespace {

class BrowserPairTest : public DesktopSimTest
{
protected:
    void SetUp() override
    {
        DesktopSimTest::SetUp();
        hostWrite(QStringLiteral("/home/demo/b.txt"), "second file\n");
        pair = std::make_unique<CxfQBrowserPair>();
        pair->CreateBrowsers();
        pair->resize(960, 480);
        pair->show();
        localFolder = QDir(freshFolder(QStringLiteral("pc"))).canonicalPath();
        ASSERT_TRUE(writeFile(localFolder + QStringLiteral("/mine.txt"), "local"));
        pair->Local()->SetHomePath(localFolder);
        pair->Local()->ChangeDirectory(localFolder, 1);
        pair->Remote()->SetHomePath(QStringLiteral("/home/demo"));
        ASSERT_EQ(1, pair->Remote()->Connect(QStringLiteral("127.0.0.1"), kUser, kPassword, 0, sim.port(), QString()));
    }
    void TearDown() override
    {
        pair.reset();
        DesktopSimTest::TearDown();
    }
    static void select(CxfQListCtrl& list, const QStringList& names)
    {
        list.CurrentView()->clearSelection();
        for (const QString& name : names)
            list.SetItemSelected(rowOf(list, name), true);
    }

    std::unique_ptr<CxfQBrowserPair> pair;
    QString localFolder;
};

TEST_F(BrowserPairTest, IfsRowsDragAsTheProgramsDataAndDropOnTheLocalListAsDownloads)
{
    CxfQListCtrl* remote = pair->Remote()->FileList();
    CxfQListCtrl* local = pair->Local()->FileList();
    select(*remote, {QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    ASSERT_TRUE(remote->BeginDrag());
    const std::unique_ptr<QMimeData> data(remote->MakeDragData());
    // Nothing on the desktop can take them for local files.
    EXPECT_FALSE(data->hasFormat(QStringLiteral("text/uri-list")));
    EXPECT_FALSE(data->hasUrls());
    EXPECT_EQ((QStringList{"/home/demo/a.txt", "/home/demo/b.txt"}), CxfQListCtrl::DraggedPathsOf(data.get()));

    // Dropped on the local list: both are downloaded into its folder.
    remote->EndDrag(local->CurrentView()->viewport());
    EXPECT_EQ(QStringList{QStringLiteral("down 2")}, transfers);
    EXPECT_EQ(QByteArray("demo file\n"), readFile(localFolder + QStringLiteral("/a.txt")));
    EXPECT_EQ(QByteArray("second file\n"), readFile(localFolder + QStringLiteral("/b.txt")));
    EXPECT_TRUE(rowNames(*local).contains(QStringLiteral("b.txt")));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();

    // The local list's drag is as it was: the files' URLs, and dropped on
    // the IFS list they are uploaded.
    select(*local, {QStringLiteral("mine.txt")});
    ASSERT_TRUE(local->BeginDrag());
    const std::unique_ptr<QMimeData> mine(local->MakeDragData());
    EXPECT_EQ(QList<QUrl>{QUrl::fromLocalFile(localFolder + QStringLiteral("/mine.txt"))}, mine->urls());
    local->EndDrag(remote->CurrentView()->viewport());
    EXPECT_EQ(QByteArray("local"), readFile(hostFile(QStringLiteral("/home/demo/mine.txt"))));
}

TEST(LocalStartFolder, TheDesktopFolderWhenThereIsOneElseHome)
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    ASSERT_NE(QDir::homePath(), desktop);
    QDir(desktop).removeRecursively();
    EXPECT_EQ(QDir::homePath(), CZQDWindowsFileManager().GetHomePath());
    ASSERT_TRUE(QDir().mkpath(desktop));
    EXPECT_EQ(desktop, CZQDWindowsFileManager().GetHomePath());
}

} // namespace
