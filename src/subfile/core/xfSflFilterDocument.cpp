/*
 * Turns the changed rows of a subfile's filter grid into a small XML file. WriteFilterDocument
 * walks the rows once, asks the format model which fields count as filter cells, and writes each
 * under the element name that cellElementName finds for it. The elements are closed in the reverse
 * order of their opening. The answer depends both on a clean close of the writer and on the count
 * of cells written on the way.
 */
#include "subfile/core/xfSflFilterDocument.h"

#include "foundation/ZXMLNodePropertyArray.h"
#include "foundation/ZXMLWriter.h"
#include "model/xfFiltersGridField.h"
#include "model/xfFormat.h"
#include "model/xfFormatModel.h"
#include "model/xfSubfileRow.h"
#include "model/xfSubfileRows.h"

#include <libxml/tree.h>

namespace {

// The element a cell is written as: the field's host-safe name ("$" as "d",
// "#" as "p", "@" as "r"); empty when even that is no XML name, so that the
// document stays well-formed.
QString cellElementName(const xfFieldModel& field)
{
    QString name = field.Def().m_HostSafeName;
    if (name.isEmpty())
        name = xfHostSafeName(field.m_Name);
    const QByteArray utf8 = name.toUtf8();
    // xmlValidateName answers 0 for a valid name. Another answer, as for a name that begins with a
    // digit, gives the empty string that makes the caller skip the cell.
    if (name.isEmpty() || xmlValidateName(reinterpret_cast<const xmlChar*>(utf8.constData()), 0) != 0)
        return QString();
    return name;
}

} // namespace

int WriteFilterDocument(const xfSubfileRows& rows, const QString& path)
{
    ZXMLWriter writer;
    if (!writer.Open(path, "UTF-8"))
        return 0;
    int written = 0;
    writer.WriteStartElement(QStringLiteral("QVDOC"));
    writer.WriteStartElement(QStringLiteral("QVHEAD"));
    writer.WriteStartElement(QStringLiteral("ROWS"));
    for (int r = 0; r < rows.GetSize(); ++r) {
        const xfSubfileRow* row = rows.GetAt(r);
        if (!row || row->m_status != QLatin1Char('C'))
            continue;
        writer.WriteStartElement(QStringLiteral("ROW"));
        for (const xfFieldModel* field : row->Fields()) {
            if (!xfFormatModel::IsFilterCell(field))
                continue;
            const QString element = cellElementName(*field);
            if (element.isEmpty())
                continue;
            ZXMLNodePropertyArray properties;
            // A filter cell that is not an xfFiltersGridField gives null here and is still
            // written, just without the A attribute.
            const auto* cell = dynamic_cast<const xfFiltersGridField*>(field);
            if (cell && cell->m_advanced)
                properties.Add(QStringLiteral("A"), QStringLiteral("Y"));
            properties.Add(QStringLiteral("O"), field->m_Name);
            writer.WriteElementString(element, field->GetValueText(), &properties);
            ++written;
        }
        writer.WriteEndElement(QStringLiteral("ROW"));
    }
    writer.WriteEndElement(QStringLiteral("ROWS"));
    writer.WriteEndElement(QStringLiteral("QVHEAD"));
    writer.WriteEndElement(QStringLiteral("QVDOC"));
    if (writer.Close() != 0)
        return 0;
    // A clean close with no cell written also answers 0, so 0 does not prove that there is no file
    // at the path.
    return written > 0 ? 1 : 0;
}
