// The IFS browser over the threaded manager against the gateway simulator:
// connection and saved folders, its menu, copies opened, folders
// downloaded and dropped, files edited and saved back, and the screen over
// the simulator's demo tree.
#include "DesktopSimFixture.h"

#include "common/UiTestSupport.h"
#include "environment/xfProfileSettings.h"
#include "filemanager/CZQDFileTransferDlg.h"
#include "filemanager/CxfQPathCombo.h"
#include "filemanager/CxfQRemoteBrowserDlg.h"
#include "filemanager/CxfQRemoteBrowserDlgT.h"
#include "filemanager/xfFilePicker.h"
#include "foundation/xfProcessUtils.h"
#include "host/xfGatewayPrograms.h"

#include <QDirIterator>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QPushButton>
#include <QUrl>

#include <csignal>
#include <ctime>

using namespace fmtest;
using namespace qv::test;

namespace {

// Every file below `folder` with its bytes, by relative path.
QMap<QString, QByteArray> treeOf(const QString& folder)
{
    // Keys start after the folder and its separator: for "/tmp/t" the file "/tmp/t/sub/two.txt"
    // becomes "sub/two.txt", so trees at different places compare equal. Folders give no entry,
    // which is why the tests look for empty ones separately.
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(path.mid(folder.size() + 1), readFile(path));
    }
    return files;
}

// Fixture around a single browser. open() builds it and connect() logs it in to the simulator, in
// that order, because `browser` is null until open() has run. Tests then compare the recorded
// boxes, transfers and requests with the files on the simulated host.
class RemoteBrowserTest : public DesktopSimTest
{
protected:
    void SetUp() override
    {
        DesktopSimTest::SetUp();
        // Boxes of this thread and of the worker's manager are recorded alike.
        xfSetMessageBoxAnswerer([this](const QString& text, int kind) {
            boxes << text;
            // Queued answers are used up from the front, one for each box. With none queued the
            // headless answer for that kind of box is returned, so a test that expects no question
            // need not prepare anything.
            return answers.isEmpty() ? xfHeadlessMessageBoxAnswer(kind) : answers.takeFirst();
        });
    }
    void TearDown() override
    {
        // The browser goes first, while everything the base fixture set up still stands.
        browser.reset();
        DesktopSimTest::TearDown();
    }
    // Builds and shows the browser without connecting it. `threaded` chooses between the browser
    // working through a worker thread and its synchronous base class; both then take the same
    // steps. The home path is set here because a later connect() opens on it, unless the named
    // connection has a home path saved in the profile.
    CxfQRemoteBrowserDlg& open(const QString& home = QStringLiteral("/home/demo"), bool threaded = true)
    {
        if (threaded)
            browser = std::make_unique<CxfQRemoteBrowserDlgT>(nullptr, 0);
        else
            browser = std::make_unique<CxfQRemoteBrowserDlg>(nullptr, 0);
        browser->resize(600, 400);
        browser->Create(CxfQBrowserDlg::IDD, nullptr);
        browser->SetHomePath(home);
        browser->SetListView(CxfQListCtrl::DetailsView);
        browser->show();
        browser->activateWindow();
        return *browser;
    }
    // Returns 1 for a login that succeeded and 0 for a refused one. `name` picks the profile
    // section the folder history belongs to; with the empty default a saved history is read but
    // none is written.
    int connect(const QString& name = QString(), const QString& password = kPassword)
    {
        return browser->Connect(QStringLiteral("127.0.0.1"), kUser.toLower(), password, 0, sim.port(), name);
    }
    // Copies the history in the combo's own index order, since the tests check the order as well
    // as the entries.
    QStringList history() const
    {
        QStringList out;
        for (int i = 0; i < browser->PathCombo()->GetHistoryCount(); ++i)
            out << browser->PathCombo()->GetHistoryEntry(i);
        return out;
    }

    // Owns the browser between tests' steps; a test that lets the browser delete itself must
    // release() it first.
    std::unique_ptr<CxfQRemoteBrowserDlg> browser;
};

TEST_F(RemoteBrowserTest, ConnectEnablesTheBrowserOnItsHomeFolder)
{
    open();
    EXPECT_FALSE(browser->isEnabled());
    EXPECT_FALSE(browser->PathCombo()->GetShowDrives());
    // A wrong password: the manager's answer, and the browser stays disabled.
    EXPECT_EQ(0, connect(QString(), QStringLiteral("wrong")));
    // A refused login leaves the browser as open() made it: disabled, without rows and without a
    // host name.
    EXPECT_FALSE(browser->isEnabled());
    EXPECT_EQ(0, browser->FileList()->GetItemCount());
    EXPECT_TRUE(browser->GetHost().isEmpty());

    ASSERT_EQ(1, connect());
    EXPECT_TRUE(browser->isEnabled());
    EXPECT_TRUE(browser->FileList()->AcceptsFiles());
    EXPECT_EQ((QStringList{"..", "a.txt"}), rowNames(*browser->FileList()));
    EXPECT_EQ(QStringLiteral("/home/demo"), browser->GetCurrentPath());
    EXPECT_EQ(QStringList{QStringLiteral("/home/demo")}, history());
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();

    // Activating the parent entry lists /home, waited for on the worker.
    browser->OnItemActivated(browser->FileList()->GetItemData(rowOf(*browser->FileList(), QStringLiteral(".."))));
    EXPECT_EQ(QStringLiteral("/home"), browser->GetCurrentPath());
    EXPECT_TRUE(rowNames(*browser->FileList()).contains(QStringLiteral("demo")));
    EXPECT_TRUE(browser->isEnabled());

    // Disconnecting clears the rows and the history too, so nothing of the old connection can be
    // activated or picked while the browser is disabled.
    browser->Disconnect();
    EXPECT_FALSE(browser->isEnabled());
    EXPECT_FALSE(browser->FileList()->AcceptsFiles());
    EXPECT_EQ(0, browser->FileList()->GetItemCount());
    EXPECT_EQ(0, browser->PathCombo()->GetHistoryCount());
}

TEST_F(RemoteBrowserTest, ABrowserClosedWhileItWaitsEndsItsWait)
{
    open();
    ASSERT_EQ(1, connect());
    // The next listing is held back; the browser goes while it waits.
    ASSERT_TRUE(sim.setFault("count=1&delay=1500&action=" + xfCommandProgramName().toLatin1()));
    // The browser is deleted by the timer below, so the unique_ptr gives it up; otherwise TearDown
    // would delete it a second time.
    CxfQRemoteBrowserDlg* waiting = browser.release();
    // 200 ms falls well inside the 1500 ms the answer is held back, so the deletion happens in the
    // events that Refresh() processes while it waits.
    QTimer::singleShot(200, waiting, &QObject::deleteLater);
    // QPointer turns null when its object is destroyed. After Refresh() it is the one thing that
    // may be asked, as `waiting` then points to a deleted browser.
    const QPointer<CxfQRemoteBrowserDlg> alive(waiting);
    waiting->Refresh();
    EXPECT_TRUE(alive.isNull());
}

TEST_F(RemoteBrowserTest, HistoryIsSavedOldestFirstAndComesBackTurnedRound)
{
    // The folders are made on the simulated host first, so that each change of directory below has
    // a real folder to list.
    for (const char* folder : {"/home/a", "/home/b", "/home/c", "/home/h"})
        QDir().mkpath(hostFile(QString::fromLatin1(folder)));
    const QString section = QStringLiteral("Connections\\sim");
    open(QStringLiteral("/home/a"));
    ASSERT_EQ(1, connect(QStringLiteral("sim")));
    browser->ChangeDirectory(QStringLiteral("/home/b"), 1);
    browser->ChangeDirectory(QStringLiteral("/home/c"), 1);
    // While connected, the history keeps the order of the visits, with the home folder first.
    EXPECT_EQ((QStringList{"/home/a", "/home/b", "/home/c"}), history());
    browser->Disconnect();
    // The slots are named with two digits, Path01 to Path15. Three folders were visited, so the
    // slots from Path04 on must give back the empty default.
    for (int n = 1; n <= 15; ++n) {
        const QString expected = n == 1 ? QStringLiteral("/home/a") : n == 2 ? QStringLiteral("/home/b")
                                 : n == 3                                  ? QStringLiteral("/home/c")
                                                                           : QString();
        EXPECT_EQ(expected, xfGetProfileString(section, QStringLiteral("Path%1").arg(n, 2, 10, QLatin1Char('0')),
                                               QString()))
            << n;
    }

    // The home path of the connection is read from the same section.
    xfWriteProfileString(section, QStringLiteral("Home path"), QStringLiteral("/home/h"));
    ASSERT_EQ(1, connect(QStringLiteral("sim")));
    // The saved a, b, c come back as c, b, a, and the home folder is appended after them. The home
    // path from the profile wins over the "/home/a" given to open().
    EXPECT_EQ((QStringList{"/home/c", "/home/b", "/home/a", "/home/h"}), history());
    EXPECT_EQ(QStringLiteral("/home/h"), browser->GetCurrentPath());
}

TEST_F(RemoteBrowserTest, AnEmptyOrUnsafeConnectionNameWritesNothing)
{
    // An empty name yields the bare prefix, a section of its own. A name with a backslash or a
    // "../" in it yields no section at all, so it cannot lead to another place in the profile.
    const struct {
        const char* name;
        const char* section;
    } sections[] = {{"", "Connections\\"}, {"sim", "Connections\\sim"}, {"a\\b", ""}, {"../x", ""}};
    for (const auto& c : sections)
        EXPECT_EQ(QString::fromLatin1(c.section),
                  CxfQRemoteBrowserDlgT::ConnectionSection(QString::fromLatin1(c.name)))
            << c.name;

    QDir().mkpath(hostFile(QStringLiteral("/home/x")));
    QDir().mkpath(hostFile(QStringLiteral("/home/y")));
    const QString section = QStringLiteral("Connections\\");
    // The nameless section is filled by hand to tell reading from writing: connecting must take
    // Path01 into the history, while disconnecting must leave the section as it is.
    xfWriteProfileString(section, QStringLiteral("Path01"), QStringLiteral("/home/x"));
    open();
    ASSERT_EQ(1, connect());
    EXPECT_EQ((QStringList{"/home/x", "/home/demo"}), history()); // read
    browser->ChangeDirectory(QStringLiteral("/home/y"), 1);
    browser->Disconnect();
    EXPECT_EQ(QStringLiteral("/home/x"), xfGetProfileString(section, QStringLiteral("Path01"), QString()));
    // The session's history was /home/x, /home/demo, /home/y. Had it been saved, Path02 would now
    // hold /home/demo.
    EXPECT_EQ(QString(), xfGetProfileString(section, QStringLiteral("Path02"), QString()));
}

TEST_F(RemoteBrowserTest, MenusOfAnEmptyAreaAndOfTheParentEntry)
{
    open();
    ASSERT_EQ(1, connect());
    MenuChoice menu;
    rightClickRows(*browser, {});
    EXPECT_EQ((QStringList{"Crea directory...", "Upload...", "-", "Aggiorna"}), menu.items);
    rightClickRows(*browser, {QStringLiteral("a.txt")});
    EXPECT_EQ((QStringList{"Apri", "Modifica", "Apri con...", "-", "Download", "Elimina", "-", "Crea directory...",
                           "Upload...", "-", "Aggiorna"}),
              menu.items);
    // `items` would still hold the menu of a.txt if no new one came up, so the count of menus
    // shown is what proves that the parent entry has none.
    const int before = menu.shown;
    rightClickRows(*browser, {QStringLiteral("..")});
    EXPECT_EQ(before, menu.shown);
}

TEST_F(RemoteBrowserTest, DoubleClickOpensAReadOnlyLocalCopy)
{
    open();
    ASSERT_EQ(1, connect());
    // The result is dropped on purpose: the call clears the requests made while connecting, so
    // that the check at the end sees those of the double click.
    requests();
    QAbstractItemView* view = browser->FileList()->CurrentView();
    // visualRect answers in viewport coordinates, which is why the clicks below go to the viewport
    // and not to the view itself.
    const QRect cell = view->visualRect(browser->FileList()->Model()->index(rowOf(*browser->FileList(), "a.txt"), 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(1, opened.size());
    EXPECT_TRUE(opened.first().startsWith(QLatin1String("OpenAsReadOnly ")));
    // Takes everything after the first space, so a path with spaces stays whole: "OpenAsReadOnly
    // /tmp/a b.txt" gives "/tmp/a b.txt".
    const QString copy = opened.first().section(QLatin1Char(' '), 1);
    EXPECT_TRUE(copy.endsWith(QLatin1String(".txt")));
    EXPECT_EQ(QByteArray("demo file\n"), readFile(copy));
    // Masking with the owner's two bits leaves the group and other permissions out of the
    // comparison; read must be set and write must not.
    EXPECT_EQ(QFileDevice::ReadOwner, QFileInfo(copy).permissions() & (QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_EQ(QStringList{copy}, browser->TemporaryCopies());
    // One request means that the two clicks together fetched the file once.
    EXPECT_EQ(QStringList{QStringLiteral("GETIFSOBJ /home/demo/a.txt")}, requests({QStringLiteral("GETIFSOBJ")}));
}

TEST_F(RemoteBrowserTest, DownloadOfAFolderRecreatesItsTree)
{
    // The length is given because the data starts with a zero byte, where a plain C string would
    // end. The eight bytes are the seven written ones and the literal's closing null.
    hostWrite(QStringLiteral("/home/demo/t/one.bin"), QByteArray("\x00\x01\xff one", 8));
    hostWrite(QStringLiteral("/home/demo/t/sub/two.txt"), "two\r\n");
    hostWrite(QStringLiteral("/home/demo/t/sub/deeper/three.txt"), QByteArray(5000, 'z'));
    QDir().mkpath(hostFile(QStringLiteral("/home/demo/t/empty")));
    open();
    ASSERT_EQ(1, connect());
    const QString target = local(QStringLiteral("download"));
    QDir().mkpath(target);
    picker.folder = target;
    {
        // The command passed in is the entry chosen when the menu comes up. The inner block ends
        // the object's life as soon as the right click is done.
        MenuChoice menu(CxfQBrowserDlg::CmdDownload);
        rightClickRows(*browser, {QStringLiteral("t")});
    }
    EXPECT_EQ(QStringList{QStringLiteral("Seleziona la directory di destinazione")}, picker.asked);
    // Three files are counted, one.bin, two.txt and three.txt; the folders, the empty one
    // included, do not add to the number.
    EXPECT_EQ(QStringList{QStringLiteral("down 3")}, transfers);
    EXPECT_EQ(treeOf(hostFile(QStringLiteral("/home/demo/t"))), treeOf(target + QStringLiteral("/t")));
    // treeOf() lists files alone, so the comparison above would pass even if the empty folder had
    // been left out.
    EXPECT_TRUE(QFileInfo(target + QStringLiteral("/t/empty")).isDir());
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();

    // A destination that is not an absolute local folder is ignored.
    browser->Download(browser->GetSelection(1), QStringLiteral("data/in"));
    // Still the one transfer from before: the relative path started none.
    EXPECT_EQ(1, transfers.size());
    // Without a selection the user is told.
    browser->SetSelectionList(nullptr);
    browser->DownloadSelection();
    EXPECT_EQ(QStringList{QStringLiteral("Nessun file o directory selezionata")}, boxes);
}

TEST_F(RemoteBrowserTest, AFolderDroppedFromTheDesktopIsSentWithEveryFile)
{
    BrowserFixtureTree desktop(QStringLiteral("desktop"));
    desktop.makeFile(QStringLiteral("drop/a.txt"), 3);
    desktop.makeFile(QStringLiteral("drop/in/b.bin"), 2000);
    desktop.makeFile(QStringLiteral("single.txt"), 4);
    open();
    ASSERT_EQ(1, connect());
    requests();
    QMimeData mime;
    // One folder and one plain file, so that a single drop covers both kinds of entry.
    mime.setUrls({QUrl::fromLocalFile(desktop.at(QStringLiteral("drop"))),
                  QUrl::fromLocalFile(desktop.at(QStringLiteral("single.txt")))});
    // In an item view the viewport is the widget that receives drag and drop events, so they are
    // sent there.
    QWidget* port = browser->FileList()->CurrentView()->viewport();
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(port, &enter);
    // The drop is worth sending only if the entering drag was accepted, hence an ASSERT that ends
    // the test here.
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(port, &drop);
    EXPECT_EQ(treeOf(desktop.at(QStringLiteral("drop"))), treeOf(hostFile(QStringLiteral("/home/demo/drop"))));
    EXPECT_EQ(readFile(desktop.at(QStringLiteral("single.txt"))), readFile(hostFile(QStringLiteral("/home/demo/single.txt"))));
    // The number is that of the entries dropped, the folder and the single file, although three
    // files arrive on the host.
    EXPECT_EQ(QStringList{QStringLiteral("up 2")}, transfers);
    // The listing shows what arrived.
    EXPECT_EQ((QStringList{"..", "drop", "a.txt", "single.txt"}), rowNames(*browser->FileList()));
}

TEST_F(RemoteBrowserTest, TheSynchronousBrowserSendsADroppedFolderEntryByEntry)
{
    BrowserFixtureTree desktop(QStringLiteral("desktop"));
    desktop.makeFile(QStringLiteral("drop/a.txt"), 3);
    desktop.makeFile(QStringLiteral("drop/in/b.bin"), 2000);
    desktop.makeFolder(QStringLiteral("drop/empty"));
    open(QStringLiteral("/home/demo"), false);
    // The choosers' road: the manager only.
    ASSERT_EQ(1, browser->ConnectManager(QStringLiteral("127.0.0.1"), kUser, kPassword, 0, sim.port()));
    // ConnectManager logs in the manager and nothing more: the browser stays disabled and lists
    // nothing until connect() is called.
    EXPECT_FALSE(browser->isEnabled());
    EXPECT_EQ(0, browser->FileList()->GetItemCount());
    ASSERT_EQ(1, connect(QStringLiteral("sync")));
    EXPECT_EQ((QStringList{"..", "a.txt"}), rowNames(*browser->FileList()));

    browser->OnFileDropped(desktop.at(QStringLiteral("drop")));
    EXPECT_TRUE(transfers.isEmpty()); // no transfer dialog
    EXPECT_EQ(treeOf(desktop.at(QStringLiteral("drop"))), treeOf(hostFile(QStringLiteral("/home/demo/drop"))));
    // Checked apart from the tree comparison, which sees no folders. Sending entry by entry must
    // create the empty folder as well.
    EXPECT_TRUE(QFileInfo(hostFile(QStringLiteral("/home/demo/drop/empty"))).isDir());
    EXPECT_EQ((QStringList{"..", "drop", "a.txt"}), rowNames(*browser->FileList()));

    // Downloads go through the transfer dialog as in the threaded browser.
    const QString target = local(QStringLiteral("sync"));
    browser->Download(browser->GetSelection(1), target);
    EXPECT_TRUE(transfers.isEmpty()); // nothing selected
    // A download takes the selected rows, so the row has to be selected before GetSelection is
    // asked again.
    browser->FileList()->SetItemSelected(rowOf(*browser->FileList(), QStringLiteral("drop")), true);
    browser->Download(browser->GetSelection(1), target);
    // The files counted are a.txt and in/b.bin; the empty folder is not one of them.
    EXPECT_EQ(QStringList{QStringLiteral("down 2")}, transfers);
    EXPECT_EQ(treeOf(desktop.at(QStringLiteral("drop"))), treeOf(target + QStringLiteral("/drop")));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
}

TEST_F(RemoteBrowserTest, UploadAskedFromTheMenu)
{
    writeFile(local(QStringLiteral("up.txt")), "uploaded");
    // This path is what the file picker will answer, so no real dialog has to be operated.
    picker.file = local(QStringLiteral("up.txt"));
    open();
    ASSERT_EQ(1, connect());
    {
        MenuChoice menu(CxfQBrowserDlg::CmdUpload);
        rightClickRows(*browser, {});
    }
    // A picker request is recorded as its title and its file filter, joined by a bar.
    EXPECT_EQ(QStringList{QStringLiteral("Seleziona il file da trasferire | Tutti i files (*.*)")}, picker.asked);
    EXPECT_EQ(QStringList{QStringLiteral("up 1")}, transfers);
    EXPECT_EQ(QByteArray("uploaded"), readFile(hostFile(QStringLiteral("/home/demo/up.txt"))));
    EXPECT_TRUE(rowNames(*browser->FileList()).contains(QStringLiteral("up.txt")));
}

TEST_F(RemoteBrowserTest, AnEditedFileIsSavedBackWhenItsEditorEnds)
{
    // The editor changes the copy, then ends.
    editor = QStringLiteral("sleep 0.3; printf 'changed by the editor' > \"$0\"; sleep 2.5");
    // One answer is enough, because ending the editor asks a single question: whether to save the
    // changes back.
    answers = {xfIdYes};
    open();
    ASSERT_EQ(1, connect());
    requests();
    {
        MenuChoice menu(CxfQBrowserDlg::CmdEdit);
        rightClickRows(*browser, {QStringLiteral("a.txt")});
    }
    // The editor script runs for about 2.8 seconds, 0.3 before its change and 2.5 after it, so it
    // is still being watched at this point.
    ASSERT_EQ(1, browser->WatchedEditors().size());
    // The watch ends after the question was answered and the file sent, which lets the checks
    // below read the results without a further wait.
    ASSERT_TRUE(waitFor([this] { return browser->WatchedEditors().isEmpty(); }));
    EXPECT_EQ(QStringList{QStringLiteral("Salvare le modifiche al file /home/demo/a.txt")}, boxes);
    EXPECT_EQ(QByteArray("changed by the editor"), readFile(hostFile(QStringLiteral("/home/demo/a.txt"))));
    // The order matters: the file is fetched for editing first and uploaded once the editor has
    // ended.
    EXPECT_EQ((QStringList{"GETIFSOBJ /home/demo/a.txt", "*UPLOAD /home/demo/a.txt"}),
              requests({QStringLiteral("GETIFSOBJ"), QStringLiteral("*UPLOAD")}));
}

TEST_F(RemoteBrowserTest, TheDemoTreeMatchesTheGolden)
{
    // The simulator's own demo tree (the objects it seeds its IFS with),
    // its times fixed.
    const QString demo = QDir(fixturePath(QStringLiteral("."))).absoluteFilePath(
        QStringLiteral("../../tools/gateway-sim/data/objects/home/demo"));
    // Without this check a wrong path would make the loop below run zero times, and the failure
    // would show up later as a difference from the golden.
    ASSERT_TRUE(QFileInfo(demo).isDir()) << demo.toStdString();
    // No Subdirectories flag here: just the files directly in the demo folder are copied.
    QDirIterator it(demo, QDir::Files);
    while (it.hasNext()) {
        const QString file = it.next();
        hostWrite(QStringLiteral("/home/demo/") + it.fileName(), readFile(file));
        // A file just written carries the current time, which would make the dump differ from one
        // run to the next.
        BrowserFixtureTree::fixTime(hostFile(QStringLiteral("/home/demo/") + it.fileName()));
    }
    // A named object, so that the fixed time zone lasts to the end of the test and covers both the
    // listing and the dump.
    const FixedTimeZone utc;

    open();
    ASSERT_EQ(1, connect());
    // The window is waited for so that the dump describes a browser that is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(browser.get()));
    const QString dump = dumpWidgetTree(browser.get(), rowsOf);
    EXPECT_TRUE(compareWithGolden(QStringLiteral("filemanager_ifs_browser"), dump));
    // The variable names a folder for a picture of the browser; it has no part in whether the test
    // passes.
    if (qEnvironmentVariableIsSet("QV_SAVE_GRABS"))
        browser->grab().toImage().save(qEnvironmentVariable("QV_SAVE_GRABS") + QStringLiteral("/filemanager_ifs_browser.png"));
}

} // namespace
