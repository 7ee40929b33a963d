/*
 * Routes uploads of the IFS browser through the transfer dialog, which needs the manager made by
 * the base class to be the threaded one. Upload takes over the given list as the selection, then
 * queues the selected files for RunTransfer.
 */
#include "filemanager/CxfQRemoteBrowserDlgT.h"

#include "filemanager/CZQDFileTransferDlg.h"
#include "filemanager/core/CZQDQuovaneFileManagerT.h"

CxfQRemoteBrowserDlgT::CxfQRemoteBrowserDlgT(QWidget* parent, int chooserMode)
    : CxfQRemoteBrowserDlg(parent, chooserMode, 1)
{
}

CxfQRemoteBrowserDlgT::~CxfQRemoteBrowserDlgT() = default;

CZQDQuovaneFileManagerT* CxfQRemoteBrowserDlgT::ThreadedManager() const
{
    return dynamic_cast<CZQDQuovaneFileManagerT*>(m_manager.get());
}

void CxfQRemoteBrowserDlgT::Upload(std::unique_ptr<CxfQFileManagerList> list, const QString& destination)
{
    if (!ThreadedManager())
        return;
    // A null list leaves the present selection in place, and that is what gets uploaded.
    if (list)
        SetSelectionList(std::move(list));
    // An absolute IFS path only; the transfer direction is this call's.
    if (!destination.startsWith(QLatin1Char('/')) || !m_selection)
        return;
    RunTransfer(0, [&](CZQDFileTransferDlg& dialog) {
        for (int i = 0; i < m_selection->GetCount(); ++i) {
            const CxfQFileManagerListItem* entry = m_selection->GetAt(i);
            // Names come from a listing, so an entry that would climb out of the destination is
            // skipped; the others still go.
            if (entry->GetType() != QLatin1String("F") || !StaysBelow(entry->GetRelativeFolder(), entry->GetName()))
                continue;
            dialog.AddUpload(CZQDFileManager::JoinPath(entry->GetFolder(), entry->GetName()),
                             qint64(entry->GetSize()), Join(destination, entry->GetRelativeFolder(), entry->GetName()));
        }
    });
}
