// The format's context menu, its screen-design commands and the saved sets
// of field values, on the demo customer list against the gateway
// simulator; the position and defaults dialogs on their own.
#include "DemoSimSupport.h"

#include "bars/xfDialogRunner.h"
#include "bars/xfPopupMenu.h"
#include "common/UiTestSupport.h"
#include "controls/xfEditControl.h"
#include "environment/xfQvDftMap.h"
#include "model/xfAttribute.h"
#include "model/xfFieldModel.h"
#include "views/xfDefaultsDialogs.h"
#include "views/xfDefaultsManagmentDialog.h"
#include "views/xfFormatController.h"
#include "views/xfPivoraFormatPosDlg.h"

#include <QApplication>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <libxml/parser.h>

using namespace qv::test;

namespace {

// The entries of a menu: "text=id", "-" for a separator, "text{...}" for a
// sub-menu.
QStringList entries(const QMenu& menu)
{
    // The actions keep their order, so a test can compare by position. A sub-menu is expanded in
    // place: a Help menu holding only action 9207 becomes "Help{Gestione Help=9207}". An action
    // without data shows id 0.
    QStringList out;
    for (QAction* a : menu.actions()) {
        if (a->isSeparator())
            out << QStringLiteral("-");
        else if (a->menu())
            out << a->text() + QLatin1Char('{') + entries(*a->menu()).join(QLatin1Char(',')) + QLatin1Char('}');
        else
            out << QStringLiteral("%1=%2").arg(a->text()).arg(a->data().toInt());
    }
    return out;
}

// Searches depth first and returns the first match, or null. The entry that opens a sub-menu is
// not compared itself, only what lies inside it, and separators are passed over because their
// missing data would read as id 0.
QAction* findAction(const QMenu& menu, int id)
{
    for (QAction* a : menu.actions()) {
        if (a->menu()) {
            if (QAction* inner = findAction(*a->menu(), id))
                return inner;
        } else if (!a->isSeparator() && a->data().toInt() == id) {
            return a;
        }
    }
    return nullptr;
}

// Dialog controls are found by object name, so id 1 looks for "ctl1". The result is null when
// there is no such child or it is not a push button, and the callers use it unchecked: a wrong id
// crashes the test rather than failing it.
QPushButton* button(QWidget& dialog, int id)
{
    return dialog.findChild<QPushButton*>(QStringLiteral("ctl%1").arg(id));
}

// Same naming as button(), but the child must be a line edit; an id that belongs to another kind
// of control gives null.
QLineEdit* edit(QWidget& dialog, int id)
{
    return dialog.findChild<QLineEdit*>(QStringLiteral("ctl%1").arg(id));
}

// Remembers where the format under a point was sought.
class SeekingViewport : public xfFormatViewport
{
public:
    xfFormatModel* FindFormatModelAtPoint(int x, int y, bool openRight) const override
    {
        // The point is noted before the base class does the real search, so the outcome for the
        // caller stays the same.
        sought.push_back(QPoint(x, y));
        return xfFormatViewport::FindFormatModelAtPoint(x, y, openRight);
    }
    // Mutable because the overridden search is const. The last entry is the latest search.
    mutable std::vector<QPoint> sought;
};

class FormatMenuSim : public DemoListSimTest
{
protected:
    void TearDown() override
    {
        // The runner holds a pointer to this fixture and counts into it, so it has to go before
        // the fixture does; a dialog in a later test would otherwise write to a destroyed object.
        xfSetModalDialogRunner(nullptr);
        DemoListSimTest::TearDown();
    }
    // Every dialog is shown, worked by `work` and answered without a modal
    // loop.
    void runDialogs(std::function<void(QDialog&)> work)
    {
        // `work` is copied into the runner, so a temporary lambda may be passed. What that lambda
        // captures by reference must still live when the dialog opens, which can be well after
        // this call.
        xfSetModalDialogRunner([this, work](QDialog& dialog) {
            ++dialogs;
            dialog.show();
            // Delivers the events that showing the dialog has queued, so that `work` meets a
            // dialog that is laid out.
            QApplication::processEvents();
            work(dialog);
            // Whatever `work` clicked has set the result by now. QDialog starts with 0, the value
            // of Rejected, so a dialog that was left unanswered counts as cancelled.
            const int result = dialog.result();
            dialog.hide();
            return result;
        });
    }
    QStringList notes(const char* action) const
    {
        // The notes come in log order, one for each request, with an empty string where a request
        // has none. Comparing with a one-element list therefore also proves that the request went
        // out exactly once.
        QStringList out;
        for (const QJsonObject& o : simtest::readRequestLog(m_log))
            if (o.value(QStringLiteral("action")).toString() == QLatin1String(action))
                out << o.value(QStringLiteral("note")).toString();
        return out;
    }
    QString fieldText(const char* name) const
    {
        auto* e = host->findChild<QLineEdit*>(QLatin1String(name));
        return e ? e->text() : QStringLiteral("<none>");
    }
    // A screen point inside the record, left of its fields.
    QPoint pointIn(const char* record) const
    {
        // The record must be part of the current screen, as the result is used without a null
        // check.
        xfFormatModel* format = root()->FindFormatByName(QLatin1String(record));
        const xfPixelRect& r = format->GetPixelRect();
        // Two pixels in from the left edge and halfway down. The rectangle is in host coordinates,
        // while the viewport calls that take this point expect screen coordinates.
        return host->mapToGlobal(QPoint(r.left + 2, (r.top + r.bottom) / 2));
    }
    // Enter travels as a posted message: the request runs once the posted
    // events are delivered.
    int settle(const char* action, int expected)
    {
        // Waits at most 100 rounds of 20 ms, about two seconds, and stops as soon as the count is
        // reached. To prove that nothing is sent, a caller passes one more than the present count
        // and checks that the old count comes back, which costs the full wait.
        for (int i = 0; i < 100 && count(action) < expected; ++i) {
            QCoreApplication::sendPostedEvents();
            QTest::qWait(20);
        }
        // Delivers what is still queued, so that a request too many shows up in the returned
        // count.
        QCoreApplication::sendPostedEvents();
        return count(action);
    }
    // Counts over the whole test; a further runDialogs() does not set it back.
    int dialogs = 0;
};

TEST_F(FormatMenuSim, TheMenuOffersDesignOnlyWithTheDesignSettingAndNeverTheCurrentFont)
{
    openList();
    // The size in use is missing from the font list: with 8 the list has no 9213, and with 12
    // further down 9213 is back while 9215 is gone.
    root()->SetUserSetting(8);
    xfPopupMenu plain;
    viewport->BuildContextMenu(plain);
    const QStringList without = entries(plain);
    ASSERT_FALSE(without.isEmpty());
    EXPECT_TRUE(without.first().startsWith(QStringLiteral("Help{"))) << without.join(QLatin1Char('|')).toStdString();
    for (int id : {9252, 9254, 9255, 9256, 9257})
        EXPECT_EQ(findAction(plain, id), nullptr) << id;
    // value() gives an empty string past the end of the list, so a menu that is too short fails
    // the comparison instead of crashing.
    EXPECT_EQ(without.value(1),
              QStringLiteral("Selezione Font{Font 7=9212,Font 10=9214,Font 12=9215,Font 14=9216,Font 16=9217}"));
    EXPECT_EQ(without.value(2), QStringLiteral("Disattiva Drag And Drop=9269"));

    xfCurrentSessionConfig().QVDESCG = 1;
    root()->SetUserSetting(12);
    root()->SetUserSettingOn(false);
    xfPopupMenu design;
    viewport->BuildContextMenu(design);
    // Only the first eight entries are compared in order, which covers the design commands, their
    // separators and Help. The entries behind them are checked one by one below.
    EXPECT_EQ(entries(design).mid(0, 8),
              (QStringList{QStringLiteral("Imposta Posizione Formato=9252"), QStringLiteral("-"),
                           QStringLiteral("Annulla Titoli=9254"), QStringLiteral("Annulla Tasti Funzione=9255"),
                           QStringLiteral("Annulla Opzioni=9256"), QStringLiteral("Annulla Ignore=9257"),
                           QStringLiteral("-"), QStringLiteral("Help{Gestione Help=9207}")}));
    EXPECT_TRUE(entries(design).join(QLatin1Char('|')).contains(QStringLiteral("Font 8 (Default)=9213")));
    EXPECT_EQ(findAction(design, 9215), nullptr);
    // The switch is checked while drag and drop is off for the display file.
    EXPECT_TRUE(findAction(design, 9269)->isChecked());
}

TEST_F(FormatMenuSim, AWindowRecordWithoutHelpShowsViewWhenItsScreenHasHelp)
{
    openList();
    xfFormatModel* w = window("QVCUSTWIN", "QVCUSTCNF");
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->m_Type, 6);
    xfFormatViewport popup;
    popup.SetModel(w);
    xfPopupMenu before;
    popup.BuildContextMenu(before);
    EXPECT_EQ(findAction(before, 9211), nullptr);
    // The attribute goes on the top format and not on the window record, so the entry can only
    // come from looking beyond the record itself. A second menu is needed because the first was
    // filled before the attribute existed.
    w->GetTopFormat()->AddAttribute(std::make_unique<xfAttribute>(6000, QStringLiteral("R(rel/doc.htm)")));
    xfPopupMenu after;
    popup.BuildContextMenu(after);
    ASSERT_NE(findAction(after, 9211), nullptr);
    EXPECT_EQ(findAction(after, 9211)->text(), QStringLiteral("Visualizza"));
    // The record belongs to the open screen and not to this local viewport, so the two are parted
    // before the viewport is destroyed.
    popup.SetModel(nullptr);
}

TEST_F(FormatMenuSim, ARightClickOpensTenPixelsRightAndAResetSeeksTheFormatWhereItWasClicked)
{
    auto* seeking = new SeekingViewport;
    // The fixture's pointer takes ownership, and `seeking` stays valid only while this viewport is
    // in place. It has to be installed before the list is opened, since opening binds the screen
    // to it.
    viewport.reset(seeking);
    ASSERT_TRUE(openDemoCustomerList(job, host, *viewport));
    xfCurrentSessionConfig().QVDESCG = 1;
    const QPoint at = host->mapToGlobal(QPoint(100, 200));
    EXPECT_EQ(viewport->ShowContextMenu(at.x(), at.y()), 1);
    QMenu* menu = viewport->GetLastContextMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->pos(), at + QPoint(10, 0));
    const int before = count("EXECR");
    QAction* reset = findAction(*menu, 9254);
    ASSERT_NE(reset, nullptr);
    menu->close();
    reset->trigger();
    ASSERT_FALSE(seeking->sought.empty());
    // The search uses the clicked point in host coordinates, (100, 200), and not the menu's
    // corner, which lies at (110, 200).
    EXPECT_EQ(seeking->sought.back(), QPoint(100, 200));
    // The titles' rules of the written records went, then the host
    // rebuilt the definition and ran the format program.
    EXPECT_GT(count("EXECR"), before);
    EXPECT_EQ(count("UPDDSPD"), 1);
}

TEST_F(FormatMenuSim, FormatPositionResetClearsPlacementsAndTheSameRowOnlySendsEnter)
{
    openList();
    xfCurrentSessionConfig().QVDESCG = 1;
    const QPoint at = pointIn("QVCUSTCTL");
    // Makes sure the point really hits the control record; otherwise the dialog would open for
    // another format and the checks below would mean nothing.
    ASSERT_EQ(viewport->FindFormatModelAtScreenPoint(at.x(), at.y(), true), root()->FindFormatByName(QStringLiteral("QVCUSTCTL")));

    // The current row: nothing changes on the host, Enter still goes.
    QString shownKind;
    runDialogs([&](QDialog& d) {
        shownKind = edit(d, xfPivoraFormatPosDlg::IdKind)->text();
        // Entering the current row as the new one makes this a change to the same place, and
        // button 1 then accepts it.
        edit(d, xfPivoraFormatPosDlg::IdNew)->setText(edit(d, xfPivoraFormatPosDlg::IdCurrent)->text());
        button(d, 1)->click();
    });
    int proceeds = count("PROCEED");
    viewport->SetFormatPosition(at.x(), at.y());
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(shownKind, QStringLiteral("Subfile Control"));
    EXPECT_EQ(count("EXECR"), 0);
    EXPECT_EQ(count("UPDDSPD"), 0);
    EXPECT_EQ(settle("PROCEED", proceeds + 1), proceeds + 1);

    // Reset: the placements go back, the host rebuilds the format.
    runDialogs([&](QDialog& d) { button(d, xfPivoraFormatPosDlg::IdReset)->click(); });
    proceeds = count("PROCEED");
    // The point is worked out anew, because the Enter sent before may have brought a new layout of
    // the record.
    const QPoint again = pointIn("QVCUSTCTL");
    viewport->SetFormatPosition(again.x(), again.y());
    // The placements' SQL of each written record and the format program.
    EXPECT_GE(count("EXECR"), 2);
    EXPECT_EQ(count("UPDDSPD"), 1);
    EXPECT_EQ(settle("PROCEED", proceeds + 1), proceeds + 1);

    // Cancelled: nothing at all.
    runDialogs([&](QDialog& d) { button(d, 2)->click(); });
    proceeds = count("PROCEED");
    const int executed = count("EXECR");
    const QPoint third = pointIn("QVCUSTCTL");
    viewport->SetFormatPosition(third.x(), third.y());
    // Waits for one request more than allowed and expects the old count, so this step takes the
    // full two seconds when it passes.
    EXPECT_EQ(settle("PROCEED", proceeds + 1), proceeds);
    EXPECT_EQ(count("EXECR"), executed);
}

TEST_F(FormatMenuSim, TheListsDefaultsOpenInGestioneDefaultsAndTheChosenSetFillsItsFields)
{
    openList();
    // Four names, each padded with blanks to ten characters: "CUSTLIST" gets two and "CUSTCTL"
    // three, 40 characters in all. The record called QVCUSTCTL elsewhere appears here without its
    // first two letters.
    EXPECT_EQ(xfBuildDefaultsKey(root()), QStringLiteral("CUSTLIST  CUSTCTL   CUSTFTR   CUSTHDR   "));
    QString dump;
    runDialogs([&](QDialog& d) {
        // Taken before a row is selected, so the golden file holds the dialog as it opens.
        dump = dumpWidgetTree(&d);
        auto* grid = d.findChild<xfDefaultsManagmentGrid*>();
        grid->selectRow(1);
        button(d, xfDefaultsManagmentDialog::IdExecute)->click();
    });
    auto* controller = dynamic_cast<xfFormatController*>(viewport->GetController());
    ASSERT_NE(controller, nullptr);
    controller->OnCommand(9209, 0);
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(compareWithGolden(QStringLiteral("defaults_management_list"), dump));
    EXPECT_EQ(count("GETDFTLST"), 1);
    EXPECT_EQ(notes("GETDFT"), QStringList{QStringLiteral("set NO")});
    EXPECT_EQ(fieldText("QVCUSTCTLPOS"), QStringLiteral("MILANO"));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
}

TEST_F(FormatMenuSim, AltQWithOneSetAppliesItWithoutAsking)
{
    openList();
    // No dialog is expected. Should one open, this runner counts and rejects it, and the test
    // fails at the count instead of hanging in a modal loop.
    runDialogs([](QDialog& d) { d.reject(); });
    QWidget* focus = keyboardFocus(host.get());
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key_Q, Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(notes("GETDFT"), QStringList{QStringLiteral("set NO")});
    EXPECT_EQ(fieldText("QVCUSTCTLPOS"), QStringLiteral("MILANO"));
    EXPECT_NE(keyboardFocus(host.get()), nullptr);
}

// The menu's two sets: A1 and B2 (the host refuses to delete B2).
TEST_F(FormatMenuSim, AltQWithTwoSetsAsksAndTheTypedCodeChooses)
{
    ASSERT_TRUE(openDemoMenu(job));
    viewport = std::make_unique<xfFormatViewport>();
    showInHost(host, *viewport, job->GetRootFormat());
    runDialogs([](QDialog& d) {
        // No button is clicked here: the typed code and Return alone must choose the set and close
        // the dialog. B2 is the second set, so taking the first row by default would be noticed.
        QLineEdit* search = edit(d, xfDefaultsManagmentDialog::IdSearch);
        search->setFocus();
        QTest::keyClicks(search, QStringLiteral("B2"));
        QTest::keyClick(search, Qt::Key_Return);
    });
    QWidget* focus = keyboardFocus(host.get());
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key_Q, Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(notes("GETDFT"), QStringList{QStringLiteral("set B2")});
    // A numeric field shows its value right-aligned.
    EXPECT_EQ(fieldText("QVMENUFMTCHOICE").trimmed(), QStringLiteral("3"));
}

TEST_F(FormatMenuSim, ASetLeavesTheListOnlyWhenTheHostDeletedIt)
{
    ASSERT_TRUE(openDemoMenu(job));
    xfQvDftMap map;
    map.m_selectionKey = xfBuildDefaultsKey(job->GetRootFormat());
    ASSERT_EQ(map.Load(), 1);
    ASSERT_EQ(map.m_list.size(), 2u);
    xfDefaultsManagmentDialog dialog;
    // The dialog works on the map's own list, so a deletion shows in map.m_list. The map is
    // declared first and therefore outlives the dialog. List, session and root are filled in
    // before the dialog is shown.
    dialog.m_list = &map.m_list;
    dialog.m_session = job->GetSession();
    dialog.m_root = job->GetRootFormat();
    dialog.show();
    QApplication::processEvents();
    // B2 is refused: it stays and a message says so.
    dialog.grid()->selectRow(2);
    button(dialog, xfDefaultsManagmentDialog::IdDelete)->click();
    EXPECT_EQ(notes("QVDFTDEL"), QStringList{QStringLiteral("set B2")});
    ASSERT_EQ(map.m_list.size(), 2u);
    EXPECT_EQ(boxes.size(), 1);
    // A1 goes.
    dialog.grid()->selectRow(1);
    button(dialog, xfDefaultsManagmentDialog::IdDelete)->click();
    ASSERT_EQ(map.m_list.size(), 1u);
    EXPECT_EQ(map.m_list.front()->m_id, QStringLiteral("B2"));
    // One set is left but the grid counts two rows, because the sets start at row 1.
    EXPECT_EQ(dialog.grid()->GetRowCount(), 2);
    // Still the one message from the refusal; a deletion that works shows none.
    EXPECT_EQ(boxes.size(), 1);
}

} // namespace
