// The grid's own marks on the demo's customer list, read from the pixels
// the grid paints: the filter funnel in its corner, the corner marks of the
// columns that have commands, the dash under input cells, the current
// cell's frame; where a drag of selected records may start; the cell tip's
// closing.
#include "SubfileGridDemoSupport.h"

#include "model/xfSflFilterList.h"

#include <QImage>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace qv::test;

namespace {

class SubfileGridMarksSim : public CustomerListGridTest
{
protected:
    void SetUp() override
    {
        CustomerListGridTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The grid's own mark of the current cell stays out of the cells
        // read here unless a case asks for it.
        m_env->m_focusFrame = 0;
    }

    // The grid rows of the records on the page.
    std::vector<int> recordRows() const
    {
        std::vector<int> rows;
        for (int r = 0; r < grid->GetRowCount(); ++r)
            if (grid->GetRecordIndex(r, 1) >= 0 && grid->GetRecordIndex(r, 1) < model->GetRowCount())
                rows.push_back(r);
        return rows;
    }
    QRect cellRect(int row, int col) const { return grid->visualRect(grid->Model().index(row, col)); }
    // The main view's pixels as the grid paints them now.
    QImage shot() const
    {
        grid->viewport()->update();
        return grid->viewport()->grab().toImage();
    }
    // The pixels of the frozen corner (the top-left header cell).
    QImage cornerShot(QRect& rect) const
    {
        QTableView* corner = grid->FrozenCornerView();
        rect = corner->visualRect(grid->Model().index(0, 0));
        corner->viewport()->update();
        return corner->viewport()->grab().toImage();
    }
};

bool isColour(const QImage& image, int x, int y, const QColor& colour)
{
    return image.pixelColor(x, y).rgb() == colour.rgb();
}

// Whether some pixel of `area` has the colour.
bool hasColour(const QImage& image, const QRect& area, const QColor& colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (isColour(image, x, y, colour))
                return true;
    return false;
}

// The corners of a cell where its marks go.
QRect topRight(const QRect& cell)
{
    return QRect(cell.right() - 5, cell.top(), 6, 3);
}
QRect bottomLeft(const QRect& cell)
{
    return QRect(cell.left(), cell.bottom() - 6, 3, 7);
}

// Pixels of `rect` close to the funnel's blue.
int funnelPixels(const QImage& image, const QRect& rect)
{
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom() && y < image.height(); ++y)
        for (int x = rect.left(); x <= rect.right() && x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - 30) < 12 && qAbs(c.green() - 60) < 12 && qAbs(c.blue() - 200) < 12)
                ++n;
        }
    return n;
}

TEST_F(SubfileGridMarksSim, PivoraModeShowsTheFunnelWhileAFieldIsFiltered)
{
    m_env->m_pivoraModeOverride = 1;
    QRect corner;
    EXPECT_EQ(funnelPixels(cornerShot(corner), corner), 0);
    // One filtered field, through the model's own filter calls.
    auto field = std::make_unique<xfSflFilterField>();
    field->m_name = QStringLiteral("CITY");
    field->m_condition = QStringLiteral("ROMA");
    auto row = std::make_unique<xfSflFilterRow>();
    row->m_fields.push_back(std::move(field));
    xfSflFilterList list;
    list.m_rows.push_back(std::move(row));
    model->ApplyFilterSettings(&list);
    ASSERT_EQ(model->m_filteredFieldNames.size(), 1);
    const QImage filtered = cornerShot(corner);
    EXPECT_GT(funnelPixels(filtered, corner), 20);
    if (qEnvironmentVariableIsSet("QV_SHOT"))
        grid->grab().save(qEnvironmentVariable("QV_SHOT"));
    // Outside Pivora mode the same filter shows no funnel.
    m_env->m_pivoraModeOverride = 0;
    EXPECT_EQ(funnelPixels(cornerShot(corner), corner), 0);
    m_env->m_pivoraModeOverride = 1;
    // The filter reset.
    model->ClearSflFilter();
    EXPECT_TRUE(model->m_filteredFieldNames.isEmpty());
    EXPECT_EQ(funnelPixels(cornerShot(corner), corner), 0);
}

// The code has a document-link command (and one of further information):
// every record's code cell shows the red mark at its top right and the
// blue one at its bottom left; the name, which has none, shows neither.
TEST_F(SubfileGridMarksSim, AColumnWithALinkCommandIsMarkedInEveryRecord)
{
    loadHostCommands(QString(), nullptr);
    grid = openCustomerList();
    ASSERT_NE(grid, nullptr);
    model = grid->GetSubfileModelEx();
    const int code = columnOf("CODE");
    const int name = columnOf("NAME");
    ASSERT_GT(code, 0);
    ASSERT_GT(name, 0);
    ASSERT_GT(model->GetCellField(0, code - 1)->m_commandMarkers[1], 0);
    const QImage image = shot();
    if (qEnvironmentVariableIsSet("QV_SHOT"))
        image.save(qEnvironmentVariable("QV_SHOT"));
    const QColor red(255, 0, 0);
    const QColor blue(0, 0, 255);
    const std::vector<int> rows = recordRows();
    ASSERT_GE(rows.size(), 5u);
    for (int row : rows) {
        SCOPED_TRACE(row);
        const QRect c = cellRect(row, code);
        EXPECT_TRUE(hasColour(image, topRight(c), red));
        EXPECT_TRUE(hasColour(image, bottomLeft(c), blue));
        // Nothing of the marks spills into the next cell.
        const QRect n = cellRect(row, name);
        EXPECT_FALSE(hasColour(image, n, red));
        EXPECT_FALSE(hasColour(image, bottomLeft(n), blue));
    }
}

// With input marking on, the option cells show a dash under them, except
// in a record whose option is protected.
TEST_F(SubfileGridMarksSim, AProtectedInputCellShowsNoDash)
{
    const int opt = columnOf("OPT");
    ASSERT_GT(opt, 0);
    const std::vector<int> rows = recordRows();
    ASSERT_GE(rows.size(), 3u);
    // The host answered PR for the second record's option.
    const int protectedRow = rows[1];
    xfFieldModel* cell = model->GetCellField(grid->GetRecordIndex(protectedRow, opt), opt - 1);
    ASSERT_NE(cell, nullptr);
    cell->m_answerAttributes = 1;
    cell->SetDisplayFlag(xfBaseModel::DspPR, true);
    const QImage plain = shot();
    m_env->m_inputFieldMarkLetter = QStringLiteral("Y");
    const QImage letterOnly = shot();
    m_env->m_inputFieldMarking = 1;
    const QImage marked = shot();
    const auto dashPixel = [&](const QImage& image, int row) {
        const QRect r = cellRect(row, opt);
        return image.pixelColor(r.left() + 2, r.bottom() - 1).rgb();
    };
    for (int row : rows) {
        SCOPED_TRACE(row);
        EXPECT_EQ(dashPixel(letterOnly, row), dashPixel(plain, row));
        if (row == protectedRow)
            EXPECT_EQ(dashPixel(marked, row), dashPixel(plain, row));
        else
            EXPECT_NE(dashPixel(marked, row), dashPixel(plain, row));
    }
    // A column the user cannot type into has no dash.
    const int name = columnOf("NAME");
    const QRect r = cellRect(rows[0], name);
    EXPECT_EQ(marked.pixelColor(r.left() + 2, r.bottom() - 1), plain.pixelColor(r.left() + 2, r.bottom() - 1));
}

// The current cell's frame is drawn over its cell once the cell is drawn,
// only while the focus-frame switch is on.
TEST_F(SubfileGridMarksSim, TheCurrentCellIsFramedWhileTheSwitchIsOn)
{
    const int name = columnOf("NAME");
    const int row = recordRows().at(2);
    grid->SetCurrentCell(row, name);
    grid->m_currentCellFrame = QStringLiteral("Thick Border.");
    const QRect r = cellRect(row, name);
    const QImage off = shot();
    EXPECT_FALSE(isColour(off, r.left() + 1, r.center().y(), Qt::black));
    m_env->m_focusFrame = 1;
    const QImage on = shot();
    for (const QPoint& p : {QPoint(r.left() + 1, r.center().y()), QPoint(r.right() - 1, r.center().y()),
                            QPoint(r.center().x(), r.top() + 1), QPoint(r.center().x(), r.bottom() - 1)})
        EXPECT_TRUE(isColour(on, p.x(), p.y(), Qt::black)) << p.x() << "," << p.y();
    // Another record's cell is not framed.
    const QRect other = cellRect(recordRows().at(3), name);
    EXPECT_FALSE(isColour(on, other.left() + 1, other.center().y(), Qt::black));
}

// A press within 4 pixels of a selected record's edge may start a drag;
// inside the record, or on a record that is not selected, it may not.
TEST_F(SubfileGridMarksSim, APressNearASelectedRecordsEdgeMayStartADrag)
{
    const int name = columnOf("NAME");
    const int city = columnOf("CITY");
    const std::vector<int> rows = recordRows();
    const int selected = rows.at(2);
    grid->clearSelection();
    grid->selectionModel()->select(grid->Model().index(selected, 1),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QRect n = cellRect(selected, name);
    struct Case
    {
        const char* name;
        QPoint point;
        int expected;
    };
    const Case cases[] = {
        {"top edge", QPoint(n.center().x(), n.top() + 2), 5},
        {"bottom edge", QPoint(n.center().x(), n.bottom() - 3), 5},
        {"middle of the record", QPoint(n.center().x(), n.center().y()), 0},
        {"next record", QPoint(n.center().x(), cellRect(rows.at(4), name).center().y()), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int row = -1;
        int col = -1;
        ASSERT_TRUE(grid->cellAtGlobal(grid->viewport()->mapToGlobal(c.point), row, col));
        EXPECT_EQ(grid->HitTestSelectionEdge(c.point, row, col, cellRect(row, col)), c.expected);
    }
    // Through a real press: the answer is kept for the drag.
    const QPoint edge(cellRect(selected, city).center().x(), n.top() + 1);
    QTest::mousePress(grid->viewport(), Qt::LeftButton, Qt::NoModifier, edge);
    EXPECT_EQ(grid->m_dragMayStart, 5);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, Qt::NoModifier, edge);
    // A field's header cell answers that a drag may start (the headings'
    // own drag).
    EXPECT_EQ(grid->HitTestSelectionEdge(QPoint(0, 0), 1, name, QRect()), 5);
}

// A check-box cell never starts a drag, also on the edge of its selected
// record, nor do the other cells whose click is their own (value lists,
// extended combos).
TEST_F(SubfileGridMarksSim, NoDragStartsOnACheckBoxCell)
{
    const int opt = columnOf("OPT");
    const int name = columnOf("NAME");
    const int selected = recordRows().at(1);
    grid->selectionModel()->select(grid->Model().index(selected, 1),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    xfFieldModel* column = model->GetColumnCellField(opt - 1);
    const QRect o = cellRect(selected, opt);
    const QRect n = cellRect(selected, name);
    const QPoint onOption(o.center().x(), o.top() + 1);
    const QPoint onName(n.center().x(), n.top() + 1);
    // The option offers its values (kind 37): its click is its own.
    EXPECT_EQ(column->GetControlType(), 37);
    EXPECT_EQ(grid->HitTestSelectionEdge(onOption, selected, opt, o), 0);
    EXPECT_EQ(grid->HitTestSelectionEdge(onName, selected, name, n), 5);
    const struct
    {
        int kind;
        int expected;
    } kinds[] = {{1, 5}, {5, 0}, {53, 0}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        column->DefW().m_ControlType = k.kind;
        EXPECT_EQ(grid->HitTestSelectionEdge(onOption, selected, opt, o), k.expected);
    }
    column->DefW().m_ControlType = 37;
    // The user's setting that turns drags off.
    model->SetUserSettingOn(false);
    EXPECT_EQ(grid->HitTestSelectionEdge(onName, selected, name, n), 0);
    model->SetUserSettingOn(true);
}

// An open cell tip closes when the grid's window is deactivated and before
// a system key acts.
TEST_F(SubfileGridMarksSim, TheCellTipClosesOnASystemKey)
{
    const QPoint at = grid->viewport()->mapToGlobal(QPoint(20, 20));
    for (int step = 0; step < 2; ++step) {
        SCOPED_TRACE(step);
        QToolTip::showText(at, QStringLiteral("Cliente in regola"), grid->viewport());
        ASSERT_TRUE(QToolTip::isVisible());
        if (step == 0) {
            QEvent deactivate(QEvent::WindowDeactivate);
            QApplication::sendEvent(grid, &deactivate);
        } else {
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_Alt, Qt::AltModifier);
        }
        // The tip window fades out at once; on its own it would stay for
        // seconds.
        for (int i = 0; i < 20 && QToolTip::isVisible(); ++i)
            QTest::qWait(50);
        EXPECT_FALSE(QToolTip::isVisible());
    }
}

} // namespace

namespace {

// With the flat arrangement the list's records cover no cells: no repeated
// ranges, and no data cell lies in a covered range.
TEST_F(SubfileGridMarksSim, TheFlatArrangementCoversNoDataCells)
{
    ASSERT_NE(grid->m_flatArrangement, 0);
    EXPECT_EQ(grid->GetPatternSpans().period, 0);
    for (int row : recordRows())
        for (int col = 0; col < grid->GetColCount(); ++col) {
            GridRange range;
            EXPECT_FALSE(grid->GetCoveredCells(row, col, range)) << row << "," << col;
            EXPECT_FALSE(grid->GetPatternSpan(row, col, range)) << row << "," << col;
        }
}

} // namespace

namespace {

// Pixels of `rect` with the colour (give or take a little).
int pixelsNear(const QImage& image, const QRect& rect, const QColor& colour)
{
    int n = 0;
    for (int y = qMax(0, rect.top()); y <= rect.bottom() && y < image.height(); ++y)
        for (int x = qMax(0, rect.left()); x <= rect.right() && x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) < 8 && qAbs(c.green() - colour.green()) < 8
                && qAbs(c.blue() - colour.blue()) < 8)
                ++n;
        }
    return n;
}

// After an attachments check the corner shows the paper clip (the
// gateway's "PAPERCLIP.ZDF"); a check that kept no commands shows the
// export icon instead, only where the list may be exported; before any
// check, and after a new layout, neither.
TEST_F(SubfileGridMarksSim, TheCornerShowsTheAttachmentsChecksMark)
{
    const QColor clip(90, 90, 100);
    const QColor sheet(33, 115, 70);
    struct Case
    {
        const char* name;
        int marks;
        bool commands;
        int excel;
        bool clipShown;
        bool sheetShown;
    };
    const Case cases[] = {
        {"no check", 0, false, 1, false, false},
        {"check with its commands", 1, true, 1, true, false},
        {"check without commands, export on", 1, false, 1, false, true},
        {"check without commands, export off", 1, false, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid->m_attachmentMarks = c.marks;
        grid->m_attachmentMarksMap.clear();
        if (c.commands)
            grid->m_attachmentMarksMap.insert(QStringLiteral("ALLEGATI"), QStringLiteral("CODE"));
        m_env->m_excelExport = c.excel;
        QRect corner;
        // The gateway's icon arrives on the first request; paint again.
        QImage image = cornerShot(corner);
        for (int i = 0; i < 20 && c.clipShown && pixelsNear(image, corner, clip) < 20; ++i) {
            QTest::qWait(50);
            image = cornerShot(corner);
        }
        EXPECT_EQ(pixelsNear(image, corner, clip) >= 20, c.clipShown);
        EXPECT_EQ(pixelsNear(image, corner, sheet) >= 20, c.sheetShown);
    }
    // A new layout forgets the check.
    grid->ResetLayoutState();
    EXPECT_EQ(grid->m_attachmentMarks, 0);
    EXPECT_TRUE(grid->m_attachmentMarksMap.isEmpty());
    m_env->m_excelExport = 0;
}

// A format that asks for filler rows: the row after the last record shows
// the icon of rows that may be added at its second column's corner, and
// the filler block, once the rows are there, its own icon 2 pixels in.
TEST_F(SubfileGridMarksSim, TheRowAfterTheRecordsShowsTheFillersIcon)
{
    const QColor mayAdd(67, 128, 241);
    const QColor added(150, 150, 150);
    const auto closingShot = [&](QRect& cell) {
        const int closing = grid->GetRowCount() - (model->m_fillerFlag ? xfSubfileControl::kFillerRows - 1 : 1);
        grid->scrollTo(grid->Model().index(closing, 1));
        cell = QRect(grid->columnViewportPosition(1), grid->rowViewportPosition(closing), 20, 14);
        return shot();
    };
    QRect cell;
    QImage image = closingShot(cell);
    EXPECT_EQ(pixelsNear(image, cell, mayAdd), 0);
    model->m_fillerOption = 1;
    image = closingShot(cell);
    EXPECT_GT(pixelsNear(image, cell, mayAdd), 5);
    EXPECT_EQ(pixelsNear(image, cell, added), 0);
    if (qEnvironmentVariableIsSet("QV_SHOT"))
        grid->grab().save(qEnvironmentVariable("QV_SHOT") + QStringLiteral(".filler.png"));
    // The rows added: the block under the records.
    model->m_fillerFlag = 1;
    grid->RecalcLayout();
    image = closingShot(cell);
    EXPECT_GT(pixelsNear(image, cell.adjusted(2, 1, 0, 0), added), 20);
    EXPECT_EQ(pixelsNear(image, cell, mayAdd), 0);
    model->m_fillerFlag = 0;
    model->m_fillerOption = 0;
}

} // namespace
