/*
 * Checks an XML writer and its attribute list against exact bytes. Several cases go through
 * written(), which opens a writer on a new file, hands it to a lambda, closes it and reads the
 * file back, so one comparison covers declaration, markup and encoding. The others call Open and
 * Close themselves, because they look at the state before, between and after those calls. Writes
 * count only between a successful Open and the Close. The last case needs no file and tests the
 * list alone.
 */
#include "foundation/ZXMLWriter.h"
#include "common/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

using qv::test::freshFolder;
using qv::test::readFile;
using qv::test::writeFile;

namespace {

const QByteArray kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Runs `body` on a writer opened with "UTF-8" and returns the file.
template <typename F>
QByteArray written(F&& body, const char* encoding = "UTF-8")
{
    const QString path = freshFolder() + "/out.xml";
    ZXMLWriter writer;
    EXPECT_TRUE(writer.Open(path, encoding));
    body(writer);
    // Close must come before the read: the target gets its new content only then.
    EXPECT_EQ(writer.Close(), 0);
    return readFile(path);
}

} // namespace

TEST(ZXMLWriter, EmptyTextWritesNoElementAtAll)
{
    // The attributes show that they don't rescue an element: a null string, an empty literal and
    // an empty QString all drop the tag together with its attributes.
    ZXMLNodePropertyArray attrs;
    attrs.Add("O", "FIELD");
    const QByteArray out = written([&](ZXMLWriter& w) {
        w.WriteStartElement("doc");
        w.WriteElement("gone", QString(), &attrs);
        w.WriteElement("gone", "", &attrs);
        w.WriteElementString("gone", QStringLiteral(""), &attrs, false);
        w.WriteElement("kept", "v", &attrs);
        w.WriteEndElement("doc");
    });
    EXPECT_EQ(out, kDecl + "<doc>\n<kept O=\"FIELD\">v</kept>\n</doc>\n");
}

TEST(ZXMLWriter, EscapesAttributeValuesAndTexts)
{
    ZXMLNodePropertyArray attrs;
    attrs.Add("q", "say \"hi\" & <bye>");
    // An attribute without a name is dropped, while the next one, with a name and an empty value,
    // is written as e="".
    attrs.Add("", "skipped");
    attrs.Add("e", "");
    // CR, LF and tab become character references, since an XML parser would turn them into spaces
    // if they stood literally in an attribute.
    attrs.Add("cr", "a\rb\nc\td");
    const QByteArray out = written([&](ZXMLWriter& w) {
        w.WriteStartElement("x", &attrs, true);
        w.WriteElementString("t", QStringLiteral("1 < 2 & \"3\" > 0 \u20ac"), nullptr, true);
    });
    EXPECT_EQ(out, kDecl +
                       "<x q=\"say &quot;hi&quot; &amp; &lt;bye&gt;\" e=\"\" cr=\"a&#13;b&#10;c&#9;d\"/>\n"
                       "<t>1 &lt; 2 &amp; &quot;3&quot; &gt; 0 \xe2\x82\xac</t>\n");
}

TEST(ZXMLWriter, OpenElementAndRawWrites)
{
    const QByteArray out = written([](ZXMLWriter& w) {
        // The last argument, false, leaves the element open, so the raw writes land inside it
        // until WriteEndElement. Raw text is encoded but not escaped: the & stays bare.
        w.WriteElement("a", "text", nullptr, false);
        w.WriteRaw("<b/>");
        w.WriteRawText(QStringLiteral("&\u00e8"));
        w.WriteEndElement("a");
        w.WriteAttribute("ignored", "x"); // no check of tag state: written raw
    });
    EXPECT_EQ(out, kDecl + "<a>text<b/>&\xc3\xa8</a>\n ignored=\"x\"");
}

TEST(ZXMLWriter, EncodingDeclarationFollowsTheConverter)
{
    // With an unknown or null charset the declaration names no encoding and the text goes out as
    // UTF-8; Latin-1 writes the same letter as the single byte E8.
    const QByteArray unknown = written([](ZXMLWriter& w) { w.WriteElement("a", QStringLiteral("\u00e8")); }, "NO-SUCH-CHARSET");
    EXPECT_EQ(unknown, "<?xml version=\"1.0\"?>\n<a>\xc3\xa8</a>\n");

    const QByteArray none = written([](ZXMLWriter& w) { w.WriteElement("a", "b"); }, nullptr);
    EXPECT_EQ(none, "<?xml version=\"1.0\"?>\n<a>b</a>\n");

    const QByteArray latin = written([](ZXMLWriter& w) { w.WriteElement("a", QStringLiteral("\u00e8")); }, "ISO-8859-1");
    EXPECT_EQ(latin, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<a>\xe8</a>\n");
}

TEST(ZXMLWriter, WritesWhileClosedDoNothing)
{
    const QString folder = freshFolder();
    ZXMLWriter writer;
    writer.WriteStartElement("early");
    writer.WriteRaw("early");
    EXPECT_FALSE(writer.IsOpen());

    // A failed Open leaves the writer closed, and Close still returns 0; the same object can be
    // opened again afterwards.
    EXPECT_FALSE(writer.Open(folder + "/no/such/dir/x.xml", "UTF-8"));
    writer.WriteElement("a", "b");
    EXPECT_EQ(writer.Close(), 0);

    ASSERT_TRUE(writer.Open(folder + "/x.xml", "UTF-8"));
    writer.WriteElement("a", "b");
    writer.Close();
    writer.WriteElement("late", "c");
    writer.WriteEndElement("late");
    writer.Close();
    EXPECT_EQ(readFile(folder + "/x.xml"), kDecl + "<a>b</a>\n");
}

TEST(ZXMLWriter, FileIsReplacedOnlyWhenClosed)
{
    const QString path = freshFolder() + "/settings.xml";
    ASSERT_TRUE(writeFile(path, "old whole file"));
    {
        ZXMLWriter writer;
        ASSERT_TRUE(writer.Open(path, "UTF-8"));
        writer.WriteElement("a", QString(70000, QLatin1Char('x')));
        EXPECT_EQ(readFile(path), "old whole file");
    } // the destructor closes
    const QByteArray out = readFile(path);
    EXPECT_TRUE(out.startsWith(kDecl + "<a>xxx"));
    EXPECT_TRUE(out.endsWith("xxx</a>\n"));
    // The 8 extra bytes are the tags and line end: 3 for <a> and 5 for </a> with its newline.
    EXPECT_EQ(out.size(), kDecl.size() + 70000 + 8);
}

TEST(ZXMLNodePropertyArray, KeepsOrderAndOwnsItsProperties)
{
    ZXMLNodePropertyArray array;
    // A null property is refused and takes no slot, so the size below is 2, not 3.
    EXPECT_EQ(array.Add(std::unique_ptr<ZXMLNodeProperty>()), nullptr);
    auto p = std::make_unique<ZXMLNodeProperty>();
    p->SetName("n");
    p->SetValue("v");
    array.Add(std::move(p));
    array.Add("m", "w");
    ASSERT_EQ(array.GetSize(), 2);
    EXPECT_EQ(array.GetAt(0)->GetName(), "n");
    EXPECT_EQ(array.GetAt(1)->GetValue(), "w");
    EXPECT_EQ(array.GetAt(2), nullptr);
    EXPECT_EQ(array.GetAt(-1), nullptr);
    array.DeleteAll();
    EXPECT_TRUE(array.IsEmpty());
}
