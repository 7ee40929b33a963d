#pragma once

#include "model/xfModelObserver.h"
#include "shell/xfBarPosition.h"

#include <QImage>
#include <QMainWindow>
#include <QPointer>

#include <array>
#include <memory>
#include <utility>

class QAction;
class QDockWidget;
class QTimer;
class xfCustomKeys;
class xfMenuModel;
class xfFrameTimer;
class xfMenuNode;
class xfOutputControlBar;
class xfServicesToolBar;
class xfStatusBar;
class xfWorkbook;

// The main window of the client: the workbook whose tabs are the session
// documents, the docked bars (each a QDockWidget named by its bar id), the
// status bar with the active session's messages, job and objects, and the
// 400 ms timer. It observes the environment and keeps the bars' places in
// the settings as the bar records.
class xfMainFrame : public QMainWindow, public xfModelObserver
{
    Q_OBJECT
public:
    enum BarId {
        IdToolBar = 59392,
        IdCmdSrvBar = 59138,
        IdFKeysBar = 59139,
        IdOptionsBar = 59140,
        IdWorkspaceBar = 2081,
        IdOutputBar = 9027,
        IdSflSettingsBar = 7423,
    };
    // Status-bar panes.
    enum Pane { PaneMessage, PaneDown, PaneUp, PaneObjects, PaneJob, PaneProgram, PaneFormat, PaneField, PaneLogo };

    explicit xfMainFrame(QWidget* parent = nullptr);
    ~xfMainFrame() override;

    // A session window of its own (xfMTIFrame) rather than the workbook.
    bool IsTopLevelSession() const { return m_topLevel; }

    // The creation steps: status bar, bars at their recorded places,
    // hidden start, workbook mode, timer. 0, or -1 when a bar that has
    // content cannot be made.
    int Create();

    // Shows the frame for the start-up: maximised when the sessions open
    // maximised, else in the state asked for.
    void ActivateFrame(Qt::WindowStates requested = Qt::WindowNoState);

    xfStatusBar* GetStatusBar() const { return m_statusBar; }
    xfWorkbook* GetWorkbook() const { return m_workbook; }
    // The bar of `id`; null when it is absent.
    QDockWidget* GetBar(int id) const;
    // The services tool bar and the output bar; null when absent.
    xfServicesToolBar* GetToolBar() const;
    xfOutputControlBar* GetOutputBar() const;
    // The 400 ms timer's step and its state; null before Create.
    xfFrameTimer* GetFrameTimer() const { return m_frameTimer; }
    // A refresh of the command-services bar waits for the next session view
    // that becomes active (the command-activation session drops it when it
    // closes).
    void SetCommandBarRefreshPending(bool on) { m_commandBarRefreshPending = on; }
    bool IsCommandBarRefreshPending() const { return m_commandBarRefreshPending; }
    bool IsClosing() const { return m_closing; }
    // True once: the first session document of a hidden start hides the
    // frame until its form has sized it.
    bool TakeFirstShow() { return std::exchange(m_firstShow, false); }

    // --- panes ----------------------------------------------------------
    void ResetSessionPanes();
    void ShowSessionMessages();
    void ShowMessage(const QString& text);
    void ShowFieldPane(int flag);
    void ShowFormatPane(int flag);
    void ShowProgramPane(int flag);
    void ShowObjectsPane(int flag);
    void ShowJobPane(int flag);
    void ShowObjectAlertPane(int flag);
    // The back colour of the panes: the drawing style's with the
    // integrated look, else the button face.
    static quint32 PaneBackColour();
    int MessageCount() const { return m_messageCount; }
    int BrowseIndex() const { return m_browseIndex; }

    // --- bars -------------------------------------------------------------
    QRect GetSessionArea();
    // Cuts `area` by a visible docked bar according to its side.
    void ClipToDockedBar(QDockWidget* bar, const QRect& barRect, QRect& area) const;
    bool HasCommandBars() const;
    virtual void ToggleWorkspace();
    // The place the docking gives a bar now (side Floating when it floats).
    xfBarState BarState(int id) const;
    // Docks bars at their places, rows and columns in order.
    void DockBars(const QList<QPair<int, xfBarPosition>>& places);
    void RememberBarPositions();
    // Floats a bar at a screen point kept so that 10 pixels of it stay
    // inside the work area of the screen nearest to the point.
    void FloatBar(QDockWidget* bar, const QPoint& point);
    static QPoint ClampFloatingPoint(const QRect& workArea, const QSize& barSize, const QPoint& point);

    // --- subfile settings bar (made on first use, floating) ---------------
    void CreateSubfileSettingsBar();
    bool IsSubfileSettingsBarShown() const;
    QDockWidget* GetSubfileSettingsBar();
    // Shows the bar above the grid's rows (below them when there is no room)
    // or hides it.
    void ShowSubfileSettingsBar(void* subfileControl, int x, int top, int bottom, bool show, void* subfile);
    // The places kept for the restore after minimising (side -1: none).
    const std::array<xfBarPosition, 4>& RememberedPositions() const { return m_remembered; }
    void SaveBarPositions();

    // --- environment ------------------------------------------------------
    void AddKeepAliveEvent();
    // The periods of the keep-alive (600 s) and of the notification poll
    // (60 s, 1 s with the notification agent), settings of the user section
    // ("KeepAliveSeconds", "NotificationPollSeconds").
    static int KeepAlivePeriod();
    static int NotificationPollPeriod(bool agent);
    // Takes every keep-alive event off the environment's timer list.
    void RemoveKeepAliveEvents();
    void ReadIconSettings();
    void ApplyVisualStyle();
    void SetBackgroundPicture(const QImage& picture, int mode);
    void DeleteBackgroundPicture() { m_backgroundPicture = QImage(); }

    // The keys under which a recorded synchronisation is saved: language,
    // group, information system and user, each used when it has a value,
    // unless the synchronisation is a standard one.
    void GetSyncKeys(xfCustomKeys& keys) const;

    // --- the user's host menu ---------------------------------------------
    // The menu the workspace bar shows, loaded at creation from the menu
    // document the sign-on cached (else the local "menu.xml").
    xfMenuModel& GetUserMenu() const { return *m_userMenu; }
    // The node whose shortcut or program is `text` (upper-cased first);
    // null when none matches or the menu is empty.
    virtual xfMenuNode* FindMenuCommand(const QString& text) const;
    // `node` itself when it is a leaf that matches, else its first child
    // that matches, depth first; null when none does.
    static xfMenuNode* FindMenuNode(xfMenuNode* node, const QString& text);

    // Whether the pointer was noted in (or left) the floating subfile
    // settings bar while it hides itself.
    bool IsPointerNotedInSubfileSettingsBar() const { return m_pointerNoted; }
    // Whether the pointer is away from the bars' buttons: a bar button
    // clears it when the pointer enters and sets it when the pointer leaves.
    bool IsPointerAway() const { return m_pointerAway; }
    void SetPointerAway(bool away) { m_pointerAway = away; }

    void OnUpdate(xfObservedModel* model, xfModelMessage* message) override;

    // The commands both main frames handle alike: true when `id` is one of
    // them. The update sets the action's enabled and checked state.
    bool OnSharedCommand(int id);
    bool UpdateSharedCommand(int id, QAction* action) const;

    // The status bar's left click (bar coordinates): message browsing.
    void OnStatusBarClick(const QPoint& point);

protected:
    // The frame of a top-level session: no workbook, no workspace or
    // output bar, and a timer without the workspace step.
    enum class Kind { Main, TopLevelSession };
    xfMainFrame(QWidget* parent, Kind kind);

    // The window's place and size under the main frame's keys.
    void SavePlacement();
    // The warning of closing while sessions are open; false when the user
    // keeps the window.
    bool ConfirmUnexpectedClose();
    void StopTimer();
    void SetClosing(bool on) { m_closing = on; }

    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateStatusBar();
    QDockWidget* CreateBar(int id, const QString& title);
    void ShowArrows(bool downActive, bool upActive);
    // The program, format, field and objects panes (and the alert pane
    // when the logo is hidden) for the active job.
    void ShowFormatPanes();
    void ShowBrowsedMessage(const QStringList& messages, int colourIndex);
    void ApplyHiddenStart();
    void LoadUserMenu();
    // The mouse while the subfile settings bar hides itself; true when the
    // event was looked at.
    void TrackSubfileSettingsBar(QEvent* event);

    bool m_topLevel = false;
    xfStatusBar* m_statusBar = nullptr;
    xfWorkbook* m_workbook = nullptr;
    QTimer* m_timer = nullptr;
    bool m_commandBarRefreshPending = false;
    xfFrameTimer* m_frameTimer = nullptr;
    QImage m_backgroundPicture;
    int m_backgroundMode = 0;
    int m_messageCount = 0;
    int m_browseIndex = 0;
    bool m_closing = false;
    bool m_firstShow = true;
    bool m_sflBarCreated = false;
    bool m_pointerNoted = false;
    bool m_pointerAway = true;
    std::unique_ptr<xfMenuModel> m_userMenu;
    QPoint m_sflBarPlace;
    // Tool bar, command-services, function-key and options bars.
    std::array<xfBarPosition, 4> m_remembered;
};
