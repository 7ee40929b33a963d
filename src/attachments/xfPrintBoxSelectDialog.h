#pragma once

#include "attachments/core/xfPrintBox.h"
#include "bars/xfBaseDialog.h"

#include <QTableWidget>

class xfFormatModel;
class xfJobModel;
class xfPrintBoxSelectDialog;

// The print box's list: one read-only row per spool document, selections
// kept to one row. A double click on the row header ends the dialog with
// OK; on a cell it fetches the document and opens it.
class xfPrintBoxSelectDialogGrid : public QTableWidget
{
    Q_OBJECT
public:
    explicit xfPrintBoxSelectDialogGrid(QWidget* parent = nullptr);
    void Initialize(xfJobModel* job, xfFormatModel* format, xfPrintBoxSelectDialog* dialog);
    void SetupColumns();
    // Asks the host for `user`'s list (empty: the signed-on user) and
    // appends its entries; the count. A failure leaves the list as it was.
    int LoadList(const QString& user);
    // One row per entry; nothing changes with an empty list.
    int FillRows();
    void ClearList();
    // Fetches the entry's document through `link` into its local file;
    // opens it when `open` is set.
    bool FetchDocument(QString& link, xfPrintBox* entry, bool open);
    const xfPrintBoxList& List() const { return m_list; }
    // The entry of the first selected row, or null.
    xfPrintBox* SelectedEntry() const;
    // A double click; `column` -1 is the row header.
    void OnCellDoubleClick(int row, int column);

private:
    xfPrintBoxList m_list;
    int m_rows = 0;
    xfJobModel* m_job = nullptr;
    xfFormatModel* m_format = nullptr;
    xfPrintBoxSelectDialog* m_dialog = nullptr;
};

// Chooses a spool document of the host's print box (template 6025).
class xfPrintBoxSelectDialog : public xfBaseDialog
{
    Q_OBJECT
public:
    enum { IdGrid = 7379, IdUser = 7380, IdUserLabel = 7381, IdModify = 7382, IdGroup1 = 7383, IdGroup2 = 7384 };
    explicit xfPrintBoxSelectDialog(QWidget* parent = nullptr);
    int OnInitDialog() override;
    // 7382: the list of the user typed (empty: the signed-on user).
    void OnModify();
    xfPrintBoxSelectDialogGrid& Grid() { return *m_grid; }
    const QString& UserFilter() const { return m_user; }

    xfJobModel* m_job = nullptr;
    xfFormatModel* m_format = nullptr;

private:
    xfPrintBoxSelectDialogGrid* m_grid = nullptr;
    QString m_user;
};
