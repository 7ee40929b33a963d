// The edit and mask editors of subfile cells, typed with QTest keys and
// clicks offscreen: the case rule, right adjustment, column-separator and
// date masks, a refused range, the keys that stay with the grid, and the
// popup calculator of numeric cells.
#include "SubfileGridTestSupport.h"

#include "controls/xfCalcolatrice.h"
#include "controls/xfFieldControlServices.h"
#include "foundation/xfMessageBoxHook.h"
#include "host/ui/xfMessageBox.h"
#include "model/xfSubfileRow.h"
#include "subfile/grid/CellControl.h"
#include "subfile/grid/GridDelegate.h"
#include "subfile/grid/GridModel.h"
#include "subfile/grid/xfSubfileEditControl.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QTest>

#include <gtest/gtest.h>

using namespace qv::test;

namespace {

class SpokenCharacters : public xfFieldControlServices
{
public:
    void SpeakCharacter(QChar c, xfFieldModel*) override { spoken += c; }
    QString spoken;
};

class SubfileCellEditors : public ::testing::Test
{
protected:
    void SetUp() override
    {
        xfSetMessageBoxAnswerer([this](const QString& text, int kind) {
            boxes.push_back(text);
            return xfHeadlessMessageBoxAnswer(kind);
        });
        xfSetFieldControlServices(&speech);
    }
    void TearDown() override
    {
        xfSetFieldControlServices(nullptr);
        xfSetMessageBoxAnswerer([](const QString&, int kind) { return xfHeadlessMessageBoxAnswer(kind); });
        xfGetEnvironment()->m_columnSeparatorEntry = 0;
        xfGetEnvironment()->m_uiSwitches[0] = 0;
    }

    xfFieldModel* input(const QString& name, char type, int length, int x, quint32 checks = 0)
    {
        xfFieldModel* f = fx.addField(name, type, length, x);
        f->DefW().m_ControlType = 1;
        f->m_checkFlags |= checks;
        return f;
    }
    xfSubfileControlEx& show()
    {
        xfSubfileControlEx& grid = fx.create();
        fx.host->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(fx.host.get()));
        grid.setFocus();
        return grid;
    }
    static QLineEdit* editor(xfSubfileControlEx& grid)
    {
        return qobject_cast<QLineEdit*>(grid.Delegate().GetOpenEditor());
    }
    static std::pair<int, int> current(xfSubfileControlEx& grid)
    {
        int row = -1;
        int col = -1;
        grid.GetCurrentCell(row, col);
        return {row, col};
    }
    // The text of record 0's field `f` in the model.
    QString stored(int f, int record = 0) { return fx.subfile->GetCellField(record, f)->GetValue(); }

    std::vector<QString> boxes;
    SpokenCharacters speech;
    GridSwitches switches;
    SubfileGridFixture fx;
};

TEST(GridInputMask, KitMasksBecomeLineEditMasks)
{
    const struct
    {
        const char* kit;
        const char* qt;
    } cases[] = {
        {"##/##/##", "00/00/00; "},
        {"#####;_", "00000;_"},
        {"&&&;.", "xxx;."},
        {"##<##>##!##", "00\\<00\\>00\\!00; "},
        {"[##]{#}\\#", "\\[00\\]\\{0\\}\\\\0; "},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GridInputMask(QLatin1String(c.kit)), QLatin1String(c.qt)) << c.kit;

    QString shown;
    EXPECT_TRUE(GridMaskedText(QStringLiteral("##.##.##"), QStringLiteral("311299"), shown));
    EXPECT_EQ(shown, QStringLiteral("31.12.99"));
    EXPECT_TRUE(GridMaskedText(QStringLiteral("##.##.##"), QStringLiteral("31.12.99"), shown));
    EXPECT_EQ(shown, QStringLiteral("31.12.99"));
    EXPECT_TRUE(GridMaskedText(QStringLiteral("#####;_"), QStringLiteral("12"), shown));
    EXPECT_EQ(shown, QStringLiteral("12___"));
    EXPECT_FALSE(GridMaskedText(QStringLiteral("##"), QStringLiteral("123"), shown));
}

TEST_F(SubfileCellEditors, ALetterOnAnInactiveCellStartsEditingUpperCasedUnlessTheFieldAllowsLowerCase)
{
    const struct
    {
        quint32 checks;
        Qt::Key key;
        const char* typed;
        const char* expected;
    } cases[] = {
        {0, Qt::Key_A, "a", "A"},
        {xfFieldModel::CheckLC, Qt::Key_A, "a", "a"},
        {0, Qt::Key_Space, " ", " "},
        {0, Qt::Key_5, "5", "5"},
    };
    input(QStringLiteral("NOTE"), 'A', 10, 2);
    addRow(*fx.subfile, 1, {QStringLiteral("OLD")});
    xfSubfileControlEx& grid = show();
    xfFieldModel* column = fx.subfile->GetColumnCellField(0);
    for (const auto& c : cases) {
        column->m_checkFlags = c.checks;
        grid.SetCurrentCell(2, 1);
        ASSERT_FALSE(grid.IsEditing());
        speech.spoken.clear();
        QTest::keyClick(&grid, c.key, Qt::NoModifier);
        ASSERT_NE(editor(grid), nullptr) << c.typed;
        // The character replaces the old value and is echoed as typed in.
        EXPECT_EQ(editor(grid)->text(), QLatin1String(c.expected)) << c.typed;
        EXPECT_EQ(speech.spoken, QLatin1String(c.expected)) << c.typed;
        QTest::keyClick(editor(grid), Qt::Key_Escape);
        EXPECT_FALSE(grid.IsEditing());
    }
    // Typed on into the open editor the rule holds too.
    column->m_checkFlags = 0;
    QTest::keyClick(&grid, Qt::Key_B, Qt::NoModifier);
    QTest::keyClicks(editor(grid), QStringLiteral("cd"));
    EXPECT_EQ(editor(grid)->text(), QStringLiteral("BCD"));
    grid.CommitCurrentEditor();
    EXPECT_EQ(stored(0), QStringLiteral("BCD"));
}

TEST_F(SubfileCellEditors, ANonDisplayCellIsNeverSpoken)
{
    xfFieldModel* pin = input(QStringLiteral("PIN"), 'A', 4, 2);
    pin->AddAttribute(subfileAttribute(2041, QStringLiteral("R(ND)")));
    addRow(*fx.subfile, 1, {QString()});
    xfSubfileControlEx& grid = show();
    grid.SetCurrentCell(2, 1);
    QTest::keyClick(&grid, Qt::Key_A, Qt::NoModifier);
    ASSERT_NE(editor(grid), nullptr);
    QTest::keyClicks(editor(grid), QStringLiteral("bc"));
    EXPECT_TRUE(speech.spoken.isEmpty()) << speech.spoken.toStdString();
}

TEST_F(SubfileCellEditors, LeavingARightAdjustedCellFillsItUnlessRZAttributeKeepsACharacterField)
{
    // With column separator entry the numeric cell takes one digit per
    // place, shows its prompts, and is right-adjusted once they are cut.
    const struct
    {
        char type;
        quint32 checks;
        int rzAttribute;
        bool separators;
        const char* expected;
    } cases[] = {
        {'N', xfFieldModel::CheckRZ, 0, false, "00012"},
        {'N', xfFieldModel::CheckRZ, 1, false, "00012"},
        {'A', xfFieldModel::CheckRZ, 0, false, "00012"},
        {'A', xfFieldModel::CheckRZ, 1, false, "12"},
        {'N', xfFieldModel::CheckRZ, 0, true, "00012"},
        {'N', xfFieldModel::CheckRB, 0, true, "00012"},
        {'N', 0, 0, true, "12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " checks " << c.checks << " RZAttribute " << c.rzAttribute
                                        << " separators " << c.separators);
        SubfileGridFixture local;
        xfFieldModel* f = local.addField(QStringLiteral("QTY"), c.type, 5, 2);
        f->DefW().m_ControlType = 1;
        f->m_checkFlags = c.checks;
        if (c.separators)
            f->AddAttribute(subfileAttribute(2041, QStringLiteral("R(CS)")));
        local.addField(QStringLiteral("NEXT"), 'A', 5, 10)->DefW().m_ControlType = 1;
        addRow(*local.subfile, 1, {QString(), QString()});
        xfGetEnvironment()->m_uiSwitches[0] = c.rzAttribute;
        xfGetEnvironment()->m_columnSeparatorEntry = c.separators ? 1 : 0;
        xfSubfileControlEx& grid = local.create();
        local.host->activateWindow();
        grid.setFocus();
        grid.SetCurrentCell(2, 1);
        if (c.separators) {
            grid.edit(grid.Model().index(2, 1));
            ASSERT_NE(editor(grid), nullptr);
            EXPECT_EQ(editor(grid)->displayText(), QStringLiteral("_____"));
            editor(grid)->setCursorPosition(0);
            QTest::keyClicks(editor(grid), QStringLiteral("12"));
            EXPECT_EQ(editor(grid)->displayText(), QStringLiteral("12___"));
        } else {
            QTest::keyClick(&grid, Qt::Key_1, Qt::NoModifier);
            QTest::keyClick(editor(grid), Qt::Key_2);
        }
        // Left by moving the current cell.
        grid.SetCurrentCell(2, 2);
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(local.subfile->GetCellField(0, 0)->GetValue(), QLatin1String(c.expected));
        EXPECT_EQ(local.subfile->GetRow(0)->m_status, QLatin1Char('C'));
    }
}

TEST_F(SubfileCellEditors, ADateMaskShowsItsSeparatorAndStoresTheHostSeparator)
{
    xfFieldModel* day = input(QStringLiteral("DAY"), 'L', 8, 2);
    day->AddAttribute(subfileAttribute(2197, QStringLiteral("R(*DMY)")));
    day->AddAttribute(subfileAttribute(2198, QStringLiteral("R('.')")));
    input(QStringLiteral("NEXT"), 'A', 5, 12);
    xfSubfileRow* record = addRow(*fx.subfile, 1, {QStringLiteral("01/01/99"), QString()});
    xfSubfileControlEx& grid = show();
    const CellStyle style = grid.Model().GetCellStyle(2, 1);
    EXPECT_EQ(style.GetControl(), int(xfSubfileControl::DateMaskControlId));
    EXPECT_EQ(style.GetMask(), QStringLiteral("##.##.##"));

    grid.SetCurrentCell(2, 1);
    grid.edit(grid.Model().index(2, 1));
    ASSERT_NE(editor(grid), nullptr);
    EXPECT_EQ(editor(grid)->displayText(), QStringLiteral("01.01.99"));
    editor(grid)->setCursorPosition(0);
    QTest::keyClicks(editor(grid), QStringLiteral("311299"));
    EXPECT_EQ(editor(grid)->displayText(), QStringLiteral("31.12.99"));
    grid.SetCurrentCell(2, 2);
    EXPECT_TRUE(boxes.empty()) << boxes.front().toStdString();
    EXPECT_EQ(stored(0), QStringLiteral("31/12/99"));
    EXPECT_EQ(record->m_status, QLatin1Char('C'));
    // The cell is drawn through its mask.
    const QRect rect = grid.visualRect(grid.Model().index(2, 1));
    QImage drawn(rect.size(), QImage::Format_ARGB32);
    drawn.fill(Qt::white);
    QImage expected = drawn;
    {
        QPainter painter(&drawn);
        QStyleOptionViewItem option;
        option.rect = QRect(QPoint(0, 0), rect.size());
        grid.Delegate().PaintCell(painter, option.rect, grid.Model().GetCellStyle(2, 1), option);
        QPainter reference(&expected);
        CellStyle plain = grid.Model().GetCellStyle(2, 1);
        plain.SetControl(GridControlId::StaticText).SetValue(QStringLiteral("31.12.99"));
        grid.Delegate().PaintCell(reference, option.rect, plain, option);
    }
    EXPECT_EQ(drawn, expected);
    // And copied so.
    grid.SetCurrentCell(2, 1);
    grid.clearSelection();
    EXPECT_EQ(grid.SelectionText(), QStringLiteral("31.12.99"));
}

TEST_F(SubfileCellEditors, ARefusedRangeShowsTheMessageOnceEmptiesTheEditorAndKeepsTheCell)
{
    xfFieldModel* choice = input(QStringLiteral("CHOICE"), 'N', 2, 2);
    choice->AddAttribute(subfileAttribute(2115, QStringLiteral("R(1 90)")));
    input(QStringLiteral("NEXT"), 'A', 5, 10);
    xfSubfileRow* record = addRow(*fx.subfile, 1, {QStringLiteral("5"), QString()});
    xfSubfileControlEx& grid = show();
    grid.SetCurrentCell(2, 1);
    QTest::keyClick(&grid, Qt::Key_9, Qt::NoModifier);
    QTest::keyClick(editor(grid), Qt::Key_5);
    // Leaving by Tab, by a click on another cell: each is refused once.
    for (int way = 0; way < 2; ++way) {
        if (way == 0) {
            QTest::keyClick(editor(grid), Qt::Key_Tab);
        } else {
            const QRect other = grid.visualRect(grid.Model().index(2, 2));
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, other.center());
        }
        QApplication::processEvents();
        ASSERT_EQ(boxes.size(), size_t(way + 1)) << way;
        EXPECT_TRUE(boxes.back().contains(QLatin1String("CHOICE"))) << boxes.back().toStdString();
        EXPECT_EQ(current(grid), std::make_pair(2, 1)) << way;
        ASSERT_NE(editor(grid), nullptr) << way;
        EXPECT_TRUE(editor(grid)->text().isEmpty()) << way;
        EXPECT_EQ(stored(0), QStringLiteral("5")) << way;
        EXPECT_EQ(record->m_status, QLatin1Char(' ')) << way;
        QTest::keyClicks(editor(grid), QStringLiteral("95"));
    }
    // A value in range is taken.
    editor(grid)->clear();
    QTest::keyClicks(editor(grid), QStringLiteral("42"));
    grid.SetCurrentCell(2, 2);
    QApplication::processEvents();
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(stored(0).toInt(), 42);
    EXPECT_EQ(record->m_status, QLatin1Char('C'));
}

TEST_F(SubfileCellEditors, RightAtTheLastPositionOfADateMaskMovesOnAndCtrlRightIsTheGrids)
{
    xfFieldModel* day = input(QStringLiteral("DAY"), 'L', 8, 2);
    day->AddAttribute(subfileAttribute(2197, QStringLiteral("R(*DMY)")));
    input(QStringLiteral("NOTE"), 'A', 5, 12);
    input(QStringLiteral("LAST"), 'A', 5, 20);
    addRow(*fx.subfile, 1, {QStringLiteral("01/02/99"), QStringLiteral("AB"), QString()});
    xfSubfileControlEx& grid = show();
    grid.SetCurrentCell(2, 1);
    grid.edit(grid.Model().index(2, 1));
    QLineEdit* date = editor(grid);
    ASSERT_NE(date, nullptr);
    date->setCursorPosition(0);
    // Inside the mask Right moves the caret.
    QTest::keyClick(date, Qt::Key_Right);
    EXPECT_EQ(current(grid), std::make_pair(2, 1));
    EXPECT_TRUE(grid.IsEditing());
    date->setCursorPosition(date->displayText().size());
    QTest::keyClick(date, Qt::Key_Right);
    EXPECT_EQ(current(grid), std::make_pair(2, 2));

    // In a plain edit cell Ctrl+Right with the caret at the start is the
    // grid's too.
    grid.edit(grid.Model().index(2, 2));
    ASSERT_NE(editor(grid), nullptr);
    editor(grid)->setCursorPosition(0);
    QTest::keyClick(editor(grid), Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(current(grid), std::make_pair(2, 3));
}

TEST_F(SubfileCellEditors, AClickSelectsAFullValueAndPutsTheCaretIntoAShorterOne)
{
    input(QStringLiteral("CODE"), 'A', 5, 2);
    addRow(*fx.subfile, 1, {QStringLiteral("ABCDE")});
    addRow(*fx.subfile, 2, {QStringLiteral("ABC")});
    xfSubfileControlEx& grid = show();
    const QRect full = grid.visualRect(grid.Model().index(2, 1));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, full.center());
    ASSERT_NE(editor(grid), nullptr);
    EXPECT_EQ(editor(grid)->selectedText(), QStringLiteral("ABCDE"));

    grid.SetCurrentCell(3, 1);
    QApplication::processEvents();
    ASSERT_FALSE(grid.IsEditing());
    const QRect shorter = grid.visualRect(grid.Model().index(3, 1));
    const QFontMetrics metrics(grid.font());
    // Between the first and the second character.
    const QPoint point(shorter.left() + 2 + metrics.horizontalAdvance(QLatin1Char('A')) + 1, shorter.center().y());
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, point);
    ASSERT_NE(editor(grid), nullptr);
    EXPECT_FALSE(editor(grid)->hasSelectedText());
    EXPECT_GT(editor(grid)->cursorPosition(), 0);
    EXPECT_LT(editor(grid)->cursorPosition(), 3);
}

// --- the popup calculator of a numeric cell ---------------------------------------------

TEST_F(SubfileCellEditors, TheCalculatorOpensOverTheCellAndWritesIntoTheCellCurrentWhenItCloses)
{
    input(QStringLiteral("QTY"), 'N', 5, 2);
    input(QStringLiteral("NOTE"), 'A', 5, 10);
    addRow(*fx.subfile, 1, {QStringLiteral("10"), QString()});
    addRow(*fx.subfile, 2, {QStringLiteral("7"), QString()});
    xfSubfileControlEx& grid = show();
    grid.SetCurrentCell(2, 1);
    QTest::keyClick(&grid, Qt::Key_X, Qt::AltModifier);
    auto* calculator = qobject_cast<xfCalcolatrice*>(QApplication::activePopupWidget());
    ASSERT_NE(calculator, nullptr);
    const QRect cell = grid.visualRect(grid.Model().index(2, 1));
    EXPECT_EQ(calculator->pos(), grid.viewport()->mapToGlobal(cell.topLeft()));
    EXPECT_EQ(calculator->GetDisplayText(), QStringLiteral("10"));
    EXPECT_TRUE(calculator->IsWholeNumbers());
    QTest::keyClicks(calculator, QStringLiteral("/4"));
    // The current cell moves while the popup is open.
    grid.SetCurrentCell(3, 1);
    QTest::keyClick(calculator, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(stored(0), QStringLiteral("10"));
    EXPECT_EQ(stored(0, 1).toInt(), 2);
    EXPECT_EQ(fx.subfile->GetRow(1)->m_status, QLatin1Char('C'));

    // Not on a character cell.
    grid.SetCurrentCell(2, 2);
    QTest::keyClick(&grid, Qt::Key_X, Qt::AltModifier);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(SubfileCellEditors, AfterADivisionByZeroOrEscTheCalculatorWritesNothing)
{
    input(QStringLiteral("QTY"), 'N', 5, 2);
    xfSubfileRow* record = addRow(*fx.subfile, 1, {QStringLiteral("10")});
    xfSubfileControlEx& grid = show();
    for (const Qt::Key closing : {Qt::Key_Return, Qt::Key_Escape}) {
        grid.SetCurrentCell(2, 1);
        QTest::keyClick(&grid, Qt::Key_X, Qt::AltModifier);
        auto* calculator = qobject_cast<xfCalcolatrice*>(QApplication::activePopupWidget());
        ASSERT_NE(calculator, nullptr);
        QTest::keyClicks(calculator, closing == Qt::Key_Return ? QStringLiteral("/0") : QStringLiteral("+5"));
        QTest::keyClick(calculator, closing);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(stored(0), QStringLiteral("10"));
        EXPECT_EQ(record->m_status, QLatin1Char(' '));
    }
}

} // namespace
