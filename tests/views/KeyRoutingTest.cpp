// Keys typed in a form: the keyboard-shift filter of the cursor field and
// the Up and Down arrows that move between input fields row by row.
#include "ControllerTestSupport.h"

#include "common/UiTestForm.h"
#include "controls/xfStaticTextControl.h"
#include "common/UiTestSupport.h"
#include "environment/xfSessionConfig.h"
#include "queries/core/xfJobModel.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace qv::test;

namespace {

class KeyRoutingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The session configuration is one shared object and tests change its switches, so it is
        // put back to its defaults both before and after each test.
        xfCurrentSessionConfig() = xfSessionConfig();
        host = std::make_unique<QWidget>();
        host->setGeometry(0, 0, 1024, 768);
        setUpScreenFormat(root, QStringLiteral("DSPF"));
        root.m_answerFormats = QStringList{QStringLiteral("DSPF")};
    }
    void TearDown() override
    {
        viewport.reset();
        host.reset();
        xfCurrentSessionConfig() = xfSessionConfig();
    }
    // Kept out of SetUp because each test first adds the fields it needs; the widgets are made
    // from the model as it stands at this call.
    void build()
    {
        viewport = showRecordingViewport(*host, root);
    }
    QLineEdit* edit(const char* name) const
    {
        // A field's widget is named after its format followed by the field, so field F of DSPF is
        // found as DSPFF. The result is null when there is no such line edit.
        return host->findChild<QLineEdit*>(QStringLiteral("DSPF") + QLatin1String(name));
    }

    InputControlRegistration inputs;
    RecordingControllers controllers;
    xfFormatModel root;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<RecordingViewport> viewport;
};

TEST_F(KeyRoutingTest, TheCursorFieldsKeyboardShiftRefusesKeys)
{
    xfFieldModel* field = addInputField(root, QStringLiteral("F"), 2, 2, 10);
    build();
    xfJobModel job(&root);
    job.SetActiveViewport(viewport.get());
    job.SetCursorViewport(dynamic_cast<xfBaseViewport*>(edit("F")));
    // The filter takes the field from the job's cursor, so the table below would prove nothing if
    // the cursor were not on this field.
    ASSERT_EQ(job.GetCursorField(), field);

    struct Case {
        char shift;
        char dataType;
        bool numericOnly; // QVENNUM
        bool fieldExit;   // QVENPFE
        // Windows virtual key codes: 53 to 56 are the digits 5 to 8 of the main row, 100 is keypad
        // 4, 65 is A, 107 and 109 are keypad plus and minus, 190 is the period, 37 is the left
        // arrow, and 112 and 135 are F1 and F24.
        int code;
        bool shiftDown;
        bool refused;
    };
    // The code alone does not decide: 53 with Shift down types a symbol instead of the digit, so
    // 'Y' accepts 53 and refuses it with Shift. Likewise 'B' refuses 65 only when the field is
    // numeric and QVENNUM is on; changing either of the two lets it pass.
    const Case cases[] = {
        // 'X': no digits, keypad digits or code 39; letters, Backspace, F keys pass.
        {'X', 'A', false, false, 53, false, true},
        {'X', 'A', false, false, 100, false, true},
        {'X', 'A', false, false, 39, false, true},
        {'X', 'A', false, false, 65, false, false},
        {'X', 'A', false, false, 8, false, false},
        {'X', 'A', false, false, 112, false, false},
        // 'Y': 5 yes, Shift+5 and letters no, F24 yes.
        {'Y', 'N', false, false, 53, false, false},
        {'Y', 'N', false, false, 53, true, true},
        {'Y', 'N', false, false, 65, false, true},
        {'Y', 'N', false, false, 135, false, false},
        // 'S': keypad minus no; keypad plus only as field exit.
        {'S', 'N', false, false, 109, false, true},
        {'S', 'N', false, false, 107, false, true},
        {'S', 'N', false, true, 107, false, false},
        {'S', 'N', false, false, 53, false, false},
        // Blank: Shift+7 and Shift+period yes, Shift+8 no.
        {' ', 'N', false, false, 55, true, false},
        {' ', 'N', false, false, 190, true, false},
        {' ', 'N', false, false, 56, true, true},
        {' ', 'N', false, false, 56, false, false},
        // 'B' in a numeric field under QVENNUM is blank; otherwise anything goes.
        {'B', 'N', true, false, 56, true, true},
        {'B', 'N', true, false, 65, false, true},
        {'B', 'N', false, false, 65, false, false},
        {'B', 'A', true, false, 65, false, false},
        // 'I' takes no typing, only moving and function keys.
        {'I', 'A', false, false, 65, false, true},
        {'I', 'A', false, false, 37, false, false},
    };
    for (const Case& c : cases) {
        // The field definition is changed after the widgets were built, which works because the
        // filter reads the shift and the data type anew on each call. Both session switches are
        // written for every row too, so no row inherits them from the one before.
        field->DefW().m_KeyboardShift = QLatin1Char(c.shift);
        field->DefW().m_DataType = QLatin1Char(c.dataType);
        xfCurrentSessionConfig().QVENNUM = c.numericOnly;
        xfCurrentSessionConfig().QVENPFE = c.fieldExit;
        EXPECT_EQ(xfFormatViewport::FilterKeyByShift(viewport.get(), c.code, c.shiftDown, &job), c.refused ? 1 : 0)
            << "shift '" << c.shift << "' type " << c.dataType << " code " << c.code << " shift down " << c.shiftDown;
    }
    // No job, or no cursor field: every key passes.
    EXPECT_EQ(xfFormatViewport::FilterKeyByShift(viewport.get(), 65, false, nullptr), 0);
    job.SetCursorViewport(nullptr);
    // The field still has shift 'I' from the last row, which refuses code 65. The answer 0 can
    // therefore only come from the missing cursor field, not from a permissive shift.
    job.SetActiveViewport(viewport.get());
    EXPECT_EQ(xfFormatViewport::FilterKeyByShift(viewport.get(), 65, false, &job), 0);
}

TEST_F(KeyRoutingTest, TypingInANumericOnlyFieldKeepsTheDigitsAndCopyPasteStaysFree)
{
    xfFieldModel* field = addInputField(root, QStringLiteral("N"), 2, 2, 10);
    field->DefW().m_KeyboardShift = QLatin1Char('Y');
    build();
    xfJobModel job(&root);
    job.SetActiveViewport(viewport.get());
    QLineEdit* input = edit("N");
    job.SetCursorViewport(dynamic_cast<xfBaseViewport*>(input));
    // Each letter is dropped on its own and does not end the input: of a, 1, b, 2 the digits
    // remain as "12", and the Shift+5 that follows adds nothing.
    QTest::keyClicks(input, QStringLiteral("a1b2"));
    QTest::keyClick(input, Qt::Key_5, Qt::ShiftModifier);
    EXPECT_EQ(input->text(), QStringLiteral("12"));
    // The copy, paste and cut keys are never filtered; the same letters
    // alone are.
    xfViewportMessage message;
    message.message = xfWM_KEYDOWN;
    // These are the codes of C, V and X, and 0x02 is the Ctrl bit of the modifier byte. A true
    // result means the message is swallowed before the control sees it, so each code must give
    // false with Ctrl and true without it.
    for (int code : {67, 86, 88}) {
        message.wParam = code;
        message.modifiers = 0x02;
        EXPECT_FALSE(xfPreTranslateFormMessage(*viewport, message)) << code;
        message.modifiers = 0;
        EXPECT_TRUE(xfPreTranslateFormMessage(*viewport, message)) << code;
    }
}

TEST_F(KeyRoutingTest, DownPicksTheSmallerOrderValueUnlessTheOtherStartsAtTheSameLeftEdge)
{
    struct Case {
        const char* what;
        int secondColumn;
        const char* expected;
    };
    // A and B share the row below the start field S, which is at column 10. With B at column 12, A
    // at column 30 still wins: being nearer does not count, only an equal left edge beats the
    // order value. C has the same left edge as S but stands two rows further down, so it is not
    // chosen in either case.
    const Case cases[] = {
        {"same left edge", 10, "B"},
        {"other left edge", 12, "A"},
    };
    // Each round builds a format and a viewport of its own, with the same object names as the
    // round before. The lookup of DSPFS relies on the earlier line edits having left the host by
    // then.
    for (const Case& c : cases) {
        xfFormatModel format;
        setUpScreenFormat(format, QStringLiteral("DSPF"));
        format.m_answerFormats = QStringList{QStringLiteral("DSPF")};
        addInputField(format, QStringLiteral("S"), 10, 5, 5);
        addInputField(format, QStringLiteral("A"), 30, 6, 5);
        addInputField(format, QStringLiteral("B"), c.secondColumn, 6, 5);
        addInputField(format, QStringLiteral("C"), 10, 8, 5);
        RecordingViewport v;
        v.Create(host.get(), nullptr);
        // The model is set before the components are created, since they are made from its fields.
        v.SetModel(&format);
        v.SetCellSize(7, 16);
        v.CreateComponents();
        v.ShowViewport();
        host->show();
        auto* start = host->findChild<QLineEdit*>(QStringLiteral("DSPFS"));
        ASSERT_NE(start, nullptr);
        QTest::keyClick(start, Qt::Key_Down);
        EXPECT_EQ(v.gotos, 1) << c.what;
        ASSERT_NE(v.lastGoto, nullptr) << c.what;
        EXPECT_EQ(v.lastGoto->objectName(), QStringLiteral("DSPF") + QLatin1String(c.expected)) << c.what;
        // The viewport lets go of the model while both local objects are still alive.
        v.DisconnectModel();
    }
}

TEST_F(KeyRoutingTest, UpPicksTheNearestRowAboveAndOnItTheNearestLeftEdgeAmongLargerOrderValues)
{
    // The positions are column, then row. Seen from S at column 40, row 10, the nearest row above
    // is 9, which rules out P on row 8 despite its equal left edge. On row 9 the distances are 30
    // for Q, 4 for R and 35 for T, so R is chosen. SAME is on the starting row and is no
    // candidate.
    addInputField(root, QStringLiteral("P"), 40, 8, 5);
    addInputField(root, QStringLiteral("Q"), 70, 9, 5);
    addInputField(root, QStringLiteral("R"), 44, 9, 5);
    addInputField(root, QStringLiteral("T"), 5, 9, 5);
    addInputField(root, QStringLiteral("SAME"), 60, 10, 5);
    addInputField(root, QStringLiteral("S"), 40, 10, 5);
    build();
    QTest::keyClick(edit("S"), Qt::Key_Up);
    EXPECT_EQ(viewport->gotos, 1);
    ASSERT_NE(viewport->lastGoto, nullptr);
    EXPECT_EQ(viewport->lastGoto->objectName(), QStringLiteral("DSPFR"));
    // Nothing above the top row: the arrow is left to the control.
    QTest::keyClick(edit("P"), Qt::Key_Up);
    EXPECT_EQ(viewport->gotos, 1);
}

TEST_F(KeyRoutingTest, TheRowSearchesSkipDisabledFieldsAndEnterWrittenSubformats)
{
    addInputField(root, QStringLiteral("S"), 10, 2, 5);
    xfFormatModel* sub = addSubformat(root, QStringLiteral("SUB"), 5, 3);
    // The row counts from the top of the sub-format: row 1 of a record that starts at row 5 is
    // screen row 5, below S on row 2. Comparing the bare field rows would place X above S, and
    // Down would miss it.
    addInputField(*sub, QStringLiteral("X"), 10, 1, 5);
    // SUB has to be listed among the written formats for the search to enter it.
    root.m_answerFormats = QStringList{QStringLiteral("DSPF"), QStringLiteral("SUB")};
    build();
    QLineEdit* start = edit("S");
    auto* x = host->findChild<QLineEdit*>(QStringLiteral("SUBX"));
    ASSERT_TRUE(start && x);
    QTest::keyClick(start, Qt::Key_Down);
    EXPECT_EQ(viewport->lastGoto, x);
    x->setEnabled(false);
    QTest::keyClick(start, Qt::Key_Down);
    // X was the only field below S, so with it disabled there is no target and the count stays at
    // the first move.
    EXPECT_EQ(viewport->gotos, 1);
}

} // namespace

namespace {

TEST_F(KeyRoutingTest, TabLeavesALargeObjectFieldForTheNextControlAndEnterStaysWithIt)
{
    // The two fields are added alike except for name and row, so it is the name QLOB_TEXT that
    // makes the first one a large object field.
    addInputField(root, QStringLiteral("QLOB_TEXT"), 2, 2, 10);
    addInputField(root, QStringLiteral("PLAIN"), 2, 4, 10);
    build();
    UiTestForm form(*viewport, host.get());
    xfJobModel job(&root);
    job.SetActiveViewport(viewport.get());
    job.SetCursorViewport(dynamic_cast<xfBaseViewport*>(edit("QLOB_TEXT")));
    QTest::keyClick(edit("QLOB_TEXT"), Qt::Key_Tab);
    // Qt reports Shift+Tab as the separate key Backtab, so the backward move is sent that way.
    QTest::keyClick(edit("QLOB_TEXT"), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(form.next, 1);
    EXPECT_EQ(form.previous, 1);
    QTest::keyClick(edit("QLOB_TEXT"), Qt::Key_Return);
    EXPECT_TRUE(controllers.submissions.empty());
    // In any other field Enter submits and Tab is left to the form.
    job.SetCursorViewport(dynamic_cast<xfBaseViewport*>(edit("PLAIN")));
    QTest::keyClick(edit("PLAIN"), Qt::Key_Return);
    EXPECT_EQ(controllers.submissions, (std::vector<Submission>{{13, 0, 0}}));
    EXPECT_EQ(form.next, 1);
}

// A static text that counts the mouse operations its format's controller
// hands it.
class CountingText : public xfStaticTextControl
{
public:
    // None of the three overrides calls its base class, so counting is all that a mouse message
    // does here.
    int ShowContextMenu(int x, int y) override
    {
        (void)x;
        (void)y;
        ++menus;
        return 1;
    }
    void OnMouseMove(int flags, int x, int y) override
    {
        (void)flags;
        (void)x;
        (void)y;
        ++moves;
    }
    int OnLButtonUp(int x, int y) override
    {
        (void)x;
        (void)y;
        ++releases;
        return 0;
    }
    int menus = 0;
    int moves = 0;
    int releases = 0;
};

TEST_F(KeyRoutingTest, MouseMessagesOfAControlReachItOnceThroughTheController)
{
    // The table of control factories outlives the test, and the factory must be swapped before
    // build() creates the widgets. The standard one is put back before the pointer is asserted,
    // because a failing assertion leaves the test at once and later tests would then get counting
    // texts.
    xfRegisterFieldControl(xfControlClass::StaticText,
                           [](xfFieldModel&) -> std::unique_ptr<xfFieldViewport> { return std::make_unique<CountingText>(); });
    // The final argument, 2, makes this an output field shown as static text instead of a line
    // edit.
    addInputField(root, QStringLiteral("OUT"), 2, 2, 10, 2);
    build();
    auto* text = host->findChild<CountingText*>(QStringLiteral("DSPFOUT"));
    xfRegisterFieldControl(xfControlClass::StaticText, [](xfFieldModel&) -> std::unique_ptr<xfFieldViewport> {
        return std::make_unique<xfStaticTextControl>();
    });
    ASSERT_NE(text, nullptr);
    QTest::mouseClick(text, Qt::RightButton);
    QTest::mouseClick(text, Qt::LeftButton);
    QTest::mouseMove(text, QPoint(5, 5));
    EXPECT_EQ(text->menus, 1);
    EXPECT_EQ(text->releases, 1);
    // Only a lower bound, as the window system may deliver further move events around the clicks.
    EXPECT_GE(text->moves, 1);
    EXPECT_TRUE(controllers.submissions.empty());
}

TEST_F(KeyRoutingTest, AMultiLineEditKeepsItsArrows)
{
    xfRegisterFieldControl(xfControlClass::MultilineEdit, [](xfFieldModel&) -> std::unique_ptr<xfFieldViewport> {
        return std::make_unique<TestInputControl>();
    });
    addInputField(root, QStringLiteral("NOTES"), 10, 5, 20, 45);
    addInputField(root, QStringLiteral("NEXT"), 10, 6, 5);
    build();
    // The factory is needed only while the widgets are being created, so it is removed right after
    // the build and cannot affect other tests.
    xfRegisterFieldControl(xfControlClass::MultilineEdit, {});
    QTest::keyClick(edit("NOTES"), Qt::Key_Down);
    // NEXT lies directly below at the same left edge and would be a valid target, so a count of 0
    // shows that the arrow was left to the multi-line edit.
    EXPECT_EQ(viewport->gotos, 0);
    QTest::keyClick(edit("NEXT"), Qt::Key_Up);
    EXPECT_EQ(viewport->gotos, 0); // a multi-line edit is no target either
}

} // namespace
