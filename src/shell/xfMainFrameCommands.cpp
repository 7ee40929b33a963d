/*
 * Carries out the main frame's commands: it builds the menu, keeps the actions' enabled and
 * checked states current, and turns a chosen command into a service call, a change of the bars or
 * a CL command opened as a session. Apart from language choices, menu items and tool-bar buttons
 * pass their id to xfRouteCommand; UpdateCommand settles an action's state and OnCommand runs the
 * command. Dialogs and external programs sit behind a replaceable services object, and one
 * settings object serves the whole process. Install the commands after the frame's tool bar
 * exists, because its signals are connected at that moment.
 */
#include "shell/xfMainFrameCommands.h"
#include "environment/xfSyncRecording.h"

#include "bars/core/xfMenuModel.h"
#include "bars/xfColorsDlg.h"
#include "bars/xfMenuView.h"
#include "bars/xfWorkspaceWindow.h"
#include "environment/ui/xf400UIEnvironmentControl.h"
#include "environment/xfCustomKeys.h"
#include "environment/xfEnvironmentHelpers.h"
#include "environment/xfGatewayNames.h"
#include "environment/xfHostListSessions.h"
#include "environment/xfHttpServerEnvironment.h"
#include "environment/xfProfileSettings.h"
#include "environment/xfQvFtrMap.h"
#include "environment/xfServerEnvs.h"
#include "environment/xfSessionConfig.h"
#include "environment/xfSettingsCatalogue.h"
#include "foundation/xfFileHelpers.h"
#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfProcessUtils.h"
#include "foundation/xfResourceStrings.h"
#include "help/xfHelpPropertiesDialog.h"
#include "host/ui/xfMessageBox.h"
#include "host/xfEncodedFileRequest.h"
#include "host/xfQuovane400Response.h"
#include "host/xfQuovane400Session.h"
#include "shell/xfBarPosition.h"
#include "shell/xfCommandRouting.h"
#include "shell/xfMainFrame.h"
#include "shell/xfMainFrameServices.h"
#include "shell/xfMenuBarKeys.h"
#include "shell/xfServicesToolBar.h"
#include "shell/xfWorkbook.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <algorithm>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QSet>
#include <QUuid>

#include <memory>

namespace {

// The menu texts are written in UTF-8 ("Modalità").
QString S(const char* text)
{
    // The literals hold accented letters as two bytes; a Latin-1 conversion would show two wrong
    // characters for each.
    return QString::fromUtf8(text);
}

// The wait cursor while a command builds and starts its work.
class WaitCursor
{
public:
    // Qt keeps override cursors on a stack, so these guards may nest: each destructor takes off
    // one entry. Being tied to the scope, the restore also runs on the early returns of the
    // command methods.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would restore twice for one override and take off a cursor set by somebody else.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// A CL parameter between apostrophes.
QString quoted(const QString& text)
{
    // The surrounding apostrophes are added after the text's own ones are doubled: O'NEIL becomes
    // 'O''NEIL', which CL reads as one parameter.
    return QLatin1Char('\'') + xfQuoteLiteralText(text) + QLatin1Char('\'');
}

// Builds a CL call with every parameter quoted. Program P with the parameters A and B gives CALL
// PGM(P) PARM('A' 'B'). An empty list leaves PARM out altogether, while a list holding one empty
// string still gives PARM(''), so the called program receives one parameter.
QString callProgram(const QString& program, const QStringList& parameters)
{
    QString command = QStringLiteral("CALL PGM(%1)").arg(program);
    if (parameters.isEmpty())
        return command;
    QStringList parts;
    for (const QString& p : parameters)
        parts.append(quoted(p));
    // The parameters are joined by concatenation and not through arg(), so a value containing
    // something like %1 reaches the host unchanged.
    return command + QStringLiteral(" PARM(") + parts.join(QLatin1Char(' ')) + QLatin1Char(')');
}

// The first `n` characters of a menu command, upper-cased.
bool startsWithEx(const QString& command)
{
    // The blank belongs to the test: "ex abc" matches, "EXEC ABC" does not. Commands shorter than
    // three characters fail the comparison without a length check, as left() returns what there
    // is.
    return command.left(3).toUpper() == QLatin1String("EX ");
}

// Finds a bar by its id, which is its object name in decimal. Just the frame's direct children are
// searched, so a widget inside a bar that happens to carry the same name is not taken for it. Null
// when the bar was not made; callers have to check.
QWidget* frameChild(const xfMainFrame& frame, int id)
{
    return frame.findChild<QWidget*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

// One row of the menu table. An id above 0 is a command, 0 a separator, kSubStart and kSubEnd open
// and close a sub-menu, and -2 stands for the language menu. The text is null for separators and
// end marks, so it may be read only for the other kinds.
struct MenuItem
{
    int id;
    const char* text;
};

// The frame menu: popups with their items (0: separator; a negative
// number opens a sub-popup whose items follow up to the next 0 of -1).
struct MenuPopup
{
    const char* title;
    // An initializer_list does not own its items. Their storage lives as long as the object it
    // initialises, here the static table in BuildMenu; a popup copied out of a temporary would
    // point at items that are gone.
    std::initializer_list<MenuItem> items;
};

// A sub-menu: its title opens it, the end mark goes back to the menu.
constexpr int kSubStart = -1;
// The end mark returns to the popup itself and not to an enclosing sub-menu, so the table can nest
// sub-menus one level deep and no further.
constexpr int kSubEnd = -3;
// "Impossibile aprire il file"
constexpr int kMsgCannotOpenFile = 61227;

} // namespace

// --- settings and services ---------------------------------------------------------

xfFrameCommandSettings& xfGetFrameCommandSettings()
{
    // One mutable instance for the whole process, created on first use. Callers get a reference,
    // so a change such as the one ToggleRestoreLayout makes is seen by the next state update and
    // by every frame.
    static xfFrameCommandSettings settings;
    return settings;
}

// The base class is the quiet implementation. Nothing is offered, so UpdateCommand disables the
// items that depend on a service, and each dialog answers false, which the callers treat as
// cancelled. A derived class that implements one of these commands must also answer true here for
// its id, or the menu item stays disabled.
bool xfFrameCommandServices::Offers(int) const { return false; }
bool xfFrameCommandServices::PromptCommand(QWidget*, QString&) { return false; }
bool xfFrameCommandServices::PromptQuery(QWidget*, QString&) { return false; }
bool xfFrameCommandServices::ChangePassword(QWidget*, QString&) { return false; }
bool xfFrameCommandServices::AskSyncCommands(QWidget*, int&, int&) { return false; }
bool xfFrameCommandServices::AskSyncSaveKey(QWidget*, const xfCustomKeys&, int, int, QString&) { return false; }
bool xfFrameCommandServices::RunPtfInstaller(QWidget*, QString&, QString&) { return false; }
void xfFrameCommandServices::ShowConfiguration(QWidget*) {}
void xfFrameCommandServices::ShowCacheManagement(QWidget*) {}
void xfFrameCommandServices::ShowConnectionInfo(QWidget*) {}
void xfFrameCommandServices::ShowHelpProperties(QWidget*) {}
void xfFrameCommandServices::RefreshCommandList() {}
void xfFrameCommandServices::ReloadMenuTree() {}
void xfFrameCommandServices::SendFormatCommand(int) {}

// Shows the popup and waits for the choice, returning the chosen action's data as a number.
// Dismissing the popup gives 0, and so does an action without data, so real choices have to be
// numbered from 1 upwards.
int xfFrameCommandServices::TrackPopup(QMenu& menu, const QPoint& at)
{
    QAction* chosen = menu.exec(at);
    return chosen ? chosen->data().toInt() : 0;
}

void xfFrameCommandServices::FillLanguages(QMenu*) {}
void xfFrameCommandServices::SelectLanguage(int) {}
// False means that the job did not take the command; RunForUser then opens a session for it
// instead.
bool xfFrameCommandServices::RunInActiveJob(const QString&) { return false; }
void xfFrameCommandServices::StartDisplayLoader() {}
void xfFrameCommandServices::StartUpdateProgram() {}
void xfFrameCommandServices::SendToHelpAgent() {}
void xfFrameCommandServices::RunPrinterCommand() {}
void xfFrameCommandServices::RunServiceCommand(int) {}
void xfFrameCommandServices::RunPostItCommand() {}
void xfFrameCommandServices::StartFileManager() {}
void xfFrameCommandServices::StartNotificationAgent() {}
void xfFrameCommandServices::StartDataInterceptorLoader() {}
bool xfFrameCommandServices::InstallReportEditor(QString&) { return false; }

void xfFrameCommandServices::OpenWithDesktop(const QString& target)
{
    // A desktop with no program for it opens nothing: the user is told.
    if (xfShellExecuteAndWait(QStringLiteral("open"), target) == 0)
        xfShowMessageBox(QApplication::activeWindow(), xfLoadResourceString(kMsgCannotOpenFile),
                         xfMbOk | xfMbIconError);
}

bool xfFrameCommandServices::WriteSyncDocument(int, int, const QString&) { return false; }
void xfFrameCommandServices::SetSyncName(const QString&) {}
void xfFrameCommandServices::GetSyncTarget(QString&, QString&, int&) {}

namespace {
// Not owned: whoever sets the object keeps it alive and has to set null again before destroying
// it.
xfFrameCommandServices* g_services = nullptr;
} // namespace

// Gives the services set by the application, or a quiet default object when none are set, so
// callers can use the result without a null check. The choice is made at each call: replacing the
// services takes effect at once, and a reference kept across a replacement would still mean the
// old object.
xfFrameCommandServices& xfGetFrameCommandServices()
{
    static xfFrameCommandServices quiet;
    return g_services ? *g_services : quiet;
}

void xfSetFrameCommandServices(xfFrameCommandServices* services)
{
    g_services = services;
}

// --- the commands ------------------------------------------------------------------

xfMainFrameCommands::xfMainFrameCommands(xfMainFrame& frame)
    : QObject(&frame), m_frame(frame)
{
    // xfGetMainFrameCommands finds the object by this very name. If the two strings differed,
    // every install would miss the existing object and add a second one, with doubled connections.
    setObjectName(QStringLiteral("xfMainFrameCommands"));
}

// Gives the frame its command object, or returns the one it already has, so a repeated call
// neither rebuilds the menu nor connects the tool bar twice. The object is a child of the frame,
// which deletes it; callers must not.
xfMainFrameCommands* xfInstallMainFrameCommands(xfMainFrame& frame)
{
    xfMainFrameCommands* commands = xfGetMainFrameCommands(frame);
    if (commands)
        return commands;
    commands = new xfMainFrameCommands(frame);
    // A session window of its own shows no menu: its commands are its
    // bars' (and, for every window, their keys).
    if (!frame.IsTopLevelSession())
        commands->BuildMenu();
    commands->ConnectToolBar();
    return commands;
}

// Connects the bar's buttons, boxes and focus notice to this object. It returns at once when the
// frame has no services tool bar, and a later install does not come back here, so the bar has to
// exist by then.
void xfMainFrameCommands::ConnectToolBar()
{
    xfServicesToolBar* bar = m_frame.GetToolBar();
    if (!bar)
        return;
    // Using this object as the context ends the connection when it is destroyed, so the lambda
    // cannot run with a dangling frame reference. The pointer position goes along because some
    // commands open a popup there.
    connect(bar, &xfServicesToolBar::commandTriggered, this,
            [this](int id) { xfRouteCommand(&m_frame, id, QCursor::pos()); });
    // The buttons' states follow the focus and, between, a short timer (as
    // the idle update of a frame would).
    auto* update = new QTimer(this);
    update->setObjectName(QStringLiteral("toolBarUpdate"));
    // Twice a second is enough for states that change without a focus change, for example when a
    // job becomes active or a recording ends.
    update->setInterval(500);
    connect(update, &QTimer::timeout, this, &xfMainFrameCommands::UpdateToolBar);
    update->start();
    connect(qApp, &QApplication::focusChanged, this, [this] { UpdateToolBar(); });
    connect(bar, &xfServicesToolBar::boxNotified, this, [this, bar](int control, int notification) {
        OnRegisteredCommand(control, notification,
                            control == ApplicationBox ? bar->GetApplicationBox() : bar->GetCommandBox());
    });
    // The application box may be null here, as OnApplicationChanged copes with that. The focus
    // handler below reads its box straight away, hence the check before that call.
    connect(bar, &xfServicesToolBar::applicationChanged, this,
            [this, bar] { OnApplicationChanged(bar->GetApplicationBox()); });
    connect(bar, &xfServicesToolBar::commandBoxFocused, this, [this, bar] {
        if (QComboBox* box = bar->GetCommandBox())
            OnCommandBoxFocus(box);
    });
}

// Null until the commands have been installed for this frame.
xfMainFrameCommands* xfGetMainFrameCommands(const xfMainFrame& frame)
{
    return frame.findChild<xfMainFrameCommands*>(QStringLiteral("xfMainFrameCommands"),
                                                 Qt::FindDirectChildrenOnly);
}

// Fills the menu bar from the table, once per object. Each row becomes a QAction, or a mark that
// switches the menu into which the following rows go. States are not set here: every menu
// refreshes its own when it is about to show.
void xfMainFrameCommands::BuildMenu()
{
    if (m_menuBuilt)
        return;
    m_menuBuilt = true;
    // A text after a tab is drawn by QMenu in the shortcut column and registers no key by itself.
    // Rows are routed by number alone, so the texts can change freely while the ids have to match
    // those in UpdateRule and OnCommand.
    static const MenuPopup popups[] = {
        {"&File", {{57665, "Es&ci"}, {57607, "Stampa &videata"}}},
        {"&Comandi", {{9047, "Esegui &comando..."}, {9091, "Esegui &query..."}, {0, nullptr},
                      {9071, "Avvia sessione &secondaria"}}},
        {"&Modifica", {{57643, "&Annulla\tCtrl+Z"}, {0, nullptr}, {57635, "Tag&lia\tCtrl+X"},
                       {57634, "&Copia\tCtrl+C"}, {57637, "&Incolla\tCtrl+V"}}},
        {"&Visualizza", {{59392, "Barra degli st&rumenti"}, {59393, "Barra di st&ato"}, {0, nullptr},
                         {9025, "Area di &lavoro"}, {9026, "Barre del &formato"}, {9096, "Barra &comandi"},
                         {9036, "Finestra &messaggi"}, {0, nullptr}, {9050, "Modalità &Workbook"},
                         {9085, "Ma&ssimizza sessione"}, {9107, "Ripristina Layout"},
                         {9130, "B&arra di navigazione (ALT+A)"}, {0, nullptr}, {9056, "Risposta host (Debug)"},
                         {9057, "Richiesta client (Debug)"}, {9058, "Display file XML (Debug)"},
                         {9115, "Formati Attivi (Debug)"}, {9065, "Visualizza log del lavoro"}, {0, nullptr},
                         {9099, "Log"}}},
        {"&Strumenti", {{9073, "&Aggiornamento Display Files"}, {9074, "Aggiornamento Componenti"},
                        {0, nullptr}, {9117, "Modifica Password"}, {0, nullptr}, {kSubStart, "Cache"},
                        {9101, "Gestione cache"}, {9222, "Visualizza cache"}, {kSubEnd, nullptr},
                        {9070, "&Configurazione"}, {9230, "Gestione Colori"}, {0, nullptr},
                        {9114, "Download file"}, {9097, "DataInterceptor"}, {9124, "Fast Query"},
                        {9220, "JVQ Report Editor"}, {9224, "Snaprep"}, {9271, "QV File Manager"},
                        {9229, "Note condivise"}, {9264, "Agente notifiche"}, {0, nullptr},
                        {kSubStart, "&Personalizzazioni"}, {9110, "Manutenzione Lingua"},
                        {9111, "Manutenzione Attributi Oggetti"}, {9112, "Manutenzione Tabs"},
                        {9238, "Aggiunta Colonne"}, {kSubEnd, nullptr}, {kSubStart, "&Default"},
                        {9135, "Salvataggio &Default"}, {9121, "Gestione Default"}, {kSubEnd, nullptr},
                        {kSubStart, "Sincronizzazioni"}, {9265, "Registra Sincronizzazione"},
                        {9266, "Salva Sincronizzazione"}, {9267, "Elimina Sincronizzazione"},
                        {kSubEnd, nullptr}, {-2, "Lingua"}, {9219, "Notifiche Pendenti"}}},
        {"Fi&nestra", {{57650, "&Sovrapponi"}, {57651, "&Affianca"}, {57649, "&Disponi icone"}}},
        {"&?", {{9054, "Info &Connessione"}, {0, nullptr}, {9055, "&Attiva Help Agent"},
                {9123, "Help Navigator"}, {9100, "Attiva Assistente"}, {9236, "Abilita Lettura"},
                {0, nullptr}, {9122, "Informazioni Software"}, {0, nullptr}, {9116, "Quovane Online"},
                {0, nullptr}, {9136, "Installazione PTF"}, {9125, "Informazioni Software Server"},
                {57664, "Infor&mazioni su Quovane400 Client..."}}},
    };
    QMenuBar* bar = m_frame.menuBar();
    bar->clear();
    for (const MenuPopup& popup : popups) {
        QMenu* top = bar->addMenu(S(popup.title));
        // The menu that receives the next row, while top stays the popup itself. Under
        // "Strumenti", the "Cache" row moves it to a new sub-menu, 9101 and 9222 land there, and
        // the end mark brings it back before 9070.
        QMenu* menu = top;
        for (const MenuItem& item : popup.items) {
            if (item.id == 0) {
                menu->addSeparator();
            } else if (item.id == kSubEnd) {
                menu = top;
            } else if (item.id == kSubStart) {
                menu = top->addMenu(S(item.text));
                // A sub-menu needs a refresh of its own, because UpdateMenu is given one menu and
                // the popup's refresh is asked for the popup.
                connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateMenu(menu); });
            } else if (item.id == -2) {
                // "Lingua": the language support fills it when it opens.
                QMenu* languages = top->addMenu(S(item.text));
                // The language menu has no command row, so its menu action carries the number
                // instead. Command 58038 looks the menu up under this name to fill it again.
                languages->menuAction()->setObjectName(QStringLiteral("9134"));
                connect(languages, &QMenu::aboutToShow, this, [this, languages] { FillLanguageMenu(languages); });
                // One connection on the menu serves the languages however often its actions are
                // replaced; connecting each action would have to be repeated after every fill. The
                // reload item alone is routed as a command, the rest go to the services by their
                // number.
                connect(languages, &QMenu::triggered, this, [this](QAction* action) {
                    const int id = action->data().toInt();
                    if (id == 58038)
                        xfRouteCommand(&m_frame, id, QCursor::pos());
                    else
                        xfGetFrameCommandServices().SelectLanguage(id);
                });
            } else {
                QAction* action = menu->addAction(S(item.text));
                // The name lets findChild find an action by its command number, as done for 9130
                // below; the data carries the same number as an integer.
                action->setObjectName(QString::number(item.id));
                action->setData(item.id);
                if (item.id == 9055)
                    action->setEnabled(false);
                const int id = item.id;
                connect(action, &QAction::triggered, this,
                        [this, id] { xfRouteCommand(&m_frame, id, QCursor::pos()); });
            }
        }
        connect(top, &QMenu::aboutToShow, this, [this, top] { UpdateMenu(top); });
    }
    if (QAction* navigate = bar->findChild<QAction*>(QStringLiteral("9130")))
        navigate->setShortcut(QKeySequence(Qt::ALT | Qt::Key_A));
    xfReleaseMenuBarOnEscape(bar);
}

// Rebuilds the language list from the services and then sets the states of the new actions. The
// old actions go with clear(), so this must not run while one of them is still delivering its
// trigger; command 58038 queues the call for that reason.
void xfMainFrameCommands::FillLanguageMenu(QMenu* menu)
{
    menu->clear();
    xfGetFrameCommandServices().FillLanguages(menu);
    UpdateMenu(menu);
}

void xfMainFrameCommands::UpdateMenu(QMenu* menu)
{
    xfUpdateCommandActions(&m_frame, menu);
}

void xfMainFrameCommands::UpdateToolBar()
{
    if (xfServicesToolBar* bar = m_frame.GetToolBar())
        xfUpdateCommandActions(&m_frame, bar);
}

// Tells whether an id belongs to this object: one of the listed numbers, or one of the 256
// language ids from 28416 to 28671. A new command needs an entry here as well as a case in
// OnCommand. The set is built once, on the first call.
bool xfMainFrameCommands::HandlesCommand(int id)
{
    static const QSet<int> commands{
        // the frame's own
        9025, 9026, 9036, 59392, 9096, 9040, 9071, 9099, 9267, 58038, 9044, 9045, 9047, 9091, 9050, 9053, 9054,
        9055, 9070, 9073, 9074, 9085, 9094, 9097, 9101, 9107, 9114, 9116, 9117, 9118, 9121, 9135, 9122, 9123, 9124,
        9125, 9134, 9136, 9220, 9222, 9230, 9229, 9236, 9265, 9266, 9271,
        // shared by both main frames
        9264, 9219,
        // the frame framework's
        57665, 59393, 57650, 57651, 57649};
    return commands.contains(id) || (id >= 28416 && id <= 28671);
}

// The version of the connected gateway, or an empty string while there is no server environment.
// It is read anew at each use, so the version tests follow the connection of the moment.
QString xfMainFrameCommands::GatewayVersion()
{
    const auto& server = xfGetEnvironment()->m_serverEnvironment;
    return server ? server->m_gatewayVersion : QString();
}

// Sets an action's state in two passes. UpdateRule first applies the configuration; the switch
// after it then mostly takes enabling away where the services do not offer the command. With
// QVCPRMPT set, 9047 is enabled by its rule and disabled again when the services have no prompt.
// The result is true when the id was dealt with.
bool xfMainFrameCommands::UpdateCommand(int id, QAction* action)
{
    // A session window of its own has no file manager, no output bar and
    // no workspace: those items stay as they are and do nothing.
    if (m_frame.IsTopLevelSession()) {
        switch (id) {
        case 9271: action->setEnabled(false); return true;
        case 9025:
        case 9036: return true;
        default: break;
        }
    }
    const bool ruled = UpdateRule(id, action);
    // What the services must do for these is not built while they do not
    // offer it: the item waits, disabled, instead of doing nothing.
    switch (id) {
    case 9047:
    case 9091:
    case 9053:
    case 9054:
    case 9055:
    case 9070:
    case 9073:
    case 9074:
    case 9094:
    case 9097:
    case 9101:
    case 9121:
    case 9134:
    case 9135:
    case 9136:
    case 9220:
    case 9229:
    case 9266:
    case 9271:
        if (!xfGetFrameCommandServices().Offers(id))
            action->setEnabled(false);
        return true;
    case 9118:
        // Help needs the active job's main format with its definition, and
        // help entries in the definition or help documents on the format
        // shown.
        if (!xfGetFrameCommandServices().Offers(id) || !xfJobHasHelp())
            action->setEnabled(false);
        return true;
    case 9117:
        // Newer gateways change the password in a dialog of the services.
        if (xfCompareVersions(GatewayVersion(), QStringLiteral("5.0.0.2")) >= 0
            && !xfGetFrameCommandServices().Offers(id))
            action->setEnabled(false);
        return true;
    // Items that do nothing.
    case 9040:
        action->setEnabled(false);
        return true;
    case 9267:
        // The recording can be given up while it runs.
        action->setEnabled(xfGetEnvironment()->m_syncRecording != 0);
        return true;
    case 58038:
        // The language menu's reload item.
        action->setEnabled(xfGetFrameCommandServices().Offers(9134));
        return true;
    case 59393:
        action->setCheckable(true);
        action->setChecked(m_frame.statusBar() && !m_frame.statusBar()->isHidden());
        action->setEnabled(true);
        return true;
    // Cascading and tiling mean something just for free sub-windows. In tabbed view, without
    // sub-windows or without a workbook, the items are disabled.
    case 57650:
    case 57651: {
        QMdiArea* area = m_frame.GetWorkbook();
        action->setEnabled(area && area->viewMode() == QMdiArea::SubWindowView && !area->subWindowList().isEmpty());
        return true;
    }
    case 57649: {
        QMdiArea* area = m_frame.GetWorkbook();
        bool minimised = false;
        if (area && area->viewMode() == QMdiArea::SubWindowView)
            for (QMdiSubWindow* w : area->subWindowList())
                minimised = minimised || w->isMinimized();
        action->setEnabled(minimised);
        return true;
    }
    case 57665:
        action->setEnabled(true);
        return true;
    default:
        // The language ids share the offer of the language menu, 9134: without it none of them can
        // be chosen, whatever the rule said.
        if (id >= 28416 && id <= 28671 && !xfGetFrameCommandServices().Offers(9134))
            action->setEnabled(false);
        return ruled;
    }
}

// Handles quitting, the status bar and the arranging of sub-windows. True means the id belongs
// here, even when there was nothing to arrange, so OnCommand stops looking. A frame without a
// workbook passes through the window commands unharmed, because each checks the pointer.
bool xfMainFrameCommands::OnStandardCommand(int id)
{
    switch (id) {
    case 57665:
        // Closing asks first when sessions are open (the frame's close).
        m_frame.close();
        return true;
    case 59393:
        if (QStatusBar* bar = m_frame.statusBar())
            bar->setVisible(bar->isHidden());
        return true;
    case 57650:
        if (QMdiArea* area = m_frame.GetWorkbook())
            area->cascadeSubWindows();
        return true;
    case 57651:
        if (QMdiArea* area = m_frame.GetWorkbook())
            area->tileSubWindows();
        return true;
    case 57649:
        // The minimised sessions line up along the bottom edge.
        if (QMdiArea* area = m_frame.GetWorkbook()) {
            // The left edge for the next minimised window. Two of them, 160 wide and 30 high in a
            // viewport 600 high, go to (0, 570) and (160, 570); windows that are not minimised
            // take no room.
            int x = 0;
            for (QMdiSubWindow* w : area->subWindowList()) {
                if (!w->isMinimized())
                    continue;
                w->move(x, area->viewport()->height() - w->height());
                x += w->width();
            }
        }
        return true;
    default:
        return false;
    }
}

// Applies the configuration, the settings and the present state of the bars to an action. The
// frame's shared commands come first and end the search. False means that no rule exists for the
// id and the action is left as it was.
bool xfMainFrameCommands::UpdateRule(int id, QAction* action)
{
    xf400UIEnvironmentControl* ui = xfGetUIEnvironment();
    const xfSessionConfig& config = xfCurrentSessionConfig();
    const xfFrameCommandSettings& settings = xfGetFrameCommandSettings();
    // Besides the mark, this enables the action, so a case that wants a marked but disabled item
    // has to disable it afterwards, as 9025 does.
    auto check = [action](bool on) {
        action->setCheckable(true);
        action->setChecked(on);
        action->setEnabled(true);
    };
    auto shown = [this](int barId) {
        // isHidden() asks about the bar itself. A bar inside a frame that is minimised or not yet
        // on screen still counts as shown, where isVisible() could say no and clear the mark.
        const QWidget* bar = frameChild(m_frame, barId);
        return bar && !bar->isHidden();
    };
    if (m_frame.UpdateSharedCommand(id, action))
        return true;
    switch (id) {
    case 9025: {
        // The flag is 0 after OnApplicationChanged found a start program in the menu, and the
        // workspace can then not be switched on from here.
        if (!ui->m_workspaceBarFlag) {
            action->setEnabled(false);
            return true;
        }
        check(shown(xfMainFrame::IdWorkspaceBar));
        if (config.QVMSM && xfGetSessionViewServices().GetOpenSessionViewCount() > 0)
            action->setEnabled(false);
        return true;
    }
    // Marked when both bars show, the same test ToggleFormatBars uses: an unmarked item brings the
    // missing bar, a marked one hides the pair.
    case 9026: check(shown(xfMainFrame::IdFKeysBar) && shown(xfMainFrame::IdOptionsBar)); return true;
    case 9036: check(shown(xfMainFrame::IdOutputBar)); return true;
    case 9096:
        // Without the bar there is nothing to mark, and the action keeps the state it had.
        if (frameChild(m_frame, xfMainFrame::IdCmdSrvBar))
            check(shown(xfMainFrame::IdCmdSrvBar));
        return true;
    case 59392: check(shown(xfMainFrame::IdToolBar)); return true;
    case 9047: action->setEnabled(config.QVCPRMPT != 0); return true;
    case 9091: action->setEnabled(settings.queryPrompt != 0); return true;
    case 9050: check(ui->m_WorkBookMode != 0); return true;
    case 9107: check(settings.restoreLayout != 0); return true;
    case 9236: check(ui->m_EnableSpeak != 0); return true;
    case 9071:
    case 9099:
    case 9065: action->setVisible(false); return true;
    case 9097: {
        const QString path = ui->GetDataInterceptorPath();
        // The file is looked for at every update, so the item follows a program that is installed
        // or removed while the client runs.
        action->setEnabled(!path.isEmpty() && QFileInfo::exists(path));
        return true;
    }
    case 9114: action->setEnabled(!config.QVADLIB.isEmpty()); return true;
    case 9117: action->setEnabled(config.QVENCPW != 0); return true;
    case 9122:
        // This rule can only disable. When the setting and the command are both there, the action
        // keeps the enabled state it came with.
        if (!settings.softwareInformation || settings.softwareInformationCommand.isEmpty())
            action->setEnabled(false);
        return true;
    case 9124: action->setEnabled(config.QVDYNQRY != 'N'); return true;
    case 9125: action->setEnabled(settings.serverInformation != 0); return true;
    case 9136: action->setEnabled(config.QVPTFD == 'B'); return true;
    case 9220: action->setEnabled(config.QVRPTD == 'Y' || config.QVRPTD == 'S'); return true;
    case 9229:
        action->setEnabled(config.QVNOTE != 0 &&
                           xfCompareVersions(GatewayVersion(), QStringLiteral("5.0.0.3")) >= 0);
        return true;
    case 9265: {
        // A menu leaves the item out; elsewhere it waits for the recording
        // in progress to end.
        const QList<QObject*> places = action->associatedObjects();
        // One menu among the places that show the action is enough, since visibility belongs to
        // the action and not to a single place.
        const bool inMenu = std::any_of(places.begin(), places.end(),
                                        [](QObject* place) { return qobject_cast<QMenu*>(place) != nullptr; });
        action->setVisible(!inMenu);
        action->setEnabled(!inMenu && ui->m_syncRecording == 0);
        return true;
    }
    case 9271: action->setEnabled(config.QVENUFM != 0); return true;
    case 9134: action->setEnabled(true); return true;
    default: return false;
    }
}

// Hides the workspace bar before a command's session opens, unless the environment's switch 7 is
// set. A frame without that bar is left alone.
void xfMainFrameCommands::HideWorkspaceUnlessBlocked()
{
    if (xfGetEnvironment()->m_uiSwitches[7])
        return;
    if (QDockWidget* bar = m_frame.GetBar(xfMainFrame::IdWorkspaceBar))
        bar->hide();
}

void xfMainFrameCommands::OpenSession(const QString& command)
{
    xfGetUIEnvironment()->OpenDocument(command, 1);
}

// Prefers the active job for the command and opens a session of its own when there is no job or
// the job does not take it. The job is tested first, so the services are not asked to run anything
// without one.
void xfMainFrameCommands::RunForUser(const QString& command)
{
    WaitCursor wait;
    if (xfGetEnvironment()->m_activeSessionJob && xfGetFrameCommandServices().RunInActiveJob(command))
        return;
    OpenSession(command);
}

// Runs a command and returns whether it was one of this object's. True also covers commands that
// found nothing to do or were cancelled in a dialog, so the caller does not pass them on. The
// order is: shared commands, standard ones, the exceptions of a session window, then the switch.
// State rules are not applied again, so conditions that matter are tested in the cases themselves.
bool xfMainFrameCommands::OnCommand(int id, const QPoint& at)
{
    xf400UIEnvironmentControl* ui = xfGetUIEnvironment();
    xfFrameCommandServices& services = xfGetFrameCommandServices();
    const xfSessionConfig& config = xfCurrentSessionConfig();
    const xfFrameCommandSettings& settings = xfGetFrameCommandSettings();
    if (m_frame.OnSharedCommand(id) || OnStandardCommand(id))
        return true;
    if (m_frame.IsTopLevelSession()) {
        // A session window has no workbook, and ToggleWorkbookMode uses that pointer without a
        // check, so 9050 has to end here. 9036 ends here too, while 9271 is reported as not
        // handled.
        switch (id) {
        case 9271: return false;
        case 9036:
        case 9050: return true;
        default: break;
        }
    }
    switch (id) {
    case 9025: m_frame.ToggleWorkspace(); return true;
    case 9026: ToggleFormatBars(); return true;
    case 9036: ToggleBar(xfMainFrame::IdOutputBar); return true;
    case 59392: ToggleBar(xfMainFrame::IdToolBar); return true;
    case 9096: ToggleCommandsBar(); return true;
    case 9040:
    case 9071:
    case 9099: return true;
    case 9267: xfResetSyncRecording(*ui); return true;
    case 58038:
        // The language list again from the gateway; the menu that holds
        // the item is rebuilt once its command has run.
        if (QAction* item = m_frame.menuBar()->findChild<QAction*>(QStringLiteral("9134")))
            if (QMenu* languages = item->menu())
                QMetaObject::invokeMethod(this, [this, languages] { FillLanguageMenu(languages); },
                                          Qt::QueuedConnection);
        return true;
    case 9044:
    case 9045:
        if (!ui->m_startCommand.isEmpty())
            OpenSession(ui->m_startCommand);
        return true;
    case 9047: {
        if (!config.QVCPRMPT)
            return true;
        const QString section = ui->GetSettingsSection();
        // The dialog opens with the last command run and returns the edited text in the same
        // variable. Cancelling leaves the saved value alone, and so does confirming an empty text.
        QString text = xfGetProfileString(section, S(xfSettings::kLastExecutedCall), QString());
        if (!services.PromptCommand(&m_frame, text))
            return true;
        WaitCursor wait;
        // Upper-cased before it is saved, so the next prompt offers exactly what was run.
        text = text.toUpper();
        if (!text.isEmpty()) {
            xfWriteProfileString(section, S(xfSettings::kLastExecutedCall), text);
            OpenSession(text);
        }
        return true;
    }
    case 9091: {
        if (!config.QVCPRMPT)
            return true;
        QString text;
        if (!services.PromptQuery(&m_frame, text))
            return true;
        WaitCursor wait;
        text = text.toUpper();
        if (!text.isEmpty())
            ui->OpenQueryDocument(text);
        return true;
    }
    case 9050: ToggleWorkbookMode(); return true;
    case 9053:
        // The empty text takes the place of the previous program's shortcut, since the printer
        // command comes from no menu program.
        ui->SaveCurrentShortcut(QString());
        services.RunPrinterCommand();
        return true;
    case 9054: services.ShowConnectionInfo(&m_frame); return true;
    case 9055: services.SendToHelpAgent(); return true;
    case 9070: services.ShowConfiguration(&m_frame); return true;
    case 9073: services.StartDisplayLoader(); return true;
    case 9074: services.StartUpdateProgram(); return true;
    case 9085: ui->SetMaximizeSession(ui->m_MaximizeSession ? 0 : 1); return true;
    case 9094: SystemUtilities(at); return true;
    case 9097:
        if (ui->m_activeSessionJob)
            services.StartDataInterceptorLoader();
        return true;
    case 9101: services.ShowCacheManagement(&m_frame); return true;
    case 9107: ToggleRestoreLayout(); return true;
    case 9114: FileDownload(at); return true;
    case 9116: services.OpenWithDesktop(settings.onlineAddress); return true;
    case 9117: ChangePassword(); return true;
    case 9118:
        // The services find the active job and its shown format by the same
        // rule that enabled the command.
        services.ShowHelpProperties(&m_frame);
        return true;
    case 9121: SendFormatCommand(9209); return true;
    case 9135: SendFormatCommand(9208); return true;
    case 9122:
        if (!settings.softwareInformationCommand.isEmpty())
            RunForUser(settings.softwareInformationCommand);
        return true;
    case 9123: HelpNavigator(); return true;
    case 9124: FastQuery(); return true;
    // The list holds one empty string, so the command ends in PARM('') and the program gets its
    // one parameter blank.
    case 9125: RunForUser(callProgram(settings.serverInformationProgram, {QString()})); return true;
    case 9136: {
        QString package, command;
        // Confirming alone is not enough: a session opens when both the package and the command
        // that installs it came back.
        if (services.RunPtfInstaller(&m_frame, package, command) && !package.isEmpty() && !command.isEmpty()) {
            WaitCursor wait;
            OpenSession(command);
        }
        return true;
    }
    case 9220: {
        QString program;
        if (services.InstallReportEditor(program) && !program.isEmpty())
            services.OpenWithDesktop(program);
        return true;
    }
    case 9222: OpenDataFolder(); return true;
    case 9230: xfShowColorsDialog(&m_frame); return true;
    case 9229: services.RunPostItCommand(); return true;
    case 9236: ToggleSpeak(); return true;
    case 9265: xfStartSyncRecording(*ui); return true;
    case 9266: SaveSynchronisation(); return true;
    case 9271: services.StartFileManager(); return true;
    default:
        if (id >= 28416 && id <= 28671) {
            services.SelectLanguage(id);
            return true;
        }
        return false;
    }
}

void xfMainFrameCommands::ToggleBar(int barId)
{
    if (QWidget* bar = frameChild(m_frame, barId))
        bar->setVisible(bar->isHidden());
}

// Brings the function-key and options bars into the same state. With the keys shown and the
// options hidden, the first call shows both and the next one hides both, so the two never stay
// apart after a toggle.
void xfMainFrameCommands::ToggleFormatBars()
{
    QWidget* keys = frameChild(m_frame, xfMainFrame::IdFKeysBar);
    QWidget* options = frameChild(m_frame, xfMainFrame::IdOptionsBar);
    const bool keysShown = keys && !keys->isHidden();
    const bool optionsShown = options && !options->isHidden();
    // Both shown: both go; otherwise what is hidden comes.
    const bool show = !(keysShown && optionsShown);
    for (QWidget* bar : {keys, options})
        if (bar)
            bar->setVisible(show);
}

// Shows or hides the command-services bar and records the choice through SetCommandsBar. Showing
// it also puts it back at its recorded place; hiding it changes just the visibility.
void xfMainFrameCommands::ToggleCommandsBar()
{
    QDockWidget* bar = m_frame.GetBar(xfMainFrame::IdCmdSrvBar);
    if (!bar)
        return;
    xf400UIEnvironmentControl* ui = xfGetUIEnvironment();
    if (!bar->isHidden()) {
        bar->hide();
        ui->SetCommandsBar(0);
        return;
    }
    // The default place is the starting value handed to the read. The docking below is skipped for
    // a record that says hidden, and the bar then appears where the docking already has it.
    xfBarPosition place = xfBarKeys::DefaultServicesCommandsBar();
    xfReadBarPosition(place, S(xfBarKeys::kServicesCommandsBar));
    bar->show();
    if (!place.IsSavedHidden())
        m_frame.DockBars({{int(xfMainFrame::IdCmdSrvBar), place}});
    ui->SetCommandsBar(1);
}

void xfMainFrameCommands::ToggleRestoreLayout()
{
    xfFrameCommandSettings& settings = xfGetFrameCommandSettings();
    settings.restoreLayout = settings.restoreLayout ? 0 : 1;
    // The message appears when the option is switched on; switching it off is silent.
    if (settings.restoreLayout)
        xfShowMessageBox(&m_frame, xfLoadResourceString(57370), xfMbOk);
}

// Turns workbook mode on or off. The environment's flag feeds the menu mark and the workbook gets
// the mode itself, so both have to change together. The workbook must exist; OnCommand keeps
// session windows away from here.
void xfMainFrameCommands::ToggleWorkbookMode()
{
    xf400UIEnvironmentControl* ui = xfGetUIEnvironment();
    const int on = ui->m_WorkBookMode ? 0 : 1;
    ui->SetWorkBookMode(on);
    ui->m_WorkBookMode = on;
    m_frame.GetWorkbook()->SetWorkbookMode(on != 0);
}

void xfMainFrameCommands::ToggleSpeak()
{
    const QString section = S(xfSettings::kSectionUser);
    const QString key = S(xfSettings::kEnableSpeak);
    // The new state comes from the saved value, with a missing one read as off, so the first
    // toggle switches speech on. The setting and the environment's flag are both written: one is
    // the base of the next toggle, the other the menu mark.
    const bool on = !xfGetProfileBool(section, key, false);
    xfWriteProfileBool(section, key, on);
    xfGetEnvironment()->m_EnableSpeak = on ? 1 : 0;
}

// Passes a format command, 9209 for managing defaults or 9208 for saving them, to the services.
// Without an active job nothing is sent.
void xfMainFrameCommands::SendFormatCommand(int command)
{
    // The defaults of the innermost current format are the session view's:
    // the job's controller takes the command when a job is active.
    if (xfGetEnvironment()->m_activeSessionJob)
        xfGetFrameCommandServices().SendFormatCommand(command);
}

// Offers the utilities that the settings allow in a popup and runs the chosen one through the
// services. The numbers 5000 to 5003 are local to this popup and are not frame commands, so they
// go to RunServiceCommand and not through the routing.
void xfMainFrameCommands::SystemUtilities(const QPoint& at)
{
    const xfFrameCommandSettings& settings = xfGetFrameCommandSettings();
    const char operatorMessages = xfCurrentSessionConfig().QVENMSOS;
    struct Utility {
        int id;
        int text;
        const char* fallback;
        bool allowed;
    };
    const Utility utilities[] = {
        {5001, 57452, "Work With The Active Jobs", settings.activeJobs != 0},
        {5000, 57453, "Display User Jobs", settings.userJobs != 0},
        {5002, 57454, "Messages Utilities", settings.messageUtilities != 0},
        {5003, 57455, "Qsysopr Messages", operatorMessages != '*' && operatorMessages != 'N'},
    };
    QMenu menu(&m_frame);
    for (const Utility& u : utilities) {
        if (!u.allowed)
            continue;
        QString text = xfLoadResourceString(u.text);
        // The fallback keeps the entry readable when the resource has no text for it.
        if (text.isEmpty())
            text = S(u.fallback);
        menu.addAction(text)->setData(u.id);
    }
    // A dismissed popup gives 0, which is passed on below as it is, so an implementation of
    // RunServiceCommand has to accept 0 as no choice.
    const int chosen = xfGetFrameCommandServices().TrackPopup(menu, at + QPoint(10, 0));
    xfGetEnvironment()->SaveCurrentShortcut(QString());
    xfGetFrameCommandServices().RunServiceCommand(chosen);
}

QString xfMainFrameCommands::FileTransferCommand(const QString& id, const QString& language, const QString& company,
                                                 const QString& group, const QString& user, const QString& library,
                                                 bool standard)
{
    // Every value is the host's or the user's: each goes into its own
    // quoted parameter with its apostrophes doubled.
    const QString flag = standard ? QStringLiteral("S") : QStringLiteral("N");
    // The language has two places, and the last parameter tells which one counts. With id T1 and
    // language IT, a standard transfer begins 'T1' 'IT' '' and ends in 'S'; another begins 'T1' ''
    // 'IT' and ends in 'N'. The unused place must stay as an empty parameter, or all later ones
    // would shift.
    if (standard)
        return callProgram(QStringLiteral("QVFTRPC"), {id, language, QString(), company, group, user, library, flag});
    return callProgram(QStringLiteral("QVFTRPC"), {id, QString(), language, company, group, user, library, flag});
}

// Loads the list of transfers, offers them in a popup and opens a session for the chosen one. The
// wait cursor covers the loading alone, so the popup is used with the normal pointer.
void xfMainFrameCommands::FileDownload(const QPoint& at)
{
    xfQvFtrMap transfers;
    {
        WaitCursor wait;
        transfers.Load();
    }
    QMenu menu(&m_frame);
    if (transfers.m_list.empty()) {
        // The single entry of an empty list carries 0, the same as a dismissed popup, so choosing
        // it ends at the range check.
        menu.addAction(xfLoadResourceString(57353))->setData(0);
    } else {
        // Numbering starts at 1 because 0 means no choice. The third entry carries 3 and is read
        // back below as element 2 of the list.
        int number = 1;
        for (const auto& t : transfers.m_list)
            menu.addAction(t->m_description)->setData(number++);
    }
    const int chosen = xfGetFrameCommandServices().TrackPopup(menu, at + QPoint(10, 0));
    if (chosen < 1 || chosen > int(transfers.m_list.size()))
        return;
    const xfQvFtr& t = *transfers.m_list[size_t(chosen - 1)];
    OpenSession(FileTransferCommand(t.m_id, t.m_language, t.m_company, t.m_group, t.m_user,
                                    xfCurrentSessionConfig().QVADLIB, t.m_standard != 0));
}

void xfMainFrameCommands::ChangePassword()
{
    // Versions compare by their numbers: "5.0.0.10" is newer than "5.0.0.2".
    if (xfCompareVersions(GatewayVersion(), QStringLiteral("5.0.0.2")) >= 0) {
        QString password;
        // The environment learns the new password just when the dialog reports success; cancelling
        // keeps the one in use.
        if (xfGetFrameCommandServices().ChangePassword(&m_frame, password))
            xfGetEnvironment()->SetPassword(password);
        password.fill(QLatin1Char('\0'));
        return;
    }
    RunForUser(QStringLiteral("CALL PGM(QVCHGPWDR)"));
}

void xfMainFrameCommands::HelpNavigator()
{
    const xfSessionConfig& config = xfCurrentSessionConfig();
    QString format;
    // Without an active job, or with a job that has no current format, the name stays empty and is
    // still sent as '' to keep the parameter's place.
    if (xfFrameJob* job = xfGetSessionViewServices().GetActiveJob())
        if (job->HasCurrentFormat())
            format = job->GetFormatName();
    QStringList parameters{config.QVADLIB, format};
    if (xfCompareVersions(GatewayVersion(), QStringLiteral("5.0.0.5")) >= 0)
        parameters.append(config.QVLANGID);
    RunForUser(callProgram(xfGetFrameCommandSettings().helpNavigatorProgram, parameters));
}

void xfMainFrameCommands::FastQuery()
{
    const xfSessionConfig& config = xfCurrentSessionConfig();
    xf400EnvironmentControl* env = xfGetEnvironment();
    // QVDYNQRY 'Y' becomes D, 'S' stays S and any other value gives X. The menu disables the
    // command for 'N', but this mapping does not test for it.
    const QString mode = config.QVDYNQRY == 'Y' ? QStringLiteral("D")
                         : config.QVDYNQRY == 'S' ? QStringLiteral("S")
                                                  : QStringLiteral("X");
    RunForUser(callProgram(xfGetFrameCommandSettings().fastQueryProgram,
                           {mode, env->GetUser(), config.QVGRPID, config.QVLANGID, env->GetInformationSystem()}));
}

void xfMainFrameCommands::OpenDataFolder()
{
    // The desktop opens the folder itself; no shortcut file is written.
    xfGetFrameCommandServices().OpenWithDesktop(xfGetEnvironment()->GetDataDirectory());
}

// Asks for the commands around the synchronisation and for the key to save it under, then saves it
// on the host. Cancelling either dialog ends the command before anything is written or sent.
void xfMainFrameCommands::SaveSynchronisation()
{
    xfFrameCommandServices& services = xfGetFrameCommandServices();
    int pre = 0, post = 0;
    if (!services.AskSyncCommands(&m_frame, pre, post))
        return;
    xfCustomKeys keys;
    m_frame.GetSyncKeys(keys);
    // The dialog works with a copy, while the save below uses the keys as the frame gave them.
    xfCustomKeys copy;
    copy.CopyFrom(keys);
    QString key;
    if (!services.AskSyncSaveKey(&m_frame, copy, 1, xfGetEnvironment()->m_syncRecording, key))
        return;
    // The first choice of each list ("PRE", "POST") is kept as -1.
    SaveSynchronisationOnHost(key, keys, pre - 1, post - 1);
}

// Saves the recorded synchronisation in stages: the document goes to a temporary file, an encoded
// request is built around it, the request is put into a host file, and a host program is called to
// read that file. A stage that is checked and fails shows the message and returns false. Once the
// upload has been tried, the host file is removed on each way out.
bool xfMainFrameCommands::SaveSynchronisationOnHost(const QString& key, const xfCustomKeys& keys, int pre, int post)
{
    xfFrameCommandServices& services = xfGetFrameCommandServices();
    xf400EnvironmentControl* env = xfGetEnvironment();
    // Shows the message and gives false, so an error path is a single return statement.
    auto fail = [this] {
        xfShowMessageBox(&m_frame, xfLoadResourceString(57391), xfMbOk | xfMbIconError);
        return false;
    };
    QString syncFile;
    xfGetTempFileName(syncFile, QStringLiteral("@SY"));
    if (syncFile.isEmpty())
        return fail();
    const xfTempFileGuard syncGuard(syncFile);
    services.WriteSyncDocument(pre, post, syncFile);
    services.SetSyncName(key);

    // A key takes part just when it is selected; otherwise an empty value goes out in its place,
    // even if the key holds a text.
    const QString user = keys.m_userSelected ? keys.m_user : QString();
    const QString company = keys.m_informationSystemSelected ? keys.m_informationSystem : QString();
    const QString group = keys.m_groupSelected ? keys.m_group : QString();
    const QString language = keys.m_languageSelected ? keys.m_language : QString();
    const QString action = keys.m_standard ? QStringLiteral("QVWRTSYNC") : QStringLiteral("QVWRTCSYNC");
    const QByteArray request = xfBuildEncodedFileRequest(user, company, group, language, action, {}, syncFile);
    QString requestFile;
    xfGetTempFileName(requestFile, QStringLiteral("@XF"));
    if (request.isEmpty() || requestFile.isEmpty())
        return fail();
    const xfTempFileGuard requestGuard(requestFile);
    {
        // The block closes the file, which writes out what is still buffered, before the upload
        // below opens it by name. A short write counts as a failure, so a cut-off request is not
        // sent.
        QFile out(requestFile);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(request) != request.size())
            return fail();
    }
    std::unique_ptr<xfQuovane400Session> session = xfOpenEnvironmentSession();
    if (!session)
        return fail();
    // A name of this save alone: two clients saving at once never meet in
    // one host file.
    const QString hostPath = QStringLiteral("/quovane400/temp/sync%1%2.xml")
                                 .arg(env->m_firstJobSessionKey, QUuid::createUuid().toString(QUuid::Id128));
    if (session->PutFileInIFS(requestFile, hostPath, 0) != 1) {
        // A failed upload can leave part of the file behind, so it is removed here as well.
        session->RemoveIFSObject(hostPath);
        return fail();
    }
    QString library, displayFile;
    int ccsid = 0;
    services.GetSyncTarget(library, displayFile, ccsid);
    // The four-value form of arg() fills all places in one pass, so a %2 inside the library or key
    // is not replaced in turn. The apostrophes stand in the template, hence the separate doubling
    // for each value. The third parameter is a fixed empty one.
    const QString command = QStringLiteral("CALL QSSFLSTGS PARM('%1' '%2' '' '%3' '%4')")
                                .arg(xfQuoteLiteralText(library), xfQuoteLiteralText(displayFile),
                                     xfQuoteLiteralText(key), xfQuoteLiteralText(hostPath));
    bool saved = false;
    if (session->ExecuteCommand(command, QString()) == 1) {
        xfQuovane400Response response;
        const QByteArray answer = session->GetBody();
        const int result = response.DecodeHostResponseBuffer(answer.constData(), answer.size());
        // Two things have to hold: the host ran the command, and its decoded answer says to
        // proceed. The display file's description is brought up to date just after such a save,
        // and only if the result contains a semicolon.
        saved = result == xfActionProceed;
        if (saved && response.m_commandResult.contains(QLatin1Char(';')))
            session->UpdateDisplayFileDescription(library, displayFile, ccsid);
    }
    session->RemoveIFSObject(hostPath);
    // The message comes up only when nothing was saved, as fail() is not called after a success.
    return saved || fail();
}

// --- tool-bar boxes -------------------------------------------------------------

void xfMainFrameCommands::OnRegisteredCommand(int control, int notification, QComboBox* box)
{
    // Every notification first keeps the saved information system as it is.
    xf400EnvironmentControl* env = xfGetEnvironment();
    const QString key = S(xfSettings::kLastInformationSystemFmt).arg(env->GetHostAndPort());
    const QString section = S(xfSettings::kSectionApplications);
    // Reading with "001" as the default and writing the result back gives a host without a saved
    // value that default; an existing value is written unchanged. This happens before the null
    // check, so it holds without a box too.
    xfWriteProfileString(section, key, xfGetProfileString(section, key, QStringLiteral("001")));
    if (!box)
        return;
    if (control == ApplicationBox && notification == NotifyFill) {
        FillApplicationBox(box);
    } else if (control == CommandBox && notification == NotifyFill) {
        box->setFont(m_frame.font());
        if (QLineEdit* edit = box->lineEdit())
            connect(edit, &QLineEdit::textEdited, edit,
                    [edit](const QString& text) {
                        // setText() moves the cursor to the end, so its place is noted first and
                        // put back; otherwise typing in the middle of a word would jump.
                        // textEdited is not sent for setText(), so this does not call itself.
                        const int at = edit->cursorPosition();
                        edit->setText(text.toUpper());
                        edit->setCursorPosition(at);
                    },
                    Qt::UniqueConnection);
        box->setFocus();
    } else if (control == CommandBox && notification == NotifyConfirm) {
        RunTypedCommand(box->currentText());
    } else if (control == CommandBox && notification == NotifyFocus) {
        OnCommandBoxFocus(box);
    }
}

// Fills the box from the server's list of information systems or, when that is empty, from nine
// companies in the user's settings. The current system is selected, the first match winning among
// duplicates. If it is not found, the first entry is selected and saved as current, so box and
// environment agree.
void xfMainFrameCommands::FillApplicationBox(QComboBox* box)
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    const QString current = env->GetInformationSystem();
    box->setFont(m_frame.font());
    // Clearing, adding and selecting would each announce an index change, which listeners could
    // take for a choice of the user.
    const QSignalBlocker block(box);
    box->clear();
    const xfServerEnvs* list = env->m_serverList.get();
    if (list && list->GetSize() > 0) {
        int selected = -1;
        for (qsizetype i = 0; i < list->GetSize(); ++i) {
            // Entries keep the order of the server's list with none left out, because
            // OnApplicationChanged uses the box index directly as a list index.
            box->addItem(list->GetAt(i)->m_text, list->GetAt(i)->m_code);
            if (list->GetAt(i)->m_code == current && selected < 0)
                selected = int(i);
        }
        if (selected < 0) {
            selected = 0;
            env->SaveInformationSystem(list->GetAt(0)->m_code, 1);
        }
        box->setCurrentIndex(selected);
        return;
    }
    const QString section = S(xfSettings::kSectionUser);
    int selected = -1;
    for (int i = 1; i <= 9; ++i) {
        // Company 3 without saved values appears as "Ditta 3" with the number 3. The loop counts
        // from 1 and the box from 0, hence the i - 1 below.
        const QString name = xfGetProfileString(section, S(xfSettings::kCompanyNameFmt).arg(i),
                                                QStringLiteral("Ditta %1").arg(i));
        const QString number = xfGetProfileString(section, QStringLiteral("NumeroDitta%1").arg(i), QString::number(i));
        box->addItem(name, number);
        if (number == current && selected < 0)
            selected = i - 1;
    }
    if (selected < 0) {
        selected = 0;
        env->SaveInformationSystem(box->itemData(0).toString(), 1);
    }
    box->setCurrentIndex(selected);
}

// Saves the information system chosen in the box and, if the settings ask for it, refreshes the
// command list and loads the new system's menu. A default node in that menu is opened at once and
// the workspace stays closed; without one the workspace is shown.
void xfMainFrameCommands::OnApplicationChanged(QComboBox* box)
{
    xf400UIEnvironmentControl* ui = xfGetUIEnvironment();
    const int index = box ? box->currentIndex() : -1;
    const xfServerEnvs* list = ui->m_serverList.get();
    if (!list || list->GetSize() == 0) {
        // Without a server list the number comes from the entry's data, and with nothing selected
        // "1" is saved.
        const QString number = index >= 0 ? box->itemData(index).toString() : QStringLiteral("1");
        ui->SaveInformationSystem(number, 1);
        return;
    }
    // No selection, or an index beyond the list, changes nothing; the list may have changed since
    // the box was filled.
    if (index < 0 || index >= list->GetSize())
        return;
    WaitCursor wait;
    ui->SaveInformationSystem(list->GetAt(index)->m_code, 1);
    const xfFrameCommandSettings& settings = xfGetFrameCommandSettings();
    if (settings.refreshOnChange)
        xfGetFrameCommandServices().RefreshCommandList();
    if (!settings.reloadMenuOnChange)
        return;
    // Back to the open state first: the command prompt and the workspace are allowed again, in
    // case the previous system's start program had shut them. The branch for a start program
    // further down reverses this.
    xfSessionConfig& config = xfCurrentSessionConfig();
    config.QVSHRCTP = 1;
    config.QVCPRMPT = 1;
    ui->m_workspaceBarFlag = 1;
    ui->m_shellFlags = {0, 0, 0};
    // A session window of its own keeps its session: no menu to load again,
    // no start program and no workspace bar.
    if (m_frame.IsTopLevelSession())
        return;
    // Loaded after the save above, since the host is asked with the environment's current
    // information system.
    xfMenuModel& menu = m_frame.GetUserMenu();
    menu.LoadFromHost(ui->GetInformationSystem(), config, false);
    xfGetFrameCommandServices().ReloadMenuTree();
    QDockWidget* workspace = m_frame.GetBar(xfMainFrame::IdWorkspaceBar);
    // The workspace tree shows the menu just loaded.
    if (auto* window = workspace ? qobject_cast<xfWorkspaceWindow*>(workspace->widget()) : nullptr) {
        // The tree holds a menu model of its own, apart from the frame's. Its old nodes go before
        // the reload, and without a file path it reads again from the file it had.
        xfMenuView* tree = window->GetMenuView();
        if (!menu.GetMenuFilePath().isEmpty())
            tree->SetMenuFile(menu.GetMenuFilePath());
        tree->GetMenuModel().DeleteAllNodes();
        tree->ReloadMenu();
    }
    if (const xfMenuNode* start = menu.FindDefaultNode()) {
        // A start program takes over the session: with these values the command prompt item and
        // the workspace item are disabled by UpdateRule.
        ui->m_shellFlags[0] = 1;
        config.QVSHRCTP = 0;
        config.QVCPRMPT = 0;
        ui->m_workspaceBarFlag = 0;
        // A copy, because the keywords are expanded in place and the node has to keep its command
        // for the next time.
        QString command = start->m_command;
        xfExpandRequestKeywords(command, 0, QString(), QString(), 0);
        OpenSession(command);
        if (workspace)
            workspace->hide();
    } else if (workspace) {
        workspace->show();
    }
}

// Rebuilds the command box's list from the recent programs when it gets the focus, with the text
// already in it kept on top in upper case.
void xfMainFrameCommands::OnCommandBoxFocus(QComboBox* box)
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    // Read before the box is emptied, as clear() also removes the text being edited.
    const QString kept = box->currentText();
    QStringList recent;
    env->LoadRecentPrograms(recent);
    const QSignalBlocker block(box);
    box->clear();
    const QString typed = kept.toUpper();
    // The typed text is compared with the first recent program alone. Typed "abc" with ABC, XYZ
    // gives ABC, XYZ; with XYZ, ABC it gives ABC, XYZ, ABC.
    if (!typed.isEmpty() && (recent.isEmpty() || recent.first() != typed))
        box->addItem(typed);
    for (const QString& program : recent) {
        // The first empty entry marks the end of the recent programs; nothing after it is read.
        if (program.isEmpty())
            break;
        box->addItem(program);
    }
    if (box->count() > 0)
        box->setCurrentIndex(0);
}

// Turns typed text into the CL command to open. A template from the settings has priority;
// otherwise the program launcher is called, so that "ABC" in information system 001 gives the
// single parameter 'EX ABC 001'.
QString xfMainFrameCommands::TypedCommand(const QString& text)
{
    const xfFrameCommandSettings& settings = xfGetFrameCommandSettings();
    if (!settings.commandTemplate.isEmpty()) {
        QString command = settings.commandTemplate;
        // Keywords are expanded before the typed text goes in, so something typed that looks like
        // a keyword is not expanded.
        xfExpandRequestKeywords(command, 0, QString(), QString(), 0);
        const qsizetype at = command.indexOf(QLatin1String("&QVCMD"));
        // Six is the length of "&QVCMD". The first occurrence is replaced, and a template without
        // it runs as it stands. The text's apostrophes are doubled, so the template has to bring
        // the quotes around the place itself.
        if (at >= 0)
            command.replace(at, 6, xfQuoteLiteralText(text));
        return command;
    }
    return callProgram(settings.programLauncher,
                       {QStringLiteral("EX ") + text + QLatin1Char(' ') + xfGetEnvironment()->GetInformationSystem()});
}

// Runs what was typed in the command box. False means that nothing was started: the text was
// blank, or commands are limited to the menu and the menu does not have it. The text is noted as
// recent program and shortcut only after these checks, so a refused command does not enter the
// list.
bool xfMainFrameCommands::RunTypedCommand(const QString& typed)
{
    WaitCursor wait;
    const QString text = typed.trimmed().toUpper();
    if (text.isEmpty())
        return false;
    if (xfGetFrameCommandSettings().limitCommandsToMenu && !m_frame.FindMenuCommand(text)) {
        xfShowMessageBox(&m_frame, xfLoadResourceString(57374), xfMbOk | xfMbIconError);
        return false;
    }
    xf400EnvironmentControl* env = xfGetEnvironment();
    env->AddRecentProgram(text);
    env->SaveCurrentShortcut(text);
    const QString command = TypedCommand(text);
    HideWorkspaceUnlessBlocked();
    OpenSession(command);
    return true;
}

// Builds the command of a menu node in one of three forms. With parameters, it is expanded and
// joined to them by "@@@". Without parameters, an EX command is wrapped in a launcher call such as
// 'QUOVANE400/EX ABC 001', and any other command is returned exactly as the menu has it, with
// neither upper-casing nor keyword expansion.
QString xfMainFrameCommands::MenuNodeCommand(const xfMenuNode& node)
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    const QString company = env->GetInformationSystem();
    QString command = node.m_command;
    const QString& parameters = node.m_key;
    if (!parameters.isEmpty()) {
        command = command.toUpper();
        xfExpandRequestKeywords(command, 0, QString(), QString(), 0);
        if (startsWithEx(command)) {
            const qsizetype open = command.indexOf(QLatin1Char('('));
            // Searched behind the opening bracket, and -1 when there is none, so the test below
            // fails for a command without a complete pair. In "EX PGM(ABC)" the brackets are at 6
            // and 10, and the three characters from 7 on give ABC.
            const qsizetype close = open < 0 ? -1 : command.indexOf(QLatin1Char(')'), open + 1);
            if (close > open) {
                const QString program = command.mid(open + 1, close - open - 1);
                env->AddRecentProgram(program);
                env->SaveCurrentShortcut(program);
            }
            // The company goes in as a further keyword before the "@@@" mark: EX PGM(ABC) for
            // company 001 becomes EX PGM(ABC) NUMAZ(001).
            command += QStringLiteral(" NUMAZ(%1)").arg(company);
        }
        return command + QStringLiteral("@@@") + parameters;
    }
    if (startsWithEx(command))
        return callProgram(xfGetFrameCommandSettings().programLauncher,
                           {QStringLiteral("QUOVANE400/") + command + QLatin1Char(' ') + company});
    return command;
}

// Starts the command of a menu node; a null node is ignored, so the result of a search can be
// passed directly.
void xfMainFrameCommands::RunMenuNode(const xfMenuNode* node)
{
    if (!node)
        return;
    WaitCursor wait;
    HideWorkspaceUnlessBlocked();
    // Cleared before the command is built, because MenuNodeCommand may save the node's program as
    // the shortcut; the other way round would wipe it out again.
    xfGetEnvironment()->SaveCurrentShortcut(QString());
    OpenSession(MenuNodeCommand(*node));
}
