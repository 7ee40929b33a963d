// "Attributi Subfile" (9239) over the demo customer list: the Pivora layout
// rules the dialog writes and deletes on the simulator, in the order the
// simulator logs them.
#include "SubfileGridDemoSupport.h"

#include "common/KeyboardSupport.h"
#include "common/SimHarness.h"
#include "foundation/xfMessageBoxHook.h"
#include "host/ui/xfMessageBox.h"
#include "subfile/xfPivoraSflAttributesDlg.h"

#include <QCheckBox>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace qv::test;

namespace {

// Drives the 9239 dialog over the customer list with real key presses and clicks, then compares
// the simulator's request log with the expected sequence. open() needs the model's values set
// beforehand, because the dialog takes what it shows from the model; it also fills `dialog`, which
// typeInto() and pressOk() rely on. `mark` is the log position from which requests() reads, and
// `boxes` collects the message texts that would otherwise wait for a user. OK leaves the dialog
// open, so a test can go on to look at its edits or call open() again for another round.
class PivoraAttributesSim : public CustomerListGridTest
{
protected:
    void SetUp() override
    {
        CustomerListGridTest::SetUp();
        // A skip or a fatal assertion only returns from the base SetUp, so control still arrives
        // here and has to stop before anything relies on the grid.
        if (IsSkipped() || HasFatalFailure())
            return;
        xfSetMessageBoxAnswerer([this](const QString& text, int kind) {
            boxes << text;
            return xfHeadlessMessageBoxAnswer(kind);
        });
    }
    void TearDown() override
    {
        // A test ends with its dialog still on screen, so it is closed here while the grid under
        // it exists.
        if (dialog)
            dialog->reject();
        // The answerer from SetUp holds `this`; it is replaced by one that captures nothing, or a
        // later box would append to the `boxes` of a destroyed fixture.
        xfSetMessageBoxAnswerer([](const QString&, int kind) { return xfHeadlessMessageBoxAnswer(kind); });
        CustomerListGridTest::TearDown();
    }

    // 9239 from the grid: the dialog over the list's subfile.
    void open()
    {
        // OK does not close the dialog, so on a second open() the earlier one would still be
        // visible and could be picked by the search below.
        if (dialog)
            dialog->reject();
        QApplication::processEvents();
        grid->OnGridMenuCommand(9239);
        dialog = nullptr;
        // Closed dialogs can still be children of the grid; visibility tells the new one from
        // them.
        for (auto* d : grid->findChildren<xfPivoraSflAttributesDlg*>())
            if (d->isVisible())
                dialog = d;
        ASSERT_TRUE(dialog);
        // As a window manager does with a new dialog.
        dialog->activateWindow();
        // Focus and key presses depend on the active window, so typing has to wait for it, two
        // seconds at the longest.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.data(), 2000));
        // Taken once the dialog is up, so requests sent while it opened are left out of the first
        // requests().
        mark = int(simtest::readRequestLog(m_log).size());
        boxes.clear();
    }
    // Controls are found by object name, "ctl" plus the id: 59366 is "ctl59366". The result is
    // null when there is no such edit.
    QLineEdit* edit(int id) const { return dialog->findChild<QLineEdit*>(QStringLiteral("ctl%1").arg(id)); }
    // A click in the edit, its text selected and `text` typed where the
    // keyboard is.
    void typeInto(int id, const QString& text)
    {
        QLineEdit* line = edit(id);
        ASSERT_NE(line, nullptr);
        // Where the user clicks.
        line->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        ASSERT_TRUE(pressKey(dialog, Qt::Key_A, Qt::ControlModifier));
        // Typing over the selection replaces the old text, but an empty text has no key to do
        // that, so Delete removes the selection instead.
        if (text.isEmpty())
            ASSERT_TRUE(pressKey(dialog, Qt::Key_Delete));
        else
            ASSERT_TRUE(typeKeys(dialog, text));
    }
    void pressOk() { dialog->findChild<QPushButton*>(QStringLiteral("ctl1"))->click(); }
    // The rule requests since the dialog opened: "ACTION type [rule]" for
    // rules of the record format, the bare action for the rest.
    QStringList requests()
    {
        const QList<QJsonObject> log = simtest::readRequestLog(m_log);
        QStringList out;
        for (qsizetype i = mark; i < log.size(); ++i) {
            const QString action = log.at(i).value(QStringLiteral("action")).toString();
            if (action == QLatin1String("GETMSG") || action.isEmpty())
                continue;
            const QString note = log.at(i).value(QStringLiteral("note")).toString();
            if (action == QLatin1String("QVWRTATR") || action == QLatin1String("QVDELATR")) {
                // Words are counted from 0: word 0 of the note is dropped, words 1 and 2 are the
                // format and the rule type, word 3 is passed over, and everything from word 4 on
                // is the bracketed value, spaces included.
                const QStringList parts = note.section(QLatin1Char(' '), 1).split(QLatin1Char(' '));
                out << QStringLiteral("%1 %2 %3 %4").arg(action, parts.value(0), parts.value(1),
                                                         note.section(QLatin1Char(' '), 4));
            } else {
                out << action;
            }
        }
        // Moving the mark makes the next call return only what was logged after this one.
        mark = int(log.size());
        return out;
    }

    // Turns null by itself when the dialog is destroyed, which keeps the `if (dialog)` checks
    // valid.
    QPointer<xfPivoraSflAttributesDlg> dialog;
    QStringList boxes;
    int mark = 0;
};

TEST_F(PivoraAttributesSim, EachChangeWritesItsRuleInTheOrderTheHostExpects)
{
    struct Case {
        const char* name;
        int headerRows; // the model's before the dialog opens
        int size;       // the model's resize rows
        std::vector<std::pair<int, QString>> typed;
        QStringList sent;
    };
    const QString refresh = QStringLiteral("UPDDSPD");
    const Case cases[] = {
        {"header rows 2 to 3, no line edited", 2, 0, {{59366, QStringLiteral("3")}},
         {QStringLiteral("QVWRTATR CUSTSFL 2317 [1]"), QStringLiteral("QVWRTATR CUSTSFL 2316 [3]"), refresh}},
        {"lines 5, 6, 0, 8 stop at the 0", 0, 0,
         {{59357, QStringLiteral("5")}, {59358, QStringLiteral("6")}, {59359, QStringLiteral("0")},
          {59360, QStringLiteral("8")}},
         {QStringLiteral("QVWRTATR CUSTSFL 2317 [1;5;6;]"), refresh}},
        {"header rows and lines", 0, 0, {{59366, QStringLiteral("2")}, {59357, QStringLiteral("4")}},
         {QStringLiteral("QVWRTATR CUSTSFL 2316 [2]"), QStringLiteral("QVWRTATR CUSTSFL 2317 [1;4;]"), refresh}},
        {"option rows 1 and 2", 0, 0, {{59361, QStringLiteral("1")}, {59362, QStringLiteral("3")}},
         {QStringLiteral("QVWRTATR CUSTSFL 2318 [1;3;]"), refresh}},
        {"repositioning 3x reads 3, an emptied resize 0", 0, 2,
         {{59365, QStringLiteral("3x")}, {59372, QString()}},
         {QStringLiteral("QVWRTATR CUSTSFL 2319 [3]"), QStringLiteral("QVWRTATR CUSTSFL 2326 [0]"), refresh}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // OK changes the model, so these values are set again for each case, and before open()
        // because the dialog reads them then.
        model->m_headerRowCount = c.headerRows;
        model->m_headerRows.fill(0);
        model->m_optionRows.fill(-1);
        model->m_size = c.size;
        open();
        for (const auto& [id, text] : c.typed)
            typeInto(id, text);
        pressOk();
        EXPECT_EQ(requests(), c.sent);
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
        // Sending the rules does not close the dialog.
        EXPECT_TRUE(dialog->isVisible());
    }
    // The model took the last rules at once.
    EXPECT_EQ(model->m_repositioningRows, 3);
    EXPECT_EQ(model->m_size, 0);
}

TEST_F(PivoraAttributesSim, NothingToWriteOrEveryAnswerAnErrorAsksForAnOption)
{
    const QString selectOption = QStringLiteral("Selezionare un'opzione.");
    // First round: OK with no edit touched sends nothing and shows the box.
    open();
    pressOk();
    EXPECT_EQ(boxes, QStringList{selectOption});
    EXPECT_TRUE(requests().isEmpty());

    // Option rows 0 and 4: nothing is written for 2318.
    open();
    typeInto(59361, QStringLiteral("0"));
    typeInto(59362, QStringLiteral("4"));
    // The first row was 0 already: only the second counts as changed.
    pressOk();
    EXPECT_EQ(boxes, QStringList{selectOption});
    EXPECT_TRUE(requests().isEmpty());

    open();
    // The one rule of this round is answered with an error. It appears in the log, but no UPDDSPD
    // follows it and the box is the same as when nothing was sent.
    ASSERT_TRUE(m_sim.setFault("action=QVWRTATR&answer=PROGRAMERROR&count=4"));
    typeInto(59365, QStringLiteral("2"));
    pressOk();
    EXPECT_EQ(boxes, QStringList{selectOption});
    EXPECT_EQ(requests(), QStringList{QStringLiteral("QVWRTATR CUSTSFL 2319 [2]")});
    // A rule the host refused is not taken by the model.
    EXPECT_EQ(model->m_repositioningRows, 0);
    m_sim.clearFault();
}

TEST_F(PivoraAttributesSim, TheDialogShowsTheModelsLinesAndNamesTheFormatWithoutItsPrefix)
{
    // Two header rows with no line numbers of their own: the dialog fills in 1 and 2 and leaves
    // the other two edits at 0.
    model->m_headerRowCount = 2;
    model->m_headerRows.fill(0);
    open();
    EXPECT_EQ(edit(59366)->text(), QStringLiteral("2"));
    EXPECT_EQ(edit(59357)->text(), QStringLiteral("1"));
    EXPECT_EQ(edit(59358)->text(), QStringLiteral("2"));
    EXPECT_EQ(edit(59359)->text(), QStringLiteral("0"));
    EXPECT_EQ(edit(59360)->text(), QStringLiteral("0"));

    const QString name = model->m_Name;
    // Renamed after the dialog opened, so the name is read when OK is pressed. The leading "qv" is
    // cut and the rest put in upper case: "qvordsfl" is sent as ORDSFL.
    model->m_Name = QStringLiteral("qvordsfl");
    typeInto(59365, QStringLiteral("1"));
    pressOk();
    model->m_Name = name;
    const QStringList sent = requests();
    // first() needs a non-empty list, so this has to stop the test.
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.first(), QStringLiteral("QVWRTATR ORDSFL 2319 [1]"));
}

TEST_F(PivoraAttributesSim, ResetDeletesTheFiveRulesInOrderAndAsksForARestart)
{
    // Values other than 0, so that the zeros expected below can only come from the reset.
    model->m_headerRowCount = 3;
    model->m_repositioningRows = 2;
    open();
    dialog->findChild<QPushButton*>(QStringLiteral("ctl59369"))->click();
    // The values are empty brackets, and a single UPDDSPD follows the five deletions.
    EXPECT_EQ(requests(), (QStringList{QStringLiteral("QVDELATR CUSTSFL 2319 []"),
                                       QStringLiteral("QVDELATR CUSTSFL 2317 []"),
                                       QStringLiteral("QVDELATR CUSTSFL 2316 []"),
                                       QStringLiteral("QVDELATR CUSTSFL 2318 []"),
                                       QStringLiteral("QVDELATR CUSTSFL 2326 []"), QStringLiteral("UPDDSPD")}));
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Ricaricare l'applicazione per apportare i cambiamenti.")});
    EXPECT_EQ(model->m_headerRowCount, 0);
    EXPECT_EQ(model->m_repositioningRows, 0);
    EXPECT_EQ(model->m_optionRows[0], -1);
    EXPECT_EQ(edit(59366)->text(), QStringLiteral("0"));
    EXPECT_FALSE(dialog->findChild<QCheckBox*>(QStringLiteral("ctl59367"))->isChecked());
}

} // namespace
