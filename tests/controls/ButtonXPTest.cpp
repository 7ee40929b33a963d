// Button fields of a format offscreen, with their pictures from the gateway
// simulator's resource folder: caption, picture and key from the source
// field, mnemonics, clicks from the mouse and the keyboard, the lamp of a
// conditioned button and its pressed look, all checked on the grabbed
// pixels where they are painted.
#include "common/SimHarness.h"
#include "common/TestSupport.h"
#include "common/UiTestForm.h"
#include "common/UiTestSupport.h"
#include "controls/xfButtonXP.h"
#include "environment/EnvTestSupport.h"
#include "environment/ui/xf400UIEnvironmentControl.h"
#include "environment/xfSessionConfig.h"
#include "model/xfAttribute.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfInd99Model.h"
#include "views/xfFormatViewport.h"
#include "views/xfViewportEvents.h"

#include <QApplication>
#include <QImage>
#include <QJsonObject>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

using namespace qv::test;
using namespace simtest;

namespace {

// The window messages that reach the format's window: Enter as a key,
// function keys as commands.
class SubmitRecorder : public QObject
{
public:
    // Command numbers are counted from xfEnterCommand: xfEnterCommand + 5 is recorded as "F5", and
    // offsets outside 1 to 24 are ignored. The type is checked before the cast, as the filter sees
    // every kind of event. The base class returns false, so a recorded message still travels on to
    // the window.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == xfWindowMessageEvent::EventType()) {
            auto* wm = static_cast<xfWindowMessageEvent*>(event);
            if (wm->m_message == xfWM_KEYDOWN && wm->m_wParam == xfVK_RETURN)
                submitted << QStringLiteral("ENTER");
            else if (wm->m_message == xfWM_COMMAND && wm->m_wParam > xfEnterCommand
                     && wm->m_wParam <= xfEnterCommand + 24)
                submitted << QStringLiteral("F%1").arg(wm->m_wParam - xfEnterCommand);
        }
        return QObject::eventFilter(watched, event);
    }
    // Kept in order of arrival and not cleared between clicks, so a test compares the whole
    // sequence.
    QStringList submitted;
};

// Compares channel by channel and ignores alpha. With tolerance 6 a red of 30 accepts 24 to 36;
// one channel out of range is enough to fail.
bool near(QRgb a, QRgb b, int tolerance)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
           && qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Plain sum of the channels, 0 to 765, used just to tell which of two pixels is darker: a grey of
// 160 gives 480.
int lightness(QRgb c)
{
    return qRed(c) + qGreen(c) + qBlue(c);
}

// Each test first adds its fields to `format`, then calls build(), which creates the widgets, and
// only then looks buttons up by name. The gateway simulator runs for the whole test and serves the
// pictures, so the environment must point at it before build().
class ButtonXPTest : public EnvironmentTest
{
protected:
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        fixedTestFont();
        xfCurrentSessionConfig() = xfSessionConfig();
        // A fresh folder for the log, so requests() reports the downloads of this test alone.
        log = freshFolder(QStringLiteral("simlog")) + QStringLiteral("/requests.log");
        QString error;
        // A fatal failure in SetUp skips the test body, so no test runs without its gateway.
        ASSERT_TRUE(sim.start(QStringList{QStringLiteral("--log"), log}, &error)) << error.toStdString();
        m_env->SetUser(QStringLiteral("TESTER"));
        m_env->SetPassword(QStringLiteral("Pa55-w0rd!"));
        // The port is known only once the simulator has started, so the host is set after start().
        m_env->SetHost(QStringLiteral("127.0.0.1:%1").arg(sim.port()));
        host = std::make_unique<QWidget>();
        host->setGeometry(0, 0, 800, 600);
        setUpScreenFormat(format, QStringLiteral("FMT"));
        format.m_answerFormats << QStringLiteral("FMT");
    }
    void TearDown() override
    {
        // These two belong to the UI environment, which outlives the fixture; zeroing them keeps a
        // click in one test from affecting the next.
        xfGetUIEnvironment()->m_clickSuppress = 0;
        xfGetUIEnvironment()->m_reentryFlag = 0;
        // Taken down in the reverse order of use: the form, the viewport it was shown with, and
        // last the host window around them.
        form.reset();
        viewport.reset();
        host.reset();
        xfCurrentSessionConfig() = xfSessionConfig();
        EnvironmentTest::TearDown();
    }

    // The format receives the field and the caller gets a plain pointer for further settings,
    // usable as long as the format keeps the field. Fields share the same column and size, so
    // `row` is what keeps them apart.
    xfFieldModel* addField(const QString& name, int row, int controlType, const QString& value = QString())
    {
        auto field = std::make_unique<xfFieldModel>(name, QLatin1Char('A'));
        field->DefW().m_XPos = 2;
        field->DefW().m_YPos = row;
        field->DefW().m_Width = 10;
        field->DefW().m_Height = 1;
        field->DefW().m_Length = 40;
        field->DefW().m_ControlType = controlType;
        xfFieldModel* raw = field.get();
        format.AddMember(field.release());
        // An empty value is not written at all, so the field stays as constructed instead of
        // having an empty text set.
        if (!value.isEmpty())
            raw->SetValue(value, false);
        return raw;
    }
    // A button whose caption, picture and key come from a source field
    // holding `value` (no control of its own).
    xfFieldModel* addButton(const QString& name, int row, const QString& value)
    {
        // The source field takes the button's name plus "S", so button "B1" reads from "B1S".
        // Tests that change the value later look it up under that name.
        xfFieldModel* source = addField(name + QStringLiteral("S"), 20, 0, value);
        (void)source;
        xfFieldModel* button = addField(name, row, 59);
        // The link between the two is made by name alone, so both must carry the same suffix.
        button->RareW().m_optionF1 = name + QStringLiteral("S");
        return button;
    }
    // The button's own pixel size; the format's trims make the window 4
    // pixels wider and 1 higher.
    static void setPixelSize(xfFieldModel* field, int width, int height)
    {
        // Takes the trims off again: for a 40 by 40 button the model holds 36 and 39. Tests that
        // read pixels first assert the resulting size.
        field->SettingsW().m_imageWidth = width - 4;
        field->SettingsW().m_imageHeight = height - 1;
    }
    // Adds its flag to those already set but replaces the list of conditions. The text "30" makes
    // the button depend on indicator 30.
    void conditionOn(xfFieldModel* field, const QString& condition)
    {
        field->SettingsW().m_definitionFlags |= xfFieldModel::kConditionedDefinition;
        field->RareW().m_conditionTexts = QStringList{condition};
    }

    // Fields have to be in the format before this call, since the widgets are made from it here.
    // The recorder is passed along so that it sees the messages sent to the format's window.
    void build()
    {
        viewport = std::make_unique<xfFormatViewport>();
        form = showFormatInHost(*host, *viewport, format, &recorder);
        // Keyboard focus depends on an active window, so the tests wait for it. A failure leaves
        // only build(), not the test that called it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    }

    // Controls are named after the format and the field, so "B1" is found as "FMTB1". The result
    // is null when the viewport made no such button.
    xfButtonXP* button(const QString& name) const
    {
        return host->findChild<xfButtonXP*>(QStringLiteral("FMT") + name);
    }
    QStringList submitted()
    {
        // Messages still waiting in the event queue are delivered first; otherwise a click just
        // made could be missing from the list.
        QCoreApplication::sendPostedEvents();
        return recorder.submitted;
    }
    // Reads the simulator's log anew at each call and keeps the paths in logged order, repeated
    // ones included.
    QStringList requests() const
    {
        QStringList paths;
        for (const QJsonObject& o : readRequestLog(log))
            paths << o.value(QStringLiteral("path")).toString();
        return paths;
    }
    // One mouse event straight to the button, as the desktop delivers it
    // to the window holding the mouse.
    static void send(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons held)
    {
        // The changed button is the left one for every event, while `held` tells what is down
        // afterwards: a release passes NoButton, and a move with the button kept down passes
        // LeftButton.
        QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    // Space carries its own character and the other keys a carriage return, as a keyboard would
    // send them. `autoRepeat` marks events that come from a key being held.
    static void key(QWidget* w, QEvent::Type type, int k, bool autoRepeat)
    {
        QKeyEvent e(type, k, Qt::NoModifier, k == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r"),
                    autoRepeat);
        QApplication::sendEvent(w, &e);
    }
    // Whether the grabbed button shows its sunken edge: its top line is
    // darker than its bottom line.
    static bool looksPressed(xfButtonXP* b)
    {
        const QImage image = b->grab().toImage();
        // A focused button is measured one line further in on both sides, so that its outermost
        // line does not take part in the comparison.
        const int inset = b->hasFocus() ? 1 : 0;
        // A third of the way across keeps the sample away from the lamp at the right: on a button
        // 120 wide it is column 40, while the lamp is read at column 111.
        const int x = image.width() / 3;
        return lightness(image.pixel(x, inset)) < lightness(image.pixel(x, image.height() - 1 - inset));
    }
    // The colour at the middle of the lamp in the top right corner.
    static QRgb lampColour(xfButtonXP* b)
    {
        // Grabbing paints the button afresh, so the colour reflects its state at this moment.
        const QImage image = b->grab().toImage();
        return image.pixel(image.width() - 9, 9);
    }

    SimProcess sim;
    QString log;
    xfFormatModel format;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<xfFormatViewport> viewport;
    std::unique_ptr<UiTestForm> form;
    SubmitRecorder recorder;
};

TEST_F(ButtonXPTest, TheSourceValueGivesPictureCaptionAndKey)
{
    // A value reads as picture, caption and key, separated by colons. Only "CF" with a known
    // number gives a key, trailing blanks being ignored; otherwise the key is 0. A ">" becomes the
    // mnemonic mark "&", also at the very end, but stays as it is before a blank or when doubled.
    struct Case {
        const char* value;
        const char* caption;
        int key;
    };
    const Case cases[] = {
        {"ok.zdf:Salva:CF05", "Salva", 5},
        {"OK.ZDF:Salva:CF12   ", "Salva", 12},
        {"ok.zdf:Salva", "Salva", 0},
        {"ok.zdf:Salva:ENTER", "Salva", 0},
        {"ok.zdf:Salva:F05", "Salva", 0},
        {"ok.zdf:Salva:CF99", "Salva", 0}, // no such key: Enter
        {"ok.zdf:>Salva", "&Salva", 0},
        {"ok.zdf:Vai > avanti", "Vai > avanti", 0},
        {"ok.zdf:A>>B", "A>>B", 0},
        {"ok.zdf:Fine>", "Fine&", 0},
    };
    int row = 1;
    for (const Case& c : cases) {
        addButton(QStringLiteral("B%1").arg(row), row, QString::fromLatin1(c.value));
        ++row;
    }
    build();
    // Counts from 1 again, so that each case meets the button built from it: B1 is the first row
    // and B10 the last.
    row = 1;
    for (const Case& c : cases) {
        xfButtonXP* b = button(QStringLiteral("B%1").arg(row++));
        ASSERT_NE(b, nullptr) << c.value;
        EXPECT_TRUE(b->isVisible()) << c.value;
        EXPECT_EQ(b->text(), QString::fromLatin1(c.caption)) << c.value;
        EXPECT_EQ(b->GetFunctionKey(), c.key) << c.value;
        ASSERT_FALSE(b->GetIcon().isNull()) << c.value;
        // Upper and lower case names must lead to the same picture, which this colour identifies.
        EXPECT_EQ(b->GetIcon().toImage().pixel(4, 4), qRgb(13, 128, 38)) << c.value;
        EXPECT_FALSE(b->GetGreyIcon().isNull()) << c.value;
    }
    // One download per local name.
    for (const QString& path : requests())
        EXPECT_EQ(path, QStringLiteral("/QUOVANE400/RES/OK.ZDF"));

    // The mnemonic of ">S" is Alt+S; a ">" before a blank stays a ">".
    EXPECT_EQ(QKeySequence::mnemonic(button(QStringLiteral("B7"))->text()), QKeySequence(Qt::ALT | Qt::Key_S));
    EXPECT_TRUE(QKeySequence::mnemonic(button(QStringLiteral("B8"))->text()).isEmpty());

    // Pressing sends the button's key.
    QTest::mouseClick(button(QStringLiteral("B1")), Qt::LeftButton);
    QTest::mouseClick(button(QStringLiteral("B3")), Qt::LeftButton);
    QTest::mouseClick(button(QStringLiteral("B5")), Qt::LeftButton);
    // B1 has key 5 and is sent as F5. B3 has no key part and B5 has "F05", which is not a key
    // here; both have key 0 and are sent as Enter.
    EXPECT_EQ(submitted(), (QStringList{QStringLiteral("F5"), QStringLiteral("ENTER"), QStringLiteral("ENTER")}));
}

TEST_F(ButtonXPTest, WithoutASourceTheValueRuleOrDescriptionIsTheCaption)
{
    // A button without a source field shows its own value, and the ">" rule applies to it too.
    xfFieldModel* own = addField(QStringLiteral("OWN"), 1, 59, QStringLiteral(">Conferma"));
    xfFieldModel* rule = addField(QStringLiteral("RULE"), 2, 59);
    // Only the text between the parentheses becomes the caption.
    rule->AddAttribute(std::make_unique<xfAttribute>(101, QStringLiteral("R(Annulla)")));
    xfFieldModel* described = addField(QStringLiteral("DESC"), 3, 59);
    described->SetDescription(QStringLiteral("Descrizione"));
    xfFieldModel* emptied = addButton(QStringLiteral("EMPTY"), 4, QStringLiteral("ok.zdf:Via"));
    (void)own;
    (void)emptied;
    build();
    EXPECT_EQ(button(QStringLiteral("OWN"))->text(), QStringLiteral("&Conferma"));
    EXPECT_EQ(button(QStringLiteral("RULE"))->text(), QStringLiteral("Annulla"));
    EXPECT_EQ(button(QStringLiteral("DESC"))->text(), QStringLiteral("Descrizione"));

    // An empty source value takes the picture away; a value without ":"
    // leaves it.
    xfButtonXP* b = button(QStringLiteral("EMPTY"));
    ASSERT_FALSE(b->GetIcon().isNull());
    // "EMPTYS" is the source field that addButton made for "EMPTY".
    auto* source = dynamic_cast<xfFieldModel*>(format.FindField(QStringLiteral("EMPTYS"), false));
    source->SetValue(QStringLiteral("Senza"), false);
    // Changing the model does not repaint by itself in this test; the button reads its source
    // again when it is shown.
    b->ShowViewport();
    EXPECT_FALSE(b->GetIcon().isNull());
    // "Senza" has no colon, so it is not taken as a caption either: the picture stays while the
    // text becomes empty.
    EXPECT_TRUE(b->text().isEmpty());
    source->SetValue(QString(), false);
    b->ShowViewport();
    EXPECT_TRUE(b->GetIcon().isNull());
    EXPECT_TRUE(b->GetGreyIcon().isNull());
    // Picture, grey copy and name have to go together, or a later value could be compared with a
    // picture that is no longer there.
    EXPECT_TRUE(b->GetIconName().isEmpty());
}

TEST_F(ButtonXPTest, ANarrowButtonWithALargePictureHidesItsCaption)
{
    xfFieldModel* narrow = addButton(QStringLiteral("NARROW"), 2, QStringLiteral("ok32.zdf:Salva"));
    setPixelSize(narrow, 40, 40);
    xfFieldModel* wide = addButton(QStringLiteral("WIDE"), 6, QStringLiteral("ok32.zdf:Salva"));
    setPixelSize(wide, 120, 40);
    build();
    xfButtonXP* n = button(QStringLiteral("NARROW"));
    // Fatal, because the pixel positions below are worked out for exactly this size.
    ASSERT_EQ(n->size(), QSize(40, 40));
    EXPECT_EQ(n->GetIconSize(), 32);
    EXPECT_TRUE(n->IsTextHidden());
    // The picture alone, centred.
    const QImage image = n->grab().toImage();
    EXPECT_EQ(image.pixel(20, 20), qRgb(13, 128, 38));
    // A 32 pixel picture centred in 40 starts at (40 - 32) / 2 = 4, so (5, 5) is just inside its
    // corner. A picture placed differently or scaled down would miss this point.
    EXPECT_EQ(image.pixel(5, 5), qRgb(13, 128, 38));

    xfButtonXP* w = button(QStringLiteral("WIDE"));
    ASSERT_EQ(w->size(), QSize(120, 40));
    EXPECT_EQ(w->GetIconSize(), 32);
    EXPECT_FALSE(w->IsTextHidden());
    // The picture at the left, the caption beside it.
    const QImage wideImage = w->grab().toImage();
    EXPECT_EQ(wideImage.pixel(20, 20), qRgb(13, 128, 38));
    // Column 60 lies well past a 32 pixel picture at the left edge, so finding its colour here
    // would mean it was centred or stretched.
    EXPECT_NE(wideImage.pixel(60, 20), qRgb(13, 128, 38));
}

TEST_F(ButtonXPTest, AJpegPictureComesFromTheGatewayWhateverTheCaseOfItsName)
{
    addButton(QStringLiteral("PHOTO"), 2, QStringLiteral("Photo.Zdf:Foto:CF03"));
    addButton(QStringLiteral("NONE"), 4, QStringLiteral("nothing.zdf:Niente"));
    build();
    xfButtonXP* b = button(QStringLiteral("PHOTO"));
    ASSERT_FALSE(b->GetIcon().isNull());
    EXPECT_EQ(b->GetIcon().size(), QSize(16, 16));
    // JPEG does not keep colours exactly, so the pixel is compared with a tolerance of 6 per
    // channel.
    EXPECT_TRUE(near(b->GetIcon().toImage().pixel(8, 8), qRgb(30, 100, 200), 6));
    EXPECT_EQ(b->text(), QStringLiteral("Foto"));
    EXPECT_EQ(b->GetFunctionKey(), 3);
    // A name the gateway does not have: no picture, the caption stays.
    EXPECT_TRUE(button(QStringLiteral("NONE"))->GetIcon().isNull());
    EXPECT_EQ(button(QStringLiteral("NONE"))->text(), QStringLiteral("Niente"));
    // The value says "Photo.Zdf", but the request carries the name in capitals. The missing
    // picture must show up here as well, which proves that it was asked for and not just skipped.
    const QStringList paths = requests();
    EXPECT_TRUE(paths.contains(QStringLiteral("/QUOVANE400/RES/PHOTO.ZDF"))) << paths.join(u' ').toStdString();
    EXPECT_TRUE(paths.contains(QStringLiteral("/QUOVANE400/RES/NOTHING.ZDF"))) << paths.join(u' ').toStdString();
}

TEST_F(ButtonXPTest, ADoubleClickIsExactlyTwoClicks)
{
    // The part before the colon is empty, so the button has a caption and no picture.
    addButton(QStringLiteral("B"), 2, QStringLiteral(":Doppio"));
    build();
    xfButtonXP* b = button(QStringLiteral("B"));
    int clicks = 0;
    QObject::connect(b, &QAbstractButton::clicked, [&clicks] { ++clicks; });
    const QPoint at(5, 5);
    // As the desktop sends it: the second press arrives as a double click
    // alone, or as a press followed by a double click.
    const std::vector<std::vector<QEvent::Type>> sequences = {
        {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
         QEvent::MouseButtonRelease},
        {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonPress,
         QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease},
    };
    for (const auto& sequence : sequences) {
        // Both sequences run on the same button, so the count starts again for each.
        clicks = 0;
        for (QEvent::Type type : sequence)
            send(b, type, at, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton);
        // Clicks are counted on release. The second sequence has three press events but two
        // releases, and the press followed by a double click must count as one.
        EXPECT_EQ(clicks, 2) << sequence.size();
        // The button must not stay down after the last release, whichever way the second press
        // arrived.
        EXPECT_FALSE(b->isDown());
    }
}

TEST_F(ButtonXPTest, SpaceOrEnterPressesTheButtonOnceWhileHeld)
{
    addButton(QStringLiteral("B"), 2, QStringLiteral(":Tasto:CF07"));
    build();
    xfButtonXP* b = button(QStringLiteral("B"));
    // Key events are sent straight to the button, but it has to hold the focus as it would for a
    // user.
    b->setFocus();
    int clicks = 0;
    QObject::connect(b, &QAbstractButton::clicked, [&clicks] { ++clicks; });
    for (int k : {int(Qt::Key_Space), int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        clicks = 0;
        // The click of the previous pass has already submitted, so each pass starts with the guard
        // at zero.
        b->m_submitGuard = 0;
        key(b, QEvent::KeyPress, k, false);
        EXPECT_TRUE(b->isDown());
        // The desktop's auto-repeat: release and press again, both marked.
        for (int i = 0; i < 3; ++i) {
            // Repeated releases carry the auto-repeat mark and must not count as letting go; three
            // rounds would otherwise give three clicks.
            key(b, QEvent::KeyRelease, k, true);
            key(b, QEvent::KeyPress, k, true);
        }
        EXPECT_EQ(clicks, 0);
        // The one release without the mark ends the press and produces the click.
        key(b, QEvent::KeyRelease, k, false);
        EXPECT_EQ(clicks, 1) << k;
        EXPECT_FALSE(b->isDown());
    }
    // One F7 for each of the three keys: however long a key is held, it submits once.
    EXPECT_EQ(submitted(), (QStringList{QStringLiteral("F7"), QStringLiteral("F7"), QStringLiteral("F7")}));
}

TEST_F(ButtonXPTest, AConditionedButtonShowsItsLampAndFlipsOnlyWhileTheConditionHolds)
{
    xfFieldModel* field = addButton(QStringLiteral("B"), 2, QStringLiteral(":Interruttore"));
    // The button depends on indicator 30, which is still off when the widgets are built.
    conditionOn(field, QStringLiteral("30"));
    setPixelSize(field, 120, 30);
    xfFieldModel* plain = addButton(QStringLiteral("P"), 6, QStringLiteral(":Normale"));
    setPixelSize(plain, 120, 30);
    build();
    xfButtonXP* b = button(QStringLiteral("B"));
    const QRgb grey = qRgb(160, 160, 160);
    const QRgb red = qRgb(230, 0, 0);

    // Condition false: a grey lamp and a plain push button.
    ASSERT_TRUE(b->HasLamp());
    EXPECT_FALSE(b->IsTwoState());
    EXPECT_EQ(lampColour(b), grey);
    QTest::mouseClick(b, Qt::LeftButton);
    // While the condition is false a click is an ordinary push, so no pressed state may remain.
    EXPECT_FALSE(looksPressed(b));
    EXPECT_EQ(lampColour(b), grey);
    // An unconditioned button has no lamp.
    EXPECT_FALSE(button(QStringLiteral("P"))->HasLamp());
    EXPECT_NE(lampColour(button(QStringLiteral("P"))), grey);

    // Condition true: red, and each click flips the pressed look.
    format.GetIndicators()->SetIndicator(30, true);
    // Setting the indicator changes only the model; the button evaluates its condition again when
    // shown.
    b->ShowViewport();
    ASSERT_TRUE(b->IsTwoState());
    EXPECT_EQ(lampColour(b), red);
    EXPECT_FALSE(looksPressed(b));
    // The first click turns the state on and the second turns it off, while the lamp stays red
    // because it follows the condition and not the state.
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_TRUE(b->IsOn());
    EXPECT_TRUE(looksPressed(b));
    EXPECT_EQ(lampColour(b), red);
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_FALSE(b->IsOn());
    EXPECT_FALSE(looksPressed(b));

    // Pressed, then the pointer leaves before the release: the state stays
    // and nothing is clicked.
    int clicks = 0;
    // Connected after the earlier clicks, so the counter starts with the press-and-leave sequence.
    QObject::connect(b, &QAbstractButton::clicked, [&clicks] { ++clicks; });
    const QPoint inside(10, 10);
    // The negative x puts the point left of the button, so a release there is outside it.
    const QPoint outside(-20, 10);
    send(b, QEvent::MouseButtonPress, inside, Qt::LeftButton);
    EXPECT_TRUE(looksPressed(b)); // the new state shows while the pointer is on it
    send(b, QEvent::MouseMove, outside, Qt::LeftButton);
    EXPECT_FALSE(looksPressed(b));
    send(b, QEvent::MouseButtonRelease, outside, Qt::NoButton);
    EXPECT_FALSE(b->IsOn());
    EXPECT_FALSE(looksPressed(b));
    EXPECT_EQ(clicks, 0);
    // The same from the pressed state.
    QTest::mouseClick(b, Qt::LeftButton);
    ASSERT_TRUE(b->IsOn());
    send(b, QEvent::MouseButtonPress, inside, Qt::LeftButton);
    send(b, QEvent::MouseMove, outside, Qt::LeftButton);
    send(b, QEvent::MouseButtonRelease, outside, Qt::NoButton);
    EXPECT_TRUE(b->IsOn());
    EXPECT_TRUE(looksPressed(b));
    // The one click is the mouseClick that turned the state on; leaving before the release added
    // none in either sequence.
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonXPTest, AButtonHandsDroppedTextToItsTargetField)
{
    xfFieldModel* field = addButton(QStringLiteral("B"), 2, QStringLiteral(":Ricevi"));
    // The target is named by the button's second option, independently of the source field in the
    // first one.
    field->RareW().m_optionF2 = QStringLiteral("TARGET");
    xfFieldModel* target = addField(QStringLiteral("TARGET"), 8, 0);
    xfFieldModel* other = addButton(QStringLiteral("O"), 4, QStringLiteral(":Altro"));
    (void)other;
    build();
    button(QStringLiteral("B"))->SetModelText(QStringLiteral("ORDINE 42"));
    // Reads the target's model directly, so the text must have been written there by SetModelText
    // itself.
    EXPECT_EQ(target->GetValue(), QStringLiteral("ORDINE 42"));
    // Without a target field nothing is written.
    button(QStringLiteral("O"))->SetModelText(QStringLiteral("ALTRO"));
    // The second button has a source but no target; its text must not end up in the field that
    // belongs to the first.
    EXPECT_EQ(target->GetValue(), QStringLiteral("ORDINE 42"));
}

TEST(ButtonXPGreyIconTest, GreyCopyKeepsAlphaAndTurnsWhiteJustBelowWhite)
{
    // Four pixels for four cases: opaque white, an opaque colour, full transparency and half
    // transparency.
    QImage image(4, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 255, 255, 255));
    image.setPixel(1, 0, qRgba(30, 100, 200, 255));
    image.setPixel(2, 0, qRgba(0, 0, 0, 0));
    image.setPixel(3, 0, qRgba(90, 90, 90, 128));
    // Converted back to ARGB32, so that the values read below are not multiplied by alpha.
    const QImage grey = xfButtonXP::xfCreateGreyIcon(QPixmap::fromImage(image)).toImage().convertToFormat(
        QImage::Format_ARGB32);
    // White comes out as 254, one step below pure white.
    EXPECT_EQ(grey.pixel(0, 0), qRgba(254, 254, 254, 255));
    // The grey is the mean of the three channels: (30 + 100 + 200) / 3 = 110.
    EXPECT_EQ(grey.pixel(1, 0), qRgba(110, 110, 110, 255));
    // Only alpha is compared for the transparent pixels; their colour need not survive the trip
    // through a pixmap.
    EXPECT_EQ(qAlpha(grey.pixel(2, 0)), 0);
    EXPECT_EQ(qAlpha(grey.pixel(3, 0)), 128);
    EXPECT_TRUE(xfButtonXP::xfCreateGreyIcon(QPixmap()).isNull());
}

TEST(ButtonXPGreyIconTest, ServerPictureSizeFollowsTheSmallerSide)
{
    // The cases stand in pairs on both sides of each limit: a smaller side of 261 gives 256 and
    // 260 gives 48, 53 and 52 divide 48 from 32, 37 and 36 divide 32 from 24, and 29 and 28 divide
    // 24 from 16. The longer side plays no part: 29 by 90 still gives 24.
    const std::pair<QSize, int> cases[] = {
        {QSize(300, 261), 256}, {QSize(300, 260), 48}, {QSize(53, 80), 48}, {QSize(52, 52), 32},
        {QSize(40, 37), 32},    {QSize(40, 36), 24},   {QSize(29, 90), 24}, {QSize(28, 28), 16},
    };
    for (const auto& [size, edge] : cases)
        EXPECT_EQ(xfButtonXP::ServerIconEdge(size.width(), size.height()), edge) << size.width() << "x" << size.height();
}

TEST(ButtonXPThemeTest, WithoutAVisualStyleLibraryEveryButtonIsClassic)
{
    {
        // The inner block ends the life of both helpers, so the count can be checked again
        // afterwards. It is shared by all helpers, so the exact numbers hold only while no other
        // helper is alive.
        xfThemeHelper first;
        xfThemeHelper second;
        EXPECT_EQ(xfThemeHelper::GetReferenceCount(), 2);
        EXPECT_FALSE(xfThemeHelper::IsLoaded());
        EXPECT_FALSE(first.IsAppThemed());
        EXPECT_EQ(first.OpenThemeData(nullptr, QStringLiteral("Button")), nullptr);
    }
    EXPECT_EQ(xfThemeHelper::GetReferenceCount(), 0);
    // Created after the count has been checked, so that the button cannot influence it.
    xfButtonXP b;
    EXPECT_FALSE(b.IsThemed());
}

TEST(ButtonXPThemeTest, TheButtonKindDecidesTheDialogCodes)
{
    // The low bits of the style choose the kind. Only 0x1 counts as the default button, and 0x7
    // answers as static text without the button code.
    struct Case {
        quint32 style;
        unsigned code;
        int isDefault;
    };
    const Case cases[] = {
        {0x0, xfOddButton::DLGC_BUTTON | xfOddButton::DLGC_UNDEFPUSHBUTTON, 0},
        {0x1, xfOddButton::DLGC_BUTTON | xfOddButton::DLGC_DEFPUSHBUTTON, 1},
        {0x9, xfOddButton::DLGC_BUTTON | xfOddButton::DLGC_RADIOBUTTON, 0},
        {0x7, xfOddButton::DLGC_STATIC, 0},
    };
    for (const Case& c : cases) {
        xfOddButton b;
        // The returned style has its low four bits replaced by 0xB whatever the kind was:
        // 0x54010009 ends in B, not 9. The button must therefore remember the original kind
        // itself, which the next two checks read back.
        EXPECT_EQ(b.PreSubclassWindow(0x54010000u | c.style) & 0xF, 0xBu);
        EXPECT_EQ(b.GetDlgCode(), c.code) << c.style;
        EXPECT_EQ(b.IsDefault(), c.isDefault);
    }
    xfOddButton b;
    // Starts as a plain push button, so the change to default below can come only from
    // SetButtonStyle.
    b.PreSubclassWindow(0);
    // A later change of style follows the same rule: the returned bits are 0xB again, and the new
    // kind shows only in IsDefault.
    EXPECT_EQ(b.SetButtonStyle(0x1) & 0xF, 0xBu);
    EXPECT_EQ(b.IsDefault(), 1);
    // Being the default is not permanent; going back to kind 0 takes it away.
    b.SetButtonStyle(0x0);
    EXPECT_EQ(b.IsDefault(), 0);
}

} // namespace
