#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QMainWindow;
class QTimer;
class xfQuovane400Session;
class xfTimerEvent;

// The 400 ms step of a main frame: flashes the frame when it is not in
// front, keeps the tool bar's application box and the workspace bar in
// step with the open sessions, refreshes the command-services bar when the
// current field changes, and serves the environment's timer events: the
// notification poll (kind 3) and the keep-alive (kind 2). Everything runs
// on the user-interface thread; the HTTP exchanges go through the frame's
// own notification session, made by the first poll.
class xfFrameTimer : public QObject
{
    Q_OBJECT
public:
    static constexpr int Interval = 400;
    static constexpr int KindKeepAlive = 2;
    static constexpr int KindNotificationPoll = 3;

    // The timer is owned by `frame` and started at once.
    explicit xfFrameTimer(QMainWindow& frame);
    ~xfFrameTimer() override;

    // One step (also what the timer runs). A step that arrives while one
    // runs (through a modal loop the step opened) does nothing.
    void Step();
    void Stop();
    // Whether the step shows the workspace bar again when no session is
    // open (on; a session window of its own has no workspace bar).
    void SetWorkspaceStep(bool on) { m_workspaceStep = on; }
    bool HasWorkspaceStep() const { return m_workspaceStep; }
    QTimer* GetTimer() const { return m_timer; }

    xfQuovane400Session* GetNotificationSession() const { return m_notificationSession.get(); }
    const QString& GetCurrentFieldKey() const { return m_currentFieldKey; }
    // A session view went: the next field the timer sees refreshes the bar.
    void ForgetCurrentFieldKey() { m_currentFieldKey.clear(); }
    bool IsFlashing() const { return m_flash; }
    bool IsInStep() const { return m_inStep; }

private:
    void Flash();
    void UpdateApplicationBox();
    void UpdateWorkspaceBar();
    void RefreshCommandsBar();
    void ServeTimerEvent(const xfTimerEvent& event);
    void PollNotifications();
    // Decodes an answer and runs its command when it asks for one; false
    // when it does not decode or asks for nothing.
    bool RunNotifiedCommand(const QString& action, const QString& command, bool bringToFront);
    void RunCommand(const QString& command);

    QMainWindow& m_frame;
    QTimer* m_timer = nullptr;
    bool m_inStep = false;
    bool m_workspaceStep = true;
    bool m_flash = false;
    QString m_currentFieldKey;
    std::unique_ptr<xfQuovane400Session> m_notificationSession;
};
