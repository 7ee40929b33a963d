// A long customer list read page by page as its grid is scrolled, in the
// mode where the client reads the subfile's pages itself: the grid has a row
// for every customer the host holds, and the rows that come into view are
// read from the simulator when they are first shown.
#include "SubfileGridDemoSupport.h"

#include "DemoCustomers.h"
#include "environment/xf400EnvironmentControl.h"
#include "host/xfUserProfileRequest.h"

#include <QJsonObject>
#include <QScrollBar>
#include <QTest>

#include <algorithm>

namespace {

using namespace qv::test;

class SubfileRangePaging : public SubfileGridDemoSim
{
protected:
    static constexpr int kCustomers = 2000;
    SubfileRangePaging() { m_simArguments = {QStringLiteral("--demo-customers"), QString::number(kCustomers)}; }

    void SetUp() override
    {
        SubfileGridDemoSim::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        readDemoProfile();
        if (HasFatalFailure())
            return;
        grid = openCustomerList();
        ASSERT_NE(grid, nullptr);
        model = grid->GetSubfileModelEx();
        ASSERT_NE(model, nullptr);
    }

    // The customer codes of the loaded rows.
    QList<int> codes() const
    {
        QList<int> out;
        for (int r = 0; r < model->GetRowCount(); ++r)
            if (xfSubfileRow* row = model->GetRow(r))
                if (xfFieldModel* code = row->FindField(QStringLiteral("CODE")))
                    out << code->GetValue().trimmed().toInt();
        return out;
    }
    // The page reads so far, each as the first and last record served
    // (the simulator notes them).
    QList<QPair<int, int>> pageRequests() const
    {
        QList<QPair<int, int>> out;
        for (const QJsonObject& o : simtest::readRequestLog(m_log)) {
            if (o.value(QStringLiteral("action")).toString() != QLatin1String("READSUBFILE"))
                continue;
            const QStringList range =
                o.value(QStringLiteral("note")).toString().section(QLatin1Char(' '), 1, 1).split(QLatin1Char('-'));
            out << qMakePair(range.value(0).toInt(), range.value(1).toInt());
        }
        return out;
    }
    void scrollTo(int value)
    {
        grid->verticalScrollBar()->setValue(value);
        QApplication::processEvents();
    }

    xfSubfileControlEx* grid = nullptr;
    xfSubfileModelEx* model = nullptr;
};

TEST_F(SubfileRangePaging, TheEndIsOnePageReadAndTheGapStaysUnread)
{
    const int loaded = model->GetRowCount();
    ASSERT_GT(loaded, 0);
    ASSERT_LT(loaded, kCustomers);
    EXPECT_EQ(model->GetPagingValue(xfFormatModel::SflLastRecord), kCustomers);
    // Two header rows, a row a customer, the closing row.
    EXPECT_EQ(grid->GetRowCount(), kCustomers + 3);
    const QList<qvsim::DemoCustomer> all = qvsim::generateDemoCustomers(kCustomers);
    const auto before = pageRequests();

    // Dragged to the end: one read of a page that ends with the last
    // customer; the customers between the first page and it are not read.
    scrollTo(grid->verticalScrollBar()->maximum());
    auto after = pageRequests();
    ASSERT_EQ(after.size(), before.size() + 1);
    const QPair<int, int> end = after.last();
    EXPECT_EQ(end.second, kCustomers);
    const int page = end.second - end.first + 1;
    EXPECT_GE(page, grid->LastVisibleRecord() - grid->FirstVisibleRecord() + 1);
    EXPECT_LE(page, 2 * loaded);
    EXPECT_EQ(model->GetRow(loaded), nullptr);
    EXPECT_EQ(model->GetRow(end.first - 2), nullptr);
    EXPECT_FALSE(model->IsComplete());
    // The rows stand at their record numbers: the list holds the first page
    // and the last one, the grid still stands for every customer.
    EXPECT_EQ(model->GetLoadedRowCount(), loaded + page);
    EXPECT_EQ(model->GetRowCount(), kCustomers);
    EXPECT_EQ(grid->GetRowCount(), kCustomers + 3);
    for (int record : {1, loaded, end.first, kCustomers}) {
        xfSubfileRow* row = model->GetRow(record - 1);
        ASSERT_NE(row, nullptr) << record;
        EXPECT_EQ(row->m_recordNumber, record);
        EXPECT_EQ(row->FindField(QStringLiteral("CODE"))->GetValue().trimmed().toInt(), all.at(record - 1).code);
    }
    EXPECT_EQ(grid->LastVisibleRecord(), kCustomers);
    EXPECT_EQ(grid->Model().GetCellStyle(grid->GetFirstRowOfRecord(kCustomers - 1), 0).GetValue(), QString::number(kCustomers));

    // Up a line at a time from the end: the line that shows the record
    // before that page reads the page before it.
    while (pageRequests().size() == after.size() && grid->FirstVisibleRecord() > 1)
        scrollTo(grid->verticalScrollBar()->value() - 1);
    after = pageRequests();
    ASSERT_EQ(after.size(), before.size() + 2);
    EXPECT_EQ(after.last(), qMakePair(end.first - page, end.first - 1));

    // A jump into the middle reads the page around the customers shown.
    scrollTo(kCustomers / 2);
    after = pageRequests();
    ASSERT_EQ(after.size(), before.size() + 3);
    EXPECT_LE(after.last().first, grid->FirstVisibleRecord());
    EXPECT_GE(after.last().second, grid->LastVisibleRecord());
    EXPECT_LT(after.last().first, kCustomers / 2 - 5);
    for (int record = grid->FirstVisibleRecord(); record <= grid->LastVisibleRecord(); ++record) {
        xfSubfileRow* row = model->GetRow(record - 1);
        ASSERT_NE(row, nullptr) << record;
        EXPECT_EQ(row->FindField(QStringLiteral("CODE"))->GetValue().trimmed().toInt(), all.at(record - 1).code);
    }

    // Back to the top and down to the end again: all of it is read, nothing
    // is asked.
    scrollTo(0);
    scrollTo(grid->verticalScrollBar()->maximum());
    EXPECT_EQ(pageRequests().size(), after.size());
}

TEST_F(SubfileRangePaging, AScrollOfALineReadsAPageAndScrollsInsideItAskNothing)
{
    const int loaded = model->GetRowCount();
    ASSERT_LT(loaded, kCustomers);
    const int requests = int(pageRequests().size());
    // Line by line down through the loaded rows nothing is asked; the line
    // that brings the row after them into view reads a page behind them.
    for (int line = 0; line <= loaded && pageRequests().size() == requests; ++line) {
        EXPECT_LE(grid->LastVisibleRecord(), loaded);
        scrollTo(grid->verticalScrollBar()->value() + 1);
    }
    auto after = pageRequests();
    ASSERT_EQ(after.size(), requests + 1);
    EXPECT_EQ(after.last().first, loaded + 1);
    const int page = model->GetRowCount() - loaded;
    EXPECT_GE(page, 100);
    EXPECT_FALSE(model->IsComplete());
    // Lines inside that page ask nothing more.
    scrollTo(grid->verticalScrollBar()->value() + page / 2);
    EXPECT_EQ(pageRequests().size(), after.size());
    EXPECT_EQ(model->GetRowCount(), loaded + page);
}

// Alt+O on the name column asks the host for the list by name; the rows
// read as the list is scrolled to its end keep that order.
TEST_F(SubfileRangePaging, PagesReadAfterASortKeepItsOrder)
{
    int name = -1;
    for (int c = 1; c < grid->GetColCount(); ++c)
        if (xfFieldModel* f = model->GetColumnCellField(c - 1); f && f->m_Name == QLatin1String("NAME"))
            name = c;
    ASSERT_GT(name, 0);
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    grid->setFocus(Qt::OtherFocusReason);
    grid->SetCurrentCell(2, name);
    QApplication::processEvents();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::AltModifier);
    QApplication::processEvents();
    const int loaded = model->GetRowCount();
    ASSERT_LT(loaded, kCustomers);

    scrollTo(grid->verticalScrollBar()->maximum());
    // The first page and the last one, in the host's order.
    QStringList names;
    for (int r = 0; r < model->GetRowCount(); ++r)
        if (xfSubfileRow* row = model->GetRow(r))
            if (xfFieldModel* f = row->FindField(QStringLiteral("NAME")))
                names << f->GetValue().trimmed();
    ASSERT_GT(names.size(), loaded);
    ASSERT_NE(model->GetRow(kCustomers - 1), nullptr);
    QStringList sorted = names;
    std::stable_sort(sorted.begin(), sorted.end());
    EXPECT_EQ(names, sorted);
}

// Ctrl+End goes to the last customer the host holds, not the last one read:
// the keys reach the grid as a keyboard sends them.
TEST_F(SubfileRangePaging, CtrlEndGoesToTheLastCustomer)
{
    ASSERT_LT(model->GetRowCount(), kCustomers);
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    grid->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // Up from the closing row: the last customer's row.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QApplication::processEvents();
    int row = -1;
    int col = -1;
    ASSERT_TRUE(grid->GetCurrentCell(row, col));
    EXPECT_EQ(grid->GetRecordIndex(row, col) + 1, kCustomers);
    EXPECT_EQ(grid->LastVisibleRecord(), kCustomers);
    ASSERT_EQ(model->GetRowCount(), kCustomers);
    const QList<qvsim::DemoCustomer> all = qvsim::generateDemoCustomers(kCustomers);
    EXPECT_EQ(model->GetRow(kCustomers - 1)->FindField(QStringLiteral("CODE"))->GetValue().trimmed().toInt(),
              all.last().code);
}

// Outside that mode the grid stands for the loaded rows only, and the page
// rolls bring the rest.
TEST_F(SubfileGridDemoSim, OutsideTheReadingModeTheGridHoldsTheLoadedRowsOnly)
{
    m_env->m_pivoraModeOverride = 0;
    xfSubfileControlEx* grid = openCustomerList();
    ASSERT_NE(grid, nullptr);
    xfSubfileModelEx* model = grid->GetSubfileModelEx();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(grid->GetRowCount(), model->GetRowCount() + 3);
    EXPECT_FALSE(model->PagesByVisibleRange());
}

} // namespace
