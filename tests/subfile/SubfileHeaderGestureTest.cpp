// Column moves and width drags in the header band of the demo customer
// list: what they store in the field order, and what the switches and the
// locked fields refuse. The display file names the list's fields without
// the record format's prefix (NAME for QVCUSTSFLNAME), and so does the order.
#include "SubfileGridDemoSupport.h"

#include "environment/xfProfileSettings.h"
#include "views/xfFormatController.h"

#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace qv::test;

namespace {

class SubfileHeaderGestures : public CustomerListGridTest
{
protected:
    void TearDown() override
    {
        m_env->m_columnMoves = 1;
        CustomerListGridTest::TearDown();
    }

    QStringList columnNames() const
    {
        QStringList names;
        for (int c = 1; c < grid->GetColCount(); ++c)
            if (xfFieldModel* f = model->GetColumnCellField(c - 1))
                names << f->m_Name;
        return names;
    }
    QString savedOrder() const
    {
        return xfGetProfileStringFromFile(model->GetSettingsFile(), model->GetSettingsSection(),
                                          QStringLiteral("FieldsOrder"), QStringLiteral("<none>"));
    }

    QTableView* band() const { return grid->FrozenTopView(); }
    int captionY() const { return band()->rowViewportPosition(1) + band()->rowHeight(1) / 2; }
    // Presses on a point of the header band, moves in steps, lets go.
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* surface = band()->viewport();
        QTest::mousePress(surface, Qt::LeftButton, modifiers, from);
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(surface, from + (to - from) * step / 4);
        QTest::mouseRelease(surface, Qt::LeftButton, modifiers, to);
        QApplication::processEvents();
    }
    void dragEdge(int col, int dx, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const int right = band()->columnViewportPosition(col) + band()->columnWidth(col) - 1;
        drag(QPoint(right, captionY()), QPoint(right + dx, captionY()), modifiers);
    }
    // Drags the header of `col` onto the left quarter of `target`.
    void moveColumn(int col, int target)
    {
        const QPoint from(band()->columnViewportPosition(col) + band()->columnWidth(col) / 2, captionY());
        const QPoint to(band()->columnViewportPosition(target) + band()->columnWidth(target) / 4, captionY());
        drag(from, to);
    }
};

TEST_F(SubfileHeaderGestures, DraggingAHeaderBeforeTheFirstColumnRewritesTheFieldOrder)
{
    const int name = columnOf("NAME");
    ASSERT_GT(name, 1);
    const QStringList before = columnNames();
    moveColumn(name, 1);
    ASSERT_TRUE(savedOrder().startsWith(QLatin1String("NAME:W30;"))) << savedOrder().toStdString();
    QStringList expected = before;
    expected.move(name - 1, 0);
    EXPECT_EQ(columnNames(), expected);
    EXPECT_EQ(grid->GetHeaderText(0, 1), QStringLiteral("Ragione sociale"));
    EXPECT_EQ(grid->Model().GetCellStyle(2, 1).GetValue(), QStringLiteral("ROSSI SRL"));

    // Enter: the host shows the list again, laid out from the saved order.
    auto* controller = dynamic_cast<xfFormatController*>(viewport->GetController());
    ASSERT_NE(controller, nullptr);
    const int answers = count("PROCEED");
    EXPECT_EQ(controller->OnEnterKey(), 1);
    QApplication::processEvents();
    EXPECT_EQ(count("PROCEED"), answers + 1);
    grid = host->findChild<xfSubfileControlEx*>();
    ASSERT_NE(grid, nullptr);
    model = grid->GetSubfileModelEx();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(columnNames(), expected);
    EXPECT_EQ(grid->GetHeaderText(0, 1), QStringLiteral("Ragione sociale"));
    EXPECT_EQ(grid->Model().GetCellStyle(2, 1).GetValue(), QStringLiteral("ROSSI SRL"));
    EXPECT_TRUE(savedOrder().startsWith(QLatin1String("NAME:W30;")));
}

TEST_F(SubfileHeaderGestures, NothingMovesWithTheSwitchOffOrOverALockedField)
{
    const QStringList before = columnNames();
    const QString order = savedOrder();
    m_env->m_columnMoves = 0;
    moveColumn(columnOf("NAME"), 1);
    EXPECT_EQ(columnNames(), before);
    EXPECT_EQ(savedOrder(), order);

    m_env->m_columnMoves = 1;
    model->m_lockedFields = QStringList{QStringLiteral("CODE")};
    const int code = columnOf("CODE");
    ASSERT_EQ(code, 2);
    // The locked field stays, and nothing passes in front of it.
    moveColumn(code, 4);
    EXPECT_EQ(columnNames(), before);
    moveColumn(columnOf("CITY"), 1);
    EXPECT_EQ(columnNames(), before);
    EXPECT_EQ(savedOrder(), order);
    // Behind it columns still move.
    moveColumn(columnOf("CITY"), 3);
    EXPECT_EQ(columnNames().indexOf(QStringLiteral("CITY")), 2);
}

TEST_F(SubfileHeaderGestures, AWidthDragStoresTheWidthOnlyOfAFieldWithAnEntry)
{
    const int city = columnOf("CITY");
    ASSERT_GT(city, 0);
    const int cw = grid->m_charWidth;
    ASSERT_GT(cw, 0);

    // An order without the field: the column changes, nothing is stored.
    model->SaveFieldsOrder(QStringLiteral("CODE:W6;"));
    const int width = grid->GetColWidth(city);
    dragEdge(city, 5 * cw);
    EXPECT_EQ(grid->GetColWidth(city), width + 5 * cw);
    EXPECT_EQ(savedOrder(), QStringLiteral("CODE:W6;"));

    // With an entry, the new width in characters.
    model->SaveFieldsOrder(QStringLiteral("CODE:W6;CITY:W15;"));
    dragEdge(city, 2 * cw);
    EXPECT_EQ(savedOrder(),
              QStringLiteral("CODE:W6;CITY:W%1;").arg((width + 7 * cw) / cw));
}

TEST_F(SubfileHeaderGestures, AShiftWidthDragLetsTheTextsOfALongFieldWrap)
{
    const int name = columnOf("NAME");
    const int city = columnOf("CITY");
    ASSERT_GT(name, 0);
    // Fifteen characters: too short to wrap.
    dragEdge(city, grid->m_charWidth, Qt::ShiftModifier);
    QString heights;
    model->GetCustomHeightFields(heights);
    EXPECT_TRUE(heights.isEmpty()) << heights.toStdString();
    dragEdge(name, -10 * grid->m_charWidth, Qt::ShiftModifier);
    model->GetCustomHeightFields(heights);
    EXPECT_EQ(heights, QStringLiteral("NAME;"));
    EXPECT_EQ(xfGetProfileStringFromFile(model->GetSettingsFile(), model->GetSettingsSection(),
                                         QStringLiteral("CustomHieghtFields"), QString()),
              QStringLiteral("NAME;"));
    EXPECT_EQ(grid->Model().GetCellStyle(2, name).GetControl(), GridControlId::EditWithScroll);
    // Shift is let go.
    QTest::mouseMove(band()->viewport(), QPoint(1, captionY()));
}

} // namespace
