// The input controls offscreen on the fixed screen and font: typed with
// QTest keys inside the test form, checked in the window and the models.
#include "common/UiTestForm.h"
#include "common/UiTestSupport.h"
#include "controls/xfCalcolatrice.h"
#include "controls/xfComboBoxControl.h"
#include "controls/xfCsEditCtrl.h"
#include "controls/xfDateMaskControl.h"
#include "controls/xfEditControl.h"
#include "controls/xfEditMaskControl.h"
#include "controls/xfFieldControlServices.h"
#include "controls/xfMultilineEditControl.h"
#include "environment/EnvTestSupport.h"
#include "environment/ui/xf400UIEnvironmentControl.h"
#include "environment/xfSessionConfig.h"
#include "host/ui/xfMessageBox.h"
#include "host/xfQuovane400Message.h"
#include "model/xfModelMessage.h"
#include "model/xfModelObserver.h"
#include "model/xfAttribute.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfInd99Model.h"
#include "platform/MemoryStatus.h"
#include "views/xfFormatViewport.h"
#include "views/xfViewportEvents.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QImage>
#include <QLocale>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace qv::test;

namespace {

// A field that remembers the texts handed to its parse.
class RecordingField : public xfFieldModel
{
public:
    RecordingField(const QString& name, QChar type)
        : xfFieldModel(name, type)
    {
    }
    // Keeps the text exactly as the control handed it over, then lets the base class parse and
    // store it. A test can so check both sides: the raw text in parsed and the result in the
    // field's value.
    void ParseDisplayText(QString& stored, const QString& typed) override
    {
        parsed.push_back(typed);
        xfFieldModel::ParseDisplayText(stored, typed);
    }
    // In order of arrival: front() is the first text parsed, back() the latest. It stays empty as
    // long as no control has asked for a parse.
    std::vector<QString> parsed;
};

// Stands in for the speech services and notes what would be spoken. Single characters and whole
// field contents go into the same list, in the order of the calls.
class RecordingServices : public xfFieldControlServices
{
public:
    void SpeakCharacter(QChar c, xfFieldModel*) override { spoken << QString(c); }
    void SpeakFieldContents(const QString& text, xfFieldModel*) override { spoken << text; }
    QStringList spoken;
};

// Counts the Enter messages that reach the format's window.
class EnterCounter : public QObject
{
public:
    // Sees the messages on their way and passes them on: the base class result is false, so the
    // watched object still gets each event and the screen works as it does without the counter.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == xfWindowMessageEvent::EventType()) {
            // The cast is valid because the event type was checked on the line before.
            auto* wm = static_cast<xfWindowMessageEvent*>(event);
            if (wm->m_message == xfWM_KEYDOWN && wm->m_wParam == xfVK_RETURN)
                ++enters;
        }
        return QObject::eventFilter(watched, event);
    }
    int enters = 0;
};

// The messages shown where the host's are: the environment tells its
// observers (the status bar, the output bar).
class MessageLine : public xfModelObserver
{
public:
    // Reduces the environment's notifications to the text of host messages. Updates without a
    // message and those with another id are ignored.
    void OnUpdate(xfObservedModel*, xfModelMessage* message) override
    {
        if (!message || message->GetMessageID() != xfModelMessage::ErrorMessage)
            return;
        auto* error = static_cast<xfErrorMessage*>(message);
        // The data pointer carries no type of its own. It is read as an xfQuovane400Message just
        // when the code is 1, so the code must be tested before the cast.
        if (error->m_code == 1 && texts)
            *texts << reinterpret_cast<const xfQuovane400Message*>(error->m_data)->m_text;
    }
    // Points to the fixture's list and is not owned. While it is null, messages are dropped.
    QStringList* texts = nullptr;
};

// Fixture for screens typed into with real key events. A test adds its fields with addField(),
// calls build() to create the window, and finds the widgets with control(). Settings that shape
// the widgets are made before build(). Speech, message boxes and the message line are diverted
// into members of the fixture, so TearDown has to take each of these hooks out again.
class InputControlsTest : public EnvironmentTest
{
protected:
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        fixedTestFont();
        xfCurrentSessionConfig() = xfSessionConfig();
        host = std::make_unique<QWidget>();
        host->setGeometry(0, 0, 800, 600);
        setUpScreenFormat(format, QStringLiteral("FMT"));
        format.m_answerFormats << QStringLiteral("FMT");
        // A plain pointer to a member goes into a process-wide setting; TearDown clears it before
        // the member is destroyed.
        xfSetFieldControlServices(&services);
        // Answers each message box at once with 1 and keeps its text. Nobody is there to press a
        // button, so an unanswered box would hold up the test.
        xfSetMessageBoxAnswerer([this](const QString& text, int) {
            boxes << text;
            return 1;
        });
        // The list is connected before the observer is registered, because MessageLine drops texts
        // while it has no list.
        messageLine.texts = &messages;
        xfGetEnvironment()->AddObserver(&messageLine);
    }
    void TearDown() override
    {
        // Focus on an input field suppresses hover clicks: left clean.
        xfGetUIEnvironment()->m_clickSuppress = 0;
        xfGetUIEnvironment()->m_reentryFlag = 0;
        // The answerer captures this, and the observer and the services are members. All three are
        // withdrawn while the fixture still exists, or the environment would be left with dangling
        // pointers.
        xfSetMessageBoxAnswerer({});
        xfGetEnvironment()->RemoveObserver(&messageLine);
        xfSetFieldControlServices(nullptr);
        // Taken down from the inside out: the form built around the viewport, the viewport, then
        // the host window. The format they show is a member and outlives them.
        form.reset();
        viewport.reset();
        host.reset();
        xfCurrentSessionConfig() = xfSessionConfig();
        EnvironmentTest::TearDown();
    }

    // Adds a field at column 2 of the given row, as wide as it is long. The format takes the field
    // over; the returned pointer is for the test to set values and read results, and is not to be
    // deleted. Fields have to be added before build(), which shows the format as it is then. Tests
    // that need room for separators or a sign set a larger width on the result.
    RecordingField* addField(const QString& name, int row, QChar type, int length, int controlType = 1,
                             const std::vector<std::pair<int, QString>>& attributes = {})
    {
        auto field = std::make_unique<RecordingField>(name, type);
        field->DefW().m_XPos = 2;
        field->DefW().m_YPos = row;
        field->DefW().m_Width = length;
        // Types 45 and 48 are the ones the tests look up as multi-line boxes; they get three rows.
        // A test with such a box must leave the rows below it free: NOTE at row 2 is followed by a
        // field at row 6.
        field->DefW().m_Height = controlType == 45 || controlType == 48 ? 3 : 1;
        field->DefW().m_Length = length;
        field->DefW().m_ControlType = controlType;
        // The pointer is saved before release() empties the unique_ptr; the attributes are added
        // through it.
        RecordingField* raw = field.get();
        format.AddMember(field.release());
        for (const auto& [id, rule] : attributes)
            raw->AddAttribute(std::make_unique<xfAttribute>(id, rule));
        return raw;
    }

    // Creates the window and waits until it is active, since keyboard focus depends on that. The
    // ASSERT leaves just this helper when it fails: the test records the failure but goes on
    // running.
    void build()
    {
        viewport = std::make_unique<xfFormatViewport>();
        form = showFormatInHost(*host, *viewport, format, &counter);
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    }

    // Widgets are named after the format and the field together, so QTY is found as "FMTQTY". The
    // result is null when the field has no widget or its widget is of another class, which makes
    // the lookup a check of the chosen control type as well.
    template <class T>
    T* control(const QString& name) const
    {
        return host->findChild<T*>(QStringLiteral("FMT") + name);
    }

    // Delivers queued events before reading the counter, so an Enter message that is still waiting
    // is counted too. The count runs over the whole test; a test with several steps compares
    // differences.
    int enters()
    {
        QCoreApplication::sendPostedEvents();
        return counter.enters;
    }

    // Declared before the widgets that point to it, so that it is destroyed after them.
    xfFormatModel format;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<xfFormatViewport> viewport;
    std::unique_ptr<UiTestForm> form;
    RecordingServices services;
    EnterCounter counter;
    // Messages of the message line, and message boxes (none for a refused
    // value: a box would stop the typing).
    QStringList messages;
    QStringList boxes;
    MessageLine messageLine;
};

// Each field has three digits, one of them decimal, and room for five characters. Four typed
// digits already count as full, because the last position is kept for the sign. "123-" is four
// characters as well, but its minus goes into that position and leaves a digit place open, so
// nothing happens yet.
TEST_F(InputControlsTest, AFieldWithEditCodeJIsFullWithFourDigitsAndNoSign)
{
    struct Case {
        bool autoEnter;
        const char* typed;
        // A full field does one of two things: with automatic enter it submits (one Enter, no
        // advance), without it the focus moves on (no Enter, one advance).
        int enters;
        int advances;
    };
    const Case cases[] = {
        {true, "1234", 1, 0},
        {false, "1234", 0, 1},
        {false, "123-", 0, 0}, // the sign takes its own position: not yet full
    };
    // The row serves as position and as name: the three cases become F2, F3 and F4.
    int row = 2;
    std::vector<RecordingField*> fields;
    for (const Case& c : cases) {
        std::vector<std::pair<int, QString>> rules{{2046, QStringLiteral("R(J)")}};
        if (c.autoEnter)
            rules.push_back({2022, QStringLiteral("R(ER)")});
        RecordingField* f = addField(QStringLiteral("F%1").arg(row), row, QLatin1Char('N'), 3, 1, rules);
        // Set on the model before build(), so that the control is created with the decimal place
        // and the wider cell.
        f->DefW().m_Decimals = 1;
        f->DefW().m_Width = 5;
        fields.push_back(f);
        ++row;
    }
    build();
    // Starts again at the first row, so that the names match the fields made above.
    row = 2;
    for (size_t i = 0; i < std::size(cases); ++i, ++row) {
        const Case& c = cases[i];
        auto* edit = control<xfEditControl>(QStringLiteral("F%1").arg(row));
        ASSERT_NE(edit, nullptr);
        ASSERT_EQ(fields[i]->GetInputLength(), 5);
        // The Enter counter is never reset, so the difference is taken; the advance counter can
        // simply be set to zero.
        const int before = enters();
        form->next = 0;
        edit->SetControlFocus();
        // The field may show a value before anything is typed. It is emptied so that exactly the
        // typed characters decide whether it is full.
        edit->clear();
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(enters() - before, c.enters) << c.typed;
        EXPECT_EQ(form->next, c.advances) << c.typed;
    }
}

// Attribute 2325 with R(Y) starts the field in overwrite mode. Typing X at position 1 of "abcde"
// replaces the b and gives "aXcde"; the length stays five throughout.
TEST_F(InputControlsTest, OverwriteModeReplacesTheCharacterUnderABlockCaret)
{
    RecordingField* field = addField(QStringLiteral("OVR"), 2, QLatin1Char('A'), 5, 1,
                                     {{2325, QStringLiteral("R(Y)")}, {2022, QStringLiteral("R(LC)")}});
    field->SetValue(QStringLiteral("abcde"), false);
    // Gives the focus somewhere to go. Without a second field, the check that the focus stays
    // would prove nothing.
    addField(QStringLiteral("NEXT"), 3, QLatin1Char('A'), 5);
    build();
    auto* edit = control<xfEditControl>(QStringLiteral("OVR"));
    ASSERT_NE(edit, nullptr);
    EXPECT_FALSE(edit->IsInsertMode());
    edit->SetControlFocus();
    // The focus handling selects nothing.
    EXPECT_FALSE(edit->hasSelectedText());
    edit->setCursorPosition(1);
    QTest::keyClicks(edit, QStringLiteral("X"));
    EXPECT_EQ(edit->text(), QStringLiteral("aXcde"));
    // At the end of the full field the length stops the character.
    edit->setCursorPosition(5);
    QTest::keyClicks(edit, QStringLiteral("Y"));
    EXPECT_EQ(edit->text(), QStringLiteral("aXcde"));
    // A full overwrite field never moves the focus on.
    EXPECT_EQ(form->next, 0);
    EXPECT_TRUE(edit->hasFocus());
    // The caret is a block: the cell under it is painted inverted.
    edit->setCursorPosition(2);
    // The field is painted once with the focus and once without; text and cursor position are the
    // same, so the pixels that differ show the caret.
    const QImage withCaret = edit->grab().toImage();
    EXPECT_GT(edit->GetCaretWidth(), 1);
    edit->clearFocus();
    const QImage without = edit->grab().toImage();
    int inverted = 0;
    for (int y = 0; y < withCaret.height(); ++y)
        for (int x = 0; x < withCaret.width(); ++x)
            if (withCaret.pixel(x, y) != without.pixel(x, y))
                ++inverted;
    // Asks for more changed pixels than four rows of the caret's width, which a thin line or a few
    // stray pixels would not reach.
    EXPECT_GT(inverted, edit->GetCaretWidth() * 4);
}

// Two fields with the same zero-fill rules, both empty, get the same key. The plain number is
// filled: "0" goes through the parse and is stored. The field marked as a date is left empty and
// nothing is parsed. The focus moves on from both, so form->next ends at 2.
TEST_F(InputControlsTest, KeypadPlusFillsAnEmptyZeroFilledFieldAndMovesOn)
{
    // Switches the keypad plus to field exit.
    xfCurrentSessionConfig().QVENPFE = 1;
    RecordingField* plain = addField(QStringLiteral("QTY"), 2, QLatin1Char('N'), 3, 1,
                                     {{2022, QStringLiteral("R(RZ)")}, {2046, QStringLiteral("R(Z)")}});
    RecordingField* date = addField(QStringLiteral("DAY"), 3, QLatin1Char('N'), 6, 1,
                                    {{2022, QStringLiteral("R(RZ)")}, {2046, QStringLiteral("R(Z)")}});
    // This date code is the one difference between the two fields, so it alone accounts for the
    // different result.
    date->SettingsW().m_displayDateCode = 17;
    build();
    auto* edit = control<xfEditControl>(QStringLiteral("QTY"));
    ASSERT_NE(edit, nullptr);
    edit->SetControlFocus();
    ASSERT_TRUE(edit->text().isEmpty());
    QTest::keyClick(edit, Qt::Key_Plus, Qt::KeypadModifier);
    ASSERT_FALSE(plain->parsed.empty());
    EXPECT_EQ(plain->parsed.front(), QStringLiteral("0"));
    EXPECT_EQ(xfWideToInt(plain->GetValue()), 0);
    // Comparing the number with 0 is not enough to show that something was stored; the value must
    // also not be empty.
    EXPECT_FALSE(plain->GetValue().isEmpty());
    EXPECT_TRUE(plain->IsChanged());
    EXPECT_EQ(form->next, 1);

    auto* dateEdit = control<xfEditControl>(QStringLiteral("DAY"));
    ASSERT_NE(dateEdit, nullptr);
    dateEdit->SetControlFocus();
    ASSERT_TRUE(dateEdit->text().isEmpty());
    QTest::keyClick(dateEdit, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_TRUE(date->parsed.empty());
    EXPECT_TRUE(dateEdit->text().isEmpty());
    EXPECT_EQ(form->next, 2);
}

// The list has the values A and B. C is refused with one message that names the field; after B is
// typed instead the check passes and no further message comes.
TEST_F(InputControlsTest, AValueOutsideTheValidValuesIsRefusedWithTheFieldName)
{
    RecordingField* field = addField(QStringLiteral("CODE"), 2, QLatin1Char('A'), 1, 1,
                                     {{2169, QStringLiteral("R('A' 'B')")}});
    build();
    field->SetDisplayFlag(xfBaseModel::DspMDT, true);
    auto* edit = control<xfEditControl>(QStringLiteral("CODE"));
    ASSERT_NE(edit, nullptr);
    // Makes sure that the rule was read as two values, so that the refusal below comes from the
    // list.
    ASSERT_EQ(field->GetValueList().size(), 2);
    edit->SetControlFocus();
    QTest::keyClicks(edit, QStringLiteral("C"));
    EXPECT_EQ(edit->ValidateInput(), 0);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.front(), QStringLiteral("Il valore del campo CODE non è valido."));
    // The refused character still fills the field of length one, so it has to be removed before
    // another can be typed.
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("B"));
    EXPECT_EQ(edit->ValidateInput(), 1);
    EXPECT_EQ(messages.size(), 1);
}

// Shows two ways of leaving a field. CHOICE accepts 1 to 90 and is left because the second digit
// fills it; QTY is left by moving the focus with one digit of three. Both leavings run the field's
// checks without a submit.
TEST_F(InputControlsTest, LeavingAFieldChecksItsRangeAndPadsARightAdjustedValue)
{
    RecordingField* choice = addField(QStringLiteral("CHOICE"), 2, QLatin1Char('N'), 2, 1,
                                      {{2115, QStringLiteral("R(1 90)")}});
    RecordingField* padded = addField(QStringLiteral("QTY"), 3, QLatin1Char('N'), 3, 1,
                                      {{2022, QStringLiteral("R(RZ)")}, {2046, QStringLiteral("R(Z)")}});
    addField(QStringLiteral("LAST"), 4, QLatin1Char('A'), 5);
    build();
    auto* edit = control<xfEditControl>(QStringLiteral("CHOICE"));
    auto* last = control<xfEditControl>(QStringLiteral("LAST"));
    ASSERT_TRUE(edit && last);
    edit->SetControlFocus();
    // The second digit fills the field, which moves on and is checked.
    QTest::keyClicks(edit, QStringLiteral("95"));
    EXPECT_EQ(form->next, 1);
    // Lets queued events run before the message and the returned focus are checked.
    QCoreApplication::processEvents();
    // Refused: the range message, the typed text kept for the user to
    // correct, the focus back.
    ASSERT_EQ(messages.size(), 1) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(messages.front().contains(QLatin1String("CHOICE"))) << messages.front().toStdString();
    EXPECT_EQ(edit->text(), QStringLiteral("95"));
    EXPECT_TRUE(edit->hasFocus());
    // A refused value is not taken into the model as a change, although the widget still shows it.
    EXPECT_FALSE(choice->IsChanged());
    // The kept text is checked again at the submit: it never goes out.
    EXPECT_EQ(edit->ValidateInput(), 0);
    EXPECT_EQ(messages.size(), 2);
    EXPECT_TRUE(boxes.empty()) << boxes.join(QLatin1Char('|')).toStdString();

    auto* qty = control<xfEditControl>(QStringLiteral("QTY"));
    ASSERT_NE(qty, nullptr);
    qty->SetControlFocus();
    QTest::keyClicks(qty, QStringLiteral("5"));
    // One digit does not fill the field, so the focus is moved by hand. Leaving turns "5" into
    // "005" and stores it without any call to DoDataExchange.
    last->setFocus(Qt::TabFocusReason);
    // Stored at once, zero-filled, and shown as the model has it.
    EXPECT_EQ(padded->GetValue(), QStringLiteral("005"));
    EXPECT_TRUE(padded->IsChanged());
    EXPECT_EQ(messages.size(), 2) << messages.join(QLatin1Char('|')).toStdString();
}

// A numeric field shows its value right-adjusted (" 0" when empty) and is
// then full; a display station takes what it shows as the number being
// typed, wherever the click put the cursor, and adjusts it on leaving.
TEST_F(InputControlsTest, DigitsTypedIntoANumericFieldAfterAClickGoOnWithItsNumber)
{
    RecordingField* choice = addField(QStringLiteral("CHOICE"), 2, QLatin1Char('N'), 2);
    addField(QStringLiteral("LAST"), 4, QLatin1Char('A'), 5);
    build();
    auto* edit = control<xfEditControl>(QStringLiteral("CHOICE"));
    auto* last = control<xfEditControl>(QStringLiteral("LAST"));
    ASSERT_TRUE(edit && last);
    struct Case {
        const char* value; // stored before the click
        bool clickRight;   // at the field's right end, else at its left
        const char* typed;
        const char* shown; // after typing
        const char* left;  // after leaving the field
    };
    // With "5" stored the field shows " 5" and the number is a single digit. Typing 3 after a
    // click at the left puts it in front and gives "35"; after a click at the right it gives "53".
    // A stored 0 counts as no number yet, so 1 gives "1", adjusted to " 1" on leaving. With "12"
    // both places are taken.
    const Case cases[] = {
        {"0", false, "1", "1", " 1"},
        {"0", true, "9", "9", " 9"},
        {"0", false, "95", "95", "95"},
        {"5", false, "3", "35", "35"},
        {"5", true, "3", "53", "53"},
        {"12", true, "3", "12", "12"}, // really full: the digit is refused
    };
    for (const Case& c : cases) {
        const QString what = QStringLiteral("%1 +%2").arg(QLatin1String(c.value), QLatin1String(c.typed));
        choice->SetValue(QLatin1String(c.value), true);
        // Loads the new value into the same widget; the screen is not rebuilt between the cases.
        edit->DoDataExchange(0);
        ASSERT_EQ(edit->text().trimmed(), QLatin1String(c.value)) << what.toStdString();
        // Whatever the value, the shown text has the field's full length of two, so a count of the
        // shown characters alone would call the field full.
        ASSERT_EQ(edit->text().size(), 2) << what.toStdString();
        // Two pixels inside the edge, at mid height, so that the click falls on the field and near
        // the end that is wanted.
        const QPoint at(c.clickRight ? edit->width() - 2 : 2, edit->height() / 2);
        QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, at);
        ASSERT_TRUE(edit->hasFocus()) << what.toStdString();
        // The focus widget is asked for again at each character, because typing may move the
        // focus; the keys go where a user's keys would go.
        for (const char* ch = c.typed; *ch; ++ch)
            QTest::keyClicks(QApplication::focusWidget(), QString(QLatin1Char(*ch)));
        EXPECT_EQ(edit->text(), QLatin1String(c.shown)) << what.toStdString();
        // Leaves the field if the typing has not already done so. The queued events are then run
        // before the adjusted text is read.
        last->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        EXPECT_EQ(edit->text(), QLatin1String(c.left)) << what.toStdString();
    }
    EXPECT_TRUE(messages.empty()) << messages.join(QLatin1Char('|')).toStdString();
}

// A full numeric field and a digit typed at its start: insert mode has no
// room for it, overwrite mode (the Insert key switches) types it over the
// first digit; the caret shows the mode, thin or a block.
TEST_F(InputControlsTest, InsertSwitchesTheModeInWhichAFullFieldTakesADigitAtItsStart)
{
    RecordingField* choice = addField(QStringLiteral("CHOICE"), 2, QLatin1Char('N'), 2);
    addField(QStringLiteral("LAST"), 4, QLatin1Char('A'), 5);
    build();
    auto* edit = control<xfEditControl>(QStringLiteral("CHOICE"));
    ASSERT_NE(edit, nullptr);
    choice->SetValue(QStringLiteral("12"), true);
    // Brings the value to the widget before it gets the focus, so the field starts full with "12".
    edit->DoDataExchange(0);
    edit->SetControlFocus();
    ASSERT_TRUE(edit->IsInsertMode());
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClicks(edit, QStringLiteral("3"));
    EXPECT_EQ(edit->text(), QStringLiteral("12"));
    // Width 0 stands for the thin caret of insert mode; the block caret of overwrite mode is wider
    // than one pixel.
    EXPECT_EQ(edit->GetCaretWidth(), 0);

    QTest::keyClick(edit, Qt::Key_Insert);
    EXPECT_FALSE(edit->IsInsertMode());
    EXPECT_GT(edit->GetCaretWidth(), 1);
    QTest::keyClick(edit, Qt::Key_Home);
    // The 3 is typed over the 1, so "12" becomes "32".
    QTest::keyClicks(edit, QStringLiteral("3"));
    EXPECT_EQ(edit->text(), QStringLiteral("32"));
    // The field is still full after the digit, yet overwriting does not move the focus on.
    EXPECT_TRUE(edit->hasFocus());
    // The end of the full field stops a character in either mode.
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClicks(edit, QStringLiteral("4"));
    EXPECT_EQ(edit->text(), QStringLiteral("32"));

    // Shift+Insert stays paste: the mode is kept.
    QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_FALSE(edit->IsInsertMode());
    // The plain key without Shift switches back, and the caret goes thin again with it.
    QTest::keyClick(edit, Qt::Key_Insert);
    EXPECT_TRUE(edit->IsInsertMode());
    EXPECT_EQ(edit->GetCaretWidth(), 0);
    EXPECT_TRUE(messages.empty()) << messages.join(QLatin1Char('|')).toStdString();
}

// Field Exit (the keypad plus under QVENPFE) on the only input field: the
// focus stays, and the field is left in place: checked, stored and
// adjusted as when the focus moves on.
TEST_F(InputControlsTest, FieldExitOnTheOnlyFieldKeepsTheFocusAndAdjustsTheValue)
{
    // Makes the keypad plus act as field exit, which the test relies on below.
    xfCurrentSessionConfig().QVENPFE = 1;
    RecordingField* qty = addField(QStringLiteral("QTY"), 2, QLatin1Char('N'), 3, 1, {{2022, QStringLiteral("R(RZ)")}});
    build();
    auto* edit = control<xfEditControl>(QStringLiteral("QTY"));
    ASSERT_NE(edit, nullptr);
    edit->SetControlFocus();
    ASSERT_TRUE(edit->hasFocus());
    // A numeric field shows a value even when it is empty; selecting all lets the 5 replace it.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("5"));
    QTest::keyClick(edit, Qt::Key_Plus, Qt::KeypadModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), edit);
    // The adjusted value is already in the model: "5" was filled to three digits when the field
    // was left in place.
    EXPECT_EQ(qty->GetValue(), QStringLiteral("005"));
    EXPECT_TRUE(qty->IsChanged());
    // Counts the request to move on. It is 1 although there is no other field to take the focus.
    EXPECT_EQ(form->next, 1);
}

// The search starts after the given entry, ignores case and goes on from the top at the end of the
// list. The entries are Alfa 0, beta 1, Bravo 2 and Ciao 3.
TEST_F(InputControlsTest, TypingInTheValueListFindsTheNextEntryByItsFirstCharacter)
{
    addField(QStringLiteral("LIST"), 2, QLatin1Char('A'), 5, 1, {{2169, QStringLiteral("R('Alfa' 'beta' 'Bravo' 'Ciao')")}});
    build();
    auto* edit = control<xfEditControl>(QStringLiteral("LIST"));
    ASSERT_NE(edit, nullptr);
    // From 0, b finds beta at 1; from 1 it goes on to Bravo at 2; from 2 it runs past Ciao and
    // comes back to beta. No entry starts with z, which gives -1. A start of -1 means that nothing
    // is selected, so the search begins at entry 0.
    struct Case {
        int start;
        char typed;
        int found;
    } const cases[] = {{0, 'b', 1}, {1, 'B', 2}, {2, 'b', 1}, {3, 'a', 0}, {0, 'z', -1}, {-1, 'a', 0}};
    for (const Case& c : cases)
        EXPECT_EQ(edit->FindValueListItem(c.start, QLatin1Char(c.typed)), c.found) << c.start << c.typed;
    // Without a drop-down (its work not installed) the field is typed into.
    edit->SetControlFocus();
    EXPECT_EQ(edit->GetValueList(), nullptr);
    EXPECT_TRUE(edit->isVisible());
}

// A list with a single value leaves nothing to choose, so the field shows XYZ though no value was
// set. Showing it does not count as a change; the value and the changed flag reach the model with
// the save.
TEST_F(InputControlsTest, TheOneValidValueIsShownAndStoredUntouched)
{
    RecordingField* field = addField(QStringLiteral("ONLY"), 2, QLatin1Char('A'), 3, 1,
                                     {{2169, QStringLiteral("R('XYZ')")}});
    build();
    auto* edit = control<xfEditControl>(QStringLiteral("ONLY"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("XYZ"));
    EXPECT_FALSE(field->IsChanged());
    // Saves through the viewport, not through the single control, as the whole screen would be
    // saved.
    viewport->DoDataExchange(1);
    EXPECT_EQ(field->GetValue(), QStringLiteral("XYZ"));
    EXPECT_TRUE(field->IsChanged());
}

// In the Italian locale the point groups thousands and the comma marks the decimals. Typed
// "1.234,50" reaches the parse as "1234,50": the grouping goes, the decimal comma stays.
TEST_F(InputControlsTest, ThousandsSeparatorsOfTheLocaleNeverReachTheParse)
{
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    // The separators are loaded before the screen is built and typed into. The assertion after it
    // confirms that the point is now the thousands separator.
    m_env->LoadLocaleSeparators(&italian);
    ASSERT_EQ(m_env->GetThousandsSeparator(), QLatin1Char('.'));
    RecordingField* field = addField(QStringLiteral("AMOUNT"), 2, QLatin1Char('N'), 7);
    field->DefW().m_Decimals = 2;
    // Leaves room for the separators as well as the seven digits.
    field->DefW().m_Width = 10;
    build();
    auto* edit = control<xfEditControl>(QStringLiteral("AMOUNT"));
    ASSERT_NE(edit, nullptr);
    edit->SetControlFocus();
    QTest::keyClicks(edit, QStringLiteral("1.234,50"));
    edit->DoDataExchange(1);
    ASSERT_FALSE(field->parsed.empty());
    // back() is used because the field may have been parsed more than once; the last text is the
    // one from this save.
    EXPECT_EQ(field->parsed.back(), QStringLiteral("1234,50"));
}

// The rule T(03);R(ND) hides the text while indicator 3 is on. The test types one character while
// it is hidden and one after the indicator goes off, and compares what is shown and what is spoken
// each time.
TEST_F(InputControlsTest, ANonDisplayFieldShowsStarsWhileItsConditionHoldsAndIsNeverSpoken)
{
    RecordingField* field = addField(QStringLiteral("PWD"), 2, QLatin1Char('A'), 8, 1,
                                     {{2041, QStringLiteral("T(03);R(ND)")}, {2022, QStringLiteral("R(LC)")}});
    field->SetValue(QStringLiteral("secret"), false);
    addField(QStringLiteral("NEXT"), 3, QLatin1Char('A'), 5);
    // Set before build(), so that the field is hidden from its first display.
    format.GetIndicators()->SetIndicator(3, true);
    build();
    auto* edit = control<xfEditControl>(QStringLiteral("PWD"));
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->IsMaskedNonDisplay());
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(edit->isVisible());
    edit->SetControlFocus();
    // Puts the cursor behind the text, so that x is added at the end and not typed somewhere
    // inside.
    edit->setCursorPosition(int(edit->text().size()));
    QTest::keyClicks(edit, QStringLiteral("x"));
    EXPECT_EQ(edit->text(), QStringLiteral("secretx"));
    // Other things may be spoken meanwhile. What must not appear is the hidden text, even as part
    // of a longer one, or the character just typed.
    for (const QString& spoken : services.spoken)
        EXPECT_TRUE(!spoken.contains(QLatin1String("secret")) && spoken != QLatin1String("x")) << spoken.toStdString();
    // The condition stops holding (the next answer shows the field again):
    // the real text shows, and is spoken.
    format.GetIndicators()->SetIndicator(3, false);
    field->SetDisplayed(1);
    // The indicator is a model value; ShowViewport applies the new state to the widget that is
    // already there.
    edit->ShowViewport();
    EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(edit->displayText(), QStringLiteral("secretx"));
    QTest::keyClicks(edit, QStringLiteral("y"));
    ASSERT_FALSE(services.spoken.isEmpty());
    EXPECT_EQ(services.spoken.back(), QStringLiteral("y"));
}

// Three date fields. DMY shows its own separator "-" but stores "/", the one that belongs to *DMY.
// ISO has a value that stands for blank, so 0001-01-01 shows as an empty mask. OUT is for display
// and takes no focus.
TEST_F(InputControlsTest, ADateMaskShowsTheFieldSeparatorAndStoresTheFormatsOwn)
{
    RecordingField* dmy = addField(QStringLiteral("DMY"), 2, QLatin1Char('A'), 8, 1,
                                   {{2197, QStringLiteral("R(*DMY)")}, {2198, QStringLiteral("R('-')")}});
    RecordingField* blank = addField(QStringLiteral("ISO"), 3, QLatin1Char('A'), 10, 1,
                                     {{2197, QStringLiteral("R(*ISO)")}, {2199, QStringLiteral("R(*BLANK='0001-01-01')")}});
    blank->SetValue(QStringLiteral("0001-01-01"), false);
    RecordingField* output = addField(QStringLiteral("OUT"), 4, QLatin1Char('A'), 10, 2, {{2197, QStringLiteral("R(*ISO)")}});
    output->SetValue(QStringLiteral("2024-12-31"), false);
    build();
    auto* date = control<xfDateMaskControl>(QStringLiteral("DMY"));
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->GetMaskPicture(), QStringLiteral("##-##-##"));
    date->setFocus();
    date->setCursorPosition(0);
    // Digits alone are typed; the mask steps over the separators, so 311224 shows as 31-12-24.
    QTest::keyClicks(date, QStringLiteral("311224"));
    EXPECT_EQ(date->displayText(), QStringLiteral("31-12-24"));
    date->DoDataExchange(1);
    EXPECT_EQ(dmy->GetValue(), QStringLiteral("31/12/24"));

    auto* iso = control<xfDateMaskControl>(QStringLiteral("ISO"));
    ASSERT_NE(iso, nullptr);
    EXPECT_EQ(iso->displayText(), QStringLiteral("____-__-__"));
    iso->setFocus();
    iso->setCursorPosition(0);
    // A digit is typed and removed again. The mask ends up as empty as before, but it has been
    // edited, so the save writes the blank value back and marks the field as changed.
    QTest::keyClicks(iso, QStringLiteral("2"));
    QTest::keyClick(iso, Qt::Key_Backspace);
    iso->DoDataExchange(1);
    EXPECT_EQ(blank->GetValue(), QStringLiteral("0001-01-01"));
    EXPECT_TRUE(blank->IsChanged());

    auto* shown = control<xfDateMaskControl>(QStringLiteral("OUT"));
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_FALSE(shown->isEnabled());
    shown->setFocus();
    EXPECT_FALSE(shown->hasFocus());
}

// With QVENCS on, the CS rule turns the field into single character cells. Empty cells show "_" as
// a placeholder, and the save must leave these out: "12___" goes to the parse as "12".
TEST_F(InputControlsTest, ACharacterCellFieldHandsOnlyTheTypedDigitsToTheParse)
{
    xfCurrentSessionConfig().QVENCS = 1;
    RecordingField* field = addField(QStringLiteral("CELLS"), 2, QLatin1Char('N'), 5, 1,
                                     {{2041, QStringLiteral("R(CS)")}, {2046, QStringLiteral("R(Z)")}});
    build();
    auto* cells = control<xfCsEditCtrl>(QStringLiteral("CELLS"));
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(cells->DisplayText(), QStringLiteral("_____"));
    cells->setFocus();
    QTest::keyClicks(cells, QStringLiteral("12"));
    EXPECT_EQ(cells->DisplayText(), QStringLiteral("12___"));
    cells->DoDataExchange(1);
    ASSERT_FALSE(field->parsed.empty());
    EXPECT_EQ(field->parsed.back(), QStringLiteral("12"));
    EXPECT_EQ(field->GetValue(), QStringLiteral("12"));
}

// The second character fills both cells and submits without any Enter key. The guard then holds
// until it is set back to 0.
TEST_F(InputControlsTest, AFullCharacterCellFieldWithAutoEnterSubmitsOnEveryFullChange)
{
    xfCurrentSessionConfig().QVENCS = 1;
    addField(QStringLiteral("CODE"), 2, QLatin1Char('A'), 2, 1,
             {{2041, QStringLiteral("R(CS)")}, {2022, QStringLiteral("R(ER)")}});
    build();
    auto* cells = control<xfCsEditCtrl>(QStringLiteral("CODE"));
    ASSERT_NE(cells, nullptr);
    cells->setFocus();
    QTest::keyClicks(cells, QStringLiteral("AB"));
    EXPECT_EQ(enters(), 1);
    // Once the answer has been loaded the guard is re-armed: a change that
    // leaves the field full submits again.
    cells->m_submitGuard = 0;
    // Goes back over the last cell, so that C replaces B. The field was full and stays full, and
    // that change is enough to submit again.
    QTest::keyClick(cells, Qt::Key_Left);
    QTest::keyClicks(cells, QStringLiteral("C"));
    EXPECT_EQ(cells->DisplayText(), QStringLiteral("AC"));
    EXPECT_EQ(enters(), 2);
}

// 31-02-24 fills the mask but is no date. It is refused in a message box, not on the message line,
// and the mask is emptied. 29-02-24 is accepted because 2024 is a leap year.
TEST_F(InputControlsTest, AnImpossibleDateIsRefusedAtSubmitAndEmptied)
{
    RecordingField* field = addField(QStringLiteral("DMY"), 2, QLatin1Char('A'), 8, 1, {{2197, QStringLiteral("R(*DMY)")}});
    build();
    auto* date = control<xfDateMaskControl>(QStringLiteral("DMY"));
    ASSERT_NE(date, nullptr);
    date->setFocus();
    date->setCursorPosition(0);
    QTest::keyClicks(date, QStringLiteral("310224"));
    // The refusal shows in the program's own message box.
    QString shown;
    // Takes a picture of the widgets while the box exists, since it is gone when ValidateInput
    // returns. The watcher captures the local string by reference, so it has to be cleared before
    // the test ends.
    xfSetMessageBoxWatcher([&](const QDialog& box) { shown = dumpWidgetTree(&box); });
    EXPECT_EQ(date->ValidateInput(), 0);
    xfSetMessageBoxWatcher({});
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.front(), QStringLiteral("Il valore del campo DMY non è una data consentita."));
    EXPECT_TRUE(shown.contains(QLatin1String("xfMessageBoxDialog"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QLatin1String("Quovane400 Message Box"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(boxes.front())) << shown.toStdString();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(date->displayText(), QStringLiteral("__/__/__"));
    date->setCursorPosition(0);
    QTest::keyClicks(date, QStringLiteral("290224"));
    EXPECT_EQ(date->ValidateInput(), 1);
    date->DoDataExchange(1);
    EXPECT_EQ(field->GetValue(), QStringLiteral("29/02/24"));
}

// An empty alphanumeric cell shows a point. In "a. ." the first point was typed and the last is
// the placeholder; the two look the same, so the text handed to the parse is the real check. It
// must be "a. ", with the typed point and the trailing blank kept and the placeholder gone.
TEST_F(InputControlsTest, AnAlphanumericCellKeepsATypedPointAndBlank)
{
    xfCurrentSessionConfig().QVENCS = 1;
    RecordingField* field = addField(QStringLiteral("TEXT"), 2, QLatin1Char('A'), 4, 1,
                                     {{2041, QStringLiteral("R(CS)")}, {2022, QStringLiteral("R(LC)")}});
    build();
    auto* cells = control<xfCsEditCtrl>(QStringLiteral("TEXT"));
    ASSERT_NE(cells, nullptr);
    cells->setFocus();
    QTest::keyClicks(cells, QStringLiteral("a. "));
    EXPECT_EQ(cells->DisplayText(), QStringLiteral("a. ."));
    cells->DoDataExchange(1);
    EXPECT_EQ(field->parsed.back(), QStringLiteral("a. "));
}

// Each blank of the edit word becomes a digit position, and so does a 0; the other characters stay
// as they are. "0 /  " therefore gives "##/##".
TEST_F(InputControlsTest, AnEditWordBecomesAMaskOfDigitPositions)
{
    EXPECT_EQ(xfEditMaskControl::BuildMask(QStringLiteral("  .  .  ")), QStringLiteral("##.##.##"));
    EXPECT_EQ(xfEditMaskControl::BuildMask(QStringLiteral("0 /  ")), QStringLiteral("##/##"));
    RecordingField* field = addField(QStringLiteral("WORD"), 2, QLatin1Char('A'), 8, 24,
                                     {{2048, QStringLiteral("R(  .  .  )")}});
    // The blanks stand where digits are missing: "1 2 3 " fills the six positions as 1, 0, 2, 0,
    // 3, 0.
    field->SetValue(QStringLiteral("1 2 3 "), false);
    build();
    auto* mask = control<xfEditMaskControl>(QStringLiteral("WORD"));
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->GetMaskPicture(), QStringLiteral("##.##.##"));
    // Blanks of the value show as zeros; the load is not a change.
    EXPECT_EQ(mask->displayText(), QStringLiteral("10.20.30"));
    // Saving without any typing must not store the zeros that the display put in for blanks.
    mask->DoDataExchange(1);
    EXPECT_FALSE(field->IsChanged());
    mask->setFocus();
    mask->setCursorPosition(0);
    // Replaces the first digit, so 10 becomes 90. The whole mask is then stored, with its points.
    QTest::keyClicks(mask, QStringLiteral("9"));
    mask->DoDataExchange(1);
    EXPECT_EQ(field->GetValue(), QStringLiteral("90.20.30"));
}

// The box holds twenty characters, with a line break counted as two. Nine letters, the break and
// eight letters make 9 + 2 + 8 = 19, which is not full; the r makes 20 and moves the focus on. The
// box of type 48 is for display: it has no frame and ignores typing.
TEST_F(InputControlsTest, AMultiLineBoxCountsLineBreaksAsTwoAndMovesOnWhenFull)
{
    addField(QStringLiteral("NOTE"), 2, QLatin1Char('A'), 20, 45, {{2022, QStringLiteral("R(LC)")}});
    RecordingField* readOnly = addField(QStringLiteral("SHOW"), 6, QLatin1Char('A'), 20, 48);
    readOnly->SetValue(QStringLiteral("TEXT"), false);
    build();
    auto* box = control<xfMultilineEditControl>(QStringLiteral("NOTE"));
    ASSERT_NE(box, nullptr);
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("abcdefghi"));
    // Enter belongs to the form (it submits); the box takes a line break
    // as the text it is given.
    box->insertPlainText(QStringLiteral("\n"));
    QTest::keyClicks(box, QStringLiteral("jklmnopq"));
    EXPECT_EQ(xfMultilineEditControl::CountedLength(box->toPlainText()), 19);
    EXPECT_EQ(form->next, 0);
    QTest::keyClicks(box, QStringLiteral("r"));
    EXPECT_EQ(form->next, 1);
    // The limit stops further typing.
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("st"));
    EXPECT_EQ(xfMultilineEditControl::CountedLength(box->toPlainText()), 20);

    auto* shown = control<xfMultilineEditControl>(QStringLiteral("SHOW"));
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isReadOnly());
    EXPECT_FALSE(shown->HasStaticEdge());
    EXPECT_EQ(shown->frameShape(), QFrame::NoFrame);
    shown->setFocus();
    QTest::keyClicks(shown, QStringLiteral("ZZ"));
    EXPECT_EQ(shown->toPlainText(), QStringLiteral("TEXT"));
}

// A click and a focus call could each select the whole text, and the next key would then replace
// it. With the switch on, neither may leave a selection.
TEST_F(InputControlsTest, WithDisableSelMultiAClickNeverSelectsTheWholeBox)
{
    // Set before build(), so that the switch is already on when the box is created.
    m_env->m_uiSwitches[6] = 1;
    RecordingField* field = addField(QStringLiteral("NOTE"), 2, QLatin1Char('A'), 20, 45);
    field->SetValue(QStringLiteral("SOME TEXT"), false);
    addField(QStringLiteral("NEXT"), 6, QLatin1Char('A'), 5);
    build();
    auto* box = control<xfMultilineEditControl>(QStringLiteral("NOTE"));
    ASSERT_NE(box, nullptr);
    // The focus is put elsewhere first, so that the click is what enters the box.
    control<xfEditControl>(QStringLiteral("NEXT"))->setFocus();
    // Sent to the box's inner viewport, the widget on which the text is drawn and which gets the
    // mouse.
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
    box->SetControlFocus();
    EXPECT_FALSE(box->textCursor().hasSelection());
}

// Two boxes with the same rule hold WWW and III, texts of the same length but different shapes. If
// the characters themselves were painted, or took part in the layout, the pictures would differ.
TEST_F(InputControlsTest, ANonDisplayBoxIsPaintedAsStars)
{
    RecordingField* a = addField(QStringLiteral("A"), 2, QLatin1Char('A'), 10, 45, {{2041, QStringLiteral("R(ND HI)")}});
    RecordingField* b = addField(QStringLiteral("B"), 6, QLatin1Char('A'), 10, 45, {{2041, QStringLiteral("R(ND HI)")}});
    RecordingField* c = addField(QStringLiteral("C"), 10, QLatin1Char('A'), 10, 45);
    a->SetValue(QStringLiteral("WWW"), false);
    b->SetValue(QStringLiteral("III"), false);
    c->SetValue(QStringLiteral("WWW"), false);
    build();
    auto* boxA = control<xfMultilineEditControl>(QStringLiteral("A"));
    auto* boxB = control<xfMultilineEditControl>(QStringLiteral("B"));
    ASSERT_TRUE(boxA && boxB);
    EXPECT_TRUE(boxA->IsPasswordStyle());
    // Whatever the characters, the same stars are painted.
    const QImage imageA = boxA->grab().toImage();
    const QImage imageB = boxB->grab().toImage();
    EXPECT_EQ(imageA, imageB);
    // The lambda empties box A through its model and paints it again. The difference from box B
    // proves that the equal pictures above were not both blank.
    const QImage empty = [&] {
        a->SetValue(QString(), true);
        return boxA->grab().toImage();
    }();
    EXPECT_NE(imageB, empty);
}

// The box has no entries and no controller, so there is nothing that it could show as chosen.
// Saving the screen must not write this empty text over the stored "ABC".
TEST_F(InputControlsTest, AComboBoxIsEmptyAndLeavesTheValueAlone)
{
    RecordingField* field = addField(QStringLiteral("PICK"), 2, QLatin1Char('A'), 10, 6);
    field->SetValue(QStringLiteral("ABC"), false);
    build();
    auto* combo = control<xfComboBoxControl>(QStringLiteral("PICK"));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 0);
    EXPECT_TRUE(combo->currentText().isEmpty());
    EXPECT_EQ(combo->GetController(), nullptr);
    viewport->DoDataExchange(1);
    EXPECT_EQ(field->GetValue(), QStringLiteral("ABC"));
    EXPECT_FALSE(field->IsChanged());
}

// Two things have to come together: little memory in all and most of it in use. With 70 MB of 256
// free about 72 percent is in use, which is short; with 200 MB free it is not. A 4096 MB machine
// is not called short even at 97 percent.
TEST(MemoryStatusTest, ASmallBusyMachineIsShortOfMemory)
{
    using qv::platform::MemoryStatus;
    constexpr quint64 mb = 1024 * 1024;
    EXPECT_TRUE(qv::platform::IsShortOfMemory(MemoryStatus{256 * mb, 70 * mb, 72}));
    EXPECT_FALSE(qv::platform::IsShortOfMemory(MemoryStatus{256 * mb, 200 * mb, 22}));
    EXPECT_FALSE(qv::platform::IsShortOfMemory(MemoryStatus{4096 * mb, 100 * mb, 97}));
    // Reads the machine the test runs on. Its numbers are not known beforehand, so the check asks
    // for success and a total above zero.
    MemoryStatus here;
    EXPECT_TRUE(qv::platform::ReadMemoryStatus(here));
    EXPECT_GT(here.totalBytes, 0u);
}

} // namespace

// The calculator opens at the field's top left corner and starts with the number in it. 10 / 4 is
// 2.5, but the field has no decimals, so 2 is stored. The result goes into both the widget and the
// model, without a save.
TEST_F(InputControlsTest, AltXOpensTheCalculatorOverANumericFieldAndStoresItsResult)
{
    RecordingField* qty = addField(QStringLiteral("QTY"), 2, QLatin1Char('N'), 5);
    addField(QStringLiteral("NAME"), 3, QLatin1Char('A'), 5);
    build();
    auto* edit = control<xfEditControl>(QStringLiteral("QTY"));
    ASSERT_NE(edit, nullptr);
    edit->SetControlFocus();
    QTest::keyClicks(edit, QStringLiteral("10"));
    QTest::keyClick(edit, Qt::Key_X, Qt::AltModifier);
    auto* calculator = qobject_cast<xfCalcolatrice*>(QApplication::activePopupWidget());
    ASSERT_NE(calculator, nullptr);
    EXPECT_EQ(calculator->pos(), edit->mapToGlobal(QPoint(0, 0)));
    EXPECT_EQ(calculator->GetDisplayText(), QStringLiteral("10"));
    // The popup has the keyboard while it is open, so the keys are sent to it and not to the
    // field.
    QTest::keyClicks(calculator, QStringLiteral("/4"));
    QTest::keyClick(calculator, Qt::Key_Return);
    // Lets the closing of the popup and the return of the result finish before they are checked.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(edit->text().trimmed(), QStringLiteral("2"));
    EXPECT_EQ(qty->GetValue().toInt(), 2);
    EXPECT_TRUE(qty->IsChanged());

    // Not on a character field.
    auto* name = control<xfEditControl>(QStringLiteral("NAME"));
    // The same key on a character field: no popup may appear.
    name->SetControlFocus();
    QTest::keyClick(name, Qt::Key_X, Qt::AltModifier);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

namespace {

// Alt+D on a numeric field of six or eight digits opens the calendar on the
// date the field shows (today when it shows none); the day picked is
// written in the session's date order, the year in two digits for six.
// Other fields get no calendar.
TEST_F(InputControlsTest, AltDOpensTheCalendarOnTheFieldsDateAndWritesThePickedDayInTheSessionOrder)
{
    struct Case {
        const char* name;
        int length;
        int order; // 0 *YMD, 1 *DMY, 2 *MDY
        const char* shown;
        // BAD8 shows 31022024, which has the right length but is no date, so the calendar opens on
        // today just as for an empty field.
        QDate opensOn; // invalid: today
        QDate picked;
        const char* written;
    };
    // The six-digit fields drop the century: 5 January 2000 in the order *YMD is written as
    // "000105". In the other direction "311299" opens on 1999, not 2099.
    const Case cases[] = {
        {"MDY8", 8, 2, "", {}, QDate(2024, 3, 4), "03042024"},
        {"DMY8", 8, 1, "04032024", QDate(2024, 3, 4), QDate(2024, 3, 5), "05032024"},
        {"DMY6", 6, 1, "311299", QDate(1999, 12, 31), QDate(1999, 12, 30), "301299"},
        {"YMD6", 6, 0, "", {}, QDate(2000, 1, 5), "000105"},
        {"BAD8", 8, 1, "31022024", {}, QDate(2024, 2, 29), "29022024"},
    };
    int row = 2;
    for (const Case& c : cases)
        addField(QString::fromLatin1(c.name), row++, QLatin1Char('N'), c.length);
    addField(QStringLiteral("QTY"), row++, QLatin1Char('N'), 5);
    addField(QStringLiteral("NAME"), row++, QLatin1Char('A'), 8);
    build();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The order is changed for each row on the same screen, so it has to be read when the
        // calendar is used, not when the field is created.
        xfCurrentSessionConfig().QVFMTD = c.order;
        auto* edit = control<xfEditControl>(QString::fromLatin1(c.name));
        ASSERT_NE(edit, nullptr);
        // The popup of the previous row had the focus. The window is made active again, or the
        // keys of this row might not reach the field.
        host->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
        edit->SetControlFocus();
        ASSERT_EQ(QApplication::focusWidget(), edit);
        // Written straight into the widget, not into the model: the calendar has to start from
        // what the field shows.
        edit->setText(QString::fromLatin1(c.shown));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::AltModifier);
        // No popup at all gives null here instead of a call through a null pointer, and the
        // assertion below reports it.
        auto* calendar = QApplication::activePopupWidget()
                             ? QApplication::activePopupWidget()->findChild<QCalendarWidget*>()
                             : nullptr;
        ASSERT_NE(calendar, nullptr);
        EXPECT_EQ(calendar->selectedDate(), c.opensOn.isValid() ? c.opensOn : QDate::currentDate());
        calendar->setSelectedDate(c.picked);
        // Return has to go to the part of the calendar that holds the focus. The two assertions
        // make sure that the key really ends up in the popup.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        ASSERT_TRUE(calendar->isAncestorOf(focus));
        QTest::keyClick(focus, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        // A number shows without its leading zero.
        EXPECT_EQ(edit->text().trimmed().rightJustified(c.length, QLatin1Char('0')), QString::fromLatin1(c.written));
        // Compared as numbers for the same reason: "000105" may be held without its zeros, and
        // both sides give 105.
        EXPECT_EQ(edit->GetFieldModel()->GetValue().toLongLong(), QString::fromLatin1(c.written).toLongLong());
        EXPECT_TRUE(edit->GetFieldModel()->IsChanged());
    }
    // One field fails the length and the other the type: QTY is numeric but has five digits, NAME
    // has eight positions but holds characters.
    for (const char* name : {"QTY", "NAME"}) {
        SCOPED_TRACE(name);
        auto* edit = control<xfEditControl>(QString::fromLatin1(name));
        host->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
        edit->SetControlFocus();
        ASSERT_EQ(QApplication::focusWidget(), edit);
        EXPECT_FALSE(edit->HasCalendar());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::AltModifier);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
}

} // namespace

namespace {

// The calendars of the date mask, the character cells and the edit mask:
// a *DMY date of eight positions takes two year digits ("00" for 2000);
// cells that hold no whole date open on today; the edit mask's calendar
// opens on today and leaves the field alone.
TEST_F(InputControlsTest, CalendarsOfTheMaskedAndCharacterCellFields)
{
    // Needed for CELLS, which would not be made of character cells otherwise.
    xfCurrentSessionConfig().QVENCS = 1;
    RecordingField* dmy = addField(QStringLiteral("DMY"), 2, QLatin1Char('A'), 8, 1,
                                   {{2197, QStringLiteral("R(*DMY)")}, {2198, QStringLiteral("R('/')")}});
    addField(QStringLiteral("CELLS"), 3, QLatin1Char('N'), 6, 1, {{2041, QStringLiteral("R(CS)")}});
    RecordingField* word = addField(QStringLiteral("WORD"), 4, QLatin1Char('A'), 8, 24,
                                    {{2048, QStringLiteral("R(  .  .  )")}});
    word->SetValue(QStringLiteral("1 2 3 "), false);
    build();

    auto* date = control<xfDateMaskControl>(QStringLiteral("DMY"));
    ASSERT_NE(date, nullptr);
    // The picked day is handed over directly, without opening a calendar. The mask and the model
    // both have the date at once, and the changed flag is set.
    date->OnCalendarDate(QDate(2000, 3, 4));
    EXPECT_EQ(date->displayText(), QStringLiteral("04/03/00"));
    EXPECT_EQ(dmy->GetValue(), QStringLiteral("04/03/00"));
    EXPECT_TRUE(dmy->IsChanged());
    // The way back: the year "00" is read as 2000, so a calendar opened now would start on the day
    // that was picked.
    EXPECT_EQ(date->CalendarStartDate(), QDate(2000, 3, 4));

    auto* cells = control<xfCsEditCtrl>(QStringLiteral("CELLS"));
    ASSERT_NE(cells, nullptr);
    // Four digits for six cells; the last two stay empty and keep their placeholder.
    cells->SetText(QStringLiteral("3112"));
    EXPECT_EQ(cells->DisplayText(), QStringLiteral("3112__"));
    // A text that is no whole date gives an invalid QDate, and the calendar then opens on today.
    // The complete 311299 is read as the last day of 1999.
    EXPECT_EQ(xfCsEditCtrl::CalendarStartDate(cells->DisplayText(), 6), QDate());
    EXPECT_EQ(xfCsEditCtrl::CalendarStartDate(QStringLiteral("311299"), 6), QDate(1999, 12, 31));
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    cells->ShowCalendar();
    auto* calendar = QApplication::activePopupWidget()
                         ? QApplication::activePopupWidget()->findChild<QCalendarWidget*>()
                         : nullptr;
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->selectedDate(), QDate::currentDate());
    // Closed without a choice. The popup must be gone before the next one opens, because the test
    // finds each calendar through the active popup.
    QApplication::activePopupWidget()->close();
    QApplication::processEvents();

    auto* mask = control<xfEditMaskControl>(QStringLiteral("WORD"));
    ASSERT_NE(mask, nullptr);
    // Kept for the comparison at the end, as the field may show zeros where its value has blanks.
    const QString before = mask->displayText();
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    mask->ShowCalendar();
    calendar = QApplication::activePopupWidget() ? QApplication::activePopupWidget()->findChild<QCalendarWidget*>()
                                                 : nullptr;
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->selectedDate(), QDate::currentDate());
    // A day other than the one selected at the start is picked and confirmed with Return, so that
    // an unchanged field cannot be explained by an unchanged choice.
    calendar->setSelectedDate(QDate(2024, 3, 4));
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(mask->displayText(), before);
    EXPECT_FALSE(word->IsChanged());
}

} // namespace
