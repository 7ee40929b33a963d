// Tree rows and group colours of the extended grid: the images of tree
// nodes in the tree columns (none below level 9), the glyphs the grid draws
// itself under the integrated look, folders that still open and close there,
// and the colours easy reading gives the records of each group.
#include "SubfileGridTestSupport.h"

#include "environment/xfDrawingStyle.h"
#include "model/xfSubfileRow.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

using namespace qv::test;

namespace {

// A colour of the drawing style (0x00BBGGRR).
QColor colourOf(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

class SubfileTreeRows : public ::testing::Test
{
protected:
    // A tree by the level field LVL: A holds B (c, d) and E (f); G holds a
    // node of level 10.
    void addTree()
    {
        fx.addField(QStringLiteral("LVL"), 'S', 2, 2);
        fx.addField(QStringLiteral("NAME"), 'A', 10, 6);
        const char* rows[][2] = {{"0", "A"}, {"1", "B"}, {"2", "c"}, {"2", "d"}, {"1", "E"},
                                 {"2", "f"}, {"0", "G"}, {"10", "Z"}};
        int number = 0;
        for (const auto& r : rows)
            addRow(*fx.subfile, ++number, {QString::fromLatin1(r[0]), QString::fromLatin1(r[1])});
        fx.subfile->AddAttribute(subfileAttribute(604, QStringLiteral("R(LVL;)")));
        // The level columns come with the host's column layout.
        fx.subfile->SetFlatColumnArrangement(1);
        fx.subfile->BuildColumnTable();
        fx.subfile->ApplyColumnLayout();
    }
    // What the first `columns` tree columns of each row show: the bitmap's
    // name, "g<n>" for a glyph of the grid, "." for nothing.
    QStringList treeCells(xfSubfileControlEx& grid, int columns)
    {
        QStringList out;
        for (int row = 2; row < grid.GetRowCount() - 1; ++row) {
            QStringList cells;
            for (int c = 1; c <= columns; ++c) {
                const CellStyle style = grid.Model().GetCellStyle(row, c);
                QString value = style.GetValue();
                if (style.GetControl() == xfSubfileControlEx::TreeGlyphControlId)
                    value = QStringLiteral("g%1").arg(
                        style.GetUserAttribute(xfSubfileControlEx::TreeGlyphAttribute).toInt());
                value.remove(QStringLiteral("#BMP(\"")).remove(QStringLiteral("\")"));
                cells << (value.isEmpty() ? QStringLiteral(".") : value);
            }
            const int entry = grid.GetRecordIndex(row, 1);
            out << QStringLiteral("%1 %2").arg(fx.subfile->GetRow(entry)->GetField(1)->GetValue().trimmed(),
                                              cells.join(QLatin1Char(' ')));
        }
        return out;
    }

    GridSwitches switches;
    LookServices look;
    SubfileGridFixture fx;
};

TEST_F(SubfileTreeRows, NodesShowTheirImagesUpToLevelNine)
{
    addTree();
    xfSubfileControlEx& grid = fx.create();
    ASSERT_EQ(fx.subfile->GetFolderMode(), 1);
    ASSERT_EQ(grid.m_treeColumnCount, 10);
    const QStringList expected = {
        QStringLiteral("A FOLDER_OPEN . ."),
        QStringLiteral("B TEE_CONN3 FOLDER_OPEN ."),
        QStringLiteral("c VERT_CONN1 TEE_CONN3 HORZ_CONN"),
        QStringLiteral("d VERT_CONN1 ANGLE_CONN3 HORZ_CONN"),
        QStringLiteral("E ANGLE_CONN3 FOLDER_OPEN ."),
        QStringLiteral("f . ANGLE_CONN3 HORZ_CONN"),
        QStringLiteral("G FOLDER_OPEN . ."),
        // Level 10: no image in any tree column.
        QStringLiteral("Z . . ."),
    };
    EXPECT_EQ(treeCells(grid, 3).join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
    for (int c = 4; c <= 10; ++c)
        EXPECT_TRUE(grid.Model().GetCellStyle(9, c).GetValue().isEmpty()) << c;
    if (qEnvironmentVariableIsSet("QV_SHOT"))
        fx.host->grab().save(qEnvironmentVariable("QV_SHOT"));
    // Tree cells are the grid's standard colour and take no input.
    const CellStyle cell = grid.Model().GetCellStyle(3, 1);
    EXPECT_TRUE(cell.GetReadOnly());
    EXPECT_EQ(cell.GetInterior(), colourOf(xfGetEnvironment()->GetDrawingStyle(QStringLiteral("QGPL"))->m_window));

    // A click on B's folder image closes it: c and d go, B shows closed.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid.visualRect(grid.Model().index(3, 2)).center());
    const QStringList closed = treeCells(grid, 2);
    ASSERT_EQ(closed.size(), 6) << closed.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(closed.at(1), QStringLiteral("B TEE_CONN3 FOLDER_CLOSE"));
    EXPECT_EQ(closed.at(2), QStringLiteral("E ANGLE_CONN3 FOLDER_OPEN"));
}

// Under the integrated look no cell holds an image: the grid draws its own
// glyphs, and folders still open and close with a click.
TEST_F(SubfileTreeRows, TheIntegratedLookDrawsGlyphsInsteadOfImages)
{
    look.integrated = true;

    addTree();
    xfSubfileControlEx& grid = fx.create();
    const QStringList expected = {
        QStringLiteral("A g6 . ."),    QStringLiteral("B g9 g6 ."),  QStringLiteral("c g11 g9 g8"),
        QStringLiteral("d g11 g10 g8"), QStringLiteral("E g10 g6 ."), QStringLiteral("f . g10 g8"),
        QStringLiteral("G g6 . ."),    QStringLiteral("Z . . ."),
    };
    EXPECT_EQ(treeCells(grid, 3).join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
    for (int row = 2; row < grid.GetRowCount() - 1; ++row)
        for (int c = 1; c <= 3; ++c)
            EXPECT_FALSE(grid.Model().GetCellStyle(row, c).GetValue().startsWith(QLatin1String("#BMP")));

    // The glyph is drawn: the open folder's cell holds pixels other than
    // its interior.
    fx.host->show();
    QApplication::processEvents();
    const QRect rect = grid.visualRect(grid.Model().index(2, 1));
    const QImage image = grid.viewport()->grab(rect).toImage();
    const QColor interior = grid.Model().GetCellStyle(2, 1).GetInterior();
    int drawn = 0;
    for (int y = 1; y < image.height() - 1; ++y)
        for (int x = 1; x < image.width() - 1; ++x)
            drawn += QColor(image.pixel(x, y)) != interior ? 1 : 0;
    EXPECT_GT(drawn, 10);
    if (qEnvironmentVariableIsSet("QV_SHOT"))
        fx.host->grab().save(qEnvironmentVariable("QV_SHOT") + QStringLiteral(".integrated.png"));

    // The folder A closes with a click on its glyph and opens again.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    const QStringList closed = treeCells(grid, 1);
    ASSERT_EQ(closed.size(), 3) << closed.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(closed.at(0), QStringLiteral("A g7"));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid.visualRect(grid.Model().index(2, 1)).center());
    EXPECT_EQ(treeCells(grid, 1).size(), 8);
}

// Folder mode under the integrated look: the folder row keeps its image
// column (a glyph) and the caption after it; a click still closes it.
TEST_F(SubfileTreeRows, FoldersOfTheIntegratedLookOpenAndClose)
{
    look.integrated = true;

    fx.addField(QStringLiteral("GRP"), 'A', 3, 2);
    fx.addField(QStringLiteral("NAME"), 'A', 10, 6);
    const char* rows[][2] = {{"G1", "ROSSI"}, {"G2", "VERDI"}, {"G1", "BIANCHI"}};
    int number = 0;
    for (const auto& r : rows)
        addRow(*fx.subfile, ++number, {QString::fromLatin1(r[0]), QString::fromLatin1(r[1])});
    fx.subfile->m_groupFieldNames = QStringList{QStringLiteral("GRP")};
    fx.subfile->m_orderFieldNames = QStringList{QStringLiteral("GRP")};
    fx.subfile->SetFolderMode(0);
    fx.subfile->m_openLevel = 1;
    xfSubfileControlEx& grid = fx.create();
    ASSERT_EQ(grid.GetRowCount(), 2 + 5 + 1);
    const CellStyle image = grid.Model().GetCellStyle(2, 1);
    EXPECT_TRUE(image.GetValue().isEmpty());
    EXPECT_EQ(image.GetUserAttribute(xfSubfileControlEx::TreeGlyphAttribute).toInt(), 2);
    EXPECT_EQ(grid.CoveredRowFirstColumn(2), 2);
    EXPECT_EQ(grid.Model().GetCellStyle(2, 2).GetValue(), QStringLiteral("G1"));
    EXPECT_EQ(grid.Model().GetCellStyle(4, 1).GetUserAttribute(xfSubfileControlEx::TreeGlyphAttribute).toInt(), 5);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid.visualRect(grid.Model().index(2, 1)).center());
    EXPECT_EQ(grid.GetRowCount(), 2 + 3 + 1);
    EXPECT_EQ(grid.Model().GetCellStyle(2, 1).GetUserAttribute(xfSubfileControlEx::TreeGlyphAttribute).toInt(), 1);
}

// Easy reading without attribute 640: records 1, 3 and 5 of every group
// take the hierarchical alternate colour, the others the alternate colour;
// the group column and the folder rows keep the standard colour, and a
// folder's caption is bold and green.
TEST_F(SubfileTreeRows, RecordsOfEachGroupAlternateTheGroupColours)
{
    fx.addField(QStringLiteral("GRP"), 'A', 3, 2);
    fx.addField(QStringLiteral("NAME"), 'A', 10, 6);
    QStringList groups;
    for (int i = 0; i < 6; ++i)
        groups << QStringLiteral("G1");
    groups << QStringLiteral("G2") << QStringLiteral("G2") << QStringLiteral("G2");
    int number = 0;
    for (const QString& g : groups)
        addRow(*fx.subfile, ++number, {g, QStringLiteral("N%1").arg(number)});
    fx.subfile->m_groupFieldNames = QStringList{QStringLiteral("GRP")};
    fx.subfile->m_orderFieldNames = QStringList{QStringLiteral("GRP")};
    fx.subfile->SetFolderMode(0);
    fx.subfile->m_openLevel = 1;
    xfSubfileControlEx& grid = fx.create();
    // (The style is asked for once the grid is made: making styles may
    // move those made before.)
    const auto drawing = [] { return xfGetEnvironment()->GetDrawingStyle(QStringLiteral("QGPL")); };
    const quint32 alternate = drawing()->m_alternateRow;
    const quint32 group = drawing()->m_gridAltGroup;
    drawing()->m_alternateRow = 0x00D0E0F0;
    drawing()->m_gridAltGroup = 0x0080C0A0;
    struct Restore
    {
        decltype(drawing) d;
        quint32 a, g;
        ~Restore() { d()->m_alternateRow = a, d()->m_gridAltGroup = g; }
    } restore{drawing, alternate, group};
    const QColor altGroup = colourOf(drawing()->m_gridAltGroup);
    const QColor alt = colourOf(drawing()->m_alternateRow);
    QStringList shades;
    for (int row = 2; row < grid.GetRowCount() - 1; ++row) {
        xfSubfileRow* entry = fx.subfile->GetRow(grid.GetRecordIndex(row, 2));
        const CellStyle data = grid.Model().GetCellStyle(row, 2);
        if (entry->m_folder) {
            EXPECT_EQ(data.GetInterior(), QColor(Qt::white)) << row;
            EXPECT_EQ(data.GetTextColor(), QColor(0, 128, 0)) << row;
            EXPECT_EQ(data.GetFont().weight(), QFont::Bold) << row;
            shades << QStringLiteral("F");
            continue;
        }
        EXPECT_EQ(grid.Model().GetCellStyle(row, 1).GetInterior(), QColor(Qt::white)) << row;
        const QColor interior = data.GetInterior();
        shades << QStringLiteral("%1%2").arg(entry->m_positionInGroup).arg(
                      interior == altGroup ? QStringLiteral("g") : interior == alt ? QStringLiteral("a") : QStringLiteral("?"));
    }
    EXPECT_EQ(shades.join(QLatin1Char(' ')), QStringLiteral("F 1g 2a 3g 4a 5g 6a F 1g 2a 3g"));
}

// Counts the paints of a widget.
class PaintCounter : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
    int paints = 0;
};

// The level commands as the frame sends them to the subfile (two group
// fields, all folders closed at first): 9105 opens one level more, and at
// the deepest level only redraws; 9104 closes one level, and at the top
// level without summary fields neither changes nor redraws; 9102 opens
// everything, 9103 closes everything.
TEST_F(SubfileTreeRows, LevelCommandsOpenAndCloseFoldersLevelByLevel)
{
    groupInTwoLevels(fx, 0);
    xfSubfileControlEx& grid = fx.create();
    fx.host->show();
    QTest::qWait(50);
    PaintCounter counter;
    grid.viewport()->installEventFilter(&counter);
    // Shown rows (without the header band and the closing row), the
    // model's current level and whether the grid was painted.
    const auto send = [&](int code) {
        counter.paints = 0;
        xfSubfileMessage message(code);
        fx.subfile->UpdateAllObservers(nullptr, &message);
        QTest::qWait(80);
        return QStringLiteral("%1 rows, level %2%3")
            .arg(grid.GetRowCount() - 3)
            .arg(fx.subfile->m_treeLevel)
            .arg(counter.paints > 0 ? QStringLiteral(", painted") : QString());
    };
    EXPECT_EQ(grid.GetRowCount() - 3, 2);
    EXPECT_EQ(send(9104), QStringLiteral("2 rows, level 0"));
    EXPECT_EQ(send(9105), QStringLiteral("5 rows, level 1, painted"));
    EXPECT_EQ(send(9105), QStringLiteral("9 rows, level 2, painted"));
    EXPECT_EQ(send(9105), QStringLiteral("9 rows, level 2, painted"));
    EXPECT_EQ(send(9104), QStringLiteral("5 rows, level 1, painted"));
    EXPECT_EQ(send(9102), QStringLiteral("9 rows, level 2, painted"));
    EXPECT_EQ(send(9103), QStringLiteral("2 rows, level 0, painted"));
    EXPECT_EQ(send(9104), QStringLiteral("2 rows, level 0"));
    // A click closes a folder as before: A, then B with its open X.
    EXPECT_EQ(send(9102), QStringLiteral("9 rows, level 2, painted"));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid.visualRect(grid.Model().index(2, 1)).center());
    EXPECT_EQ(grid.GetRowCount() - 3, 4);
    grid.viewport()->removeEventFilter(&counter);
}

// Tree mode: the level count of the tree is the deepest level.
TEST_F(SubfileTreeRows, LevelCommandsOfATree)
{
    addTree();
    xfSubfileControlEx& grid = fx.create();
    const auto send = [&](int code) {
        xfSubfileMessage message(code);
        fx.subfile->UpdateAllObservers(nullptr, &message);
        return QStringLiteral("%1 rows, level %2").arg(grid.GetRowCount() - 3).arg(fx.subfile->m_treeLevel);
    };
    EXPECT_EQ(send(9103), QStringLiteral("2 rows, level 0"));
    // (G's node of level 10 shows under G.)
    EXPECT_EQ(send(9105), QStringLiteral("5 rows, level 1"));
    EXPECT_EQ(send(9105), QStringLiteral("8 rows, level 2"));
    EXPECT_EQ(send(9104), QStringLiteral("5 rows, level 1"));
    EXPECT_EQ(send(9102), QStringLiteral("8 rows, level 11"));
    EXPECT_EQ(treeCells(grid, 2).at(1), QStringLiteral("B TEE_CONN3 FOLDER_OPEN"));
}

} // namespace
