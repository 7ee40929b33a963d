/*
 * Lets one subfile cell stand for several fields, of which one is active at a time. AddField
 * collects the fields and gives them a common width; SelectActiveField picks the first whose
 * display condition holds under the row's indicators. The choice is kept in m_active until a
 * forced call, so it must be forced again when indicators change. Reading, formatting and
 * comparing go through the active field and then the merged ones, while a cell made as a field
 * reads and writes its own value.
 */
#include "model/xfSubfileCell.h"

#include "model/xfInd99Model.h"
#include "model/xfSubfileRow.h"

xfSubfileCell::xfSubfileCell(const xfFieldModel& first)
    : xfFieldModel(first)
{
}

xfSubfileCell::xfSubfileCell(const xfFieldModel& definition, AsFieldTag)
    : xfFieldModel(definition)
{
    m_madeAsField = 1;
}

xfSubfileCell::~xfSubfileCell() = default;

void xfSubfileCell::setActive(xfFieldModel* field)
{
    m_active = -1;
    // The limit keeps the index within the qint16 that stores it. A field not in the list leaves
    // no active field.
    for (size_t i = 0; i < m_fields.size() && i < 0x7FFF; ++i)
        if (m_fields[i] == field) {
            m_active = qint16(i);
            return;
        }
}

void xfSubfileCell::AddField(xfFieldModel* field)
{
    if (!field)
        return;
    m_fields.push_back(field);
    if (m_row && m_fields.size() >= 2)
        m_row->m_choiceCells = 1;
    if (m_active < 0)
        setActive(field);
    // A record's field that is its own only field is as wide as itself.
    if (field == this && m_fields.size() == 1)
        return;
    // Measured over all fields again, since a new one can be wider than the earlier ones: widths 5
    // and 8 make both fields and the cell 8 wide.
    int widest = 0;
    for (xfFieldModel* f : m_fields)
        widest = qMax(widest, f->GetWidth());
    for (xfFieldModel* f : m_fields)
        if (f->GetWidth() != widest)
            f->SetWidth(widest);
    if (GetWidth() != widest)
        SetWidth(widest);
}

void xfSubfileCell::SelectActiveField(bool force)
{
    if (m_fields.empty() || (m_active >= 0 && !force))
        return;
    // A single field that is active already stays so whether its condition
    // holds or not: nothing to search.
    if (m_active == 0 && !m_fallback && m_fields.size() == 1)
        return;
    static const xfInd99Model allOff;
    const xfInd99Model& indicators = m_row ? m_row->m_indicators : allOff;
    for (xfFieldModel* f : m_fields) {
        // A linked field only lends its condition; the field from the list is the one made active.
        const xfFieldModel* asked = f->GetLinkedField() ? f->GetLinkedField() : f;
        if (asked->IsDisplayConditionUnder(indicators)) {
            setActive(f);
            m_fallback = 0;
            return;
        }
    }
    // When no condition holds, the first of several fields is shown and marked as a fallback.
    if (m_fields.size() >= 2) {
        m_active = 0;
        m_fallback = 1;
    }
}

xfFieldModel* xfSubfileCell::GetActiveField()
{
    SelectActiveField(false);
    return active();
}

QString xfSubfileCell::GetValue()
{
    // A record's field: its own value, which is also all its own cell shows.
    if (m_madeAsField)
        return xfFieldModel::GetValue();
    SelectActiveField(false);
    xfFieldModel* shown = active();
    if (!shown)
        return {};
    QString text = shown->GetValue();
    for (xfFieldModel* merged : MergedFields())
        text += QLatin1Char(' ') + merged->GetValue();
    return text;
}

void xfSubfileCell::SetValue(const QString& text, bool notify)
{
    if (m_madeAsField) {
        xfFieldModel::SetValue(text, notify);
        return;
    }
    SelectActiveField(false);
    // Only the active field is written; merged fields keep their values.
    if (xfFieldModel* shown = active())
        shown->SetValue(text, notify);
}

void xfSubfileCell::FormatText(QString& out, int flag)
{
    SelectActiveField(false);
    out.clear();
    xfFieldModel* shown = active();
    if (!shown)
        return;
    FormatValue(out, shown->GetValue(), flag);
    for (xfFieldModel* merged : MergedFields()) {
        QString part;
        merged->FormatValue(part, merged->GetValue(), flag);
        out += QLatin1Char(' ') + part;
    }
}

int xfSubfileCell::Compare(xfSubfileCell* a, xfSubfileCell* b)
{
    if (!a || !b)
        return 0;
    xfFieldModel* fa = a->GetActiveField();
    xfFieldModel* fb = b->GetActiveField();
    if (!fa || !fb)
        return 0;
    int c = xfFieldModel::CompareFieldValues(fa, fb);
    const xfCellMergedList ma = a->MergedFields();
    const xfCellMergedList mb = b->MergedFields();
    // Merged fields only break ties, pair by pair; surplus ones on either side are ignored.
    for (size_t i = 0; c == 0 && i < ma.size() && i < mb.size(); ++i)
        c = xfFieldModel::CompareFieldValues(ma[i], mb[i]);
    return c;
}
