#pragma once

#include "filemanager/CxfQRemoteBrowserDlg.h"

class CZQDQuovaneFileManagerT;

// The IFS browser over the threaded manager: every remote operation runs on
// the manager's worker while the window stays responsive (disabled while it
// waits), and uploads go through the transfer dialog. The file-browse field
// of a format builds it for the IFS.
class CxfQRemoteBrowserDlgT : public CxfQRemoteBrowserDlg
{
    Q_OBJECT
public:
    CxfQRemoteBrowserDlgT(QWidget* parent, int chooserMode);
    ~CxfQRemoteBrowserDlgT() override;

    // Files only, to `destination` (an absolute IFS path) and below it by
    // each entry's relative folder, through the transfer dialog.
    void Upload(std::unique_ptr<CxfQFileManagerList> list, const QString& destination) override;

    CZQDQuovaneFileManagerT* ThreadedManager() const;
};
