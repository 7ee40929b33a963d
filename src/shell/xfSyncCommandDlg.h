#pragma once

#include "bars/xfBaseDialog.h"

// "Comandi Sincronizzazioni": the key sent before (PRE) and after (POST) a
// recorded synchronisation. Both lists hold an empty entry, "Enter" and
// "F1" to "F24"; the indexes are exchanged as they stand (0 none, 1 Enter,
// 2 to 25 F1 to F24).
class xfSyncCommandDlg : public xfBaseDialog
{
    Q_OBJECT
public:
    enum { IdPreLabel = 59398, IdPostLabel = 59400, IdGroup = 59404, IdPre = 59402, IdPost = 59403 };
    explicit xfSyncCommandDlg(QWidget* parent = nullptr);
    int OnInitDialog() override;
    void accept() override;

    int m_pre = 0;
    int m_post = 0;
};
