#pragma once

#include "filemanager/CxfQContainerDlg.h"

#include <QPointer>
#include <QSplitter>

class CxfQLocalBrowserDlg;
class CxfQRemoteBrowserDlg;

// The PC's browser beside the IFS browser, in one splitter that takes what
// is dragged from one list to the other: IFS entries dropped on the local
// list are downloaded into its folder, local entries dropped on the IFS
// list are uploaded into the IFS folder shown.
class CxfQBrowserPair : public QSplitter, public CxfQContainerDlg
{
    Q_OBJECT
public:
    explicit CxfQBrowserPair(QWidget* parent = nullptr);
    ~CxfQBrowserPair() override;

    // Makes both browsers as children of the pair.
    void CreateBrowsers();
    CxfQLocalBrowserDlg* Local() const { return m_local; }
    CxfQRemoteBrowserDlg* Remote() const { return m_remote; }

    void OnLocalListDrop() override;
    void OnRemoteListDrop() override;

private:
    QPointer<CxfQLocalBrowserDlg> m_local;
    QPointer<CxfQRemoteBrowserDlg> m_remote;
};
