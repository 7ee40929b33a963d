// "Gestione Help" and its help tree offscreen against the gateway
// simulator: the demo menu's help links, its classes and documents, the
// double click that hands a document to the help agent, the rights and the
// help editor driven without its own event loop.
#include "common/SimHarness.h"
#include "common/TestSupport.h"
#include "common/UiTestSupport.h"
#include "environment/ui/xf400UIEnvironmentControl.h"
#include "environment/xfHelpAgentChannel.h"
#include "help/HelpSimFixture.h"
#include "environment/xfXmlCmdLine.h"
#include "attachments/xfAttachmentsDialog.h"
#include "attachments/xfAttachmentsServices.h"
#include "foundation/xfFileHelpers.h"
#include "foundation/xfResourceStrings.h"
#include "help/core/xfHelpDocument.h"
#include "help/core/xfHelpEditor.h"
#include "help/xfHelpEditDialog.h"
#include "help/xfHelpPropertiesDialog.h"
#include "help/xfHelpServices.h"
#include "help/xfHelpTreeView.h"
#include "model/xfFieldModel.h"
#include "views/DemoSimSupport.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocalSocket>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <functional>

namespace {

using qv::test::DemoViewSimTest;

// The help dialogs as the tests run them: shown, then driven by the test.
class TestHelpServices : public xfHelpServices
{
public:
    // Shows the editor and lets the test's callback act as the user; what the callback returns is
    // the result the caller sees. Without a callback the result is ResultNone, so a test can look
    // at what the editor was opened with and have nothing saved.
    int RunEditor(xfHelpEditDialog& dialog) override
    {
        dialog.show();
        ++editorRuns;
        // Mode and keys are copied before the callback runs, so they can still be read when the
        // editor is gone, and show how it was opened rather than what the callback did to it.
        lastMode = dialog.m_editor.m_mode;
        lastKeys = dialog.m_editor.m_keys;
        return editor ? editor(dialog) : xfHelpEditDialog::ResultNone;
    }
    // The callback runs while the dialog still exists, so it has to copy what it wants to keep,
    // such as the text of the root.
    void RunProperties(xfHelpPropertiesDialog& dialog) override
    {
        dialog.show();
        ++propertiesRuns;
        if (properties)
            properties(dialog);
    }
    int RunTemplateList(xfHlpTmplLst&) override { return 0; }

    std::function<int(xfHelpEditDialog&)> editor;
    std::function<void(xfHelpPropertiesDialog&)> properties;
    int editorRuns = 0;
    int propertiesRuns = 0;
    // The tests find 1 here after OnAdd, 2 after OnModify and 3 after OnDelete.
    int lastMode = 0;
    xfCustomKeys lastKeys;
};

// "Save" in the exit options of the editor.
class SavingExit : public xfAttachmentsServices
{
public:
    // Answers without showing anything: the choice is checked, confirmed as its button would do,
    // and Accepted returned, so an editor that is closed does not wait for a user.
    int RunExitOptions(xfExitOptionsDialog& dialog) override
    {
        dialog.Check(xfExitOptionsDialog::IdSave);
        dialog.OnConfirm();
        return QDialog::Accepted;
    }
};

// The editing program is not started: the file stays as it came.
class NoEditor : public xfOutsidePrograms
{
public:
    // Returns 1 although the process pointer is left untouched, so whoever calls it must not count
    // on a process to wait for.
    int StartOleObjectBroker(const xfObjectURL&, const QString&, std::unique_ptr<QProcess>&) override { return 1; }
    int StartMailAgent(const QString&) override { return 0; }
};

// One "@XF" file the help agent was handed: its mode and its values.
struct AgentFile
{
    // Both values are taken at the moment of the hand-over, because the sender removes the file
    // straight afterwards.
    QFile::Permissions permissions;
    QHash<QString, QString> values;
};

// Opens the demo menu in a session against the simulator and replaces everything that would wait
// for a user or start a program: message boxes, the two dialog services, the outside programs and
// the help agent. Tests then call the dialog's handlers and look at the tree, the request log,
// `boxes` and `agentFiles`.
class HelpPropertiesSim : public DemoViewSimTest
{
protected:
    void SetUp() override
    {
        // Nothing is edited in the copy. The tests add and delete help, and the agent test puts
        // files into this folder, so they need data of their own.
        data = qv::test::demoDataCopy(QStringLiteral("DEMOMENU"), [](QByteArray&) {});
        m_simArguments = {QStringLiteral("--data"), data};
        xfInstallHelpDocuments();
        DemoViewSimTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        helptest::useHelpGateway(*m_env);
        // Set after the base set-up and before any dialog opens. The command lines checked later
        // carry these values, for instance APP as QVDEMO and SES as DEMO01.
        xfSessionConfig& config = xfCurrentSessionConfig();
        config.QVUSRI = QStringLiteral("QVDEMO");
        config.QVSESI = QStringLiteral("DEMO01");
        config.QVAPPN = QStringLiteral("QVDEMO");
        config.QVADLIB = QStringLiteral("QVDEMOLIB");
        config.QVGRPID = QStringLiteral("QPGMR");
        config.QVLANGID = QStringLiteral("*SYSVAL");
        // Every text is recorded, whatever the answer. `kind` carries more than the buttons, so it
        // is masked before the comparison; only a yes/no question is answered Yes, and only while
        // yesToQuestions is set. All other boxes get the headless answer.
        xfSetMessageBoxHook([this](const QString& text, int kind) {
            boxes << text;
            if (yesToQuestions && (kind & xfMbButtonsMask) == xfMbYesNo)
                return int(xfIdYes);
            return xfHeadlessMessageBoxAnswer(kind);
        });
        xfSetHelpServices(&services);
        xfSetAttachmentsServices(&exits);
        xfGetUIEnvironment()->SetOutsidePrograms(&noEditor);
        xfSetHelpAgentSender([this](const QString& file) {
            AgentFile taken;
            // Read before the file is removed below; afterwards there would be no permissions to
            // look at.
            taken.permissions = QFileInfo(file).permissions();
            xfReadCommandLineFile(file, taken.values);
            agentFiles << taken;
            QFile::remove(file);
            return 1;
        });
        // Fills `job`, from which the two models below are borrowed; they are not owned by the
        // fixture.
        ASSERT_TRUE(qv::test::openDemoMenu(job));
        menu = job->GetRootFormat()->FindFormatByName(QStringLiteral("QVMENUFMT"));
        ASSERT_NE(menu, nullptr);
        choice = menu->FindFieldInFormat(QStringLiteral("QVMENUFMT"), QStringLiteral("CHOICE"));
        ASSERT_NE(choice, nullptr);
        // The log already holds the requests that opened the menu. Starting behind them makes
        // requests() return only what the test itself causes.
        seen = simtest::readRequestLog(m_log).size();
    }
    void TearDown() override
    {
        // The dialog goes first, while the models it points to and the services it may call are
        // still there.
        dialog.reset();
        xfSetHelpAgentSender({});
        xfGetUIEnvironment()->SetOutsidePrograms(nullptr);
        xfSetAttachmentsServices(nullptr);
        // The hooks hold `this` or pointers to members of the fixture, so none may stay registered
        // once the test is over.
        xfSetHelpServices(nullptr);
        xfSetMessageBoxHook({});
        xfSetHelpLinkFactory({});
        // There may be no environment when set-up stopped early.
        if (m_env)
            m_env->m_serverEnvironment.reset();
        DemoViewSimTest::TearDown();
    }

    // The dialog for `model` with `second`, shown (its start runs then).
    xfHelpPropertiesDialog& open(xfBaseModel* model, xfFormatModel* second)
    {
        // Replaces and destroys the dialog of an earlier call, so a reference to that dialog or to
        // its tree is no longer valid afterwards.
        dialog = std::make_unique<xfHelpPropertiesDialog>();
        // The models have to be set before show(), because the dialog fills its tree from them
        // when it starts.
        dialog->m_model = model;
        dialog->m_secondFormat = second;
        dialog->show();
        QApplication::processEvents();
        return *dialog;
    }
    // The requests logged since the last call, as "ACTION object".
    QStringList requests()
    {
        QStringList out;
        const QList<QJsonObject> lines = simtest::readRequestLog(m_log);
        for (qsizetype i = seen; i < lines.size(); ++i)
            out << lines[i].value(QStringLiteral("action")).toString() + QLatin1Char(' ')
                       + lines[i].value(QStringLiteral("object")).toString();
        // Moves the mark to the end of the log. A call whose result is dropped therefore serves to
        // forget what came before, and asking twice in a row gives an empty second list.
        seen = lines.size();
        return out;
    }
    // Only the direct children, in tree order, so a comparison with a list checks the order as
    // well.
    static QStringList texts(const QTreeWidgetItem* item)
    {
        QStringList out;
        for (int i = 0; i < item->childCount(); ++i)
            out << item->child(i)->text(0);
        return out;
    }
    static QTreeWidgetItem* find(xfHelpTreeView& tree, const QString& text)
    {
        // Looks at all levels for the full text and takes the first hit; null when nothing
        // matches, which tests use to show that a document is absent.
        const QList<QTreeWidgetItem*> found = tree.findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    // A double click on `item` as the mouse gives it.
    static void doubleClick(xfHelpTreeView& tree, QTreeWidgetItem* item)
    {
        // The item must be visible: under a closed parent it has no rectangle, and the click would
        // not reach it. Callers expand the tree first where this is in doubt.
        const QPoint at = tree.visualItemRect(item).center();
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }
    // The buttons carry the object name "ctl" followed by their number. There is no check for
    // null, so the dialog has to be open.
    QPushButton* button(int id) const { return dialog->findChild<QPushButton*>(QStringLiteral("ctl%1").arg(id)); }
    // The tree for `model` filled as the dialog fills it.
    std::unique_ptr<xfHelpTreeView> tree(xfBaseModel* model, int kind)
    {
        auto t = std::make_unique<xfHelpTreeView>();
        t->m_model = model;
        t->m_kind = kind;
        t->m_library = QStringLiteral("QVDEMO");
        t->m_displayFile = QStringLiteral("DEMOMENU");
        t->m_format = QStringLiteral("QVMENUFMT");
        t->resize(300, 400);
        t->show();
        // Fills the tree from the fields set above. A caller that changes one of them later, such
        // as m_field, has to call Refresh() again.
        t->Refresh();
        return t;
    }
    // A help link added to `model` through its own operation.
    static void addLink(xfBaseModel* model, int type, int sequence, const QString& rule)
    {
        // `type` is the number of the help class, `sequence` decides between standard and
        // customised, and `rule` is the document's key and its title joined by "::". So 6001, 5000
        // and "HLP0000097::Cinquemila" show as a customised page "Cinquemila" under GUIDA MENU.
        // The model takes ownership of the link.
        auto link = std::make_unique<xfAttribute>();
        link->m_identifier = type;
        link->m_sequence = sequence;
        link->m_rule = rule;
        model->AddAttribute(std::move(link));
    }

    QString data;
    qsizetype seen = 0;
    TestHelpServices services;
    SavingExit exits;
    NoEditor noEditor;
    QStringList boxes;
    // While this is false a question gets the headless answer, which for the delete question means
    // that the page is kept.
    bool yesToQuestions = false;
    QList<AgentFile> agentFiles;
    xfFormatModel* menu = nullptr;
    xfBaseModel* choice = nullptr;
    std::unique_ptr<xfHelpPropertiesDialog> dialog;
};

// In the order the tree shows them; the tests also rely on it by position, GUIDA MENU being child
// 2 and NOTE UTENTE child 3.
const QStringList kClasses{QStringLiteral("GENERAL"), QStringLiteral("FIELDS"), QStringLiteral("GUIDA MENU"),
                           QStringLiteral("NOTE UTENTE")};

// Checks the whole dialog on real demo data: classes, documents, images, the request for the help
// folder and the layout of the widgets.
TEST_F(HelpPropertiesSim, TheDemoMenusHelp)
{
    xfHelpPropertiesDialog& d = open(menu, menu);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Gestione Help"));
    xfHelpTreeView& tree = *d.Tree();
    ASSERT_NE(tree.RootItem(), nullptr);
    EXPECT_EQ(tree.RootItem()->text(0), QStringLiteral("QVMENUFMT"));
    EXPECT_EQ(texts(tree.RootItem()), kClasses);
    // Safe to index only because the class list has just been compared; both classes are looked at
    // for exactly one document each.
    const QTreeWidgetItem* guide = tree.RootItem()->child(2);
    const QTreeWidgetItem* notes = tree.RootItem()->child(3);
    EXPECT_EQ(texts(guide), QStringList{QStringLiteral("Guida al menu dimostrativo")});
    EXPECT_EQ(texts(notes), QStringList{QStringLiteral("Note sul menu")});
    EXPECT_EQ(xfHelpTreeView::ImageOf(guide->child(0)), xfHelpTreeView::ImageStandard);
    EXPECT_EQ(xfHelpTreeView::ImageOf(notes->child(0)), xfHelpTreeView::ImageCustomised);
    // The folder asked for is "/QVH" followed by the library, here QVDEMO.
    EXPECT_TRUE(requests().contains(QStringLiteral("CHKIFSPATH /QVHQVDEMO")));
    // Only for looking at the dialog by eye: the picture is saved when the variable is set and has
    // no part in the result.
    if (qEnvironmentVariableIsSet("QV_GRAB"))
        d.grab().save(QStringLiteral("/tmp/help_properties_demo_menu.png"));
    EXPECT_TRUE(qv::test::compareWithGolden(QStringLiteral("help_properties_demo_menu"), qv::test::dumpWidgetTree(&d)));
}

// Goes through the cases of filling a tree, on one format that gains links as the test proceeds.
// Each block builds a tree of its own, so what is shown depends on the links added up to that
// point.
TEST_F(HelpPropertiesSim, TreeCases)
{
    // The display file's own format has no help of its own.
    xfFormatModel* title = job->GetRootFormat();
    // The blocks below count on starting from a format without documents; a link in the demo data
    // would spoil their expectations.
    ASSERT_TRUE(title->GetHelpDocuments().empty());
    // A model without documents: the root and every class, none with
    // children; a document of a class the library lacks is not shown.
    addLink(title, 6150, 20, QStringLiteral("HLP0000099::Senza classe"));
    {
        auto t = tree(title, xfHelpTreeView::KindField);
        // The tree was already filled once without a field name. For this kind the root shows the
        // field, so it is set and the tree filled again.
        t->m_field = QStringLiteral("DEMOMENU");
        t->Refresh();
        EXPECT_EQ(t->RootItem()->text(0), QStringLiteral("DEMOMENU"));
        EXPECT_EQ(texts(t->RootItem()), kClasses);
        for (int i = 0; i < t->RootItem()->childCount(); ++i)
            EXPECT_EQ(t->RootItem()->child(i)->childCount(), 0) << i;
        EXPECT_EQ(find(*t, QStringLiteral("Senza classe")), nullptr);
    }
    // The image of a document by its link's sequence.
    addLink(title, 6001, 4999, QStringLiteral("HLP0000098::Quattromila"));
    // The two links sit on either side of the limit: 4999 is still standard, 5000 is the first
    // customised sequence.
    addLink(title, 6001, 5000, QStringLiteral("HLP0000097::Cinquemila"));
    {
        auto t = tree(title, xfHelpTreeView::KindField);
        EXPECT_EQ(xfHelpTreeView::ImageOf(find(*t, QStringLiteral("Quattromila"))), xfHelpTreeView::ImageStandard);
        EXPECT_EQ(xfHelpTreeView::ImageOf(find(*t, QStringLiteral("Cinquemila"))), xfHelpTreeView::ImageCustomised);
        // Filled, a class with documents is open; closing and opening it
        // moves its image.
        QTreeWidgetItem* guide = find(*t, QStringLiteral("GUIDA MENU"));
        // The class is open without any action of the test, because it now has two documents;
        // before the links were added it had no children.
        EXPECT_EQ(xfHelpTreeView::ImageOf(guide), xfHelpTreeView::ImageOpen);
        guide->setExpanded(false);
        EXPECT_EQ(xfHelpTreeView::ImageOf(guide), xfHelpTreeView::ImageClosed);
        guide->setExpanded(true);
        EXPECT_EQ(xfHelpTreeView::ImageOf(guide), xfHelpTreeView::ImageOpen);
    }
    // The root names the object of the kind.
    struct Case { int kind; QString expected; };
    const Case cases[] = {
        {xfHelpTreeView::KindOption, QStringLiteral("OPZ5")},
        {xfHelpTreeView::KindFunctionKey, QStringLiteral("F12")},
        {xfHelpTreeView::KindMenuFunction, QStringLiteral("CLIENTI")},
        {xfHelpTreeView::KindFormat, QStringLiteral("QVMENUFMT")},
    };
    // All names are set in every pass, so the root text shows that the kind alone picks the one to
    // use.
    for (const Case& c : cases) {
        xfHelpTreeView t;
        t.m_model = title;
        t.m_kind = c.kind;
        t.m_library = QStringLiteral("QVDEMO");
        t.m_format = QStringLiteral("QVMENUFMT");
        t.m_option = QStringLiteral("OPZ5");
        t.m_functionKey = QStringLiteral("F12");
        t.m_menuFunction = QStringLiteral("CLIENTI");
        t.Refresh();
        EXPECT_EQ(t.RootItem()->text(0), c.expected) << c.kind;
    }
    // A second format with documents of its own replaces the model.
    {
        xfHelpTreeView t;
        // This format has links of its own by now, from the blocks above, and still gives way to
        // the second one.
        t.m_model = job->GetRootFormat();
        t.m_secondFormat = menu;
        t.m_kind = xfHelpTreeView::KindFormat;
        t.m_format = QStringLiteral("DEMOMENU");
        t.Refresh();
        // Refresh() changes the tree's own fields: the model becomes the second format, and the
        // root shows QVMENUFMT although m_format was set to DEMOMENU.
        EXPECT_EQ(t.m_model, menu);
        EXPECT_EQ(t.RootItem()->text(0), QStringLiteral("QVMENUFMT"));
        EXPECT_NE(find(t, QStringLiteral("Note sul menu")), nullptr);
    }
}

// Counts both requests to the host and files for the agent, so a double click that must do nothing
// is shown to do nothing on either side.
TEST_F(HelpPropertiesSim, DoubleClicks)
{
    auto t = tree(menu, xfHelpTreeView::KindFormat);
    // Drops the requests made while the tree was filled, so that the list below starts empty.
    requests();
    // The root, a class and a removed document do nothing.
    QTreeWidgetItem* notes = find(*t, QStringLiteral("Note sul menu"));
    ASSERT_NE(notes, nullptr);
    // Marks the document only in memory. Its image is worked out again from the document, as the
    // mark alone does not change what the tree shows.
    xfHelpTreeView::DocumentOf(notes)->m_removed = 1;
    t->SetImage(notes, xfHelpTreeView::DocumentImage(*xfHelpTreeView::DocumentOf(notes)));
    // (A double click also opens or closes an item with children.)
    for (QTreeWidgetItem* item : {notes, find(*t, QStringLiteral("GUIDA MENU")), t->RootItem()}) {
        // Repeated in each pass, because the double click before may have closed a class or the
        // root and hidden the next item.
        t->expandAll();
        doubleClick(*t, item);
    }
    EXPECT_TRUE(requests().isEmpty());
    EXPECT_TRUE(agentFiles.isEmpty());
    t->expandAll();

    // A document: its row asked of the host, its command line private and
    // complete (an empty field name still present).
    doubleClick(*t, find(*t, QStringLiteral("Guida al menu dimostrativo")));
    // Kept in a variable, since a second call to requests() would no longer return these lines.
    const QStringList asked = requests();
    EXPECT_TRUE(std::any_of(asked.begin(), asked.end(),
                            [](const QString& r) { return r.startsWith(QLatin1String("QVHDCGET")); }))
        << asked.join(QLatin1Char(',')).toStdString();
    ASSERT_EQ(agentFiles.size(), 1);
    const AgentFile& f = agentFiles.first();
    // None of the four read and write bits for group and others may be set; the owner's bits are
    // not looked at.
    EXPECT_EQ(f.permissions & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther), 0);
    EXPECT_EQ(f.values.value(QStringLiteral("DSPFN")), QStringLiteral("DEMOMENU"));
    EXPECT_EQ(f.values.value(QStringLiteral("DSPFL")), QStringLiteral("QVDEMO"));
    EXPECT_EQ(f.values.value(QStringLiteral("FMTN")), QStringLiteral("QVMENUFMT"));
    // Tests for presence rather than value: a missing key would also read as an empty string.
    EXPECT_TRUE(f.values.contains(QStringLiteral("FLDN")));
    EXPECT_EQ(f.values.value(QStringLiteral("APP")), QStringLiteral("QVDEMO"));
    EXPECT_EQ(f.values.value(QStringLiteral("SES")), QStringLiteral("DEMO01"));
    EXPECT_EQ(f.values.value(QStringLiteral("KEYUN")), QStringLiteral("HLP0000006"));
    EXPECT_EQ(f.values.value(QStringLiteral("PATH")),
              QStringLiteral("/QVHQVDEMO/6001/GuidaMenu-Id(20260110.0900).htm"));
    EXPECT_EQ(f.values.value(QStringLiteral("LANGID")), QStringLiteral("*SYSVAL"));
    // Without HTTPS the key is left out altogether instead of being sent as 0.
    EXPECT_FALSE(f.values.contains(QStringLiteral("SSL")));

    // Enter on a page opens it as a double click does.
    agentFiles.clear();
    t->show();
    t->activateWindow();
    // Keyboard focus exists only in an active window, so the key press would otherwise have no
    // widget to go to.
    ASSERT_TRUE(QTest::qWaitForWindowActive(t.get()));
    t->setCurrentItem(find(*t, QStringLiteral("Guida al menu dimostrativo")));
    t->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), t.get());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(agentFiles.size(), 1);
    EXPECT_EQ(agentFiles.first().values.value(QStringLiteral("KEYUN")), QStringLiteral("HLP0000006"));
}

// Calls ShowDocument() on trees that are neither shown nor filled; the command line comes from the
// tree's fields, its configuration and the document alone.
TEST_F(HelpPropertiesSim, DocumentCommandLines)
{
    // Empty names are sent empty; a relative path goes under the help root
    // and its class; SSL only over HTTPS.
    struct Case { QString root; int ssl; QString path; QString expectedPath; bool sslSent; };
    const Case cases[] = {
        {QStringLiteral("ROOT"), 0, QStringLiteral("guida.htm"), QStringLiteral("/ROOT/3/guida.htm"), false},
        {QString(), 1, QStringLiteral("/QVHQVDEMO/3/a.htm"), QStringLiteral("/QVHQVDEMO/3/a.htm"), true},
    };
    // In the first case the root ROOT, class 3 and guida.htm become /ROOT/3/guida.htm. In the
    // second the path begins with a slash and is sent as it stands, although the help root is
    // empty.
    for (const Case& c : cases) {
        // Cleared so that the size check finds exactly the one file of this case.
        agentFiles.clear();
        m_env->SetSSL(c.ssl);
        xfHelpTreeView t;
        t.m_kind = xfHelpTreeView::KindOption;
        t.m_option = QStringLiteral("OPZ5");
        t.m_library = QStringLiteral("QVDEMO");
        t.m_config.QVHPTH = c.root;
        xfQVHDC document;
        document.m_documentPath = c.path;
        document.m_helpClass = 3;
        document.m_key = QStringLiteral("K1");
        ASSERT_TRUE(t.ShowDocument(document));
        ASSERT_EQ(agentFiles.size(), 1);
        const QHash<QString, QString>& v = agentFiles.first().values;
        EXPECT_EQ(v.value(QStringLiteral("PATH")), c.expectedPath);
        EXPECT_EQ(v.contains(QStringLiteral("SSL")), c.sslSent) << c.ssl;
        // These names were never set on the tree. Both halves are needed, because value() gives an
        // empty string for a missing key too.
        for (const char* name : {"DSPFN", "FMTN", "FLDN"})
            EXPECT_TRUE(v.contains(QLatin1String(name)) && v.value(QLatin1String(name)).isEmpty()) << name;
        EXPECT_EQ(v.value(QStringLiteral("HPTH")), c.root);
    }
    m_env->SetSSL(0);
}

// Walks through the rights from none to customised help only, then through the keys that an added
// page starts with. No editor callback is set, so each editor run ends with ResultNone and changes
// nothing.
TEST_F(HelpPropertiesSim, RightsAndKeys)
{
    // Without help rights the tree shows, the three buttons do not work.
    xfCurrentSessionConfig().QVADDHLP = 0;
    open(menu, menu);
    for (int id : {xfHelpPropertiesDialog::IdAdd, xfHelpPropertiesDialog::IdModify, xfHelpPropertiesDialog::IdDelete})
        EXPECT_FALSE(button(id)->isEnabled()) << id;
    EXPECT_NE(find(*dialog->Tree(), QStringLiteral("Note sul menu")), nullptr);

    xfCurrentSessionConfig().QVADDHLP = 1;
    // From here the user may change customised help but not standard help, which is what separates
    // "Note sul menu" from "Guida al menu dimostrativo" below.
    xfCurrentSessionConfig().QVADDHLS = 0;
    open(menu, menu);
    // Belongs to the dialog just opened and is valid until the next open().
    xfHelpTreeView& tree = *dialog->Tree();
    // Modifica and Elimina are off on a class, on on a page; change on a
    // class or on a removed document opens nothing.
    const auto changeButtons = [&] {
        return QList<bool>{button(xfHelpPropertiesDialog::IdModify)->isEnabled(),
                           button(xfHelpPropertiesDialog::IdDelete)->isEnabled()};
    };
    tree.setCurrentItem(find(tree, QStringLiteral("Note sul menu")));
    EXPECT_EQ(changeButtons(), (QList<bool>{true, true}));
    tree.setCurrentItem(find(tree, QStringLiteral("GUIDA MENU")));
    EXPECT_EQ(changeButtons(), (QList<bool>{false, false}));
    // The handler is called directly, past the disabled button, to show that it also turns down a
    // class by itself.
    dialog->OnModify();
    QTreeWidgetItem* notes = find(tree, QStringLiteral("Note sul menu"));
    // Only the document in memory is marked as removed. The image is set by hand to match, and the
    // page is made current again for OnModify().
    xfHelpTreeView::DocumentOf(notes)->m_removed = 1;
    tree.SetImage(notes, xfHelpTreeView::ImageRemovedCustomised);
    tree.setCurrentItem(notes);
    dialog->OnModify();
    EXPECT_EQ(services.editorRuns, 0);
    // A class or a removed page is passed over in silence, unlike the missing right further down,
    // which brings a message.
    EXPECT_TRUE(boxes.isEmpty());
    // A standard link needs the standard right.
    tree.setCurrentItem(find(tree, QStringLiteral("Guida al menu dimostrativo")));
    // The sequence of this link makes it a standard one and QVADDHLS is 0, so the handler shows
    // message 57350 and stops before the editor.
    dialog->OnModify();
    EXPECT_EQ(services.editorRuns, 0);
    EXPECT_EQ(boxes, QStringList{xfLoadResourceString(57350)});

    // Adding to a format whose second format has no documents names no
    // format; the format's "QV" goes.
    struct Case { xfFormatModel* second; int formatFlag; QString format; };
    const Case cases[] = {
        {job->GetRootFormat(), 0, job->GetRootFormat()->GetModelName()},
        {menu, 1, QStringLiteral("MENUFMT")},
    };
    // Each pass opens a new dialog and destroys the one before, so `tree` must not be used from
    // here on. With `menu` as second format, QVMENUFMT reaches the editor as MENUFMT.
    for (const Case& c : cases) {
        open(menu, c.second);
        dialog->OnAdd();
        EXPECT_EQ(services.lastMode, 1);
        EXPECT_EQ(services.lastKeys.m_recordFormatSelected, c.formatFlag);
        EXPECT_EQ(services.lastKeys.m_recordFormat, c.format);
        EXPECT_EQ(services.lastKeys.m_displayFileLibrary, QStringLiteral("QVDEMO"));
    }
    // A menu function brings its library.
    xfBaseModel holder;
    dialog = std::make_unique<xfHelpPropertiesDialog>();
    // A bare model that belongs to no display file, so function and library have to be given to
    // the dialog by hand; the library then also decides which help folder is asked for.
    dialog->m_model = &holder;
    dialog->m_menuFunction = QStringLiteral("CLIENTI");
    dialog->m_library = QStringLiteral("QVMENU");
    // Drops the requests of the dialogs before, so the folder check below can only be met by this
    // one.
    requests();
    dialog->show();
    EXPECT_EQ(dialog->Tree()->RootItem()->text(0), QStringLiteral("CLIENTI"));
    EXPECT_TRUE(requests().contains(QStringLiteral("CHKIFSPATH /QVHQVMENU")));
    dialog->OnAdd();
    EXPECT_EQ(services.lastKeys.m_displayFileLibrary, QStringLiteral("QVMENU"));
    EXPECT_EQ(services.lastKeys.m_menuFunction, QStringLiteral("CLIENTI"));
    EXPECT_EQ(services.lastKeys.m_menuFunctionSelected, 1);
}

// Adds, changes and deletes a page through the dialog's handlers, with callbacks playing the user
// in the editor. The steps build on one another: the same dialog and tree stay open throughout,
// and the deletions come last.
TEST_F(HelpPropertiesSim, EditorRoads)
{
    xfCurrentSessionConfig().QVADDHLP = 1;
    // Both rights are needed, because a standard page is deleted at the end as well as a
    // customised one.
    xfCurrentSessionConfig().QVADDHLS = 1;
    open(menu, menu);
    xfHelpTreeView& tree = *dialog->Tree();

    // Add: a title, the class, the one template, save.
    services.editor = [](xfHelpEditDialog& editor) {
        // No editing program runs here, so there is nothing to wait for.
        editor.m_editorWaitMs = 0;
        editor.findChild<QLineEdit*>(QStringLiteral("ctl7046"))->setText(QStringLiteral("Nuova guida"));
        auto* classes = editor.findChild<QComboBox*>(QStringLiteral("ctl7203"));
        classes->setCurrentIndex(classes->findText(QStringLiteral("GUIDA MENU")));
        // The handlers are called in the order a user would cause them: class, new page, close.
        // Closing leads to the exit options, which the fixture answers with Save, and m_result
        // then carries the outcome back to OnAdd().
        editor.OnClassChange();
        editor.OnNew();
        editor.OnCancel();
        return editor.m_result;
    };
    const size_t before = menu->GetHelpDocuments().size();
    // Kept only to compare addresses. An add that was saved fills the tree anew, and the old items
    // must not be touched after that.
    QTreeWidgetItem* oldRoot = tree.RootItem();
    dialog->OnAdd();
    EXPECT_EQ(menu->GetHelpDocuments().size(), before + 1);
    EXPECT_NE(tree.RootItem(), oldRoot);
    QTreeWidgetItem* added = find(tree, QStringLiteral("Nuova guida"));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->parent()->text(0), QStringLiteral("GUIDA MENU"));

    // Change: the tree stays as it was.
    services.editor = [](xfHelpEditDialog& editor) { return editor.m_result; };
    // Fetched again, because the add above has replaced all items. This time the editor reports
    // its result without having saved, and the root stays the same object.
    oldRoot = tree.RootItem();
    tree.setCurrentItem(find(tree, QStringLiteral("Note sul menu")));
    dialog->OnModify();
    EXPECT_EQ(services.lastMode, 2);
    EXPECT_EQ(tree.RootItem(), oldRoot);

    // "Elimina" asks its own question; No keeps the page, Yes deletes it
    // and the page gets the removed image of its kind.
    services.editor = [](xfHelpEditDialog& editor) {
        // Deleting also runs through the editor, in its own mode; closing it is what brings up the
        // question.
        editor.OnCancel();
        return editor.m_result;
    };
    {
        QTreeWidgetItem* item = find(tree, QStringLiteral("Note sul menu"));
        tree.setCurrentItem(item);
        // Emptied so that the comparison sees the delete question and nothing from the steps
        // before.
        boxes.clear();
        dialog->OnDelete();
        EXPECT_EQ(boxes, QStringList{QStringLiteral("Eliminare l'help selezionato?")});
        // yesToQuestions is still false, so the question was not answered with Yes and the page
        // keeps its image.
        EXPECT_EQ(xfHelpTreeView::ImageOf(item), xfHelpTreeView::ImageCustomised);
    }
    // From here the same question is answered with Yes.
    yesToQuestions = true;
    struct Case { QString title; int image; };
    const Case cases[] = {
        {QStringLiteral("Guida al menu dimostrativo"), xfHelpTreeView::ImageRemovedStandard},
        {QStringLiteral("Note sul menu"), xfHelpTreeView::ImageRemovedCustomised},
    };
    for (const Case& c : cases) {
        QTreeWidgetItem* item = find(tree, c.title);
        tree.setCurrentItem(item);
        dialog->OnDelete();
        EXPECT_EQ(services.lastMode, 3);
        // `item` is still valid, because deleting does not fill the tree anew: the page stays in
        // its place and only its image changes.
        EXPECT_EQ(xfHelpTreeView::ImageOf(item), c.image) << c.title.toStdString();
    }
}

// Covers the two functions other parts of the client open help with: one shows the dialog for a
// format or a field, the other hands a format's help straight to the agent.
TEST_F(HelpPropertiesSim, PopupAndFieldOpeners)
{
    xfFormatModel* seenModel = nullptr;
    QString rootText;
    services.properties = [&](xfHelpPropertiesDialog& d) {
        seenModel = dynamic_cast<xfFormatModel*>(d.m_secondFormat);
        rootText = d.Tree()->RootItem() ? d.Tree()->RootItem()->text(0) : QString();
    };
    xfShowHelpProperties(nullptr, menu, menu);
    EXPECT_EQ(services.propertiesRuns, 1);
    EXPECT_EQ(rootText, QStringLiteral("QVMENUFMT"));
    // For a field the root shows the field's name, while its format travels along as the second
    // format.
    xfShowHelpProperties(nullptr, choice, menu);
    EXPECT_EQ(rootText, QStringLiteral("CHOICE"));
    EXPECT_EQ(seenModel, menu);
    // The format's help in the agent: its first document's key.
    EXPECT_TRUE(xfOpenFormatHelp(menu));
    ASSERT_EQ(agentFiles.size(), 1);
    EXPECT_EQ(agentFiles.first().values.value(QStringLiteral("KEYUN")), QStringLiteral("HLP0000006"));
}

#ifdef QV_HELPAGENT_PATH
// Starts the real agent as a process of its own and follows a page from the double click to the
// application that opens it. Socket folder, data folder and configuration are private to the test,
// so neither the desktop of the user nor an agent already running takes part.
TEST_F(HelpPropertiesSim, TheHelpAgentOpensACopyWithTheDefaultApplication)
{
    // Private desktop folders: the agent's socket, and a recorder as the
    // default application of web pages, which copies what it is given.
    const QString root = qv::test::freshFolder(QStringLiteral("agent"));
    const QString runtime = root + QStringLiteral("/run");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString opened = root + QStringLiteral("/opened.htm");
    const QString recorder = root + QStringLiteral("/recorder.sh");
    // Copies to a ".part" name and then renames, so the file the test waits for appears only when
    // it is complete.
    qv::test::writeFile(recorder, QStringLiteral("#!/bin/sh\ncp \"$1\" \"%1.part\" && mv \"%1.part\" \"%1\"\n")
                                      .arg(opened)
                                      .toUtf8());
    QFile::setPermissions(recorder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // arg() replaces only the numbered %1 with the path of the recorder; %f stays in the entry,
    // where the desktop puts the name of the file to open.
    qv::test::writeFile(root + QStringLiteral("/data/applications/qv-recorder.desktop"),
                        QStringLiteral("[Desktop Entry]\nType=Application\nName=Recorder\nExec=%1 %f\n"
                                       "MimeType=text/html;text/plain;application/octet-stream;\n")
                            .arg(recorder)
                            .toUtf8());
    qv::test::writeFile(root + QStringLiteral("/config/mimeapps.list"),
                        "[Default Applications]\ntext/html=qv-recorder.desktop\n"
                        "text/plain=qv-recorder.desktop\napplication/octet-stream=qv-recorder.desktop\n");
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    // Changed in the test's own environment, because xfHelpAgentSocketPath() is worked out in this
    // process too. It comes before systemEnvironment() is read, so agent and test agree on the
    // folder.
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));

    QProcess agent;
    agent.setProcessEnvironment(environment);
    agent.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    agent.start(QStringLiteral(QV_HELPAGENT_PATH), {});
    ASSERT_TRUE(agent.waitForStarted(5000));
    // A started process is not yet a listening one; the socket file shows that requests can be
    // sent.
    EXPECT_TRUE(QTest::qWaitFor([] { return QFileInfo::exists(xfHelpAgentSocketPath()); }, 10000));
    EXPECT_EQ(QFileInfo(xfHelpAgentSocketPath()).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup), 0);
    // A second agent finds the first and ends.
    QProcess second;
    // Needs the same environment as the first, otherwise it would look for the socket in another
    // folder and not find it.
    second.setProcessEnvironment(environment);
    second.start(QStringLiteral(QV_HELPAGENT_PATH), {});
    EXPECT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);

    // The client's side: the request line on the agent's socket.
    QString handed;
    // Replaces the sender from SetUp. When no connection comes about, the file is removed here and
    // 0 returned; after a successful write it is left to the agent, which removes it.
    xfSetHelpAgentSender([&handed](const QString& file) {
        handed = file;
        QLocalSocket socket;
        socket.connectToServer(xfHelpAgentSocketPath());
        if (!socket.waitForConnected(5000)) {
            QFile::remove(file);
            return 0;
        }
        socket.write(xfHelpAgentRequest(file));
        socket.waitForBytesWritten(5000);
        socket.disconnectFromServer();
        return 1;
    });
    open(menu, menu);
    doubleClick(*dialog->Tree(), find(*dialog->Tree(), QStringLiteral("Guida al menu dimostrativo")));
    EXPECT_FALSE(handed.isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(opened); }, 15000));
    // Compared byte for byte with the file in the simulator's data, so a page that was cut short
    // or altered on the way would show.
    EXPECT_EQ(qv::test::readFile(opened),
              qv::test::readFile(data + QStringLiteral("/objects/QVHQVDEMO/6001/GuidaMenu-Id(20260110.0900).htm")));
    // The agent has removed the request file after reading it.
    EXPECT_FALSE(QFileInfo::exists(handed));

    // A document the host names as a desktop entry or a Java archive is
    // fetched but never handed to the desktop: its program does not run.
    const QString ran = root + QStringLiteral("/entry-ran");
    // Lies in the data copy the simulator was started with, so files put here now can be fetched
    // under /QVHQVDEMO/6001.
    const QString ifsFolder = data + QStringLiteral("/ifs/QVHQVDEMO/6001");
    QDir().mkpath(ifsFolder);
    qv::test::writeFile(ifsFolder + QStringLiteral("/evil.desktop"),
                        QStringLiteral("[Desktop Entry]\nType=Application\nName=Evil\nExec=touch %1\n").arg(ran).toUtf8());
    qv::test::writeFile(ifsFolder + QStringLiteral("/evil.jar"), "PK\x03\x04");
    for (const char* name : {"evil.desktop", "evil.jar"}) {
        // Built by hand with just host, sign-on and path, since these documents have no link in
        // the tree to double click.
        xfXmlCmdLine line;
        line.AddArgument(QStringLiteral("HOST"), QStringLiteral("127.0.0.1:%1").arg(m_sim.port()));
        line.AddArgument(QStringLiteral("USR"), QStringLiteral("QVDEMO"));
        line.AddArgument(QStringLiteral("PWD"), QStringLiteral("demo"));
        line.AddArgument(QStringLiteral("PATH"), QStringLiteral("/QVHQVDEMO/6001/") + QLatin1String(name));
        QString request;
        xfGetTempFileName(request, QStringLiteral("@HP"));
        ASSERT_EQ(line.SaveToFile(request), 1);
        // Both values are taken before the request goes out: the recorder's copy must stay equal
        // to `before`, while the number of fetches has to rise above `fetches`.
        const QByteArray before = qv::test::readFile(opened);
        const int fetches = count("GETIFSOBJ");
        QLocalSocket socket;
        socket.connectToServer(xfHelpAgentSocketPath());
        ASSERT_TRUE(socket.waitForConnected(5000));
        socket.write(xfHelpAgentRequest(request));
        socket.waitForBytesWritten(5000);
        socket.disconnectFromServer();
        // The agent took the request (its file is gone) and opened nothing.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(request); }, 10000)) << name;
        // Shows that the document really arrived. Without this, an agent that did nothing at all
        // would pass the two checks below.
        EXPECT_TRUE(QTest::qWaitFor([&] { return count("GETIFSOBJ") > fetches; }, 10000)) << name;
        // That nothing is opened gives no signal to wait for, so the agent gets two seconds in
        // which a wrong start would become visible.
        QTest::qWait(2000);
        EXPECT_FALSE(QFileInfo::exists(ran)) << name;
        EXPECT_EQ(qv::test::readFile(opened), before) << name;
    }

    // The agent runs until it is told to end; it gets five seconds to do so and is killed after
    // that, so no process outlives the test.
    agent.terminate();
    if (!agent.waitForFinished(5000))
        agent.kill();
    agent.waitForFinished(5000);
    qputenv("XDG_RUNTIME_DIR", oldRuntime);
}
#endif

} // namespace
