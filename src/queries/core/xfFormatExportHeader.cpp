// The header document of an export folder: writing and reading it back.
#include "queries/core/xfFormatExportHeader.h"

#include "foundation/ZXMLNodePropertyArray.h"
#include "foundation/ZXMLWriter.h"

#include <QFile>

namespace {
// Write and the reader callbacks share these element names, so a change here also stops folders
// written earlier from being read.
const QString kDoc = QStringLiteral("QVDOC");
const QString kHead = QStringLiteral("QVHEAD");
const QString kFormats = QStringLiteral("QVFMTS");
const QString kFormat = QStringLiteral("QVFMT");
const QString kComponent = QStringLiteral("QVCOMP");
const QString kPrintFileLibrary = QStringLiteral("PRTFILIB");
} // namespace

// Mode 0 with the fields A and B gives "603=R(A;B;)"; another mode except -1 gives "604=R(A;B;)".
// Each name is followed by a semicolon, the last one too.
QString xfFormatExportHeader::HierarchyText(int mode, const QStringList& groupFields)
{
    if (mode == -1 || groupFields.isEmpty())
        return QString();
    QString text = (mode == 0 ? QStringLiteral("603=R(") : QStringLiteral("604=R("));
    for (const QString& name : groupFields)
        text += name + QLatin1Char(';');
    return text + QLatin1Char(')');
}

QString xfFormatExportHeader::SummaryText(const std::vector<Total>& totals)
{
    if (totals.empty())
        return QString();
    // The position in this table is the bit number in Total::kinds, so the order must not change.
    // QTY with kinds 9 (1 + 8) passes the test for bits 0 and 3 and gives "607=R(QTY<SUM,MAX>;);".
    static const char* const names[] = {"SUM", "AVG", "MIN", "MAX", "COUNT"};
    QString text = QStringLiteral("607=R(");
    for (const Total& total : totals) {
        QStringList functions;
        for (int bit = 0; bit < 5; ++bit)
            if (total.kinds & (1 << bit))
                functions << QLatin1String(names[bit]);
        text += total.name + QLatin1Char('<') + functions.join(QLatin1Char(',')) + QStringLiteral(">;");
    }
    return text + QStringLiteral(");");
}

bool xfFormatExportHeader::Write(const QString& path) const
{
    ZXMLWriter writer;
    if (!writer.Open(path, "UTF-8"))
        return false;
    writer.WriteStartElement(kDoc);
    writer.WriteStartElement(kHead);
    writer.WriteElement(kComponent, m_componentText);
    writer.WriteElement(kPrintFileLibrary, m_printFileLibrary);
    writer.WriteStartElement(kFormats);
    for (const auto& entry : m_entries) {
        ZXMLNodePropertyArray attributes;
        attributes.Add(QStringLiteral("name"), entry->m_name);
        // Empty texts are left out as attributes, so a subfile without grouping or totals is
        // written with its name alone.
        if (!entry->m_hierarchy.isEmpty())
            attributes.Add(QStringLiteral("hierarchy"), entry->m_hierarchy);
        if (!entry->m_summary.isEmpty())
            attributes.Add(QStringLiteral("summary"), entry->m_summary);
        writer.WriteStartElement(kFormat, &attributes, true);
    }
    writer.WriteEndElement(kFormats);
    writer.WriteEndElement(kHead);
    writer.WriteEndElement(kDoc);
    // Close reports whether the document was completed, so its result decides success. The rights
    // are set only after it, when the file stands under its final name.
    if (writer.Close() != 0)
        return false;
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

// Both states are reset first, so that an earlier parse that stopped halfway cannot affect this
// one. The result of the parse is not looked at: a file that cannot be read shows as a count of 0
// or of the entries gathered until then.
int xfFormatExportHeader::Read(const QString& path)
{
    RemoveAll();
    m_filePath = path;
    m_state = Outside;
    m_headState = HeadNone;
    m_characterEvents = true;
    ParseFile(path);
    return GetCount();
}

const xfExportedFormatAttributes* xfFormatExportHeader::FindFormat(const QString& name) const
{
    for (const auto& entry : m_entries)
        if (entry->m_name == name)
            return entry.get();
    return nullptr;
}

// Moves inward one level per matching element: QVDOC, then QVHEAD, then a child of the head.
// Inside QVFMTS nothing changes here, because the entries are taken at their end elements.
void xfFormatExportHeader::OnStartElement()
{
    const ZXMLReaderNode* node = GetCurrentNode();
    if (!node)
        return;
    const QString& name = node->GetName();
    if (m_state == Outside) {
        if (name == kDoc)
            m_state = InDocument;
    } else if (m_state == InDocument) {
        if (name == kHead)
            m_state = InHead;
    } else if (m_state == InHead && m_headState == HeadNone) {
        m_headState = name == kFormats ? HeadFormats : HeadOther;
    }
}

// Undoes the steps of OnStartElement. While in the head, the end is passed on, and QVHEAD's own
// end leads back to InDocument.
void xfFormatExportHeader::OnEndElement()
{
    const ZXMLReaderNode* node = GetCurrentNode();
    if (!node)
        return;
    if (m_state == InDocument) {
        if (node->GetName() == kDoc) {
            m_state = Outside;
            m_headState = HeadNone;
        }
    } else if (m_state == InHead) {
        OnEndHeadElement();
    }
}

// Relies on OnEndElement having checked the current node for null.
void xfFormatExportHeader::OnEndHeadElement()
{
    const ZXMLReaderNode* node = GetCurrentNode();
    const QString& name = node->GetName();
    switch (m_headState) {
    case HeadOther:
        if (name == kComponent)
            m_componentText = node->GetText();
        // The end of a head child makes the next sibling count as a new one. Children are taken as
        // flat: a nested element's end would already lead back to HeadNone.
        m_headState = HeadNone;
        break;
    case HeadFormats:
        if (name == kFormats) {
            m_headState = HeadNone;
        } else {
            // Within QVFMTS, an end element of another name counts as an entry; the name QVFMT
            // itself is not compared.
            auto entry = std::make_unique<xfExportedFormatAttributes>();
            node->GetProperty(QStringLiteral("name"), &entry->m_name);
            node->GetProperty(QStringLiteral("hierarchy"), &entry->m_hierarchy);
            node->GetProperty(QStringLiteral("summary"), &entry->m_summary);
            m_entries.push_back(std::move(entry));
        }
        break;
    default:
        // With no child open, the end can close the head itself.
        if (name == kHead)
            m_state = InDocument;
        break;
    }
}
