#pragma once

#include "model/xfSubfileModel.h"
#include "model/xfSubfileRow.h"

// The class of every subfile model the client builds. It adds a grid view
// of the rows: a template row holding one field model per subfile field
// (the format's own models) and the grid cells built from them, the display
// rows in grid order (data rows, group folders, summary rows), the all-rows
// list that owns the data rows, the flat column arrangement, tree-level
// columns, summary label columns, row filters and the XML export.
class xfSubfileModelEx : public xfSubfileModel
{
public:
    static constexpr int kTreeLevelColumns = 10;

    xfSubfileModelEx();
    ~xfSubfileModelEx() override;

    int AddField(xfBaseModel* field) override;
    void DeleteAllMembers() override;
    void SetFunctionKeyTitles() override;
    void WriteFormatValues(ZXMLWriter& writer) override;
    void DeleteAllRows() override;
    xfSubfileRow* AddRow(int recordNumber) override;
    xfSubfileRows& GetRows() override { return m_displayRows; }
    void BuildColumnTable() override;
    void BuildRowsFromRecords() override;
    xfFieldModel* FindRowFieldByName(int row, const QString& name) override;
    xfFieldModel* GetCellField(int row, int column) override;
    xfFieldModel* GetRowField(int row, int index) override;
    xfFieldModel* FindColumnCell(const QString& name) override;
    xfFieldModel* GetColumnField(int index) override;
    xfFieldModel* GetCellLinkedField(int row, int index) override;
    xfFieldModel* GetColumnCellField(int index) override;
    int GetColumnCount() override;
    int GetRowCount() override;
    void ApplyColumnLayout() override;
    int ArrangeColumns(QStringList& columns) override;
    void DropHiddenColumns() override;
    void RebuildGroupFields() override;
    int ApplyFilter(const xfSubfileFilter& filter) override;
    void AddMissingColumnCells() override;

    virtual xfSubfileRows& GetAllRows() { return m_allRows; }
    virtual void AdjustColumnList(QStringList& columns);
    virtual int GetLevelColumnCount() const { return m_levelColumnCount; }
    virtual int GetFolderMode() const { return m_folderMode; }
    virtual void SetFolderMode(int mode) { m_folderMode = mode; }
    virtual xfSubfileRow* GetTemplateRow() { return &m_templateRow; }
    virtual void RefreshGrouping();

    static int CompareFieldPosition(const xfFieldModel* first, const xfFieldModel* second);
    int IsFieldsOrderValid() const;

    int m_treeLevel = 0;

    // --- Answer rows: what the answer decoders do to single rows ---
    // Takes the row out of the row lists; the model still owns it.
    void DetachRow(xfSubfileRow* row);
    // Puts a detached row back at `index` of the rows (appended when out
    // of range).
    void InsertRowAt(int index, xfSubfileRow* row);
    // Removes the row from the lists and deletes it.
    void DeleteRow(xfSubfileRow* row);
    // Removes and deletes every row numbered above `recordNumber`; answers
    // how many went.
    int DeleteRowsAbove(int recordNumber);
    // Takes over the rows `from` read (appended after this model's rows)
    // and, with `columns`, its columns in place of this model's columns
    // and rows. `from` is left without rows, and without columns when they
    // were taken. A reader fills a model of its own and hands it over once
    // the whole answer came, so that a broken answer leaves this one as it
    // was.
    void TakeAnswer(xfSubfileModelEx& from, bool columns);

    // Rows of values, for an answer's records. From StartValueRows on, and
    // while the fields stay as they were then, AddValueRow adds a row as
    // AddRow does and gives its fields `values` (one per field in order, a
    // null text for none) with SetValue(value, true) and SetChanged(1); the
    // row holds the values only, and makes its fields when they are first
    // asked for (xfSubfileRow::HoldValues). Without StartValueRows, or
    // where a field's value acts beyond the field, the row is made at once.
    // EndValueRows ends it; the rows made keep what they need.
    void StartValueRows();
    xfSubfileRow* AddValueRow(int recordNumber, const QString* values, int count);
    void EndValueRows();

private:
    // Steps 2 to 4 of the arrangement; `hidden` names cells left out.
    int arrange(QStringList& columns, const QStringList& hidden, bool buildLegends);
    xfFieldModel* addLabelField(const QString& name, int width, int length);
    void writeRows(ZXMLWriter& writer);
    // Puts a new data row at the end of the rows and owns it.
    xfSubfileRow* adoptRow(std::unique_ptr<xfSubfileRow> row);

    // A new row's cells come in the order of the fields; once the columns
    // are arranged, the row takes the template's order: the permutation
    // found for the template's cells as they are now (empty: none needed).
    void arrangeNewRow(xfSubfileRow& row);
    xfSubfileRowCells m_arrangedCells;
    std::vector<int> m_newRowOrder;
    // The shapes new rows of values take in that order.
    xfReorderedShapes m_newRowShapes;

    int m_folderMode = -1;
    int m_levelColumnCount = 0;
    xfSubfileRows m_allRows;
    xfSubfileRows m_displayRows;
    xfSubfileRow m_templateRow;
    std::vector<std::unique_ptr<xfSubfileRow>> m_ownedAllRows;
    // The shape of the rows of values, from StartValueRows to EndValueRows.
    xfSubfileRowShape* m_valueShape = nullptr;
};

// Builds subfile formats as xfSubfileModelEx and answers the field models'
// subfile questions. Called once at start-up (and by tests).
void xfInstallSubfileModel();
