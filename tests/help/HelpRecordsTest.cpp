// The help records: one document from an answer, the class list from a
// query answer, and the help documents models build from their links.
#include "common/TestSupport.h"
#include "environment/EnvTestSupport.h"
#include "foundation/ZDFFile.h"
#include "help/core/xfHelpDocument.h"
#include "host/xfQVHCLList.h"
#include "host/xfQVHDC.h"
#include "model/xfDisplayFile.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "queries/core/xfDynamicSQLModel.h"
#include "queries/core/xfQQueryFile.h"

#include <gtest/gtest.h>

using namespace qv::test;

namespace {

// The values go between the tags unescaped, so callers pass ready-made elements such as
// <XTITLE>T</XTITLE>.
QByteArray head(const QByteArray& values)
{
    return "<QVDOC><QVHEAD>" + values + "</QVHEAD></QVDOC>";
}

// Rows carry no column names, so the <V> cells in the tests below follow this order: class number,
// code, path, language, then a column no class entry is checked against.
const QByteArray kClassColumns =
    "<DDS><RECORD><FIELD n=\"XHLPCL\" db=\"5\"/><FIELD n=\"XHLPCD\" db=\"30\"/><FIELD n=\"XPATHA\" db=\"60\"/>"
    "<FIELD n=\"XHLPLN\" db=\"3\"/><FIELD n=\"XOTHER\" db=\"3\"/></RECORD></DDS>";

// The body carries the columns followed by the RECORDS element, or something else entirely when a
// test wants an answer without class rows.
QByteArray classAnswer(const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DOCUMENT><QUERY>" + body + "</QUERY></DOCUMENT>\n";
}

class HelpRecordsTest : public EnvironmentTest
{
protected:
    // The link factory is set through a free function and so outlives the fixture. It is reset
    // here so that a test calling xfInstallHelpDocuments does not change how later tests build
    // their links.
    void TearDown() override
    {
        xfSetHelpLinkFactory(nullptr);
        EnvironmentTest::TearDown();
    }
};

} // namespace

// Loading succeeds when at least one known element has text. A class number is read from its
// leading digits, after blanks: "12a" gives 12 and " 7" gives 7. "abc" gives 0 but still counts as
// loaded, so a zero class does not mean the load failed.
TEST(HelpDocumentRecordValues, AnswerValuesAndClassNumbers)
{
    struct Case
    {
        QByteArray values;
        bool loaded;
        QString title;
        int helpClass;
    };
    const Case cases[] = {
        {"<XTITLE>Solo titolo</XTITLE>", true, QStringLiteral("Solo titolo"), 0},
        {"<XHLPCL>12a</XHLPCL>", true, QString(), 12},
        {"<XHLPCL>abc</XHLPCL>", true, QString(), 0},
        {"<XHLPCL> 7</XHLPCL><XOTHER>9</XOTHER>", true, QString(), 7},
        {"<XOTHER>9</XOTHER>", false, QString(), 0},
        // Empty elements set nothing.
        {"<XTITLE/><XKEYUN></XKEYUN>", false, QString(), 0},
        {"<XTITLE></XTITLE><XHLPCL>4</XHLPCL>", true, QString(), 4},
    };
    for (const Case& c : cases) {
        const QByteArray answer = head(c.values);
        // A new record for each case means an empty title or a zero class is the default and not a
        // leftover from the case before.
        xfQVHDC record;
        EXPECT_EQ(record.LoadFromBuffer(answer.constData(), int(answer.size())), c.loaded) << c.values.constData();
        EXPECT_EQ(record.m_title, c.title) << c.values.constData();
        EXPECT_EQ(record.m_helpClass, c.helpClass) << c.values.constData();
        // No case supplies key text or a path. The empty XKEYUN element is the one that could
        // wrongly touch the key.
        EXPECT_TRUE(record.m_key.isEmpty());
        EXPECT_TRUE(record.m_documentPath.isEmpty());
    }
}

// Line breaks and spaces before QVHEAD are skipped, but a comment, text or another element in
// front of it makes the load fail, even though a valid title follows.
TEST(HelpDocumentRecordValues, OnlyBlankTextMayComeBeforeTheHead)
{
    const struct {
        const char* answer;
        bool loaded;
    } cases[] = {
        {"<QVDOC>\n  <QVHEAD><XTITLE>T</XTITLE></QVHEAD></QVDOC>", true},
        {"<QVDOC><!-- note --><QVHEAD><XTITLE>T</XTITLE></QVHEAD></QVDOC>", false},
        {"<QVDOC>text<QVHEAD><XTITLE>T</XTITLE></QVHEAD></QVDOC>", false},
        {"<QVDOC><OTHER/><QVHEAD><XTITLE>T</XTITLE></QVHEAD></QVDOC>", false},
    };
    for (const auto& c : cases) {
        const QByteArray answer(c.answer);
        xfQVHDC record;
        EXPECT_EQ(record.LoadFromBuffer(answer.constData(), int(answer.size())), c.loaded) << c.answer;
    }
}

// CopyFrom takes over the document's data, including the whole link, but not the state tied to one
// place in a tree: the copy keeps a null tree item and a removed flag of 0.
TEST(HelpDocumentRecordValues, CopyLeavesTreeItemAndRemovedFlag)
{
    xfQVHDC source;
    source.m_key = QStringLiteral("K1");
    source.m_documentPath = QStringLiteral("/a.htm");
    source.m_helpClass = 3;
    source.m_title = QStringLiteral("T");
    source.m_link = xfAttribute(3, QStringLiteral("R(K1::T)"));
    source.m_link.m_format = QStringLiteral("FMT");
    // Any non-null address will do as the tree item, since the test compares the pointer and does
    // not read through it.
    int item = 0;
    source.m_treeItem = &item;
    source.m_removed = 1;
    xfQVHDC copy;
    copy.CopyFrom(source);
    EXPECT_EQ(copy.m_key, source.m_key);
    EXPECT_EQ(copy.m_documentPath, source.m_documentPath);
    EXPECT_EQ(copy.m_helpClass, 3);
    EXPECT_EQ(copy.m_title, source.m_title);
    EXPECT_EQ(copy.m_link.m_identifier, 3);
    EXPECT_EQ(copy.m_link.m_rule, QStringLiteral("R(K1::T)"));
    EXPECT_EQ(copy.m_link.m_format, QStringLiteral("FMT"));
    EXPECT_EQ(copy.m_treeItem, nullptr);
    EXPECT_EQ(copy.m_removed, 0);
}

// A rule is split by its form. "K0001::Istruzioni" gives a key and a title, and a value starting
// with a slash is a path with no key. With a single colon, "K1:X" gives the key K1 and no title.
// In "T(40);R(K2::Guida);E(OPEN)" the R part alone becomes the value, which then splits into K2
// and Guida.
TEST(HelpDocumentRecordValues, LinkValuesGiveKeyTitleOrPath)
{
    struct Case
    {
        const char* rule;
        QString key, title, path, value;
    };
    const Case cases[] = {
        {"K0001::Istruzioni", QStringLiteral("K0001"), QStringLiteral("Istruzioni"), QString(),
         QStringLiteral("K0001::Istruzioni")},
        {"/QVHLIB/3/doc.htm", QString(), QString(), QStringLiteral("/QVHLIB/3/doc.htm"),
         QStringLiteral("/QVHLIB/3/doc.htm")},
        {"K1:X", QStringLiteral("K1"), QString(), QString(), QStringLiteral("K1:X")},
        {"T(40);R(K2::Guida);E(OPEN)", QStringLiteral("K2"), QStringLiteral("Guida"), QString(),
         QStringLiteral("K2::Guida")},
    };
    for (const Case& c : cases) {
        const xfAttribute link(6003, QString::fromLatin1(c.rule));
        const xfHelpDocument document(link);
        EXPECT_EQ(document.GetKey(), c.key) << c.rule;
        EXPECT_EQ(document.GetText(), c.title) << c.rule;
        EXPECT_EQ(document.GetPath(), c.path) << c.rule;
        EXPECT_EQ(document.m_value, c.value) << c.rule;
        // The link's identifier doubles as the help class of the document built from it.
        EXPECT_EQ(document.m_document.m_helpClass, 6003);
        // The stored link keeps the full rule text, T and E parts included, while m_value above
        // holds just the extracted value.
        EXPECT_EQ(document.m_document.m_link.m_rule, QString::fromLatin1(c.rule));
        EXPECT_EQ(document.GetIdentifier(), 6003);
    }
}

TEST_F(HelpRecordsTest, ClassListComesFromTheRowsOfAQueryAnswer)
{
    const QString folder = freshFolder(QStringLiteral("classes"));
    const QString good = folder + QStringLiteral("/good.xml");
    // The first row leaves its language empty and the second has the class number "12a", which
    // must be found as 12.
    ASSERT_TRUE(writeFile(good, classAnswer(kClassColumns
                                            + "<RECORDS><RECORD><V>1</V><V>GENERALE</V><V>/QVHELP/GEN</V><V></V>"
                                              "<V>x</V></RECORD><RECORD><V>12a</V><V>CAMPI</V><V>/QVHELP/FLD</V>"
                                              "<V>ITA</V></RECORD></RECORDS>")));
    xfQVHCLList list;
    // The count is asserted, not just expected, because At(0) and At(1) below need both rows.
    ASSERT_EQ(list.LoadFromFile(good), 2);
    EXPECT_EQ(list.At(0).m_helpClass, 1);
    EXPECT_EQ(list.At(0).m_code, QStringLiteral("GENERALE"));
    EXPECT_EQ(list.At(1).m_helpClass, 12);
    EXPECT_EQ(list.At(1).m_path, QStringLiteral("/QVHELP/FLD"));
    EXPECT_EQ(list.At(1).m_language, QStringLiteral("ITA"));
    ASSERT_NE(list.FindClass(12), nullptr);
    EXPECT_EQ(list.FindClass(12)->m_code, QStringLiteral("CAMPI"));
    EXPECT_EQ(list.FindClass(99), nullptr);

    // Answers that bring no class rows leave the list as it was.
    const QByteArray noRows[] = {
        classAnswer("<DIAGNOSTICS><SQLCODE>-204</SQLCODE></DIAGNOSTICS>"),
        "<?xml version=\"1.0\"?><DOCUMENT><OTHER/></DOCUMENT>",
        "not xml at all",
    };
    // The same list is reused on purpose: its two rows must survive each failed load, and the
    // return value is the count it still holds.
    for (const QByteArray& bytes : noRows) {
        const QString path = folder + QStringLiteral("/norows.xml");
        ASSERT_TRUE(writeFile(path, bytes));
        EXPECT_EQ(list.LoadFromFile(path), 2) << bytes.constData();
        EXPECT_EQ(list.At(1).m_code, QStringLiteral("CAMPI"));
    }
    EXPECT_EQ(list.LoadFromFile(folder + QStringLiteral("/missing.xml")), 2);

    // An answer with its columns and no rows is an empty class list.
    const QString empty = folder + QStringLiteral("/empty.xml");
    // The column description is what sets this apart from the cases above: with it present, zero
    // rows replace the old list instead of leaving it alone.
    ASSERT_TRUE(writeFile(empty, classAnswer(kClassColumns + "<RECORDS/>")));
    EXPECT_EQ(list.LoadFromFile(empty), 0);
}

// Hidden columns leave their fields empty but do not shift the others: the path is still read from
// the third cell although the second is hidden.
TEST_F(HelpRecordsTest, HiddenColumnsAreIgnored)
{
    const QString path = freshFolder(QStringLiteral("hidden")) + QStringLiteral("/classes.xml");
    ASSERT_TRUE(writeFile(path, classAnswer(kClassColumns
                                            + "<RECORDS><RECORD><V>4</V><V>NASCOSTA</V><V>/P</V><V>ITA</V>"
                                              "</RECORD></RECORDS>")));
    // The answer read into a grid that hides the description and the language.
    xfFormatModel format;
    auto grid = std::make_unique<xfDynamicSQLModel>();
    grid->SetName(QStringLiteral("RECORDS"));
    grid->m_hiddenColumnNames = {QStringLiteral("XHLPCD"), QStringLiteral("XHLPLN")};
    // The plain pointer is taken before release() hands the grid to the format, because the test
    // still needs to look at its columns after loading.
    xfDynamicSQLModel* rows = grid.get();
    format.AddFormat(grid.release());
    xfQQueryFile answer;
    // The last argument is the name given to the grid above, which ties the answer's rows to that
    // grid.
    ASSERT_EQ(answer.Load(path, &format, 0, QStringLiteral("RECORDS")), 1);
    // Index 1 is XHLPCD, counting from zero. Without this check the empty code below could come
    // from a value that was never read.
    ASSERT_TRUE(rows->GetFormatField(1)->IsHidden());

    xfQVHCLList list;
    ASSERT_EQ(list.LoadFromFormat(format), 1);
    EXPECT_EQ(list.At(0).m_helpClass, 4);
    EXPECT_EQ(list.At(0).m_path, QStringLiteral("/P"));
    EXPECT_TRUE(list.At(0).m_code.isEmpty());
    EXPECT_TRUE(list.At(0).m_language.isEmpty());
}

TEST_F(HelpRecordsTest, ModelsOfADisplayFileHoldHelpDocuments)
{
    // This comes before parsing because the models create their help links while the display file
    // is read, and the casts below need those links to be xfHelpDocument objects.
    xfInstallHelpDocuments();
    const QString container = freshFolder(QStringLiteral("dspf")) + QStringLiteral("/HELPLINKS.zdf");
    {
        // The container is written and closed in its own block, so the write handle is gone before
        // ParseFile opens the same path.
        ZDFFile zdf;
        ASSERT_TRUE(zdf.Open(container, ZDFFile::modeCreate | ZDFFile::modeWrite | ZDFFile::shareDenyWrite));
        ASSERT_EQ(zdf.StoreContent(fixturePath(QStringLiteral("help/HELPLINKS.xml"))), 1);
        zdf.Close();
    }
    xfFormatModel root;
    xfDisplayFile file;
    ASSERT_EQ(file.ParseFile(container, &root), 1);
    xfFormatModel* format = root.FindFormatByName(QStringLiteral("HLPFMT"));
    ASSERT_NE(format, nullptr);
    xfBaseModel* field = format->FindField(QStringLiteral("CODE"), false);
    ASSERT_NE(field, nullptr);

    ASSERT_EQ(format->GetHelpDocuments().size(), 1u);
    // The cast gives null if the model holds a plain link, so it tests the installed document type
    // as well as giving access to it.
    const auto* onFormat = dynamic_cast<const xfHelpDocument*>(format->GetHelpDocuments().front().get());
    ASSERT_NE(onFormat, nullptr);
    EXPECT_EQ(onFormat->GetIdentifier(), 6000);
    EXPECT_EQ(onFormat->GetKey(), QStringLiteral("K0001"));
    EXPECT_EQ(onFormat->GetText(), QStringLiteral("Istruzioni"));
    EXPECT_EQ(onFormat->m_condition, QStringLiteral("40"));
    EXPECT_EQ(onFormat->m_event, QStringLiteral("OPEN"));

    // The field has its own single document, separate from the format's: identifier 6001 with a
    // path, against 6000 with a key and title.
    ASSERT_EQ(field->GetHelpDocuments().size(), 1u);
    const auto* onField = dynamic_cast<const xfHelpDocument*>(field->GetHelpDocuments().front().get());
    ASSERT_NE(onField, nullptr);
    EXPECT_EQ(onField->GetIdentifier(), 6001);
    EXPECT_EQ(onField->GetPath(), QStringLiteral("/QVHLIB/3/doc.htm"));
    EXPECT_EQ(onField->m_document.m_helpClass, 6001);
}
