// The format viewport offscreen in a plain host widget: cell arithmetic,
// the component factory, the life of components, the viewport timer and
// the messages fields send through their format.
#include "ControllerTestSupport.h"

#include "common/UiTestForm.h"
#include "common/UiTestSupport.h"
#include "controls/xfFieldViewport.h"
#include "controls/xfEditControl.h"
#include "controls/xfStaticTextControl.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "views/xfController.h"
#include "views/xfFormatViewport.h"
#include "views/xfViewportEvents.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Position and width are in character cells counted from 1, not in pixels. The field belongs to
// the format afterwards, so the tests keep the pointer only to look at it.
xfFieldModel* addField(xfFormatModel& format, const QString& name, int x, int y, int width, int controlType)
{
    return qv::test::addInputField(format, name, x, y, width, controlType);
}

// Adding a sub-format does not show it: its name must also be in the owner's m_answerFormats,
// which the tests fill before they build.
xfFormatModel* addFormat(xfFormatModel& owner, const QString& name, int y, int height)
{
    return qv::test::addSubformat(owner, name, y, height, false);
}

// Records the window messages posted to the host window.
class MessageLog : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The type is checked before the cast, as every event of the host passes through here.
        // Returning true consumes the message so that the host does not handle it; other events go
        // on as usual.
        if (event->type() == xfWindowMessageEvent::EventType()) {
            auto* m = static_cast<xfWindowMessageEvent*>(event);
            messages.push_back({m->m_message, int(m->m_wParam)});
            return true;
        }
        return false;
    }
    struct Entry {
        unsigned message;
        int wParam;
    };
    // In order of arrival and not cleared between steps, so the sizes a test expects add up over
    // its whole run.
    std::vector<Entry> messages;
};

class FormatViewportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host = std::make_unique<QWidget>();
        host->setGeometry(0, 0, 1024, 768);
        qv::test::setUpScreenFormat(root, QStringLiteral("DSPF"));
        host->installEventFilter(&log);
    }
    void TearDown() override
    {
        // The components go while the host window still exists. The host goes next, while the log
        // that filters its events is still alive, since the log is a member and outlasts this
        // method.
        viewport.reset();
        host.reset();
    }

    // The viewport over the host, bound to `format`, its components made.
    void build(xfFormatModel& format)
    {
        // The order counts: the window first, then the model, then the update that makes the
        // components from both. Flags that decide which components are made, such as m_Hidden,
        // m_isWindow and m_answerFormats, must be set on the format before this call.
        viewport = std::make_unique<xfFormatViewport>();
        viewport->Create(host.get(), nullptr);
        viewport->SetModel(&format);
        viewport->OnInitialUpdate();
    }

    std::vector<xfFieldViewport*> fields() const
    {
        std::vector<xfFieldViewport*> out;
        // Looks at the direct components only. An embedded viewport for a sub-format fails the
        // cast, so the fields inside it are not in the result.
        for (int i = 0; i < viewport->GetComponentCount(); ++i)
            if (auto* f = dynamic_cast<xfFieldViewport*>(viewport->GetComponent(i)))
                out.push_back(f);
        return out;
    }

    // Declared first and so destroyed last: the viewport bound to it is gone before the model is.
    xfFormatModel root;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<xfFormatViewport> viewport;
    MessageLog log;
};

TEST(FixedTestScreen, IsTheOffscreen1024By768ScreenAt96DpiWithTheFixedFont)
{
    // Pins the surroundings in which pixel sizes are measured. If this test fails, failures in
    // tests that depend on screen or font size are likely to be consequences.
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->size(), QSize(1024, 768));
    EXPECT_DOUBLE_EQ(screen->logicalDotsPerInchY(), 96.0);
    EXPECT_EQ(QFontInfo(qv::test::fixedTestFont()).family(), QStringLiteral("DejaVu Sans Mono"));
}

TEST(CellArithmetic, SampleExtentsGiveTheCellSize)
{
    struct Case {
        double cx, cy, width, height;
    };
    // The width is the extent divided by 61: 427 / 61 = 7. The heights do not follow one plain
    // factor: 14 and 15 give exactly 1.6 times the extent, while 16 and 13 give 26 and 21, where
    // 1.6 times would be 25.6 and 20.8.
    const Case cases[] = {{427, 14, 7.0, 22.4}, {427, 16, 7.0, 26.0}, {427, 13, 7.0, 21.0}, {427, 15, 7.0, 24.0}};
    for (const Case& c : cases) {
        double w = 0, h = 0;
        xfCellSizeFromExtent(c.cx, c.cy, w, h);
        EXPECT_DOUBLE_EQ(w, c.width) << c.cy;
        // Compared with a tolerance because values such as 22.4 have no exact binary form.
        EXPECT_NEAR(h, c.height, 1e-9) << c.cy;
    }
}

TEST_F(FormatViewportTest, CellsBecomePixelsWithAndWithoutTheMargin)
{
    xfFormatViewport v;
    v.SetCellSize(7, 16);
    xfPixelRect out;
    // Cells count from 1 and the right and bottom edges are exclusive, so this is 80 by 24 cells:
    // 80 * 7 = 560 and 24 * 16 = 384 pixels. Mode 1 moves both corners by the margin of 3, mode 17
    // leaves it out.
    v.ConvertRect({1, 1, 81, 25}, out, 1);
    EXPECT_EQ(out, (xfPixelRect{3, 3, 563, 387}));
    v.ConvertRect({1, 1, 81, 25}, out, 17);
    EXPECT_EQ(out, (xfPixelRect{0, 0, 560, 384}));
}

TEST_F(FormatViewportTest, AFieldRectangleIsTrimmedByItsControlType)
{
    xfFieldModel* edit = addField(root, QStringLiteral("F1"), 10, 5, 8, 1);
    xfFormatViewport v;
    v.SetModel(&root);
    v.SetCellSize(7, 16);
    v.ComputeFieldRect(edit, true);
    // Column 10 starts at 9 * 7 = 63 and row 5 at 4 * 16 = 64. Eight cells are 56 pixels wide, and
    // right and bottom end one pixel short: 63 + 56 - 1 = 118 and 64 + 16 - 1 = 79.
    EXPECT_EQ(edit->GetPixelRect(), (xfPixelRect{63, 64, 118, 79}));
    // Works on the rectangle computed just before, so the order matters and a second call without
    // a new computation would start from trimmed values. For control type 1 the left edge moves
    // out by 4, and right and bottom come in by 1.
    v.ApplyFieldTrims(edit);
    EXPECT_EQ(edit->GetPixelRect(), (xfPixelRect{59, 64, 117, 78}));
    // Check boxes move 5 pixels left with a caption (attribute 102), else 10.
    xfFieldModel* check = addField(root, QStringLiteral("F2"), 10, 5, 8, 5);
    v.ComputeFieldRect(check, true);
    v.ApplyFieldTrims(check);
    // This field has no caption, so the larger shift applies: 63 - 10 = 53.
    EXPECT_EQ(check->GetPixelRect().left, 53);
    v.DisconnectModel();
}

TEST_F(FormatViewportTest, AViewportWithoutACellHeightTakesItsMasters)
{
    xfFormatViewport master;
    master.SetCellSize(7, 16);
    xfFormatViewport sub;
    sub.SetMaster(&master);
    // A cell height of 0 means that the viewport has no size of its own. The expected result uses
    // the master's 7 by 16: cell 2 starts at 7 and 16, cell 3 at 14 and 32.
    sub.SetCellSize(0, 0);
    xfPixelRect out;
    sub.ConvertRect({2, 2, 3, 3}, out, 17);
    EXPECT_EQ(out, (xfPixelRect{7, 16, 14, 32}));
}

TEST_F(FormatViewportTest, TheHeightCutFollowsTheShownSubformats)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> rowsAndHeights;
        int height;
    };
    const Case cases[] = {
        {"rows 1 to 20", {{1, 20}}, 19},
        {"a footer on row 22 with a second child", {{2, 10}, {22, 2}}, 24},
        {"nothing shown keeps the height", {}, 24},
    };
    for (const Case& c : cases) {
        // A new format for each case, because the layout changes the height and would carry it
        // into the next one.
        xfFormatModel top;
        top.SetName(QStringLiteral("TOP"));
        top.SetX(1);
        top.SetY(1);
        top.SetWidth(80);
        top.SetHeight(24);
        QStringList shown;
        int i = 0;
        for (auto [y, h] : c.rowsAndHeights) {
            xfFormatModel* sub = addFormat(top, QStringLiteral("SUB%1").arg(++i), y, h);
            shown << sub->m_Name;
        }
        // Only names listed here count as shown. The last case leaves the list empty, and the
        // height stays at 24.
        top.m_answerFormats = shown;
        xfFormatViewport v;
        v.SetModel(&top);
        v.SetCellSize(7, 16);
        v.EvaluateCurrentLayout();
        EXPECT_EQ(top.GetHeight(), c.height) << c.what;
        // The pixel rectangle must follow the cut height, with the top margin of 3 added: 3 + 16 *
        // 19 = 307 for the first case and 3 + 16 * 24 = 387 for the others.
        EXPECT_EQ(top.GetPixelRect().bottom, 3 + 16 * c.height) << c.what;
        v.DisconnectModel();
    }
}

TEST_F(FormatViewportTest, TheFactoryMakesAnEditAStaticTextAndNothingForAnUnknownCode)
{
    addField(root, QStringLiteral("INPUT"), 2, 2, 5, 1);
    addField(root, QStringLiteral("OUTPUT"), 2, 3, 5, 2);
    addField(root, QStringLiteral("OTHER"), 2, 4, 5, 60);
    // Set up by hand instead of with build(), whose initial update would already make the
    // components and leave nothing for the first counted call.
    viewport = std::make_unique<xfFormatViewport>();
    viewport->Create(host.get(), nullptr);
    viewport->SetModel(&root);
    // The return value counts the fields that were handled, not the components made: three fields,
    // but code 60 yields none, so only two components exist.
    EXPECT_EQ(viewport->CreateComponents(), 3);
    ASSERT_EQ(viewport->GetComponentCount(), 2);
    EXPECT_NE(dynamic_cast<xfEditControl*>(viewport->GetComponent(0)), nullptr);
    auto* text = dynamic_cast<xfStaticTextControl*>(viewport->GetComponent(1));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->objectName(), QStringLiteral("DSPFOUTPUT"));
    EXPECT_EQ(text->parentWidget(), host.get());
    // A repeated pass handles nothing again, not even the field that got no component.
    EXPECT_EQ(viewport->CreateComponents(), 0);
    EXPECT_EQ(viewport->GetComponentCount(), 2);
}

TEST_F(FormatViewportTest, HiddenFieldsAreNeitherShownNorEnabledAndProtectedOnesAreDisabled)
{
    struct LockedField : xfFieldModel {
        LockedField() : xfFieldModel(QStringLiteral("LOCKED"), QLatin1Char('A')) {}
        // Overriding the query makes the field protected without any attributes in its definition.
        int IsProtected() override { return 1; }
    };
    addField(root, QStringLiteral("PLAIN"), 2, 2, 5, 2);
    xfFieldModel* hidden = addField(root, QStringLiteral("GONE"), 2, 3, 5, 2);
    auto locked = std::make_unique<LockedField>();
    // This field does not come from addField(), so its place and size in cells are written
    // straight into the definition.
    locked->DefW().m_XPos = 2;
    locked->DefW().m_YPos = 4;
    locked->DefW().m_Width = 5;
    locked->DefW().m_Height = 1;
    // The format takes over ownership, hence the release; the unique pointer must not delete the
    // field as well.
    root.AddMember(locked.release());
    build(root);
    // Hidden only after the build, so the field has a widget and the test sees what ShowViewport()
    // does with it.
    hidden->SetDisplayed(0);
    viewport->ShowViewport();
    // Qt reports a child as visible only when its parents are shown too, so without this the
    // checks for visible widgets would fail.
    host->show();
    auto* plainWidget = host->findChild<QWidget*>(QStringLiteral("DSPFPLAIN"));
    auto* hiddenWidget = host->findChild<QWidget*>(QStringLiteral("DSPFGONE"));
    auto* lockedWidget = host->findChild<QWidget*>(QStringLiteral("DSPFLOCKED"));
    ASSERT_TRUE(plainWidget && hiddenWidget && lockedWidget);
    EXPECT_TRUE(lockedWidget->isVisible());
    EXPECT_FALSE(lockedWidget->isEnabled());
    EXPECT_TRUE(plainWidget->isVisible());
    EXPECT_TRUE(plainWidget->isEnabled());
    EXPECT_FALSE(hiddenWidget->isVisible());
    EXPECT_FALSE(hiddenWidget->isEnabled());
}

TEST_F(FormatViewportTest, DestroyingTheWindowsThenTheComponentsLeavesNoChildWidgets)
{
    addField(root, QStringLiteral("A"), 2, 2, 5, 2);
    xfFormatModel* sub = addFormat(root, QStringLiteral("SUB"), 5, 3);
    addField(*sub, QStringLiteral("B"), 2, 1, 5, 2);
    root.m_answerFormats = QStringList{QStringLiteral("SUB")};
    build(root);
    // Two widgets, one for each field. The sub-format adds none, as its viewport draws into the
    // host window.
    EXPECT_EQ(host->findChildren<QWidget*>().size(), 2);
    // The controller's reset: disconnect, destroy the windows, then the
    // components, and bind again.
    viewport->DisconnectModel();
    viewport->DestroyAllComponentsWindow();
    // The component objects outlive their windows: field A and the embedded viewport are still
    // counted until DestroyComponents() runs.
    EXPECT_EQ(viewport->GetComponentCount(), 2);
    EXPECT_TRUE(host->findChildren<QWidget*>().isEmpty());
    viewport->DestroyComponents();
    EXPECT_EQ(viewport->GetComponentCount(), 0);
    EXPECT_TRUE(host->findChildren<QWidget*>().isEmpty());
    viewport->SetModel(&root);
    // After a full teardown both members are made again. Without it a second pass would find them
    // already created and add nothing.
    EXPECT_EQ(viewport->CreateComponents(), 2);
    EXPECT_EQ(host->findChildren<QWidget*>().size(), 2);
}

TEST_F(FormatViewportTest, AFontSizeCommandRebuildsAllComponents)
{
    addField(root, QStringLiteral("A"), 2, 2, 5, 2);
    xfFormatModel* sub = addFormat(root, QStringLiteral("SUB"), 5, 3);
    addField(*sub, QStringLiteral("B"), 2, 1, 5, 2);
    root.m_answerFormats = QStringList{QStringLiteral("SUB")};
    build(root);
    // A QPointer turns null when its widget is deleted, which shows below that the old widget was
    // replaced and not just resized.
    QPointer<QWidget> before = host->findChild<QWidget*>(QStringLiteral("DSPFA"));
    ASSERT_FALSE(before.isNull());
    // The argument is the menu command for a font size, not the size itself.
    viewport->SetFontSize(9213);
    EXPECT_EQ(viewport->GetComponentCount(), 2);
    const QList<QWidget*> after = host->findChildren<QWidget*>();
    ASSERT_EQ(after.size(), 2);
    EXPECT_TRUE(before.isNull());
    EXPECT_NE(host->findChild<QWidget*>(QStringLiteral("SUBB")), nullptr);
}

TEST_F(FormatViewportTest, ComponentsWhoseWindowWentFirstAreNotDeletedTwice)
{
    addField(root, QStringLiteral("A"), 2, 2, 5, 2);
    build(root);
    // Deleting the host deletes its child widgets through Qt's parent ownership. The viewport
    // destroyed next must notice that they are gone; deleting them again would crash before the
    // last line is reached.
    host.reset();
    viewport.reset();
    SUCCEED();
}

TEST_F(FormatViewportTest, ATimerIsOnlyReplacedByAFasterOne)
{
    build(root);
    viewport->StartViewportTimer(200);
    EXPECT_EQ(viewport->GetTimerPeriod(), 200u);
    // The shorter period wins: 500 leaves the running 200 in place, while 100 below replaces it. A
    // period of 0 is ignored and does not stop the timer.
    viewport->StartViewportTimer(500);
    EXPECT_EQ(viewport->GetTimerPeriod(), 200u);
    viewport->StartViewportTimer(100);
    EXPECT_EQ(viewport->GetTimerPeriod(), 100u);
    viewport->StartViewportTimer(0);
    EXPECT_EQ(viewport->GetTimerPeriod(), 100u);
    viewport->StopViewportTimer();
    EXPECT_FALSE(viewport->IsTimerRunning());
    // Closing an embedded viewport stops its timer and leaves the shared
    // window alone.
    host->show();
    xfFormatModel sub;
    xfFormatViewport embedded;
    embedded.SetEmbedded(true);
    embedded.Create(host.get(), nullptr);
    embedded.SetModel(&sub);
    embedded.StartViewportTimer(200);
    // The embedded viewport was created on the same host as the main one, so closing it must not
    // hide that window.
    embedded.CloseViewport();
    EXPECT_FALSE(embedded.IsTimerRunning());
    EXPECT_TRUE(host->isVisible());
    embedded.SetModel(nullptr);
    // Without a window nothing starts.
    xfFormatViewport bare;
    // Create() was not called on this viewport, so it has no window to carry a timer.
    bare.StartViewportTimer(200);
    EXPECT_FALSE(bare.IsTimerRunning());
}

TEST_F(FormatViewportTest, FieldsSendKeysThroughTheirFormatAsPostedWindowMessages)
{
    // No controller takes the messages: the host window sees them all.
    xfSetFormatControllerFactory([](xfBaseViewport&) { return std::unique_ptr<xfViewportController>(); });
    addField(root, QStringLiteral("A"), 2, 2, 5, 2);
    build(root);
    // The factory is shared by all viewports. It is set back as soon as the build has used it, so
    // that later tests do not inherit it.
    xfSetFormatControllerFactory({});
    xfFieldViewport* field = fields().at(0);
    // A plain key number is turned into a command id, 9000 + 3 = 9003. Further down 9012 is
    // already such an id and passes unchanged.
    EXPECT_EQ(field->SubmitFunctionKey(3), 1);
    // The message is posted and not sent, so the log sees nothing until the host's queue is
    // delivered.
    QCoreApplication::sendPostedEvents(host.get());
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0].message, unsigned(xfWM_COMMAND));
    EXPECT_EQ(log.messages[0].wParam, 9003);
    // One key per screen: the next load re-arms the guard.
    EXPECT_EQ(field->SubmitEnter(), 0);
    viewport->DoDataExchange(0);
    EXPECT_EQ(field->SubmitFunctionKey(9012), 1);
    EXPECT_EQ(field->SubmitEnter(), 0);
    QCoreApplication::sendPostedEvents(host.get());
    ASSERT_EQ(log.messages.size(), 2u);
    EXPECT_EQ(log.messages[1].wParam, 9012);
    viewport->DoDataExchange(0);
    EXPECT_EQ(field->SubmitEnter(), 1);
    EXPECT_EQ(field->SubmitEnter(), 0);
    // The roll goes out although Enter has just used up the one key for this screen, so two
    // messages arrive below: Enter as key code 13 and the roll as 33.
    field->SubmitRoll(true);
    QCoreApplication::sendPostedEvents(host.get());
    ASSERT_EQ(log.messages.size(), 4u);
    EXPECT_EQ(log.messages[2].message, unsigned(xfWM_KEYDOWN));
    EXPECT_EQ(log.messages[2].wParam, 13);
    EXPECT_EQ(log.messages[3].wParam, 33);
    // A command posted to the controller names the posting field.
    EXPECT_EQ(field->PostCommandToController(9206), 1);
    QCoreApplication::sendPostedEvents(host.get());
    EXPECT_EQ(log.messages.size(), 5u);
}

TEST_F(FormatViewportTest, AFieldViewportWithoutOwnerPostsNothing)
{
    xfFieldModel* lone = addField(root, QStringLiteral("LONE"), 2, 2, 5, 2);
    // Made directly and not through a viewport's factory, so there is no format viewport to pass
    // messages on to.
    xfStaticTextControl control;
    control.SetModel(lone);
    EXPECT_EQ(control.PostCommandToController(9206), 0);
    QEvent press(QEvent::KeyPress);
    EXPECT_FALSE(control.OnControlMessage(&press));
    // Without a receiver this delivers the queued events of every object in this thread, so a
    // message posted to the host would reach the log.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(log.messages.empty());
    control.SetModel(nullptr);
}

TEST_F(FormatViewportTest, TheTestFormMovesTheFocusInComponentOrder)
{
    addField(root, QStringLiteral("A"), 2, 2, 5, 2);
    addField(root, QStringLiteral("B"), 2, 3, 5, 2);
    build(root);
    qv::test::UiTestForm form(*viewport, host.get());
    xfFormatViewport* sub = viewport.get();
    EXPECT_EQ(sub->GetFormInterface(), &form);
    // With no current control yet, the first move lands on the first component; the next one goes
    // on from there.
    form.MoveToNextControl();
    EXPECT_EQ(form.Current()->objectName(), QStringLiteral("DSPFA"));
    form.MoveToNextControl();
    EXPECT_EQ(form.Current()->objectName(), QStringLiteral("DSPFB"));
    form.MoveToPreviousControl();
    EXPECT_EQ(form.Current()->objectName(), QStringLiteral("DSPFA"));
    EXPECT_EQ(form.next, 2);
    EXPECT_EQ(form.previous, 1);
}

TEST_F(FormatViewportTest, TheComponentExtentCoversTheFieldsWithTheMargins)
{
    addField(root, QStringLiteral("A"), 10, 5, 8, 2);
    build(root);
    // A copy, taken before the layout calls below, so the later comparisons use the field's place
    // as it was built.
    const xfPixelRect field = root.FindField(QStringLiteral("A"), false)->GetPixelRect();
    // As the hosting view sizes itself: the height cut, then the extent.
    viewport->EvaluateCurrentLayout();
    EXPECT_EQ(root.GetHeight(), 24);
    viewport->CalcComponentsLayout();
    const xfPixelRect& extent = viewport->GetComponentExtent();
    EXPECT_EQ(root.m_layoutLeft, field.left);
    EXPECT_EQ(root.m_layoutRight, field.right);
    // Margin 5, then moved out so that the gaps left and right match.
    EXPECT_EQ(extent.right, field.right + 5 + (field.left - 5));
    // Shorter than the format: the format's bottom and 30 more.
    EXPECT_EQ(extent.bottom, root.GetPixelRect().bottom + 30);
}

TEST_F(FormatViewportTest, ATopFormatThatTheAnswerFlagsAsAWindowMakesNoComponents)
{
    addField(root, QStringLiteral("A"), 2, 2, 5, 2);
    // Must be set before the build, because the components are made there.
    root.m_isWindow = 1;
    build(root);
    EXPECT_EQ(viewport->GetComponentCount(), 0);
    EXPECT_FALSE(root.FindField(QStringLiteral("A"), false)->IsComponentCreated());
}

TEST_F(FormatViewportTest, HiddenSubformatsAndSubformatsNotWrittenGetNoComponent)
{
    xfFormatModel* shown = addFormat(root, QStringLiteral("SHOWN"), 2, 3);
    xfFormatModel* hidden = addFormat(root, QStringLiteral("HIDDEN"), 6, 3);
    // This one is listed in the answer but hidden, while ABSENT is not hidden but missing from the
    // answer. Either condition alone is enough to get no component.
    hidden->m_Hidden = 1;
    xfFormatModel* absent = addFormat(root, QStringLiteral("ABSENT"), 10, 3);
    root.m_answerFormats = QStringList{QStringLiteral("SHOWN"), QStringLiteral("HIDDEN")};
    build(root);
    EXPECT_EQ(viewport->GetComponentCount(), 1);
    EXPECT_TRUE(shown->IsComponentCreated());
    EXPECT_FALSE(hidden->IsComponentCreated());
    EXPECT_FALSE(absent->IsComponentCreated());
    // Once the answer writes it, a second pass adds only what is missing.
    root.m_answerFormats << QStringLiteral("ABSENT");
    // The pass returns 2 although only one component is added, so the return value cannot be used
    // to count new components.
    EXPECT_EQ(viewport->CreateComponents(), 2);
    EXPECT_EQ(viewport->GetComponentCount(), 2);
    // The embedded viewport shares the window and offsets its fields.
    auto* sub = dynamic_cast<xfFormatViewport*>(viewport->GetComponent(0));
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->IsEmbedded());
    EXPECT_EQ(sub->GetWindow(), host.get());
    EXPECT_EQ(sub->GetMaster(), viewport.get());
}

TEST_F(FormatViewportTest, AnEmulatorScreenLetsItsNeighboursFieldsBeDrawnOver)
{
    struct Case {
        const char* screen;
        bool cleared;
    };
    // The last name differs from the first in one digit only, which shows that a similar name is
    // not enough to count as an emulator screen.
    const Case cases[] = {{"QV_PIVORA080", true}, {"QV_PIVORA132", true}, {"QV_PIVORA081", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        xfFormatModel top;
        qv::test::setUpScreenFormat(top, QStringLiteral("DSPF"));
        xfFormatModel* screen = addFormat(top, QLatin1String(c.screen), 2, 10);
        addField(*screen, QStringLiteral("P"), 2, 1, 5, 1);
        xfFormatModel* other = addFormat(top, QStringLiteral("OTHER"), 14, 4);
        addField(*other, QStringLiteral("O"), 2, 1, 5, 1);
        top.m_answerFormats = QStringList{QLatin1String(c.screen), QStringLiteral("OTHER")};
        screen->SetDisplayed(1);
        other->SetDisplayed(1);
        build(top);
        // Takes the index of the sub-format's viewport and then that of the field inside it. The
        // result is null if the component at either place is of another kind.
        const auto field = [&](int format, int index) {
            auto* sub = dynamic_cast<xfFormatViewport*>(viewport->GetComponent(format));
            return sub ? dynamic_cast<xfFieldViewport*>(sub->GetComponent(index)) : nullptr;
        };
        xfFieldViewport* p = field(0, 0);
        xfFieldViewport* o = field(1, 0);
        ASSERT_TRUE(p && o);
        viewport->ShowViewport();
        // The emulator screen's own field keeps the flag in each case; only the field of the
        // neighbouring format loses it.
        EXPECT_TRUE(p->GetClipSiblings());
        EXPECT_EQ(o->GetClipSiblings(), !c.cleared);
        // The viewport is a member and would outlive `top`, which ends with this round of the
        // loop, so it has to be destroyed while its model still exists.
        viewport.reset();
    }
}

} // namespace
