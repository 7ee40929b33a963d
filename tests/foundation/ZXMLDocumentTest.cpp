#include "foundation/ZXMLDocument.h"
#include "foundation/ZXMLParser.h"
#include "foundation/xfFormatToStaticBuffer.h"
#include "common/TestSupport.h"
#include "ZXMLTestFixtures.h"

#include <QFile>

#include <gtest/gtest.h>


using qv::test::freshFolder;
using qv::test::readFile;
using qv::test::writeFile;

namespace {

QString nameOf(const ZXMLNode& node)
{
    QString name;
    node.GetName(name);
    return name;
}

} // namespace

TEST(ZXMLDocument, LoadFailuresLeaveNoTree)
{
    ASSERT_TRUE(QFile::exists(xmlFixture("malformed.xml")));
    const QString bad[] = {xmlFixture("malformed.xml"), freshFolder() + "/missing.xml", QString()};
    for (const QString& path : bad) {
        ZXMLDocument doc;
        ASSERT_EQ(doc.Create(), true);
        EXPECT_EQ(doc.Load(path), -1) << qPrintable(path);
        EXPECT_EQ(doc.GetHandle(), nullptr);
        EXPECT_TRUE(doc.GetRootNode().IsNull());
    }
}

TEST(ZXMLDocument, WalkSkipsBlankTextButStopsOnComment)
{
    ZXMLDocument doc;
    ASSERT_EQ(doc.Load(xmlFixture("indented.xml")), 0);
    ZXMLNode root = doc.GetRootNode();
    EXPECT_EQ(nameOf(root), "list");

    QStringList seen;
    ZXMLNode node;
    for (root.GetFirstChild(node); !node.IsNull(); node.GetNextSibling(node)) {
        if (node.GetHandle()->type == XML_COMMENT_NODE) {
            seen << "#comment";
            break;
        }
        QString name = "?";
        node.GetAttribute("name", name);
        seen << nameOf(node) + ":" + name;
    }
    EXPECT_EQ(seen, (QStringList{"item:a", "item:b", "#comment"}));

    // The returning forms walk the same way.
    ZXMLNode second = root.FirstChild().NextSibling();
    EXPECT_EQ(second.GetAttributeValue("name"), "b");
    EXPECT_EQ(second.NextSibling().GetHandle()->type, XML_COMMENT_NODE);
    EXPECT_EQ(second.NextSibling().NextSibling().GetAttributeValue("name"), "c");
    EXPECT_TRUE(second.NextSibling().NextSibling().NextSibling().IsNull());

    // Text is all text below the element.
    QString text;
    EXPECT_FALSE(second.GetText(text));
    EXPECT_EQ(text, "deep text");
}

TEST(ZXMLDocument, AttributeReadsKeepDefaults)
{
    ZXMLDocument doc;
    ASSERT_EQ(doc.Load(xmlFixture("indented.xml")), 0);
    const ZXMLNode item = doc.GetRootNode().FirstChild();

    struct Case {
        const char* name;
        QString preset;
        QString expected;
        bool reportedEmpty;
    };
    const Case cases[] = {
        {"name", "x", "a", false},
        {"missing", "keep", "keep", false}, // missing: default stays
        {"missing", "", "", true},          // empty only because it was empty
        {"empty", "keep", "", true},        // present with an empty value
        {"NAME", "dflt", "dflt", false},    // names are case-sensitive
    };
    for (const Case& c : cases) {
        QString value = c.preset;
        EXPECT_EQ(item.GetAttribute(c.name, value), c.reportedEmpty) << c.name;
        EXPECT_EQ(value, c.expected) << c.name;
    }

    EXPECT_TRUE(item.GetAttributeValue("missing").isNull());
    const QString empty = item.GetAttributeValue("empty");
    EXPECT_FALSE(empty.isNull());
    EXPECT_TRUE(empty.isEmpty());
}

TEST(ZXMLDocument, BuildSaveAndReload)
{
    const QString path = freshFolder() + "/built.xml";
    {
        ZXMLDocument doc;
        ASSERT_TRUE(doc.Create());
        ZXMLNode root = doc.CreateNode("root");
        doc.SetRootNode(root);
        ZXMLNode child = root.AppendChild(QStringLiteral("child"), QStringLiteral("Tom &amp; Jerry \u00e8"));
        EXPECT_FALSE(child.SetAttribute("say", "He said \"a<b & c\"").IsNull());
        EXPECT_TRUE(child.SetAttribute("none", QString()).IsNull());
        child.SetAttribute("say", "replaced \"a<b & c\"");
        root.AppendChild("empty");
        // A second root replaces the first.
        ZXMLNode other = doc.CreateNode(QStringLiteral("other"));
        doc.SetRootNode(other);
        EXPECT_EQ(nameOf(doc.GetRootNode()), "other");
        doc.SetRootNode(root);
        EXPECT_GT(doc.Save(path, "UTF-8"), 0);
    }
    const QByteArray bytes = readFile(path);
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("\n  <child")) << "element content is indented";

    ZXMLDocument doc;
    ASSERT_EQ(doc.Load(path), 0);
    ZXMLNode child = doc.GetRootNode().FirstChild();
    QString text;
    child.GetText(text);
    EXPECT_EQ(text, QStringLiteral("Tom & Jerry \u00e8"));
    EXPECT_EQ(child.GetAttributeValue("say"), "replaced \"a<b & c\"");
    EXPECT_TRUE(child.GetAttributeValue("none").isNull());

    // An empty node changes nothing.
    QString keep = "unchanged";
    EXPECT_FALSE(ZXMLNode().GetText(keep));
    ZXMLNode().GetName(keep);
    EXPECT_EQ(keep, "unchanged");
}

TEST(ZXMLDocument, SaveRefusesAndReplaces)
{
    const QString folder = freshFolder();
    ZXMLDocument doc;
    EXPECT_EQ(doc.Save(folder + "/none.xml", "UTF-8"), -1) << "no tree";
    ASSERT_TRUE(doc.Create());
    doc.SetRootNode(doc.CreateNode("r", QStringLiteral("caf\u00e9")));
    EXPECT_EQ(doc.Save(QString(), "UTF-8"), -1);
    EXPECT_EQ(doc.Save(folder + "/odd.xml", "NO-SUCH-CHARSET"), -1);
    EXPECT_FALSE(QFile::exists(folder + "/odd.xml"));
    EXPECT_EQ(doc.Save(folder + "/missing/dir/x.xml", "UTF-8"), -1);

    // A longer file is replaced, not appended to or left with a tail.
    const QString path = folder + "/latin.xml";
    ASSERT_TRUE(writeFile(path, QByteArray(4096, 'z')));
    const int written = doc.Save(path, "ISO-8859-1");
    const QByteArray bytes = readFile(path);
    EXPECT_EQ(written, bytes.size());
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"));
    EXPECT_TRUE(bytes.contains("<r>caf\xe9</r>")) << bytes.constData();
}

TEST(ZXMLDocument, OutsideEntitiesAreNeverPulledIn)
{
    const QString folder = freshFolder();
    ASSERT_TRUE(writeFile(folder + "/secret.txt", "TOPSECRET"));
    const QByteArray doc = "<?xml version=\"1.0\"?>\n<!DOCTYPE d [<!ENTITY x SYSTEM \"file://" +
                           QFile::encodeName(folder) + "/secret.txt\">]>\n<d>[&x;]</d>\n";
    ASSERT_TRUE(writeFile(folder + "/xxe.xml", doc));
    ZXMLDocument tree;
    ASSERT_EQ(tree.Load(folder + "/xxe.xml"), 0);
    QString text;
    tree.GetRootNode().GetText(text);
    EXPECT_FALSE(text.contains("TOPSECRET"));
}

TEST(ZXMLParser, LibraryLivesWhileAnyParserDoes)
{
    const int before = ZXMLParser::LiveCount();
    {
        auto first = std::make_unique<ZXMLParser>();
        {
            ZXMLParser second;
            EXPECT_EQ(ZXMLParser::LiveCount(), before + 2);
        }
        EXPECT_EQ(ZXMLParser::LiveCount(), before + 1);
    }
    EXPECT_EQ(ZXMLParser::LiveCount(), before);
    // After the clean-up the library serves again.
    ZXMLDocument doc;
    EXPECT_EQ(doc.Load(xmlFixture("indented.xml")), 0);
}

TEST(xfFormatToStaticBuffer, FormatsAndCuts)
{
    EXPECT_EQ(xfFormatToStaticBuffer("%d/%s", 42, "x"), "42/x");
    const QByteArray longText(5000, 'a');
    EXPECT_EQ(xfFormatToStaticBuffer("%s", longText.constData()).size(), 2047);
}
