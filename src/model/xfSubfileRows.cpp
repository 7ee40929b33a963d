/*
 * Keeps a subfile's rows in one ordered list and turns that list into sorted, grouped, foldered
 * and totalled views. Sort leaves its comparison keys behind, GroupBy uses them to number
 * neighbouring rows, and InsertFolders reads those numbers to build the folder tree.
 * InsertTotalsRow then gathers the totals, and InsertSummaries puts the summary rows into the
 * list. The list holds plain pointers: folders are owned by m_ownedFolders, group summaries by
 * their folder and the grand total by m_totalsRow, so rows must leave the list before their owner
 * lets them go. Column numbers are looked up on the first row and applied to the others.
 */
#include "model/xfSubfileRows.h"

#include "environment/xfTrace.h"
#include "foundation/xfResourceStrings.h"
#include "model/xfSubfileModel.h"
#include "model/xfSubfileRow.h"

#include <QElapsedTimer>

#include <algorithm>
#include <deque>
#include <unordered_set>

namespace {

// Brings a row back to its state outside any tree. RemoveFolders needs this because the links may
// still point at folders it has just deleted; they are overwritten here without being followed.
void unlink(xfSubfileRow* row)
{
    row->m_parent = row->m_firstChild = row->m_previousSibling = row->m_nextSibling = nullptr;
    row->m_groupNumber = 0;
    row->m_level = 0;
    row->m_visible = 1;
}

// Sets one pair of links only: the next link of `row` stays as it was. Putting a row between two
// others therefore takes a second call or an explicit assignment. With a null `previous` the row
// becomes the head of a chain.
void chainAfter(xfSubfileRow* previous, xfSubfileRow* row)
{
    row->m_previousSibling = previous;
    if (previous)
        previous->m_nextSibling = row;
}

// The quicksort of the rows (middle pivot, both ends walking in): every way
// of sorting takes it, so that rows of equal keys end in the same order
// whichever way sorted them. `compare` answers below, equal or above zero.
template <typename T, typename Compare>
void hoareSort(T* items, long first, long last, const Compare& compare)
{
    // The left part is sorted by recursion and the right part by the next pass of this loop. Both
    // bounds are inclusive, so an empty list (last = -1) or a single item ends at once.
    while (first < last) {
        // The pivot is a copy, since the swaps below may move the item it came from. For first 0
        // and last 5 it is item 2.
        const T pivot = items[first + (last - first) / 2];
        long i = first;
        long j = last;
        while (i <= j) {
            // Both scans stop on items equal to the pivot, which keeps them inside the range
            // without a bounds test. This relies on `compare` being consistent; equal items are
            // swapped too.
            while (compare(items[i], pivot) < 0)
                ++i;
            while (compare(items[j], pivot) > 0)
                --j;
            // Stepping both ends after a swap, even when i equals j, guarantees that the parts
            // left over are smaller than the range.
            if (i <= j) {
                std::swap(items[i], items[j]);
                ++i;
                --j;
            }
        }
        if (first < j)
            hoareSort(items, first, j, compare);
        first = i;
    }
}

} // namespace

xfSubfileRows::xfSubfileRows()
{
    // -1 stands for "no cell" in both tables; 0 would name the first cell.
    m_sortIndexes.fill(-1);
    m_groupColumns.fill(-1);
}

xfSubfileRows::~xfSubfileRows() = default;

void xfSubfileRows::AddRow(xfSubfileRow* row)
{
    if (!row)
        return;
    // Once set, the flag stays until RemoveSummaryRows clears it, so that method can skip its scan
    // while no summary row has come in.
    m_summaryRowsIn = m_summaryRowsIn || row->m_summary != 0;
    m_rows.push_back(row);
}

void xfSubfileRows::InsertRow(int index, xfSubfileRow* row)
{
    if (!row)
        return;
    m_summaryRowsIn = m_summaryRowsIn || row->m_summary != 0;
    // An index outside the list appends instead of failing; an index equal to the size inserts at
    // the end.
    if (index < 0 || index > GetSize())
        m_rows.push_back(row);
    else
        m_rows.insert(m_rows.begin() + index, row);
}

void xfSubfileRows::RemoveAt(int index)
{
    // Only the pointer leaves the list; the row itself is not deleted here.
    if (index >= 0 && index < GetSize())
        m_rows.erase(m_rows.begin() + index);
}

void xfSubfileRows::Reset()
{
    // Puts sorting, levels and folder mode back to their starting values but leaves the rows, the
    // group fields and the field names in place. With folder mode -1 InsertFolders does nothing
    // until a mode is set.
    m_sortFieldCount = 0;
    m_groupLevelCount = 0;
    m_sortIndexes.fill(-1);
    m_groupColumns.fill(-1);
    m_lowestLevel = m_highestLevel = 0;
    m_ascending = 1;
    m_folderMode = -1;
    m_spare = 0;
}

int xfSubfileRows::SetLevelField(const QString& name)
{
    // Semicolons are stripped so that the name can be compared with field names. The group columns
    // are cleared along with it, and the result is the number of rows, not a status.
    m_levelField = name;
    m_levelField.remove(QLatin1Char(';'));
    m_groupColumns.fill(-1);
    return GetSize();
}

void xfSubfileRows::SetStateField(const QString& name)
{
    m_stateField = name;
    m_stateField.remove(QLatin1Char(';'));
}

// --- sorting ---------------------------------------------------------------

void xfSubfileRows::SetSortFields(const QStringList& names)
{
    // Keys of an earlier sort are laid out by its columns, so they are dropped before the columns
    // change.
    m_sortedKeys = {};
    m_orderFieldNames.clear();
    xfTrace(QStringLiteral("m_orderFieldNames.RemoveAll();"));
    m_sortIndexes.fill(-1);
    m_sortFieldCount = 0;
    // Names can be tied to cells only through a row, so an empty list ends with no sort fields at
    // all.
    if (m_rows.empty())
        return;
    // The index table has a slot per name; names beyond it are not used.
    m_sortFieldCount = int(qMin<qsizetype>(names.size(), kMaxIndexes));
    xfSubfileRow* first = m_rows.front();
    for (int i = 0; i < m_sortFieldCount; ++i) {
        const QString& name = names.at(i);
        if (!name.isEmpty()) {
            // An empty name is left out of this list but keeps its slot in m_sortNames, so that
            // entry i there still belongs to m_sortIndexes[i].
            m_orderFieldNames << name;
            xfTrace(QStringLiteral("xfSubfileRows m_orderFieldNames.Add"));
            xfTrace(name);
        }
        // The first cell that accepts the name wins. A name no cell accepts keeps -1, and the
        // comparison then looks for the field by name in each row.
        for (int c = 0; c < first->GetCellCount(); ++c)
            if (first->GetCell(c)->IsName(name)) {
                m_sortIndexes[size_t(i)] = c;
                break;
            }
    }
    m_sortNames = names.mid(0, m_sortFieldCount);
}

// The general comparison, used when sortByKeys declines. The first sort field that differs
// decides; a result of 0 means that no difference was found.
int xfSubfileRows::CompareRows(xfSubfileRow* a, xfSubfileRow* b) const
{
    for (int i = 0; i < m_sortFieldCount; ++i) {
        xfFieldModel* fa = nullptr;
        xfFieldModel* fb = nullptr;
        const int c = m_sortIndexes[size_t(i)];
        if (c >= 0) {
            xfSubfileCell* ca = a->GetCell(c);
            xfSubfileCell* cb = b->GetCell(c);
            fa = ca ? ca->GetActiveField() : nullptr;
            fb = cb ? cb->GetActiveField() : nullptr;
        } else {
            const QString& name = m_sortNames.at(i);
            for (xfFieldModel* f : a->Fields())
                if (f->IsName(name)) {
                    fa = f;
                    break;
                }
            for (xfFieldModel* f : b->Fields())
                if (f->IsName(name)) {
                    fb = f;
                    break;
                }
        }
        // A field missing in either row ends the comparison as equal, even if later sort fields
        // differ. sortByKeys treats keys without a type the same way.
        if (!fa || !fb)
            return 0;
        const int r = xfFieldModel::CompareFieldValues(fa, fb);
        if (r)
            return r;
    }
    return 0;
}

void xfSubfileRows::quickSort(int first, int last)
{
    // `last` is the index of the last row, not one past it.
    hoareSort(m_rows.data(), first, last, [this](xfSubfileRow* a, xfSubfileRow* b) { return CompareRows(a, b); });
}

// Finds the field CompareRows would use for sort field `i`, or null. `merged` is written only when
// a separate cell is found, so the caller must set it to false beforehand.
xfFieldModel* xfSubfileRows::sortField(xfSubfileRow* row, int i, bool* merged) const
{
    const int c = m_sortIndexes[size_t(i)];
    if (c >= 0) {
        xfSubfileCell* cell = row->GetCell(c);
        if (!cell)
            return nullptr;
        // A record's field that is its own cell is its active field and has
        // no merged field.
        if (cell->IsOwnField())
            return cell;
        if (merged)
            *merged = !cell->MergedFields().empty();
        return cell->GetActiveField();
    }
    const QString& name = m_sortNames.at(i);
    for (xfFieldModel* f : row->Fields())
        if (f->IsName(name))
            return f;
    return nullptr;
}

// Replaces the texts of one sort column by numbers that order in the same way. On entry b.texts[r]
// must hold the text of each row whose key is textual. The texts B, A, B get the numbers 0, 1, 0
// in order of appearance, then the ranks 1, 0, 1, which are left in the keys.
void xfSubfileRows::rankTexts(SortBuffers& b, size_t n, size_t column, size_t count)
{
    // Each distinct text is found through a hash table (open addressing) and
    // sorted once; the rows take its rank. While the table fills, a row's key
    // holds the number of its distinct text.
    const auto isText = [](const SortKey& k) { return k.type && k.type != u'N'; };
    b.distinct.clear();
    b.table.assign(1024, 0); // a power of two, at least twice the distinct texts
    // Used only to refill a freshly cleared table with texts known to differ, so it looks for a
    // free slot without comparing texts.
    const auto place = [&b](size_t hash, quint32 slot) {
        // The table size is a power of two, so masking gives the remainder, and a search wraps
        // from the last slot to the first.
        const size_t mask = b.table.size() - 1;
        size_t i = hash & mask;
        while (b.table[i])
            i = (i + 1) & mask;
        b.table[i] = slot;
    };
    for (size_t r = 0; r < n; ++r) {
        SortKey& k = b.keys[r * count + column];
        if (!isText(k))
            continue;
        const QStringView text = b.texts[r];
        const size_t hash = qHash(text, 0);
        const size_t mask = b.table.size() - 1;
        size_t i = hash & mask;
        quint32 id = 0;
        for (;; i = (i + 1) & mask) {
            const quint32 slot = b.table[i];
            // Slots hold the text's number plus one, which leaves 0 to mean free.
            if (!slot) {
                id = quint32(b.distinct.size());
                b.distinct.push_back(text);
                b.table[i] = id + 1;
                // Keeping at least half of the slots free bounds the searches and makes sure they
                // end. The 513th distinct text doubles the table from 1024 to 2048 slots.
                if (2 * b.distinct.size() > b.table.size()) {
                    b.table.assign(2 * b.table.size(), 0);
                    // Positions depend on the table size, so all texts found so far are placed
                    // again, the new one included. The search position of this row is stale
                    // afterwards, but the loop is left right away.
                    for (quint32 d = 0; d < b.distinct.size(); ++d)
                        place(qHash(b.distinct[d], 0), d + 1);
                }
                break;
            }
            // Different texts can land on neighbouring slots or share a hash, so only a full
            // comparison settles that a text is already known.
            if (b.distinct[slot - 1] == text) {
                id = slot - 1;
                break;
            }
        }
        k.number = double(id);
    }
    // The first four units of each text, packed highest first, order two
    // texts as their comparison does whenever they differ there (a shorter
    // text is padded with zero, below every unit but zero itself); only
    // texts alike in those units are compared whole.
    std::vector<std::pair<quint64, quint32>>& byText = b.byText;
    byText.resize(b.distinct.size());
    for (quint32 d = 0; d < b.distinct.size(); ++d) {
        // "AB" packs to 0x0041004200000000 and "B" to 0x0042000000000000, so "AB" sorts first on
        // the numbers alone.
        quint64 packed = 0;
        const QStringView text = b.distinct[d];
        for (qsizetype u = 0; u < 4; ++u)
            packed = (packed << 16) | (u < text.size() ? text[u].unicode() : 0u);
        byText[d] = {packed, d};
    }
    std::sort(byText.begin(), byText.end(), [&b](const auto& x, const auto& y) {
        if (x.first != y.first)
            return x.first < y.first;
        return b.distinct[x.second].compare(b.distinct[y.second], Qt::CaseSensitive) < 0;
    });
    // Inverts the sorted list: byText leads from rank to text number, while the rows need the way
    // from text number to rank.
    b.ranks.resize(byText.size());
    for (quint32 rank = 0; rank < byText.size(); ++rank)
        b.ranks[byText[rank].second] = rank;
    // A second pass is needed because no rank is known until the last distinct text has been seen.
    // Until then k.number is still a text number and serves as the index here.
    for (size_t r = 0; r < n; ++r) {
        SortKey& k = b.keys[r * count + column];
        if (isText(k))
            k.number = double(b.ranks[size_t(k.number)]);
    }
}

// Gives the processor hints about rows ahead of `r`; the sort's result does not depend on it.
// Cells() does make the fields of a row that holds its values only, so such rows ahead get their
// fields here.
void xfSubfileRows::prefetchCells(size_t r, size_t cellIndex) const
{
    // Each stage reads what an earlier stage fetched. At r = 0 it asks for row 24 itself, the cell
    // list of row 16, the cell of row 8 and the value text of row 4, so the distances must keep
    // falling in this order.
    constexpr size_t kRowAhead = 24, kListAhead = 16, kCellAhead = 8, kValueAhead = 4;
    const size_t n = m_rows.size();
    if (r + kRowAhead < n)
        __builtin_prefetch(m_rows[r + kRowAhead]);
    if (r + kListAhead < n)
        __builtin_prefetch(m_rows[r + kListAhead]->Cells().data() + cellIndex);
    if (r + kCellAhead < n) {
        const xfSubfileRowCells& cells = m_rows[r + kCellAhead]->Cells();
        if (cellIndex < cells.size())
            __builtin_prefetch(cells[cellIndex]);
    }
    if (r + kValueAhead < n) {
        const xfSubfileRowCells& cells = m_rows[r + kValueAhead]->Cells();
        if (cellIndex < cells.size())
            __builtin_prefetch(cells[cellIndex]->m_value.constData());
    }
}

// Sorts the rows on numeric keys and keeps the sorted keys for GroupBy. It returns false, with the
// row order untouched, when a field needs the general comparison; Sort then falls back to
// quickSort.
bool xfSubfileRows::sortByKeys()
{
    // The values are read once per row instead of once per comparison. Date
    // fields compare through their date parts; they take the general path.
    // Every key becomes a number: numeric fields their value, text fields
    // the rank of their text among the texts of that sort field.
    using Key = SortKey;
    const size_t count = size_t(m_sortFieldCount);
    const size_t n = m_rows.size();
    SortBuffers b;
    // Keys lie row by row: sort field i of row r is at r * count + i. A key that stays as made
    // here marks a row without that field.
    b.keys.assign(n * count, Key{});
    b.texts.resize(n);
    // Texts read in place are views of the fields' values; the others are
    // held here while their column is ranked.
    std::deque<QString> held;
    // Columns are finished one at a time, because b.texts and `held` have room for one column's
    // texts only.
    for (size_t i = 0; i < count; ++i) {
        bool textual = false;
        // The rows' fields share a few definitions: each is asked once.
        const xfFieldModel* plainDefinition = nullptr;
        const int cellIndex = m_sortIndexes[i];
        for (size_t r = 0; r < n; ++r) {
            // Rows in any order lie anywhere in memory, and each value is
            // reached through its row, the row's cell list and the cell:
            // those of the rows ahead are asked for in stages, so that the
            // memory fetches of many rows overlap instead of following one
            // another.
            if (cellIndex >= 0)
                prefetchCells(r, size_t(cellIndex));
            bool merged = false;
            xfFieldModel* f = sortField(m_rows[r], int(i), &merged);
            if (!f)
                continue;
            Key& k = b.keys[r * count + i];
            k.merged = merged;
            const xfFieldModel* linked = f->GetLinkedField();
            // Remembering only the last definition is enough: when definitions alternate, they are
            // merely checked again.
            if (linked && linked != plainDefinition) {
                // One such field rules out the whole sort, since a single order cannot mix key
                // comparison with CompareFieldValues.
                if (linked->Settings().m_programDateCode > 0 || linked->FindAttribute(2197))
                    return false;
                plainDefinition = linked;
            }
            k.type = f->Def().m_DataType.unicode();
            if (f->Def().m_DataType == QLatin1Char('N')) {
                k.number = f->GetNumber();
            } else {
                QStringView& text = b.texts[r];
                if (!f->ValueInPlace(text)) {
                    // The view taken on the next line must stay valid until rankTexts has run;
                    // adding to a deque does not move the strings already in it.
                    held.push_back(f->GetValue());
                    text = held.back();
                }
                textual = true;
            }
        }
        // A purely numeric column has its final numbers already and needs no ranking.
        if (textual)
            rankTexts(b, n, i, count);
        held.clear();
    }
    const Key* keys = b.keys.data();
    const auto compareNumbers = [](double x, double y) { return x != y ? (x < y ? -1 : 1) : 0; };
    // One key of one type in every row (a sort on one column): the keys are
    // sorted with their row numbers beside them instead of through them.
    bool single = count == 1;
    // A missing field or a second type in the column needs the special rules of the general
    // comparison below, so either one rules out the two shorter ways.
    for (size_t r = 0; single && r < n; ++r)
        single = keys[r].type && keys[r].type == keys[0].type;
    b.order.resize(n);
    // Ranked texts are small whole numbers: the rows are counted into one
    // run per text, in one pass and in their order.
    const bool ranked = single && n > 0 && keys[0].type != u'N';
    if (ranked) {
        std::vector<size_t>& starts = b.starts;
        // The count of rank d is gathered in slot d + 1, so that the running sums turn slot d into
        // the first position of that rank. Ranks are below n, so n + 1 slots are enough.
        starts.assign(n + 1, 0);
        for (size_t r = 0; r < n; ++r)
            ++starts[size_t(keys[r].number) + 1];
        for (size_t d = 1; d <= n; ++d)
            starts[d] += starts[d - 1];
        // Ranks 1, 0, 1 give starts of 0, 1, 3, 3. Row 0 goes to position 1, row 1 to position 0
        // and row 2 to position 2, so rows of equal text keep their order.
        for (size_t r = 0; r < n; ++r)
            b.order[starts[size_t(keys[r].number)]++] = r;
    } else if (single) {
        b.single.resize(n);
        for (size_t r = 0; r < n; ++r)
            b.single[r] = {keys[r].number, r};
        // Equal keys keep the rows' order.
        hoareSort(b.single.data(), 0, long(n) - 1, [&compareNumbers](const auto& x, const auto& y) {
            const int c = compareNumbers(x.first, y.first);
            // The row number breaks ties, since the sort's swaps would otherwise mix rows with
            // equal keys.
            return c ? c : x.second < y.second ? -1 : x.second > y.second ? 1 : 0;
        });
        for (size_t r = 0; r < n; ++r)
            b.order[r] = b.single[r].second;
    } else {
        for (size_t r = 0; r < n; ++r)
            b.order[r] = r;
        // Row numbers are sorted here, not rows: the keys stay where they are and are reached
        // through x * count and y * count.
        hoareSort(b.order.data(), 0, long(n) - 1, [keys, count, &compareNumbers](size_t x, size_t y) {
            const Key* kx = keys + x * count;
            const Key* ky = keys + y * count;
            for (size_t i = 0; i < count; ++i, ++kx, ++ky) {
                // As in CompareRows, a missing field makes the two rows equal and hides the fields
                // after it.
                if (!kx->type || !ky->type)
                    return 0;
                // Numbers of different types have no common scale (a value against a rank), so the
                // next sort field decides.
                if (kx->type != ky->type)
                    continue;
                if (const int c = compareNumbers(kx->number, ky->number))
                    return c;
            }
            return x < y ? -1 : x > y ? 1 : 0;
        });
    }
    b.rows.resize(n);
    std::vector<Key>& sortedKeys = m_sortedKeys.keys;
    sortedKeys.resize(n * count);
    for (size_t i = 0; i < n; ++i) {
        b.rows[i] = m_rows[b.order[i]];
        // The keys are copied in the new order, so that row i of the sorted list finds its own at
        // i * count.
        std::copy_n(keys + b.order[i] * count, count, sortedKeys.begin() + std::ptrdiff_t(i * count));
    }
    m_rows.swap(b.rows);
    // Grouping follows the sort on the same fields: it compares these keys
    // instead of the values while the rows stay in this order.
    m_sortedKeys.rows = m_rows;
    m_sortedKeys.count = count;
    // Notes which cell each key came from, so that a group level can find its key by column; -1
    // stands for a sort field found by name.
    m_sortedKeys.cells.assign(m_sortIndexes.begin(), m_sortIndexes.begin() + std::ptrdiff_t(count));
    return true;
}

// Sorts upwards first and turns the whole list round for descending order, which also reverses
// rows with equal keys. The turn happens even when there are no sort fields.
void xfSubfileRows::Sort(const QStringList& names)
{
    if (m_rows.empty())
        return;
    SetSortFields(names);
    if (m_sortFieldCount > 0 && m_rows.size() >= 2 && !sortByKeys())
        quickSort(0, GetSize() - 1);
    if (!m_ascending && m_rows.size() >= 2) {
        std::reverse(m_rows.begin(), m_rows.end());
        // The list is empty when the general path sorted the rows, because SetSortFields had
        // cleared it. Otherwise it must be turned together with m_rows, or GroupBy would find the
        // two lists different.
        if (!m_sortedKeys.rows.empty()) {
            std::reverse(m_sortedKeys.rows.begin(), m_sortedKeys.rows.end());
            const size_t count = m_sortedKeys.count;
            // Swaps whole blocks of `count` keys from both ends towards the middle; within a block
            // the order of the sort fields stays.
            for (size_t a = 0, b = m_sortedKeys.rows.size() - 1; a < b; ++a, --b)
                std::swap_ranges(m_sortedKeys.keys.begin() + std::ptrdiff_t(a * count),
                                 m_sortedKeys.keys.begin() + std::ptrdiff_t((a + 1) * count),
                                 m_sortedKeys.keys.begin() + std::ptrdiff_t(b * count));
        }
    }
}

// --- grouping --------------------------------------------------------------

void xfSubfileRows::SetGroupFields(const QStringList& names)
{
    // Everything is cleared before the test for rows, so an empty list ends without group levels.
    m_groupFields.clear();
    m_groupLevelCount = 0;
    m_groupColumns.fill(-1);
    if (m_rows.empty())
        return;
    // One grouping level per name, bounded by the level table.
    const QStringList used = names.mid(0, kMaxIndexes);
    m_groupLevelCount = int(used.size());
    xfBuildGroupFields(used, m_rows.front(), m_groupFields);
    int level = 0;
    // Only fields with a cell of their own take a column. If the list holds A, a merged B and C,
    // then A and C take slots 0 and 1, and slot 2 keeps -1.
    for (const auto& g : m_groupFields)
        if (!g->m_merged && level < kMaxIndexes)
            m_groupColumns[size_t(level++)] = g->m_cellIndex;
}

// Returns 1 when both rows belong to the same group and 0 when they don't; `level` tells where
// they part. For two levels, rows (X, 1) and (X, 2) give 0 with level 1, and equal rows give 1
// with level 2, the number of levels.
int xfSubfileRows::CompareGroups(xfSubfileRow* a, xfSubfileRow* b, int& level) const
{
    level = 0;
    if (m_groupLevelCount == 0)
        return 1;
    int same = 1;
    int differsAt = -1;
    for (int l = 0; l < m_groupLevelCount; ++l) {
        const int column = m_groupColumns[size_t(l)];
        xfSubfileCell* ca = a->GetCell(column);
        xfSubfileCell* cb = b->GetCell(column);
        // Without a cell in both rows nothing deeper can be compared, so the answer is what the
        // levels before this one showed.
        if (!ca || !cb) {
            level = differsAt >= 0 ? differsAt : l;
            return same;
        }
        if (xfSubfileCell::Compare(ca, cb) != 0) {
            level = l;
            return 0;
        }
        // Fields shown inside this level's cell are compared by name.
        for (const auto& g : m_groupFields) {
            if (!g->m_merged || g->m_cellIndex != column)
                continue;
            // A difference in a merged field does not end the comparison at once; the first level
            // that shows one is remembered for the result.
            if (xfFieldModel::CompareFieldValues(a->FindField(g->m_name), b->FindField(g->m_name)) != 0) {
                same = 0;
                if (differsAt < 0)
                    differsAt = l;
            }
        }
    }
    level = differsAt >= 0 ? differsAt : m_groupLevelCount;
    return same;
}

// Tells for each group level which sort key holds its values, -1 where none does. Keys from cells
// 3 and 5 with group columns 5 and 3 give 1 and 0.
std::vector<int> xfSubfileRows::groupKeysFromSort() const
{
    std::vector<int> levels(size_t(m_groupLevelCount), -1);
    // The lists must hold the same rows in the same order, since keys are found by position. If
    // RemoveFolders took rows out after the sort, GroupBy compares cells instead.
    if (m_sortedKeys.rows != m_rows)
        return levels;
    for (const auto& g : m_groupFields)
        if (g->m_merged)
            return levels; // fields shown inside a group cell compare by name
    for (size_t l = 0; l < levels.size(); ++l) {
        const int column = m_groupColumns[l];
        for (size_t i = 0; column >= 0 && i < m_sortedKeys.cells.size(); ++i)
            if (m_sortedKeys.cells[i] == column) {
                levels[l] = int(i);
                break;
            }
    }
    return levels;
}

// Compares each row with the one before it only, so equal rows must already stand together. For
// two levels, the rows (X,1), (X,1), (X,2), (Y,2) get groups 0, 0, 1, 2, positions 1, 2, 1, 1 and
// levels 2, 2, 1, 0.
void xfSubfileRows::GroupBy(const QStringList& names)
{
    RemoveFolders(); // takes the summary rows out first

    SetGroupFields(names);
    if (m_groupLevelCount == 0 || m_rows.empty()) {
        m_sortedKeys = {};
        return;
    }
    // Where the rows were just sorted on the group fields, two rows are in
    // the same group when their keys (values and text ranks) are equal.
    const std::vector<int> keyOfLevel = groupKeysFromSort();
    // A single level without a key sends all rows through CompareGroups.
    const bool byKeys = std::find(keyOfLevel.begin(), keyOfLevel.end(), -1) == keyOfLevel.end();
    const size_t count = m_sortedKeys.count;
    // Compares row i with row i - 1, so i must be at least 1; it gives the same kind of result and
    // `level` as CompareGroups.
    const auto compareByKeys = [&](size_t i, int& level) {
        const SortKey* a = m_sortedKeys.keys.data() + i * count;
        const SortKey* b = a - count;
        for (int l = 0; l < m_groupLevelCount; ++l) {
            const SortKey& ka = a[keyOfLevel[size_t(l)]];
            const SortKey& kb = b[keyOfLevel[size_t(l)]];
            // A key stands for the row's cell of that level; a cell that
            // shows merged fields compares them too.
            if (!ka.type || !kb.type || ka.merged || kb.merged)
                return CompareGroups(m_rows[i], m_rows[i - 1], level);
            // Keys of different types are passed over, as in the sort.
            if (ka.type == kb.type && ka.number != kb.number) {
                level = l;
                return 0;
            }
        }
        level = m_groupLevelCount;
        return 1;
    };
    int position = 1;
    int group = 0;
    int level = m_groupLevelCount;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        xfSubfileRow* row = m_rows[i];
        // The comparison also writes `level`, which is stored below; the first row has nothing
        // before it and keeps the full level count.
        if (i > 0 && !(byKeys ? compareByKeys(i, level) : CompareGroups(row, m_rows[i - 1], level))) {
            position = 1;
            ++group;
        }
        row->m_positionInGroup = position;
        row->m_groupNumber = group;
        row->m_level = level;
        ++position;
    }
    // The keys serve this one grouping; dropping them frees their memory and keeps a later call
    // from using them.
    m_sortedKeys = {};
}

// --- folders ---------------------------------------------------------------

bool xfSubfileRows::isGroupingFolder(const xfSubfileRow* row)
{
    // Summary rows carry the folder mark as well, so both flags are needed to tell a group's own
    // folder.
    return row->m_folder && !row->m_summary;
}

// Levels count only the group fields that have their own cell, matching the order in
// m_groupColumns. Returns null for a level past the last of them.
const xfSubfileGroupField* xfSubfileRows::hostGroupField(int level) const
{
    int l = 0;
    for (const auto& g : m_groupFields)
        if (!g->m_merged) {
            if (l == level)
                return g.get();
            ++l;
        }
    return nullptr;
}

// In mode 0 it puts new folder rows above the groups that GroupBy numbered. In mode 1 it adds no
// rows and links the records themselves into a tree by their level field. In other modes the list
// stays as it is.
void xfSubfileRows::InsertFolders()
{
    QElapsedTimer timer;
    timer.start();
    if (m_folderMode == 0 && m_groupLevelCount > 0) {
        m_lowestLevel = m_highestLevel = 0;
        m_cursor = 0;
        // The rows and their folders are laid into a new list in one pass;
        // the cursor keeps counting the rows of the old one.
        std::vector<xfSubfileRow*> built;
        // Room for one folder per eight rows is only a first guess; the list grows when there are
        // more.
        built.reserve(m_rows.size() + m_rows.size() / 8 + 1);
        // While this is set, placeFolder and passRow write to the new list. It points to a local
        // variable, so it must be null again before the method ends.
        m_built = &built;
        xfSubfileRow* previous = nullptr;
        // Each call uses up one top-level group and moves the cursor past at least one record, so
        // the loop ends. The top folders form one sibling chain.
        while (m_cursor < GetSize()) {
            xfSubfileRow* folder = InsertFolderLevel(nullptr, 0, 0);
            chainAfter(previous, folder);
            previous = folder;
        }
        m_built = nullptr;
        m_rows.swap(built);
        m_cursor = GetSize();
    } else if (m_folderMode == 1 && !m_rows.empty()) {
        m_lowestLevel = 9;
        m_highestLevel = 0;
        xfSubfileRow* first = m_rows.front();
        int levelIndex = -1;
        int stateIndex = -1;
        // Field positions are looked up once on the first row, the first match counting, and used
        // for the other rows.
        for (int i = 0; i < first->GetFieldCount(); ++i) {
            if (levelIndex < 0 && first->GetField(i)->IsName(m_levelField))
                levelIndex = i;
            if (stateIndex < 0 && !m_stateField.isEmpty() && first->GetField(i)->IsName(m_stateField))
                stateIndex = i;
        }
        if (levelIndex >= 0) {
            xfSubfileRow* previous = nullptr;
            xfSubfileRow* parent = nullptr;
            for (xfSubfileRow* row : m_rows) {
                xfFieldModel* lf = row->GetField(levelIndex);
                const int level = lf ? int(xfWideToInt(lf->GetValue())) : 0;
                // A row without the field counts as level 0.
                row->m_level = level;
                m_lowestLevel = qMin(m_lowestLevel, level);
                m_highestLevel = qMax(m_highestLevel, level);
                if (!previous) {
                    row->m_parent = nullptr;
                } else if (level > previous->m_level) {
                    // A deeper row hangs under the row just before it, however many levels it
                    // skips. Levels 1, 2, 2, 3, 1 make rows 0 and 2 folders, with row 1 as first
                    // child of row 0, row 3 as child of row 2, and row 4 as next sibling of row 0.
                    if (!previous->m_firstChild)
                        previous->m_firstChild = row;
                    previous->m_folder = 1;
                    parent = previous;
                    row->m_parent = parent;
                } else if (level == previous->m_level) {
                    chainAfter(previous, row);
                    row->m_parent = parent;
                } else {
                    xfSubfileRow* p = previous;
                    // Climbs from the previous row until an ancestor is no deeper than this row or
                    // has no parent; the row continues the chain there.
                    while (p->m_parent && p->m_level > level)
                        p = p->m_parent;
                    chainAfter(p, row);
                    parent = p->m_parent;
                    row->m_parent = parent;
                    if (parent && !parent->m_firstChild)
                        parent->m_firstChild = row;
                }
                previous = row;
            }
            // A second pass is needed because m_lowestLevel is final only after the last row. Rows
            // on that level get no state field.
            if (stateIndex >= 0)
                for (xfSubfileRow* row : m_rows)
                    if (row->m_level > m_lowestLevel && row->GetField(stateIndex)) {
                        row->m_treeStateFieldIndex = stateIndex;
                        row->SetState(-2, true);
                    }
        }
    }
    xfTraceTime("xfSubfileRows::InsertFolders()(%6.3lf)", double(timer.elapsed()) / 1000.0);
}

// While a new list is being built the cursor stays, because it counts the old rows. When inserting
// in place the cursor must step over the folder, or the folder would be read as the next record.
void xfSubfileRows::placeFolder(xfSubfileRow* folder)
{
    if (m_built) {
        m_built->push_back(folder);
        return;
    }
    InsertRow(m_cursor, folder);
    ++m_cursor;
}

// Takes the record at the cursor over into the new list, if one is being built, and moves on.
void xfSubfileRows::passRow()
{
    if (m_built)
        m_built->push_back(m_rows[size_t(m_cursor)]);
    ++m_cursor;
}

// Makes one folder with everything below it and returns it. The cursor must stand on the first
// record of the group and ends on the first row after it. A folder starts as a copy of that
// record, so it can be compared with later rows like a record.
xfSubfileRow* xfSubfileRows::InsertFolderLevel(xfSubfileRow* parent, int groupNumber, int level)
{
    Q_UNUSED(groupNumber);
    if (level > m_highestLevel)
        m_highestLevel = level;
    xfSubfileRow* first = m_rows[size_t(m_cursor)];
    const int group = first->m_groupNumber;
    auto made = std::make_unique<xfSubfileRow>();
    xfSubfileRow* folder = made.get();
    m_ownedFolders.push_back(std::move(made));
    folder->CopyFrom(*first);
    // These values are set after CopyFrom, so that nothing of the record's own numbering or flags
    // remains in the folder.
    folder->m_groupNumber = group;
    folder->m_recordNumber = 0;
    folder->m_folder = 1;
    folder->m_summary = 0;
    folder->m_level = level;
    folder->AddGroupFieldsToCells(m_groupFields);
    if (const xfSubfileGroupField* g = hostGroupField(level)) {
        folder->m_optionT = g->m_optionT;
        folder->m_optionD = g->m_optionD;
    }
    if (level < kMaxIndexes && m_groupColumns[size_t(level)] >= 0)
        if (xfSubfileCell* cell = folder->GetCell(m_groupColumns[size_t(level)])) {
            folder->m_captionField = cell->GetActiveField();
            folder->m_captionCell = cell;
        }
    folder->m_parent = parent;
    // The folder goes into the list before its contents, which puts it above them.
    placeFolder(folder);
    if (level < m_groupLevelCount - 1) {
        xfSubfileRow* last = InsertFolderLevel(folder, group, level + 1);
        folder->m_firstChild = last;
        while (m_cursor < GetSize()) {
            xfSubfileRow* row = m_rows[size_t(m_cursor)];
            int differs = 0;
            CompareGroups(row, last, differs);
            // Only `differs` matters here. With two levels, a row that parts from the last
            // subfolder at level 1 opens another subfolder in this folder, while one that parts at
            // level 0 ends it.
            if (differs <= level)
                break;
            xfSubfileRow* next = InsertFolderLevel(folder, row->m_groupNumber, level + 1);
            chainAfter(last, next);
            last = next;
        }
    } else {
        // On the deepest level the records themselves become the children, chained in list order,
        // until the group number changes or a folder row comes.
        xfSubfileRow* previous = first;
        first->m_parent = folder;
        folder->m_firstChild = first;
        passRow();
        while (m_cursor < GetSize() && m_rows[size_t(m_cursor)]->m_groupNumber == group
               && !m_rows[size_t(m_cursor)]->m_folder) {
            xfSubfileRow* row = m_rows[size_t(m_cursor)];
            row->m_parent = folder;
            chainAfter(previous, row);
            previous = row;
            passRow();
        }
    }
    return folder;
}

void xfSubfileRows::RemoveSummaryRows()
{
    if (!m_summaryRowsIn)
        return;
    // Only the pointers are taken out; the summary rows stay with their owners.
    m_rows.erase(std::remove_if(m_rows.begin(), m_rows.end(), [](xfSubfileRow* r) { return r->m_summary != 0; }),
                 m_rows.end());
    m_summaryRowsIn = false;
}

// Returns the number of rows left in modes 0 and 1; in any other mode it returns the mode minus
// one, so -2 for mode -1.
int xfSubfileRows::RemoveFolders()
{
    // Must come first: group summary rows belong to the folders, so deleting the folders earlier
    // would leave dangling pointers in the list.
    RemoveSummaryRows();
    if (m_folderMode == 0) {
        // A set of addresses makes the test per row cheap when there are many folders. The list is
        // emptied of them before m_ownedFolders deletes them.
        std::unordered_set<const xfSubfileRow*> folders;
        for (const auto& f : m_ownedFolders)
            folders.insert(f.get());
        m_rows.erase(std::remove_if(m_rows.begin(), m_rows.end(),
                                    [&folders](xfSubfileRow* r) { return folders.count(r) != 0; }),
                     m_rows.end());
        m_ownedFolders.clear();
        for (xfSubfileRow* row : m_rows)
            unlink(row);
        return GetSize();
    }
    if (m_folderMode == 1) {
        for (xfSubfileRow* row : m_rows) {
            unlink(row);
            // In this mode the folders are ordinary records, so they lose the mark but stay in the
            // list.
            row->m_folder = 0;
        }
        return GetSize();
    }
    m_ownedFolders.clear();
    return m_folderMode - 1;
}

// --- totals and summaries ----------------------------------------------------

void xfSubfileRows::InsertTotalsRow(xfSubfileSummaryFields& summary)
{
    // Prepares the totals but leaves the list unchanged; InsertSummaries adds the rows. With
    // grouping, it has to run after InsertFolders, when the first row is a top folder.
    if (m_rows.empty())
        return;
    xfSubfileRow* first = m_rows.front();
    summary.ResolveColumns(first);
    // Only the address is kept, so the caller's object must outlive its use through m_summary.
    m_summary = &summary;
    m_totalsRow = std::make_unique<xfSubfileRow>();
    xfSubfileRow* totals = m_totalsRow.get();
    totals->CopyFrom(*first);
    totals->ClearValues();
    totals->m_folder = 1;
    totals->BuildSummarySubRows(summary);
    totals->m_summary = 1;
    if (m_groupFields.empty()) {
        for (xfSubfileRow* row : m_rows)
            totals->AccumulateSummary(row, summary);
    } else {
        // Follows the chain of top folders. Each one is accumulated itself before it is passed on
        // to the totals.
        for (xfSubfileRow* folder = first; folder; folder = folder->m_nextSibling) {
            folder->AccumulateFolder(summary);
            totals->AccumulateSummary(folder, summary);
        }
    }
}

void xfSubfileRows::InsertSummaries()
{
    // Set by hand, because some rows below go straight into m_rows and bypass AddRow and
    // InsertRow.
    m_summaryRowsIn = true;
    m_cursor = 0;
    while (m_cursor < GetSize()) {
        xfSubfileRow* row = m_rows[size_t(m_cursor)];
        // InsertGroupSummary leaves the cursor behind the whole group and its new rows, so they
        // are not visited again.
        if (isGroupingFolder(row))
            InsertGroupSummary(row);
        else
            ++m_cursor;
    }
    xfSubfileRow* totals = m_totalsRow.get();
    if (!totals)
        return;
    // Without groups only the sub-rows are shown; the totals row that owns them stays out of the
    // list.
    if (m_groupFields.empty()) {
        for (const auto& sub : totals->m_summarySubRows)
            m_rows.push_back(sub.get());
        return;
    }
    xfSubfileRow* first = m_rows.front();
    // The row is rebuilt as a copy of the first row, so the numbers, flags and links copied or
    // left over are set anew below.
    totals->DeleteContents();
    totals->CopyFrom(*first);
    totals->m_recordNumber = 0;
    totals->m_folder = 1;
    totals->m_summary = 1;
    totals->m_summaryKind = 0;
    totals->m_parent = totals->m_firstChild = totals->m_previousSibling = totals->m_nextSibling = nullptr;
    totals->AddGroupFieldsToCells(m_groupFields);
    if (const xfSubfileGroupField* g = hostGroupField(0)) {
        totals->m_optionT = g->m_optionT;
        totals->m_optionD = g->m_optionD;
    }
    if (m_groupColumns[0] >= 0)
        if (xfSubfileCell* cell = totals->GetCell(m_groupColumns[0])) {
            totals->m_captionField = cell->GetActiveField();
            if (totals->m_captionField)
                totals->m_captionField->SetValue(xfLoadResourceString(58217, "Riepilogo Generale"), false);
            totals->m_captionCell = cell;
            // The merged fields are removed so that the cell keeps only the field with the label.
            cell->MergedFields().clear();
        }
    if (xfSubfileRow* next = first->m_nextSibling) {
        // Two calls join the totals row to both neighbours in the chain. In the list itself it
        // goes to the end.
        chainAfter(first, totals);
        chainAfter(totals, next);
    }
    m_rows.push_back(totals);
    xfSubfileRow* previous = nullptr;
    for (const auto& sub : totals->m_summarySubRows) {
        xfSubfileRow* s = sub.get();
        s->m_parent = totals;
        // chainAfter leaves the next link alone, so it is cleared here to end the chain at the
        // last sub-row.
        s->m_nextSibling = nullptr;
        if (!previous)
            totals->m_firstChild = s;
        chainAfter(previous, s);
        previous = s;
        m_rows.push_back(s);
    }
}

// The cursor stands on `folder` at entry. Inner folders are handled first, so for a folder A with
// subfolders A1 and A2 the list becomes A, A1, records, summary of A1, A2, records, summary of A2,
// summary of A.
void xfSubfileRows::InsertGroupSummary(xfSubfileRow* folder)
{
    ++m_cursor;
    while (m_cursor < GetSize()) {
        xfSubfileRow* row = m_rows[size_t(m_cursor)];
        if (isGroupingFolder(row)) {
            // A folder on the same or a higher level starts the next group, and the cursor stays
            // on it for the caller.
            if (row->m_level <= folder->m_level)
                break;
            InsertGroupSummary(row);
        } else {
            ++m_cursor;
        }
    }
    // Turns off this folder's own summary only; the inner ones are already in the list.
    if (!folder->m_optionT)
        return;
    auto made = std::make_unique<xfSubfileRow>();
    xfSubfileRow* summary = made.get();
    summary->CopyFrom(*folder);
    summary->m_recordNumber = 0;
    summary->m_folder = 1;
    summary->m_summary = 1;
    summary->m_summaryKind = 0;
    summary->m_level = folder->m_level;
    summary->AddGroupFieldsToCells(m_groupFields);
    if (const xfSubfileGroupField* g = hostGroupField(folder->m_level)) {
        summary->m_optionT = g->m_optionT;
        summary->m_optionD = g->m_optionD;
    }
    const int level = folder->m_level;
    if (level >= 0 && level < kMaxIndexes && m_groupColumns[size_t(level)] >= 0)
        if (xfSubfileCell* cell = summary->GetCell(m_groupColumns[size_t(level)])) {
            summary->m_captionField = cell->GetActiveField();
            QString text;
            // The text comes from the folder's caption, with merged fields when it has some. With
            // the built-in label and a caption X the result is "Sommario - X".
            if (xfSubfileCell* caption = folder->m_captionCell) {
                if (!caption->MergedFields().empty()) {
                    caption->FormatText(text, 0);
                } else if (xfFieldModel* f = caption->GetActiveField()) {
                    f->FormatValue(text, f->GetValue(), 0);
                }
            }
            const QString label = QStringLiteral("%1 - %2").arg(xfLoadResourceString(58216, "Sommario"), text);
            cell->MergedFields().clear();
            if (summary->m_captionField)
                summary->m_captionField->SetValue(label, false);
            summary->m_captionCell = cell;
        }
    summary->m_parent = folder->m_parent;
    // The summary becomes the folder's next sibling, not its child. Its next link must be copied
    // before chainAfter redirects the folder's, or the summary would point to itself.
    summary->m_nextSibling = folder->m_nextSibling;
    if (folder->m_nextSibling)
        folder->m_nextSibling->m_previousSibling = summary;
    chainAfter(folder, summary);
    InsertRow(m_cursor++, summary);
    xfSubfileRow* previous = nullptr;
    for (const auto& sub : folder->m_summarySubRows) {
        xfSubfileRow* s = sub.get();
        s->m_parent = summary;
        s->m_nextSibling = nullptr;
        if (!previous)
            summary->m_firstChild = s;
        chainAfter(previous, s);
        previous = s;
        InsertRow(m_cursor++, s);
    }
    // The folder takes ownership only after the loop: adding the summary earlier would change the
    // list being walked and make the summary its own child.
    folder->m_summarySubRows.push_back(std::move(made));
}

// --- opening and closing -------------------------------------------------------

void xfSubfileRows::CollapseFolder(int index, bool writeState)
{
    // An index from 0 up closes that one row, -1 closes the whole list, and other values do
    // nothing.
    if (index >= 0) {
        if (xfSubfileRow* row = GetAt(index))
            row->CollapseSubtree(false, writeState);
        return;
    }
    if (index != -1)
        return;
    for (xfSubfileRow* row : m_rows) {
        if (!row->m_folder)
            continue;
        // Summary folders below the top level are hidden and closed themselves, while top-level
        // folders close everything under them. A summary on the top level is left as it is.
        if (row->m_summary && row->m_level > m_lowestLevel) {
            row->HideSubtree(false);
            row->CollapseSubtree(false, writeState);
        } else if (row->m_level == m_lowestLevel && !row->m_summary) {
            row->CollapseSubtree(true, writeState);
        }
    }
}

void xfSubfileRows::ExpandFolder(int index, int levelLimit, bool writeState)
{
    if (index >= 0) {
        if (xfSubfileRow* row = GetAt(index))
            row->ExpandSubtree(false, levelLimit, writeState);
        return;
    }
    if (index == -1) {
        // Walks the sibling chain of the first row, not the list; deeper rows are reached through
        // the recursive expansion.
        for (xfSubfileRow* row = m_rows.empty() ? nullptr : m_rows.front(); row; row = row->m_nextSibling)
            if (row->m_folder)
                row->ExpandSubtree(true, levelLimit, writeState);
        return;
    }
    // -2 opens just enough of the tree to show hidden rows whose tree state is 2.
    if (index != -2)
        return;
    for (xfSubfileRow* row : m_rows) {
        if (row->m_treeState != 2 || row->m_visible)
            continue;
        // A folder limits the opening to its own level; for a record 9999 serves as no limit in
        // practice.
        const int limit = row->m_folder ? row->m_level : 9999;
        std::vector<xfSubfileRow*> chain;
        for (xfSubfileRow* p = row->m_parent; p; p = p->m_parent)
            chain.push_back(p);
        // The parents were gathered from the row upwards, so walking them backwards opens the
        // outermost first and each inner one inside an open parent.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            if ((*it)->m_collapsed || !(*it)->m_visible)
                (*it)->ExpandSubtree(false, limit, writeState);
        for (xfSubfileRow* s = row->m_nextSibling; s; s = s->m_nextSibling)
            if (!s->m_visible)
                s->SetVisible(true, false);
    }
}

void xfSubfileRows::ApplyOpenLevel(int level)
{
    // 0 changes nothing and -2 clears the state of each row. The other values touch only rows
    // whose state is still 0, so a state already chosen is kept.
    if (level == 0)
        return;
    for (m_cursor = 0; m_cursor < GetSize(); ++m_cursor) {
        xfSubfileRow* row = m_rows[size_t(m_cursor)];
        if (level == -2) {
            row->ClearState();
        } else if (row->m_treeState == 0) {
            if (level == -1)
                row->SetState(2, true);
            else if (level > 0)
                row->SetState(row->m_level > level ? 1 : 2, true);
        }
    }
}

void xfSubfileRows::ClearGrouping()
{
    // The rows, their folders and the column tables stay. With both counts at 0 the comparisons no
    // longer read those tables.
    m_groupFields.clear();
    m_orderFieldNames.clear();
    m_sortNames.clear();
    m_sortFieldCount = 0;
    m_groupLevelCount = 0;
}

int xfSubfileRows::CountVisibleRows(int index) const
{
    if (index < 0 || index >= GetSize())
        return 0;
    // The row at `index` counts too if it is visible, so the first visible row gets 1.
    int count = 0;
    for (int i = 0; i <= index; ++i)
        if (m_rows[size_t(i)]->m_visible)
            ++count;
    return count;
}

bool xfSubfileRows::IsShadedRow(int index, const xfSubfileModel* model) const
{
    if (model && (model->m_firstBandRows > 0 || model->m_secondBandRows > 0)) {
        // Bands of a rows, then b rows, the row's position counted from 1.
        const int a = qMax(1, model->m_firstBandRows);
        const int h = a + qMax(1, model->m_secondBandRows);
        const int p = index + 1;
        const int m = p > h ? p % h : p;
        return (p > h && m == 0) || (m / a > 0 && m % a != 0);
    }
    // The prepared numbers are used only while their count matches the list. That test does not
    // notice rows being shown or hidden, so NumberShownRows must run again after such a change.
    const int number = m_shownNumbers.size() == m_rows.size() && index >= 0 && index < GetSize()
                           ? int(m_shownNumbers[size_t(index)])
                           : CountVisibleRows(index);
    return number % 2 == 0;
}

// Prepares the counts IsShadedRow needs, so that shading a long list does not count from the top
// for each row. Visible, hidden, visible gives 1, 1, 2.
void xfSubfileRows::NumberShownRows()
{
    m_shownNumbers.resize(m_rows.size());
    quint32 shown = 0;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        shown += m_rows[i]->m_visible ? 1 : 0;
        m_shownNumbers[i] = shown;
    }
}
