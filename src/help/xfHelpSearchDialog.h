#pragma once

#include "bars/xfBaseDialog.h"
#include "environment/xfCustomKeys.h"
#include "host/xfQVHDC.h"
#include "subfile/grid/GridView.h"

#include <memory>
#include <vector>

class QComboBox;
class QLineEdit;
class xfFormatModel;
class xfHelpEditor;
class xfQVHCLList;
class xfQuovane400Session;

using xfHelpSearchResults = std::vector<std::unique_ptr<xfQVHDC>>;

// The results of a help search: a header row ("Titolo", "Visualizza") and
// one read-only row per document; a double click on a result shows it in
// the help agent.
class xfHelpSearchDialogGrid : public GridView
{
    Q_OBJECT
public:
    explicit xfHelpSearchDialogGrid(QWidget* parent = nullptr);
    ~xfHelpSearchDialogGrid() override;

    void InitGrid();
    void FillResults();
    void OnLButtonDblClkRowCol(int row, int col, Qt::KeyboardModifiers modifiers) override;
    bool GetStyleRowCol(int row, int col, CellStyle& style, int modifyType, int type) override;
    // The selected result rows (from 1), in order.
    QList<int> SelectedRows() const;

    const xfHelpSearchResults* m_results = nullptr;
    const xfCustomKeys* m_keys = nullptr;
    xfQuovane400Session* m_session = nullptr;
    xfFormatModel* m_model = nullptr;
    xfHelpEditor* m_editor = nullptr;
    QString m_lastLocal; // the last document shown, deleted with the grid
};

// Finds the help documents of the library by title words, users and class.
class xfHelpSearchDialog : public xfBaseDialog
{
    Q_OBJECT
public:
    enum {
        IdScanGroup = 7323, IdTitleLabel = 7317, IdTitle = 7233, IdClassLabel = 7324, IdClass = 7169,
        IdUsersGroup = 7319, IdEntryUserLabel = 7320, IdChangeUserLabel = 7321, IdEntryUser = 7238,
        IdChangeUser = 7239, IdGrid = 7240, IdOperations = 7211, IdSearch = 7242, IdReset = 7322,
        IdSelectAll = 7241
    };

    explicit xfHelpSearchDialog(QWidget* parent = nullptr);
    ~xfHelpSearchDialog() override;

    int OnInitDialog() override;
    void OnSearch();
    void OnReset();
    void OnSelectAll();
    QString BuildQuery() const;
    int LoadResults(const QString& answerFile);
    void FillClassCombo();

    xfHelpSearchDialogGrid* Grid() const { return m_grid; }

    xfQuovane400Session* m_session = nullptr;
    xfCustomKeys m_keys;
    const xfQVHCLList* m_classes = nullptr;
    xfFormatModel* m_model = nullptr;
    xfHelpEditor* m_editor = nullptr;
    xfHelpSearchResults m_results;

private:
    QLineEdit* m_titleWords;
    QComboBox* m_class;
    QLineEdit* m_entryUser;
    QLineEdit* m_changeUser;
    xfHelpSearchDialogGrid* m_grid;
};
