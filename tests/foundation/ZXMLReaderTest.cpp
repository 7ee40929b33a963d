#include "foundation/ZXMLReader.h"
#include "foundation/ZXMLWriter.h"
#include "common/TestSupport.h"
#include "ZXMLTestFixtures.h"

#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

#include <stdexcept>


using qv::test::freshFolder;
using qv::test::writeFile;

namespace {

// Records every handler call and keeps each element's text by name.
class RecordingReader : public ZXMLReader
{
public:
    QStringList calls;
    QStringList errors;
    QMap<QString, QString> texts;
    QMap<QString, QByteArray> cdata;
    QString stopAt;
    QString stopParserAt;
    QString throwAt;

protected:
    void OnStartElement() override
    {
        const QString name = GetCurrentNode()->GetName();
        calls << "start:" + name;
        if (name == stopAt)
            m_done = 1;
        if (name == stopParserAt)
            StopParser();
        if (name == throwAt)
            throw std::runtime_error("handler failed");
    }
    void OnEndTag() override { calls << "endtag:" + GetCurrentNode()->GetName(); }
    void OnCharacters() override { calls << "chars"; }
    void OnCData() override { calls << "cdata"; }
    void OnEndElement() override
    {
        const ZXMLReaderNode* node = GetCurrentNode();
        calls << "end:" + node->GetName();
        texts[node->GetName()] = node->GetText();
        cdata[node->GetName()] = node->GetCData();
    }
    void OnError(const QString& message) override
    {
        errors << message;
        ZXMLReader::OnError(message);
    }
    void OnFatalError(const QString& message) override
    {
        errors << message;
        ZXMLReader::OnFatalError(message);
    }
};

} // namespace

TEST(ZXMLReader, UndeclaredEntityReachesTheErrorHandler)
{
    RecordingReader reader;
    EXPECT_NE(reader.ParseFile(xmlFixture("undeclared-entity.xml")), 0);
    ASSERT_FALSE(reader.errors.isEmpty());
    EXPECT_TRUE(reader.errors.first().contains("chips")) << qPrintable(reader.errors.first());
    EXPECT_TRUE(reader.GetErrorText().startsWith("xmlSAXUserParseFile returned error "));

    // The same in memory, also when the document declares other entities.
    RecordingReader memory;
    EXPECT_EQ(memory.ParseMemory("<!DOCTYPE d [<!ENTITY ok \"fine\">]><d>&ok;&nope;</d>"), 0);
    EXPECT_FALSE(memory.errors.isEmpty());
}

TEST(ZXMLReader, TextsOfElements)
{
    struct Case {
        const char* doc;
        const char* element;
        QString text;
    };
    const Case cases[] = {
        {"<A>\n</A>", "A", ""},
        {"<A>\r\n</A>", "A", ""}, // the parser makes CR LF one LF first
        {"<A>\n  </A>", "A", "\n  "},
        {"<A>x<B/>y</A>", "A", "xy"},
        {"<A>x<B/>y</A>", "B", ""},
        {"<A>Tom &amp; &quot;Jerry&quot; &#x20AC;</A>", "A", QStringLiteral("Tom & \"Jerry\" \u20ac")},
        {"<A>a<![CDATA[<raw>]]>b</A>", "A", "ab"},
        // plain ASCII, the highest ASCII byte, and UTF-8 at either end
        {"<A>QVCUSTSFL 0123\t~</A>", "A", QStringLiteral("QVCUSTSFL 0123\t~")},
        {"<A>x\x7f</A>", "A", QString::fromLatin1("x\x7f")},
        {"<A>Citt\xc3\xa0</A>", "A", QStringLiteral("Citt\u00e0")},
        {"<A>\xe2\x82\xac 12</A>", "A", QStringLiteral("\u20ac 12")},
    };
    for (const Case& c : cases) {
        RecordingReader reader;
        EXPECT_EQ(reader.ParseMemory(c.doc), 0);
        EXPECT_EQ(reader.GetResult(), 0) << c.doc;
        ASSERT_TRUE(reader.texts.contains(c.element)) << c.doc;
        EXPECT_EQ(reader.texts[c.element], c.text) << c.doc;
    }

    RecordingReader reader;
    reader.ParseMemory("<A>a<![CDATA[<raw>]]>b<![CDATA[&]]></A>");
    EXPECT_EQ(reader.cdata["A"], "<raw>&");
    EXPECT_EQ(reader.calls, (QStringList{"start:A", "chars", "cdata", "chars", "cdata", "endtag:A", "end:A"}));
}

TEST(ZXMLReader, AttributesBecomeProperties)
{
    class Reader : public ZXMLReader
    {
    public:
        QString value = "preset";
        QString missing = "preset";
        bool emptyFound = false;
        bool otherCaseFound = true;
        QStringList names;

    protected:
        void OnStartElement() override
        {
            ZXMLReaderNode* node = GetCurrentNode();
            for (int i = 0; i < node->GetProperties().GetSize(); ++i)
                names << node->GetProperties().GetAt(i)->GetName();
            if (node->GetName() != "ss:Row")
                return;
            node->GetProperty("ss:V", &value);
            node->GetProperty("nope", &missing);
            const ZXMLNodeProperty* empty = node->GetProperty("e");
            emptyFound = empty && empty->GetValue().isEmpty() && !empty->GetValue().isNull();
            otherCaseFound = node->GetProperty("SS:V") != nullptr;
        }
    } reader;
    reader.ParseMemory("<ss:W xmlns:ss=\"urn:x\"><ss:Row ss:V=\"a &amp; &lt;b&gt; \xc3\xa8\" e=\"\"/></ss:W>");
    EXPECT_EQ(reader.GetResult(), 0);
    EXPECT_EQ(reader.value, QStringLiteral("a & <b> \u00e8"));
    EXPECT_EQ(reader.missing, "preset");
    EXPECT_TRUE(reader.emptyFound);
    EXPECT_FALSE(reader.otherCaseFound);
    EXPECT_EQ(reader.names, (QStringList{"xmlns:ss", "ss:V", "e"}));
}

// The attributes read the same at the start and at the end of an element,
// by position, by name and as properties; an element whose start handler
// dropped them has none at its end, and its neighbours keep theirs.
TEST(ZXMLReader, AttributesAtStartAndEndAndDropped)
{
    class Reader : public ZXMLReader
    {
    public:
        QStringList atStart;
        QStringList atEnd;

    protected:
        static QString describe(const ZXMLReaderNode& node)
        {
            QStringList parts;
            for (int i = 0; i < node.GetAttributeCount(); ++i)
                parts << QString::fromUtf8(node.GetAttributeNameBytes(i)) + "="
                             + QString::fromUtf8(node.GetAttributeValueBytes(i));
            QByteArrayView o;
            const bool hasO = node.GetAttributeBytes("O", &o);
            QString property;
            node.GetProperty("O", &property);
            return node.GetName() + "[" + parts.join(',') + "] O:" + (hasO ? QString::fromUtf8(o) : "-") + " "
                   + property + " #" + QString::number(node.GetProperties().GetSize());
        }
        void OnStartElement() override
        {
            ZXMLReaderNode* node = GetCurrentNode();
            atStart << describe(*node);
            if (node->GetName() == "DROP")
                node->DropAttributes();
        }
        void OnEndElement() override { atEnd << describe(*GetCurrentNode()); }
    } reader;
    reader.ParseMemory(R"(<R><A O="one" e=""/><DROP O="two"/><B O="thr&amp;ee">t</B><C/></R>)");
    EXPECT_EQ(reader.GetResult(), 0);
    const QStringList expectedStart = {
        "R[] O:-  #0",
        "A[O=one,e=] O:one one #2",
        "DROP[O=two] O:two two #1",
        "B[O=thr&ee] O:thr&ee thr&ee #1",
        "C[] O:-  #0",
    };
    EXPECT_EQ(reader.atStart, expectedStart);
    // Properties made at the start stay; the dropped element has no bytes.
    const QStringList expectedEnd = {
        "A[O=one,e=] O:one one #2",
        "DROP[] O:- two #1",
        "B[O=thr&ee] O:thr&ee thr&ee #1",
        "C[] O:-  #0",
        "R[] O:-  #0",
    };
    EXPECT_EQ(reader.atEnd, expectedEnd);
}

TEST(ZXMLReader, DoneFlagSilencesTheRestOfTheParse)
{
    RecordingReader reader;
    reader.stopAt = "B";
    reader.ParseMemory("<A>x<B>y</B><C/></A>");
    EXPECT_EQ(reader.calls, (QStringList{"start:A", "chars", "start:B"}));
    EXPECT_TRUE(reader.IsDone());

    // The next parse starts afresh.
    reader.calls.clear();
    reader.stopAt.clear();
    reader.ParseMemory("<D/>");
    EXPECT_EQ(reader.calls, (QStringList{"start:D", "endtag:D", "end:D"}));
}

TEST(ZXMLReader, StoppingTheParserLeavesTheRestUnread)
{
    // What follows the stop is never read: a broken tail is no failure.
    RecordingReader reader;
    reader.stopParserAt = "B";
    EXPECT_EQ(reader.ParseMemory("<A>x<B>y</B><C></A>"), 0);
    EXPECT_EQ(reader.calls, (QStringList{"start:A", "chars", "start:B"}));
    EXPECT_TRUE(reader.IsDone());
    EXPECT_EQ(reader.GetResult(), 0);
    EXPECT_TRUE(reader.errors.isEmpty());

    // An error before the stop still fails the parse.
    RecordingReader early;
    early.stopParserAt = "B";
    early.ParseMemory("<A>&nope;<B/></A>");
    EXPECT_NE(early.GetResult(), 0);

    // The next parse starts afresh and reads to the end.
    reader.calls.clear();
    reader.stopParserAt.clear();
    reader.ParseMemory("<D><E/></D>");
    EXPECT_EQ(reader.calls, (QStringList{"start:D", "start:E", "endtag:E", "end:E", "endtag:D", "end:D"}));
    EXPECT_EQ(reader.GetResult(), 0);
}

TEST(ZXMLReader, FailuresAreReportedNotThrown)
{
    RecordingReader reader;
    EXPECT_EQ(reader.ParseMemory("<A><B></A>"), 0);
    EXPECT_NE(reader.GetResult(), 0);
    EXPECT_TRUE(reader.GetErrorText().startsWith("xmlSAXUserParseMemory returned error "));

    // The elements it left open keep their names after the parser is gone.
    ASSERT_NE(reader.GetCurrentNode(), nullptr);
    EXPECT_EQ(reader.GetCurrentNode()->GetName(), "B");
    EXPECT_EQ(reader.GetCurrentNode()->GetNameBytes(), "B");

    // Elements left open by the failed parse do not adopt the next document.
    reader.ParseMemory("<C>z</C>");
    EXPECT_EQ(reader.GetResult(), 0);
    EXPECT_EQ(reader.GetCurrentNode(), nullptr);

    EXPECT_NE(reader.ParseFile(freshFolder() + "/missing.xml"), 0);
    EXPECT_TRUE(reader.GetErrorText().startsWith("xmlSAXUserParseFile returned error "));

    reader.ParseMemory(QByteArray());
    EXPECT_NE(reader.GetResult(), 0);

    RecordingReader throwing;
    throwing.throwAt = "B";
    EXPECT_EQ(throwing.ParseMemory("<A><B/><C/></A>"), 0);
    EXPECT_EQ(throwing.GetErrorText(), "handler failed");
    EXPECT_FALSE(throwing.calls.contains("start:C"));
}

TEST(ZXMLReader, OutsideEntitiesAreNeverRead)
{
    const QString folder = freshFolder();
    ASSERT_TRUE(writeFile(folder + "/secret.txt", "TOPSECRET"));
    const QByteArray doc = "<?xml version=\"1.0\"?>\n<!DOCTYPE d [<!ENTITY x SYSTEM \"file://" +
                           QFile::encodeName(folder) + "/secret.txt\">]>\n<d>[&x;]</d>\n";
    ASSERT_TRUE(writeFile(folder + "/xxe.xml", doc));
    RecordingReader reader;
    reader.ParseFile(folder + "/xxe.xml");
    EXPECT_FALSE(reader.texts.value("d").contains("TOPSECRET"));
    EXPECT_EQ(reader.GetFileName(), folder + "/xxe.xml");
}

TEST(ZXMLReader, ReadsBackWhatTheWriterWrote)
{
    const QString path = freshFolder() + "/round.xml";
    const QString value = QStringLiteral("a\"b' & <c> \r\n\t\u00e8\u20ac");
    const QString text = QStringLiteral("x < y & \"z\" \u00e8");
    {
        ZXMLWriter writer;
        ASSERT_TRUE(writer.Open(path, "UTF-8"));
        ZXMLNodePropertyArray attrs;
        attrs.Add("v", value);
        writer.WriteStartElement("doc", &attrs);
        writer.WriteElementString("t", text, &attrs, true);
        writer.WriteEndElement("doc");
    }
    class Reader : public ZXMLReader
    {
    public:
        QStringList values;
        QString text;

    protected:
        void OnStartElement() override
        {
            QString v;
            GetCurrentNode()->GetProperty("v", &v);
            values << v;
        }
        void OnEndElement() override
        {
            if (GetCurrentNode()->GetName() == "t")
                text = GetCurrentNode()->GetText();
        }
    } reader;
    EXPECT_EQ(reader.ParseFile(path), 0);
    // Line breaks and tabs in attribute values survive too.
    EXPECT_EQ(reader.values, (QStringList{value, value}));
    EXPECT_EQ(reader.text, text);
}

// The reader hands the parser a memory buffer a few kilobytes at a time:
// texts and attribute values that straddle those pieces arrive whole, and
// a reader reused for another document names its elements afresh.
TEST(ZXMLReader, LongDocumentsFromMemoryReadWhole)
{
    QByteArray doc = "<DOC>";
    QStringList expected;
    for (int i = 0; i < 3000; ++i) {
        // Texts of 1 to about 150 characters, some beyond a short copy.
        const QByteArray text = QByteArray::number(i) + QByteArray(i % 150, char('a' + i % 26));
        doc += "<E" + QByteArray::number(i % 7) + " v=\"" + text + "\">" + text + "</E" + QByteArray::number(i % 7)
            + ">";
        expected << QString::fromLatin1(text);
    }
    doc += "</DOC>";
    ASSERT_GT(doc.size(), 200000);

    class Collecting : public ZXMLReader
    {
    public:
        QStringList texts;
        int mismatches = 0;

    protected:
        void OnEndElement() override
        {
            const ZXMLReaderNode* node = GetCurrentNode();
            if (node->GetNameBytes() == "DOC")
                return;
            QString value;
            node->GetProperty(QStringLiteral("v"), &value);
            if (value != node->GetText())
                ++mismatches;
            texts << node->GetText();
        }
    };
    Collecting reader;
    EXPECT_EQ(reader.ParseMemory(doc), 0);
    EXPECT_EQ(reader.GetResult(), 0);
    EXPECT_EQ(reader.mismatches, 0);
    EXPECT_EQ(reader.texts, expected);

    RecordingReader again;
    again.ParseMemory("<R><X>1</X></R>");
    again.ParseMemory("<S><Y>2</Y></S>");
    EXPECT_EQ(again.calls.filter("start:"), (QStringList{"start:R", "start:X", "start:S", "start:Y"}));
    EXPECT_EQ(again.texts["Y"], "2");
}
