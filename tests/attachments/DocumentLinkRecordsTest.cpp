// The records of a document-link answer, read from answer files.
#include "attachments/core/CLinksResponse.h"
#include "attachments/core/xfLinkClass.h"
#include "common/SimHarness.h"
#include "common/TestSupport.h"
#include "host/xfQuovane400Request.h"
#include "host/xfQuovane400Session.h"
#include "host/xfXmlHelpers.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qv::test;

namespace {

// Feeds whole answer documents to CLinksResponse::ParseAnswer and compares the records it fills
// with expected values. Two small helpers wrap the XML under test in the envelope, and the fixture
// writes each document to a numbered file of its own because the parser takes a path. A response
// object can be parsed into more than once, and two tests use that to show what is appended and
// what stays. The last test takes its answers from the simulated gateway through a session. The
// xfLinkClass test stands apart: it follows the ownership of templates with a counter.
QByteArray answer(const QByteArray& data, const QByteArray& action = "PROCEED")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QVDOC><QVHEAD><ACTION>" + action + "</ACTION></QVHEAD>"
           + data + "</QVDOC>\n";
}

// Kept apart from answer() so that a document without any QVDATA can be built too, by passing
// answer() an empty array.
QByteArray qvdata(const QByteArray& children)
{
    return "<QVDATA>" + children + "</QVDATA>";
}

class DocumentLinkRecordsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The mode is set through a free function and not on a response, so it would outlast the
        // test; TearDown sets it to 0 again.
        xfSetXmlUtf8Mode(1);
        m_folder = freshFolder(QStringLiteral("links"));
    }
    void TearDown() override { xfSetXmlUtf8Mode(0); }

    int parse(CLinksResponse& response, const QByteArray& bytes)
    {
        // The counter goes up before it is used, so the files are a1.xml, a2.xml and so on, and a
        // second parse in one test never reads the first one's file.
        const QString path = m_folder + QStringLiteral("/a%1.xml").arg(++m_files);
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile
        // in a function that returns int.
        EXPECT_TRUE(writeFile(path, bytes));
        return response.ParseAnswer(path);
    }

    QString m_folder;
    int m_files = 0;
};

// Stops at the first column with text. The pointer carries no length, so count must not exceed the
// number of names in the array.
bool allEmpty(const CLinkRecord& record, const char* const* names, int count)
{
    for (int i = 0; i < count; ++i)
        if (!record.Value(names[i]).isEmpty())
            return false;
    return true;
}

} // namespace

TEST_F(DocumentLinkRecordsTest, AnswersAsATable)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
        int result;
        // Runs on the response just parsed. The rows with an empty check and result 0 pin the
        // return value alone.
        std::function<void(const CLinksResponse&)> check;
    };
    const Case cases[] = {
        {"only the requested path", answer(qvdata("<REQUESTEDPATH>/QVDOC/A.PDF</REQUESTEDPATH>")), 1,
         [](const CLinksResponse& r) {
             EXPECT_EQ(r.m_requestedPath, QStringLiteral("/QVDOC/A.PDF"));
             EXPECT_EQ(r.m_paths.m_presentMask, 0u);
             EXPECT_EQ(r.m_paths.m_existsMask, 0u);
             EXPECT_TRUE(r.m_params.empty());
             const char* names[] = {"XPALNK", "XKEYUN", "XCLSMO"};
             EXPECT_TRUE(allEmpty(r.m_links, names, 3));
             EXPECT_TRUE(r.m_docClass.Value("XCLSDO").isEmpty());
             EXPECT_TRUE(r.m_auth.Value("XLKDDE").isEmpty());
         }},
        {"a stored version that exists",
         answer(qvdata("<LINKPATHS>\n  <PUBLIC_SIGNED_LASTREV_PATH file_exist=\"Y\">/QVDOC/S.P7M"
                       "</PUBLIC_SIGNED_LASTREV_PATH>\n</LINKPATHS>")),
         1,
         [](const CLinksResponse& r) {
             // Bit n of both masks belongs to m_paths[n]: 0x200 is 1 << 9, so this path is looked
             // up in slot 9.
             EXPECT_EQ(r.m_paths.m_presentMask, 0x200u);
             EXPECT_EQ(r.m_paths.m_existsMask, 0x200u);
             EXPECT_EQ(r.m_paths.m_paths[9], QStringLiteral("/QVDOC/S.P7M"));
         }},
        {"stored versions named but not on the IFS",
         answer(qvdata("<LINKPATHS><ORIGINAL_PATH file_exist=\"y\">/O</ORIGINAL_PATH>"
                       "<PUBLIC_SIGNED_FOR_ARCHIVE_PATH>/A</PUBLIC_SIGNED_FOR_ARCHIVE_PATH>"
                       "<UNKNOWN_PATH file_exist=\"Y\">/U</UNKNOWN_PATH></LINKPATHS>")),
         1,
         [](const CLinksResponse& r) {
             // Bits 0 and 18, as 0x40000 is 1 << 18. UNKNOWN_PATH sets no bit in either mask
             // although its file_exist is "Y".
             EXPECT_EQ(r.m_paths.m_presentMask, 0x1u | 0x40000u);
             // The lower-case "y" does not count as existing, and neither does a missing
             // attribute.
             EXPECT_EQ(r.m_paths.m_existsMask, 0u);
             EXPECT_EQ(r.m_paths.m_paths[18], QStringLiteral("/A"));
         }},
        {"three parameter records in order",
         answer(qvdata("<LINKPARAMS><P><XKEYUN>1</XKEYUN></P><PARAM><XKEYUN>2</XKEYUN><XSSCL4>c</XSSCL4></PARAM>"
                       "<X><XKEYUN>3</XKEYUN><XKEYUN>3b</XKEYUN></X></LINKPARAMS>")),
         1,
         [](const CLinksResponse& r) {
             // The children are named P, PARAM and X, yet each gives a record. The assertion is
             // fatal because the lines after it index the vector.
             ASSERT_EQ(r.m_params.size(), 3u);
             EXPECT_EQ(r.m_params[0]->Value("XKEYUN"), QStringLiteral("1"));
             EXPECT_EQ(r.m_params[1]->Value("XSSCL4"), QStringLiteral("c"));
             // A name that comes twice keeps the later text.
             EXPECT_EQ(r.m_params[2]->Value("XKEYUN"), QStringLiteral("3b"));
         }},
        {"the link, its class and authorisations",
         answer(qvdata("<LINKS><XKEYUN>K9</XKEYUN><XCLSMO>M</XCLSMO><XNOPE>n</XNOPE></LINKS>"
                       "<LINKDOCCLASS><XCLSDO>FATT</XCLSDO><XSSFPO>S</XSSFPO></LINKDOCCLASS>"
                       "<LINKAUTH><XLKDDE>S</XLKDDE><XLKAFI>N</XLKAFI></LINKAUTH>"
                       "<PUBLICPATH>/P</PUBLICPATH><PUBLICEXIST>1</PUBLICEXIST><ISPUBLICPATH>1</ISPUBLICPATH>")),
         1,
         [](const CLinksResponse& r) {
             EXPECT_EQ(r.m_links.Value("XKEYUN"), QStringLiteral("K9"));
             EXPECT_EQ(r.m_links.Value("XCLSMO"), QStringLiteral("M"));
             // XNOPE stands in the document with text, but a column the record does not know is
             // dropped and reads as empty.
             EXPECT_EQ(r.m_links.Value("XNOPE"), QString());
             EXPECT_EQ(r.m_docClass.Value("XCLSDO"), QStringLiteral("FATT"));
             EXPECT_EQ(r.m_docClass.Value("XSSFPO"), QStringLiteral("S"));
             EXPECT_EQ(r.m_auth.Value("XLKDDE"), QStringLiteral("S"));
             EXPECT_EQ(r.m_publicPath, QStringLiteral("/P"));
             EXPECT_EQ(r.m_publicExists, 1);
             EXPECT_EQ(r.m_isPublicPath, 1);
         }},
        {"flags other than exactly 1",
         answer(qvdata("<PUBLICEXIST>01</PUBLICEXIST><ISPUBLICPATH>1a</ISPUBLICPATH>")), 1,
         [](const CLinksResponse& r) {
             // The whole text has to be "1". A conversion to a number would take "01" as 1, and
             // one that stops at the first letter would take "1a" as 1 too.
             EXPECT_EQ(r.m_publicExists, 0);
             EXPECT_EQ(r.m_isPublicPath, 0);
         }},
        {"an empty QVDATA", answer(qvdata("\n  \n")), 0, [](const CLinksResponse&) {}},
        {"no QVDATA", answer(QByteArray()), 0, [](const CLinksResponse&) {}},
        {"an answer other than PROCEED",
         answer(qvdata("<REQUESTEDPATH>/X</REQUESTEDPATH><LINKPARAMS><P/></LINKPARAMS>"), "ENOENT"), 7,
         [](const CLinksResponse& r) {
             // The document does hold a path and a parameter; with an action other than PROCEED
             // neither reaches the records.
             EXPECT_TRUE(r.m_requestedPath.isEmpty());
             EXPECT_TRUE(r.m_params.empty());
         }},
        {"no answer at all", "garbage", 0, [](const CLinksResponse&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh response for each row, since parameters add up over several answers.
        CLinksResponse response;
        EXPECT_EQ(parse(response, c.bytes), c.result);
        c.check(response);
    }
}

TEST_F(DocumentLinkRecordsTest, ASecondAnswerAppendsParameters)
{
    CLinksResponse response;
    const QByteArray three = answer(qvdata("<LINKPARAMS><P/><P/><P/></LINKPARAMS>"));
    ASSERT_EQ(parse(response, three), 1);
    ASSERT_EQ(response.m_params.size(), 3u);
    // Non-blank text and comments count as children: each is one more,
    // empty, record, and makes a record's loader answer 1.
    ASSERT_EQ(parse(response, answer(qvdata("<LINKPARAMS><P><XKEYUN>4</XKEYUN></P>x<!-- c --></LINKPARAMS>"))), 1);
    // Three records from the first answer, then the P element, the text x and the comment: six.
    ASSERT_EQ(response.m_params.size(), 6u);
    // Index 3 is the first record of the second answer, so new records go behind the old ones.
    EXPECT_EQ(response.m_params[3]->Value("XKEYUN"), QStringLiteral("4"));
    EXPECT_TRUE(response.m_params[4]->Value("XKEYUN").isEmpty());
}

TEST(LinkClass, TemplatesAreOwnedAndRemoved)
{
    // Counts its living instances through a reference, so the counter has to outlive every
    // template.
    struct Counted : xfLinkTemplatesClass
    {
        explicit Counted(int& n) : count(n) { ++count; }
        // The override compiles only while the base destructor is virtual, which deletion through
        // a base pointer relies on.
        ~Counted() override { --count; }
        int& count;
    };
    int alive = 0;
    {
        xfLinkClass linkClass;
        EXPECT_EQ(linkClass.m_number1, -1);
        EXPECT_EQ(linkClass.m_XSSFP7, 0);
        linkClass.m_templates.push_back(std::make_unique<Counted>(alive));
        linkClass.m_templates.push_back(std::make_unique<Counted>(alive));
        EXPECT_EQ(alive, 2);
        linkClass.RemoveAllTemplates();
        EXPECT_EQ(alive, 0);
        EXPECT_TRUE(linkClass.m_templates.empty());
        // Left in on purpose: the end of the scope has to destroy it together with linkClass,
        // bringing the counter back to 0.
        linkClass.m_templates.push_back(std::make_unique<Counted>(alive));
    }
    EXPECT_EQ(alive, 0);
}

TEST_F(DocumentLinkRecordsTest, TheGatewaysDocumentLinkAnswer)
{
    const QString data = simtest::makeDataFolder();
    // Below the objects folder the file lies at the same path the answer gives as original, which
    // is how the exists bit can be checked further down.
    writeFile(data + QStringLiteral("/objects/QUOVANE400/OBJECTS/MANUALE.PDF"), "%PDF-manual");
    simtest::SimProcess sim;
    QString error;
    ASSERT_TRUE(sim.start({QStringLiteral("--data"), data}, &error)) << error.toStdString();
    auto session = simtest::connectSession(sim, QStringLiteral("TESTER"), QStringLiteral("Pa55-w0rd!"));
    ASSERT_TRUE(session);

    // Builds a GETDOCLNK request for the key, posts it and returns the path of the file that the
    // answer was written to, ready for ParseAnswer.
    const auto ask = [&](const QString& key) {
        xfQuovane400Request request;
        QByteArray buffer;
        int length = 0;
        EXPECT_GT(request.BuildRequest(buffer, length, QStringLiteral("GETDOCLNK"), {{QStringLiteral("XKEYUN"), key}}),
                  0);
        const QString file = m_folder + QStringLiteral("/answer%1.xml").arg(++m_files);
        EXPECT_GT(session->Post(buffer.data(), length, file), 0);
        return file;
    };
    CLinksResponse response;
    ASSERT_EQ(response.ParseAnswer(ask(QStringLiteral("K0001"))), 1);
    EXPECT_EQ(response.m_links.Value("XKEYUN"), QStringLiteral("K0001"));
    EXPECT_EQ(response.m_docClass.Value("XCLSDO"), QStringLiteral("MANUALI"));
    // The original is on the IFS, the public PDF only named.
    EXPECT_EQ(response.m_paths.m_presentMask, 0x1u | 0x4u);
    // Bit 2 (0x4) is in the present mask only: a path can be named without its file being there.
    EXPECT_EQ(response.m_paths.m_existsMask, 0x1u);
    EXPECT_EQ(response.m_paths.m_paths[0], QStringLiteral("/QUOVANE400/OBJECTS/MANUALE.PDF"));
    EXPECT_EQ(response.m_requestedPath, response.m_paths.m_paths[0]);
    EXPECT_EQ(response.m_publicExists, 0);
    EXPECT_EQ(response.m_auth.Value("XLKDDE"), QStringLiteral("S"));

    // Without a key the gateway answers ENOENT and the records stay.
    EXPECT_EQ(response.ParseAnswer(ask(QString())), 7);
    // A caller that reuses a response must look at the result first, because after a 7 the values
    // still belong to the earlier answer.
    EXPECT_EQ(response.m_links.Value("XKEYUN"), QStringLiteral("K0001"));
}
