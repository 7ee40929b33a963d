// The static text of output fields and constants, offscreen: its text, its
// sunken edge, its colours, and the hover that starts the pending-command
// timer.
#include "common/UiTestForm.h"
#include "common/UiTestSupport.h"
#include "environment/EnvTestSupport.h"
#include "controls/xfStaticTextControl.h"
#include "environment/xfSessionConfig.h"
#include "model/xfAttribute.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfModelMessage.h"
#include "queries/core/xfJobModel.h"
#include "shell/xfDrawingAndFormatting.h"
#include "views/xfFormatViewport.h"
#include "views/xfViewportHelpers.h"
#include "environment/ui/xf400UIEnvironmentControl.h"

#include <QImage>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Unpacks a colour whose lowest byte is red: 0x00DDFFFF becomes red 255, green 255, blue 221.
// Tests need it to compare the model's packed colours with pixels of a grabbed image.
QColor fromColorRef(quint32 c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// An environment of its own gives the fields their style's colours.
class StaticTextTest : public qv::test::EnvironmentTest
{
protected:
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        qv::test::fixedTestFont();
        // The edge test writes its rules into this shared configuration, so it is reset on both
        // sides of each test.
        xfCurrentSessionConfig() = xfSessionConfig();
        host = std::make_unique<QWidget>();
        host->setGeometry(0, 0, 800, 600);
        qv::test::setUpScreenFormat(format, QStringLiteral("FMT"));
    }
    void TearDown() override
    {
        // The viewport goes first because it was created with a raw pointer to the host.
        viewport.reset();
        host.reset();
        xfCurrentSessionConfig() = xfSessionConfig();
        EnvironmentTest::TearDown();
    }

    // The caller picks the row, so fields must be given different ones to avoid overlapping. An
    // empty display rule adds no attribute at all, and the returned pointer stays usable after the
    // format has taken the field.
    xfFieldModel* addField(const QString& name, int row, const QString& displayRule = QString(), int type = 2)
    {
        auto field = std::make_unique<xfFieldModel>(name, QLatin1Char('A'));
        field->DefW().m_XPos = 2;
        field->DefW().m_YPos = row;
        field->DefW().m_Width = 20;
        field->DefW().m_Height = 1;
        field->DefW().m_Length = 20;
        field->DefW().m_ControlType = type;
        // Each field gets the same description, which lets a test tell apart a control that falls
        // back to its definition from one that shows its value.
        field->SetDescription(QStringLiteral("Definizione"));
        if (!displayRule.isEmpty())
            field->AddAttribute(std::make_unique<xfAttribute>(2041, displayRule));
        xfFieldModel* raw = field.get();
        format.AddMember(field.release());
        return raw;
    }

    // Creates the widgets for the fields added so far, so values and attributes that matter at
    // creation come before it. Showing the host last makes the children count as visible.
    void build()
    {
        viewport = std::make_unique<xfFormatViewport>();
        viewport->Create(host.get(), nullptr);
        viewport->SetModel(&format);
        viewport->OnInitialUpdate();
        viewport->ShowViewport();
        host->show();
    }

    // Looks the widget up by format name plus field name and gives null when there is none of this
    // class.
    xfStaticTextControl* control(const QString& name) const
    {
        return host->findChild<xfStaticTextControl*>(QStringLiteral("FMT") + name);
    }

    // Declared first so that it is destroyed last, after the host and the viewport that displays
    // it.
    xfFormatModel format;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<xfFormatViewport> viewport;
};

TEST_F(StaticTextTest, AnAmpersandShowsAsItself)
{
    xfFieldModel* one = addField(QStringLiteral("ONE"), 2);
    xfFieldModel* two = addField(QStringLiteral("TWO"), 3);
    xfFieldModel* none = addField(QStringLiteral("NONE"), 4);
    one->SetValue(QStringLiteral("&"), false);
    two->SetValue(QStringLiteral("&&"), false);
    // The blank field is the reference image: its control has the same size and style, so a
    // difference from it comes from the drawn text.
    none->SetValue(QStringLiteral(" "), false);
    build();
    EXPECT_EQ(control(QStringLiteral("ONE"))->text(), QStringLiteral("&"));
    EXPECT_EQ(control(QStringLiteral("TWO"))->text(), QStringLiteral("&&"));
    // Drawn: one ampersand is not nothing, two are not one.
    const QImage a = control(QStringLiteral("ONE"))->grab().toImage();
    const QImage b = control(QStringLiteral("TWO"))->grab().toImage();
    const QImage c = control(QStringLiteral("NONE"))->grab().toImage();
    // Qt can treat an ampersand as a shortcut marker, in which case "&" would vanish and "&&"
    // would draw as one. Comparing images catches that even when text() returns the right string.
    EXPECT_NE(a, b);
    EXPECT_NE(a, c);
}

TEST_F(StaticTextTest, TheSunkenEdgeFollowsTheSessionsDisplayAttributeRule)
{
    // With no first attribute the edge is drawn. Otherwise the field needs the first or the second
    // attribute when the operator is empty or "OR", and both when it is "AND". Names and operators
    // match exactly: "or" and "hi" in lower case give no edge.
    struct Case {
        const char* first;
        const char* op;
        const char* second;
        const char* rule; // display attributes of the field
        bool edge;
    };
    const Case cases[] = {
        {"", "", "", "", true},
        {"HI", "", "RI", "R(HI)", true},
        {"HI", "OR", "RI", "R(HI)", true},
        {"HI", "or", "RI", "R(HI)", false},
        {"HI", "AND", "RI", "R(HI)", false},
        {"HI", "AND", "RI", "R(HI RI)", true},
        {"HI", "", "", "R(UL)", false},
        {"hi", "", "", "R(HI)", false},
    };
    int row = 1;
    for (const Case& c : cases) {
        // The rule is written before CreateControl() so that the control made in this pass is
        // created under it.
        xfCurrentSessionConfig().QVDSPA1O = QString::fromLatin1(c.first);
        xfCurrentSessionConfig().QVDSPAAO = QString::fromLatin1(c.op);
        xfCurrentSessionConfig().QVDSPA2O = QString::fromLatin1(c.second);
        // A new control for each case keeps the edge of one rule from affecting the next. It is
        // made directly, not looked up, so the viewport serves merely as its parent.
        auto text = std::make_unique<xfStaticTextControl>();
        xfFieldModel* field = addField(QStringLiteral("F%1").arg(row), row, QString::fromLatin1(c.rule));
        ++row;
        // The viewport is built once, in the first pass, when the format already holds one field.
        if (!viewport)
            build();
        ASSERT_TRUE(text->CreateControl(field, viewport.get()));
        EXPECT_EQ(text->HasEdge(), c.edge) << c.first << " " << c.op << " " << c.second << " " << c.rule;
        EXPECT_EQ(text->frameShape() == QFrame::Panel, c.edge);
    }
}

TEST_F(StaticTextTest, ConstantsAndTypeFiftyTwoNeverGetTheEdge)
{
    addField(QStringLiteral("CONST001"), 2);
    addField(QStringLiteral("LEGEND"), 3, QString(), 52);
    // The ordinary field gets its edge under the same session settings, so the missing edges of
    // the other two come from the name CONST001 and the type 52.
    addField(QStringLiteral("OUTPUT"), 4);
    build();
    EXPECT_FALSE(control(QStringLiteral("CONST001"))->HasEdge());
    EXPECT_FALSE(control(QStringLiteral("LEGEND"))->HasEdge());
    EXPECT_TRUE(control(QStringLiteral("OUTPUT"))->HasEdge());
}

TEST_F(StaticTextTest, HighIntensityWithReverseImageShowsColourPairSeven)
{
    xfFieldModel* field = addField(QStringLiteral("HIRI"), 2, QStringLiteral("R(HI RI)"));
    field->SetValue(QStringLiteral("X"), false);
    build();
    quint32 text = 0;
    // The colours are passed by reference, so the background starts from the field's own value; if
    // the pair left it untouched, the expectation would still match the control's starting point.
    quint32 back = field->GetBackColor();
    xfGetDrawingAndFormatting()->GetControlColors(7, text, back);
    xfStaticTextControl* label = control(QStringLiteral("HIRI"));
    quint32 t = 0, b = 0;
    ASSERT_TRUE(label->ComputeColors(t, b));
    EXPECT_EQ(t, text);
    EXPECT_EQ(b, back);
    const QImage image = label->grab().toImage();
    // Inside the edge, away from the text at the left.
    EXPECT_EQ(image.pixelColor(image.width() - 4, image.height() / 2), fromColorRef(back));
    // The text is drawn in the pair's text colour.
    bool textSeen = false;
    // Searches a narrow area at the left, where the single letter stands, and starts two pixels in
    // to keep off the edge. One pixel of exactly the text colour is enough, since the rest of the
    // glyph may be blended.
    for (int x = 2; x < 14 && !textSeen; ++x)
        for (int y = 2; y < image.height() - 2; ++y)
            if (image.pixelColor(x, y) == fromColorRef(text))
                textSeen = true;
    EXPECT_TRUE(textSeen);
}

TEST_F(StaticTextTest, EmptyConstantsShowTheirDefinitionAndDateFieldsTheServerDate)
{
    // This field has the same description as the constants but neither their name nor their type,
    // so its definition must not appear.
    xfFieldModel* empty = addField(QStringLiteral("EMPTY"), 2);
    addField(QStringLiteral("CONST001"), 5);
    addField(QStringLiteral("FIXED"), 6, QString(), 52);
    xfFieldModel* date = addField(QStringLiteral("DATE"), 3);
    date->SetValue(QStringLiteral("value"), false);
    // The attribute overrides the field's value: "value" was set just above, yet the control has
    // to show the server date from the format's header.
    date->AddAttribute(std::make_unique<xfAttribute>(2036, QStringLiteral("R(*DATE)")));
    xfFieldModel* value = addField(QStringLiteral("VALUE"), 4);
    value->SetValue(QStringLiteral("ABC"), false);
    // The header is filled before build(), so the date is there when the control loads its text.
    format.m_header[xfFormatModel::ServerDate] = QStringLiteral("14/12/2026");
    build();
    (void)empty;
    // An empty output field shows nothing; constants show their text.
    EXPECT_EQ(control(QStringLiteral("EMPTY"))->text(), QString());
    EXPECT_EQ(control(QStringLiteral("CONST001"))->text(), QStringLiteral("Definizione"));
    EXPECT_EQ(control(QStringLiteral("FIXED"))->text(), QStringLiteral("Definizione"));
    EXPECT_EQ(control(QStringLiteral("DATE"))->text(), QStringLiteral("14/12/2026"));
    EXPECT_EQ(control(QStringLiteral("VALUE"))->text(), QStringLiteral("ABC"));
    // A model change reloads the window.
    value->SetValue(QStringLiteral("DEF"), true);
    // Passing true with the value is enough to bring the new text into the control; nothing here
    // calls the control to refresh it.
    EXPECT_EQ(control(QStringLiteral("VALUE"))->text(), QStringLiteral("DEF"));
}

// What the hover asks of the command-bar helpers.
class RecordingHelpers : public xfViewportCommandHelpers
{
public:
    void RefreshCmdSrvBar() override { ++refreshes; }
    // Stores a copy of the request, so a test can look at it after the hover that produced it is
    // over.
    void StartViewportThread(const xfViewportCommandRequest& request) override { requests.push_back(request); }
    int refreshes = 0;
    std::vector<xfViewportCommandRequest> requests;
};

TEST_F(StaticTextTest, HoveringAFieldWithHostCommandsStartsThePendingCommandWorkerOnce)
{
    xfJobModel job;
    // The job is a local that the format refers to by pointer, so the link is removed at the end
    // of the test, after the viewport that works with it is gone.
    format.SetJobModelLink(&job);
    xfFieldModel* marked = addField(QStringLiteral("MARKED"), 2);
    marked->SetValue(QStringLiteral("42"), false);
    addField(QStringLiteral("PLAIN"), 3);
    build();
    // The markers are set after build(), so the control must read them from the field at the time
    // of the hover.
    marked->m_commandMarkers = {1, 0, 0, 0};
    RecordingHelpers helpers;
    xfSetViewportCommandHelpers(&helpers);
    xfStaticTextControl* label = control(QStringLiteral("MARKED"));
    label->OnMouseMove(0, 10, 10);
    // The hover key is the format name followed by the field name. It also identifies the field
    // already hovered, so the next move inside it changes nothing.
    EXPECT_EQ(job.m_hoverKey, QStringLiteral("FMTMARKED"));
    EXPECT_TRUE(label->IsPendingCommandTimerRunning());
    EXPECT_EQ(helpers.refreshes, 1);
    // Moving inside the same field starts nothing again.
    label->OnMouseMove(0, 12, 10);
    EXPECT_EQ(helpers.refreshes, 1);
    // A field without marks takes the hover key but starts no timer.
    xfStaticTextControl* plain = control(QStringLiteral("PLAIN"));
    plain->OnMouseMove(0, 10, 40);
    EXPECT_EQ(job.m_hoverKey, QStringLiteral("FMTPLAIN"));
    EXPECT_FALSE(plain->IsPendingCommandTimerRunning());
    // After 250 ms the worker gets copies of the field, not the widget.
    QTest::qWait(400);
    EXPECT_FALSE(label->IsPendingCommandTimerRunning());
    ASSERT_EQ(helpers.requests.size(), 1u);
    EXPECT_EQ(helpers.requests[0].formatName, QStringLiteral("FMT"));
    EXPECT_EQ(helpers.requests[0].fieldName, QStringLiteral("MARKED"));
    EXPECT_EQ(helpers.requests[0].value, QStringLiteral("42"));
    EXPECT_EQ(helpers.requests[0].target.data(), label);
    // A click at the last click point does nothing; a click on the hover
    // field suppresses the next clicks' refresh.
    xf400UIEnvironmentControl* env = xfGetUIEnvironment();
    // The first click is at exactly the remembered point and must leave the counter at 0. The
    // second is one pixel away on the field hovered last, so it raises the counter to 1. Both
    // return 0.
    env->m_lastClickPoint = QPoint(5, 5);
    env->m_clickSuppress = 0;
    EXPECT_EQ(plain->OnLButtonUp(5, 5), 0);
    EXPECT_EQ(env->m_clickSuppress, 0);
    EXPECT_EQ(plain->OnLButtonUp(6, 6), 0);
    EXPECT_EQ(env->m_clickSuppress, 1);
    env->m_clickSuppress = 0;
    env->m_lastClickPoint = QPoint(-1, -1);
    // The recorder is a local here and TearDown() does not clear the pointer, so it is removed
    // before the function ends.
    xfSetViewportCommandHelpers(nullptr);
    viewport.reset();
    format.SetJobModelLink(nullptr);
}

// What the environment's observers are told of the current field.
class CurrentFieldWatcher : public xfModelObserver
{
public:
    // The cast to the event type is valid only for messages with the event ID, so the ID is tested
    // first; null and other messages are ignored.
    void OnUpdate(xfObservedModel*, xfModelMessage* message) override
    {
        if (message && message->GetMessageID() == xfModelMessage::ModelEventMessage)
            codes.push_back(static_cast<xfModelEventMessage*>(message)->m_code);
    }
    std::vector<int> codes;
};

TEST_F(StaticTextTest, TakingTheFocusMakesTheFieldCurrentOnce)
{
    xfJobModel job;
    format.SetJobModelLink(&job);
    xfFieldModel* field = addField(QStringLiteral("FOCUS"), 2);
    build();
    CurrentFieldWatcher watcher;
    // Registered after build(), so events sent while the screen is set up are not counted.
    xfGetEnvironment()->AddObserver(&watcher);
    xfStaticTextControl* label = control(QStringLiteral("FOCUS"));
    label->OnSetAsCurrentControl();
    EXPECT_EQ(job.m_hoverKey, QStringLiteral("FMTFOCUS"));
    EXPECT_EQ(job.GetCursorField(), field);
    QString active;
    EXPECT_TRUE(job.GetActiveViewportFormatName(active));
    EXPECT_EQ(active, QStringLiteral("FMT"));
    // Comparing the whole list checks both the code and the number of events: exactly one, with
    // code 7.
    EXPECT_EQ(watcher.codes, std::vector<int>{7});
    // Already current: no second event.
    label->OnSetAsCurrentControl();
    EXPECT_EQ(watcher.codes.size(), 1u);
    // The watcher is a local, so it is taken off the environment before it goes out of scope.
    xfGetEnvironment()->RemoveObserver(&watcher);
    viewport.reset();
    format.SetJobModelLink(nullptr);
}

TEST_F(StaticTextTest, FieldsWithHostCommandsShowTheRedCornerMark)
{
    xfFieldModel* marked = addField(QStringLiteral("MARKED"), 2);
    addField(QStringLiteral("PLAIN"), 3);
    // Here the markers are set before build(), so the mark is already part of the first drawing.
    marked->m_commandMarkers = {1, 0, 0, 0};
    build();
    // Looks for pure red in the 5 x 5 pixels of the top right corner; in an image 160 wide these
    // are columns 155 to 159 and rows 0 to 4.
    auto redInTopRight = [](const QImage& image) {
        for (int x = image.width() - 5; x < image.width(); ++x)
            for (int y = 0; y < 5; ++y)
                if (image.pixelColor(x, y) == QColor(255, 0, 0))
                    return true;
        return false;
    };
    EXPECT_TRUE(redInTopRight(control(QStringLiteral("MARKED"))->grab().toImage()));
    // The field without markers is the control case: it shows that the red does not come from the
    // edge or the normal background.
    EXPECT_FALSE(redInTopRight(control(QStringLiteral("PLAIN"))->grab().toImage()));
}

} // namespace
