#include "foundation/ZSpreadsheetMLWriter.h"

namespace {
const QString kSpreadsheetNs = QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet");
}

ZSpreadsheetMLWriter::~ZSpreadsheetMLWriter()
{
    EndWorkbook();
}

int ZSpreadsheetMLWriter::Open(const QString& path)
{
    if (!ZXMLWriter::Open(path, "UTF-8"))
        return 0;
    WriteRaw("<?mso-application progid=\"Excel.Sheet\"?>\n");
    return 1;
}

int ZSpreadsheetMLWriter::StartWorkbook()
{
    if (!IsOpen() || m_workbook)
        return 0;
    ZXMLNodePropertyArray ns;
    ns.Add(QStringLiteral("xmlns"), kSpreadsheetNs);
    ns.Add(QStringLiteral("xmlns:o"), QStringLiteral("urn:schemas-microsoft-com:office:office"));
    ns.Add(QStringLiteral("xmlns:x"), QStringLiteral("urn:schemas-microsoft-com:office:excel"));
    ns.Add(QStringLiteral("xmlns:ss"), kSpreadsheetNs);
    ns.Add(QStringLiteral("xmlns:html"), QStringLiteral("http://www.w3.org/TR/REC-html40"));
    WriteStartElement(QStringLiteral("ss:Workbook"), &ns);
    m_workbook = true;
    return 1;
}

int ZSpreadsheetMLWriter::EndWorkbook()
{
    if (!m_workbook)
        return 0;
    EndWorksheet();
    // A styles section left open would leave the end tag unmatched.
    EndStyles();
    WriteEndElement(QStringLiteral("ss:Workbook"));
    m_workbook = false;
    return 1;
}

int ZSpreadsheetMLWriter::StartWorksheet(const QString& name)
{
    if (!m_workbook || m_worksheet)
        return 0;
    // Styles come before the worksheets; never nest a sheet inside them.
    EndStyles();
    ZXMLNodePropertyArray attrs;
    // Escaped like every attribute value, so a name with ", & or < keeps
    // the document well-formed.
    attrs.Add(QStringLiteral("ss:Name"), name.isNull() ? QStringLiteral("") : name);
    WriteStartElement(QStringLiteral("ss:Worksheet"), &attrs);
    m_worksheet = true;
    return 1;
}

int ZSpreadsheetMLWriter::EndWorksheet()
{
    if (!m_worksheet)
        return 0;
    EndTable();
    WriteEndElement(QStringLiteral("ss:Worksheet"));
    m_worksheet = false;
    return 1;
}

int ZSpreadsheetMLWriter::StartTable()
{
    EndTable();
    if (!m_worksheet)
        return 0;
    WriteStartElement(QStringLiteral("ss:Table"));
    m_table = true;
    return 1;
}

int ZSpreadsheetMLWriter::EndTable()
{
    if (!m_table)
        return 0;
    EndRow();
    WriteEndElement(QStringLiteral("ss:Table"));
    m_table = false;
    return 1;
}

int ZSpreadsheetMLWriter::AddColumn(double width)
{
    if (!m_table)
        return 0;
    ZXMLNodePropertyArray attrs;
    if (width == -1)
        attrs.Add(QStringLiteral("ss:AutoFitWidth"), QStringLiteral("1"));
    else
        attrs.Add(QStringLiteral("ss:Width"), QString::asprintf("%.2lf", width));
    WriteStartElement(QStringLiteral("ss:Column"), &attrs, true);
    return 0;
}

int ZSpreadsheetMLWriter::StartRow(const QString& style)
{
    EndRow();
    if (!m_table)
        return 0;
    ZXMLNodePropertyArray attrs;
    if (!style.isEmpty())
        attrs.Add(QStringLiteral("ss:StyleID"), style);
    WriteStartElement(QStringLiteral("ss:Row"), &attrs);
    m_row = true;
    return 1;
}

int ZSpreadsheetMLWriter::EndRow()
{
    if (!m_row)
        return 0;
    EndCell();
    WriteEndElement(QStringLiteral("ss:Row"));
    m_row = false;
    return 1;
}

int ZSpreadsheetMLWriter::StartCell(int index, const QString& style)
{
    if (!m_row)
        return 0;
    EndCell();
    ZXMLNodePropertyArray attrs;
    if (index != -1)
        attrs.Add(QStringLiteral("ss:Index"), QString::asprintf("%d", index));
    if (!style.isEmpty())
        attrs.Add(QStringLiteral("ss:StyleID"), style);
    WriteStartElement(QStringLiteral("ss:Cell"), &attrs);
    m_cell = true;
    return 1;
}

int ZSpreadsheetMLWriter::EndCell()
{
    if (!m_cell)
        return 0;
    WriteEndElement(QStringLiteral("ss:Cell"));
    m_cell = false;
    return 1;
}

int ZSpreadsheetMLWriter::AddStringData(const QString& text, const QString& type)
{
    if (!m_cell)
        return 0;
    ZXMLNodePropertyArray attrs;
    attrs.Add(QStringLiteral("ss:Type"), type.isEmpty() ? QStringLiteral("String") : type);
    if (text.isEmpty())
        WriteStartElement(QStringLiteral("ss:Data"), &attrs, true);
    else
        WriteElement(QStringLiteral("ss:Data"), text, &attrs, true);
    return 0;
}

int ZSpreadsheetMLWriter::AddNumberData(double value)
{
    if (!m_cell)
        return 0;
    ZXMLNodePropertyArray attrs;
    attrs.Add(QStringLiteral("ss:Type"), QStringLiteral("Number"));
    WriteElement(QStringLiteral("ss:Data"), QString::asprintf("%lf", value), &attrs, true);
    return 1;
}

int ZSpreadsheetMLWriter::StartStyles()
{
    if (m_styles)
        return 0;
    WriteStartElement(QStringLiteral("ss:Styles"));
    m_styles = true;
    return 1;
}

int ZSpreadsheetMLWriter::EndStyles()
{
    if (!m_styles)
        return 0;
    EndStyle();
    WriteEndElement(QStringLiteral("ss:Styles"));
    m_styles = false;
    return 1;
}

int ZSpreadsheetMLWriter::StartStyle(const QString& id, const QString& name, const QString& parent)
{
    EndStyle();
    if (!m_styles)
        return 0;
    ZXMLNodePropertyArray attrs;
    if (!id.isEmpty())
        attrs.Add(QStringLiteral("ss:ID"), id);
    if (!name.isEmpty())
        attrs.Add(QStringLiteral("ss:Name"), name);
    if (!parent.isEmpty())
        attrs.Add(QStringLiteral("ss:Parent"), parent);
    WriteStartElement(QStringLiteral("ss:Style"), &attrs);
    m_style = true;
    return 1;
}

int ZSpreadsheetMLWriter::EndStyle()
{
    if (!m_style)
        return 0;
    WriteEndElement(QStringLiteral("ss:Style"));
    m_style = false;
    return 1;
}

int ZSpreadsheetMLWriter::AddFont(const QString& fontName, int size, bool bold)
{
    if (!m_style)
        return 0;
    ZXMLNodePropertyArray attrs;
    if (!fontName.isEmpty())
        attrs.Add(QStringLiteral("ss:FontName"), fontName);
    if (size > 0)
        attrs.Add(QStringLiteral("ss:Size"), QString::asprintf("%d", size));
    if (bold)
        attrs.Add(QStringLiteral("ss:Bold"), QStringLiteral("1"));
    WriteStartElement(QStringLiteral("ss:Font"), &attrs, true);
    return 0;
}

int ZSpreadsheetMLWriter::AddNumberFormat(const QString& format)
{
    if (!m_style)
        return 0;
    ZXMLNodePropertyArray attrs;
    if (!format.isEmpty())
        attrs.Add(QStringLiteral("ss:Format"), format);
    WriteStartElement(QStringLiteral("ss:NumberFormat"), &attrs, true);
    return 0;
}
