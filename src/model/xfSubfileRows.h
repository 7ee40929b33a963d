#pragma once

#include "model/xfSubfileSummaryFields.h"

#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <utility>
#include <vector>

class xfSubfileRow;
class xfFieldModel;
class xfSubfileModel;

// The ordered rows of a subfile and the view operations on them: sorting
// by named fields, grouping into nested folders with group summaries and a
// grand total, the tree view by a level field, opening and closing folders.
// The list does not own its data rows; it owns its group fields, the folder
// rows it inserts and its totals row.
class xfSubfileRows
{
public:
    static constexpr int kMaxIndexes = 256;

    xfSubfileRows();
    ~xfSubfileRows();
    xfSubfileRows(const xfSubfileRows&) = delete;
    xfSubfileRows& operator=(const xfSubfileRows&) = delete;

    // Collection.
    int GetSize() const { return int(m_rows.size()); }
    int GetCount() const { return GetSize(); }
    xfSubfileRow* GetAt(int i) const { return i >= 0 && i < GetSize() ? m_rows[size_t(i)] : nullptr; }
    void AddRow(xfSubfileRow* row);
    void InsertRow(int index, xfSubfileRow* row);
    void RemoveAt(int index);
    void RemoveAll() { m_rows.clear(); }
    // Room for `count` rows in all, made at once.
    void Reserve(int count) { m_rows.reserve(size_t(qMax(count, 0))); }
    // Removes every row and gives the list's memory back.
    void ReleaseAll() { std::vector<xfSubfileRow*>().swap(m_rows); }

    void Reset();
    int SetLevelField(const QString& name);
    void SetStateField(const QString& name);

    void SetSortFields(const QStringList& names);
    void Sort(const QStringList& names);
    int CompareRows(xfSubfileRow* a, xfSubfileRow* b) const;

    void SetGroupFields(const QStringList& names);
    int CompareGroups(xfSubfileRow* a, xfSubfileRow* b, int& level) const;
    void GroupBy(const QStringList& names);

    void InsertFolders();
    xfSubfileRow* InsertFolderLevel(xfSubfileRow* parent, int groupNumber, int level);
    int RemoveFolders();
    void RemoveSummaryRows();

    void InsertTotalsRow(xfSubfileSummaryFields& summary);
    void InsertSummaries();
    void InsertGroupSummary(xfSubfileRow* folder);

    void CollapseFolder(int index, bool writeState);
    void ExpandFolder(int index, int levelLimit, bool writeState);
    void ApplyOpenLevel(int level);

    void ClearGrouping();
    int CountVisibleRows(int index) const;
    // Whether the row at `index` takes the shading colour: with the group
    // counts of the model's colour bands, by the row's position; otherwise
    // every second shown row.
    bool IsShadedRow(int index, const xfSubfileModel* model) const;
    // Numbers the shown rows once, for the shading of every row after it
    // (until the list changes size, the count is taken row by row).
    void NumberShownRows();

    const xfSubfileGroupFields& GetGroupFields() const { return m_groupFields; }
    int GetGroupLevelCount() const { return m_groupLevelCount; }
    int GetSortFieldCount() const { return m_sortFieldCount; }
    xfSubfileRow* GetTotalsRow() const { return m_totalsRow.get(); }

    QStringList m_orderFieldNames;
    int m_folderMode = -1;
    int m_lowestLevel = 0;
    int m_highestLevel = 0;
    int m_ascending = 1;
    QString m_levelField;
    QString m_stateField;
    int m_cursor = 0;

private:
    static bool isGroupingFolder(const xfSubfileRow* row);
    const xfSubfileGroupField* hostGroupField(int level) const;
    void quickSort(int first, int last);
    // Folder insertion: a folder goes in at the cursor, a row is passed.
    // While InsertFolders builds a new list, both append to it instead.
    void placeFolder(xfSubfileRow* folder);
    void passRow();
    // A sort key: numeric fields their value, text fields the rank of their
    // text among the texts of that sort field.
    struct SortKey
    {
        double number = 0;
        char16_t type = 0; // 0: no field
        bool merged = false; // the field's cell shows merged fields
    };
    // Asks for the memory of the cells the rows ahead of `r` are sorted on.
    void prefetchCells(size_t r, size_t cellIndex) const;
    bool sortByKeys();
    // The keys of the last sort, valid while the rows keep the sorted order:
    // the cell index of sort key `i` is `cells[i]`.
    struct SortedKeys
    {
        std::vector<xfSubfileRow*> rows;
        std::vector<SortKey> keys; // rows × count
        size_t count = 0;
        std::vector<int> cells;
    };
    // The working memory of a sort.
    struct SortBuffers
    {
        std::vector<SortKey> keys;
        std::vector<QStringView> texts; // a row's text, while its column is ranked
        std::vector<quint32> table; // the distinct texts' hash table
        std::vector<QStringView> distinct;
        std::vector<std::pair<quint64, quint32>> byText; // head units, distinct text
        std::vector<quint32> ranks;
        std::vector<std::pair<double, size_t>> single; // key, row: a sort on one key
        std::vector<size_t> order;
        std::vector<size_t> starts; // a run per ranked text
        std::vector<xfSubfileRow*> rows;
    };
    // The text keys of column `column` become the ranks of their texts.
    static void rankTexts(SortBuffers& b, size_t rows, size_t column, size_t count);
    // Per grouping level, the sort key that stands for its cell, or -1; all
    // -1 when the rows are no longer in the sorted order.
    std::vector<int> groupKeysFromSort() const;
    xfFieldModel* sortField(xfSubfileRow* row, int i, bool* merged = nullptr) const;

    std::vector<xfSubfileRow*> m_rows;
    // Whether summary rows may stand among the rows: a list that never had
    // any is not scanned for them (a list of 100 000 records is scanned on
    // every load otherwise).
    bool m_summaryRowsIn = false;
    // Per row, the number of shown rows up to it (NumberShownRows).
    std::vector<quint32> m_shownNumbers;
    xfSubfileGroupFields m_groupFields;
    std::array<int, kMaxIndexes> m_sortIndexes;
    int m_sortFieldCount = 0;
    QStringList m_sortNames; // the names the index table stands for
    std::array<int, kMaxIndexes> m_groupColumns;
    int m_groupLevelCount = 0;
    int m_spare = 0;
    SortedKeys m_sortedKeys;
    std::vector<xfSubfileRow*>* m_built = nullptr;
    std::unique_ptr<xfSubfileRow> m_totalsRow;
    const xfSubfileSummaryFields* m_summary = nullptr; // of the last totals
    // Folder rows this list made (deleted by RemoveFolders).
    std::vector<std::unique_ptr<xfSubfileRow>> m_ownedFolders;
};
