/*
 * Keeps a subfile's format fields, its rows and its column order, and reads further rows from the
 * host as the visible range moves. The format fields are the pattern: AddRow copies them into each
 * row, and m_displayColumns maps shown columns to format field indexes. Rows are addressed by
 * their place in the list or, once a range read leaves a gap, by record number; GetRow,
 * GetRowCount and FindRowByRecordNumber hide the difference. A scroll runs from NotifyVisibleRange
 * through rangeToRead and readRange to placeReadRows, which sorts the new rows in and settles the
 * addressing again. DeleteAllRows goes back to plain places.
 */
#include "model/xfSubfileModel.h"
#include "model/xfSubfileModelEx.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfTrace.h"
#include "host/xfQuovane400ResponseEx.h"
#include "host/xfQuovane400Session.h"
#include "model/xfFieldModel.h"
#include "model/xfSubfileCell.h"
#include "model/xfSubfileRow.h"
#include "model/xfSubfileLocalStore.h"
#include "model/xfSubfileServices.h"

#include <QSet>

#include <algorithm>
#include <iterator>


xfSubfileModel::xfSubfileModel()
{
    m_Type = 2;
    // An unused slot is -1, because 0 is the index of the first format field.
    m_displayColumns.fill(-1);
}

xfSubfileModel::~xfSubfileModel()
{
    xfTrace(QStringLiteral("xfSubfileModel::~xfSubfileModel()"));
    // This also drops the local store kept under this object's address; otherwise a later model
    // made at the same address would find the old rows.
    xfSubfileModel::DeleteAllRows();
    xfTrace(QStringLiteral("xfSubfileModel::~xfSubfileModel(End)"));
    // The filter rows are held as plain pointers and owned by this model: each one is deleted as
    // its temporary owner goes out of scope, and the list is emptied afterwards.
    for (int i = 0; i < m_filterRows.GetSize(); ++i)
        std::unique_ptr<xfSubfileRow> owned(m_filterRows.GetAt(i));
    m_filterRows.RemoveAll();
}

int xfSubfileModel::GetFormatFieldCount() const
{
    return int(m_members.GetCount());
}

xfFieldModel* xfSubfileModel::GetFormatField(int index) const
{
    if (index < 0 || index >= GetFormatFieldCount())
        return nullptr;
    // A member that is no field model gives null too, so even an index within the count can answer
    // null.
    return dynamic_cast<xfFieldModel*>(m_members.GetAt(index));
}

int xfSubfileModel::AddField(xfBaseModel* field)
{
    if (!field)
        return 0;
    // A subfile's height is its page's, not its fields'.
    if (field->GetControlType() == 803)
        return AddCommandField(field);
    return AddMember(field);
}

void xfSubfileModel::ClearAllValues()
{
    for (int r = 0; r < GetRows().GetSize(); ++r)
        for (xfFieldModel* f : GetRows().GetAt(r)->Fields())
            f->SetValue(QString(), true);
}

int xfSubfileModel::HasAllFieldValues(const std::vector<xfCommandParameter>& parameters, std::vector<int>& found,
                                      QStringList& values)
{
    xfSubfileRow* row = GetRow(m_currentRow);
    if (GetRows().GetSize() == 0 || !GetJobModelLink() || GetFormatFieldCount() == 0 || !row)
        return 0;
    // Marks already set by the caller stay, and only added entries start at 0, so a parameter
    // found before this call still counts.
    found.resize(parameters.size(), 0);
    for (int i = 0; i < GetFormatFieldCount(); ++i)
        if (xfFieldModel* f = row->GetField(i))
            f->FillCommandParameters(parameters, found, values);
    // The answer is 1 only when each parameter has its mark; two of three found gives 0.
    const auto set = std::count_if(found.begin(), found.end(), [](int v) { return v != 0; });
    return size_t(set) == parameters.size() ? 1 : 0;
}

void xfSubfileModel::SetOwnerModel(xfBaseModel* owner)
{
    xfFormatModel::SetOwnerModel(owner);
    if (const xfFormatModel* format = dynamic_cast<const xfFormatModel*>(owner))
        if (format->m_Type == 6)
            m_value2193 = xfGetSubfileServices().WindowSubfileSetting().startsWith(QLatin1Char('Y')) ? 1 : 0;
}

// --- rows ----------------------------------------------------------------------

int xfSubfileModel::HasCursorRequest(int flag)
{
    for (int r = 0; r < GetRows().GetSize(); ++r) {
        xfSubfileRow* row = GetRows().GetAt(r);
        for (int i = 0; i < GetFormatFieldCount(); ++i) {
            xfFieldModel* format = GetFormatField(i);
            if (!format || format->IsHidden() || format->Def().m_ControlType == 805)
                continue;
            xfFieldModel* copy = row->GetField(i);
            // The row's copy is asked only when it carries attribute text of its own; otherwise
            // the format's field supplies the flags and the condition. Either way the condition is
            // tested against this row's indicators.
            xfFieldModel* used = copy && !copy->GetAttributeText().isEmpty() ? copy : format;
            if (!(used->GetDisplayFlags() & xfBaseModel::DspPC))
                continue;
            const QString& condition = used->GetFlagConditions().value(4);
            if (condition.isEmpty() || row->m_indicators.EvaluateCondition(condition))
                return 1;
        }
    }
    // No field asked for the cursor. A record number field marked CURSOR can still do so, but only
    // for a flag of zero or less.
    if (flag <= 0)
        return ApplySflRcdNbr(0) > 0 ? 1 : 0;
    return 0;
}

void xfSubfileModel::DeleteAllRows()
{
    // Rows held ahead of the shown page belong to the rows that go.
    xfSubfileLocalStore::Forget(this);
    // Left set, this flag would make GetRow search the next load by record number instead of by
    // place.
    m_rowsByRecordNumber = false;
    m_lastRangeFrom = 0;
    // The list holds plain pointers to rows owned by m_ownedRows, so it is emptied before the rows
    // are freed.
    m_rows.RemoveAll();
    m_ownedRows.clear();
}

void xfSubfileModel::DeleteAll()
{
    m_orderFieldNames.clear();
    xfTrace(QStringLiteral("m_orderFieldNames.RemoveAll();"));
    m_groupFieldNames.clear();
    m_summaryFields.DeleteAll();
    DeleteAllRows();
    DeleteAllMembers();
}

xfSubfileRow* xfSubfileModel::AddRow(int recordNumber)
{
    auto row = std::make_unique<xfSubfileRow>();
    row->m_recordNumber = recordNumber;
    for (int i = 0; i < GetFormatFieldCount(); ++i)
        if (xfFieldModel* f = GetFormatField(i))
            row->AddField(xfSubfileRow::MakeRecordField(*f), -1);
    m_rows.AddRow(row.get());
    // Moving the owner does not move the row, so the pointer just put in m_rows stays valid, also
    // when m_ownedRows grows.
    m_ownedRows.push_back(std::move(row));
    return m_ownedRows.back().get();
}

xfSubfileRow* xfSubfileModel::FindRowByRecordNumber(int recordNumber, int* index)
{
    if (IsPlacedByRecordNumber()) {
        // In this mode an index is the record number less one, not the place in the list: with
        // records 1 and 50 read, record 50 has index 49 although it is the second row.
        xfSubfileRow* row = GetRow(recordNumber - 1);
        if (index)
            *index = row ? recordNumber - 1 : -1;
        return row;
    }
    xfSubfileRows& rows = GetRows();
    for (int i = 0; i < rows.GetSize(); ++i)
        if (rows.GetAt(i)->m_recordNumber == recordNumber) {
            if (index)
                *index = i;
            return rows.GetAt(i);
        }
    if (index)
        *index = -1;
    return nullptr;
}

void xfSubfileModel::emptyColumnTable()
{
    m_displayColumns.fill(-1);
    m_displayColumnCount = 0;
}

void xfSubfileModel::BuildColumnTable()
{
    emptyColumnTable();
    // The loop stops one short of the table size, so the last slot stays -1. Hidden fields and
    // control type 805 take no slot: with field 1 of 0 to 2 hidden, the table begins 0, 2.
    for (int i = 0; i < GetFormatFieldCount() && m_displayColumnCount < kColumnTableSize - 1; ++i) {
        xfFieldModel* f = GetFormatField(i);
        if (f && !f->IsHidden() && f->Def().m_ControlType != 805)
            m_displayColumns[size_t(m_displayColumnCount++)] = i;
    }
}

xfSubfileRow* xfSubfileModel::GetRow(int index)
{
    xfSubfileRows& rows = GetRows();
    if (!IsPlacedByRecordNumber())
        return rows.GetAt(index);
    // The rows read are in record order: the one numbered index + 1, if read.
    const int wanted = index + 1;
    // Binary search, which relies on placeReadRows keeping the rows in ascending order. With
    // records 1, 2, 3 and 50 read, index 49 finds the fourth row and index 9 gives null, so
    // callers must expect null below GetRowCount.
    int low = 0;
    int high = rows.GetSize() - 1;
    while (low <= high) {
        const int mid = low + (high - low) / 2;
        xfSubfileRow* row = rows.GetAt(mid);
        if (row->m_recordNumber == wanted)
            return row;
        if (row->m_recordNumber < wanted)
            low = mid + 1;
        else
            high = mid - 1;
    }
    return nullptr;
}

xfFieldModel* xfSubfileModel::FindRowFieldByName(int row, const QString& name)
{
    return FindRowField(row, name);
}

xfFieldModel* xfSubfileModel::GetCellField(int row, int column)
{
    return GetRowField(row, column);
}

xfFieldModel* xfSubfileModel::FindRowField(int row, const QString& name)
{
    xfSubfileRow* r = GetRow(row);
    if (!r)
        return nullptr;
    for (xfFieldModel* f : r->Fields())
        if (f->IsName(name))
            return f;
    return nullptr;
}

xfFieldModel* xfSubfileModel::GetRowField(int row, int index)
{
    xfSubfileRow* r = GetRow(row);
    return r ? r->GetField(index) : nullptr;
}

xfFieldModel* xfSubfileModel::FindColumnCell(const QString& name)
{
    for (int i = 0; i < GetFormatFieldCount(); ++i)
        if (xfFieldModel* f = GetFormatField(i))
            if (f->IsName(name))
                return f;
    return nullptr;
}

xfFieldModel* xfSubfileModel::GetColumnField(int index)
{
    return GetFormatField(index);
}

// The row plays no part: each row of a column shares the format's field as its linked field.
xfFieldModel* xfSubfileModel::GetCellLinkedField(int row, int index)
{
    Q_UNUSED(row);
    return GetColumnField(index);
}

xfFieldModel* xfSubfileModel::GetColumnCellField(int index)
{
    return GetColumnField(index);
}

int xfSubfileModel::GetColumnCount()
{
    return GetFormatFieldCount();
}

int xfSubfileModel::GetRowCount()
{
    xfSubfileRows& rows = GetRows();
    // The count must reach the highest index GetRow can serve: with records 1 to 20 and 81 to 100
    // read it is 100, although only 40 rows are held.
    if (IsPlacedByRecordNumber() && rows.GetSize() > 0)
        return rows.GetAt(rows.GetSize() - 1)->m_recordNumber;
    return rows.GetSize();
}

bool xfSubfileModel::IsPlacedByRecordNumber() const
{
    return m_rowsByRecordNumber;
}

int xfSubfileModel::GetLastRangeFrom() const
{
    return m_lastRangeFrom;
}

// --- paging by the visible range ------------------------------------------------

bool xfSubfileModel::PagesByVisibleRange()
{
    const xf400EnvironmentControl* env = xfGetEnvironment();
    if (!env || !env->IsPivoraMode() || IsComplete() || IsGroupingActive())
        return false;
    // Rows are numbered by their place in the list only while they are the
    // host's records in order: folders and totals break that. Rows a read
    // brought ahead of the page wait in the local store for the page rolls,
    // which give them out first.
    return GetPagingValue(SflLastRecord) > GetLoadedRowCount() && GetTopFormat() && GetParentFormat()
           && xfSubfileLocalStore::HeldRowCount(this) == 0;
}

int xfSubfileModel::GetKnownRecordCount()
{
    // While ranges can be read, the host's record count is reported, so the count includes records
    // that have no row yet.
    const int loaded = GetRowCount();
    return PagesByVisibleRange() ? qMax(loaded, GetPagingValue(SflLastRecord)) : loaded;
}

int xfSubfileModel::NotifyVisibleRange(int record, int value, int visibleCount)
{
    // The range is noted before the early returns, so it is up to date even when nothing is read.
    m_visibleRecord = record;
    m_visibleValue = value;
    m_visibleCount = visibleCount;
    // The flag is set while a read runs, so a call that comes back in during the read does not
    // start a second one.
    if (m_pagingByRange || !PagesByVisibleRange())
        return 0;
    const int held = GetPagingValue(SflLastRecord);
    // PagesByVisibleRange has just shown `held` to be above the loaded row count, so the bounds
    // are in order. With 95 records, value 90 and 20 visible rows, the range is 90 to 95.
    const int first = qBound(1, value, held);
    const int last = qMin(held, first + qMax(1, visibleCount) - 1);
    int from = 0;
    int to = 0;
    if (!rangeToRead(first, last, from, to))
        return 0;
    m_pagingByRange = 1;
    m_lastRangeFrom = from;
    const int added = readRange(from, to);
    m_pagingByRange = 0;
    return added > 0 ? 1 : 0;
}

bool xfSubfileModel::rangeToRead(int first, int last, int& from, int& to)
{
    int missing = first;
    while (missing <= last && holdsRecord(missing))
        ++missing;
    if (missing > last)
        return false;
    // This loop needs no lower bound: it stops at `missing` at the latest, which is known not to
    // be held.
    int lastMissing = last;
    while (holdsRecord(lastMissing))
        --lastMissing;
    // Whole pages: a range scrolled line by line asks once a page.
    const int held = GetPagingValue(SflLastRecord);
    const int page = pageSize();
    if (missing > 1 && holdsRecord(missing - 1)) {
        // Scrolled down past a block read: the page after it.
        from = missing;
        // With 1 to 100 held, a view of 95 to 114 and a page of 100, this asks for 101 to 200.
        to = from + page - 1;
    } else if (lastMissing < held && holdsRecord(lastMissing + 1)) {
        // Scrolled up into the gap above a block: the page before it.
        to = lastMissing;
        // With 201 to 300 held, a view of 190 to 209 and a page of 100, this asks for 101 to 200.
        from = to - page + 1;
    } else {
        // A jump into records never read: the page around the view.
        from = first - (page - (last - first + 1)) / 2;
        // A view of 500 to 519 with a page of 100 has 80 rows to spare, 40 of them above: 460 to
        // 559.
        to = from + page - 1;
    }
    // Past the last record the range is shifted, not cut, to stay a full page: with 530 records,
    // 460 to 559 becomes 431 to 530.
    if (to > held) {
        from -= to - held;
        to = held;
    }
    // The same at the top: -19 to 80 becomes 1 to 100, or ends at the last record if there are
    // fewer.
    if (from < 1) {
        to = qMin(held, to + 1 - from);
        from = 1;
    }
    // Records held at either end are not asked for again. Held records in the middle are, and
    // placeReadRows drops their second copies.
    while (from <= to && holdsRecord(from))
        ++from;
    while (to >= from && holdsRecord(to))
        --to;
    return from <= to;
}

int xfSubfileModel::pageSize()
{
    // Without a page length 100 is used, and the result is never below SflPage: a length of 20
    // with a page of 25 gives 25.
    const int length = GetPagingValue(SflPageLength);
    return qMax(length > 0 ? length : 100, GetPagingValue(SflPage));
}

bool xfSubfileModel::ReadAnswerTopPage(int top)
{
    if (top <= 1 || m_pagingByRange)
        return false;
    // The answer's rows are dropped, so its count of rows sent (an answer
    // that reached the end counts as complete) does not decide the road:
    // what counts as received is what the read brings.
    const int sent = GetPagingValue(SflLastRecordSent);
    SetPagingValue(SflLastRecordSent, 0);
    if (!PagesByVisibleRange()) {
        // The caller keeps the answer's own rows in this case, so their count of rows sent is put
        // back.
        SetPagingValue(SflLastRecordSent, sent);
        return false;
    }
    // The rows held are the screen's before this answer, which replaces
    // them as a read from the first record would.
    DeleteAllRows();
    const int held = GetPagingValue(SflLastRecord);
    // The start is moved up so that the last page is full: with 95 records, top 90 and a page of
    // 20, the read is 76 to 95.
    const int to = qMin(held, top + pageSize() - 1);
    const int from = qMax(1, qMin(top, to - pageSize() + 1));
    m_pagingByRange = 1;
    m_lastRangeFrom = from;
    const int added = readRange(from, to);
    m_pagingByRange = 0;
    // The earlier rows are gone by now whichever answer is given; false means that the read added
    // nothing.
    return added > 0;
}

int xfSubfileModel::readRange(int from, int to)
{
    xfFormatModel* top = GetTopFormat();
    xfFormatModel* parent = GetParentFormat();
    const int before = GetLoadedRowCount();
    if (!top || !parent || !top->RequestSubfileRows(this, from, to, to - from + 1, QString()))
        return 0;
    // The model's own session comes first, the parent format's only when it has none.
    auto* session = dynamic_cast<xfQuovane400Session*>(GetSession() ? GetSession() : parent->GetSession());
    if (!session)
        return 0;
    // The page goes behind the rows held, which the answer must not clear.
    const int mode = m_pageLoadMode;
    m_pageLoadMode = 1;
    xfQuovane400ResponseEx page;
    page.DecodeHostResponseBuffer(session->GetBuffer(), session->GetBodyLength(), parent);
    // The append mode holds for this one answer only; left on, it would also govern the next load.
    m_pageLoadMode = mode;
    top->m_queryText = page.m_query;
    return placeReadRows(before);
}

// Rows from place `firstNew` on are those just read. Sorts them in among the held ones and answers
// how many were kept; if the order cannot be relied on, they all stay at the end and are all
// counted.
int xfSubfileModel::placeReadRows(int firstNew)
{
    auto* extended = dynamic_cast<xfSubfileModelEx*>(this);
    xfSubfileRows& rows = GetRows();
    const int size = rows.GetSize();
    if (firstNew < 0 || firstNew >= size)
        return 0;
    const auto byNumber = [](const xfSubfileRow* a, const xfSubfileRow* b) {
        return a->m_recordNumber < b->m_recordNumber;
    };
    const auto isData = [](const xfSubfileRow* r) { return r && !r->m_folder && !r->m_summary; };
    std::vector<xfSubfileRow*> held;
    held.reserve(size_t(size));
    for (int i = 0; i < firstNew; ++i)
        held.push_back(rows.GetAt(i));
    std::vector<xfSubfileRow*> fresh;
    for (int i = firstNew; i < size; ++i)
        fresh.push_back(rows.GetAt(i));
    // Rows out of record order (folders, totals, another order) stay where
    // they came.
    if (!extended || !std::all_of(held.begin(), held.end(), isData) || !std::all_of(fresh.begin(), fresh.end(), isData)
        || !std::is_sorted(held.begin(), held.end(), byNumber))
        return size - firstNew;
    // The search for doubles below compares a row only with the last one kept, so equal numbers
    // must stand side by side.
    std::stable_sort(fresh.begin(), fresh.end(), byNumber);
    // A record held already keeps its row (it may carry what the user
    // typed); a record sent twice counts once.
    std::vector<xfSubfileRow*> doomed;
    std::vector<xfSubfileRow*> kept;
    for (xfSubfileRow* row : fresh) {
        // With 1 to 20 held and 19, 20, 21, 21, 22 read, 21 and 22 are kept and the other three
        // rows go.
        if (std::binary_search(held.begin(), held.end(), row, byNumber)
            || (!kept.empty() && kept.back()->m_recordNumber == row->m_recordNumber))
            doomed.push_back(row);
        else
            kept.push_back(row);
    }
    // From here on only `kept` may be used for the new rows, as `fresh` still lists the deleted
    // ones.
    for (xfSubfileRow* row : doomed)
        extended->DeleteRow(row);
    // Both lists got the new rows at their ends: each takes them in their
    // places (the all-rows list as it is, when it is in record order).
    const QSet<const xfSubfileRow*> keptSet(kept.begin(), kept.end());
    for (xfSubfileRows* list : {&rows, &extended->GetAllRows()}) {
        std::vector<xfSubfileRow*> before;
        for (int i = 0; i < list->GetSize(); ++i)
            if (xfSubfileRow* row = list->GetAt(i); !keptSet.contains(row))
                before.push_back(row);
        std::vector<xfSubfileRow*> placed;
        placed.reserve(before.size() + kept.size());
        // Merging needs both sides sorted, and `kept` is. A list in another order keeps it and
        // takes the new rows at its end.
        if (std::is_sorted(before.begin(), before.end(), byNumber)) {
            std::merge(before.begin(), before.end(), kept.begin(), kept.end(), std::back_inserter(placed), byNumber);
        } else {
            placed = before;
            placed.insert(placed.end(), kept.begin(), kept.end());
        }
        // Emptying the list must not free the rows, because the same pointers are added again
        // right after.
        list->RemoveAll();
        list->Reserve(int(placed.size()));
        for (xfSubfileRow* row : placed)
            list->AddRow(row);
    }
    // Records 1 to n read without a gap are the rows received; with a gap
    // after them the rows stand at their record numbers.
    int low = 0;
    int high = rows.GetSize();
    while (low < high) {
        const int mid = low + (high - low) / 2;
        // Numbers ascend without doubles, so once a row's number is off its place, all later ones
        // are too, and halving finds the first such place. For 1, 2, 3, 7, 8 it is place 3: three
        // rows count as received and there is a gap.
        if (rows.GetAt(mid)->m_recordNumber == mid + 1)
            low = mid + 1;
        else
            high = mid;
    }
    const bool gaps = low < rows.GetSize();
    // A later read that closes the gap turns this off again, and rows are then found by place.
    m_rowsByRecordNumber = gaps;
    SetPagingValue(SflLastRecordSent, low);
    return int(kept.size());
}

// --- column layout ---------------------------------------------------------------

namespace {

bool byScreenPosition(xfFieldModel* a, xfFieldModel* b)
{
    if (a->GetYPos() != b->GetYPos())
        return a->GetYPos() < b->GetYPos();
    return a->GetXPos() < b->GetXPos();
}

// "PRICE:W12" gives "PRICE"; an entry without a colon is a name as it stands.
QString entryName(const QString& entry)
{
    const qsizetype colon = entry.indexOf(QLatin1Char(':'));
    return colon < 0 ? entry : entry.left(colon);
}

} // namespace

void xfSubfileModel::ApplyColumnLayout()
{
    QString order;
    GetFieldsOrder(order);
    // A saved order without widths is a plain list of names: "A;B;" becomes "A:W5;B:W10;" for
    // fields 5 and 10 wide. Names the format does not have drop out, and the result is saved.
    if (!order.isEmpty() && !order.contains(QLatin1String(":W"))) {
        QString rebuilt;
        for (const QString& name : order.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (xfFieldModel* f = FindColumnCell(name))
                rebuilt += QStringLiteral("%1:W%2;").arg(f->m_Name).arg(f->GetWidth());
        order = rebuilt;
        SaveFieldsOrder(order);
    }
    const bool wasEmpty = order.isEmpty();
    // Unless the flat arrangement has a saved order to follow, the visible fields are appended by
    // screen position, even those the order already names. The repeats do no harm: a field takes
    // its first matching entry, and slots left empty are closed up below.
    if (!(m_flatArrangement && !wasEmpty)) {
        std::vector<xfFieldModel*> fields;
        for (int i = 0; i < GetFormatFieldCount(); ++i) {
            xfFieldModel* f = GetFormatField(i);
            if (f && !f->IsHidden() && f->Def().m_ControlType != 805 && f->Def().m_ControlType != 47)
                fields.push_back(f);
        }
        std::stable_sort(fields.begin(), fields.end(), byScreenPosition);
        const int threshold = xfGetSubfileServices().HeadingWidthThreshold();
        for (xfFieldModel* f : fields) {
            int width = f->GetWidth();
            if (wasEmpty && width < threshold) {
                QString title = f->GetColumnTitle();
                if (!title.isEmpty() && (title.size() > threshold || threshold == 99)) {
                    // The length was tested on the whole title, but only the part after the
                    // slashes sets the width: with a threshold of 10 and a field 5 wide,
                    // "Part//Description" is 17 long and widens the column to the 11 of
                    // "Description".
                    const qsizetype cut = title.indexOf(QLatin1String("//"));
                    if (cut >= 0)
                        title = title.mid(cut + 2);
                    if (width < title.size())
                        width = int(title.size());
                }
            }
            order += QStringLiteral("%1:W%2;").arg(f->m_Name).arg(width);
        }
        // Only a newly made order is saved; fields appended to a saved one are worked out afresh
        // on each call.
        if (wasEmpty)
            SaveFieldsOrder(order);
    }
    m_fieldsOrder = order;
    QStringList entries = order.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    emptyColumnTable();
    int count = int(qMin<qsizetype>(entries.size(), kColumnTableSize - 1));
    for (int i = 0; i < GetFormatFieldCount(); ++i) {
        xfFieldModel* f = GetFormatField(i);
        if (!f || f->IsHidden() || f->Def().m_ControlType == 805)
            continue;
        if (f->FindAttribute(2177) || f->FindAttribute(2183)) {
            BuildOptionLegend(f);
            ApplyOptionList(f);
        }
        int at = -1;
        for (int e = 0; e < count; ++e)
            if (f->IsName(entryName(entries.at(e)))) {
                at = e;
                break;
            }
        if (at >= 0) {
            // When two fields answer to the same entry, the first keeps the slot.
            if (m_displayColumns[size_t(at)] < 0)
                m_displayColumns[size_t(at)] = i;
        } else if (count < kColumnTableSize - 1) {
            m_displayColumns[size_t(count)] = i;
            // The name goes in at the slot's own position, so that entries and table stay in step
            // for the fields that follow.
            entries.insert(count, f->m_Name);
            ++count;
        }
    }
    // Closes up the slots no field took, keeping the order: 2, -1, 0, -1 becomes 2, 0 with a count
    // of 2. This works in place because `used` never runs ahead of `e`.
    int used = 0;
    for (int e = 0; e < count; ++e)
        if (m_displayColumns[size_t(e)] >= 0)
            m_displayColumns[size_t(used++)] = m_displayColumns[size_t(e)];
    for (int e = used; e < kColumnTableSize; ++e)
        m_displayColumns[size_t(e)] = -1;
    m_displayColumnCount = used;
}

void xfSubfileModel::HideColumn(int column)
{
    QString order;
    QString hidden;
    GetFieldsOrder(order);
    GetHiddenFields(hidden);
    xfFieldModel* f = GetColumnCellField(column);
    if (!f)
        return;
    const qsizetype at = order.indexOf(f->m_Name);
    if (at >= 0) {
        const qsizetype end = order.indexOf(QLatin1Char(';'), at);
        order.remove(at, end < 0 ? order.size() - at : end - at + 1);
        SaveFieldsOrder(order);
    }
    // Only the saved lists change here; the field itself is marked hidden when DropHiddenColumns
    // reads them.
    hidden += f->m_Name + QLatin1Char(';');
    SaveHiddenFields(hidden);
}

void xfSubfileModel::DropHiddenColumns()
{
    BuildSettingsPath();
    QString hidden;
    GetHiddenFields(hidden);
    QString kept;
    QStringList names;
    for (const QString& name : hidden.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (FindColumnCell(name)) {
            kept += name + QLatin1Char(';');
            names << name;
        }
    // Names without a field in the format have fallen out by now, and the list is written only if
    // that changed it.
    if (kept != hidden)
        SaveHiddenFields(kept);
    // BuildColumnTable and ApplyColumnLayout leave hidden fields out, so this has to run before
    // them to have an effect on the columns.
    for (const QString& name : names)
        if (xfFieldModel* f = FindColumnCell(name))
            f->DefW().m_Hidden = 1;
}

int xfSubfileModel::GetMinimumColumnWidth(xfFieldModel* field)
{
    return field ? field->GetLongestTitleWord() : 0;
}

// --- other operations ---------------------------------------------------------------

int xfSubfileModel::IsGroupingActive() const
{
    return m_flatHeadings != 0 && m_viewMode >= 1 && m_viewMode <= 3 ? 1 : 0;
}

int xfSubfileModel::IsMultiLineRecord()
{
    int changes = 0;
    int lastLine = -1;
    for (int i = 0; i < GetFormatFieldCount(); ++i) {
        xfFieldModel* f = GetFormatField(i);
        if (!f || f->IsHidden() || f->Def().m_ControlType == 805 || f->GetYPos() == lastLine)
            continue;
        lastLine = f->GetYPos();
        ++changes;
    }
    m_lineChanges = changes;
    return changes > 1 || m_flatHeadings != 0 ? 1 : 0;
}

int xfSubfileModel::IsGroupField(const QString& name) const
{
    for (const QString& g : m_groupFieldNames)
        if (g.compare(name, Qt::CaseInsensitive) == 0)
            return 1;
    return 0;
}

void xfSubfileModel::FormatCellValue(QString& out, const QString& value, int flag, xfFieldModel* field,
                                     xfSubfileCell* cell)
{
    if (!field)
        return;
    if (cell) {
        // The cell formats with its own attributes, but the raw numeric text belongs to the field
        // and must be handed over before FormatValue runs.
        cell->m_rawNumericText = field->m_rawNumericText;
        cell->FormatValue(out, value, flag);
    } else {
        field->FormatValue(out, value, flag);
    }
}

bool xfSubfileModel::HasColourBands() const
{
    return m_firstBandRows > 0 || m_secondBandRows > 0 || m_firstBandColour || m_secondBandColour;
}

quint32 xfSubfileModel::GetBackgroundColor() const
{
    // Zero stands for no colour set, and the style's colour or white is used instead.
    if (m_firstBandColour)
        return m_firstBandColour;
    const xfSubfileServices& services = xfGetSubfileServices();
    if (!services.IsIntegratedLook())
        return 0xFFFFFF;
    const xfFormatModel* root = GetParentFormat();
    return services.StyleBackground(root ? root->GetDisplayFileIdentity().library : QString());
}

quint32 xfSubfileModel::GetGridColor() const
{
    if (m_secondBandColour)
        return m_secondBandColour;
    const xfFormatModel* root = GetParentFormat();
    return xfGetSubfileServices().StyleAlternateRow(root ? root->GetDisplayFileIdentity().library : QString());
}

xfFormatModel* xfSubfileModel::GetReferenceFormat() const
{
    const xfFormatModel* owner = dynamic_cast<const xfFormatModel*>(GetOwnerModel());
    // A model that is its own owner has no separate format to refer to and is treated like one
    // without an owner.
    if (!owner || owner == this)
        return nullptr;
    return owner->FindFormatByRecordName(m_recordName.isEmpty() ? m_Name : m_recordName);
}

int xfSubfileModel::IsRecordNumberPositioningEnabled() const
{
    const xfSubfileServices& services = xfGetSubfileServices();
    if (!services.IsRecordNumberPositioning())
        return 0;
    // The feature is switched on by its setting, but this one server release turns it off again.
    return services.ServerRelease() == QLatin1String("QUOV4R0450") ? 0 : 1;
}

int xfSubfileModel::ApplySflRcdNbr(int mode)
{
    if (!IsRecordNumberPositioningEnabled())
        return 0;
    xfFormatModel* reference = GetReferenceFormat();
    if (!reference)
        return 0;
    for (xfBaseModel* member : reference->GetMembers()) {
        xfFieldModel* f = dynamic_cast<xfFieldModel*>(member);
        const xfAttribute* a = f ? f->FindAttribute(2152) : nullptr;
        if (!a)
            continue;
        const QString v = valueOf(*a);
        // Mode 3 takes the first field that has the attribute, whatever the attribute's text, and
        // a value of zero is returned as it is.
        if (mode == 3)
            return leadingNumber(f->GetValue());
        const bool match = (mode == 0 && v.contains(QLatin1String("CURSOR")))
                           || (mode == 1 && v.contains(QLatin1String("*TOP"))) || (mode == 2 && v.isEmpty());
        // A matching field that holds exactly "0" does not end the search; a later member may
        // still give a number.
        if (match && f->GetValue() != QLatin1String("0"))
            return leadingNumber(f->GetValue());
    }
    return 0;
}

void xfSubfileModel::PropagateOptionToDescendants(xfSubfileRow* row, xfFieldModel* field, int start)
{
    if (!row || !field)
        return;
    xfFieldModel* levelField = row->FindField(m_treeLevelField);
    if (!levelField)
        return;
    const QString reference = levelField->GetValue();
    xfSubfileRows& rows = GetRows();
    // `start` is the row's place in the list, not a GetRow index, because the rows are walked with
    // GetAt.
    for (int i = start + 1; i < rows.GetSize(); ++i) {
        xfSubfileRow* r = rows.GetAt(i);
        xfFieldModel* lf = r->FindField(m_treeLevelField);
        // A row without the level field is passed over and does not end the branch.
        if (!lf)
            continue;
        // Descendants follow their parent directly, so the first row that is not deeper ends the
        // branch: for levels 1, 2, 3, 2, 1 and start 0, the rows at 1 to 3 take the option and the
        // row at 4 stops the walk.
        if (lf->GetValue() <= reference)
            break;
        for (xfFieldModel* f : r->Fields())
            if (f->IsName(m_optionFieldName))
                r->SetFieldValue(f, field->GetValue(), true);
    }
}
