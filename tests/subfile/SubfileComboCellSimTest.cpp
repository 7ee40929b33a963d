// The simple combo cell on the demo's customer list: the option column
// offers its values (1, 2, 4, 7) in a list; a choice changes the record
// only when the cell is left, and on a field that presses Enter by itself
// a list closed by a click elsewhere writes the text and presses Enter.
#include "SubfileGridDemoSupport.h"

#include "model/xfSubfileRow.h"
#include "subfile/grid/xfSubfileComboControl.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using namespace qv::test;

namespace {

TEST(SubfileComboCell, TypedTextFindsItsEntry)
{
    const QStringList entries{QStringLiteral("bianco"), QStringLiteral("Blu"), QStringLiteral("blu scuro"),
                              QStringLiteral("Rosso")};
    struct Case
    {
        const char* typed;
        bool exact;
        int found;
        const char* match;
    };
    const Case cases[] = {
        {"", false, -1, ""},
        // The same case first, wherever it stands.
        {"blu", false, 2, "blu scuro"},
        {"Bl", false, 1, "Blu"},
        // Else the first in either case.
        {"BLU", false, 1, "Blu"},
        {"ro", false, 3, "Rosso"},
        {"ro", true, -1, ""},
        {"verde", false, -1, ""},
        // An entry shorter than the typed text is not found by it.
        {"Blue", false, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.exact ? " exact" : ""));
        QString match = QStringLiteral("old");
        EXPECT_EQ(xfSubfileComboControl::FindStringInChoiceList(match, QLatin1String(c.typed), entries, c.exact),
                  c.found);
        EXPECT_EQ(match, QLatin1String(c.match));
    }
}

class SubfileComboCellSim : public CustomerListGridTest
{
protected:
    // The option cell of the record in grid row `row`, its editor open.
    QComboBox* openOption(int row)
    {
        const int opt = columnOf("OPT");
        grid->setFocus();
        grid->SetCurrentCell(row, opt);
        grid->edit(grid->Model().index(row, opt));
        return qobject_cast<QComboBox*>(grid->Delegate().GetOpenEditor());
    }
    xfFieldModel* optionOf(int row) { return model->GetCellField(grid->GetRecordIndex(row, 1), columnOf("OPT") - 1); }
    // Picks `entry` of the list as a click on it does: the list closes and
    // the entry is chosen. (The list is not shown: the offscreen platform
    // moves the window activation when a popup closes, which closes any
    // cell editor.)
    void choose(QComboBox& combo, const QString& entry)
    {
        const int index = combo.findText(entry);
        ASSERT_GE(index, 0);
        combo.hidePopup();
        combo.setCurrentIndex(index);
        emit combo.activated(index);
        QTest::qWait(20);
    }
};

TEST_F(SubfileComboCellSim, AChoiceReachesTheRecordWhenTheCellIsLeft)
{
    const int row = 2;
    QComboBox* combo = openOption(row);
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(combo->isEditable());
    // The option's values (the model reads them from its valid values).
    ASSERT_GE(combo->count(), 1);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("1"));
    const QString last = combo->itemText(combo->count() - 1);
    xfFieldModel* option = optionOf(row);
    ASSERT_NE(option, nullptr);
    const QString before = option->GetValue();
    QPointer<QComboBox> alive(combo);
    choose(*combo, last);
    ASSERT_FALSE(alive.isNull());
    EXPECT_EQ(combo->currentText(), last);
    EXPECT_EQ(option->GetValue(), before);
    // Down leaves the cell: the choice is the record's.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(option->GetValue().trimmed(), last);
    EXPECT_TRUE(option->IsChanged());
    int current = -1;
    int col = -1;
    ASSERT_TRUE(grid->GetCurrentCell(current, col));
    EXPECT_GT(current, row);
    // The list opens under the cell, from its left edge, wider than it.
    combo = openOption(row);
    ASSERT_NE(combo, nullptr);
    combo->showPopup();
    const QRect cell = grid->visualRect(grid->Model().index(row, columnOf("OPT")));
    QWidget* popup = combo->view()->window();
    EXPECT_EQ(popup->mapToGlobal(QPoint(0, 0)), grid->viewport()->mapToGlobal(cell.bottomLeft() + QPoint(0, 1)));
    EXPECT_GT(popup->width(), cell.width());
    combo->hidePopup();
}

// The option presses Enter by itself (CHECK(ER)): the list closed by a
// click elsewhere puts the typed option into the record and presses Enter;
// a choice from the list does not.
TEST_F(SubfileComboCellSim, ACheckErListLeftByAClickElsewherePressesEnter)
{
    xfFieldModel* column = model->GetColumnCellField(columnOf("OPT") - 1);
    column->m_checkFlags |= xfFieldModel::CheckER;
    column->RareW().m_checkConditions = QStringList{QString(), QString(), QString()};
    const int row = 3;
    QComboBox* combo = openOption(row);
    ASSERT_NE(combo, nullptr);
    const int enters = count("PROCEED");
    choose(*combo, combo->itemText(0));
    QTest::qWait(200);
    EXPECT_EQ(count("PROCEED"), enters);
    combo->setEditText(QStringLiteral("2"));
    // What a click outside the open list does to it.
    combo->hidePopup();
    for (int i = 0; i < 50 && count("PROCEED") == enters; ++i)
        QTest::qWait(100);
    EXPECT_EQ(count("PROCEED"), enters + 1);
}

// A paste into the open cell replaces the edit's selection.
TEST_F(SubfileComboCellSim, APasteReplacesTheSelectionOfTheOpenCell)
{
    const int row = 2;
    QComboBox* combo = openOption(row);
    ASSERT_NE(combo, nullptr);
    combo->setEditText(QStringLiteral("1"));
    combo->lineEdit()->selectAll();
    EXPECT_TRUE(grid->SetControlTextRowCol(row, columnOf("OPT"), QStringLiteral("7")));
    EXPECT_EQ(combo->currentText(), QStringLiteral("7"));
}

} // namespace
