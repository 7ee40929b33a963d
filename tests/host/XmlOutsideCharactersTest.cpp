// Every document we write is well-formed XML 1.0: characters XML cannot
// carry leave as blanks, everything else reads back as it went in. Checked
// with xmllint, a reader nobody on the project wrote, through the writer,
// the document tree and the request builder.
#include "common/TestSupport.h"
#include "foundation/ZXMLDocument.h"
#include "foundation/ZXMLNode.h"
#include "foundation/ZXMLNodePropertyArray.h"
#include "foundation/ZXMLWriter.h"
#include "foundation/xfXmlCharacters.h"
#include "host/xfQuovane400Request.h"
#include "host/xfXmlHelpers.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>

using qv::test::freshFolder;

namespace {

// One row of the table that the tests below share. A value goes in by each route the test covers,
// and `expected` is what a parser must give back. Both are UTF-16 text, so a row can hold units
// that are no character by themselves.
struct Case
{
    const char* what;
    QString value;
    QString expected; // as it reads back
};

QString u(std::initializer_list<char16_t> units)
{
    QString s;
    for (char16_t c : units)
        s += QChar(c);
    return s;
}

const QList<Case>& cases()
{
    // Each unit that XML 1.0 cannot carry becomes exactly one blank, so the length stays the same:
    // the six C0 controls between a and b read back as six blanks. A proper surrogate pair, such
    // as the emoji in the non-ASCII row, must survive whole.
    static const QList<Case> list = {
        {"markup characters", QStringLiteral("A&B <x> \"q\" 'a' >"), QStringLiteral("A&B <x> \"q\" 'a' >")},
        {"non-ASCII", QString::fromUtf8("citt\xC3\xA0 \xE2\x82\xAC \xE4\xB8\xAD \xF0\x9F\x98\x80"),
         QString::fromUtf8("citt\xC3\xA0 \xE2\x82\xAC \xE4\xB8\xAD \xF0\x9F\x98\x80")},
        {"tab", QStringLiteral("a\tb"), QStringLiteral("a\tb")},
        {"carriage return", QStringLiteral("a\rb"), QStringLiteral("a\rb")},
        {"line feed", QStringLiteral("a\nb"), QStringLiteral("a\nb")},
        {"CR LF", QStringLiteral("a\r\nb"), QStringLiteral("a\r\nb")},
        {"NUL", u({'a', 0x0000, 'b'}), QStringLiteral("a b")},
        {"C0 controls", u({'a', 0x01, 0x08, 0x0B, 0x0C, 0x1B, 0x1F, 'b'}), QStringLiteral("a      b")},
        {"U+FFFE and U+FFFF", u({'a', 0xFFFE, 'b', 0xFFFF, 'c'}), QStringLiteral("a b c")},
        {"lone high surrogate", u({'a', 0xD800, 'b'}), QStringLiteral("a b")},
        {"lone low surrogate", u({'a', 0xDC00, 'b'}), QStringLiteral("a b")},
        {"surrogates in the wrong order", u({0xDC00, 0xD800}), QStringLiteral("  ")},
        {"high surrogate at the end", u({'a', 0xD83D}), QStringLiteral("a ")},
        {"allowed edges", u({0x7F, 0x85, 0xD7FF, 0xE000, 0xFFFD}), u({0x7F, 0x85, 0xD7FF, 0xE000, 0xFFFD})},
    };
    return list;
}

// xmllint's verdict on the files: empty when every one is well-formed.
QString xmllintErrors(const QStringList& files)
{
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), QStringList{QStringLiteral("--noout")} + files);
    // The wait also fails when the program could not be started, so neither that nor a run longer
    // than 60 seconds can pass for a clean verdict.
    if (!lint.waitForFinished(60000))
        return QStringLiteral("xmllint did not finish");
    // An exit code means something only after a normal exit, so a crashed xmllint is not taken as
    // success.
    if (lint.exitStatus() == QProcess::NormalExit && lint.exitCode() == 0)
        return QString();
    return QString::fromLocal8Bit(lint.readAllStandardError());
}

// This has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper
// function it would leave only the helper and the test would run on.
#define REQUIRE_XMLLINT()                                                                      \
    if (QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty())                   \
    GTEST_SKIP() << "xmllint is not installed (Debian package libxml2-utils; scripts/setup installs it)"

using Doc = std::unique_ptr<xmlDoc, xfXmlDocDeleter>;

// Searches depth first in document order: the node itself, then its descendants, then its
// following siblings. A null node simply gives null, which also ends the recursion at elements
// without children.
xmlNodePtr findElement(xmlNodePtr node, const char* name)
{
    for (; node; node = xmlNextElementSibling(node)) {
        if (xfXmlStrCmp(node->name, name) == 0)
            return node;
        if (xmlNodePtr found = findElement(xmlFirstElementChild(node), name))
            return found;
    }
    return nullptr;
}

// The attribute "v" and the text of the first element named `name`.
void readBack(const QString& path, const char* name, QString* attribute, QString* text)
{
    // The ASSERTs here leave only this helper. The caller goes on with its strings unfilled, after
    // the failure has been recorded.
    Doc doc(xfXmlParseFile(path));
    ASSERT_TRUE(doc) << path.toStdString();
    xmlNodePtr node = findElement(xmlDocGetRootElement(doc.get()), name);
    ASSERT_TRUE(node) << name;
    // Either output may be null when the caller has nothing to compare; the request test passes no
    // attribute.
    if (attribute)
        *attribute = xfXmlGetPropW(node, "v");
    if (text)
        *text = xfXmlNodeGetContentW(node);
}

} // namespace

TEST(XmlOutsideCharacters, HelperTablesAgree)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(xfXmlSafeText(c.value), c.expected);
        EXPECT_EQ(xfXmlUtf8(c.value), c.expected.toUtf8());
    }
    // Bytes: invalid sequences, encoded surrogates and overlong forms are blanks.
    EXPECT_EQ(xfXmlSafeUtf8(QByteArray("a\x01" "b")), QByteArray("a b"));
    // These bytes are U+D800 forced into three bytes. The sequence is invalid, so every byte of it
    // turns into its own blank.
    EXPECT_EQ(xfXmlSafeUtf8(QByteArray("\xED\xA0\x80x")), QByteArray("   x"));
    EXPECT_EQ(xfXmlSafeUtf8(QByteArray("\xC0\xAF")), QByteArray("  "));
    // U+FFFE and U+FFFF are properly encoded here, so each three-byte sequence gives one blank,
    // unlike the invalid bytes above. U+FFFD is allowed and stays.
    EXPECT_EQ(xfXmlSafeUtf8(QByteArray("\xEF\xBF\xBE|\xEF\xBF\xBF|\xEF\xBF\xBD")), QByteArray(" | |\xEF\xBF\xBD"));
    EXPECT_EQ(xfXmlSafeUtf8(QByteArray("\xC3")), QByteArray(" "));
    const QByteArray clean("plain \xC3\xA0 text\t\r\n");
    // Both sides are char pointers, so this compares addresses and not contents: it holds only
    // while the function hands back the same shared buffer.
    EXPECT_EQ(xfXmlSafeUtf8(clean).constData(), clean.constData()); // untouched, not copied
}

TEST(XmlOutsideCharacters, WriterDocumentsAreWellFormed)
{
    REQUIRE_XMLLINT();
    const QString folder = freshFolder();
    QStringList files;
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        // One file is added per case, so the number in its name is the row of the table, and a
        // message from xmllint leads back to the case.
        const QString path = folder + QStringLiteral("/writer%1.xml").arg(files.size());
        {
            // The writer has its own block and Close is checked inside it, so the file is complete
            // before it is read back.
            ZXMLWriter writer;
            ASSERT_TRUE(writer.Open(path, "UTF-8"));
            writer.WriteStartElement(QStringLiteral("root"), nullptr, false);
            ZXMLNodePropertyArray properties;
            properties.Add(QStringLiteral("v"), c.value);
            writer.WriteElement(QStringLiteral("e"), c.value, &properties, true);
            writer.WriteEndElement(QStringLiteral("root"));
            ASSERT_EQ(writer.Close(), 0);
        }
        files << path;
        QString attribute, text;
        readBack(path, "e", &attribute, &text);
        EXPECT_EQ(attribute, c.expected);
        EXPECT_EQ(text, c.expected);
    }
    EXPECT_EQ(xmllintErrors(files), QString());
}

TEST(XmlOutsideCharacters, DocumentTreeSavesWellFormedAndLoadsBack)
{
    REQUIRE_XMLLINT();
    const QString folder = freshFolder();
    QStringList files;
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        const QString path = folder + QStringLiteral("/tree%1.xml").arg(files.size());
        {
            ZXMLDocument doc;
            ASSERT_TRUE(doc.Create());
            ZXMLNode root = doc.CreateNode("root", QString());
            doc.SetRootNode(root);
            // Element content is markup for the library: the caller escapes
            // what would be read as markup, the rest goes in raw.
            QString content = c.value;
            // The ampersand must be replaced first. The other way round, "<" would become "&lt;"
            // and then "&amp;lt;", and would read back as the text "&lt;".
            content.replace(QLatin1Char('&'), QLatin1String("&amp;")).replace(QLatin1Char('<'), QLatin1String("&lt;"));
            ZXMLNode e = root.AppendChild("e", content);
            e.SetAttribute(QStringLiteral("v"), c.value);
            // A text added through the library behind the wrapper's back is
            // cleaned on the way out too.
            const QByteArray raw = c.value.toUtf8();
            // xmlNodeAddContentLen takes raw text, so nothing is escaped here, in contrast to the
            // content of "e".
            xmlNodePtr w = xmlNewChild(root.GetHandle(), nullptr, reinterpret_cast<const xmlChar*>("w"), nullptr);
            xmlNodeAddContentLen(w, reinterpret_cast<const xmlChar*>(raw.constData()), int(raw.size()));
            ASSERT_GT(doc.Save(path, QStringLiteral("UTF-8")), 0);
        }
        files << path;

        ZXMLDocument loaded;
        ASSERT_EQ(loaded.Load(path), 0);
        // The children come back in the order they were added: "e" first, then "w" as its next
        // sibling.
        ZXMLNode e = loaded.GetRootNode().FirstChild();
        QString attribute, text;
        e.GetAttribute(QStringLiteral("v"), attribute);
        e.GetText(text);
        EXPECT_EQ(attribute, c.expected);
        EXPECT_EQ(text, c.expected);
        QString raw;
        e.NextSibling().GetText(raw);
        // Qt wrote lone surrogates as "?" before the tree saw them, and the
        // library's text ends at a NUL.
        QString sent = QString::fromUtf8(c.value.toUtf8());
        if (const qsizetype nul = sent.indexOf(QChar(0)); nul >= 0)
            sent.truncate(nul);
        // For the lone high surrogate this expects "a?b", whereas "e" gives "a b"; for the NUL row
        // only "a" is left.
        EXPECT_EQ(raw, xfXmlSafeText(sent));
    }
    EXPECT_EQ(xmllintErrors(files), QString());
}

TEST(XmlOutsideCharacters, RequestDocumentsAreWellFormedInBothModes)
{
    REQUIRE_XMLLINT();
    const QString folder = freshFolder();
    QStringList files;
    // In the second round the euro sign, the Chinese character and the emoji have no ISO-8859-1
    // byte, yet they must read back unchanged.
    for (int utf8 : {1, 0}) {
        xfSetXmlUtf8Mode(utf8);
        for (const Case& c : cases()) {
            SCOPED_TRACE(std::string(c.what) + (utf8 ? " (UTF-8)" : " (ISO-8859-1)"));
            xfQuovane400Request request;
            QByteArray buffer;
            int length = 0;
            ASSERT_GT(request.BuildRequest(buffer, length, QStringLiteral("GETLIBL"),
                                           {{QStringLiteral("VALUE"), c.value}}),
                      0);
            const QString path = folder + QStringLiteral("/request%1.xml").arg(files.size());
            // The document is the first `length` bytes of the buffer, so the buffer is cut there
            // before it is written.
            ASSERT_TRUE(qv::test::writeFile(path, buffer.left(length)));
            files << path;
            QString text;
            readBack(path, "VALUE", nullptr, &text);
            EXPECT_EQ(text, c.expected);
        }
    }
    xfSetXmlUtf8Mode(0);
    EXPECT_EQ(xmllintErrors(files), QString());
}
