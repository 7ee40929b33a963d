#pragma once

#include "bars/xfBaseDialog.h"

#include <QStringList>

class QListWidget;

// The session choice of the sign-on: the gateway offers more than one
// session configuration and the user picks the ones to run. A sorted list
// that takes several lines, "Conferma" and "Annulla".
class xfSessionDlg : public xfBaseDialog
{
    Q_OBJECT
public:
    enum { IdList = 7193 };

    explicit xfSessionDlg(QWidget* parent = nullptr);
    ~xfSessionDlg() override;

    int OnInitDialog() override;

    // The lines to offer (set before the dialog runs).
    void SetLines(const QStringList& lines);
    // The lines selected when the dialog ended, in list order.
    QStringList SelectedLines() const;
    int SelectedCount() const { return int(SelectedLines().size()); }

    QListWidget* list() const { return m_list; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QListWidget* m_list = nullptr;
};
