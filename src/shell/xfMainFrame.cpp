/*
 * Builds the client's window with its status bar and dockable bars, places the bars from saved
 * settings and writes their places back on closing. Create() has to follow construction, which
 * leaves out the bars, the status panes and the timer. After that, control arrives as model
 * messages in OnUpdate(), clicks on the status bar, timer ticks and Qt events, and the pane
 * methods draw what the active job reports. BarState() and DockBars() are counterparts: one turns
 * docks into position records, the other records into docks. A flag set at construction trims the
 * same code for a window around one session.
 */
#include "shell/xfMainFrame.h"
#include "shell/xfMainFrameCommands.h"

#include "bars/core/xfMenuModel.h"
#include "bars/xfStatusBar.h"
#include "environment/ui/xf400UIEnvironmentControl.h"
#include "environment/xfCustomKeys.h"
#include "environment/xfDrawingStyle.h"
#include "environment/xfDrawingStyles.h"
#include "environment/xfProfileSettings.h"
#include "environment/xfSessionConfig.h"
#include "environment/xfSettingsCatalogue.h"
#include "foundation/xfResourceStrings.h"
#include "host/ui/xfMessageBox.h"
#include "host/xfQuovane400Message.h"
#include "host/xfSignOnServices.h"
#include "model/xfModelMessage.h"
#include "model/xfTimerEvent.h"
#include "queries/core/xfSQLThreadManager.h"
#include "shell/xfDrawingAndFormatting.h"
#include "shell/xfFrameTimer.h"
#include "shell/xfMTIFrame.h"
#include "shell/xfMainFrameServices.h"
#include "shell/xfOutputControlBar.h"
#include "shell/xfServicesToolBar.h"
#include "shell/xfWorkbook.h"

#include <QAction>
#include <QCloseEvent>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QMoveEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QDockWidget>
#include <QToolBar>
#include <QMenuBar>
#include <QStyle>
#include <QTabBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// The message box of the close warning: OK and Cancel with the stop icon.
constexpr int kOkCancelStop = 0x01 | 0x10;

// Alert colours (0x00BBGGRR): red text on pale yellow in the message
// pane, on light orange in the objects and alert panes.
constexpr quint32 kAlertText = 0x0000FF;
constexpr quint32 kAlertBack = 0x80FFFF;
constexpr quint32 kObjectsBack = 0x9FCFFF;
// ShowJobPane() picks between these two by m_ownJobMode: pale green for the own job mode, pale
// magenta otherwise.
constexpr quint32 kOwnJobBack = 0xDDFFDD;
constexpr quint32 kOtherJobBack = 0xFFDDFF;

QString S(const char* text)
{
    return QString::fromLatin1(text);
}

quint32 systemColour(int index)
{
    return xfGetStyleColourSource().SystemColour(index);
}

Qt::DockWidgetArea areaOf(int side)
{
    // Floating has no area of its own and would fall to the top here; DockBars() handles floating
    // bars before it asks.
    switch (side) {
    case xfBarPosition::Left: return Qt::LeftDockWidgetArea;
    case xfBarPosition::Right: return Qt::RightDockWidgetArea;
    case xfBarPosition::Bottom: return Qt::BottomDockWidgetArea;
    default: return Qt::TopDockWidgetArea;
    }
}

int sideOf(Qt::DockWidgetArea area)
{
    // A dock outside the layout has no dock area and is reported as Top.
    switch (area) {
    case Qt::LeftDockWidgetArea: return xfBarPosition::Left;
    case Qt::RightDockWidgetArea: return xfBarPosition::Right;
    case Qt::BottomDockWidgetArea: return xfBarPosition::Bottom;
    default: return xfBarPosition::Top;
    }
}

bool horizontalSide(int side)
{
    return side == xfBarPosition::Top || side == xfBarPosition::Bottom;
}

QString trimmedOrBlank(const QString& text)
{
    return text.trimmed();
}

} // namespace

xfMainFrame::xfMainFrame(QWidget* parent)
    : xfMainFrame(parent, Kind::Main)
{
}

xfMainFrame::xfMainFrame(QWidget* parent, Kind kind)
    : QMainWindow(parent), m_topLevel(kind == Kind::TopLevelSession)
{
    setObjectName(m_topLevel ? QStringLiteral("xfMTIFrame") : QStringLiteral("xfMainFrame"));
    setWindowTitle(QStringLiteral("Quovane400"));
    setDockNestingEnabled(true);
    setGeometry(0, 0, 800, 550);
    m_userMenu = std::make_unique<xfMenuModel>();
    // A session window gets no workbook, so m_workbook has to be tested before use wherever both
    // kinds of frame can come.
    if (!m_topLevel) {
        m_workbook = new xfWorkbook(this);
        setCentralWidget(m_workbook);
    }
    // A side of -1 marks a record as unset; changeEvent() tests for it before it docks anything
    // from these records.
    for (xfBarPosition& p : m_remembered)
        p = {-1, -1, -1, -1.0, -1};
}

xfMainFrame::~xfMainFrame()
{
    // The commands follow the application's focus changes; closing windows
    // change the focus while the frame is taken down, which must not reach
    // a frame that is no longer whole.
    delete xfGetMainFrameCommands(*this);
    // The filter sits on the application, so mouse events of other widgets would still enter
    // eventFilter() while this frame's members are being destroyed.
    if (m_sflBarCreated)
        qApp->removeEventFilter(this);
    if (m_timer)
        m_timer->stop();
}

void xfMainFrame::ActivateFrame(Qt::WindowStates requested)
{
    // The environment's setting wins over the requested state. ApplyHiddenStart() turns it on, so
    // a frame that started hidden comes up maximised when it is activated.
    if (xfGetEnvironment()->m_MaximizeSession)
        setWindowState(Qt::WindowMaximized);
    else
        setWindowState(requested);
    show();
    activateWindow();
    update();
}

QDockWidget* xfMainFrame::GetBar(int id) const
{
    // The object name is the id in decimal, as CreateBar() sets it. The result is null for a bar
    // that was not created, and callers have to expect that.
    return findChild<QDockWidget*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

xfServicesToolBar* xfMainFrame::GetToolBar() const
{
    QDockWidget* bar = GetBar(IdToolBar);
    return bar ? qobject_cast<xfServicesToolBar*>(bar->widget()) : nullptr;
}

xfOutputControlBar* xfMainFrame::GetOutputBar() const
{
    QDockWidget* bar = GetBar(IdOutputBar);
    return bar ? qobject_cast<xfOutputControlBar*>(bar->widget()) : nullptr;
}

QDockWidget* xfMainFrame::CreateBar(int id, const QString& title)
{
    // A bar whose subsystem gives it no content is left out.
    QWidget* content = xfGetMainFrameParts().CreateBarContent(id, this);
    if (!content)
        return nullptr;
    // The dock is only created here, not placed: it joins the layout when DockBars() or
    // CreateSubfileSettingsBar() adds it. The object name set below is the key by which GetBar()
    // finds it again.
    auto* dock = new QDockWidget(title, this);
    dock->setObjectName(QString::number(id));
    dock->setWidget(content);
    dock->setAllowedAreas(Qt::AllDockWidgetAreas);
    return dock;
}

int xfMainFrame::Create()
{
    xf400UIEnvironmentControl* ui = xfGetUIEnvironment();
    xf400EnvironmentControl* env = xfGetEnvironment();
    ApplyVisualStyle();
    ReadIconSettings();
    // From here on model messages can reach OnUpdate(); closeEvent() ends this once the user has
    // agreed to close.
    env->AddObserver(this);
    if (env->m_queryRunner)
        env->m_queryRunner->LoadConnectionSettings();

    // One notification poll serves every frame: a session window opened
    // beside the main frame does not ask the gateway a second time.
    const bool agent = xfGetProfileBool(S(xfSettings::kSectionUser), S(xfSettings::kUseNotificationAgent), false);
    // The main frame adds a poll in any case; a session window adds one only if no event of that
    // kind is registered yet.
    const auto& events = env->GetTimerEvents();
    const bool polling = std::any_of(events.begin(), events.end(), [](const auto& event) {
        return event && event->GetKind() == xfFrameTimer::KindNotificationPoll;
    });
    if (!m_topLevel || !polling)
        env->AddTimerEvent(std::make_unique<xfTimerEvent>(3, 0, 0, nullptr, NotificationPollPeriod(agent), 0, 0));

    CreateStatusBar();

    QList<QPair<int, xfBarPosition>> places;
    // An id enters this list only after its bar was created, so the loop that hides the bars can
    // use GetBar() without a null test.
    QList<int> hidden;
    xfBarPosition toolBar = xfBarKeys::DefaultToolBar();
    xfReadBarPosition(toolBar, S(xfBarKeys::kToolBar));
    if (CreateBar(IdToolBar, QString()))
        places.append({IdToolBar, toolBar});

    xfBarPosition cmdSrv = xfBarKeys::DefaultServicesCommandsBar();
    xfReadBarPosition(cmdSrv, S(xfBarKeys::kServicesCommandsBar));
    if (CreateBar(IdCmdSrvBar, QString())) {
        places.append({IdCmdSrvBar, cmdSrv});
        if (!env->m_CommandsBar)
            hidden.append(IdCmdSrvBar);
    }

    // A command bar saved hidden comes back hidden at its default place.
    auto commandBar = [&](int id, const char* key, const xfBarPosition& def) {
        xfBarPosition place = def;
        xfReadBarPosition(place, S(key));
        // Noted before the place is overwritten. The bar is still docked at the default place and
        // hidden afterwards, so it has a proper position when it is shown later.
        const bool savedHidden = place.IsSavedHidden();
        if (savedHidden)
            place = def;
        if (CreateBar(id, QString())) {
            places.append({id, place});
            if (savedHidden)
                hidden.append(id);
        }
    };
    commandBar(IdFKeysBar, xfBarKeys::kFKeysBar, xfBarKeys::DefaultFKeysBar());
    commandBar(IdOptionsBar, xfBarKeys::kOptionsBar, xfBarKeys::DefaultOptionsBar());

    // Read as the settings have it; the workspace bar always starts at the right.
    xfBarPosition menuBar = xfBarKeys::DefaultMenuBar();
    xfReadBarPosition(menuBar, S(xfBarKeys::kMenuBar));
    // A session window of its own has neither the workspace bar with the
    // user's host menu nor the output bar.
    if (!m_topLevel) {
        LoadUserMenu();
        if (CreateBar(IdWorkspaceBar, QString())) {
            places.append({IdWorkspaceBar, xfBarKeys::DefaultMenuBar()});
            if (!ui->m_workspaceBarFlag)
                hidden.append(IdWorkspaceBar);
        }
        // The output bar's place does not come from the settings: it starts at the bottom with
        // 0.75 of the frame's width, 600 pixels at a width of 800, and is 100 high.
        if (CreateBar(IdOutputBar, QStringLiteral("Finestra messaggi")))
            places.append({IdOutputBar, {0, 0, xfBarPosition::Bottom, 0.75, 100}});
    }

    // Docking comes before hiding: DockBars() gives each bar back the visibility it found, and the
    // bars to be hidden need their place in the layout first.
    DockBars(places);
    for (int id : hidden)
        GetBar(id)->hide();

    // Has to follow the docking, since it docks the command bars anew, and has to precede the
    // workbook test below, since it may set m_WorkBookMode to 0.
    ApplyHiddenStart();

    if (env->m_WorkBookMode && m_workbook)
        m_workbook->SetWorkbookMode(true);

    m_frameTimer = new xfFrameTimer(*this);
    // A session window has no workspace bar, so the timer's workspace step is switched off for it.
    m_frameTimer->SetWorkspaceStep(!m_topLevel);
    m_timer = m_frameTimer->GetTimer();
    connect(m_timer, &QTimer::timeout, this, [this] { xfGetMainFrameParts().TimerStep(*this); });

    xfGetMainFrameParts().InstallCommands(*this);
    ShowJobPane(0);
    // With "UseNotificationAgent" on, host notifications come only through
    // the agent: every frame makes sure it runs.
    ui->StartNotificationAgent();
    // Fills m_remembered with the places just docked, so the records are valid before the frame is
    // first minimised.
    RememberBarPositions();
    return 0;
}

void xfMainFrame::ApplyHiddenStart()
{
    // A QVWRID other than 0 asks for a start without a visible main window. The settings changed
    // further down belong to the shared environment and so hold beyond this frame.
    xfSessionConfig& config = xfCurrentSessionConfig();
    if (!config.QVWRID)
        return;
    xf400EnvironmentControl* env = xfGetEnvironment();
    // A session window of its own always starts hidden in this mode: it
    // has its session already.
    if (!m_topLevel && !m_userMenu->FindDefaultNode() && env->m_startCommand.isEmpty()) {
        // The main frame has neither a default menu node nor a start command to go on with, so the
        // mode is dropped and the frame starts normally. Clearing the value also turns the mode
        // off for whoever reads the configuration later.
        config.QVWRID = 0;
        return;
    }
    env->m_MaximizeSession = 1;
    env->m_WorkBookMode = 0;
    env->m_uiSwitches[3] = 0; // OptimizeGridWidth
    // The status bar has to exist by now, which is why Create() builds it before it calls this
    // method.
    m_statusBar->hide();
    if (menuWidget())
        menuWidget()->hide();
    for (int id : {int(IdToolBar), int(IdCmdSrvBar), int(IdOutputBar), int(IdWorkspaceBar)})
        if (QDockWidget* bar = GetBar(id))
            bar->hide();
    // The two command bars are the ones this mode docks again, at the top and 22 high. They are
    // restricted to the top area only after docking, and bars that were not created are skipped.
    QList<QPair<int, xfBarPosition>> top;
    if (GetBar(IdFKeysBar))
        top.append({IdFKeysBar, {1, 0, xfBarPosition::Top, 1.0, 22}});
    if (GetBar(IdOptionsBar))
        top.append({IdOptionsBar, {2, 0, xfBarPosition::Top, 1.0, 22}});
    DockBars(top);
    for (const auto& entry : top)
        GetBar(entry.first)->setAllowedAreas(Qt::TopDockWidgetArea);
    hide();
}

void xfMainFrame::LoadUserMenu()
{
    // The old nodes go first, so a second load does not add to them. Pointers returned earlier by
    // FindMenuCommand() must not be kept across this call.
    m_userMenu->DeleteAllNodes();
    const QString& cached = xfGetEnvironment()->m_currentMenuFile;
    if (!cached.isEmpty())
        m_userMenu->LoadMenuFile(cached);
    else
        m_userMenu->LoadLocalMenu(false);
}

xfMenuNode* xfMainFrame::FindMenuCommand(const QString& text) const
{
    // Only the searched text is put in upper case; shortcuts and commands are compared as the menu
    // holds them. The search goes depth first in menu order, so with duplicates the first match
    // wins.
    const QString key = text.toUpper();
    const xfMenuNodeList& roots = m_userMenu->GetRootNodes();
    for (int i = 0; i < roots.GetSize(); ++i)
        if (xfMenuNode* found = FindMenuNode(roots.GetAt(i), key))
            return found;
    return nullptr;
}

xfMenuNode* xfMainFrame::FindMenuNode(xfMenuNode* node, const QString& text)
{
    if (!node)
        return nullptr;
    // A node with children is just a group: its own shortcut and command are not looked at, and
    // the search ends with its children.
    if (!node->m_children.IsEmpty()) {
        for (int i = 0; i < node->m_children.GetSize(); ++i)
            if (xfMenuNode* found = FindMenuNode(node->m_children.GetAt(i), text))
                return found;
        return nullptr;
    }
    if (node->m_shortcut == text)
        return node;
    // The program a command calls: the text between its first "(" and the
    // ")" that follows it.
    const qsizetype open = node->m_command.indexOf(QLatin1Char('('));
    // For "CALL PGM(ABC)" open is 8 and close is 12, so the three characters from 9 on, "ABC", are
    // compared. Without a "(" both values are -1, and without a ")" close is -1, so the test below
    // fails in either case.
    const qsizetype close = open < 0 ? -1 : node->m_command.indexOf(QLatin1Char(')'), open + 1);
    if (close > open && node->m_command.mid(open + 1, close - open - 1) == text)
        return node;
    return nullptr;
}

// --- docking ------------------------------------------------------------

void xfMainFrame::DockBars(const QList<QPair<int, xfBarPosition>>& places)
{
    // The bars are sorted into layout order, then added one after another: the first bar of a row
    // goes to its side, the next ones are split off from their predecessor. Sizes are collected on
    // the way and applied at the end, when the whole layout stands. Ids without a bar are dropped
    // here.
    QList<QPair<QDockWidget*, xfBarPosition>> bars;
    for (const auto& entry : places)
        if (QDockWidget* dock = GetBar(entry.first))
            bars.append({dock, entry.second});
    // Side, then row, then column, so that the bars of one row follow each other, as the loop
    // below needs. The sort is stable: bars with the same position keep the order of the caller's
    // list.
    std::stable_sort(bars.begin(), bars.end(), [](const auto& a, const auto& b) {
        if (a.second.side != b.second.side)
            return a.second.side < b.second.side;
        if (a.second.row != b.second.row)
            return a.second.row < b.second.row;
        return a.second.column < b.second.column;
    });
    QList<QDockWidget*> rowFirst;
    QList<int> thickness;
    // Index 0 holds the bars of the top and bottom sides, measured in width; index 1 those of the
    // left and right sides, measured in height.
    QList<QDockWidget*> alongDocks[2];
    QList<int> alongSizes[2];
    int lastSide = -1, lastRow = 0;
    QDockWidget* previous = nullptr;
    for (const auto& [dock, place] : bars) {
        // Read before removeDockWidget(), which hides the dock. Without it a visible bar would
        // stay hidden after being docked again.
        const bool wasHidden = dock->isHidden();
        if (dockWidgetArea(dock) != Qt::NoDockWidgetArea || dock->isFloating())
            removeDockWidget(dock);
        dock->setFloating(false);
        if (place.side == xfBarPosition::Floating) {
            // Docked at the top first, so that the layout knows the bar before it floats. The loop
            // variables stay as they are, so a floating bar does not break up a row.
            addDockWidget(Qt::TopDockWidgetArea, dock);
            dock->setFloating(true);
            dock->setVisible(!wasHidden);
            continue;
        }
        const bool horizontal = horizontalSide(place.side);
        const Qt::Orientation across = horizontal ? Qt::Vertical : Qt::Horizontal;
        const Qt::Orientation along = horizontal ? Qt::Horizontal : Qt::Vertical;
        // Take three top bars at row 0 column 0, row 0 column 1 and row 1 column 0. The first is
        // added to the side, the second is split off beside it, and the third opens a new row
        // because its row differs from lastRow.
        if (place.side != lastSide || place.row != lastRow || !previous) {
            addDockWidget(areaOf(place.side), dock, across);
            rowFirst.append(dock);
            // The record's height is the thickness across the side, which is a width for bars at
            // the left or right. Without a positive value 40 is used for horizontal bars and 76
            // for vertical ones.
            thickness.append(place.height > 0 ? place.height : (horizontal ? 40 : 76));
        } else {
            splitDockWidget(previous, dock, along);
        }
        const int length = horizontal ? width() : height();
        if (place.fraction > 0.0) {
            // A fraction of 0.75 in a frame 800 wide gives 600. The lower limit of 1 is there
            // because resizeDocks() wants sizes above zero.
            int size = qMax(1, int(std::lround(place.fraction * length)));
            // A tool bar is as long as its entries: the fraction only sizes
            // the bars that lay out their own rows. Cut to the side, the
            // bars beside it keep their minimum.
            if (qobject_cast<QToolBar*>(dock->widget())) {
                const QSize natural = dock->sizeHint();
                size = qMax(size, horizontal ? natural.width() : natural.height());
            }
            alongDocks[horizontal ? 0 : 1].append(dock);
            alongSizes[horizontal ? 0 : 1].append(size);
        }
        dock->setVisible(!wasHidden);
        previous = dock;
        lastSide = place.side;
        lastRow = place.row;
    }
    QList<QDockWidget*> topBottom, sides;
    QList<int> topBottomSizes, sideSizes;
    // The side is read back from the layout. Dock and size are appended in the same step, because
    // resizeDocks() pairs the two lists by index.
    for (int i = 0; i < rowFirst.size(); ++i) {
        const bool horizontal = horizontalSide(sideOf(dockWidgetArea(rowFirst[i])));
        (horizontal ? topBottom : sides).append(rowFirst[i]);
        (horizontal ? topBottomSizes : sideSizes).append(thickness[i]);
    }
    if (!topBottom.isEmpty())
        resizeDocks(topBottom, topBottomSizes, Qt::Vertical);
    if (!sides.isEmpty())
        resizeDocks(sides, sideSizes, Qt::Horizontal);
    if (!alongDocks[0].isEmpty())
        resizeDocks(alongDocks[0], alongSizes[0], Qt::Horizontal);
    if (!alongDocks[1].isEmpty())
        resizeDocks(alongDocks[1], alongSizes[1], Qt::Vertical);
}

xfBarState xfMainFrame::BarState(int id) const
{
    xfBarState state;
    QDockWidget* dock = GetBar(id);
    if (!dock)
        return state;
    // For an id without a bar the method has already returned, with the state as it was
    // constructed, so callers look at exists before they use the place.
    state.exists = true;
    state.visible = !dock->isHidden();
    xfBarPosition& p = state.place;
    if (dock->isFloating()) {
        // A floating bar has no row or column; its record keeps the height, and 1.0 as the
        // fraction.
        p = {0, 0, xfBarPosition::Floating, 1.0, dock->height()};
        return state;
    }
    p.side = sideOf(dockWidgetArea(dock));
    const bool horizontal = horizontalSide(p.side);
    auto across = [&](const QWidget* w) { return horizontal ? w->y() : w->x(); };
    auto along = [&](const QWidget* w) { return horizontal ? w->x() : w->y(); };
    // Rows are the distinct positions across the side, columns the order
    // along a row, among the bars shown there.
    QList<int> rows;
    QList<int> columns;
    for (QDockWidget* other : findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (other->isHidden() || other->isFloating() || dockWidgetArea(other) != dockWidgetArea(dock))
            continue;
        // With bars at y 0, 0 and 40 the list becomes 0 and 40, so the bar at 40 is in row 1. The
        // two at 0 share row 0, and their x positions decide their columns.
        if (!rows.contains(across(other)))
            rows.append(across(other));
        if (across(other) == across(dock))
            columns.append(along(other));
    }
    std::sort(rows.begin(), rows.end());
    std::sort(columns.begin(), columns.end());
    // A hidden bar was skipped above and might not be found in the lists, where indexOf() would
    // give -1; it is recorded at row 0, column 0 instead.
    p.row = state.visible ? int(rows.indexOf(across(dock))) : 0;
    p.column = state.visible ? int(columns.indexOf(along(dock))) : 0;
    const int sideLength = horizontal ? width() : (centralWidget() ? centralWidget()->height() : height());
    const int length = horizontal ? dock->width() : dock->height();
    // Rounded to two decimals and capped at 1.0: a bar 610 wide in a frame of 800 gives 0.7625,
    // stored as 0.76. A side without length counts as fully taken, which also avoids a division by
    // zero.
    p.fraction = sideLength > 0 ? std::min(1.0, std::round(100.0 * length / sideLength) / 100.0) : 1.0;
    p.height = horizontal ? dock->height() : dock->width();
    return state;
}

void xfMainFrame::SaveBarPositions()
{
    const xfBarRecords r = xfComputeBarRecords(BarState(IdToolBar), BarState(IdFKeysBar), BarState(IdOptionsBar),
                                               BarState(IdCmdSrvBar));
    // A bar without a record is not written, so the value already in the settings stays.
    if (r.hasToolBar)
        xfWriteBarPosition(r.toolBar, S(xfBarKeys::kToolBar));
    if (r.hasFKeys)
        xfWriteBarPosition(r.fkeys, S(xfBarKeys::kFKeysBar));
    if (r.hasOptions)
        xfWriteBarPosition(r.options, S(xfBarKeys::kOptionsBar));
    if (r.hasCmdSrv)
        xfWriteBarPosition(r.cmdSrv, S(xfBarKeys::kServicesCommandsBar));
}

void xfMainFrame::RememberBarPositions()
{
    const xfBarRecords r = xfComputeBarRecords(BarState(IdToolBar), BarState(IdFKeysBar), BarState(IdOptionsBar),
                                               BarState(IdCmdSrvBar));
    const xfBarPosition unset{-1, -1, -1, -1.0, -1};
    // The order tool bar, services commands, function keys, options has to match the ids array in
    // changeEvent(), which pairs the two by index.
    m_remembered[0] = r.hasToolBar ? r.toolBar : unset;
    m_remembered[1] = r.hasCmdSrv ? r.cmdSrv : unset;
    m_remembered[2] = r.hasFKeys ? r.fkeys : unset;
    m_remembered[3] = r.hasOptions ? r.options : unset;
}

void xfMainFrame::resizeEvent(QResizeEvent* event)
{
    // The command bars do not lay their buttons out while the frame itself
    // is being sized; a size without width or height lays nothing out.
    xfMainFrameParts& parts = xfGetMainFrameParts();
    const int commandBars[] = {IdFKeysBar, IdOptionsBar, IdCmdSrvBar};
    for (int id : commandBars)
        parts.SetBarRelayout(id, false);
    // Skipping the base class leaves the dock layout as it is for an empty size. The relayout is
    // switched on again below in either case, so the bars are not left frozen.
    if (event->size().width() != 0 && event->size().height() != 0)
        QMainWindow::resizeEvent(event);
    for (int id : commandBars)
        parts.SetBarRelayout(id, true);
}

void xfMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Leaving the client: the speaker says its last text again on return.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        xfGetMainFrameParts().ForgetSpokenText();
    // Only the integrated look keeps the bar places over minimising; in the other look the layout
    // is left to Qt.
    if (event->type() != QEvent::WindowStateChange || !xfStyleIntegratedLook())
        return;
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    // The old state tells a real change from others: going from maximised to full screen, for
    // example, satisfies neither branch below.
    const bool wasMinimised = change->oldState() & Qt::WindowMinimized;
    if (isMinimized() && !wasMinimised) {
        RememberBarPositions();
    } else if (wasMinimised && !isMinimized() && m_remembered[0].side != -1 && GetBar(IdToolBar)) {
        // Reached when the frame comes back from the minimised state and the tool bar has a valid
        // record. Bars without a record or saved as hidden are not docked again.
        QList<QPair<int, xfBarPosition>> places;
        const int ids[4] = {IdToolBar, IdCmdSrvBar, IdFKeysBar, IdOptionsBar};
        for (int i = 0; i < 4; ++i)
            if (m_remembered[i].side != -1 && !m_remembered[i].IsSavedHidden())
                places.append({ids[i], m_remembered[i]});
        DockBars(places);
        // The records are used up, so a later restore needs a fresh set from the next minimising.
        for (xfBarPosition& p : m_remembered)
            p = {-1, -1, -1, -1.0, -1};
    }
}

QPoint xfMainFrame::ClampFloatingPoint(const QRect& work, const QSize& size, const QPoint& point)
{
    // Keeps at least 10 pixels of the bar on the screen. QRect::right() is the last pixel inside,
    // hence the + 1. On a work area from 0 with a width of 1920, x 2000 becomes 1910; a bar 300
    // wide at x -400 would end at -100 and is moved to -290, so that it ends at 10.
    int x = std::min(point.x(), work.right() + 1 - 10);
    if (x + size.width() < work.left() + 10)
        x = work.left() + 10 - size.width();
    int y = std::min(point.y(), work.bottom() + 1 - 10);
    if (y + size.height() < work.top() + 10)
        y = work.top() + 10 - size.height();
    return QPoint(x, y);
}

void xfMainFrame::FloatBar(QDockWidget* bar, const QPoint& point)
{
    if (!bar)
        return;
    // screenAt() gives null for a point between or outside the monitors; the frame's own screen is
    // used then, so the bar is brought back to where the user can reach it.
    QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen)
        screen = this->screen();
    const QPoint at = screen ? ClampFloatingPoint(screen->availableGeometry(), bar->size(), point) : point;
    // Floated before it is moved, since the layout decides the position of a docked bar.
    if (!bar->isFloating())
        bar->setFloating(true);
    bar->move(at);
}

void xfMainFrame::CreateSubfileSettingsBar()
{
    // The flag is set only once the bar exists. If the bar gets no content the next call tries
    // again, and after success the event filter is not installed a second time.
    if (m_sflBarCreated)
        return;
    if (QDockWidget* bar = CreateBar(IdSflSettingsBar, QString())) {
        addDockWidget(Qt::TopDockWidgetArea, bar);
        bar->setFloating(true);
        bar->hide();
        m_sflBarCreated = true;
        // The bar's auto-hide watches the mouse everywhere in the client.
        qApp->installEventFilter(this);
    }
}

bool xfMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    // Each widget a mouse event reaches passes here; windows are left out.
    if (watched->isWidgetType())
        TrackSubfileSettingsBar(event);
    // The event is only observed; the base class decides what happens to it, so tracking does not
    // swallow clicks.
    return QMainWindow::eventFilter(watched, event);
}

void xfMainFrame::TrackSubfileSettingsBar(QEvent* event)
{
    // Runs for the mouse events of all widgets in the client, so the cheap tests come first: the
    // event type, the button, then whether the bar is shown at all. A move carries no button of
    // its own, so the left button is asked for only on press and release.
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove)
        return;
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    if (type != QEvent::MouseMove && mouse->button() != Qt::LeftButton)
        return;
    if (!IsSubfileSettingsBarShown())
        return;
    QDockWidget* bar = GetBar(IdSflSettingsBar);
    if (!xfGetMainFrameParts().IsSubfileSettingsAutoHide(bar->widget()))
        return;
    // The floating bar's window with its own title and frame.
    const QRect place = bar->frameGeometry();
    const bool inside = place.contains(mouse->globalPosition().toPoint());
    if (type == QEvent::MouseMove) {
        // m_pointerNoted makes this happen once per entry: a move outside sets it, and the first
        // move inside places and shows the bar and clears it. Further moves inside do nothing
        // until the pointer has left, or until a left click inside has set the flag again.
        if (m_pointerNoted && inside) {
            FloatBar(bar, place.topLeft());
            bar->show();
            m_pointerNoted = false;
        } else if (!inside) {
            m_pointerNoted = true;
        }
        return;
    }
    if (inside)
        m_pointerNoted = true;
    else
        FloatBar(bar, place.topLeft());
}

bool xfMainFrame::IsSubfileSettingsBarShown() const
{
    // The flag spares the child search while the bar has not been created, which matters as this
    // is asked on mouse moves.
    const QDockWidget* bar = m_sflBarCreated ? GetBar(IdSflSettingsBar) : nullptr;
    return bar && !bar->isHidden();
}

QDockWidget* xfMainFrame::GetSubfileSettingsBar()
{
    CreateSubfileSettingsBar();
    return m_sflBarCreated ? GetBar(IdSflSettingsBar) : nullptr;
}

void xfMainFrame::ShowSubfileSettingsBar(void* subfileControl, int x, int top, int bottom, bool show, void* subfile)
{
    QDockWidget* bar = GetSubfileSettingsBar();
    if (!bar)
        return;
    if (!show) {
        bar->hide();
        return;
    }
    // Shown before its height is read, because a widget that has not been shown yet may not have
    // its final size.
    bar->show();
    const int height = bar->height();
    // The bar goes above the subfile if it fits: with top 300 and height 60 it lands at 170. With
    // top 100 the result is -30, so the space below is tried: on a screen 1080 high, bottom 500
    // gives 510, while bottom 1000 needs 1090 and the bar falls back to 20.
    int y = top - height - 70;
    if (y <= 5) {
        xfDrawingAndFormatting* drawing = xfGetDrawingAndFormatting();
        if (drawing->GetScreenHeight() <= 0)
            drawing->UpdateScreenSize(frameGeometry());
        y = bottom + height + 30 < drawing->GetScreenHeight() ? bottom + 10 : 20;
    }
    m_sflBarPlace = QPoint(x, y);
    xfGetMainFrameParts().AttachSubfileSettings(bar->widget(), subfileControl, subfile);
    FloatBar(bar, m_sflBarPlace);
}

void xfMainFrame::ClipToDockedBar(QDockWidget* bar, const QRect& r, QRect& area) const
{
    if (!bar || bar->isHidden() || bar->isFloating())
        return;
    // Moves one edge of the area to the inner side of the bar: a top bar at y 30 with height 40
    // sets the top to 70. The max and min let the area only shrink, so several bars can be applied
    // in any order.
    switch (sideOf(dockWidgetArea(bar))) {
    case xfBarPosition::Top: area.setTop(std::max(area.top(), r.y() + r.height())); break;
    case xfBarPosition::Left: area.setLeft(std::max(area.left(), r.x() + r.width())); break;
    case xfBarPosition::Right: area.setRight(std::min(area.right(), r.x() - 1)); break;
    case xfBarPosition::Bottom: area.setBottom(std::min(area.bottom(), r.y() - 1)); break;
    }
}

QRect xfMainFrame::GetSessionArea()
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    // Sessions that fit the window get the client area, moved down by the height of a title bar
    // and, in workbook mode, shortened by the tabs. The result is in screen coordinates, as it is
    // in the other branch.
    if (xfGetSessionViewServices().IsFitToWindow() && centralWidget()) {
        QWidget* client = centralWidget();
        QRect r = client->rect();
        const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight);
        r.translate(0, caption);
        if (env->m_WorkBookMode && m_workbook)
            if (QTabBar* tabs = m_workbook->TabBar())
                r.setBottom(r.bottom() - tabs->height());
        return QRect(client->mapToGlobal(r.topLeft()), r.size());
    }
    xfDrawingAndFormatting* drawing = xfGetDrawingAndFormatting();
    if (drawing->GetScreenWidth() <= 0)
        drawing->UpdateScreenSize(frameGeometry());
    // Starts with the whole screen and takes away what the frame's own parts cover. A minimised
    // frame covers nothing, so its bars are not asked.
    QRect area(0, 0, drawing->GetScreenWidth(), drawing->GetScreenHeight());
    if (!isMinimized()) {
        auto global = [](const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
        if (menuWidget() && menuWidget()->isVisible())
            area.setTop(std::max(area.top(), global(menuWidget()).bottom() + 1));
        // Only these four bars count; the workspace bar and the output bar do not reduce the area.
        for (int id : {int(IdToolBar), int(IdFKeysBar), int(IdOptionsBar), int(IdCmdSrvBar)})
            if (QDockWidget* bar = GetBar(id))
                ClipToDockedBar(bar, global(bar), area);
        if (m_statusBar && !m_statusBar->isHidden())
            area.setBottom(std::min(area.bottom(), global(m_statusBar).top() - 1));
    }
    if (env->m_WorkBookMode)
        area.adjust(3, 0, -7, -32);
    else
        area.adjust(0, 0, 0, 3);
    return area;
}

bool xfMainFrame::HasCommandBars() const
{
    const xfMainFrameParts& parts = xfGetMainFrameParts();
    return parts.BarHasContent(IdCmdSrvBar) || parts.BarHasContent(IdFKeysBar) || parts.BarHasContent(IdOptionsBar);
}

void xfMainFrame::ToggleWorkspace()
{
    QDockWidget* bar = GetBar(IdWorkspaceBar);
    if (!bar || !xfGetUIEnvironment()->m_workspaceBarFlag)
        return;
    // With QVMSM set, the workspace bar stays as it is while session views are open.
    if (xfCurrentSessionConfig().QVMSM && xfGetSessionViewServices().GetOpenSessionViewCount() > 0)
        return;
    bar->setVisible(bar->isHidden());
}

// --- environment --------------------------------------------------------

void xfMainFrame::AddKeepAliveEvent()
{
    // The 2 is the event kind; RemoveKeepAliveEvents() removes by the same number, so the two have
    // to change together.
    xfGetEnvironment()->AddTimerEvent(std::make_unique<xfTimerEvent>(2, 0, 0, nullptr, KeepAlivePeriod(), 0, 0));
}

int xfMainFrame::KeepAlivePeriod()
{
    // Seconds; the setting exists so that a short interval can be tried.
    const int seconds = xfGetProfileInt(S(xfSettings::kSectionUser), QStringLiteral("KeepAliveSeconds"), 600);
    // A setting of zero or below would not make a usable period, so the default of 600 is taken.
    return seconds > 0 ? seconds : 600;
}

int xfMainFrame::NotificationPollPeriod(bool agent)
{
    // The default depends on the agent: 1 second with it, 60 without. It also replaces a setting
    // of zero or below.
    const int fallback = agent ? 1 : 60;
    const int seconds =
        xfGetProfileInt(S(xfSettings::kSectionUser), QStringLiteral("NotificationPollSeconds"), fallback);
    return seconds > 0 ? seconds : fallback;
}

void xfMainFrame::RemoveKeepAliveEvents()
{
    xfGetEnvironment()->RemoveTimerEvents(2);
}

void xfMainFrame::ReadIconSettings()
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    // The key contains host and port, so the choice of icons is kept separately for each host.
    const QString key = S(xfSettings::kUseVistaIconsFmt).arg(env->GetHostAndPort());
    env->m_largeIconFlag = xfGetProfileBool(S(xfSettings::kSectionUser), key, false) ? 1 : 0;
    // The gateway may offer the large icons the setting does not know yet.
    if (xfStyleIntegratedLook() && !env->m_largeIconFlag)
        env->GetDrawingStyles().CheckLargeIcons();
}

void xfMainFrame::ApplyVisualStyle()
{
    // The dock widgets draw in the application's own style in either look;
    // the styles of the forms and bars are the environment's: the default
    // one first, then, in the integrated look, those the host keeps.
    xfDrawingStyles& styles = xfGetEnvironment()->GetDrawingStyles();
    styles.AddDefaultStyle();
    if (xfStyleIntegratedLook())
        styles.DownloadHostStyles();
}

void xfMainFrame::GetSyncKeys(xfCustomKeys& keys) const
{
    const xf400EnvironmentControl* env = xfGetEnvironment();
    const xfSessionConfig& config = xfCurrentSessionConfig();
    keys.m_standard = config.QVENSIN == 'Y' ? 1 : 0;
    keys.m_language = config.QVLANGID;
    keys.m_group = config.QVGRPID;
    keys.m_informationSystem = env->GetInformationSystem();
    keys.m_user = env->GetUser();
    // With QVENSIN at 'Y' the four selection flags stay 0, whatever the values are. Otherwise a
    // key is selected exactly when its value is not empty: a language and a user without a group
    // give 1 for those two and 0 for the group.
    const bool open = !keys.m_standard;
    keys.m_languageSelected = open && !keys.m_language.isEmpty() ? 1 : 0;
    keys.m_groupSelected = open && !keys.m_group.isEmpty() ? 1 : 0;
    keys.m_informationSystemSelected = open && !keys.m_informationSystem.isEmpty() ? 1 : 0;
    keys.m_userSelected = open && !keys.m_user.isEmpty() ? 1 : 0;
}

void xfMainFrame::SetBackgroundPicture(const QImage& picture, int mode)
{
    // Only stored; no repaint is requested here.
    m_backgroundPicture = picture;
    m_backgroundMode = mode;
}

// --- status bar ---------------------------------------------------------

quint32 xfMainFrame::PaneBackColour()
{
    if (xfStyleIntegratedLook())
        return xfGetEnvironment()->GetDrawingStyle()->m_mainFrameBack;
    return systemColour(xfColBtnFace);
}

void xfMainFrame::CreateStatusBar()
{
    // The 9 passed to CreateBar() is the length of this array and has to change with it.
    static const int ids[] = {0, 7015, 7018, 7075, 7077, 7033, 7040, 7043, 7023};
    m_statusBar = new xfStatusBar(this);
    setStatusBar(m_statusBar);
    if (!m_statusBar->CreateBar(this, ids, 9, xfStatusBar::SBPS_STRETCH))
        return;
    connect(m_statusBar, &xfStatusBar::leftButtonDown, this, &xfMainFrame::OnStatusBarClick);
    const quint32 back = PaneBackColour();
    for (int pane : {PaneDown, PaneUp}) {
        xfPaneInfo& info = m_statusBar->GetPane(pane);
        info.SetDrawFlags(0x20400000);
        info.SetImage(pane == PaneDown ? QStringLiteral("ARROW_DOWN_INACTIVE") : QStringLiteral("ARROW_UP_INACTIVE"));
        info.SetTextColors(back, 0);
    }
    for (int pane : {PaneProgram, PaneFormat, PaneField, PaneObjects, PaneJob}) {
        m_statusBar->GetPane(pane).SetTexts(QString());
        m_statusBar->GetPane(pane).SetBackColors(back);
    }
    m_statusBar->GetPane(PaneMessage).SetBackColors(back);
    // This pane has two uses: it shows the logo, or, when the logo is hidden, the object alerts
    // written by ShowObjectAlertPane().
    xfPaneInfo& logo = m_statusBar->GetPane(PaneLogo);
    if (xfGetUIEnvironment()->m_hideLogo) {
        logo.SetTexts(QString());
        logo.SetBackColors(back);
    } else {
        logo.SetDrawFlags(xfPaneInfo::ImagePane);
        logo.SetImage(QStringLiteral("IBM_ISERIES_XP"));
    }
    m_statusBar->update();
}

void xfMainFrame::ShowArrows(bool downActive, bool upActive)
{
    m_statusBar->SetPaneImage(PaneDown, downActive ? QStringLiteral("ARROW_DOWN") : QStringLiteral("ARROW_DOWN_INACTIVE"));
    m_statusBar->SetPaneImage(PaneUp, upActive ? QStringLiteral("ARROW_UP") : QStringLiteral("ARROW_UP_INACTIVE"));
}

void xfMainFrame::ShowFormatPanes()
{
    ShowProgramPane(0);
    ShowFormatPane(0);
    ShowFieldPane(0);
    ShowObjectsPane(0);
    // The alerts share the pane with the logo, so they are written only when the logo is hidden;
    // otherwise they would replace it.
    if (xfGetUIEnvironment()->m_hideLogo)
        ShowObjectAlertPane(0);
}

void xfMainFrame::ResetSessionPanes()
{
    ShowJobPane(0);
    if (xfGetSessionViewServices().GetActiveJob())
        ShowFormatPanes();
    const quint32 back = PaneBackColour();
    xfPaneInfo& pane = m_statusBar->GetPane(PaneMessage);
    // Text and background get the same colour, so the pane looks empty. With the count back at 0,
    // the next ShowMessage() shows its text at once instead of merely counting it.
    pane.SetTextColors(back, back);
    pane.SetBackColors(back, back);
    pane.SetTexts(QString());
    ShowArrows(false, false);
    m_messageCount = 0;
    m_browseIndex = 0;
}

void xfMainFrame::ShowMessage(const QString& text)
{
    // Only the first message is displayed; later ones raise the count and light the up arrow.
    // After three calls the count is 3 and the pane still shows the first text. The later texts
    // are not kept here: OnStatusBarClick() reads the list from the job.
    if (m_messageCount == 0) {
        xfPaneInfo& pane = m_statusBar->GetPane(PaneMessage);
        pane.SetTextColors(kAlertText, kAlertText);
        pane.SetBackColors(kAlertBack, kAlertBack);
        pane.SetTexts(text);
        m_messageCount = 1;
        m_statusBar->update();
    } else {
        ++m_messageCount;
        m_statusBar->SetPaneImage(PaneUp, QStringLiteral("ARROW_UP"));
    }
}

void xfMainFrame::ShowBrowsedMessage(const QStringList& messages, int colourIndex)
{
    const quint32 back = PaneBackColour();
    const bool hasText = colourIndex >= 0 && colourIndex < messages.size() && !messages[colourIndex].isEmpty();
    xfPaneInfo& pane = m_statusBar->GetPane(PaneMessage);
    pane.SetTextColors(hasText ? kAlertText : back, hasText ? kAlertText : back);
    pane.SetBackColors(hasText ? kAlertBack : back, hasText ? kAlertBack : back);
    // Callers set m_browseIndex before the call. The list is fetched anew from the job each time
    // and may have become shorter than the index, in which case the pane is emptied.
    pane.SetTexts(m_browseIndex < messages.size() ? messages[m_browseIndex] : QString());
    m_statusBar->update();
}

void xfMainFrame::ShowSessionMessages()
{
    ShowJobPane(0);
    xfFrameJob* job = xfGetSessionViewServices().GetActiveJob();
    if (!job || !job->HasCurrentFormat())
        return;
    ShowFormatPanes();
    const QStringList messages = job->GetMessages();
    m_browseIndex = 0;
    // Taking over the job's count keeps ShowMessage() in step: if the job already has messages,
    // the next one only lights the arrow.
    m_messageCount = int(messages.size());
    ShowBrowsedMessage(messages, 0);
    ShowArrows(false, messages.size() > 1);
}

void xfMainFrame::OnStatusBarClick(const QPoint& point)
{
    xfFrameJob* job = xfGetSessionViewServices().GetActiveJob();
    if (!job || !job->HasCurrentFormat())
        return;
    const int pane = m_statusBar->PaneFromPoint(point);
    const QStringList messages = job->GetMessages();
    if (pane == PaneDown) {
        // The down pane leads to lower indices, the up pane to higher ones. With three messages,
        // the first click on up goes to index 1 and lights the down arrow; the second goes to 2,
        // where 2 + 1 equals the size and the up arrow goes out.
        if (m_browseIndex > 0) {
            m_statusBar->SetPaneImage(PaneUp, QStringLiteral("ARROW_UP"));
            const int before = m_browseIndex--;
            ShowBrowsedMessage(messages, before);
        }
        if (m_browseIndex == 0)
            m_statusBar->SetPaneImage(PaneDown, QStringLiteral("ARROW_DOWN_INACTIVE"));
    } else if (pane == PaneUp) {
        // The size is signed, so an empty list gives -1 here and the click does nothing.
        if (m_browseIndex < messages.size() - 1) {
            m_statusBar->SetPaneImage(PaneDown, QStringLiteral("ARROW_DOWN"));
            const int before = m_browseIndex++;
            ShowBrowsedMessage(messages, before);
            if (m_browseIndex + 1 == messages.size())
                m_statusBar->SetPaneImage(PaneUp, QStringLiteral("ARROW_UP_INACTIVE"));
        }
    }
}

void xfMainFrame::ShowFieldPane(int flag)
{
    // In the pane methods that use it, a flag other than 0 suppresses the job's current value.
    // Here the pane is emptied.
    if (flag) {
        m_statusBar->SetPaneTexts(PaneField, QString());
        return;
    }
    xfFrameJob* job = xfGetSessionViewServices().GetActiveJob();
    QString value;
    // When the job has no value for the field, the pane keeps the text it had.
    if (job && job->HasCurrentFormat() && job->FindFieldValue(value))
        m_statusBar->SetPaneTexts(PaneField, value);
    if (xfStyleIntegratedLook())
        m_statusBar->SetPaneBackColors(PaneField, PaneBackColour(), PaneBackColour());
}

void xfMainFrame::ShowFormatPane(int flag)
{
    xfFrameJob* job = xfGetSessionViewServices().GetActiveJob();
    // The job is part of this condition, so the line below can use it without a test of its own;
    // without a job the pane is emptied.
    const bool show = !flag && !xfGetUIEnvironment()->m_hideFormatPane && job;
    m_statusBar->SetPaneTexts(PaneFormat, show ? job->GetFormatName() : QString());
    if (xfStyleIntegratedLook())
        m_statusBar->SetPaneBackColors(PaneFormat, PaneBackColour(), PaneBackColour());
}

void xfMainFrame::ShowProgramPane(int flag)
{
    xfFrameJob* job = xfGetSessionViewServices().GetActiveJob();
    if (!job)
        return;
    // The pane names the format model, or the program when the format pane is hidden by the
    // settings or the flag is set. Without a job the method has returned already and the old text
    // stays.
    const bool formatModel = !xfGetUIEnvironment()->m_hideFormatPane && !flag;
    m_statusBar->SetPaneTexts(PaneProgram, formatModel ? job->GetFormatModelName() : job->GetProgramName());
    if (xfStyleIntegratedLook())
        m_statusBar->SetPaneBackColors(PaneProgram, PaneBackColour(), PaneBackColour());
}

void xfMainFrame::ShowObjectsPane(int flag)
{
    xfFrameJob* job = xfGetSessionViewServices().GetActiveJob();
    const QStringList captions = !flag && job ? job->GetObjectCaptions() : QStringList();
    xfPaneInfo& pane = m_statusBar->GetPane(PaneObjects);
    if (!captions.isEmpty()) {
        QString text;
        // Each caption is followed by a blank, so "A" and "B" give "A B " with a blank at the end.
        for (const QString& caption : captions)
            text += caption + QLatin1Char(' ');
        pane.SetTextColors(kAlertText, kAlertText);
        pane.SetBackColors(kObjectsBack, kObjectsBack);
        pane.SetTexts(text);
    } else {
        pane.SetTextColors(systemColour(xfColBtnFace));
        pane.SetBackColors(PaneBackColour());
        pane.SetTexts(QString());
    }
    m_statusBar->update();
}

void xfMainFrame::ShowObjectAlertPane(int flag)
{
    xfFrameJob* job = xfGetSessionViewServices().GetActiveJob();
    const QStringList alerts = !flag && job ? job->GetObjectAlerts() : QStringList();
    xfPaneInfo& pane = m_statusBar->GetPane(PaneLogo);
    if (!alerts.isEmpty()) {
        pane.SetTextColors(kAlertText, kAlertText);
        pane.SetBackColors(kObjectsBack, kObjectsBack);
        // The pane has room for one text, so only the first alert appears.
        pane.SetTexts(alerts.first());
    } else {
        pane.SetTextColors(systemColour(xfColBtnFace));
        pane.SetBackColors(systemColour(xfColBtnFace));
        pane.SetTexts(QString());
    }
    m_statusBar->update();
}

void xfMainFrame::ShowJobPane(int)
{
    xf400UIEnvironmentControl* ui = xfGetUIEnvironment();
    xfFrameJob* job = xfGetSessionViewServices().GetActiveJob();
    QString text;
    if (job) {
        text = job->GetJobName() + QLatin1Char(' ');
    } else {
        // Without an active job the name is looked up in steps: the own job's name in that mode,
        // then QVSESI, then the environment's job name. A blank text leads on to the next step,
        // and so does "*ALL" in QVSESI, which names no single session.
        if (ui->m_ownJobMode)
            text = ui->m_ownJobName;
        // Then the session the configuration names, then the configured job.
        if (trimmedOrBlank(text).isEmpty()) {
            text = xfCurrentSessionConfig().QVSESI;
            if (trimmedOrBlank(text).isEmpty() || text == QLatin1String("*ALL"))
                text = xfGetEnvironment()->GetJobName();
        }
    }
    xfPaneInfo& pane = m_statusBar->GetPane(PaneJob);
    pane.SetTexts(text);
    pane.SetBackColors(ui->m_ownJobMode ? kOwnJobBack : kOtherJobBack, -1);
    m_statusBar->update();
}

// --- observer and close ---------------------------------------------------

void xfMainFrame::OnUpdate(xfObservedModel*, xfModelMessage* message)
{
    xf400UIEnvironmentControl* ui = xfGetUIEnvironment();
    if (!message) {
        // A null message asks for a general refresh. Without an active job the panes are blanked,
        // except a visible logo; with one, the message is cleared and the other panes are filled
        // again from the job.
        if (!xfGetSessionViewServices().GetActiveJob()) {
            const quint32 back = PaneBackColour();
            for (int i = 0; i < m_statusBar->GetPaneCount(); ++i) {
                if (i == PaneLogo && !ui->m_hideLogo)
                    continue;
                xfPaneInfo& pane = m_statusBar->GetPane(i);
                pane.SetBackColors(back, back);
                // The two arrow panes carry images instead of text; ShowArrows() resets them after
                // the loop.
                if (i != PaneDown && i != PaneUp)
                    pane.SetTexts(QString());
            }
            ShowArrows(false, false);
        } else {
            m_statusBar->SetPaneText(PaneMessage, QString());
            ShowFormatPanes();
            ShowJobPane(0);
        }
        return;
    }
    const auto* coded = dynamic_cast<const xfCodedMessage*>(message);
    // A message that is not a coded one gets code 0, which no case below acts on. That is why the
    // cases can use coded without a null test once they have compared the code.
    const int code = coded ? coded->m_code : 0;
    switch (message->GetMessageID()) {
    case xfModelMessage::ModelEventMessage:
        // A field or cell became the current control.
        if (code == 7 && (coded->m_data == 1 || coded->m_data == 3))
            xfGetMainFrameParts().ShowFieldHelp(reinterpret_cast<xfBaseModel*>(coded->m_data2));
        break;
    case xfModelMessage::JobMessage:
        if (code == 1)
            ShowSessionMessages();
        break;
    case xfModelMessage::ErrorMessage:
        if (code == 1) {
            // For code 1 the number field carries a pointer to the host message. A null pointer
            // still counts as a message, with an empty text.
            const auto* host = reinterpret_cast<const xfQuovane400Message*>(coded->m_data);
            ShowMessage(host ? host->m_text : QString());
        } else if (code == 2) {
            ResetSessionPanes();
        }
        break;
    case xfModelMessage::ShowMessage:
        if (ui->m_workspaceBarFlag && !m_topLevel)
            if (QDockWidget* bar = GetBar(IdWorkspaceBar)) {
                // Code 1 hides the bar unless m_uiSwitches[7] is set; code 2 shows it regardless
                // of that switch.
                if (code == 1 && !ui->m_uiSwitches[7])
                    bar->hide();
                else if (code == 2)
                    bar->show();
            }
        break;
    default: break;
    }
}

bool xfMainFrame::OnSharedCommand(int id)
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    switch (id) {
    case 9264: { // "Notify Agent": the switch flips and is written back
        const QString section = S(xfSettings::kSectionUser);
        const QString key = S(xfSettings::kUseNotificationAgent);
        // The new value is derived from the stored setting, not from the flag in memory, and then
        // written to both. UpdateSharedCommand() shows the check mark from the flag, so the two
        // must not drift apart.
        const bool on = !xfGetProfileBool(section, key, false);
        env->m_UseNotificationAgent = on ? 1 : 0;
        xfWriteProfileBool(section, key, on);
        // Host notifications now come through the agent: it runs from now.
        if (on)
            xfGetUIEnvironment()->StartNotificationAgent();
        return true;
    }
    case 9219: // pending notifications: shown by the notification poll
        return true;
    // False says that the id is not one of the shared commands; true says that it is dealt with,
    // even where nothing had to be done.
    default: return false;
    }
}

bool xfMainFrame::UpdateSharedCommand(int id, QAction* action) const
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    switch (id) {
    case 9264:
        action->setCheckable(true);
        action->setChecked(env->m_UseNotificationAgent != 0);
        return true;
    case 9085:
        action->setCheckable(true);
        action->setChecked(env->m_MaximizeSession != 0);
        return true;
    // The command is known but greyed out, so the answer is still true.
    case 9219: action->setEnabled(false); return true;
    case 9045:
    case 9053:
    case 9094:
    case 9101:
    case 9222: action->setEnabled(true); return true;
    // These two can be used only while m_syncRecording is set.
    case 9266:
    case 9267: action->setEnabled(env->m_syncRecording != 0); return true;
    default: return false;
    }
}

void xfMainFrame::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    // Sessions that fit the window take the size of the monitor it is on.
    if (xfGetSessionViewServices().IsFitToWindow())
        xfGetDrawingAndFormatting()->UpdateScreenSize(frameGeometry());
}

void xfMainFrame::SavePlacement()
{
    const QString section = xfGetEnvironment()->GetSettingsSection();
    // The outer rectangle, with title and border, so whoever reads these values must not take them
    // for the client's size. They are written before the close question, so they are stored even
    // if the user then cancels.
    const QRect r = frameGeometry();
    xfWriteProfileInt(section, QStringLiteral("MainWindowPosX"), r.left());
    xfWriteProfileInt(section, QStringLiteral("MainWindowPosY"), r.top());
    xfWriteProfileInt(section, QStringLiteral("MainWindowSizeX"), r.width());
    xfWriteProfileInt(section, QStringLiteral("MainWindowSizeY"), r.height());
}

bool xfMainFrame::ConfirmUnexpectedClose()
{
    // Only OK agrees to the closing; any other result keeps the window open.
    return xfShowMessageBox(this, xfLoadResourceString(57373), kOkCancelStop) == xfSignOnServices::Ok;
}

void xfMainFrame::StopTimer()
{
    // The timer is set in Create(), so a frame closed before that has none.
    if (m_timer)
        m_timer->stop();
}

void xfMainFrame::closeEvent(QCloseEvent* event)
{
    // Set before the question, so IsClosing() already answers true while the message box is open;
    // it is taken back if the user cancels.
    m_closing = true;
    SavePlacement();
    if (xfGetSessionViewServices().GetOpenSessionViewCount() > 0 && !xfGetUIEnvironment()->m_confirmDocumentClose
        && !ConfirmUnexpectedClose()) {
        // The client stays open and keeps running as before.
        m_closing = false;
        event->ignore();
        return;
    }
    // The places are read while the bars still stand in the layout. Then the observers and the
    // timer go, so that the sessions closing below do not send updates or ticks to a frame that is
    // shutting down.
    SaveBarPositions();
    xfGetEnvironment()->RemoveAllObservers();
    StopTimer();
    // Reached only after the user's agreement, or when no question was needed, since it ends the
    // sessions in the workbook.
    if (m_workbook)
        m_workbook->closeAllSubWindows();
    // The sessions in windows of their own go with the client.
    if (!m_topLevel)
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<xfMTIFrame*>(widget); window && !window->IsClosing())
                window->CloseWithoutAsking();
    event->accept();
}
