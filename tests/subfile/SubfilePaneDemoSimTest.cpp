// The splitter pane of the demo customer list against the gateway
// simulator: the filter pane over the grid, Alt+F, the coupling of the two
// panes, what a typed filter cell stores and the drop-down of a cell.
#include "SubfileGridDemoSupport.h"

#include "common/KeyboardSupport.h"

#include "model/xfFiltersGridField.h"
#include "model/xfSflFilterList.h"
#include "model/xfSubfileRow.h"
#include "subfile/xfFiltersGrid.h"
#include "subfile/xfSplitterControl.h"

#include "DemoCustomers.h"

#include <QClipboard>
#include <QJsonObject>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QTableView>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

using namespace qv::test;

namespace {

class SubfilePaneDemo : public CustomerListGridTest
{
protected:
    void SetUp() override
    {
        CustomerListGridTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        splitter = dynamic_cast<xfSplitterControl*>(grid->GetFormatViewport());
        ASSERT_NE(splitter, nullptr);
        filters = splitter->GetFiltersGrid();
        ASSERT_NE(filters, nullptr);
        ASSERT_EQ(splitter->GetSubfileGrid(), grid);
        host->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { pressKey(host.get(), key, modifiers); }
    void type(const QString& text) { typeKeys(host.get(), text); }
    // Focus in the subfile grid on a record's cell.
    void focusGrid(int row, int col)
    {
        grid->setFocus(Qt::OtherFocusReason);
        grid->SetCurrentCell(row, col, 8);
        QApplication::processEvents();
    }
    bool focusIn(QWidget* widget) const
    {
        QWidget* focus = QApplication::focusWidget();
        return focus && (focus == widget || widget->isAncestorOf(focus));
    }
    int currentRow(GridView* view) const
    {
        int row = -1;
        int col = -1;
        view->GetCurrentCell(row, col);
        return row;
    }
    int currentCol(GridView* view) const
    {
        int row = -1;
        int col = -1;
        view->GetCurrentCell(row, col);
        return col;
    }
    // A saved filter of `rows` rows, each on the city column, in the job.
    void pushSavedFilter(int rows)
    {
        QString displayFile, owner, name;
        ASSERT_TRUE(splitter->FilterKey(displayFile, owner, name));
        auto list = std::make_unique<xfSflFilterList>();
        for (int i = 0; i < rows; ++i) {
            auto row = std::make_unique<xfSflFilterRow>();
            auto field = std::make_unique<xfSflFilterField>();
            field->m_name = QStringLiteral("CITY");
            field->m_condition = QStringLiteral("C%1").arg(i + 1);
            row->m_fields.push_back(std::move(field));
            list->m_rows.push_back(std::move(row));
        }
        job->PushSflFilter(displayFile, owner, name, std::move(list));
    }

    xfSplitterControl* splitter = nullptr;
    xfFiltersGrid* filters = nullptr;
};

TEST_F(SubfilePaneDemo, TheListShowsItsGridUnderTheControlFormatWithTheFilterPaneClosed)
{
    auto* position = host->findChild<QWidget*>(QStringLiteral("QVCUSTCTLPOS"));
    ASSERT_NE(position, nullptr);
    EXPECT_GT(splitter->geometry().top(), position->geometry().bottom());
    EXPECT_EQ(splitter->GetFilterPaneHeight(), 0);
    EXPECT_EQ(columnOf("OPT"), 1);
    EXPECT_TRUE(compareWithGolden(QStringLiteral("subfile_pane_demo_customer_list"),
                                  dumpWidgetTree(host.get()) + dumpGrid(*grid, 4) + dumpGrid(*filters, 4)));
}

TEST_F(SubfilePaneDemo, TheOpenFilterPaneShowsItsRowAboveTheGrid)
{
    splitter->SetFilterPaneHeight(xfSplitterControl::kOpenFilterHeight);
    QApplication::processEvents();
    const int city = columnOf("CITY");
    ASSERT_GT(city, 0);
    filters->SetFilterText(2, city, QStringLiteral("ROMA"));
    const QImage image = splitter->grab().toImage();
    EXPECT_EQ(filters->geometry().top(), 0);
    EXPECT_EQ(filters->height(), xfSplitterControl::kOpenFilterHeight);
    EXPECT_GT(grid->geometry().top(), filters->geometry().bottom());
    // The filter cell: white with dark text; the grid's header face below.
    const QRect cell(filters->viewport()->mapTo(splitter, QPoint(filters->columnViewportPosition(city), 0)),
                     QSize(filters->columnWidth(city), xfFiltersGrid::kRowHeight - 2));
    int white = 0;
    int dark = 0;
    for (int y = cell.top() + 1; y < cell.bottom(); ++y)
        for (int x = cell.left() + 1; x < cell.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel == QColor(Qt::white))
                ++white;
            else if (pixel.lightness() < 100)
                ++dark;
        }
    EXPECT_GT(white, cell.width() * cell.height() / 3);
    EXPECT_GT(dark, 10);
    const QColor face = grid->ColHeaderStyle().GetInterior();
    EXPECT_EQ(image.pixelColor(cell.left() + 3, grid->geometry().top() + 4), face);
    // Between them the bar in button face.
    EXPECT_EQ(image.pixelColor(cell.left() + 3, filters->geometry().bottom() + 1),
              splitter->palette().color(QPalette::Button));
}

TEST_F(SubfilePaneDemo, AltFOpensTheFilterPaneOnItsSecondRowAndClosesItBackToTheSameColumn)
{
    focusGrid(3, 4);
    press(Qt::Key_F, Qt::AltModifier);
    EXPECT_EQ(splitter->GetFilterPaneHeight(), xfSplitterControl::kOpenFilterHeight);
    EXPECT_TRUE(focusIn(filters));
    EXPECT_EQ(currentRow(filters), 2);
    EXPECT_EQ(currentCol(filters), 4);

    filters->GridView::SetCurrentCell(2, 5);
    press(Qt::Key_F, Qt::AltModifier);
    EXPECT_EQ(splitter->GetFilterPaneHeight(), 0);
    EXPECT_TRUE(focusIn(grid));
    EXPECT_EQ(currentCol(grid), 5);
    EXPECT_EQ(currentRow(grid), grid->GetTopRow());
}

// The window's menu bar has a "&File" menu, as the main window does: Alt+F
// in the list is still the list's.
TEST_F(SubfilePaneDemo, AltFIsTheListsUnderAMenuBarWithAFileMenu)
{
    auto* bar = new QMenuBar(host.get());
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("Esci"));
    bar->show();
    focusGrid(3, 4);
    press(Qt::Key_F, Qt::AltModifier);
    EXPECT_FALSE(file->isVisible());
    EXPECT_EQ(splitter->GetFilterPaneHeight(), xfSplitterControl::kOpenFilterHeight);
    EXPECT_TRUE(focusIn(filters));
    delete bar;
}

TEST_F(SubfilePaneDemo, WithASavedFilterAltFGoesToTheRowAfterIt)
{
    pushSavedFilter(3);
    focusGrid(2, 3);
    press(Qt::Key_F, Qt::AltModifier);
    EXPECT_EQ(currentRow(filters), 5);
}

TEST_F(SubfilePaneDemo, ASavedFilterOfFiftyRowsShowsEveryRow)
{
    pushSavedFilter(50);
    QString displayFile, owner, name;
    ASSERT_TRUE(splitter->FilterKey(displayFile, owner, name));
    filters->ApplyFilterList(job->FindSflFilter(displayFile, owner, name));
    const int city = columnOf("CITY");
    // Grid rows 2 to 51 hold the 50 filter rows.
    ASSERT_EQ(filters->GetRowCount(), 52);
    for (int r = 2; r <= 51; ++r) {
        EXPECT_FALSE(filters->IsRowHiddenInGrid(r)) << r;
        EXPECT_EQ(filters->Model().GetCellStyle(r, city).GetValue(), QStringLiteral("C%1").arg(r - 1)) << r;
    }
    // The last one can be emptied again.
    EXPECT_TRUE(filters->SetFilterText(51, city, QString()));
    EXPECT_TRUE(model->m_filterRows.GetAt(49)->FindField(QStringLiteral("CITY"))->GetValueText().isEmpty());
    // Alt+F stops at the last row.
    focusGrid(2, city);
    press(Qt::Key_F, Qt::AltModifier);
    EXPECT_EQ(currentRow(filters), 51);
}

TEST_F(SubfilePaneDemo, AnOpenPaneComesBackAtItsHeightWhenTheListShowsAgain)
{
    focusGrid(2, 3);
    press(Qt::Key_F, Qt::AltModifier);
    ASSERT_EQ(splitter->GetFilterPaneHeight(), xfSplitterControl::kOpenFilterHeight);
    splitter->DoDataExchange(1);
    QString displayFile, owner, name;
    ASSERT_TRUE(splitter->FilterKey(displayFile, owner, name));
    EXPECT_EQ(job->FindSflFiltersHeight(displayFile, owner, name), xfSplitterControl::kOpenFilterHeight);

    // The list again, in a new view of the same job.
    viewport = std::make_unique<xfFormatViewport>();
    job->GetRootFormat()->SetComponentCreated(0);
    std::unique_ptr<QWidget> again;
    showInHost(again, *viewport, job->GetRootFormat());
    auto* shown = again->findChild<xfSplitterControl*>();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetFilterPaneHeight(), xfSplitterControl::kOpenFilterHeight);
    viewport.reset();
}

TEST_F(SubfilePaneDemo, TheFilterPaneFollowsTheGridsWidthsAndScrollingAndTabLeavesIt)
{
    splitter->SetFilterPaneHeight(xfSplitterControl::kOpenFilterHeight);
    QApplication::processEvents();
    const int name = columnOf("NAME");
    ASSERT_GT(name, 0);
    for (int c = 0; c < grid->GetColCount(); ++c)
        EXPECT_EQ(filters->GetColWidth(c), grid->GetColWidth(c)) << c;

    // A width drag on the subfile's header.
    QTableView* band = grid->FrozenTopView();
    const int y = band->rowViewportPosition(1) + band->rowHeight(1) / 2;
    const int right = band->columnViewportPosition(name) + band->columnWidth(name) - 1;
    const int before = grid->GetColWidth(name);
    QWidget* surface = band->viewport();
    QTest::mousePress(surface, Qt::LeftButton, Qt::NoModifier, QPoint(right, y));
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(surface, QPoint(right - 10 * step, y));
    QTest::mouseRelease(surface, Qt::LeftButton, Qt::NoModifier, QPoint(right - 40, y));
    QApplication::processEvents();
    ASSERT_NE(grid->GetColWidth(name), before);
    EXPECT_EQ(filters->GetColWidth(name), grid->GetColWidth(name));

    // The filter pane scrolled sideways takes the grid along.
    splitter->resize(300, splitter->height());
    QApplication::processEvents();
    filters->SetLeftCol(3);
    QApplication::processEvents();
    EXPECT_EQ(filters->GetLeftCol(), 3);
    EXPECT_EQ(grid->GetLeftCol(), 3);

    // Tab: to the grid's top row in the same column.
    filters->setFocus(Qt::OtherFocusReason);
    filters->GridView::SetCurrentCell(2, 4);
    press(Qt::Key_Tab);
    EXPECT_TRUE(focusIn(grid));
    EXPECT_EQ(currentCol(grid), 4);
}

TEST_F(SubfilePaneDemo, TextTypedInTheOptionColumnIsStoredInUpperCaseAndMarksTheRowChanged)
{
    for (const int pivora : {0, 1}) {
        SCOPED_TRACE(pivora);
        m_env->m_pivoraModeOverride = pivora;
        model->ClearFilterRows();
        splitter->SetFilterPaneHeight(xfSplitterControl::kOpenFilterHeight);
        const int option = columnOf("OPT");
        ASSERT_EQ(option, 1);
        filters->setFocus(Qt::OtherFocusReason);
        filters->GridView::SetCurrentCell(2, option);
        QApplication::processEvents();
        type(QStringLiteral("abc"));
        ASSERT_TRUE(filters->IsEditing());
        filters->CommitCurrentEditor();
        xfSubfileRow* row = model->m_filterRows.GetAt(0);
        EXPECT_EQ(row->FindField(QStringLiteral("OPT"))->GetValueText(), QStringLiteral("ABC"));
        EXPECT_EQ(row->m_status, QLatin1Char('C'));
        // A field that keeps lower case (no input field) keeps it.
        const int city = columnOf("CITY");
        filters->SetFilterText(3, city, QStringLiteral("Roma"));
        EXPECT_EQ(model->m_filterRows.GetAt(1)->FindField(QStringLiteral("CITY"))->GetValueText(),
                  QStringLiteral("Roma"));
    }
}

TEST_F(SubfilePaneDemo, PastedTextGoesIntoTheFilterCellsAsTypedTextDoes)
{
    splitter->SetFilterPaneHeight(xfSplitterControl::kOpenFilterHeight);
    QApplication::clipboard()->setText(QStringLiteral("xy"));
    filters->setFocus(Qt::OtherFocusReason);
    filters->GridView::SetCurrentCell(2, columnOf("OPT"));
    press(Qt::Key_V, Qt::ControlModifier);
    xfSubfileRow* row = model->m_filterRows.GetAt(0);
    EXPECT_EQ(row->FindField(QStringLiteral("OPT"))->GetValueText(), QStringLiteral("XY"));
    EXPECT_EQ(row->m_status, QLatin1Char('C'));
}

TEST_F(SubfilePaneDemo, OutsidePivoraModeTheCityDropDownListsTheLoadedCitiesAndADateGetsTheCombo)
{
    m_env->m_pivoraModeOverride = 0;
    splitter->SetFilterPaneHeight(xfSplitterControl::kOpenFilterHeight);
    const int city = columnOf("CITY");
    const int date = columnOf("DATE");
    ASSERT_GT(city, 0);
    ASSERT_GT(date, 0);
    std::set<QString> cities;
    for (int r = 0; r < model->GetRowCount(); ++r)
        if (xfSubfileRow* row = model->GetRow(r))
            if (xfFieldModel* f = row->FindField(QStringLiteral("CITY")); f && !f->GetValue().trimmed().isEmpty())
                cities.insert(f->GetValue().trimmed());
    ASSERT_GT(cities.size(), 1u);
    QStringList expected{QString()};
    for (const QString& c : cities)
        expected << c;

    filters->setFocus(Qt::OtherFocusReason);
    filters->GridView::SetCurrentCell(2, city);
    filters->edit(filters->Model().index(2, city));
    QApplication::processEvents();
    auto* combo = filters->findChild<QComboBox*>(QStringLiteral("filterCombo"));
    ASSERT_NE(combo, nullptr);
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    EXPECT_EQ(items, expected);

    EXPECT_EQ(filters->Model().GetCellStyle(2, date).GetControl(), int(xfFiltersGrid::FilterComboControlId));
    m_env->m_pivoraModeOverride = 1;
    EXPECT_EQ(filters->Model().GetCellStyle(2, date).GetControl(), int(xfFiltersGrid::FilterDateControlId));
    EXPECT_EQ(filters->Model().GetCellStyle(2, city).GetControl(), int(xfFiltersGrid::FilterComboControlId));
}

TEST_F(SubfilePaneDemo, InPivoraModeF8WAndAClickOnADateAskForAConditionThatReplacesTheCellsText)
{
    struct Call
    {
        int col;
        QString text;
        bool advanced;
    };
    std::vector<Call> calls;
    bool answer = true;
    xfSetFilterConditionChooser([&](xfFieldModel* field, xfFiltersGrid&, int col, QString& condition, bool& advanced) {
        EXPECT_NE(field, nullptr);
        calls.push_back({col, condition, advanced});
        condition = QStringLiteral(">= 20260101");
        advanced = true;
        return answer;
    });
    m_env->m_pivoraModeOverride = 1;
    model->ClearFilterRows();
    splitter->SetFilterPaneHeight(xfSplitterControl::kOpenFilterHeight);
    const int date = columnOf("DATE");
    const int city = columnOf("CITY");
    ASSERT_GT(date, 0);
    filters->setFocus(Qt::OtherFocusReason);
    auto cellOf = [&](int col) {
        return dynamic_cast<xfFiltersGridField*>(
            model->m_filterRows.GetAt(0)->FindField(QString::fromLatin1(col == date ? "DATE" : "CITY")));
    };

    // A click on a date cell opens the dialog; OK replaces the text and sets the advanced flag.
    QTest::mouseClick(filters->viewport(), Qt::LeftButton, {}, filters->visualRect(filters->Model().index(2, date)).center());
    QApplication::processEvents();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].col, date);
    EXPECT_EQ(calls[0].text, QString());
    EXPECT_FALSE(calls[0].advanced);
    ASSERT_NE(cellOf(date), nullptr);
    EXPECT_EQ(cellOf(date)->GetValueText(), QStringLiteral(">= 20260101"));
    EXPECT_EQ(cellOf(date)->m_advanced, 1);
    EXPECT_EQ(model->m_filterRows.GetAt(0)->m_status, QLatin1Char('C'));

    // F8 on the same cell hands the dialog the cell's text and flag; a cancel keeps both.
    answer = false;
    press(Qt::Key_F8);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].text, QStringLiteral(">= 20260101"));
    EXPECT_TRUE(calls[1].advanced);
    EXPECT_EQ(cellOf(date)->GetValueText(), QStringLiteral(">= 20260101"));

    // "W" and Alt+W on a combo cell with no editor open ask too; in an open editor "w" is typed.
    filters->GridView::SetCurrentCell(2, city);
    press(Qt::Key_W);
    press(Qt::Key_W, Qt::AltModifier);
    EXPECT_EQ(calls.size(), 4u);
    type(QStringLiteral("a"));
    ASSERT_TRUE(filters->IsEditing());
    press(Qt::Key_W);
    EXPECT_EQ(calls.size(), 4u);
    EXPECT_EQ(filters->GetEditorText(), QStringLiteral("aw"));
    filters->CommitCurrentEditor();

    // Outside Pivora mode the keys and the click ask nothing.
    m_env->m_pivoraModeOverride = 0;
    filters->GridView::SetCurrentCell(2, date);
    press(Qt::Key_F8);
    EXPECT_FALSE(filters->OpenConditionDialog(2, date));
    EXPECT_EQ(calls.size(), 4u);
    xfSetFilterConditionChooser(nullptr);
}

TEST_F(SubfilePaneDemo, TheSavedFilterCommandsAreTakenByTheGrid)
{
    std::vector<int> ids;
    xfSetSavedFilterCommand([&](xfSubfileControl&, int id) { ids.push_back(id); });
    for (const int id : {8000, 8100, 8200, 8300})
        EXPECT_TRUE(grid->OnViewCommand(id)) << id;
    for (const int id : {7999, 8101, 8199, 8301})
        EXPECT_FALSE(grid->OnViewCommand(id)) << id;
    EXPECT_EQ(ids, (std::vector<int>{8000, 8100, 8200, 8300}));
    xfSetSavedFilterCommand(nullptr);
    EXPECT_TRUE(grid->OnViewCommand(8001));
}

} // namespace

namespace {

// The list of 2000 customers filtered by city through the filter pane.
class SubfilePaneCityFilter : public SubfilePaneDemo
{
protected:
    static constexpr int kCustomers = 2000;
    // The rows a page of the list brings.
    static constexpr int kPage = 100;
    SubfilePaneCityFilter()
    {
        m_simArguments = {QStringLiteral("--demo-customers"), QString::number(kCustomers)};
    }

    // Types the condition in the city cell of the first filter row, then
    // Enter; answers the cities of the rows the list holds afterwards.
    QStringList filterByCity(const QString& condition)
    {
        // Pages are asked of the host with the subfile's conditions (the
        // list pages: on its first page it cannot roll back).
        m_env->m_hostTextMode = 1;
        focusGrid(2, columnOf("CITY"));
        press(Qt::Key_F, Qt::AltModifier);
        EXPECT_TRUE(focusIn(filters));
        type(condition);
        EXPECT_TRUE(filters->IsEditing());
        press(Qt::Key_Return);
        QApplication::processEvents();
        // The list shown now: the grid of the same subfile, perhaps anew.
        grid = host->findChild<xfSubfileControlEx*>();
        model = grid ? grid->GetSubfileModelEx() : nullptr;
        QStringList cities;
        if (!model)
            return cities;
        for (int r = 0; r < model->GetRowCount(); ++r)
            if (xfSubfileRow* row = model->GetRow(r))
                if (xfFieldModel* city = row->FindField(QStringLiteral("CITY")))
                    cities << city->GetValue().trimmed();
        return cities;
    }
};

TEST_F(SubfilePaneCityFilter, RomaTypedInTheCityCellReloadsOnlyTheCustomersOfRoma)
{
    m_env->m_pivoraModeOverride = 1;
    const int before = count("READSUBFILE");
    const QStringList cities = filterByCity(QStringLiteral("ROMA"));
    EXPECT_GT(count("READSUBFILE"), before);
    const auto expected = qvsim::demoCustomersOfCities(kCustomers, {QStringLiteral("ROMA")});
    ASSERT_FALSE(expected.isEmpty());
    // The host counts the matching customers; the first page is loaded.
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetPagingValue(xfFormatModel::SflLastRecord), expected.size());
    EXPECT_EQ(cities.size(), qMin(int(expected.size()), kPage));
    EXPECT_EQ(cities.count(QStringLiteral("ROMA")), cities.size()) << cities.join(',').toStdString();
}

TEST_F(SubfilePaneCityFilter, RomaOrMilanoShowsTheCustomersOfBothAndNoOther)
{
    m_env->m_pivoraModeOverride = 0;
    const QStringList cities = filterByCity(QStringLiteral("ROMA OR MILANO"));
    const auto expected =
        qvsim::demoCustomersOfCities(kCustomers, {QStringLiteral("ROMA"), QStringLiteral("MILANO")});
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetPagingValue(xfFormatModel::SflLastRecord), expected.size());
    EXPECT_EQ(cities.size(), qMin(int(expected.size()), kPage));
    EXPECT_GT(cities.count(QStringLiteral("ROMA")), 0);
    EXPECT_GT(cities.count(QStringLiteral("MILANO")), 0);
    EXPECT_EQ(cities.count(QStringLiteral("ROMA")) + cities.count(QStringLiteral("MILANO")), cities.size());
}

} // namespace

namespace {

// In the grid the keyboard shift of the field under the current cell
// decides, as in an entry field: the option column made digits-only ('Y')
// refuses a letter typed at the keyboard and takes a digit.
TEST_F(SubfilePaneDemo, ACellRefusesTheKeysItsFieldsShiftRefuses)
{
    const int option = columnOf("OPT");
    ASSERT_GT(option, 0);
    xfFieldModel* field = model->GetColumnCellField(option - 1);
    ASSERT_NE(field, nullptr);
    field->DefW().m_KeyboardShift = QLatin1Char('Y');
    focusGrid(2, option);
    ASSERT_TRUE(focusIn(grid));
    EXPECT_EQ(splitter->GetCurrentCellKeyboardShift(), QLatin1Char('Y'));
    EXPECT_EQ(xfFormatViewport::FilterKeyByShift(viewport.get(), 'A', false, job.get()), 1);
    EXPECT_EQ(xfFormatViewport::FilterKeyByShift(viewport.get(), '4', false, job.get()), 0);
    type(QStringLiteral("a4"));
    // The option offers its values: the cell is typed into a combo box's
    // edit.
    auto* combo = qobject_cast<QComboBox*>(QApplication::focusWidget());
    ASSERT_NE(combo, nullptr);
    QLineEdit* editor = combo->lineEdit();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("4"));
    // A column of shift 'B' takes the letter.
    field->DefW().m_KeyboardShift = QLatin1Char('B');
    EXPECT_EQ(xfFormatViewport::FilterKeyByShift(viewport.get(), 'A', false, job.get()), 0);
}

// The component under a point of the grid is the grid, not its splitter.
TEST_F(SubfilePaneDemo, TheComponentUnderAPointOfTheListIsItsGrid)
{
    QWidget* surface = viewport->GetWindow();
    ASSERT_NE(surface, nullptr);
    const QPoint inGrid = grid->mapTo(surface, grid->rect().center());
    EXPECT_EQ(viewport->ComponentFromPoint(inGrid), static_cast<xfBaseViewport*>(grid));
    auto* position = host->findChild<QWidget*>(QStringLiteral("QVCUSTCTLPOS"));
    ASSERT_NE(position, nullptr);
    const QPoint onField = position->mapTo(surface, position->rect().center());
    xfBaseViewport* found = viewport->ComponentFromPoint(onField);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetWindow(), position);
}

} // namespace
