/*
 * Browses the host's files through a CZQDQuovaneFileManager, moves files between host and PC and
 * follows files being edited. Connect opens the connection, loads the saved folders and enables
 * the browser; Disconnect saves the folders, installs fresh managers and disables it again.
 * Download, DownloadFile and UploadFile collect their items in a transfer dialog through
 * RunTransfer, while Upload, dropped files and opened copies use the manager directly. Work that
 * waits or asks the user can outlive the browser, so the code after AwaitManager, EndEdit and
 * EndAllEdits first checks that the browser still exists.
 */
#include "filemanager/CxfQRemoteBrowserDlg.h"

#include "environment/xfProfileSettings.h"
#include "environment/xfTrace.h"
#include "filemanager/CZQDFileTransferDlg.h"
#include "filemanager/CxfQListCtrl.h"
#include "filemanager/CxfQBrowserDlgT.h"
#include "filemanager/CxfQPathCombo.h"
#include "filemanager/core/CZQDQuovaneFileManagerT.h"
#include "filemanager/core/CZQDWindowsFileManager.h"
#include "filemanager/xfFilePicker.h"
#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfProcessUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

namespace {

enum : int {
    kStrUploadTitle = 61265,
    kStrOpen = 61207,
    kStrDownload = 61209,
    kStrNewDirectory = 61210,
    kStrChangeDirectory = 61212,
    kStrNothingSelected = 61216,
    kStrCannotOpen = 61227,
    kStrChooseFolder = 61228,
    kStrTransferCaption = 61246,
    kStrOpenWith = 61250,
    kStrUpload = 61264,
    kStrEdit = 58066,
    kStrDelete = 58068,
};

const QString kConnections = QStringLiteral("Connections");
const QString kHomePath = QStringLiteral("Home path");
// Milliseconds between two looks at a running editor.
constexpr int kEditorWatchMs = 250;

QString historyKey(int n)
{
    // The number is padded to two digits: 1 gives "Path01" and 15 gives "Path15". Connect and
    // Disconnect must use the same keys, or saved folders are not found again.
    return QStringLiteral("Path%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

CxfQRemoteBrowserDlg::CxfQRemoteBrowserDlg(QWidget* parent, int chooserMode)
    : CxfQRemoteBrowserDlg(parent, chooserMode, 0)
{
}

CxfQRemoteBrowserDlg::CxfQRemoteBrowserDlg(QWidget* parent, int chooserMode, int threaded)
    : CxfQBrowserDlg(IDD, parent, chooserMode)
    , m_threaded(threaded)
{
    // NewManagers chooses the manager's kind by m_threaded, which the initializer list has set by
    // now.
    NewManagers();
    // Disabled until a connection succeeds; the IFS has no drives.
    m_startDisabled = 1;
    SetShowDrives(0);
}

CxfQRemoteBrowserDlg::~CxfQRemoteBrowserDlg()
{
    // The timers go first, so no editor is looked at while the browser is taken down. A host name
    // is kept only after a successful Connect, so a browser that never connected has no history to
    // save.
    qDeleteAll(m_editorTimers);
    m_editorTimers.clear();
    if (!m_host.isEmpty())
        Disconnect();
}

void CxfQRemoteBrowserDlg::NewManagers()
{
    // Disconnect comes here too, so the browser keeps the same kind of manager for its next
    // connection.
    if (m_threaded)
        SetManager(std::make_unique<CZQDQuovaneFileManagerT>());
    else
        SetManager(std::make_unique<CZQDQuovaneFileManager>());
    m_localManager = std::make_unique<CZQDWindowsFileManager>();
}

// A relative folder and a name, as a listing gave them, that stay below
// the folder they are joined to: no "." or ".." parts, no empty name.
bool CxfQRemoteBrowserDlg::StaysBelow(const QString& relative, const QString& name)
{
    // With the relative folder "a/b" the name "c.txt" passes, while "x/y", ".." and an empty name
    // fail. The folder "a/../.." fails in the loop below; an empty folder has no parts and passes.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".")
        || name == QLatin1String(".."))
        return false;
    for (const QString& part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    return true;
}

QString CxfQRemoteBrowserDlg::Join(const QString& folder, const QString& relative, const QString& name)
{
    // The folder "/tmp", the relative folder "a/b" and the name "c" are joined in that order; an
    // empty relative folder is left out. Nothing is checked here, so names from a listing need
    // StaysBelow first.
    return CZQDFileManager::JoinPath(relative.isEmpty() ? folder : CZQDFileManager::JoinPath(folder, relative), name);
}

CZQDQuovaneFileManager* CxfQRemoteBrowserDlg::RemoteManager() const
{
    // Null both when no manager is set and when it is of another kind, so one check by the caller
    // covers both.
    return dynamic_cast<CZQDQuovaneFileManager*>(m_manager.get());
}

int CxfQRemoteBrowserDlg::AwaitManager()
{
    // Zero means that the browser went away during the wait: the caller must return without
    // touching any member.
    return CxfQBrowserDlgT::AwaitQueued(*this, m_manager.get());
}

CxfQFileManagerList* CxfQRemoteBrowserDlg::ManagerResult(CxfQFileManagerList* answered)
{
    return CxfQBrowserDlgT::QueuedResult(m_manager.get(), answered);
}

QString CxfQRemoteBrowserDlg::ConnectionSection(const QString& connectionName)
{
    // The name becomes part of a section path: it may not add levels.
    if (connectionName.contains(QLatin1Char('\\')) || connectionName.contains(QLatin1Char('/')))
        return QString();
    // The name "Office" gives "Connections\Office". An empty result means that there is no
    // section, and callers then leave the profile alone.
    return kConnections + QLatin1Char('\\') + connectionName;
}

QList<CxfQBrowserDlg::MenuCommand> CxfQRemoteBrowserDlg::MenuCommands() const
{
    return {
        {CmdChangeDirectory, kStrChangeDirectory, ShownOneFolder, PermBrowse},
        {CmdOpen, kStrOpen, ShownOneFile, PermRead},
        {CmdEdit, kStrEdit, ShownOneFile, PermWrite},
        {CmdOpenWith, kStrOpenWith, ShownOneFile, PermRead},
        {CmdDownload, kStrDownload, ShownSelection, PermRead},
        {CmdDelete, kStrDelete, ShownSelection, PermDelete},
        {CmdNewDirectory, kStrNewDirectory, ShownAlways, PermWrite},
        {CmdUpload, kStrUpload, ShownAlways, PermWrite},
    };
}

// Handles the commands this browser adds or treats in its own way; the table's other commands go
// to the base class.
void CxfQRemoteBrowserDlg::OnCommand(int command)
{
    switch (command) {
    case CmdEdit:
        EditSelectedFile();
        break;
    case CmdDownload:
        DownloadSelection();
        break;
    case CmdUpload:
        UploadFile();
        break;
    default:
        CxfQBrowserDlg::OnCommand(command);
        break;
    }
}

// --- connection -----------------------------------------------------------------

int CxfQRemoteBrowserDlg::Connect(QString host, QString user, QString password, int connectionOption, int port,
                                   const QString& connectionName)
{
    CZQDQuovaneFileManager* manager = RemoteManager();
    if (!manager)
        return 0;
    // Registered before the password is first used, so that it is already known when the
    // connection starts.
    xfAddTraceSecret(password);
    const int result = manager->OpenConnection(host, user, password, connectionOption, port);
    // Only 1 is success. Any other result goes to the caller with the members unchanged and the
    // browser as it was.
    if (result != 1)
        return result;
    m_host = host;
    m_user = user;
    m_password = password;
    m_connectionName = connectionName;

    const QString section = ConnectionSection(connectionName);
    if (!section.isEmpty()) {
        const QString home = xfGetProfileString(section, kHomePath, QString());
        if (!home.isEmpty())
            SetHomePath(home);
        // Path15 is read first and each path becomes the newest: the saved
        // order turns round.
        for (int n = CxfQPathCombo::kHistorySize; n >= 1; --n) {
            // Keys without a value are skipped. The 0 passed below adds to the history without
            // making the combo's entries again for each path.
            const QString path = xfGetProfileString(section, historyKey(n), QString());
            if (!path.isEmpty())
                m_pathCombo->AddToHistory(path, 0);
        }
    }
    // Asked for only now, after a home path saved for this connection has been set.
    ChangeDirectory(manager->GetHomePath(), 1);
    setEnabled(true);
    // Set after the connection stands: desktop files may be dropped from here on, and drags out of
    // the list carry no file URLs, since a host path means nothing to the desktop.
    m_fileList->DragAcceptFiles(true);
    m_fileList->SetHostEntries(true);
    return 1;
}

void CxfQRemoteBrowserDlg::Disconnect()
{
    qDeleteAll(m_editorTimers);
    m_editorTimers.clear();
    // The rows hold plain pointers to entries, so the rows, the listing and the selection are let
    // go before NewManagers replaces the manager.
    m_fileList->DeleteAllItems();
    m_listing = nullptr;
    m_selection.reset();
    NewManagers();
    // Has to run before the connection's name and the history are cleared below. All 15 keys are
    // written: with three folders, Path04 to Path15 get the empty text that GetHistoryEntry
    // returns out of range, so no older value stays behind.
    const QString section = m_connectionName.isEmpty() ? QString() : ConnectionSection(m_connectionName);
    if (!section.isEmpty())
        for (int n = 1; n <= CxfQPathCombo::kHistorySize; ++n)
            xfWriteProfileString(section, historyKey(n), m_pathCombo->GetHistoryEntry(n - 1));
    m_host.clear();
    m_user.clear();
    m_password.clear();
    m_connectionName.clear();
    m_pathCombo->ClearHistory();
    m_pathCombo->clear();
    setEnabled(false);
    m_fileList->DragAcceptFiles(false);
}

// --- transfers ------------------------------------------------------------------

void CxfQRemoteBrowserDlg::RunTransfer(int download, const std::function<void(CZQDFileTransferDlg&)>& fill)
{
    // Used without a check: each caller makes sure first that there is a remote manager.
    CZQDQuovaneFileManager* manager = RemoteManager();
    CZQDFileTransferDlg dialog(this);
    dialog.SetCaption(Text(kStrTransferCaption));
    if (download)
        dialog.SetDownloadDirection();
    else
        dialog.SetUploadDirection();
    // The host and port the connection settled on, over the connection's
    // own secure or clear channel (the threaded manager's is its worker's);
    // the session finds the CA pinned for that host and port.
    QString host = manager->GetHost();
    // The host "alpha" with port 8470 becomes "alpha:8470"; a host that already contains a colon
    // is taken as it is.
    if (!host.contains(QLatin1Char(':')) && manager->GetPort() > 0)
        host += QLatin1Char(':') + QString::number(manager->GetPort());
    dialog.SetTransferConnection(host, manager->GetUser(), manager->GetPassword(), manager->IsSecure());
    fill(dialog);
    // `fill` may have skipped every entry, and then no dialog appears.
    if (dialog.GetItemCount() != 0)
        dialog.DoModal();
}

void CxfQRemoteBrowserDlg::Download(std::unique_ptr<CxfQFileManagerList> list, const QString& destination)
{
    CZQDQuovaneFileManager* manager = RemoteManager();
    if (!manager)
        return;
    // A null list means that the selection already held in m_selection is downloaded.
    if (list)
        SetSelectionList(std::move(list));
    // An absolute local folder only; the transfer direction is this call's.
    if (!QDir::isAbsolutePath(destination) || !m_selection)
        return;
    const QString current = manager->GetCurrentPath();
    RunTransfer(1, [&](CZQDFileTransferDlg& dialog) {
        for (int i = 0; i < m_selection->GetCount(); ++i) {
            const CxfQFileManagerListItem* entry = m_selection->GetAt(i);
            // Names come from the host: none may lead out of the folder.
            if (!StaysBelow(entry->GetRelativeFolder(), entry->GetName()))
                continue;
            const QString source = Join(current, entry->GetRelativeFolder(), entry->GetName());
            const QString target = Join(destination, entry->GetRelativeFolder(), entry->GetName());
            // Folders are made at once while files are only queued, so the folders are there when
            // the dialog starts to transfer. A selection of folders alone makes them and shows no
            // dialog. Entries of other types are passed over.
            if (entry->GetType() == QLatin1String("F"))
                dialog.AddDownload(source, qint64(entry->GetSize()), target);
            else if (entry->GetType() == QLatin1String("D"))
                QDir().mkpath(target);
        }
    });
}

void CxfQRemoteBrowserDlg::DownloadFile(const QString& remotePath, const QString& folder)
{
    if (!RemoteManager() || !QDir::isAbsolutePath(folder))
        return;
    // Without a slash lastIndexOf gives -1, and the whole text is the name. A path that ends in a
    // slash gives an empty name, which StaysBelow refuses.
    const QString name = remotePath.mid(remotePath.lastIndexOf(QLatin1Char('/')) + 1);
    if (!StaysBelow(QString(), name))
        return;
    RunTransfer(1, [&](CZQDFileTransferDlg& dialog) {
        dialog.AddDownloadUnknownSize(remotePath, CZQDFileManager::JoinPath(folder, name));
    });
}

// The second parameter is not used: the target is always the manager's current folder.
void CxfQRemoteBrowserDlg::Upload(std::unique_ptr<CxfQFileManagerList> list, const QString&)
{
    CZQDQuovaneFileManager* manager = RemoteManager();
    if (!manager || !list)
        return;
    // From here on `list` is empty and the entries are read from m_selection, which now owns the
    // list.
    SetSelectionList(std::move(list));
    const QString current = manager->GetCurrentPath();
    if (!manager->IsValidPath(current))
        return;
    // Into the current folder, one entry after the other; local absolute
    // sources only.
    for (int i = 0; i < m_selection->GetCount(); ++i) {
        const CxfQFileManagerListItem* entry = m_selection->GetAt(i);
        // The source comes from the folder the entry lies in, the target below from its relative
        // folder, so a tree keeps its shape under the current folder.
        const QString source = CZQDFileManager::JoinPath(entry->GetFolder(), entry->GetName());
        if (!QDir::isAbsolutePath(source) || !StaysBelow(entry->GetRelativeFolder(), entry->GetName()))
            continue;
        const QString target = Join(current, entry->GetRelativeFolder(), entry->GetName());
        if (entry->GetType() == QLatin1String("D"))
            manager->MakeDir(target, 1);
        else if (entry->GetType() == QLatin1String("F"))
            manager->PutFile(source, target);
    }
}

void CxfQRemoteBrowserDlg::DownloadSelection()
{
    if (!RemoteManager())
        return;
    // Tells the user before a folder is asked for; Download itself would return without a word.
    if (!m_selection) {
        ShowMessage(kStrNothingSelected, xfMbOk);
        return;
    }
    const QString folder = xfGetFilePicker().ChooseFolder(this, Text(kStrChooseFolder));
    if (folder.isEmpty())
        return;
    Download(GetSelection(1), folder);
}

void CxfQRemoteBrowserDlg::UploadFile()
{
    CZQDQuovaneFileManager* manager = RemoteManager();
    if (!manager)
        return;
    const QString chosen =
        xfGetFilePicker().ChooseFile(this, Text(kStrUploadTitle), QStringLiteral("Tutti i files (*.*)"));
    // No chosen file skips the transfer, but the folder is listed again all the same.
    if (!chosen.isEmpty()) {
        const QFileInfo info(chosen);
        const QString target = CZQDFileManager::JoinPath(manager->GetCurrentPath(), info.fileName());
        // The file's size is known here: the progress shows its share.
        RunTransfer(0, [&](CZQDFileTransferDlg& dialog) { dialog.AddUpload(chosen, info.size(), target); });
    }
    Refresh();
}

void CxfQRemoteBrowserDlg::OnFileDropped(const QString& path)
{
    CZQDQuovaneFileManager* manager = RemoteManager();
    if (!manager)
        return;
    const QString current = manager->GetCurrentPath();
    // An empty path is how the list control reports a drag from another browser list; desktop
    // files arrive with their own path, one call for each.
    if (path.isEmpty()) {
        ListDropToContainer(1);
    } else if (manager->IsValidPath(current)) {
        const QFileInfo info(path);
        // isDir() and isFile() follow links. A link to a folder is therefore shut out here and
        // fails isFile() as well, so nothing is sent for it, while a link to a file is sent like a
        // file.
        if (info.isDir() && !info.isSymLink()) {
            // The parent is the base, so that the dropped folder itself appears on the host:
            // "/home/docs" has the base "/home", and its file a.txt goes to docs/a.txt below the
            // current folder. A root has no parent and is its own base.
            const QString base =
                m_localManager->IsRootPath(path) ? path : m_localManager->GetParentPath(path);
            Upload(m_localManager->ListTree(path, base), current);
        } else if (info.isFile()) {
            manager->PutFile(path, CZQDFileManager::JoinPath(current, info.fileName()));
            // A browser closed while it waited is gone.
            if (!AwaitManager())
                return;
        }
    }
    Refresh();
}

// --- opening --------------------------------------------------------------------

void CxfQRemoteBrowserDlg::OpenCopy(const QString& path, const std::function<bool(const QString&)>& open)
{
    CZQDQuovaneFileManager* manager = RemoteManager();
    if (!manager)
        return;
    // Takes a full host path or only a name, which is then looked for in the current folder.
    const QString remote = manager->IsValidPath(path) ? path : CZQDFileManager::JoinPath(GetCurrentPath(), path);
    // A fresh private name with the file's own extension, so that the
    // desktop finds its program.
    const QString copy = NewCopyName(remote.mid(remote.lastIndexOf(QLatin1Char('/')) + 1));
    if (copy.isEmpty())
        return;
    manager->GetFile(remote, copy);
    // The wait comes first, because a queued GetFile may not have written anything yet. The file
    // on disk then shows whether the copy arrived, and nothing is opened if it did not.
    if (!AwaitManager() || !QFileInfo(copy).isFile())
        return;
    // Comes after the transfer, since a file without write permission could not be filled.
    QFile::setPermissions(copy, QFileDevice::ReadOwner);
    if (!open(copy))
        ShowMessage(kStrCannotOpen, xfMbOk | xfMbIconError);
    m_temporaryCopies << copy;
}

void CxfQRemoteBrowserDlg::OpenReadOnly(const QString& path)
{
    OpenCopy(path, [](const QString& copy) {
        // "Open" is the second try, made only when "OpenAsReadOnly" fails; if both fail, OpenCopy
        // shows the message.
        return xfShellExecuteAndWait(QStringLiteral("OpenAsReadOnly"), copy) ||
               xfShellExecuteAndWait(QStringLiteral("Open"), copy);
    });
}

void CxfQRemoteBrowserDlg::OpenWith(const QString& path)
{
    OpenCopy(path, [](const QString& copy) { return xfOpenWithDialog(copy) != 0; });
}

// Opens the manager's connection and nothing more: the browser stays disabled, no saved folders
// are read, and as m_host stays empty the destructor does not call Disconnect.
int CxfQRemoteBrowserDlg::ConnectManager(const QString& host, const QString& user, const QString& password,
                                         int connectionOption, int port)
{
    CZQDQuovaneFileManager* manager = RemoteManager();
    if (!manager)
        return 0;
    xfAddTraceSecret(password);
    return manager->OpenConnection(host, user, password, connectionOption, port);
}

xfEditorHandle CxfQRemoteBrowserDlg::OpenForEdit(const QString& path)
{
    // Without a manager the result is 0, which EditSelectedFile takes as no editor to watch.
    return m_manager ? m_manager->OpenForEdit(path) : 0;
}

int CxfQRemoteBrowserDlg::IsEditorRunning(xfEditorHandle editor)
{
    return m_manager ? m_manager->IsEditorRunning(editor) : 0;
}

void CxfQRemoteBrowserDlg::EndEdit(xfEditorHandle editor)
{
    if (m_manager)
        m_manager->EndEdit(editor);
}

int CxfQRemoteBrowserDlg::CanClose()
{
    const int answer = CxfQBrowserDlg::CanClose();
    // A refusal from the base class is returned before any edit is touched, so the timers go on
    // watching.
    if (answer == 0 || !m_manager || !m_manager->HasFilesInEdit())
        return answer;
    // Leaving anyway: each edit ends as when its editor ends (a changed
    // copy is offered for saving; one not saved stays in the edit copies'
    // folder), and no watch looks at it any more.
    qDeleteAll(m_editorTimers);
    m_editorTimers.clear();
    const QPointer<CxfQRemoteBrowserDlg> alive(this);
    m_manager->EndAllEdits();
    // EndAllEdits may ask the user, and the browser can be deleted meanwhile. Only the local
    // `alive` and `answer` are read here, and 0 tells the caller not to go on closing a browser
    // that is gone.
    return alive ? answer : 0;
}

void CxfQRemoteBrowserDlg::EditSelectedFile()
{
    if (!m_manager)
        return;
    CxfQFileManagerListItem* entry = FirstSelectedFile();
    if (!entry)
        return;
    // A handle of 0 means that no editor was started, so there is nothing to watch.
    if (const xfEditorHandle editor = OpenForEdit(entry->GetName()))
        WatchEditor(editor);
}

void CxfQRemoteBrowserDlg::WatchEditor(xfEditorHandle editor)
{
    // Each editor gets its own timer, so several files can be in edit at once and end in any
    // order.
    auto* timer = new QTimer(this);
    timer->setInterval(kEditorWatchMs);
    connect(timer, &QTimer::timeout, this, [this, editor] { OnTimer(editor); });
    // The entry in the map is what keeps the watch alive: OnTimer does nothing for an editor that
    // is not in it.
    m_editorTimers.insert(editor, timer);
    timer->start();
}

void CxfQRemoteBrowserDlg::OnTimer(xfEditorHandle editor)
{
    QTimer* timer = m_editorTimers.value(editor);
    // Also returns for an editor already taken out of the map, so a late timeout cannot end the
    // same edit twice.
    if (!m_manager || !timer || IsEditorRunning(editor))
        return;
    // Ended: no second look while the save is asked.
    m_editorTimers.remove(editor);
    // The timer is still sending the signal that led here, so it must not be deleted at once.
    // Should it fire again before it goes, OnTimer finds no entry and returns.
    timer->deleteLater();
    const QPointer<CxfQRemoteBrowserDlg> alive(this);
    EndEdit(editor);
    // A file saved back has a new size and time (a browser without its
    // window, a path field's, lists nothing).
    if (alive && m_fileList && isEnabled())
        Refresh();
}
