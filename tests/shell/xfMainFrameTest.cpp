// The main window: its widget tree with one session tab, the bar records
// it reads and writes, the close warning, the status-bar panes and message
// browsing, and the session area.
#include "common/UiTestSupport.h"
#include "bars/core/xfMenuModel.h"
#include "bars/xfBarButton.h"
#include "bars/xfStatusBar.h"
#include "common/TestSupport.h"
#include "environment/xfCustomKeys.h"
#include "environment/ui/xf400UIEnvironmentControl.h"
#include "environment/xfDrawingStyle.h"
#include "environment/xfProfileSettings.h"
#include "environment/xfSessionConfig.h"
#include "host/xfQuovane400Message.h"
#include "model/xfModelMessage.h"
#include "shell/xfDrawingAndFormatting.h"
#include "foundation/xfResourceStrings.h"
#include "host/ui/xfMessageBox.h"
#include "host/xfSignOnServices.h"
#include "shell/xfMainFrame.h"
#include "shell/xfMainFrameServices.h"
#include "shell/xfWorkbook.h"

#include <vector>

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {


// Gives the bars a plain label with the bar's number as content. The minimum size gives a docked
// bar some extent to take from the session area, and the parent passed in owns the label.
class LabelParts : public xfMainFrameParts
{
public:
    QWidget* CreateBarContent(int id, QWidget* parent) override
    {
        auto* label = new QLabel(QString::number(id), parent);
        label->setObjectName(QStringLiteral("content"));
        label->setMinimumSize(20, 20);
        return label;
    }
};

// A job with fixed names and one field value, which the tests look for in the job, format and
// field panes. The message list is the part a test fills to drive browsing.
class TestJob : public xfFrameJob
{
public:
    QString GetJobName() const override { return QStringLiteral("123456/TESTER/QPADEV0001"); }
    QString GetProgramName() const override { return QStringLiteral("DEMOPGM"); }
    bool HasCurrentFormat() const override { return true; }
    QString GetFormatModelName() const override { return QStringLiteral("DEMOFMT"); }
    QString GetFormatName() const override { return QStringLiteral("QVFMT01"); }
    bool FindFieldValue(QString& value) const override
    {
        value = QStringLiteral("42");
        return true;
    }
    QStringList GetObjectCaptions() const override { return {}; }
    QStringList GetObjectAlerts() const override { return {}; }
    QStringList GetMessages() const override { return messages; }
    QStringList messages;
};

// Public members let a test change the number of open views and the active job while the frame is
// running. The job is borrowed, so a test that points it at a local must set it back to null
// before that local dies.
class TestViews : public xfSessionViewServices
{
public:
    int GetOpenSessionViewCount() const override { return count; }
    xfFrameJob* GetActiveJob() const override { return job; }
    int count = 0;
    xfFrameJob* job = nullptr;
};

// Shared fixture: it registers the parts and views, then leaves creation to the test, so that
// settings and flags can be prepared first. The environment comes from xfGetUIEnvironment(), and
// SetUp resets just the workbook mode and the job name, which is why tests put back the other
// flags they change.
class MainFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        env = xfGetUIEnvironment();
        xfSetEnvironment(env);
        // Without an installation the application takes the program's
        // name; settle it before the settings are written.
        env->GetInstallDirectory();
        kApp = env->GetSettingsSection();
        env->m_WorkBookMode = 0;
        // The job pane falls back to this name when neither a job, an own job name nor a
        // configured session supplies one.
        env->SetJobName(QStringLiteral("QVJOB"));
        // Has to precede Create(), which asks the registered parts for the content of the bars.
        xfSetMainFrameParts(&parts);
        xfSetSessionViewServices(&views);
    }
    void TearDown() override
    {
        // The answerer goes first because its lambda may hold references to locals of the finished
        // test. The frame is then destroyed while the parts and views are still registered, and
        // those pointers are cleared last.
        xfSetMessageBoxAnswerer({});
        frame.reset();
        env->RemoveAllObservers();
        xfSetMainFrameParts(nullptr);
        xfSetSessionViewServices(nullptr);
    }
    // Creates and shows the frame, then lets Qt deliver the pending events, so that docks and
    // geometry are settled before a test measures them. The hidden-start tests call Create()
    // themselves, since show() here would hide the result they check.
    void create()
    {
        frame = std::make_unique<xfMainFrame>();
        ASSERT_EQ(frame->Create(), 0);
        frame->show();
        QApplication::processEvents();
    }
    // The question mark is the default for a missing key, so a result of "?" means that nothing
    // was written to this section under that name.
    QString setting(const char* key) { return xfGetProfileString(kApp, QString::fromLatin1(key), QStringLiteral("?")); }
    xfStatusBar* bar() const { return frame->GetStatusBar(); }

    xf400UIEnvironmentControl* env = nullptr;
    QString kApp;
    LabelParts parts;
    TestViews views;
    std::unique_ptr<xfMainFrame> frame;
};

// Extra text for the widget dump: one line for each status-bar pane, and an empty string for a
// widget that is not an xfStatusBar. The golden comparison thereby covers pane texts, bitmaps and
// colours, which the bar holds as data and not as child widgets.
QString paneLines(const QWidget* w)
{
    const auto* bar = qobject_cast<const xfStatusBar*>(w);
    if (!bar)
        return QString();
    QString out;
    // The const is cast away to call the pane accessors; the loop itself just reads.
    auto* b = const_cast<xfStatusBar*>(bar);
    for (int i = 0; i < b->GetPaneCount(); ++i) {
        const xfPaneInfo& p = b->GetPane(i);
        const QRect r = b->GetItemRect(i);
        // Flags print as eight hex digits and colours as six, padded with zeros, so that 0x80FFFF
        // appears as 80ffff and the columns keep their width.
        out += QStringLiteral("pane %1 %2,%3 %4x%5 flags=%6 text=\"%7\" bitmap=%8 fg=%9 bg=%10\n")
                   .arg(i).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())
                   .arg(p.m_flags, 8, 16, QLatin1Char('0')).arg(p.m_enabledText).arg(p.m_enabledBitmap)
                   .arg(p.m_enabledTextColor, 6, 16, QLatin1Char('0')).arg(p.m_enabledBackColor, 6, 16, QLatin1Char('0'));
    }
    return out;
}

TEST_F(MainFrameTest, TheMainWindowWithOneSessionTabMatchesItsGoldenTree)
{
    env->m_WorkBookMode = 1;
    create();
    auto* session = new QWidget;
    session->setObjectName(QStringLiteral("session"));
    QMdiSubWindow* tab = frame->GetWorkbook()->addSubWindow(session);
    tab->setWindowTitle(QStringLiteral("DEMO"));
    tab->show();
    QApplication::processEvents();
    EXPECT_TRUE(qv::test::compareWithGolden(QStringLiteral("MainFrameOneTab"),
                                            qv::test::dumpWidgetTree(frame.get(), paneLines)));

    // Each pane is painted in its own colours.
    const QImage image = bar()->grab().toImage();
    // Samples two pixels in from the pane's lower right corner. The lambda reads the picture
    // grabbed before the message is shown, so the later checks read from a second grab instead.
    auto inside = [&](int pane) {
        const QRect r = bar()->GetItemRect(pane);
        return image.pixel(r.right() - 2, r.bottom() - 2);
    };
    EXPECT_EQ(inside(xfMainFrame::PaneJob), qRgb(255, 221, 255));
    const quint32 back = xfMainFrame::PaneBackColour();
    // Pane colours keep red in the lowest byte, then green, then blue. The message colour 0x80FFFF
    // therefore splits into red 0xFF, green 0xFF and blue 0x80, the 255, 255, 128 expected once a
    // message is shown.
    EXPECT_EQ(inside(xfMainFrame::PaneMessage), qRgb(back & 0xFF, (back >> 8) & 0xFF, (back >> 16) & 0xFF));
    frame->ShowMessage(QStringLiteral("Record non trovato"));
    const QImage shown = bar()->grab().toImage();
    const QRect r0 = bar()->GetItemRect(0);
    EXPECT_EQ(shown.pixel(r0.right() - 2, r0.bottom() - 2), qRgb(255, 255, 128));
    // The rectangle is shrunk by one pixel and the sample goes one further in, so the logo colour
    // is read two pixels from the pane's corner.
    const QRect r8 = bar()->GetItemRect(xfMainFrame::PaneLogo).adjusted(1, 1, -1, -1);
    EXPECT_EQ(shown.pixel(r8.topLeft() + QPoint(1, 1)), qRgb(0, 51, 153));
}

TEST_F(MainFrameTest, BarRecordsPlaceTheBarsAndTheCloseWritesThemBack)
{
    // A first field of 0 brings the bar up hidden. The 59422 in the third field is deliberately
    // not the left side, to show that a hidden bar does not take its place from the record.
    xfWriteProfileString(kApp, QStringLiteral("FKeysBarPosition"), QStringLiteral("0;0;59422;0.000000;0"));
    xfWriteProfileString(kApp, QStringLiteral("OptionsBarPosition"), QStringLiteral("0;0;59420;0.000000;0"));
    xfWriteProfileString(kApp, QStringLiteral("ToolBar"), QStringLiteral("1;0;59419;1.000000;40"));
    xfWriteProfileString(kApp, QStringLiteral("ServicesCommandsBarPosition"), QStringLiteral("garbage"));
    create();
    // Saved hidden: at the default place (left), hidden.
    for (int id : {int(xfMainFrame::IdFKeysBar), int(xfMainFrame::IdOptionsBar)}) {
        QDockWidget* dock = frame->GetBar(id);
        ASSERT_NE(dock, nullptr);
        EXPECT_TRUE(dock->isHidden()) << id;
        EXPECT_EQ(frame->dockWidgetArea(dock), Qt::LeftDockWidgetArea) << id;
    }
    // A value without separators keeps the defaults: top, beside the tool bar.
    EXPECT_EQ(frame->dockWidgetArea(frame->GetBar(xfMainFrame::IdCmdSrvBar)), Qt::TopDockWidgetArea);
    EXPECT_EQ(frame->dockWidgetArea(frame->GetBar(xfMainFrame::IdWorkspaceBar)), Qt::RightDockWidgetArea);
    EXPECT_EQ(frame->dockWidgetArea(frame->GetBar(xfMainFrame::IdOutputBar)), Qt::BottomDockWidgetArea);

    ASSERT_TRUE(frame->close());
    // The record went in with 59422 and comes out with 59420: the close writes the side the bar
    // really has, not the value it read.
    EXPECT_EQ(setting("FKeysBarPosition"), QStringLiteral("0;0;59420;0.000000;0"));
    EXPECT_EQ(setting("OptionsBarPosition"), QStringLiteral("0;0;59420;0.000000;0"));
    // The top row is written one further down (and read back as row 2).
    const QString tool = setting("ToolBar");
    EXPECT_TRUE(tool.startsWith(QStringLiteral("1;0;59419;"))) << tool.toStdString();
    // Goes through the same parser the frame's records are meant for, so writing and reading are
    // checked against each other.
    xfBarPosition read;
    read.Parse(tool);
    EXPECT_EQ(read.row, 2);
    EXPECT_EQ(setting("MainWindowSizeX").toInt(), frame->frameGeometry().width());
}

TEST_F(MainFrameTest, AFloatingOrHiddenBarNeverShrinksTheSessionArea)
{
    create();
    QDockWidget* fkeys = frame->GetBar(xfMainFrame::IdFKeysBar);
    QDockWidget* options = frame->GetBar(xfMainFrame::IdOptionsBar);
    ASSERT_TRUE(fkeys && options);
    // Taken while both left-hand bars are docked. It must be above 0, or the later checks for 0
    // would prove nothing.
    const int docked = frame->GetSessionArea().left();
    EXPECT_GT(docked, 0);
    options->hide();
    fkeys->setFloating(true);
    QApplication::processEvents();
    // One bar is hidden and the other floats, so nothing is docked on the left and the area starts
    // at the edge again.
    EXPECT_EQ(frame->GetSessionArea().left(), 0);
    // Docked again before it is hidden, so that this round tests a docked but hidden bar and not a
    // floating one.
    fkeys->setFloating(false);
    fkeys->hide();
    QApplication::processEvents();
    EXPECT_EQ(frame->GetSessionArea().left(), 0);
}

// The pointer entering a bar's button tells the frame it is over the bars;
// leaving it, that it is away again.
TEST_F(MainFrameTest, ABarButtonTellsTheFrameWhereThePointerIs)
{
    create();
    // The button has no parent and is not part of the frame, so the notice cannot reach the frame
    // through the widget tree.
    xfBarButton button;
    button.resize(100, 20);
    EXPECT_TRUE(frame->IsPointerAway());
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(&button, &enter);
    EXPECT_FALSE(frame->IsPointerAway());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_TRUE(frame->IsPointerAway());
}

TEST_F(MainFrameTest, TheCloseWarningClosesOnOkAndKeepsTheClientOnCancel)
{
    create();
    // One open session view is enough to make the frame ask before it closes.
    views.count = 1;
    QString asked;
    int kind = 0;
    int answer = xfSignOnServices::Cancel;
    // The answer is captured by reference, so changing the variable later changes the reply to the
    // next question. Text and kind are kept for the checks below.
    xfSetMessageBoxAnswerer([&](const QString& text, int k) {
        asked = text;
        kind = k;
        return answer;
    });
    // Moves the frame to a recognisable place and lets the move take effect, so the saved position
    // can be compared with the real one.
    frame->move(12, 34);
    QApplication::processEvents();
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_FALSE(frame->IsClosing());
    EXPECT_TRUE(asked.startsWith(QStringLiteral("Attenzione!\nLa chiusura inattesa")));
    EXPECT_EQ(kind, 0x11);
    // The placement was written before the question.
    EXPECT_EQ(setting("MainWindowPosX").toInt(), frame->frameGeometry().left());
    EXPECT_EQ(setting("MainWindowPosY").toInt(), frame->frameGeometry().top());
    EXPECT_EQ(setting("FKeysBarPosition"), QStringLiteral("?")); // bars are saved only by a close

    answer = xfSignOnServices::Ok;
    EXPECT_TRUE(frame->close());
    EXPECT_FALSE(frame->isVisible());

    // Sessions that ask for themselves: no warning from the frame.
    asked.clear();
    // The view count is still 1, so it is this flag alone that silences the frame's question.
    env->m_confirmDocumentClose = 1;
    // The accepted close above hid the window, so it is shown again to give the next close
    // something to do.
    frame->show();
    EXPECT_TRUE(frame->close());
    EXPECT_TRUE(asked.isEmpty());
    // Put back because SetUp does not reset this flag, and a later test would otherwise close
    // without the warning.
    env->m_confirmDocumentClose = 0;
}

TEST_F(MainFrameTest, MessagesFillPaneZeroAndTheArrowsBrowseThem)
{
    create();
    frame->ShowMessage(QStringLiteral("primo"));
    frame->ShowMessage(QStringLiteral("secondo"));
    // The second message does not push out the first: pane 0 stays on the first, and the active
    // arrow in pane 2 tells that there is more to browse.
    EXPECT_EQ(bar()->GetPane(0).m_enabledText, QStringLiteral("primo"));
    EXPECT_EQ(bar()->GetPane(2).m_enabledText, QStringLiteral("ARROW_UP"));
    EXPECT_EQ(frame->MessageCount(), 2);
    frame->ResetSessionPanes();
    EXPECT_EQ(bar()->GetPane(0).m_enabledText, QString());
    EXPECT_EQ(bar()->GetPane(2).m_enabledText, QStringLiteral("ARROW_UP_INACTIVE"));

    TestJob job;
    // Three messages give browsing a first, a middle and a last position, at indexes 0, 1 and 2.
    job.messages = {QStringLiteral("uno"), QStringLiteral("due"), QStringLiteral("tre")};
    views.job = &job;
    frame->ShowSessionMessages();
    EXPECT_EQ(bar()->GetPane(0).m_enabledText, QStringLiteral("uno"));
    EXPECT_EQ(bar()->GetPane(2).m_enabledText, QStringLiteral("ARROW_UP"));
    // The job pane's text ends with a blank after the job name, so the comparison includes it.
    EXPECT_EQ(bar()->GetPane(4).m_enabledText, QStringLiteral("123456/TESTER/QPADEV0001 "));
    EXPECT_EQ(bar()->GetPane(6).m_enabledText, QStringLiteral("QVFMT01"));

    // Back from the first message: only the down arrow goes inactive.
    bar()->SetPaneImage(1, QStringLiteral("ARROW_DOWN"));
    QTest::mouseClick(bar(), Qt::LeftButton, {}, bar()->GetItemRect(1).center());
    // The index stops at 0 instead of going to -1, and the text stays the same.
    EXPECT_EQ(frame->BrowseIndex(), 0);
    EXPECT_EQ(bar()->GetPane(0).m_enabledText, QStringLiteral("uno"));
    EXPECT_EQ(bar()->GetPane(1).m_enabledText, QStringLiteral("ARROW_DOWN_INACTIVE"));

    // A click on pane 2 reaches the frame and moves forward.
    QTest::mouseClick(bar(), Qt::LeftButton, {}, bar()->GetItemRect(2).center());
    EXPECT_EQ(frame->BrowseIndex(), 1);
    EXPECT_EQ(bar()->GetPane(0).m_enabledText, QStringLiteral("due"));
    // Moving from index 0 to 1 makes going back possible, so the down arrow turns active again.
    EXPECT_EQ(bar()->GetPane(1).m_enabledText, QStringLiteral("ARROW_DOWN"));
    QTest::mouseClick(bar(), Qt::LeftButton, {}, bar()->GetItemRect(2).center());
    EXPECT_EQ(bar()->GetPane(0).m_enabledText, QStringLiteral("tre"));
    // Index 2 is the last of the three messages, so there is nothing further on and the forward
    // arrow goes inactive.
    EXPECT_EQ(bar()->GetPane(2).m_enabledText, QStringLiteral("ARROW_UP_INACTIVE"));
    // A click between panes browses nothing.
    const QRect two = bar()->GetItemRect(2);
    // QRect's right() is the last column inside the pane, so one more lies just outside it.
    QTest::mouseClick(bar(), Qt::LeftButton, {}, QPoint(two.right() + 1, two.center().y()));
    EXPECT_EQ(frame->BrowseIndex(), 2);
    // The job is a local of this test while the frame lives until TearDown, so the pointer must be
    // cleared before the job goes out of scope.
    views.job = nullptr;
}

TEST_F(MainFrameTest, WithoutAnActiveJobTheJobPaneShowsTheConfiguredJobName)
{
    create();
    EXPECT_EQ(bar()->GetPane(xfMainFrame::PaneJob).m_enabledText, QStringLiteral("QVJOB"));
    // In own-job mode the configured own name goes before the job name, and the pane changes to
    // its own background, 0xDDFFDD.
    env->m_ownJobMode = 1;
    env->m_ownJobName = QStringLiteral("OWNJOB");
    frame->ShowJobPane(0);
    EXPECT_EQ(bar()->GetPane(xfMainFrame::PaneJob).m_enabledText, QStringLiteral("OWNJOB"));
    EXPECT_EQ(bar()->GetPane(xfMainFrame::PaneJob).m_enabledBackColor, 0xDDFFDDu);
    // A name of blanks counts as no name: the pane falls back to QVJOB even though own-job mode is
    // still on.
    env->m_ownJobName = QStringLiteral(" ");
    frame->ShowJobPane(0);
    EXPECT_EQ(bar()->GetPane(xfMainFrame::PaneJob).m_enabledText, QStringLiteral("QVJOB"));
    env->m_ownJobMode = 0;
    env->m_ownJobName.clear();
}

TEST_F(MainFrameTest, WithoutBarContentTheBarsAreAbsentAndCreationStillSucceeds)
{
    // Returning null for the content means that the frame builds no dock for that bar, so GetBar()
    // must answer null and the rest of the frame must cope with it.
    struct NoBars : xfMainFrameParts
    {
        QWidget* CreateBarContent(int, QWidget*) override { return nullptr; }
    };
    static NoBars none; // outlives the frame, which the fixture ends
    xfSetMainFrameParts(&none);
    create();
    for (int id : {59392, 59138, 59139, 59140, 2081, 9027})
        EXPECT_EQ(frame->GetBar(id), nullptr) << id;
    // The close also writes the bar records, so it has to pass over bars that do not exist.
    EXPECT_TRUE(frame->close());
}

} // namespace

namespace {

TEST_F(MainFrameTest, EnvironmentMessagesReachThePanes)
{
    create();
    xfQuovane400Message host(1, 30, QStringLiteral("Valore non valido"));
    // The message carries the address of the host message as an integer, so host must stay alive
    // until the observers have been called.
    xfErrorMessage shown(1, reinterpret_cast<std::uintptr_t>(&host));
    env->UpdateAllObservers(nullptr, &shown);
    EXPECT_EQ(bar()->GetPane(0).m_enabledText, QStringLiteral("Valore non valido"));
    // The same colour that the golden test reads from the screen as 255, 255, 128.
    EXPECT_EQ(bar()->GetPane(0).m_enabledBackColor, 0x80FFFFu);
    // Code 2 is the counterpart of code 1: it empties the pane and drops the stored messages, so
    // the count returns to 0.
    xfErrorMessage cleared(2);
    env->UpdateAllObservers(nullptr, &cleared);
    EXPECT_EQ(bar()->GetPane(0).m_enabledText, QString());
    EXPECT_EQ(frame->MessageCount(), 0);

    TestJob job;
    job.messages = {QStringLiteral("solo")};
    views.job = &job;
    // Announces the job through the environment instead of calling the frame. Panes 0, 5 and 7 are
    // then filled from the active job, and with a single message the forward arrow stays inactive.
    xfJobMessage activated(1, 0, 0, 0);
    env->UpdateAllObservers(nullptr, &activated);
    EXPECT_EQ(bar()->GetPane(0).m_enabledText, QStringLiteral("solo"));
    EXPECT_EQ(bar()->GetPane(2).m_enabledText, QStringLiteral("ARROW_UP_INACTIVE"));
    EXPECT_EQ(bar()->GetPane(5).m_enabledText, QStringLiteral("DEMOFMT"));
    EXPECT_EQ(bar()->GetPane(7).m_enabledText, QStringLiteral("42"));
    views.job = nullptr;

    // The close takes the frame off the environment's observers.
    EXPECT_GT(env->GetObserverCount(), 0);
    ASSERT_TRUE(frame->close());
    EXPECT_EQ(env->GetObserverCount(), 0);
}

TEST_F(MainFrameTest, TheRestoreAfterMinimisingDocksTheBarsWhereTheyWere)
{
    create();
    QDockWidget* fkeys = frame->GetBar(xfMainFrame::IdFKeysBar);
    // Stops here unless the integrated look is on, since the steps below are written for that
    // look.
    ASSERT_TRUE(xfStyleIntegratedLook());
    frame->showMinimized();
    QApplication::processEvents();
    // Minimising notes the docking sides, and this entry must read Left before the bar is moved.
    EXPECT_EQ(frame->RememberedPositions()[2].side, int(xfBarPosition::Left));
    // Moved to the right while minimised, so finding the bar on the left afterwards can only come
    // from the remembered positions.
    frame->addDockWidget(Qt::RightDockWidgetArea, fkeys);
    frame->showNormal();
    QApplication::processEvents();
    EXPECT_EQ(frame->dockWidgetArea(fkeys), Qt::LeftDockWidgetArea);
    // A side of -1 marks an empty entry: the restore uses up what was remembered, so a later
    // restore cannot apply it again.
    EXPECT_EQ(frame->RememberedPositions()[0].side, -1);
}

TEST_F(MainFrameTest, DockedBarsShrinkTheSessionAreaAndTheWorkbookTrimsIt)
{
    create();
    xfDrawingAndFormatting* drawing = xfGetDrawingAndFormatting();
    drawing->UpdateScreenSize(frame->frameGeometry());
    const QRect area = frame->GetSessionArea();
    const QDockWidget* tool = frame->GetBar(xfMainFrame::IdToolBar);
    const QDockWidget* fkeys = frame->GetBar(xfMainFrame::IdFKeysBar);
    // Top plus height is the first row below the tool bar, so the area starts directly under it.
    // The left edge follows the same rule with the function-key bar's width.
    EXPECT_EQ(area.top(), tool->mapToGlobal(QPoint(0, 0)).y() + tool->height());
    EXPECT_EQ(area.left(), fkeys->mapToGlobal(QPoint(0, 0)).x() + fkeys->width());
    // The row just above the status bar is its top minus 1, and the area reaches 3 pixels beyond
    // that.
    EXPECT_EQ(area.bottom(), bar()->mapToGlobal(QPoint(0, 0)).y() - 1 + 3);
    // Switched on after creation: GetSessionArea() reads the mode at the time of the call, so the
    // same frame gives both results.
    env->m_WorkBookMode = 1;
    const QRect trimmed = frame->GetSessionArea();
    EXPECT_EQ(trimmed.left(), area.left() + 3);
    EXPECT_EQ(trimmed.right(), area.right() - 7);
    // The workbook takes 3 pixels on the left, 7 on the right and 35 at the bottom, so a bottom
    // edge of 700 would become 665.
    EXPECT_EQ(trimmed.bottom(), area.bottom() - 3 - 32);
    env->m_WorkBookMode = 0;
}

TEST_F(MainFrameTest, SharedCommandsFlipTheNotificationAgentAndShowTheirState)
{
    create();
    QAction action;
    // The return value tells whether the frame knows the command, which is why the unknown 9999 at
    // the end must give false.
    EXPECT_TRUE(frame->OnSharedCommand(9264));
    EXPECT_EQ(setting("UseNotificationAgent"), QStringLiteral("?")); // kept in the user section
    EXPECT_TRUE(xfGetProfileBool(QStringLiteral("SezioneUtente"), QStringLiteral("UseNotificationAgent"), false));
    EXPECT_TRUE(frame->UpdateSharedCommand(9264, &action));
    EXPECT_TRUE(action.isChecked());
    // The second call flips the setting back, and the action's check mark must follow it.
    frame->OnSharedCommand(9264);
    frame->UpdateSharedCommand(9264, &action);
    EXPECT_FALSE(action.isChecked());
    // With this flag at 0 command 9266 is still known to the frame, but its action is greyed out.
    env->m_syncRecording = 0;
    frame->UpdateSharedCommand(9266, &action);
    EXPECT_FALSE(action.isEnabled());
    EXPECT_FALSE(frame->OnSharedCommand(9999));
}

TEST_F(MainFrameTest, TheWorkspaceToggleNeedsItsFlagAndNoOpenViewInSingleSessionMode)
{
    env->m_workspaceBarFlag = 1;
    create();
    QDockWidget* workspace = frame->GetBar(xfMainFrame::IdWorkspaceBar);
    ASSERT_NE(workspace, nullptr);
    EXPECT_FALSE(workspace->isHidden());
    frame->ToggleWorkspace();
    EXPECT_TRUE(workspace->isHidden());
    // With QVMSM at 1 and one view open the toggle is ignored, so the bar stays hidden. Once the
    // count is 0, the same call shows it.
    xfCurrentSessionConfig().QVMSM = 1;
    views.count = 1;
    frame->ToggleWorkspace();
    EXPECT_TRUE(workspace->isHidden());
    views.count = 0;
    frame->ToggleWorkspace();
    EXPECT_FALSE(workspace->isHidden());
    // The session configuration is reached through a global accessor and outlives the frame, so
    // the value is put back by hand.
    xfCurrentSessionConfig().QVMSM = 0;
    env->m_workspaceBarFlag = 0;
}

} // namespace

namespace {

TEST_F(MainFrameTest, AHiddenStartWithoutAProgramToRunShowsTheFrameAsUsual)
{
    // Asks for a hidden start but gives no command to run. Create() then withdraws the request by
    // setting QVWRID to 0, so the user is not left with an invisible client.
    xfCurrentSessionConfig().QVWRID = 1;
    env->m_startCommand.clear();
    frame = std::make_unique<xfMainFrame>();
    ASSERT_EQ(frame->Create(), 0);
    EXPECT_EQ(xfCurrentSessionConfig().QVWRID, 0);
    // The frame has not been shown yet, so isVisible() would be false anyway. isHidden() tells
    // whether the bar itself was hidden.
    EXPECT_FALSE(frame->GetStatusBar()->isHidden());
}

TEST_F(MainFrameTest, AHiddenStartPutsTheCommandBarsAtTheTopAndHidesTheRest)
{
    // Both values must be set before Create(), which decides there whether the start is hidden.
    xfCurrentSessionConfig().QVWRID = 1;
    env->m_startCommand = QStringLiteral("CALL PGM(DEMO)");
    frame = std::make_unique<xfMainFrame>();
    ASSERT_EQ(frame->Create(), 0);
    EXPECT_TRUE(frame->isHidden());
    EXPECT_TRUE(frame->GetStatusBar()->isHidden());
    // The hidden start overrides two settings: sessions open maximised and the workbook is off.
    EXPECT_EQ(env->m_MaximizeSession, 1);
    EXPECT_EQ(env->m_WorkBookMode, 0);
    for (int id : {59392, 59138, 9027, 2081})
        EXPECT_TRUE(frame->GetBar(id)->isHidden()) << id;
    for (int id : {59139, 59140}) {
        EXPECT_EQ(frame->dockWidgetArea(frame->GetBar(id)), Qt::TopDockWidgetArea) << id;
        // The top is the sole area allowed, so the user cannot dock these bars elsewhere.
        EXPECT_EQ(frame->GetBar(id)->allowedAreas(), Qt::TopDockWidgetArea) << id;
    }
    xfCurrentSessionConfig().QVWRID = 0;
    env->m_startCommand.clear();
    env->m_MaximizeSession = 0;
}

} // namespace

namespace {

TEST_F(MainFrameTest, TheSubfileSettingsBarFloatsAboveTheRowsOrBelowThem)
{
    create();
    EXPECT_FALSE(frame->IsSubfileSettingsBarShown());
    // The address of a plain integer serves as the grid.
    int grid = 0;
    frame->ShowSubfileSettingsBar(&grid, 100, 400, 500, true, nullptr);
    QDockWidget* bar = frame->GetSubfileSettingsBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(frame->IsSubfileSettingsBarShown());
    EXPECT_TRUE(bar->isFloating());
    // The bar sits 70 pixels above the rows' top edge: with a height of 30 its y would be 400 - 30
    // - 70 = 300.
    EXPECT_EQ(bar->pos(), QPoint(100, 400 - bar->height() - 70));
    // No room above: below the rows.
    frame->ShowSubfileSettingsBar(&grid, 100, 50, 200, true, nullptr);
    // With the rows starting at 50, subtracting 70 already gives a negative y. The bar therefore
    // goes 10 pixels below their lower edge: 200 + 10 = 210.
    EXPECT_EQ(bar->pos(), QPoint(100, 210));
    frame->ShowSubfileSettingsBar(&grid, 0, 0, 0, false, nullptr);
    EXPECT_FALSE(frame->IsSubfileSettingsBarShown());
}

TEST(FloatingBarTest, TenPixelsOfAFloatingBarStayOnTheWorkArea)
{
    const QRect work(0, 0, 1024, 768);
    const QSize size(200, 50);
    // To the right and below, the corner stops ten pixels before the edge: 1024 - 10 = 1014 and
    // 768 - 10 = 758. To the left and above, ten pixels of the bar remain: 10 - 200 = -190 and 10
    // - 50 = -40. The last case lies exactly on the limit and is left alone.
    struct Case {
        QPoint asked, got;
    } cases[] = {
        {{100, 100}, {100, 100}},
        {{2000, 900}, {1014, 758}},
        {{-500, -500}, {-190, -40}},
        {{-190, 10}, {-190, 10}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(xfMainFrame::ClampFloatingPoint(work, size, c.asked), c.got) << c.asked.x() << "," << c.asked.y();
}

TEST_F(MainFrameTest, TheFrameAddsItsNotificationEventAndTheKeepAliveOnRequest)
{
    // Counted first because the environment may already hold events; the frame must add exactly
    // one to them.
    const size_t before = env->GetTimerEvents().size();
    create();
    ASSERT_EQ(env->GetTimerEvents().size(), before + 1);
    EXPECT_EQ(env->GetTimerEvents().back()->GetKind(), 3);
    EXPECT_EQ(env->GetTimerEvents().back()->GetPeriod(), 60);
    frame->AddKeepAliveEvent();
    // New events go to the end of the list, so back() is now the keep-alive of kind 2 and no
    // longer the notification of kind 3.
    EXPECT_EQ(env->GetTimerEvents().back()->GetKind(), 2);
    EXPECT_EQ(env->GetTimerEvents().back()->GetPeriod(), 600);
}

} // namespace

namespace {

// The simulator's demo menu document, as the sign-on caches it.
QString demoMenu()
{
    return qv::test::fixturePath(QStringLiteral("../../tools/gateway-sim/data/menu/DemoMenu.xml"));
}

// Builds a menu entry without children. The caller owns it until it is handed to a folder's child
// list.
std::unique_ptr<xfMenuNode> leaf(const char* shortcut, const char* command)
{
    auto node = std::make_unique<xfMenuNode>();
    node->m_shortcut = QString::fromLatin1(shortcut);
    node->m_command = QString::fromLatin1(command);
    return node;
}

TEST(MenuNodeSearchTest, ALeafMatchesByShortcutOrByTheProgramInParentheses)
{
    // The program is the whole text between the parentheses, so DEMOMENU without its library does
    // not match. Parameters after the closing parenthesis do not disturb the match, while a
    // missing or reversed pair yields no program at all.
    const struct {
        const char* shortcut;
        const char* command;
        const char* text;
        bool match;
    } cases[] = {
        {"DEMO", "CALL PGM(QVDEMO/DEMOMENU)", "DEMO", true},
        {"", "CALL PGM(QVDEMO/DEMOMENU)", "QVDEMO/DEMOMENU", true},
        {"", "CALL PGM(QVDEMO/DEMOMENU)", "DEMOMENU", false},
        {"", "CALL PGM(ORDERS) PARM('X')", "ORDERS", true},
        {"", "CALL PGM(ORDERS", "ORDERS", false},
        {"", ")ORDERS(", "ORDERS", false},
        {"demo", "", "DEMO", false}, // exact: the caller upper-cases the text only
    };
    for (const auto& c : cases) {
        auto node = leaf(c.shortcut, c.command);
        // Compares pointers, so a match has to return the leaf itself and not just something
        // non-null.
        EXPECT_EQ(xfMainFrame::FindMenuNode(node.get(), QString::fromLatin1(c.text)) == node.get(), c.match)
            << c.shortcut << " / " << c.command << " / " << c.text;
    }
}

TEST(MenuNodeSearchTest, AFolderMatchesThroughItsChildrenInOrderNeverByItsOwnShortcut)
{
    xfMenuNode folder;
    folder.m_shortcut = QStringLiteral("STAMPE");
    // Add() takes over the node and returns a plain pointer to it, which stays usable while the
    // folder lives.
    xfMenuNode* first = folder.m_children.Add(leaf("", "CALL PGM(LIST)"));
    auto sub = std::make_unique<xfMenuNode>();
    xfMenuNode* deep = sub->m_children.Add(leaf("LIST", ""));
    // Moving the subfolder hands over its ownership without moving the node, so the pointer to the
    // deeper leaf remains valid.
    folder.m_children.Add(std::move(sub));
    // Both leaves answer to LIST, one by its program and the other by its shortcut. The first
    // child in order wins.
    EXPECT_EQ(xfMainFrame::FindMenuNode(&folder, QStringLiteral("LIST")), first);
    EXPECT_EQ(xfMainFrame::FindMenuNode(&folder, QStringLiteral("STAMPE")), nullptr);
    // Without its command the first leaf no longer matches, so the search goes on into the
    // subfolder.
    first->m_command.clear();
    EXPECT_EQ(xfMainFrame::FindMenuNode(&folder, QStringLiteral("LIST")), deep);
}

TEST_F(MainFrameTest, MenuCommandsAreLookedUpInTheUsersHostMenu)
{
    // Set before creation, because the user's menu is loaded from this file while the frame is
    // created.
    env->m_currentMenuFile = demoMenu();
    create();
    ASSERT_EQ(frame->GetUserMenu().GetRootNodes().GetSize(), 1);
    // The lower-case text is found because FindMenuCommand() upper-cases it before the exact
    // comparison.
    const xfMenuNode* start = frame->FindMenuCommand(QStringLiteral("demo"));
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->m_label, QStringLiteral("Menu dimostrativo"));
    const xfMenuNode* list = frame->FindMenuCommand(QStringLiteral("qvdemo/demolist"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->m_label, QStringLiteral("Elenco clienti"));
    EXPECT_EQ(frame->FindMenuCommand(QStringLiteral("Stampe")), nullptr);
    env->m_currentMenuFile.clear();
}

TEST_F(MainFrameTest, WithoutAMenuNoCommandIsFound)
{
    // SetUp does not touch the menu path, so the test empties it itself.
    env->m_currentMenuFile.clear();
    create();
    EXPECT_EQ(frame->GetUserMenu().GetRootNodes().GetSize(), 0);
    EXPECT_EQ(frame->FindMenuCommand(QStringLiteral("DEMO")), nullptr);
}

TEST_F(MainFrameTest, AHiddenStartTakesTheStartItemOfTheUsersMenu)
{
    xfCurrentSessionConfig().QVWRID = 1;
    env->m_startCommand.clear();
    env->m_currentMenuFile = demoMenu();
    frame = std::make_unique<xfMainFrame>();
    ASSERT_EQ(frame->Create(), 0);
    // Unlike the start with neither command nor menu, the request survives: the menu supplies the
    // program to run, so QVWRID stays 1.
    EXPECT_EQ(xfCurrentSessionConfig().QVWRID, 1);
    EXPECT_TRUE(frame->isHidden());
    EXPECT_TRUE(frame->GetStatusBar()->isHidden());
    xfCurrentSessionConfig().QVWRID = 0;
    env->m_currentMenuFile.clear();
    // The hidden start itself sets this flag to 1, so it has to be put back although the test did
    // not set it.
    env->m_MaximizeSession = 0;
}

TEST_F(MainFrameTest, RemovingTheKeepAliveLeavesTheNotificationEvent)
{
    create();
    // Added twice, so that the removal has to clear more than the first match.
    frame->AddKeepAliveEvent();
    frame->AddKeepAliveEvent();
    frame->RemoveKeepAliveEvents();
    bool notification = false;
    for (const auto& event : env->GetTimerEvents()) {
        EXPECT_NE(event->GetKind(), 2);
        notification = notification || event->GetKind() == 3;
    }
    EXPECT_TRUE(notification);
}

TEST_F(MainFrameTest, SyncKeysUseEveryKeyWithAValueUnlessTheSynchronisationIsStandard)
{
    create();
    // The user is kept and restored at the end, since the environment outlives this test.
    const QString user = env->GetUser();
    env->SetUser(QStringLiteral("TESTER"));
    env->SaveInformationSystem(QStringLiteral("001"), 1);
    xfSessionConfig& config = xfCurrentSessionConfig();
    config.QVLANGID = QStringLiteral("ITA");
    // An empty group has no value, so its key stays unselected in all three rows even where the
    // others are chosen.
    config.QVGRPID.clear();
    // N and a blank behave alike and select the language, system and user keys, which have values.
    // Y sets the standard mark and selects none of them.
    const struct {
        char sync;
        int standard, language, group, system, user;
    } cases[] = {
        {'N', 0, 1, 0, 1, 1},
        {' ', 0, 1, 0, 1, 1},
        {'Y', 1, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        config.QVENSIN = c.sync;
        // Fresh keys in each round, so that no selection is carried over from the row before.
        xfCustomKeys keys;
        frame->GetSyncKeys(keys);
        EXPECT_EQ(keys.m_standard, c.standard) << c.sync;
        EXPECT_EQ(keys.m_languageSelected, c.language) << c.sync;
        EXPECT_EQ(keys.m_groupSelected, c.group) << c.sync;
        EXPECT_EQ(keys.m_informationSystemSelected, c.system) << c.sync;
        EXPECT_EQ(keys.m_userSelected, c.user) << c.sync;
        // The values are filled in for all rows, even the standard one; what differs is the
        // selection.
        EXPECT_EQ(keys.m_language, QStringLiteral("ITA"));
        EXPECT_EQ(keys.m_informationSystem, QStringLiteral("001"));
        EXPECT_EQ(keys.m_user, QStringLiteral("TESTER"));
    }
    config = xfSessionConfig();
    env->SetUser(user);
}

TEST_F(MainFrameTest, WithoutAnActiveJobTheJobPaneTriesTheConfiguredSessionBeforeTheJobName)
{
    create();
    // A real session name is shown as it is. The special value *ALL, a blank and an empty name do
    // not name one session, so the pane falls back to the job name.
    const struct {
        const char* session;
        const char* shown;
    } cases[] = {{"DEMOSES", "DEMOSES"}, {"*ALL", "QVJOB"}, {" ", "QVJOB"}, {"", "QVJOB"}};
    for (const auto& c : cases) {
        xfCurrentSessionConfig().QVSESI = QString::fromLatin1(c.session);
        frame->ShowJobPane(0);
        EXPECT_EQ(bar()->GetPane(xfMainFrame::PaneJob).m_enabledText, QString::fromLatin1(c.shown)) << c.session;
    }
    xfCurrentSessionConfig().QVSESI.clear();
}

// Records what the frame asks of the parts other subsystems build.
class RecordingParts : public LabelParts
{
public:
    // Logs the bar number and the switch in call order, so that 59139 turned off becomes 59139:0
    // and a test can compare the whole sequence.
    void SetBarRelayout(int id, bool on) override { relayout.append(QStringLiteral("%1:%2").arg(id).arg(on)); }
    bool IsSubfileSettingsAutoHide(const QWidget*) const override { return autoHide; }
    void ShowFieldHelp(xfBaseModel* field) override { help.append(field); }
    void ForgetSpokenText() override { ++forgotten; }
    QStringList relayout;
    bool autoHide = false;
    QList<xfBaseModel*> help;
    int forgotten = 0;
};

// Same fixture with recording parts. The inherited TearDown destroys the frame before the
// recorder, a member of this derived class, goes away.
class MainFrameHooksTest : public MainFrameTest
{
protected:
    void SetUp() override
    {
        MainFrameTest::SetUp();
        // Must follow the base SetUp, which registers its own parts; the frame does not exist yet,
        // so it is created with these.
        xfSetMainFrameParts(&recording);
    }
    RecordingParts recording;
};

TEST_F(MainFrameHooksTest, ACurrentFieldChangeAsksTheHelpAgentForItsHelp)
{
    create();
    xfBaseModel field(xfBaseModel::FieldModel);
    const auto data = reinterpret_cast<std::uintptr_t>(&field);
    // The help is asked for with code 7 and sub-code 1 or 3. Code 1 with sub-code 1 shows that the
    // sub-code alone is not enough.
    const struct {
        int code, sub;
        bool asked;
    } cases[] = {{7, 1, true}, {7, 3, true}, {7, 2, false}, {7, 0, false}, {1, 1, false}};
    for (const auto& c : cases) {
        recording.help.clear();
        xfModelEventMessage event(c.code, std::uintptr_t(c.sub), data);
        env->UpdateAllObservers(nullptr, &event);
        // Compared as vectors: Qt compares two empty lists through memcmp on
        // null, which the undefined-behaviour checks refuse.
        const std::vector<xfBaseModel*> asked(recording.help.begin(), recording.help.end());
        EXPECT_EQ(asked, c.asked ? std::vector<xfBaseModel*>{&field} : std::vector<xfBaseModel*>{}) << c.code << "/" << c.sub;
    }
}

TEST_F(MainFrameHooksTest, LeavingTheClientMakesTheSpeakerForgetItsLastText)
{
    create();
    frame->activateWindow();
    QApplication::processEvents();
    ASSERT_TRUE(frame->isActiveWindow());
    // Getting the frame active may already have counted, so the counter starts afresh here.
    recording.forgotten = 0;
    QEvent change(QEvent::ActivationChange);
    QApplication::sendEvent(frame.get(), &change);
    EXPECT_EQ(recording.forgotten, 0); // still the active window
    // A second window takes the activation away, so this time the change arrives with the frame
    // inactive and is counted once.
    QWidget other;
    other.show();
    other.activateWindow();
    QApplication::processEvents();
    ASSERT_FALSE(frame->isActiveWindow());
    EXPECT_EQ(recording.forgotten, 1);
}

TEST_F(MainFrameHooksTest, TheCommandBarsDoNotLayOutWhileTheFrameIsSized)
{
    create();
    // Drops what the creation recorded, leaving just the calls caused by the resize.
    recording.relayout.clear();
    frame->resize(frame->width() + 40, frame->height() + 20);
    QApplication::processEvents();
    // All three bars are switched off before the first is switched on again, so none of them lays
    // out halfway through the resize.
    EXPECT_EQ(recording.relayout, (QStringList{"59139:0", "59140:0", "59138:0", "59139:1", "59140:1", "59138:1"}));
}

TEST_F(MainFrameHooksTest, TheSettingsBarThatHidesItselfFollowsTheMouse)
{
    create();
    int grid = 0;
    frame->ShowSubfileSettingsBar(&grid, 100, 400, 500, true, nullptr);
    QDockWidget* sfl = frame->GetSubfileSettingsBar();
    ASSERT_NE(sfl, nullptr);
    // Events go to the workbook even when the point lies in the bar, so it is the global position
    // that decides.
    QWidget* target = frame->GetWorkbook();
    // A move carries no button, while a press carries the left one both as its cause and as held
    // down. The local position is derived from the global one, so the two agree.
    auto send = [&](QEvent::Type type, const QPoint& global) {
        QMouseEvent event(type, target->mapFromGlobal(QPointF(global)), QPointF(global),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    const QPoint outside(5, 5);

    // Without the bar's auto-hide the mouse is not watched.
    send(QEvent::MouseButtonPress, sfl->frameGeometry().center());
    EXPECT_FALSE(frame->IsPointerNotedInSubfileSettingsBar());

    recording.autoHide = true;
    // A click elsewhere floats the bar again at its place, on the work area.
    sfl->move(-5000, 200);
    send(QEvent::MouseButtonPress, outside);
    const QRect work = frame->screen()->availableGeometry();
    // QRect's right() plus 1 is the bar's left edge plus its width, so at least ten pixels reach
    // into the work area.
    EXPECT_GE(sfl->frameGeometry().right() + 1, work.left() + 10);
    EXPECT_FALSE(frame->IsPointerNotedInSubfileSettingsBar());
    // A click in the bar notes the pointer; moving back into the bar shows
    // it at its place and clears the note.
    send(QEvent::MouseButtonPress, sfl->frameGeometry().center());
    EXPECT_TRUE(frame->IsPointerNotedInSubfileSettingsBar());
    send(QEvent::MouseMove, sfl->frameGeometry().center());
    EXPECT_FALSE(frame->IsPointerNotedInSubfileSettingsBar());
    EXPECT_TRUE(frame->IsSubfileSettingsBarShown());
    // Moving out of the bar sets the note again, ready for the next time the pointer comes back.
    send(QEvent::MouseMove, outside);
    EXPECT_TRUE(frame->IsPointerNotedInSubfileSettingsBar());
    recording.autoHide = false;
}

} // namespace

namespace {

TEST_F(MainFrameTest, TheFrameComesUpMaximisedWhenSessionsOpenMaximised)
{
    frame = std::make_unique<xfMainFrame>();
    ASSERT_EQ(frame->Create(), 0);
    // Set after Create(), so it is ActivateFrame() that reads it; the frame comes up maximised
    // although no window state was asked for.
    env->m_MaximizeSession = 1;
    frame->ActivateFrame(Qt::WindowNoState);
    QApplication::processEvents();
    EXPECT_TRUE(frame->isMaximized());
    env->m_MaximizeSession = 0;
    // The same call with the flag off brings the window back to its normal size and leaves it
    // visible.
    frame->ActivateFrame(Qt::WindowNoState);
    QApplication::processEvents();
    EXPECT_FALSE(frame->isMaximized());
    EXPECT_TRUE(frame->isVisible());
}

} // namespace
