// The demo program's customer cards against the gateway simulator: menu
// choice 4 opens a list whose records take two lines each.
#include "SubfileGridDemoSupport.h"

#include "queries/core/xfObjectURL.h"
#include "subfile/grid/xfSubfileExtComboControl.h"
#include "model/xfSubfileModelEx.h"
#include "model/xfSubfileRow.h"

#include <QFile>
#include <QComboBox>
#include <QImage>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace qv::test;

namespace {

class CustomerCardsSim : public SubfileGridDemoSim
{
protected:
    xfSubfileControlEx* openCards()
    {
        viewport = std::make_unique<xfFormatViewport>();
        const ::testing::AssertionResult opened = openDemoMenuChoice(job, host, *viewport, QStringLiteral("4"));
        EXPECT_TRUE(opened);
        return opened ? host->findChild<xfSubfileControlEx*>() : nullptr;
    }
    int fieldIndex(xfSubfileControlEx& grid, const char* name)
    {
        xfSubfileModel* model = grid.GetSubfileModel();
        for (int i = 0; i < model->GetFormatFieldCount(); ++i)
            if (model->GetFormatField(i)->m_Name.endsWith(QLatin1String(name)))
                return i;
        return -1;
    }
    // What the object broker does for a waiting picture: fetches it into
    // the cache and marks it ready.
    void deliverPicture(const QString& link)
    {
        xfObjectURL url(link, QStringLiteral("QVDEMO"));
        QString cache;
        ASSERT_TRUE(url.GetCachePath(link, cache));
        ASSERT_TRUE(url.FetchIFSObject(*job->GetSession(), link, cache));
        QString ready;
        url.BuildMarkerFileName(cache, QStringLiteral(".rdy"), ready);
        QFile marker(ready);
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    }
};

TEST_F(CustomerCardsSim, ChoiceFourShowsEveryCustomerOnTwoRows)
{
    xfSubfileControlEx* grid = openCards();
    ASSERT_NE(grid, nullptr) << dumpWidgetTree(host.get()).toStdString();
    EXPECT_TRUE(grid->isVisible());
    EXPECT_EQ(grid->m_flatArrangement, 0);
    EXPECT_EQ(grid->m_rowsPerRecord, 2);
    // Eight customers on the page, two rows each, below two heading rows.
    EXPECT_EQ(grid->GetRowCount(), 2 + 8 * 2);
    EXPECT_EQ(grid->GetFirstRowOfRecord(0), 2);
    EXPECT_EQ(grid->GetFirstRowOfRecord(3), 8);
    EXPECT_TRUE(compareWithGolden(QStringLiteral("subfile_customer_cards"), dumpGrid(*grid, 8)));
    if (qEnvironmentVariableIsSet("QV_SHOT"))
        host->grab().save(qEnvironmentVariable("QV_SHOT"));
}

// The status icon is drawn from the host's resource container with its
// tip; the picture of each customer shows the download placeholder at once
// and itself once the grid's timer found it in the object cache.
TEST_F(CustomerCardsSim, IconsAndPicturesOfTheCards)
{
    xfSubfileControlEx* grid = openCards();
    ASSERT_NE(grid, nullptr);
    int row = -1;
    int iconCol = -1;
    int pictureCol = -1;
    xfSubfileModel* model = grid->GetSubfileModel();
    const auto fieldIndex = [&](const char* name) {
        for (int i = 0; i < model->GetFormatFieldCount(); ++i)
            if (model->GetFormatField(i)->m_Name.endsWith(QLatin1String(name)))
                return i;
        return -1;
    };
    ASSERT_EQ(grid->FindCellOfField(row, iconCol, fieldIndex("ICON"), 0), 1);
    EXPECT_EQ(grid->Model().data(grid->Model().index(row, iconCol), Qt::ToolTipRole).toString(),
              QStringLiteral("Cliente in regola"));
    int pictureRow = -1;
    ASSERT_EQ(grid->FindCellOfField(pictureRow, pictureCol, fieldIndex("PICT"), 0), 1);
    const QRect iconRect = grid->visualRect(grid->Model().index(row, iconCol));
    const QRect pictureRect = grid->visualRect(grid->Model().index(pictureRow, pictureCol));
    // Some pixels of the cell that are neither its ground nor grey text.
    const auto colourful = [&](const QRect& r) {
        const QImage image = grid->viewport()->grab(r).toImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (qAbs(c.red() - c.green()) > 60 || qAbs(c.green() - c.blue()) > 60)
                    ++n;
            }
        return n;
    };
    EXPECT_GT(colourful(iconRect), 20);
    // The grid waits for nothing: the picture comes with the timer, once
    // the object broker fetched it.
    EXPECT_LT(colourful(pictureRect), 40);
    for (const char* name : {"ROSSO", "VERDE", "BLU"})
        deliverPicture(QStringLiteral("/QUOVANE400/QVDEMO/CLIENTI/%1.BMP").arg(QLatin1String(name)));
    bool arrived = false;
    for (int i = 0; i < 60 && !arrived; ++i) {
        QTest::qWait(100);
        arrived = colourful(pictureRect) > 100;
    }
    EXPECT_TRUE(arrived);
    if (qEnvironmentVariableIsSet("QV_SHOT"))
        host->grab().save(qEnvironmentVariable("QV_SHOT") + QStringLiteral(".later.png"));
}

} // namespace

namespace {

// The class of each card is chosen from the record's own list: a click on
// the text steps to the next class round the end, a click on the arrow
// opens the list, a letter chooses the class it begins, Delete empties it.
TEST_F(CustomerCardsSim, TheClassIsChosenFromTheRecordsOwnList)
{
    xfSubfileControlEx* grid = openCards();
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(grid->m_extCombo, nullptr);
    xfSubfileModel* model = grid->GetSubfileModel();
    const int field = fieldIndex(*grid, "CLASS");
    int row = -1;
    int col = -1;
    // Customer 1 (in order): A, B, C.
    ASSERT_EQ(grid->FindCellOfField(row, col, field, 0), 1);
    xfFieldModel* cell = model->GetCellField(0, field);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->GetValue().trimmed(), QStringLiteral("A"));
    EXPECT_EQ(grid->m_extCombo->DisplayTextOf(row, col).simplified(), QStringLiteral("A - Ottimo"));
    const QRect rect = grid->visualRect(grid->Model().index(row, col));
    const QPoint text(rect.left() + 5, rect.center().y());
    grid->SetCurrentCell(row, col);
    for (const char* expected : {"B", "C", "A"}) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, text);
        EXPECT_EQ(cell->GetValue().trimmed(), QLatin1String(expected));
    }
    EXPECT_TRUE(cell->IsChanged());
    // A letter: "c" is looked for as "C".
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_C);
    EXPECT_EQ(cell->GetValue().trimmed(), QStringLiteral("C"));
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_TRUE(cell->GetValue().trimmed().isEmpty());
    EXPECT_TRUE(grid->m_extCombo->DisplayTextOf(row, col).trimmed().isEmpty());
    // The arrow: the list of this record (customer 3, negative balance: C
    // and D only).
    ASSERT_EQ(grid->FindCellOfField(row, col, field, 2), 1);
    const QRect third = grid->visualRect(grid->Model().index(row, col));
    grid->SetCurrentCell(row, col);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(third.right() - 4, third.center().y()));
    auto* box = grid->viewport()->findChild<QComboBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->count(), 2);
    box->hidePopup();
}

} // namespace

namespace {

// Grouped by city (the model's grouping), the cards become one row a
// record under a folder per city; a click on a folder's first column
// closes it and another opens it again.
TEST_F(CustomerCardsSim, GroupedByCityTheCardsShowFoldersThatClose)
{
    xfSubfileControlEx* grid = openCards();
    ASSERT_NE(grid, nullptr);
    xfSubfileModelEx* model = grid->GetSubfileModelEx();
    const int city = fieldIndex(*grid, "CITY");
    ASSERT_GE(city, 0);
    const QString name = model->GetFormatField(city)->m_Name;
    QStringList cities;
    for (int r = 0; r < model->GetRowCount(); ++r)
        if (xfFieldModel* f = model->GetRow(r)->FindField(name); f && !cities.contains(f->GetValue().trimmed()))
            cities << f->GetValue().trimmed();
    ASSERT_GE(cities.size(), 2);
    const int records = model->GetRowCount();
    model->m_flatOverride = 0;
    model->m_groupFieldNames = QStringList{name};
    model->m_orderFieldNames = QStringList{name};
    model->SetFolderMode(0);
    model->m_openLevel = 1;
    grid->ResetLayoutState();
    model->BuildColumnTable();
    // The group column comes first, as the host's layout puts it.
    model->ApplyColumnLayout();
    grid->InitGridLayout();
    grid->RecalcLayout();
    ASSERT_EQ(grid->m_flatArrangement, 1);
    // A folder per city above its customers, then the closing row.
    EXPECT_EQ(grid->GetRowCount(), 2 + records + int(cities.size()) + 1);
    xfSubfileRow* folder = model->GetRow(grid->GetRecordIndex(2, 1));
    ASSERT_TRUE(folder && folder->m_folder);
    // The folder's image, or under the integrated look the grid's glyph.
    const auto image = [&] {
        const CellStyle style = grid->Model().GetCellStyle(2, 1);
        if (style.GetControl() == xfSubfileControlEx::TreeGlyphControlId)
            return QStringLiteral("glyph %1").arg(style.GetUserAttribute(xfSubfileControlEx::TreeGlyphAttribute).toInt());
        return style.GetValue();
    };
    const bool integrated = !xfSubfileControlEx::ShowsFolderImages();
    EXPECT_EQ(image(), integrated ? QStringLiteral("glyph 2") : QStringLiteral("#BMP(\"FOLDER_MINUS\")"));
    cities.sort();
    EXPECT_EQ(grid->Model().GetCellStyle(2, 2).GetValue(), cities.first());
    int inFirst = 0;
    for (xfSubfileRow* r = folder->m_firstChild; r; r = r->m_nextSibling)
        ++inFirst;
    if (qEnvironmentVariableIsSet("QV_SHOT"))
        host->grab().save(qEnvironmentVariable("QV_SHOT") + QStringLiteral(".grouped.png"));

    const QPoint first = grid->visualRect(grid->Model().index(2, 1)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, first);
    EXPECT_EQ(grid->GetRowCount(), 2 + records + int(cities.size()) + 1 - inFirst);
    EXPECT_EQ(image(), integrated ? QStringLiteral("glyph 1") : QStringLiteral("#BMP(\"FOLDER_PLUS\")"));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, first);
    EXPECT_EQ(grid->GetRowCount(), 2 + records + int(cities.size()) + 1);
}

} // namespace

namespace {

// F8 asks the program to group the cards by city: its answer names the
// grouping (and the one-row arrangement) in the control record's hidden
// field, and the grid shows a folder per city of the page, in city order,
// whose click on its first column closes it; F8 again gives the two-line
// cards back.
TEST_F(CustomerCardsSim, F8GroupsTheCardsByCityAndAgainNoLonger)
{
    xfSubfileControlEx* grid = openCards();
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(pressKey(host.get(), Qt::Key_F8));
    QApplication::processEvents();
    const auto shownGrid = [&]() -> xfSubfileControlEx* {
        for (xfSubfileControlEx* g : host->findChildren<xfSubfileControlEx*>())
            if (g->isVisible())
                return g;
        return nullptr;
    };
    grid = shownGrid();
    ASSERT_NE(grid, nullptr);
    QStringList notes;
    for (const QJsonObject& o : simtest::readRequestLog(m_log))
        if (o.value(QStringLiteral("action")).toString() == QLatin1String("PROCEED"))
            notes << o.value(QStringLiteral("note")).toString();
    ASSERT_FALSE(notes.isEmpty());
    EXPECT_EQ(notes.last(), QStringLiteral("Per citta"));
    xfSubfileModelEx* model = grid->GetSubfileModelEx();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->m_groupFieldNames, QStringList{QStringLiteral("CITY")});
    EXPECT_EQ(grid->m_flatArrangement, 1);
    const int city = fieldIndex(*grid, "CITY");
    ASSERT_GE(city, 0);
    QStringList cities;
    for (int r = 0; r < model->GetRowCount(); ++r)
        if (xfSubfileRow* row = model->GetRow(r); row && !row->m_folder)
            if (xfFieldModel* f = row->FindField(model->GetFormatField(city)->m_Name))
                cities << f->GetValue().trimmed();
    ASSERT_FALSE(cities.isEmpty());
    // The program wrote them in city order.
    QStringList sorted = cities;
    sorted.sort();
    EXPECT_EQ(cities, sorted);
    cities.removeDuplicates();
    const int records = int(sorted.size());
    EXPECT_EQ(grid->GetRowCount(), 2 + records + int(cities.size()) + 1);
    xfSubfileRow* folder = model->GetRow(grid->GetRecordIndex(2, 1));
    ASSERT_TRUE(folder && folder->m_folder);
    EXPECT_EQ(grid->Model().GetCellStyle(2, 2).GetValue(), cities.first());
    int inFirst = 0;
    for (xfSubfileRow* r = folder->m_firstChild; r; r = r->m_nextSibling)
        ++inFirst;
    if (qEnvironmentVariableIsSet("QV_SHOT"))
        host->grab().save(qEnvironmentVariable("QV_SHOT") + QStringLiteral(".f8.png"));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid->visualRect(grid->Model().index(2, 1)).center());
    EXPECT_EQ(grid->GetRowCount(), 2 + records + int(cities.size()) + 1 - inFirst);

    ASSERT_TRUE(pressKey(host.get(), Qt::Key_F8));
    QApplication::processEvents();
    grid = shownGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->GetSubfileModelEx()->m_groupFieldNames.isEmpty());
    EXPECT_EQ(grid->m_flatArrangement, 0);
    EXPECT_EQ(grid->m_rowsPerRecord, 2);
}

} // namespace
