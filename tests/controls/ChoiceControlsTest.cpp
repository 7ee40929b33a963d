// Fields that offer choices, offscreen on the fixed screen and font: push
// buttons and the key they press, check boxes and the value they store,
// push, radio and check groups laid out on their grid of cells and what
// each stores, and the frame and title of a group box. Input goes through
// QTest clicks and keys on the widgets.
#include "common/TestSupport.h"
#include "common/UiTestForm.h"
#include "common/UiTestSupport.h"
#include "controls/xfButtonControl.h"
#include "controls/xfCheckBoxControl.h"
#include "controls/xfGroupboxControl.h"
#include "environment/EnvTestSupport.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfColourValue.h"
#include "environment/xfDrawingStyle.h"
#include "environment/xfSessionConfig.h"
#include "model/xfAttribute.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfInd99Model.h"
#include "views/xfFormatViewport.h"
#include "views/xfViewportEvents.h"
#include "views/xfViewportHelpers.h"
#include "shell/xfDrawingAndFormatting.h"

#include <QApplication>
#include <QButtonGroup>
#include <QImage>
#include <QKeySequence>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace qv::test;

namespace {

// The commands and Enter keys that reach the format's window.
class CommandRecorder : public QObject
{
public:
    // Only looks: each event goes on to the base class, so the window still receives it. Enter
    // arrives in two forms, as a Return key message noted as "ENTER" or as a command noted by its
    // number. The 25 commands run from Enter at 9000 to F24 at 9024, so F5 is noted as "9005".
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == xfWindowMessageEvent::EventType()) {
            // The event type was compared first, which is what makes this cast valid.
            auto* wm = static_cast<xfWindowMessageEvent*>(event);
            if (wm->m_message == xfWM_KEYDOWN && wm->m_wParam == xfVK_RETURN)
                seen << QStringLiteral("ENTER");
            else if (wm->m_message == xfWM_COMMAND && wm->m_wParam >= xfEnterCommand
                     && wm->m_wParam <= xfEnterCommand + 24)
                seen << QString::number(wm->m_wParam);
        }
        return QObject::eventFilter(watched, event);
    }
    // Grows for the whole life of the screen and is not cleared between clicks, so a test compares
    // everything sent so far.
    QStringList seen;
};

// One screen: a format of fields shown in a host widget.
struct Screen
{
    // Prepares an empty format that counts as its own master and as an answer format. Fields and
    // attributes are added next, and show() comes last, since it builds the controls from what the
    // format holds by then.
    Screen()
    {
        host = std::make_unique<QWidget>();
        host->setGeometry(0, 0, 800, 600);
        setUpScreenFormat(format, QStringLiteral("FMT"));
        format.m_answerFormats << QStringLiteral("FMT");
        format.m_header[xfFormatModel::MasterFormatName] = QStringLiteral("FMT");
    }
    ~Screen()
    {
        // What depends on the others goes first: the form, then the viewport, then the host
        // window. Left to the order of the members, the recorder would be destroyed while the form
        // and viewport that report to it still existed.
        form.reset();
        viewport.reset();
        host.reset();
    }
    // Positions and sizes are in cells of the screen. The format owns the new field; the returned
    // pointer is for looking at it and stays valid as long as the screen.
    xfFieldModel* add(const QString& name, int x, int y, int width, int height, int type,
                      const QString& value = QString(), QChar dataType = QLatin1Char('A'))
    {
        auto field = std::make_unique<xfFieldModel>(name, dataType);
        field->DefW().m_XPos = x;
        field->DefW().m_YPos = y;
        field->DefW().m_Width = width;
        field->DefW().m_Height = height;
        // A field of width 0 still gets a length of 1.
        field->DefW().m_Length = qMax(1, width);
        field->DefW().m_ControlType = type;
        xfFieldModel* raw = field.get();
        format.AddMember(field.release());
        // Without a value the field is left as it was created, which tests use for a field that
        // was never filled.
        if (!value.isEmpty())
            raw->SetValue(value, false);
        return raw;
    }
    // The sequence decides the order of repeated attributes, such as the choices of a group. The
    // rule has to be parsed before the move, after which `a` is null.
    static void attribute(xfBaseModel* model, int id, const QString& rule, int sequence = 0)
    {
        auto a = std::make_unique<xfAttribute>(id, rule);
        a->m_sequence = sequence;
        a->ParseRule();
        model->AddAttribute(std::move(a));
    }
    // The screen offers function key n (Shift with F1-F12 for F13-F24).
    void offerKey(int n)
    {
        // For n = 5 this gives attribute 5116 with "N" and K05. For n = 15 it gives attribute
        // 5114, that of F3, with "Y" for Shift and K15.
        const QString shift = n > 12 ? QStringLiteral("Y") : QStringLiteral("N");
        attribute(&format, 5111 + (n > 12 ? n - 12 : n), shift + QStringLiteral("NNNN;R(CF;K%1=1);E(SUBMIT)").arg(n, 2, 10, QLatin1Char('0')));
    }
    // Called once, after the fields and attributes are in place. A failed ASSERT here leaves only
    // this method, not the test that called it, so tests also check the controls they look up.
    void show()
    {
        viewport = std::make_unique<xfFormatViewport>();
        form = showFormatInHost(*host, *viewport, format, &recorder);
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
        // Done once the window is active, so that the first control can really take the keyboard
        // focus.
        viewport->SetCurrentControl();
    }
    template <class T>
    T* control(const QString& name) const
    {
        // Controls are named after format and field, "FMTB" for field B. The result is null when
        // the field has no control of class T.
        return host->findChild<T*>(QStringLiteral("FMT") + name);
    }
    QStringList seen()
    {
        // Clicks post their commands rather than deliver them at once; without this step the list
        // could lack the latest ones.
        QCoreApplication::sendPostedEvents();
        return recorder.seen;
    }
    // The pixel rectangle of a cell rectangle (columns, rows) as the group
    // places a choice: radio and check boxes 3 pixels wider, all one pixel
    // in from the right and the bottom.
    QRect cells(int left, int top, int right, int bottom, bool box) const
    {
        // Worked example: for pixels 40 to 120 a push button is 120 - 1 - 40 = 79 wide, and a
        // radio button or check box, with its right side moved to 123, is 82.
        xfPixelRect p;
        viewport->ConvertRect(xfPixelRect{left, top, right, bottom}, p, 1);
        if (box)
            p.right += 3;
        return QRect(p.left, p.top, p.right - 1 - p.left, p.bottom - 1 - p.top);
    }

    // Declared before the viewport, which works on it by pointer.
    xfFormatModel format;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<xfFormatViewport> viewport;
    std::unique_ptr<UiTestForm> form;
    CommandRecorder recorder;
};

// Gives each test default session settings and the integrated look turned off. Tests build their
// own Screen, and those that need the look turn it on themselves.
class ChoiceControls : public EnvironmentTest
{
protected:
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        fixedTestFont();
        xfCurrentSessionConfig() = xfSessionConfig();
        m_env->m_integratedLook = 0;
    }
    void TearDown() override
    {
        xfCurrentSessionConfig() = xfSessionConfig();
        EnvironmentTest::TearDown();
    }
};

TEST_F(ChoiceControls, APushButtonPressesEnterOrItsKeyAsTheScreenOffersIt)
{
    struct Case {
        const char* what;
        const char* key;     // value part of attribute 801, none when null
        int offered;         // function key the screen offers, 0 none
        const char* command; // what reaches the format's window
        int indicator;       // function-key indicator looked at, 0 none
        QChar state;         // its character afterwards
    };
    // The key attribute names a function key and an indicator value. If the screen offers the key,
    // the button sends its command: "05=1" sends 9005. If not, the button puts the value into the
    // key's indicator and sends Enter, 9000, so "15=0" clears indicator 15.
    const Case cases[] = {
        {"F5 offered", "05=1", 5, "9005", 0, QChar()},
        {"F5 not offered: indicator 5 and Enter", "05=1", 0, "9000", 5, QLatin1Char('1')},
        {"F15 not offered: indicator 15 cleared", "15=0", 0, "9000", 15, QLatin1Char('0')},
        {"Shift+F3 offered: F15", "15=0", 15, "9015", 0, QChar()},
        {"no key attribute: Enter", nullptr, 5, "9000", 0, QChar()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A screen per case, so that offered keys, indicators and recorded commands do not carry
        // over.
        Screen s;
        xfFieldModel* b = s.add(QStringLiteral("B"), 5, 3, 12, 1, 3, QStringLiteral("Premi"));
        if (c.key)
            Screen::attribute(b, 801, QStringLiteral("R(%1);E(SUBMIT)").arg(QLatin1String(c.key)));
        if (c.offered)
            s.offerKey(c.offered);
        // Indicator 15 starts on, so that clearing it shows.
        s.format.SetFunctionKeyFlags(QStringLiteral("000000000000001000000000"));
        s.show();
        auto* button = s.control<xfButtonControl>(QStringLiteral("B"));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QStringLiteral("Premi"));
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(s.seen(), QStringList{QLatin1String(c.command)});
        EXPECT_TRUE(button->IsClicked());
        // Indicators count from 1 and characters from 0: indicator 15 is character 14.
        if (c.indicator)
            EXPECT_EQ(s.format.GetFunctionKeyFlags().at(c.indicator - 1), c.state);
    }
}

TEST_F(ChoiceControls, APushButtonWithoutTextShowsNoTextAndTheIntegratedLookIsAPlainButton)
{
    Screen s;
    xfFieldModel* empty = s.add(QStringLiteral("E"), 5, 3, 12, 1, 3);
    // The caption falls back to "No Text" when both value and description are empty. Field D has a
    // description and no value, and shows the description.
    empty->SetDescription(QString());
    s.add(QStringLiteral("D"), 5, 5, 12, 1, 3)->SetDescription(QStringLiteral("Descrizione"));
    s.show();
    auto* noText = s.control<xfButtonControl>(QStringLiteral("E"));
    ASSERT_NE(noText, nullptr);
    EXPECT_EQ(noText->text(), QStringLiteral("No Text"));
    EXPECT_EQ(s.control<xfButtonControl>(QStringLiteral("D"))->text(), QStringLiteral("Descrizione"));

    // Look off: the button paints its own face.
    EXPECT_TRUE(noText->IsOwnerDrawn());
    (void)noText->grab();
    // grab() makes the button paint into an image, so the count rises without waiting for the
    // screen to repaint.
    EXPECT_GT(noText->GetOwnerDrawCount(), 0);

    // Look on: a plain Qt push button, pixel for pixel.
    m_env->m_integratedLook = 1;
    // Built after the look was switched on, so that its button is created as a plain one.
    Screen plain;
    plain.add(QStringLiteral("P"), 5, 3, 12, 1, 3, QStringLiteral("Salva"));
    plain.show();
    auto* button = plain.control<xfButtonControl>(QStringLiteral("P"));
    ASSERT_NE(button, nullptr);
    // A focused button may be drawn with a focus mark, which the reference beside it would not
    // have.
    button->clearFocus();
    EXPECT_FALSE(button->IsOwnerDrawn());
    // Beside it on the same surface.
    QPushButton reference(button->text(), plain.host.get());
    // Auto-default can change how a button is drawn. Font, size and parent are matched too, so
    // that nothing but the painting itself can differ.
    reference.setAutoDefault(false);
    reference.setFont(button->font());
    reference.setGeometry(button->geometry().translated(0, 100));
    reference.show();
    EXPECT_EQ(button->grab().toImage(), reference.grab().toImage());
    // The grab just made the button paint, and its own drawing code still did not run.
    EXPECT_EQ(button->GetOwnerDrawCount(), 0);
}

TEST_F(ChoiceControls, ACheckBoxStoresItsTwoValuesAndKeepsAForeignOne)
{
    Screen s;
    // No valid values: checked for an empty text only, unchecked stores " ".
    xfFieldModel* bare = s.add(QStringLiteral("C1"), 5, 3, 10, 1, 5);
    // X is not a value this box knows, so it shows unchecked; as nobody clicks it, X must survive
    // the exchange.
    xfFieldModel* bareX = s.add(QStringLiteral("C2"), 5, 4, 10, 1, 5, QStringLiteral("X"));
    // Valid values S and N; the host set Z.
    xfFieldModel* foreign = s.add(QStringLiteral("C3"), 5, 5, 10, 1, 5, QStringLiteral("Z"));
    // The first valid value means checked and the second unchecked. Z is neither, so the box shows
    // unchecked but must not replace Z with N.
    Screen::attribute(foreign, 2169, QStringLiteral("R('S' 'N')"));
    // In the label a lone & becomes &&, which Qt draws as one ampersand, and the > before a letter
    // becomes &, which makes p the mnemonic.
    Screen::attribute(foreign, 102, QStringLiteral("R(Spedisci & >paga)"));
    xfFieldModel* partial = s.add(QStringLiteral("C4"), 5, 6, 10, 1, 5, QStringLiteral("S"));
    Screen::attribute(partial, 2169, QStringLiteral("R('S' 'N')"));
    s.show();
    auto* c1 = s.control<xfCheckBoxControl>(QStringLiteral("C1"));
    auto* c2 = s.control<xfCheckBoxControl>(QStringLiteral("C2"));
    auto* c3 = s.control<xfCheckBoxControl>(QStringLiteral("C3"));
    auto* c4 = s.control<xfCheckBoxControl>(QStringLiteral("C4"));
    ASSERT_TRUE(c1 && c2 && c3 && c4);
    EXPECT_TRUE(c1->isChecked());
    EXPECT_FALSE(c2->isChecked());
    EXPECT_FALSE(c3->isChecked());
    EXPECT_TRUE(c4->isChecked());
    // The label is the host's text as it is written, left of the box.
    EXPECT_EQ(c3->text(), QStringLiteral("Spedisci && &paga"));
    EXPECT_EQ(c3->layoutDirection(), Qt::RightToLeft);

    QTest::mouseClick(c1, Qt::LeftButton);
    EXPECT_FALSE(c1->isChecked());
    // Set from code because clicks do not lead to this state; it is here to see what the exchange
    // makes of it.
    c4->setCheckState(Qt::PartiallyChecked);
    // An exchange with 1 carries the controls' states into the fields.
    for (xfCheckBoxControl* c : {c1, c2, c3, c4})
        c->DoDataExchange(1);
    // C1 had an empty value and showed checked. The click unchecked it, so a blank is stored.
    EXPECT_EQ(bare->GetValue(), QStringLiteral(" "));
    EXPECT_TRUE(bare->IsChanged());
    EXPECT_EQ(bareX->GetValue(), QStringLiteral("X"));
    EXPECT_EQ(foreign->GetValue(), QStringLiteral("Z"));
    EXPECT_FALSE(foreign->IsChanged());
    // The half-checked state stores an empty text, though the field held S before.
    EXPECT_EQ(partial->GetValue(), QString());
    // A click toggles between the two states only.
    QTest::mouseClick(c4, Qt::LeftButton);
    // From the half-checked state the first click checks the box and the next one clears it.
    EXPECT_EQ(c4->checkState(), Qt::Checked);
    QTest::mouseClick(c4, Qt::LeftButton);
    EXPECT_EQ(c4->checkState(), Qt::Unchecked);
    // An ordinary check box changes its state without sending anything to the format's window.
    EXPECT_TRUE(s.seen().isEmpty());
}

TEST_F(ChoiceControls, ACheckBoxThatEndsTheScreenSubmitsEnterOnce)
{
    Screen s;
    xfFieldModel* f = s.add(QStringLiteral("C"), 5, 3, 10, 1, 5);
    // Makes the box end the screen when it is used.
    f->m_checkFlags |= xfFieldModel::CheckER;
    // The conditions are looked up by index, so the list is filled with empty texts until position
    // IndexER exists.
    while (f->RareW().m_checkConditions.size() <= xfFieldModel::IndexER)
        f->RareW().m_checkConditions.append(QString());
    s.show();
    auto* c = s.control<xfCheckBoxControl>(QStringLiteral("C"));
    ASSERT_NE(c, nullptr);
    QTest::mouseClick(c, Qt::LeftButton);
    // The second click comes before the posted events are delivered, and still a single Enter
    // arrives.
    QTest::mouseClick(c, Qt::LeftButton);
    EXPECT_EQ(s.seen(), QStringList{QStringLiteral("ENTER")});
}

// Checks the exact pixels of each choice against a cell position worked out by hand. Positions are
// relative to the group's corner, and the group field itself stands at column 10, row 5.
TEST_F(ChoiceControls, GroupsLayTheirChoicesOutOnTheirGridOfCells)
{
    struct Case {
        const char* what;
        int type, width, height;
        const char* options;
        int choices;
        // Column and row (from the group's corner) of each choice.
        std::vector<QPoint> at;
        // Width of one choice in cells, without the gutter that follows it.
        int columnWidth;
    };
    // A column is the group's width less the gutters, divided by the columns and rounded down.
    // First case: (21 - 1) / 2 = 10, the next column starting at 10 + 1 = 11. Second: 7 choices in
    // 3 rows need 3 columns, (32 - 2) / 3 = 10, starts 0, 11 and 22. Third: (32 - 4) / 3 = 9,
    // starts again 0, 11 and 22 because the gutter is 2.
    const Case cases[] = {
        {"push, 2 columns, gutter 1: row by row", 42, 21, 1, "*NUMCOL 2 *GUTTER 1", 5,
         {{0, 0}, {11, 0}, {0, 1}, {11, 1}, {0, 2}}, 10},
        {"radio of height 3: column by column", 43, 32, 3, "", 7,
         {{0, 0}, {0, 1}, {0, 2}, {11, 0}, {11, 1}, {11, 2}, {22, 0}}, 10},
        {"push, *NUMROW 0: one row per column", 42, 32, 1, "*NUMROW 0 *GUTTER 2", 3,
         {{0, 0}, {11, 0}, {22, 0}}, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen s;
        xfFieldModel* group = s.add(QStringLiteral("G"), 10, 5, c.width, c.height, c.type, QString(), QLatin1Char('N'));
        // Push groups keep their options and choices under other attribute numbers than radio
        // groups: 2111 and 2110 against 2160 and 2025.
        Screen::attribute(group, c.type == 42 ? 2111 : 2160, QString::fromLatin1(c.options));
        for (int i = 1; i <= c.choices; ++i)
            Screen::attribute(group, c.type == 42 ? 2110 : 2025, QStringLiteral("%1'Scelta %1'").arg(i), i);
        s.show();
        auto* box = s.control<xfGroupboxControl>(QStringLiteral("G"));
        ASSERT_NE(box, nullptr);
        // The group's control is hidden although its choices show, so the buttons cannot depend on
        // its visibility.
        EXPECT_FALSE(box->isVisible()) << "a selection group's frame shows";
        const std::vector<xfFieldViewport*> buttons = box->GetChoiceButtons();
        ASSERT_EQ(int(buttons.size()), c.choices);
        for (int i = 0; i < c.choices; ++i) {
            const QPoint cell = c.at[size_t(i)];
            // A choice at {11, 1} goes to column 21, row 6 of the screen.
            const int left = 10 + cell.x();
            const int top = 5 + cell.y();
            QWidget* w = buttons[size_t(i)]->GetWindow();
            // Each choice is one row high. The last argument adds the 3 extra pixels that radio
            // buttons get and push buttons do not.
            EXPECT_EQ(w->geometry(), s.cells(left, top, left + c.columnWidth, top + 1, c.type != 42)) << "choice " << i + 1;
            EXPECT_TRUE(w->isVisible()) << "choice " << i + 1;
        }
    }
}

// The choices are added out of order on purpose. Their sequence sorts them, and the two with
// sequence 10 keep the order in which they were added.
TEST_F(ChoiceControls, ChoicesTakeTheirOrderTextKeyAndMnemonicFromTheirValues)
{
    Screen s;
    s.offerKey(5);
    // An ordinary field whose value becomes the caption of choice 2, which names it as &CAPT.
    s.add(QStringLiteral("CAPT"), 1, 20, 10, 1, 0, QStringLiteral("Dal campo"));
    xfFieldModel* push = s.add(QStringLiteral("P"), 2, 3, 60, 1, 42, QString(), QLatin1Char('N'));
    Screen::attribute(push, 2111, QStringLiteral("*NUMCOL 4"));
    Screen::attribute(push, 2110, QStringLiteral("03'Terzo'"), 20);
    Screen::attribute(push, 2110, QStringLiteral("01'>Salva'"), 10);
    Screen::attribute(push, 2110, QStringLiteral("02&CAPT CF05"), 10);
    // In a push button a > followed by a blank stays as text. The same words on a radio button
    // lose the >, leaving two blanks.
    Screen::attribute(push, 2110, QStringLiteral("04'Vai > avanti'"), 30);
    xfFieldModel* radio = s.add(QStringLiteral("R"), 2, 6, 60, 1, 43, QString(), QLatin1Char('N'));
    Screen::attribute(radio, 2160, QStringLiteral("*NUMCOL 2"));
    Screen::attribute(radio, 2025, QStringLiteral("1'Vai > avanti'"), 1);
    // Here > stands before a letter and becomes the mnemonic B, while the & is doubled to show as
    // itself.
    Screen::attribute(radio, 2025, QStringLiteral("2'A>B & C'"), 2);
    s.show();
    auto* pushBox = s.control<xfGroupboxControl>(QStringLiteral("P"));
    auto* radioBox = s.control<xfGroupboxControl>(QStringLiteral("R"));
    ASSERT_TRUE(pushBox && radioBox);
    QStringList texts;
    for (xfButtonControl* b : pushBox->GetPushButtons())
        texts << b->text();
    // Sequence 10, 10, 20, 30; the text of choice 2 from CAPT.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("&Salva"), QStringLiteral("Dal campo"), QStringLiteral("Terzo"),
                                  QStringLiteral("Vai > avanti")}));
    // Qt itself reads the mnemonic from the caption, so Alt+S is what a user would press.
    EXPECT_EQ(QKeySequence::mnemonic(texts[0]), QKeySequence(Qt::ALT | Qt::Key_S));
    const std::vector<xfRadioButtonControl*> radios = radioBox->GetRadioButtons();
    // Stops the test before the buttons are read by index.
    ASSERT_EQ(radios.size(), 2u);
    EXPECT_EQ(radios[0]->text(), QStringLiteral("Vai  avanti"));
    EXPECT_EQ(radios[1]->text(), QStringLiteral("A&B && C"));
    EXPECT_EQ(QKeySequence::mnemonic(radios[1]->text()), QKeySequence(Qt::ALT | Qt::Key_B));
    // Choice 2's key is F5, which the screen offers; choice 1 has none.
    QTest::mouseClick(pushBox->GetPushButtons()[1], Qt::LeftButton);
    // Choice 2 was clicked first and choice 1 second, so the commands are expected in that order.
    QTest::mouseClick(pushBox->GetPushButtons()[0], Qt::LeftButton);
    EXPECT_EQ(s.seen(), (QStringList{QStringLiteral("9005"), QStringLiteral("9000")}));
}

// Three groups on one screen are changed by clicks and then stored by one exchange: a radio group
// keeps the number of the picked choice, a check group the count of checked ones, and a push group
// the number of the button pressed.
TEST_F(ChoiceControls, EachGroupStoresWhatWasPicked)
{
    Screen s;
    // Radio: text 2 checks choice 2; its click indicator is 31.
    xfFieldModel* radio = s.add(QStringLiteral("R"), 2, 3, 30, 3, 43, QStringLiteral("2"), QLatin1Char('N'));
    for (int i = 1; i <= 3; ++i)
        Screen::attribute(radio, 2025, QStringLiteral("%1'Radio %1'").arg(i), i);
    // The indicator that a click in this group turns on. It changes at the exchange, not at the
    // click.
    Screen::attribute(radio, 2016, QStringLiteral("R(31)"));
    // Check: four choices with control fields; choice 4 is unavailable.
    xfFieldModel* check = s.add(QStringLiteral("K"), 40, 3, 30, 4, 44, QStringLiteral("0"), QLatin1Char('N'));
    QList<xfFieldModel*> controls;
    for (int i = 1; i <= 4; ++i) {
        Screen::attribute(check, 2025, QStringLiteral("0%1'Check %1'").arg(i), i);
        // Ties choice i to the control field CTLi, which receives that choice's own state.
        Screen::attribute(check, 2019, QStringLiteral("0%1&CTL%1").arg(i), 10 + i);
        // A 2 in the control field makes its choice unavailable, which disables button 4; a 0
        // means not picked.
        controls << s.add(QStringLiteral("CTL%1").arg(i), 70 + i, 20, 1, 1, 0, i == 4 ? QStringLiteral("2") : QStringLiteral("0"));
    }
    // Push: three choices.
    xfFieldModel* push = s.add(QStringLiteral("P"), 2, 10, 60, 1, 42, QStringLiteral("0"), QLatin1Char('N'));
    Screen::attribute(push, 2111, QStringLiteral("*NUMCOL 3"));
    for (int i = 1; i <= 3; ++i)
        Screen::attribute(push, 2110, QStringLiteral("%1'Azione %1'").arg(i), i);
    s.show();
    auto* radioBox = s.control<xfGroupboxControl>(QStringLiteral("R"));
    auto* checkBox = s.control<xfGroupboxControl>(QStringLiteral("K"));
    auto* pushBox = s.control<xfGroupboxControl>(QStringLiteral("P"));
    ASSERT_TRUE(radioBox && checkBox && pushBox);

    // The first focus is on a radio button of its own.
    EXPECT_EQ(QApplication::focusWidget(), radioBox->GetRadioButtons()[0]);

    const auto radios = radioBox->GetRadioButtons();
    // A point on a button finds the button (and its tip), not the hidden
    // frame of its group.
    xfToolHitInfo hit;
    // geometry() is relative to the button's parent, and its centre is passed on to the hit test
    // unchanged.
    const QPoint middle = radios[1]->geometry().center();
    EXPECT_EQ(s.viewport->HitTestComponent(middle.x(), middle.y(), &hit), radios[1]->GetFieldModel()->GetRangeWord());
    EXPECT_EQ(hit.tool, radios[1]);
    EXPECT_EQ(radios[1]->toolTip(), QStringLiteral("Radio 2"));
    EXPECT_FALSE(radios[0]->isChecked());
    EXPECT_TRUE(radios[1]->isChecked());
    // Picking choice 3 must release choice 2, which the value 2 had checked at the start.
    QTest::mouseClick(radios[2], Qt::LeftButton);
    EXPECT_TRUE(radios[2]->isChecked());
    EXPECT_FALSE(radios[1]->isChecked());

    const auto checks = checkBox->GetCheckButtons();
    ASSERT_EQ(checks.size(), 4u);
    EXPECT_FALSE(checks[3]->isEnabled());
    QTest::mouseClick(checks[0], Qt::LeftButton);
    QTest::mouseClick(checks[2], Qt::LeftButton);

    // The choice has no function key, so its button sends Enter. The number of the button is not
    // in the command; it reaches the field through the exchange.
    QTest::mouseClick(pushBox->GetPushButtons()[1], Qt::LeftButton);
    EXPECT_EQ(s.seen(), QStringList{QStringLiteral("9000")});

    xfInd99Model* indicators = s.format.GetIndicators();
    ASSERT_NE(indicators, nullptr);
    // Still off although a radio button was clicked, which shows that the exchange below sets it.
    EXPECT_FALSE(indicators->IsOn(31));
    s.viewport->DoDataExchange(1);
    EXPECT_EQ(radio->GetValue(), QStringLiteral("3"));
    EXPECT_TRUE(radio->IsChanged());
    EXPECT_TRUE(indicators->IsOn(31));
    // Choices 1 and 3 are checked, so 2 is their count and not the number of a choice.
    EXPECT_EQ(check->GetValue(), QStringLiteral("2"));
    QStringList stored;
    for (xfFieldModel* c : controls)
        stored << c->GetValue();
    // Picked choices store 1 and the others 0, while the unavailable choice keeps its 2.
    EXPECT_EQ(stored, (QStringList{QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(push->GetValue(), QStringLiteral("2"));

    // A new screen forgets the pressed button: another key sends 0.
    s.viewport->ShowViewport();
    // The button stored as 2 before is forgotten, and the exchange now overwrites that value with
    // 0.
    s.viewport->DoDataExchange(1);
    EXPECT_EQ(push->GetValue(), QStringLiteral("0"));
}

// Finds the frame line and the title by their pixels in a grabbed image, so the test holds for
// what is drawn and not just for the numbers the control reports.
TEST_F(ChoiceControls, AGroupBoxTitleStartsTenPixelsRightOfItsFrameLine)
{
    Screen s;
    s.add(QStringLiteral("GB"), 4, 3, 30, 5, 39, QStringLiteral("Titolo"));
    s.show();
    auto* box = s.control<xfGroupboxControl>(QStringLiteral("GB"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    const QImage image = box->grab().toImage();
    ASSERT_GT(box->GetTitleStartX(), 0);
    const int y = box->GetTitleLineY();
    // The middle of the box is empty, so its colour stands for the background.
    const QRgb background = image.pixel(image.width() / 2, image.height() / 2);
    // The frame's left line, below the title.
    int frame = -1;
    // The row 6 pixels below the title's line crosses the left side of the frame; the first pixel
    // that differs from the background is that line.
    for (int x = 0; x < image.width() && frame < 0; ++x)
        if (image.pixel(x, y + 6) != background)
            frame = x;
    // The title's first ink, past the start of the gap in the top line.
    int title = -1;
    // Each column is searched up to 8 pixels above and below the title's line, kept inside the
    // image. Starting one pixel past the gap keeps the end of the frame line from being taken for
    // ink.
    for (int x = box->GetTitleStartX() + 1; x < image.width() && title < 0; ++x)
        for (int row = qMax(0, y - 8); row <= qMin(image.height() - 1, y + 8); ++row)
            if (image.pixel(x, row) != background) {
                title = x;
                // Leaves the loop over rows only; the outer loop stops because `title` is no
                // longer negative.
                break;
            }
    EXPECT_EQ(frame, 1);
    // The value is still -1 if no ink was found, and the distances below would mean nothing.
    ASSERT_GT(title, 0);
    EXPECT_GE(title - frame, 10);
    // Up to two pixels more are allowed, since the ink of a letter may begin a little after the
    // place where the letter starts.
    EXPECT_LE(title - frame, 12);
}

// Colours: a check box and the choices of a group show the style's colour
// pair of their display attributes (a group's choices those of the group
// field); a group box's title sits on the options-bar colour with the
// integrated look.
TEST_F(ChoiceControls, ChoicesAndTitlesTakeTheColoursOfTheirFields)
{
    Screen s;
    xfFieldModel* marked = s.add(QStringLiteral("CB"), 5, 3, 10, 1, 5);
    Screen::attribute(marked, 2041, QStringLiteral("R(HI RI)"));
    // Without display attributes this box must show the field's own text and back colours.
    xfFieldModel* plain = s.add(QStringLiteral("CP"), 5, 4, 10, 1, 5);
    xfFieldModel* radio = s.add(QStringLiteral("R"), 2, 6, 30, 2, 43, QStringLiteral("1"), QLatin1Char('N'));
    Screen::attribute(radio, 2041, QStringLiteral("R(HI RI)"));
    for (int i = 1; i <= 2; ++i)
        Screen::attribute(radio, 2025, QStringLiteral("%1'Radio %1'").arg(i), i);
    s.add(QStringLiteral("GB"), 40, 6, 30, 5, 39, QStringLiteral("Titolo"));
    s.show();
    quint32 pairText = 0;
    // Filled in before the call, which may replace it: the pair starts from the field's own back
    // colour.
    quint32 pairBack = marked->GetBackColor();
    xfGetDrawingAndFormatting()->GetControlColors(7, pairText, pairBack);
    // Turns a packed colour number into a QColor for comparing with palettes.
    const auto colour = [](quint32 c) { return QColor(xfGetRValue(c), xfGetGValue(c), xfGetBValue(c)); };

    auto* box = s.control<xfCheckBoxControl>(QStringLiteral("CB"));
    auto* plainBox = s.control<xfCheckBoxControl>(QStringLiteral("CP"));
    auto* group = s.control<xfGroupboxControl>(QStringLiteral("R"));
    ASSERT_TRUE(box && plainBox && group);
    EXPECT_EQ(box->palette().color(QPalette::WindowText), colour(pairText));
    EXPECT_EQ(box->palette().color(QPalette::Window), colour(pairBack));
    EXPECT_EQ(plainBox->palette().color(QPalette::WindowText), colour(plain->GetTextColor()));
    EXPECT_EQ(plainBox->palette().color(QPalette::Window), colour(plain->GetBackColor()));
    // The choices carry no display attributes themselves, so the pair can only come from the
    // group's field.
    for (xfRadioButtonControl* b : group->GetRadioButtons()) {
        EXPECT_EQ(b->palette().color(QPalette::WindowText), colour(pairText));
        EXPECT_EQ(b->palette().color(QPalette::Window), colour(pairBack));
    }

    auto* frame = s.control<xfGroupboxControl>(QStringLiteral("GB"));
    ASSERT_NE(frame, nullptr);
    quint32 text = 0;
    quint32 back = 0;
    frame->TitleColours(text, back);
    // With the look off the title stands on the field's own back colour.
    EXPECT_EQ(back, frame->GetFieldModel()->GetBackColor());
    // The same frame is asked again without being rebuilt: the colours are worked out at each call
    // from the current look.
    m_env->m_integratedLook = 1;
    frame->TitleColours(text, back);
    ASSERT_NE(m_env->GetDrawingStyle(), nullptr);
    EXPECT_EQ(back, m_env->GetDrawingStyle()->GetOptionsBarColor());
    // Turned off again before the screen is destroyed, so that its controls end under the look
    // they were created with.
    m_env->m_integratedLook = 0;
}

} // namespace
