// The job model without a gateway: the subfile state stacks, the memory of
// grid rows, the thread list, the cursor record and the release step.
#include "common/TestSupport.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfSessionConfig.h"
#include "foundation/xfMessageBoxHook.h"
#include "model/xfFieldModel.h"
#include "model/xfFieldServices.h"
#include "model/xfFormatModel.h"
#include "queries/core/xfJobModel.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <map>

// Lives outside the unnamed namespace because gtest finds PrintTo by argument-dependent lookup, in
// the namespace of QString itself. A failed comparison then shows the text in quotes.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The list has exactly one row with one field, which is why the tests read it back with at(0)
// twice. The caller owns it and hands it on by move.
std::unique_ptr<xfSflFilterList> filterWith(const QString& field, const QString& condition)
{
    auto list = std::make_unique<xfSflFilterList>();
    auto row = std::make_unique<xfSflFilterRow>();
    auto f = std::make_unique<xfSflFilterField>();
    f->m_name = field;
    f->m_condition = condition;
    row->m_fields.push_back(std::move(f));
    list->m_rows.push_back(std::move(row));
    return list;
}

xfSflSetting settingWith(const QString& name, const QString& value)
{
    xfSflSetting s;
    s.m_name = name;
    s.m_value = value;
    return s;
}

TEST(JobModelStacks, AFilterPushedTwiceUnderOneKeyIsOneElementAtTheEndWithTheSecondList)
{
    xfJobModel job;
    job.PushSflFilter("CUSTLIST", "QVCUSTCTL", "QVCUSTSFL", filterWith("NAME", "A"));
    job.PushSflFilter("CUSTLIST", "QVCUSTCTL", "OTHER", filterWith("CODE", "B"));
    job.PushSflFilter("CUSTLIST", "QVCUSTCTL", "QVCUSTSFL", filterWith("NAME", "C"));
    // Three pushes but two keys: the third push has the key of the first and takes its place,
    // while OTHER stays a separate element.
    ASSERT_EQ(job.GetSflFiltersCount(), 2);
    xfSflFilterList* found = job.FindSflFilter("CUSTLIST", "QVCUSTCTL", "QVCUSTSFL");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->m_rows.at(0)->m_fields.at(0)->m_condition, QStringLiteral("C"));

    // The replaced element went to the end: a copy keeps the order.
    xfJobModel copy;
    copy.CopySflFilters(job);
    ASSERT_EQ(copy.GetSflFiltersCount(), 2);
    EXPECT_EQ(copy.FindSflFilter("CUSTLIST", "QVCUSTCTL", "OTHER")->m_rows.at(0)->m_fields.at(0)->m_name,
              QStringLiteral("CODE"));
    // A deep copy: the source's list may go.
    job.ClearSflFilters();
    EXPECT_EQ(copy.FindSflFilter("CUSTLIST", "QVCUSTCTL", "QVCUSTSFL")->m_rows.at(0)->m_fields.at(0)->m_condition,
              QStringLiteral("C"));
}

TEST(JobModelStacks, SettingsPushedTwiceKeepTheirPlaceWithTheSecondValues)
{
    xfJobModel job;
    job.PushSflSettings("D", "O", "S1", settingWith("first", "1"));
    job.PushSflSettings("D", "O", "S2", settingWith("other", "2"));
    // This pointer is held across the next push on purpose. Settings are overwritten in place, so
    // an address handed out earlier must stay valid and show the new values.
    const xfSflSetting* firstPlace = job.FindSflSettings("D", "O", "S1");
    job.PushSflSettings("D", "O", "S1", settingWith("second", "3"));
    ASSERT_EQ(job.GetSflSettingsCount(), 2);
    EXPECT_EQ(job.FindSflSettings("D", "O", "S1"), firstPlace);
    EXPECT_EQ(firstPlace->m_name, QStringLiteral("second"));
    EXPECT_EQ(firstPlace->m_value, QStringLiteral("3"));
    // Format models ask through the job link.
    xfJobModelLink& link = job;
    EXPECT_EQ(link.FindSflSettings("D", "O", "S1"), firstPlace);
    job.RemoveSflSettings("D", "O", "S1");
    EXPECT_EQ(job.FindSflSettings("D", "O", "S1"), nullptr);
    EXPECT_EQ(job.GetSflSettingsCount(), 1);
}

// Each failing lookup changes the case of a different key part. A miss gives nullptr for settings
// and filters but 0 for a height.
TEST(JobModelStacks, KeysThatDifferOnlyInCaseAreDifferentKeys)
{
    xfJobModel job;
    job.PushSflSettings("CUSTLIST", "QVCUSTCTL", "QVCUSTSFL", settingWith("a", "1"));
    job.PushSflFiltersHeight("CUSTLIST", "QVCUSTCTL", "QVCUSTSFL", 80);
    job.PushSflFilter("CUSTLIST", "QVCUSTCTL", "QVCUSTSFL", filterWith("NAME", "A"));
    EXPECT_EQ(job.FindSflSettings("custlist", "QVCUSTCTL", "QVCUSTSFL"), nullptr);
    EXPECT_EQ(job.FindSflFilter("CUSTLIST", "qvcustctl", "QVCUSTSFL"), nullptr);
    EXPECT_EQ(job.FindSflFiltersHeight("CUSTLIST", "QVCUSTCTL", "qvcustsfl"), 0);
    EXPECT_EQ(job.FindSflFiltersHeight("CUSTLIST", "QVCUSTCTL", "QVCUSTSFL"), 80);
    // A height pushed again under the same key replaces the old one, 80 becoming 120.
    job.PushSflFiltersHeight("CUSTLIST", "QVCUSTCTL", "QVCUSTSFL", 120);
    EXPECT_EQ(job.FindSflFiltersHeight("CUSTLIST", "QVCUSTCTL", "QVCUSTSFL"), 120);
}

// Copying appends without looking for equal keys, unlike a push. The target holds 1 + 1 = 2
// settings under one key, and since lookups stop at the first match its own older entry hides the
// copied one.
TEST(JobModelStacks, CopiesAppendDuplicatesAndLookupsFindTheOlderEntry)
{
    xfJobModel source;
    source.PushSflSettings("D", "O", "S", settingWith("newer", "2"));
    source.PushSflFiltersHeight("D", "O", "S", 50);
    xfJobModel target;
    target.PushSflSettings("D", "O", "S", settingWith("older", "1"));
    target.PushSflFiltersHeight("D", "O", "S", 10);
    target.CopySflSettings(source);
    target.CopySflFiltersHeights(source);
    EXPECT_EQ(target.GetSflSettingsCount(), 2);
    EXPECT_EQ(target.FindSflSettings("D", "O", "S")->m_name, QStringLiteral("older"));
    EXPECT_EQ(target.FindSflFiltersHeight("D", "O", "S"), 10);
}

TEST(JobModelGridRows, TheFirstNumberForAKeyWinsAndKeysEndAtTheirColon)
{
    xfJobModel job;
    // 0 means that nothing is remembered for the key.
    EXPECT_EQ(job.GetGridRows("CUSTLIST", "QVCUSTSFL"), 0);
    job.SetGridRows("CUSTLIST", "QVCUSTSFL", 18);
    // The second number is ignored, not stored: 18 stays and 30 is lost.
    job.SetGridRows("CUSTLIST", "QVCUSTSFL", 30);
    EXPECT_EQ(job.GetGridRows("CUSTLIST", "QVCUSTSFL"), 18);
    // A key that only begins another key's text is a key of its own.
    EXPECT_EQ(job.GetGridRows("CUSTLIST", "QVCUST"), 0);
    job.SetGridRows("CUSTLIST", "QVCUST", 7);
    EXPECT_EQ(job.GetGridRows("CUSTLIST", "QVCUST"), 7);
    // The page loading asks with the two names joined.
    EXPECT_EQ(job.GetRememberedPageSize(QStringLiteral("CUSTLISTQVCUSTSFL")), 18);
}

// A thread that runs until it is told to end.
class WaitingThread : public QThread
{
protected:
    void run() override
    {
        // There is no event loop here, so quit() would not end this thread. Only
        // requestInterruption() does, noticed within about 5 ms.
        while (!isInterruptionRequested())
            msleep(5);
    }
};

TEST(JobModelThreads, AddingPurgesEndedThreadsAndReleaseDoesNotWaitForThem)
{
    xfThreadsManager list;
    auto ended = std::make_unique<QThread>();
    // A plain QThread runs an event loop, which quit() ends. The wait makes sure the thread has
    // really finished before the list sees it.
    ended->start();
    ended->quit();
    ASSERT_TRUE(ended->wait(5000));
    // The result is the count after adding. The purge concerns threads that were in the list
    // before, so one that has ended but is only now being added still counts.
    EXPECT_EQ(list.AddThread(std::move(ended)), 1);
    auto running = std::make_unique<WaitingThread>();
    running->start();
    // The ended thread goes first: the count holds the running one and the new one.
    EXPECT_EQ(list.AddThread(std::move(running)), 1);
    auto second = std::make_unique<WaitingThread>();
    second->start();
    // Both threads are still running, so the purge removes nothing and the count reaches 2.
    EXPECT_EQ(list.AddThread(std::move(second)), 2);
    list.StopAll();
    EXPECT_EQ(list.GetCount(), 0);

    // A job whose only thread has ended goes at once.
    auto job = std::make_unique<xfJobModel>();
    auto done = std::make_unique<QThread>();
    done->start();
    done->quit();
    ASSERT_TRUE(done->wait(5000));
    job->AddThread(std::move(done));
    QElapsedTimer clock;
    clock.start();
    job.reset();
    // elapsed() counts milliseconds, so releasing the job must take less than one second.
    EXPECT_LT(clock.elapsed(), 1000);
}

// Viewports as the views describe them.
struct FakeViewports : xfJobViewportServices {
    std::map<const xfBaseViewport*, xfViewportPlace> places;
    // The pointer serves only as a map key and is never followed. For an unknown viewport the
    // result is false and place is left untouched.
    bool Describe(const xfBaseViewport* v, xfViewportPlace& place) const override
    {
        auto it = places.find(v);
        if (it == places.end())
            return false;
        place = it->second;
        return true;
    }
};

// The viewport services are set for the whole process, not for one job. TearDown has to take them
// away again, or later tests would reach into a fixture that no longer exists.
class JobModelCursor : public ::testing::Test
{
protected:
    void SetUp() override { xfSetJobViewportServices(&viewports); }
    void TearDown() override { xfSetJobViewportServices(nullptr); }

    // Makes distinct addresses out of the tokens array, for n from 0 to 3. No viewport object
    // stands behind them, so they may be compared but never dereferenced.
    xfBaseViewport* viewport(int n) { return reinterpret_cast<xfBaseViewport*>(&tokens[n]); }

    FakeViewports viewports;
    char tokens[4] = {};
};

TEST_F(JobModelCursor, PlainAndWindowFieldsGiveTheCursorAndNullZeroesAllButTheRecord)
{
    xfFormatModel screen;
    screen.m_Type = 1;
    auto* field = new xfFieldModel();
    field->SetXPos(5);
    field->SetYPos(3);
    screen.AddMember(field);
    xfFormatModel window;
    window.m_Type = 6;
    window.SetX(10);
    window.SetY(4);
    auto* inWindow = new xfFieldModel();
    inWindow->SetXPos(2);
    inWindow->SetYPos(2);
    window.AddMember(inWindow);

    // The two numbers after the field are a column and a row inside it, counted from 1. Here the
    // cursor is at 5 + 1 - 1 = 5 across and 3 + 2 - 1 = 4 down.
    viewports.places[viewport(0)] = {field, 1, 2, -1, -1, QString(), nullptr};
    viewports.places[viewport(1)] = {inWindow, 3, 1, -1, -1, QString(), nullptr};
    // This place has no field, only a format and its name, which is what the active viewport is
    // asked for further down.
    viewports.places[viewport(2)] = {nullptr, 0, 0, -1, -1, QStringLiteral("QVMENUFMT"), &screen};

    xfJobModel job;
    // The arguments come back as the record number 12, the distance 3 from the top record and the
    // visible page size 2.
    job.SetSubfileCursor(12, 3, 2);
    job.SetCursorViewport(viewport(0));
    EXPECT_EQ(job.GetCursorX(), 5);
    EXPECT_EQ(job.GetCursorY(), 4);
    EXPECT_EQ(job.GetWindowRelativeColumn(), 0);
    EXPECT_EQ(job.GetCursorField(), field);
    EXPECT_EQ(job.GetCursorFormat(), &screen);
    EXPECT_EQ(xfGetFieldServices().GetCursorFormat(&job), &screen);

    // Inside a window: window-relative values, the cursor offset by the origin.
    job.SetCursorViewport(viewport(1));
    // The field's position in the window plus the place inside it: 2 + 3 - 1 = 4 for the column
    // and 2 + 1 - 1 = 2 for the row.
    EXPECT_EQ(job.GetWindowRelativeColumn(), 4);
    EXPECT_EQ(job.GetWindowRelativeRow(), 2);
    // The column gets one more than the window's origin, the row does not: 15 and 6.
    EXPECT_EQ(job.GetCursorX(), 10 + 4 + 1);
    EXPECT_EQ(job.GetCursorY(), 4 + 2);

    // The same viewport again changes nothing.
    job.SetSubfileCursor(12, 3, 2);
    job.SetCursorViewport(viewport(1));
    EXPECT_EQ(job.GetVisiblePageSize(), 2);

    // Without a viewport the positions and the page size fall to 0, while record number 12 and
    // distance 3 outlive the change.
    job.SetCursorViewport(nullptr);
    EXPECT_EQ(job.GetCursorX(), 0);
    EXPECT_EQ(job.GetCursorY(), 0);
    EXPECT_EQ(job.GetWindowRelativeColumn(), 0);
    EXPECT_EQ(job.GetWindowRelativeRow(), 0);
    EXPECT_EQ(job.GetVisiblePageSize(), 0);
    EXPECT_EQ(job.GetCursorRecordNumber(), 12);
    EXPECT_EQ(job.GetTopRecordDistance(), 3);

    // A negative distance leaves the distance as it was.
    job.SetSubfileCursor(4, -1, 1);
    EXPECT_EQ(job.GetTopRecordDistance(), 3);

    QString name;
    job.SetActiveViewport(viewport(2));
    ASSERT_TRUE(job.GetActiveViewportFormatName(name));
    EXPECT_EQ(name, QStringLiteral("QVMENUFMT"));
    job.SetCursorViewport(viewport(0));
    // Clearing the active viewport clears the cursor viewport too, and the format name can then no
    // longer be given.
    job.SetActiveViewport(nullptr);
    EXPECT_EQ(job.GetCursorViewport(), nullptr);
    EXPECT_FALSE(job.GetActiveViewportFormatName(name));
}

TEST(JobModelRelease, AJobThatDoesNotHoldTheMonoSessionSlotLeavesTheFlag)
{
    // The session configuration is shared by the whole process, so it is saved here and put back
    // at the end.
    xfSessionConfig saved = xfCurrentSessionConfig();
    xfCurrentSessionConfig().QVMSM = 1;
    xfGetEnvironment()->m_jobRunning = 0;
    {
        // A job that does not hold the slot leaves the flag alone.
        xfGetEnvironment()->m_jobRunning = 1;
        // The flag is already 1 when this job is made, so the slot is taken and the job does not
        // get it. Its destructor runs at the closing brace and must leave the 1 standing.
        xfJobModel other;
    }
    EXPECT_EQ(xfGetEnvironment()->m_jobRunning, 1);
    xfGetEnvironment()->m_jobRunning = 0;
    xfCurrentSessionConfig() = saved;
}

TEST(JobModelRoot, TheJobOwnsARootFormatUnlessOneIsLent)
{
    xfJobModel own;
    ASSERT_NE(own.GetRootFormat(), nullptr);
    // The root the job makes for itself leads back to that same job through both getters.
    EXPECT_EQ(own.GetRootFormat()->GetJobModelLink(), &own);
    EXPECT_EQ(own.GetRootFormat()->GetJobModel(), static_cast<xfJobModelLink*>(&own));
    // Declared outside the block so that it outlives the job. It is a local object, so a job that
    // deleted a lent root would destroy it twice.
    xfFormatModel lent;
    {
        xfJobModel borrowing(&lent);
        EXPECT_EQ(borrowing.GetRootFormat(), &lent);
    }
    EXPECT_EQ(lent.m_Name, QString()); // still whole after the job went
}

TEST(JobModelSecondaryCommand, EncodedCommandsDecodeToTheirKeys)
{
    // Both keys are 18 characters long and contain @, the command has blanks and parentheses and
    // the job name has slashes. All of them must come back unchanged.
    const QString k18 = QStringLiteral("ABCDEF0123456789@@");
    const QString kpgm = QStringLiteral("123456ABCDEF@12345");
    const QString text =
        xfJobModel::EncodeSecondaryCommand(QStringLiteral("CALL PGM(X)"), QStringLiteral("123456/USER/QPADEV"), k18,
                                           kpgm, QStringLiteral("NO"), QStringLiteral("001"));
    const xfJobModel::SecondaryCommand s = xfJobModel::DecodeSecondaryCommand(text);
    EXPECT_EQ(s.command, QStringLiteral("CALL PGM(X)"));
    EXPECT_EQ(s.jobName, QStringLiteral("123456/USER/QPADEV"));
    EXPECT_EQ(s.jobKey, k18);
    EXPECT_EQ(s.programKey, kpgm);
    EXPECT_EQ(s.flag, QStringLiteral("NO"));
}

TEST(MessageBoxHook, HeadlessBoxesAnswerOkCancelOrNo)
{
    struct Case { int kind; int answer; };
    // With no hook installed, Cancel is the answer wherever the box offers it, No for a yes/no box
    // and OK when there is nothing else. The icon bits or-ed into the kind do not change the
    // answer.
    for (const Case& c : {Case{xfMbOk | xfMbIconInformation, xfIdOk}, Case{xfMbOkCancel, xfIdCancel},
                          Case{xfMbYesNo | xfMbIconQuestion, xfIdNo}, Case{xfMbYesNoCancel, xfIdCancel},
                          Case{xfMbRetryCancel | xfMbIconError, xfIdCancel}})
        EXPECT_EQ(xfMessageBox(QStringLiteral("text"), c.kind), c.answer) << c.kind;
    // An installed hook answers instead of the defaults: a retry/cancel box now gives Retry. The
    // empty function set afterwards removes it, or it would go on answering boxes in later tests
    // of the process.
    xfSetMessageBoxHook([](const QString&, int) { return int(xfIdRetry); });
    EXPECT_EQ(xfMessageBox(QStringLiteral("text"), xfMbRetryCancel), xfIdRetry);
    xfSetMessageBoxHook({});
    EXPECT_FALSE(xfHasMessageBoxHook());
}

} // namespace
