// Rows of a subfile held on the client ahead of the page the grid shows.
#include "model/xfSubfileLocalStore.h"

#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfSubfileModelEx.h"
#include "model/xfSubfileRow.h"

#include <QHash>

#include <algorithm>
#include <deque>
#include <memory>

namespace {

// The stores live beside their models, on the user-interface thread that
// owns the models.
QHash<const xfSubfileModel*, std::shared_ptr<xfSubfileLocalStore>>& stores()
{
    static QHash<const xfSubfileModel*, std::shared_ptr<xfSubfileLocalStore>> all;
    return all;
}

// The highest record number among the subfile's data rows (0: none).
int lastRecordNumber(xfSubfileModelEx& subfile)
{
    int last = 0;
    xfSubfileRows& rows = subfile.GetRows();
    for (int i = 0; i < rows.GetSize(); ++i)
        if (const xfSubfileRow* row = rows.GetAt(i); row && !row->m_folder && !row->m_summary)
            last = std::max(last, row->m_recordNumber);
    return last;
}

} // namespace

xfSubfileLocalStore& xfSubfileLocalStore::Of(const xfSubfileModel* subfile)
{
    std::shared_ptr<xfSubfileLocalStore>& store = stores()[subfile];
    // The lookup by index has just put a null pointer in the map for an unknown model, so it is
    // filled before the reference is given out.
    if (!store)
        store = std::make_shared<xfSubfileLocalStore>();
    return *store;
}

xfSubfileLocalStore* xfSubfileLocalStore::Find(const xfSubfileModel* subfile)
{
    auto it = stores().find(subfile);
    return it == stores().end() ? nullptr : it->get();
}

void xfSubfileLocalStore::Forget(const xfSubfileModel* subfile)
{
    if (!stores().isEmpty())
        stores().remove(subfile);
}

int xfSubfileLocalStore::HeldRowCount(const xfSubfileModel* subfile)
{
    const xfSubfileLocalStore* store = Find(subfile);
    return store ? store->GetCount() : 0;
}

int xfSubfileLocalStore::Hold(xfSubfileModelEx& subfile, int lastShown)
{
    xfSubfileRows& rows = subfile.GetRows();
    std::deque<Row> taken;
    for (int i = 0; i < rows.GetSize(); ++i) {
        const xfSubfileRow* row = rows.GetAt(i);
        if (!row)
            continue;
        // The subfile is still untouched here: rows are only copied in this loop, so a folder met
        // late leaves nothing half moved.
        if (row->m_folder || row->m_summary)
            return 0;
        if (row->m_recordNumber <= lastShown)
            continue;
        // The row object is not kept, only its number, status, indicators and the fields' names
        // and values; Release builds a new row from them.
        Row held;
        held.recordNumber = row->m_recordNumber;
        held.status = row->m_status;
        held.indicators = row->m_indicators;
        for (xfFieldModel* field : row->Fields()) {
            if (!field)
                continue;
            held.names << field->m_Name;
            held.values << field->GetValue();
        }
        taken.push_back(std::move(held));
    }
    if (taken.empty())
        return 0;
    std::stable_sort(taken.begin(), taken.end(),
                     [](const Row& a, const Row& b) { return a.recordNumber < b.recordNumber; });
    // Rows the store held already come after the ones just taken.
    for (Row& row : m_rows)
        if (row.recordNumber > taken.back().recordNumber)
            taken.push_back(std::move(row));
    // Held rows numbered at or below the last one taken are left behind: with 11 to 20 taken and
    // 18 to 25 held, only 21 to 25 are appended, and the fresh 18 to 20 win.
    m_rows = std::move(taken);
    subfile.DeleteRowsAbove(lastShown);
    subfile.SetPagingValue(xfFormatModel::SflLastRecordSent, lastRecordNumber(subfile));
    return int(m_rows.size());
}

int xfSubfileLocalStore::Release(xfSubfileModelEx& subfile, int count)
{
    // With 20 rows received and rows present up to number 18, the next record is 21.
    int next = std::max(subfile.GetPagingValue(xfFormatModel::SflLastRecordSent), lastRecordNumber(subfile)) + 1;
    // Rows the subfile has already are not added twice.
    const auto stale = std::find_if(m_rows.begin(), m_rows.end(), [next](const Row& row) { return row.recordNumber >= next; });
    // When no held row reaches that number, the search answers the end and the whole store is
    // erased.
    m_rows.erase(m_rows.begin(), stale);
    if (m_rows.empty() || m_rows.front().recordNumber != next) {
        m_rows.clear();
        return 0;
    }
    int added = 0;
    // A gap further back ends the loop as well; the rows behind it stay held.
    while (added < count && !m_rows.empty() && m_rows.front().recordNumber == next) {
        const Row& held = m_rows.front();
        if (xfSubfileRow* row = subfile.AddRow(held.recordNumber)) {
            row->m_status = held.status;
            row->m_indicators = held.indicators;
            // Fields are matched by name, so a name the new row does not have is skipped.
            for (qsizetype i = 0; i < held.names.size(); ++i)
                if (xfFieldModel* field = row->FindField(held.names.at(i)))
                    field->SetValue(held.values.at(i), false);
        }
        // The row is removed only after its last use, because `held` refers to the front element
        // itself.
        m_rows.pop_front();
        ++added;
        ++next;
    }
    // `next` already stands one past the last row added, hence the minus one.
    if (added > 0)
        subfile.SetPagingValue(xfFormatModel::SflLastRecordSent, next - 1);
    return added;
}
