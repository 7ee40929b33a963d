// The extended combo and its drop-down offscreen on the fixed screen and
// font: value lists read from another field of the format, ticked with
// QTest clicks on the drop-down's list, stored in the field; the program's
// own message box; the valid-value list that an input field swaps in.
#include "common/UiTestForm.h"
#include "common/UiTestSupport.h"
#include "controls/xfEditControl.h"
#include "controls/xfExtendedComboBox.h"
#include "controls/xfExtendedComboEdit.h"
#include "controls/xfFieldControlServices.h"
#include "controls/xfSubEditCBControl.h"
#include "environment/EnvTestSupport.h"
#include "foundation/xfMessageBoxHook.h"
#include "host/ui/xfMessageBox.h"
#include "model/xfAttribute.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "shell/xfClientFieldControlServices.h"
#include "views/xfFormatViewport.h"

#include <QApplication>
#include <QHelpEvent>
#include <QListView>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace qv::test;

namespace {

// The tests add their fields to the format first and call build() after that, since build() is
// what shows the format in the host widget. They then fetch the controls by object name, FMT plus
// the field name, drive them with keys and clicks, and read the result from the control or its
// field model.
class ExtendedComboTest : public EnvironmentTest
{
protected:
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        fixedTestFont();
        host = std::make_unique<QWidget>();
        host->setGeometry(0, 0, 800, 600);
        setUpScreenFormat(format, QStringLiteral("FMT"));
        format.m_answerFormats << QStringLiteral("FMT");
        // Message boxes are answered with OK at once and their text is noted in boxes, so a
        // refusal neither blocks the test nor goes unnoticed. The answerer captures this fixture,
        // which is why TearDown has to take it out before the fixture goes.
        xfSetMessageBoxAnswerer([this](const QString& text, int) {
            boxes << text;
            return xfIdOk;
        });
    }
    void TearDown() override
    {
        xfSetMessageBoxAnswerer({});
        xfSetFieldControlServices(nullptr);
        form.reset();
        // The controls are found as descendants of host, and a Qt parent deletes its children. The
        // viewport is therefore released before host; the other way round, a viewport parented
        // under host would be deleted twice.
        viewport.reset();
        host.reset();
        // Objects given to deleteLater() wait for an event loop, and none runs between tests.
        // Passing a null receiver handles the pending deletions of all objects now, so none is
        // carried over into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EnvironmentTest::TearDown();
    }

    xfFieldModel* addField(const QString& name, int row, int column, int length, int controlType,
                           const QString& value = QString(), const std::vector<std::pair<int, QString>>& attributes = {})
    {
        auto field = std::make_unique<xfFieldModel>(name, QLatin1Char('A'));
        field->DefW().m_XPos = column;
        field->DefW().m_YPos = row;
        field->DefW().m_Width = length;
        field->DefW().m_Height = 1;
        field->DefW().m_Length = length;
        field->DefW().m_ControlType = controlType;
        xfFieldModel* raw = field.get();
        // release() gives the field away to the format, while raw stays usable for the attributes
        // and the value below and for the test. An empty value skips SetValue altogether.
        format.AddMember(field.release());
        for (const auto& [id, rule] : attributes)
            raw->AddAttribute(std::make_unique<xfAttribute>(id, rule));
        if (!value.isEmpty())
            raw->SetValue(value, false);
        return raw;
    }
    // A combo NAME of `length` characters with `options` (the list source
    // named for it is added) whose list is `list`.
    xfFieldModel* addCombo(const QString& name, int row, int length, const QString& options, const QString& list,
                           const QString& value = QString(), std::vector<std::pair<int, QString>> attributes = {},
                           int column = 2)
    {
        // The list text is the value of a second field, named after the combo with an L added. It
        // sits at row 24, column 70, away from the combos, and its declared length of 1 has
        // nothing to do with how long the list is.
        addField(name + QStringLiteral("L"), 24, 70, 1, 0, list);
        // For the name ONE and the options S:S V:V the rule becomes R(S:S V:V F:ONEL W:20), so F:
        // has to match the name given to the list field above. Both texts go into one arg() call,
        // which fills the two places in a single pass.
        attributes.push_back({2311, QStringLiteral("R(%1 F:%2L W:20)").arg(options, name)});
        return addField(name, row, column, length, 53, value, attributes);
    }
    void build()
    {
        viewport = std::make_unique<xfFormatViewport>();
        form = showFormatInHost(*host, *viewport, format, nullptr);
        // A failed assertion here leaves build() only, not the test that called it. The window has
        // to be active because the tests depend on keyboard focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    }
    xfExtendedComboEdit* combo(const QString& name) const
    {
        return host->findChild<xfExtendedComboEdit*>(QStringLiteral("FMT") + name);
    }
    // Focuses the combo and opens its drop-down with the space bar.
    xfExtendedComboBox* open(xfExtendedComboEdit* edit)
    {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Space);
        // A box belongs to one opening: after Escape GetDropDown() gives null, so a test that
        // closed the list calls open() again. The result can be null, and callers check it.
        xfExtendedComboBox* box = edit->GetDropDown();
        if (box)
            QTest::qWait(QApplication::doubleClickInterval() + 50); // past the opening click's guard
        return box;
    }
    static QPoint lineCentre(xfExtendedComboBox* box, int row)
    {
        // visualRect() counts in the coordinates of the view's viewport, so clicks and moves made
        // with this point must go to viewport() and not to the list itself. The row has to be
        // scrolled into view for the point to hit it.
        return box->ListView()->visualRect(box->ListView()->model()->index(row, 0)).center();
    }
    static void clickLine(xfExtendedComboBox* box, int row, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(box->ListView()->viewport(), button, {}, lineCentre(box, row));
    }
    static QString entries(int n, const QString& prefix = QStringLiteral("V"))
    {
        QString list;
        // Each entry is a code and a description: entries(2) gives ":V0:Voce 0;:V1:Voce 1;". The
        // second arg() fills both places marked %2 with the index.
        for (int i = 0; i < n; ++i)
            list += QStringLiteral(":%1%2:Voce %2;").arg(prefix).arg(i);
        return list;
    }

    // Declared first and so destroyed last, after the widgets that show it.
    xfFormatModel format;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<xfFormatViewport> viewport;
    std::unique_ptr<UiTestForm> form;
    QStringList boxes;
};

TEST_F(ExtendedComboTest, TheListOpensWithTwoRowsForOneEntryAndTenAtMost)
{
    addCombo(QStringLiteral("ONE"), 2, 4, QStringLiteral("S:S V:V"), QStringLiteral(":A:Alfa;"));
    addCombo(QStringLiteral("MANY"), 4, 4, QStringLiteral("S:S V:V"), entries(25));
    addCombo(QStringLiteral("SET"), 6, 4, QStringLiteral("S:S V:V R:3"), entries(25));
    build();
    // ONE has a single entry and still opens with 2 rows, MANY has 25 and stops at 10, and SET has
    // the same 25 but its option R:3 brings the list down to 3.
    for (const auto& [name, rows] : {std::pair{"ONE", 2}, std::pair{"MANY", 10}, std::pair{"SET", 3}}) {
        SCOPED_TRACE(name);
        xfExtendedComboEdit* edit = combo(QLatin1String(name));
        ASSERT_NE(edit, nullptr);
        xfExtendedComboBox* box = open(edit);
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->ListView()->isVisible());
        EXPECT_EQ(box->VisibleRows(), rows);
        QTest::keyClick(box->ListView(), Qt::Key_Escape);
        EXPECT_FALSE(box->ListView()->isVisible());
        EXPECT_EQ(edit->GetDropDown(), nullptr);
        EXPECT_TRUE(edit->hasFocus()) << "the focus is back in the field";
    }
}

TEST_F(ExtendedComboTest, TheShowOptionGivesTheDisplayText)
{
    // With the value A, V:V shows the code, V:T the description, V:E both joined by a dash, and
    // V:X nothing. In the last case L:1 splits the value AB into A and B, and each shown entry is
    // closed by a semicolon.
    const struct {
        const char* options;
        const char* shown;
    } cases[] = {
        {"S:S V:V", "A"}, {"S:S V:T", "Alfa"}, {"S:S V:E", "A - Alfa"}, {"S:S V:X", ""},
        {"S:M L:1 V:E", "A - Alfa;B - Beta;"},
    };
    int row = 2;
    for (const auto& c : cases) {
        // Only the multiple-selection case has an M in its options, so it alone starts with the
        // two-character value AB; the others start with A. The row number doubles as the field
        // name, F2 to F6.
        addCombo(QStringLiteral("F%1").arg(row), row, 2, QLatin1String(c.options), QStringLiteral(":A:Alfa;:B:Beta;"),
                 QLatin1String(std::strchr(c.options, 'M') ? "AB" : "A"));
        ++row;
    }
    build();
    row = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        xfExtendedComboEdit* edit = combo(QStringLiteral("F%1").arg(row++));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->GetDisplayText(), QLatin1String(c.shown));
        EXPECT_EQ(edit->text(), QLatin1String(c.shown));
    }
}

TEST_F(ExtendedComboTest, TickedValuesAreWrittenPositionallyOrCompactlyAndLongValuesAreCut)
{
    const struct {
        const char* list;
        int itemLength;
        int inputLength;
        std::vector<int> ticked;
        const char* stored;
        std::vector<int> reselected;
    } cases[] = {
        {":X:uno;:X:due;:X:tre;", 1, 3, {0, 2}, "X X", {0, 2}},       // positional
        {":A:a;:B:b;:C:c;", 2, 6, {0, 2}, "A C ", {0, 2}},            // compact
        {":ABC:lungo;:D:corto;", 2, 4, {0, 1}, "ABD ", {1}},           // compact, cut
        {":XYZ:lungo;:XYZ:altro;", 2, 4, {0}, "XY  ", {}},             // positional, cut
    };
    int row = 2;
    for (const auto& c : cases) {
        addCombo(QStringLiteral("F%1").arg(row), row, c.inputLength, QStringLiteral("S:M L:%1 V:V").arg(c.itemLength),
                 QLatin1String(c.list));
        ++row;
    }
    build();
    row = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        xfExtendedComboEdit* edit = combo(QStringLiteral("F%1").arg(row++));
        ASSERT_NE(edit, nullptr);
        xfExtendedComboBox* box = open(edit);
        ASSERT_NE(box, nullptr);
        for (int line : c.ticked)
            clickLine(box, line);
        QTest::keyClick(box->ListView(), Qt::Key_Escape);
        // Argument 1 carries the control's state into the field and 0 loads it back. The
        // comparison below is exact, so the padding blanks count.
        edit->DoDataExchange(1);
        xfFieldModel* field = edit->GetFieldModel();
        EXPECT_EQ(field->GetValue(), QLatin1String(c.stored));
        // The next load selects again only what the value names.
        edit->DoDataExchange(0);
        std::vector<int> selected;
        for (size_t i = 0; i < edit->GetItems().size(); ++i)
            if (edit->GetItems()[i]->m_selected)
                selected.push_back(int(i));
        EXPECT_EQ(selected, c.reselected);
    }
}

TEST_F(ExtendedComboTest, SingleSelectionWritesEmptyWithoutAPickAndDeleteEmpties)
{
    addCombo(QStringLiteral("NONE"), 2, 2, QStringLiteral("S:S V:V"), QStringLiteral(":A:Alfa;:B:Beta;"));
    addCombo(QStringLiteral("DEL"), 3, 2, QStringLiteral("S:S V:V"), QStringLiteral(":A:Alfa;:B:Beta;"),
             QStringLiteral("B"));
    build();
    xfExtendedComboEdit* none = combo(QStringLiteral("NONE"));
    xfExtendedComboEdit* del = combo(QStringLiteral("DEL"));
    ASSERT_TRUE(none && del);
    // Nothing is picked here, so the field is marked as changed by hand. The exchange must then
    // store an empty value and not fall back on the first entry, A.
    none->GetFieldModel()->SetChanged(1);
    none->DoDataExchange(1);
    EXPECT_EQ(none->GetFieldModel()->GetValue(), QString());
    EXPECT_EQ(del->text(), QStringLiteral("B"));
    del->setFocus();
    // Delete empties the shown text at once; the field model is checked only after the exchange
    // that follows.
    QTest::keyClick(del, Qt::Key_Delete);
    EXPECT_EQ(del->text(), QString());
    del->DoDataExchange(1);
    EXPECT_EQ(del->GetFieldModel()->GetValue(), QString());
}

TEST_F(ExtendedComboTest, ALetterSelectsTheNextValueBeginningWithIt)
{
    addCombo(QStringLiteral("LET"), 2, 2, QStringLiteral("S:S V:V"), QStringLiteral(":A1:a;:B1:b;:B2:c;:C1:d;"),
             QStringLiteral("B1"));
    build();
    xfExtendedComboEdit* edit = combo(QStringLiteral("LET"));
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    EXPECT_EQ(edit->text(), QStringLiteral("B1"));
    // b is looked up as B: the field does not allow lower case.
    for (const auto& [key, shown] : {std::pair{"B", "B2"}, std::pair{"B", "B1"}, std::pair{"Z", "B1"},
                                     std::pair{"b", "B2"}}) {
        // Starting from B1, the first B moves on to B2 and the second wraps round to B1. Z begins
        // no value and leaves B1 in place, and the small b then moves to B2 again.
        QTest::keyClicks(edit, QLatin1String(key));
        EXPECT_EQ(edit->text(), QLatin1String(shown)) << key;
    }
    edit->DoDataExchange(1);
    EXPECT_EQ(edit->GetFieldModel()->GetValue(), QStringLiteral("B2"));
}

TEST_F(ExtendedComboTest, FreeInputKeepsOnlyTheBeginningOfAValidValueAndRefusesAnIncompleteOne)
{
    // I:S makes the combo writable, which the isReadOnly() check below confirms. Attribute 2169
    // names the same two values as the list.
    addCombo(QStringLiteral("CITY"), 2, 6, QStringLiteral("S:S I:S V:V"), QStringLiteral(":ROMA:Roma;:MILANO:Milano;"),
             QString(), {{2169, QStringLiteral("R('ROMA' 'MILANO')")}});
    build();
    xfExtendedComboEdit* edit = combo(QStringLiteral("CITY"));
    ASSERT_NE(edit, nullptr);
    ASSERT_FALSE(edit->isReadOnly());
    edit->setFocus();
    // R begins ROMA and stays, while RX begins neither value, so the X is dropped. The following O
    // therefore gives RO, which is accepted while typing but refused by ValidateInput() because it
    // is not yet a complete value.
    QTest::keyClicks(edit, QStringLiteral("RX"));
    EXPECT_EQ(edit->text(), QStringLiteral("R")) << "a text no value begins with vanishes";
    QTest::keyClicks(edit, QStringLiteral("O"));
    EXPECT_EQ(edit->text(), QStringLiteral("RO"));
    EXPECT_EQ(edit->ValidateInput(), 0);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.front(), QStringLiteral("Il valore del campo CITY non è valido."));
    // Typing goes on from the refused text: RO plus MA makes ROMA, and the same check now returns
    // 1.
    QTest::keyClicks(edit, QStringLiteral("MA"));
    EXPECT_EQ(edit->ValidateInput(), 1);
    edit->DoDataExchange(1);
    EXPECT_EQ(edit->GetFieldModel()->GetValue(), QStringLiteral("ROMA"));
}

TEST_F(ExtendedComboTest, NearTheRightEdgeTheListStaysInsideAndTheTipIsCut)
{
    QString longList;
    // The codes run from A to Z and start over, so the 60 entries repeat codes; entry 27 is B
    // again. The 40-letter descriptions make the list wide and the tip long, and an input length
    // of 60 at L:1 leaves room to tick all the lines.
    for (int i = 0; i < 60; ++i)
        longList += QStringLiteral(":%1:%2;").arg(QChar(u'A' + i % 26)).arg(QString(40, QChar(u'a' + i % 26)));
    addCombo(QStringLiteral("EDGE"), 2, 60, QStringLiteral("S:M L:1 V:E"), longList, QString(60, QLatin1Char('A')),
             {}, 76);
    build();
    xfExtendedComboEdit* edit = combo(QStringLiteral("EDGE"));
    ASSERT_NE(edit, nullptr);
    xfExtendedComboBox* box = open(edit);
    ASSERT_NE(box, nullptr);
    // The view's window() is used because its geometry is in screen coordinates, like that of the
    // top-level host, so the two right edges can be compared. The list must end 15 pixels before
    // the host's edge and still be wider than 62.
    const QRect list = box->ListView()->window()->geometry();
    const QRect main = host->geometry();
    EXPECT_GT(list.width(), 62) << list.x() << " " << edit->mapToGlobal(QPoint(0, 0)).x();
    EXPECT_EQ(list.right(), main.right() - 15);
    QTest::keyClick(box->ListView(), Qt::Key_Escape);

    // All ticked (right button): the tip's long form is cut.
    box = open(edit);
    ASSERT_NE(box, nullptr);
    QTest::mouseMove(box->ListView()->viewport(), lineCentre(box, 0));
    clickLine(box, 0, Qt::RightButton);
    QTest::keyClick(box->ListView(), Qt::Key_Escape);
    const QString tip = edit->GetTipText();
    // Equality holds only because the uncut text of 60 ticked entries, each with a 40-letter
    // description, is longer than the limit. With fewer or shorter entries the tip would not be
    // cut and this check would say nothing.
    EXPECT_EQ(tip.size(), xfExtendedComboEdit::kMaxTipLength);
    // The help event is sent directly, so the test need not wait for a real hover, and sendEvent()
    // returns only after it was handled. The bound below leaves 32 characters beyond the limit for
    // the text that is really shown.
    QHelpEvent hover(QEvent::ToolTip, QPoint(2, 2), edit->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(edit, &hover);
    EXPECT_LE(QToolTip::text().size(), xfExtendedComboEdit::kMaxTipLength + 32);
    QToolTip::hideText();
}

TEST_F(ExtendedComboTest, WithoutKeyCyclingUpAndDownLeaveTheField)
{
    addCombo(QStringLiteral("CYC"), 2, 2, QStringLiteral("S:S V:V"), QStringLiteral(":A:a;:B:b;"));
    addCombo(QStringLiteral("OFF"), 3, 2, QStringLiteral("S:S V:V C:B"), QStringLiteral(":A:a;:B:b;"));
    build();
    xfExtendedComboEdit* cycling = combo(QStringLiteral("CYC"));
    xfExtendedComboEdit* off = combo(QStringLiteral("OFF"));
    ASSERT_TRUE(cycling && off);
    cycling->setFocus();
    // From the empty field Down takes the first value, A, then B, and Up returns to A. The field
    // OFF differs only by C:B, and there the same keys count as moves to the next or previous
    // field in the form.
    QTest::keyClick(cycling, Qt::Key_Down);
    EXPECT_EQ(cycling->text(), QStringLiteral("A"));
    QTest::keyClick(cycling, Qt::Key_Down);
    EXPECT_EQ(cycling->text(), QStringLiteral("B"));
    QTest::keyClick(cycling, Qt::Key_Up);
    EXPECT_EQ(cycling->text(), QStringLiteral("A"));
    off->setFocus();
    QTest::keyClick(off, Qt::Key_Down);
    EXPECT_EQ(form->next, 1);
    // The focus is set again so that Up goes to a focused field whatever the move caused by Down
    // did with it.
    off->setFocus();
    QTest::keyClick(off, Qt::Key_Up);
    EXPECT_EQ(form->previous, 1);
    EXPECT_EQ(off->text(), QString()) << "the value did not change";
}

// --- the drop-down ----------------------------------------------------------------

TEST_F(ExtendedComboTest, AMultiSelectionListStaysOpenWhileTickingAndASingleOneClosesOnTheRelease)
{
    addCombo(QStringLiteral("MUL"), 2, 4, QStringLiteral("S:M L:1 V:V"), QStringLiteral(":A:a;:B:b;:C:c;"));
    addCombo(QStringLiteral("ONE"), 4, 1, QStringLiteral("S:S V:V"), QStringLiteral(":A:a;:B:b;:C:c;"));
    build();
    xfExtendedComboEdit* multi = combo(QStringLiteral("MUL"));
    xfExtendedComboEdit* single = combo(QStringLiteral("ONE"));
    ASSERT_TRUE(multi && single);
    xfExtendedComboBox* box = open(multi);
    ASSERT_NE(box, nullptr);
    clickLine(box, 0);
    clickLine(box, 2);
    EXPECT_TRUE(box->ListView()->isVisible()) << "the list stays open while ticking";
    // The box reports code and description of each ticked line even though the field shows codes
    // only: after closing, the same selection reads "A;" in the edit. A second click on a line
    // takes its tick away.
    EXPECT_EQ(box->GetWindowText(), QStringLiteral("A - a") + xfListSeparator() + QStringLiteral("C - c"));
    clickLine(box, 2);
    EXPECT_EQ(box->GetWindowText(), QStringLiteral("A - a"));
    QTest::keyClick(box->ListView(), Qt::Key_Escape);
    EXPECT_EQ(multi->text(), QStringLiteral("A;"));

    box = open(single);
    ASSERT_NE(box, nullptr);
    clickLine(box, 1);
    EXPECT_FALSE(box->ListView()->isVisible()) << "a single pick closes the list";
    EXPECT_EQ(single->text(), QStringLiteral("B"));
    EXPECT_EQ(single->GetDropDown(), nullptr);
}

TEST_F(ExtendedComboTest, TheRightButtonTicksAllOrNoneAndALetterJumpsByDescription)
{
    // An input length of 5 at L:1 has room for exactly the five entries, so ticking them all stays
    // within the limit. The codes are digits, so the letters below can only match descriptions.
    addCombo(QStringLiteral("MUL"), 2, 5, QStringLiteral("S:M L:1 V:V"),
             QStringLiteral(":1:Alfa;:2:beta;:3:Gamma;:4:Bravo;:5:Delta;"));
    build();
    xfExtendedComboEdit* edit = combo(QStringLiteral("MUL"));
    ASSERT_NE(edit, nullptr);
    xfExtendedComboBox* box = open(edit);
    ASSERT_NE(box, nullptr);
    clickLine(box, 1);
    QTest::mouseMove(box->ListView()->viewport(), lineCentre(box, 1));
    clickLine(box, 1, Qt::RightButton);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(box->IsItemSelected(i)) << i;
    clickLine(box, 1, Qt::RightButton);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(box->IsItemSelected(i)) << i;
    // Letters: either case, from the line after the current one, wrapping.
    QListView* list = box->ListView();
    list->setCurrentIndex(list->model()->index(0, 0));
    // From Alfa, b finds beta in row 1, B goes on to Bravo in row 3, and the next b wraps round to
    // beta. Then d finds Delta and a wraps to Alfa. Each key starts a search of its own, although
    // they follow each other quickly.
    for (const auto& [key, row] : {std::pair{"b", 1}, std::pair{"B", 3}, std::pair{"b", 1}, std::pair{"d", 4},
                                   std::pair{"a", 0}}) {
        QTest::keyClicks(list, QLatin1String(key));
        EXPECT_EQ(list->currentIndex().row(), row) << key;
    }
    // The space bar ticks the current line.
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_TRUE(box->IsItemSelected(0));
    QTest::keyClick(list, Qt::Key_Escape);
}

TEST_F(ExtendedComboTest, OneTickMoreThanTheFieldHoldsIsRefused)
{
    // Six characters at two per code hold three ticks, and the list offers four lines, so the
    // fourth click is the one refused.
    addCombo(QStringLiteral("LIM"), 2, 6, QStringLiteral("S:M L:2 V:V"), QStringLiteral(":AA:a;:BB:b;:CC:c;:DD:d;"));
    build();
    xfExtendedComboEdit* edit = combo(QStringLiteral("LIM"));
    ASSERT_NE(edit, nullptr);
    xfExtendedComboBox* box = open(edit);
    ASSERT_NE(box, nullptr);
    for (int i = 0; i < 3; ++i)
        clickLine(box, i);
    EXPECT_TRUE(boxes.isEmpty());
    clickLine(box, 3);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.front(), QStringLiteral("Raggiunto il numero massimo di opzioni selezionabili."));
    EXPECT_FALSE(box->IsItemSelected(3));
    // Unticking is always allowed.
    clickLine(box, 0);
    EXPECT_FALSE(box->IsItemSelected(0));
    QTest::keyClick(box->ListView(), Qt::Key_Escape);
    edit->DoDataExchange(1);
    // With AA unticked, the two remaining codes close up and leave no gap at the front.
    EXPECT_EQ(edit->GetFieldModel()->GetValue(), QStringLiteral("BBCC"));
}

TEST_F(ExtendedComboTest, TitleModeReportsItsOwnText)
{
    addCombo(QStringLiteral("TIT"), 2, 1, QStringLiteral("S:S V:N"), QStringLiteral("Scegli;:A:a;:B:b;"));
    build();
    xfExtendedComboEdit* edit = combo(QStringLiteral("TIT"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("Scegli"));
    // The leading "Scegli;" has no code, so it is the title shown in the field and not one of the
    // items: only A and B are counted.
    ASSERT_EQ(edit->GetItems().size(), 2u);
    xfExtendedComboBox* box = open(edit);
    ASSERT_NE(box, nullptr);
    clickLine(box, 0);
    EXPECT_EQ(box->GetWindowText(), QStringLiteral("Prova menu"));
}

TEST_F(ExtendedComboTest, ADestroyedDropDownIsNeverReachedThroughTheLastOne)
{
    addCombo(QStringLiteral("GONE"), 2, 1, QStringLiteral("S:M L:1 V:V"), QStringLiteral(":A:a;:B:b;"));
    addCombo(QStringLiteral("LIVE"), 3, 1, QStringLiteral("S:M L:1 V:V"), QStringLiteral(":A:a;:B:b;"));
    build();
    xfExtendedComboEdit* gone = combo(QStringLiteral("GONE"));
    xfExtendedComboEdit* live = combo(QStringLiteral("LIVE"));
    ASSERT_TRUE(gone && live);
    xfExtendedComboBox* dropped = open(gone);
    ASSERT_NE(dropped, nullptr);
    // LastDropped() is shared by the boxes of all fields, so it must not keep pointing at one that
    // was deleted.
    EXPECT_EQ(xfExtendedComboBox::LastDropped(), dropped);
    QTest::keyClick(dropped->ListView(), Qt::Key_Escape);
    // The field's drop-downs go with it.
    gone->DoDataExchange(1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(xfExtendedComboBox::LastDropped(), nullptr);
    // Another field's list, not dropped yet, gets keys and clicks: nothing
    // acts on the one that went.
    xfExtendedComboBox other(host.get(), live);
    QFontMetrics metrics(other.font());
    live->FillDropDown(other, metrics);
    QTest::keyClick(other.ListView(), Qt::Key_Space);
    QTest::mouseClick(other.ListView()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(other.IsItemSelected(0));
    other.ForgetOwner();
}

// --- the program's message box and the valid-value list ------------------------------

TEST_F(ExtendedComboTest, AnInputFieldSwapsInTheListOfItsValidValues)
{
    xfSetFieldControlServices(&xfGetClientFieldControlServices());
    // The three values of attribute 2169 become the three lines of the list. The services set
    // above stay in force beyond this test unless TearDown clears them.
    xfFieldModel* field = addField(QStringLiteral("CODE"), 2, 2, 1, 1, QString(), {{2169, QStringLiteral("R('A' 'B' 'C')")}});
    addField(QStringLiteral("NEXT"), 3, 2, 4, 1);
    build();
    auto* edit = host->findChild<xfEditControl*>(QStringLiteral("FMTCODE"));
    ASSERT_NE(edit, nullptr);
    edit->SetControlFocus();
    auto* list = dynamic_cast<xfSubEditCBControl*>(edit->GetValueList());
    ASSERT_NE(list, nullptr) << "the edit swaps in its list";
    EXPECT_TRUE(list->isVisible());
    EXPECT_FALSE(edit->isVisible());
    EXPECT_EQ(list->count(), 3);
    ASSERT_EQ(QApplication::focusWidget(), list);
    // A first letter picks the value; the pick is the field's.
    QTest::keyClicks(list, QStringLiteral("c"));
    EXPECT_EQ(list->currentText(), QStringLiteral("C"));
    // The pick reaches the field model without any DoDataExchange() call, and so does the move
    // from C up to B.
    EXPECT_EQ(field->GetValue(), QStringLiteral("C"));
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(field->GetValue(), QStringLiteral("B"));
    // Leaving the list gives the field back to its edit.
    host->findChild<xfEditControl*>(QStringLiteral("FMTNEXT"))->setFocus();
    // Events posted by the focus change are delivered here, before the test looks for the edit to
    // be back with the last pick, B.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(edit->GetValueList(), nullptr);
    EXPECT_TRUE(edit->isVisible());
    EXPECT_EQ(edit->text(), QStringLiteral("B"));
}

} // namespace
