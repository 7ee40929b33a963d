#pragma once

#include "filemanager/CxfQBrowserDlg.h"

class CZQDQuovaneFileManagerT;

// The browser base over the threaded IFS manager: the manager's slow calls
// only queue an operation, so each one (the listing of Refresh, the folder
// of MakeDirectory, the trees of GetSelection, the removals) is waited for
// with WaitWithMessages on the manager's "done" event, and a listing is
// taken from the manager's last result.
class CxfQBrowserDlgT : public CxfQBrowserDlg
{
    Q_OBJECT
public:
    CxfQBrowserDlgT(int templateId, QWidget* parent, int chooserMode);
    ~CxfQBrowserDlgT() override;

    // The manager, or null without one.
    CZQDQuovaneFileManagerT* ThreadedManager() const;

    // The waiting forms for any browser: after a call on `manager`, a
    // threaded manager's queued operation is waited for on `dialog` (0 when
    // it was refused); any other manager answered already (1).
    static int AwaitQueued(CxfQBrowserDlg& dialog, CZQDFileManager* manager);
    // The threaded manager's last listing, else `answered`.
    static CxfQFileManagerList* QueuedResult(CZQDFileManager* manager, CxfQFileManagerList* answered);

protected:
    int AwaitManager() override;
    CxfQFileManagerList* ManagerResult(CxfQFileManagerList* answered) override;
};
