// The grid's view commands on the demo customer list from the simulator:
// the context menu of the grid, the multi-row switch on a record of one
// line, the column reset that later moves and widths cannot undo, the zoom
// and frozen-column resets, the display-attributes dialog's interface and
// the record selection by the Alt keys.
#include "SubfileGridDemoSupport.h"

#include "bars/xfPopupMenu.h"
#include "common/KeyboardSupport.h"

#include "environment/xfProfileSettings.h"
#include "foundation/xfMessageBoxHook.h"
#include "host/ui/xfMessageBox.h"

#include <QAction>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace qv::test;

namespace {

class SubfileViewCommands : public CustomerListGridTest
{
protected:
    void SetUp() override
    {
        CustomerListGridTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        xfSetMessageBoxAnswerer([this](const QString& text, int kind) {
            boxes.push_back({text, kind});
            return int(xfIdOk);
        });
    }
    void TearDown() override
    {
        xfSetMessageBoxAnswerer(nullptr);
        xfSetSubfileAttributesDialogOpener(nullptr);
        CustomerListGridTest::TearDown();
    }
    QString setting(const char* key) const
    {
        return xfGetProfileStringFromFile(model->GetSettingsFile(), model->GetSettingsSection(),
                                          QLatin1String(key), QString());
    }
    std::vector<int> selectedRows() const { return grid->selectedGridRows(); }

    std::vector<std::pair<QString, int>> boxes;
};

TEST_F(SubfileViewCommands, TheContextMenuListsTheSubfileActionsInOrder)
{
    const auto entries = [this] {
        std::unique_ptr<QMenu> menu = grid->BuildSubfileActionsMenu();
        QStringList out;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator()) {
                out << QStringLiteral("-");
                continue;
            }
            out << QStringLiteral("%1 %2%3%4")
                       .arg(action->data().toInt())
                       .arg(action->text())
                       .arg(action->isEnabled() ? QString() : QStringLiteral(" disabled"))
                       .arg(action->isChecked() ? QStringLiteral(" checked") : QString());
        }
        return out;
    };
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("9062 Opzioni Subfile disabled"), QStringLiteral("-"),
                                      QStringLiteral("9051 Lettura Facilitata checked"),
                                      QStringLiteral("9063 Reset disposizione colonne"),
                                      QStringLiteral("9223 Reset Zoom"), QStringLiteral("9241 Reset Blocco colonne"),
                                      QStringLiteral("9066 Disposizione su più righe"), QStringLiteral("-"),
                                      QStringLiteral("9082 Verifica Allegati")}));
    grid->OnViewCommand(xfSubfileControl::CmdEasyReading);
    EXPECT_EQ(entries().value(2), QStringLiteral("9051 Lettura Facilitata"));
}

TEST_F(SubfileViewCommands, MultiRowOnARecordOfOneLineKeepsTheFlatArrangement)
{
    // The reader counted the record's lines when it read the definition.
    EXPECT_EQ(model->m_lineChanges, 1);
    grid->OnViewCommand(xfSubfileControl::CmdMultiRowArrangement);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, QStringLiteral("Subfile non abilitato alla visualizzazione multi riga."));
    EXPECT_EQ(boxes[0].second & xfMbIconMask, int(xfMbIconError));
    EXPECT_EQ(model->GetFlatColumnArrangement(), 1);
    EXPECT_EQ(grid->m_flatArrangement, 1);
    EXPECT_TRUE(xfGetProfileBoolFromFile(model->GetSettingsFile(), model->GetSettingsSection(),
                                         QStringLiteral("FlatColumnArrangement"), false));
}

TEST_F(SubfileViewCommands, AfterTheColumnResetMovesAndWidthsAreNotWritten)
{
    const int name = columnOf("NAME");
    ASSERT_GT(name, 0);
    // Before the reset a move is remembered.
    ASSERT_TRUE(grid->StoreMoveCols(name, name, name + 2, 0));
    const QString moved = setting("FieldsOrder");
    ASSERT_FALSE(moved.isEmpty());

    grid->OnViewCommand(xfSubfileControl::CmdResetColumnArrangement);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, QStringLiteral("Ricaricare l'applicazione per apportare i cambiamenti."));
    EXPECT_EQ(boxes[0].second & xfMbIconMask, int(xfMbIconInformation));
    EXPECT_TRUE(setting("FieldsOrder").isEmpty());
    EXPECT_TRUE(setting("HiddenFields").isEmpty());
    EXPECT_TRUE(setting("CustomHieghtFields").isEmpty());

    // A move and a width change afterwards leave the settings empty.
    const int city = columnOf("CITY");
    grid->StoreMoveCols(city, city, 1, 0);
    grid->OnTrackColWidthEnd(columnOf("NAME"), 300);
    EXPECT_TRUE(setting("FieldsOrder").isEmpty());
    EXPECT_TRUE(setting("HiddenFields").isEmpty());
}

TEST_F(SubfileViewCommands, ZoomResetStoresOneHundred)
{
    grid->SetZoom(150);
    ASSERT_EQ(model->GetZoomFactor(), 150);
    grid->OnViewCommand(xfSubfileControl::CmdResetZoom);
    EXPECT_EQ(grid->GetZoom(), 100);
    EXPECT_EQ(model->GetZoomFactor(), 100);
}

TEST_F(SubfileViewCommands, FrozenColumnsResetScrollsBackToTheFirstColumn)
{
    // Wide enough to scroll, two columns frozen, scrolled to the right.
    grid->SetColWidth(columnOf("CITY"), 1500);
    grid->SetFrozenCols(2, 0);
    grid->SetLeftCol(columnOf("CITY"));
    QApplication::processEvents();
    ASSERT_GT(grid->horizontalScrollBar()->value(), 0);
    ASSERT_EQ(model->GetFrozenCols(), 2);

    grid->OnViewCommand(xfSubfileControl::CmdResetFrozenCols);
    EXPECT_EQ(grid->GetFrozenCols(), 0);
    EXPECT_EQ(model->GetFrozenCols(), 0);
    EXPECT_EQ(grid->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(grid->GetLeftCol(), 1);
    EXPECT_EQ(grid->findChild<QFrame*>(QStringLiteral("frozenColsLine")), nullptr);
}

TEST_F(SubfileViewCommands, DisplayAttributesGoThroughTheirInterface)
{
    // Quiet without a dialog.
    EXPECT_TRUE(grid->OnViewCommand(xfSubfileControl::CmdDisplayAttributes));
    int opened = 0;
    xfSetSubfileAttributesDialogOpener([&](xfSubfileModel& m, xfSubfileControl& g) {
        EXPECT_EQ(&m, model);
        EXPECT_EQ(&g, grid);
        ++opened;
    });
    grid->OnViewCommand(xfSubfileControl::CmdDisplayAttributes);
    EXPECT_EQ(opened, 1);
}

// Alt with Home, End, Page Down and Page Up typed on the form reach the
// grid as subfile messages from the controller.
TEST_F(SubfileViewCommands, AltKeysSelectRecordsAndPageDownOnTheLastOnlyClears)
{
    const int first = grid->GetFirstRowOfRecord(0);
    const int last = grid->GetFirstRowOfRecord(model->GetRowCount() - 1);
    grid->setFocus();
    QApplication::processEvents();
    const auto alt = [this](Qt::Key key) {
        pressKey(host.get(), key, Qt::AltModifier);
    };
    alt(Qt::Key_End);
    EXPECT_EQ(selectedRows(), std::vector<int>{last});
    EXPECT_EQ(grid->m_keyboardSelection, 1);
    int row = -1;
    int col = -1;
    grid->GetCurrentCell(row, col);
    EXPECT_EQ(row, last);

    // Page Down on the last record: the selection goes, nothing else moves.
    alt(Qt::Key_PageDown);
    EXPECT_TRUE(selectedRows().empty());
    grid->GetCurrentCell(row, col);
    EXPECT_EQ(row, last);

    alt(Qt::Key_Home);
    EXPECT_EQ(selectedRows(), std::vector<int>{first});
    alt(Qt::Key_PageDown);
    EXPECT_EQ(selectedRows(), std::vector<int>{first + 1});
    alt(Qt::Key_PageUp);
    EXPECT_EQ(selectedRows(), std::vector<int>{first});
    // Page Up on the first record only clears as well.
    alt(Qt::Key_PageUp);
    EXPECT_TRUE(selectedRows().empty());
}

} // namespace

namespace {

// A record on two lines may switch to the multi-row arrangement: the
// setting is stored and the user is told to reload.
TEST(SubfileViewCommandsPlain, MultiRowOnARecordOfTwoLinesStoresTheSwitch)
{
    GridSwitches switches;
    SubfileGridFixture fx;
    fx.addField(QStringLiteral("A"), 'A', 5, 2);
    fx.addField(QStringLiteral("B"), 'A', 5, 2)->DefW().m_YPos = 6;
    xfSubfileControlEx& grid = fx.create();
    ASSERT_EQ(grid.m_flatArrangement, 1);
    std::vector<std::pair<QString, int>> boxes;
    xfSetMessageBoxAnswerer([&boxes](const QString& text, int kind) {
        boxes.push_back({text, kind});
        return int(xfIdOk);
    });
    grid.OnViewCommand(xfSubfileControl::CmdMultiRowArrangement);
    xfSetMessageBoxAnswerer(nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, QStringLiteral("Ricaricare l'applicazione per apportare i cambiamenti."));
    EXPECT_EQ(boxes[0].second & xfMbIconMask, int(xfMbIconInformation));
    EXPECT_EQ(fx.subfile->m_flatArrangement, 0);
    // The grid keeps its arrangement until the subfile is shown anew.
    EXPECT_EQ(grid.m_flatArrangement, 1);
}

} // namespace
