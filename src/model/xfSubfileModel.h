#pragma once

#include "model/xfFormatModel.h"
#include "model/xfSubfileRow.h"
#include "model/xfSubfileRows.h"
#include "model/xfSubfileSummaryFields.h"

#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

class xfFieldModel;
class xfSubfileCell;
class xfSubfileRow;
struct xfCommandParameter;
class ZXMLWriter;

// The model of one subfile record format: its rows, which fields become
// grid columns and in which order, the per-subfile view settings the host
// sends as attributes (sort, group, tree, totals, column functions,
// headings, bands) and the per-user grid settings file. The client always
// builds the extended model (xfSubfileModelEx), which replaces several of
// the accessors for the flat grid layout.
class xfSubfileModel : public xfFormatModel
{
public:
    static constexpr int kColumnTableSize = 1000;

    xfSubfileModel();
    ~xfSubfileModel() override;

    // --- format model slots ---
    int AddField(xfBaseModel* field) override;
    void SetFunctionKeyTitles() override {}
    void ClearAllValues() override;
    // Applies a settings text ("603=R(A;);602=R(B;C;);607=R()").
    void ApplyAttributeText(const QString& text) override;
    // 1 when every parameter was found in the current row's fields. The
    // format's own search (by mode) stays callable on a subfile.
    using xfFormatModel::HasAllFieldValues;
    virtual int HasAllFieldValues(const std::vector<xfCommandParameter>& parameters, std::vector<int>& found,
                                  QStringList& values);
    // Rows travel through the request builders and the extended model.
    void WriteFormatValues(ZXMLWriter& writer) override { Q_UNUSED(writer); }

    // --- model base slots ---
    void SetOwnerModel(xfBaseModel* owner) override;
    int AddAttribute(std::unique_ptr<xfAttribute> attribute) override;

    // --- rows ---
    virtual int HasCursorRequest(int flag);
    virtual void DeleteAllRows();
    virtual void DeleteAll();
    virtual xfSubfileRow* AddRow(int recordNumber);
    virtual xfSubfileRows& GetRows() { return m_rows; }
    xfSubfileRow* FindRowByRecordNumber(int recordNumber, int* index = nullptr);
    virtual void BuildColumnTable();
    virtual void BuildRowsFromRecords() {}
    quint16 GetFirstSummaryCell() const { return m_summaryFields.m_firstSummaryCell; }
    virtual xfSubfileRow* GetRow(int index);
    virtual xfFieldModel* FindRowFieldByName(int row, const QString& name);
    virtual xfFieldModel* GetCellField(int row, int column);
    xfFieldModel* FindRowField(int row, const QString& name);
    virtual xfFieldModel* GetRowField(int row, int index);
    virtual xfFieldModel* FindColumnCell(const QString& name);
    virtual xfFieldModel* GetColumnField(int index);
    virtual xfFieldModel* GetCellLinkedField(int row, int index);
    virtual xfFieldModel* GetColumnCellField(int index);
    virtual int GetColumnCount();
    virtual int GetRowCount();
    int GetDisplayColumnCount() const { return m_displayColumnCount; }
    const int* GetDisplayColumnTable() const { return m_displayColumns.data(); }
    int GetLegendLastLine() const { return m_legendLastLine; }
    int GetLegendFirstLine() const { return m_legendFirstLine; }
    void SetLegendLastLine(int line) { m_legendLastLine = line; }
    void SetLegendFirstLine(int line) { m_legendFirstLine = line; }
    virtual void ApplyColumnLayout();
    virtual int ArrangeColumns(QStringList& columns)
    {
        Q_UNUSED(columns);
        return 0;
    }
    void BuildOptionLegend(xfFieldModel* field);
    int ParseOptionLegend(xfFieldModel* legend, int replace);
    void ApplyOptionList(xfFieldModel* field);
    void HideColumn(int column);
    virtual void DropHiddenColumns();
    int GetGroupFieldCount() const { return int(m_groupFieldNames.size()); }
    virtual void RebuildGroupFields() {}
    int GetSortFieldCount() const { return int(m_orderFieldNames.size()); }
    virtual int ApplyFilter(const xfSubfileFilter& filter)
    {
        Q_UNUSED(filter);
        return 0;
    }
    virtual void AddMissingColumnCells() {}
    int GetMinimumColumnWidth(xfFieldModel* field);

    // --- per-user grid settings ---
    void BuildSettingsPath();
    bool IsHostLayoutPreferred() const;
    int GetFieldsOrder(QString& out);
    void SaveFieldsOrder(const QString& text);
    int GetHiddenFields(QString& out);
    void SaveHiddenFields(const QString& text);
    int GetCustomHeightFields(QString& out);
    void SaveCustomHeightFields(const QString& text);
    int ParseCustomHeightFields(const QString& name);
    void AddCustomHeightField(const QString& name);
    int GetZoomFactor();
    void SetZoomFactor(int percent);
    int GetFrozenCols();
    void SetFrozenCols(int count);
    int GetEasyReading();
    void SetEasyReading(int on);
    int GetFlatColumnArrangement();
    void SetFlatColumnArrangement(int on);
    const QString& GetSettingsFile() const { return m_settingsFile; }
    const QString& GetSettingsSection() const { return m_settingsSection; }

    // --- other operations ---
    int IsGroupingActive() const;
    int IsMultiLineRecord();
    int IsGroupField(const QString& name) const;
    void FormatCellValue(QString& out, const QString& value, int flag, xfFieldModel* field, xfSubfileCell* cell);
    bool HasColourBands() const;
    quint32 GetBackgroundColor() const;
    quint32 GetGridColor() const;
    xfFormatModel* GetReferenceFormat() const;
    int IsRecordNumberPositioningEnabled() const;
    int ApplySflRcdNbr(int mode);
    void PropagateOptionToDescendants(xfSubfileRow* row, xfFieldModel* field, int start);

    // The format's fields (members that are field models), in order.
    int GetFormatFieldCount() const;
    xfFieldModel* GetFormatField(int index) const;

    // --- members the host, the grid and the settings commands set ---
    QStringList m_optionCodes;
    QStringList m_optionItems;
    QStringList m_legendFields;
    QStringList m_groupFieldNames;
    QStringList m_orderFieldNames;
    QString m_optionFieldName;
    QString m_settingsFile;
    QString m_settingsSection;
    QString m_treeLevelField;
    QString m_treeStateField;
    QString m_customHeightFields;
    int m_customHeightRead = 0;
    xfSubfileGroupFields m_groupFields;
    QStringList m_textList;
    int m_legendLastLine = -1;
    int m_legendFirstLine = 28;
    int m_openLevel = 0;
    int m_closeAll = 0;
    int m_easyReading = 1;
    int m_flatArrangement = 1;
    int m_value2178 = 1;
    int m_value2191 = 1;
    int m_value2192 = 0;
    int m_value2193 = 1;
    int m_value2195 = 0;
    int m_useGridSettings = 1;
    int m_settingsChanged = 0;
    int m_value609 = 0;
    int m_settingsBarInForce = 0;
    // Set when the job's saved filter state says the user switched the
    // default filter off; set when the Excel export takes its second form.
    int m_filterOff = 0;
    int m_exportForm = 0;
    int m_held = 0;
    int m_flatOverride = -1;
    int m_easyReadingOverride = -1;
    int m_gridValue = 0;
    std::array<int, 2> m_gridValues{-1, -1};
    int m_currentRow = -1;
    int m_zoomFactor = 100;
    int m_gridValue2 = -1;
    int m_viewMode = 1;
    int m_answerFlat = -1;
    int m_lineChanges = 1;
    int m_headerRowCount = 0;
    std::array<int, 4> m_headerRows{};
    std::array<int, 4> m_optionRows{-1, -1, -1, -1};
    int m_flatHeadings = 0;
    int m_value2320 = 0;
    int m_viewModeGiven = 0;
    int m_repositioningRows = 0;
    int m_size = 0;
    int m_firstBandRows = -1;
    int m_secondBandRows = -1;
    quint32 m_firstBandColour = 0;
    quint32 m_secondBandColour = 0;
    QString m_fieldsOrder;
    xfSubfileSummaryFields m_summaryFields;
    xfColumnFunctionFields m_columnFunctions;
    int m_paging = 0;
    int m_presetRecordCount = 0;
    int m_gridFlag = 0;
    int m_frozenCols = -1;
    QStringList m_filteredFieldNames;
    int m_rollState = 0;
    // The rectangle the shown grid takes over the heading lines; while
    // valid, a point of the format is looked up in it instead of the pixel
    // rectangle. The grid's show clears it before it places the grid.
    xfPixelRect m_adjustedRect;
    int m_adjustedRectValid = 0;
    // The row the subfile's pane reaches down to (0 before it is placed)
    // and how many rows the formats below it were moved down then.
    int m_paneBottomRow = 0;
    int m_rowsMovedBelow = 0;
    // Loading the whole subfile: mode 1 with a row count above 0, or mode 2,
    // asks that every record be fetched page after page as soon as the
    // subfile is written. Otherwise a row limit above 0 caps how many
    // records are fetched that way. The complete-refresh marker is set while
    // the grid is shown again after such a fetch.
    int m_loadAllMode = 0;
    int m_loadAllRowCount = 0;
    int m_rowLimit = 0;
    int m_completeRefresh = 0;
    bool AsksToBeShownComplete() const { return (m_loadAllMode == 1 && m_loadAllRowCount > 0) || m_loadAllMode == 2; }
    // Every record the host holds is here: scrolling down never asks for
    // a page.
    bool IsComplete() const
    {
        const int held = GetPagingValue(SflLastRecord);
        return m_allRowsLoaded || (held > 0 && GetPagingValue(SflLastRecordSent) >= held);
    }
    xfSubfileRows m_filterRows;
    int m_columnSort = 0;
    int m_firstFieldsOrderRead = 1;
    int m_fieldsOrderPresent = 0;
    int m_fieldsOrderFromHost = 0;
    int m_largeObject = 0;
    int m_noSaving = 0;
    // Column titles keep their outer blanks (multi-line headings).
    int m_keepTitleBlanks = 0;
    // --- what the grid reads of the subfile beside the settings ---
    // Layout mode of the Pivora subfile attributes (0: none); the layout is
    // active in modes 1 to 3.
    int m_pivoraLayoutMode = 0;
    bool IsPivoraLayoutActive() const { return m_pivoraLayoutMode >= 1 && m_pivoraLayoutMode <= 3; }
    // Header rows 0 and 1 shown; the row-header column shown.
    int m_showColumnHeadings = 1;
    int m_showRecordHeaders = 1;
    // Headings never widen a column.
    int m_suppressHeadings = 0;
    // Filler option of the format (or of its reference format) and the
    // filler flag the format sets after an answer: 200 empty rows follow
    // the records.
    int m_fillerOption = 0;
    int m_fillerFlag = 0;
    // Set: the grid's width keeps 30 pixels less of margin.
    int m_narrowMargin = 0;
    // Fields whose width ignores their saved entry, fields that cannot be
    // moved, the first input field of the grid.
    QStringList m_fixedWidthFields;
    QStringList m_lockedFields;
    QString m_firstInputField;
    // The current record and column the grid remembers (-1 none).
    int m_rememberedRecord = -1;
    int m_rememberedColumn = -1;
    // The cell the grid chose for the focus (-1 when not set) and the
    // switch that makes Left and Right jump between enterable cells.
    int m_focusRow = -1;
    int m_focusCol = -1;
    int m_inputCellNavigation = 0;
    // Set once any record's cell carried display attributes of its own in
    // an answer: from then on any cell may be enterable or position the
    // cursor, whatever its column says. Never cleared while rows remain.
    int m_rowCellAttributes = 0;
    // The subfile record number to position at (SFLRCDNBR) and its
    // suppression; a page limit and the last page value.
    int m_positionRecord = 0;
    int m_suppressPositioning = 0;
    int m_pageLimit = 0;
    int m_lastPage = 0;
    // 1: folder and summary rows are shown like records.
    int m_rowListMode = 0;
    // Records of the visible range the grid last told (record, value,
    // visible count); the host paging reads them.
    int m_visibleRecord = 0;
    int m_visibleValue = 0;
    int m_visibleCount = 0;
    // The grid tells which records it shows: `record` (1-based) is the
    // record of the current row, `value` the first record shown, with the
    // count of visible records. When the subfile pages by its visible range
    // and the range runs past the loaded records, the records up to the
    // range's end (at least a page) are read from the host and added.
    // Answers 1 when rows were added.
    virtual int NotifyVisibleRange(int record, int value, int visibleCount);
    // True when the client reads the subfile's pages itself (Pivora mode)
    // and the host holds records not yet loaded: the grid then stands for
    // every record the host holds, and the rows that come into view are
    // read as they are needed.
    bool PagesByVisibleRange();
    // The records the grid stands for: the loaded ones, or every record the
    // host holds while the subfile pages by its visible range.
    int GetKnownRecordCount();
    // Set while a page read by the visible range runs.
    int m_pagingByRange = 0;
    // The first record the last read by the visible range brought (0 none).
    int GetLastRangeFrom() const;
    // The rows are placed by record number: a read by the visible range
    // left records unread between rows it holds (a drag to the end of a
    // long list reads the end, not what lies between). Row index i is then
    // record i + 1, null while that record is not read; the row count is
    // the highest record number held; GetRows() lists the rows read, in
    // record order; the rows received (SFLLASTRSNT) are those read from
    // record 1 on without a gap. Ends once every record up to the highest
    // is read, and with the rows.
    bool IsPlacedByRecordNumber() const;
    // The rows read, whatever their placing.
    int GetLoadedRowCount() { return GetRows().GetSize(); }
    // An answer whose top record lies past the first record, on the road
    // where the client reads the pages itself: drops the rows of the
    // screen before and reads the page from that record (the last page
    // near the end), leaving the records above it unread until they come
    // into view. False when the road does not apply or the read failed
    // (the caller then reads from the first record as usual).
    bool ReadAnswerTopPage(int top);

private:
    // Reads records `from` to `to` (1-based) from the host behind the rows
    // held; the number of rows added (0 when the read failed: the rows are
    // left as they were).
    int readRange(int from, int to);
    // The range of records to read so that records `first` to `last` are
    // shown: a page forward from a block above, backward from a block below,
    // else around the view; records held are not read again at its ends.
    // False when every record of the view is held.
    bool rangeToRead(int first, int last, int& from, int& to);
    bool holdsRecord(int number) { return GetRow(number - 1) != nullptr; }
    // The rows of one read by the visible range.
    int pageSize();
    // Rows added behind position `firstNew` of the rows (a read in record
    // order) go to their record number's place; a record read again keeps
    // the row held before (it may carry what the user typed). Answers the
    // rows kept.
    int placeReadRows(int firstNew);
    bool m_rowsByRecordNumber = false;
    int m_lastRangeFrom = 0;

public:

protected:
    // Answers a number read from the leading digits (an optional sign
    // first); 0 when there are none.
    static int leadingNumber(const QString& text);
    // The value part of an attribute's rule.
    static QString valueOf(const xfAttribute& attribute);
    // The attribute's rule (host values of 701 to 704) when present and not
    // empty.
    bool hostValue(int id, QString& value, bool valuePartOnly) const;
    void applyColourBands(const QString& rule);
    void emptyColumnTable();

    std::array<int, kColumnTableSize> m_displayColumns;
    int m_displayColumnCount = 0;
    xfSubfileRows m_rows;
    std::vector<std::unique_ptr<xfSubfileRow>> m_ownedRows;

public:
    /* --- Group rows in display requests. Group (folder) rows travel as
       changed rows only while m_sendGroupRows is set. In group edit mode
       (grouping on and m_groupEditMode 1) a change of the grouping field on
       a group row is copied into the rows of its group, which the group key
       field's value tells apart (the first group field when none is named). */
    int m_sendGroupRows = 0;
    int m_groupEditMode = 0;
    QString m_groupingFieldName;
    QString m_groupKeyFieldName;
    bool SendsGroupRows() const { return m_sendGroupRows != 0; }
    bool IsGroupEditMode() const { return GetGroupFieldCount() > 0 && m_groupEditMode == 1; }
    QString GetGroupKeyFieldName() const;
    static bool IsGroupRow(const xfSubfileRow* row);
    // Takes the changed cell's value and the group row's value of the group
    // key field; every row after `rowIndex` whose key value equals it gets the
    // value in its grouping-field cells, those cells marked changed and the
    // row marked "C"; the walk stops at the first row of another group.
    void PropagateGroupValue(xfSubfileRow* groupRow, xfFieldModel* cell, int rowIndex);
};
