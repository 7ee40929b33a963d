// The session window end to end against the gateway simulator: the demo
// program opened through the session template as a workbook tab of the
// main frame, driven by keys to its list and back, closed by F3 or by the
// user, and the focus moving between its input fields.
#include "ShellSimSupport.h"

#include "bars/xfStatusBar.h"
#include "common/KeyboardSupport.h"
#include "controls/xfEditControl.h"
#include "environment/xfSessionConfig.h"
#include "foundation/xfResourceStrings.h"
#include "shell/xfChildFrame.h"
#include "queries/core/xfJobModel.h"
#include "shell/xfDoc.h"
#include "shell/xfFormView.h"
#include "model/xfSubfileModelEx.h"
#include "subfile/xfSubfileControlEx.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

using namespace qv::test;

namespace {

class SessionWindowSim : public ShellSimTest
{
protected:
    // The menu's choice is typed where the keyboard is: the screen must have
    // put the focus in the choice field.
    void typeChoice(const QString& text)
    {
        QWidget* focus = keyboardFocus(tab());
        ASSERT_NE(focus, nullptr);
        ASSERT_EQ(focus->objectName(), QStringLiteral("QVMENUFMTCHOICE"));
        typeKeys(tab(), text);
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { pressKey(tab(), key, modifiers); }
    // The frame, then the form's surface (inside the scroll area's own
    // viewport, which the frame's dump leaves out).
    QString dumpTab() const { return dump(tab()) + dump(view()->GetSurface()); }
    static QString dump(QWidget* w)
    {
        return dumpWidgetTree(w, [](const QWidget* widget) {
            const auto* edit = qobject_cast<const QLineEdit*>(widget);
            return edit ? QStringLiteral("input length %1").arg(edit->maxLength()) : QString();
        });
    }
    QString statusMessage() const { return frame->GetStatusBar()->GetPane(xfMainFrame::PaneMessage).m_enabledText; }
};

TEST_F(SessionWindowSim, TheMenuOpensAsATitledTabAndItsKeysRunTheProgramToItsEnd)
{
    xfDoc* document = open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)"));
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(tabs().size(), 1);
    EXPECT_EQ(tab()->windowTitle(), QStringLiteral("Menu principale   -   127.0.0.1"));
    EXPECT_EQ(document->GetTitle(), tab()->windowTitle());
    EXPECT_EQ(xfGetSessionViewServices().GetOpenSessionViewCount(), 1);
    EXPECT_TRUE(compareWithGolden(QStringLiteral("shell_demo_menu"), dumpTab()));

    typeChoice(QStringLiteral("1"));
    press(Qt::Key_Return);
    ASSERT_NE(field("QVCUSTFTRKEYS"), nullptr);
    EXPECT_EQ(field("QVMENUFMTCHOICE"), nullptr);
    EXPECT_TRUE(compareWithGolden(QStringLiteral("shell_customer_list"), dumpTab()));
    if (qEnvironmentVariableIsSet("QV_SHOT"))
        frame->grab().save(qEnvironmentVariable("QV_SHOT"));

    press(Qt::Key_F12);
    ASSERT_NE(field("QVMENUFMTCHOICE"), nullptr);

    // 95 is outside the choice's range (1 to 90): the range message in the
    // status bar, nothing sent, no box, the cursor still in the field.
    const int proceeds = count("PROCEED");
    typeChoice(QStringLiteral("95"));
    press(Qt::Key_Return);
    EXPECT_EQ(count("PROCEED"), proceeds);
    EXPECT_TRUE(statusMessage().startsWith(QLatin1String("Il valore del campo Scelta deve essere compreso tra 1 e 90")))
        << statusMessage().toStdString();
    EXPECT_TRUE(boxes.empty());

    // The refused 95 stays for the user to correct. A wrong choice keeps
    // the menu and shows the host's message twice.
    press(Qt::Key_Backspace);
    press(Qt::Key_Backspace);
    typeChoice(QStringLiteral("9"));
    press(Qt::Key_Return);
    ASSERT_NE(field("QVMENUFMTCHOICE"), nullptr);
    const QString message = QStringLiteral("La scelta 9 non è valida.");
    auto* error = field("QVMENUFMTERRMSG");
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(dump(error).contains(message)) << dump(error).toStdString();
    EXPECT_EQ(statusMessage(), message);
    EXPECT_TRUE(boxes.empty());

    // F3 ends the program: the tab closes and the job's QUIT follows.
    press(Qt::Key_F3);
    settle();
    EXPECT_TRUE(tabs().isEmpty());
    EXPECT_EQ(sessions()->GetDocumentCount(), 0);
    EXPECT_EQ(xfGetSessionViewServices().GetOpenSessionViewCount(), 0);
    // What the main frame asked for itself comes before the program.
    QStringList order = actions();
    order = order.mid(order.indexOf(QStringLiteral("START")));
    ASSERT_FALSE(order.isEmpty()) << actions().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(order.first(), QStringLiteral("START"));
    EXPECT_EQ(order.last(), QStringLiteral("QUIT")) << order.join(QLatin1Char(' ')).toStdString();
    const qsizetype firstProceed = order.indexOf(QStringLiteral("PROCEED"));
    ASSERT_GT(firstProceed, 1);
    // Before the first submission only the display file and, for the
    // function-key bar, the library's key icons (SQL answers fetched as IFS
    // files) are asked for.
    for (qsizetype i = 1; i < firstProceed; ++i)
        EXPECT_TRUE(order[i].startsWith(QLatin1String("GETDSP")) || order[i] == QLatin1String("QVSQLQRY")
                    || order[i] == QLatin1String("GETIFSOBJ") || order[i].isEmpty())
            << order.join(QLatin1Char(' ')).toStdString();
    for (qsizetype i = firstProceed; i < order.size() - 1; ++i)
        EXPECT_NE(order[i], QStringLiteral("START"));
    EXPECT_EQ(count("QUIT"), 1);
}

TEST_F(SessionWindowSim, TabAndTheAutomaticAdvanceMoveInScreenOrder)
{
    ASSERT_NE(open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)")), nullptr);
    typeChoice(QStringLiteral("1"));
    press(Qt::Key_Return);
    auto* position = field<xfEditControl>("QVCUSTCTLPOS");
    ASSERT_NE(position, nullptr);
    // The wait box of the answer left no active window offscreen.
    frame->activateWindow();
    QApplication::processEvents();
    position->SetControlFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), position);

    // The city field comes first in the display file but to the right of
    // the position field on the screen: Tab goes there, then on to the
    // list's grid below them; Shift+Tab comes back, and from the first field
    // round to the grid, the last stop of the screen.
    auto* city = field<xfEditControl>("QVCUSTCTLCITY");
    ASSERT_NE(city, nullptr);
    auto* grid = tab()->findChild<xfSubfileControlEx*>();
    ASSERT_NE(grid, nullptr);
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), city);
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), grid);
    city->SetControlFocus();
    QApplication::processEvents();
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), position);
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), grid);
    position->SetControlFocus();
    QApplication::processEvents();

    // A full field moves on by itself, in the same order.
    QTest::keyClicks(position, QString(position->maxLength(), QLatin1Char('A')));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), city);
}

TEST_F(SessionWindowSim, TheKeypadPlusIsTheFieldExitOfTheListsGrid)
{
    ASSERT_NE(open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)")), nullptr);
    typeChoice(QStringLiteral("1"));
    press(Qt::Key_Return);
    auto* grid = tab()->findChild<xfSubfileControlEx*>();
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(view()->GetDocument(), nullptr);
    // The list's subfile is the job's active format.
    xfJobModel& job = view()->GetDocument()->GetJobModel();
    xfFormatModel* master = job.GetMasterFormat();
    job.SetMasterFormat(grid->GetSubfileModelEx());
    const xfSessionConfig kept = xfCurrentSessionConfig();
    xfCurrentSessionConfig().QVENPFE = 1;

    frame->activateWindow();
    grid->setFocus(Qt::OtherFocusReason);
    grid->SetCurrentCell(2, 1, 8);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), grid);
    press(Qt::Key_Plus, Qt::KeypadModifier);
    // The option column is the records' only input cell: the next record's.
    int row = -1;
    int col = -1;
    EXPECT_TRUE(grid->GetCurrentCell(row, col));
    EXPECT_EQ(row, 3);
    EXPECT_EQ(col, 1);

    xfCurrentSessionConfig() = kept;
    job.SetMasterFormat(master);
}

TEST_F(SessionWindowSim, ClosingTheMainWindowAsksOnceAndEndsEverySession)
{
    ASSERT_NE(open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)")), nullptr);
    ASSERT_NE(open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)")), nullptr);
    boxAnswer = [](const QString&, int) { return int(xfIdOk); };
    EXPECT_TRUE(frame->close());
    settle();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(tabs().isEmpty());
    EXPECT_EQ(sessions()->GetDocumentCount(), 0);
    EXPECT_EQ(count("QUIT"), 2);
}

} // namespace

namespace {

// A hidden start: the first session hides the main window and takes its
// maximise button away; the form then sizes the window and shows it again.
TEST_F(SessionWindowSim, AHiddenStartShowsTheWindowOnlyWhenTheFirstFormSizedIt)
{
    // The main frame keeps a hidden start only with a program to start.
    xfCurrentSessionConfig().QVWRID = 1;
    m_env->m_startCommand = QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)");
    frame = std::make_unique<xfMainFrame>();
    ASSERT_EQ(frame->Create(), 0);
    sessionTemplate = xfCreateDocumentTemplate(xfTemplateKind::Session, frame.get());
    xfGetUIEnvironment()->m_workbookTemplate = sessionTemplate.get();
    frame->show();
    ASSERT_NE(open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)")), nullptr);
    settle();
    EXPECT_FALSE(frame->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(frame->isVisible());
    EXPECT_FALSE(frame->TakeFirstShow());
    // Only the first session hides it.
    ASSERT_NE(open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)")), nullptr);
    settle();
    EXPECT_TRUE(frame->isVisible());
}

} // namespace

namespace {

// A free session window (not a workbook tab) in a main window that opens
// small and then grows, as it does while the window manager places it.
TEST_F(SessionWindowSim, AFreeSessionWindowShowsTheWholeScreenWhenThereIsRoomAndKeepsASizeTheUserChose)
{
    frame->GetWorkbook()->SetWorkbookMode(false);
    frame->resize(640, 420);
    QApplication::processEvents();
    ASSERT_NE(open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)")), nullptr);
    settle();
    QWidget* surface = view()->GetSurface();
    QWidget* area = frame->GetWorkbook()->viewport();
    // No room for the whole menu: the window stays inside the document
    // area and opens at its top left, the menu's title in sight, while the
    // focus is in the choice below.
    EXPECT_LT(tab()->height(), surface->height());
    QWidget* choice = field("QVMENUFMTCHOICE");
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), choice);
    EXPECT_EQ(view()->verticalScrollBar()->value(), 0);
    EXPECT_EQ(view()->horizontalScrollBar()->value(), 0);

    // The vertical scroll bar moves the content up as it goes down.
    view()->verticalScrollBar()->setValue(0);
    EXPECT_EQ(surface->y(), 0);
    view()->verticalScrollBar()->setValue(40);
    EXPECT_EQ(surface->y(), -40);

    // The document area grows: the window takes the whole screen, scrolled
    // to the top left, the focus where it was.
    frame->resize(1200, 1000);
    settle();
    ASSERT_GE(area->height(), surface->height() + 60);
    EXPECT_GE(view()->viewport()->width(), surface->width());
    EXPECT_GE(view()->viewport()->height(), surface->height());
    EXPECT_EQ(view()->verticalScrollBar()->value(), 0);
    EXPECT_EQ(view()->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(QApplication::focusWidget(), choice);

    // A size the user chose stays when the same screen answers again, and
    // when the area changes.
    tab()->resize(tab()->width() + 50, tab()->height() - 60);
    const QSize chosen = tab()->size();
    typeChoice(QStringLiteral("9"));
    press(Qt::Key_Return);
    ASSERT_NE(field("QVMENUFMTCHOICE"), nullptr);
    EXPECT_EQ(tab()->size(), chosen);
    frame->resize(1180, 990);
    settle();
    EXPECT_EQ(tab()->size(), chosen);
}

} // namespace
