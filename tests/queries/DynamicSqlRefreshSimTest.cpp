// When the dynamic SQL grid of DEMOSQL runs its statement, what it shows of
// the outcome, the field references it puts in, its context menu and its
// chart command, against the gateway simulator.
#include "environment/xfSessionConfig.h"
#include "DynamicSqlSimSupport.h"

#include "environment/xfHttpServerEnvironment.h"
#include "model/xfFormatModel.h"
#include "queries/core/xfWorkbookOpener.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

using namespace qv::test;

namespace {

// Opens DEMOSQL before each test and keeps pointers to its grid, model and format. They stay null
// when the base set-up skips or fails.
class DynamicSqlRefresh : public DynamicSqlSimTest
{
protected:
    void SetUp() override
    {
        DynamicSqlSimTest::SetUp();
        // A skip or a fatal failure inside the base SetUp only returns from that function, so it
        // must be looked for here before a screen is opened. The same holds for the assertions
        // inside openDemoSql.
        if (IsSkipped() || HasFatalFailure())
            return;
        openDemoSql(grid);
        if (HasFatalFailure())
            return;
        model = grid->GetDynamicModel();
        format = grid->GetOwnerFormat();
        ASSERT_NE(format, nullptr);
    }
    xfFieldModel* field(const char* name) const
    {
        // Null both when the format has no such field and when what it finds is of another type,
        // so callers check the result.
        return dynamic_cast<xfFieldModel*>(format->FindField(QLatin1String(name), false));
    }
    // The statement of the field changed and the screen exchanged as a new
    // answer does: saved, then loaded.
    void runStatement(const QString& statement)
    {
        model->m_ownerField->SetValue(statement, true);
        // The save makes the grid forget the text it last ran; without it, a load with the same
        // statement would run nothing. The load only starts the run, so a test waits for the
        // answer before it reads rows.
        grid->DoDataExchange(1);
        grid->DoDataExchange(0);
    }

    xfDynamicSQLControl* grid = nullptr;
    xfDynamicSQLModel* model = nullptr;
    xfFormatModel* format = nullptr;
};

TEST_F(DynamicSqlRefresh, AStatementRunsOnceUntilASaveOrARefreshOnDemand)
{
    // The one query is the run made when the screen opened in SetUp; the three calls below must
    // leave the count there.
    EXPECT_EQ(queries(), 1);
    grid->RefreshQuery();
    grid->RefreshOnDemand(false);
    grid->DoDataExchange(0);
    // No current run means that nothing is under way, which the count alone might not show yet.
    EXPECT_EQ(grid->GetCurrentRun(), nullptr);
    EXPECT_EQ(queries(), 1);

    // On demand with a reset: the statement may run again, but the same
    // text twice in a row does not.
    grid->RefreshOnDemand(true);
    grid->RefreshOnDemand(false);
    EXPECT_EQ(grid->GetCurrentRun(), nullptr);

    // A save forgets the text: the next load runs it.
    grid->DoDataExchange(1);
    grid->DoDataExchange(0);
    ASSERT_TRUE(waitForAnswer(grid));
    EXPECT_EQ(queries(), 2);
    EXPECT_EQ(rowCount(grid), 300);
}

TEST_F(DynamicSqlRefresh, ANewerRunGivesUpTheOlderWhoseAnswerIsNeverLoaded)
{
    runStatement(QStringLiteral("SELECT * FROM QVDEMO/CUSTOMERS"));
    xfSQLThread* older = grid->GetCurrentRun();
    ASSERT_NE(older, nullptr);
    // Started without waiting for the first answer, so the first run is still the current one when
    // this one replaces it.
    runStatement(QStringLiteral("SELECT * FROM QVDEMO/CUSTOMERS WHERE CITY = 'ROMA'"));
    ASSERT_NE(grid->GetCurrentRun(), nullptr);
    EXPECT_NE(grid->GetCurrentRun(), older);
    // Read through the old pointer: a replaced run must stay allocated at least until here.
    EXPECT_EQ(older->m_givenUp, 1);
    ASSERT_TRUE(waitForAnswer(grid));
    ASSERT_GT(rowCount(grid), 0);
    // The older statement would have brought all 300 customers, so a smaller count shows that its
    // answer was not loaded. The check above for at least one row keeps the loop below from
    // passing on an empty grid.
    EXPECT_LT(rowCount(grid), 300);
    for (int i = 0; i < rowCount(grid); ++i)
        EXPECT_EQ(model->GetRow(i)->FindField(QStringLiteral("CITY"))->GetValue().trimmed(), QStringLiteral("ROMA"));
}

TEST_F(DynamicSqlRefresh, TheOutcomeShowsInTheFirstCell)
{
    struct Case
    {
        const char* statement;
        const char* shown;
    };
    // The texts are compared whole, spelling included. The two errors repeat the statement after
    // QUERY:, while a statement that merely finds nothing gets a text without it.
    const Case cases[] = {
        {"SELECT * FROM QVDEMO/NOSUCH", "SQL MESSAGE:SQL UNDEFINED NAME ERROR:-204. QUERY:SELECT * FROM QVDEMO/NOSUCH"},
        {"DELETE FROM QVDEMO/CUSTOMERS", "SQL MESSAGE:SQL SINTAX ERROR ERROR:-104. QUERY:DELETE FROM QVDEMO/CUSTOMERS"},
        {"SELECT * FROM QVDEMO/CUSTOMERS WHERE CITY = 'NOWHERE'",
         "INTERACTIVE SQL MESSAGE:0 TEXT:NO QUERY RESULTS"},
    };
    for (const Case& c : cases) {
        // Names the statement in a failure message, since the cases share the same assertions.
        SCOPED_TRACE(c.statement);
        runStatement(QLatin1String(c.statement));
        ASSERT_TRUE(waitForAnswer(grid));
        EXPECT_EQ(firstCell(grid), QLatin1String(c.shown));
        EXPECT_EQ(rowCount(grid), 1);
    }
    // Records show no message.
    runStatement(QStringLiteral("SELECT * FROM QVDEMO/CUSTOMERS WHERE CITY = 'ROMA'"));
    ASSERT_TRUE(waitForAnswer(grid));
    EXPECT_FALSE(firstCell(grid).startsWith(QLatin1String("SQL")));
    EXPECT_NE(model->GetFormatField(0)->m_Name, model->m_ownerField->m_Name);

    // An answer that cannot be read.
    const QString broken = QDir(m_env->GetUserXmlDirectory()).filePath(QStringLiteral("broken.xml"));
    // The elements are never closed, so the XML does not parse. The file is loaded directly, with
    // no run behind it.
    writeFile(broken, "<DOCUMENT><QUERY>");
    grid->LoadQueryAnswer(broken);
    EXPECT_EQ(firstCell(grid), QStringLiteral("SQL timer expired"));
}

TEST_F(DynamicSqlRefresh, FieldValuesGoIntoTheStatementOnlyInTheirSafeForm)
{
    xfFieldModel* title = field("TITLE");
    ASSERT_NE(title, nullptr);
    title->SetValue(QStringLiteral("O'BRIEN"), true);
    runStatement(QStringLiteral("SELECT * FROM QVDEMO/CUSTOMERS WHERE NAME = '&SQLFMT.TITLE'"));
    ASSERT_TRUE(waitForAnswer(grid));
    // The filter BRIEN occurs in the value both before and after the apostrophe is doubled, so a
    // statement sent with O'BRIEN unchanged would be listed too and fail the comparison.
    EXPECT_EQ(statements(QStringLiteral("BRIEN")),
              QStringList{QStringLiteral("SELECT * FROM QVDEMO/CUSTOMERS WHERE NAME = 'O''BRIEN'")});

    // Outside a literal only a number goes in.
    title->SetValue(QStringLiteral("1 OR 1=1"), true);
    runStatement(QStringLiteral("SELECT * FROM QVDEMO/CUSTOMERS WHERE CODE = &SQLFMT.TITLE"));
    EXPECT_EQ(grid->GetCurrentRun(), nullptr);
    // CODE stands in the statement whatever replaces the reference, so an empty list shows that
    // nothing was sent in any form. It also lets the later check expect exactly one entry.
    EXPECT_TRUE(statements(QStringLiteral("CODE")).isEmpty());
    // The blanks around the number are dropped: " 1004 " goes in as 1004.
    title->SetValue(QStringLiteral(" 1004 "), true);
    runStatement(QStringLiteral("SELECT * FROM QVDEMO/CUSTOMERS WHERE CODE = &SQLFMT.TITLE"));
    ASSERT_TRUE(waitForAnswer(grid));
    EXPECT_EQ(statements(QStringLiteral("CODE")), QStringList{QStringLiteral("SELECT * FROM QVDEMO/CUSTOMERS WHERE CODE = 1004")});
    EXPECT_EQ(rowCount(grid), 1);
}

TEST_F(DynamicSqlRefresh, TheEmptyGridHasTheFormatsShape)
{
    grid->ShowEmptyGrid();
    const int width = format->GetWidth();
    const int height = format->GetHeight();
    // One column for each full 10 units of width, plus one: a width of 132 would give 13 + 1 = 14
    // columns, A0 to A13.
    ASSERT_EQ(model->GetFormatFieldCount(), width / 10 + 1);
    EXPECT_EQ(model->GetFormatField(0)->m_Name, QStringLiteral("A0"));
    EXPECT_EQ(model->GetFormatField(width / 10)->m_Name, QStringLiteral("A%1").arg(width / 10));
    EXPECT_EQ(rowCount(grid), 2 * height);
    EXPECT_TRUE(firstCell(grid).isEmpty());
}

TEST_F(DynamicSqlRefresh, TheContextMenuOffersWhatTheGridDoes)
{
    std::unique_ptr<QMenu> menu = grid->BuildDynamicSqlMenu();
    // Holds the menu variable by reference, so after a rebuild it searches the new menu. Null
    // means the entry is left out, which differs from one that is present but disabled.
    const auto action = [&](int id) -> QAction* {
        for (QAction* a : menu->actions())
            if (a->data().toInt() == id)
                return a;
        return nullptr;
    };
    ASSERT_NE(action(9066), nullptr);
    EXPECT_FALSE(action(9066)->isEnabled());
    EXPECT_FALSE(action(9063)->isEnabled());
    ASSERT_NE(action(9052), nullptr);
    EXPECT_FALSE(action(9052)->isEnabled());
    // The export as any list's, under the profile's switch.
    ASSERT_NE(action(9084), nullptr);
    EXPECT_TRUE(action(9084)->isEnabled());
    // The menu takes the switch into account when it is built, hence the rebuild. The value is put
    // back by hand; the check in between is an EXPECT, so a failure there still reaches that line.
    xfCurrentSessionConfig().QVENEXC = 0;
    menu = grid->BuildDynamicSqlMenu();
    EXPECT_EQ(action(9084), nullptr);
    xfCurrentSessionConfig().QVENEXC = 1;

    model->m_chartText = QStringLiteral("610=BAR;");
    model->m_easyReadingOverride = 1;
    menu = grid->BuildDynamicSqlMenu();
    EXPECT_TRUE(action(9052)->isEnabled());
    EXPECT_TRUE(action(9051)->isEnabled());
    EXPECT_FALSE(action(9051)->isChecked());
}

TEST_F(DynamicSqlRefresh, TheChartGoesToTheChartProgramWithItsStatement)
{
    // Without a chart text there is no command.
    EXPECT_TRUE(grid->BuildChartCommand().isEmpty());
    model->m_chartText = QStringLiteral("610=BAR;");
    // The chart text only makes the command available; its 610=BAR; does not appear in the result.
    // The statement is the one the screen opened with, followed by a block naming its table and
    // columns.
    EXPECT_EQ(grid->BuildChartCommand(),
              QStringLiteral("CALL QVSQLCHART PARM('SELECT * FROM QVDEMO/CUSTOMERS  <?650=(QVDEMO/CUSTOMERS:NAME,CITY;)?>')"));

    // A long statement of apostrophes is cut before they are doubled.
    const QString command = xfDynamicSQLControl::ChartCommand(QString(5000, QLatin1Char('\'')));
    ASSERT_TRUE(command.startsWith(QLatin1String("CALL QVSQLCHART PARM('")));
    ASSERT_TRUE(command.endsWith(QLatin1String("')")));
    // The opening text up to and including its apostrophe is 22 characters and the closing one is
    // 2, hence 24 off the length.
    const QString inner = command.mid(22, command.size() - 24);
    EXPECT_EQ(inner, QString(2 * 4095, QLatin1Char('\'')));

    // The filter block as the gateway reads it.
    EXPECT_EQ(xfDynamicSQLControl::ChartFilterBlock(QStringLiteral("10.0.0.0"), 630, QStringLiteral("CITY")),
              QStringLiteral("<?630=CITY;?>"));
    EXPECT_EQ(xfDynamicSQLControl::ChartFilterBlock(QStringLiteral("3.9"), 630, QStringLiteral("CITY")),
              QStringLiteral("[630=CITY;]"));
    EXPECT_EQ(xfDynamicSQLControl::ChartFilterBlock(QStringLiteral("4.00"), 630, QStringLiteral("CITY"), 631,
                                                    QStringLiteral("NAME"), QStringLiteral("ROSSI")),
              QStringLiteral("<?630=CITY;631=NAME<ROSSI>;?>"));
}

// The statement's answer goes to a workbook as any list's selection: with
// no spreadsheet program registered, the program's own small file.
TEST_F(DynamicSqlRefresh, ExportToExcelWritesTheSelectedRows)
{
    runStatement(QStringLiteral("SELECT * FROM QVDEMO/CUSTOMERS WHERE CITY = 'ROMA'"));
    ASSERT_TRUE(waitForAnswer(grid));
    std::vector<QString> opened;
    // Stands in for the real opener: it notes the path and reports success, so no program is
    // started.
    xfSetWorkbookOpener([&](const QString& path, const QString&) {
        opened.push_back(path);
        return true;
    });
    grid->selectAll();
    EXPECT_TRUE(grid->OnViewCommand(xfDynamicSQLControl::CmdExportExcel));
    // The opener refers to the local list, so it is removed before the test can return. The checks
    // that may return early come only after this line.
    xfSetWorkbookOpener({});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].endsWith(QLatin1String(".xls"))) << opened[0].toStdString();
    EXPECT_GT(QFileInfo(opened[0]).size(), 0);
}

} // namespace
