// The current cell of the subfile grid: where the focus goes when the grid
// is shown, the keys that move between enterable cells or leave the grid,
// the spoken text of a cell and the frame of the current cell.
#include "SubfileGridTestSupport.h"

#include "common/UiTestForm.h"
#include "controls/xfFieldControlServices.h"
#include "environment/ui/xf400UIEnvironmentControl.h"
#include "environment/xfSessionConfig.h"
#include "model/xfSubfileServices.h"

#include <QImage>
#include <QPainter>
#include <QTimerEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace qv::test;

namespace {

// Installed through xfSetFieldControlServices, which is given a plain pointer. The test that uses
// it must set the services back to null before the local object goes out of scope.
class RecordingSpeech : public xfFieldControlServices
{
public:
    void SpeakFieldContents(const QString& text, xfFieldModel*) override { spoken << text; }
    QStringList spoken;
};

// Record-number positioning on, everything else as before.
class RecordNumberServices : public xfSubfileServices
{
public:
    // Keeps a reference to the services in force before, so those must outlive this object.
    explicit RecordNumberServices(xfSubfileServices& next)
        : m_next(next)
    {
    }
    bool IsRecordNumberPositioning() const override { return true; }
    QString ServerRelease() const override { return QStringLiteral("QUOV4R0500"); }
    // This is the one call passed on to the services in force before. Whatever else is not
    // overridden here gets the behaviour of the xfSubfileServices base, not that of m_next.
    void RowsChanged(xfSubfileModel* subfile) override { m_next.RowsChanged(subfile); }
    xfSubfileServices& m_next;
};

// Records the help requests of the current cell.
class HelpGrid : public xfSubfileControlEx
{
public:
    // Stores the request and does not call the base, so no help is opened while the test runs.
    void OpenFieldHelp(int view, xfFieldModel* field) override { requests.push_back({view, field}); }
    std::vector<std::pair<int, xfFieldModel*>> requests;
};

// Counts the toolbar-command loads the moves schedule.
class ToolbarGrid : public xfSubfileControlEx
{
public:
    void ScheduleToolbarCommandsLoad() override { ++loads; }
    int loads = 0;
};

// A subfile of five records: CODE (output), OPT (input), NAME (output),
// QTY (numeric input, empty).
class SubfileNavigation : public ::testing::Test
{
protected:
    // Builds the fields but no rows and no grid. Each test can then change attributes and control
    // types before addRows() and create(), because the focus cell is chosen while the grid is
    // created.
    void SetUp() override
    {
        code = fx.addField(QStringLiteral("CODE"), 'A', 6, 2);
        opt = fx.addField(QStringLiteral("OPT"), 'A', 1, 10);
        // Control type 1 is what makes a field enterable in these tests; setting it back to 0
        // takes the field out of the cursor's path.
        opt->DefW().m_ControlType = 1;
        name = fx.addField(QStringLiteral("NAME"), 'A', 20, 14);
        qty = fx.addField(QStringLiteral("QTY"), 'N', 5, 36);
        qty->DefW().m_ControlType = 1;
    }
    // Record numbers and texts count from 1 while rowOf() and GetRow() count from 0: rowOf(0) is
    // the record holding "C1" and "N1". OPT and QTY stay empty.
    void addRows(int count)
    {
        for (int i = 1; i <= count; ++i)
            addRow(*fx.subfile, i,
                   {QStringLiteral("C%1").arg(i), QString(), QStringLiteral("N%1").arg(i), QString()});
    }
    // The form needs the viewport and host that fx.create() sets up, so it comes second. Tests
    // that call fx.create() directly have no form and must not read form->next or form->previous.
    xfSubfileControlEx& create()
    {
        xfSubfileControlEx& grid = fx.create();
        form = std::make_unique<UiTestForm>(*fx.viewport, fx.host.get());
        return grid;
    }
    // Goes from field to model column index, then to grid column. The two differ, since grid
    // column 0 is the row header.
    int columnOf(xfFieldModel* field) { return fx.grid->FindColumnOfField(index(field)); }
    int index(xfFieldModel* field)
    {
        for (int f = 0; f < fx.subfile->GetColumnCount(); ++f)
            if (fx.subfile->GetColumnCellField(f) == field)
                return f;
        return -1;
    }
    int rowOf(int record) { return fx.grid->GetFirstRowOfRecord(record); }
    // Both values start at -1, so a grid that reports no current cell cannot be mistaken for one
    // standing on cell (0, 0).
    std::pair<int, int> current()
    {
        int row = -1;
        int col = -1;
        fx.grid->GetCurrentCell(row, col);
        return {row, col};
    }

    // Declaration order matters: members are destroyed in reverse, so the form goes before the
    // fixture whose viewport it was built on, and the switches outlast both.
    GridSwitches switches;
    SubfileGridFixture fx;
    std::unique_ptr<UiTestForm> form;
    xfFieldModel* code = nullptr;
    xfFieldModel* opt = nullptr;
    xfFieldModel* name = nullptr;
    xfFieldModel* qty = nullptr;
};

TEST_F(SubfileNavigation, ProtectedOnlyFieldsPutTheFocusInColumnOneOfTheTopRow)
{
    // The rule has no condition, so OPT is protected on all records. With QTY's control type
    // cleared below, no enterable cell is left and the fallback position is used.
    opt->AddAttribute(subfileAttribute(2041, QStringLiteral("R(PR)")));
    qty->DefW().m_ControlType = 0;
    addRows(5);
    xfSubfileControlEx& grid = create();
    EXPECT_EQ(current(), std::make_pair(grid.GetTopRow(), 1));
    // The model holds the focus cell in grid coordinates too, and must agree with what the grid
    // reports.
    EXPECT_EQ(fx.subfile->m_focusRow, grid.GetTopRow());
    EXPECT_EQ(fx.subfile->m_focusCol, 1);
}

TEST_F(SubfileNavigation, WithoutProtectionTheFirstEnterableCellTakesTheFocus)
{
    addRows(5);
    create();
    EXPECT_EQ(current(), std::make_pair(rowOf(0), columnOf(opt)));
}

TEST_F(SubfileNavigation, PositionCursorOnRecordFiveWinsAndIsFramed)
{
    // The T(40) part ties the rule to indicator 40, which is set below for row index 4 alone.
    // Without that indicator the focus would go to record 1, as in the test before.
    opt->AddAttribute(subfileAttribute(2041, QStringLiteral("T(40);R(PC)")));
    addRows(5);
    fx.subfile->GetRow(4)->m_indicators.SetIndicator(40, true);
    xfSubfileControlEx& grid = create();
    ASSERT_EQ(current(), std::make_pair(rowOf(4), columnOf(opt)));

    // The frame is painted over the cell: the left strip of the current
    // cell changes with the frame switched off, the same spot of record 1
    // does not.
    const QRect cell = grid.visualRect(grid.Model().index(rowOf(4), columnOf(opt)));
    const QRect other = grid.visualRect(grid.Model().index(rowOf(0), columnOf(opt)));
    const QImage framed = grid.viewport()->grab().toImage();
    // Changed after the first grab, so the two images differ by the frame setting and nothing
    // else.
    grid.m_currentCellFrame = QStringLiteral("No Border.");
    grid.viewport()->update();
    const QImage plain = grid.viewport()->grab().toImage();
    const QPoint strip(cell.left() + 1, cell.center().y());
    const QPoint otherStrip(other.left() + 1, other.center().y());
    EXPECT_NE(framed.pixel(strip), plain.pixel(strip));
    EXPECT_EQ(framed.pixel(otherStrip), plain.pixel(otherStrip));
}

TEST_F(SubfileNavigation, ARecordsOwnAttributesDeepInAListWithoutInputColumnsTakeTheFocus)
{
    // No column can be entered or position the cursor; record 250's name
    // came with attributes of its own (green, position cursor), as the
    // streaming decoder leaves them.
    opt->DefW().m_ControlType = 0;
    qty->DefW().m_ControlType = 0;
    addRows(300);
    // This is the row's own NAME cell, not the column's field in `name`, so the attributes set on
    // it belong to record 250 alone.
    xfFieldModel* cell = fx.subfile->GetRow(249)->FindField(QStringLiteral("NAME"));
    ASSERT_NE(cell, nullptr);
    cell->SetDisplayAttributes(QStringLiteral("2008"));
    cell->m_answerAttributes = 1;
    fx.subfile->m_rowCellAttributes = 1;
    create();
    EXPECT_EQ(current(), std::make_pair(rowOf(249), columnOf(name)));
}

TEST_F(SubfileNavigation, TheSubfileRecordNumberIsScrolledIntoView)
{
    // The control format holds the subfile record number 7 (positioning
    // the cursor), the grid shows about four records a page.
    auto* control = new xfFormatModel;
    control->SetName(QStringLiteral("QVCTL01"));
    // The record name ties the control format to this subfile.
    control->m_recordName = fx.subfile->m_Name;
    xfFieldModel* number = subfileField(QStringLiteral("SFLNBR"), 'S', 4, 2, 1);
    number->AddAttribute(subfileAttribute(2152, QStringLiteral("R(CURSOR)")));
    number->SetValue(QStringLiteral("7"), false);
    control->AddField(number);
    fx.root->AddFormat(control);
    addRows(40);
    xfSubfileServices& before = xfGetSubfileServices();
    RecordNumberServices services(before);
    xfSetSubfileServices(&services);
    // Created while the replaced services are in force, because the first focus cell is placed
    // during creation. The height of 150 keeps record 7 off the first page, so the grid has to
    // scroll.
    xfSubfileControlEx& grid = fx.create(600, 150);
    const auto cell = current();
    const QRect rect = grid.visualRect(grid.Model().index(cell.first, cell.second));
    // Put back before the checks, as `services` is a local and must not stay installed after the
    // test. Record number 7 counts from 1, hence rowOf(6) below.
    xfSetSubfileServices(&before);
    EXPECT_EQ(cell, std::make_pair(rowOf(6), columnOf(opt)));
    EXPECT_TRUE(grid.viewport()->rect().contains(rect)) << rect.y() << " in " << grid.viewport()->height();
    EXPECT_GT(grid.GetTopRow(), rowOf(0));
}

TEST_F(SubfileNavigation, TabLeavesTheGridOnceAndNeverMovesBetweenCells)
{
    addRows(5);
    xfSubfileControlEx& grid = create();
    const auto before = current();
    QTest::keyClick(&grid, Qt::Key_Tab);
    EXPECT_EQ(form->next, 1);
    EXPECT_EQ(current(), before);
    // Qt reports Shift+Tab as Key_Backtab. The count of `next` must stay at 1, showing that the
    // key went backwards only.
    QTest::keyClick(&grid, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(form->previous, 1);
    EXPECT_EQ(form->next, 1);
}

TEST_F(SubfileNavigation, FieldExitWalksTheEnterableCellsAndLeavesAfterTheLast)
{
    addRows(3);
    xfSubfileControlEx& grid = create();
    // From OPT of the first record the walk skips NAME, which is output, and stops on QTY; the
    // next step wraps to OPT of the second record without leaving the grid.
    grid.SetCurrentCell(rowOf(0), columnOf(opt));
    grid.MoveToNextInputCell();
    EXPECT_EQ(current(), std::make_pair(rowOf(0), columnOf(qty)));
    grid.MoveToNextInputCell();
    EXPECT_EQ(current(), std::make_pair(rowOf(1), columnOf(opt)));
    EXPECT_EQ(form->next, 0);
    // The last enterable cell of the last record: the parent format's next
    // control, the focus cell placed again.
    grid.SetCurrentCell(rowOf(2), columnOf(qty));
    grid.MoveToNextInputCell();
    EXPECT_EQ(form->next, 1);
    EXPECT_EQ(current(), std::make_pair(rowOf(0), columnOf(opt)));
}

TEST_F(SubfileNavigation, LeftAndRightJumpBetweenEnterableCellsWithTheSwitch)
{
    addRows(3);
    xfSubfileControlEx& grid = create();
    fx.subfile->m_inputCellNavigation = 1;
    grid.SetCurrentCell(rowOf(0), columnOf(opt));
    QTest::keyClick(&grid, Qt::Key_Right);
    EXPECT_EQ(current(), std::make_pair(rowOf(0), columnOf(qty)));
    QTest::keyClick(&grid, Qt::Key_Right);
    EXPECT_EQ(current(), std::make_pair(rowOf(1), columnOf(opt)));
    QTest::keyClick(&grid, Qt::Key_Left);
    EXPECT_EQ(current(), std::make_pair(rowOf(0), columnOf(qty)));
    // Without the switch the arrows move one cell.
    fx.subfile->m_inputCellNavigation = 0;
    // One column left of QTY is reached even though it cannot be entered.
    QTest::keyClick(&grid, Qt::Key_Left);
    EXPECT_EQ(current(), std::make_pair(rowOf(0), columnOf(qty) - 1));
}

TEST_F(SubfileNavigation, ANonDisplayCellIsSpokenAsNullAndAnEmptyNumericAsZero)
{
    // The non-display rule depends on indicator 41, set below for the second record only. The same
    // NAME field is therefore spoken as "NULL" there and as "N1" on the first record.
    name->AddAttribute(subfileAttribute(2041, QStringLiteral("T(41);R(ND)")));
    addRows(3);
    fx.subfile->GetRow(1)->m_indicators.SetIndicator(41, true);
    RecordingSpeech speech;
    xfSetFieldControlServices(&speech);
    xfSubfileControlEx& grid = create();
    // Placing the focus during creation may already have spoken a cell; the list must hold just
    // the three moves that follow.
    speech.spoken.clear();
    grid.SetCurrentCell(rowOf(1), columnOf(name));
    grid.SetCurrentCell(rowOf(0), columnOf(name));
    grid.SetCurrentCell(rowOf(0), columnOf(qty));
    // Uninstalled before the check, since `speech` is a local object.
    xfSetFieldControlServices(nullptr);
    EXPECT_EQ(speech.spoken, QStringList({QStringLiteral("NULL"), QStringLiteral("N1"), QStringLiteral("0")}));
}

TEST_F(SubfileNavigation, TheKeyboardShiftIsTheCurrentFieldsLetter)
{
    name->DefW().m_KeyboardShift = QLatin1Char('X');
    addRows(2);
    xfSubfileControlEx& grid = create();
    grid.SetCurrentCell(rowOf(0), columnOf(name));
    EXPECT_EQ(grid.GetCurrentCellKeyboardShift(), QLatin1Char('X'));
    grid.SetCurrentCell(rowOf(0), columnOf(qty));
    // QTY has no letter of its own, so the answer is the default 'B'.
    EXPECT_EQ(grid.GetCurrentCellKeyboardShift(), QLatin1Char('B'));
    // A numeric field without a letter is blank under the numeric switch.
    xfCurrentSessionConfig().QVENNUM = 1;
    EXPECT_EQ(grid.GetCurrentCellKeyboardShift(), QLatin1Char(' '));
    grid.SetCurrentCell(rowOf(0), columnOf(opt));
    // The numeric switch leaves a character field without a letter at 'B'.
    EXPECT_EQ(grid.GetCurrentCellKeyboardShift(), QLatin1Char('B'));
    // The session configuration is shared, so it is reset to its defaults here for the tests that
    // follow. The last check, on the corner cell that has no field, then runs without the numeric
    // switch.
    xfCurrentSessionConfig() = xfSessionConfig();
    grid.SetCurrentCell(0, 0);
    EXPECT_EQ(grid.GetCurrentCellKeyboardShift(), QLatin1Char('B'));
}

TEST_F(SubfileNavigation, TheFirstPlacementRemembersTheRecordAndStartsTheDelayedActionOnce)
{
    addRows(3);
    xfSubfileControlEx& grid = create();
    // Creation has already placed the focus once; -1 forgets that record so that the call below
    // counts as a first placement.
    fx.subfile->m_rememberedRecord = -1;
    grid.OnInitCurrentCell(rowOf(1), columnOf(qty));
    EXPECT_EQ(current(), std::make_pair(rowOf(1), columnOf(qty)));
    EXPECT_EQ(fx.subfile->m_rememberedRecord, 1);
    EXPECT_EQ(fx.subfile->m_rememberedColumn, columnOf(qty));
    EXPECT_NE(grid.m_delayedActionTimer, 0);
    // The delayed action runs once.
    QTimerEvent tick(grid.m_delayedActionTimer);
    // The timer event is delivered directly and handled before sendEvent returns, so the test need
    // not wait. A timer id of 0 means that none is running.
    QApplication::sendEvent(&grid, &tick);
    EXPECT_EQ(grid.m_delayedActionTimer, 0);
}

TEST_F(SubfileNavigation, TheFrameOfTheCurrentCellFollowsItsKind)
{
    // Expected colours of the three leftmost pixels at mid height. A thin frame darkens x = 0
    // only, a thick one x = 0 and x = 1, and the empty kind inverts two pixels, which turns white
    // into black.
    struct Case
    {
        const char* kind;
        QRgb outer;  // x = 0
        QRgb second; // x = 1
        QRgb third;  // x = 2
    };
    const QRgb black = qRgb(0, 0, 0);
    const QRgb white = qRgb(255, 255, 255);
    const Case cases[] = {
        {"Thin Border.", black, white, white},
        {"Thick Border.", black, black, white},
        {"No Border.", white, white, white},
        {"", black, black, white}, // inverted over white
    };
    addRows(1);
    xfSubfileControlEx& grid = create();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        QImage image(20, 10, QImage::Format_RGB32);
        image.fill(white);
        grid.m_currentCellFrame = QLatin1String(c.kind);
        {
            // The inner scope ends the painter before the pixels are read.
            QPainter painter(&image);
            grid.DrawCurrentCellFrame(painter, image.rect());
        }
        EXPECT_EQ(image.pixel(0, 5), c.outer);
        EXPECT_EQ(image.pixel(1, 5), c.second);
        EXPECT_EQ(image.pixel(2, 5), c.third);
        // The right edge (x = 19) and the bottom edge (y = 9) must match the left one, so the
        // frame is closed inside the 20 by 10 image.
        EXPECT_EQ(image.pixel(19, 5), c.outer);
        EXPECT_EQ(image.pixel(10, 9), c.outer);
    }
}

TEST_F(SubfileNavigation, HelpIsForTheFieldOfTheStoredCurrentCell)
{
    addRows(2);
    HelpGrid& grid = fx.create<HelpGrid>();
    grid.SetCurrentCell(rowOf(1), columnOf(name));
    grid.ShowHelp(1);
    grid.ShowHelp(0);
    // Fatal on a wrong count, because the lines below index into the list.
    ASSERT_EQ(grid.requests.size(), 2u);
    EXPECT_EQ(grid.requests[0], std::make_pair(1, name));
    EXPECT_EQ(grid.requests[1], std::make_pair(0, name));
    // A header cell has no field: no help.
    grid.SetCurrentCell(0, columnOf(name));
    grid.ShowHelp(1);
    EXPECT_EQ(grid.requests.size(), 2u);
}

TEST_F(SubfileNavigation, AMoveKeepsTheCellKeyAndSchedulesTheCommandsOfAFieldThatHasThem)
{
    // A marker in the first slot makes NAME a field that has commands; OPT keeps none and serves
    // as the contrast.
    name->m_commandMarkers[0] = 1;
    addRows(3);
    ToolbarGrid& grid = fx.create<ToolbarGrid>();
    auto* root = dynamic_cast<xfFormatModel*>(fx.subfile->GetRootModel());
    // The cell key is kept on the root format when there is one, otherwise on the subfile itself.
    xfFormatModel& keeper = root ? *root : *fx.subfile;
    xf400UIEnvironmentControl* ui = xfGetUIEnvironment();
    // The UI environment is shared and creating the grid already moved the cell, so both flags are
    // cleared and the load count is taken just before the move under test.
    ui->m_reentryFlag = 0;
    ui->m_currentFieldFlag = 0;
    const int before = grid.loads;
    grid.SetCurrentCell(rowOf(2), columnOf(name));
    // The key is the subfile name, the field name and the record index from 0: the third record's
    // NAME ends in "NAME2".
    EXPECT_EQ(keeper.m_currentFieldKey, fx.subfile->m_Name + QStringLiteral("NAME2"));
    EXPECT_EQ(grid.loads, before + 1);
    EXPECT_EQ(ui->m_reentryFlag.load(), 1);
    EXPECT_EQ(ui->m_currentFieldFlag, 1);
    // A field without commands refreshes the bar instead.
    ui->m_reentryFlag = 0;
    grid.SetCurrentCell(rowOf(1), columnOf(opt));
    EXPECT_EQ(keeper.m_currentFieldKey, fx.subfile->m_Name + QStringLiteral("OPT1"));
    EXPECT_EQ(grid.loads, before + 1);
    EXPECT_EQ(ui->m_reentryFlag.load(), 0);
}

TEST_F(SubfileNavigation, ACellBeyondTheGridIsKeptAsRequestedAndChangesNothing)
{
    addRows(2);
    xfSubfileControlEx& grid = create();
    const auto before = current();
    // The call returns 1 although the row does not exist. GetCurrentCell still gives the old cell,
    // while m_currentRow holds the requested row, so the two can differ.
    EXPECT_EQ(grid.SetCurrentCell(grid.GetRowCount() + 3, 1, 0), 1);
    EXPECT_EQ(current(), before);
    EXPECT_EQ(grid.m_currentRow, grid.GetRowCount() + 3);
}

} // namespace
