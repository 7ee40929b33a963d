// The help dialogs offscreen against the gateway simulator: the editor, the
// search with its grid, the template list and the customisation key.
#include "help/HelpSimFixture.h"

#include "attachments/xfAttachmentsDialog.h"
#include "attachments/xfAttachmentsServices.h"
#include "common/UiTestSupport.h"
#include "environment/ui/xf400UIEnvironmentControl.h"
#include "help/xfCustomizationKeyDialog.h"
#include "help/xfHelpEditDialog.h"
#include "help/xfHelpSearchDialog.h"
#include "help/xfHelpServices.h"
#include "help/xfHlpTmplLst.h"
#include "platform/RegistryHive.h"

#include <QApplication>
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <functional>

using namespace helptest;

namespace {

// The tests open the help dialogs offscreen, work their controls, and check the dialog state, the
// requests sent and the files on the simulated host. Controls are found by numeric id. Whatever
// would wait for a person or start another program is answered by test objects: nested dialogs by
// functions the test supplies, the exit question by a preset choice, the outside editor by a fake
// and the help agent by a recorder. The fixture installs these before a dialog opens and takes
// them out before its members go. Many tests call requests() once to drop earlier traffic, so that
// the next call shows just what the step under test sent.
template <typename T = QWidget>
T* control(QWidget* dialog, int id)
{
    // The object name is "ctl" followed by the id. findChild gives null if there is no such child
    // or it is not a T, so the type argument has to fit the control.
    return dialog->findChild<T*>(QStringLiteral("ctl%1").arg(id));
}

// Shows each nested dialog and, instead of waiting for input, calls the function set by the test,
// whose return value becomes the dialog's result. With no function set, the dialog counts as
// cancelled.
class TestHelpServices : public xfHelpServices
{
public:
    int RunCustomization(xfCustomizationKeyDialog& dialog) override
    {
        dialog.show();
        return customize ? customize(dialog) : QDialog::Rejected;
    }
    int RunSearch(xfHelpSearchDialog& dialog) override
    {
        dialog.show();
        return search ? search(dialog) : QDialog::Rejected;
    }
    int RunTemplateList(xfHlpTmplLst& dialog) override
    {
        dialog.show();
        // A cancelled template list is reported as -1, the same value m_chosen has after a reject.
        // 0 would be a valid position.
        return choose ? choose(dialog) : -1;
    }
    QString ClipboardFileName() override { return clipboard; }

    std::function<int(xfCustomizationKeyDialog&)> customize;
    std::function<int(xfHelpSearchDialog&)> search;
    std::function<int(xfHlpTmplLst&)> choose;
    QString clipboard;
};

// Answers the exit question by ticking `choice` and confirming, so the dialog's own confirm code
// runs. `runs` lets a test prove that the question was not asked, and `openFile` stands for the
// file picked when browsing.
class TestExitServices : public xfAttachmentsServices
{
public:
    int RunExitOptions(xfExitOptionsDialog& dialog) override
    {
        ++runs;
        dialog.Check(choice);
        dialog.OnConfirm();
        return QDialog::Accepted;
    }
    QString OpenFile(QWidget*, const QString&) override { return openFile; }
    int choice = xfExitOptionsDialog::IdCancelExit;
    int runs = 0;
    QString openFile;
};

// Records the files it is asked to open. With `runs` set, it also hands over a live process, which
// the dialog then owns and sees as an open editor.
class FakeEditor : public xfOutsidePrograms
{
public:
    int StartOleObjectBroker(const xfObjectURL&, const QString& localFile, std::unique_ptr<QProcess>& editor) override
    {
        opened << localFile;
        if (runs) {
            editor = std::make_unique<QProcess>();
            editor->start(QStringLiteral("sleep"), {QStringLiteral("30")});
            // Waits until the process has really started, since a test asks IsEditorRunning
            // straight after OnEdit.
            editor->waitForStarted(5000);
        }
        // Reports success even without a process, in which case `editor` is left as it came in.
        return 1;
    }
    int StartMailAgent(const QString&) override { return 0; }
    bool runs = false;
    QStringList opened;
};

class HelpDialogsTest : public HelpSimTest
{
protected:
    void SetUp() override
    {
        HelpSimTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the setup would go on with a host or session that may not exist.
        if (HasFatalFailure())
            return;
        xfCurrentSessionConfig().QVUSRI = QStringLiteral("QVDEMO");
        xfCurrentSessionConfig().QVLANGID = QStringLiteral("ENU");
        // The addresses of fixture members are handed out here and just below. TearDown resets
        // them to null so that nothing keeps pointing at them once the fixture is gone.
        xfSetHelpServices(&services);
        xfSetAttachmentsServices(&exits);
        xfGetUIEnvironment()->SetOutsidePrograms(&editorProgram);
        // agentFiles receives the text of each file, not its path, because the file is deleted
        // here right after it is read. Returning 1 reports it as sent.
        xfSetHelpAgentSender([this](const QString& file) {
            agentFiles << QString::fromUtf8(qv::test::readFile(file));
            QFile::remove(file);
            return 1;
        });
    }
    void TearDown() override
    {
        xfSetHelpAgentSender({});
        xfGetUIEnvironment()->SetOutsidePrograms(nullptr);
        xfSetAttachmentsServices(nullptr);
        xfSetHelpServices(nullptr);
        HelpSimTest::TearDown();
    }
    // An editor dialog for the demo field CUSTLIST/CUSTCTL/POS, shown.
    std::unique_ptr<xfHelpEditDialog> openEditor(int mode, const std::function<void(xfHelpEditor&)>& set = {})
    {
        auto dialog = std::make_unique<xfHelpEditDialog>();
        dialog->m_editor.m_mode = mode;
        dialog->m_editor.m_keys = editor.m_keys;
        // Both waits are set to zero so the tests do not spend time on pauses.
        dialog->m_editorWaitMs = 0;
        dialog->m_pasteWaitMs = 0;
        if (set)
            set(dialog->m_editor);
        // `set` runs before this because the dialog loads its document when shown; a key or class
        // assigned later would come too late.
        dialog->show();
        dialog->activateWindow();
        // Keyboard focus depends on the window being active, and the tests that type send their
        // keys to the focus widget.
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        return dialog;
    }

    TestHelpServices services;
    TestExitServices exits;
    FakeEditor editorProgram;
    QStringList agentFiles;
};

} // namespace

TEST_F(HelpDialogsTest, EditorForAFieldShowsItsKeyAndClasses)
{
    auto dialog = openEditor(1);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Quovane400 - Gestione Funzioni di Aiuto in Linea"));
    EXPECT_EQ(control<QComboBox>(dialog.get(), xfHelpEditDialog::IdClass)->count(), 4);
    EXPECT_EQ(control<QPushButton>(dialog.get(), xfHelpEditDialog::IdExit)->text(), QStringLiteral("&Esci/Archivia"));
    // Compares a dump of the whole widget tree with a stored one, so a deliberate change to the
    // dialog's controls needs a new golden file.
    EXPECT_TRUE(qv::test::compareWithGolden(QStringLiteral("help_editor_field"), qv::test::dumpWidgetTree(dialog.get())));
}

TEST_F(HelpDialogsTest, TitleIsCutAtItsLimit)
{
    auto dialog = openEditor(1);
    auto* title = control<QLineEdit>(dialog.get(), xfHelpEditDialog::IdTitle);
    title->setFocus();
    // Starts one character short of the limit. The B makes 39 and is accepted silently; the C is
    // refused, the length stays at 39, and a single message names 40.
    title->setText(QString(38, QLatin1Char('A')));
    ASSERT_EQ(QApplication::focusWidget(), title);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_B);
    EXPECT_EQ(title->text().size(), 39);
    EXPECT_TRUE(boxes.isEmpty());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C);
    EXPECT_EQ(title->text().size(), 39);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().contains(QStringLiteral("40"))) << boxes.first().toStdString();
}

// Runs in two halves with separate dialogs: first leaving is blocked while the editor process
// lives, then the discard choice removes the local copy without saving.
TEST_F(HelpDialogsTest, LeavingWaitsForTheEditorAndDiscardDeletesTheLocalCopy)
{
    const QString file = localFile(QStringLiteral("nota.txt"), "nota\n");
    exits.openFile = file;
    auto dialog = openEditor(1);
    control<QLineEdit>(dialog.get(), xfHelpEditDialog::IdTitle)->setText(QStringLiteral("Nota cliente"));
    dialog->OnBrowse();
    const QString local = dialog->m_editor.m_localPath;
    ASSERT_TRUE(QFile::exists(local));
    // Set just before OnEdit so that the fake hands over a running process. It is turned off again
    // for the second half, where leaving must be possible.
    editorProgram.runs = true;
    dialog->OnEdit();
    ASSERT_TRUE(dialog->IsEditorRunning());
    dialog->OnCancel();
    EXPECT_EQ(exits.runs, 0); // nothing happens while the editor runs
    EXPECT_TRUE(dialog->isVisible());

    dialog.reset(); // the editor process ends with the dialog
    dialog = openEditor(1);
    control<QLineEdit>(dialog.get(), xfHelpEditDialog::IdTitle)->setText(QStringLiteral("Nota cliente"));
    editorProgram.runs = false;
    dialog->OnBrowse();
    const QString copy = dialog->m_editor.m_localPath;
    ASSERT_TRUE(QFile::exists(copy));
    // Drops the requests made while opening and browsing, so the last check covers what leaving
    // sends.
    requests();
    exits.choice = xfExitOptionsDialog::IdDiscard;
    dialog->OnCancel();
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_EQ(dialog->m_result, xfHelpEditDialog::ResultNone);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(find(requests(), QStringLiteral("QVHDCSAVE")));
}

TEST_F(HelpDialogsTest, InDeleteModeTheDefaultButtonDeletes)
{
    auto dialog = openEditor(3, [](xfHelpEditor& e) {
        // The key, class and link sequence identify the help to delete. The working path checked
        // below was not set here, so the dialog filled it in.
        e.m_document.m_key = QStringLiteral("HLP0000004");
        e.m_document.m_helpClass = 2;
        e.m_document.m_link.m_sequence = 9;
    });
    auto* exit = control<QPushButton>(dialog.get(), xfHelpEditDialog::IdExit);
    EXPECT_EQ(exit->text(), QStringLiteral("Elimina"));
    EXPECT_TRUE(exit->isDefault());
    EXPECT_EQ(dialog->m_editor.m_workingPath, QStringLiteral("/QVHQVDEMO/2/ListinoPrezzi-Id(20260106.1001).DOC"));
    // Clears the log so that the isEmpty check after answering No covers the click alone.
    requests();
    // Its own question, not the exit choice: No keeps everything.
    exits.choice = xfExitOptionsDialog::IdSave;
    boxes.clear();
    QTest::mouseClick(exit, Qt::LeftButton);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Eliminare l'help selezionato?")});
    EXPECT_EQ(exits.runs, 0);
    EXPECT_EQ(dialog->m_result, xfHelpEditDialog::ResultNone);
    EXPECT_TRUE(requests().isEmpty());
    // Answers Yes to yes/no questions and leaves other boxes to the headless default. The mask is
    // needed because `kind` carries more than the choice of buttons.
    xfSetMessageBoxHook([this](const QString& text, int kind) {
        boxes << text;
        return (kind & xfMbButtonsMask) == xfMbYesNo ? int(xfIdYes) : xfHeadlessMessageBoxAnswer(kind);
    });
    QTest::mouseClick(exit, Qt::LeftButton);
    EXPECT_EQ(dialog->m_result, xfHelpEditDialog::ResultSaved);
    // Both the link and the document must be deleted. The checks look for the two actions but do
    // not fix their order.
    const QStringList order = actions(requests());
    EXPECT_TRUE(order.contains(QStringLiteral("QVDELCATR"))) << order.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(order.contains(QStringLiteral("QVHDCDEL")));
    EXPECT_FALSE(QFile::exists(hostFile(QStringLiteral("/QVHQVDEMO/2/ListinoPrezzi-Id(20260106.1001).DOC"))));
}

// Accepting the search makes the editor attach the selected rows, write one link per document and
// close.
TEST_F(HelpDialogsTest, SearchAttachesTheSelectedDocuments)
{
    services.search = [](xfHelpSearchDialog& search) {
        control<QLineEdit>(&search, xfHelpSearchDialog::IdTitle)->setText(QStringLiteral("I"));
        search.OnSearch();
        xfHelpSearchDialogGrid* grid = search.Grid();
        // Row 0 of the grid is the header, so rows 1 and 3 are the first and third results. The
        // Select flag without Clear lets the second call add to the selection.
        grid->selectionModel()->select(grid->model()->index(1, 1),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        grid->selectionModel()->select(grid->model()->index(3, 1),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        return int(QDialog::Accepted);
    };
    auto dialog = openEditor(1);
    requests();
    dialog->OnSearch();
    EXPECT_EQ(dialog->m_result, xfHelpEditDialog::ResultAttached);
    ASSERT_EQ(dialog->m_links.GetSize(), 2);
    // The rule of a link is the document key, two colons and the title.
    EXPECT_EQ(dialog->m_links.GetAt(0)->m_rule, QStringLiteral("HLP0000001::Ordini clienti"));
    EXPECT_EQ(dialog->m_links.GetAt(1)->m_rule, QStringLiteral("HLP0000003::L'ordine del giorno"));
    EXPECT_EQ(actions(requests()).count(QStringLiteral("QVWRTCATR")), 2);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(HelpDialogsTest, PasteWithoutAFileChangesNothing)
{
    auto dialog = openEditor(1);
    control<QLineEdit>(dialog.get(), xfHelpEditDialog::IdTitle)->setText(QStringLiteral("Incollato"));
    services.clipboard.clear();
    dialog->OnPaste();
    // With no file name on the clipboard, the paste must leave the editor as it was, without a
    // local path or a loaded file.
    EXPECT_TRUE(dialog->m_editor.m_localPath.isEmpty());
    EXPECT_FALSE(dialog->m_editor.m_fileLoaded);
    // A file copied in the file manager is taken.
    services.clipboard = localFile(QStringLiteral("copiato.txt"), "copia\n");
    dialog->OnPaste();
    EXPECT_TRUE(dialog->m_editor.m_fileLoaded);
    // The local path holds the content of the copied file, so the paste brought in the data and
    // not just a name.
    EXPECT_EQ(qv::test::readFile(dialog->m_editor.m_localPath), QByteArray("copia\n"));
}

// The page lies under /QVHQVDEMO and its editable master under /EQVHQVDEMO with the same base
// name. Opening the page for editing must lead to the master, first an existing one and then one
// made by conversion.
TEST_F(HelpDialogsTest, AStandardPageIsEditedThroughItsMaster)
{
    const QString page = QStringLiteral("/QVHQVDEMO/1/Guida-Id(20260101.0800).HTM");
    for (const QString& f : {page, QStringLiteral("/EQVHQVDEMO/1/Guida-Id(20260101.0800).XLS")}) {
        QDir().mkpath(QFileInfo(hostFile(f)).absolutePath());
        qv::test::writeFile(hostFile(f), "<html><body>guida</body></html>");
    }
    // The page's row.
    editor.m_keys.m_standard = 1;
    editor.m_classIndex = 0;
    editor.m_title = QStringLiteral("Guida");
    editor.m_workingPath = page;
    ASSERT_EQ(editor.SaveHelpRecord(1), 1);
    const QString key = editor.m_document.m_key;
    // Shared by both halves, so they open the same record, identified by the key that the save
    // above produced.
    const auto set = [&key](xfHelpEditor& e) {
        e.m_keys.m_standard = 1;
        e.m_document.m_key = key;
        e.m_document.m_helpClass = 1;
    };
    {
        auto dialog = openEditor(2, set);
        // The dialog was given just the key of the page, yet it works on the .XLS master, whose
        // extension differs from the page's.
        EXPECT_EQ(dialog->m_editor.m_workingPath, QStringLiteral("/EQVHQVDEMO/1/Guida-Id(20260101.0800).XLS"));
        EXPECT_FALSE(control(dialog.get(), xfHelpEditDialog::IdSaveAs)->isEnabled());
    }
    // Without a master the page is converted into one.
    QFile::remove(hostFile(QStringLiteral("/EQVHQVDEMO/1/Guida-Id(20260101.0800).XLS")));
    editor.m_converter = nullptr;
    QStringList converted;
    auto dialog = std::make_unique<xfHelpEditDialog>();
    dialog->m_editor.m_mode = 2;
    dialog->m_editor.m_keys = editor.m_keys;
    set(dialog->m_editor);
    // Must be in place before show, because the conversion happens while the dialog opens:
    // `converted` already has its entry on the next check.
    dialog->m_editor.m_converter = [&converted](const QString& source, const QString& output, xfHelpConversion d) {
        converted << source;
        // Succeeds only in the direction from page to document, so a conversion the wrong way
        // round would fail the test.
        return d == xfHelpConversion::ToDocument && qv::test::writeFile(output, "master");
    };
    dialog->show();
    ASSERT_EQ(converted.size(), 1);
    // The new master keeps the page's base name and takes the .DOC extension, in the same folder
    // where the removed .XLS was.
    EXPECT_EQ(dialog->m_editor.m_workingPath, QStringLiteral("/EQVHQVDEMO/1/Guida-Id(20260101.0800).DOC"));
    EXPECT_TRUE(dialog->m_editor.m_localPath.endsWith(QStringLiteral(".DOC")));
    EXPECT_FALSE(QFile::exists(converted.first())); // the local page went
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(HelpDialogsTest, SearchDialogShowsAResultInTheHelpAgent)
{
    xfHelpSearchDialog search;
    // The search dialog is used without an editor here, so the test itself supplies the session,
    // keys and classes. `classes` is a pointer into the fixture's editor, which has to outlive the
    // dialog.
    search.m_session = session.get();
    search.m_keys = editor.m_keys;
    search.m_classes = &editor.m_classes;
    search.show();
    search.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&search));
    // One entry more than the class box of the editor, which has four.
    EXPECT_EQ(control<QComboBox>(&search, xfHelpSearchDialog::IdClass)->count(), 5);
    auto* title = control<QLineEdit>(&search, xfHelpSearchDialog::IdTitle);
    title->setFocus();
    ASSERT_TRUE(QApplication::focusWidget());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ordini clienti"));
    // Typed in lower case, but the box holds capitals.
    EXPECT_EQ(title->text(), QStringLiteral("ORDINI CLIENTI"));
    QTest::mouseClick(control(&search, xfHelpSearchDialog::IdSearch), Qt::LeftButton);
    ASSERT_EQ(search.m_results.size(), 2u);
    xfHelpSearchDialogGrid* grid = search.Grid();
    // Two results plus the header row.
    EXPECT_EQ(grid->GetRowCount(), 3);
    EXPECT_TRUE(qv::test::compareWithGolden(QStringLiteral("help_search_results"), qv::test::dumpWidgetTree(&search)));

    grid->OnLButtonDblClkRowCol(0, 1, Qt::NoModifier); // the header
    EXPECT_TRUE(agentFiles.isEmpty());
    // Row 2 is the second result, whose path must appear in the text passed to the agent. The
    // document has also been fetched to m_lastLocal.
    grid->OnLButtonDblClkRowCol(2, 1, Qt::NoModifier);
    ASSERT_EQ(agentFiles.size(), 1);
    EXPECT_TRUE(agentFiles.first().contains(QStringLiteral("/QVHQVDEMO/1/AnagraficaClienti-Id(20260105.0931).DOC")));
    ASSERT_FALSE(grid->m_lastLocal.isEmpty());
    EXPECT_EQ(qv::test::readFile(grid->m_lastLocal), QByteArray("Clienti: anagrafica.\n"));

    search.OnSelectAll();
    // Select all leaves out row 0, the header.
    EXPECT_EQ(grid->SelectedRows(), (QList<int>{1, 2}));
    QTest::mouseClick(control(&search, xfHelpSearchDialog::IdReset), Qt::LeftButton);
    EXPECT_TRUE(title->text().isEmpty());
    // A reset removes the results but keeps the header row.
    EXPECT_EQ(grid->GetRowCount(), 1);
    // No condition finds nothing and asks nothing.
    requests();
    search.OnSearch();
    EXPECT_TRUE(search.m_results.empty());
    EXPECT_FALSE(find(requests(), QStringLiteral("QVSQLQRY")));
}

// Of the three templates, .zzq is not a known type and is not listed. The positions in the list
// then differ from those in m_templates, and m_chosen must refer to the latter.
TEST(HelpTemplateList, UnknownTypesAreLeftOutAndTheChoiceKeepsItsPosition)
{
    xfHlpTmplLst list;
    list.m_templates = {QStringLiteral("/QVHQVDEMO/1/Templates/Vecchio.zzq"),
                        QStringLiteral("/QVHQVDEMO/1/Templates/Manuale.dot"),
                        QStringLiteral("/QVHQVDEMO/1/Templates/Nota.txt")};
    list.show();
    auto* items = control<QListWidget>(&list, xfHlpTmplLst::IdList);
    ASSERT_EQ(items->count(), 2);
    EXPECT_TRUE(qv::test::compareWithGolden(QStringLiteral("help_template_list"), qv::test::dumpWidgetTree(&list)));
    EXPECT_EQ(items->item(0)->text(), QStringLiteral("Manuale.dot"));
    EXPECT_EQ(items->item(0)->icon().isNull(), false);
    QString type;
    EXPECT_FALSE(xfHlpTmplLst::GetFileTypeName(QStringLiteral(".zzq"), type));
    EXPECT_TRUE(xfHlpTmplLst::GetFileTypeName(QStringLiteral(".dot"), type));
    // Item 1 of the list is Nota.txt, which is entry 2 of m_templates, so the choice is 2 and not
    // 1.
    list.OnDblClk(items->item(1));
    EXPECT_EQ(list.m_chosen, 2);
    EXPECT_EQ(list.result(), QDialog::Accepted);

    xfHlpTmplLst closed;
    closed.m_templates = list.m_templates;
    closed.show();
    closed.reject();
    // Closing without a choice gives -1, which cannot be mistaken for the first template.
    EXPECT_EQ(closed.m_chosen, -1);
}

TEST(HelpCustomizationKey, ObjectBoxesStandardAndGenericFields)
{
    xfCurrentSessionConfig().QVADDHLS = 1;
    QStringList boxes;
    // The hook refers to a local list, so it is taken out at the end of the test before that list
    // is gone.
    xfSetMessageBoxHook([&boxes](const QString& text, int) {
        boxes << text;
        return int(xfIdOk);
    });
    struct Object
    {
        bool file, format, field; // before the click
        int clicked;
        bool fileAfter, formatAfter, fieldAfter;
    };
    const int F = xfCustomizationKeyDialog::IdDisplayFile;
    const int R = xfCustomizationKeyDialog::IdRecordFormat;
    const int D = xfCustomizationKeyDialog::IdField;
    // Each row holds the boxes before the click, the box clicked, and the boxes expected
    // afterwards. The click flips its own box first, and then the dialog corrects combinations it
    // does not allow. In the third row off, on, on becomes off, on, off, which is corrected to all
    // three on.
    const Object objects[] = {
        {true, true, true, D, true, true, false},   // display file on: as clicked
        {true, true, true, F, true, true, true},    // off on on: display file on again
        {false, true, true, D, true, true, true},   // off on off: display file and field on
        {false, true, true, R, false, false, true}, // off off on: as clicked
        {false, false, true, D, true, true, true},  // off off off: all three on
    };
    for (const Object& o : objects) {
        xfCustomizationKeyDialog dialog;
        dialog.m_keys.m_displayFileSelected = o.file;
        dialog.m_keys.m_recordFormatSelected = o.format;
        dialog.m_keys.m_fieldSelected = o.field;
        dialog.show();
        control<QAbstractButton>(&dialog, o.clicked)->click();
        EXPECT_TRUE(dialog.m_keys.m_changed);
        // Brings the state of the boxes into m_keys; the checks below read the members and not the
        // controls.
        dialog.UpdateData(true);
        // Labels a failure with the three starting states as 0 or 1 and the id clicked, since the
        // rows run in one loop.
        const std::string at = std::to_string(o.file) + std::to_string(o.format) + std::to_string(o.field) + " "
                               + std::to_string(o.clicked);
        EXPECT_EQ(bool(dialog.m_keys.m_displayFileSelected), o.fileAfter) << at;
        EXPECT_EQ(bool(dialog.m_keys.m_recordFormatSelected), o.formatAfter) << at;
        EXPECT_EQ(bool(dialog.m_keys.m_fieldSelected), o.fieldAfter) << at;
    }

    {
        xfCustomizationKeyDialog dialog;
        dialog.m_keys.m_displayFileSelected = dialog.m_keys.m_recordFormatSelected = dialog.m_keys.m_fieldSelected = 1;
        dialog.m_keys.m_displayFile = QStringLiteral("CUSTLIST");
        dialog.m_keys.m_recordFormat = QStringLiteral("CUSTCTL");
        dialog.m_keys.m_field = QStringLiteral("POS");
        dialog.m_keys.m_library = QStringLiteral("QVDEMO");
        dialog.show();
        EXPECT_TRUE(qv::test::compareWithGolden(QStringLiteral("help_customization_key"), qv::test::dumpWidgetTree(&dialog)));
    }
    {
        xfCustomizationKeyDialog dialog;
        // Turning the standard box off also clears user, group and information system, but leaves
        // the language selected.
        dialog.m_keys.m_standard = 1;
        dialog.m_keys.m_userSelected = dialog.m_keys.m_groupSelected = 1;
        dialog.m_keys.m_informationSystemSelected = dialog.m_keys.m_languageSelected = 1;
        dialog.show();
        control<QAbstractButton>(&dialog, xfCustomizationKeyDialog::IdStandard)->click(); // turned off
        dialog.UpdateData(true);
        EXPECT_FALSE(dialog.m_keys.m_standard);
        EXPECT_FALSE(dialog.m_keys.m_userSelected || dialog.m_keys.m_groupSelected
                     || dialog.m_keys.m_informationSystemSelected);
        EXPECT_TRUE(dialog.m_keys.m_languageSelected);
    }

    // Each row combines a field name with the display file and standard boxes, and gives the
    // number of the expected message.
    struct Generic
    {
        const char* field;
        bool file, standard;
        int message; // 0: accepted
    };
    // A trailing star is accepted with the standard box on and refused with 57372 when it is off.
    // A leading star is refused with 57371 even with both boxes on. A name without a star passes
    // without the standard box.
    const Generic generics[] = {
        {"ABC*", false, true, 0}, {"ABC*", false, false, 57372}, {"*ABC", true, true, 57371}, {"ABC", true, false, 0}};
    for (const Generic& g : generics) {
        xfCustomizationKeyDialog dialog;
        dialog.m_keys.m_fieldSelected = 1;
        dialog.m_keys.m_field = QString::fromLatin1(g.field);
        dialog.m_keys.m_displayFileSelected = g.file;
        dialog.m_keys.m_standard = g.standard;
        dialog.show();
        boxes.clear();
        control<QAbstractButton>(&dialog, xfCustomizationKeyDialog::IdOk)->click();
        if (g.message == 0) {
            EXPECT_EQ(dialog.result(), QDialog::Accepted) << g.field;
            EXPECT_TRUE(boxes.isEmpty()) << g.field;
        } else {
            // After a refusal the dialog stays open so that the field can be corrected, and
            // exactly one message is shown.
            EXPECT_TRUE(dialog.isVisible()) << g.field;
            EXPECT_EQ(boxes, QStringList{xfLoadResourceString(g.message)}) << g.field;
        }
    }
    xfSetMessageBoxHook({});
}

// The help agent is told the display file of the format the help belongs to
// (its CCSID and text) from the editor's View and from the search grid.
TEST_F(HelpDialogsTest, ViewAndTheSearchGridNameTheFormatsDisplayFile)
{
    xfFormatModel format;
    format.m_header[xfFormatModel::DisplayFileName] = QStringLiteral("CUSTLIST");
    format.m_header[xfFormatModel::DisplayFileLibrary] = QStringLiteral("QVDEMO");
    format.m_ccsid = 280;
    // Looks for the two field names and the value 280 set above, so a CCSID from another source
    // would not satisfy it.
    const auto hasFormat = [](const QString& file) {
        return file.contains(QLatin1String("\"DSPFT\"")) && file.contains(QLatin1String("\"CCSID\""))
               && file.contains(QLatin1String(">280<"));
    };
    {
        auto dialog = openEditor(2, [](xfHelpEditor& e) {
            e.m_document.m_key = QStringLiteral("HLP0000001");
            e.m_document.m_helpClass = 1;
        });
        // The model is attached after the dialog is open, so OnView must read it when called and
        // not keep a copy from opening.
        dialog->m_model = &format;
        agentFiles.clear();
        dialog->OnView();
        ASSERT_EQ(agentFiles.size(), 1);
        EXPECT_TRUE(hasFormat(agentFiles.first())) << agentFiles.first().toStdString();
        // Without a format model neither is sent.
        dialog->m_model = nullptr;
        agentFiles.clear();
        dialog->OnView();
        ASSERT_EQ(agentFiles.size(), 1);
        EXPECT_FALSE(agentFiles.first().contains(QLatin1String("\"CCSID\"")));
    }
    // Opens a result from the grid and then rejects the search, so nothing is attached. The list
    // is cleared first so that it holds the double click's file alone.
    services.search = [&](xfHelpSearchDialog& search) {
        control<QLineEdit>(&search, xfHelpSearchDialog::IdTitle)->setText(QStringLiteral("ORDINI CLIENTI"));
        search.OnSearch();
        agentFiles.clear();
        search.Grid()->OnLButtonDblClkRowCol(2, 1, Qt::NoModifier);
        return int(QDialog::Rejected);
    };
    auto dialog = openEditor(1);
    // The nested search dialog is not given the model by the test; it has to get it from the
    // editor.
    dialog->m_model = &format;
    dialog->OnSearch();
    ASSERT_EQ(agentFiles.size(), 1);
    EXPECT_TRUE(hasFormat(agentFiles.first())) << agentFiles.first().toStdString();
}

// A page the object already links is not linked to it a second time.
TEST_F(HelpDialogsTest, APageTheObjectAlreadyLinksIsNotLinkedAgain)
{
    services.search = [](xfHelpSearchDialog& search) {
        control<QLineEdit>(&search, xfHelpSearchDialog::IdTitle)->setText(QStringLiteral("I"));
        search.OnSearch();
        xfHelpSearchDialogGrid* grid = search.Grid();
        // The same two rows as in the attach test, so the one difference is the key already
        // linked.
        for (int row : {1, 3})
            grid->selectionModel()->select(grid->model()->index(row, 1),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        return int(QDialog::Accepted);
    };
    auto dialog = openEditor(1);
    // Holds the bare document key, while a link's rule also has the title after it.
    dialog->m_linkedKeys << QStringLiteral("HLP0000001");
    requests();
    dialog->OnSearch();
    ASSERT_EQ(dialog->m_links.GetSize(), 1);
    EXPECT_EQ(dialog->m_links.GetAt(0)->m_rule, QStringLiteral("HLP0000003::L'ordine del giorno"));
    // The linked page is skipped before anything is sent: one write request goes out, not two.
    EXPECT_EQ(actions(requests()).count(QStringLiteral("QVWRTCATR")), 1);
}
