// The navigation keys of the subfile cell editors, typed with QTest into
// the open edit and date-mask editors: where the caret goes, which keys the
// grid takes (cell moves, Tab to the next field, Enter, Esc and the
// function keys on to the controller).
#include "SubfileGridTestSupport.h"

#include "subfile/grid/GridDelegate.h"
#include "subfile/grid/GridModel.h"
#include "views/xfFormInterface.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace qv::test;

namespace {

// Records the keys (not the modifier keys themselves) that reach the
// controller's routing.
class KeyRecordingViewport : public xfFormatViewport
{
public:
    bool RouteControlMessage(QEvent* event, xfBaseViewport* field) override
    {
        const int key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event)->key() : 0;
        if (key && key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt)
            keys.push_back(key);
        return xfFormatViewport::RouteControlMessage(event, field);
    }
    std::vector<int> keys;
};

// Counts the moves to the next and previous field of the form.
class StepCountingForm : public xfFormInterface
{
public:
    void MoveToNextControl() override { ++steps; }
    void MoveToPreviousControl() override { --steps; }
    int steps = 0;
};

class SubfileCellEditorKeys : public ::testing::Test
{
protected:
    // Columns: 1 CODE (edit), 2 DAY (date mask "##.##.##"), 3 NOTE (edit);
    // grid rows 2 and 3 are records 0 and 1; `wide` adds a column of 40
    // characters after them.
    xfSubfileControlEx& show(bool wide = false)
    {
        for (const char* name : {"CODE", "DAY", "NOTE"}) {
            const bool day = QLatin1String(name) == QLatin1String("DAY");
            xfFieldModel* f = fx.addField(QLatin1String(name), day ? 'L' : 'A', day ? 8 : 5, day ? 10 : name[0] == 'C' ? 2 : 20);
            f->DefW().m_ControlType = 1;
            f->m_checkFlags |= xfFieldModel::CheckLC;
            if (day) {
                f->AddAttribute(subfileAttribute(2197, QStringLiteral("R(*DMY)")));
                f->AddAttribute(subfileAttribute(2198, QStringLiteral("R('.')")));
            }
        }
        if (wide)
            fx.addField(QStringLiteral("WIDE"), 'A', 40, 30);
        QStringList values{QStringLiteral("AB"), QStringLiteral("01/02/99"), QStringLiteral("NOTE")};
        if (wide)
            values << QStringLiteral("W");
        for (int r = 1; r <= 2; ++r)
            addRow(*fx.subfile, r, values);
        viewport = new KeyRecordingViewport;
        fx.viewport.reset(viewport);
        viewport->SetFormInterface(&form);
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

    GridSwitches switches;
    SubfileGridFixture fx;
    KeyRecordingViewport* viewport = nullptr; // owned by fx
    StepCountingForm form;
};

TEST_F(SubfileCellEditorKeys, KeysMoveTheCaretOrGoToTheGrid)
{
    xfSubfileControlEx& grid = show();
    constexpr int kStays = -2; // the editor is still open with this caret unless given
    const struct
    {
        const char* name;
        int row, col;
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
        const QString before = open->text();
        const QString value = grid.Model().GetCellStyle(c.row, c.col).GetValue();
        if (c.text)
            open->setText(QLatin1String(c.text));
        if (c.selectTo >= 0)
            open->setSelection(c.caret, c.selectTo - c.caret);
        else
            open->setCursorPosition(c.caret);
        viewport->keys.clear();
        form.steps = 0;
        const QPointer<QLineEdit> watched(open);
        QTest::keyClick(open, c.key, c.modifiers);
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        if (c.rowAfter >= 0) {
            EXPECT_EQ(current(grid), std::make_pair(c.rowAfter, c.colAfter));
        }
        EXPECT_EQ(viewport->keys, c.routed ? std::vector<int>{c.routed} : std::vector<int>{});
        EXPECT_EQ(form.steps, c.steps);
        if (c.key == Qt::Key_Escape) {
            EXPECT_EQ(grid.Model().GetCellStyle(c.row, c.col).GetValue(), value);
        }
        if (c.caretAfter == -1) {
            EXPECT_TRUE(watched.isNull());
            continue;
        }
        ASSERT_FALSE(watched.isNull());
        if (c.caretAfter >= 0) {
            ASSERT_EQ(editor(grid), open);
            EXPECT_EQ(open->cursorPosition(), c.caretAfter);
            // Only Shift extends a selection.
            EXPECT_EQ(open->hasSelectedText(), bool(c.modifiers & Qt::ShiftModifier));
        }
        // The next case starts without an editor.
        open->setText(before);
        grid.SetCurrentCell(c.row == 2 ? 3 : 2, c.col);
        QApplication::processEvents();
    }
}

TEST_F(SubfileCellEditorKeys, AKeyBringsTheEditorsCellBackIntoView)
{
    xfSubfileControlEx& grid = show(true);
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
    ASSERT_FALSE(grid.viewport()->rect().contains(grid.visualRect(grid.Model().index(2, 1))));
    QTest::keyClick(open, Qt::Key_End);
    EXPECT_TRUE(grid.viewport()->rect().intersects(grid.visualRect(grid.Model().index(2, 1))));
    EXPECT_EQ(editor(grid), open);
}

} // namespace
