#include "filemanager/core/CZQDWindowsFileManager.h"

#include "foundation/xfFileUtils.h"
#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfProcessUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

// One listed entry: a link is an entry of its own (type "F", its own size
// and time), never the thing it points to.
// A link to a folder that stays inside the listed root.
bool isFolderLinkInside(const QFileInfo& info, const QString& root)
{
    if (!info.isSymLink() || !info.isDir())
        return false;
    const QString target = info.canonicalFilePath();
    return !target.isEmpty() && CZQDFileManager::IsInsideRoot(target, root, Qt::CaseSensitive);
}

// A link to a folder inside the root is listed and entered as a folder
// (never descended into by a tree, which would follow a loop); any other
// link is shown with its own size and time and not followed.
void fillItem(CxfQFileManagerListItem& item, const QFileInfo& info, const QString& folder, const QString& root)
{
    item.SetName(info.fileName());
    item.SetFolder(folder);
    if (info.isSymLink()) {
        struct stat st {};
        const QByteArray native = QFile::encodeName(info.absoluteFilePath());
        item.SetType(isFolderLinkInside(info, root) ? QStringLiteral("D") : QStringLiteral("F"));
        if (::lstat(native.constData(), &st) == 0) {
            item.SetSize(item.GetType() == QLatin1String("D") ? 0 : quint64(st.st_size));
            item.SetTime(qint64(st.st_mtime));
        }
        return;
    }
    item.SetType(info.isDir() ? QStringLiteral("D") : QStringLiteral("F"));
    item.SetSize(info.isDir() ? 0 : quint64(info.size()));
    item.SetTime(info.lastModified().toSecsSinceEpoch());
}

QFileInfoList entriesOf(const QString& folder)
{
    QDir dir(folder);
    return dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::NoSort);
}

} // namespace

CZQDWindowsFileManager::CZQDWindowsFileManager()
{
    // The desktop folder the desktop names; a desktop without one (no
    // such folder made) starts in the user's home.
    const QString desktop = xfGetSpecialFolder(CSIDL_DESKTOP);
    m_homePath = !desktop.isEmpty() && QFileInfo(desktop).isDir() ? desktop : QDir::homePath();
}

CZQDWindowsFileManager::~CZQDWindowsFileManager() = default;

int CZQDWindowsFileManager::IsValidPath(const QString& path)
{
    return IsInsideRoot(CanonicalPath(path), m_rootPath, Qt::CaseSensitive) ? 1 : 0;
}

QString CZQDWindowsFileManager::ResolvePath(const QString& path)
{
    // An absolute path is never taken as relative to the current one.
    if (IsValidPath(path) || path.startsWith(QLatin1Char('/')))
        return CanonicalPath(path);
    if (path == QLatin1String("..") || path == QLatin1String("../"))
        return GetParentPath(m_currentPath);
    if (path == QLatin1String(".") || path == QLatin1String("./"))
        return QString();
    const QString full = JoinPath(m_currentPath, path);
    return full.startsWith(QLatin1Char('/')) ? CanonicalPath(full) : full;
}

int CZQDWindowsFileManager::IsRootPath(const QString& path)
{
    if (!IsValidPath(path))
        return 0;
    const QString canonical = CanonicalPath(path);
    if (!m_rootPath.isEmpty())
        return canonical == CanonicalPath(m_rootPath) ? 1 : 0;
    return canonical == QLatin1String("/") ? 1 : 0;
}

QString CZQDWindowsFileManager::GetParentPath(const QString& path)
{
    if (IsRootPath(path))
        return CanonicalPath(path);
    return ParentOf(CanonicalPath(path));
}

int CZQDWindowsFileManager::ChangeDirectory(const QString& path)
{
    const QString resolved = ResolvePath(path);
    if (IsValidPath(resolved))
        m_currentPath = resolved;
    return IsValidPath(m_currentPath);
}

CxfQFileManagerList* CZQDWindowsFileManager::ListDirectory(const QString& path)
{
    const QString folder = CanonicalPath(path.isEmpty() ? m_currentPath : path);
    if (!IsValidPath(folder)) {
        ShowMessage(kMsgFmInvalidPath, xfMbOk | xfMbIconInformation);
        return &m_listing;
    }
    m_listing.RemoveAll();
    for (const QFileInfo& info : entriesOf(folder)) {
        const bool isFolder = info.isDir() && (!info.isSymLink() || isFolderLinkInside(info, m_rootPath));
        if (isFolder ? !m_showDirectories : !m_showFiles)
            continue;
        fillItem(*m_listing.NewItem(), info, folder, m_rootPath);
    }
    return &m_listing;
}

void CZQDWindowsFileManager::AddTree(CxfQFileManagerList& list, const QString& path, const QString& basePath)
{
    // The relative folder: the path less the base and its separator.
    const qsizetype cut = basePath.endsWith(QLatin1Char('/')) ? basePath.size() : basePath.size() + 1;
    const QString relative = path.mid(cut);
    QStringList folders;
    for (const QFileInfo& info : entriesOf(path)) {
        CxfQFileManagerListItem* item = list.NewItem();
        fillItem(*item, info, path, m_rootPath);
        item->SetRelativeFolder(relative);
        if (item->GetType() == QLatin1String("D") && !info.isSymLink())
            folders << JoinPath(path, info.fileName());
    }
    for (const QString& folder : std::as_const(folders))
        AddTree(list, folder, basePath);
}

std::unique_ptr<CxfQFileManagerList> CZQDWindowsFileManager::ListTree(const QString& path, const QString& basePath)
{
    if (!IsValidPath(path))
        return nullptr;
    auto list = std::make_unique<CxfQFileManagerList>(0, 1);
    AddTree(*list, CanonicalPath(path), CanonicalPath(basePath));
    return list;
}

int CZQDWindowsFileManager::MakeDir(const QString& path, int)
{
    const QString resolved = ResolvePath(path);
    if (!IsValidPath(resolved))
        return 0;
    return QDir().mkdir(resolved) ? 1 : 0;
}

int CZQDWindowsFileManager::RemoveDir(const QString& path, int recursive)
{
    const QString resolved = ResolvePath(path);
    if (!IsValidPath(resolved))
        return 0;
    // A link listed as a folder goes itself: neither rmdir nor a tree
    // follows it to what it points to.
    if (QFileInfo(resolved).isSymLink())
        return QFile::remove(resolved) ? 1 : 0;
    if (!recursive)
        return QDir().rmdir(resolved) ? 1 : 0;
    return RemoveTree(resolved, GetParentPath(resolved));
}

int CZQDWindowsFileManager::cp(const QString&, const QString&)
{
    return NotImplemented("CZQDWindowsFileManager", "cp");
}

int CZQDWindowsFileManager::mv(const QString&, const QString&)
{
    return NotImplemented("CZQDWindowsFileManager", "mv");
}

int CZQDWindowsFileManager::RemoveFile(const QString& path)
{
    const QString resolved = ResolvePath(path);
    if (!IsValidPath(resolved))
        return 0;
    // A link is removed itself, never what it points to.
    return QFile::remove(resolved) ? 1 : 0;
}

int CZQDWindowsFileManager::GetFile(const QString&, const QString&)
{
    return 1;
}

int CZQDWindowsFileManager::PutFile(const QString&, const QString&)
{
    return 1;
}

int CZQDWindowsFileManager::IsEditorRunning(xfEditorHandle)
{
    return 0;
}

xfEditorHandle CZQDWindowsFileManager::OpenForEdit(const QString& path)
{
    const QString file = ResolvePath(path);
    if (file.isEmpty())
        return 0;
    const qint64 editor = xfShellExecuteAndWait(QStringLiteral("edit"), file, 1);
    return editor ? editor : xfShellExecuteAndWait(QStringLiteral("open"), file, 1);
}

void CZQDWindowsFileManager::EndEdit(xfEditorHandle)
{
}

int CZQDWindowsFileManager::HasFilesInEdit()
{
    return 0;
}

int CZQDWindowsFileManager::HasActiveTransfers()
{
    return 0;
}
