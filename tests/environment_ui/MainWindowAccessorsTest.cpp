// How the other subsystems reach the main window and its bars, and the
// command-bar helpers around the field that has the focus.

#include "environment/EnvTestSupport.h"

#include "bars/xfBarButton.h"
#include "bars/xfCmdSrvBar.h"
#include "bars/xfCommandBarServices.h"
#include "bars/xfOptionsBar.h"
#include "bars/xfWorkspaceWindow.h"
#include "controls/xfFieldViewport.h"
#include "environment/ui/xf400UIEnvironmentControl.h"
#include "environment/ui/xfMainWindowAccessors.h"
#include "model/xfModelMessage.h"
#include "queries/core/xfJobModel.h"
#include "common/RequestGuardSupport.h"
#include "shell/xfMainFrame.h"
#include "shell/xfMainFrameServices.h"

#include <QApplication>
#include <QDockWidget>


using namespace qv::test;

namespace {

// Replaces the command search with a counter, so a test can tell whether xfUpdateViewportCommands
// got as far as the viewport without running the real search.
class CountingViewport : public xfFieldViewport
{
public:
    void FindToolbarCommand() override { ++searches; }
    int searches = 0;
};

// The frame is built by create() and not in a SetUp, so that a test can also look at the state
// before any main window exists, or set the layout before the frame is made.
class MainWindowAccessorsTest : public EnvironmentTest
{
protected:
    // The frame goes first, while the environment is still set up. An observer declared inside a
    // test body has already been destroyed by now, so its registration must be dropped before the
    // base class takes the environment down.
    void TearDown() override
    {
        frame.reset();
        m_env->RemoveAllObservers();
        EnvironmentTest::TearDown();
    }
    // The ASSERT ends this helper and not the calling test: after a failed Create the test goes on
    // with a frame that was never shown. The events are processed so that the show has taken
    // effect before a test asks what is visible.
    void create()
    {
        frame = std::make_unique<xfMainFrame>();
        ASSERT_EQ(frame->Create(), 0);
        frame->show();
        QApplication::processEvents();
    }
    std::unique_ptr<xfMainFrame> frame;
};

// xfFindNamedObject gets the name through a callable, so its elements need no common base class
// and this bare struct is enough.
struct Named
{
    QString name;
};

TEST_F(MainWindowAccessorsTest, BeforeTheMainWindowEveryAccessorIsNullAndTheHelpersDoNothing)
{
    EXPECT_EQ(xfGetMainWnd(), nullptr);
    EXPECT_EQ(xfGetMainWindow(), nullptr);
    EXPECT_EQ(xfGetBaseMainFrame(), nullptr);
    EXPECT_EQ(xfGetMainFrame(), nullptr);
    EXPECT_EQ(xfGetSflSettingsBar(), nullptr);
    EXPECT_EQ(xfGetSubfileSettingsBar(), nullptr);
    EXPECT_EQ(xfGetCmdSrvBar(), nullptr);
    EXPECT_EQ(xfGetCommandsBar(), nullptr);
    EXPECT_EQ(xfGetStatusBar(), nullptr);
    EXPECT_EQ(xfGetOptionsBar(), nullptr);
    EXPECT_EQ(xfGetWorkspaceWindow(), nullptr);
    xfResetOptionsBar();
    xfRefreshFKeysBar();
    xfHideSflSettingsBar();
    xfShowWorkspaceWindow(true);
    // Still 0 although the line before asked for the window to be shown: the request is dropped,
    // not kept for a later frame.
    EXPECT_EQ(xfIsWorkspaceWindowVisible(), 0);
    EXPECT_EQ(xfFindDefaultMenuNode(), nullptr);
    xfShowMenuSearchPrompt();
    xf400UIEnvironmentControl ui;
    ui.ReloadHostMenu(1);
    CountingViewport viewport;
    xfUpdateViewportCommands(&viewport);
    // Without a main window the helper returns before it reaches the viewport, and the action
    // counter checked next is not left raised.
    EXPECT_EQ(viewport.searches, 0);
    EXPECT_EQ(m_env->m_actionCounter.load(), 0);
}

TEST_F(MainWindowAccessorsTest, TheAccessorsFindTheFrameAndItsBars)
{
    create();
    EXPECT_EQ(xfGetMainWnd(), frame.get());
    EXPECT_EQ(xfGetMainFrame(), frame.get());
    EXPECT_EQ(xfGetStatusBar(), frame->statusBar());
    ASSERT_NE(xfGetCmdSrvBar(), nullptr);
    EXPECT_EQ(xfGetCmdSrvBar(), xfGetMainFrameParts().GetCommandBar(xfMainFrame::IdCmdSrvBar));
    // Hidden, the command-services bar is not answered.
    frame->GetBar(xfMainFrame::IdCmdSrvBar)->hide();
    EXPECT_EQ(xfGetCmdSrvBar(), nullptr);
    EXPECT_NE(xfGetOptionsBar(), nullptr);
}

TEST_F(MainWindowAccessorsTest, TheWorkspaceWindowIsShownAndHiddenByTheFrame)
{
    m_env->m_MainFrameVersion = 4;
    create();
    xfWorkspaceWindow* window = xfGetWorkspaceWindow();
    ASSERT_NE(window, nullptr);
    // The accessor answers the content widget of the dock, while showing and hiding act on the
    // dock around it. That is why the last check of this test asks the dock and not the window.
    EXPECT_EQ(window, frame->GetBar(xfMainFrame::IdWorkspaceBar)->widget());
    xfShowWorkspaceWindow(true);
    EXPECT_EQ(xfIsWorkspaceWindowVisible(), 1);
    xfShowWorkspaceWindow(false);
    EXPECT_EQ(xfIsWorkspaceWindowVisible(), 0);
    EXPECT_TRUE(frame->GetBar(xfMainFrame::IdWorkspaceBar)->isHidden());
}

TEST_F(MainWindowAccessorsTest, TheOptionsBarIsResetExceptInTheTabbedLayout)
{
    create();
    xfOptionsBar* bar = xfGetOptionsBar();
    ASSERT_NE(bar, nullptr);
    // Layout 7 is the tabbed one. Its pass leaves the added button in place, so the pass for 4
    // starts with that button, adds another and must end at 0. In the other order the kept button
    // would not be there to clear.
    for (int layout : {7, 4}) {
        SCOPED_TRACE(layout);
        bar->AddButtonInfo(std::make_unique<xfButtonInfo>());
        const int before = bar->GetButtonInfoCount();
        // The layout is changed on a frame that already exists, so the reset has to read it at
        // each call.
        m_env->m_MainFrameVersion = layout;
        xfResetOptionsBar();
        EXPECT_EQ(bar->GetButtonInfoCount(), layout == 7 ? before : 0);
    }
}

// No frame is created here, so both questions answer 0; what differs between the layouts is
// whether a show message goes out.
TEST_F(MainWindowAccessorsTest, InTheTabbedLayoutTheWorkspaceQuestionAsksTheObserversToShowIt)
{
    struct ShowCounter : xfModelObserver
    {
        void OnUpdate(xfObservedModel*, xfModelMessage* message) override
        {
            // The id is checked before the cast, because m_code exists only in a show message and
            // other kinds may reach the same observer.
            if (message->GetMessageID() == xfModelMessage::ShowMessage)
                codes.append(static_cast<xfShowMessage*>(message)->m_code);
        }
        QList<int> codes;
    } observer;
    m_env->AddObserver(&observer);
    m_env->m_MainFrameVersion = 7;
    EXPECT_EQ(xfIsWorkspaceWindowVisible(), 0);
    EXPECT_EQ(observer.codes, QList<int>{2});
    m_env->m_MainFrameVersion = 4;
    EXPECT_EQ(xfIsWorkspaceWindowVisible(), 0);
    // The list still has the one entry from layout 7: outside the tabbed layout the question is
    // answered without sending a message.
    EXPECT_EQ(observer.codes.size(), 1);
}

TEST_F(MainWindowAccessorsTest, WhileARequestHoldsTheGuardAFocusChangeSearchesNothing)
{
    create();
    CountingViewport viewport;
    // The call with the guard free sets the baseline of one search; without it, an unchanged count
    // later would prove nothing.
    xfUpdateViewportCommands(&viewport);
    EXPECT_EQ(viewport.searches, 1);

    // A request on another thread holds the guard.
    HeldRequestGuard request;
    // The call returns while the guard is still held, so it neither waits for the request nor
    // searches. The counter checked below must be back at 0 even on this path.
    xfUpdateViewportCommands(&viewport);
    EXPECT_EQ(viewport.searches, 1);
    EXPECT_EQ(m_env->m_actionCounter.load(), 0);
}

TEST_F(MainWindowAccessorsTest, TheStandardButtonsAreMadeOnce)
{
    create();
    xfCmdSrvBar* bar = xfGetCmdSrvBar();
    ASSERT_NE(bar, nullptr);
    m_env->SetGatewayLibrary(QStringLiteral("QUOV4R0400"));
    CountingViewport viewport;
    // Three of the four flags are set, so three buttons are expected. The one switched off leaves
    // no gap: the delete button is at index 0 and the inquiry button at index 2, the last.
    const xfStandardActions actions{true, true, false, true};
    EXPECT_EQ(xfCreateViewportButtons(&viewport, actions), 0);
    EXPECT_EQ(bar->GetButtonInfoCount(), 3);
    // The mark set by the first call makes this one add nothing, yet it still returns 0, so the
    // result does not tell whether buttons were made.
    EXPECT_EQ(xfCreateViewportButtons(&viewport, actions), 0);
    EXPECT_EQ(bar->GetButtonInfoCount(), 3);
    EXPECT_TRUE(bar->GetButtonInfo(0)->m_deleteMark);
    EXPECT_TRUE(bar->GetButtonInfo(2)->m_inquiryMark);
    EXPECT_EQ(m_env->m_standardButtonsMark, 1);
    // The bar reads the same mark, so an update does not take the buttons away;
    // a drop batch clears it and the next viewport makes its buttons again.
    EXPECT_TRUE(xfCmdSrvBar::ViewportButtonsCreated());
    xfCmdSrvBar::SetViewportButtonsCreated(false);
    // Both steps are needed. With the mark still set no buttons would be made again, and with the
    // old ones still on the bar a count of three would not show that new ones were made.
    bar->ResetBar();
    EXPECT_EQ(xfCreateViewportButtons(&viewport, actions), 0);
    EXPECT_EQ(bar->GetButtonInfoCount(), 3);
    EXPECT_TRUE(xfCmdSrvBar::ViewportButtonsCreated());
}

TEST_F(MainWindowAccessorsTest, FindingANamedObjectDropsTheEmptyEntriesOnTheWay)
{
    auto nameOf = [](const Named& n) { return n.name; };
    struct Case
    {
        const char* name;
        std::vector<const char*> entries; // null: an empty entry
        const char* wanted;
        int result;
        // The out pointer follows the last object compared, even without a match: looking for Z in
        // A and an empty entry returns 0 but leaves it on A. A caller must go by the result and
        // not by the pointer.
        const char* found; // null: untouched
        // Entries left afterwards. For A, empty, B, C the empty one is erased on the way to B,
        // which leaves three; C stays although it was never needed.
        size_t left;
    };
    const Case cases[] = {
        {"empty then wanted", {nullptr, "B"}, "B", 1, "B", 1},
        {"wanted after another", {"A", nullptr, "B", "C"}, "B", 1, "B", 3},
        {"not there", {"A", nullptr}, "Z", 0, "A", 1},
        {"empty array", {}, "A", 0, nullptr, 0},
        {"exact case only", {"b"}, "B", 0, "b", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<Named>> array;
        for (const char* e : c.entries)
            array.push_back(e ? std::make_unique<Named>(Named{QLatin1String(e)}) : nullptr);
        Named* found = nullptr;
        EXPECT_EQ(xfFindNamedObject(array, QLatin1String(c.wanted), found, nameOf), c.result);
        // A pointer that was never set is compared as an empty string, which stands for the null
        // in the table.
        EXPECT_EQ(found ? found->name : QString(), c.found ? QLatin1String(c.found) : QString());
        EXPECT_EQ(array.size(), c.left);
    }
}

// Keeps the codes in the order they arrive, so an empty list means that the format heard no
// subfile message.
class SubfileMessages : public xfModelObserver
{
public:
    void OnUpdate(xfObservedModel* model, xfModelMessage* message) override
    {
        (void)model;
        if (message && message->GetMessageID() == xfModelMessage::SubfileMessage)
            codes << static_cast<xfSubfileMessage*>(message)->m_code;
    }
    QList<int> codes;
};

TEST_F(MainWindowAccessorsTest, TheSubfileMessageGoesToTheActiveFormatOnlyWhenItIsASubfile)
{
    struct Case
    {
        const char* name;
        bool job;          // an active session
        int rootType;      // the job's main format
        int currentType;   // 0: no current format
        QList<int> root;   // what the main format hears
        QList<int> current; // what the current format hears
    };
    const Case cases[] = {
        {"no active session", false, 2, 0, {}, {}},
        {"current subfile", true, 2, 2, {}, {9234}},
        {"current record format", true, 2, 1, {}, {}},
        {"no current, main subfile", true, 2, 0, {9234}, {}},
        {"no current, main record format", true, 1, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        xf400UIEnvironmentControl ui;
        xfFormatModel root, current;
        // Type 2 is a subfile and type 1 a record format, as the case names tell.
        root.m_Type = c.rootType;
        current.m_Type = c.currentType;
        SubfileMessages toRoot, toCurrent;
        root.AddObserver(&toRoot);
        current.AddObserver(&toCurrent);
        xfJobModel job(&root);
        // With type 0 the job gets no current format, which is the case where the main format is
        // asked instead. A current record format blocks that fallback, even when the main format
        // is a subfile.
        if (c.currentType)
            job.SetMasterFormat(&current);
        ui.m_activeSessionJob = c.job ? &job : nullptr;
        ui.SendSubfileMessage(9234);
        EXPECT_EQ(toRoot.codes, c.root);
        EXPECT_EQ(toCurrent.codes, c.current);
        // The recorders are declared after the formats and so are destroyed before them;
        // unregistering here keeps a format from holding a pointer to a recorder that is gone.
        root.RemoveAllObservers();
        current.RemoveAllObservers();
    }
}

TEST_F(MainWindowAccessorsTest, WithARecordFormatCurrentTheSubfileTheScreenShowsHearsTheMessage)
{
    struct Case
    {
        const char* name;
        bool hasSubfile; // the screen says it holds a subfile
        bool shown;      // the screen names the subfile as shown
        bool window;     // the job's window format is the screen
        QList<int> heard;
    };
    const Case cases[] = {
        {"shown subfile", true, true, false, {9233}},
        {"subfile not shown", true, false, false, {}},
        {"screen without subfile", false, true, false, {}},
        {"the window's subfile", true, true, true, {9233}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        xf400UIEnvironmentControl ui;
        xfFormatModel screen, current;
        screen.m_Type = 1;
        current.m_Type = 1;
        // Handed to the screen by AddFormat and not deleted by the test; the pointer is kept to
        // register the recorder on it.
        auto* subfile = new xfFormatModel;
        subfile->m_Type = 2;
        subfile->m_Name = QStringLiteral("CUSTSFL");
        screen.AddFormat(subfile);
        screen.m_hasSubfile = c.hasSubfile ? 1 : 0;
        // The subfile counts as shown when its name is in this list, so the text must match m_name
        // above exactly.
        if (c.shown)
            screen.m_answerFormats << QStringLiteral("CUSTSFL");
        SubfileMessages heard;
        subfile->AddObserver(&heard);
        xfFormatModel own;
        own.m_Type = 1;
        // In the window case the job's main format is an unrelated record format, so the subfile
        // can be reached only through m_windowFormat.
        xfJobModel job(c.window ? &own : &screen);
        if (c.window)
            job.m_windowFormat = &screen;
        job.SetMasterFormat(&current);
        ui.m_activeSessionJob = &job;
        ui.SendSubfileMessage(9233);
        EXPECT_EQ(heard.codes, c.heard);
        subfile->RemoveAllObservers();
    }
}

} // namespace
