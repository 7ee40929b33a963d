/*
 * Holds the path arithmetic, message boxes and tree removal that the file system back ends share.
 * The path helpers work on text alone and never touch a disk or host. RemoveTree builds on the
 * virtual ListTree, RemoveFile and RemoveDir, so each back end supplies the real work.
 */
#include "filemanager/core/CZQDFileManager.h"

#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfResourceStrings.h"

#include <QDir>

QString CZQDFileManager::CanonicalPath(const QString& path)
{
    if (path.isEmpty())
        return path;
    return QDir::cleanPath(path);
}

bool CZQDFileManager::IsInsideRoot(const QString& path, const QString& root, Qt::CaseSensitivity cs)
{
    if (!path.startsWith(QLatin1Char('/')))
        return false;
    const QString top = CanonicalPath(root);
    if (top.isEmpty() || top == QLatin1String("/"))
        return true;
    // Only the root is cleaned here, so the caller must pass a canonical path. With root
    // "/usr/lib/" the top is "/usr/lib", 8 characters; "/usr/lib2" shares them but has "2" at
    // index 8 and is refused.
    if (!path.startsWith(top, cs))
        return false;
    return path.size() == top.size() || path.at(top.size()) == QLatin1Char('/');
}

QString CZQDFileManager::ParentOf(const QString& path)
{
    qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // A trailing separator is stepped over: "/a/b/" moves from index 4 to 2 and gives "/a". A lone
    // "/" ends at -1, so the root has no parent.
    if (slash >= 0 && slash == path.size() - 1)
        slash = slash > 0 ? path.lastIndexOf(QLatin1Char('/'), slash - 1) : -1;
    if (slash < 0)
        return QString();
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

int CZQDFileManager::NotImplemented(const char* className, const char* operation)
{
    ShowMessage(kMsgFmNotImplemented, xfMbOk | xfMbIconInformation,
                {QString::fromLatin1(className), QString::fromLatin1(operation)});
    return 0;
}

int CZQDFileManager::ShowMessage(int id, int kind, const QStringList& arguments)
{
    return xfMessageBox(xfFormatMessageText(xfLoadResourceString(id), arguments), kind);
}

QString CZQDFileManager::JoinPath(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return name;
    if (name.isEmpty())
        return folder;
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

int CZQDFileManager::RemoveTree(const QString& resolved, const QString& basePath)
{
    std::unique_ptr<CxfQFileManagerList> tree = ListTree(resolved, basePath);
    if (!tree)
        return 0;
    // Descending by folder: files first, deeper folders before their parents.
    tree->SetAscending(0);
    tree->Sort(99);
    bool whole = true;
    tree->ResetPosition();
    while (tree->MoveNext()) {
        const CxfQFileManagerListItem* item = tree->GetCurrent();
        const QString full = JoinPath(item->GetFolder(), item->GetName());
        // The removal stands before "&& whole" so that it still runs after an earlier failure; one
        // failed entry doesn't stop the rest.
        if (item->GetType() == QLatin1String("D"))
            whole = RemoveDir(full, 0) && whole;
        else if (item->GetType() == QLatin1String("F"))
            whole = RemoveFile(full) && whole;
    }
    whole = RemoveDir(resolved, 0) && whole;
    return whole ? 1 : 0;
}
