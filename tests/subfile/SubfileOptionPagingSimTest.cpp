// Options typed on the rows of a customer list that reads its own pages (the
// demo's sign-on reads the user's profile, whose QVMODE "T" turns the mode
// on): Enter sends every changed row by its record number, whether the row
// came with the list, was read further down as the grid scrolled, or was
// read again after the host sorted the list. The simulator's demo program
// notes the customer each option reached.
#include "SubfileGridDemoSupport.h"

#include "DemoCustomers.h"
#include "environment/xf400EnvironmentControl.h"
#include "host/xfUserProfileRequest.h"

#include <QFontMetrics>
#include <QJsonObject>
#include <QScrollBar>
#include <QTest>

#include <algorithm>

namespace {

using namespace qv::test;

class SubfileOptionPaging : public SubfileGridDemoSim
{
protected:
    static constexpr int kCustomers = 2000;
    SubfileOptionPaging() { m_simArguments = {QStringLiteral("--demo-customers"), QString::number(kCustomers)}; }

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
        host->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    }

    int columnOf(const char* name) const
    {
        for (int c = 1; c < grid->GetColCount(); ++c)
            if (xfFieldModel* f = model->GetColumnCellField(c - 1); f && f->m_Name == QLatin1String(name))
                return c;
        return -1;
    }
    // The notes of the demo program's answers to PROCEED.
    QStringList proceedNotes() const
    {
        QStringList out;
        for (const QJsonObject& o : simtest::readRequestLog(m_log))
            if (o.value(QStringLiteral("action")).toString() == QLatin1String("PROCEED"))
                out << o.value(QStringLiteral("note")).toString();
        return out;
    }
    // The cell of `column` on record `record` (from 1) made current, then
    // keys to the widget that has the focus.
    void typeOn(int record, int column, const QString& text)
    {
        grid->setFocus(Qt::OtherFocusReason);
        grid->SetCurrentCell(grid->GetFirstRowOfRecord(record - 1), column);
        QApplication::processEvents();
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClicks(QApplication::focusWidget(), text);
        QApplication::processEvents();
    }
    void pressEnter()
    {
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        const int before = count("PROCEED");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        for (int i = 0; i < 200 && count("PROCEED") == before; ++i)
            QTest::qWait(20);
        QTest::qWait(50);
        ASSERT_EQ(count("PROCEED"), before + 1);
    }
    void sortByName()
    {
        grid->setFocus(Qt::OtherFocusReason);
        grid->SetCurrentCell(2, columnOf("NAME"));
        QApplication::processEvents();
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::AltModifier);
        QApplication::processEvents();
    }
    void scrollTo(int value)
    {
        grid->verticalScrollBar()->setValue(value);
        QApplication::processEvents();
    }

    xfSubfileControlEx* grid = nullptr;
    xfSubfileModelEx* model = nullptr;
};

TEST_F(SubfileOptionPaging, AnOptionReachesTheCustomerItsRowHolds)
{
    const QList<qvsim::DemoCustomer> all = qvsim::generateDemoCustomers(kCustomers);
    QList<qvsim::DemoCustomer> byName = all;
    std::stable_sort(byName.begin(), byName.end(),
                     [](const qvsim::DemoCustomer& a, const qvsim::DemoCustomer& b) { return a.name < b.name; });
    struct Case {
        const char* what;
        bool sort;          // Alt+O on the name column first
        bool toEnd;         // the grid dragged to its end first
        int record;         // the row's record number, from 1
        int code;           // the customer the row holds
    };
    const Case cases[] = {
        {"a row of the first page", false, false, 2, all.at(1).code},
        {"a row read further down", false, true, kCustomers - 1, all.at(kCustomers - 2).code},
        {"a row of the first page after the host sort", true, false, 2, byName.at(1).code},
        {"a row read further down after the host sort", true, true, kCustomers - 1, byName.at(kCustomers - 2).code},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case on a list opened afresh.
        grid = openCustomerList();
        ASSERT_NE(grid, nullptr);
        model = grid->GetSubfileModelEx();
        ASSERT_NE(model, nullptr);
        if (c.sort)
            sortByName();
        if (c.toEnd)
            scrollTo(grid->verticalScrollBar()->maximum());
        ASSERT_GE(model->GetRowCount(), c.record);
        xfFieldModel* code = model->GetRow(c.record - 1)->FindField(QStringLiteral("CODE"));
        ASSERT_NE(code, nullptr);
        ASSERT_EQ(code->GetValue().trimmed().toInt(), c.code);
        typeOn(c.record, columnOf("OPT"), QStringLiteral("1"));
        pressEnter();
        EXPECT_EQ(proceedNotes().last().toStdString(),
                  QStringLiteral("Opzione 1 sul cliente %1 eseguita.").arg(c.code).toStdString());
    }
}

// "Posiziona a" and an option answered with the list: the answer names the
// record the host put at the top (its top record number), and the grid reads
// that page and shows that record at its top, as the host's own paging does.
TEST_F(SubfileOptionPaging, TheListComesBackAtTheRecordTheHostPutOnTop)
{
    const QList<qvsim::DemoCustomer> all = qvsim::generateDemoCustomers(kCustomers);
    struct Case {
        const char* what;
        const char* position; // typed in "Posiziona a" ("" for none)
        int optionRecord;     // the row an option is typed on (0 for none)
        int top;              // the record the host put at the top
        bool exactTop;        // the grid shows it as its first row
        const char* read;     // the one page read for the answer (null: not checked)
    };
    const Case cases[] = {
        {"position to the 150th customer", "#150", 0, 150, true, "rows 150-249 "},
        {"position to the last page (the host shows its last 15)", "#1995", 0, kCustomers - 14, false,
         "rows 1901-2000 "},
        {"an option on row 68 comes back on row 68", "", 68, 68, true, "rows 68-167 "},
    };
    auto readNotes = [this] {
        QStringList out;
        for (const QJsonObject& o : simtest::readRequestLog(m_log))
            if (o.value(QStringLiteral("action")).toString() == QLatin1String("READSUBFILE"))
                out << o.value(QStringLiteral("note")).toString();
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        grid = openCustomerList();
        ASSERT_NE(grid, nullptr);
        model = grid->GetSubfileModelEx();
        ASSERT_NE(model, nullptr);
        host->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
        if (c.optionRecord > 0) {
            grid->ScrollToPosition(c.optionRecord);
            QApplication::processEvents();
            typeOn(c.optionRecord, columnOf("OPT"), QStringLiteral("1"));
        } else {
            auto* position = host->findChild<QWidget*>(QStringLiteral("QVCUSTCTLPOS"));
            ASSERT_NE(position, nullptr);
            position->setFocus(Qt::OtherFocusReason);
            QApplication::processEvents();
            ASSERT_EQ(QApplication::focusWidget(), position);
            QTest::keyClicks(position, QString::fromLatin1(c.position));
        }
        const qsizetype readsBefore = readNotes().size();
        pressEnter();
        QApplication::processEvents();
        // The answer's top record is read with its page, not every record
        // before it.
        const QStringList reads = readNotes().mid(readsBefore);
        ASSERT_FALSE(reads.isEmpty());
        if (c.read) {
            EXPECT_TRUE(reads.first().startsWith(QLatin1String(c.read))) << reads.join(QLatin1Char('|')).toStdString();
            for (const QString& read : reads)
                EXPECT_FALSE(read.startsWith(QLatin1String("rows 1-"))) << read.toStdString();
        }
        grid = host->findChild<xfSubfileControlEx*>();
        ASSERT_NE(grid, nullptr);
        model = grid->GetSubfileModelEx();
        ASSERT_NE(model, nullptr);
        ASSERT_GE(model->GetRowCount(), qMin(c.top + 14, kCustomers));
        // The record is in view; unless the list ends below it, at the top.
        EXPECT_LE(grid->FirstVisibleRecord(), c.top);
        EXPECT_GE(grid->LastVisibleRecord(), c.top);
        if (c.exactTop)
            EXPECT_EQ(grid->FirstVisibleRecord(), c.top);
        // The cursor is on the page shown, where the next key goes.
        int row = -1;
        int col = -1;
        ASSERT_TRUE(grid->GetCurrentCell(row, col));
        EXPECT_GE(grid->GetRecordIndex(row, col) + 1, grid->FirstVisibleRecord());
        EXPECT_LE(grid->GetRecordIndex(row, col) + 1, grid->LastVisibleRecord());
        xfFieldModel* code = model->GetRow(c.top - 1)->FindField(QStringLiteral("CODE"));
        ASSERT_NE(code, nullptr);
        EXPECT_EQ(code->GetValue().trimmed().toInt(), all.at(c.top - 1).code);
    }
}

// A list of 100 000 customers read page by page: the row-header column is
// wide enough for the largest record number, and the last row shows it whole.
class SubfileRecordHeaders : public SubfileOptionPaging
{
protected:
    SubfileRecordHeaders() { m_simArguments = {QStringLiteral("--demo-customers"), QStringLiteral("100000")}; }
};

TEST_F(SubfileRecordHeaders, TheRowHeaderColumnHoldsTheLargestRecordNumber)
{
    ASSERT_EQ(model->GetKnownRecordCount(), 100000);
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    QApplication::processEvents();
    const CellStyle header = grid->Model().GetCellStyle(grid->GetFirstRowOfRecord(100000 - 1), 0);
    EXPECT_EQ(header.GetValue(), QStringLiteral("100000"));
    // The font the number is drawn in: the cell's own, else the grid's.
    const QFont font = header.Has(CellStyle::HasFont) ? header.GetFont()
                       : grid->StandardStyle().Has(CellStyle::HasFont) ? grid->StandardStyle().GetFont()
                                                                       : grid->font();
    // The text is drawn 2 pixels in from each side of the cell.
    EXPECT_GE(grid->GetColWidth(0) - 4, QFontMetrics(font).horizontalAdvance(QStringLiteral("100000")));
}

} // namespace
