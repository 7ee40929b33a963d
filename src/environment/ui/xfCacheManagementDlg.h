#pragma once

#include "bars/xfBaseDialog.h"

#include <QString>

// "Gestione cache": throws away what the client keeps locally and fetches
// it again. OK runs the checked actions in order (objects cache, user
// cache, command lists, host menu) and closes; with nothing checked it asks
// for an option and stays open.
class xfCacheManagementDlg : public xfBaseDialog
{
    Q_OBJECT
public:
    explicit xfCacheManagementDlg(QWidget* parent = nullptr);

    int OnInitDialog() override;
    void accept() override;
    void OnOK() { accept(); }

    // Both command lists again from the host, forced (also when the user
    // changes application).
    static void RefreshCommandList();
    static void ClearObjectsCache();
    static void ClearUserCache();
    static void RefreshMenu();

    int m_clearObjects = 0;
    int m_clearUser = 0;
    int m_refreshCommands = 0;
    int m_refreshMenu = 0;
};

// Empties `folder` (an absolute path), leaving the folder itself. A link in
// it is removed, never what it points at, and nothing outside the folder
// is touched. With `userCache`, the "SETTINGS" and "QVDATAINTERCEPTOR"
// subfolders are left alone, other subfolders are emptied by the same rule
// and stay, and "DEFAULT.XML" and "USERSTYLES.XML" are kept.
void xfEmptyCacheFolder(const QString& folder, bool userCache);

// The kept commands (those a command-list refresh keeps) forget their
// state.
void xfResetKeptCommandStates();
