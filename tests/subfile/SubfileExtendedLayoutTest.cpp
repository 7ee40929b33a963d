// The rows of the extended grid over grouped records: folder rows painted
// across the columns, the records of closed folders left out of the grid,
// and column moves that keep the tree columns in front.
#include "SubfileGridTestSupport.h"

#include "environment/xfSessionConfig.h"
#include "foundation/xfMessageBoxHook.h"
#include "host/ui/xfMessageBox.h"
#include "model/xfSubfileRow.h"

#include <QAction>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

using namespace qv::test;

namespace {

class SubfileExtendedLayout : public ::testing::Test
{
protected:
    void addRecords()
    {
        fx.addField(QStringLiteral("GRP"), 'A', 3, 2);
        fx.addField(QStringLiteral("NAME"), 'A', 10, 6);
        const char* rows[][2] = {{"G1", "ROSSI"}, {"G2", "VERDI"}, {"G1", "BIANCHI"}, {"G2", "NERI"}, {"G1", "GIALLI"}};
        int number = 0;
        for (const auto& r : rows)
            addRow(*fx.subfile, ++number, {QString::fromLatin1(r[0]), QString::fromLatin1(r[1])});
    }
    // Each grid row below the header band: the entry it leads to and what
    // its name column shows.
    QString dumpRows(xfSubfileControlEx& grid)
    {
        QString out;
        for (int row = 2; row < grid.GetRowCount(); ++row) {
            const int entry = grid.GetRecordIndex(row, 1);
            xfSubfileRow* r = fx.subfile->GetRow(entry);
            out += QStringLiteral("%1 -> %2%3%4 \"%5\" \"%6\"\n")
                       .arg(row)
                       .arg(entry)
                       .arg(r && r->m_folder ? QStringLiteral(" folder") : QString())
                       .arg(grid.IsRowCovered(row) ? QStringLiteral(" covered") : QString())
                       .arg(grid.Model().GetCellStyle(row, 1).GetValue(), grid.Model().GetCellStyle(row, 2).GetValue());
        }
        return out;
    }

    GridSwitches switches;
    // Folder images show in the classic look.
    LookServices look;
    SubfileGridFixture fx;
};

TEST_F(SubfileExtendedLayout, RecordsOfClosedFoldersHaveNoGridRow)
{
    addRecords();
    fx.subfile->m_groupFieldNames = QStringList{QStringLiteral("GRP")};
    fx.subfile->m_orderFieldNames = QStringList{QStringLiteral("GRP")};
    fx.subfile->SetFolderMode(0);
    fx.subfile->m_openLevel = 0;
    xfSubfileControlEx& grid = fx.create();
    QString log = QStringLiteral("closed\n") + dumpRows(grid);
    // A record inside a closed folder has no cell; the folder row has.
    int row = 0;
    int col = 0;
    EXPECT_EQ(grid.FindCellOfField(row, col, 1, 1), -1);
    EXPECT_EQ(row, -1);

    fx.subfile->m_openLevel = 1;
    grid.RecalcLayout();
    log += QStringLiteral("open\n") + dumpRows(grid);
    EXPECT_TRUE(compareWithGolden(QStringLiteral("subfile_folder_rows"), log));
    for (int entry = 0; entry < fx.subfile->GetRowCount(); ++entry) {
        ASSERT_EQ(grid.FindCellOfField(row, col, 1, entry), 1) << entry;
        EXPECT_EQ(grid.GetRecordIndex(row, col), entry);
    }
}

TEST_F(SubfileExtendedLayout, ColumnsMoveOnlyBehindTheTreeColumns)
{
    fx.addField(QStringLiteral("T0"), 'A', 2, 2);
    fx.addField(QStringLiteral("T1"), 'A', 2, 4);
    fx.addField(QStringLiteral("CODE"), 'A', 6, 6);
    fx.addField(QStringLiteral("NAME"), 'A', 20, 14);
    fx.addField(QStringLiteral("CITY"), 'A', 12, 36);
    addRow(*fx.subfile, 1, {QString(), QString(), QStringLiteral("1"), QStringLiteral("ROSSI"), QStringLiteral("ROMA")});
    xfSubfileControlEx& grid = fx.create();
    fx.subfile->SaveFieldsOrder(QStringLiteral("T0:W2;T1:W2;CODE:W8;NAME:W20;CITY:W12;"));
    grid.m_treeColumnCount = 2;
    // Onto a tree column: nothing moves.
    EXPECT_FALSE(grid.StoreMoveCols(5, 5, 1, 0));
    EXPECT_FALSE(grid.StoreMoveCols(5, 5, 2, 0));
    QString order;
    fx.subfile->GetFieldsOrder(order);
    EXPECT_EQ(order, QStringLiteral("T0:W2;T1:W2;CODE:W8;NAME:W20;CITY:W12;"));
    // Behind them: the order of the data columns, widths from the saved
    // order.
    EXPECT_TRUE(grid.StoreMoveCols(5, 5, 3, 0));
    fx.subfile->GetFieldsOrder(order);
    // (The model keeps fields the order leaves out behind it.)
    EXPECT_TRUE(order.startsWith(QLatin1String("CITY:W12;CODE:W8;NAME:W20;"))) << order.toStdString();
}

TEST_F(SubfileExtendedLayout, TheColumnMenuHidesFreezesAndUnfreezes)
{
    fx.addField(QStringLiteral("CODE"), 'A', 6, 2);
    fx.addField(QStringLiteral("NAME"), 'A', 20, 10);
    fx.addField(QStringLiteral("CITY"), 'A', 12, 32);
    addRow(*fx.subfile, 1, {QStringLiteral("1"), QStringLiteral("ROSSI"), QStringLiteral("ROMA")});
    xfSubfileControlEx& grid = fx.create();
    const xfSessionConfig kept = xfCurrentSessionConfig();
    xfSessionConfig& session = xfCurrentSessionConfig();
    const auto entries = [&](int col) {
        QStringList texts;
        if (std::unique_ptr<QMenu> menu = grid.BuildColumnMenu(col))
            for (QAction* action : menu->actions())
                texts << QStringLiteral("%1 %2").arg(action->data().toInt()).arg(action->text());
        return texts;
    };
    session.QVENBLC = 0;
    session.QVDESCG = 0;
    session.QVDESIGN = 0;
    EXPECT_TRUE(entries(2).isEmpty());
    session.QVENBLC = 1;
    const QString hide = QStringLiteral(
        "1 Si vuole nascondere la colonna selezionata? Ricaricare l'applicazione per rendere effettiva la modifica.");
    EXPECT_EQ(entries(2), (QStringList{hide, QStringLiteral("2 Si vuole bloccare la colonna selezionata?")}));
    grid.RunColumnMenuCommand(2, 2);
    EXPECT_EQ(grid.GetFrozenCols(), 2);
    EXPECT_EQ(fx.subfile->GetFrozenCols(), 2);
    EXPECT_EQ(entries(2), (QStringList{hide, QStringLiteral("2 Si vuole sbloccare la colonna selezionata?")}));
    grid.RunColumnMenuCommand(2, 2);
    EXPECT_EQ(grid.GetFrozenCols(), 0);

    // Hiding asks first; the column goes at the next load.
    session.QVELCOL = 1;
    int answer = xfIdNo;
    xfSetMessageBoxAnswerer([&](const QString&, int) { return answer; });
    fx.subfile->SaveFieldsOrder(QStringLiteral("CODE:W6;NAME:W20;CITY:W12;"));
    grid.RunColumnMenuCommand(2, 1);
    QString order;
    fx.subfile->GetFieldsOrder(order);
    EXPECT_EQ(order, QStringLiteral("CODE:W6;NAME:W20;CITY:W12;"));
    answer = xfIdYes;
    grid.RunColumnMenuCommand(2, 1);
    fx.subfile->GetFieldsOrder(order);
    EXPECT_EQ(order, QStringLiteral("CODE:W6;CITY:W12;"));
    QString hidden;
    fx.subfile->GetHiddenFields(hidden);
    EXPECT_EQ(hidden, QStringLiteral("NAME;"));
    EXPECT_EQ(grid.GetColCount(), 4);
    xfSetMessageBoxAnswerer([](const QString&, int kind) { return xfHeadlessMessageBoxAnswer(kind); });
    session = kept;
}

} // namespace

namespace {

// Two group fields: each folder shows its image in the column after its
// level and its value from there on; records show a tee in the last group
// column, the last of each group an angle, and keep their order within
// their group. A click on an open level-0
// folder's image hides everything to the next level-0 folder; another
// shows it again, the sub-folders keeping their own state.
TEST_F(SubfileExtendedLayout, FoldersOfTwoLevelsOpenAndCloseByClick)
{
    groupInTwoLevels(fx, 2);
    xfSubfileControlEx& grid = fx.create();
    const auto cells = [&](int row) {
        QStringList out;
        for (int c = 1; c <= 3; ++c)
            out << grid.Model().GetCellStyle(row, c).GetValue().trimmed();
        return out.join(QLatin1Char('|'));
    };
    QStringList shown;
    for (int row = 2; row < grid.GetRowCount() - 1; ++row)
        shown << QStringLiteral("%1 from %2").arg(cells(row)).arg(grid.CoveredRowFirstColumn(row));
    const QStringList expected = {
        QStringLiteral("#BMP(\"FOLDER_MINUS\")|A|A from 2"),
        QStringLiteral("|#BMP(\"FOLDER_MINUS\")|X from 3"),
        QStringLiteral("|#BMP(\"TEE_CONN2\")|ROSSI from 1"),
        QStringLiteral("|#BMP(\"ANGLE_CONN2\")|VERDI from 1"),
        QStringLiteral("|#BMP(\"FOLDER_MINUS\")|Y from 3"),
        QStringLiteral("|#BMP(\"ANGLE_CONN2\")|NERI from 1"),
        QStringLiteral("#BMP(\"FOLDER_MINUS\")|B|B from 2"),
        QStringLiteral("|#BMP(\"FOLDER_MINUS\")|X from 3"),
        QStringLiteral("|#BMP(\"ANGLE_CONN2\")|BIANCHI from 1"),
    };
    ASSERT_EQ(shown.join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
    if (qEnvironmentVariableIsSet("QV_SHOT"))
        fx.host->grab().save(qEnvironmentVariable("QV_SHOT"));
    // The sub-folder X of A closed first, then A closed and opened.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid.visualRect(grid.Model().index(3, 2)).center());
    EXPECT_EQ(cells(4), QStringLiteral("|#BMP(\"FOLDER_MINUS\")|Y"));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid.visualRect(grid.Model().index(2, 1)).center());
    EXPECT_EQ(cells(2), QStringLiteral("#BMP(\"FOLDER_PLUS\")|A|A"));
    EXPECT_EQ(cells(3), QStringLiteral("#BMP(\"FOLDER_MINUS\")|B|B"));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid.visualRect(grid.Model().index(2, 1)).center());
    EXPECT_EQ(cells(3), QStringLiteral("|#BMP(\"FOLDER_PLUS\")|X"));
    EXPECT_EQ(cells(4), QStringLiteral("|#BMP(\"FOLDER_MINUS\")|Y"));
}

} // namespace
