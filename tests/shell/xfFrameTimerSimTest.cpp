// The main frame's 400 ms step against the simulator: the notification
// poll (through the agent's folder and through the gateway), the
// keep-alive, the application box and the window after sign-on.

#include "shell/ShellSimSupport.h"

#include "bars/xfBarButton.h"
#include "bars/xfCmdSrvBar.h"
#include "environment/ui/xfMainWindowAccessors.h"
#include "common/RequestGuardSupport.h"
#include "queries/core/xfJobModel.h"
#include "model/xfTimerEvent.h"
#include "shell/xfClientCommandServices.h"
#include "shell/xfFormView.h"
#include "shell/xfMainFrameCommands.h"
#include "shell/xfFrameTimer.h"
#include "shell/xfOutputControlBar.h"
#include "shell/xfServicesToolBar.h"

#include <QComboBox>
#include <QFile>


using namespace qv::test;

namespace {

// The tests call Step() themselves instead of waiting for the 400 ms. The usual pattern is to add
// a due event, make one step and then count the requests that reached the simulator.
class FrameTimerSim : public ShellSimTest
{
protected:
    xfFrameTimer& timer() { return *frame->GetFrameTimer(); }
    // An event that is due at the next step.
    xfTimerEvent* addDueEvent(int kind)
    {
        auto event = std::make_unique<xfTimerEvent>(kind, 0, 0, nullptr, 998, 0, 0);
        // The plain pointer is taken before the move, since the environment owns the event
        // afterwards. Tests use it to read the period: 998 means the event has not been touched,
        // 999 that it has fired.
        xfTimerEvent* raw = event.get();
        m_env->AddTimerEvent(std::move(event));
        return raw;
    }
    // A notification the agent left: its file in the owner-only folder and
    // its bare name in the channel record.
    QString notify(const QString& name, const QString& action, const QString& command)
    {
        const QString folder = m_env->GetNotificationDirectory();
        QDir().mkpath(folder);
        // mkpath() leaves the permissions to the process's umask, so the owner-only mode is set
        // explicitly.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QString path = folder + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The command is escaped because a character such as & or < would break the XML. Passing
        // both values in one arg() call keeps a percent sign in the first from being taken as a
        // place for the second.
        file.write(QStringLiteral("<?xml version=\"1.0\"?><QVDOC><QVHEAD><ACTION>%1</ACTION><CMDRES>%2</CMDRES>"
                                  "</QVHEAD></QVDOC>")
                       .arg(action, command.toHtmlEscaped())
                       .toUtf8());
        // Closing flushes the text to disk, so that the poll finds a complete file. Only then is
        // the name put into the channel record.
        file.close();
        m_env->m_UseNotificationAgent = 1;
        m_env->m_notificationChannelEnabled = 1;
        m_env->m_pendingNotificationFlag = 1;
        m_env->m_pendingNotification = name;
        return path;
    }
};

TEST_F(FrameTimerSim, TheWindowAfterSignOnShowsTheToolBarAndTheOutputBar)
{
    ASSERT_NE(frame->GetToolBar(), nullptr);
    ASSERT_NE(frame->GetOutputBar(), nullptr);
    EXPECT_TRUE(compareWithGolden(QStringLiteral("shell_main_window_bars"), dumpWidgetTree(frame.get())));
}

TEST_F(FrameTimerSim, TheApplicationBoxIsDisabledWhileSessionViewsAreOpen)
{
    QComboBox* box = frame->GetToolBar()->GetApplicationBox();
    ASSERT_NE(box, nullptr);
    timer().Step();
    EXPECT_TRUE(box->isEnabled());
    // Never an empty box: it names the current information system.
    EXPECT_GT(box->count(), 0);
    EXPECT_FALSE(box->currentText().isEmpty());
    xfDoc* document = open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)"));
    ASSERT_NE(document, nullptr);
    // The box follows the number of open views at the next step, not at the moment of opening or
    // closing, so each change is followed by a step before it is checked.
    timer().Step();
    EXPECT_FALSE(box->isEnabled());
    document->OnCloseDocument();
    settle();
    timer().Step();
    EXPECT_TRUE(box->isEnabled());
}

TEST_F(FrameTimerSim, NoKeepAliveGoesOutBeforeThePollMadeTheNotificationSession)
{
    // The event is due, but there is no session to keep alive yet, so the step neither sends a
    // request nor creates the session.
    addDueEvent(xfFrameTimer::KindKeepAlive);
    timer().Step();
    EXPECT_EQ(timer().GetNotificationSession(), nullptr);
    EXPECT_EQ(count("ALIVE"), 0);

    // The first poll creates the notification session and sends its one QVRTVMSG over it. Only
    // after this can the next keep-alive event lead to a request.
    addDueEvent(xfFrameTimer::KindNotificationPoll);
    timer().Step();
    ASSERT_NE(timer().GetNotificationSession(), nullptr);
    EXPECT_EQ(count("QVRTVMSG"), 1);
    // The gateway's answer carries no command: nothing opens.
    EXPECT_TRUE(tabs().isEmpty());

    addDueEvent(xfFrameTimer::KindKeepAlive);
    timer().Step();
    EXPECT_EQ(count("ALIVE"), 1);
}

TEST_F(FrameTimerSim, TheGatewayPollRunsAQueuedProgramButNotTheUsersOwnName)
{
    // The queued text is the user's own name, which is a notification without a program: the poll
    // fetches it, and nothing is started.
    ASSERT_TRUE(m_sim.notify(m_env->GetUser(), m_env->GetUser()));
    addDueEvent(xfFrameTimer::KindNotificationPoll);
    timer().Step();
    EXPECT_EQ(count("START"), 0);

    ASSERT_TRUE(m_sim.notify(m_env->GetUser(), QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)")));
    addDueEvent(xfFrameTimer::KindNotificationPoll);
    timer().Step();
    // The counts run on through the whole test: two polls have been made by now, but only the
    // second brought a program to start.
    EXPECT_EQ(count("QVRTVMSG"), 2);
    EXPECT_EQ(count("START"), 1);
    EXPECT_EQ(tabs().size(), 1);
}

// The client's frame services, with the linked programs the active job ran
// recorded.
class LinkRecordingServices : public xfClientFrameCommandServices
{
public:
    bool RunInActiveJob(const QString& command) override
    {
        // The qualified call runs the real behaviour, so the class only observes. A command is
        // noted only if the active job took it; when the result is false, the caller falls back to
        // a session of its own.
        const bool ran = xfClientFrameCommandServices::RunInActiveJob(command);
        if (ran)
            linked << command;
        return ran;
    }
    QStringList linked;
};

TEST_F(FrameTimerSim, ANotifiedCommandRunsInTheActiveJobElseAsASessionOfItsOwn)
{
    // The services in use are remembered so that they can be put back at the end. The recording
    // object is a local variable and must not stay installed after the test.
    xfFrameCommandServices& installed = xfGetFrameCommandServices();
    LinkRecordingServices services;
    xfSetFrameCommandServices(&services);
    const QString command = QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)");
    // No session: the command opens a session of its own.
    ASSERT_TRUE(m_sim.notify(m_env->GetUser(), command));
    addDueEvent(xfFrameTimer::KindNotificationPoll);
    timer().Step();
    // An empty list together with one START shows that the active-job way was refused and the
    // session way was taken.
    EXPECT_TRUE(services.linked.isEmpty());
    EXPECT_EQ(count("START"), 1);
    // With that session's job active, the next runs as its linked program
    // (the job asks the environment to open it, with its keys).
    ASSERT_NE(m_env->m_activeSessionJob, nullptr);
    ASSERT_TRUE(m_sim.notify(m_env->GetUser(), command));
    addDueEvent(xfFrameTimer::KindNotificationPoll);
    timer().Step();
    // Comparing with a one-element list proves two things: the second command went through the
    // active job, and the first one, sent without a session, was not recorded.
    EXPECT_EQ(services.linked, QStringList{command});
    xfSetFrameCommandServices(&installed);
}

TEST_F(FrameTimerSim, APollThatFallsDueWhileMinimisedIsUsedUpWithoutAPoll)
{
    frame->showMinimized();
    // Lets the change to the minimised state reach the window before the step looks at it.
    QApplication::processEvents();
    xfTimerEvent* poll = addDueEvent(xfFrameTimer::KindNotificationPoll);
    timer().Step();
    // The event is spent although no request went out, so it does not remain due and cause a poll
    // as soon as the window is restored.
    EXPECT_EQ(poll->GetPeriod(), 999); // fired
    EXPECT_EQ(count("QVRTVMSG"), 0);
    EXPECT_EQ(timer().GetNotificationSession(), nullptr);
}

TEST_F(FrameTimerSim, ANotificationFileIsDeletedWhetherOrNotItRunsACommand)
{
    struct Case
    {
        const char* name;
        const char* action;
        QString command;
        int starts;
    };
    // Only a PROCEED action with a command that is neither empty nor the user's own name starts
    // something, which is the last row.
    const Case cases[] = {
        {"own name", "PROCEED", m_env->GetUser(), 0},
        {"empty command", "PROCEED", QString(), 0},
        {"not proceed", "ERROR", QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)"), 0},
        {"a program", "PROCEED", QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)"), 1},
    };
    int starts = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same file name serves every round, which works because the file of the round before
        // has been deleted.
        const QString path = notify(QStringLiteral("n1.xml"), QLatin1String(c.action), c.command);
        addDueEvent(xfFrameTimer::KindNotificationPoll);
        timer().Step();
        EXPECT_FALSE(QFile::exists(path));
        // count() covers the whole test, so the expected number is added up as well: 0, 0, 0 and
        // then 1.
        starts += c.starts;
        EXPECT_EQ(count("START"), starts);
        // The name is cleared from the channel record too, so a later poll does not look for a
        // file that is gone.
        EXPECT_TRUE(m_env->m_pendingNotification.isEmpty());
    }
    EXPECT_EQ(tabs().size(), 1);
}

TEST_F(FrameTimerSim, ANameFromTheChannelMustBeABareNameOfARegularFile)
{
    const QString path = notify(QStringLiteral("n2.xml"), QStringLiteral("PROCEED"),
                                QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)"));
    // notify() has prepared a valid notification with a command that could run; only the name is
    // then replaced by one with a folder part. No START therefore means that the name was not
    // accepted.
    m_env->m_pendingNotification = QStringLiteral("../n2.xml");
    addDueEvent(xfFrameTimer::KindNotificationPoll);
    timer().Step();
    EXPECT_EQ(count("START"), 0);
    // Removes the file by hand, so that it does not stay behind in the notification folder.
    QFile::remove(path);
}

TEST_F(FrameTimerSim, AStepDuringADialogOpenedByANotificationCommandDoesNothing)
{
    // Both start values differ from the expected 998 and 0, so the test also fails if the dialog
    // callback never ran.
    int nestedPeriod = 0;
    int nestedRequests = -1;
    // Runs while the message box of the failing command is up, which is inside the outer Step().
    // The nested Step() must return at once, without touching the due event or sending a request.
    boxAnswer = [&](const QString&, int kind) {
        xfTimerEvent* nested = addDueEvent(xfFrameTimer::KindNotificationPoll);
        const int before = int(actions().size());
        timer().Step();
        nestedRequests = int(actions().size()) - before;
        nestedPeriod = nested->GetPeriod();
        // Gives the usual headless answer, so that the box closes and the outer step can finish.
        return xfHeadlessMessageBoxAnswer(kind);
    };
    notify(QStringLiteral("n3.xml"), QStringLiteral("PROCEED"), QStringLiteral("CALL PGM(QVDEMO/NOSUCH)"));
    addDueEvent(xfFrameTimer::KindNotificationPoll);
    timer().Step();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(nestedPeriod, 998); // not looked at
    EXPECT_EQ(nestedRequests, 0);
    // The mark against nested steps must be released at the end, or each later step would return
    // without doing anything.
    EXPECT_FALSE(timer().IsInStep());
}

TEST_F(FrameTimerSim, TheCommandsBarFollowsTheCurrentFieldUnlessARequestHoldsTheGuard)
{
    xfInstallMainWindowCommandHelpers();
    ASSERT_NE(open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)")), nullptr);
    auto* job = dynamic_cast<xfJobModel*>(m_env->m_activeSessionJob);
    ASSERT_NE(job, nullptr);
    xfCmdSrvBar* bar = xfGetMainFrameParts().GetCommandBar(xfMainFrame::IdCmdSrvBar);
    ASSERT_NE(bar, nullptr);
    m_env->m_actionCounter = 0;

    // A request on another thread holds the guard: the new key is kept,
    // the bar stays as it is.
    {
        HeldRequestGuard request;
        // One button is put into the bar as a tell-tale: a refresh empties the bar here, so a
        // count of 1 means untouched and 0 means refreshed.
        bar->AddButtonInfo(std::make_unique<xfButtonInfo>());
        job->m_hoverKey = QStringLiteral("QVMENUFMTCHOICE");
        timer().Step();
        // The key is stored even though the bar could not be refreshed. For that reason the next
        // step, with the guard free again, sees no change and does not make up for the refresh.
        EXPECT_EQ(timer().GetCurrentFieldKey(), QStringLiteral("QVMENUFMTCHOICE"));
        EXPECT_EQ(bar->GetButtonInfoCount(), 1);
    }

    // The same key again: nothing to do; a new key: the bar is refreshed.
    timer().Step();
    EXPECT_EQ(bar->GetButtonInfoCount(), 1);
    job->m_hoverKey = QStringLiteral("QVMENUFMTOTHER");
    timer().Step();
    EXPECT_EQ(bar->GetButtonInfoCount(), 0);
    // Takes the helpers installed at the start out again, so that they do not act in later tests.
    xfSetViewportCommandHelpers(nullptr);
}

TEST_F(FrameTimerSim, TheLastSessionViewIsTheFirstViewOfTheLastDocument)
{
    xf400UIEnvironmentControl* ui = xfGetUIEnvironment();
    EXPECT_EQ(ui->GetSessionCount(), 0);
    EXPECT_EQ(ui->GetLastSessionView(), nullptr);
    xfDoc* third = nullptr;
    // The variable is overwritten in each round and ends up holding the third document, the one
    // whose view is expected below.
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(third = open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)")), nullptr);
    EXPECT_EQ(ui->GetSessionCount(), 3);
    // front() on an empty list is undefined, so the test stops here if the document has no view.
    ASSERT_FALSE(third->GetViews().empty());
    EXPECT_EQ(ui->GetLastSessionView(), third->GetViews().front());
}

} // namespace
