// The function keys of a form: the key definition that a key or a bar
// command stands for, its condition, its rules, and what reaches the
// submission.
#include "ControllerTestSupport.h"

#include "common/UiTestForm.h"
#include "common/UiTestSupport.h"
#include "model/xfAttribute.h"
#include "model/xfInd99Model.h"
#include "views/xfViewportEvents.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace qv::test;

namespace {

// The id is 5000 plus the virtual key code, so F1 (112) is filed under 5112 and F6 (117) under
// 5117. ParseRule runs first because the attribute is moved into the format on the last line and
// the local pointer is empty afterwards.
void addKey(xfFormatModel& format, int id, const char* rule)
{
    auto attribute = std::make_unique<xfAttribute>(id, QString::fromLatin1(rule));
    attribute->ParseRule();
    format.AddAttribute(std::move(attribute));
}

class FunctionKeyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host = std::make_unique<QWidget>();
        host->setGeometry(0, 0, 1024, 768);
        setUpScreenFormat(root, QStringLiteral("DSPF"));
        record = addSubformat(root, QStringLiteral("REC"), 1, 20);
        other = addSubformat(root, QStringLiteral("OTHER"), 21, 2);
        addInputField(*record, QStringLiteral("F"), 2, 2, 10);
        root.m_header[xfFormatModel::MasterFormatName] = QStringLiteral("REC");
        root.m_answerFormats = QStringList{QStringLiteral("REC"), QStringLiteral("OTHER")};
        // The five letters before the first semicolon state which modifiers must be down, one
        // letter for each bit of the modifier byte: the first is Shift (0x01), the second Ctrl
        // (0x02), the fifth Alt (0x10). Two definitions can therefore share id 5112 and still be
        // told apart. CA in the Ctrl rule is what turns the third value of its submission into 1.
        addKey(*record, 5112, "YNNNN;R(I41=1);E(SUBMIT)");      // Shift+F1
        addKey(*record, 5112, "NYNNN;R(CA;I42=1);E(SUBMIT)");   // Ctrl+F1
        addKey(*record, 5114, "YNNNY;R(I43=1);E(SUBMIT)");      // Alt+Shift+F3
        addKey(*record, 5115, "NNNNN;T(*DIS);R(K04=1);E(SUBMIT)");
        addKey(*record, 5116, "NNNNN;T(N25);R(K05=1);E(SUBMIT)");
        addKey(*record, 5118, "NNNNN;R(K25=1);E(SUBMIT)");      // rules that refuse
        addKey(*record, 5119, "NNNNN;R(K08=1)");                // no submission event
        addKey(*other, 5117, "NNNNN;R(I45=1);E(SUBMIT)");       // F6, only in OTHER
        // The viewport comes last because the tests look up the line edit RECF, which exists only
        // once the fields have been added to the model.
        viewport = showRecordingViewport(*host, root);
    }
    void TearDown() override
    {
        // The viewport was built on the host widget, so it is released first, while the host and
        // the model are still alive.
        viewport.reset();
        host.reset();
    }
    xfFormatController* controller() const { return dynamic_cast<xfFormatController*>(viewport->GetController()); }
    // Each format keeps its own indicators, which lets a test tell on which record a rule ran.
    bool indicator(xfFormatModel* format, int n) const { return format->GetIndicators()->IsOn(n); }

    // Declared ahead of the viewport, so both helpers are in place before SetUp builds it and are
    // still there when TearDown releases it.
    InputControlRegistration inputs;
    RecordingControllers controllers;
    xfFormatModel root;
    xfFormatModel* record = nullptr;
    xfFormatModel* other = nullptr;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<RecordingViewport> viewport;
};

TEST_F(FunctionKeyTest, KeysAndBarCommandsLookUpTheirKeyAndModifierByte)
{
    QTest::keyClick(host.get(), Qt::Key_F1, Qt::ShiftModifier);
    QTest::keyClick(host.get(), Qt::Key_F1, Qt::ControlModifier);
    QTest::keyClick(host.get(), Qt::Key_F3, Qt::AltModifier | Qt::ShiftModifier);
    // Each entry holds the key definition, the modifier byte and the CA mark. Alt+Shift gives 0x10
    // | 0x01 = 0x11, which matches YNNNY.
    const std::vector<Submission> expected = {{5112, 1, 0}, {5112, 2, 1}, {5114, 0x11, 0}};
    EXPECT_EQ(controllers.submissions, expected);
    // The rules ran on the current record.
    EXPECT_TRUE(indicator(record, 41));
    EXPECT_TRUE(indicator(record, 42));
    EXPECT_TRUE(indicator(record, 43));
    // Command 9013 of the bar is F13, Shift+F1; a field presses it through
    // its format.
    controllers.submissions.clear();
    int handled = 0;
    // Bar commands for function keys are 9000 plus the key number. Numbers above 12 mean Shift
    // with the key twelve lower: 13 - 12 = 1, so this must find 5112 with modifier byte 1, just
    // like the typed Shift+F1.
    EXPECT_EQ(controller()->OnFunctionKeyCommand(9013, handled), 1);
    EXPECT_EQ(handled, 1);
    auto* field = dynamic_cast<xfFieldViewport*>(host->findChild<QLineEdit*>(QStringLiteral("RECF")));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->SubmitFunctionKey(13), 1);
    // The field only posts its key to the host window, so the second submission does not exist
    // until the posted events are delivered.
    QCoreApplication::sendPostedEvents(host.get());
    EXPECT_EQ(controllers.submissions, (std::vector<Submission>{{5112, 1, 0}, {5112, 1, 0}}));
    // The key is recorded as the attention code of the request.
    EXPECT_EQ(root.m_endKey, 0xB1);
    EXPECT_EQ(root.m_pendingStatus, 2);
    EXPECT_TRUE(viewport->unhandled.empty());
}

TEST_F(FunctionKeyTest, ConditionsRulesAndEventsDecideWhetherAKeySubmits)
{
    struct Case {
        const char* what;
        Qt::Key key;
        bool indicator25;
        bool submits;
        bool unhandled;
    };
    // A key counts as unhandled only when no active definition is found for it. F7 and F8 do have
    // one, so they are consumed although nothing is submitted, while F4, F9 and F5 with indicator
    // 25 on are passed on.
    const Case cases[] = {
        {"*DIS is never active", Qt::Key_F4, false, false, true},
        {"N25 with 25 off", Qt::Key_F5, false, true, false},
        {"N25 with 25 on", Qt::Key_F5, true, false, true},
        {"rules that answer 0", Qt::Key_F7, false, false, false},
        {"no SUBMIT event", Qt::Key_F8, false, false, false},
        {"not defined", Qt::Key_F9, false, false, true},
    };
    for (const Case& c : cases) {
        controllers.submissions.clear();
        viewport->unhandled.clear();
        // Set for every case, because the record is shared by the whole loop and a value left over
        // from the previous row would decide the N25 condition.
        record->GetIndicators()->SetIndicator(25, c.indicator25);
        QTest::keyClick(host.get(), c.key);
        EXPECT_EQ(controllers.submissions.size(), c.submits ? 1u : 0u) << c.what;
        EXPECT_EQ(viewport->unhandled.size(), c.unhandled ? 1u : 0u) << c.what;
    }
    // A bar command without an active definition is left to the window.
    int handled = 1;
    // Command 9004 is F4, whose only definition carries *DIS. The flag starts at 1, so reading 0
    // afterwards shows that the call itself cleared it.
    EXPECT_EQ(controller()->OnFunctionKeyCommand(9004, handled), 0);
    EXPECT_EQ(handled, 0);
}

TEST_F(FunctionKeyTest, AKeyOfAWrittenSubRecordIsFoundAndItsRulesRunOnTheCurrentRecord)
{
    QTest::keyClick(host.get(), Qt::Key_F6);
    EXPECT_EQ(controllers.submissions, (std::vector<Submission>{{5117, 0, 0}}));
    EXPECT_TRUE(indicator(record, 45));
    EXPECT_FALSE(indicator(other, 45));
    // Once the sub-record is no longer written, nothing defines F6.
    root.m_answerFormats = QStringList{QStringLiteral("REC")};
    QTest::keyClick(host.get(), Qt::Key_F6);
    // The list was not cleared, so the one entry is still the submission of the first F6.
    EXPECT_EQ(controllers.submissions.size(), 1u);
    ASSERT_EQ(viewport->unhandled.size(), 1u);
    // An unhandled key is reported with its plain virtual key code, 117, and not with the
    // definition id 5117.
    EXPECT_EQ(viewport->unhandled[0].key, 117);
}

TEST_F(FunctionKeyTest, EscapeAndTheHelpAndMenuKeyUpsAreConsumed)
{
    QTest::keyClick(host.get(), Qt::Key_Escape);
    EXPECT_TRUE(controllers.submissions.empty());
    struct Case {
        unsigned message;
        int code;
        int answer;
    };
    const Case cases[] = {
        {xfWM_KEYDOWN, 27, 1}, {xfWM_KEYUP, 112, 1}, {xfWM_SYSKEYUP, 121, 1}, {xfWM_KEYUP, 113, 0},
        {xfWM_KEYDOWN, 65, 0},
    };
    for (const Case& c : cases) {
        xfViewportMessage message;
        message.message = c.message;
        message.wParam = c.code;
        // An answer of 1 means the message was consumed. The codes are virtual keys: 27 is Escape,
        // 112 is F1 and 121 is F10, which Windows reports through the system key messages. F2
        // (113) and the letter A (65) show that other keys are let through.
        EXPECT_EQ(controller()->KeyboardEventHandler(message, nullptr), c.answer) << c.code;
    }
    EXPECT_TRUE(controllers.submissions.empty());
    // Enter submits (13) and the bar's Enter button submits without a key.
    QTest::keyClick(host.get(), Qt::Key_Return);
    EXPECT_EQ(controller()->OnCommand(9000, 0), 1);
    EXPECT_EQ(controllers.submissions, (std::vector<Submission>{{13, 0, 0}, {-1, 0, 0}}));
}

TEST_F(FunctionKeyTest, AltQAppliesTheFieldDefaultsOnce)
{
    QTest::keyClick(host.get(), Qt::Key_Q, Qt::AltModifier);
    EXPECT_EQ(viewport->defaultsApplied, 1);
    EXPECT_EQ(viewport->defaultsFlagSeen, 1);
    // The flag is 1 while the defaults are being applied and must be back at 0 once the key has
    // been dealt with.
    EXPECT_EQ(viewport->m_defaultsInProgress, 0);
    EXPECT_TRUE(controllers.submissions.empty());
}

TEST_F(FunctionKeyTest, FormatCommandsReachTheirViewportOperations)
{
    struct Case {
        int id;
        int answer;
        int reached; // 0: nothing reaches the viewport
    };
    // Commands 9041 and 1 are answered without any viewport operation, whereas 9999 is not
    // answered at all; the two outcomes must stay distinct.
    const Case cases[] = {
        {15001, 1, 15001}, {9208, 1, 9208}, {9209, 1, 9209}, {9207, 1, 9207}, {9211, 1, 9211},
        {9213, 1, 9213},   {9254, 1, 9254}, {9257, 1, 9257}, {9041, 1, 0},    {1, 1, 0},
        {9999, 0, 0},
    };
    for (const Case& c : cases) {
        viewport->calls.clear();
        EXPECT_EQ(controller()->OnCommand(c.id, 0), c.answer) << c.id;
        // Comparing the whole list also catches an operation that is called twice or together with
        // another one.
        EXPECT_EQ(viewport->calls, c.reached ? std::vector<int>{c.reached} : std::vector<int>{}) << c.id;
    }
    EXPECT_TRUE(controllers.submissions.empty());
}

TEST_F(FunctionKeyTest, APostedKeyReachesTheControllerOfTheViewportThatPostedItWhileItExists)
{
    auto* field = dynamic_cast<xfFieldViewport*>(host->findChild<QLineEdit*>(QStringLiteral("RECF")));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->SubmitEnter(), 1);
    QCoreApplication::sendPostedEvents(host.get());
    EXPECT_EQ(controllers.submissions, (std::vector<Submission>{{13, 0, 0}}));
    // A message whose sub-format viewport is gone is dropped.
    xfFormatViewport gone;
    // The viewport named here is a local object that was never made part of the form, so the host
    // cannot find it among its own. Qt takes ownership of the posted event, which is why nothing
    // deletes it. The count of 1 below is the earlier Enter.
    QCoreApplication::postEvent(host.get(), new xfWindowMessageEvent(xfWM_KEYDOWN, 13, 0, &gone));
    QCoreApplication::sendPostedEvents(host.get());
    EXPECT_EQ(controllers.submissions.size(), 1u);
}

} // namespace
