/*
 * Shows one folder of a file manager as a list with icons, sizes, times and users, and lets the
 * user walk through folders and open, delete or create entries. The work goes to m_manager: a
 * method starts a request, waits in AwaitManager and takes a listing through ManagerResult. Events
 * are handled during a wait and may destroy the browser, so code after it must first know that the
 * browser still lives. m_selection carries the entries from the delete key or context menu to the
 * commands, and Refresh drops it. OnInitDialog makes the controls, so it must run before a listing
 * is shown.
 */
#include "filemanager/CxfQBrowserDlg.h"

#include "bars/xfPopupMenu.h"
#include "filemanager/CxfQContainerDlg.h"
#include "filemanager/CxfQFilenameDlg.h"
#include "filemanager/CxfQListCtrl.h"
#include "filemanager/CxfQPathCombo.h"
#include "filemanager/core/CZQDEvent.h"
#include "environment/xf400EnvironmentControl.h"
#include "filemanager/xfOpenWithAppDialog.h"
#include "foundation/xfFileHelpers.h"
#include "foundation/xfFileUtils.h"
#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfResourceStrings.h"
#include "host/ui/xfMessageBox.h"

#include <QAbstractItemView>
#include "views/xfWaitCursor.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QPointer>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeDatabase>
#include <QPixmap>
#include <QPushButton>
#include <QTreeView>

namespace {

// Numbers of resource texts, looked up through Text(). Handing one to ShowMessage picks the
// overload that loads the text first.
enum : int {
    kStrName = 58106,
    kStrUser = 58005,
    kStrModified = 61204,
    kStrFiles = 61205,
    kStrDirs = 61206,
    kStrNewDirTitle = 61213,
    kStrNewDirPrompt = 61214,
    kStrNewDirEmpty = 61215,
    kStrNothingSelected = 61216,
    kStrDeleteAsk = 61217,
    kStrDeleteThese = 61218,
    kStrDeleteMany = 61219,
    kStrDeleteOne = 61220,
    kStrNoFileSelected = 61221,
    kStrRefresh = 61211,
    kStrLeaveAnyway = 61225,
};

// The heading of the size column, which has no numbered text.
const QString kSizeHeading = QStringLiteral("Dimensione");


// Held in a function so that it is built on first use, and returned by reference so that
// SetMenuTracker can replace it. There is one for all browsers of the process.
CxfQBrowserDlg::MenuTracker& menuTracker()
{
    static CxfQBrowserDlg::MenuTracker t;
    return t;
}

// The picture of an icon key: the desktop's type icon from the icon theme,
// the platform's file and folder icons where the theme has none.
QIcon iconForKey(const QString& key, const QString& path, int isFolder)
{
    // The type is found in one of three ways. A key equal to the path looks at the file itself,
    // kFileKey stands for plain binary data, and an extension such as "pdf" is tried as the
    // made-up name "x.pdf", by name alone, so no such file has to exist.
    static const QMimeDatabase db;
    QFileIconProvider provider;
    if (isFolder) {
        const QIcon themed = QIcon::fromTheme(QStringLiteral("folder"));
        return themed.isNull() ? provider.icon(QFileIconProvider::Folder) : themed;
    }
    QMimeType type;
    if (key == path)
        type = db.mimeTypeForFile(path);
    else if (key == CxfQBrowserDlg::kFileKey)
        type = db.mimeTypeForName(QStringLiteral("application/octet-stream"));
    else
        type = db.mimeTypeForFile(QStringLiteral("x.") + key, QMimeDatabase::MatchExtension);
    QIcon icon = QIcon::fromTheme(type.iconName());
    // From the most exact picture to the most general: the theme's icon of the type, the theme's
    // icon of its family, then the platform's icon.
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull())
        icon = key == path ? provider.icon(QFileInfo(path)) : provider.icon(QFileIconProvider::File);
    return icon;
}

// Key_Return is the main Enter key and Key_Enter the one on the keypad. Qt numbers F1 to F24
// without gaps, so a range test covers them.
bool isFunctionOrEnterKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || (key >= Qt::Key_F1 && key <= Qt::Key_F24);
}

} // namespace

// Keys for entries that have no extension to be grouped by. They share m_iconMap with real
// extensions, so they are long strings that no usual extension would equal.
const QString CxfQBrowserDlg::kFolderKey = QStringLiteral("5EEB255733234c4dBECF9A128E896A1E");
const QString CxfQBrowserDlg::kFileKey = QStringLiteral("F9EB930C78D2477c80A51945D505E9C4");

// Puts a function in place of the popup for every browser of the process. An empty one brings back
// the real menu, as TrackMenu tests it before each use.
void CxfQBrowserDlg::SetMenuTracker(MenuTracker tracker)
{
    menuTracker() = std::move(tracker);
}

// No control exists yet, so ShowStatusBar and ShowFrame only record their flags here; OnInitDialog
// applies them. The first parameter is not used.
CxfQBrowserDlg::CxfQBrowserDlg(int, QWidget* parent, int chooserMode)
    : QWidget(parent)
    , m_chooserMode(chooserMode ? 1 : 0)
{
    ShowStatusBar(1);
    ShowFrame(1);
    SetPermissions(1, 1, 1, 0, 1);
    // "Apri con..." asks the user for a program through our own chooser.
    xfInstallOpenWithChooser();
}

CxfQBrowserDlg::~CxfQBrowserDlg()
{
    // The controls go first, while the browser they report to is whole.
    if (m_fileList)
        m_fileList->SetEventHandler(nullptr);
    // Left to QWidget's own destructor, the children would go only after the members of this class
    // were already destroyed.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

int CxfQBrowserDlg::NextControlId()
{
    // One counter for the controls of every browser of the process.
    static int next = 21884;
    return next++;
}

QString CxfQBrowserDlg::Text(int id)
{
    return xfLoadResourceString(id);
}

// Makes a free path in the temporary folder that keeps the extension of fileName, so that programs
// still know the type. The unique name loses its last four characters and takes the extension: for
// "report.txt" a temporary "@TP12.tmp" would become "@TP12.txt". A name without a dot gets no
// extension. The answer is empty when no temporary file can be made or 100 attempts all hit taken
// names.
QString CxfQBrowserDlg::NewCopyName(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot >= 0 ? fileName.mid(dot) : QString();
    const QString folder = xfGetEnvironment()->GetTempDirectory();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString temporary = xfCreateUniqueTempFile(folder, QStringLiteral("@TP"));
        if (temporary.isEmpty())
            return QString();
        xfDeleteFile(temporary);
        const QString candidate = temporary.chopped(4) + extension;
        // QFileInfo::exists follows links and answers false for one whose target is missing, so
        // links are tested apart; otherwise a dangling link would pass as a free name.
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            return candidate;
    }
    return QString();
}

int CxfQBrowserDlg::ShowMessage(const QString& text, int kind)
{
    return xfShowMessageBox(this, text, kind);
}

int CxfQBrowserDlg::ShowMessage(int stringId, int kind)
{
    return ShowMessage(Text(stringId), kind);
}

// Changing the parent hides a widget in Qt, so setParent is called only for a different parent,
// and show comes last.
int CxfQBrowserDlg::Create(int, QWidget* parent)
{
    if (parent != parentWidget())
        setParent(parent);
    OnInitDialog();
    show();
    return 1;
}

// Builds the controls, then sets them up for chooser or browser mode. The control ids come from a
// running counter, so the order of creation decides them: moving a block changes the ids of the
// controls after it.
int CxfQBrowserDlg::OnInitDialog()
{
    const QRect r = rect().adjusted(8, 8, -8, -8);
    m_frame = new QGroupBox(QStringLiteral("Browser"), this);
    m_frame->setObjectName(QStringLiteral("browserFrame"));
    m_frame->setProperty("dialogControlId", NextControlId());
    m_frame->setGeometry(r);
    m_frame->setVisible(m_showFrame != 0);

    m_pathCombo = new CxfQPathCombo(this);
    m_pathCombo->setObjectName(QStringLiteral("pathCombo"));
    m_pathCombo->setProperty("dialogControlId", NextControlId());
    m_pathCombo->setGeometry(16, 28, width() - 68, 20);
    m_pathCombo->SetShowDrives(m_showDrives);
    m_pathCombo->show();
    connect(m_pathCombo, &CxfQPathCombo::pathChosen, this, &CxfQBrowserDlg::OnPathChosen);

    m_leftStatus = new QLabel(this);
    m_leftStatus->setObjectName(QStringLiteral("leftStatus"));
    m_leftStatus->setProperty("dialogControlId", NextControlId());
    m_leftStatus->setTextFormat(Qt::PlainText);
    m_rightStatus = new QLabel(this);
    m_rightStatus->setObjectName(QStringLiteral("rightStatus"));
    m_rightStatus->setProperty("dialogControlId", NextControlId());
    m_rightStatus->setTextFormat(Qt::PlainText);

    CreateFileList();
    m_fileList->SetEventHandler(this);

    m_fileNameEdit = new QLineEdit(this);
    m_fileNameEdit->setObjectName(QStringLiteral("fileNameEdit"));
    m_fileNameEdit->setProperty("dialogControlId", NextControlId());
    m_fileNameEdit->setGeometry(r);
    m_fileNameEdit->setEnabled(false);
    m_fileNameEdit->setVisible(m_chooserMode != 0);

    // A chooser trades the frame and the status texts for the file name field, which stays
    // disabled and hidden in the other mode.
    if (m_chooserMode) {
        for (QWidget* w : {static_cast<QWidget*>(m_leftStatus), static_cast<QWidget*>(m_rightStatus),
                           static_cast<QWidget*>(m_frame)}) {
            w->setEnabled(false);
            w->hide();
        }
        m_fileNameEdit->setEnabled(true);
        m_fileNameEdit->show();
        if (m_extraButton) {
            m_extraButton->setEnabled(true);
            m_extraButton->show();
        }
        m_pathCombo->setEnabled(true);
        m_pathCombo->show();
    } else {
        m_leftStatus->setVisible(m_showStatus != 0);
        m_rightStatus->setVisible(m_showStatus != 0);
    }
    // Keys that the format holding an embedded browser handles itself.
    m_pathCombo->installEventFilter(this);
    m_fileNameEdit->installEventFilter(this);
    // Both views of the list need the filter, as either may have the focus depending on the view
    // chosen.
    m_fileList->DetailsViewWidget()->installEventFilter(this);
    m_fileList->ListViewWidget()->installEventFilter(this);

    if (m_startDisabled)
        setEnabled(false);
    // Set only once every control exists, because Layout uses them without testing for null and
    // resize events may come earlier.
    m_initialised = 1;
    Layout();
    return 1;
}

void CxfQBrowserDlg::CreateFileList()
{
    m_fileList = new CxfQListCtrl(this);
    m_fileList->setObjectName(QStringLiteral("fileList"));
    m_fileList->setProperty("dialogControlId", NextControlId());
    m_fileList->setGeometry(0, 0, 100, 100);
    // The column numbers are a contract: FillFileList writes name, size, time and user to 0 to 3,
    // and CollectSelectedPaths reads the name back from column 0.
    m_fileList->InsertColumn(0, Text(kStrName), 200);
    m_fileList->InsertColumn(1, kSizeHeading, 100);
    m_fileList->InsertColumn(2, Text(kStrModified), 100);
    m_fileList->InsertColumn(3, Text(kStrUser), 100);
    connect(m_fileList, &CxfQListCtrl::filesDropped, this, &CxfQBrowserDlg::OnDropFiles);
    CreateImageLists();
    FillFileList(nullptr);
    m_fileList->show();
}

// The image list and the key map are reset together, because the map holds positions in the list.
// The first icon that GetIconIndex adds afterwards gets index 1.
void CxfQBrowserDlg::CreateImageLists()
{
    // Image 0 is blank: entries without a picture of their own.
    QPixmap small(16, 16);
    small.fill(Qt::transparent);
    QPixmap large(32, 32);
    large.fill(Qt::transparent);
    QIcon blank;
    blank.addPixmap(small);
    blank.addPixmap(large);
    m_images = {blank};
    m_iconMap.clear();
}

// Chooses what a picture is shared by. "archive.tar.gz" gives "gz", so files of that extension
// share one icon, while "README" has no dot and gives kFileKey. A name that ends in a dot also
// counts as having no extension.
QString CxfQBrowserDlg::IconKey(const QString& path, int isFolder)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot >= 0 ? name.mid(dot + 1) : QString();
    // Launchers and executables may each have a picture of their own, so they are keyed by the
    // full path and do not share one by extension.
    if (!isFolder && (extension.compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0 ||
                      (info.isFile() && info.isExecutable())))
        return path;
    if (extension.isEmpty())
        return isFolder ? kFolderKey : kFileKey;
    return extension;
}

// Looks an icon up once per key and keeps it, so a folder full of files of one type asks the theme
// only the first time.
int CxfQBrowserDlg::GetIconIndex(const QString& path, int isFolder)
{
    const QString key = IconKey(path, isFolder);
    if (const auto found = m_iconMap.constFind(key); found != m_iconMap.constEnd())
        return found.value();
    const QIcon icon = iconForKey(key, path, isFolder);
    // The blank image stands in, and nothing is stored in the map, so the key is tried again next
    // time.
    if (icon.isNull())
        return 0;
    m_images << icon;
    const int index = int(m_images.size()) - 1;
    m_iconMap.insert(key, index);
    return index;
}

// A null listing empties the list. Otherwise rows are added after those already there, so callers
// that want a fresh list call DeleteAllItems first, as Refresh and OnColumnClick do. The rows are
// handed pointers to the entries, not copies made here.
void CxfQBrowserDlg::FillFileList(CxfQFileManagerList* listing)
{
    if (!listing) {
        m_fileList->DeleteAllItems();
        return;
    }
    int row = m_fileList->GetItemCount();
    listing->ResetPosition();
    while (listing->MoveNext()) {
        CxfQFileManagerListItem* entry = listing->GetCurrent();
        if (!entry || entry->GetName() == QLatin1String("."))
            continue;
        const QString& type = entry->GetType();
        int image = 0;
        if (type == QLatin1String("F"))
            image = GetIconIndex(CZQDFileManager::JoinPath(entry->GetFolder(), entry->GetName()), 0);
        else if (type == QLatin1String("D"))
            image = GetIconIndex(CZQDFileManager::JoinPath(entry->GetFolder(), entry->GetName()), 1);
        // Types other than "F" and "D" keep image 0, and the size column is filled for files only.
        m_fileList->InsertItem(row, entry->GetName(), m_images.value(image), image, entry);
        if (type == QLatin1String("F"))
            m_fileList->SetItemText(row, 1, entry->GetSizeText());
        m_fileList->SetItemText(row, 2, entry->GetTimeText());
        m_fileList->SetItemText(row, 3, entry->GetUser());
        ++row;
    }
}

QString CxfQBrowserDlg::CountsText(int files, int dirs)
{
    return QStringLiteral("%1 %2, %3 %4").arg(files).arg(Text(kStrFiles)).arg(dirs).arg(Text(kStrDirs));
}

// 1199 gives "1199 bytes" and 1200 gives "1.17 KB". The change of unit comes late, so 1199999 is
// still "1171.87 KB" while 1200000 becomes "1.14 MB".
QString CxfQBrowserDlg::TotalSizeText(quint64 bytes)
{
    // The thresholds are decimal, the units powers of two.
    if (bytes < 1200ull)
        return QStringLiteral("%1 bytes").arg(bytes);
    if (bytes < 1200000ull)
        return QString::asprintf("%.2f KB", double(bytes) / 1024.0);
    if (bytes < 1200000000ull)
        return QString::asprintf("%.2f MB", double(bytes) / 1048576.0);
    return QString::asprintf("%.2f GB", double(bytes) / 1073741824.0);
}

// Reads the current folder again and rebuilds rows and status texts. It drops m_selection, so a
// caller must not use entries of that selection afterwards.
void CxfQBrowserDlg::Refresh()
{
    if (!m_manager || !MayBrowse())
        return;
    // The entries the selection names belong to the listing made again.
    m_selection.reset();
    m_listing = m_manager->ListDirectory(QString());
    // False means that the browser was closed during the wait, so not even a member may be read
    // after it.
    if (!AwaitManager())
        return;
    m_listing = ManagerResult(m_listing);
    if (!m_listing)
        return;
    const QString current = m_manager->GetCurrentPath();
    // The ".." entry is offered only below the root path, so at the root there is no row that
    // leads upwards.
    if (m_manager->IsValidPath(current) && !m_manager->IsRootPath(current))
        m_listing->SetPathItem(QStringLiteral(".."));
    m_listing->Sort(-1);
    m_fileList->DeleteAllItems();
    FillFileList(m_listing);
    m_leftStatus->setText(CountsText(m_listing->GetFileCount(), m_listing->GetDirCount()));
    m_rightStatus->setText(TotalSizeText(m_listing->GetTotalSize()));
}

// Waits in steps of 50 ms and handles pending events between them, so the window keeps painting.
// The browser is disabled meanwhile, so that the user cannot start a second operation in it. With
// a null event it returns without waiting.
void CxfQBrowserDlg::WaitWithMessages(CZQDEvent* event)
{
    xfWaitCursor wait;
    // A wait started inside another one finds the browser disabled and must leave it so for the
    // outer one.
    const bool wasEnabled = isEnabled();
    setEnabled(false);
    // The events handled meanwhile may close the browser (and its manager
    // with the event): then the wait ends at once.
    const QPointer<CxfQBrowserDlg> alive(this);
    if (event) {
        QEventLoop loop;
        while (alive && !event->Wait(50))
            loop.processEvents(QEventLoop::AllEvents);
    }
    if (alive)
        setEnabled(wasEnabled);
}

// Moves the manager to path. The history entry and the new listing follow only when the move
// succeeds and remember is set; with remember 0 the rows shown stay as they are. The history gets
// the path the manager reports, not the text passed in.
void CxfQBrowserDlg::ChangeDirectory(const QString& path, int remember)
{
    if (!m_manager) {
        ShowMessage(kMsgFmNotConnected, xfMbOk);
        return;
    }
    if (!MayBrowse())
        return;
    xfWaitCursor wait;
    if (m_manager->ChangeDirectory(path) && remember) {
        m_pathCombo->AddToHistory(m_manager->GetCurrentPath(), 1);
        Refresh();
    }
}

QString CxfQBrowserDlg::GetCurrentPath() const
{
    return m_manager ? m_manager->GetCurrentPath() : QString();
}

void CxfQBrowserDlg::OnPathChosen()
{
    const QString text = m_pathCombo->currentText();
    if (text.isEmpty())
        return;
    // Disabled while the folder is read, so that it is not chosen twice; a
    // disabled widget loses the focus, which comes back to it afterwards: the
    // user typed there and goes on from there (Tab to the list).
    const bool hadFocus = m_pathCombo->hasFocus();
    m_pathCombo->setEnabled(false);
    ChangeDirectory(text, 1);
    m_pathCombo->setEnabled(true);
    if (hadFocus)
        m_pathCombo->setFocus(Qt::OtherFocusReason);
}

// The flag counts only outside the home path. With home "/home/a", the folder "/home/a/docs"
// answers 1 whatever the flag, while "/etc" answers the flag. Without a manager or a home path the
// answer is 1.
int CxfQBrowserDlg::MayDo(int flag) const
{
    const QString home = m_manager ? m_manager->GetHomePath() : QString();
    if (home.isEmpty())
        return 1;
    // Inside the home path at a separator boundary: "/home/ab" is outside
    // "/home/a".
    const QString current = CZQDFileManager::CanonicalPath(GetCurrentPath());
    if (CZQDFileManager::IsInsideRoot(current, home, Qt::CaseSensitive))
        return 1;
    return flag;
}

// Links the permission in a menu command to the check for it. Commands without one, such as
// Refresh with PermNone, reach the default and stay enabled.
bool CxfQBrowserDlg::Allowed(Permission permission) const
{
    switch (permission) {
    case PermBrowse:
        return MayBrowse();
    case PermRead:
        return MayRead();
    case PermWrite:
        return MayWrite();
    case PermDelete:
        return MayDelete();
    default:
        return true;
    }
}

void CxfQBrowserDlg::MakeDirectory(const QString& name)
{
    if (MayWrite() && m_manager) {
        m_manager->MakeDir(name, 1);
        // Nothing of the browser is touched after the wait.
        AwaitManager();
    }
}

namespace {
// Reports an operation that the browser does not offer. Callers test the permission first, so a
// user without it sees no message.
void notImplemented(CxfQBrowserDlg& dialog, const char* operation)
{
    xfShowMessageBox(&dialog,
                     xfFormatMessageText(xfLoadResourceString(kMsgFmNotImplemented),
                                         {QStringLiteral("CxfQBrowserDlg"), QString::fromLatin1(operation)}),
                     xfMbOk | xfMbIconInformation);
}
} // namespace

void CxfQBrowserDlg::rmdir(const QString&)
{
    if (MayDelete())
        notImplemented(*this, "rmdir");
}

void CxfQBrowserDlg::copy(const QString&)
{
    if (MayWrite())
        notImplemented(*this, "copy");
}

void CxfQBrowserDlg::cut(const QString&)
{
    if (MayDelete())
        notImplemented(*this, "cut");
}

void CxfQBrowserDlg::paste(const QString&)
{
    if (MayWrite())
        notImplemented(*this, "paste");
}

void CxfQBrowserDlg::remove(const QString&)
{
    if (MayDelete())
        notImplemented(*this, "remove");
}

// Without expand the selected entries come back as they are. With it, each folder is followed by
// the entries of its tree: a file and a folder holding two files may give four entries.
std::unique_ptr<CxfQFileManagerList> CxfQBrowserDlg::GetSelection(int expand)
{
    xfWaitCursor wait;
    std::unique_ptr<CxfQFileManagerList> selected = m_fileList->GetSelectedEntries();
    if (!expand || selected->GetCount() == 0 || !m_manager)
        return selected;
    auto expanded = std::make_unique<CxfQFileManagerList>(0, 1);
    for (int i = 0; i < selected->GetCount(); ++i) {
        const CxfQFileManagerListItem* entry = selected->GetAt(i);
        // Entries are copied because the selection and each tree are freed here, while the
        // expanded list goes to the caller.
        expanded->NewItem()->CopyFrom(*entry);
        if (entry->GetType() != QLatin1String("D"))
            continue;
        // Relative folders start at the selected folder's parent.
        std::unique_ptr<CxfQFileManagerList> tree = m_manager->ListTree(
            CZQDFileManager::JoinPath(entry->GetFolder(), entry->GetName()), entry->GetFolder());
        CxfQFileManagerList* entries = AwaitManager() ? ManagerResult(tree.get()) : nullptr;
        for (int k = 0; entries && k < entries->GetCount(); ++k)
            expanded->NewItem()->CopyFrom(*entries->GetAt(k));
    }
    return expanded;
}

// Answers 1 when nothing stands in the way, -1 when the user chose to leave although files are in
// edit or transfers are running, and 0 when the user stays. Files in edit are reported first, and
// transfers only when there are none.
int CxfQBrowserDlg::CanClose()
{
    QString text;
    if (m_manager && m_manager->HasFilesInEdit())
        text = Text(kMsgFmFilesInEdit);
    else if (m_manager && m_manager->HasActiveTransfers())
        text = Text(kMsgFmActiveTransfers);
    if (text.isEmpty())
        return 1;
    text += Text(kStrLeaveAnyway);
    return ShowMessage(text, xfMbYesNo | xfMbIconWarning) == xfIdYes ? -1 : 0;
}

// Before the labels exist only the flag is kept, which OnInitDialog reads later. Layout gives the
// texts their space or takes it back, so the list keeps its height until the next layout.
void CxfQBrowserDlg::ShowStatusBar(int show)
{
    m_showStatus = show;
    if (m_leftStatus)
        m_leftStatus->setVisible(show != 0);
    if (m_rightStatus)
        m_rightStatus->setVisible(show != 0);
}

void CxfQBrowserDlg::ShowFrame(int show)
{
    m_showFrame = show;
    if (m_frame)
        m_frame->setVisible(show != 0);
}

QString CxfQBrowserDlg::GetFileName() const
{
    return m_chooserMode && m_fileNameEdit ? m_fileNameEdit->text() : QString();
}

// Like the three setters below, this goes straight to the manager. Without one the value is not
// kept for later, so the manager has to be in place first.
void CxfQBrowserDlg::SetRootPath(const QString& path)
{
    if (m_manager)
        m_manager->SetRootPath(path);
}

void CxfQBrowserDlg::SetHomePath(const QString& path)
{
    if (m_manager)
        m_manager->SetHomePath(path);
}

void CxfQBrowserDlg::SetShowDirectories(int on)
{
    if (m_manager)
        m_manager->SetShowDirectories(on);
}

void CxfQBrowserDlg::SetShowFiles(int on)
{
    if (m_manager)
        m_manager->SetShowFiles(on);
}

// Has an effect only once the list exists; an earlier call is not remembered. The same holds for
// SetListView.
void CxfQBrowserDlg::EnableDrag(int on)
{
    if (m_fileList)
        m_fileList->EnableDrag(on);
}

void CxfQBrowserDlg::SetPermissions(int browse, int read, int write, int fourth, int del)
{
    m_mayBrowse = browse;
    m_mayRead = read;
    m_mayWrite = write;
    m_mayFourth = fourth;
    m_mayDelete = del;
}

void CxfQBrowserDlg::SetListView(int view)
{
    if (m_fileList)
        m_fileList->SetListView(view);
}

void CxfQBrowserDlg::SetShowDrives(int on)
{
    m_showDrives = on ? 1 : 0;
    if (m_pathCombo)
        m_pathCombo->SetShowDrives(on);
}

int CxfQBrowserDlg::Connect(QString, QString, QString, int, int, const QString&)
{
    return 1;
}

// Sorts the listing already held, without asking the manager again. The rows are cleared first
// because FillFileList only appends.
void CxfQBrowserDlg::OnColumnClick(int column)
{
    if (!m_listing)
        return;
    m_listing->Sort(column);
    m_fileList->DeleteAllItems();
    FillFileList(m_listing);
}

void CxfQBrowserDlg::OnRefresh()
{
    Refresh();
}

// The outer handler hears of each selection, null entries included. In chooser mode only a file
// changes the name field, so selecting a folder leaves the last file name there.
void CxfQBrowserDlg::OnItemSelected(CxfQFileManagerListItem* entry)
{
    if (m_outerHandler)
        m_outerHandler->OnItemSelected(entry);
    if (entry && m_chooserMode && m_fileNameEdit && entry->GetType() == QLatin1String("F"))
        m_fileNameEdit->setText(CZQDFileManager::JoinPath(entry->GetFolder(), entry->GetName()));
}

// Adds to paths without clearing it. The rows hold bare names, so each is resolved by the manager
// first, and those it finds invalid are left out.
void CxfQBrowserDlg::CollectSelectedPaths(QStringList& paths)
{
    if (!m_manager)
        return;
    for (int row : m_fileList->GetSelectedRows()) {
        const QString path = m_manager->ResolvePath(m_fileList->GetItemText(row, 0));
        if (m_manager->IsValidPath(path))
            paths << path;
    }
}

// The list reports a drop by signal and waits for this permission check; only then does its own
// OnDropFiles take the files.
void CxfQBrowserDlg::OnDropFiles(const QStringList& paths)
{
    if (MayWrite())
        m_fileList->OnDropFiles(paths);
}

void CxfQBrowserDlg::OnItemActivated(CxfQFileManagerListItem* entry)
{
    if (!entry || entry->GetName().isEmpty())
        return;
    // The name is copied: listing the new folder deletes the entry.
    const QString name = entry->GetName();
    const QString type = entry->GetType();
    if (type == QLatin1String("D") || type == QLatin1String("R"))
        ChangeDirectory(name, 1);
    else if (type == QLatin1String("F"))
        OpenReadOnly(name);
}

void CxfQBrowserDlg::OnDeleteKey(std::unique_ptr<CxfQFileManagerList> selection)
{
    SetSelectionList(std::move(selection));
    DeleteSelection();
}

// The name is copied because the refresh after the move frees m_selection and the entry with it.
void CxfQBrowserDlg::OpenSelectedDirectory()
{
    if (m_selection && m_selection->GetCount() > 0 && m_selection->GetAt(0)->GetType() == QLatin1String("D"))
        ChangeDirectory(QString(m_selection->GetAt(0)->GetName()), 1);
}

// Only the first entry decides. A missing selection gets a message, but an empty one, or one that
// starts with something other than a file, answers null silently.
CxfQFileManagerListItem* CxfQBrowserDlg::FirstSelectedFile()
{
    if (!m_selection) {
        ShowMessage(kStrNoFileSelected, xfMbOk);
        return nullptr;
    }
    if (m_selection->GetCount() > 0 && m_selection->GetAt(0)->GetType() == QLatin1String("F"))
        return m_selection->GetAt(0);
    return nullptr;
}

void CxfQBrowserDlg::OpenSelectedFile()
{
    if (CxfQFileManagerListItem* entry = FirstSelectedFile())
        OpenReadOnly(entry->GetName());
}

void CxfQBrowserDlg::OpenSelectedFileWith()
{
    if (CxfQFileManagerListItem* entry = FirstSelectedFile())
        OpenWith(entry->GetName());
}

// Asks once for the whole selection, then removes the entries one after another, waiting for each.
// Types other than "F" and "D" are passed over. The list is refreshed only after the loop, since a
// refresh frees the selection the loop reads.
void CxfQBrowserDlg::DeleteSelection()
{
    if (!m_manager)
        return;
    if (!m_selection) {
        ShowMessage(kStrNothingSelected, xfMbOk);
        return;
    }
    const int count = m_selection->GetCount();
    if (count < 1)
        return;
    const QString question = count == 1
        ? QStringLiteral("%1 %2?").arg(Text(kStrDeleteAsk), Text(kStrDeleteOne))
        : QStringLiteral("%1 %2 %3 %4?").arg(Text(kStrDeleteAsk), Text(kStrDeleteThese)).arg(count).arg(Text(kStrDeleteMany));
    if (ShowMessage(question, xfMbYesNo | xfMbIconQuestion) != xfIdYes)
        return;
    const QString current = m_manager->GetCurrentPath();
    for (int i = 0; i < count; ++i) {
        const CxfQFileManagerListItem* entry = m_selection->GetAt(i);
        const QString path = CZQDFileManager::JoinPath(current, entry->GetName());
        // A browser closed while it waited is gone, its selection too.
        if (entry->GetType() == QLatin1String("F")) {
            m_manager->RemoveFile(path);
            if (!AwaitManager())
                return;
        } else if (entry->GetType() == QLatin1String("D")) {
            m_manager->RemoveDir(path, 1);
            if (!AwaitManager())
                return;
        }
    }
    OnRefresh();
}

void CxfQBrowserDlg::NewDirectory()
{
    QString name;
    {
        // The dialog is gone before the folder is made: the wait for the
        // manager may close the browser, which owns it.
        CxfQFilenameDlg dialog(Text(kStrNewDirTitle), Text(kStrNewDirPrompt), this, 0);
        // An empty name brings a message and the same dialog again. Cancel leaves the loop with
        // name still empty, which ends the method below.
        while (dialog.DoModal() == CxfQFilenameDlg::IdOk) {
            if (dialog.m_name.isEmpty()) {
                ShowMessage(kStrNewDirEmpty, xfMbOk);
                continue;
            }
            name = dialog.m_name;
            break;
        }
    }
    if (name.isEmpty())
        return;
    const QPointer<CxfQBrowserDlg> alive(this);
    MakeDirectory(name);
    if (alive)
        OnRefresh();
}

// The first entry decides the kind of menu; type "R" gets none. One selected entry shows the
// commands for a folder or a file, then those for a selection, then the general ones. With three
// selected the first group is left out. Refresh comes last in each menu.
std::unique_ptr<xfPopupMenu> CxfQBrowserDlg::BuildContextMenu()
{
    const int count = m_selection ? m_selection->GetCount() : 0;
    const QString type = count > 0 ? m_selection->GetAt(0)->GetType() : QString();
    if (type == QLatin1String("R"))
        return nullptr;
    auto menu = std::make_unique<xfPopupMenu>(this);
    const QList<MenuCommand> commands = MenuCommands();
    const auto add = [&](const MenuCommand& c) {
        QAction* action = menu->addAction(Text(c.stringId));
        // TrackMenu reads the command number back from here. As 0 means that nothing was chosen,
        // no command may have that number.
        action->setData(c.command);
        action->setEnabled(Allowed(c.permission));
    };
    if (count == 1) {
        const Shown one = type == QLatin1String("D") ? ShownOneFolder : ShownOneFile;
        for (const MenuCommand& c : commands)
            if (c.shown == one)
                add(c);
        menu->addSeparator();
    }
    if (count >= 1) {
        for (const MenuCommand& c : commands)
            if (c.shown == ShownSelection)
                add(c);
        menu->addSeparator();
    }
    for (const MenuCommand& c : commands)
        if (c.shown == ShownAlways)
            add(c);
    menu->addSeparator();
    add({CmdRefresh, kStrRefresh, ShownAlways, PermNone});
    return menu;
}

void CxfQBrowserDlg::OnContextMenu(std::unique_ptr<CxfQFileManagerList> selection)
{
    SetSelectionList(std::move(selection));
    std::unique_ptr<xfPopupMenu> menu = BuildContextMenu();
    if (!menu)
        return;
    if (const int command = TrackMenu(*menu))
        OnCommand(command);
}

int CxfQBrowserDlg::TrackMenu(QMenu& menu)
{
    if (menuTracker())
        return menuTracker()(menu);
    QAction* chosen = menu.exec(QCursor::pos());
    return chosen ? chosen->data().toInt() : 0;
}

void CxfQBrowserDlg::OnCommand(int command)
{
    switch (command) {
    case CmdChangeDirectory:
        OpenSelectedDirectory();
        break;
    case CmdOpen:
        OpenSelectedFile();
        break;
    case CmdOpenWith:
        OpenSelectedFileWith();
        break;
    case CmdDelete:
        DeleteSelection();
        break;
    case CmdNewDirectory:
        NewDirectory();
        break;
    case CmdRefresh:
        Refresh();
        break;
    default:
        break;
    }
}

// Works only when the direct parent is a container; anywhere else the drop is ignored.
void CxfQBrowserDlg::ListDropToContainer(int remote)
{
    auto* container = dynamic_cast<CxfQContainerDlg*>(parentWidget());
    if (!container)
        return;
    if (remote)
        container->OnRemoteListDrop();
    else
        container->OnLocalListDrop();
}

void CxfQBrowserDlg::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Layout();
}

// Places the controls from the top down, with x, y, w and h as the space still free. At 400 by 300
// with no margins or extra button, but with frame and status, the path field is at y 20, the list
// runs from 42 to 276 and the status texts start at 276.
void CxfQBrowserDlg::Layout()
{
    if (!m_initialised)
        return;
    const int W = width();
    const int H = height();
    int x = m_marginX;
    int y = m_marginY;
    int w = W - 2 * m_marginX;
    int h = H - 2 * m_marginY;
    const auto place = [](QWidget* widget, int left, int top, int cx, int cy) {
        widget->setGeometry(left, top, cx, cy);
        widget->show();
    };
    if (!m_chooserMode && m_showFrame) {
        place(m_frame, x, y, w, h);
        x += 8;
        y += 20;
        w -= 16;
        h -= 28;
    }
    if (m_extraButton) {
        place(m_pathCombo, x, y, w - 36, 20);
        place(m_extraButton, w - 28, y, 32, 20);
    } else {
        place(m_pathCombo, x, y, w, 20);
    }
    y += 22;
    h -= 22;
    // The name field takes the lowest 20 pixels and a gap of 2 stays above it. The early return
    // keeps the status texts hidden, since place would show them.
    if (m_chooserMode) {
        place(m_fileNameEdit, x, y + h - 20, w, 20);
        h -= 22;
        place(m_fileList, x, y, w, h);
        return;
    }
    if (m_showStatus) {
        const int statusY = m_showFrame ? H - 24 : H - 16;
        place(m_leftStatus, x, statusY, 116, 15);
        place(m_rightStatus, x + 116, statusY, w - 124, 15);
        h -= 16;
    }
    place(m_fileList, x, y, w, h);
    m_pathCombo->update();
    m_fileList->update();
    m_fileList->CurrentView()->doItemsLayout();
}

// Watches the path field, the name field and both list views. While embedded, Enter and the
// function keys go to the parent, press and release alike, and returning true keeps the control
// from acting on them too.
bool CxfQBrowserDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Embedded in a format, Enter and the function keys are the format's.
    if (m_embedded && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (isFunctionOrEnterKey(key->key()) && parentWidget()) {
            QCoreApplication::sendEvent(parentWidget(), event);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
