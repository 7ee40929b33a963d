/*
 * Exercises the XML helper functions by building small libxml2 trees or parsing literal bytes,
 * then reading content, attributes and serialised bytes back. The documents are held by a smart
 * pointer, while node pointers taken from them are borrowed and die with the document. The output
 * encoding is a process-wide mode, so a test that switches it holds a guard that puts the earlier
 * value back. Several checks separate a null QString, meaning absent, from an empty one, meaning
 * present without text.
 */
#include "host/xfXmlHelpers.h"

#include "HostPrinters.h"
#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Doc = std::unique_ptr<xmlDoc, xfXmlDocDeleter>;

// Restores the process-wide XML mode after a test changes it.
class XmlModeGuard
{
public:
    // Saves whatever mode is current, so the guard must be declared before the first change. The
    // destructor also runs when a failed ASSERT_ leaves the test early.
    XmlModeGuard() : m_saved(xfGetXmlUtf8Mode()) {}
    ~XmlModeGuard() { xfSetXmlUtf8Mode(m_saved); }

private:
    int m_saved;
};

// The root is linked into the document, so the returned Doc owns it and `root` stays valid only
// while that Doc lives.
Doc newDocWithRoot(xmlNodePtr& root)
{
    Doc doc(xfXmlNewDocument());
    root = xfXmlNewDocNode(doc.get(), nullptr, "QVDOC", nullptr);
    xmlDocSetRootElement(doc.get(), root);
    return doc;
}

// Skips text, comments and other non-element nodes. A null parent, or one without child elements,
// gives null.
xmlNodePtr firstElement(xmlNodePtr parent)
{
    for (xmlNodePtr c = parent ? parent->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            return c;
    return nullptr;
}

// Serialises and parses the document again, as the gateway would read it.
Doc roundTrip(xmlDocPtr doc)
{
    QByteArray bytes;
    // A size of zero or less counts as failure and gives an empty Doc, which callers must check
    // before use.
    if (xfXmlDocumentToBuffer(doc, bytes) <= 0)
        return nullptr;
    return Doc(xfXmlParseMemory(bytes.constData(), bytes.size()));
}

} // namespace

TEST(XmlHelpers, EscapedTextChildReadsBackUnchanged)
{
    XmlModeGuard guard;
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        xfSetXmlUtf8Mode(mode);
        xmlNodePtr root = nullptr;
        Doc doc = newDocWithRoot(root);
        // Mixes raw markup characters with text that already looks escaped: the literal `&amp;`
        // must come back as five characters, not as `&`, and the accents must survive both
        // encodings.
        const QString value = QStringLiteral("A&B <c> & d;&amp; àé");
        xmlNodePtr child = xfXmlNewTextChild(root, nullptr, "VALUE", value);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(xfXmlNodeGetContentW(child), value);

        Doc back = roundTrip(doc.get());
        ASSERT_NE(back, nullptr);
        xmlNodePtr readChild = firstElement(xmlDocGetRootElement(back.get()));
        EXPECT_EQ(xfXmlNodeGetContentW(readChild), value);
        // Reads the first child node alone, so this holds only if the parser kept the whole value
        // in one text node instead of splitting it at the entities.
        EXPECT_EQ(xfXmlGetTextW(readChild->children), value);
    }
}

TEST(XmlHelpers, ChildContentIsElementContent)
{
    xmlNodePtr root = nullptr;
    Doc doc = newDocWithRoot(root);
    // Already escaped text comes out as the character it stands for.
    xmlNodePtr child = xfXmlNewChild(root, nullptr, "V", QStringLiteral("A&amp;B"));
    EXPECT_EQ(xfXmlNodeGetContentW(child), QStringLiteral("A&B"));
    xmlNodePtr empty = xfXmlNewChildW(root, nullptr, QStringLiteral("E"), QString());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->children, nullptr);
    xmlNodePtr wa = xfXmlNewChildWA(root, nullptr, QStringLiteral("W"), "x&lt;y");
    EXPECT_EQ(xfXmlNodeGetContentW(wa), QStringLiteral("x<y"));
    // The text-child variant takes its string literally, so the input that gave `x<y` above keeps
    // its entity here.
    xmlNodePtr a = xfXmlNewTextChildA(root, nullptr, "A", "x&lt;y");
    EXPECT_EQ(xfXmlNodeGetContentW(a), QStringLiteral("x&lt;y"));
    xmlNodePtr tw = xfXmlNewTextChildW(root, nullptr, QStringLiteral("T"), QString());
    ASSERT_NE(tw, nullptr);
    // QString compares null and empty as equal, so this checks only that no text is there.
    EXPECT_EQ(xfXmlNodeGetContentW(tw), QString(""));
}

TEST(XmlHelpers, AttributesEmptyVersusMissing)
{
    // 27 is the full byte length of the literal, so the refusal comes from the second `v` and not
    // from a cut-off tag.
    Doc doc(xfXmlParseMemory("<a e=\"\" v=\"x&amp;y\" v=\"2\"/>", 27));
    // A doubled attribute is not well formed; the parser refuses it.
    EXPECT_EQ(doc, nullptr);

    const QByteArray text("<a e=\"\" v=\"x&amp;y\"/>");
    doc.reset(xfXmlParseMemory(text.constData(), text.size()));
    ASSERT_NE(doc, nullptr);
    xmlNodePtr a = xmlDocGetRootElement(doc.get());
    // A present but empty attribute gives an empty, non-null string and a missing one gives null,
    // so callers need isNull() to tell them apart.
    const QString empty = xfXmlGetPropW(a, "e");
    EXPECT_FALSE(empty.isNull());
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(xfXmlGetPropW(a, "missing").isNull());
    EXPECT_EQ(xfXmlGetPropW(a, "v"), QStringLiteral("x&y"));
    EXPECT_TRUE(xfXmlGetPropW(nullptr, "v").isNull());

    xfXmlSetPropW(a, "w", QStringLiteral("ü & \"q\""));
    xfXmlSetPropWA(a, QStringLiteral("n"), "1");
    xfXmlSetProp(a, "e", "now");
    EXPECT_EQ(xfXmlGetPropW(a, "w"), QStringLiteral("ü & \"q\""));
    EXPECT_EQ(xfXmlGetPropW(a, "n"), QStringLiteral("1"));
    EXPECT_EQ(xfXmlGetPropW(a, "e"), QStringLiteral("now"));
}

TEST(XmlHelpers, StringComparisonIsByUnsignedBytes)
{
    const auto x = [](const char* s) { return reinterpret_cast<const xmlChar*>(s); };
    EXPECT_EQ(xfXmlStrCmp(x("QVHEAD"), "QVHEAD"), 0);
    // É starts with byte C3, which is 195 unsigned and sorts after Z at 90. Compared as signed
    // chars it would be negative and the order would flip.
    EXPECT_EQ(xfXmlStrCmp(x("\xC3\x89"), "Z"), 1); // "É" after "Z"
    EXPECT_EQ(xfXmlStrCmp(x("Z"), "\xC3\x89"), -1);
    // A string that is a prefix of the other sorts first, and below a null pointer sorts before a
    // real string.
    EXPECT_EQ(xfXmlStrCmp(x("QVDOC"), "QVDOCX"), -1);
    EXPECT_EQ(xfXmlStrCmp(x("b"), "a"), 1);
    EXPECT_EQ(xfXmlStrCmp(nullptr, "a"), -1);
    EXPECT_EQ(xfXmlStrCmp(x("a"), static_cast<const char*>(nullptr)), 1);
    EXPECT_EQ(xfXmlStrCmpW(x("\xC3\x89"), QStringLiteral("É")), 0);
    EXPECT_EQ(xfXmlStrCmpW(x("\xC3\x89"), QStringLiteral("Z")), 1);
    EXPECT_EQ(xfXmlStrCmpW(x("ACTION"), QStringLiteral("ACTIONS")), -1);
}

TEST(XmlHelpers, TextNodesAndContent)
{
    const QByteArray text("<a>lead<b>inner</b><![CDATA[x<y]]></a>");
    Doc doc(xfXmlParseMemory(text.constData(), text.size()));
    ASSERT_NE(doc, nullptr);
    xmlNodePtr a = xmlDocGetRootElement(doc.get());
    EXPECT_FALSE(xfXmlIsTextNode(a));
    EXPECT_FALSE(xfXmlIsTextNode(nullptr));
    EXPECT_TRUE(xfXmlIsTextNode(a->children));
    EXPECT_EQ(xfXmlGetTextW(a->children), QStringLiteral("lead"));
    EXPECT_TRUE(xfXmlIsTextNode(a->last)); // CDATA
    EXPECT_EQ(xfXmlGetTextW(a->last), QStringLiteral("x<y"));
    // An element has no text of its own for xfXmlGetTextW, which answers with an empty string and
    // not with null.
    const QString ofElement = xfXmlGetTextW(a);
    EXPECT_TRUE(ofElement.isEmpty());
    EXPECT_FALSE(ofElement.isNull());
    // Content joins the text of all descendants in document order: `lead`, then `inner` from the
    // child element, then the CDATA.
    EXPECT_EQ(xfXmlNodeGetContentW(a), QStringLiteral("leadinnerx<y"));
    EXPECT_TRUE(xfXmlNodeGetContentW(nullptr).isNull());
}

TEST(XmlHelpers, SetContentKeepsSpecialCharacters)
{
    xmlNodePtr root = nullptr;
    Doc doc = newDocWithRoot(root);
    xmlNodePtr v = xfXmlNewTextChild(root, nullptr, "V", QStringLiteral("old"));
    xfXmlSetContentW(v, QStringLiteral("R&D <1>"));
    EXPECT_EQ(xfXmlNodeGetContentW(v), QStringLiteral("R&D <1>"));
    xfXmlSetContentW(v, QString());
    EXPECT_EQ(xfXmlNodeGetContentW(v), QString(""));
}

TEST(XmlHelpers, SerialisingFollowsTheXmlMode)
{
    XmlModeGuard guard;
    xmlNodePtr root = nullptr;
    Doc doc = newDocWithRoot(root);
    xfXmlNewTextChild(root, nullptr, "T", QStringLiteral("à€"));

    // A process starts in the ISO-8859-1 mode (every test restores it).
    EXPECT_EQ(xfGetXmlUtf8Mode(), 0);
    xfSetXmlUtf8Mode(0);
    EXPECT_EQ(xfGetXmlUtf8Mode(), 0);
    QByteArray latin;
    ASSERT_GT(xfXmlDocumentToBuffer(doc.get(), latin), 0);
    EXPECT_TRUE(latin.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n")) << latin.constData();
    // à is the single byte E0 in ISO-8859-1, but € has no code there and is written as a character
    // reference, 8364 being U+20AC in decimal.
    EXPECT_TRUE(latin.contains("<T>\xE0&#8364;</T>")) << latin.constData();
    // The terminator lies just past the counted size, so the buffer can be read as a C string
    // while size() still counts only the XML.
    EXPECT_EQ(latin.constData()[latin.size()], '\0');

    xfSetXmlUtf8Mode(1);
    EXPECT_EQ(xfGetXmlUtf8Mode(), 1);
    QByteArray utf8;
    ASSERT_GT(xfXmlDocumentToBuffer(doc.get(), utf8), 0);
    EXPECT_TRUE(utf8.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")) << utf8.constData();
    EXPECT_TRUE(utf8.contains("<T>\xC3\xA0\xE2\x82\xAC</T>")) << utf8.constData();
    EXPECT_EQ(xfGetXmlTextMode(), 1);

    // Both read back to the same text.
    for (const QByteArray& bytes : {latin, utf8}) {
        // The mode is still 1 here, so the ISO-8859-1 bytes must be decoded by their own
        // declaration and not by the mode.
        Doc back(xfXmlParseMemory(bytes.constData(), bytes.size()));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(xfXmlNodeGetContentW(firstElement(xmlDocGetRootElement(back.get()))),
                  QStringLiteral("à€"));
    }
}

TEST(XmlHelpers, BufferHoldsExactlyWhatSavingWrites)
{
    XmlModeGuard guard;
    const QString dir = qv::test::freshFolder(QStringLiteral("xml"));
    xmlNodePtr root = nullptr;
    Doc doc = newDocWithRoot(root);
    xmlNodePtr head = xfXmlNewChild(root, nullptr, "QVHEAD", QString());
    xfXmlNewTextChild(head, nullptr, "ACTION", QStringLiteral("PROCEED"));
    xfXmlSetProp(head, "O", "x");
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        xfSetXmlUtf8Mode(mode);
        const QString path = dir + QStringLiteral("/doc%1.xml").arg(mode);
        const int written = xfXmlSaveFile(path, doc.get());
        QByteArray buffer;
        const qsizetype size = xfXmlDocumentToBuffer(doc.get(), buffer);
        EXPECT_EQ(written, size);
        EXPECT_EQ(qv::test::readFile(path), buffer);

        Doc parsed(xfXmlParseFile(path));
        ASSERT_NE(parsed, nullptr);
        EXPECT_EQ(xfXmlGetPropW(firstElement(xmlDocGetRootElement(parsed.get())), "O"),
                  QStringLiteral("x"));
    }
    // A failed save gives -1, whereas the buffer function gives 0 for a null document, so the two
    // results need different failure checks.
    EXPECT_EQ(xfXmlSaveFile(dir + QStringLiteral("/no/folder/x.xml"), doc.get()), -1);
    EXPECT_EQ(xfXmlSaveFile(dir + QStringLiteral("/null.xml"), nullptr), -1);
    QByteArray none("keep");
    EXPECT_EQ(xfXmlDocumentToBuffer(nullptr, none), 0);
}

TEST(XmlHelpers, SavingReplacesAnEarlierDeclaredEncoding)
{
    XmlModeGuard guard;
    const QByteArray text("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>");
    Doc doc(xfXmlParseMemory(text.constData(), text.size()));
    ASSERT_NE(doc, nullptr);
    // Set after parsing on purpose: the mode at the time of writing decides the output, so byte E9
    // comes out as C3 A9 and the declaration changes with it.
    xfSetXmlUtf8Mode(1);
    QByteArray bytes;
    xfXmlDocumentToBuffer(doc.get(), bytes);
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_TRUE(bytes.contains("<a>\xC3\xA9</a>"));
}

TEST(XmlHelpers, ParsingRefusesBadInputAndOutsideEntities)
{
    // Null data is refused despite a positive length, and a zero length despite a valid pointer.
    EXPECT_EQ(xfXmlParseMemory(nullptr, 4), nullptr);
    EXPECT_EQ(xfXmlParseMemory("<a>", 0), nullptr);
    EXPECT_EQ(xfXmlParseMemory("<a><b></a>", 10), nullptr);
    EXPECT_EQ(xfXmlParseFile(QString()), nullptr);
    EXPECT_EQ(xfXmlParseFile(qv::test::freshFolder() + QStringLiteral("/missing.xml")), nullptr);

    // An external entity is never read into the document.
    const QString dir = qv::test::freshFolder(QStringLiteral("xxe"));
    ASSERT_TRUE(qv::test::writeFile(dir + QStringLiteral("/secret.txt"), "SECRET"));
    const QByteArray text = "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY e SYSTEM \"file://"
        + dir.toUtf8() + "/secret.txt\">]><a>&e;</a>";
    Doc doc(xfXmlParseMemory(text.constData(), text.size()));
    // Two outcomes pass: the document is refused, or it is parsed without the entity's text. Only
    // the file's content showing up in the element fails.
    if (doc) {
        EXPECT_FALSE(xfXmlNodeGetContentW(xmlDocGetRootElement(doc.get())).contains("SECRET"));
    }
}
