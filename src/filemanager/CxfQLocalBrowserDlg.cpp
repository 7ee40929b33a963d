/*
 * Lists the PC's folders through a CZQDWindowsFileManager and keeps the list in step with the
 * disk. Refresh lists the folder and then moves the directory watch to it; a change reported by
 * the watch starts a timer, and its timeout calls Refresh again. Opening a file goes through
 * OpenCopy, which makes a read-only copy and hands it to the given opener, while editing passes
 * the file's own path or name to the manager. Menu commands arrive in OnCommand, which handles
 * editing and new files and leaves the rest to the base class.
 */
#include "filemanager/CxfQLocalBrowserDlg.h"

#include "filemanager/CxfQFilenameDlg.h"
#include "filemanager/core/CZQDWindowsFileManager.h"
#include "foundation/xfFileUtils.h"
#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfProcessUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

namespace {

// Text numbers for the menu table, Text and ShowMessage.
enum : int {
    kStrOpen = 61207,
    kStrNewDirectory = 61210,
    kStrChangeDirectory = 61212,
    kStrCannotOpen = 61227,
    kStrOpenWith = 61250,
    kStrNewFile = 61259,
    kStrNewFileTitle = 61260,
    kStrNewFilePrompt = 61261,
    kStrNewFileEmpty = 61262,
    kStrFileExists = 61263,
    kStrEdit = 58066,
    kStrDelete = 58068,
};

} // namespace

CxfQLocalBrowserDlg::CxfQLocalBrowserDlg(QWidget* parent, int chooserMode)
    : CxfQBrowserDlg(IDD, parent, chooserMode)
{
    // The manager has to be set here: OnInitDialog uses m_manager without a check.
    SetManager(std::make_unique<CZQDWindowsFileManager>());
    m_watcher = new QFileSystemWatcher(this);
    m_changed = new QTimer(this);
    m_changed->setSingleShot(true);
    m_changed->setInterval(200);
    // Each change starts the running timer anew, so the listing comes 200 ms after the last one:
    // changes at 0, 100 and 250 ms give a single Refresh at 450 ms.
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, m_changed, qOverload<>(&QTimer::start));
    // A timeout that finds the browser disabled is dropped, not put off: the single-shot timer
    // runs again only after another change.
    connect(m_changed, &QTimer::timeout, this, [this] {
        // Not while the browser waits for something of its own.
        if (isEnabled())
            Refresh();
    });
}

void CxfQLocalBrowserDlg::Refresh()
{
    CxfQBrowserDlg::Refresh();
    if (!m_manager)
        return;
    const QString current = m_manager->GetCurrentPath();
    const QStringList watched = m_watcher->directories();
    // Usually the folder is unchanged and the watch stays as it is. A watched folder that was
    // deleted has left the watcher by itself, so the list is empty here and the path is added
    // again once it exists.
    if (watched.size() == 1 && watched.first() == current)
        return;
    if (!watched.isEmpty())
        m_watcher->removePaths(watched);
    // With no folder to watch the watcher stays empty, and the next Refresh tries again.
    if (!current.isEmpty() && QFileInfo(current).isDir())
        m_watcher->addPath(current);
}

CxfQLocalBrowserDlg::~CxfQLocalBrowserDlg() = default;

int CxfQLocalBrowserDlg::OnInitDialog()
{
    CxfQBrowserDlg::OnInitDialog();
    ChangeDirectory(m_manager->GetHomePath(), 1);
    return 1;
}

// Each row gives the command, its text, the selection it is shown for and the permission it needs.
// A new command also needs a case in OnCommand unless the base class handles it.
QList<CxfQBrowserDlg::MenuCommand> CxfQLocalBrowserDlg::MenuCommands() const
{
    return {
        {CmdChangeDirectory, kStrChangeDirectory, ShownOneFolder, PermBrowse},
        {CmdOpen, kStrOpen, ShownOneFile, PermRead},
        {CmdEdit, kStrEdit, ShownOneFile, PermWrite},
        {CmdOpenWith, kStrOpenWith, ShownOneFile, PermRead},
        {CmdDelete, kStrDelete, ShownSelection, PermDelete},
        {CmdNewDirectory, kStrNewDirectory, ShownAlways, PermWrite},
        {CmdNewFile, kStrNewFile, ShownAlways, PermWrite},
    };
}

void CxfQLocalBrowserDlg::OnCommand(int command)
{
    switch (command) {
    case CmdEdit:
        EditSelectedFile();
        break;
    case CmdNewFile:
        NewFile();
        break;
    default:
        CxfQBrowserDlg::OnCommand(command);
        break;
    }
}

// The path is not used: the list control passes an empty one when a drag ends over another browser
// list.
void CxfQLocalBrowserDlg::OnFileDropped(const QString&)
{
    // Only drags from another browser list arrive here: desktop files are
    // never taken by the local browser.
    ListDropToContainer(0);
}

QString CxfQLocalBrowserDlg::MakeReadOnlyCopy(const QString& path)
{
    // Callers may pass a full path or only a name; a name is taken as lying in the current folder.
    const QString full = m_manager->IsValidPath(path) ? path : CZQDFileManager::JoinPath(GetCurrentPath(), path);
    // The copy lives in the client's own temporary folder (0700), which
    // goes with the client: a viewer may still read it after the browser
    // has closed.
    const QString copy = NewCopyName(QFileInfo(full).fileName());
    if (copy.isEmpty() || !xfReplaceFile(copy, full))
        return QString();
    // The permission is narrowed only after the contents are written, and only a finished copy is
    // put on the list of temporary copies.
    QFile::setPermissions(copy, QFileDevice::ReadOwner);
    m_temporaryCopies << copy;
    return copy;
}

void CxfQLocalBrowserDlg::OpenCopy(const QString& path, const std::function<bool(const QString&)>& open)
{
    if (!m_manager)
        return;
    const QString copy = MakeReadOnlyCopy(path);
    // `open` is not called without a copy, and its false result is what brings up the message.
    if (!copy.isEmpty() && !open(copy))
        ShowMessage(kStrCannotOpen, xfMbOk | xfMbIconError);
}

void CxfQLocalBrowserDlg::OpenReadOnly(const QString& path)
{
    OpenCopy(path, [](const QString& copy) {
        // The plain "Open" is tried only when "OpenAsReadOnly" fails; either way the program gets
        // the copy, never the original.
        return xfShellExecuteAndWait(QStringLiteral("OpenAsReadOnly"), copy) ||
               xfShellExecuteAndWait(QStringLiteral("Open"), copy);
    });
}

void CxfQLocalBrowserDlg::OpenWith(const QString& path)
{
    OpenCopy(path, [](const QString& copy) { return xfOpenWithDialog(copy) != 0; });
}

void CxfQLocalBrowserDlg::OpenForEdit(const QString& path)
{
    if (m_manager)
        m_manager->OpenForEdit(path);
}

void CxfQLocalBrowserDlg::EditSelectedFile()
{
    if (!m_manager)
        return;
    // Only the entry's name is passed on, so the manager has to find the folder itself. Without a
    // selected file nothing happens.
    if (CxfQFileManagerListItem* entry = FirstSelectedFile())
        OpenForEdit(entry->GetName());
}

void CxfQLocalBrowserDlg::NewFile()
{
    CxfQFilenameDlg dialog(Text(kStrNewFileTitle), Text(kStrNewFilePrompt), this, 0);
    if (!m_manager)
        return;
    // Only an empty name asks again. Any other name, whether refused, failed or created, ends in
    // one new listing; cancelling leaves without one.
    while (dialog.DoModal() == CxfQFilenameDlg::IdOk) {
        if (dialog.m_name.isEmpty()) {
            ShowMessage(kStrNewFileEmpty, xfMbOk);
            continue;
        }
        const QString path = m_manager->ResolvePath(dialog.m_name);
        if (!m_manager->IsValidPath(path)) {
            ShowMessage(kMsgFmInvalidPath, xfMbOk | xfMbIconInformation);
        } else if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
            // exists() follows links and answers false for one whose target is missing, so
            // isSymLink() is asked too: such a name is taken as well.
            ShowMessage(kStrFileExists, xfMbOk);
        } else {
            // Made only when nothing of that name appeared meanwhile.
            QFile file(path);
            // NewOnly makes the open fail if the file exists by now, so a file made since the
            // check above is not overwritten. The new file stays empty and is closed when `file`
            // goes out of scope.
            if (!file.open(QIODevice::ReadWrite | QIODevice::NewOnly))
                ShowMessage(file.errorString().left(255), xfMbOk | xfMbIconWarning);
        }
        OnRefresh();
        break;
    }
}
