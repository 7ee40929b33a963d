/*
 * Implements a path field: a line edit with a browse button, in one variant for PC paths and one
 * for IFS paths. The button copies its settings into a modal chooser and writes an accepted choice
 * back through SetPath. A right click in the edit goes from eventFilter through ShowPathMenu and
 * OnCommand to virtual operations, which each variant hands to a browser it owns and never places
 * on screen here. Some settings are stored only in the button, so SetButton has to run before they
 * are made.
 */
#include "filemanager/CxfQEditFileChooser.h"

#include "bars/xfPopupMenu.h"
#include "environment/xfTrace.h"
#include "filemanager/CxfQFileChooser.h"
#include "filemanager/CxfQLocalBrowserDlg.h"
#include "filemanager/CxfQRemoteBrowserDlg.h"
#include "filemanager/xfFilePicker.h"
#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfResourceStrings.h"
#include "host/ui/xfMessageBox.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace {

enum : int {
    kStrEdit = 58066,
    kStrOpen = 61207,
    kStrDownload = 61209,
    kStrNothingSelected = 61216,
    kStrChooseFolder = 61228,
    kStrLocalBrowser = 61237,
    kStrRemoteBrowser = 61238,
    kStrOpenWith = 61250,
};

// The button's width and the edit's share of the field's width.
constexpr int kButtonWidth = 40;
constexpr int kButtonBand = 42;

// Enter and the function keys belong to the format that holds the field.
bool isFormatKey(int key)
{
    // The range test works because Qt numbers F1 to F24 consecutively; Key_Return is the main key
    // and Key_Enter the one on the keypad.
    return key == Qt::Key_Return || key == Qt::Key_Enter || (key >= Qt::Key_F1 && key <= Qt::Key_F24);
}

} // namespace

// The browser that watches the editor is owned by the field and destroyed with it, so the window
// has to stay open until the editing ends.
const QString CxfQRemoteEditFileChooser::kEditNotice =
    QStringLiteral("ATTENZIONE: non chiudere questa finestra fino al termine delle modifiche in corso.");

// --- the browse buttons -----------------------------------------------------------

CxfQEditFileChooserButton::CxfQEditFileChooserButton(CxfQEditFileChooser* chooser)
    : QPushButton(QStringLiteral("..."), chooser)
    , m_chooser(chooser)
{
    setObjectName(QStringLiteral("browseButton"));
    // The lambda calls the virtual OnClicked, so this one connection also serves the remote
    // button's override.
    connect(this, &QPushButton::clicked, this, [this] { OnClicked(); });
}

CxfQEditFileChooserButton::~CxfQEditFileChooserButton() = default;

void CxfQEditFileChooserButton::OnClicked()
{
    RunLocalChooser();
}

void CxfQEditFileChooserButton::RunLocalChooser()
{
    CxfQLocalFileChooser dialog(this);
    RunChooser(dialog);
}

// Shared by the local and the remote chooser. All settings are applied before RunModal, and any
// result other than 1 leaves both the field and the last chosen path untouched.
void CxfQEditFileChooserButton::RunChooser(CxfQFileChooser& dialog)
{
    dialog.SetFoldersSelectable(m_foldersSelectable);
    dialog.SetFilesSelectable(m_filesSelectable);
    dialog.SetChooserShowDirectories(m_showDirectories);
    dialog.SetChooserShowFiles(m_showFiles);
    dialog.SetChooserPermissions(m_permissions[0], m_permissions[1], m_permissions[2], m_permissions[3],
                                 m_permissions[4]);
    dialog.SetChooserListView(m_listView);
    // An empty root or initial folder is not passed on, so the dialog keeps the one it has.
    if (!m_rootPath.isEmpty())
        dialog.SetChooserRootPath(m_rootPath);
    if (!m_initialFolder.isEmpty())
        dialog.SetInitialFolder(m_initialFolder);
    if (dialog.RunModal() != 1)
        return;
    m_chosenPath = dialog.GetSelection();
    // SetPath also moves the button's initial folder, so after choosing "/home/a.txt" the next
    // browse starts in "/home".
    m_chooser->SetPath(m_chosenPath);
}

CxfQRemoteEditFileChooserButton::CxfQRemoteEditFileChooserButton(CxfQEditFileChooser* chooser, const QString& host,
                                                                 const QString& user, const QString& password,
                                                                 int connectionOption)
    : CxfQEditFileChooserButton(chooser)
    , m_host(host)
    , m_user(user)
    , m_password(password)
    , m_connectionOption(connectionOption)
{
    xfAddTraceSecret(password);
}

CxfQRemoteEditFileChooserButton::~CxfQRemoteEditFileChooserButton() = default;

std::unique_ptr<xfPopupMenu> CxfQRemoteEditFileChooserButton::BuildBrowserMenu()
{
    auto menu = std::make_unique<xfPopupMenu>(this);
    // The command number travels as the action's data, which is what TrackMenu answers.
    menu->addAction(xfLoadResourceString(kStrLocalBrowser, QStringLiteral("&Locale")))->setData(int(CmdLocalBrowser));
    menu->addAction(xfLoadResourceString(kStrRemoteBrowser, QStringLiteral("Browser remoto")))->setData(int(CmdRemoteBrowser));
    return menu;
}

void CxfQRemoteEditFileChooserButton::OnClicked()
{
    // Only the value 1 asks which browser to use; with any other value the click goes directly to
    // the remote chooser. An answer that is neither command ends the click without a dialog.
    if (m_chooseBrowser == 1) {
        std::unique_ptr<xfPopupMenu> menu = BuildBrowserMenu();
        const int command = CxfQBrowserDlg::TrackMenu(*menu);
        if (command == CmdLocalBrowser) {
            RunLocalChooser();
            return;
        }
        if (command != CmdRemoteBrowser)
            return;
    }
    CxfQRemoteFileChooser dialog(this, m_host, m_user, m_password, m_connectionOption);
    RunChooser(dialog);
}

// --- the path field -----------------------------------------------------------------

CxfQEditFileChooser::CxfQEditFileChooser(QWidget* parent)
    : QWidget(parent)
{
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("pathEdit"));
    // The filter sees the edit's keys and mouse clicks before the edit does, which is what lets
    // the field take them over.
    m_edit->installEventFilter(this);
}

CxfQEditFileChooser::~CxfQEditFileChooser() = default;

// Takes over the four flags already set on the field, so they may be set before or after the
// button exists. The button must not be null, and the derived constructors call this once their
// button is made.
void CxfQEditFileChooser::SetButton(CxfQEditFileChooserButton* button)
{
    m_button = button;
    m_button->m_filesSelectable = m_filesSelectable;
    m_button->m_foldersSelectable = m_foldersSelectable;
    m_button->m_showFiles = m_showFiles;
    m_button->m_showDirectories = m_showDirectories;
    m_button->setEnabled(m_readOnly == 0);
}

int CxfQEditFileChooser::Create(int, QWidget* parent)
{
    // setParent hides the widget, so the show below is needed even if the field was visible
    // before.
    if (parent != parentWidget())
        setParent(parent);
    Layout();
    show();
    return 1;
}

// Sets the text and makes its folder the start of the next browse. A path without a slash clears
// that folder, and RunChooser then passes none.
void CxfQEditFileChooser::SetPath(const QString& path)
{
    m_edit->setText(path);
    if (m_button)
        m_button->m_initialFolder = FolderOf(path);
}

void CxfQEditFileChooser::SetFilesSelectable(int flag)
{
    m_filesSelectable = flag;
    if (m_button)
        m_button->m_filesSelectable = flag;
}

void CxfQEditFileChooser::SetFoldersSelectable(int flag)
{
    m_foldersSelectable = flag;
    if (m_button)
        m_button->m_foldersSelectable = flag;
}

void CxfQEditFileChooser::SetChooserShowFiles(int flag)
{
    m_showFiles = flag;
    if (m_button)
        m_button->m_showFiles = flag;
}

void CxfQEditFileChooser::SetChooserShowDirectories(int flag)
{
    m_showDirectories = flag;
    if (m_button)
        m_button->m_showDirectories = flag;
}

// Unlike the four flags above, the view, the permissions and the two paths have no copy in the
// field: without a button the call has no effect.
void CxfQEditFileChooser::SetChooserListView(int view)
{
    if (m_button)
        m_button->m_listView = view;
}

void CxfQEditFileChooser::SetChooserPermissions(int browse, int read, int write, int fourth, int del)
{
    // The order matters: BuildPathMenu reads index 1 as read and index 2 as write, and RunChooser
    // passes the five on by position.
    if (m_button)
        m_button->m_permissions = {browse, read, write, fourth, del};
}

void CxfQEditFileChooser::SetChooserPathA(const QString& path)
{
    if (m_button)
        m_button->m_rootPath = path;
}

void CxfQEditFileChooser::SetChooserPathB(const QString& path)
{
    // Holds only until the next SetPath, which replaces it with the folder of the new path.
    if (m_button)
        m_button->m_initialFolder = path;
}

// Blocks typing and browsing, while SetPath can still change the text from code.
void CxfQEditFileChooser::SetReadOnly(int flag)
{
    if (flag == m_readOnly)
        return;
    m_readOnly = flag;
    m_edit->setReadOnly(flag != 0);
    if (m_button)
        m_button->setEnabled(flag == 0);
}

QString CxfQEditFileChooser::GetPath() const
{
    return m_edit->text();
}

// Only "/" counts as a separator. "/home/a.txt" has its last slash at 5 and gives "/home";
// "/a.txt" has it at 0 and gives "/", since cutting there would leave nothing; "a.txt" gives an
// empty string.
QString CxfQEditFileChooser::FolderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

bool CxfQEditFileChooser::HasExtension(const QString& path)
{
    // Read on the base name: a dot in a folder's name makes no file.
    const QString base = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    // A dot at the very end does not count: "x." has its dot at 1, and 2 < 2 fails. A leading dot
    // does: ".profile" has it at 0, and 1 < 8 holds. Without a slash the base name is the whole
    // path.
    return dot >= 0 && dot + 1 < base.size();
}

// Whether the path is a file is judged from its text alone, by its extension. Commands the
// permissions forbid are shown disabled rather than left out. The caller owns the menu, although
// the field is its Qt parent.
std::unique_ptr<xfPopupMenu> CxfQEditFileChooser::BuildPathMenu(const QString& path)
{
    if (path.isEmpty() || path == QLatin1String("/") || !m_button || !HasExtension(path))
        return nullptr;
    const int mayRead = m_button->m_permissions[1];
    const int mayWrite = m_button->m_permissions[2];
    auto menu = std::make_unique<xfPopupMenu>(this);
    const auto add = [&menu](int command, const QString& caption, int enabled) {
        QAction* action = menu->addAction(caption);
        action->setData(command);
        action->setEnabled(enabled != 0);
    };
    add(CmdOpen, xfLoadResourceString(kStrOpen, QStringLiteral("Apri")), mayRead);
    add(CmdEdit, xfLoadResourceString(kStrEdit, QStringLiteral("Modifica")), mayWrite);
    add(CmdOpenWith, xfLoadResourceString(kStrOpenWith, QStringLiteral("Apri con...")), mayRead);
    if (IsRemote()) {
        menu->addSeparator();
        add(CmdDownload, xfLoadResourceString(kStrDownload, QStringLiteral("Download")), mayRead);
    }
    return menu;
}

// Answers whether the click was used up, not whether a command ran. With 0 (empty path, "/" or no
// button) eventFilter lets the edit handle the press itself.
int CxfQEditFileChooser::ShowPathMenu(const QString& path)
{
    if (path.isEmpty() || path == QLatin1String("/") || !m_button)
        return 0;
    // A folder has no menu, but the click was still the field's.
    if (std::unique_ptr<xfPopupMenu> menu = BuildPathMenu(path))
        OnCommand(CxfQBrowserDlg::TrackMenu(*menu));
    return 1;
}

void CxfQEditFileChooser::OnCommand(int command)
{
    switch (command) {
    case CmdOpen:
        OpenPath();
        break;
    case CmdEdit:
        EditPath();
        break;
    case CmdOpenWith:
        OpenPathWith();
        break;
    case CmdDownload:
        DownloadPath();
        break;
    // Also reached when the menu is closed without a choice, as TrackMenu then answers 0.
    default:
        break;
    }
}

bool CxfQEditFileChooser::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_edit)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // Not the field's: the format holding it reads them as its keys.
        if (isFormatKey(static_cast<QKeyEvent*>(event)->key()) && parentWidget()) {
            // Press and release are both sent on, so the parent gets complete key strokes.
            // Returning true keeps them from the edit; without a parent the edit handles them as
            // usual.
            QCoreApplication::sendEvent(parentWidget(), event);
            return true;
        }
        break;
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
            return ShowPathMenu(m_edit->text()) != 0;
        break;
    case QEvent::MouseButtonRelease:
    case QEvent::ContextMenu: {
        // The press showed the menu: the edit shows no menu of its own.
        const bool right = event->type() == QEvent::ContextMenu
                           || static_cast<QMouseEvent*>(event)->button() == Qt::RightButton;
        const QString path = m_edit->text();
        // Repeats the conditions of ShowPathMenu, so the later events of a right click are
        // swallowed just when its press was. Otherwise the edit's own context menu can still
        // appear.
        if (right && !path.isEmpty() && path != QLatin1String("/") && m_button)
            return true;
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void CxfQEditFileChooser::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Layout();
}

void CxfQEditFileChooser::Layout()
{
    const int w = width();
    const int h = height();
    // The band is 2 pixels wider than the button and leaves a gap: in a field 200 wide the edit
    // ends at 158 and the button covers 160 to 200.
    m_edit->setGeometry(0, 0, w - kButtonBand, h);
    if (m_button)
        m_button->setGeometry(w - kButtonWidth, 0, kButtonWidth, h);
}

// --- PC paths -----------------------------------------------------------------------

CxfQLocalEditFileChooser::CxfQLocalEditFileChooser(QWidget* parent)
    : CxfQEditFileChooser(parent)
    , m_browser(std::make_unique<CxfQLocalBrowserDlg>(nullptr, 0))
{
    // The button is a Qt child of the field and is deleted with it, while the browser has no
    // parent and belongs to the unique_ptr.
    SetButton(new CxfQEditFileChooserButton(this));
}

CxfQLocalEditFileChooser::~CxfQLocalEditFileChooser() = default;

void CxfQLocalEditFileChooser::OpenPath()
{
    m_browser->OpenReadOnly(GetPath());
}

void CxfQLocalEditFileChooser::OpenPathWith()
{
    m_browser->OpenWith(GetPath());
}

void CxfQLocalEditFileChooser::EditPath()
{
    m_browser->OpenForEdit(GetPath());
}

// Changes only where the next browse starts; unlike SetPath it leaves the text in the edit alone.
void CxfQLocalEditFileChooser::SetInitialFolderFromPath(const QString& path)
{
    if (m_button)
        m_button->m_initialFolder = FolderOf(path);
}

// --- IFS paths ----------------------------------------------------------------------

CxfQRemoteEditFileChooser::CxfQRemoteEditFileChooser(QWidget* parent, const QString& host, const QString& user,
                                                     const QString& password, int connectionOption)
    : CxfQEditFileChooser(parent)
    , m_browser(std::make_unique<CxfQRemoteBrowserDlg>(nullptr, 0))
{
    // The host carries its port.
    m_browser->ConnectManager(host, user, password, connectionOption, 0);
    SetButton(new CxfQRemoteEditFileChooserButton(this, host, user, password, connectionOption));
}

CxfQRemoteEditFileChooser::~CxfQRemoteEditFileChooser() = default;

void CxfQRemoteEditFileChooser::SetChooserFlag(int flag)
{
    // The cast is unchecked and relies on the constructor having installed a remote button. A
    // plain button given to SetButton later would break it.
    if (auto* button = static_cast<CxfQRemoteEditFileChooserButton*>(m_button))
        button->m_chooseBrowser = flag;
}

void CxfQRemoteEditFileChooser::OpenPath()
{
    m_browser->OpenReadOnly(GetPath());
}

void CxfQRemoteEditFileChooser::OpenPathWith()
{
    m_browser->OpenWith(GetPath());
}

void CxfQRemoteEditFileChooser::EditPath()
{
    const QString path = GetPath();
    if (path.isEmpty())
        return;
    // A null handle means there is no editor to watch, so the notice is skipped too.
    const xfEditorHandle editor = m_browser->OpenForEdit(path);
    if (!editor)
        return;
    // The hidden browser looks at the editor until it ends, then offers
    // the copy back.
    m_browser->WatchEditor(editor);
    xfShowMessageBox(this, kEditNotice, xfMbOk | xfMbIconInformation);
}

QList<xfEditorHandle> CxfQRemoteEditFileChooser::WatchedEditors() const
{
    return m_browser->WatchedEditors();
}

// Downloads the one file named in the edit. An empty path is reported to the user, whereas an
// empty answer from the folder picker ends the command silently.
void CxfQRemoteEditFileChooser::DownloadPath()
{
    const QString path = GetPath();
    if (path.isEmpty()) {
        xfShowMessageBox(this, xfLoadResourceString(kStrNothingSelected, QString()), xfMbOk | xfMbIconInformation);
        return;
    }
    const QString folder = xfGetFilePicker().ChooseFolder(this, xfLoadResourceString(kStrChooseFolder, QString()));
    if (folder.isEmpty())
        return;
    m_browser->DownloadFile(path, folder);
}
