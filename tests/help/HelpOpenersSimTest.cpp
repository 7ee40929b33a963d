// The openers of "Gestione Help" in the client's main window against the
// gateway simulator: the frame's Help command on the demo menu (enabled
// only with help to show), and a user without help rights.
#include "bars/xfMenuView.h"
#include "environment/xfHostListSessions.h"
#include "help/HelpSimFixture.h"
#include "help/core/xfHelpDocument.h"
#include "help/core/xfHelpStorage.h"
#include "help/xfHelpPropertiesDialog.h"
#include "help/xfHelpServices.h"
#include "help/xfHelpTreeView.h"
#include "host/xfQuovane400Session.h"
#include "shell/ShellSimSupport.h"
#include "shell/xfClientCommandServices.h"
#include "shell/xfMainFrameCommands.h"
#include "shell/xfServicesToolBar.h"
#include "help/core/xfHelpEditor.h"
#include "model/xfFieldModel.h"
#include "subfile/xfSubfileControlEx.h"
#include "environment/xfXmlCmdLine.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// Takes the place of the modal run: the dialog is shown, read at once and left, so everything a
// test needs is in the fields as soon as the command that opened it returns.
class RecordingHelpServices : public xfHelpServices
{
public:
    void RunProperties(xfHelpPropertiesDialog& dialog) override
    {
        // The dialog's start runs when it is shown, so the tree has no root and the buttons no
        // final state to read before this call.
        dialog.show();
        ++runs;
        root = dialog.Tree()->RootItem() ? dialog.Tree()->RootItem()->text(0) : QString();
        for (int id : {xfHelpPropertiesDialog::IdAdd, xfHelpPropertiesDialog::IdModify,
                       xfHelpPropertiesDialog::IdDelete})
            enabled << dialog.findChild<QPushButton*>(QStringLiteral("ctl%1").arg(id))->isEnabled();
        // The wildcard matches every item at every depth, so the root and the classes are counted
        // along with the documents.
        documents = dialog.Tree()->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive).size();
    }
    int runs = 0;
    QString root;
    // Each run appends three states in the order Add, Modify, Delete and nothing clears the list,
    // so a test that wants the latest run reads the last three.
    QList<bool> enabled;
    qsizetype documents = 0;
};

// The main window on the demo, its menu's help links kept or taken out.
class HelpFrameSim : public qv::test::ShellSimTest
{
protected:
    // Does the work of SetUp with a choice of data. It has to run before open(), and a test has to
    // check HasFatalFailure() after it, because a fatal assertion in here does not end the test
    // body.
    void start(bool withHelp)
    {
        const QString data = qv::test::demoDataCopy(QStringLiteral("DEMOMENU"), [withHelp](QByteArray& xml) {
            // Each match runs from the white space before the element to the end of its line, so a
            // link of type 6001 disappears together with its line, while a type such as 6150 does
            // not match and stays.
            if (!withHelp)
                xml = QString::fromUtf8(xml)
                          .remove(QRegularExpression(QStringLiteral("\\s*<ATTR XFATYP=\"60\\d\\d\"[^\\n]*")))
                          .toUtf8();
        });
        // The simulator gets its arguments from here, so they must be in place before the base
        // set-up.
        m_simArguments = {QStringLiteral("--data"), data};
        xfInstallHelpDocuments();
        ShellSimTest::SetUp();
        // The base set-up can stop early and still return here; the lines below dereference m_env,
        // so they must not run in that case.
        if (IsSkipped() || HasFatalFailure())
            return;
        helptest::useHelpGateway(*m_env);
        xfCurrentSessionConfig().QVADLIB = QStringLiteral("QVDEMOLIB");
        xfCurrentSessionConfig().QVLANGID = QStringLiteral("*SYSVAL");
        xfInstallClientCommandServices();
        xfSetHelpServices(&services);
    }
    // Left empty so that the base set-up does not start before the test has chosen its data;
    // start() calls it.
    void SetUp() override {}
    // Undoes the process-wide settings of the test. The active job is borrowed from m_env and the
    // help services are a member of this fixture, so both pointers are cleared before their
    // targets go away.
    void TearDown() override
    {
        xfGetUIEnvironment()->m_activeSessionJob = nullptr;
        xfSetHelpServices(nullptr);
        xfSetFrameCommandServices(nullptr);
        xfSetPopupServices(nullptr);
        xfSetMenuHelpServices(nullptr);
        xfSetHelpLinkFactory({});
        if (m_env)
            m_env->m_serverEnvironment.reset();
        if (frame)
            ShellSimTest::TearDown();
    }
    // Needs the frame to exist. 9118 is the same command number the tests give to UpdateCommand,
    // so the state set there is the one read from this action.
    QAction* help() const { return frame->GetToolBar()->GetCommandAction(9118); }

    RecordingHelpServices services;
};

TEST_F(HelpFrameSim, HelpOnTheDemoMenuOpensItsFormatsHelp)
{
    start(true);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)")), nullptr);
    xfMainFrameCommands* commands = xfGetMainFrameCommands(*frame);
    ASSERT_NE(commands, nullptr);
    ASSERT_NE(help(), nullptr);
    // The state is brought up to date by hand, so the check does not depend on when the frame
    // refreshes its toolbar.
    commands->UpdateCommand(9118, help());
    EXPECT_TRUE(help()->isEnabled());
    // The frame asks the user-interface environment for the active job.
    xfGetUIEnvironment()->m_activeSessionJob = m_env->m_activeSessionJob;
    help()->trigger();
    QApplication::processEvents();
    EXPECT_EQ(services.runs, 1);
    EXPECT_EQ(services.root, QStringLiteral("QVMENUFMT"));
    // Aggiungi; Modifica and Elimina wait for a page to be selected.
    EXPECT_EQ(services.enabled, (QList<bool>{true, false, false}));
}

// The dialog run as the user runs it: modal, closed with Escape where the
// keyboard is once the dialog has it.
class ModalHelpServices : public xfHelpServices
{
public:
    // Blocks in exec() until the dialog closes. Every 20 ms the timer looks whether the focused
    // widget belongs to the dialog and sends Escape there. The 101st miss, after about two
    // seconds, makes tries 101 and rejects the dialog, so a test tells the two endings apart by
    // comparing tries with 100.
    void RunProperties(xfHelpPropertiesDialog& dialog) override
    {
        // Created and started before exec(), which does not return while the dialog is open. As a
        // child of the dialog the timer also ends with it.
        auto* closer = new QTimer(&dialog);
        QObject::connect(closer, &QTimer::timeout, &dialog, [this, &dialog, closer] {
            QWidget* focused = QApplication::focusWidget();
            if (focused && focused->window() == &dialog) {
                // Stopped before the key goes out, so that no further tick can send a second
                // Escape while the dialog is closing.
                closer->stop();
                QTest::keyClick(focused, Qt::Key_Escape);
            } else if (++tries > 100) {
                closer->stop();
                dialog.reject();
            }
        });
        closer->start(20);
        dialog.exec();
    }
    int tries = 0;
};

TEST_F(HelpFrameSim, AfterHelpClosesTheKeysGoBackToTheField)
{
    start(true);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)")), nullptr);
    settle();
    // Remembered by pointer: after the dialog the very same widget must have the focus, not just
    // another one of its kind.
    QWidget* field = QApplication::focusWidget();
    ASSERT_NE(field, nullptr);
    ModalHelpServices modal;
    xfSetHelpServices(&modal);
    xfGetUIEnvironment()->m_activeSessionJob = m_env->m_activeSessionJob;
    // Returns only once the modal dialog has closed; the settle() after it lets the focus change
    // arrive before it is compared.
    help()->trigger();
    settle();
    // `modal` is a local object, so the fixture's own services are registered again before it goes
    // out of scope.
    xfSetHelpServices(&services);
    EXPECT_LE(modal.tries, 100) << "the dialog never took the keyboard";
    EXPECT_EQ(QApplication::focusWidget(), field)
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
}

// Opens the same menu as the first test with only the 60xx links taken out, so the disabled
// command follows from their absence.
TEST_F(HelpFrameSim, WithoutHelpEntriesOrDocumentsHelpIsDisabled)
{
    start(false);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)")), nullptr);
    xfMainFrameCommands* commands = xfGetMainFrameCommands(*frame);
    ASSERT_NE(commands, nullptr);
    commands->UpdateCommand(9118, help());
    EXPECT_FALSE(help()->isEnabled());
}

TEST_F(HelpFrameSim, AUserWithoutHelpRights)
{
    start(true);
    ASSERT_FALSE(HasFatalFailure());
    // The session configuration as the gateway gives it to each user; the
    // host refuses help writes of a user without the right, as the client
    // disables them.
    struct Case { const char* user; const char* password; int right; bool refused; };
    // The order matters: the user without the right comes last, so the sign-on in m_env and the
    // copy in `last` are that user's when the loop ends and the menu is opened.
    const Case cases[] = {{"QVDEMO", "demo", 1, false}, {"QVNOHELP", "nohelp", 0, true}};
    xfSessionConfig last;
    for (const Case& c : cases) {
        m_env->SetUser(QString::fromLatin1(c.user));
        m_env->SetPassword(QString::fromLatin1(c.password));
        std::unique_ptr<xfQuovane400Session> session = xfOpenEnvironmentSession();
        ASSERT_TRUE(session) << c.user;
        xfQVXParmsConfiguration parms;
        // A fresh folder on each pass, so the configuration of the user before cannot be found
        // there.
        parms.SetLocalPath(qv::test::freshFolder(QStringLiteral("cfg")) + QStringLiteral("/qvxparms.xml"));
        ASSERT_GT(parms.Load(*session), 0);
        ASSERT_FALSE(parms.m_configurations.empty());
        EXPECT_EQ(parms.m_configurations.front()->QVADDHLP, c.right) << c.user;
        const QString row = QStringLiteral("/QVHQVDEMO/6002/Prova.htm");
        // The exchange itself must succeed for both users; a refusal is read from the body, not
        // from this return value.
        ASSERT_GT(session->PostHeadRequest(
                      xfHelpRecordRequest(1, QStringLiteral("QVDEMO"), QString(), row, 6002, QStringLiteral("Prova"), false)),
                  0);
        QString key;
        // A write counts as accepted only when the answer is good and also brings the key of the
        // new record.
        EXPECT_EQ(xfHelpRecordAnswer(session->GetBody(), true, key) && !key.isEmpty(), !c.refused) << c.user;
        EXPECT_EQ(session->GetBody().contains("QVS0203"), c.refused) << c.user;

        // Copied by value, because `parms` and the configurations it holds end with this pass.
        last = *parms.m_configurations.front();
    }
    // Signed on as the user without rights: the tree, its buttons disabled.
    xfCurrentSessionConfig() = last;
    ASSERT_NE(open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)")), nullptr);
    xfGetUIEnvironment()->m_activeSessionJob = m_env->m_activeSessionJob;
    help()->trigger();
    EXPECT_EQ(services.runs, 1);
    EXPECT_EQ(services.root, QStringLiteral("QVMENUFMT"));
    EXPECT_EQ(services.enabled.mid(services.enabled.size() - 3), (QList<bool>{false, false, false}));
    // The root and the four classes already make 5 items, so more than 5 means that at least one
    // document is shown even without the right.
    EXPECT_GT(services.documents, 5);
}

TEST_F(HelpFrameSim, TheGridOpensAFieldsHelp)
{
    start(true);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)")), nullptr);
    settle();
    // Option 1 and Enter lead from the menu to the list whose grid is looked up next.
    ASSERT_TRUE(qv::test::typeKeys(tab(), QStringLiteral("1")));
    ASSERT_TRUE(qv::test::pressKey(tab(), Qt::Key_Return));
    settle();
    auto* grid = tab()->findChild<xfSubfileControlEx*>();
    ASSERT_NE(grid, nullptr);
    // View 0: "Gestione Help" of the current cell's field (the option).
    grid->ShowHelp(0);
    EXPECT_EQ(services.runs, 1);
    EXPECT_EQ(services.root, QStringLiteral("OPT"));
    // View 1: the field's help handed to the help agent.
    QHash<QString, QString> sent;
    // The sender owns the file it is given: it reads the values, removes the file and returns 1
    // for handed over. It writes into the local `sent`, so it is unregistered right after the
    // call.
    xfSetHelpAgentSender([&sent](const QString& file) {
        xfReadCommandLineFile(file, sent);
        QFile::remove(file);
        return 1;
    });
    grid->ShowHelp(1);
    xfSetHelpAgentSender({});
    // Still 1 from view 0: the agent's road opens no dialog.
    EXPECT_EQ(services.runs, 1);
    EXPECT_EQ(sent.value(QStringLiteral("FMTN")), QStringLiteral("QVCUSTSFL"));
    // The field is sent with its format in front: QVCUSTSFL and OPT give QVCUSTSFLOPT.
    EXPECT_EQ(sent.value(QStringLiteral("FLDN")), QStringLiteral("QVCUSTSFL") + services.root);
    EXPECT_EQ(sent.value(QStringLiteral("DSPFN")), QStringLiteral("CUSTLIST"));
}

} // namespace
