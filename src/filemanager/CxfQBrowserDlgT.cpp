/*
 * Lets code written for immediate answers work with a manager that only queues its calls: the
 * caller first awaits the call, then fetches its listing. Both static forms detect the threaded
 * manager by dynamic_cast, so a null or synchronous manager passes straight through with 1 and the
 * listing it was given.
 */
#include "filemanager/CxfQBrowserDlgT.h"

#include "filemanager/core/CZQDQuovaneFileManagerT.h"

#include <QPointer>

CxfQBrowserDlgT::CxfQBrowserDlgT(int templateId, QWidget* parent, int chooserMode)
    : CxfQBrowserDlg(templateId, parent, chooserMode)
{
}

CxfQBrowserDlgT::~CxfQBrowserDlgT() = default;

CZQDQuovaneFileManagerT* CxfQBrowserDlgT::ThreadedManager() const
{
    return dynamic_cast<CZQDQuovaneFileManagerT*>(m_manager.get());
}

int CxfQBrowserDlgT::AwaitQueued(CxfQBrowserDlg& dialog, CZQDFileManager* manager)
{
    auto* threaded = dynamic_cast<CZQDQuovaneFileManagerT*>(manager);
    if (!threaded)
        return 1;
    // Tested before the wait, so a refused request answers 0 without ever entering
    // WaitWithMessages.
    if (threaded->IsRequestRefused())
        return 0;
    const QPointer<CxfQBrowserDlg> alive(&dialog);
    dialog.WaitWithMessages(&threaded->GetDoneEvent());
    // A browser closed while it waited has nothing more to do.
    return alive ? 1 : 0;
}

CxfQFileManagerList* CxfQBrowserDlgT::QueuedResult(CZQDFileManager* manager, CxfQFileManagerList* answered)
{
    auto* threaded = dynamic_cast<CZQDQuovaneFileManagerT*>(manager);
    return threaded ? threaded->GetLastResult() : answered;
}

int CxfQBrowserDlgT::AwaitManager()
{
    return AwaitQueued(*this, m_manager.get());
}

CxfQFileManagerList* CxfQBrowserDlgT::ManagerResult(CxfQFileManagerList* answered)
{
    return QueuedResult(m_manager.get(), answered);
}
