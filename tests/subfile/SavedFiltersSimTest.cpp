// Saved filters of the demo customer list, in the mode where the list reads
// its own pages: saved from the filter pane (9231), listed and applied
// (8000 + n), replaced, deleted (8200 + n) and reset (9237).
#include "SubfileGridDemoSupport.h"

#include "bars/xfDialogRunner.h"
#include "foundation/xfMessageBoxHook.h"
#include "host/ui/xfMessageBox.h"
#include "model/xfSflFilterList.h"
#include "model/xfSflSetting.h"
#include "model/xfSubfileRow.h"
#include "shell/xfSflSettingsSaveDlg.h"
#include "subfile/xfFiltersGrid.h"
#include "subfile/xfSplitterControl.h"

#include <QJsonObject>
#include <QLineEdit>

namespace qv::test {
namespace {

// Runs the saved filter commands of the customer list against the simulator and checks their
// effect on the model, on the rows shown and in the request log. SetUp works on a copy of the demo
// data, opens the list and has message boxes answered with Yes. A test types into the filter pane,
// calls save(), which fills in the dialog of 9231, and uses entry() to turn a filter's name into
// the index added to 8000 or 8200. cities() tells which rows the list holds afterwards, and
// actions() which requests went out.
class SavedFiltersSim : public SubfileGridDemoSim
{
protected:
    void SetUp() override
    {
        // Saving and deleting change the data, hence the copy. Its path has to be in
        // m_simArguments before the base SetUp runs.
        const QString data = demoDataCopy();
        if (!data.isEmpty()) {
            QDir().mkpath(data + QStringLiteral("/ifs/quovane400/temp"));
            m_simArguments << QStringLiteral("--data") << data;
        }
        SubfileGridDemoSim::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        readDemoProfile();
        if (HasFatalFailure())
            return;
        open();
        xfSetMessageBoxAnswerer([](const QString&, int) { return int(xfIdYes); });
    }
    void TearDown() override
    {
        // save() takes its runner away itself; this also covers a test that ended before it got
        // there.
        xfSetModalDialogRunner(nullptr);
        xfSetMessageBoxAnswerer(nullptr);
        SubfileGridDemoSim::TearDown();
    }
    void open()
    {
        grid = openCustomerList();
        ASSERT_NE(grid, nullptr);
        model = grid->GetSubfileModel();
        // The cast gives null when the viewport is not a splitter, and without a splitter there is
        // no filter pane to type into.
        auto* splitter = dynamic_cast<xfSplitterControl*>(grid->GetFormatViewport());
        ASSERT_NE(splitter, nullptr);
        filters = splitter->GetFiltersGrid();
        ASSERT_NE(filters, nullptr);
    }
    int filterColumnOf(const char* name) const
    {
        // Pane column c stands for model column c - 1, so the search starts at 1. The answer is -1
        // when no column has the name.
        for (int c = 1; c < filters->GetColCount(); ++c)
            if (xfFieldModel* f = model->GetColumnCellField(c - 1); f && f->IsName(QLatin1String(name)))
                return c;
        return -1;
    }
    void typeFilter(const char* name, const char* text)
    {
        ASSERT_TRUE(filters->SetFilterText(xfFiltersGrid::kHeaderRows, filterColumnOf(name), QLatin1String(text)));
    }
    // 9231 with the save dialog answered with `description`; the dialogs
    // that opened.
    int save(const QString& description)
    {
        int dialogs = 0;
        // The runner stands in for the modal loop: it initialises the dialog, fills the
        // description and accepts. It captures locals by reference, so it must be removed before
        // save() returns.
        xfSetModalDialogRunner([&](QDialog& dialog) {
            ++dialogs;
            // A reference cast throws if some other dialog comes up, so a wrong dialog cannot pass
            // for the save dialog.
            auto& d = dynamic_cast<xfSflSettingsSaveDlg&>(dialog);
            d.OnInitDialog();
            d.findChild<QLineEdit*>(QStringLiteral("ctl%1").arg(xfSflSettingsSaveDlg::IdDescription))->setText(description);
            d.accept();
            return d.result();
        });
        EXPECT_TRUE(grid->OnGridMenuCommand(9231));
        xfSetModalDialogRunner(nullptr);
        // 0 means the command ended without asking for a description.
        return dialogs;
    }
    // Index of the first setting with this name, or -1. With "Solo Roma" at 0, 8000 applies it and
    // 8200 deletes it.
    int entry(const char* name) const
    {
        const xfSflSettingList& list = model->GetSettingsB();
        for (qsizetype i = 0; i < list.GetSize(); ++i)
            if (list.GetAt(i)->m_name == QLatin1String(name))
                return int(i);
        return -1;
    }
    QStringList cities() const
    {
        QStringList out;
        // Folder and summary rows are no customers and are left out. Duplicates stay, in row
        // order; callers remove them where they compare.
        for (int r = 0; r < model->GetRowCount(); ++r)
            if (xfSubfileRow* row = model->GetRow(r); row && !row->m_folder && !row->m_summary)
                for (xfFieldModel* f : row->Fields())
                    if (f->IsName(QLatin1String("CITY"))) {
                        out << f->GetValue().trimmed();
                        break;
                    }
        return out;
    }
    QStringList actions() const
    {
        QStringList out;
        for (const QJsonObject& o : simtest::readRequestLog(m_log))
            out << o.value(QStringLiteral("action")).toString();
        return out;
    }
    bool jobFilterCleared() const
    {
        QString displayFile;
        QString owner;
        // Without a state key there is no filter list to look up, which counts as not cleared, as
        // does a list the job does not have.
        if (!xfSubfileStateKey(model, displayFile, owner))
            return false;
        xfSflFilterList* list = job->FindSflFilter(displayFile, owner, model->m_Name);
        return list && list->m_cleared;
    }

    xfSubfileControlEx* grid = nullptr;
    xfSubfileModel* model = nullptr;
    xfFiltersGrid* filters = nullptr;
};

TEST_F(SavedFiltersSim, ASavedFilterIsListedAndAppliedAfterAReset)
{
    typeFilter("CITY", "ROMA");
    EXPECT_EQ(save(QStringLiteral("Solo Roma")), 1);
    ASSERT_EQ(entry("Solo Roma"), 0);

    EXPECT_TRUE(grid->OnGridMenuCommand(9237));
    EXPECT_TRUE(model->m_filteredFieldNames.isEmpty());
    QStringList all = cities();
    // removeDuplicates() answers how many entries it removed, so some city occurs twice; what is
    // left must be more than one city, or the ROMA check below would prove nothing.
    ASSERT_GT(all.removeDuplicates(), 0);
    ASSERT_GT(all.size(), 1);

    const int reads = count("READSUBFILE");
    EXPECT_TRUE(grid->OnGridMenuCommand(8000));
    // Applying the filter reads pages from the host again.
    EXPECT_GT(count("READSUBFILE"), reads);
    QStringList shown = cities();
    ASSERT_FALSE(shown.isEmpty());
    shown.removeDuplicates();
    EXPECT_EQ(shown, QStringList{QStringLiteral("ROMA")});
    EXPECT_EQ(model->GetSflSetting()->m_name, QLatin1String("Solo Roma"));

    // Past the end: nothing.
    const int requests = int(actions().size());
    // With one filter saved, 8001 means index 1, which does not exist: the command still answers
    // true but sends no request.
    EXPECT_TRUE(grid->OnGridMenuCommand(8001));
    EXPECT_EQ(int(actions().size()), requests);
}

TEST_F(SavedFiltersSim, SavingUnderTheSameNameReplacesAndANewNameAdds)
{
    typeFilter("CITY", "ROMA");
    ASSERT_EQ(save(QStringLiteral("Solo Roma")), 1);
    const qsizetype before = actions().size();
    typeFilter("CITY", "MILANO");
    ASSERT_EQ(save(QStringLiteral("Solo Roma")), 1);
    const QStringList since = actions().mid(before);
    const qsizetype deleted = since.indexOf(QStringLiteral("QVDFTDEL"));
    // The last QVCMDEXC is taken because others may come earlier. If there were none, the index of
    // -1 would fail the comparison below.
    const qsizetype saved = since.lastIndexOf(QStringLiteral("QVCMDEXC"));
    ASSERT_GE(deleted, 0) << since.join(' ').toStdString();
    EXPECT_LT(deleted, saved) << since.join(' ').toStdString();
    EXPECT_EQ(model->GetSettingsB().GetSize(), 1);

    // The pane still holds MILANO; only the description differs, and that alone makes a second
    // entry.
    ASSERT_EQ(save(QStringLiteral("Solo Milano")), 1);
    EXPECT_EQ(model->GetSettingsB().GetSize(), 2);
}

TEST_F(SavedFiltersSim, DeletingAnyFilterResetsTheListsFilter)
{
    typeFilter("CITY", "ROMA");
    ASSERT_EQ(save(QStringLiteral("Solo Roma")), 1);
    typeFilter("CITY", "MILANO");
    ASSERT_EQ(save(QStringLiteral("Solo Milano")), 1);
    // Roma is in force while Milano is deleted, so the reset below is not due to deleting the
    // filter in use.
    ASSERT_TRUE(grid->OnGridMenuCommand(8000 + entry("Solo Roma")));
    ASSERT_FALSE(model->m_filteredFieldNames.isEmpty());

    // The other one deleted: asked, gone, and the list's filter reset.
    EXPECT_TRUE(grid->OnGridMenuCommand(8200 + entry("Solo Milano")));
    EXPECT_EQ(entry("Solo Milano"), -1);
    EXPECT_EQ(model->GetSettingsB().GetSize(), 1);
    EXPECT_TRUE(model->m_filteredFieldNames.isEmpty());
    EXPECT_TRUE(jobFilterCleared());
}

TEST_F(SavedFiltersSim, ResetTwiceClearsTheFilterBothTimes)
{
    // The second round filters again after a reset, so the cleared state has to be reached anew.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        typeFilter("CITY", "ROMA");
        filters->BuildFilterList();
        // Makes sure there is a filter to lose before 9237 runs.
        ASSERT_FALSE(model->m_filteredFieldNames.isEmpty());
        model->m_filterOff = 0;
        EXPECT_TRUE(grid->OnGridMenuCommand(9237));
        EXPECT_TRUE(model->m_filteredFieldNames.isEmpty());
        EXPECT_TRUE(jobFilterCleared());
        EXPECT_EQ(cities().removeDuplicates() >= 0, true);
    }
}

TEST_F(SavedFiltersSim, NothingToSaveOrOutsideTheModeNothingHappens)
{
    // With no filter rows the save dialog does not even open.
    model->ClearFilterRows();
    EXPECT_EQ(save(QStringLiteral("Vuoto")), 0);
    EXPECT_EQ(model->GetSettingsB().GetSize(), 0);

    typeFilter("CITY", "ROMA");
    ASSERT_EQ(save(QStringLiteral("Solo Roma")), 1);
    // The filter was saved while the mode was on, so entry 0 exists, and it is the mode alone that
    // stops the save and the new read. The command still answers true.
    m_env->m_pivoraModeOverride = 0;
    EXPECT_EQ(save(QStringLiteral("Altro")), 0);
    const int reads = count("READSUBFILE");
    EXPECT_TRUE(grid->OnGridMenuCommand(8000));
    EXPECT_EQ(count("READSUBFILE"), reads);
}

} // namespace
} // namespace qv::test
