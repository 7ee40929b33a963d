#include "filemanager/core/CZQDQuovaneFileManager.h"

#include "environment/xf400EnvironmentControl.h"
#include "foundation/xfFileUtils.h"
#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfProcessUtils.h"
#include "foundation/xfProductFolders.h"
#include "platform/Seams.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>

namespace {

// The host's own folders at "/", which the browsers do not show.
const char* const kSystemFolders[] = {"QDLS", "QFileSvr.400", "QIBM",     "QNTC",   "QOpenSys",
                                      "QOPT", "QSR",          "QSys.Lib", "QTcpTMM"};

// An editor that ends this soon after its start handed the file on.
constexpr qint64 kHandOffMs = 2000;

bool isSystemFolder(const QString& name)
{
    for (const char* folder : kSystemFolders)
        if (name.compare(QLatin1String(folder), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A name the host listed that can stand for one entry of the folder: no
// separators, no "." or "..".
bool isEntryName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

// The extension of the host file's name, dot included; empty without one.
QString extensionOf(const QString& remotePath)
{
    const QString name = remotePath.mid(remotePath.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot == name.size() - 1)
        return QString();
    const QString extension = name.mid(dot);
    for (const QChar c : extension)
        if (c.unicode() < 0x20 || c == QLatin1Char('\\'))
            return QString();
    return extension;
}

xfEditorHandle nextEditorHandle()
{
    static std::atomic<qint64> next{1};
    return next++;
}

} // namespace

CZQDQuovaneFileManager::CZQDQuovaneFileManager()
{
    m_homePath = QStringLiteral("/quovane400");
}

// Records still open are dropped with the manager; their copies stay.
CZQDQuovaneFileManager::~CZQDQuovaneFileManager() = default;

// --- connection -----------------------------------------------------------------

void CZQDQuovaneFileManager::SetConnection(const QString& host, const QString& user, const QString& password,
                                           int connectionFlag, int port)
{
    m_host = host;
    m_user = user;
    m_password = password;
    m_connectionFlag = connectionFlag;
    m_port = port;
}

int CZQDQuovaneFileManager::OpenConnection(const QString& host, const QString& user, const QString& password,
                                           int connectionFlag, int port)
{
    SetConnection(host, user, password, connectionFlag, port);
    return RefreshConnection();
}

int CZQDQuovaneFileManager::RefreshConnection()
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    // The secure flag is the connection's own: never switched off here.
    m_agent.SetParameters(m_host, m_user, m_password, QString(), QString(), QStringLiteral("QUOVANE400"), 0, m_port,
                          env->IsSSL());
    const int connected = IsConnected();
    if (connected && m_agent.IsPrepared()) {
        // The preparation followed the user's profile (its port, a switch to
        // HTTPS): the manager keeps what was tested. The credentials stay
        // the manager's own.
        m_host = m_agent.GetHost();
        m_port = m_agent.GetPort();
    }
    m_secure = m_agent.IsSSL();
    return connected;
}

int CZQDQuovaneFileManager::IsConnected()
{
    if (m_host.isEmpty() || m_user.isEmpty() || m_password.isEmpty())
        return 0;
    return m_agent.TestConnection(m_host, m_user, m_password) ? 1 : 0;
}

// --- paths ----------------------------------------------------------------------

int CZQDQuovaneFileManager::IsValidPath(const QString& path)
{
    const QString canonical = CanonicalPath(path);
    // The host's root file system ignores case.
    if (!IsInsideRoot(canonical, m_rootPath, Qt::CaseInsensitive))
        return 0;
    if (canonical.compare(QLatin1String("/QSYS.LIB"), Qt::CaseInsensitive) == 0
        || canonical.startsWith(QLatin1String("/QSYS.LIB/"), Qt::CaseInsensitive))
        return 0;
    return 1;
}

int CZQDQuovaneFileManager::IsRootPath(const QString& path)
{
    if (!IsValidPath(path))
        return 0;
    const QString root = m_rootPath.isEmpty() ? QStringLiteral("/") : CanonicalPath(m_rootPath);
    return CanonicalPath(path).compare(root, Qt::CaseInsensitive) == 0 ? 1 : 0;
}

QString CZQDQuovaneFileManager::GetParentPath(const QString& path)
{
    if (IsRootPath(path))
        return CanonicalPath(path);
    return ParentOf(CanonicalPath(path));
}

QString CZQDQuovaneFileManager::ResolvePath(const QString& path)
{
    if (path.startsWith(QLatin1Char('/')))
        return CanonicalPath(path);
    if (path.isEmpty())
        return m_currentPath;
    if (m_currentPath.isEmpty())
        return CanonicalPath(QLatin1Char('/') + path);
    if (path == QLatin1String("..") || path == QLatin1String("../"))
        return GetParentPath(m_currentPath);
    if (path == QLatin1String(".") || path == QLatin1String("./"))
        return QString();
    return CanonicalPath(JoinPath(m_currentPath, path));
}

int CZQDQuovaneFileManager::ChangeDirectory(const QString& path)
{
    const QString resolved = ResolvePath(path);
    if (!IsValidPath(resolved))
        return 0;
    m_currentPath = resolved;
    return 1;
}

// --- listings -------------------------------------------------------------------

bool CZQDQuovaneFileManager::ListEntries(const QString& path, xfIFSEntryArray& out)
{
    xfIFSEntryArray entries;
    if (!m_agent.ListRemoteDirectory(path, entries))
        return false;
    const bool atTop = path == QLatin1String("/");
    for (const auto& entry : std::as_const(entries)) {
        if (!isEntryName(entry->m_name))
            continue;
        if (atTop && isSystemFolder(entry->m_name))
            continue;
        out.append(entry);
    }
    return true;
}

namespace {

void fillItem(CxfQFileManagerListItem& item, const xfIFSEntry& entry, const QString& folder)
{
    item.SetName(entry.m_name);
    item.SetType(QString(entry.m_type));
    item.SetFolder(folder);
    item.SetSize(quint64(qMax<qint64>(0, entry.m_size)));
    item.SetTime(entry.m_lastModified);
    item.SetUser(entry.m_user);
}

} // namespace

CxfQFileManagerList* CZQDQuovaneFileManager::ListDirectory(const QString& path)
{
    m_listing.RemoveAll();
    const QString folder = CanonicalPath(path.isEmpty() ? m_currentPath : path);
    if (!IsConnected()) {
        ShowMessage(kMsgFmNotConnected, xfMbOk | xfMbIconError);
        return &m_listing;
    }
    if (!IsValidPath(folder)) {
        ShowMessage(kMsgFmInvalidPath, xfMbOk | xfMbIconInformation);
        return &m_listing;
    }
    xfIFSEntryArray entries;
    if (!ListEntries(folder, entries))
        return &m_listing;
    for (const auto& entry : std::as_const(entries)) {
        if (entry->m_type == QLatin1Char('D') ? !m_showDirectories
                                              : (entry->m_type == QLatin1Char('F') && !m_showFiles))
            continue;
        fillItem(*m_listing.NewItem(), *entry, folder);
    }
    return &m_listing;
}

bool CZQDQuovaneFileManager::AddTree(CxfQFileManagerList& list, const QString& path, const QString& basePath,
                                     int depth)
{
    // The gateway answers every listing, so a tree that never ends (a folder
    // that lists itself below itself) must not hold the client forever.
    if (depth > kTreeMaxDepth)
        return false;
    xfIFSEntryArray entries;
    if (!ListEntries(path, entries))
        return true;
    const qsizetype cut = basePath.endsWith(QLatin1Char('/')) ? basePath.size() : basePath.size() + 1;
    const QString relative = path.mid(cut);
    for (const auto& entry : std::as_const(entries)) {
        if (list.GetCount() >= kTreeMaxEntries)
            return false;
        CxfQFileManagerListItem* item = list.NewItem();
        fillItem(*item, *entry, path);
        item->SetRelativeFolder(relative);
    }
    for (const auto& entry : std::as_const(entries))
        if (entry->m_type == QLatin1Char('D') && !AddTree(list, JoinPath(path, entry->m_name), basePath, depth + 1))
            return false;
    return true;
}

std::unique_ptr<CxfQFileManagerList> CZQDQuovaneFileManager::ListTree(const QString& path, const QString& basePath)
{
    if (!IsValidPath(path)) {
        ShowMessage(kMsgFmInvalidPath, xfMbOk | xfMbIconInformation);
        return nullptr;
    }
    if (!IsConnected()) {
        m_listing.RemoveAll();
        ShowMessage(kMsgFmNotConnected, xfMbOk | xfMbIconError);
        return nullptr;
    }
    auto list = std::make_unique<CxfQFileManagerList>(0, 1);
    const QString top = CanonicalPath(path);
    if (!AddTree(*list, top, CanonicalPath(basePath), 1)) {
        ShowMessage(kMsgFmTreeTooLarge, xfMbOk | xfMbIconWarning,
                    {top, QString::number(kTreeMaxDepth), QString::number(kTreeMaxEntries)});
        return nullptr;
    }
    return list;
}

// --- folders and files ----------------------------------------------------------

int CZQDQuovaneFileManager::MakeDir(const QString& path, int)
{
    const QString resolved = ResolvePath(path);
    if (!IsValidPath(resolved)) {
        ShowMessage(kMsgFmInvalidPath, xfMbOk | xfMbIconInformation);
        return 0;
    }
    if (!IsConnected()) {
        ShowMessage(kMsgFmNotConnected, xfMbOk | xfMbIconError);
        return 0;
    }
    return m_agent.CheckRemotePath(resolved);
}

int CZQDQuovaneFileManager::RemoveDir(const QString& path, int recursive)
{
    const QString resolved = ResolvePath(path);
    if (!IsValidPath(resolved)) {
        ShowMessage(kMsgFmInvalidPath, xfMbOk | xfMbIconInformation);
        return 0;
    }
    if (!recursive) {
        if (!IsConnected()) {
            ShowMessage(kMsgFmNotConnected, xfMbOk | xfMbIconError);
            return 0;
        }
        return m_agent.RemoveRemotePath(resolved);
    }
    return RemoveTree(resolved, resolved);
}

int CZQDQuovaneFileManager::cp(const QString&, const QString&)
{
    return NotImplemented("CZQDQuovaneFileManager", "cp");
}

int CZQDQuovaneFileManager::mv(const QString&, const QString&)
{
    return NotImplemented("CZQDQuovaneFileManager", "mv");
}

int CZQDQuovaneFileManager::RemoveFile(const QString& path)
{
    if (!IsConnected()) {
        ShowMessage(kMsgFmNotConnected, xfMbOk | xfMbIconError);
        return 0;
    }
    m_agent.SetFiles(QString(), path, 0);
    if (m_agent.RemoveRemoteFile(path))
        return 1;
    ShowMessage(kMsgFmCannotRemove, xfMbOk | xfMbIconError, {path});
    return 0;
}

int CZQDQuovaneFileManager::GetFile(const QString& remotePath, const QString& localPath)
{
    if (!IsConnected()) {
        ShowMessage(kMsgFmNotConnected, xfMbOk | xfMbIconError);
        return 0;
    }
    m_agent.SetFiles(localPath, remotePath, 0);
    if (m_agent.Download())
        return 1;
    ShowMessage(kMsgFmCannotTransfer, xfMbOk | xfMbIconError, {remotePath});
    return 0;
}

int CZQDQuovaneFileManager::PutFile(const QString& localPath, const QString& remotePath)
{
    if (!IsConnected()) {
        ShowMessage(kMsgFmNotConnected, xfMbOk | xfMbIconError);
        return 0;
    }
    m_agent.SetFiles(localPath, remotePath, 0);
    if (m_agent.Upload())
        return 1;
    ShowMessage(kMsgFmCannotTransfer, xfMbOk | xfMbIconError, {localPath});
    return 0;
}

int CZQDQuovaneFileManager::HasActiveTransfers()
{
    return 0;
}

// --- files in edit --------------------------------------------------------------

QString CZQDQuovaneFileManager::EditCopiesFolder()
{
    QString root;
    xfGetUserDataRootFolder(root);
    if (root.isEmpty())
        return QString();
    const QString folder = root + QStringLiteral("/Copie in modifica");
    return qv::platform::ensurePrivateFolder(folder) ? folder : QString();
}

xfEditorHandle CZQDQuovaneFileManager::OpenForEdit(const QString& path)
{
    const QString remote = IsValidPath(path) ? CanonicalPath(path) : CanonicalPath(JoinPath(m_currentPath, path));
    if (m_filesInEdit.FindByRemotePath(remote)) {
        ShowMessage(kMsgFmAlreadyInEdit, xfMbOk | xfMbIconInformation, {remote});
        return 0;
    }
    // A private name of its own, followed by the host file's extension so
    // that the desktop finds the editor of its type. Not in the temporary
    // folder: that goes with the process, and a copy the user may still
    // need must not.
    const QString folder = EditCopiesFolder();
    QString local = folder.isEmpty() ? QString() : xfCreateUniqueTempFile(folder, QStringLiteral("@TP"));
    if (local.isEmpty()) {
        ShowMessage(kMsgFmCannotEdit, xfMbOk | xfMbIconError);
        return 0;
    }
    const QString extension = extensionOf(remote);
    if (!extension.isEmpty()) {
        QFile::remove(local);
        local += extension;
    }
    // Without a copy there is nothing to edit (GetFile has told why).
    if (!GetFile(remote, local)) {
        QFile::remove(local);
        return 0;
    }
    QFile::setPermissions(local, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    qint64 editor = xfShellExecuteAndWait(QStringLiteral("edit"), local, 1);
    if (!editor)
        editor = xfShellExecuteAndWait(QStringLiteral("open"), local, 1);
    if (!editor) {
        ShowMessage(kMsgFmCannotEdit, xfMbOk | xfMbIconError);
        QFile::remove(local);
        return 0;
    }
    auto record = std::make_unique<CFileInEdit>();
    record->m_localPath = local;
    record->m_remotePath = remote;
    record->m_process = nextEditorHandle();
    record->m_pid = editor > 0 ? editor : 0;
    xfGetFileStatus(local, record->m_statusAtStart);
    record->m_seenTime = record->m_statusAtStart.m_mtime;
    record->m_started.start();
    const xfEditorHandle handle = record->m_process;
    m_filesInEdit.AddFileInEdit(std::move(record));
    return handle;
}

bool CZQDQuovaneFileManager::CopyChanged(const CFileInEdit& record, xfFileStatus& now)
{
    if (!xfGetFileStatus(record.m_localPath, now))
        return false;
    return now.m_mtime != record.m_statusAtStart.m_mtime || now.m_size != record.m_statusAtStart.m_size;
}

int CZQDQuovaneFileManager::IsEditorRunning(xfEditorHandle editor)
{
    CFileInEdit* record = m_filesInEdit.FindByProcess(editor);
    if (!record || editor == 0)
        return 0;
    if (record->m_ending)
        return 1;
    if (!record->m_watchingCopy) {
        if (record->m_pid > 0 && xfIsProcessRunning(record->m_pid))
            return 1;
        if (record->m_pid > 0 && record->m_started.elapsed() >= kHandOffMs)
            return 0;
        record->m_watchingCopy = true;
    }
    // The editor is out of sight: each new modification of the copy is
    // offered for saving once; a saved one becomes the new start.
    xfFileStatus now;
    if (!xfGetFileStatus(record->m_localPath, now) || now.m_mtime == record->m_seenTime)
        return 1;
    record->m_seenTime = now.m_mtime;
    if (!CopyChanged(*record, now))
        return 1;
    const QString local = record->m_localPath;
    const QString remote = record->m_remotePath;
    if (ShowMessage(kMsgFmSaveChanges, xfMbYesNo | xfMbIconQuestion, {remote}) != xfIdYes)
        return 1;
    if (PutFile(local, remote)) {
        // The box may have let the record go: it is looked up again.
        if (CFileInEdit* again = m_filesInEdit.FindByProcess(editor))
            again->m_statusAtStart = now;
    }
    return 1;
}

void CZQDQuovaneFileManager::EndEdit(xfEditorHandle editor)
{
    CFileInEdit* record = m_filesInEdit.FindByProcess(editor);
    if (!record || editor == 0) {
        ShowMessage(kMsgFmTransferError, xfMbOk | xfMbIconError);
        return;
    }
    if (record->m_ending)
        return;
    record->m_ending = true;
    const QString local = record->m_localPath;
    const QString remote = record->m_remotePath;
    xfFileStatus now;
    if (!CopyChanged(*record, now)) {
        QFile::remove(local);
        m_filesInEdit.RemoveByProcess(editor);
        return;
    }
    if (ShowMessage(kMsgFmSaveChanges, xfMbYesNo | xfMbIconQuestion, {remote}) == xfIdYes) {
        if (PutFile(local, remote))
            QFile::remove(local);
        else
            ShowMessage(kMsgFmTransferFailedCopyKept, xfMbOk | xfMbIconError, {local});
    }
    m_filesInEdit.RemoveByProcess(editor);
}

int CZQDQuovaneFileManager::HasFilesInEdit()
{
    return m_filesInEdit.CountFilesInEdit() > 0 ? 1 : 0;
}

void CZQDQuovaneFileManager::EndAllEdits()
{
    QList<xfEditorHandle> editors;
    for (int i = 0; i < m_filesInEdit.CountFilesInEdit(); ++i)
        editors << m_filesInEdit.GetAt(i)->m_process;
    for (const xfEditorHandle editor : std::as_const(editors))
        if (m_filesInEdit.FindByProcess(editor))
            EndEdit(editor);
}
