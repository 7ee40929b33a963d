// The speaker and the spoken prompts with a recording voice that holds each
// text until the test lets it go, so what waits in the queue can be seen;
// and the Qt voice with the flite engine where the machine has it.
#include "environment/EnvTestSupport.h"
#include "environment/xf400EnvironmentControl.h"
#include "shell/core/xfSpokenPrompts.h"
#include "shell/core/xfTextSpeaker.h"
#include "shell/xfQtTextToSpeechVoice.h"
#include "controls/xfFieldControlServices.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfSubfileModel.h"
#include "shell/xfClientFieldControlServices.h"

#include <QTest>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

using namespace qv::test;

namespace {

// Speaks a text only when the test releases one (or all).
class RecordingVoice : public xfVoice
{
public:
    struct State {
        std::mutex lock;
        std::condition_variable changed;
        // Read and changed under the lock, like the other fields of the state.
        int permits = 0;
        // Once true it stays true in these tests: the text being held and each later one pass
        // without using a permit.
        bool open = false;
        // Counts texts as the voice receives them, before the gate. With started at 1 and spoken
        // still empty, a text is being held halfway.
        int started = 0;
        QStringList spoken;
    };
    explicit RecordingVoice(std::shared_ptr<State> state)
        : m_state(std::move(state))
    {
    }
    // Called by the speaker's worker, which stays blocked here until the gate opens. The wait
    // gives up the mutex, so the test can read the state and open the gate meanwhile.
    void Speak(const QString& text) override
    {
        std::unique_lock<std::mutex> lock(m_state->lock);
        ++m_state->started;
        // Has to come before the wait: waitStarted() sleeps on this same condition variable and
        // must learn of the text while it is still held.
        m_state->changed.notify_all();
        // The predicate is needed because one condition variable serves several kinds of waiter. A
        // wake-up meant for the test must not let the text through.
        m_state->changed.wait(lock, [this] { return m_state->open || m_state->permits > 0; });
        if (!m_state->open)
            --m_state->permits;
        // Recorded only after the release, so the list holds finished texts in the order they were
        // spoken.
        m_state->spoken << text;
        m_state->changed.notify_all();
    }

private:
    std::shared_ptr<State> m_state;
};

class TextSpeakerTest : public ::testing::Test
{
protected:
    // Declared before the speaker, whose initializer copies this pointer. As the voice shares the
    // state, the list can still be read after the speaker has destroyed the voice.
    std::shared_ptr<RecordingVoice::State> state = std::make_shared<RecordingVoice::State>();
    std::unique_ptr<xfTextSpeaker> speaker = std::make_unique<xfTextSpeaker>(std::make_unique<RecordingVoice>(state));

    void TearDown() override
    {
        // Must precede the reset: destroying the speaker waits for the text being spoken, which
        // would never finish behind a closed gate.
        openAll();
        // Does nothing where the test has already destroyed the speaker.
        speaker.reset();
    }
    // Here n is the total since the fixture was made, not since this call. A worker that never
    // gets there gives false after ten seconds instead of a hang.
    bool waitStarted(int n)
    {
        std::unique_lock<std::mutex> lock(state->lock);
        return state->changed.wait_for(lock, std::chrono::seconds(10), [&] { return state->started >= n; });
    }
    // Returns as soon as n texts are finished, so more may follow. Tests that need an exact result
    // compare the list afterwards.
    bool waitSpoken(int n)
    {
        std::unique_lock<std::mutex> lock(state->lock);
        return state->changed.wait_for(lock, std::chrono::seconds(10), [&] { return state->spoken.size() >= n; });
    }
    void openAll()
    {
        std::lock_guard<std::mutex> lock(state->lock);
        state->open = true;
        state->changed.notify_all();
    }
    // Returns a copy made under the lock, because the worker may append at any moment.
    QStringList spoken()
    {
        std::lock_guard<std::mutex> lock(state->lock);
        return state->spoken;
    }
};

TEST_F(TextSpeakerTest, WithoutAppendANewTextReplacesWhatWaitsNotWhatIsSpoken)
{
    EXPECT_EQ(speaker->Say(QStringLiteral("uno")), 1);
    // The worker must have taken "uno" from the queue first, or the next Say could replace it
    // there.
    ASSERT_TRUE(waitStarted(1));
    speaker->m_append = 0;
    // Each text replaces the one waiting: "due" gives way to "tre", then "tre" to "quattro", and
    // each call still answers 1.
    for (const char* t : {"due", "tre", "quattro"})
        EXPECT_EQ(speaker->Say(QString::fromLatin1(t)), 1);
    EXPECT_EQ(speaker->Queued(), QStringList{QStringLiteral("quattro")});
    openAll();
    ASSERT_TRUE(waitSpoken(2));
    EXPECT_EQ(spoken(), (QStringList{QStringLiteral("uno"), QStringLiteral("quattro")}));
}

TEST_F(TextSpeakerTest, AFullQueueDropsTheNewTextAndSayStillAnswersOne)
{
    speaker->Say(QStringLiteral("primo"));
    // Once "primo" is with the voice it no longer counts as queued, so the loop below fills the
    // queue exactly with "0" to "999".
    ASSERT_TRUE(waitStarted(1));
    for (int i = 0; i < xfTextSpeaker::kMaxQueued; ++i)
        speaker->Say(QString::number(i));
    ASSERT_EQ(speaker->Queued().size(), 1000);
    EXPECT_EQ(speaker->Say(QStringLiteral("in più")), 1);
    EXPECT_EQ(speaker->Queued().size(), 1000);
    // The last entry is still "999": a full queue refuses the newcomer and doesn't push out an
    // older text.
    EXPECT_EQ(speaker->Queued().last(), QStringLiteral("999"));
}

TEST_F(TextSpeakerTest, DestroyedMidTextItFinishesThatTextAndSpeaksNothingOfTheQueue)
{
    speaker->Say(QStringLiteral("a"));
    ASSERT_TRUE(waitStarted(1));
    speaker->Say(QStringLiteral("b"));
    speaker->Say(QStringLiteral("c"));
    // Destroyed on a second thread because the destructor blocks on the held "a", while this
    // thread has to stay free to open the gate.
    std::thread destroyer([this] { speaker.reset(); });
    // The destroyer waits for the text being spoken.
    QTest::qWait(100);
    EXPECT_TRUE(spoken().isEmpty());
    // The pause above also lets the destructor begin first. With the gate opened too early, the
    // worker could go on to "b".
    openAll();
    // After the join the speaker is gone and the list is final. It also keeps TearDown from
    // resetting the same pointer at the same time.
    destroyer.join();
    EXPECT_EQ(spoken(), QStringList{QStringLiteral("a")});
}

TEST_F(TextSpeakerTest, EmptyTextsAreSkippedLongTextsCutAndWithoutAVoiceNothingIsSaid)
{
    openAll();
    // The empty text is accepted with 1 but must not reach the voice.
    EXPECT_EQ(speaker->Say(QString()), 1);
    // A text is a text: "%s" is spoken as it stands.
    EXPECT_EQ(speaker->Say(QStringLiteral("100% %s")), 1);
    EXPECT_EQ(speaker->Say(QString(70000, QLatin1Char('x'))), 1);
    ASSERT_TRUE(waitSpoken(2));
    ASSERT_EQ(spoken().size(), 2);
    // If the empty text had been spoken it would stand first here, so this catches it even when
    // the count above was read early.
    EXPECT_EQ(spoken().first(), QStringLiteral("100% %s"));
    EXPECT_EQ(spoken().last().size(), xfTextSpeaker::kMaxText);

    // Without a voice Say answers 0 and queues nothing, unlike a full queue, which drops the text
    // but answers 1.
    xfTextSpeaker mute(nullptr);
    EXPECT_EQ(mute.IsVoiceAvailable(), 0);
    EXPECT_EQ(mute.Say(QStringLiteral("niente")), 0);
    EXPECT_TRUE(mute.Queued().isEmpty());
}

TEST(QtVoice, TheFliteEngineSpeaksAndIsReadyAgain)
{
    if (!xfQtTextToSpeechVoice::Available(QStringLiteral("flite")))
        GTEST_SKIP() << "the flite engine of Qt TextToSpeech is not installed (qt6-speech-flite-plugin)";
    auto owned = std::make_unique<xfQtTextToSpeechVoice>(QStringLiteral("flite"));
    // Kept because ownership moves into the speaker on the next line. The pointer is valid only
    // until speaker.reset().
    xfQtTextToSpeechVoice* voice = owned.get();
    auto speaker = std::make_unique<xfTextSpeaker>(std::move(owned));
    ASSERT_EQ(speaker->Say(QStringLiteral("prova")), 1);
    // A Ready counts only after a Speaking, so one reported at start-up doesn't end the wait. With
    // Ready, Speaking, Ready the indexes are 1 and 2 and the wait ends; with no later Ready,
    // indexOf gives -1. An error ends it too.
    const bool done = QTest::qWaitFor(
        [&] {
            const auto states = voice->States();
            const qsizetype speaking = states.indexOf(QTextToSpeech::Speaking);
            return states.contains(QTextToSpeech::Error)
                   || (speaking >= 0 && states.indexOf(QTextToSpeech::Ready, speaking) > speaking);
        },
        30000);
    // Taken before the reset, which destroys the voice along with the speaker.
    const auto states = voice->States();
    speaker.reset();
    // Tested before done, because an error also ends the wait with done true.
    if (states.contains(QTextToSpeech::Error))
        GTEST_SKIP() << "the flite engine reports an error here (no audio output on this machine)";
    ASSERT_TRUE(done);
    const qsizetype speaking = states.indexOf(QTextToSpeech::Speaking);
    EXPECT_GE(speaking, 0);
    EXPECT_GT(states.indexOf(QTextToSpeech::Ready, speaking), speaking);
}

// --- spoken prompts ------------------------------------------------------------------

class SpokenPromptsTest : public EnvironmentTest
{
protected:
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        // The factory captures this copy and not the fixture, so it holds no pointer into the test
        // object.
        auto s = state;
        xfSetVoiceFactory([s]() -> std::unique_ptr<xfVoice> { return std::make_unique<RecordingVoice>(s); });
        // Follows the factory, so that the speaker fetched next is built with the recording voice.
        xfResetTextSpeaker();
        // The worker holds a first text, so that what follows waits.
        xfGetTextSpeaker()->Say(QStringLiteral("#"));
        std::unique_lock<std::mutex> lock(state->lock);
        state->changed.wait_for(lock, std::chrono::seconds(10), [&] { return state->started >= 1; });
    }
    void TearDown() override
    {
        {
            // The inner block frees the mutex before the speaker is reset. The worker needs it to
            // finish its text, and holding it across the reset would deadlock.
            std::lock_guard<std::mutex> lock(state->lock);
            state->open = true;
            state->changed.notify_all();
        }
        xfResetTextSpeaker();
        xfSetVoiceFactory(nullptr);
        m_env->m_EnableSpeak = 0;
        EnvironmentTest::TearDown();
    }
    static QStringList queued() { return xfGetTextSpeaker()->Queued(); }
    std::shared_ptr<RecordingVoice::State> state = std::make_shared<RecordingVoice::State>();
};

TEST_F(SpokenPromptsTest, TextsAreQueuedOnlyWithSpeechOnAndARepeatIsSpokenEverySecondTime)
{
    struct Case {
        const char* name;
        int enable;
        QStringList asked;
        int force;
        QStringList expected;
    };
    const QString t = QStringLiteral("Menu principale");
    // Of three equal requests the first is queued, the second skipped and the third queued again,
    // hence two texts. Force bypasses the repeat rule but is tested only with speech on.
    const Case cases[] = {
        {"speech off", 0, {t, t}, 0, {}},
        {"one request", 1, {t}, 0, {t}},
        {"twice in a row", 1, {t, t}, 0, {t}},
        {"a third time", 1, {t, t, t}, 0, {t, t}},
        {"forced", 1, {t, t}, 1, {t, t}},
        {"different texts", 1, {t, QStringLiteral("Altro")}, 0, {t, QStringLiteral("Altro")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_env->m_EnableSpeak = c.enable;
        xfTextSpeaker* speaker = xfGetTextSpeaker();
        // Without append, the empty text replaces what the previous case left in the queue. Append
        // is then switched on so that the case's own texts collect.
        speaker->m_append = 0;
        speaker->Say(QString());
        speaker->m_append = 1;
        // Otherwise the first text of a case would count as a repeat of the previous case, which
        // often used the same one.
        speaker->m_lastSpoken.clear();
        // The empty text above emptied the queue; it waits alone.
        for (const QString& text : c.asked)
            xfSpeakText(text, c.force);
        QStringList got = queued();
        // Removes the empty text if it is still waiting, as it belongs to the preparation and not
        // to the case.
        got.removeAll(QString());
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(SpokenPromptsTest, FieldsAreSpokenWithTheirDescriptionAndNonDisplayFieldsNever)
{
    m_env->m_EnableSpeak = 1;
    xfSetFieldControlServices(&xfGetClientFieldControlServices());
    // A subfile column, its title from the field's text.
    auto* list = new xfSubfileModel;
    list->m_Type = 2;
    auto* name = new xfFieldModel;
    name->SetName(QStringLiteral("NAME"));
    name->SetDescription(QStringLiteral("Ragione sociale"));
    list->AddField(name);
    // A screen row: a label and the input field to its right.
    xfFormatModel screen;
    auto* label = new xfFieldModel;
    label->SetName(QStringLiteral("LABEL"));
    label->SetXPos(2);
    label->SetYPos(5);
    label->SetDisplayed(1);
    // The trailing blank is deliberate input: the expected prompt is "Cliente" without it.
    label->SetValue(QStringLiteral("Cliente "), false);
    // Also on row 5 and left of the input, but at column 1 against the label's 2. A search that
    // took the first output of the row would say "Lontano".
    auto* far = new xfFieldModel;
    far->SetName(QStringLiteral("FAR"));
    far->SetXPos(1);
    far->SetYPos(5);
    far->SetDisplayed(1);
    far->SetValue(QStringLiteral("Lontano"), false);
    auto* input = new xfFieldModel;
    input->SetName(QStringLiteral("CODE"));
    input->SetXPos(12);
    input->SetYPos(5);
    input->SetDisplayed(1);
    for (xfFieldModel* f : {label, far, input})
        screen.AddField(f);
    screen.AddFormat(list);

    struct Case {
        const char* name;
        // Stored as a function so that the request runs inside the loop, after the queue has been
        // emptied, and not while the table is built.
        std::function<void()> ask;
        QStringList expected;
    };
    const Case cases[] = {
        // The grid hands its cells to the services (non-display ones as
        // "NULL"): a column field is never shown itself.
        {"a subfile cell: the column title, then the text",
         [&] { xfGetFieldControlServices().SpeakFieldContents(QStringLiteral("ROSSI"), name); },
         {QStringLiteral("Ragione sociale"), QStringLiteral("ROSSI")}},
        {"a screen field: the nearest output to its left, then the text",
         [&] { xfSpeakFieldContents(QStringLiteral("42"), input); }, {QStringLiteral("Cliente"), QStringLiteral("42")}},
        {"a typed character", [&] { xfSpeakCharacter(QLatin1Char('7'), input); },
         {QStringLiteral("Cliente"), QStringLiteral("7")}},
        {"a character typed into a non-display field",
         [&] {
             // Hidden only for these two requests and shown again afterwards. Neither the text nor
             // the label may be queued, so the expected list is empty.
             input->SetDisplayed(0);
             xfSpeakCharacter(QLatin1Char('7'), input);
             xfSpeakFieldContents(QStringLiteral("segreto"), input);
             input->SetDisplayed(1);
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        xfTextSpeaker* speaker = xfGetTextSpeaker();
        speaker->m_append = 0;
        speaker->Say(QString());
        speaker->m_append = 1;
        speaker->m_lastSpoken.clear();
        c.ask();
        QStringList got = queued();
        got.removeAll(QString());
        EXPECT_EQ(got, c.expected);
    }
    // Takes the services out again, so that they don't stay installed for later tests.
    xfSetFieldControlServices(nullptr);
}

} // namespace
