#include "model/xfSubfileRow.h"

#include "foundation/xfResourceStrings.h"
#include "platform/Seams.h"

#include <QDir>
#include <QFileInfo>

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
    // A cell that is the row's own field goes with the fields when the row
    // owns them, else with the cells.
    if (m_ownsFields)
        for (xfSubfileCell*& c : m_cells)
            if (c->IsOwnField())
                c = nullptr;
    if (m_ownsFields)
        for (xfFieldModel* f : m_fields)
            std::unique_ptr<xfFieldModel> owned(f);
    m_fields.clear();
    for (xfSubfileCell* c : m_cells)
        std::unique_ptr<xfSubfileCell> owned(c);
    m_cells.clear();
    m_captionCell = nullptr;
    m_captionField = nullptr;
}

xfFieldModel* xfSubfileRow::MakeRecordField(const xfFieldModel& definition)
{
    // Only a field that gets a cell of its own pays for the cell's lists.
    if (definition.IsHidden() || definition.Def().m_ControlType == 805)
        return new xfFieldModel(definition);
    return new xfSubfileCell(definition, xfSubfileCell::AsField);
}

void xfSubfileRow::AddField(xfFieldModel* field, int index)
{
    if (!field)
        return;
    if (index < 0 || index > GetFieldCount())
        m_fields.push_back(field);
    else
        m_fields.insert(m_fields.begin() + index, field);
    if (field->IsHidden() || field->Def().m_ControlType == 805)
        return;
    if (field->GetDisplayFlags() & xfBaseModel::DspNotShown) {
        for (int i = 0; i < GetCellCount(); ++i) {
            xfFieldModel* first = m_cells[size_t(i)]->GetFieldAt(0);
            if (first && first->GetXPos() == field->GetXPos() && first->GetYPos() == field->GetYPos()) {
                SeparateCell(i)->AddField(field);
                return;
            }
        }
    }
    // A record's field made as a cell, not yet in any row's grid, is its own
    // cell; any other field is copied into a new one.
    auto* own = field->IsMadeAsField() ? static_cast<xfSubfileCell*>(field) : nullptr;
    const bool isOwn = own && !own->m_row && own->m_fields.empty() && m_ownsFields;
    xfSubfileCell* cell = isOwn ? own : new xfSubfileCell(*field);
    InsertCell(cell, index < 0 || index > GetCellCount() ? -1 : index);
    cell->AddField(field);
}

xfSubfileCell* xfSubfileRow::SeparateCell(int index)
{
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
    m_cells[size_t(index)] = cell;
    cell->m_row = this;
    if (m_captionCell == own)
        m_captionCell = cell;
    return cell;
}

void xfSubfileRow::DropCell(int index)
{
    xfSubfileCell* cell = GetCell(index);
    if (!cell)
        return;
    m_cells.erase(m_cells.begin() + index);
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

void xfSubfileRow::InsertCell(xfSubfileCell* cell, int index)
{
    if (!cell)
        return;
    if (index < 0 || index > GetCellCount())
        m_cells.push_back(cell);
    else
        m_cells.insert(m_cells.begin() + index, cell);
    cell->m_row = this;
    if (cell->GetFieldCount() >= 2 || cell->m_fallback)
        m_choiceCells = 1;
}

void xfSubfileRow::RemoveCell(int index)
{
    xfSubfileCell* cell = GetCell(index);
    if (!cell)
        return;
    std::unique_ptr<xfSubfileCell> owned(cell);
    m_cells.erase(m_cells.begin() + index);
    if (m_captionCell == cell)
        m_captionCell = nullptr;
    if (cell->IsOwnField()) {
        // The cell is the field: it leaves the fields list and goes once.
        std::erase(m_fields, static_cast<xfFieldModel*>(cell));
        if (m_captionField == cell)
            m_captionField = nullptr;
        return;
    }
    for (auto it = m_fields.begin(); it != m_fields.end(); ++it)
        if ((*it)->IsName(cell->m_Name)) {
            xfFieldModel* f = *it;
            m_fields.erase(it);
            if (m_captionField == f)
                m_captionField = nullptr;
            if (m_ownsFields)
                std::unique_ptr<xfFieldModel> gone(f);
            break;
        }
}

xfSubfileRow* xfSubfileRow::CopyFrom(const xfSubfileRow& source)
{
    for (xfFieldModel* s : source.m_fields) {
        const xfFieldModel* from = s->GetLinkedField() ? s->GetLinkedField() : s;
        auto* copy = new xfFieldModel(*from);
        m_fields.push_back(copy);
        copy->SetValue(s->GetValue(), false);
    }
    for (xfSubfileCell* sc : source.m_cells) {
        xfSubfileCell* cell = nullptr;
        for (xfFieldModel* sf : sc->m_fields) {
            xfFieldModel* mine = nullptr;
            for (xfFieldModel* f : m_fields)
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
        for (xfFieldModel* f : m_fields)
            if (f->m_Name == source.m_captionField->m_Name) {
                m_captionField = f;
                break;
            }
    m_ownsFields = 1;
    return this;
}

xfFieldModel* xfSubfileRow::FindField(const QString& name) const
{
    for (auto it = m_fields.rbegin(); it != m_fields.rend(); ++it)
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
        if (root.isEmpty() || folder.isEmpty() || field->m_value.isEmpty() || target.isSymLink()
            || !(folder == root || folder.startsWith(root + QLatin1Char('/'))))
            return false;
        if (!xfWriteUnicodeTextFile(folder + QLatin1Char('/') + target.fileName(), text))
            return false;
    } else {
        field->SetValue(text, true);
    }
    if (mark) {
        field->SetPreviousValueKept(1);
        m_status = QLatin1Char('C');
    }
    return true;
}

void xfSubfileRow::ClearValues()
{
    for (xfFieldModel* f : m_fields)
        f->SetValue(QString(), false);
}

int xfSubfileRow::AddGroupFieldsToCells(const xfSubfileGroupFields& groupFields)
{
    for (const auto& g : groupFields) {
        if (!g->m_merged || g->m_fieldIndex < 0 || g->m_cellIndex < 0)
            continue;
        xfFieldModel* f = GetField(g->m_fieldIndex);
        if (f && GetCell(g->m_cellIndex))
            SeparateCell(g->m_cellIndex)->MergedFields().push_back(f);
    }
    return int(groupFields.size());
}

void xfSubfileRow::BuildSummarySubRows(const xfSubfileSummaryFields& summary)
{
    for (quint16 kind = 1; kind <= 16; kind = quint16(kind << 1)) {
        if (!(summary.m_kindMask & kind))
            continue;
        auto row = std::make_unique<xfSubfileRow>();
        row->CopyFrom(*this);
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
                    const double a = decimals ? t->GetNumber() : t->GetSavedNumber();
                    const double avg = (v + a * n) / (n + 1);
                    t->SetNumber(avg, false);
                    if (!decimals)
                        t->SetSavedNumber(avg);
                }
                break;
            case xfSummaryMin:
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
            if (k == 0 && written)
                o->SetValue(t->m_value, false);
        }
    }
    for (auto& sub : m_summarySubRows)
        ++sub->m_accumulations;
    ++m_accumulations;
}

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
    if (writeState)
        SetState(visible ? 2 : 1, false);
}

void xfSubfileRow::HideSubtree(bool writeState)
{
    SetVisible(false, writeState);
    if (m_folder && !m_collapsed)
        forEachChild([&](xfSubfileRow* c) { c->HideSubtree(writeState); });
}

void xfSubfileRow::ShowSubtree(bool writeState)
{
    SetVisible(true, writeState);
    if (m_folder && !m_collapsed)
        forEachChild([&](xfSubfileRow* c) { c->ShowSubtree(writeState); });
}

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

bool xfSubfileRow::MatchesValueSet(xfFieldModel* field, const QStringList& values)
{
    for (const QString& v : values)
        if (!field->MatchesCondition(v))
            return false;
    return true;
}

bool xfSubfileRow::MatchesCondition(const xfSubfileFilterCondition& condition)
{
    xfFieldModel* field = nullptr;
    for (xfFieldModel* f : m_fields)
        if (f->IsName(condition.fieldName)) {
            field = f;
            break;
        }
    if (!field)
        return false;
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

bool xfSubfileRow::MatchesFilter(const xfSubfileFilter& filter)
{
    if (filter.empty())
        return true;
    for (const auto& a : filter)
        if (MatchesAlternative(a))
            return true;
    return false;
}
