// Stored subfile settings: the documents sent to the host and the reading
// of a downloaded entry.
#include "QStringPrinter.h"

#include "common/TestSupport.h"
#include "foundation/CBase64Coder.h"
#include "host/xfXmlHelpers.h"
#include "model/xfFormatModel.h"
#include "model/xfSflSetting.h"
#include "model/xfSflSettingsManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks the requests built to save or delete stored settings, and how a downloaded answer is read
// back. Save requests and keys come from static builders, while a delete request needs a manager
// holding a format and a setting. ReadEncodedSettings takes the opposite path, unpacking a base64
// document into the manager's text or into filter rows. Requests are parsed again by element(),
// which looks among the children of the root's first child element and returns "<missing>" when
// there is no match, so an absent element differs from an empty one.
QString element(const QByteArray& document, const char* name)
{
    // The document owns the nodes walked below, and the deleter frees it on either return, after
    // the content has been copied into the result.
    std::unique_ptr<xmlDoc, xfXmlDocDeleter> doc(xfXmlParseMemory(document.constData(), document.size()));
    // A request that does not parse leaves a null root, and the lookup ends in the "<missing>"
    // text.
    const xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    const xmlNode* head = root ? root->children : nullptr;
    // Whitespace between tags is parsed as text nodes, so the first child need not be an element.
    while (head && head->type != XML_ELEMENT_NODE)
        head = head->next;
    for (const xmlNode* n = head ? head->children : nullptr; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && xfXmlStrCmp(n->name, name) == 0)
            return xfXmlNodeGetContentW(n);
    return QStringLiteral("<missing>");
}

// Gives the expected encoding for a byte sequence. fromLatin1 copies the text, so the result
// outlives the local coder.
QString base64(const QByteArray& bytes)
{
    CBase64Coder coder;
    coder.Encode(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size());
    return QString::fromLatin1(coder.EncodedText());
}

// A key is two fields of ten characters followed by the last part as it stands. CUSTDSP gets three
// blanks, QVORDERS becomes ORDERS with four, and "7" is appended unpadded. A name of just QV is
// empty once the prefix is dropped, which leaves twenty blanks.
TEST(SflSettingsKey, NamesArePaddedOrCutToTenAndQvDropped)
{
    EXPECT_EQ(xfSflSettingsManager::BuildSettingsKey("CUSTDSP", "QVORDERS", "7"), "CUSTDSP   ORDERS    7");
    EXPECT_EQ(xfSflSettingsManager::BuildSettingsKey("ABCDEFGHIJKL", "SFL01", "X Y"), "ABCDEFGHIJSFL01     X Y");
    EXPECT_EQ(xfSflSettingsManager::BuildSettingsKey("", "QV", ""), QString(20, QLatin1Char(' ')));
}

TEST(SflSettingsSave, RequestCarriesOwnersActionAndTheFileInBase64)
{
    const QString folder = qv::test::freshFolder();
    const QString local = folder + QStringLiteral("/settings.xml");
    const QByteArray content = "<QVDOC><QVHEAD><SETTINGS><SETTING Description=\"O'Neil\"><S>602=R(A;);</S>"
                               "</SETTING></SETTINGS></QVHEAD></QVDOC>";
    ASSERT_TRUE(qv::test::writeFile(local, content));

    const struct
    {
        int kind;
        bool forUser;
        const char* action;
    } actions[] = {{1, true, "QVWRTSFLSATR"}, {1, false, "QVWRTCSFLSATR"}, {2, true, "QVWRTSFLSFLT"},
                   {2, false, "QVWRTCSFLSFLT"}};
    // The kind selects the ATR or FLT ending, and a request not made for a user has an extra C
    // after QVWRT. DEFAULT follows the last argument, which is true here only for kind 2.
    for (const auto& a : actions) {
        const QByteArray request = xfSflSettingsManager::BuildSaveRequest(a.kind, a.forUser, "01", "ITA", "GRP",
                                                                          "USR", local, a.kind == 2);
        EXPECT_EQ(element(request, "ACTION"), QString::fromLatin1(a.action));
        EXPECT_EQ(element(request, "DEFAULT"), a.kind == 2 ? "1" : "0");
    }
    const QByteArray request = xfSflSettingsManager::BuildSaveRequest(1, true, "01", "ITA", "GRP", "USR", local, false);
    EXPECT_EQ(element(request, "USER"), "USR");
    EXPECT_EQ(element(request, "COMPANYID"), "01");
    EXPECT_EQ(element(request, "QVGRPID"), "GRP");
    EXPECT_EQ(element(request, "QVLANGID"), "ITA");
    EXPECT_EQ(element(request, "ENCODEDXML"), base64(content));
    // Checked on the raw bytes, because element() returns content and not attributes.
    EXPECT_TRUE(request.contains("<ENCODEDXML encoding=\"base64\">"));
    // The order the host program reads them in.
    const QList<QByteArray> order{"<USER>", "<COMPANYID>", "<QVGRPID>", "<QVLANGID>", "<ACTION>", "<DEFAULT>",
                                  "<ENCODEDXML"};
    // Compares neighbouring tags only, which is enough to fix the whole order. The last entry has
    // no closing bracket because an attribute follows the name.
    for (qsizetype i = 1; i < order.size(); ++i)
        EXPECT_LT(request.indexOf(order[i - 1]), request.indexOf(order[i])) << order[i].constData();
}

TEST(SflSettingsSave, EmptyOrMissingFileSendsAnEmptyElementWithoutEncoding)
{
    const QString empty = qv::test::freshFolder() + QStringLiteral("/empty.xml");
    ASSERT_TRUE(qv::test::writeFile(empty, QByteArray()));
    // A file of zero length, a path that does not exist and an empty path must all give the same
    // request. The element is still present, since "" is expected and not "<missing>".
    for (const QString& file : {empty, empty + QStringLiteral(".missing"), QString()}) {
        const QByteArray request = xfSflSettingsManager::BuildSaveRequest(1, true, "", "", "", "U", file, false);
        EXPECT_EQ(element(request, "ENCODEDXML"), "") << file.toStdString();
        EXPECT_FALSE(request.contains("encoding=\"base64\"")) << file.toStdString();
    }
}

// Builds the smallest model a delete request needs: a root with the display file's name and
// library in its header, one format below it, and a setting whose attribute identifies the rule.
class DeleteRuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root.SetName(QStringLiteral("CUSTDSP"));
        root.m_header[xfFormatModel::DisplayFileName] = QStringLiteral("CUSTDSP");
        root.m_header[xfFormatModel::DisplayFileLibrary] = QStringLiteral("QGPL");
        format = new xfFormatModel;
        format->SetName(QStringLiteral("QVORDERS"));
        // Links the format to the root, which from then on owns it. The manager is handed only the
        // format, so the library QGPL can be found only through this link.
        root.AddFormat(format);
        setting.m_attribute.m_identifier = 7101;
        setting.m_attribute.m_rule = QStringLiteral("Mine::12");
        setting.m_attribute.m_company = QStringLiteral("01");
        // The apostrophe has to arrive in XFUSER as it is, without the doubling that filter
        // literals get.
        setting.m_attribute.m_user = QStringLiteral("O'NEIL");
    }
    xfFormatModel root;
    xfFormatModel* format = nullptr; // owned by root
    xfSflSetting setting;
};

// The limit is 5000, inclusive: 4999 still gives QVDELATR, while 5000 and 9000 give QVDELCATR. The
// sequence itself is sent as XFSEQA in either case.
TEST_F(DeleteRuleTest, SequenceChoosesTheCompanyOrThePlainDelete)
{
    const struct
    {
        int sequence;
        const char* action;
    } cases[] = {{5000, "QVDELCATR"}, {4999, "QVDELATR"}, {0, "QVDELATR"}, {9000, "QVDELCATR"}};
    for (const auto& c : cases) {
        setting.m_attribute.m_sequence = c.sequence;
        xfSflSettingsManager manager(format, &setting);
        const QByteArray request = manager.BuildDeleteRuleRequest();
        EXPECT_EQ(element(request, "ACTION"), QString::fromLatin1(c.action));
        EXPECT_EQ(element(request, "XFSEQA"), QString::number(c.sequence));
    }
}

TEST_F(DeleteRuleTest, NamesTheRuleWithOwnersThatAreSet)
{
    xfSflSettingsManager manager(format, &setting);
    const QByteArray request = manager.BuildDeleteRuleRequest();
    EXPECT_EQ(element(request, "XFFMTN"), "ORDERS");
    EXPECT_EQ(element(request, "XDSPFN"), "CUSTDSP");
    EXPECT_EQ(element(request, "DSPFLIB"), "QGPL");
    EXPECT_EQ(element(request, "XFATYP"), "7101");
    EXPECT_EQ(element(request, "XFRULE"), "Mine::12");
    EXPECT_EQ(element(request, "XFCOMP"), "01");
    EXPECT_EQ(element(request, "XFUSER"), "O'NEIL");
    // Language and group were not set in the fixture, so their elements are left out altogether
    // and not sent empty.
    EXPECT_EQ(element(request, "XFLANG"), "<missing>");
    EXPECT_EQ(element(request, "XFGRP"), "<missing>");

    // A manager without a format and setting has no rule to name and returns an empty request.
    xfSflSettingsManager none;
    EXPECT_TRUE(none.BuildDeleteRuleRequest().isEmpty());
    // Nothing is sent without a session.
    EXPECT_EQ(manager.DeleteSettings(), 0);
    EXPECT_EQ(manager.SaveSettingsOnHost(1, true, "", "", "", "U", "Mine", QString(), false), 0);
}

class ReadSettingsTest : public ::testing::Test
{
protected:
    // A defaults answer holding `stored` as its encoded document.
    QString answer(const QByteArray& stored)
    {
        // The stored document is embedded as base64, so its own tags and quotes cannot disturb the
        // surrounding XML.
        const QString path = qv::test::freshFolder() + QStringLiteral("/answer.xml");
        qv::test::writeFile(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QVDOC><QVHEAD><ENCODEDXML>"
                                      + base64(stored).toLatin1() + "</ENCODEDXML></QVHEAD></QVDOC>\n");
        return path;
    }
    xfFormatModel format;
};

// Called with 0 and no row list, the reader leaves its results in the manager, where GetText and
// GetDescription pick them up.
TEST_F(ReadSettingsTest, SettingsTextIsTheLastSElement)
{
    xfSflSettingsManager manager(&format, nullptr);
    manager.ReadEncodedSettings(
        answer(qv::test::readFile(qv::test::fixturePath(QStringLiteral("sflquery/stored-settings.xml")))), 0, nullptr);
    EXPECT_EQ(manager.GetText(), "602=R(CUSNAM;);603=R(CUSNBR;);");
    EXPECT_EQ(manager.GetDescription(), "O'Neil's view");
}

// Called with 1, the reader fills the caller's list instead. A stored row without fields stays as
// an empty entry, so the rows keep their positions.
TEST_F(ReadSettingsTest, FilterRowsKeepTheirFieldsAndAdvancedFlag)
{
    xfSflSettingsManager manager(&format, nullptr);
    xfFilterFieldRows rows;
    manager.ReadEncodedSettings(
        answer(qv::test::readFile(qv::test::fixturePath(QStringLiteral("sflquery/stored-filters.xml")))), 1, &rows);
    // The sizes are asserted first because the checks below index into the rows.
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(rows[0].size(), 2u);
    EXPECT_EQ(rows[0][0]->m_name, "CUSNAM");
    EXPECT_EQ(rows[0][0]->m_secondName, "CUSNAM");
    EXPECT_EQ(rows[0][0]->m_condition, "O'NEIL");
    EXPECT_EQ(rows[0][0]->m_advanced, 0);
    EXPECT_EQ(rows[0][1]->m_condition, "CUSNBR > 100 OR CUSNBR < 5");
    EXPECT_EQ(rows[0][1]->m_advanced, 1);
    EXPECT_TRUE(rows[1].empty());
}

// Covers a header without the encoded element, a root without a header, a wrong root name and text
// that is not XML. The third has ENCODEDXML at the usual depth, so it shows that the root's name
// matters too.
TEST_F(ReadSettingsTest, AnswerWithoutEncodedDocumentChangesNothing)
{
    const QString path = qv::test::freshFolder() + QStringLiteral("/answer.xml");
    for (const QByteArray& text : {QByteArray("<QVDOC><QVHEAD><OTHER/></QVHEAD></QVDOC>"), QByteArray("<QVDOC/>"),
                                   QByteArray("<OTHER><QVHEAD><ENCODEDXML>eA==</ENCODEDXML></QVHEAD></OTHER>"),
                                   QByteArray("not xml")}) {
        qv::test::writeFile(path, text);
        // A new manager and row list for each text, so that nothing read from one answer can show
        // up in the next.
        xfSflSettingsManager manager(&format, nullptr);
        xfFilterFieldRows rows;
        manager.ReadEncodedSettings(path, 1, &rows);
        manager.ReadEncodedSettings(path, 0, nullptr);
        EXPECT_TRUE(rows.empty()) << text.constData();
        EXPECT_TRUE(manager.GetText().isEmpty()) << text.constData();
    }
    // Without a model nothing is read.
    xfSflSettingsManager none;
    // The answer is the one that gives text in the first reading test, so the empty result here
    // comes from the manager having no model.
    none.ReadEncodedSettings(
        answer(qv::test::readFile(qv::test::fixturePath(QStringLiteral("sflquery/stored-settings.xml")))), 0, nullptr);
    EXPECT_TRUE(none.GetText().isEmpty());
}

} // namespace
