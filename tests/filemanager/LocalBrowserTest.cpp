// The browser base and the local browser over a folder tree of the PC.
#include "BrowserTestSupport.h"

#include "bars/xfPopupMenu.h"
#include "common/UiTestSupport.h"
#include "environment/xf400EnvironmentControl.h"
#include "filemanager/CxfQPathCombo.h"
#include "filemanager/core/CZQDWindowsFileManager.h"
#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfProcessUtils.h"
#include "foundation/xfResourceStrings.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTreeView>
#include <QUrl>

#include <clocale>
#include <cstdlib>
#include <ctime>

using namespace qv::test;

namespace {

// Drives the local file browser over real folder trees with clicks, keys, menu choices and direct
// calls, then checks its rows, its current path and the disk. Modal steps never wait for a user:
// scoped helpers install process-wide answerers for message boxes, the name dialog and the popup
// menu before the action, and record what was asked. The shell-open handler is replaced in the
// same way, but by hand, so a test that sets it clears it again. The fixture builds the standard
// tree afresh for a test, and the expected counts, sizes and names below follow from that tree.
int modeOf(const QString& path)
{
    struct stat st {};
    // The mask drops the file type bits, so a read-only file compares as plain 0400. A failed stat
    // gives -1, which no real mode can equal.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// Boxes asked, answered by a fixed answer.
class Boxes
{
public:
    // A negative answer means that the headless default for the kind of box is used; an id such as
    // xfIdNo is returned for every box, whatever its kind.
    explicit Boxes(int answer = -1)
    {
        // The callback holds this object's address, so the object must stay in place until its
        // destructor has replaced the callback.
        xfSetMessageBoxAnswerer([this, answer](const QString& text, int kind) {
            texts << text;
            return answer < 0 ? xfHeadlessMessageBoxAnswer(kind) : answer;
        });
    }
    ~Boxes() { xfSetMessageBoxAnswerer([](const QString&, int kind) { return xfHeadlessMessageBoxAnswer(kind); }); }
    QStringList texts;
};

// Answers the name dialog with the names in turn; an exhausted list
// cancels.
class NameAnswers
{
public:
    explicit NameAnswers(QStringList names)
        : m_names(std::move(names))
    {
        CxfQFilenameDlg::SetAnswerer([this](CxfQFilenameDlg& dialog) {
            // Counted before the list is looked at, so the cancelling call is included: one name
            // followed by a cancel makes 2.
            ++asked;
            titles << dialog.windowTitle();
            if (m_names.isEmpty())
                return int(CxfQFilenameDlg::IdCancel);
            dialog.NameEdit()->setText(m_names.takeFirst());
            return int(CxfQFilenameDlg::IdOk);
        });
    }
    ~NameAnswers() { CxfQFilenameDlg::SetAnswerer({}); }
    int asked = 0;
    QStringList titles;

private:
    QStringList m_names;
};

// googletest builds a new fixture object for each test, so what one test deletes or adds in the
// tree is not seen by the next.
class LocalBrowserTest : public ::testing::Test
{
protected:
    void SetUp() override { tree.makeStandard(); }
    // Selects the rows named, then right-clicks the first of them.
    void rightClick(CxfQLocalBrowserDlg& browser, const QStringList& names) { rightClickRows(browser, names); }

    BrowserFixtureTree tree{QStringLiteral("browser")};
};

// Opens a browser on folders whose files add up to chosen sizes and reads both status fields. The
// unit changes between 1199 and 1200: 1199 stays in bytes, while 1000 + 200 becomes 1200 / 1024 =
// 1.17 KB. The divisor is 1024 at each step, so 1200000 / 1048576 gives 1.14 MB.
TEST(BrowserStatusTest, CountsAndTotalSizes)
{
    struct Case
    {
        QList<qint64> sizes;
        const char* counts;
        const char* total;
    };
    // In the last case each file fits in 32 unsigned bits but the sum does not. 5000000000 /
    // 1073741824 is 4.66 GB, where a sum cut to 32 bits would be 705032704 bytes, about 672 MB.
    const Case cases[] = {
        {{}, "0 files, 0 dirs", "0 bytes"},
        {{1199}, "1 files, 0 dirs", "1199 bytes"},
        {{1000, 200}, "2 files, 0 dirs", "1.17 KB"},
        {{1200000}, "1 files, 0 dirs", "1.14 MB"},
        {{1200000000}, "1 files, 0 dirs", "1.12 GB"},
        // Beyond 32 bits: the total is the listing's 64-bit one.
        {{4000000000, 1000000000}, "2 files, 0 dirs", "4.66 GB"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        // The running number gives each case a folder of its own, so files of an earlier case
        // cannot enter the count.
        BrowserFixtureTree folder(QStringLiteral("status%1").arg(n++));
        for (int i = 0; i < c.sizes.size(); ++i)
            folder.makeFile(QStringLiteral("f%1.bin").arg(i), c.sizes[i]);
        CxfQLocalBrowserDlg browser(nullptr, 0);
        openBrowserIn(browser, folder.top);
        EXPECT_EQ(browser.LeftStatus()->text(), QString::fromUtf8(c.counts));
        EXPECT_EQ(browser.RightStatus()->text(), QString::fromUtf8(c.total));
    }
    // Folders count apart from files.
    BrowserFixtureTree folder(QStringLiteral("statusDirs"));
    folder.makeStandard();
    CxfQLocalBrowserDlg browser(nullptr, 0);
    openBrowserIn(browser, folder.top);
    // The parent entry is not counted: the list has nine rows, but only 5 files and 3 folders. The
    // total is 5 + 7 + 10 + 1500 + 2048 = 3570 bytes, and 3570 / 1024 gives 3.49 KB.
    EXPECT_EQ(browser.LeftStatus()->text(), QStringLiteral("5 files, 3 dirs"));
    EXPECT_EQ(browser.RightStatus()->text(), QStringLiteral("3.49 KB"));
}

// Compares the image numbers stored in the rows with the browser's map from key to image. Keys
// keep the case of the extension, so "TXT" and "txt" are two entries with two images.
TEST_F(LocalBrowserTest, IconKeysFollowTheExtensionAsItStands)
{
    CxfQLocalBrowserDlg browser(nullptr, 0);
    openBrowserIn(browser, tree.top);
    CxfQListCtrl* list = browser.FileList();
    const auto image = [&](const QString& name) {
        return list->Model()->item(rowOf(*list, name), 0)->data(CxfQListCtrl::ImageRole).toInt();
    };
    EXPECT_TRUE(browser.IconMap().contains(QStringLiteral("TXT")));
    EXPECT_TRUE(browser.IconMap().contains(QStringLiteral("txt")));
    EXPECT_NE(image(QStringLiteral("a.TXT")), image(QStringLiteral("b.txt")));
    // Every folder shares one image, every file without an extension
    // another; none is the blank image 0.
    EXPECT_EQ(image(QStringLiteral("docs")), image(QStringLiteral("pictures")));
    EXPECT_EQ(image(QStringLiteral("docs")), image(QStringLiteral("empty")));
    EXPECT_EQ(image(QStringLiteral("notes")), image(QStringLiteral("readme")));
    EXPECT_NE(image(QStringLiteral("notes")), image(QStringLiteral("docs")));
    for (const QString& name : {QStringLiteral("docs"), QStringLiteral("notes"), QStringLiteral("a.TXT")})
        EXPECT_GT(image(name), 0) << name.toStdString();
    EXPECT_EQ(image(QStringLiteral("..")), 0);
    EXPECT_EQ(browser.IconMap().value(CxfQBrowserDlg::kFolderKey), image(QStringLiteral("docs")));
    EXPECT_EQ(browser.IconMap().value(CxfQBrowserDlg::kFileKey), image(QStringLiteral("notes")));
    // Images: blank, then one per key.
    EXPECT_EQ(browser.Images().size(), browser.IconMap().size() + 1);

    // An executable or a ".desktop" file is keyed by its own path.
    tree.makeFile(QStringLiteral("run.sh"), 4);
    // The execute right is what makes the key the full path; without it the name would be keyed by
    // its extension.
    QFile::setPermissions(tree.at(QStringLiteral("run.sh")), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(CxfQBrowserDlg::IconKey(tree.at(QStringLiteral("run.sh")), 0), tree.at(QStringLiteral("run.sh")));
    // This path need not exist, as the name alone decides, and the capital D shows that case is
    // ignored for this suffix. In the next check only the part after the last dot counts, so
    // "a.tar.gz" gives "gz".
    EXPECT_EQ(CxfQBrowserDlg::IconKey(QStringLiteral("/x/app.Desktop"), 0), QStringLiteral("/x/app.Desktop"));
    EXPECT_EQ(CxfQBrowserDlg::IconKey(QStringLiteral("/x/a.tar.gz"), 0), QStringLiteral("gz"));
}

// Checks that the home path is compared by whole folder names. "ab" begins with the text "a", so a
// bare prefix test would wrongly grant it the rights of the home path.
TEST_F(LocalBrowserTest, PermissionsOutsideTheHomePathStopAtASeparator)
{
    tree.makeFolder(QStringLiteral("a"));
    tree.makeFolder(QStringLiteral("ab"));
    tree.makeFile(QStringLiteral("ab/f.txt"), 1);
    tree.makeFile(QStringLiteral("a/f.txt"), 1);
    CxfQLocalBrowserDlg browser(nullptr, 0);
    openBrowserIn(browser, tree.at(QStringLiteral("ab")));
    browser.SetHomePath(tree.at(QStringLiteral("a")));
    // With these flags reading is allowed outside the home path too, while writing is allowed only
    // inside it. The menu follows: editing and creating are grayed in "ab" and enabled in "a".
    browser.SetPermissions(1, 1, 0, 0, 1);
    EXPECT_EQ(browser.MayWrite(), 0) << "ab is outside a";
    EXPECT_EQ(browser.MayRead(), 1);

    MenuChoice menu;
    rightClick(browser, {QStringLiteral("f.txt")});
    EXPECT_EQ(menu.items, (QStringList{QStringLiteral("Apri"), QStringLiteral("Modifica (grayed)"),
                                       QStringLiteral("Apri con..."), QStringLiteral("-"), QStringLiteral("Elimina"),
                                       QStringLiteral("-"), QStringLiteral("Crea directory... (grayed)"),
                                       QStringLiteral("Nuovo file... (grayed)"), QStringLiteral("-"),
                                       QStringLiteral("Aggiorna")}));

    // Only the folder changes here. The flags are not set again, so MayWrite has to be worked out
    // from the current path.
    browser.ChangeDirectory(tree.at(QStringLiteral("a")), 1);
    EXPECT_EQ(browser.MayWrite(), 1) << "inside the home path";
    rightClick(browser, {QStringLiteral("f.txt")});
    EXPECT_EQ(menu.items, (QStringList{QStringLiteral("Apri"), QStringLiteral("Modifica"),
                                       QStringLiteral("Apri con..."), QStringLiteral("-"), QStringLiteral("Elimina"),
                                       QStringLiteral("-"), QStringLiteral("Crea directory..."),
                                       QStringLiteral("Nuovo file..."), QStringLiteral("-"),
                                       QStringLiteral("Aggiorna")}));
}

// Checks the exact menu, order and separators included, for a file, a folder, a mixed selection
// and no selection. Opening and changing directory need a single entry, so two selected rows leave
// only the delete command above the common tail.
TEST_F(LocalBrowserTest, ContextMenusByWhatIsSelected)
{
    CxfQLocalBrowserDlg browser(nullptr, 0);
    openBrowserIn(browser, tree.top);
    MenuChoice menu;
    struct Case
    {
        QStringList selected;
        QStringList items;
    };
    // The tail that ends the menu in all four cases. With nothing selected it is the whole menu,
    // so no separator stands before it.
    const QStringList always{QStringLiteral("Crea directory..."), QStringLiteral("Nuovo file..."), QStringLiteral("-"),
                             QStringLiteral("Aggiorna")};
    const Case cases[] = {
        {{QStringLiteral("notes")},
         QStringList{QStringLiteral("Apri"), QStringLiteral("Modifica"), QStringLiteral("Apri con..."),
                     QStringLiteral("-"), QStringLiteral("Elimina"), QStringLiteral("-")} + always},
        {{QStringLiteral("docs")},
         QStringList{QStringLiteral("Cambia directory"), QStringLiteral("-"), QStringLiteral("Elimina"),
                     QStringLiteral("-")} + always},
        {{QStringLiteral("docs"), QStringLiteral("notes")},
         QStringList{QStringLiteral("Elimina"), QStringLiteral("-")} + always},
        {{}, always},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected.join(QLatin1Char(',')).toStdString());
        rightClick(browser, c.selected);
        EXPECT_EQ(menu.items, c.items);
    }
    // The parent entry has no menu.
    const int before = menu.shown;
    rightClick(browser, {QStringLiteral("..")});
    EXPECT_EQ(menu.shown, before);
}

TEST_F(LocalBrowserTest, ChangeDirectoryFromTheMenuAndByActivation)
{
    CxfQLocalBrowserDlg browser(nullptr, 0);
    openBrowserIn(browser, tree.top);
    {
        MenuChoice menu(CxfQBrowserDlg::CmdChangeDirectory);
        rightClick(browser, {QStringLiteral("docs")});
    }
    EXPECT_EQ(browser.GetCurrentPath(), tree.at(QStringLiteral("docs")));
    // Double click on the parent entry goes back up.
    CxfQListCtrl* list = browser.FileList();
    // visualRect answers in viewport coordinates, which is why the mouse events go to the viewport
    // and not to the view.
    const QRect parent = list->CurrentView()->visualRect(list->Model()->index(rowOf(*list, QStringLiteral("..")), 0));
    // The plain click comes first because an item view takes a double click on a row that was not
    // pressed before as a mere press, and would not activate it.
    QTest::mouseClick(list->CurrentView()->viewport(), Qt::LeftButton, {}, parent.center());
    QTest::mouseDClick(list->CurrentView()->viewport(), Qt::LeftButton, {}, parent.center());
    EXPECT_EQ(browser.GetCurrentPath(), tree.top);
}

TEST_F(LocalBrowserTest, AFolderLinkIsEnteredByEnterAndByADoubleClick)
{
    ASSERT_TRUE(QFile::link(tree.at(QStringLiteral("docs")), tree.at(QStringLiteral("shortcut"))));
    // The expected path keeps the name of the link. Entering it must not replace the path by that
    // of "docs", although the files listed are those of "docs".
    const QString inside = tree.at(QStringLiteral("shortcut"));
    for (const bool byKey : {true, false}) {
        SCOPED_TRACE(byKey ? "Enter" : "double click");
        CxfQLocalBrowserDlg browser(nullptr, 0);
        openBrowserIn(browser, tree.top);
        // Keyboard focus exists only in an active window, so the key would have no target if it
        // were sent earlier.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&browser));
        CxfQListCtrl* list = browser.FileList();
        const int row = rowOf(*list, QStringLiteral("shortcut"));
        ASSERT_GE(row, 0);
        const QRect cell = list->CurrentView()->visualRect(list->Model()->index(row, 0));
        QTest::mouseClick(list->CurrentView()->viewport(), Qt::LeftButton, {}, cell.center());
        if (byKey)
            QTest::keyClick(typingTarget(), Qt::Key_Return);
        else
            QTest::mouseDClick(list->CurrentView()->viewport(), Qt::LeftButton, {}, cell.center());
        EXPECT_EQ(inside, browser.GetCurrentPath());
        EXPECT_TRUE(rowNames(*list).contains(QStringLiteral("inside.txt")));
    }
}

// Writes files without going through the browser and expects them to appear by themselves. After a
// change of folder the same must hold for the new one.
TEST_F(LocalBrowserTest, AFolderChangedOutsideTheBrowserIsListedAgain)
{
    CxfQLocalBrowserDlg browser(nullptr, 0);
    openBrowserIn(browser, tree.top);
    ASSERT_FALSE(rowNames(*browser.FileList()).contains(QStringLiteral("arrived.txt")));
    ASSERT_TRUE(writeFile(tree.at(QStringLiteral("arrived.txt")), "from elsewhere"));
    // The change is noticed through the event loop, so the check polls while events are processed
    // instead of reading the rows once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return rowNames(*browser.FileList()).contains(QStringLiteral("arrived.txt")); }));
    // The folder entered is the one watched.
    browser.ChangeDirectory(tree.at(QStringLiteral("docs")), 1);
    ASSERT_TRUE(writeFile(tree.at(QStringLiteral("docs/new.txt")), "x"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return rowNames(*browser.FileList()).contains(QStringLiteral("new.txt")); }));
}

// Runs the delete command by key with the answer No and by menu with the answer Yes. The question
// has a singular form and a plural one that names the number of selected rows, and it is asked
// once for the whole selection.
TEST_F(LocalBrowserTest, DeletingAsksAndNoRemovesNothing)
{
    CxfQLocalBrowserDlg browser(nullptr, 0);
    openBrowserIn(browser, tree.top);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&browser));
    CxfQListCtrl* list = browser.FileList();
    const QStringList five{QStringLiteral("a.TXT"), QStringLiteral("b.txt"), QStringLiteral("docs"),
                           QStringLiteral("notes"), QStringLiteral("readme")};
    struct Case
    {
        QStringList selected;
        const char* question;
    };
    const Case cases[] = {
        {{QStringLiteral("notes")}, "Sei sicuro di voler eliminare questo elemento (e tutto il suo contenuto)?"},
        {five, "Sei sicuro di voler eliminare questi 5 elementi e tutto il loro contenuto?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        Boxes boxes(xfIdNo);
        // Selecting a row adds to what is selected already, so the rows of the previous case are
        // dropped first to keep the number in the question right.
        list->CurrentView()->clearSelection();
        for (const QString& name : c.selected)
            list->SetItemSelected(rowOf(*list, name), true);
        list->CurrentView()->setFocus();
        QTest::keyClick(typingTarget(), Qt::Key_Delete);
        EXPECT_EQ(boxes.texts, QStringList{QString::fromUtf8(c.question)});
        for (const QString& name : c.selected)
            EXPECT_TRUE(QFileInfo::exists(tree.at(name))) << name.toStdString();
    }
    // Yes removes files and folders with what they hold.
    Boxes yes(xfIdYes);
    MenuChoice menu(CxfQBrowserDlg::CmdDelete);
    rightClick(browser, {QStringLiteral("docs"), QStringLiteral("notes")});
    EXPECT_FALSE(QFileInfo::exists(tree.at(QStringLiteral("docs"))));
    EXPECT_FALSE(QFileInfo::exists(tree.at(QStringLiteral("notes"))));
    // Read without waiting: the command itself lists the folder again before it returns.
    EXPECT_EQ(rowOf(*list, QStringLiteral("docs")), -1);
    EXPECT_TRUE(QFileInfo::exists(tree.at(QStringLiteral("readme"))));
}

// Follows the name dialog through a taken name, an empty name, a cancel and success. The blocks
// build on each other: "late.txt" is made in the second and must show up in the third.
TEST_F(LocalBrowserTest, NewFileAndNewFolderNames)
{
    CxfQLocalBrowserDlg browser(nullptr, 0);
    openBrowserIn(browser, tree.top);
    CxfQListCtrl* list = browser.FileList();
    {
        // A name taken by a folder: reported, the loop ends.
        Boxes boxes;
        NameAnswers names({QStringLiteral("docs")});
        MenuChoice menu(CxfQBrowserDlg::CmdNewFile);
        rightClick(browser, {});
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("File già esistente")});
        EXPECT_EQ(names.asked, 1);
        EXPECT_EQ(names.titles, QStringList{QStringLiteral("Inserisci il nome del file")});
        EXPECT_TRUE(QFileInfo(tree.at(QStringLiteral("docs"))).isDir());
    }
    {
        // An empty name is reported and asked again; cancelling then
        // creates nothing and lists nothing again.
        tree.makeFile(QStringLiteral("late.txt"), 1);
        const QStringList before = rowNames(*list);
        Boxes boxes;
        NameAnswers names({QString()});
        MenuChoice menu(CxfQBrowserDlg::CmdNewFile);
        rightClick(browser, {});
        EXPECT_EQ(boxes.texts, QStringList{xfLoadResourceString(61262)});
        EXPECT_EQ(names.asked, 2);
        EXPECT_EQ(rowNames(*list), before) << "no refresh after cancel";
        // The eight entries of the standard tree and "late.txt"; neither the refused nor the
        // cancelled attempt has left a file.
        EXPECT_EQ(QDir(tree.top).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 9);
    }
    {
        Boxes boxes;
        NameAnswers names({QStringLiteral("new.txt")});
        MenuChoice menu(CxfQBrowserDlg::CmdNewFile);
        rightClick(browser, {});
        EXPECT_TRUE(boxes.texts.isEmpty());
        // QFileInfo reports 0 for a missing file as well, so the row check that follows is needed
        // to show that the file was made.
        EXPECT_EQ(QFileInfo(tree.at(QStringLiteral("new.txt"))).size(), 0);
        EXPECT_NE(rowOf(*list, QStringLiteral("new.txt")), -1);
        // A successful creation lists the folder again, so the file left out after the cancel
        // appears now.
        EXPECT_NE(rowOf(*list, QStringLiteral("late.txt")), -1);
    }
    {
        Boxes boxes;
        // The empty name is answered with a message and a second dialog, which then gets "made".
        // Folders have a message of their own for this, not the one used for files.
        NameAnswers names({QString(), QStringLiteral("made")});
        MenuChoice menu(CxfQBrowserDlg::CmdNewDirectory);
        rightClick(browser, {});
        EXPECT_EQ(boxes.texts, QStringList{xfLoadResourceString(61215)});
        EXPECT_EQ(names.titles.value(0), QStringLiteral("Inserisci il nome della directory"));
        EXPECT_TRUE(QFileInfo(tree.at(QStringLiteral("made"))).isDir());
        EXPECT_NE(rowOf(*list, QStringLiteral("made")), -1);
    }
}

// Opens one file by each of the two open commands and catches the paths handed to the shell. These
// must be copies in the temporary directory, still there after the browser is destroyed, and
// removed with that directory.
TEST_F(LocalBrowserTest, OpenMakesAPrivateCopyThatOutlivesTheBrowser)
{
    QStringList verbs;
    QStringList files;
    // Any start is only recorded, and 4242 counts as success. The lambda refers to local lists, so
    // it is cleared before the test ends.
    xfSetShellOpenHandler([&](const QString& verb, const QString& file) -> qint64 {
        verbs << verb;
        files << file;
        return 4242;
    });
    const QString folder = xfGetEnvironment()->GetTempDirectory();
    {
        CxfQLocalBrowserDlg browser(nullptr, 0);
        openBrowserIn(browser, tree.top);
        {
            MenuChoice menu(CxfQBrowserDlg::CmdOpen);
            rightClick(browser, {QStringLiteral("notes")});
        }
        {
            MenuChoice menu(CxfQBrowserDlg::CmdOpenWith);
            rightClick(browser, {QStringLiteral("report.pdf")});
        }
    }
    xfSetShellOpenHandler({});
    // A fatal check, because the code below indexes both entries of the file list.
    ASSERT_EQ(verbs, (QStringList{QStringLiteral("OpenAsReadOnly"), QStringLiteral("openas")}));
    const QFileInfo notes(files[0]);
    EXPECT_EQ(notes.absolutePath(), folder);
    EXPECT_FALSE(notes.fileName().contains(QLatin1Char('.'))) << "no extension: " << notes.fileName().toStdString();
    EXPECT_TRUE(files[1].endsWith(QLatin1String(".pdf")));
    // Private and read-only; the browser is gone, the copies are not.
    for (const QString& copy : files) {
        EXPECT_TRUE(QFileInfo::exists(copy));
        // Only the owner may read the copy and nobody may write it, so changes made in the opened
        // program cannot be saved over it.
        EXPECT_EQ(modeOf(copy), 0400);
    }
    EXPECT_EQ(modeOf(folder), 0700);
    QFile copy(files[0]);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("xxxxx"));
    copy.close();
    // Read-only copies do not stop this: on Linux removing a file needs write permission on its
    // folder, which 0700 gives the owner.
    xfGetEnvironment()->DeleteTempDirectory();
    for (const QString& file : files)
        EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(LocalBrowserTest, OpenFailureSaysSo)
{
    // A result of 0 stands for a start that failed; the browser must then report it in exactly one
    // box.
    xfSetShellOpenHandler([](const QString&, const QString&) -> qint64 { return 0; });
    Boxes boxes;
    CxfQLocalBrowserDlg browser(nullptr, 0);
    openBrowserIn(browser, tree.top);
    // The handler is called directly with the data of the row, so this test depends on neither
    // focus nor mouse positions.
    browser.OnItemActivated(browser.FileList()->GetItemData(rowOf(*browser.FileList(), QStringLiteral("notes"))));
    xfSetShellOpenHandler({});
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Impossibile aprire il file")});
}

TEST_F(LocalBrowserTest, DesktopFilesDroppedOnTheLocalBrowserDoNothing)
{
    CxfQLocalBrowserDlg browser(nullptr, 0);
    openBrowserIn(browser, tree.top);
    BrowserFixtureTree desktop(QStringLiteral("desktop"));
    desktop.makeFile(QStringLiteral("dropped.txt"), 3);
    const QStringList before = rowNames(*browser.FileList());
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(desktop.at(QStringLiteral("dropped.txt")))});
    QWidget* port = browser.FileList()->CurrentView()->viewport();
    // Qt creates drag and drop events as ignored, so an accepted one would mean that the list had
    // taken it.
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(port, &enter);
    EXPECT_FALSE(enter.isAccepted());
    // Sent although the drag was refused. Qt would deliver no drop after that, so this checks the
    // drop handling by itself.
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(port, &drop);
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_FALSE(QFileInfo::exists(tree.at(QStringLiteral("dropped.txt"))));
    EXPECT_EQ(rowNames(*browser.FileList()), before);
    // Handed to the browser directly, the drop is still nothing here.
    browser.OnFileDropped(desktop.at(QStringLiteral("dropped.txt")));
    EXPECT_EQ(rowNames(*browser.FileList()), before);
}

// A back end with a file open for editing.
class EditingManager : public CZQDWindowsFileManager
{
public:
    int HasFilesInEdit() override { return 1; }
};

TEST_F(LocalBrowserTest, CanCloseWithAFileInEditAsksAndHeadlessStays)
{
    TestLocalBrowser browser;
    // Ownership passes to the browser. It is done before the folder is opened, since a back end
    // keeps its own current path.
    browser.SetManager(std::make_unique<EditingManager>());
    openBrowserIn(browser, tree.top);
    Boxes boxes;
    // The headless answer refuses, so the browser stays open and visible. The question is made of
    // two resource strings joined together.
    EXPECT_EQ(browser.CanClose(), 0);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], xfLoadResourceString(61223) + xfLoadResourceString(61225));
    EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral("Uno o più files sono in aperti in modifica!\n")));
    EXPECT_TRUE(browser.isVisible());

    // Takes over from the recorder above, which still exists but gets no more boxes. The one
    // further down does the same for the last check.
    Boxes yes(xfIdYes);
    EXPECT_NE(browser.CanClose(), 0);
    // Nothing open: no question.
    CxfQLocalBrowserDlg plain(nullptr, 0);
    Boxes none;
    EXPECT_EQ(plain.CanClose(), 1);
    EXPECT_TRUE(none.texts.isEmpty());
}

// The second constructor argument selects the chooser, which shows a file name field in place of
// the status line and the frame. Selecting a file makes GetFileName return its full path.
TEST_F(LocalBrowserTest, ChooserModeShowsTheFileNameOfTheSelectedFile)
{
    CxfQLocalBrowserDlg browser(nullptr, 1);
    openBrowserIn(browser, tree.top);
    EXPECT_TRUE(browser.FileNameEdit()->isVisible());
    EXPECT_FALSE(browser.LeftStatus()->isVisible());
    EXPECT_FALSE(browser.Frame()->isVisible());
    browser.FileList()->SetItemSelected(rowOf(*browser.FileList(), QStringLiteral("readme")), true);
    EXPECT_EQ(browser.GetFileName(), tree.at(QStringLiteral("readme")));
    // Chooser layout: combo on top, the edit at the bottom, the list between.
    EXPECT_EQ(browser.PathCombo()->geometry(), QRect(4, 4, 592, 20));
    EXPECT_EQ(browser.FileNameEdit()->geometry(), QRect(4, 376, 592, 20));
    EXPECT_EQ(browser.FileList()->geometry(), QRect(4, 26, 592, 348));
}

// GetSelection(0) returns the selected rows as they are, here 2. GetSelection(1) adds what the
// folders hold, each folder coming before its contents.
TEST_F(LocalBrowserTest, ExpandedSelectionBringsWhatFoldersHold)
{
    CxfQLocalBrowserDlg browser(nullptr, 0);
    openBrowserIn(browser, tree.top);
    CxfQListCtrl* list = browser.FileList();
    list->SetItemSelected(rowOf(*list, QStringLiteral("docs")), true);
    list->SetItemSelected(rowOf(*list, QStringLiteral("notes")), true);
    EXPECT_EQ(browser.GetSelection(0)->GetCount(), 2);
    std::unique_ptr<CxfQFileManagerList> expanded = browser.GetSelection(1);
    QStringList entries;
    for (int i = 0; i < expanded->GetCount(); ++i)
        entries << expanded->GetAt(i)->GetRelativeFolder() + QLatin1Char('|') + expanded->GetAt(i)->GetName();
    // Relative folders start at the selected folder's parent.
    EXPECT_EQ(entries, (QStringList{QStringLiteral("|docs"), QStringLiteral("docs|inside.txt"), QStringLiteral("|notes")}));
}

// Holds a browser as a format holds an embedded one; keeps the keys it gets.
class KeyHolder : public QWidget
{
public:
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override { keys << event->key(); }
};

// Sends the same two keys to an embedded and to a plain browser. Embedded, both must reach the
// holder in order and open nothing; otherwise Enter opens the selected file and stops at the
// browser.
TEST_F(LocalBrowserTest, EmbeddedBrowserLeavesEnterAndFunctionKeysToItsHolder)
{
    QStringList opened;
    xfSetShellOpenHandler([&](const QString&, const QString& file) -> qint64 {
        opened << file;
        return 4242;
    });
    for (int embedded : {1, 0}) {
        SCOPED_TRACE(embedded);
        // The handler fills the same list in both rounds, so it is emptied to let each round count
        // its own openings.
        opened.clear();
        KeyHolder holder;
        holder.resize(640, 440);
        // The holder is the Qt parent and deletes the browser at the end of the round, so there is
        // no delete here.
        auto* browser = new CxfQLocalBrowserDlg(&holder, 0);
        browser->setGeometry(10, 10, 600, 400);
        browser->Create(CxfQBrowserDlg::IDD, &holder);
        browser->SetHomePath(tree.top);
        browser->ChangeDirectory(tree.top, 1);
        browser->m_embedded = embedded;
        holder.show();
        holder.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&holder));
        CxfQListCtrl* list = browser->FileList();
        list->CurrentView()->setFocus();
        list->SetItemSelected(rowOf(*list, QStringLiteral("notes")), true);
        QTest::keyClick(typingTarget(), Qt::Key_F3);
        QTest::keyClick(typingTarget(), Qt::Key_Return);
        if (embedded) {
            EXPECT_EQ(holder.keys, (QList<int>{Qt::Key_F3, Qt::Key_Return}));
            EXPECT_TRUE(opened.isEmpty());
        } else {
            EXPECT_FALSE(holder.keys.contains(Qt::Key_Return));
            EXPECT_EQ(opened.size(), 1);
        }
    }
    xfSetShellOpenHandler({});
}

TEST_F(LocalBrowserTest, EmbeddedChooserLeavesEnterAndFunctionKeysOfItsNameFieldToItsHolder)
{
    KeyHolder holder;
    holder.resize(640, 440);
    auto* browser = new CxfQLocalBrowserDlg(&holder, 1);
    browser->setGeometry(10, 10, 600, 400);
    browser->Create(CxfQBrowserDlg::IDD, &holder);
    browser->SetHomePath(tree.top);
    browser->ChangeDirectory(tree.top, 1);
    browser->m_embedded = 1;
    holder.show();
    holder.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&holder));
    auto* name = browser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setFocus();
    QTest::keyClicks(typingTarget(), QStringLiteral("out.txt"));
    QTest::keyClick(typingTarget(), Qt::Key_F24);
    QTest::keyClick(typingTarget(), Qt::Key_Return);
    // The letters typed are missing from the list because the name field used them; only the
    // function key and Enter pass through.
    EXPECT_EQ(holder.keys, (QList<int>{Qt::Key_F24, Qt::Key_Return}));
    // A typed name comes back as typed, without the folder, unlike the name of a selected row,
    // which comes back as a full path.
    EXPECT_EQ(QStringLiteral("out.txt"), browser->GetFileName());
}

// Sorting orders the files among themselves. The parent entry stays first and the three folders
// follow it, so the files begin at row 4 of the nine.
TEST_F(LocalBrowserTest, HeaderClickSortsBySizeFoldersFirst)
{
    CxfQLocalBrowserDlg browser(nullptr, 0);
    openBrowserIn(browser, tree.top);
    QHeaderView* header = browser.FileList()->DetailsViewWidget()->header();
    // Ten pixels inside the section keeps the click away from its border, where the header would
    // take it as the start of a resize.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 10, header->height() / 2));
    const QStringList names = rowNames(*browser.FileList());
    ASSERT_EQ(names.size(), 9);
    EXPECT_EQ(names.first(), QStringLiteral(".."));
    // Files by size: 5, 7, 10, 1500, 2048 bytes.
    EXPECT_EQ(names.mid(4), (QStringList{QStringLiteral("notes"), QStringLiteral("readme"), QStringLiteral("a.TXT"),
                                         QStringLiteral("b.txt"), QStringLiteral("report.pdf")}));
}

TEST_F(LocalBrowserTest, DetailsViewOverTheFixtureTreeMatchesTheGolden)
{
    // The details view shows file times, so a fixed zone keeps the text the same on machines set
    // to other zones.
    const FixedTimeZone utc;

    CxfQLocalBrowserDlg browser(nullptr, 0);
    openBrowserIn(browser, tree.top);
    browser.SetListView(CxfQListCtrl::DetailsView);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));
    QString dump = dumpWidgetTree(&browser, rowsOf);
    // The folder of the tree differs between runs and machines, so its path is replaced by a fixed
    // mark before the comparison.
    dump.replace(tree.top, QStringLiteral("<top>"));
    EXPECT_TRUE(compareWithGolden(QStringLiteral("filemanager_local_browser"), dump));

    // The grab shows the folder and file icons at their rows.
    const QImage shot = browser.grab().toImage();
    if (qEnvironmentVariableIsSet("QV_SAVE_GRABS"))
        shot.save(qEnvironmentVariable("QV_SAVE_GRABS") + QStringLiteral("/filemanager_local_browser.png"));
    QTreeView* view = browser.FileList()->DetailsViewWidget();
    for (const QString& name : {QStringLiteral("docs"), QStringLiteral("notes"), QStringLiteral("b.txt")}) {
        const QRect cell = view->visualRect(browser.FileList()->Model()->index(rowOf(*browser.FileList(), name), 0));
        // The picture is of the whole browser, so the cell position is mapped from the viewport to
        // the browser. The offset of 4 and 2 pixels leads from the corner of the cell to the icon.
        const QPoint iconAt = view->viewport()->mapTo(&browser, cell.topLeft() + QPoint(4, 2));
        const QImage icon = shot.copy(QRect(iconAt, QSize(16, 16)));
        // The bottom right pixel of the icon square is taken as the background. A square of one
        // colour would give 0 differing pixels; more than 10 of the 256 are asked for, which
        // leaves the look of the icon open.
        const QRgb base = icon.pixel(15, 15);
        int differing = 0;
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x)
                differing += icon.pixel(x, y) != base ? 1 : 0;
        EXPECT_GT(differing, 10) << "no icon drawn at " << name.toStdString();
    }
}

} // namespace
