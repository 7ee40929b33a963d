#include "shell/xfFrameTimer.h"

#include "environment/ui/xf400UIEnvironmentControl.h"
#include "environment/xfEnvironmentLocks.h"
#include "environment/xfHostListSessions.h"
#include "environment/xfNotificationChannel.h"
#include "environment/xfSessionConfig.h"
#include "environment/xfTrace.h"
#include "host/xfQuovane400Response.h"
#include "host/xfQuovane400Session.h"
#include "model/xfTimerEvent.h"
#include "queries/core/xfJobModel.h"
#include "queries/core/xfSQLThreadManager.h"
#include "shell/xfMainFrame.h"
#include "shell/xfMainFrameCommands.h"
#include "shell/xfMainFrameServices.h"
#include "shell/xfServicesToolBar.h"
#include "views/xfViewportHelpers.h"

#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QTimer>

#include <mutex>

namespace {

// The keep-alive names no program of its own.
const QString kAnyProgramKey = QStringLiteral("XXXXXXXXXXXXXXXXXX");

xfMainFrame* asMainFrame(QMainWindow& frame)
{
    return qobject_cast<xfMainFrame*>(&frame);
}

} // namespace

xfFrameTimer::xfFrameTimer(QMainWindow& frame)
    : QObject(&frame), m_frame(frame)
{
    m_timer = new QTimer(this);
    m_timer->setInterval(Interval);
    connect(m_timer, &QTimer::timeout, this, &xfFrameTimer::Step);
    m_timer->start();
}

xfFrameTimer::~xfFrameTimer() = default;

void xfFrameTimer::Stop()
{
    m_timer->stop();
}

void xfFrameTimer::Step()
{
    if (m_inStep)
        return;
    m_inStep = true;
    struct Leave
    {
        bool& flag;
        ~Leave() { flag = false; }
    } leave{m_inStep};

    xf400EnvironmentControl* env = xfGetEnvironment();
    if (!env)
        return;
    Flash();
    UpdateApplicationBox();
    if (m_workspaceStep)
        UpdateWorkspaceBar();
    if (env->m_queryRunner)
        env->m_queryRunner->StartPendingThreads();
    RefreshCommandsBar();

    // By index: serving an event may add or remove events of the list.
    for (size_t i = 0; i < env->GetTimerEvents().size(); ++i) {
        xfTimerEvent* event = env->GetTimerEvents()[i].get();
        if (event && event->IsDue())
            ServeTimerEvent(*event);
    }
}

void xfFrameTimer::Flash()
{
    const bool inFront = QApplication::activeWindow() == &m_frame;
    if (!inFront && !m_flash) {
        QApplication::alert(&m_frame);
        m_flash = true;
    } else if (inFront && m_flash) {
        m_flash = false;
    }
}

void xfFrameTimer::UpdateApplicationBox()
{
    xfMainFrame* frame = asMainFrame(m_frame);
    if (!xfGetUIEnvironment()->m_applicationChoice || !frame || !frame->GetToolBar())
        return;
    QComboBox* box = frame->GetToolBar()->GetApplicationBox();
    if (!box)
        return;
    // The box names the current information system even while it is
    // greyed; it is never an empty box.
    if (box->count() == 0)
        if (xfMainFrameCommands* commands = xfGetMainFrameCommands(*frame))
            commands->FillApplicationBox(box);
    const bool viewsOpen = xfGetSessionViewServices().GetOpenSessionViewCount() > 0;
    if (viewsOpen && box->isEnabled())
        box->setEnabled(false);
    else if (!viewsOpen && !box->isEnabled())
        box->setEnabled(true);
}

void xfFrameTimer::UpdateWorkspaceBar()
{
    xfMainFrame* frame = asMainFrame(m_frame);
    if (!frame || !xfGetUIEnvironment()->m_workspaceBarFlag)
        return;
    QDockWidget* bar = frame->GetBar(xfMainFrame::IdWorkspaceBar);
    if (bar && bar->isHidden() && xfGetSessionViewServices().GetOpenSessionViewCount() == 0
        && xfCurrentSessionConfig().QVMSM)
        QTimer::singleShot(0, bar, &QWidget::show);
}

void xfFrameTimer::RefreshCommandsBar()
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    auto* job = dynamic_cast<xfJobModel*>(env->m_activeSessionJob);
    if (!env->m_CommandsBar || xfGetUIEnvironment()->m_reentryFlag.load() || !job || env->m_actionCounter.load() != 0)
        return;
    xfMainFrame* frame = asMainFrame(m_frame);
    xfCmdSrvBar* bar = xfGetMainFrameParts().GetCommandBar(xfMainFrame::IdCmdSrvBar);
    if (!frame || !bar)
        return;
    if (job->m_hoverKey == m_currentFieldKey)
        return;
    // The key is remembered even when the guard is taken, so the bar is
    // refreshed at the next change of field.
    m_currentFieldKey = job->m_hoverKey;
    if (!xfGetMainFrameParts().BarHasContent(xfMainFrame::IdCmdSrvBar))
        return;
    std::unique_lock<std::recursive_mutex> lock(xfGetRequestGuard(), std::try_to_lock);
    if (lock.owns_lock())
        xfRefreshCmdSrvBar();
}

void xfFrameTimer::ServeTimerEvent(const xfTimerEvent& event)
{
    switch (event.GetKind()) {
    case KindNotificationPoll:
        // Used up without a poll while minimised.
        if (!m_frame.isMinimized())
            PollNotifications();
        break;
    case KindKeepAlive:
        if (m_notificationSession) {
            // Never beside a running request, on another thread or inside
            // one on this thread: the keep-alive waits for the next period.
            std::unique_lock<std::recursive_mutex> lock(xfGetRequestGuard(), std::try_to_lock);
            if (!lock.owns_lock() || xfRequestIsUnderWay())
                break;
            xf400EnvironmentControl* env = xfGetEnvironment();
            m_notificationSession->SendAlive(env->GetJobName(), env->m_firstJobSessionKey, kAnyProgramKey);
        }
        break;
    default:
        break;
    }
}

void xfFrameTimer::PollNotifications()
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    // Made once and kept; a failed connection is tried again at the next
    // poll that falls due.
    if (!m_notificationSession)
        m_notificationSession = xfOpenEnvironmentSession();
    if (env->m_UseNotificationAgent) {
        // Only regular files of the user in the notification folder, named
        // by a bare name, are taken.
        const QString path = xfTakeNotificationFile(*env);
        if (path.isEmpty())
            return;
        xfQuovane400Response answer;
        const bool decoded = answer.DecodeHostResponse(path) != 0;
        // Deleted whether or not it leads to a command.
        QFile::remove(path);
        if (decoded)
            RunNotifiedCommand(answer.m_action, answer.m_commandResult, true);
        return;
    }
    if (!m_notificationSession || m_notificationSession->RetrieveMessages(env->GetUser()) <= 0)
        return;
    xfQuovane400Response answer;
    if (answer.DecodeHostResponseBuffer(m_notificationSession->GetBuffer(), m_notificationSession->GetBodyLength()))
        RunNotifiedCommand(answer.m_action, answer.m_commandResult, false);
}

bool xfFrameTimer::RunNotifiedCommand(const QString& action, const QString& command, bool bringToFront)
{
    const QString trimmed = command.trimmed();
    if (action != QLatin1String("PROCEED") || trimmed.isEmpty() || trimmed == xfGetEnvironment()->GetUser())
        return false;
    xfTrace(QStringLiteral("Notification command: %1").arg(trimmed));
    if (!bringToFront) {
        RunCommand(trimmed);
        return true;
    }
    // In front for the command; raising keeps the frame's place and size.
    m_frame.show();
    m_frame.raise();
    m_frame.activateWindow();
    RunCommand(trimmed);
    return true;
}

void xfFrameTimer::RunCommand(const QString& command)
{
    // With an active job the command runs as its linked program (a new
    // session that carries the job's keys); else as a session of its own.
    if (xfGetEnvironment()->m_activeSessionJob && xfGetFrameCommandServices().RunInActiveJob(command))
        return;
    xfGetUIEnvironment()->OpenDocument(command, 1);
}
