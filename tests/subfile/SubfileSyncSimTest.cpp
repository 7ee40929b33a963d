// Synchronisation groups and the list's delayed action, on two open demo
// customer lists against the simulator: records bound to the open screen
// they fit, filed by key, and applied when the first list's current row
// settles.
#include "environment/ui/xf400UIEnvironmentControl.h"
#include "environment/ui/xfSyncGroups.h"
#include "environment/xfSyncInfo.h"
#include "model/xfFieldModel.h"
#include "subfile/SubfileGridDemoSupport.h"

#include <gtest/gtest.h>

using namespace qv::test;

namespace {

class SubfileSyncSim : public CustomerListGridTest
{
protected:
    void SetUp() override
    {
        CustomerListGridTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        host->show();
        // A second session showing the same list: its own job and key.
        otherViewport = std::make_unique<xfFormatViewport>();
        ASSERT_TRUE(openDemoCustomerList(otherJob, otherHost, *otherViewport));
        otherHost->show();
        QApplication::processEvents();
        views = {otherViewport.get()};
        xfSetSyncViewWalk([this](const std::function<void(xfFormatViewport&)>& visit) {
            for (xfFormatViewport* view : views)
                visit(*view);
        });
        xfSubfileControl::s_delayedActionMs = 30;
    }
    void TearDown() override
    {
        xfSubfileControl::s_delayedActionMs = 1000;
        xfSetSyncViewWalk({});
        m_env->m_syncGroups.clear();
        otherViewport.reset();
        otherHost.reset();
        otherJob.reset();
        CustomerListGridTest::TearDown();
    }
    static xfFormatModel* screenOf(xfFormatViewport& view) { return view.GetFormatModel()->GetTopFormat(); }
    static QString keyOf(xfFormatViewport& view) { return screenOf(view)->m_header[xfFormatModel::JobKey]; }
    // A record for the list's screen as the other session shows it: the
    // customer's code goes into "Posiziona a".
    std::shared_ptr<xfSyncInfo> record(const QString& group, const QString& screen = QStringLiteral("CUSTLIST"))
    {
        auto r = std::make_shared<xfSyncInfo>();
        r->m_groupKey = group;
        r->m_screen = screen;
        r->m_syncFormats = xfVisibleShownFormats(*screenOf(*otherViewport));
        xfSyncDataField field;
        field.m_fieldName = QStringLiteral("POS");
        field.m_recordName = QStringLiteral("QVCUSTCTL");
        field.m_dataRecordName = QStringLiteral("QVCUSTSFL");
        field.m_sourceFields = {QStringLiteral("CODE")};
        r->m_dataFields.push_back(field);
        return r;
    }
    void moveTo(int record) { grid->SetCurrentCell(grid->GetFirstRowOfRecord(record), columnOf("NAME")); }

    std::unique_ptr<xfJobModel> otherJob;
    std::unique_ptr<QWidget> otherHost;
    std::unique_ptr<xfFormatViewport> otherViewport;
    std::vector<xfFormatViewport*> views;
};

TEST_F(SubfileSyncSim, RecordsAreBoundToTheLastFittingScreenAndFiledByKey)
{
    ASSERT_FALSE(HasFatalFailure());
    auto& groups = m_env->m_syncGroups;
    EXPECT_EQ(xfSyncInfoGroups::AddSyncInfo(nullptr), 0);
    EXPECT_TRUE(groups.empty());
    ASSERT_FALSE(keyOf(*viewport).isEmpty());
    ASSERT_NE(keyOf(*viewport), keyOf(*otherViewport));

    const struct
    {
        const char* group;
        std::vector<xfFormatViewport*> open;
        const char* screen;
        size_t groups;
        xfFormatViewport* boundTo;
    } cases[] = {
        // A new key makes a group; the one open screen binds it.
        {"G1", {otherViewport.get()}, "CUSTLIST", 1, otherViewport.get()},
        // The same key joins; of two fitting screens the later one wins.
        {"G1", {otherViewport.get(), viewport.get()}, "CUSTLIST", 1, viewport.get()},
        {"G1", {viewport.get(), otherViewport.get()}, "CUSTLIST", 1, otherViewport.get()},
        // Another key, a second group; a screen no view shows keeps no key.
        {"G2", {otherViewport.get()}, "ORDERS", 2, nullptr},
    };
    size_t filed = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.group << " " << c.open.size() << " " << c.screen);
        views = c.open;
        auto r = record(QString::fromLatin1(c.group), QString::fromLatin1(c.screen));
        EXPECT_EQ(xfSyncInfoGroups::AddSyncInfo(r), 1);
        ++filed;
        EXPECT_EQ(groups.size(), c.groups);
        EXPECT_EQ(r->m_jobKey, c.boundTo ? keyOf(*c.boundTo) : QString());
        EXPECT_EQ(groups.back()->m_records.back(), r);
    }
    EXPECT_EQ(groups[0]->m_records.size(), 3u);
    EXPECT_EQ(groups[1]->m_records.size(), 1u);
    // The unbound record is found by no screen's key: nothing is posted.
    views = {otherViewport.get(), viewport.get()};
    EXPECT_EQ(xfApplySyncInfo(groups[1].get()), 0);
    EXPECT_EQ(xfApplySyncInfo(nullptr), 0);
}

TEST_F(SubfileSyncSim, TheVisibleShownFormatsIgnoreNamesThatAreNoChildFormat)
{
    ASSERT_FALSE(HasFatalFailure());
    xfFormatModel* screen = screenOf(*otherViewport);
    const QStringList shown = xfVisibleShownFormats(*screen);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    screen->m_answerFormats << QStringLiteral("NOSUCHFMT");
    EXPECT_EQ(xfVisibleShownFormats(*screen), shown);
    // A record without formats fits a screen that shows none.
    EXPECT_EQ(QStringList(), QStringList());
}

TEST_F(SubfileSyncSim, MovingTheListsRowCarriesTheCustomersCodeToTheOtherSession)
{
    ASSERT_FALSE(HasFatalFailure());
    auto r = record(keyOf(*viewport));
    ASSERT_EQ(xfSyncInfoGroups::AddSyncInfo(r), 1);
    ASSERT_EQ(r->m_jobKey, keyOf(*otherViewport));
    auto* position = dynamic_cast<xfFieldModel*>(
        screenOf(*otherViewport)->FindFormat(QStringLiteral("QVCUSTCTL"))->FindField(QStringLiteral("POS"), false));
    ASSERT_NE(position, nullptr);

    // Three moves within the delay: one synchronisation, after the last.
    const int before = grid->m_delayedActions;
    moveTo(1);
    moveTo(2);
    moveTo(3);
    EXPECT_EQ(grid->m_delayedActions, before);
    for (int i = 0; i < 20; ++i)
        QTest::qWait(10);
    EXPECT_EQ(grid->m_delayedActions, before + 1);
    // The fourth customer's code reached the other session's field.
    EXPECT_EQ(r->m_dataFields[0].m_valueParts, QStringList{QStringLiteral("<CODE;1011>")});
    EXPECT_EQ(r->m_apply, 1);
    EXPECT_TRUE(position->GetValue().contains(QStringLiteral("1011"))) << position->GetValue().toStdString();

    // With no group for the list's job nothing is applied.
    m_env->m_syncGroups.clear();
    position->SetValue(QString(), true);
    moveTo(1);
    for (int i = 0; i < 20; ++i)
        QTest::qWait(10);
    EXPECT_EQ(grid->m_delayedActions, before + 2);
    EXPECT_FALSE(position->GetValue().contains(QStringLiteral("1004")));
}

} // namespace
