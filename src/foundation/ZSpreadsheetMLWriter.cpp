/*
 * Produces the workbook as a stream, writing each element as the caller asks for it and keeping
 * only flags for what is open. Workbook, styles, worksheet, table and column tags go through the
 * element functions of the base class. Rows, cells and data are built as text in a shared line
 * buffer and written raw, which is why they have their own escaping. The End methods call the End
 * method of the level inside them, and each does nothing when its level is closed, so they can be
 * called at any time.
 */
#include "foundation/ZSpreadsheetMLWriter.h"

#include <QByteArray>

namespace {
// Bound below both as the default namespace and to the ss prefix. Attributes without a prefix do
// not take the default namespace in XML, hence the ss: on the attribute names.
const QString kSpreadsheetNs = QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet");

// Appends `text` as UTF-8 the way the XML writer writes texts and attribute
// values: characters XML cannot carry (controls, U+FFFE, U+FFFF, surrogates
// standing alone) become blanks; &, <, >, " and carriage return become
// references, and in an attribute line feeds and tabs too. One pass over the
// UTF-16 text and no allocation, since rows and cells are written many
// thousands of times per workbook.
void appendEscaped(std::string& out, QStringView text, bool attribute)
{
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c < 0x80) {
            switch (c) {
            case u'<': out += "&lt;"; break;
            case u'>': out += "&gt;"; break;
            case u'&': out += "&amp;"; break;
            case u'"': out += "&quot;"; break;
            // XML parsers turn a literal carriage return into a line feed, so only a reference
            // keeps it.
            case u'\r': out += "&#13;"; break;
            case u'\n':
                // Parsers turn literal line feeds and tabs in attribute values into blanks; in
                // element text they survive as they are.
                if (attribute)
                    out += "&#10;";
                else
                    out += '\n';
                break;
            case u'\t':
                if (attribute)
                    out += "&#9;";
                else
                    out += '\t';
                break;
            default:
                out += c < 0x20 ? ' ' : char(c);
                break;
            }
        } else if (c < 0x800) {
            // Two bytes, with the upper bits in the first: U+00E9 becomes C3 A9.
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
            // The pair is tested before single surrogates, which would otherwise turn it into two
            // blanks. D83D DE00 combines to U+1F600 and is written as F0 9F 98 80; the extra step
            // of i skips the low half.
            const char32_t u = QChar::surrogateToUcs4(c, p[i + 1]);
            ++i;
            out += char(0xF0 | (u >> 18));
            out += char(0x80 | ((u >> 12) & 0x3F));
            out += char(0x80 | ((u >> 6) & 0x3F));
            out += char(0x80 | (u & 0x3F));
        } else if (QChar::isSurrogate(c) || c == 0xFFFE || c == 0xFFFF) {
            out += ' ';
        } else {
            // Everything else up to U+FFFD takes three bytes, such as E2 82 AC for U+20AC.
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
}

// ` name="value"`, the value escaped.
void appendAttribute(std::string& out, const char* name, QStringView value)
{
    // The leading blank lets this follow directly on a tag name or another attribute. The name
    // goes out unescaped, so it must already be a valid XML name.
    out += ' ';
    out += name;
    out += "=\"";
    appendEscaped(out, value, true);
    out += '"';
}

} // namespace

void ZSpreadsheetMLWriter::flushLine()
{
    // The byte array only points into m_line and copies nothing, so the buffer may be cleared only
    // after the write. Each method that uses m_line ends here, so the next one finds it empty.
    WriteRaw(QByteArray::fromRawData(m_line.data(), qsizetype(m_line.size())));
    m_line.clear();
}

ZSpreadsheetMLWriter::~ZSpreadsheetMLWriter()
{
    // The end tags have to be written here, while the flags and the base class still exist.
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
    // An open worksheet is not ended implicitly, unlike a table or row: the call returns 0 and the
    // caller must use EndWorksheet first.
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
    // Starts the closing chain from the inside out: EndTable calls EndRow, which calls EndCell, so
    // the end tags come out properly nested.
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
    // The comparison is exact, so only -1 itself asks for fitting. Other widths are rounded to two
    // decimals: 64.256 is written as 64.26. SpreadsheetML expects columns ahead of the rows of
    // their table, an order the caller keeps.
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
    m_line += "<ss:Row";
    if (!style.isEmpty())
        appendAttribute(m_line, "ss:StyleID", style);
    m_line += ">\n";
    flushLine();
    m_row = true;
    return 1;
}

int ZSpreadsheetMLWriter::EndRow()
{
    if (!m_row)
        return 0;
    EndCell();
    // The start tag was written raw, so the end tag is too, instead of going through
    // WriteEndElement.
    WriteRaw("</ss:Row>\n");
    m_row = false;
    return 1;
}

int ZSpreadsheetMLWriter::StartCell(int index, const QString& style)
{
    if (!m_row)
        return 0;
    EndCell();
    m_line += "<ss:Cell";
    // In SpreadsheetML, ss:Index counts columns from 1, and a cell without it follows the one
    // before. After StartCell(5), a plain StartCell() therefore fills column 6.
    if (index != -1) {
        m_line += " ss:Index=\"";
        m_line += std::to_string(index);
        m_line += '"';
    }
    if (!style.isEmpty())
        appendAttribute(m_line, "ss:StyleID", style);
    m_line += ">\n";
    flushLine();
    m_cell = true;
    return 1;
}

int ZSpreadsheetMLWriter::EndCell()
{
    if (!m_cell)
        return 0;
    WriteRaw("</ss:Cell>\n");
    m_cell = false;
    return 1;
}

int ZSpreadsheetMLWriter::AddStringData(const QString& text, const QString& type)
{
    if (!m_cell)
        return 0;
    m_line += "<ss:Data";
    appendAttribute(m_line, "ss:Type", type.isEmpty() ? QStringView(u"String") : QStringView(type));
    // Either way the cell itself stays open; EndCell writes its end tag, called directly or by the
    // next StartCell or EndRow.
    if (text.isEmpty()) {
        m_line += "/>\n";
    } else {
        m_line += '>';
        appendEscaped(m_line, text, false);
        m_line += "</ss:Data>\n";
    }
    flushLine();
    return 0;
}

int ZSpreadsheetMLWriter::AddNumberData(double value)
{
    if (!m_cell)
        return 0;
    m_line += "<ss:Data ss:Type=\"Number\">";
    // Six decimals are always written: 2.5 gives 2.500000, and 0.12345678 is rounded to 0.123457.
    appendEscaped(m_line, QString::asprintf("%lf", value), false);
    m_line += "</ss:Data>\n";
    flushLine();
    return 1;
}

int ZSpreadsheetMLWriter::StartStyles()
{
    // A repeated call writes nothing and leaves the open section in use.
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
    // The previous style ends before the check, so consecutive StartStyle calls give siblings and
    // not nested styles.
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
    // A size of 0 or less, an empty font name or a false bold each leaves out its attribute, while
    // the font element is still written.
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
    // The last argument is true for elements without content, as for columns and fonts, and no
    // WriteEndElement call follows.
    WriteStartElement(QStringLiteral("ss:NumberFormat"), &attrs, true);
    return 0;
}
