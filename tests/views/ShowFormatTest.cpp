// A format put on the screen: its auto-Enter on the viewport timer (with a
// fake clock), the bell for host messages, the control that takes the
// focus and the component under a point.
#include "ControllerTestSupport.h"

#include "common/UiTestForm.h"
#include "controls/xfFieldViewport.h"
#include "common/UiTestSupport.h"
#include "environment/EnvTestSupport.h"
#include "environment/xfProfileSettings.h"
#include "environment/xfSessionConfig.h"
#include "host/xfQuovane400Message.h"
#include "model/xfAttribute.h"
#include "model/xfTimerEvent.h"
#include "queries/core/xfJobModel.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace qv::test;

namespace {

// A field whose cursor priority is given.
class PriorityField : public xfFieldModel
{
public:
    PriorityField(const QString& name, int priority) : xfFieldModel(name, QLatin1Char('A')), m_priority(priority) {}
    int GetCursorPriority() override { return m_priority; }

private:
    int m_priority;
};

// A one-row input field with that cursor priority, shown by the answer.
xfFieldModel* addPriorityField(xfFormatModel& format, const QString& name, int y, int priority)
{
    auto field = std::make_unique<PriorityField>(name, priority);
    field->DefW().m_XPos = 2;
    field->DefW().m_YPos = y;
    field->DefW().m_Width = 10;
    field->DefW().m_Height = 1;
    field->DefW().m_Length = 10;
    field->DefW().m_ControlType = 1;
    field->SetShown(1);
    // The format takes the field over at release(), so the plain pointer is taken first. It is
    // valid only as long as the format keeps the field.
    xfFieldModel* raw = field.get();
    format.AddMember(field.release());
    return raw;
}

// Both kinds of sound go into one list, with {-1, -1} standing for the error sound, so a single
// comparison checks which sound was made, how often and in what order.
class RecordingBell : public xfBell
{
public:
    void Beep(int frequency, int duration) override { calls.push_back({frequency, duration}); }
    void ErrorSound() override { calls.push_back({-1, -1}); }
    std::vector<std::pair<int, int>> calls;
};

// Holds one top format, DSPF, and the window it is shown in. A test adds its fields to root first
// and then calls build(), which shows them in a viewport; the clock and the bell are replaced for
// the length of the test.
class ShowFormatTest : public EnvironmentTest
{
protected:
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        // An installed client keeps its settings under its own name.
        m_env->SetApplicationName(QStringLiteral("QUOVANE400"));
        xfWriteProfileString(QStringLiteral("QUOVANE400"), QStringLiteral("DirectoryInstallazione"),
                             freshFolder(QStringLiteral("install")));
        // The session configuration is global, so it is put back to its defaults and nothing set
        // by an earlier test carries over.
        xfCurrentSessionConfig() = xfSessionConfig();
        host = std::make_unique<QWidget>();
        host->setGeometry(0, 0, 1024, 768);
        setUpScreenFormat(root, QStringLiteral("DSPF"));
        root.m_answerFormats = QStringList{QStringLiteral("DSPF")};
        xfTimerEvent::SetClock([this] { return now; });
        xfSetBell(&bell);
    }
    void TearDown() override
    {
        xfSetBell(nullptr);
        // The clock reads a member of this fixture through the captured pointer, so it must be
        // removed before the fixture goes away. The viewport is then destroyed before the window
        // that holds it.
        xfTimerEvent::SetClock({});
        viewport.reset();
        host.reset();
        EnvironmentTest::TearDown();
    }
    void build()
    {
        viewport = showRecordingViewport(*host, root);
    }
    int tick()
    {
        // The timer message carries the viewport's address as an xfBaseViewport pointer. The cast
        // comes before the conversion to an integer because the address of a base part may differ
        // from that of the whole object.
        const int r = viewport->DispatchToSubformats(xfWM_TIMER, qintptr(static_cast<xfBaseViewport*>(viewport.get())), 0, 0);
        // The Enter is posted, not sent, so the queue is emptied here; otherwise a test would
        // count the submissions before it arrived.
        QCoreApplication::sendPostedEvents();
        return r;
    }
    xfFieldModel* addField(const QString& name, int y, int priority)
    {
        return addPriorityField(root, name, y, priority);
    }

    // The fake time in seconds. It stands still until a test moves it.
    qint64 now = 1'800'000'000;
    RecordingBell bell;
    InputControlRegistration inputs;
    RecordingControllers controllers;
    xfFormatModel root;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<RecordingViewport> viewport;
};

TEST_F(ShowFormatTest, AutoEnterPostsOneEnterOnTheFirstTickAfterItsSecondsAreWhollyPast)
{
    struct Case {
        int seconds;
        std::vector<int> offsets; // seconds after the show of each tick
        std::vector<size_t> enters; // submissions after each tick
        bool timer;
    };
    // With 30 seconds the ticks at 0 and 30 do nothing, the one at 31 submits, and those after it
    // add nothing. 998 submits on the first tick, with no time passed. 0 and 999 start no timer at
    // all.
    const Case cases[] = {
        {30, {0, 30, 31, 31, 62}, {0, 0, 1, 1, 1}, true},
        {998, {0, 0, 500}, {1, 1, 1}, true},
        {0, {100}, {0}, false},
        {999, {100}, {0}, false},
    };
    addField(QStringLiteral("F"), 2, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        controllers.submissions.clear();
        build();
        xfJobModel job(&root);
        root.m_attribute605 = c.seconds;
        job.m_statusFormat = &root;
        // The clock is left where the case before moved it, so the offsets count from the time of
        // this show and not from a fixed start.
        const qint64 shown = now;
        viewport->ProcessDynamicAttributesOnShowViewport();
        EXPECT_EQ(viewport->IsTimerRunning(), c.timer);
        EXPECT_EQ(root.GetTimerEvents().size(), c.timer ? 1u : 0u);
        if (c.timer) {
            EXPECT_EQ(viewport->GetTimerPeriod(), 200u);
        }
        for (size_t i = 0; i < c.offsets.size(); ++i) {
            now = shown + c.offsets[i];
            // The tick is answered with 1 whether or not an Enter was due, even where no timer is
            // running.
            EXPECT_EQ(tick(), 1);
            EXPECT_EQ(controllers.submissions.size(), c.enters[i]) << "tick " << i;
        }
        for (const Submission& s : controllers.submissions)
            EXPECT_EQ(s, (Submission{13, 0, 0}));
        EXPECT_TRUE(root.GetTimerEvents().empty());
        viewport.reset();
        // The format belongs to the fixture and outlives the job, so the job's pointer to it is
        // taken back before the job is destroyed.
        job.m_statusFormat = nullptr;
    }
}

TEST_F(ShowFormatTest, TheTopViewportCreatesItsMissingComponentsAndLoadsItsWindowsWhenShown)
{
    struct Case {
        int loadOnShow;
        int guardAfterShow; // loading the windows re-arms the field's submit guard
    };
    // A guard of 1 is put in by hand before the second show. Loading the windows sets it back to
    // 0; without loading the 1 stays, which shows that the field was left alone.
    const Case cases[] = {{1, 0}, {0, 1}};
    addField(QStringLiteral("F"), 2, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loadOnShow);
        viewport = std::make_unique<RecordingViewport>();
        viewport->Create(host.get(), nullptr);
        viewport->SetModel(&root);
        viewport->SetCellSize(7, 16);
        viewport->m_loadOnShow = c.loadOnShow;
        // CreateComponents is not called before this, so the field can only come from the show
        // itself. The second show must find it there and not create another.
        viewport->ShowViewport();
        ASSERT_EQ(viewport->GetComponentCount(), 1);
        auto* field = dynamic_cast<xfFieldViewport*>(viewport->FindComponentByName(QStringLiteral("F")));
        ASSERT_NE(field, nullptr);
        field->m_submitGuard = 1;
        viewport->ShowViewport();
        EXPECT_EQ(viewport->GetComponentCount(), 1);
        EXPECT_EQ(field->m_submitGuard, c.guardAfterShow);
        viewport.reset();
    }
}

TEST_F(ShowFormatTest, ALaterAutoEnterNeverLengthensTheTimerAndASubmissionCancelsIt)
{
    addField(QStringLiteral("F"), 2, 0);
    build();
    xfJobModel job(&root);
    job.m_statusFormat = &root;
    root.m_attribute605 = 30;
    viewport->ProcessDynamicAttributesOnShowViewport();
    root.m_attribute605 = 5;
    viewport->ProcessDynamicAttributesOnShowViewport();
    EXPECT_EQ(viewport->GetTimerPeriod(), 200u);
    // The second show adds its event beside the first instead of replacing it, so both the 30 and
    // the 5 second Enter are pending, and the cancel has to remove the two of them.
    EXPECT_EQ(root.GetTimerEvents().size(), 2u);
    // The request cycle drops the pending auto-Enters before it sends.
    xfFormatController controller;
    controller.CancelDynamicAttributeTimers(&root);
    EXPECT_TRUE(root.GetTimerEvents().empty());
    job.m_statusFormat = nullptr;
}

TEST_F(ShowFormatTest, TheBellRingsForHostMessagesWithItsSettingsRepaired)
{
    const QString section = QStringLiteral("SezioneUtente");
    struct Case {
        int playSound;
        int frequency;
        int duration;
        bool message;
        std::vector<std::pair<int, int>> calls;
        int storedFrequency;
    };
    // A frequency of 0 is replaced by 2000, which is also written back to the settings, and a
    // duration of 0 plays as 1000. Values out of range, 30000 or -5, give the error sound and
    // leave the stored frequency as it was. With the sound off or no message there is silence.
    const Case cases[] = {
        {1, 0, 500, true, {{2000, 500}}, 2000},
        {1, 30000, 500, true, {{-1, -1}}, 30000},
        {1, 800, -5, true, {{-1, -1}}, 800},
        {1, 800, 0, true, {{800, 1000}}, 800},
        {0, 800, 500, true, {}, 800},
        {1, 800, 500, false, {}, 800},
    };
    addField(QStringLiteral("F"), 2, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.playSound << " " << c.frequency << " " << c.duration << " " << c.message);
        xfWriteProfileInt(section, QStringLiteral("PlaySound"), c.playSound);
        xfWriteProfileInt(section, QStringLiteral("BeepFrequency"), c.frequency);
        xfWriteProfileInt(section, QStringLiteral("BeppDuration"), c.duration);
        bell.calls.clear();
        build();
        // A new job for each case starts with an empty message list, so a message from the case
        // before can't ring the bell again.
        xfJobModel job(&root);
        if (c.message)
            job.GetMessageList()->Add(0, 0, QStringLiteral("CPF9898 Messaggio"));
        viewport->ShowViewport();
        EXPECT_EQ(bell.calls, c.calls);
        // The default of -1 tells a setting that is missing from one that holds 0.
        EXPECT_EQ(xfGetProfileInt(section, QStringLiteral("BeepFrequency"), -1), c.storedFrequency);
        viewport.reset();
    }
}

TEST_F(ShowFormatTest, TheHighestCursorPriorityTakesTheFocusAndTiesKeepTheFirst)
{
    struct Case {
        std::vector<int> priorities;
        int focused;
    };
    // Only a strictly higher priority moves the focus on: {0, 3, 1} stops at the 3, while {3, 3}
    // and {0, 0} stay with the first field.
    const Case cases[] = {
        {{0, 0}, 0},
        {{0, 0, 1}, 2},
        {{0, 3, 1}, 1},
        {{1, 0, 3}, 2},
        {{3, 3}, 0},
    };
    for (const Case& c : cases) {
        xfFormatModel format;
        setUpScreenFormat(format, QStringLiteral("DSPF"));
        std::vector<xfFieldModel*> fields;
        for (size_t i = 0; i < c.priorities.size(); ++i)
            fields.push_back(addPriorityField(format, QStringLiteral("F%1").arg(i), int(i) + 2, c.priorities[i]));
        auto view = std::make_unique<RecordingViewport>();
        view->Create(host.get(), nullptr);
        view->SetModel(&format);
        view->SetCellSize(7, 16);
        view->CreateComponents();
        view->ShowViewport();
        view->SetCurrentControl();
        ASSERT_NE(view->GetCurrentControl(), nullptr);
        EXPECT_EQ(view->GetCurrentControl()->GetModel(), fields[size_t(c.focused)]);
        // The control must also have been given the focus through its window, not just noted as
        // the current one.
        EXPECT_EQ(view->lastGoto, view->GetCurrentControl()->GetWindow());
        view.reset();
    }
}

TEST_F(ShowFormatTest, TheRecordTheAnswerNamesIsSearchedFirstForTheFocus)
{
    struct Case {
        const char* master;
        const char* focused;
    };
    // Both fields have priority 0, so only the order of the search decides. Naming RECB moves it
    // ahead of RECA; naming DSPF, the top format itself, leaves the order of the records as it is.
    const Case cases[] = {
        {"", "FA"},
        {"RECA", "FA"},
        {"RECB", "FB"},
        {"DSPF", "FA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.master);
        xfFormatModel format;
        setUpScreenFormat(format, QStringLiteral("DSPF"));
        xfFieldModel* a = addPriorityField(*addSubformat(format, QStringLiteral("RECA"), 2, 3), QStringLiteral("FA"), 1, 0);
        xfFieldModel* b = addPriorityField(*addSubformat(format, QStringLiteral("RECB"), 6, 3), QStringLiteral("FB"), 1, 0);
        format.m_answerFormats = QStringList{QStringLiteral("DSPF"), QStringLiteral("RECA"), QStringLiteral("RECB")};
        format.m_header[xfFormatModel::MasterFormatName] = QString::fromLatin1(c.master);
        auto view = std::make_unique<RecordingViewport>();
        view->Create(host.get(), nullptr);
        view->SetModel(&format);
        view->SetCellSize(7, 16);
        view->ShowViewport();
        view->SetCurrentControl();
        ASSERT_NE(view->GetCurrentControl(), nullptr);
        // The names are compared as std::string, because == on two char pointers would compare
        // addresses.
        EXPECT_EQ(view->GetCurrentControl()->GetModel(), c.focused == std::string("FA") ? a : b);
        view.reset();
    }
}

TEST_F(ShowFormatTest, APointOnAFieldsLeftOrTopBorderIsNotInside)
{
    addField(QStringLiteral("F"), 2, 0);
    build();
    // The edit's object name is the format's name followed by the field's, DSPF and F.
    auto* edit = host->findChild<QLineEdit*>(QStringLiteral("DSPFF"));
    ASSERT_NE(edit, nullptr);
    const QRect g = edit->geometry();
    EXPECT_EQ(viewport->ComponentFromPoint(g.topLeft()), nullptr);
    EXPECT_EQ(viewport->ComponentFromPoint(QPoint(g.left(), g.center().y())), nullptr);
    EXPECT_EQ(viewport->ComponentFromPoint(QPoint(g.center().x(), g.top())), nullptr);
    // One pixel in from the corner is already inside, so the border that doesn't count is exactly
    // one pixel wide.
    EXPECT_NE(viewport->ComponentFromPoint(g.topLeft() + QPoint(1, 1)), nullptr);
    EXPECT_NE(viewport->ComponentFromPoint(g.center()), nullptr);
}

// Counts its submissions and answers them.
class CountingController : public xfFormatController
{
public:
    // Returns the running number of the submission, so the caller's result tells which of several
    // answers was passed on.
    int Submit(int, int, int) override { return ++submitted; }
    int submitted = 0;
};

TEST_F(ShowFormatTest, AutoEnter999AsksForOneMoreEnterAtOnce)
{
    addField(QStringLiteral("F"), 2, 0);
    build();
    xfJobModel job(&root);
    job.m_statusFormat = &root;
    root.m_attribute605 = 999;
    CountingController controller;
    controller.SetViewport(viewport.get());
    controller.SetModel(&root);
    // One key press submits twice but returns the answer of the first submission, 1. The attribute
    // is set to 0 on the way, so the next Enter submits only once and returns 3; if it stayed at
    // 999, each Enter would bring another.
    EXPECT_EQ(controller.OnEnterKey(), 1);
    EXPECT_EQ(controller.submitted, 2);
    EXPECT_EQ(root.m_attribute605, 0);
    EXPECT_EQ(controller.OnEnterKey(), 3);
    EXPECT_EQ(controller.submitted, 3);
    job.m_statusFormat = nullptr;
}

TEST_F(ShowFormatTest, AShownFieldTakesTheDisplayAttributesItsReferenceNamesInTheLastAnswer)
{
    // SHOWN takes its attributes from the value of ATTR; HIDDEN has no
    // window of its own and still follows its reference.
    xfFieldModel* shown = addField(QStringLiteral("SHOWN"), 2, 0);
    xfFieldModel* attribute = addField(QStringLiteral("ATTR"), 3, 0);
    shown->AddAttribute(std::make_unique<xfAttribute>(2041, QStringLiteral("R(&ATTR)")));
    build();
    auto hidden = std::make_unique<PriorityField>(QStringLiteral("HIDDEN"), 0);
    hidden->AddAttribute(std::make_unique<xfAttribute>(2041, QStringLiteral("R(&ATTR)")));
    xfFieldModel* late = hidden.get();
    // Added after build(), so the viewport has no component for this field.
    root.AddMember(hidden.release());
    struct Case {
        const char* value;
        quint32 flags;
    };
    // The order matters: 20 comes last and must clear the flag that 2A set, so the flags are
    // worked out anew at each show and not added up.
    const Case cases[] = {{"21", xfBaseModel::DspRI}, {"2A", xfBaseModel::DspHI}, {"20", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        attribute->SetValue(QLatin1String(c.value), false);
        viewport->ShowViewport();
        EXPECT_EQ(shown->GetDisplayFlags(), c.flags);
        EXPECT_EQ(late->GetDisplayFlags(), c.flags);
    }
}

} // namespace
