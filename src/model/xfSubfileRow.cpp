/*
 * Implements a subfile row: the fields it holds, the cells that show them, and its place in a tree
 * of groups. A row read from an answer can start as one block of plain values tied to a shared
 * shape, and turns into real fields and cells when a method needs them. Folder rows gather their
 * children's numbers into one summary sub-row per kind, working from the innermost folder
 * outwards. Showing, hiding and editing write into fields and set the row status to C, while
 * filters only read the fields.
 */
#include "model/xfSubfileRow.h"

#include "foundation/xfResourceStrings.h"
#include "platform/Seams.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>
#include <new>
#include <utility>

// Answers a null text for a kind that is not exactly one of the five, such as 0 or a combination
// of bits. The built-in word is used when the resource has no text.
QString xfSummaryKindLabel(quint16 kind)
{
    int id = 0;
    const char* fallback = "";
    switch (kind) {
    case xfSummarySum: id = 7422; fallback = "Totale"; break;
    case xfSummaryAvg: id = 7419; fallback = "Media"; break;
    case xfSummaryMin: id = 7421; fallback = "Minimo"; break;
    case xfSummaryMax: id = 7420; fallback = "Massimo"; break;
    case xfSummaryCount: id = 7418; fallback = "Conteggio"; break;
    default: return {};
    }
    const QString text = xfLoadResourceString(id);
    return text.isEmpty() ? QString::fromUtf8(fallback) : text;
}

xfSubfileSubRows::~xfSubfileSubRows() = default;

const xfSubfileSubRows::List& xfSubfileSubRows::list() const
{
    // Rows without sub-rows share this one empty list, so a list is allocated only at the first
    // push_back.
    static const List none;
    return m_list ? *m_list : none;
}

void xfSubfileSubRows::push_back(std::unique_ptr<xfSubfileRow> row)
{
    if (!m_list)
        m_list = std::make_unique<List>();
    m_list->push_back(std::move(row));
}

void xfSubfileSubRows::clear()
{
    m_list.reset();
}

xfSubfileRow::xfSubfileRow() = default;

xfSubfileRow::~xfSubfileRow()
{
    m_summarySubRows.clear();
    DeleteContents();
}

void xfSubfileRow::DeleteContents()
{
    // Frees held values directly; making the fields just to delete them would be wasted work.
    dropValues();
    // A cell that is the row's own field goes with the fields when the row
    // owns them, else with the cells.
    if (m_ownsFields)
        for (xfSubfileCell*& c : m_cellList)
            if (c->IsOwnField())
                c = nullptr;
    // The own-field cells were set to null above, because asking IsOwnField after this loop would
    // read deleted objects. Deleting the null entries below does nothing.
    if (m_ownsFields)
        for (xfFieldModel* f : m_fieldList)
            std::unique_ptr<xfFieldModel> owned(f);
    m_fieldList.clear();
    for (xfSubfileCell* c : m_cellList)
        std::unique_ptr<xfSubfileCell> owned(c);
    m_cellList.clear();
    m_captionCell = nullptr;
    m_captionField = nullptr;
}

// Answers a new object the caller owns. For a field that will be shown it is a cell in the role of
// a field, so AddField can use one object as both the field and its cell.
xfFieldModel* xfSubfileRow::MakeRecordField(const xfFieldModel& definition)
{
    // Only a field that gets a cell of its own pays for the cell's lists.
    if (definition.IsHidden() || definition.Def().m_ControlType == 805)
        return new xfFieldModel(definition);
    return new xfSubfileCell(definition, xfSubfileCell::AsField);
}

// --- rows that hold their values only ----------------------------------------

// The values of a row that holds its values only, in one block of the row
// memory: this head, an end per value (in characters, the highest bit set
// for a value not given), then the characters of every value one after the
// other, one byte each when all of them are Latin-1, else two.
struct xfRowValues
{
    xfSubfileRowShape* shape;
    // Kept in the block because xfRowMemory::Release needs the size again.
    quint32 bytes; // of the whole block
    quint16 count;
    bool latin1;

    // The mark takes the top bit of an end, which leaves 31 bits for the character position;
    // HoldValues refuses longer texts.
    static constexpr quint32 kNotGiven = 0x80000000u;
    quint32* ends() { return reinterpret_cast<quint32*>(this + 1); }
    // The ends take four bytes each, so two-byte characters behind them are still aligned.
    char* characters() { return reinterpret_cast<char*>(ends() + count); }
    // A value runs from the end before it to its own end, both without the mark. For "AB", null
    // and "C" the ends are 2, 2 with the mark, and 3, so value(2) takes the one character from 2
    // to 3.
    QString value(int index)
    {
        const quint32 end = ends()[index] & ~kNotGiven;
        const quint32 start = index > 0 ? ends()[index - 1] & ~kNotGiven : 0;
        // An empty value given is empty, not null, as the text it came as.
        if (end == start)
            return QString(QLatin1String(""));
        if (latin1)
            return QString::fromLatin1(characters() + start, qsizetype(end - start));
        return QString(reinterpret_cast<const QChar*>(characters()) + start, qsizetype(end - start));
    }
    bool given(int index) { return !(ends()[index] & kNotGiven); }
};

// Builds a sample row with a copy of each column field, from which the rows of this shape later
// take their fields and cells. Clearing m_holdsValues says that rows of these fields cannot wait
// with their values.
xfSubfileRowShape::xfSubfileRowShape(const xfFieldsList& columns)
{
    for (xfFieldModel* f : columns) {
        xfFieldModel* field = xfSubfileRow::MakeRecordField(*f);
        m_row.AddField(field, -1);
        // A value given to such a field tells its format at once.
        if (field->FindAttribute(601))
            m_holdsValues = false;
    }
    // The number of fields is stored in 16 bits in xfRowValues.
    if (m_row.GetFieldCount() > 0xFFFF)
        m_holdsValues = false;
}

// A reordered shape points to the original base, never to another reordered shape, so chains do
// not grow. The two orders are combined instead: with [2,0,1] in from and [1,0,2] as the new
// order, the result is [0,2,1].
xfSubfileRowShape::xfSubfileRowShape(xfSubfileRowShape& from, const std::vector<int>& order)
    : m_base(from.m_base ? from.m_base : &from)
    , m_holdsValues(from.m_holdsValues)
{
    // Keeps the base alive as long as this shape; the destructor gives the hold back.
    m_base->Hold();
    m_cellOrder.reserve(order.size());
    for (int index : order)
        m_cellOrder.push_back(from.m_cellOrder.empty() ? index : from.m_cellOrder[size_t(index)]);
}

xfSubfileRowShape::~xfSubfileRowShape()
{
    Drop(m_base);
}

void xfSubfileRowShape::Drop(xfSubfileRowShape* shape)
{
    // fetch_sub answers the count before the decrease, so 1 means this was the last holder. A null
    // shape is accepted, as a shape without a base drops a null one.
    if (shape && shape->m_holders.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete shape;
}

// Gives the same reordered shape for the same shape and order, so many rows share one. The cache
// owns the result; a caller that keeps it beyond Clear takes its own hold, as PermuteCells does.
xfSubfileRowShape* xfReorderedShapes::Of(xfSubfileRowShape& shape, const std::vector<int>& order)
{
    for (const Entry& e : m_entries)
        if (e.from == &shape && e.order == order)
            return e.to;
    auto* made = new xfSubfileRowShape(shape, order);
    made->Hold();
    // Holding the source too keeps its address from being reused by a new shape, which would then
    // match this entry wrongly.
    shape.Hold();
    m_entries.push_back({&shape, order, made});
    return made;
}

void xfReorderedShapes::Clear()
{
    // The entries are moved out first, so the cache is already empty while shapes are deleted.
    // Shapes that rows still hold survive.
    std::vector<Entry> entries;
    entries.swap(m_entries);
    for (const Entry& e : entries) {
        xfSubfileRowShape::Drop(e.to);
        xfSubfileRowShape::Drop(e.from);
    }
}

// Packs the texts into one block and ties it to the shape. Values beyond the shape's fields are
// ignored, and fields beyond count are marked as not given. The row should have no made fields
// yet, because makeFromValues adds to the lists and does not clear them.
void xfSubfileRow::HoldValues(xfSubfileRowShape& shape, const QString* values, int count)
{
    const int fields = int(shape.Row().m_fieldList.size());
    count = qBound(0, count, fields);
    qsizetype characters = 0;
    bool latin1 = true;
    for (int i = 0; i < count; ++i) {
        characters += values[i].size();
        for (QChar c : values[i])
            latin1 = latin1 && c.unicode() < 0x100;
    }
    // One character of 0x100 or above in any value makes the whole block two bytes wide. With
    // three fields and the values "AB" and "C", the block takes the head, 12 bytes of ends and 3
    // bytes of characters, or 6 if wide.
    const std::size_t bytes = sizeof(xfRowValues) + sizeof(quint32) * std::size_t(fields)
                              + std::size_t(characters) * (latin1 ? 1 : 2);
    if (characters >= qsizetype(xfRowValues::kNotGiven) || bytes > 0xFFFFFFFFu)
        throw std::bad_alloc();
    auto* held = new (xfRowMemory::Allocate(bytes)) xfRowValues{&shape, quint32(bytes), quint16(fields), latin1};
    quint32 end = 0;
    char* out = held->characters();
    for (int i = 0; i < fields; ++i) {
        const QString* text = i < count ? &values[i] : nullptr;
        if (!text || text->isNull()) {
            // Repeats the previous end, so the next value still finds its start there.
            held->ends()[i] = end | xfRowValues::kNotGiven;
            continue;
        }
        const qsizetype n = text->size();
        if (latin1) {
            for (qsizetype k = 0; k < n; ++k)
                out[end + quint32(k)] = char(text->at(k).unicode());
        } else {
            std::memcpy(out + std::size_t(end) * 2, text->constData(), std::size_t(n) * 2);
        }
        end += quint32(n);
        held->ends()[i] = end;
    }
    // The new hold comes before the old values go: if the row already held values of this same
    // shape, dropping them first could delete it.
    shape.Hold();
    dropValues();
    m_values = held;
    // What the cells will be is known now: a row whose cells will hold two
    // fields or more says so, as the row made at once would.
    m_choiceCells = shape.Row().m_choiceCells;
}

const xfSubfileRow& xfSubfileRow::valuesShapeRow() const
{
    return m_values->shape->Row();
}

// Reads the name from the shape while values are held, so looking up a column does not make the
// row's fields.
const QString& xfSubfileRow::CellName(int index) const
{
    return m_values ? m_values->shape->Cell(index)->m_Name : m_cellList[size_t(index)]->m_Name;
}

// order[k] is the present index of the cell that goes to place k, so [2,0,1] turns A B C into C A
// B. A list of the wrong size is ignored, as is one that changes nothing. A row that holds values
// only changes its shape and stays unmade.
void xfSubfileRow::PermuteCells(const std::vector<int>& order, xfReorderedShapes& shapes)
{
    if (order.size() != size_t(GetCellCount()))
        return;
    bool moved = false;
    for (size_t k = 0; k < order.size() && !moved; ++k)
        moved = order[k] != int(k);
    if (!moved)
        return;
    if (m_values) {
        xfSubfileRowShape* shape = shapes.Of(*m_values->shape, order);
        // Taken before the old shape is dropped; the block's pointer then carries this hold, which
        // dropValues gives back.
        shape->Hold();
        xfSubfileRowShape::Drop(std::exchange(m_values->shape, shape));
        return;
    }
    permuteMadeCells(order);
}

// The order must name each cell exactly once: a repeated index would delete a cell twice later,
// and a missing one would leak a cell.
void xfSubfileRow::permuteMadeCells(const std::vector<int>& order)
{
    xfSubfileRowCells cells;
    cells.reserve(order.size());
    for (int index : order)
        cells.push_back(m_cellList[size_t(index)]);
    m_cellList.swap(cells);
}

void xfSubfileRow::makeFromValues()
{
    xfRowValues* held = m_values;
    // Off the row while the fields are made, so that AddField works on the lists being built and
    // not on the held values.
    m_values = nullptr;
    const xfSubfileRow& shape = held->shape->Row();
    // As a new row of the model is made (xfSubfileModelEx::AddRow), from
    // the shape's copies of the model's fields: the copies link to the
    // model's fields, as the shape's do.
    m_fieldList.reserve(shape.m_fieldList.size());
    m_cellList.reserve(shape.m_cellList.size());
    for (xfFieldModel* f : shape.m_fieldList) {
        xfFieldModel* field = MakeRecordField(*f);
        field->SetLinkedField(f->GetLinkedField());
        AddField(field, -1);
    }
    // Applied only after all fields are in, as AddField puts the cells in field order. If the
    // number of cells differs, they stay in that order.
    const std::vector<int>& order = held->shape->CellOrder();
    if (!order.empty() && order.size() == m_cellList.size())
        permuteMadeCells(order);
    for (int i = 0; i < held->count && i < int(m_fieldList.size()); ++i) {
        // A value not given leaves the field as copied from the shape and not marked as changed.
        if (!held->given(i))
            continue;
        xfFieldModel* field = m_fieldList[size_t(i)];
        field->SetValue(held->value(i), true);
        field->SetChanged(1);
    }
    // Put back only so that dropValues can free the block and drop its hold on the shape; the
    // block had to last until all values were read.
    m_values = held;
    dropValues();
}

void xfSubfileRow::dropValues()
{
    xfRowValues* held = m_values;
    if (!held)
        return;
    m_values = nullptr;
    // The shape pointer lies inside the block, so it is read before the block is released.
    xfSubfileRowShape* shape = held->shape;
    xfRowMemory::Release(held, held->bytes);
    xfSubfileRowShape::Drop(shape);
}

// Adds the field and finds it a place in the grid. An index out of range appends. Hidden fields
// and control type 805 enter the field list only and get no cell, so field and cell indexes can
// differ.
void xfSubfileRow::AddField(xfFieldModel* field, int index)
{
    makeFields();
    if (!field)
        return;
    if (index < 0 || index > GetFieldCount())
        m_fieldList.push_back(field);
    else
        m_fieldList.insert(m_fieldList.begin() + index, field);
    if (field->IsHidden() || field->Def().m_ControlType == 805)
        return;
    // A conditionally shown field joins the cell whose first field has the same position, so
    // alternatives for one spot share one cell. That cell must be separate from its field, as it
    // now stands for several.
    if (field->GetDisplayFlags() & xfBaseModel::DspNotShown) {
        for (int i = 0; i < GetCellCount(); ++i) {
            xfFieldModel* first = m_cellList[size_t(i)]->GetFieldAt(0);
            if (first && first->GetXPos() == field->GetXPos() && first->GetYPos() == field->GetYPos()) {
                SeparateCell(i)->AddField(field);
                return;
            }
        }
    }
    // A record's field made as a cell, not yet in any row's grid, is its own
    // cell; any other field is copied into a new one.
    auto* own = field->IsMadeAsField() ? static_cast<xfSubfileCell*>(field) : nullptr;
    // A field can serve as its own cell only if no row or cell uses it yet and this row owns its
    // fields; otherwise the new cell is a copy with its own lifetime.
    const bool isOwn = own && !own->m_row && own->m_fields.empty() && m_ownsFields;
    xfSubfileCell* cell = isOwn ? own : new xfSubfileCell(*field);
    InsertCell(cell, index < 0 || index > GetCellCount() ? -1 : index);
    cell->AddField(field);
}

// Needed before a cell takes further fields, as AddField and AddGroupFieldsToCells do. A cell that
// is already separate is returned unchanged, so repeated calls do no harm.
xfSubfileCell* xfSubfileRow::SeparateCell(int index)
{
    makeFields();
    xfSubfileCell* own = GetCell(index);
    if (!own || !own->IsOwnField())
        return own;
    // The new cell is a copy of its first field, as any cell, and takes over
    // the lists and the active field; the field is a field only from now on.
    auto* cell = new xfSubfileCell(static_cast<const xfFieldModel&>(*own));
    cell->m_fields.swap(own->m_fields);
    cell->m_active = own->m_active;
    cell->m_fallback = own->m_fallback;
    own->m_active = -1;
    own->m_row = nullptr;
    own->m_fallback = 0;
    // The new cell takes the same place, so cell indexes stay valid; the caption follows it below.
    m_cellList[size_t(index)] = cell;
    cell->m_row = this;
    if (m_captionCell == own)
        m_captionCell = cell;
    return cell;
}

// Removes a cell from the grid and leaves its field in the row, whereas RemoveCell takes the field
// away as well.
void xfSubfileRow::DropCell(int index)
{
    makeFields();
    xfSubfileCell* cell = GetCell(index);
    if (!cell)
        return;
    m_cellList.erase(m_cellList.begin() + index);
    if (m_captionCell == cell)
        m_captionCell = nullptr;
    if (cell->IsOwnField()) {
        // The row's field stays; only its cell role ends.
        cell->MergedFields().clear();
        cell->m_fields.clear();
        cell->m_active = -1;
        cell->m_row = nullptr;
        cell->m_fallback = 0;
        return;
    }
    delete cell;
}

// The row takes over the cell and deletes it with its contents. An index out of range appends.
void xfSubfileRow::InsertCell(xfSubfileCell* cell, int index)
{
    makeFields();
    if (!cell)
        return;
    if (index < 0 || index > GetCellCount())
        m_cellList.push_back(cell);
    else
        m_cellList.insert(m_cellList.begin() + index, cell);
    cell->m_row = this;
    if (cell->GetFieldCount() >= 2 || cell->m_fallback)
        m_choiceCells = 1;
}

void xfSubfileRow::RemoveCell(int index)
{
    makeFields();
    xfSubfileCell* cell = GetCell(index);
    if (!cell)
        return;
    // The cell is deleted when this method returns, by either path, so it can still be compared
    // and asked for its name below.
    std::unique_ptr<xfSubfileCell> owned(cell);
    m_cellList.erase(m_cellList.begin() + index);
    if (m_captionCell == cell)
        m_captionCell = nullptr;
    if (cell->IsOwnField()) {
        // The cell is the field: it leaves the fields list and goes once.
        std::erase(m_fieldList, static_cast<xfFieldModel*>(cell));
        if (m_captionField == cell)
            m_captionField = nullptr;
        return;
    }
    // A separate cell does not own its field, so the first field of the cell's name is taken out,
    // and deleted only if the row owns its fields.
    for (auto it = m_fieldList.begin(); it != m_fieldList.end(); ++it)
        if ((*it)->IsName(cell->m_Name)) {
            xfFieldModel* f = *it;
            m_fieldList.erase(it);
            if (m_captionField == f)
                m_captionField = nullptr;
            if (m_ownsFields)
                std::unique_ptr<xfFieldModel> gone(f);
            break;
        }
}

// Adds copies of the source's fields, values and cells, then takes over its status and group data.
// Links to children and siblings, summary sub-rows and the summary kind are not copied, so the
// copy stands outside the tree until it is placed there.
xfSubfileRow* xfSubfileRow::CopyFrom(const xfSubfileRow& source)
{
    makeFields();
    // The lists take their full size at once: a folder row copied from a
    // record of a 100 000-record list makes no growing steps.
    m_fieldList.reserve(m_fieldList.size() + source.Fields().size());
    Cells().reserve(Cells().size() + source.Cells().size());
    for (xfFieldModel* s : source.Fields()) {
        // The definition comes from the model's field where the source links to one; the value
        // below always comes from the source row.
        const xfFieldModel* from = s->GetLinkedField() ? s->GetLinkedField() : s;
        auto* copy = new xfFieldModel(*from);
        m_fieldList.push_back(copy);
        copy->SetValue(s->GetValue(), false);
    }
    for (xfSubfileCell* sc : source.Cells()) {
        xfSubfileCell* cell = nullptr;
        for (xfFieldModel* sf : sc->m_fields) {
            // Cells are matched to the new fields by name, so they point at this row's copies and
            // never at the source's fields. A cell with no match is left out.
            xfFieldModel* mine = nullptr;
            for (xfFieldModel* f : m_fieldList)
                if (f->m_Name == sf->m_Name) {
                    mine = f;
                    break;
                }
            if (!mine)
                continue;
            if (!cell) {
                cell = new xfSubfileCell(*mine);
                InsertCell(cell, -1);
            }
            cell->AddField(mine);
        }
        if (sc == source.m_captionCell)
            m_captionCell = cell;
    }
    m_recordNumber = source.m_recordNumber;
    m_status = source.m_status;
    m_folder = source.m_folder;
    m_summary = source.m_summary;
    m_collapsed = source.m_collapsed;
    m_visible = source.m_visible;
    m_level = source.m_level;
    m_groupNumber = source.m_groupNumber;
    // The caption follows into this row's own field of the same name.
    m_captionField = nullptr;
    if (source.m_captionField)
        for (xfFieldModel* f : m_fieldList)
            if (f->m_Name == source.m_captionField->m_Name) {
                m_captionField = f;
                break;
            }
    // The fields were created here, so this row has to delete them.
    m_ownsFields = 1;
    return this;
}

xfFieldModel* xfSubfileRow::FindField(const QString& name) const
{
    makeFields();
    // Searches from the end, so of two fields with the same name the one nearer the end is found.
    for (auto it = m_fieldList.rbegin(); it != m_fieldList.rend(); ++it)
        if ((*it)->IsName(name))
            return *it;
    return nullptr;
}

bool xfSubfileRow::SetFieldValue(xfFieldModel* field, const QString& text, bool mark)
{
    if (!field)
        return false;
    if (field->Def().m_ControlType == 54) {
        // The value names the file that holds the object's text. Only a file
        // below the client's private temporary folder is written.
        const QString root = QDir(qv::platform::clientTempFolder()).canonicalPath();
        const QFileInfo target(field->m_value);
        const QString folder = target.absoluteDir().canonicalPath();
        // canonicalPath resolves links and ".." and answers an empty text for a folder that does
        // not exist, which is refused. The added slash keeps a neighbour such as "/tmp/ab" from
        // counting as below "/tmp/a".
        if (root.isEmpty() || folder.isEmpty() || field->m_value.isEmpty() || target.isSymLink()
            || !(folder == root || folder.startsWith(root + QLatin1Char('/'))))
            return false;
        if (!xfWriteUnicodeTextFile(folder + QLatin1Char('/') + target.fileName(), text))
            return false;
    } else {
        field->SetValue(text, true);
    }
    // Reached only after the value was stored; a refused or failed file write leaves the row
    // unmarked.
    if (mark) {
        field->SetPreviousValueKept(1);
        m_status = QLatin1Char('C');
    }
    return true;
}

void xfSubfileRow::ClearValues()
{
    makeFields();
    for (xfFieldModel* f : m_fieldList)
        f->SetValue(QString(), false);
}

int xfSubfileRow::AddGroupFieldsToCells(const xfSubfileGroupFields& groupFields)
{
    for (const auto& g : groupFields) {
        if (!g->m_merged || g->m_fieldIndex < 0 || g->m_cellIndex < 0)
            continue;
        xfFieldModel* f = GetField(g->m_fieldIndex);
        // The merged list only points to fields of the row. A cell that is its own field is
        // separated before it takes them.
        if (f && GetCell(g->m_cellIndex))
            SeparateCell(g->m_cellIndex)->MergedFields().push_back(f);
    }
    // Counts all group fields, including those skipped above.
    return int(groupFields.size());
}

// Makes one sub-row per kind in the mask, in rising bit order: a mask of 5 gives the kinds 1 and
// 4. AccumulateSummary pairs the sub-rows of nested folders by position, so this order has to be
// the same for each of them.
void xfSubfileRow::BuildSummarySubRows(const xfSubfileSummaryFields& summary)
{
    for (quint16 kind = 1; kind <= 16; kind = quint16(kind << 1)) {
        if (!(summary.m_kindMask & kind))
            continue;
        auto row = std::make_unique<xfSubfileRow>();
        row->CopyFrom(*this);
        // CopyFrom brought the folder's values and its folder flag; both are reset so that the
        // sub-row starts empty and counts as a summary.
        row->ClearValues();
        row->m_ownsFields = 1;
        row->m_folder = 0;
        row->m_summary = 1;
        row->m_summaryKind = kind;
        if (xfFieldModel* label = row->FindField(summary.m_labelFieldName))
            label->SetValue(xfSummaryKindLabel(kind), false);
        m_summarySubRows.push_back(std::move(row));
    }
}

// Decides whether this row's field goes into a sum, average, minimum or maximum: a value that the
// row's indicators hide does not. A field without a link has no conditions to test and counts.
bool xfSubfileRow::contributes(xfFieldModel* sourceField) const
{
    const xfFieldModel* linked = sourceField->GetLinkedField();
    if (!linked)
        return true;
    if (linked->IsNonDisplayUnder(m_indicators))
        return false;
    if (linked->GetDisplayFlags() & xfBaseModel::DspNotShown)
        return linked->IsDisplayConditionUnder(m_indicators) != 0;
    return true;
}

// Adds one child row to each summary sub-row of this row. Without sub-rows only the number of
// children is kept.
void xfSubfileRow::AccumulateSummary(xfSubfileRow* source, const xfSubfileSummaryFields& summary)
{
    if (!source)
        return;
    if (m_summarySubRows.empty()) {
        ++m_accumulations;
        return;
    }
    for (size_t k = 0; k < m_summarySubRows.size(); ++k) {
        xfSubfileRow* target = m_summarySubRows[k].get();
        xfSubfileRow* from = source;
        // For a child folder the sub-row at the same position supplies the numbers, so a total is
        // added to a total. A position the child lacks is skipped.
        if (source->m_folder && !source->m_summarySubRows.empty()) {
            if (k >= source->m_summarySubRows.size())
                continue;
            from = source->m_summarySubRows[k].get();
        }
        const int entries = qMin(summary.GetSize(), int(xfSubfileSummaryFields::kMaxEntries));
        for (int j = 0; j < entries; ++j) {
            const quint16 index = summary.GetFieldIndex(j);
            if (index == xfSubfileSummaryFields::kNone)
                break;
            if (!(summary.GetAt(j)->m_kinds & target->m_summaryKind))
                continue;
            xfFieldModel* t = target->GetField(index);
            xfFieldModel* s = from->GetField(index);
            xfFieldModel* o = GetField(index);
            if (!t || !s || !o)
                continue;
            // A folder's sub-row already holds the group's result.
            const bool counts = from == source ? source->contributes(s) : true;
            const double v = s->GetNumber();
            int n = target->m_accumulations;
            bool written = true;
            switch (target->m_summaryKind) {
            case xfSummarySum:
                t->SetNumber(t->GetNumber() + (counts ? v : 0.0), false);
                break;
            case xfSummaryAvg:
                if (!counts) {
                    --target->m_accumulations;
                    written = false;
                    break;
                } else {
                    const bool decimals = t->Def().m_Decimals > 0;
                    // The running mean is (v + a * n) / (n + 1): with n = 2, a = 10 and v = 16 it
                    // becomes 36 / 3 = 12. A field without decimals keeps the exact mean in its
                    // saved number, so the next step does not start from a rounded one.
                    const double a = decimals ? t->GetNumber() : t->GetSavedNumber();
                    const double avg = (v + a * n) / (n + 1);
                    t->SetNumber(avg, false);
                    if (!decimals)
                        t->SetSavedNumber(avg);
                }
                break;
            case xfSummaryMin:
                // An empty field takes the value without a comparison. This matters when the first
                // child did not contribute: n is already 1, but there is nothing yet to compare
                // with.
                if (counts && (n == 0 || t->m_value.isEmpty() || v < t->GetNumber()))
                    t->SetNumber(v, false);
                else
                    written = false;
                break;
            case xfSummaryMax:
                if (counts && (n == 0 || t->m_value.isEmpty() || v > t->GetNumber()))
                    t->SetNumber(v, false);
                else
                    written = false;
                break;
            case xfSummaryCount:
                // A folder's count sub-row brings the number of its rows.
                t->SetNumber(from == source ? n + 1 : t->GetNumber() + s->GetNumber(), false);
                break;
            default:
                written = false;
            }
            // The folder row itself shows the results of its first sub-row only, which is the
            // lowest kind in the mask.
            if (k == 0 && written)
                o->SetValue(t->m_value, false);
        }
    }
    // Raised after the fields are done, so the first child meets n == 0.
    for (auto& sub : m_summarySubRows)
        ++sub->m_accumulations;
    ++m_accumulations;
}

// A child folder is finished before its results are added here, so totals rise from the innermost
// level. Summary children are passed over, as their numbers would count twice. A second call adds
// the children again to sub-rows that already exist.
void xfSubfileRow::AccumulateFolder(const xfSubfileSummaryFields& summary)
{
    if (m_folder && m_summarySubRows.empty())
        BuildSummarySubRows(summary);
    for (xfSubfileRow* child = m_firstChild; child; child = child->m_nextSibling) {
        if (child->m_summary)
            continue;
        if (child->m_folder)
            child->AccumulateFolder(summary);
        AccumulateSummary(child, summary);
    }
}

void xfSubfileRow::SetVisible(bool visible, bool writeState)
{
    m_visible = visible ? 1 : 0;
    // The tree state is 2 for a shown row and 1 for a hidden one; writing it also marks the row as
    // changed.
    if (writeState)
        SetState(visible ? 2 : 1, false);
}

void xfSubfileRow::HideSubtree(bool writeState)
{
    SetVisible(false, writeState);
    // Goes down into open folders only; the rows below a collapsed one are already hidden.
    if (m_folder && !m_collapsed)
        forEachChild([&](xfSubfileRow* c) { c->HideSubtree(writeState); });
}

void xfSubfileRow::ShowSubtree(bool writeState)
{
    SetVisible(true, writeState);
    // A collapsed folder appears, but the rows below it stay hidden until it is expanded.
    if (m_folder && !m_collapsed)
        forEachChild([&](xfSubfileRow* c) { c->ShowSubtree(writeState); });
}

// The folder itself stays visible. A child that is both folder and summary also stays, so the
// group's result can still be seen. With recursive the folders below are collapsed too, and
// expanding this one later shows just its direct children.
void xfSubfileRow::CollapseSubtree(bool recursive, bool writeState)
{
    if (!m_folder)
        return;
    m_collapsed = 1;
    forEachChild([&](xfSubfileRow* c) {
        if (!(c->m_folder && c->m_summary))
            c->HideSubtree(writeState);
        if (recursive && c->m_folder && !c->m_summary)
            c->CollapseSubtree(true, writeState);
    });
}

// Opens folders above the limit only: a levelLimit of 2 opens levels 0 and 1 and leaves level 2 as
// it is.
void xfSubfileRow::ExpandSubtree(bool recursive, int levelLimit, bool writeState)
{
    if (!m_folder || m_level >= levelLimit)
        return;
    m_collapsed = 0;
    forEachChild([&](xfSubfileRow* c) {
        c->ShowSubtree(writeState);
        if (recursive && c->m_folder)
            c->ExpandSubtree(true, levelLimit, writeState);
    });
}

// A state of -2 reads the state from the row's field; other values are stored. The field is
// written, and the row marked unless quiet, only when the state differs and is not 0, so setting
// the same state again sends no change. Without a state field nothing is stored and the old state
// is answered.
int xfSubfileRow::SetState(int state, bool quiet)
{
    xfFieldModel* field = GetField(m_treeStateFieldIndex);
    if (!field)
        return m_treeState;
    if (state == -2) {
        m_treeState = int(xfWideToInt(field->GetValue()));
        return m_treeState;
    }
    if (state != m_treeState && state != 0) {
        field->SetNumber(state, false);
        if (!quiet) {
            field->SetPreviousValueKept(1);
            m_status = QLatin1Char('C');
        }
    }
    m_treeState = state;
    return state;
}

// SetState(0) leaves the field untouched, so writing 0 into it needs this method.
void xfSubfileRow::ClearState()
{
    xfFieldModel* field = GetField(m_treeStateFieldIndex);
    if (!field || m_treeState == 0)
        return;
    m_treeState = 0;
    field->SetNumber(0, false);
    field->SetPreviousValueKept(1);
    m_status = QLatin1Char('C');
}

// All values of a set must match; an empty set matches any field.
bool xfSubfileRow::MatchesValueSet(xfFieldModel* field, const QStringList& values)
{
    for (const QString& v : values)
        if (!field->MatchesCondition(v))
            return false;
    return true;
}

bool xfSubfileRow::MatchesCondition(const xfSubfileFilterCondition& condition)
{
    makeFields();
    xfFieldModel* field = nullptr;
    // Takes the first field of that name, while FindField takes the last.
    for (xfFieldModel* f : m_fieldList)
        if (f->IsName(condition.fieldName)) {
            field = f;
            break;
        }
    if (!field)
        return false;
    // One matching set is enough. A condition without sets, or on a field the row lacks, does not
    // match.
    for (const QStringList& set : condition.valueSets)
        if (MatchesValueSet(field, set))
            return true;
    return false;
}

bool xfSubfileRow::MatchesAlternative(const xfSubfileFilterAlternative& alternative)
{
    for (const auto& c : alternative)
        if (!MatchesCondition(c))
            return false;
    return true;
}

// One alternative is enough, but all conditions within it must hold: with the alternatives {A, B}
// and {C}, a row passes if A and B match or if C matches. No alternatives at all means no filter,
// so the row passes.
bool xfSubfileRow::MatchesFilter(const xfSubfileFilter& filter)
{
    if (filter.empty())
        return true;
    for (const auto& a : filter)
        if (MatchesAlternative(a))
            return true;
    return false;
}
