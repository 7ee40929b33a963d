// Path fields with a browse button, local and IFS, on a format-sized
// surface: keys, the right-click menu, the browse button and its chooser
// dialogs, files downloaded and edited through the simulator.
#include "ChooserTestSupport.h"

#include "common/UiTestSupport.h"
#include "filemanager/CxfQEditFileChooser.h"

#include <QDateTime>
#include <QFile>
#include <QKeyEvent>

using namespace fmtest;
using namespace qv::test;

namespace {

// The format's surface: it keeps the keys that reach it.
class FormSurface : public QWidget
{
public:
    // The surface is an 80 by 24 character grid measured from the fixed test font, so positions
    // given in cells stay the same relative to the text.
    FormSurface()
    {
        setFont(fixedTestFont());
        const QFontMetrics metrics(font());
        cell = QSize(metrics.horizontalAdvance(QLatin1Char('X')), metrics.height());
        resize(80 * cell.width(), 24 * cell.height());
    }
    // A field of `columns` cells at row `row`, column `column`.
    QRect field(int row, int column, int columns) const
    {
        // Rows and columns count from 0 and the rectangle is four pixels taller than one row.
        // field(3, 20, 40) starts 20 cells in, ends at cell 60 of 80, and reaches slightly into
        // row 4, so the two fields are kept on rows 3 and 5.
        return QRect(column * cell.width(), row * cell.height(), columns * cell.width(), cell.height() + 4);
    }
    QList<int> keys;
    QSize cell;

protected:
    // Qt passes a key on to the parent widget only when the focused child ignores it, so this list
    // holds what the field left for the format. The base handler is not called, and the key stops
    // here.
    void keyPressEvent(QKeyEvent* event) override { keys << event->key(); }
};

// Puts a PC field and an IFS field on one surface. A test makes the fields it needs, shows the
// surface, then drives them with real mouse and key events; the base fixtures answer the dialogs,
// menus, message boxes and programs that follow.
class EditFileChooserTest : public ChooserSimTest
{
protected:
    void TearDown() override
    {
        // The fields go before the base teardown, while the simulator and the hooks that answer
        // dialogs and boxes are still in place.
        pcField.reset();
        ifsField.reset();
        ChooserSimTest::TearDown();
    }
    // The configuration a file-browse field gives, in its order.
    void configure(CxfQEditFileChooser& chooser, int chooseBrowser, const QString& start, int row)
    {
        // All settings are given before Create. Files can be chosen and folders cannot, though the
        // dialog lists both, and the path test below relies on that difference.
        chooser.SetFilesSelectable(1);
        chooser.SetFoldersSelectable(0);
        chooser.SetChooserShowFiles(1);
        chooser.SetChooserShowDirectories(1);
        // The second value is the read permission and the third the write permission. With 1, 1, 0
        // the menu offers "Apri" and grays "Modifica".
        chooser.SetChooserPermissions(1, 1, 0, 0, 0);
        if (chooseBrowser)
            chooser.SetChooserFlag(1);
        chooser.SetChooserListView(CxfQListCtrl::DetailsView);
        // An empty start sets no start path at all. makeLocal never gets here with one, as it puts
        // the top of the fixture tree in its place.
        if (!start.isEmpty())
            chooser.SetChooserPathB(start);
        chooser.Create(CxfQEditFileChooser::IDD, &surface);
        chooser.setGeometry(surface.field(row, 20, 40));
    }
    CxfQLocalEditFileChooser& makeLocal(const QString& start = QString())
    {
        pcField = std::make_unique<CxfQLocalEditFileChooser>(&surface);
        configure(*pcField, 0, start.isEmpty() ? tree.top : start, 3);
        return *pcField;
    }
    CxfQRemoteEditFileChooser& makeRemote(int chooseBrowser = 0, const QString& start = QStringLiteral("/home/demo"))
    {
        // host() contains the simulator's port, so this can only be called once SetUp has started
        // the simulator.
        ifsField = std::make_unique<CxfQRemoteEditFileChooser>(&surface, host(), kUser, kPassword, 0);
        configure(*ifsField, chooseBrowser, start, 5);
        return *ifsField;
    }
    void showSurface()
    {
        surface.show();
        surface.activateWindow();
        // Until the window is active the application has no focus widget, and typingTarget() would
        // have nothing to type into.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&surface));
    }
    // A right click on the field's edit; what the menu showed.
    static QStringList rightClick(CxfQEditFileChooser& chooser, int command = 0)
    {
        // The menu is answered with `command` only while this object lives, so the click has to
        // happen inside its scope. The count in `shown` tells a menu that never opened from one
        // that opened.
        MenuChoice menu(command);
        QTest::mouseClick(chooser.Edit(), Qt::RightButton, {}, QPoint(5, 5));
        return menu.shown ? menu.items : QStringList{QStringLiteral("(no menu)")};
    }
    // The copy the editor was given (the last file opened).
    QString lastCopy() const { return opened.last().section(QLatin1Char(' '), 1); }

    // Declared before the fields, so it is destroyed after them. The fields are its child widgets
    // and are also owned by the pointers below; the other order would delete them twice.
    FormSurface surface;
    std::unique_ptr<CxfQLocalEditFileChooser> pcField;
    std::unique_ptr<CxfQRemoteEditFileChooser> ifsField;
};

TEST_F(EditFileChooserTest, EnterAndFunctionKeysReachTheFormat)
{
    // The edit keeps the characters and the Backspace, so "/tmp/x.txt" ends as "/tmp/x.tx".
    // Return, F5, Enter and F24 go on to the surface, in the order typed, and the focus does not
    // move.
    CxfQLocalEditFileChooser& field = makeLocal();
    showSurface();
    field.Edit()->setFocus();
    QTest::keyClicks(typingTarget(), QStringLiteral("/tmp/x.txt"));
    QTest::keyClick(typingTarget(), Qt::Key_Return);
    QTest::keyClick(typingTarget(), Qt::Key_F5);
    QTest::keyClick(typingTarget(), Qt::Key_Backspace);
    QTest::keyClick(typingTarget(), Qt::Key_Enter);
    QTest::keyClick(typingTarget(), Qt::Key_F24);
    EXPECT_EQ((QList<int>{Qt::Key_Return, Qt::Key_F5, Qt::Key_Enter, Qt::Key_F24}), surface.keys);
    EXPECT_EQ(QStringLiteral("/tmp/x.tx"), field.GetPath());
    EXPECT_EQ(field.Edit(), QApplication::focusWidget());
}

TEST_F(EditFileChooserTest, RightClickMenuByPathAndPermission)
{
    CxfQLocalEditFileChooser& pc = makeLocal();
    CxfQRemoteEditFileChooser& ifs = makeRemote();
    showSurface();
    const QStringList none{QStringLiteral("(no menu)")};
    struct Case
    {
        CxfQEditFileChooser* field;
        QString path;
        QStringList menu;
    };
    // The menu depends on the text of the path alone: /data/a.txt is not made by the fixture and
    // still gets one. What counts is an extension in the last part of the path, so "a." with
    // nothing after its dot gets none.
    const QList<Case> cases = {
        {&pc, QString(), none},
        {&pc, QStringLiteral("/"), none},
        {&pc, QStringLiteral("/data/notes"), none},
        // The dot is in a folder's name: "x" is a folder.
        {&pc, QStringLiteral("/home/a.b/x"), none},
        {&pc, QStringLiteral("/data/a."), none},
        {&pc, QStringLiteral("/data/a.txt"), {"Apri", "Modifica (grayed)", "Apri con..."}},
        {&ifs, QStringLiteral("/"), none},
        {&ifs, QStringLiteral("/data/a.txt"), {"Apri", "Modifica (grayed)", "Apri con...", "-", "Download"}},
    };
    // Each click chooses command 0, so the menus are only looked at and nothing may have been
    // opened by the end.
    for (const Case& c : cases) {
        SCOPED_TRACE((c.field == &pc ? "pc " : "ifs ") + c.path.toStdString());
        c.field->SetPath(c.path);
        EXPECT_EQ(c.menu, rightClick(*c.field));
    }
    // Grayed as the permissions say: read off, write on.
    ifs.SetChooserPermissions(1, 0, 1, 0, 0);
    ifs.SetPath(QStringLiteral("/data/a.txt"));
    EXPECT_EQ((QStringList{"Apri (grayed)", "Modifica", "Apri con... (grayed)", "-", "Download (grayed)"}),
              rightClick(ifs));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(EditFileChooserTest, AReadOnlyFieldKeepsItsMenuButNotItsButton)
{
    CxfQLocalEditFileChooser& field = makeLocal();
    showSurface();
    // makeStandard() fills b.txt with 1500 bytes of 'x', which is what the opened copy is compared
    // with below.
    field.SetPath(tree.at(QStringLiteral("b.txt")));
    field.SetReadOnly(1);
    EXPECT_EQ(1, field.IsReadOnly());
    EXPECT_TRUE(field.Edit()->isReadOnly());
    EXPECT_FALSE(field.Button()->isEnabled());
    // A disabled button ignores the click, so the modal runner is not called and its count of
    // dialogs stays 0.
    QTest::mouseClick(field.Button(), Qt::LeftButton);
    EXPECT_EQ(0, dialogs);
    // "Apri" still opens a read-only copy of the file.
    EXPECT_EQ((QStringList{"Apri", "Modifica (grayed)", "Apri con..."}), rightClick(field, CxfQEditFileChooser::CmdOpen));
    ASSERT_EQ(1, opened.size());
    EXPECT_EQ(QByteArray(1500, 'x'), readFile(lastCopy()));
    field.SetReadOnly(0);
    EXPECT_TRUE(field.Button()->isEnabled());
    EXPECT_FALSE(field.Edit()->isReadOnly());
    // With the write permission "Modifica" hands the file itself to the
    // desktop's editor, and nothing watches it.
    field.SetChooserPermissions(1, 1, 1, 0, 0);
    EXPECT_EQ((QStringList{"Apri", "Modifica", "Apri con..."}), rightClick(field, CxfQEditFileChooser::CmdEdit));
    EXPECT_EQ(QStringLiteral("edit ") + tree.at(QStringLiteral("b.txt")), opened.last());
}

TEST_F(EditFileChooserTest, TheButtonWritesTheChosenPathAndSetPathMovesItsStart)
{
    CxfQLocalEditFileChooser& pc = makeLocal();
    CxfQRemoteEditFileChooser& ifs = makeRemote();
    showSurface();
    struct Case
    {
        CxfQEditFileChooser* field;
        QString path;    // set before the click
        QString start;   // where the dialog's browser starts
        QString clicked; // the row chosen there
    };
    // The cases run in order on the same two fields. An empty path means the field is left as it
    // was made, so the dialog starts in the folder from configure(); otherwise it starts in the
    // folder part of the path.
    const QList<Case> cases = {
        {&pc, QString(), tree.top, QStringLiteral("b.txt")},
        {&pc, tree.at(QStringLiteral("docs/inside.txt")), tree.at(QStringLiteral("docs")), QStringLiteral("inside.txt")},
        {&ifs, QString(), QStringLiteral("/home/demo"), QStringLiteral("a.txt")},
        {&ifs, QStringLiteral("/home/other.txt"), QStringLiteral("/home"), QStringLiteral("demo")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        if (!c.path.isEmpty())
            c.field->SetPath(c.path);
        QString started;
        const char* kind = nullptr;
        // Runs inside the click below, because the modal runner stands in for exec(). The start
        // folder is read before a row is clicked. The class name is static data of the type, so
        // the pointer is still good after the dialog has gone.
        inDialog = [&](CxfQFileChooser& shown) {
            kind = shown.metaObject()->className();
            started = shown.Browser()->GetCurrentPath();
            clickRow(shown, c.clicked);
            clickSelect(shown);
        };
        QTest::mouseClick(c.field->Button(), Qt::LeftButton);
        EXPECT_STREQ(c.field == &pc ? "CxfQLocalFileChooser" : "CxfQRemoteFileChooser", kind);
        EXPECT_EQ(c.start, started);
        // A folder is no choice while files only are selectable.
        const bool file = CxfQEditFileChooser::HasExtension(c.clicked);
        // In the last case the start is /home and the row is "demo", which has no extension:
        // "Seleziona" does not take it and the field still shows /home/other.txt. In the case
        // before, a.txt gives /home/demo/a.txt.
        const QString chosen = CZQDFileManager::JoinPath(c.start, c.clicked);
        EXPECT_EQ(file ? chosen : c.path, c.field->GetPath());
        if (file) {
            EXPECT_EQ(chosen, c.field->Button()->m_chosenPath);
        }
    }
    // users() lists each name once, so however many listings the IFS dialogs asked for, they all
    // ran under the field's own user.
    EXPECT_EQ(QStringList{kUser}, users());
}

TEST_F(EditFileChooserTest, TheChooseBrowserFlagAsksWhichBrowserFirst)
{
    CxfQRemoteEditFileChooser& field = makeRemote(1);
    // The field's own start is an IFS path, so the PC browser gets its folder from the button.
    // Without it b.txt would not be among the rows to click.
    field.Button()->m_initialFolder = tree.top;
    showSurface();
    struct Case
    {
        int command;
        const char* kind; // null: no dialog
    };
    // The local browser comes last because the check after the loop reads the path that its choice
    // leaves in the field.
    const QList<Case> cases = {
        {0, nullptr},
        {CxfQRemoteEditFileChooserButton::CmdRemoteBrowser, "CxfQRemoteFileChooser"},
        {CxfQRemoteEditFileChooserButton::CmdLocalBrowser, "CxfQLocalFileChooser"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        dialogs = 0;
        QString kind;
        inDialog = [&](CxfQFileChooser& shown) {
            kind = QString::fromLatin1(shown.metaObject()->className());
            // Only the PC dialog gets a choice. The IFS dialog is left open, which the modal
            // runner reports as rejected.
            if (qobject_cast<CxfQLocalFileChooser*>(&shown)) {
                clickRow(shown, QStringLiteral("b.txt"));
                clickSelect(shown);
            }
        };
        MenuChoice menu(c.command);
        QTest::mouseClick(field.Button(), Qt::LeftButton);
        EXPECT_EQ((QStringList{"Browser locale", "Browser remoto"}), menu.items);
        EXPECT_EQ(c.kind ? 1 : 0, dialogs);
        // A null kind becomes a null string, which compares equal to the empty one left when no
        // dialog ran.
        EXPECT_EQ(QString::fromLatin1(c.kind), kind);
    }
    // The PC's path in the IFS field.
    EXPECT_EQ(tree.at(QStringLiteral("b.txt")), field.GetPath());
}

TEST_F(EditFileChooserTest, DownloadWritesTheFileUnderItsOwnName)
{
    CxfQRemoteEditFileChooser& field = makeRemote();
    showSurface();
    // Nothing to download: told, and no folder asked for.
    field.DownloadPath();
    EXPECT_EQ(QStringList{QStringLiteral("Nessun file o directory selezionata")}, boxes);
    EXPECT_TRUE(picker.asked.isEmpty());

    picker.folder = work;
    field.SetPath(QStringLiteral("/home/demo/a.txt"));
    // Reads off the requests made so far, so that the check below sees only those of this
    // download.
    requests();
    rightClick(field, CxfQEditFileChooser::CmdDownload);
    EXPECT_EQ(QStringList{QStringLiteral("Seleziona la directory di destinazione")}, picker.asked);
    EXPECT_EQ(QStringList{QStringLiteral("down 1")}, transfers);
    EXPECT_EQ(QByteArray("demo file\n"), readFile(local(QStringLiteral("a.txt"))));
    EXPECT_EQ(QStringList{QStringLiteral("GETIFSOBJ /home/demo/a.txt")}, requests({QStringLiteral("GETIFSOBJ")}));

    // No folder chosen: nothing moves.
    picker.folder.clear();
    // An empty folder is how the picker reports a cancel. The count stays at the one transfer from
    // before.
    rightClick(field, CxfQEditFileChooser::CmdDownload);
    EXPECT_EQ(1, transfers.size());
}

TEST_F(EditFileChooserTest, AnEditedFileIsSavedBackWhenItsEditorEnds)
{
    struct Case
    {
        const char* name;
        QString editor;
        bool userWrites; // the test writes the copy after the launcher ended
    };
    // The fixture runs the command through sh with the copy as $0. The first editor writes after
    // 0.3 seconds and lives about 2.5 seconds more, so the change is made while it is still
    // running. The second is gone before anything has changed.
    const QList<Case> cases = {
        // An editor that changes the copy and ends.
        {"editor", QStringLiteral("sleep 0.3; printf 'changed by the editor' > \"$0\"; sleep 2.5"), false},
        // A launcher that hands the file on and ends at once.
        {"launcher", QStringLiteral("true"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before has uploaded its change, so the host file is put back to its first
        // content.
        hostWrite(QStringLiteral("/home/demo/a.txt"), "demo file\n");
        CxfQRemoteEditFileChooser& field = makeRemote();
        field.SetChooserPermissions(1, 1, 1, 0, 0);
        showSurface();
        field.SetPath(QStringLiteral("/home/demo/a.txt"));
        // Set before the menu command, since the open handler reads it at the moment the file is
        // handed over. Left empty, no process would be started.
        editor = c.editor;
        boxes.clear();
        requests();
        rightClick(field, CxfQEditFileChooser::CmdEdit);
        ASSERT_EQ(1, field.WatchedEditors().size());
        EXPECT_EQ(QStringList{CxfQRemoteEditFileChooser::kEditNotice}, boxes);
        QByteArray expected = "changed by the editor";
        if (c.userWrites) {
            // The launcher is gone: the copy's time is watched.
            ASSERT_TRUE(waitFor([this] { return pids.isEmpty() || ::kill(pid_t(pids.last()), 0) != 0; }));
            // Time for the field to notice that the launcher has ended with the copy unchanged. It
            // must still be watching afterwards.
            QTest::qWait(600);
            ASSERT_EQ(1, field.WatchedEditors().size());
            expected = "changed by the user";
            ASSERT_TRUE(writeFile(lastCopy(), expected));
            QFile copy(lastCopy());
            ASSERT_TRUE(copy.open(QIODevice::ReadWrite));
            // Five seconds ahead, so the time differs from the earlier one even where file times
            // are coarse. It is set after the content, because writing would move it back to now.
            copy.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
        }
        const QString uploadedWhen = QStringLiteral("*UPLOAD /home/demo/a.txt");
        QStringList seen;
        // Each call gives only the requests since the last one, so they are gathered over the
        // polls. The final list must be exactly one fetch and one upload, in that order.
        ASSERT_TRUE(waitFor([&] {
            seen << requests({QStringLiteral("GETIFSOBJ"), QStringLiteral("*UPLOAD")});
            return seen.contains(uploadedWhen);
        }));
        // More ticks ask nothing more.
        QTest::qWait(800);
        EXPECT_EQ(1, boxesStartingWith(QStringLiteral("Salvare le modifiche al file /home/demo/a.txt")));
        EXPECT_EQ((QStringList{"GETIFSOBJ /home/demo/a.txt", "*UPLOAD /home/demo/a.txt"}), seen);
        EXPECT_EQ(expected, readFile(hostFile(QStringLiteral("/home/demo/a.txt"))));
        // The ended editor is no longer watched; a launcher's copy is, until the field goes.
        EXPECT_EQ(c.userWrites ? 1 : 0, field.WatchedEditors().size());
        // Ends the watch on this case's copy before the next field is made. The process ids go
        // too, so the next case and the teardown do not act on processes of this one.
        ifsField.reset();
        pids.clear();
    }
}

TEST_F(EditFileChooserTest, AFormWithBothFieldsMatchesTheGolden)
{
    // Fixed paths instead of the fixture tree's, so the dump does not depend on where the test
    // folders lie. Neither has to exist, as no browser is opened here.
    CxfQLocalEditFileChooser& pc = makeLocal(QStringLiteral("/srv/start"));
    CxfQRemoteEditFileChooser& ifs = makeRemote(1);
    pc.SetPath(QStringLiteral("/srv/start/offerta.pdf"));
    ifs.SetPath(QStringLiteral("/home/demo/a.txt"));
    // One field read-only and the other not, so a single golden covers both states.
    ifs.SetReadOnly(1);
    showSurface();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&surface));
    EXPECT_TRUE(compareWithGolden(QStringLiteral("filemanager_edit_choosers"), dumpWidgetTree(&surface)));
    // The variable names the folder for an optional picture; the result of the test does not
    // depend on it.
    if (qEnvironmentVariableIsSet("QV_SAVE_GRABS"))
        surface.grab().toImage().save(qEnvironmentVariable("QV_SAVE_GRABS") + QStringLiteral("/filemanager_edit_choosers.png"));
}

} // namespace
