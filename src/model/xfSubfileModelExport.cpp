// The rows of a subfile as the grid shows them, written as one XML element
// into a document another part is writing (request field values, the
// session's XML export, the report export).
#include "model/xfSubfileModelEx.h"

#include "foundation/ZXMLNodePropertyArray.h"
#include "foundation/ZXMLWriter.h"
#include "model/xfFieldModel.h"

namespace {

const QString kRows = QStringLiteral("QVROWS");
const QString kRow = QStringLiteral("QVROW");

QString hostSafe(const QString& hostSafeName, const QString& name)
{
    return hostSafeName.isEmpty() ? xfHostSafeName(name) : hostSafeName;
}

// R is not displayed in a row whose indicators make it non-display or
// leave its display condition unmet.
bool hiddenInRow(const xfFieldModel* r, const xfInd99Model& indicators)
{
    if (r->IsNonDisplayUnder(indicators))
        return true;
    if ((r->GetDisplayFlags() & xfBaseModel::DspNotShown) && !r->IsDisplayConditionUnder(indicators))
        return true;
    return false;
}

} // namespace

void xfSubfileModelEx::WriteFormatValues(ZXMLWriter& writer)
{
    const QString element = hostSafe(m_HostSafeName, m_Name);
    ZXMLNodePropertyArray formatAttributes;
    formatAttributes.Add(QStringLiteral("O"), m_Name);
    writer.WriteStartElement(element, &formatAttributes);
    writeRows(writer);
    writer.WriteEndElement(element);
}

// Walks the display rows once and turns their flat order into nested elements: a folder row opens
// a QVROWS element, while data and summary rows become QVROW elements inside it. Rows carry no
// end-of-group mark, so groupOpen, openLevel and plainSummaries remember what is open, and the
// ends are written when a later row shows that a group is over.
void xfSubfileModelEx::writeRows(ZXMLWriter& writer)
{
    QString order;
    // The column order comes from the grid settings, and this call can itself take over and save
    // the host's order. When it answers an empty text, columns stays empty and data rows are
    // written as empty QVROW elements.
    GetFieldsOrder(order);
    QStringList columns;
    // Entries look like NAME:width and each ends with a semicolon, so "A:10;B:5;" is cut to
    // "A:10;B:5" and gives A and B. Text after the last semicolon is ignored, and so is an entry
    // without a colon.
    const qsizetype lastSemi = order.lastIndexOf(QLatin1Char(';'));
    if (lastSemi >= 0)
        for (const QString& entry : order.left(lastSemi).split(QLatin1Char(';'))) {
            const qsizetype colon = entry.lastIndexOf(QLatin1Char(':'));
            const QString name = colon < 0 ? QString() : entry.left(colon);
            if (name.isEmpty())
                continue;
            // A saved order can name fields this format does not have; only names found among the
            // members become columns.
            for (xfBaseModel* member : m_members)
                if (auto* f = dynamic_cast<xfFieldModel*>(member); f && f->m_Name == name) {
                    columns << name;
                    break;
                }
        }

    bool groupOpen = false;
    int openLevel = -1;
    // Stays -1 until a plain summary row (kind 0) is written and goes back to -1 at the next
    // folder or data row, so a value of 0 or more means the previous group has already shown its
    // summary.
    int plainSummaries = -1;
    auto endRows = [&](int times) {
        for (int i = 0; i < times; ++i)
            writer.WriteEndElement(kRows);
    };
    // A plain summary is the last row of its group, but the group's element is left open after it.
    // The next folder, plain summary or data row closes it here and takes over its own level as
    // the open one.
    auto closePlainRun = [&](const xfSubfileRow* row) {
        if (plainSummaries >= 0) {
            endRows(1);
            groupOpen = false;
            openLevel = row->m_level;
        }
    };

    xfSubfileRows& rows = GetRows();
    for (int i = 0; i < rows.GetSize(); ++i) {
        xfSubfileRow* row = rows.GetAt(i);
        // In folder mode 1 a folder row is not treated as a group: it falls through and is written
        // as a data row.
        const bool folder = row->m_folder && !row->m_summary && GetFolderMode() != 1;
        if (folder) {
            closePlainRun(row);
            plainSummaries = -1;
            if (!row->m_captionField || !row->m_captionCell)
                continue;
            // A deeper folder nests in the open one. Otherwise the open groups down to the new
            // folder's level end first: from openLevel 2 to a folder of level 1 that is 2 - 1 + 1
            // = 2 ends, and one end for an equal level.
            if (groupOpen) {
                if (openLevel > row->m_level)
                    endRows(openLevel - row->m_level + 1);
                else if (openLevel == row->m_level)
                    endRows(1);
            }
            QString shown;
            xfSubfileCell* caption = row->m_captionCell;
            caption->FormatValue(shown, caption->GetValue(), 0);
            ZXMLNodePropertyArray attributes;
            attributes.Add(QStringLiteral("XFFOLDER"), shown);
            attributes.Add(QStringLiteral("XFFIELDNAME"), caption->m_Name);
            writer.WriteStartElement(kRows, &attributes);
            openLevel = row->m_level;
            groupOpen = true;
            continue;
        }
        if (row->m_summary) {
            xfSubfileCell* caption = row->m_captionCell;
            ZXMLNodePropertyArray attributes;
            QString summarisedName;
            QString summarisedValue;
            if (row->m_summaryKind == 0) {
                if (!caption)
                    continue;
                closePlainRun(row);
                ++plainSummaries;
                attributes.Add(QStringLiteral("XFSUMMARY"), caption->GetValue());
                attributes.Add(QStringLiteral("XFFIELDNAME"), caption->m_Name);
            } else {
                attributes.Add(QStringLiteral("XFSUMVAL"), xfSummaryKindLabel(row->m_summaryKind));
                attributes.Add(QStringLiteral("XFFIELDNAME"), caption ? caption->m_Name : QString());
                // The kind is a single bit written in hexadecimal, so kind 16 appears as "10".
                attributes.Add(QStringLiteral("XFSUMTYPE"), QString::number(row->m_summaryKind, 16));
                // Only the first summary field that asks for this kind is written, even when
                // several do.
                for (int s = 0; s < m_summaryFields.GetSize(); ++s) {
                    const xfSubfileSummaryField* field = m_summaryFields.GetAt(s);
                    if (!(field->m_kinds & row->m_summaryKind))
                        continue;
                    summarisedName = field->m_fieldName;
                    for (xfSubfileCell* cell : row->Cells())
                        if (cell->IsName(summarisedName)) {
                            summarisedValue = cell->GetValue();
                            break;
                        }
                    break;
                }
            }
            writer.WriteStartElement(kRow, &attributes);
            if (!summarisedName.isEmpty() && !summarisedValue.isEmpty())
                writer.WriteElementString(xfHostSafeName(summarisedName), summarisedValue);
            writer.WriteEndElement(kRow);
            continue;
        }
        closePlainRun(row);
        writer.WriteStartElement(kRow);
        plainSummaries = -1;
        for (const QString& name : columns) {
            xfSubfileCell* cell = nullptr;
            for (xfSubfileCell* c : row->Cells())
                if (c->IsName(name)) {
                    cell = c;
                    break;
                }
            xfFieldModel* m = cell ? cell->GetActiveField() : nullptr;
            if (!m)
                continue;
            // The value belongs to the row's own field, but editing and display conditions are
            // taken from the model's field it links to, if there is one.
            xfFieldModel* r = m->GetLinkedField() ? m->GetLinkedField() : m;
            const int type = m->Def().m_ControlType;
            if (type == 52 || type == 39)
                continue;
            // Only these control types are left out when the row's indicators hide them; fields of
            // other types are written whatever the indicators say.
            if ((type == 1 || type == 2 || type == 5 || type == 45) && hiddenInRow(r, row->m_indicators))
                continue;
            QString value;
            r->FormatValue(value, m->GetValue(), -1);
            // Where the edit code or edit word can show a minus sign, a value without one gets a
            // leading blank: "125" becomes " 125" while "125-" stays as it is.
            if (!r->IsDateEdited()
                && (r->Edit().m_editCode.compare(QLatin1String("J")) >= 0 || r->Edit().m_editWord.contains(QLatin1Char('-')))
                && !value.contains(QLatin1Char('-')))
                value.prepend(QLatin1Char(' '));
            ZXMLNodePropertyArray attributes;
            // The element name is the host-safe form, so the real field name travels in the O
            // attribute.
            attributes.Add(QStringLiteral("O"), m->m_Name);
            writer.WriteElementString(hostSafe(m->Def().m_HostSafeName, m->m_Name), value, &attributes);
        }
        writer.WriteEndElement(kRow);
    }
    // Levels count from 0, so with openLevel 1 two elements are still open and 1 + 1 ends are
    // written.
    if (groupOpen && openLevel >= 0)
        endRows(openLevel + 1);
}
