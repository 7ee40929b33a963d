// The screen cycle of a session window under the keyboard alone: every key
// goes to the widget that has the focus, as a keyboard sends it. Answers
// loaded into the shown list (rolls, an option, a position) rebuild it
// with the focus in the control the screen chooses, and a submission that
// gets no answer says why and leaves the screen as it was for the next try.
#include "ShellSimSupport.h"

#include "common/KeyboardSupport.h"

#include "bars/xfBarButton.h"
#include "bars/xfFKeysBar.h"
#include "controls/xfEditControl.h"
#include "host/xfSignOn.h"
#include "shell/xfDoc.h"
#include "shell/xfFormView.h"
#include "subfile/xfSubfileControlEx.h"
#include "views/xfPopupForm.h"

#include <QDockWidget>
#include <QLineEdit>
#include <QTest>

using namespace qv::test;

namespace {

class ScreenCycleSim : public ShellSimTest
{
protected:
    xfSubfileControlEx* grid() const { return tab() ? tab()->findChild<xfSubfileControlEx*>() : nullptr; }
    // The newest popup of the session (a window opened over a window is
    // one of that window's own), or null.
    xfPopupForm* popup() const
    {
        xfPopupForm* newest = nullptr;
        for (xfFormatViewport* v = view(); v;) {
            const int n = v->GetMovableComponentCount();
            v = n > 0 ? v->GetMovableComponent(n - 1) : nullptr;
            if (auto* p = dynamic_cast<xfPopupForm*>(v))
                newest = p;
        }
        return newest;
    }
    static QString describe(const QWidget* w)
    {
        return w ? QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
                 : QStringLiteral("none");
    }
    // The keyboard focus, which must lie inside the session (its tab or one
    // of its popups); null after a test failure.
    QWidget* focus() const { return keyboardFocus(tab()); }
    // Keys where the keyboard sends them: at the focus, never at a widget
    // picked here.
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        ASSERT_TRUE(pressKey(tab(), k, modifiers));
        settle();
    }
    void type(const QString& text) { ASSERT_TRUE(typeKeys(tab(), text)); }
    // The session opened on the menu, "1" and Enter: the customer list.
    void openList()
    {
        ASSERT_NE(open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)")), nullptr);
        settle();
        ASSERT_NE(focus(), nullptr);
        type(QStringLiteral("1"));
        key(Qt::Key_Return);
        ASSERT_NE(grid(), nullptr);
    }
    // The customer code of the list's first record.
    QString firstCode() const
    {
        xfSubfileControlEx* g = grid();
        return g ? g->model()->index(2, 2).data().toString().trimmed() : QString();
    }
    QString focusedName() const { return describe(QApplication::focusWidget()); }
    // The focus is in the list's grid (on it or in its cell editor).
    bool focusInGrid() const
    {
        QWidget* f = QApplication::focusWidget();
        xfSubfileControlEx* g = grid();
        return f && g && (f == g || g->isAncestorOf(f));
    }
    // The labels the function-key bar shows.
    QStringList keyLabels() const
    {
        QDockWidget* dock = frame->GetBar(xfMainFrame::IdFKeysBar);
        auto* bar = dock ? qobject_cast<xfFKeysBar*>(dock->widget()) : nullptr;
        QStringList shown;
        if (bar)
            for (const auto& info : bar->GetButtonInfos())
                shown << info->m_label;
        return shown;
    }
    // The top-level windows shown now, and all of them.
    static int shownWindows()
    {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += w->isVisible() ? 1 : 0;
        return n;
    }
    // Option 4 on the list's row under the cursor and Enter: the
    // confirmation window.
    void openConfirmWindow()
    {
        ASSERT_NE(focus(), nullptr);
        type(QStringLiteral("4"));
        key(Qt::Key_Return);
        ASSERT_NE(popup(), nullptr);
    }
};

// Where the keys of a case start: in the list's first option cell (where
// the list puts the cursor) or in the "Posiziona a" field of its control
// record.
enum class Start { OptionCell, PositionField };

struct InPlaceCase
{
    const char* name;
    Start start;
    // Keys before the case's own (a roll forward before a roll back).
    std::vector<Qt::Key> before;
    // Text typed where the case starts, then its key.
    const char* typed;
    Qt::Key key;
    // What the first record's code becomes: "" when it stays, "changed"
    // when it changes, else the code.
    const char* firstCode;
};

TEST_F(ScreenCycleSim, AnswersLoadedIntoTheListRebuildItWithTheFocusInItsField)
{
    const std::vector<InPlaceCase> cases = {
        {"roll forward from the option cell", Start::OptionCell, {}, "", Qt::Key_PageDown, "changed"},
        {"roll forward from the position field", Start::PositionField, {}, "", Qt::Key_PageDown, "changed"},
        {"roll back from the option cell", Start::OptionCell, {Qt::Key_PageDown}, "", Qt::Key_PageUp, "first"},
        {"roll back from the position field", Start::PositionField, {Qt::Key_PageDown}, "", Qt::Key_PageUp, "first"},
        {"option 1 and Enter", Start::OptionCell, {}, "1", Qt::Key_Return, ""},
        {"position and Enter", Start::PositionField, {}, "#20", Qt::Key_Return, "changed"},
        // The second page writes its "Segue" line under the list, which takes
        // a row of the grid's pane: the first Page Down on it shows the rows
        // the pane left out, the next one rolls.
        {"two rolls forward", Start::OptionCell, {Qt::Key_PageDown, Qt::Key_PageDown}, "", Qt::Key_PageDown, "changed"},
    };
    for (const InPlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        openList();
        if (HasFatalFailure())
            return;
        const QString first = firstCode();
        ASSERT_FALSE(first.isEmpty());
        // The list comes with the cursor in its first option cell.
        EXPECT_NE(focus(), nullptr);
        EXPECT_TRUE(focusInGrid()) << focusedName().toStdString();
        for (Qt::Key k : c.before)
            key(k);
        QString before = firstCode();
        if (c.start == Start::PositionField) {
            auto* position = field<xfEditControl>("QVCUSTCTLPOS");
            ASSERT_NE(position, nullptr);
            // As a click in the field gives it the focus.
            position->SetControlFocus();
            QApplication::processEvents();
            ASSERT_EQ(QApplication::focusWidget(), position);
        }
        const QString startedIn = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        const int proceeds = count("PROCEED") + count("ROLLNEXT") + count("ROLLPREV");
        type(QLatin1String(c.typed));
        key(c.key);
        settle();

        // The answer was asked for and shown: the list is there again with
        // its records, and the process lived through the rebuild.
        EXPECT_GT(count("PROCEED") + count("ROLLNEXT") + count("ROLLPREV"), proceeds);
        ASSERT_NE(grid(), nullptr);
        const QString now = firstCode();
        if (QLatin1String(c.firstCode) == QLatin1String("changed"))
            EXPECT_NE(now, before);
        else if (QLatin1String(c.firstCode) == QLatin1String("first"))
            EXPECT_EQ(now, first);
        else
            EXPECT_EQ(now, before);
        // A screen the host answered has the focus in the control it chose;
        // the list asks for the cursor in its rows, so after a page roll too
        // the keys go to the list's option cell, wherever they started.
        ASSERT_NE(focus(), nullptr);
        if (c.key == Qt::Key_Return) {
            ASSERT_NE(view()->GetCurrentControl(), nullptr);
            QWidget* chosen = view()->GetCurrentControl()->GetWindow();
            ASSERT_NE(chosen, nullptr);
            EXPECT_TRUE(QApplication::focusWidget() == chosen || chosen->isAncestorOf(QApplication::focusWidget()))
                << focusedName().toStdString();
            EXPECT_TRUE(focusInGrid()) << focusedName().toStdString();
        } else {
            EXPECT_TRUE(focusInGrid()) << "started in " << startedIn.toStdString() << ", now in "
                                       << focusedName().toStdString();
        }
        EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? std::string() : boxes.front().text.toStdString());

        // The next key of the user reaches the screen.
        key(Qt::Key_F12);
        EXPECT_NE(field("QVMENUFMTCHOICE"), nullptr);
        key(Qt::Key_F3);
        settle();
        EXPECT_TRUE(tabs().isEmpty());
        boxes.clear();
    }
}

// A fault of the gateway simulator for the next request of one action.
struct Fault
{
    const char* name;
    const char* setting;
};

// The road to a screen and the submission that fails on it.
enum class Road { MenuEnter, ListRoll, PopupEnter };

TEST_F(ScreenCycleSim, ASubmissionWithoutAnAnswerSaysWhyAndKeepsTheScreenForTheNextTry)
{
    const std::vector<Fault> faults = {
        // A connection cut on reuse is tried once more by the transfer
        // library: the cut catches two requests.
        {"cut connection", "cut=1&count=2"},
        {"server error", "status=500"},
        {"unavailable", "status=503"},
        {"not an answer", "type=text/html"},
    };
    const auto expectedText = [this](const Fault& f) {
        if (QLatin1String(f.setting) == QLatin1String("status=500"))
            return xfSignOnText(xfMsgServerError).replace(QLatin1String("%ld"), QStringLiteral("500"));
        if (QLatin1String(f.setting) == QLatin1String("status=503"))
            return xfSignOnText(xfMsgServerError).replace(QLatin1String("%ld"), QStringLiteral("503"));
        if (QLatin1String(f.setting).startsWith(QLatin1String("cut=1")))
            return xfNotReachableText(m_sim.port());
        return QString::fromLatin1(xfInvalidServerResponseText);
    };
    for (const Road road : {Road::MenuEnter, Road::ListRoll, Road::PopupEnter}) {
        for (const Fault& f : faults) {
            SCOPED_TRACE(std::string(f.name) + " on road " + std::to_string(int(road)));
            QString action = QStringLiteral("PROCEED");
            if (road == Road::MenuEnter) {
                ASSERT_NE(open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)")), nullptr);
                settle();
                type(QStringLiteral("1"));
            } else {
                openList();
                if (road == Road::ListRoll) {
                    action = QStringLiteral("ROLLNEXT");
                } else {
                    ASSERT_NE(focus(), nullptr);
                    type(QStringLiteral("4"));
                    key(Qt::Key_Return);
                    ASSERT_NE(popup(), nullptr);
                }
            }
            if (HasFatalFailure())
                return;
            const QString first = firstCode();
            auto* choice = field<QLineEdit>("QVMENUFMTCHOICE");
            const QString typed = choice ? choice->text() : QString();
            QPointer<QWidget> shownPopup = popup();
            const int asked = count(action.toLatin1().constData());
            fault(QByteArray("action=") + action.toLatin1() + "&" + f.setting
                  + (QByteArray(f.setting).contains("count=") ? "" : "&count=1"));
            key(road == Road::ListRoll ? Qt::Key_PageDown : Qt::Key_Return);

            // The request went out and failed: the user is told why, with the
            // text the sign-on gives for the same fault.
            const int failed = count(action.toLatin1().constData());
            EXPECT_GT(failed, asked);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, expectedText(f));
            EXPECT_EQ(boxes[0].kind & xfMbIconMask, xfMbIconError);
            // The screen stays as it was, its typed values too.
            if (road == Road::MenuEnter) {
                ASSERT_NE(field<QLineEdit>("QVMENUFMTCHOICE"), nullptr);
                // The number typed stays (a numeric field shows it right-adjusted).
                EXPECT_EQ(field<QLineEdit>("QVMENUFMTCHOICE")->text().trimmed(), typed.trimmed());
                EXPECT_EQ(grid(), nullptr);
            } else {
                EXPECT_EQ(firstCode(), first);
            }
            if (road == Road::PopupEnter) {
                EXPECT_FALSE(shownPopup.isNull());
                EXPECT_EQ(popup(), static_cast<QWidget*>(shownPopup.data()));
                EXPECT_TRUE(shownPopup && shownPopup->isVisible());
            }
            EXPECT_NE(focus(), nullptr);

            // The next try is answered. Whether the transfer library tried
            // a cut connection once more is its own affair: what is left of
            // the fault goes.
            ASSERT_TRUE(m_sim.clearFault());
            boxes.clear();
            key(road == Road::ListRoll ? Qt::Key_PageDown : Qt::Key_Return);
            EXPECT_EQ(count(action.toLatin1().constData()), failed + 1);
            EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? std::string() : boxes.front().text.toStdString());
            if (road == Road::MenuEnter)
                EXPECT_NE(grid(), nullptr);
            else if (road == Road::ListRoll)
                EXPECT_NE(firstCode(), first);
            else
                EXPECT_EQ(popup(), nullptr);

            // Ends the session for the next case.
            for (int i = 0; i < 3 && tab() && !field("QVMENUFMTCHOICE") && QApplication::focusWidget(); ++i)
                key(Qt::Key_F12);
            if (tab())
                key(Qt::Key_F3);
            settle();
            ASSERT_TRUE(tabs().isEmpty());
            boxes.clear();
        }
    }
}

TEST_F(ScreenCycleSim, WindowsTakeTheKeysAtOnceAndLeaveNothingBehind)
{
    openList();
    if (HasFatalFailure())
        return;
    const int windowsOnTheList = shownWindows();
    const int allOnTheList = int(QApplication::topLevelWidgets().size());
    openConfirmWindow();
    if (HasFatalFailure())
        return;
    // The window is active with the cursor in its input field.
    xfPopupForm* confirm = popup();
    EXPECT_TRUE(confirm->isActiveWindow());
    EXPECT_EQ(QApplication::focusWidget(), confirm->findChild<QWidget*>(QStringLiteral("QVCUSTCNFCODE")))
        << focusedName().toStdString();
    EXPECT_FALSE(view()->GetSurface()->isEnabled());

    // F4 opens the detail over it, F12 goes back to the confirmation, Enter
    // carries the option out: the list again, no window left shown, the
    // list taking input with the cursor in it.
    key(Qt::Key_F4);
    ASSERT_NE(popup(), nullptr);
    EXPECT_NE(popup(), confirm);
    EXPECT_NE(focus(), nullptr);
    key(Qt::Key_F12);
    ASSERT_NE(popup(), nullptr);
    EXPECT_TRUE(popup()->isVisible());
    EXPECT_NE(focus(), nullptr);
    key(Qt::Key_Return);
    settle();
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(shownWindows(), windowsOnTheList);
    EXPECT_TRUE(view()->GetSurface()->isEnabled());
    EXPECT_TRUE(focusInGrid()) << focusedName().toStdString();
    EXPECT_EQ(keyLabels(), (QStringList{QStringLiteral("Enter"), QStringLiteral("F3=Fine"),
                                        QStringLiteral("F12=Annulla")}));

    // Many windows opened and closed keep no more than one hidden window.
    for (int i = 0; i < 200; ++i) {
        openConfirmWindow();
        if (HasFatalFailure())
            return;
        key(Qt::Key_F12);
        ASSERT_EQ(popup(), nullptr) << i;
    }
    settle();
    EXPECT_LE(int(QApplication::topLevelWidgets().size()), allOnTheList + 1);
    EXPECT_EQ(shownWindows(), windowsOnTheList);
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? std::string() : boxes.front().text.toStdString());
}

} // namespace
