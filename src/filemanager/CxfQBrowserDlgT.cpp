#include "filemanager/CxfQBrowserDlgT.h"

#include "filemanager/core/CZQDQuovaneFileManagerT.h"

CxfQBrowserDlgT::CxfQBrowserDlgT(int templateId, QWidget* parent, int chooserMode)
    : CxfQBrowserDlg(templateId, parent, chooserMode)
{
}

CxfQBrowserDlgT::~CxfQBrowserDlgT() = default;

CZQDQuovaneFileManagerT* CxfQBrowserDlgT::ThreadedManager() const
{
    return dynamic_cast<CZQDQuovaneFileManagerT*>(m_manager.get());
}

int CxfQBrowserDlgT::AwaitManager()
{
    CZQDQuovaneFileManagerT* manager = ThreadedManager();
    if (!manager)
        return 1;
    if (manager->IsRequestRefused())
        return 0;
    WaitWithMessages(&manager->GetDoneEvent());
    return 1;
}

CxfQFileManagerList* CxfQBrowserDlgT::ManagerResult(CxfQFileManagerList* answered)
{
    CZQDQuovaneFileManagerT* manager = ThreadedManager();
    return manager ? manager->GetLastResult() : answered;
}
