/*
 * Puts a local and a remote browser side by side in a splitter and carries list drops across. In
 * both directions the source's selection, with folders expanded, goes to the remote browser, which
 * does the transfer, and then the receiving list is refreshed.
 */
#include "filemanager/CxfQBrowserPair.h"

#include "filemanager/CxfQLocalBrowserDlg.h"
#include "filemanager/CxfQRemoteBrowserDlgT.h"

CxfQBrowserPair::CxfQBrowserPair(QWidget* parent)
    : QSplitter(parent)
{
    setObjectName(QStringLiteral("browserPair"));
}

CxfQBrowserPair::~CxfQBrowserPair() = default;

void CxfQBrowserPair::CreateBrowsers()
{
    auto* local = new CxfQLocalBrowserDlg(nullptr, 0);
    auto* remote = new CxfQRemoteBrowserDlgT(nullptr, 0);
    local->resize(480, 440);
    remote->resize(480, 440);
    local->Create(CxfQBrowserDlg::IDD, this);
    remote->Create(CxfQBrowserDlg::IDD, this);
    addWidget(local);
    addWidget(remote);
    m_local = local;
    m_remote = remote;
}

void CxfQBrowserPair::OnLocalListDrop()
{
    // The IFS rows dragged are the IFS list's selection.
    if (!m_local || !m_remote || !m_remote->isEnabled())
        return;
    // The guard turns null if the browser is deleted during the transfer, which keeps Refresh off
    // a destroyed object.
    const QPointer<CxfQLocalBrowserDlg> local(m_local);
    m_remote->Download(m_remote->GetSelection(1), m_local->GetCurrentPath());
    if (local)
        local->Refresh();
}

void CxfQBrowserPair::OnRemoteListDrop()
{
    if (!m_local || !m_remote || !m_remote->isEnabled())
        return;
    const QPointer<CxfQRemoteBrowserDlg> remote(m_remote);
    m_remote->Upload(m_local->GetSelection(1), m_remote->GetCurrentPath());
    if (remote)
        remote->Refresh();
}
