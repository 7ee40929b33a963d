#pragma once

#include "bars/xfBaseDialog.h"
#include "subfile/grid/GridView.h"

#include <QString>

#include <memory>
#include <vector>

class QLineEdit;
class xfDefaultsManagmentDialog;
class xfFormatModel;
class xfQuovane400Session;
struct xfQvDft;

// The sets of the dialog: a header row ("Codice", "Descrizione") and one
// read-only row per set; a double click on a set chooses it.
class xfDefaultsManagmentGrid : public GridView
{
    Q_OBJECT
public:
    explicit xfDefaultsManagmentGrid(QWidget* parent = nullptr);

    void InitGrid();
    bool GetStyleRowCol(int row, int col, CellStyle& style, int modifyType, int type) override;
    void OnLButtonDblClkRowCol(int row, int col, Qt::KeyboardModifiers modifiers) override;
    // The selected set rows (from 1), in order.
    QList<int> SelectedRows() const;

    std::vector<std::unique_ptr<xfQvDft>>* m_list = nullptr;
    xfDefaultsManagmentDialog* m_dialog = nullptr;
};

// "Gestione Defaults": the saved sets of field values of a screen. The
// user picks one to apply (a selected row, else the code typed in the
// search edit) or deletes sets on the host. The caller applies the chosen
// set.
class xfDefaultsManagmentDialog : public xfBaseDialog
{
    Q_OBJECT
public:
    enum {
        IdGrid = 7254, IdExecute = 7255, IdModify = 7186, IdDelete = 7187, IdSearch = 7253,
        IdSearchLabel = 7307, IdSearchBox = 7308, IdActionsBox = 7305
    };
    explicit xfDefaultsManagmentDialog(QWidget* parent = nullptr);
    int OnInitDialog() override;

    // "Esegui": the selected row's set, else the set whose code is typed;
    // none found: message 57357 and the dialog stays.
    void OnExecute();
    // "Elimina": each selected set is deleted on the host; it leaves the
    // list only when the host accepted.
    void OnDelete();

    // Given by the caller, not owned.
    std::vector<std::unique_ptr<xfQvDft>>* m_list = nullptr;
    xfQuovane400Session* m_session = nullptr;
    xfFormatModel* m_root = nullptr;
    // The chosen set's index in the list, -1 when none.
    int m_chosen = -1;
    QString m_searchCode;

    xfDefaultsManagmentGrid* grid() const { return m_grid; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    xfDefaultsManagmentGrid* m_grid = nullptr;
    QLineEdit* m_search = nullptr;
    // A code was typed since the last Enter: Enter in the edit executes.
    bool m_typed = false;
};
