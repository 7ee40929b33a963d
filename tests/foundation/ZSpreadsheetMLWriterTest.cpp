#include "foundation/ZSpreadsheetMLWriter.h"
#include "common/TestSupport.h"
#include "ZXMLTestFixtures.h"

#include <QStringList>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>


using qv::test::freshFolder;
using qv::test::readFile;

namespace {

const QByteArray kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<?mso-application progid=\"Excel.Sheet\"?>\n";

// Runs `body` on an opened writer inside a table row and returns what it
// wrote between the row's start tag and whatever follows.
QByteArray written(const std::function<void(ZSpreadsheetMLWriter&)>& body)
{
    const QString path = freshFolder() + "/book.xml";
    {
        ZSpreadsheetMLWriter writer;
        EXPECT_EQ(writer.Open(path), 1);
        body(writer);
    }
    return readFile(path);
}

struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;

Doc parse(const QByteArray& bytes)
{
    return Doc(xmlReadMemory(bytes.constData(), static_cast<int>(bytes.size()), "book.xml", nullptr,
                             XML_PARSE_NONET));
}

QString prop(xmlNode* node, const char* name)
{
    static const xmlChar ns[] = "urn:schemas-microsoft-com:office:spreadsheet";
    xmlChar* v = xmlGetNsProp(node, reinterpret_cast<const xmlChar*>(name), ns);
    const QString value = v ? QString::fromUtf8(reinterpret_cast<const char*>(v)) : QString();
    xmlFree(v);
    return value;
}

QString text(xmlNode* node)
{
    xmlChar* v = xmlNodeGetContent(node);
    const QString value = QString::fromUtf8(reinterpret_cast<const char*>(v));
    xmlFree(v);
    return value;
}

std::vector<xmlNode*> elements(xmlNode* parent, const char* name)
{
    std::vector<xmlNode*> found;
    for (xmlNode* n = parent ? parent->children : nullptr; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, reinterpret_cast<const xmlChar*>(name)))
            found.push_back(n);
    }
    return found;
}

// The export's sequence: styles, one sheet, column widths, a header row and
// records.
void writeExport(ZSpreadsheetMLWriter& w, const QString& sheet, const QStringList& headers,
                 const QList<QStringList>& records)
{
    w.StartWorkbook();
    w.StartStyles();
    w.StartStyle("Dft");
    w.AddFont("Arial", 9, false);
    w.StartStyle("sHeader");
    w.AddFont("Arial", 9, true);
    w.StartStyle("sDateCell");
    w.AddFont("Arial", 9, false);
    w.AddNumberFormat("yyyy/mm/dd");
    w.StartStyle("sNumberCell");
    w.AddFont("Arial", 9, false);
    w.AddNumberFormat("#,##0");
    w.EndStyles();
    w.StartWorksheet(sheet);
    w.StartTable();
    w.AddColumn(-1);
    w.AddColumn(12.5);
    w.StartRow("sHeader");
    for (const QString& h : headers) {
        w.StartCell();
        w.AddStringData(h);
    }
    for (const QStringList& record : records) {
        w.StartRow();
        w.StartCell(-1, "sNumberCell");
        w.AddNumberData(record.size());
        for (int i = 0; i < record.size(); ++i) {
            w.StartCell(i + 2);
            w.AddStringData(record[i]);
        }
    }
}

} // namespace

TEST(ZSpreadsheetMLWriter, WorkbookIsWellFormedAndReadsBack)
{
    const QString sheet = QStringLiteral("Q1 \"A&B\" <draft>");
    const QList<QStringList> records = {
        {QStringLiteral("Tom & Jerry"), QStringLiteral("a < b"), QStringLiteral("say \"hi\"")},
        {QStringLiteral("caf\u00e9 \u20ac"), QString(), QStringLiteral("x > y")},
    };
    const QByteArray bytes = written([&](ZSpreadsheetMLWriter& w) {
        writeExport(w, sheet, {"Count", "Name & Co", "<Notes>", "\"Quote\""}, records);
    });
    EXPECT_TRUE(bytes.startsWith(kHead));

    Doc doc = parse(bytes);
    ASSERT_TRUE(doc) << bytes.constData();
    xmlNode* root = xmlDocGetRootElement(doc.get());
    ASSERT_TRUE(root);
    EXPECT_STREQ(reinterpret_cast<const char*>(root->name), "Workbook");
    ASSERT_TRUE(root->ns);
    EXPECT_STREQ(reinterpret_cast<const char*>(root->ns->href), "urn:schemas-microsoft-com:office:spreadsheet");

    ASSERT_EQ(elements(root, "Styles").size(), 1u);
    const auto styles = elements(elements(root, "Styles")[0], "Style");
    ASSERT_EQ(styles.size(), 4u);
    EXPECT_EQ(prop(styles[1], "ID"), "sHeader");
    EXPECT_EQ(prop(elements(styles[1], "Font")[0], "Bold"), "1");
    EXPECT_EQ(prop(elements(styles[3], "NumberFormat")[0], "Format"), "#,##0");

    const auto sheets = elements(root, "Worksheet");
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(prop(sheets[0], "Name"), sheet);
    const auto tables = elements(sheets[0], "Table");
    ASSERT_EQ(tables.size(), 1u);
    const auto columns = elements(tables[0], "Column");
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(prop(columns[0], "AutoFitWidth"), "1");
    EXPECT_EQ(prop(columns[1], "Width"), "12.50");

    const auto rows = elements(tables[0], "Row");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(prop(rows[0], "StyleID"), "sHeader");
    QStringList header;
    for (xmlNode* cell : elements(rows[0], "Cell"))
        header << text(elements(cell, "Data")[0]);
    EXPECT_EQ(header, (QStringList{"Count", "Name & Co", "<Notes>", "\"Quote\""}));

    for (int r = 0; r < records.size(); ++r) {
        const auto cells = elements(rows[r + 1], "Cell");
        ASSERT_EQ(cells.size(), 4u);
        xmlNode* number = elements(cells[0], "Data")[0];
        EXPECT_EQ(prop(number, "Type"), "Number");
        EXPECT_EQ(text(number).toDouble(), 3.0);
        EXPECT_EQ(prop(cells[0], "StyleID"), "sNumberCell");
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(prop(cells[i + 1], "Index"), QString::number(i + 2));
            xmlNode* data = elements(cells[i + 1], "Data")[0];
            EXPECT_EQ(prop(data, "Type"), "String");
            EXPECT_EQ(text(data), records[r][i]);
        }
    }
}

TEST(ZSpreadsheetMLWriter, LayoutOfTheExport)
{
    const QByteArray bytes = written([](ZSpreadsheetMLWriter& w) {
        writeExport(w, "Sheet1", {"H"}, {{"v"}});
    });
    EXPECT_EQ(bytes, readFile(xmlFixture("workbook.xml")));
}

TEST(ZSpreadsheetMLWriter, ElementsOfOneCall)
{
    struct Case {
        const char* what;
        std::function<void(ZSpreadsheetMLWriter&)> call;
        QByteArray text;
    };
    const Case cases[] = {
        {"plain cell", [](ZSpreadsheetMLWriter& w) { w.StartCell(); }, "<ss:Cell>\n"},
        {"cell", [](ZSpreadsheetMLWriter& w) { w.StartCell(3, "s1"); }, "<ss:Cell ss:Index=\"3\" ss:StyleID=\"s1\">\n"},
        {"auto-fit", [](ZSpreadsheetMLWriter& w) { w.AddColumn(-1); }, "<ss:Column ss:AutoFitWidth=\"1\"/>\n"},
        {"width", [](ZSpreadsheetMLWriter& w) { w.AddColumn(12.5); }, "<ss:Column ss:Width=\"12.50\"/>\n"},
        {"empty string", [](ZSpreadsheetMLWriter& w) { w.StartCell(); w.AddStringData(QString()); },
         "<ss:Cell>\n<ss:Data ss:Type=\"String\"/>\n"},
        {"typed string", [](ZSpreadsheetMLWriter& w) { w.StartCell(); w.AddStringData("2024-01-31T00:00:00", "DateTime"); },
         "<ss:Cell>\n<ss:Data ss:Type=\"DateTime\">2024-01-31T00:00:00</ss:Data>\n"},
        {"number", [](ZSpreadsheetMLWriter& w) { w.StartCell(); w.AddNumberData(-1234.5); },
         "<ss:Cell>\n<ss:Data ss:Type=\"Number\">-1234.500000</ss:Data>\n"},
        {"second row closes cell and row", [](ZSpreadsheetMLWriter& w) { w.StartCell(); w.StartRow("x"); },
         "<ss:Cell>\n</ss:Cell>\n</ss:Row>\n<ss:Row ss:StyleID=\"x\">\n"},
        {"second cell closes the first", [](ZSpreadsheetMLWriter& w) { w.StartCell(); w.StartCell(); },
         "<ss:Cell>\n</ss:Cell>\n<ss:Cell>\n"},
    };
    const QByteArray prefix = "<ss:Table>\n<ss:Row>\n";
    for (const Case& c : cases) {
        const QByteArray bytes = written([&](ZSpreadsheetMLWriter& w) {
            w.StartWorkbook();
            w.StartWorksheet("S");
            w.StartTable();
            w.StartRow();
            c.call(w);
        });
        const qsizetype at = bytes.indexOf(prefix);
        ASSERT_GE(at, 0) << c.what;
        EXPECT_TRUE(bytes.mid(at + prefix.size()).startsWith(c.text)) << c.what << "\n" << bytes.constData();
        EXPECT_TRUE(bytes.endsWith("</ss:Row>\n</ss:Table>\n</ss:Worksheet>\n</ss:Workbook>\n")) << c.what;
        EXPECT_TRUE(parse(bytes)) << c.what;
    }
}

TEST(ZSpreadsheetMLWriter, CallsOutOfOrderWriteNothing)
{
    ZSpreadsheetMLWriter closed;
    EXPECT_EQ(closed.StartWorkbook(), 0);

    const QByteArray bytes = written([](ZSpreadsheetMLWriter& w) {
        EXPECT_EQ(w.StartWorksheet("early"), 0);
        EXPECT_EQ(w.StartTable(), 0);
        EXPECT_EQ(w.StartRow(), 0);
        EXPECT_EQ(w.StartCell(), 0);
        EXPECT_EQ(w.AddNumberData(1), 0);
        EXPECT_EQ(w.StartStyle("s"), 0);
        EXPECT_EQ(w.EndWorkbook(), 0);
        EXPECT_EQ(w.StartWorkbook(), 1);
        EXPECT_EQ(w.StartWorkbook(), 0);
        EXPECT_EQ(w.StartWorksheet("one"), 1);
        EXPECT_EQ(w.StartWorksheet("two"), 0);
        EXPECT_EQ(w.StartCell(), 0);
        EXPECT_EQ(w.EndWorksheet(), 1);
        EXPECT_EQ(w.EndWorksheet(), 0);
    });
    EXPECT_EQ(bytes, kHead +
                         "<ss:Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
                         "xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
                         "xmlns:x=\"urn:schemas-microsoft-com:office:excel\" "
                         "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\" "
                         "xmlns:html=\"http://www.w3.org/TR/REC-html40\">\n"
                         "<ss:Worksheet ss:Name=\"one\">\n</ss:Worksheet>\n</ss:Workbook>\n");
}

TEST(ZSpreadsheetMLWriter, OpenStylesNeverSwallowASheet)
{
    const QByteArray bytes = written([](ZSpreadsheetMLWriter& w) {
        w.StartWorkbook();
        w.StartStyles();
        w.StartStyle("s");
        EXPECT_EQ(w.StartWorksheet("S"), 1);
    });
    ASSERT_TRUE(parse(bytes)) << bytes.constData();
    EXPECT_TRUE(bytes.contains("</ss:Style>\n</ss:Styles>\n<ss:Worksheet"));

    const QByteArray unended = written([](ZSpreadsheetMLWriter& w) {
        w.StartWorkbook();
        w.StartStyles();
    });
    EXPECT_TRUE(parse(unended)) << unended.constData();

    // Opening fails for a folder that does not exist.
    ZSpreadsheetMLWriter w;
    EXPECT_EQ(w.Open(freshFolder() + "/no/book.xml"), 0);
}

// Rows, cells and data are written by the writer's own code; they must come
// out byte for byte as the general XML writer writes the same elements,
// whatever characters the texts hold.
TEST(ZSpreadsheetMLWriter, RowsAndCellsAsTheXmlWriterWritesThem)
{
    const QString texts[] = {
        QString(),
        QStringLiteral("plain"),
        QStringLiteral("Citt\u00e0 \u20ac ") + QString::fromUcs4(U"\U0001D11E"),
        QStringLiteral("a&b<c>d\"e'f"),
        QStringLiteral("cr\rlf\ntab\t"),
        QStringLiteral("ctl\x01\x1f") + QChar(0) + QChar(0x7f) + QChar(0x85),
        QStringLiteral("lone ") + QChar(0xD834) + QStringLiteral(" low ") + QChar(0xDD1E),
        QStringLiteral("ends high") + QChar(0xD834),
        QString(QChar(0xFFFE)) + QChar(0xFFFF) + QChar(0xFFFD),
    };
    const QByteArray mark = "<!--generic-->\n";
    for (const QString& text : texts) {
        const QByteArray bytes = written([&](ZSpreadsheetMLWriter& w) {
            w.StartWorkbook();
            w.StartWorksheet("S");
            w.StartTable();
            w.StartRow(text);
            w.StartCell(7, text);
            w.AddStringData(text);
            w.AddStringData(text, text);
            w.AddNumberData(-1234.5);
            w.StartCell(-1);
            w.EndRow();
            w.WriteRaw(mark);
            auto attrs = [](std::initializer_list<std::pair<const char*, QString>> list) {
                auto a = std::make_unique<ZXMLNodePropertyArray>();
                for (const auto& [name, value] : list)
                    if (!value.isEmpty())
                        a->Add(QString::fromLatin1(name), value);
                return a;
            };
            w.WriteStartElement("ss:Row", attrs({{"ss:StyleID", text}}).get());
            w.WriteStartElement("ss:Cell", attrs({{"ss:Index", "7"}, {"ss:StyleID", text}}).get());
            for (const QString& type : {QStringLiteral("String"), text.isEmpty() ? QStringLiteral("String") : text}) {
                if (text.isEmpty())
                    w.WriteStartElement("ss:Data", attrs({{"ss:Type", type}}).get(), true);
                else
                    w.WriteElement("ss:Data", text, attrs({{"ss:Type", type}}).get());
            }
            w.WriteElement("ss:Data", "-1234.500000", attrs({{"ss:Type", "Number"}}).get());
            w.WriteEndElement("ss:Cell");
            w.WriteStartElement("ss:Cell");
            w.WriteEndElement("ss:Cell");
            w.WriteEndElement("ss:Row");
            w.WriteRaw(mark);
        });
        const qsizetype start = bytes.indexOf("<ss:Table>\n") + 11;
        const qsizetype middle = bytes.indexOf(mark);
        const qsizetype end = bytes.indexOf(mark, middle + 1);
        ASSERT_TRUE(start > 11 && middle > start && end > middle) << bytes.constData();
        const QByteArray own = bytes.mid(start, middle - start);
        const QByteArray generic = bytes.mid(middle + mark.size(), end - middle - mark.size());
        EXPECT_EQ(own, generic) << text.toStdString();
        EXPECT_TRUE(parse(bytes)) << bytes.constData();
    }
}
