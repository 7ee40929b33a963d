// The parts of the format, field and subfile models that the answer
// decoders write: message state, shown names, secondary fields and single
// rows replaced or dropped by an answer.

#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfSubfileModelEx.h"

#include <QSet>

#include <algorithm>

xfFormatMessageState& xfFormatModel::EnsureMessageState()
{
    if (!m_messageState)
        m_messageState = std::make_unique<xfFormatMessageState>();
    return *m_messageState;
}

bool xfFormatModel::IsShownFormatName(const QString& name) const
{
    if (m_answerFormats.contains(name))
        return true;
    const xfFormatModel* parent = GetParentFormat();
    return parent && parent != this && parent->m_answerFormats.contains(name);
}

xfBaseModel* xfFormatModel::FindSecondaryField(const QString& name) const
{
    for (xfBaseModel* field : m_secondaryFields)
        if (field && fieldIsName(field, name))
            return field;
    return nullptr;
}

void xfFieldModel::SetShown(int on)
{
    m_shown = on;
    if (m_linkedField && m_linkedField != this)
        m_linkedField->m_shown = on;
}

namespace {

int indexOf(const xfSubfileRows& rows, const xfSubfileRow* row)
{
    for (int i = 0; i < rows.GetSize(); ++i)
        if (rows.GetAt(i) == row)
            return i;
    return -1;
}

void removeFrom(xfSubfileRows& rows, const xfSubfileRow* row)
{
    for (int i = rows.GetSize() - 1; i >= 0; --i)
        if (rows.GetAt(i) == row)
            rows.RemoveAt(i);
}

} // namespace

void xfSubfileModelEx::DetachRow(xfSubfileRow* row)
{
    if (!row)
        return;
    removeFrom(m_displayRows, row);
    removeFrom(m_allRows, row);
}

void xfSubfileModelEx::InsertRowAt(int index, xfSubfileRow* row)
{
    if (!row)
        return;
    if (index < 0 || index > m_displayRows.GetSize())
        index = m_displayRows.GetSize();
    // The all-rows list follows the display order of data rows; a row put
    // back goes before the data row it now precedes on display.
    int allIndex = m_allRows.GetSize();
    for (int i = index; i < m_displayRows.GetSize(); ++i) {
        const int at = indexOf(m_allRows, m_displayRows.GetAt(i));
        if (at >= 0) {
            allIndex = at;
            break;
        }
    }
    m_displayRows.InsertRow(index, row);
    m_allRows.InsertRow(allIndex, row);
}

void xfSubfileModelEx::DeleteRow(xfSubfileRow* row)
{
    if (!row)
        return;
    DetachRow(row);
    auto it = std::find_if(m_ownedAllRows.begin(), m_ownedAllRows.end(),
                           [row](const std::unique_ptr<xfSubfileRow>& owned) { return owned.get() == row; });
    if (it != m_ownedAllRows.end())
        m_ownedAllRows.erase(it);
}

int xfSubfileModelEx::DeleteRowsAbove(int recordNumber)
{
    // The data rows shown numbered above it go, in one pass over each list:
    // a long subfile may lose many rows at once.
    QSet<const xfSubfileRow*> doomed;
    for (int i = 0; i < m_displayRows.GetSize(); ++i) {
        const xfSubfileRow* row = m_displayRows.GetAt(i);
        if (row && !row->m_folder && !row->m_summary && row->m_recordNumber > recordNumber)
            doomed.insert(row);
    }
    if (doomed.isEmpty())
        return 0;
    const auto keepOthers = [&doomed](xfSubfileRows& rows) {
        std::vector<xfSubfileRow*> kept;
        kept.reserve(size_t(rows.GetSize()));
        for (int i = 0; i < rows.GetSize(); ++i)
            if (xfSubfileRow* row = rows.GetAt(i); !doomed.contains(row))
                kept.push_back(row);
        rows.RemoveAll();
        for (xfSubfileRow* row : kept)
            rows.AddRow(row);
    };
    keepOthers(m_displayRows);
    keepOthers(m_allRows);
    std::erase_if(m_ownedAllRows,
                  [&doomed](const std::unique_ptr<xfSubfileRow>& owned) { return doomed.contains(owned.get()); });
    return int(doomed.size());
}
