// The record update dialog of the DEMOSQL grid against the gateway
// simulator: opened by a double click on a row header, its navigation, the
// case of what is typed, the update document and the save through the
// update program QSSQLUPD.
#include "DynamicSqlSimSupport.h"

#include "foundation/xfResourceStrings.h"
#include "model/xfFormatModel.h"
#include "queries/xfSqlUpdateDlg.h"

#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

using namespace qv::test;

namespace {

class SqlUpdateDialog : public DynamicSqlSimTest
{
protected:
    void SetUp() override
    {
        DynamicSqlSimTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        openDemoSql(grid);
        if (HasFatalFailure())
            return;
        model = grid->GetDynamicModel();
    }
    void TearDown() override
    {
        xfSetSqlUpdateDialogRunner({});
        DynamicSqlSimTest::TearDown();
    }
    void runStatement(const QString& statement)
    {
        model->m_ownerField->SetValue(statement, true);
        grid->DoDataExchange(1);
        grid->DoDataExchange(0);
    }
    // A double click on the row header of record `record`; `body` runs
    // with the dialog shown. False when no dialog opened.
    bool doubleClickRecord(int record, const std::function<void(xfSqlUpdateDlg&)>& body)
    {
        return doubleClickGridRow(grid->GetFirstRowOfRecord(record), body);
    }
    bool doubleClickGridRow(int gridRow, const std::function<void(xfSqlUpdateDlg&)>& body)
    {
        bool opened = false;
        xfSetSqlUpdateDialogRunner([&](xfSqlUpdateDlg& dialog) {
            opened = true;
            dialog.show();
            QApplication::processEvents();
            body(dialog);
            dialog.reject();
        });
        QTableView* headers = grid->FrozenLeftView();
        const QModelIndex index = grid->Model().index(gridRow, 0);
        QTableView* view = headers && headers->isVisible() ? headers : grid;
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        xfSetSqlUpdateDialogRunner({});
        return opened;
    }
    static int gridRowOf(xfSqlUpdateDlg& dialog, const QString& column)
    {
        xfDynamicSQLModel* m = nullptr;
        (void)m;
        for (int r = 1; r < dialog.GetGrid()->GetRowCount(); r += 2) {
            CellStyle style;
            dialog.GetGrid()->ComposeCellStyle(r, 1, style);
            if (style.GetValue() == column)
                return r;
        }
        return -1;
    }
    // The simulator's answers to the paths of its resource folder.
    int iconRequests(const char* name) const
    {
        int n = 0;
        for (const QJsonObject& o : simtest::readRequestLog(m_log))
            n += o.value(QStringLiteral("path")).toString() == QString(QStringLiteral("/QUOVANE400/RES/") + QLatin1String(name));
        return n;
    }
    QString cell(int record, const char* name) const
    {
        return model->GetRow(record)->FindField(QLatin1String(name))->GetValue().trimmed();
    }

    xfDynamicSQLControl* grid = nullptr;
    xfDynamicSQLModel* model = nullptr;
};

TEST_F(SqlUpdateDialog, WithoutADeclarationTheRecordIsShownOnly)
{
    // A model that never had a declaration (a later statement without one
    // keeps the last, as every option block of the model does).
    model->m_extraText.clear();
    EXPECT_TRUE(doubleClickRecord(0, [](xfSqlUpdateDlg& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("SQL Detail"));
        EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("ctl1"))->isEnabled());
        for (int k = 0; k < 5; ++k)
            EXPECT_FALSE(dialog.GetGrid()->IsEditableColumn(k)) << k;
    }));
}

TEST_F(SqlUpdateDialog, TheDeclaredColumnsMayBeChangedAndTheNavigationStopsAtTheEnds)
{
    EXPECT_TRUE(doubleClickRecord(0, [this](xfSqlUpdateDlg& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("SQL Update"));
        EXPECT_EQ(dialog.GetRowIndex(), 0);
        auto* previous = dialog.findChild<QPushButton*>(QStringLiteral("ctl7184"));
        auto* next = dialog.findChild<QPushButton*>(QStringLiteral("ctl7276"));
        EXPECT_FALSE(previous->isEnabled());
        EXPECT_TRUE(next->isEnabled());
        EXPECT_TRUE(dialog.findChild<QPushButton*>(QStringLiteral("ctl1"))->isEnabled());
        if (qEnvironmentVariableIsSet("QV_SHOT"))
            dialog.grab().save(qEnvironmentVariable("QV_SHOT"));
        EXPECT_TRUE(compareWithGolden(QStringLiteral("sql_update_dialog"), dumpWidgetTree(&dialog)));
        EXPECT_FALSE(dialog.GetGrid()->IsEditableColumn(0));
        EXPECT_TRUE(dialog.GetGrid()->IsEditableColumn(1));
        EXPECT_TRUE(dialog.GetGrid()->IsEditableColumn(2));
        while (next->isEnabled())
            QTest::mouseClick(next, Qt::LeftButton);
        EXPECT_EQ(dialog.GetRowIndex(), rowCount(grid) - 1);
        EXPECT_TRUE(previous->isEnabled());
        QTest::mouseClick(previous, Qt::LeftButton);
        EXPECT_EQ(dialog.GetRowIndex(), rowCount(grid) - 2);

        // Typed in lower case, kept in upper case.
        const int row = gridRowOf(dialog, model->GetFormatField(1)->GetColumnTitle());
        ASSERT_GT(row, 0);
        EXPECT_TRUE(dialog.GetGrid()->StoreCellValue(row, 3, QStringLiteral("abc")));
        EXPECT_EQ(cell(dialog.GetRowIndex(), "NAME"), QStringLiteral("ABC"));
        EXPECT_EQ(model->GetRow(dialog.GetRowIndex())->m_status, QLatin1Char('C'));
        // The code is not declared: nothing is stored.
        const int code = gridRowOf(dialog, model->GetFormatField(0)->GetColumnTitle());
        EXPECT_FALSE(dialog.GetGrid()->StoreCellValue(code, 3, QStringLiteral("1")));
    }));
    // Closing the dialog clears the marks.
    EXPECT_EQ(model->GetRow(rowCount(grid) - 2)->m_status, QLatin1Char(' '));
}

TEST_F(SqlUpdateDialog, APendingRunOpensNoDialog)
{
    runStatement(QStringLiteral("SELECT * FROM QVDEMO/CUSTOMERS WHERE CITY = 'ROMA'"));
    ASSERT_NE(grid->GetCurrentRun(), nullptr);
    EXPECT_FALSE(doubleClickRecord(0, [](xfSqlUpdateDlg&) {}));
}

// A statement ordered and grouped by a column shows one group row per value,
// folded unless the statement opens a level ("C:1"), then with that value's
// records after it; a double click on a group row opens nothing, on a
// record row the dialog of that record.
TEST_F(SqlUpdateDialog, AGroupRowOpensNoDialog)
{
    const auto groupCities = [this] {
        QStringList cities;
        xfSubfileRows& shown = model->GetRows();
        for (int i = 0; i < shown.GetSize(); ++i)
            if (xfSubfileModel::IsGroupRow(shown.GetAt(i)))
                cities << shown.GetAt(i)->FindField(QStringLiteral("CITY"))->GetValue().trimmed();
        return cities;
    };
    runStatement(QStringLiteral("SELECT * FROM QVDEMO/CUSTOMERS  <?602=CITY;603=CITY;?>"));
    ASSERT_TRUE(waitForAnswer(grid));
    EXPECT_EQ(model->GetAllRows().GetSize(), 300);
    QStringList cities = groupCities();
    // The demo customers live in ten cities, each a group of its own.
    EXPECT_EQ(cities.size(), 10) << cities.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(cities.removeDuplicates(), 0);
    const int foldedRows = grid->GetRowCount();
    EXPECT_FALSE(doubleClickRecord(0, [](xfSqlUpdateDlg&) {}));

    runStatement(QStringLiteral("SELECT * FROM QVDEMO/CUSTOMERS  <?602=CITY;603=CITY;C:1;?>"));
    ASSERT_TRUE(waitForAnswer(grid));
    cities = groupCities();
    EXPECT_EQ(cities.size(), 10);
    // Folded, the grid showed the group rows alone; open, the records too.
    EXPECT_EQ(grid->GetRowCount() - foldedRows, 300);
    ASSERT_TRUE(xfSubfileModel::IsGroupRow(model->GetRow(0)));
    ASSERT_FALSE(xfSubfileModel::IsGroupRow(model->GetRow(1)));
    EXPECT_FALSE(doubleClickRecord(0, [](xfSqlUpdateDlg&) {}));
    int opened = -1;
    EXPECT_TRUE(doubleClickRecord(1, [&](xfSqlUpdateDlg& dialog) { opened = dialog.GetRowIndex(); }));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(cell(1, "CITY"), cities.value(0));
}

TEST_F(SqlUpdateDialog, TheUpdateDocumentSendsTheChangedRows)
{
    model->m_extraText = QStringLiteral("650=(QVDEMO/CUSTOMERS:NAME; ORDERS : CITY ;)");
    const std::vector<xfSqlUpdateParm> parms = xfParseSqlUpdateParms(model->m_extraText);
    ASSERT_EQ(parms.size(), 2u);
    EXPECT_EQ(parms[1].m_library, QStringLiteral("*LIBL"));
    EXPECT_EQ(parms[1].m_fileName, QStringLiteral("ORDERS"));
    EXPECT_EQ(parms[1].m_fieldNames, QStringList{QStringLiteral("CITY")});
    xfSqlUpdateGrid updateGrid;
    updateGrid.Setup(model, 0, &parms);
    updateGrid.InitLayout();
    EXPECT_TRUE(updateGrid.BuildUpdateDocument().isEmpty());
    const QString oldName = cell(0, "NAME");
    const QString oldCity = cell(1, "CITY");
    // NAME is row 3, CITY row 5 of the grid (the columns in answer order).
    ASSERT_TRUE(updateGrid.StoreCellValue(3, 3, QStringLiteral("Nuovo nome")));
    updateGrid.SetRowIndex(1);
    ASSERT_TRUE(updateGrid.StoreCellValue(5, 3, QStringLiteral("Ostia")));
    const QByteArray document = updateGrid.BuildUpdateDocument();
    EXPECT_EQ(document.count("<UPDATE>"), 2);
    EXPECT_EQ(document.count("<SQLDOC>"), 1);
    EXPECT_TRUE(document.contains("<FILE NAME=\"ORDERS\" LIB=\"*LIBL\"><SET FIELD=\"CITY\">OSTIA</SET></FILE>"))
        << document.constData();
    EXPECT_TRUE(document.contains("<FILE NAME=\"CUSTOMERS\" LIB=\"QVDEMO\"></FILE>")) << document.constData();
    EXPECT_TRUE(document.contains("<FIELD NAME=\"CITY\">" + oldCity.toUtf8() + "</FIELD>"));
    EXPECT_TRUE(document.contains("<FIELD NAME=\"NAME\">" + oldName.toHtmlEscaped().toUtf8() + "</FIELD>"));
    // The document is well-formed XML.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("update.xml"));
    ASSERT_TRUE(writeFile(path, document));
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
    ASSERT_TRUE(lint.waitForFinished(30000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().constData();
    updateGrid.ClearChangeMarks();
    EXPECT_EQ(model->GetRow(0)->m_status, QLatin1Char(' '));
}

TEST_F(SqlUpdateDialog, SavedChangesReachTheTableAndAFailedUploadKeepsThem)
{
    const std::vector<xfSqlUpdateParm> parms = xfParseSqlUpdateParms(model->m_extraText);
    ASSERT_EQ(parms.size(), 1u);
    xfSqlUpdateGrid updateGrid;
    updateGrid.Setup(model, 0, &parms);
    updateGrid.InitLayout();
    ASSERT_TRUE(updateGrid.StoreCellValue(3, 3, QStringLiteral("Rossi e figli")));
    updateGrid.SetRowIndex(1);
    ASSERT_TRUE(updateGrid.StoreCellValue(5, 3, QStringLiteral("Ostia")));

    // The upload fails: the error box, and the rows keep their marks.
    fault("count=1&status=500&action=*UPLOAD");
    boxes.clear();
    updateGrid.SaveChanges();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, xfLoadResourceString(57413));
    EXPECT_EQ(model->GetRow(0)->m_status, QLatin1Char('C'));
    EXPECT_EQ(model->GetRow(1)->m_status, QLatin1Char('C'));
    EXPECT_EQ(count("EXECSCMD"), 0);

    boxes.clear();
    updateGrid.SaveChanges();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Aggiornamento eseguito con successo."));
    EXPECT_EQ(count("EXECSCMD"), 1);
    EXPECT_EQ(model->GetRow(0)->m_status, QLatin1Char(' '));

    // Run again, the statement shows the new values.
    runStatement(QStringLiteral("SELECT * FROM QVDEMO/CUSTOMERS"));
    ASSERT_TRUE(waitForAnswer(grid));
    EXPECT_EQ(cell(0, "NAME"), QStringLiteral("ROSSI E FIGLI"));
    EXPECT_EQ(cell(1, "CITY"), QStringLiteral("OSTIA"));

    // Nothing changed: nothing is sent.
    boxes.clear();
    updateGrid.SaveChanges();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Nessun record modificato."));
    EXPECT_EQ(count("EXECSCMD"), 1);
}

// The record arrows come from the gateway's resource folder once: grey
// where the records end, green where a click steps.
TEST_F(SqlUpdateDialog, TheArrowsComeFromTheGatewayAndAreGreyWhereTheRecordsEnd)
{
    const auto pixel = [](QLabel* icon, int x, int y) { return icon->pixmap().toImage().pixelColor(x, y); };
    const QColor green(13, 128, 38);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        EXPECT_TRUE(doubleClickRecord(0, [&](xfSqlUpdateDlg& dialog) {
            auto* left = dialog.findChild<QLabel*>(QStringLiteral("ctl7273"));
            auto* right = dialog.findChild<QLabel*>(QStringLiteral("ctl7274"));
            ASSERT_TRUE(left && right);
            ASSERT_TRUE(left->isVisible());
            ASSERT_TRUE(right->isVisible());
            EXPECT_TRUE(dialog.findChild<QPushButton*>(QStringLiteral("ctl7184"))->isVisible());
            EXPECT_TRUE(dialog.findChild<QPushButton*>(QStringLiteral("ctl7276"))->isVisible());
            // On the first record the left arrow is grey, the right one
            // green; around the arrows the ground is transparent.
            const QColor grey = pixel(left, 22, 15);
            EXPECT_EQ(grey.red(), grey.green());
            EXPECT_EQ(grey.green(), grey.blue());
            EXPECT_NE(grey, QColor(Qt::black));
            EXPECT_EQ(pixel(right, 9, 15), green);
            EXPECT_EQ(pixel(right, 0, 0).alpha(), 0);
            EXPECT_FALSE(left->isEnabled());

            // A click on the grey arrow does nothing, on the green one steps.
            QTest::mouseClick(left, Qt::LeftButton);
            EXPECT_EQ(dialog.GetRowIndex(), 0);
            QTest::mouseClick(right, Qt::LeftButton);
            EXPECT_EQ(dialog.GetRowIndex(), 1);
            EXPECT_EQ(pixel(left, 22, 15), green);
            QTest::mouseClick(left, Qt::LeftButton);
            EXPECT_EQ(dialog.GetRowIndex(), 0);
        }));
    }
    // Kept in the resource folder: the second dialog asks nothing more.
    EXPECT_EQ(iconRequests("NAV_LEFT_GREEN.ZDF"), 1);
    EXPECT_EQ(iconRequests("NAV_RIGHT_GREEN.ZDF"), 1);
}

TEST_F(SqlUpdateDialog, WithoutItsArrowASideLosesItsButton)
{
    fault("count=1&status=404&path=/QUOVANE400/RES/NAV_LEFT_GREEN.ZDF");
    EXPECT_TRUE(doubleClickRecord(1, [](xfSqlUpdateDlg& dialog) {
        EXPECT_FALSE(dialog.findChild<QLabel*>(QStringLiteral("ctl7273"))->isVisible());
        EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("ctl7184"))->isVisible());
        EXPECT_TRUE(dialog.findChild<QLabel*>(QStringLiteral("ctl7274"))->isVisible());
        auto* next = dialog.findChild<QPushButton*>(QStringLiteral("ctl7276"));
        EXPECT_TRUE(next->isVisible());
        QTest::mouseClick(next, Qt::LeftButton);
        EXPECT_EQ(dialog.GetRowIndex(), 2);
    }));
}

// Tab steps through the values that may be changed; past the last one the
// grid starts again and the keyboard goes on to the buttons, Shift+Tab the
// other way.
TEST_F(SqlUpdateDialog, TabWrapsOverTheChangeableValuesAndLeavesTheGrid)
{
    EXPECT_TRUE(doubleClickRecord(1, [this](xfSqlUpdateDlg& dialog) {
        dialog.activateWindow();
        QApplication::processEvents();
        xfSqlUpdateGrid* updateGrid = dialog.GetGrid();
        const int name = gridRowOf(dialog, model->GetFormatField(1)->GetColumnTitle());
        const int city = gridRowOf(dialog, model->GetFormatField(2)->GetColumnTitle());
        ASSERT_GT(name, 0);
        ASSERT_GT(city, name);
        const auto current = [&] {
            int row = -1, col = -1;
            updateGrid->GetCurrentCell(row, col);
            return std::pair{row, col};
        };
        const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            QTest::keyClick(focus, key, modifiers);
            QApplication::processEvents();
        };
        updateGrid->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(current(), std::pair(name, 3));
        press(Qt::Key_Tab);
        EXPECT_EQ(current(), std::pair(city, 3));
        EXPECT_TRUE(updateGrid->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == updateGrid);
        press(Qt::Key_Tab);
        EXPECT_EQ(current(), std::pair(name, 3));
        QWidget* after = QApplication::focusWidget();
        ASSERT_NE(after, nullptr);
        EXPECT_FALSE(after == updateGrid || updateGrid->isAncestorOf(after)) << after->objectName().toStdString();
        EXPECT_TRUE(qobject_cast<QPushButton*>(after)) << after->metaObject()->className();

        // Back in the grid, Shift+Tab before the first value wraps to the
        // last and leaves the grid the other way.
        updateGrid->setFocus();
        QApplication::processEvents();
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(current(), std::pair(city, 3));
        QWidget* before = QApplication::focusWidget();
        ASSERT_NE(before, nullptr);
        EXPECT_FALSE(before == updateGrid || updateGrid->isAncestorOf(before));
    }));
}

} // namespace
