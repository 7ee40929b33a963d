// Page rolls on the demo customer list of the gateway simulator: Page Down
// and Page Up through the format controller, the roll requests and what the
// grid shows afterwards.
#include "subfile/SubfileGridDemoSupport.h"

#include "model/xfAttribute.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfInd99Model.h"
#include "model/xfSubfileLocalStore.h"
#include "model/xfSubfileModel.h"
#include "model/xfSubfileRow.h"
#include "subfile/xfSubfileControlEx.h"
#include "host/xfQuovane400ResponseEx.h"
#include "views/xfFormInterface.h"
#include "views/xfFormatController.h"
#include "views/xfViewportEvents.h"

#include <QImage>
#include <QLabel>
#include <QScrollBar>

#include <memory>

using namespace qv::test;

namespace {

// Keeps what a submission would send before the request consumes it.
class StatusWatchingController : public xfFormatController
{
public:
    int Submit(int key, int modifiers, int keyValue) override
    {
        if (xfFormatModel* format = GetFormat()) {
            status = format->GetTopFormat()->m_pendingStatus;
            statusIndicator = format->GetTopFormat()->m_pendingStatusIndicator;
        }
        ++submits;
        return xfFormatController::Submit(key, modifiers, keyValue);
    }
    int status = 0;
    int statusIndicator = 0;
    int submits = 0;
};

class PageRollSim : public CustomerListGridTest
{
protected:
    void SetUp() override
    {
        CustomerListGridTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        root = job->GetRootFormat();
        control = root->FindFormatByName(QStringLiteral("QVCUSTCTL"));
        subfile = root->FindFormatByName(QStringLiteral("QVCUSTSFL"));
        ASSERT_TRUE(control && subfile);
        // The list's control record names its subfile record, as the
        // 5250 control record of a subfile does.
        control->m_recordName = subfile->m_Name;
    }
    xfFormatController* controller() const { return dynamic_cast<xfFormatController*>(viewport->GetController()); }
    // The relative record number of the first row the grid shows.
    int firstShownRecord() const
    {
        auto* rows = dynamic_cast<xfSubfileModel*>(subfile);
        xfSubfileRow* row = rows ? rows->GetRow(grid->FirstVisibleRecord() - 1) : nullptr;
        return row ? row->m_recordNumber : -1;
    }

    xfFormatModel* root = nullptr;
    xfFormatModel* control = nullptr;
    xfFormatModel* subfile = nullptr;
};

TEST_F(PageRollSim, PageDownAtTheLastLoadedRowAsksForTheNextPage)
{
    ASSERT_EQ(grid->LoadedRecordCount(), 15);
    ASSERT_GE(grid->LastVisibleRecord(), 15);
    EXPECT_EQ(controller()->OnPageDown(), 1);
    EXPECT_EQ(count("ROLLNEXT"), 1);
    EXPECT_EQ(count("PROCEED"), 1); // the menu's Enter only
    QApplication::processEvents();
    grid = host->findChild<xfSubfileControlEx*>();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(firstShownRecord(), 16);
    EXPECT_TRUE(compareWithGolden(QStringLiteral("demo_customer_list_page_2"),
                                  dumpWidgetTree(host.get(), [this](const QWidget* widget) {
                                      return widget == grid ? QStringLiteral("first record %1, %2 rows shown")
                                                                  .arg(firstShownRecord())
                                                                  .arg(grid->LastVisibleRecord() - grid->FirstVisibleRecord() + 1)
                                                            : QString();
                                  })));
    // Between rolls the roll values of the root format rest.
    EXPECT_TRUE(root->m_rollText.isEmpty());
    EXPECT_EQ(root->GetPagingValue(xfFormatModel::SflTopRrn), 1);
}

TEST_F(PageRollSim, PageUpAtTheTopSendsProceedWithTheRollDownIndicator)
{
    // On the first page the list's roll-down test fails (indicator 91 is
    // off: no page lies before it) and Page Up asks nothing.
    ASSERT_FALSE(control->TestControlCondition());
    controller()->OnPageUp();
    EXPECT_EQ(count("ROLLPREV"), 0);
    EXPECT_EQ(count("PROCEED"), 1);
    // On the second page it holds.
    ASSERT_EQ(controller()->OnPageDown(), 1);
    QApplication::processEvents();
    ASSERT_EQ(count("ROLLNEXT"), 1);
    grid = host->findChild<xfSubfileControlEx*>();
    ASSERT_NE(grid, nullptr);
    grid->ScrollToPosition(1);
    QApplication::processEvents();
    ASSERT_TRUE(control->TestControlCondition());
    EXPECT_EQ(controller()->OnPageUp(), 1);
    EXPECT_EQ(count("ROLLPREV"), 0);
    EXPECT_EQ(count("PROCEED"), 2);
}

TEST_F(PageRollSim, AllRowsReceivedWithoutARollUpIndicatorSendNothing)
{
    subfile->SetPagingValue(xfFormatModel::SflLastRecord, subfile->GetPagingValue(xfFormatModel::SflLastRecordSent));
    control->m_displayConditionIndicator = -1;
    control->m_displayCondition.clear();
    control->m_controlConditionIndicator = -1;
    control->m_controlCondition.clear();
    const int before = int(simtest::readRequestLog(m_log).size());
    EXPECT_EQ(controller()->Roll(subfile, QStringLiteral("ROLLNEXT"), 1), 0);
    EXPECT_EQ(int(simtest::readRequestLog(m_log).size()), before);
    EXPECT_TRUE(root->m_rollText.isEmpty());
}

TEST_F(PageRollSim, AKeyRuleSetsTheStatusAndItsIndicatorAndSubmits)
{
    auto* watcher = new StatusWatchingController;
    viewport->InstallController(std::unique_ptr<xfViewportController>(watcher));
    // A Page Down rule on the subfile record: status 1122 with indicator 25.
    subfile->AddAttribute(std::make_unique<xfAttribute>(606, QStringLiteral("R(01122I25)")));
    ASSERT_NE(subfile->FindAttribute(606), nullptr);
    xfInd99Model* indicators = subfile->GetIndicators();
    ASSERT_NE(indicators, nullptr);
    EXPECT_EQ(watcher->OnPageDown(), 1);
    EXPECT_EQ(watcher->submits, 1);
    EXPECT_EQ(watcher->status, 1122);
    EXPECT_EQ(watcher->statusIndicator, 25);
    EXPECT_EQ(count("PROCEED"), 2);
}

TEST_F(PageRollSim, ARollShowsTheRecordsItsAnswerWritesAndTakesOffTheOthers)
{
    // Pages after the first write QVCUSTSEG, which names the page's first
    // customer; the first page does not.
    xfFormatModel* pageLine = root->FindFormatByName(QStringLiteral("QVCUSTSEG"));
    ASSERT_NE(pageLine, nullptr);
    auto shown = [&] { return pageLine->IsDisplayed() == 1 && viewport->GetRootViewport()->FindComponentByName(pageLine->m_Name); };
    EXPECT_FALSE(shown());

    EXPECT_EQ(controller()->OnPageDown(), 1);
    QApplication::processEvents();
    EXPECT_TRUE(root->m_answerFormats.contains(QStringLiteral("QVCUSTSEG")));
    EXPECT_TRUE(shown());
    auto* text = dynamic_cast<xfFieldModel*>(pageLine->FindField(QStringLiteral("TEXT"), false));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetValueText().trimmed(), QStringLiteral("Segue da cliente 16"));

    // Back to the first page through the roll-down indicator: the line is
    // not written again and leaves the screen.
    grid = host->findChild<xfSubfileControlEx*>();
    ASSERT_NE(grid, nullptr);
    grid->ScrollToPosition(1);
    ASSERT_EQ(grid->FirstVisibleRecord(), 1);
    EXPECT_EQ(controller()->OnVScroll(xfWM_VSCROLL, 0, grid), 1);
    QApplication::processEvents();
    EXPECT_EQ(count("ROLLPREV"), 0);
    EXPECT_FALSE(root->m_answerFormats.contains(QStringLiteral("QVCUSTSEG")));
    EXPECT_FALSE(shown());
    grid = host->findChild<xfSubfileControlEx*>();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(firstShownRecord(), 1);
}

TEST_F(PageRollSim, ARecordWrittenByTheRollGetsItsFieldWidgetsAndLosesThemWhenItGoes)
{
    auto pageLine = [this] { return host->findChild<QLabel*>(QStringLiteral("QVCUSTSEGTEXT")); };
    auto lineShown = [&] { return pageLine() && pageLine()->isVisible(); };
    EXPECT_FALSE(lineShown());

    EXPECT_EQ(controller()->OnPageDown(), 1);
    QApplication::processEvents();
    ASSERT_TRUE(lineShown());
    EXPECT_EQ(pageLine()->text().trimmed(), QStringLiteral("Segue da cliente 16"));
    // The line is painted where the record stands: its text is drawn.
    const QImage painted = pageLine()->grab().toImage();
    bool ink = false;
    for (int y = 0; y < painted.height() && !ink; ++y)
        for (int x = 0; x < painted.width() && !ink; ++x)
            ink = qGray(painted.pixel(x, y)) < 100;
    EXPECT_TRUE(ink);

    // A page on: the record is written again with the new page's value.
    grid = host->findChild<xfSubfileControlEx*>();
    ASSERT_NE(grid, nullptr);
    grid->ScrollToPosition(grid->LoadedRecordCount());
    EXPECT_EQ(controller()->OnVScroll(xfWM_VSCROLL, 1, grid), 1);
    QApplication::processEvents();
    ASSERT_TRUE(lineShown());
    EXPECT_EQ(pageLine()->text().trimmed(), QStringLiteral("Segue da cliente 31"));

    // A page back: written again, with that page's value.
    auto pageBack = [&] {
        grid = host->findChild<xfSubfileControlEx*>();
        ASSERT_NE(grid, nullptr);
        grid->ScrollToPosition(1);
        EXPECT_EQ(controller()->OnVScroll(xfWM_VSCROLL, 0, grid), 1);
        QApplication::processEvents();
    };
    pageBack();
    ASSERT_TRUE(lineShown());
    EXPECT_EQ(pageLine()->text().trimmed(), QStringLiteral("Segue da cliente 16"));

    // Back to the first page: the record is not written and leaves the
    // screen.
    pageBack();
    EXPECT_FALSE(lineShown());
}

TEST_F(PageRollSim, InPivoraModeTheNextPageIsReadWithoutARollRequest)
{
    // The rows the gateway holds for the job are read with READSUBFILE; no
    // display request (ROLLNEXT or PROCEED) goes out. That path is taken
    // when the record's roll-up test is false and rows remain to be read.
    m_env->m_pivoraModeOverride = 1;
    control->m_displayConditionIndicator = -1;
    control->m_displayCondition.clear();
    ASSERT_FALSE(control->TestDisplayCondition());
    auto* rows = dynamic_cast<xfSubfileModel*>(subfile);
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->GetRowCount(), 15);
    const int proceeds = count("PROCEED");
    EXPECT_EQ(controller()->Roll(subfile, QStringLiteral("ROLLNEXT"), 1), 1);
    EXPECT_EQ(count("ROLLNEXT"), 0);
    EXPECT_EQ(count("PROCEED"), proceeds);
    EXPECT_EQ(count("READSUBFILE"), 1);
    EXPECT_GT(rows->GetRowCount(), 15);
    EXPECT_GT(subfile->GetPagingValue(xfFormatModel::SflLastRecordSent), 15);
    EXPECT_TRUE(root->m_rollText.isEmpty());
    m_env->m_pivoraModeOverride = 0;
}

TEST_F(PageRollSim, InPivoraModeRowsHeldLocallyGiveTheNextPageWithoutAnyRequest)
{
    m_env->m_pivoraModeOverride = 1;
    control->m_displayConditionIndicator = -1;
    control->m_displayCondition.clear();
    auto* rows = dynamic_cast<xfSubfileModel*>(subfile);
    ASSERT_NE(rows, nullptr);
    // The first local page is read from the gateway: one page more is
    // shown, the rest of what the read brought waits in the local store.
    ASSERT_EQ(controller()->Roll(subfile, QStringLiteral("ROLLNEXT"), 1), 1);
    ASSERT_EQ(count("READSUBFILE"), 1);
    EXPECT_EQ(rows->GetRowCount(), 30);
    EXPECT_EQ(subfile->GetPagingValue(xfFormatModel::SflLastRecordSent), 30);
    // The read brought records 1 to 200.
    const int held = xfSubfileLocalStore::HeldRowCount(rows);
    EXPECT_EQ(held, 170);

    // Page Down at the last loaded row: the next page comes from the local
    // store and nothing goes out at all.
    const int requests = int(simtest::readRequestLog(m_log).size());
    QApplication::processEvents();
    grid = host->findChild<xfSubfileControlEx*>();
    ASSERT_NE(grid, nullptr);
    grid->ScrollToPosition(grid->LoadedRecordCount());
    EXPECT_EQ(controller()->OnVScroll(xfWM_VSCROLL, 1, grid), 1);
    EXPECT_EQ(int(simtest::readRequestLog(m_log).size()), requests);
    EXPECT_EQ(rows->GetRowCount(), 45);
    EXPECT_EQ(subfile->GetPagingValue(xfFormatModel::SflLastRecordSent), 45);
    EXPECT_EQ(xfSubfileLocalStore::HeldRowCount(rows), held - 15);
    // The rows from the store carry their values, in record order, and
    // the grid shows the new page from its first row.
    for (int i = 0; i < rows->GetRowCount(); ++i)
        ASSERT_EQ(rows->GetRow(i)->m_recordNumber, i + 1);
    xfSubfileRow* first = rows->GetRow(30);
    ASSERT_NE(first, nullptr);
    xfFieldModel* code = first->FindField(QStringLiteral("QVCUSTSFLCODE"));
    if (!code)
        code = first->FindField(QStringLiteral("CODE"));
    ASSERT_NE(code, nullptr);
    EXPECT_EQ((code->GetValue().trimmed().toInt() - 1000) / 3, 30); // the 31st customer
    QApplication::processEvents();
    grid = host->findChild<xfSubfileControlEx*>();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->LoadedRecordCount(), 45);
    EXPECT_LE(grid->FirstVisibleRecord(), 31);
    EXPECT_EQ(grid->LastVisibleRecord(), 45);

    // And once more.
    grid->ScrollToPosition(grid->LoadedRecordCount());
    EXPECT_EQ(controller()->OnVScroll(xfWM_VSCROLL, 1, grid), 1);
    EXPECT_EQ(int(simtest::readRequestLog(m_log).size()), requests);
    EXPECT_EQ(rows->GetRowCount(), 60);

    // A new answer may write the subfile again: nothing held survives it.
    ASSERT_GT(xfSubfileLocalStore::HeldRowCount(rows), 0);
    controller()->Submit(-1, 0, 0);
    EXPECT_EQ(count("PROCEED"), 2);
    EXPECT_EQ(xfSubfileLocalStore::HeldRowCount(rows), 0);
    m_env->m_pivoraModeOverride = 0;
}

TEST_F(PageRollSim, InPivoraModeARollUpRecordWithRowsHeldLocallyStillAsksTheProgram)
{
    // Both roll tests of the list hold: the first page read brings the
    // whole subfile, of which one page is shown and the rest held.
    m_env->m_pivoraModeOverride = 1;
    auto* rows = dynamic_cast<xfSubfileModel*>(subfile);
    ASSERT_NE(rows, nullptr);
    ASSERT_TRUE(control->TestDisplayCondition());
    ASSERT_EQ(controller()->Roll(subfile, QStringLiteral("ROLLNEXT"), 1), 1);
    EXPECT_EQ(count("READSUBFILE"), 1);
    EXPECT_EQ(count("ROLLNEXT"), 0);
    EXPECT_GT(xfSubfileLocalStore::HeldRowCount(rows), 0);
    // The record rolls itself: its program is asked for the next page with
    // every row reported received, and what was held goes.
    EXPECT_EQ(controller()->Roll(subfile, QStringLiteral("ROLLNEXT"), 1), 1);
    EXPECT_EQ(count("ROLLNEXT"), 1);
    EXPECT_EQ(count("READSUBFILE"), 1);
    EXPECT_EQ(xfSubfileLocalStore::HeldRowCount(rows), 0);
    m_env->m_pivoraModeOverride = 0;
}

// A list of 20 customers: two pages.
class PageRollShortListSim : public PageRollSim
{
protected:
    void SetUp() override
    {
        m_simArguments << QStringLiteral("--demo-customers") << QStringLiteral("20");
        PageRollSim::SetUp();
    }
    void dragToBottom()
    {
        grid = host->findChild<xfSubfileControlEx*>();
        ASSERT_NE(grid, nullptr);
        QScrollBar* bar = grid->verticalScrollBar();
        bar->setSliderDown(true);
        bar->setSliderPosition(bar->maximum());
        bar->triggerAction(QAbstractSlider::SliderMove);
        bar->setSliderDown(false);
        QApplication::processEvents();
    }
};

TEST_F(PageRollShortListSim, DraggingTheScrollBarToTheLastRowAsksForTheNextPageOnce)
{
    grid->resize(grid->width(), 120); // fewer rows visible than loaded
    QApplication::processEvents();
    ASSERT_LT(grid->LastVisibleRecord(), grid->LoadedRecordCount());
    dragToBottom();
    EXPECT_EQ(count("ROLLNEXT"), 1);
    EXPECT_EQ(subfile->GetPagingValue(xfFormatModel::SflLastRecordSent), 20);
    // The last page is in: further drags stay inside the rows.
    dragToBottom();
    dragToBottom();
    EXPECT_EQ(count("ROLLNEXT"), 1);
}

// A list of 40 customers: three pages of 15.
class PageRollThreePagesSim : public PageRollSim
{
protected:
    void SetUp() override
    {
        m_simArguments << QStringLiteral("--demo-customers") << QStringLiteral("40");
        PageRollSim::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        rows = dynamic_cast<xfSubfileModel*>(subfile);
        ASSERT_NE(rows, nullptr);
    }
    int received() const { return subfile->GetPagingValue(xfFormatModel::SflLastRecordSent); }
    xfSubfileModel* rows = nullptr;
};

struct CompletionCase {
    const char* name;
    int mode, rowCount, rowLimit;
    int rollRequests; // ROLLNEXT requests the Enter leads to
    int received;     // records received afterwards, the last one shown last
};

class SubfileCompletionSim : public PageRollThreePagesSim, public ::testing::WithParamInterface<CompletionCase>
{
};

TEST_P(SubfileCompletionSim, TheEnterPagesInTheRecordsTheSubfileAsksFor)
{
    const CompletionCase& c = GetParam();
    rows->m_loadAllMode = c.mode;
    rows->m_loadAllRowCount = c.rowCount;
    rows->m_rowLimit = c.rowLimit;
    ASSERT_EQ(controller()->OnEnterKey(), 1);
    QApplication::processEvents();
    EXPECT_EQ(count("ROLLNEXT"), c.rollRequests);
    EXPECT_EQ(received(), c.received);
    EXPECT_EQ(rows->m_completeRefresh, 0);
    // The grid shows the page the last request brought.
    grid = host->findChild<xfSubfileControlEx*>();
    ASSERT_NE(grid, nullptr);
    xfSubfileRow* last = rows->GetRow(grid->LoadedRecordCount() - 1);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->m_recordNumber, c.received);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SubfileCompletionSim,
    ::testing::Values(CompletionCase{"NotAsked", 0, 0, 0, 0, 15},
                      CompletionCase{"LoadAllWithARowCount", 1, 40, 0, 2, 40},
                      CompletionCase{"LoadAllWithoutARowCount", 1, 0, 0, 0, 15},
                      CompletionCase{"SecondLoadAllMode", 2, 0, 0, 2, 40},
                      CompletionCase{"RowLimitWithinTheList", 0, 0, 20, 1, 30},
                      CompletionCase{"RowLimitBeyondTheList", 0, 0, 500, 2, 40}),
    [](const ::testing::TestParamInfo<CompletionCase>& info) { return std::string(info.param.name); });

TEST_F(PageRollThreePagesSim, PagingStopsAtARequestThatBringsNoRecords)
{
    // The next page fails at the gateway: the Enter gives up after that
    // one roll (with the transport's own retries) and keeps the first page,
    // instead of asking until the gateway relents.
    ASSERT_TRUE(m_sim.setFault("action=ROLLNEXT&status=503&count=50"));
    rows->m_loadAllMode = 2;
    ASSERT_EQ(controller()->OnEnterKey(), 1);
    QApplication::processEvents();
    EXPECT_LT(count("ROLLNEXT"), 10);
    EXPECT_EQ(received(), 15);
}

// Counts the form's title refreshes.
class TitleCountingForm : public xfFormInterface
{
public:
    void RefreshDocumentTitle() override { ++refreshed; }
    int refreshed = 0;
};

TEST_F(PageRollSim, ARollRefreshesTheTitleOfTheSessionDocument)
{
    TitleCountingForm form;
    viewport->SetFormInterface(&form);
    EXPECT_EQ(controller()->OnPageDown(), 1);
    EXPECT_EQ(form.refreshed, 1);
    viewport->SetFormInterface(nullptr);
}

} // namespace
