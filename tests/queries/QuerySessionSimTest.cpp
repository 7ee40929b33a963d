// Query sessions against the gateway simulator: "Generic Query Prompt"
// opens a document whose grid runs the statement through the real query
// program; its keys, buttons and document names.
#include "DynamicSqlSimSupport.h"

#include "queries/xfQueryDoc.h"
#include "shell/xfClientCommandServices.h"
#include "shell/xfMainFrameCommands.h"

#include "shell/xfChildFrame.h"

#include <QAction>
#include <QPlainTextEdit>

using namespace qv::test;

namespace {

// Drives the frame's query prompt command with a scripted dialog and follows the statement into a
// document, its view and the grid that runs it on the simulator. SetUp installs the client
// services and switches the prompt on before it fetches the frame's commands. After prompt(), the
// lookups search the open tabs afresh at each call, so they give null while no session is open.
// Tests wait for the grid's answer before they read its rows or the logged statements. The last
// test needs no prompt and opens documents directly by name.
class QuerySession : public DynamicSqlSimTest
{
protected:
    void SetUp() override
    {
        DynamicSqlSimTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be tested again here before the frame is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        xfInstallClientCommandServices();
        xfCurrentSessionConfig().QVCPRMPT = 1;
        xfGetFrameCommandSettings().queryPrompt = 1;
        commands = xfGetMainFrameCommands(*frame);
        ASSERT_NE(commands, nullptr);
    }
    void TearDown() override
    {
        // The runner and the frame settings are reached through free functions and outlive the
        // fixture; without this reset the scripted dialog would still be installed for the next
        // test.
        xfSetStartQueryDialogRunner({});
        xfGetFrameCommandSettings() = xfFrameCommandSettings();
        DynamicSqlSimTest::TearDown();
    }
    xfMultiDocTemplate* queries() const { return dynamic_cast<xfMultiDocTemplate*>(queryTemplate.get()); }
    // 9091 with `statement` typed into the prompt (OK), or the prompt
    // cancelled.
    void prompt(const QString& statement, bool ok = true)
    {
        // Captured by copy, because the runner stays installed after prompt() has returned.
        xfSetStartQueryDialogRunner([statement, ok](xfStartQueryDialog& dialog) {
            // The runner stands in for the modal loop, so it initialises the dialog itself before
            // it touches the edit box.
            dialog.OnInitDialog();
            dialog.m_edit->setPlainText(statement);
            // A cancelled prompt still has its statement typed in; only accept() is left out and
            // false returned.
            if (ok)
                dialog.accept();
            return ok;
        });
        commands->OnCommand(9091);
        // Lets queued events run so the new tab can be looked up; the grid's answer is waited for
        // separately.
        QApplication::processEvents();
    }
    xfQueryView* queryView() const
    {
        // The first tab holding a query view wins, which is unambiguous while one session is open.
        for (QMdiSubWindow* t : tabs())
            if (auto* v = t->findChild<xfQueryView*>())
                return v;
        return nullptr;
    }
    xfDynamicSQLControl* grid() const
    {
        xfQueryView* v = queryView();
        return v ? v->GetSurface()->findChild<xfDynamicSQLControl*>(QStringLiteral("DSF_QUERYSFL")) : nullptr;
    }
    xfFieldModel* controlField(const char* name) const
    {
        xfQueryView* v = queryView();
        xfFormatModel* root = v && v->GetDocument() ? v->GetDocument()->GetRootFormat() : nullptr;
        xfFormatModel* control = root ? root->FindFormatByName(QStringLiteral("QUERYCTL")) : nullptr;
        return control ? dynamic_cast<xfFieldModel*>(control->FindField(QLatin1String(name), false)) : nullptr;
    }

    xfMainFrameCommands* commands = nullptr;
};

TEST_F(QuerySession, ThePromptOpensATitledSessionListingTheCustomers)
{
    QAction item;
    commands->UpdateCommand(9091, &item);
    EXPECT_TRUE(item.isEnabled());

    prompt(QStringLiteral("select * from qvdemo/customers"));
    ASSERT_NE(queryView(), nullptr);
    ASSERT_EQ(queries()->GetDocumentCount(), 1);
    EXPECT_EQ(queries()->GetDocument(0)->GetTitle(), QStringLiteral("QUOVANE400 Query Session"));
    EXPECT_EQ(queryView()->GetFrame()->windowTitle(), QStringLiteral("QUOVANE400 Query Session"));
    // The framework asks for another title: the session keeps its own.
    queries()->GetDocument(0)->SetTitle(QStringLiteral("Altro"));
    EXPECT_EQ(queries()->GetDocument(0)->GetTitle(), QStringLiteral("QUOVANE400 Query Session"));

    ASSERT_NE(grid(), nullptr);
    ASSERT_TRUE(waitForAnswer(grid()));
    EXPECT_EQ(rowCount(grid()), 300);
    // Typed in lower case, sent in upper case. Comparing the whole list also proves that just one
    // matching statement was sent.
    EXPECT_EQ(statements(QStringLiteral("QVDEMO")), QStringList{QStringLiteral("SELECT * FROM QVDEMO/CUSTOMERS")});
    if (qEnvironmentVariableIsSet("QV_SHOT"))
        frame->grab().save(qEnvironmentVariable("QV_SHOT"));
    EXPECT_TRUE(compareWithGolden(QStringLiteral("query_session"),
                                  dumpWidgetTree(queryView()->GetFrame()) + dumpWidgetTree(queryView()->GetSurface())));
}

TEST_F(QuerySession, AnEmptyOrCancelledPromptOpensNothing)
{
    // A null string, blanks only, then a valid statement cancelled. The count is read after all
    // three, so one session opened by any of them fails the test.
    prompt(QString());
    prompt(QStringLiteral("   "));
    prompt(QStringLiteral("select * from qvdemo/customers"), false);
    EXPECT_EQ(queries()->GetDocumentCount(), 0);
    EXPECT_EQ(queryView(), nullptr);
}

TEST_F(QuerySession, F3AndTheExitButtonCloseTheSessionAButtonNamedOtherwiseDoesNot)
{
    prompt(QStringLiteral("select * from qvdemo/customers"));
    ASSERT_NE(queryView(), nullptr);
    ASSERT_TRUE(waitForAnswer(grid()));
    // Differs from the Exit button's field name only in case: the click returns 0 and the session
    // stays open.
    xfFieldModel lower(QStringLiteral("exit"), QLatin1Char('A'));
    EXPECT_EQ(queryView()->OnButtonFieldClicked(&lower), 0);
    settle();
    EXPECT_EQ(queries()->GetDocumentCount(), 1);

    // The Exit button, clicked.
    auto* exit = queryView()->GetSurface()->findChild<QWidget*>(QStringLiteral("QUERYCTLEXIT"));
    ASSERT_NE(exit, nullptr);
    QTest::mouseClick(exit, Qt::LeftButton);
    settle();
    EXPECT_EQ(queries()->GetDocumentCount(), 0);

    // F3 where the keyboard is.
    prompt(QStringLiteral("select * from qvdemo/customers"));
    ASSERT_NE(queryView(), nullptr);
    // Taken while the session is open, since F3 is sent to the tab and not to the view.
    QMdiSubWindow* tab = queryView()->GetFrame();
    ASSERT_TRUE(waitForAnswer(grid()));
    ASSERT_TRUE(pressKey(tab, Qt::Key_F3));
    settle();
    EXPECT_EQ(queries()->GetDocumentCount(), 0);
}

TEST_F(QuerySession, RunSendsTheTextBoxStatement)
{
    prompt(QStringLiteral("select * from qvdemo/customers"));
    ASSERT_NE(queryView(), nullptr);
    ASSERT_TRUE(waitForAnswer(grid()));
    xfFieldModel* text = controlField("QUERYTEXT");
    ASSERT_NE(text, nullptr);
    // The widget's name is the format name QUERYCTL followed by the field name QUERYTEXT.
    auto* edit = queryView()->GetSurface()->findChild<QPlainTextEdit*>(QStringLiteral("QUERYCTLQUERYTEXT"));
    ASSERT_NE(edit, nullptr);
    // The answer put its statement into the text box; the user types
    // another over it.
    EXPECT_EQ(text->GetValue(), QStringLiteral("SELECT * FROM QVDEMO/CUSTOMERS"));
    edit->setFocus();
    // Selecting everything makes the keystrokes replace the old statement instead of adding to it.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("SELECT * FROM QVDEMO/CUSTOMERS WHERE CITY = 'ROMA'"));
    xfFieldModel* run = controlField("RUNBUTTON");
    ASSERT_NE(run, nullptr);
    // The result is 1 for a handled button. The click copies the typed text into QUERYSFL and
    // starts the run.
    EXPECT_EQ(queryView()->OnButtonFieldClicked(run), 1);
    EXPECT_EQ(controlField("QUERYSFL")->GetValue(), QStringLiteral("SELECT * FROM QVDEMO/CUSTOMERS WHERE CITY = 'ROMA'"));
    // Checked before waiting, while the run is still pending.
    EXPECT_NE(grid()->GetCurrentRun(), nullptr);
    ASSERT_TRUE(waitForAnswer(grid()));
    // Between 1 and 299 rows: the WHERE clause found records but not the whole table.
    EXPECT_GT(rowCount(grid()), 0);
    EXPECT_LT(rowCount(grid()), 300);
    // The first statement has no ROMA in it, so this counts the second alone, sent once.
    EXPECT_EQ(statements(QStringLiteral("ROMA")).size(), 1);
}

TEST_F(QuerySession, ADocumentNameNamesTheJobAndItsKeys)
{
    struct Case
    {
        const char* name;
        const char* job;
        const char* k18;
        const char* kpgm18;
        const char* statement;
    };
    // A leading @ starts the long form, split at each further @ into job, two keys and statement.
    // The second name has no @, so all of it is the statement and the other parts stay empty.
    const Case cases[] = {
        {"@123456/QVDEMO/QPADEV0001@K18K18@KP18KP18@SELECT * FROM QVDEMO/CUSTOMERS", "123456/QVDEMO/QPADEV0001",
         "K18K18", "KP18KP18", "SELECT * FROM QVDEMO/CUSTOMERS"},
        {"SELECT * FROM QVDEMO/CUSTOMERS", "", "", "", "SELECT * FROM QVDEMO/CUSTOMERS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new document for each case, so the job and keys of the first cannot linger where the
        // second expects them empty.
        xfQueryDoc document(nullptr);
        ASSERT_TRUE(document.OnOpenDocument(QLatin1String(c.name)));
        xfFormatModel* root = document.GetRootFormat();
        EXPECT_EQ(document.GetJobModel().GetJobName(), QLatin1String(c.job));
        EXPECT_EQ(root->m_header[xfFormatModel::JobKey], QLatin1String(c.k18));
        EXPECT_EQ(root->m_header[xfFormatModel::ProgramKey], QLatin1String(c.kpgm18));
        xfFormatModel* control = root->FindFormatByName(QStringLiteral("QUERYCTL"));
        ASSERT_NE(control, nullptr);
        auto* field = dynamic_cast<xfFieldModel*>(control->FindField(QStringLiteral("QUERYSFL"), false));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->GetValue(), QLatin1String(c.statement));
        EXPECT_EQ(field->GetControlType(), 47);
    }
}

} // namespace
