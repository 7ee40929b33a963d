#pragma once

#include "bars/xfBaseDialog.h"
#include "subfile/grid/GridView.h"

#include <QGroupBox>
#include <QPixmap>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class xfDynamicSQLModel;
class xfFieldModel;
class xfSubfileRow;

// One file the dynamic SQL field declares updatable.
struct xfSqlUpdateParm
{
    QString m_fileName;
    QString m_library = QStringLiteral("*LIBL");
    QStringList m_fieldNames;
    int m_fieldCount = 0;
};

// The files of a declaration "650=(LIB/FILE:FIELD,FIELD;FILE:FIELD;)":
// items ended by ";", a file optionally after its library and "/", ":"
// and the field names separated by ","; blanks around names ignored.
std::vector<xfSqlUpdateParm> xfParseSqlUpdateParms(const QString& declaration);

// The record grid of the update dialog: one pair of grid rows per result
// column (its heading and its value), the value editable when a declared
// file names the column. Edited values go into the model's row, which is
// marked changed; SaveChanges sends the changed rows to the host.
class xfSqlUpdateGrid : public GridView
{
    Q_OBJECT
public:
    static constexpr int kEditControl = 10004;

    explicit xfSqlUpdateGrid(QWidget* parent = nullptr);
    ~xfSqlUpdateGrid() override;

    void Setup(xfDynamicSQLModel* model, int row, const std::vector<xfSqlUpdateParm>* parms);
    void SetRowIndex(int row) { m_row = row; }
    void InitLayout();
    void FillFromRow();
    // Makes the first editable value cell current.
    void StartEditFirstEditable();
    // Whether the value of result column `column` may be changed.
    bool IsEditableColumn(int column) const;
    // The update document of the model's changed rows; empty when no row
    // is changed.
    QByteArray BuildUpdateDocument() const;
    // Sends the changed rows and shows the outcome; the marks are cleared
    // when the host took the document.
    void SaveChanges();
    void ClearChangeMarks();
    // The heading and value widths the fill reached.
    int HeadingWidth() const { return m_headingWidth; }
    int ValueWidth() const { return m_valueWidth; }

    void ComposeCellStyle(int row, int col, CellStyle& style) override;
    bool StoreCellValue(int row, int col, const QString& value) override;

protected:
    // Tab and Shift+Tab are the grid's own keys (a widget would hand them
    // to the focus chain before its key handler sees them).
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Tab in an open editor ends the edit with a next (previous) hint: it
    // steps as Tab on the grid does.
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    // Tab (forward) or Shift+Tab: the next editable value, else round to
    // the first (last) one and the keyboard on to the next control.
    void tabStep(bool forward);
    xfFieldModel* columnField(int column) const;
    xfFieldModel* cellOf(xfSubfileRow* row, int column) const;
    // The result column a grid row shows (odd rows), else -1.
    static int columnOfRow(int row) { return row > 0 && row % 2 == 1 ? (row - 1) / 2 : -1; }
    bool moveToEditable(bool forward);
    // Sends the document; the error text of the answer, or a failure.
    bool sendDocument(const QByteArray& document, QString& errors);

    xfDynamicSQLModel* m_model = nullptr;
    int m_row = -1;
    const std::vector<xfSqlUpdateParm>* m_parms = nullptr;
    int m_headingWidth = 0;
    int m_valueWidth = 0;
    int m_gridRows = 0;
    int m_firstFill = 1;
    // The values before the user changed them, by row and field name.
    QHash<const xfSubfileRow*, QHash<QString, QString>> m_originals;
};

// A group box whose caption is painted blue.
class xfGenericGroupbox : public QGroupBox
{
    Q_OBJECT
public:
    explicit xfGenericGroupbox(QWidget* parent = nullptr);
};

// One record of a dynamic SQL result, column by column, with the previous
// and next records a click away; the declared columns may be changed and
// saved on the host through its update program.
class xfSqlUpdateDlg : public xfBaseDialog
{
    Q_OBJECT
public:
    enum {
        IdGrid = 7272, IdPrevious = 7184, IdNext = 7276, IdSave = 1, IdExit = 2,
        IdPreviousIcon = 7273, IdNextIcon = 7274, IdGroup = 7275,
    };

    explicit xfSqlUpdateDlg(QWidget* parent = nullptr);
    ~xfSqlUpdateDlg() override;

    // Set by the opener before the dialog is shown.
    void SetModel(xfDynamicSQLModel* model, int row);
    int OnInitDialog() override;
    bool ParseUpdateParms();
    void UpdateNavigation();
    void OnPrevious();
    void OnNext();
    void ClearParms() { m_parms.clear(); }

    int GetRowIndex() const { return m_row; }
    xfSqlUpdateGrid* GetGrid() const { return m_grid; }
    const std::vector<xfSqlUpdateParm>& GetParms() const { return m_parms; }

    // Cancel and the close of the window: the declaration goes.
    void reject() override;

protected:
    // A click on an enabled navigation icon steps as its button does.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void move(int step);
    // The green arrows from the client's resource folder (fetched from the
    // gateway when missing) and their grey copies; a side whose arrow
    // cannot be had loses its icon and its button.
    void loadNavigationIcons();

    xfDynamicSQLModel* m_model = nullptr;
    int m_row = -1;
    xfSqlUpdateGrid* m_grid = nullptr;
    std::vector<xfSqlUpdateParm> m_parms;
    QPushButton* m_previous = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_exit = nullptr;
    QLabel* m_previousIcon = nullptr;
    QLabel* m_nextIcon = nullptr;
    xfGenericGroupbox* m_group = nullptr;
    QPixmap m_leftGreen, m_leftGray, m_rightGreen, m_rightGray;
};
