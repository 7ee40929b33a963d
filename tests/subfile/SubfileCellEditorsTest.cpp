// The edit and mask editors of subfile cells, typed with QTest keys and
// clicks offscreen: the case rule, right adjustment, column-separator and
// date masks, a refused range, the keys that stay with the grid, and the
// popup calculator of numeric cells; the navigation keys of the open
// editors.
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
#include "views/xfFormInterface.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QTest>

#include <gtest/gtest.h>

using namespace qv::test;

namespace {

// The form's next field is outside the grid: Tab takes the focus away.
class FocusLeavingForm : public xfFormInterface
{
public:
    // The form keeps a reference to the fixture, so it has to be destroyed before the fixture and
    // must not be called after it.
    explicit FocusLeavingForm(SubfileGridFixture& fx)
        : m_fx(fx)
    {
    }
    // Giving the focus to the host widget takes it from the open cell editor, which is the focus
    // loss that the Tab step of the range test needs.
    void MoveToNextControl() override { m_fx.host->setFocus(); }

private:
    SubfileGridFixture& m_fx;
};

// Collects the characters passed to SpeakCharacter in the order they come. Nothing here clears the
// string, so a test that checks several keys empties it before each one.
class SpokenCharacters : public xfFieldControlServices
{
public:
    // The field is ignored: the tests compare just the echoed text, which shows the character
    // after the case rule has been applied.
    void SpeakCharacter(QChar c, xfFieldModel*) override { spoken += c; }
    QString spoken;
};

// The usual order in a test is input() for the columns, addRow() for the records, then show(),
// which builds the grid from them. Keys are then sent to the grid or to editor(), and the result
// is read back with stored().
class SubfileCellEditors : public ::testing::Test
{
protected:
    // Both hooks are process-wide. The answerer notes the text of a message box and replies at
    // once with the headless answer for its kind, so a refused value cannot stop the test at a
    // dialog.
    void SetUp() override
    {
        xfSetMessageBoxAnswerer([this](const QString& text, int kind) {
            boxes.push_back(text);
            return xfHeadlessMessageBoxAnswer(kind);
        });
        xfSetFieldControlServices(&speech);
    }
    // The answerer from SetUp captures this fixture and the speech service is one of its members,
    // so both are replaced before the members are destroyed. The replacement answerer captures
    // nothing. The two environment settings are changed by single tests and go back to 0 here, so
    // a test that stops at an ASSERT does not pass them on to the next one.
    void TearDown() override
    {
        xfSetFieldControlServices(nullptr);
        xfSetMessageBoxAnswerer([](const QString&, int kind) { return xfHeadlessMessageBoxAnswer(kind); });
        xfGetEnvironment()->m_columnSeparatorEntry = 0;
        xfGetEnvironment()->m_uiSwitches[0] = 0;
    }

    // Adds a column at position x and gives it control type 1. The checks are added to the flags
    // the field already has. The returned field lets the caller attach attributes before show()
    // creates the grid.
    xfFieldModel* input(const QString& name, char type, int length, int x, quint32 checks = 0)
    {
        xfFieldModel* f = fx.addField(name, type, length, x);
        f->DefW().m_ControlType = 1;
        f->m_checkFlags |= checks;
        return f;
    }
    // Call it after the columns and rows are in place. The wait for the active window comes before
    // setFocus() because key and focus handling in the tests depends on the host really being
    // active.
    xfSubfileControlEx& show()
    {
        xfSubfileControlEx& grid = fx.create();
        fx.host->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(fx.host.get()));
        grid.setFocus();
        return grid;
    }
    // Returns null when no editor is open and also when the open editor is not a QLineEdit, so
    // callers check the result before they use it.
    static QLineEdit* editor(xfSubfileControlEx& grid)
    {
        return qobject_cast<QLineEdit*>(grid.Delegate().GetOpenEditor());
    }
    // These are grid coordinates, not model ones: in these tests record 0 is row 2 and field 0 is
    // column 1. The cell (3, 1) is therefore read from the model as stored(0, 1).
    static std::pair<int, int> current(xfSubfileControlEx& grid)
    {
        int row = -1;
        int col = -1;
        grid.GetCurrentCell(row, col);
        return {row, col};
    }
    // The text of record 0's field `f` in the model.
    QString stored(int f, int record = 0) { return fx.subfile->GetCellField(record, f)->GetValue(); }

    // Message texts in the order they were shown. The tests count them as well, so a message that
    // appears twice for one refusal is noticed.
    std::vector<QString> boxes;
    SpokenCharacters speech;
    // Declared before fx, so it is constructed before the grid fixture and destroyed after it.
    GridSwitches switches;
    SubfileGridFixture fx;
};

// Checks the translation into Qt's mask syntax. A # becomes 0 and an & becomes x, both places that
// may stay blank, and characters with a meaning in Qt's masks get a backslash. The character after
// the semicolon is the prompt, a blank if none is given. A backslash in the source mask is a
// literal too: it is doubled, and the # behind it remains a digit place. An empty mask stays
// empty, without a prompt suffix.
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

    // The value may come with or without its separators: 311299 and 31.12.99 give the same text. A
    // short value is filled up with the prompt, so 12 in five places shows as 12___, and one with
    // more characters than places, 123 for two, makes the function return false.
    QString shown;
    EXPECT_TRUE(GridMaskedText(QStringLiteral("##.##.##"), QStringLiteral("311299"), shown));
    EXPECT_EQ(shown, QStringLiteral("31.12.99"));
    EXPECT_TRUE(GridMaskedText(QStringLiteral("##.##.##"), QStringLiteral("31.12.99"), shown));
    EXPECT_EQ(shown, QStringLiteral("31.12.99"));
    EXPECT_TRUE(GridMaskedText(QStringLiteral("#####;_"), QStringLiteral("12"), shown));
    EXPECT_EQ(shown, QStringLiteral("12___"));
    EXPECT_FALSE(GridMaskedText(QStringLiteral("##"), QStringLiteral("123"), shown));
}

// The keys go to the grid while no editor is open, so each case covers the whole way from the key
// to an open editor that already holds the character. QTest sends the lower-case letter for Key_A
// without Shift, hence the capital in the first case comes from the editor.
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
    // The flags are changed on this column field after the grid exists, so the cases pass only if
    // the case rule is looked up when a key is typed and not fixed when the grid is created.
    xfFieldModel* column = fx.subfile->GetColumnCellField(0);
    for (const auto& c : cases) {
        // Assigned, not added, so that CheckLC from one case does not remain set in the next.
        column->m_checkFlags = c.checks;
        grid.SetCurrentCell(2, 1);
        ASSERT_FALSE(grid.IsEditing());
        speech.spoken.clear();
        QTest::keyClick(&grid, c.key, Qt::NoModifier);
        ASSERT_NE(editor(grid), nullptr) << c.typed;
        // The character replaces the old value and is echoed as typed in.
        EXPECT_EQ(editor(grid)->text(), QLatin1String(c.expected)) << c.typed;
        EXPECT_EQ(speech.spoken, QLatin1String(c.expected)) << c.typed;
        // Esc drops the typed character and closes the editor, which gives the next case a cell
        // without an editor again.
        QTest::keyClick(editor(grid), Qt::Key_Escape);
        EXPECT_FALSE(grid.IsEditing());
    }
    // Typed on into the open editor the rule holds too.
    column->m_checkFlags = 0;
    // The first letter takes the path through the grid and the other two go straight into the
    // editor. BCD shows that both paths convert to upper case.
    QTest::keyClick(&grid, Qt::Key_B, Qt::NoModifier);
    QTest::keyClicks(editor(grid), QStringLiteral("cd"));
    EXPECT_EQ(editor(grid)->text(), QStringLiteral("BCD"));
    // Commits without moving the current cell, so the stored value does not depend on a cell
    // change.
    grid.CommitCurrentEditor();
    EXPECT_EQ(stored(0), QStringLiteral("BCD"));
}

// The first letter opens the editor and the next two are typed into it. Both paths can echo a
// character, so both have to stay silent for a field with the ND attribute.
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

// For the numeric field the RZ attribute switch makes no difference: 12 is stored as 00012 either
// way. For the character field the switch set to 1 keeps 12 as typed. With separators, RB on the
// numeric field also ends in zeros, and without a check the value stays 12 once the prompts are
// gone.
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
        // Each case changes the field's type, flags and attributes, so it builds a fixture of its
        // own and leaves the shared one unused. Helpers such as stored() read the shared one,
        // which is why the model is read through local below.
        SubfileGridFixture local;
        xfFieldModel* f = local.addField(QStringLiteral("QTY"), c.type, 5, 2);
        f->DefW().m_ControlType = 1;
        f->m_checkFlags = c.checks;
        if (c.separators)
            f->AddAttribute(subfileAttribute(2041, QStringLiteral("R(CS)")));
        local.addField(QStringLiteral("NEXT"), 'A', 5, 10)->DefW().m_ControlType = 1;
        addRow(*local.subfile, 1, {QString(), QString()});
        // Both settings are process-wide and are in place before the grid is created. Every case
        // writes both, so none inherits a value from the case before, and TearDown resets them.
        xfGetEnvironment()->m_uiSwitches[0] = c.rzAttribute;
        xfGetEnvironment()->m_columnSeparatorEntry = c.separators ? 1 : 0;
        xfSubfileControlEx& grid = local.create();
        local.host->activateWindow();
        grid.setFocus();
        grid.SetCurrentCell(2, 1);
        // With separators the editor is opened by edit() and not by a digit, so the row of
        // untouched prompts can be checked first. displayText() is compared because text() leaves
        // the mask's blank characters out.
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
        // Filling the value is a silent adjustment, so it must not raise a message.
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(local.subfile->GetCellField(0, 0)->GetValue(), QLatin1String(c.expected));
        // The status of a record changes from a blank to C once a cell value has been written into
        // it. The tests use this to tell a real write from a value that merely looks the same.
        EXPECT_EQ(local.subfile->GetRow(0)->m_status, QLatin1Char('C'));
    }
}

// The same date has three forms here: the keys are 311299, the editor shows 31.12.99 and the model
// stores 31/12/99. The caret starts at 0 and passes the separators by itself, so no separator is
// typed.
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
    // The painting check compares pixels. One image gets the cell with the model's own style, the
    // other a copy of that style turned into static text that already holds 31.12.99. If they
    // match, the delegate has put the stored 31/12/99 through the mask.
    QImage drawn(rect.size(), QImage::Format_ARGB32);
    drawn.fill(Qt::white);
    // Copied after the fill, so both images have the same size and white background. QImage
    // separates the two copies as soon as one is painted on.
    QImage expected = drawn;
    {
        // The inner block ends both painters before the images are compared.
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
    // With no selection left, SelectionText() gives the current cell, and it does so in the masked
    // form, not the stored one.
    grid.clearSelection();
    EXPECT_EQ(grid.SelectionText(), QStringLiteral("31.12.99"));
}

// The range is 1 to 90 and the value typed is 95. A refusal has four effects that are checked
// together: one message naming the field, the current cell unchanged, an editor that is open but
// empty, and a model that still has 5 and a blank status.
TEST_F(SubfileCellEditors, ARefusedRangeShowsTheMessageOnceEmptiesTheEditorAndKeepsTheCell)
{
    xfFieldModel* choice = input(QStringLiteral("CHOICE"), 'N', 2, 2);
    choice->AddAttribute(subfileAttribute(2115, QStringLiteral("R(1 90)")));
    input(QStringLiteral("NEXT"), 'A', 5, 10);
    xfSubfileRow* record = addRow(*fx.subfile, 1, {QStringLiteral("5"), QString()});
    FocusLeavingForm form(fx);
    // The viewport with the form has to be there before show() creates the grid. Tab then reaches
    // FocusLeavingForm, which moves the focus to the host.
    fx.viewport = std::make_unique<xfFormatViewport>();
    fx.viewport->SetFormInterface(&form);
    xfSubfileControlEx& grid = show();
    grid.SetCurrentCell(2, 1);
    QTest::keyClick(&grid, Qt::Key_9, Qt::NoModifier);
    QTest::keyClick(editor(grid), Qt::Key_5);
    // Leaving by Tab, by a click on another cell: each is refused once.
    for (int way = 0; way < 2; ++way) {
        // The two ways out differ in what triggers the check: Tab takes the focus out of the grid
        // through the form, while the click asks for another cell of the same grid.
        if (way == 0) {
            QTest::keyClick(editor(grid), Qt::Key_Tab);
        } else {
            const QRect other = grid.visualRect(grid.Model().index(2, 2));
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, other.center());
        }
        // Queued events run before the messages are counted, so a second message raised later for
        // the same refusal would be seen as well.
        QApplication::processEvents();
        ASSERT_EQ(boxes.size(), size_t(way + 1)) << way;
        EXPECT_TRUE(boxes.back().contains(QLatin1String("CHOICE"))) << boxes.back().toStdString();
        EXPECT_EQ(current(grid), std::make_pair(2, 1)) << way;
        ASSERT_NE(editor(grid), nullptr) << way;
        EXPECT_TRUE(editor(grid)->text().isEmpty()) << way;
        EXPECT_EQ(stored(0), QStringLiteral("5")) << way;
        EXPECT_EQ(record->m_status, QLatin1Char(' ')) << way;
        // The refusal emptied the editor, so the bad value is typed again for the next way out.
        // After the last round it is left in the editor, which is why the editor is cleared before
        // 42 is typed.
        QTest::keyClicks(editor(grid), QStringLiteral("95"));
    }
    // A value in range is taken.
    editor(grid)->clear();
    QTest::keyClicks(editor(grid), QStringLiteral("42"));
    grid.SetCurrentCell(2, 2);
    QApplication::processEvents();
    // Still the two messages from the loop: taking 42 adds none.
    EXPECT_EQ(boxes.size(), 2u);
    // Compared as a number, so the check does not depend on how the stored value is padded.
    EXPECT_EQ(stored(0).toInt(), 42);
    EXPECT_EQ(record->m_status, QLatin1Char('C'));
    // The form is a local of this test and is destroyed before the viewport in fx, so the viewport
    // has to let go of it first.
    fx.viewport->SetFormInterface(nullptr);
}

// An arrow key belongs to the editor while the caret has somewhere to go and to the grid after
// that. Ctrl+Right goes to the grid wherever the caret stands in this test's plain cell.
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
    // This is the place behind the last digit, 8 for a date such as 01/02/99. Right has nothing
    // left to step onto, so the grid moves to column 2.
    date->setCursorPosition(date->displayText().size());
    QTest::keyClick(date, Qt::Key_Right);
    EXPECT_EQ(current(grid), std::make_pair(2, 2));

    // In a plain edit cell Ctrl+Right with the caret at the start is the
    // grid's too.
    grid.edit(grid.Model().index(2, 2));
    ASSERT_NE(editor(grid), nullptr);
    // The cell holds AB, so a plain Right from here would go on inside the text. Only the Ctrl key
    // sends it to the grid.
    editor(grid)->setCursorPosition(0);
    QTest::keyClick(editor(grid), Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(current(grid), std::make_pair(2, 3));
}

// The field is five characters long. ABCDE fills it, so a click selects everything and the next
// character typed replaces the value; ABC leaves room, so the click places the caret for editing.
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

    // Moving to the other record closes the first editor. The click below must open a new one
    // itself, which the assertion on IsEditing() makes sure of.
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
    // Any caret strictly inside ABC passes, that is 1 or 2, so the test does not hang on exact
    // font metrics.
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
    // Alt+X opens the calculator on a numeric cell. It is a popup of its own, so it is found
    // through QApplication and not through the delegate's open editor.
    QTest::keyClick(&grid, Qt::Key_X, Qt::AltModifier);
    auto* calculator = qobject_cast<xfCalcolatrice*>(QApplication::activePopupWidget());
    ASSERT_NE(calculator, nullptr);
    const QRect cell = grid.visualRect(grid.Model().index(2, 1));
    // The popup's corner lies on the cell's corner. visualRect() is relative to the grid's
    // viewport, so it has to be mapped to the screen before the two can be compared.
    EXPECT_EQ(calculator->pos(), grid.viewport()->mapToGlobal(cell.topLeft()));
    EXPECT_EQ(calculator->GetDisplayText(), QStringLiteral("10"));
    EXPECT_TRUE(calculator->IsWholeNumbers());
    // 10 / 4 is 2.5, but the calculator works in whole numbers for this field, so the result to be
    // written is 2.
    QTest::keyClicks(calculator, QStringLiteral("/4"));
    // The current cell moves while the popup is open.
    grid.SetCurrentCell(3, 1);
    QTest::keyClick(calculator, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // The calculator was opened on record 0, which keeps its 10. The result replaces the 7 of
    // record 1, because the target is the cell that is current at closing time.
    EXPECT_EQ(stored(0), QStringLiteral("10"));
    EXPECT_EQ(stored(0, 1).toInt(), 2);
    EXPECT_EQ(fx.subfile->GetRow(1)->m_status, QLatin1Char('C'));

    // Not on a character cell.
    grid.SetCurrentCell(2, 2);
    // Column 2 is of type A, and the same key opens no popup there.
    QTest::keyClick(&grid, Qt::Key_X, Qt::AltModifier);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// Return after /0 has no result to write, and Esc throws away the pending +5. Both rounds use the
// same record, so the first one must leave 10 and the blank status for the second to start from.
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

// --- mask cells: their keys and pastes --------------------------------------------------

namespace {

TEST(GridMaskText, DeletingClosesTheGroupAndInsertingPushesItOn)
{
    // The underscore given as prompt makes emptied places visible in the expected texts.
    const GridMaskText date(QStringLiteral("##.##.##;_"));
    const struct
    {
        const char* shown;
        // The range includes from and excludes to. Deleting 1 to 4 in 31.12.99 takes the 1 at
        // place 1 and the 1 at place 3 and skips the separator between them. Each group then
        // closes up on its own: 3_ and 2_.
        int from, to;
        const char* expected;
    } deletes[] = {
        {"31.12.99", 0, 1, "1_.12.99"},
        {"31.12.99", 1, 4, "3_.2_.99"},
        {"31.12.99", 2, 3, "31.12.99"}, // a separator alone
        {"31.12.99", 0, 8, "__.__.__"},
        {"31.12.99", 7, 8, "31.12.9_"},
    };
    for (const auto& d : deletes)
        EXPECT_EQ(date.Delete(QLatin1String(d.shown), d.from, d.to), QLatin1String(d.expected))
            << d.shown << " " << d.from << "-" << d.to;
    const struct
    {
        const char* shown;
        int at;
        char c;
        // Inserting shifts only within the group and only if it has a free place. Putting 4 at
        // place 0 of 3_ gives 43, but in the full group 31 it replaces the 3 and gives 41. A
        // character the place does not accept, or a place that is a separator, returns the text
        // unchanged.
        bool insert;
        const char* expected;
    } puts[] = {
        {"3_.12.99", 0, '4', true, "43.12.99"},
        {"31.12.99", 0, '4', true, "41.12.99"}, // a full group: put in place
        {"31.12.99", 3, '5', false, "31.52.99"},
        {"31.12.99", 0, 'x', true, "31.12.99"}, // a letter in a digit place
        {"31.12.99", 2, '5', true, "31.12.99"}, // a separator
    };
    for (const auto& p : puts)
        EXPECT_EQ(date.Put(QLatin1String(p.shown), p.at, QLatin1Char(p.c), p.insert), QLatin1String(p.expected))
            << p.shown << " " << p.at << " " << p.c;
    // Fits() wants the complete shape: the full length, separators in their places, and a digit or
    // a prompt in each input place. That refuses 31.12.9, which is one character short, and the
    // empty text.
    for (const char* fits : {"31.12.99", "3_.12.99", "__.__.__"})
        EXPECT_TRUE(date.Fits(QLatin1String(fits))) << fits;
    for (const char* refused : {"31/12/99", "3a.12.99", "31.12.9", ""})
        EXPECT_FALSE(date.Fits(QLatin1String(refused))) << refused;
    // The brackets are at 0 and 4, so the input places are 1 to 3. Nothing follows from 4 on, and
    // the search backwards begins before the place it is given, so from 1 it finds none. Both
    // report -1.
    const GridMaskText framed(QStringLiteral("(###)"));
    EXPECT_EQ(framed.FirstEditable(), 1);
    EXPECT_EQ(framed.LastEditable(), 3);
    EXPECT_EQ(framed.NextEditable(4), -1);
    EXPECT_EQ(framed.PreviousEditable(1), -1);
}

} // namespace

namespace {

class SubfileMaskCells : public SubfileCellEditors
{
protected:
    // A date cell (column 1) shown with "." and a 5-digit cell entered by
    // places (column 2), `records` records.
    xfSubfileControlEx& showMasks(int records)
    {
        xfFieldModel* day = input(QStringLiteral("DAY"), 'L', 8, 2);
        day->AddAttribute(subfileAttribute(2197, QStringLiteral("R(*DMY)")));
        day->AddAttribute(subfileAttribute(2198, QStringLiteral("R('.')")));
        qty = input(QStringLiteral("QTY"), 'N', 5, 12);
        qty->AddAttribute(subfileAttribute(2041, QStringLiteral("R(CS)")));
        for (int r = 0; r < records; ++r)
            addRow(*fx.subfile, r + 1, {QStringLiteral("01/02/99"), QString()});
        // The five-place mask of QTY needs this setting together with the field's CS attribute. It
        // is process-wide, and TearDown resets it.
        xfGetEnvironment()->m_columnSeparatorEntry = 1;
        xfSubfileControlEx& grid = show();
        // The two masks are checked here so that a fault in the setup shows up as such and not as
        // a wrong key or paste result later.
        EXPECT_EQ(grid.Model().GetCellStyle(2, 1).GetMask(), QStringLiteral("##.##.##"));
        EXPECT_EQ(grid.Model().GetCellStyle(2, 2).GetMask(), QStringLiteral("#####;_"));
        return grid;
    }
    // Opens the date of record 0 with the caret at the first place, so typed digits fill the mask
    // from the left. It can return null after a failed expectation, so callers assert on the
    // result.
    QLineEdit* openDate(xfSubfileControlEx& grid)
    {
        grid.SetCurrentCell(2, 1);
        grid.edit(grid.Model().index(2, 1));
        QLineEdit* date = editor(grid);
        EXPECT_NE(date, nullptr);
        if (date)
            date->setCursorPosition(0);
        return date;
    }
    xfFieldModel* qty = nullptr;
};

TEST_F(SubfileMaskCells, KeysWorkOnTheMasksInputPlaces)
{
    xfSubfileControlEx& grid = showMasks(1);
    QLineEdit* date = openDate(grid);
    ASSERT_NE(date, nullptr);
    // The date mask's prompt is a blank.
    ASSERT_EQ(date->displayText(), QStringLiteral("01.02.99"));
    // The steps build on one another: each starts from the text, caret and insert mode the
    // previous one left, so rows cannot be reordered or removed singly. For example, Backspace at
    // caret 6 in "1 .02.  " passes the separator at 5, clears place 4 and stops there. Later,
    // typing 2 at caret 1 fills the first group and the caret jumps to 3.
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* shown;
        int caret;
    } steps[] = {
        {Qt::Key_End, {}, "01.02.99", 8},
        {Qt::Key_Home, {}, "01.02.99", 0},
        // Delete takes the place at the caret; its group closes up.
        {Qt::Key_Delete, {}, "1 .02.99", 0},
        {Qt::Key_End, {}, "1 .02.99", 8},
        // Backspace takes the place before the caret, over separators.
        {Qt::Key_Backspace, {}, "1 .02.9 ", 7},
        {Qt::Key_Backspace, {}, "1 .02.  ", 6},
        {Qt::Key_Backspace, {}, "1 .0 .  ", 4},
        // Insert switches to inserting: a typed digit pushes its group on
        // while the group has room, and takes its place when it is full.
        {Qt::Key_Insert, {}, "1 .0 .  ", 4},
        {Qt::Key_Home, {}, "1 .0 .  ", 0},
        {Qt::Key_3, {}, "31.0 .  ", 1},
        {Qt::Key_2, {}, "32.0 .  ", 3},
        {Qt::Key_1, {}, "32.10.  ", 4},
        // Back to overwriting.
        {Qt::Key_Insert, {}, "32.10.  ", 4},
        {Qt::Key_5, {}, "32.15.  ", 6},
        // Shift+Home selects back to the first place; Backspace deletes it.
        {Qt::Key_Home, Qt::ShiftModifier, "32.15.  ", 0},
        {Qt::Key_Backspace, {}, "  .  .  ", 0},
    };
    for (const auto& s : steps) {
        QTest::keyClick(date, s.key, s.modifiers);
        // None of these keys may close or replace the editor. The assertion also keeps the
        // following lines from using a pointer to an editor that is gone.
        ASSERT_EQ(editor(grid), date) << s.shown;
        EXPECT_EQ(date->displayText(), QLatin1String(s.shown)) << int(s.key) << " " << s.shown;
        EXPECT_EQ(date->cursorPosition(), s.caret) << int(s.key) << " " << s.shown;
    }
    EXPECT_EQ(current(grid), std::make_pair(2, 1));

    // Shift+End selects to the last place; Shift+Delete cuts.
    QTest::keyClicks(date, QStringLiteral("311299"));
    ASSERT_EQ(date->displayText(), QStringLiteral("31.12.99"));
    QTest::keyClick(date, Qt::Key_Home);
    QTest::keyClick(date, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(date->selectedText(), QStringLiteral("31.12.99"));
    // The cut text goes to the clipboard as shown, separators included, while the mask's
    // separators stay in the editor.
    QTest::keyClick(date, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(date->displayText(), QStringLiteral("  .  .  "));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("31.12.99"));
    // A plain Delete of a selection clears it without the clipboard.
    QTest::keyClicks(date, QStringLiteral("010203"));
    // A known text on the clipboard shows whether the plain Delete writes to it.
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    date->selectAll();
    QTest::keyClick(date, Qt::Key_Delete);
    EXPECT_EQ(date->displayText(), QStringLiteral("  .  .  "));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));
}

// The text is first cut to the field's length and then fitted to the mask. 31.12.1999 becomes
// 31.12.19 and is stored as 31/12/19; 1234567 becomes 12345. A text with a wrong character is
// refused as a whole: for 12a not even the 12 is stored.
TEST_F(SubfileMaskCells, APasteIsCutToTheCellsLengthAndFittedToItsMask)
{
    const struct
    {
        int col;
        const char* clipboard;
        const char* stored; // null: refused, the value stays
    } cases[] = {
        {1, "311299", "31/12/99"},
        {1, "31.12.99", "31/12/99"},
        {1, "31.12.1999", "31/12/19"}, // cut to the cell's 8 places
        {1, "AB", nullptr},
        {2, "12", "12"},
        {2, "1234567", "12345"},
        {2, "12a", nullptr},
    };
    // One record for each case, so every paste meets an untouched value and a blank status.
    const int records = int(std::size(cases));
    xfSubfileControlEx& grid = showMasks(records);
    for (int i = 0; i < records; ++i) {
        const auto& c = cases[i];
        // Case i works on record i, which is grid row i + 2, and grid column c.col is field c.col
        // - 1 in the model.
        const int row = 2 + i;
        const QString before = stored(c.col - 1, i);
        grid.SetCurrentCell(row, c.col);
        ASSERT_FALSE(grid.IsEditing());
        QApplication::clipboard()->setText(QLatin1String(c.clipboard));
        // Sent to the grid with no editor open, so this covers the grid's own paste. The next test
        // covers the paste into an open editor.
        QTest::keyClick(&grid, Qt::Key_V, Qt::ControlModifier);
        if (c.stored) {
            EXPECT_EQ(stored(c.col - 1, i), QLatin1String(c.stored)) << c.clipboard;
            EXPECT_EQ(fx.subfile->GetRow(i)->m_status, QLatin1Char('C')) << c.clipboard;
        } else {
            EXPECT_EQ(stored(c.col - 1, i), before) << c.clipboard;
            EXPECT_EQ(fx.subfile->GetRow(i)->m_status, QLatin1Char(' ')) << c.clipboard;
        }
    }
    // A refused paste is silent, unlike a typed value outside its range.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SubfileMaskCells, ShiftInsertPastesIntoTheOpenEditorAndAProtectedCellRefuses)
{
    xfSubfileControlEx& grid = showMasks(2);
    // The protection depends on indicator 5. The attribute sits on the column, but the indicator
    // is set for record 1 alone, so the date of record 0 stays open to input and the one in grid
    // row 3 does not.
    auto protect = subfileAttribute(2041, QStringLiteral("T(05);R(PR)"));
    fx.subfile->GetColumnCellField(0)->AddAttribute(std::move(protect));
    fx.subfile->GetRow(1)->m_indicators.SetIndicator(5, true);

    QLineEdit* date = openDate(grid);
    ASSERT_NE(date, nullptr);
    QApplication::clipboard()->setText(QStringLiteral("150603"));
    QTest::keyClick(date, Qt::Key_Insert, Qt::ShiftModifier);
    // The value is in the model straight after the key, before the cell is left.
    EXPECT_EQ(stored(0), QStringLiteral("15/06/03"));
    EXPECT_EQ(fx.subfile->GetRow(0)->m_status, QLatin1Char('C'));
    // A value that fills the field moves on, as one typed full does; the
    // cell shows it through its mask.
    QApplication::processEvents();
    EXPECT_EQ(current(grid), std::make_pair(2, 2));
    EXPECT_EQ(stored(0), QStringLiteral("15/06/03"));
    QString shown;
    // The date's editor is no longer the one to ask after the move, so the shown text is taken
    // from the mask control, which applies the mask to the stored value.
    ASSERT_TRUE(grid.Delegate().GetControl(xfSubfileControl::DateMaskControlId)
                    .GetControlText(grid.Model().GetCellStyle(2, 1), shown));
    EXPECT_EQ(shown, QStringLiteral("15.06.03"));
    // Into a value that does not fill the field, the open editor shows it.
    grid.SetCurrentCell(2, 2);
    grid.edit(grid.Model().index(2, 2));
    ASSERT_NE(editor(grid), nullptr);
    // Two digits of five leave the field unfilled, so the current cell does not move and the
    // editor stays open with its remaining prompts.
    QApplication::clipboard()->setText(QStringLiteral("42"));
    QTest::keyClick(editor(grid), Qt::Key_Insert, Qt::ShiftModifier);
    ASSERT_NE(editor(grid), nullptr);
    EXPECT_EQ(editor(grid)->displayText(), QStringLiteral("42___"));
    EXPECT_EQ(stored(1), QStringLiteral("42"));

    // Record 1's date is protected: the paste is refused.
    grid.SetCurrentCell(3, 1);
    QTest::keyClick(&grid, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(stored(0, 1), QStringLiteral("01/02/99"));
    EXPECT_EQ(fx.subfile->GetRow(1)->m_status, QLatin1Char(' '));
}

} // namespace

namespace {

// Qt's warnings while it lives: the grid's views share one delegate, and a
// view handed an editor another view opened says so.
class ForeignEditorWarnings
{
public:
    // The handler is installed for the whole process and the one before it is kept in a static, so
    // there must be no more than one of these objects at a time.
    ForeignEditorWarnings() { s_previous = qInstallMessageHandler(&ForeignEditorWarnings::handle); }
    ~ForeignEditorWarnings() { qInstallMessageHandler(s_previous); }
    // The list outlives the object, so a test clears it before it starts and can still read it
    // after the handler is gone.
    static QStringList& caught()
    {
        static QStringList list;
        return list;
    }

private:
    // Only warnings about a foreign editor are kept, but every message is passed on to the earlier
    // handler, so the test log loses nothing.
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (text.contains(QLatin1String("does not belong to this view")))
            caught() << text;
        if (s_previous)
            s_previous(type, context, text);
    }
    // Static because Qt takes a plain function as message handler, which has no object to find it
    // through.
    static inline QtMessageHandler s_previous = nullptr;
};

// Records the keys (not the modifier keys themselves) that reach the
// controller's routing.
class KeyRecordingViewport : public xfFormatViewport
{
public:
    bool RouteControlMessage(QEvent* event, xfBaseViewport* field) override
    {
        // Anything but a key press counts as 0, so the release half of a QTest click is not
        // recorded. For a click with Shift, QTest also sends the Shift key itself; without the
        // filter shift+F13 would record two keys.
        const int key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event)->key() : 0;
        if (key && key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt)
            keys.push_back(key);
        // Recording does not take the event: the base class still routes it, and its answer goes
        // back to the caller.
        return xfFormatViewport::RouteControlMessage(event, field);
    }
    std::vector<int> keys;
};

// Counts the moves to the next and previous field of the form.
class StepCountingForm : public xfFormInterface
{
public:
    // The count is signed: 1 after one step forward and -1 after one step back.
    void MoveToNextControl() override { ++steps; }
    void MoveToPreviousControl() override { --steps; }
    int steps = 0;
};

// The navigation keys of the open editors: where the caret goes, and which
// keys the grid takes (cell moves, Tab to the next field, Enter, Esc and
// the function keys on to the controller).
class SubfileCellEditorKeys : public SubfileCellEditors
{
protected:
    // Columns: 1 CODE (edit), 2 DAY (date mask "##.##.##"), 3 NOTE (edit);
    // grid rows 2 and 3 are records 0 and 1; `wide` adds a column of 40
    // characters after them.
    xfSubfileControlEx& showCells(bool wide = false)
    {
        input(QStringLiteral("CODE"), 'A', 5, 2, xfFieldModel::CheckLC);
        xfFieldModel* day = input(QStringLiteral("DAY"), 'L', 8, 10, xfFieldModel::CheckLC);
        day->AddAttribute(subfileAttribute(2197, QStringLiteral("R(*DMY)")));
        day->AddAttribute(subfileAttribute(2198, QStringLiteral("R('.')")));
        input(QStringLiteral("NOTE"), 'A', 5, 20, xfFieldModel::CheckLC);
        if (wide)
            fx.addField(QStringLiteral("WIDE"), 'A', 40, 30);
        QStringList values{QStringLiteral("AB"), QStringLiteral("01/02/99"), QStringLiteral("NOTE")};
        if (wide)
            values << QStringLiteral("W");
        for (int r = 1; r <= 2; ++r)
            addRow(*fx.subfile, r, values);
        // From the next line on the object belongs to fx; the raw pointer is kept to read the
        // recorded keys. It is in place, with its form, before show() creates the grid.
        viewport = new KeyRecordingViewport;
        fx.viewport.reset(viewport);
        viewport->SetFormInterface(&form);
        return show();
    }
    void TearDown() override
    {
        // The form goes before the viewport that knows it.
        if (viewport)
            viewport->SetFormInterface(nullptr);
        // This override replaces the base version, so it has to call it; otherwise the
        // process-wide hooks would keep pointing into the destroyed fixture.
        SubfileCellEditors::TearDown();
    }

    KeyRecordingViewport* viewport = nullptr; // owned by fx
    StepCountingForm form;
};

TEST_F(SubfileCellEditorKeys, KeysMoveTheCaretOrGoToTheGrid)
{
    // The list is static and may hold warnings from an earlier use, so it is emptied before the
    // handler is installed.
    ForeignEditorWarnings::caught().clear();
    ForeignEditorWarnings warnings;
    xfSubfileControlEx& grid = showCells();
    constexpr int kStays = -2; // the editor is still open with this caret unless given
    // Places in the date 01.02.99 count from 0, with separators at 2 and 5. That explains the
    // selection rows: Left on 2 to 5 would land on the separator at 2 and goes to 3, and Right on
    // 3 to 5 passes the one at 5 and goes to 6.
    const struct
    {
        const char* name;
        int row, col;
        // In AB, line break, CD the break is character 2, so caret 4 stands between C and D and
        // caret 1 between A and B. Up and Down keep the column and switch between these two.
        const char* text; // the editor's text first (null: the cell's value)
        int caret, selectTo; // a selection from caret to selectTo (-1: none)
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int caretAfter; // -1: the editor has closed
        int rowAfter, colAfter; // -1: wherever the grid's key processing puts it
        int routed; // the key the controller saw, 0 none
        int steps;  // moves to the next (+) or previous (-) field
    } cases[] = {
        // A date mask's selection collapses onto the input place at its
        // start or after its end.
        {"mask left, selection", 2, 2, nullptr, 3, 5, Qt::Key_Left, {}, 3, 2, 2, 0, 0},
        {"mask left, selection from a separator", 2, 2, nullptr, 2, 5, Qt::Key_Left, {}, 3, 2, 2, 0, 0},
        {"mask right, selection", 2, 2, nullptr, 3, 5, Qt::Key_Right, {}, 6, 2, 2, 0, 0},
        {"mask right, all selected", 2, 2, nullptr, 0, 8, Qt::Key_Right, {}, 8, 2, 2, 0, 0},
        // Without one the caret steps over the separators.
        {"mask left over a separator", 2, 2, nullptr, 3, -1, Qt::Key_Left, {}, 1, 2, 2, 0, 0},
        {"mask right over a separator", 2, 2, nullptr, 1, -1, Qt::Key_Right, {}, 3, 2, 2, 0, 0},
        {"mask right onto the end", 2, 2, nullptr, 7, -1, Qt::Key_Right, {}, 8, 2, 2, 0, 0},
        {"mask left at the first place", 2, 2, nullptr, 0, -1, Qt::Key_Left, {}, -1, 2, 1, Qt::Key_Left, 0},
        {"mask shift+left selects", 2, 2, nullptr, 4, -1, Qt::Key_Left, Qt::ShiftModifier, 3, 2, 2, 0, 0},
        {"mask up on the first row", 3, 2, nullptr, 4, -1, Qt::Key_Up, {}, -1, 2, 2, Qt::Key_Up, 0},
        {"mask down", 2, 2, nullptr, 4, -1, Qt::Key_Down, {}, -1, 3, 2, Qt::Key_Down, 0},
        // The edit control: the grid's at either end, the line edit's inside.
        {"edit right at the end", 2, 1, nullptr, 2, -1, Qt::Key_Right, {}, -1, 2, 2, Qt::Key_Right, 0},
        {"edit right inside", 2, 1, nullptr, 1, -1, Qt::Key_Right, {}, 2, 2, 1, 0, 0},
        {"edit left at the start", 2, 3, nullptr, 0, -1, Qt::Key_Left, {}, -1, 2, 2, Qt::Key_Left, 0},
        {"edit left, selection", 2, 3, nullptr, 1, 3, Qt::Key_Left, {}, 1, 2, 3, 0, 0},
        {"edit right, selection to the end", 2, 3, nullptr, 1, 4, Qt::Key_Right, {}, 4, 2, 3, 0, 0},
        {"edit up", 3, 1, nullptr, 1, -1, Qt::Key_Up, {}, -1, 2, 1, Qt::Key_Up, 0},
        {"edit down", 2, 1, nullptr, 1, -1, Qt::Key_Down, {}, -1, 3, 1, Qt::Key_Down, 0},
        // A text of several lines: Up and Down go between its lines first.
        {"lines: up from the second", 3, 3, "AB\nCD", 4, -1, Qt::Key_Up, {}, 1, 3, 3, 0, 0},
        {"lines: up from the first", 3, 3, "AB\nCD", 1, -1, Qt::Key_Up, {}, -1, 2, 3, Qt::Key_Up, 0},
        {"lines: down from the first", 2, 3, "AB\nCD", 1, -1, Qt::Key_Down, {}, 4, 2, 3, 0, 0},
        {"lines: down from the last", 2, 3, "AB\nCD", 4, -1, Qt::Key_Down, {}, -1, 3, 3, Qt::Key_Down, 0},
        // Tab and Shift+Tab leave for the form's next or previous field.
        {"edit tab", 2, 1, nullptr, 0, -1, Qt::Key_Tab, {}, kStays, 2, 1, 0, 1},
        {"mask backtab", 2, 2, nullptr, 0, -1, Qt::Key_Backtab, Qt::ShiftModifier, kStays, 2, 2, 0, -1},
        // Enter, Page Down and the function keys go on to the controller.
        {"edit enter", 2, 1, nullptr, 0, -1, Qt::Key_Return, {}, kStays, 2, 1, Qt::Key_Return, 0},
        {"mask enter", 2, 2, nullptr, 0, -1, Qt::Key_Enter, Qt::KeypadModifier, kStays, 2, 2, Qt::Key_Enter, 0},
        {"edit page down", 2, 1, nullptr, 0, -1, Qt::Key_PageDown, {}, -1, -1, -1, Qt::Key_PageDown, 0},
        {"mask F5", 2, 2, nullptr, 0, -1, Qt::Key_F5, {}, kStays, 2, 2, Qt::Key_F5, 0},
        {"edit shift+F13", 2, 1, nullptr, 0, -1, Qt::Key_F13, Qt::ShiftModifier, kStays, 2, 1, Qt::Key_F13, 0},
        // Esc closes the editor with the cell's value, then reaches the
        // controller.
        {"edit esc", 2, 1, "XYZ", 0, -1, Qt::Key_Escape, {}, -1, 2, 1, Qt::Key_Escape, 0},
        {"mask esc", 2, 2, "31.12.98", 0, -1, Qt::Key_Escape, {}, -1, 2, 2, Qt::Key_Escape, 0},
        // Ctrl with a letter stays with the edit control's text.
        {"edit ctrl+a", 2, 1, nullptr, 0, -1, Qt::Key_A, Qt::ControlModifier, kStays, 2, 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        grid.SetCurrentCell(c.row, c.col);
        grid.edit(grid.Model().index(c.row, c.col));
        QLineEdit* open = editor(grid);
        ASSERT_NE(open, nullptr);
        open->setFocus();
        // The text before the case's own is put back at the end, so that leaving the cell does not
        // store a text such as the two-line one and change the start of a later case.
        const QString before = open->text();
        const QString value = grid.Model().GetCellStyle(c.row, c.col).GetValue();
        if (c.text)
            open->setText(QLatin1String(c.text));
        // setSelection() takes a start and a length: 1 to 3 is a selection of 2 characters from 1.
        if (c.selectTo >= 0)
            open->setSelection(c.caret, c.selectTo - c.caret);
        else
            open->setCursorPosition(c.caret);
        // Cleared after the editor is open, so that just the tested key is counted.
        viewport->keys.clear();
        form.steps = 0;
        // Becomes null when the editor is deleted, so the checks below can ask whether it still
        // exists without touching the old pointer.
        const QPointer<QLineEdit> watched(open);
        QTest::keyClick(open, c.key, c.modifiers);
        QApplication::processEvents();
        // processEvents() does not reliably carry out deleteLater() here, so the deferred
        // deletions are sent explicitly. Without this a closed editor could still exist and the
        // check for -1 would fail.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        if (c.rowAfter >= 0) {
            EXPECT_EQ(current(grid), std::make_pair(c.rowAfter, c.colAfter));
        }
        // The whole list is compared, so a key that reaches the controller twice fails just like
        // one that does not reach it.
        EXPECT_EQ(viewport->keys, c.routed ? std::vector<int>{c.routed} : std::vector<int>{});
        EXPECT_EQ(form.steps, c.steps);
        // The edited text, XYZ for example, must not have got into the model.
        if (c.key == Qt::Key_Escape) {
            EXPECT_EQ(grid.Model().GetCellStyle(c.row, c.col).GetValue(), value);
        }
        if (c.caretAfter == -1) {
            EXPECT_TRUE(watched.isNull());
            continue;
        }
        ASSERT_FALSE(watched.isNull());
        // The rows with kStays, which is -2, are checked for a living editor alone; their caret
        // and selection are left open.
        if (c.caretAfter >= 0) {
            ASSERT_EQ(editor(grid), open);
            EXPECT_EQ(open->cursorPosition(), c.caretAfter);
            // Only Shift extends a selection.
            EXPECT_EQ(open->hasSelectedText(), bool(c.modifiers & Qt::ShiftModifier));
        }
        // The next case starts without an editor.
        open->setText(before);
        // Moves to the other of the two records in the same column, which closes the editor
        // whatever the case did.
        grid.SetCurrentCell(c.row == 2 ? 3 : 2, c.col);
        QApplication::processEvents();
    }
    // Each editor was committed and closed by the view that opened it.
    EXPECT_EQ(ForeignEditorWarnings::caught(), QStringList());
}

TEST_F(SubfileCellEditorKeys, AKeyBringsTheEditorsCellBackIntoView)
{
    // The 40-character column makes the content wider than the 200 pixels set below, so there is
    // something to scroll.
    xfSubfileControlEx& grid = showCells(true);
    grid.resize(200, grid.height());
    QApplication::processEvents();
    grid.SetCurrentCell(2, 1);
    grid.edit(grid.Model().index(2, 1));
    QLineEdit* open = editor(grid);
    ASSERT_NE(open, nullptr);
    open->setFocus();
    QScrollBar* bar = grid.horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    // Confirms the starting point: the cell being edited is no longer fully visible although its
    // editor is still open.
    ASSERT_FALSE(grid.viewport()->rect().contains(grid.visualRect(grid.Model().index(2, 1))));
    // End moves the caret only and does not change the cell, so the scrolling back can come only
    // from the key reaching the editor.
    QTest::keyClick(open, Qt::Key_End);
    // It is enough that part of the cell shows again; full visibility is not asked for.
    EXPECT_TRUE(grid.viewport()->rect().intersects(grid.visualRect(grid.Model().index(2, 1))));
    EXPECT_EQ(editor(grid), open);
}

} // namespace
