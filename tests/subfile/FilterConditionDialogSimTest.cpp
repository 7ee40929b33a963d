// The filter condition dialog on the demo customer list's filter pane, in
// the mode where the list reads its own pages: F8 in a filter cell opens it,
// its value lists come from the host once or from the loaded rows, and a
// numeric column offers no LIKE.
#include "SubfileGridDemoSupport.h"

#include "bars/xfDialogRunner.h"
#include "host/xfGatewayPrograms.h"
#include "model/xfSubfileRow.h"
#include "subfile/xfFiltersGrid.h"
#include "subfile/xfFltrsWDlgEx.h"
#include "subfile/xfSplitterControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

namespace qv::test {
namespace {

// Works the filter condition dialog through the filter pane of the demo customer list, with a
// simulated host behind it. A test calls f8On with a column name and a function; the replaced
// dialog runner passes the opened dialog to that function and closes it with OK or Cancel by its
// answer. The outcome is then read from the model's first filter row with cellText, and the host's
// part from the number of logged SQL queries.
class FilterConditionDialogSim : public SubfileGridDemoSim
{
protected:
    void SetUp() override
    {
        SubfileGridDemoSim::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The profile is read before the list is opened, and the second check is needed because a
        // fatal failure inside a called function does not leave the caller.
        readDemoProfile();
        if (HasFatalFailure())
            return;
        grid = openCustomerList();
        ASSERT_NE(grid, nullptr);
        auto* splitter = dynamic_cast<xfSplitterControl*>(grid->GetFormatViewport());
        ASSERT_NE(splitter, nullptr);
        filters = splitter->GetFiltersGrid();
        ASSERT_NE(filters, nullptr);
        // Opens the filter pane, whose cells take the F8 key.
        splitter->SetFilterPaneHeight(xfSplitterControl::kOpenFilterHeight);
        host->activateWindow();
        // Key presses need an active window with focus, so the setup waits for the window system
        // here.
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    }
    void TearDown() override
    {
        // An assertion inside f8On can leave it with its runner still set, and that runner refers
        // to a function that no longer exists. Clearing it here covers that path.
        xfSetModalDialogRunner(nullptr);
        SubfileGridDemoSim::TearDown();
    }
    int filterColumnOf(const char* name) const
    {
        xfSubfileModel* model = grid->GetSubfileModel();
        // Grid column 0 stands for no field, so grid column c shows the model's column c - 1. An
        // unknown name gives -1.
        for (int c = 1; c < filters->GetColCount(); ++c)
            if (xfFieldModel* f = model->GetColumnCellField(c - 1); f && f->IsName(QLatin1String(name)))
                return c;
        return -1;
    }
    QString cellText(const char* name) const
    {
        // Reads the model and not the painted cell. "(none)" marks a missing row or cell, as
        // distinct from a cell whose condition is empty.
        xfSubfileRow* row = grid->GetSubfileModel()->m_filterRows.GetAt(0);
        xfFieldModel* cell = row ? row->FindField(QLatin1String(name)) : nullptr;
        return cell ? cell->GetValueText() : QStringLiteral("(none)");
    }
    // F8 on the first filter row's cell of `name`; `work` works the dialog
    // (shown, never run modally) and answers whether OK is pressed.
    void f8On(const char* name, const std::function<bool(xfFltrsWDlgEx&)>& work)
    {
        // The runner keeps a reference to `work`, which holds because the key press below is
        // handled before f8On returns.
        xfSetModalDialogRunner([&work](QDialog& dialog) {
            // A cast to a reference throws when some other dialog opens, so the wrong dialog can't
            // pass unnoticed.
            auto& conditions = dynamic_cast<xfFltrsWDlgEx&>(dialog);
            conditions.show();
            const bool ok = work(conditions);
            if (ok)
                conditions.accept();
            else
                conditions.reject();
            return conditions.result();
        });
        host->activateWindow();
        // This assertion leaves f8On alone; the test goes on and fails at its later checks as
        // well.
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
        filters->setFocus(Qt::OtherFocusReason);
        // Named with its class, the call goes straight to GridView's version. The row after the
        // header rows is the first filter row.
        filters->GridView::SetCurrentCell(xfFiltersGrid::kHeaderRows, filterColumnOf(name));
        pressKey(host.get(), Qt::Key_F8);
        xfSetModalDialogRunner(nullptr);
    }
    // Counts from the start of the log, so a test compares it with a count taken earlier.
    int sqlQueries() const { return count(xfSqlQueryProgramName().toLatin1().constData()); }

    xfSubfileControlEx* grid = nullptr;
    xfFiltersGrid* filters = nullptr;
};

TEST_F(FilterConditionDialogSim, F8OpensTheOperatorsAndOkWritesTheCondition)
{
    QStringList operators;
    f8On("CITY", [&operators](xfFltrsWDlgEx& d) {
        for (int op = 0; op < 10; ++op)
            operators << d.OperatorButton(op)->text() + (d.OperatorButton(op)->isEnabled() ? "" : " (off)");
        EXPECT_TRUE(d.OperatorButton(0)->isChecked());
        EXPECT_FALSE(d.SecondValue()->isEnabled());
        // Text typed under Equal is upper-cased and its apostrophe doubled: dell'arco becomes
        // 'DELL''ARCO'.
        d.FirstValue()->setEditText(QStringLiteral("dell'arco"));
        return true;
    });
    EXPECT_EQ(operators.size(), 10);
    EXPECT_FALSE(operators.join(QLatin1Char('|')).contains(QLatin1String("(off)")));
    EXPECT_EQ(cellText("CITY"), QStringLiteral("= 'DELL''ARCO'"));

    // Between opens the second value.
    f8On("CITY", [](xfFltrsWDlgEx& d) {
        // Operator 5 is Between; clicking its button enables the second value, which was disabled
        // under operator 0.
        d.OperatorButton(5)->click();
        EXPECT_TRUE(d.SecondValue()->isEnabled());
        d.FirstValue()->setEditText(QStringLiteral("A"));
        d.SecondValue()->setEditText(QStringLiteral("M"));
        return true;
    });
    EXPECT_EQ(cellText("CITY"), QStringLiteral("BETWEEN 'A' AND 'M'"));
}

TEST_F(FilterConditionDialogSim, TheValueListAsksTheHostOnceThenTheRows)
{
    const int before = sqlQueries();
    QStringList hostValues;
    QStringList rowValues;
    int hostQueries = -1;
    f8On("CITY", [&](xfFltrsWDlgEx& d) {
        // Opening a list is what fetches the values. The second box then opens with the values
        // already held, so both together cost one query.
        d.FirstValue()->showPopup();
        d.FirstValue()->hidePopup();
        d.SecondValue()->showPopup();
        d.SecondValue()->hidePopup();
        hostValues = d.m_values;
        d.ImproveBox()->click();
        EXPECT_TRUE(d.ImproveBox()->isChecked());
        // Ticking the box empties the list at once. The next opening fills it from the rows, and
        // m_hostQueries stays at 1.
        EXPECT_EQ(d.FirstValue()->count(), 0);
        d.FirstValue()->showPopup();
        d.FirstValue()->hidePopup();
        rowValues = d.m_values;
        hostQueries = d.m_hostQueries;
        // A value picked from the list is always quoted.
        d.FirstValue()->setEditText(hostValues.value(0));
        return true;
    });
    EXPECT_EQ(hostQueries, 1);
    EXPECT_EQ(sqlQueries(), before + 1);
    EXPECT_TRUE(hostValues.contains(QStringLiteral("ROMA"))) << hostValues.join(',').toStdString();
    QStringList sorted = hostValues;
    sorted.sort();
    EXPECT_EQ(hostValues, sorted);
    EXPECT_EQ(rowValues, filters->CollectColumnValues(filterColumnOf("CITY")));
    EXPECT_FALSE(rowValues.isEmpty());
    EXPECT_EQ(cellText("CITY"), QStringLiteral("= '%1'").arg(hostValues.value(0)));
}

TEST_F(FilterConditionDialogSim, ANumericColumnTakesNoLikeAndNoText)
{
    f8On("CODE", [](xfFltrsWDlgEx& d) {
        EXPECT_EQ(d.m_valueKind, 1);
        // Operators 6 to 8 are the ones that build a LIKE, which a number column doesn't take.
        for (int op = 6; op <= 8; ++op)
            EXPECT_FALSE(d.OperatorButton(op)->isEnabled()) << op;
        d.FirstValue()->setEditText(QStringLiteral("1005"));
        return true;
    });
    EXPECT_EQ(cellText("CODE"), QStringLiteral("= 1005"));
    struct Case
    {
        int op;
        const char* value;
    };
    // The first case is a LIKE operator with a good number, the second Equal with text that is no
    // number; either one is enough to refuse the condition.
    for (const Case& c : {Case{6, "10"}, Case{0, "12a"}}) {
        SCOPED_TRACE(c.value);
        f8On("CODE", [&c](xfFltrsWDlgEx& d) {
            // Called directly, because the button of operator 6 is disabled here and a click would
            // do nothing.
            d.OnOperator(c.op);
            d.FirstValue()->setEditText(QLatin1String(c.value));
            // OK is pressed although nothing could be built. The cell held "= 1005" before the
            // loop and ends up empty, so a refused condition also clears the old one.
            return true;
        });
        // Nothing built: the new dialog's result stays empty.
        EXPECT_EQ(cellText("CODE"), QString());
    }
}

} // namespace
} // namespace qv::test
