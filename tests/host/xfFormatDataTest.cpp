/*
 * Feeds small host answers to two decoders, one that builds an XML tree and one that streams, and
 * checks what each leaves in a model of the header format ORDHDR and the subfile ORDSFL. Many
 * tests run both decoders in a loop, giving each run its own freshly loaded model so that nothing
 * carries over. Others drive one decoder alone, or call the shared rule helpers directly. The
 * streaming decoder is also driven in two passes, first without a model and then into one from the
 * answer it kept. The host-text mode sits in the shared environment, so the fixture sets it to 0
 * around its tests.
 */
#include "FormatDataTestSupport.h"
#include "HostPrinters.h"

#include "environment/xf400EnvironmentControl.h"
#include "host/xfFormatDataRules.h"
#include "platform/Seams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>


using namespace answers;

namespace {

// Decodes with either decoder; the streaming one is kept in `ex`.
struct Decoders
{
    xfQuovane400Response tree;
    xfQuovane400ResponseEx ex;
    // Returns what the chosen loader returns; the common answer below gives 2 from both. Only the
    // chosen decoder is touched, so its counterpart stays as constructed.
    int load(bool streaming, const QByteArray& body, xfFormatModel& root)
    {
        return streaming ? streamLoad(ex, body, root) : treeLoad(tree, body, root);
    }
    // Takes the same flag as load(). With the opposite flag it hands back the list of the decoder
    // that did not run, which looks like an answer without messages.
    xfQuovane400MessageList& messages(bool streaming) { return streaming ? ex.m_messages : tree.m_messages; }
};

class FormatDataTest : public ::testing::Test
{
protected:
    // A fatal failure here makes the test framework skip the test body, so the tests may use root
    // without checking it again. The mode is also cleared in TearDown, because
    // LastRecordNumberRemovesTheRowsAboveIt leaves it at 1 after its last case.
    void SetUp() override
    {
        root = loadOrders();
        ASSERT_NE(root, nullptr);
        xfGetEnvironment()->m_hostTextMode = 0;
    }
    void TearDown() override { xfGetEnvironment()->m_hostTextMode = 0; }

    xfFormatModel& hdr() { return *root->FindFormatByName(QStringLiteral("ORDHDR")); }
    // The reference points into root and is valid only as long as the fixture's model lives.
    xfSubfileModelEx& sfl() { return *subfile(*root); }

    // Owned by the fixture and loaded anew for each test. Tests that loop over cases load a local
    // model inside the loop instead, since one decode would otherwise start from the result of the
    // one before.
    std::unique_ptr<xfFormatModel> root;
};

// Both decoders on an answer that keeps clear of the points where they
// differ (B given everywhere, rows numbered from 1, no SFLDROP, no E or A,
// every message typed): the same model state.
const QByteArray kCommonAnswer = answer(
    "<ORDHDR>"
    "<TITLE M=\"t\" B=\"5\">Order 42</TITLE>"
    "<CUSTNO B=\"-1\">C0001</CUSTNO>"
    "<ORDHDRIND99>3000000000000000000000001</ORDHDRIND99>"
    "<QVTNAME>ORDERS</QVTNAME>"
    "</ORDHDR>"
    "<ORDSFL>"
    "<QVROW><ORDSFLRRN>1</ORDSFLRRN><ORDSFLIND99>1000000000000000000000000</ORDSFLIND99>"
    "<ORDSFLREADC>C</ORDSFLREADC><ITEM B=\"0\">Bolt</ITEM><QTY B=\"2\" M=\"q\">10</QTY></QVROW>"
    "<QVROW><ORDSFLRRN>2</ORDSFLRRN><ORDSFLIND99>2000000000000000000000000</ORDSFLIND99>"
    "<ORDSFLREADC> </ORDSFLREADC><ITEM B=\"0\">Nut</ITEM><QTY B=\"0\">20</QTY><NOSUCH B=\"0\">x</NOSUCH></QVROW>"
    "<QVROW><ORDSFLRRN>3</ORDSFLRRN><ORDSFLIND99>0</ORDSFLIND99><ORDSFLREADC> </ORDSFLREADC>"
    "<ITEM B=\"0\">Washer</ITEM></QVROW>"
    "<SFLTOPRRN>1</SFLTOPRRN><SFLLASTREC>3</SFLLASTREC><SFLAVAILRECS>30</SFLAVAILRECS>"
    "<ORDSFLEOF>Y</ORDSFLEOF>"
    "</ORDSFL>",
    "<QVMSG msgtype=\"1\" msgsev=\"10\">Hello</QVMSG><QVDCT>0.25</QVDCT>");

} // namespace

TEST_F(FormatDataTest, BothDecodersLoadTheSameState)
{
    // A second, equal model is needed because each decoder must start from the same untouched
    // state for the comparison to mean anything.
    auto other = loadOrders();
    ASSERT_NE(other, nullptr);
    Decoders d;
    ASSERT_EQ(d.load(false, kCommonAnswer, *root), 2);
    ASSERT_EQ(d.load(true, kCommonAnswer, *other), 2);

    // Both models are turned into lists of text lines, so a difference shows up as the line that
    // differs. The same list then serves for the spot checks on the tree decoder's result.
    const QStringList tree = modelState(*root);
    EXPECT_EQ(tree, modelState(*other));
    // And the state is the answer's, not two equal blanks.
    EXPECT_TRUE(tree.contains(QStringLiteral("ORDHDR.TITLE=Order 42 M=t B=5"))) << tree.join(u'\n').toStdString();
    EXPECT_TRUE(tree.contains(QStringLiteral("ORDHDR ind=3000000000000000000000001 eof=0 table=ORDERS")));
    // The rows sent indicators of their own, yet the subfile format's indicators are still all
    // zero: a row's ORDSFLIND99 goes to that row and not to the format. The table name is empty
    // because only ORDHDR carried a QVTNAME.
    EXPECT_TRUE(tree.contains(QStringLiteral("ORDSFL ind=0000000000000000000000000 eof=1 table=")));
    EXPECT_EQ(recordNumbers(sfl()), QStringList({"1", "2", "3"}));
    // Row indexes count from 0, so index 1 is record 2. Its unknown element NOSUCH came after QTY
    // and did not disturb the value 20.
    EXPECT_EQ(cellValue(sfl(), 1, "QTY"), QStringLiteral("20"));
    EXPECT_EQ(sfl().GetRows().GetAt(0)->m_status, QLatin1Char('C'));
    // Record 2 sent an indicator text starting with the digit 2, which switches on indicator 2.
    EXPECT_TRUE(sfl().GetRows().GetAt(1)->m_indicators.IsOn(2));
    // The last record sent is 3, the highest row number in the answer, while the available records
    // are 30 as stated by SFLAVAILRECS. The two are separate paging values and need not agree.
    EXPECT_EQ(sfl().GetPagingValue(xfFormatModel::SflLastRecordSent), 3);
    EXPECT_EQ(sfl().GetPagingValue(xfFormatModel::SflAvailableRecords), 30);
    EXPECT_EQ(d.tree.m_messages.GetCount(), 1);
    EXPECT_EQ(d.ex.m_messages.GetCount(), 1);
    EXPECT_TRUE(d.ex.GetParsedFormats().contains(QStringLiteral("ORDSFL")));
    EXPECT_DOUBLE_EQ(d.ex.m_hostTime, 0.25);
}

// Each point where the two decoders part ways, one case each.
TEST_F(FormatDataTest, WhereTheDecodersDiffer)
{
    // One difference: an optional preparation of the model, the answer, a function that reads the
    // point in question as text, and the text expected from each decoder. The reader gets the
    // streaming flag because messages live in the decoder and not in the model.
    struct Case
    {
        const char* what;
        std::function<void(xfFormatModel&)> before;
        QByteArray body;
        std::function<QString(xfFormatModel&, Decoders&, bool)> read;
        const char* tree;
        const char* streaming;
    };
    auto sflOf = [](xfFormatModel& r) -> xfSubfileModelEx& { return *subfile(r); };
    const Case cases[] = {
        {"B absent", {}, answer("<ORDHDR><TITLE>x</TITLE></ORDHDR>"),
         [](xfFormatModel& r, Decoders&, bool) { return QString::number(field(r, "ORDHDR", "TITLE")->m_bNumber); },
         "-1", "0"},
        {"page length kept", [&](xfFormatModel& r) { sflOf(r).SetPagingValue(xfFormatModel::SflPageLength, 12); },
         answer("<ORDSFL><SFLTOPRRN>1</SFLTOPRRN></ORDSFL>"),
         [&](xfFormatModel& r, Decoders&, bool) {
             // The page length was set to 12 beforehand and the answer does not mention it. The
             // tree decoder puts it back to 0, the streaming one leaves the 12 alone.
             return QString::number(sflOf(r).GetPagingValue(xfFormatModel::SflPageLength));
         },
         "0", "12"},
        {"SFLPGL", {}, answer("<ORDSFL><SFLPGL>17</SFLPGL></ORDSFL>"),
         [&](xfFormatModel& r, Decoders&, bool) {
             // Only the streaming decoder takes the page length from SFLPGL; after the tree
             // decoder it reads 0 although the answer said 17.
             return QString::number(sflOf(r).GetPagingValue(xfFormatModel::SflPageLength));
         },
         "0", "17"},
        {"SFLDROP O, fold mode 3", [&](xfFormatModel& r) { sflOf(r).m_foldMode = 3; sflOf(r).m_foldState = -1; },
         answer("<ORDSFL><SFLDROP>O</SFLDROP></ORDSFL>"),
         [&](xfFormatModel& r, Decoders&, bool) {
             // The fold state starts at -1 so that either outcome is visible as a change. In fold
             // mode 3 the tree decoder turns O into 0 and marks the subfile changed, while the
             // streaming one sets 1 and leaves the mark off.
             return QStringLiteral("%1 changed=%2").arg(sflOf(r).m_foldState).arg(sflOf(r).m_changed);
         },
         "0 changed=1", "1 changed=0"},
        {"SFLDROP O, another fold mode", [&](xfFormatModel& r) { sflOf(r).m_foldState = -1; },
         answer("<ORDSFL><SFLDROP>O</SFLDROP></ORDSFL>"),
         [&](xfFormatModel& r, Decoders&, bool) { return QString::number(sflOf(r).m_foldState); }, "0", "-1"},
        {"E attribute", {}, answer("<ORDHDR><TITLE E=\"shown\">sent</TITLE></ORDHDR>"),
         [](xfFormatModel& r, Decoders&, bool) {
             // In the streaming decoder the text of E takes the place of the element's content and
             // raises the flag, so the field shows "shown" and not "sent". The tree decoder keeps
             // the content and leaves the flag at 0.
             auto* f = field(r, "ORDHDR", "TITLE");
             return QStringLiteral("%1 E=%2").arg(f->GetValue()).arg(f->m_eFlag);
         },
         "sent E=0", "shown E=1"},
        {"E attribute on a cell", [&](xfFormatModel& r) { sflOf(r).m_pageLoadMode = 1; },
         answer("<ORDSFL><QVROW><ORDSFLRRN>4</ORDSFLRRN><ITEM E=\"shown\">sent</ITEM></QVROW></ORDSFL>"),
         [&](xfFormatModel& r, Decoders&, bool) {
             // The streaming decoder raises the E flag twice for a cell: on the cell in row 4 and
             // on the subfile's own ITEM field. Reading both shows that the mark does not stay
             // with the row.
             xfFieldModel* c = sflOf(r).FindRowByRecordNumber(4)->FindField(QStringLiteral("ITEM"));
             return QStringLiteral("%1 E=%2 field E=%3").arg(c->GetValue()).arg(c->m_eFlag)
                 .arg(field(r, "ORDSFL", "ITEM")->m_eFlag);
         },
         "sent E=0 field E=0", "shown E=1 field E=1"},
        {"A attribute", {}, answer("<ORDHDR><TITLE A=\"2100\">x</TITLE></ORDHDR>"),
         [](xfFormatModel& r, Decoders&, bool) {
             // The attribute value is checked only for having had an effect: the streaming decoder
             // notes that the answer gave attributes and leaves some display flag set, the tree
             // decoder does neither.
             auto* f = field(r, "ORDHDR", "TITLE");
             return QStringLiteral("answer=%1 flags=%2").arg(f->m_answerAttributes).arg(f->GetDisplayFlags() != 0);
         },
         "answer=0 flags=0", "answer=1 flags=1"},
        {"A attribute on a cell marks the subfile", [&](xfFormatModel& r) { sflOf(r).m_pageLoadMode = 1; },
         answer("<ORDSFL><QVROW><ORDSFLRRN>4</ORDSFLRRN><ITEM A=\"2008\">x</ITEM></QVROW></ORDSFL>"),
         [&](xfFormatModel& r, Decoders&, bool) {
             // For a cell the streaming decoder also sets a mark on the whole subfile, so code can
             // learn from the subfile that some cell carries its own attributes without walking
             // the rows.
             xfFieldModel* c = sflOf(r).FindRowByRecordNumber(4)->FindField(QStringLiteral("ITEM"));
             return QStringLiteral("cell=%1 subfile=%2").arg(c->m_answerAttributes).arg(sflOf(r).m_rowCellAttributes);
         },
         "cell=0 subfile=0", "cell=1 subfile=1"},
        {"record 1 empties the subfile", [&](xfFormatModel& r) {
             // Page load mode 1 stops the streaming decoder from clearing the old rows, which
             // leaves 1,2,3 in place and appends the new record, giving 1 twice. The tree decoder
             // takes record 1 as the start of a new list and ends with that row alone.
             sflOf(r).m_pageLoadMode = 1;
             addRows(sflOf(r), {1, 2, 3});
         },
         answer("<ORDSFL><QVROW><ORDSFLRRN>1</ORDSFLRRN><ITEM>new</ITEM></QVROW></ORDSFL>"),
         [&](xfFormatModel& r, Decoders&, bool) { return recordNumbers(sflOf(r)).join(u','); }, "1", "1,2,3,1"},
        {"message without msgtype", {}, answer("<ORDHDR/>", "<QVMSG msgsev=\"10\">untyped</QVMSG>"),
         [](xfFormatModel&, Decoders& d, bool s) { return QString::number(d.messages(s).GetCount()); }, "1", "0"},
    };
    for (const Case& c : cases) {
        // The model is loaded inside this inner loop, so the preparation is applied once for each
        // decoder and the second run never sees the first one's result.
        for (bool streaming : {false, true}) {
            auto r = loadOrders();
            ASSERT_NE(r, nullptr);
            // Cases that need no preparation pass an empty function, and calling an empty
            // std::function would throw.
            if (c.before)
                c.before(*r);
            Decoders d;
            d.load(streaming, c.body, *r);
            EXPECT_EQ(c.read(*r, d, streaming), QLatin1String(streaming ? c.streaming : c.tree))
                << c.what << (streaming ? " (streaming)" : " (tree)");
        }
    }
}

TEST_F(FormatDataTest, LastRecordNumberRemovesTheRowsAboveIt)
{
    // The last member lists the record numbers expected to remain of the rows 1 to 8.
    struct Case { bool streaming; int hostText; const char* rows; };
    const Case cases[] = {
        {false, 0, "1,2,3,4,5"},
        {false, 1, "1,2,3,4,5"}, // the tree decoder always drops them
        {true, 0, "1,2,3,4,5"},
        {true, 1, "1,2,3,4,5,6,7,8"}, // host-text mode keeps them
    };
    for (const Case& c : cases) {
        auto r = loadOrders();
        ASSERT_NE(r, nullptr);
        xfSubfileModelEx& s = *subfile(*r);
        s.m_pageLoadMode = 1; // keep the rows the streaming decoder would clear
        addRows(s, {1, 2, 3, 4, 5, 6, 7, 8});
        // Set after the model is ready and before the decode, since the decoder looks at the
        // environment while it runs. The fixture's TearDown undoes it.
        xfGetEnvironment()->m_hostTextMode = c.hostText;
        Decoders d;
        // The answer holds no rows, so any row that disappears does so because of SFLLASTRRN
        // alone: with 5, the rows 6, 7 and 8 go.
        d.load(c.streaming, answer("<ORDSFL><SFLLASTRRN>5</SFLLASTRRN></ORDSFL>"), *r);
        EXPECT_EQ(recordNumbers(s).join(u','), QLatin1String(c.rows))
            << (c.streaming ? "streaming" : "tree") << " host-text " << c.hostText;
        // The number is stored in each case, also where host-text mode kept the rows above it. It
        // therefore does not tell how many rows the subfile holds.
        EXPECT_EQ(s.GetPagingValue(xfFormatModel::SflLastRrn), 5);
    }
}

TEST_F(FormatDataTest, TreeRowsAreFoundByNumberAndCreatedWhenMissing)
{
    // Rows 2 and 3 exist and the answer names 3 and 5, so one row is left alone, one is updated
    // and one is created.
    addRows(sfl(), {2, 3});
    xfQuovane400Response r;
    treeLoad(r,
             answer("<ORDSFL>"
                    "<QVROW><ORDSFLRRN>3</ORDSFLRRN><ORDSFLREADC>C</ORDSFLREADC><ITEM>three</ITEM></QVROW>"
                    "<QVROW><ORDSFLRRN>5</ORDSFLRRN><ITEM>five</ITEM><QTY>7</QTY></QVROW>"
                    "</ORDSFL>"),
             *root);
    EXPECT_EQ(recordNumbers(sfl()), QStringList({"2", "3", "5"}));
    // Row 2 was not in the answer and keeps the text addRows gave it; the tree decoder merges into
    // the existing rows here because no record 1 was sent.
    EXPECT_EQ(cellValue(sfl(), 0, "ITEM"), QStringLiteral("old2"));
    EXPECT_EQ(cellValue(sfl(), 1, "ITEM"), QStringLiteral("three"));
    EXPECT_EQ(sfl().GetRows().GetAt(1)->m_status, QLatin1Char('C'));
    // A row header without its change mark still hands its cells over.
    EXPECT_EQ(cellValue(sfl(), 2, "QTY"), QStringLiteral("7"));
    // The value follows the highest record sent, 5, and not the row count, which is 3.
    EXPECT_EQ(sfl().GetPagingValue(xfFormatModel::SflLastRecordSent), 5);

    // A row that names no record number counts as record 1.
    treeLoad(r, answer("<ORDSFL><QVROW><ITEM>first</ITEM></QVROW></ORDSFL>"), *root);
    // Being taken as record 1, the unnumbered row also empties the subfile, so 2, 3 and 5 from the
    // first load are gone.
    EXPECT_EQ(recordNumbers(sfl()), QStringList({"1"}));
    EXPECT_EQ(cellValue(sfl(), 0, "ITEM"), QStringLiteral("first"));
}

TEST_F(FormatDataTest, TreeRowsOutOfOrderAreStillFoundByNumber)
{
    // Rows already there in no order: each number finds its own row, a
    // missing one is added at the end.
    addRows(sfl(), {5, 2, 9});
    xfQuovane400Response r;
    treeLoad(r,
             answer("<ORDSFL>"
                    "<QVROW><ORDSFLRRN>2</ORDSFLRRN><ITEM>two</ITEM></QVROW>"
                    "<QVROW><ORDSFLRRN>9</ORDSFLRRN><ITEM>nine</ITEM></QVROW>"
                    "<QVROW><ORDSFLRRN>10</ORDSFLRRN><ITEM>ten</ITEM></QVROW>"
                    "<QVROW><ORDSFLRRN>5</ORDSFLRRN><ITEM>five</ITEM></QVROW>"
                    "<QVROW><ORDSFLRRN>10</ORDSFLRRN><QTY>3</QTY></QVROW>"
                    "</ORDSFL>"),
             *root);
    // Record 10 is sent twice, with a lookup of 5 in between. The second time it must find the row
    // just appended; a lookup that knew only the rows present at the start would add a second 10.
    EXPECT_EQ(recordNumbers(sfl()), QStringList({"5", "2", "9", "10"}));
    QStringList items;
    for (int i = 0; i < sfl().GetRows().GetSize(); ++i)
        items << cellValue(sfl(), i, "ITEM");
    EXPECT_EQ(items, QStringList({"five", "two", "nine", "ten"}));
    // The quantity came with the second mention of record 10 while the item text came with the
    // first, so both landed in one row and neither wiped out the other.
    EXPECT_EQ(cellValue(sfl(), 3, "QTY"), QStringLiteral("3"));
}

// Checks the finder alone on unsorted rows with a duplicate. With 1,3,3,7,5,6 the number 3 gives
// index 1, the first of the two, and numbers that are missing between, above or below the others
// give -1.
TEST(FormatDataRowFinder, FindsTheFirstRowOfANumber)
{
    auto root = loadOrders();
    ASSERT_NE(root, nullptr);
    xfSubfileModelEx& s = *subfile(*root);
    addRows(s, {1, 3, 3, 7, 5, 6});
    xfFormatDataRules::RowFinder finder(s);
    struct Case { int number; int index; };
    const Case cases[] = {{3, 1}, {1, 0}, {7, 3}, {5, 4}, {6, 5}, {4, -1}, {8, -1}, {0, -1}};
    for (const Case& c : cases) {
        // Find can return neither -2 nor leave it unnoticed: if it did not write the index on a
        // miss, the check against -1 would fail.
        int index = -2;
        xfSubfileRow* row = finder.Find(c.number, &index);
        EXPECT_EQ(index, c.index) << c.number;
        // For a missing number this compares with GetAt(-1), so it also relies on that call giving
        // the same pointer as a failed Find.
        EXPECT_EQ(row, s.GetRows().GetAt(c.index)) << c.number;
    }
    // Rows appended later are found; so are rows after the list was
    // emptied and filled again.
    addRows(s, {8});
    // The seventh row was appended after the finder had already answered lookups, and it is found
    // without a call to Forget.
    EXPECT_EQ(finder.Find(8), s.GetRows().GetAt(6));
    s.DeleteAllRows();
    // Forget belongs between emptying the list and the next lookup, since the finder was used on
    // rows that are now deleted. Afterwards 2 is found at index 1 of the new rows 4,2.
    finder.Forget();
    addRows(s, {4, 2});
    int index = -2;
    EXPECT_EQ(finder.Find(2, &index), s.GetRows().GetAt(1));
    EXPECT_EQ(index, 1);
}

TEST_F(FormatDataTest, CellsAreFoundByNameInAnyOrder)
{
    // The cells of the rows in changing order, named by O or by the element,
    // unknown names between them, one named twice (the later value holds).
    const QByteArray body = answer(
        "<ORDSFL>"
        "<QVROW><ORDSFLRRN>1</ORDSFLRRN><ITEM>a1</ITEM><QTY>1</QTY></QVROW>"
        "<QVROW><ORDSFLRRN>2</ORDSFLRRN><QTY>2</QTY><ITEM>a2</ITEM></QVROW>"
        "<QVROW><ORDSFLRRN>3</ORDSFLRRN><X O=\"ITEM\">a3</X><NOSUCH>n</NOSUCH><QTY O=\"QTY\">3</QTY></QVROW>"
        "<QVROW><ORDSFLRRN>4</ORDSFLRRN><ITEM>first</ITEM><ITEM>a4</ITEM><ITEM O=\"NOSUCH\">no</ITEM></QVROW>"
        "</ORDSFL>");
    // Both decoders must agree here, so one expected list serves for both.
    for (bool streaming : {false, true}) {
        auto r = loadOrders();
        ASSERT_NE(r, nullptr);
        Decoders d;
        d.load(streaming, body, *r);
        xfSubfileModelEx& s = *subfile(*r);
        // Fatal on purpose, because the loop below reads four rows by index.
        ASSERT_EQ(s.GetRows().GetSize(), 4) << streaming;
        QStringList cells;
        for (int i = 0; i < 4; ++i)
            cells << cellValue(s, i, "ITEM") + QLatin1Char('/') + cellValue(s, i, "QTY");
        // In row 3 the element X counts as ITEM through its O attribute. In row 4 the last ITEM
        // element is renamed to NOSUCH and dropped, so "a4" stands; the quantity was never sent
        // and reads as empty.
        EXPECT_EQ(cells, QStringList({"a1/1", "a2/2", "a3/3", "a4/"})) << streaming;
    }
}

TEST_F(FormatDataTest, StreamingRowTextsAsTheyArrive)
{
    // Each row is read as its bytes arrive: blanks and signs around the
    // record number (also a blank outside ASCII), a change mark outside
    // ASCII, cell attributes in any order, references, CDATA and empty cells.
    struct Case { const char* row; int number; const char* status; const char* item; const char* itemM; int itemB; };
    // The number is read up to the first character that does not fit, so "-3x" gives -3, and
    // 99999999999, too large for an int, gives 0. Only the first character of the change mark
    // counts. A missing B reads as 0 and a missing mark as a blank. The literal is split after
    // \xa0 because a hex escape would otherwise swallow the 7 that follows.
    const Case cases[] = {
        {"<ORDSFLRRN>  +12 </ORDSFLRRN><ITEM>a</ITEM>", 12, " ", "a", "", 0},
        {"<ORDSFLRRN>\xc2\xa0" "7</ORDSFLRRN><ORDSFLREADC>\xc3\xa8x</ORDSFLREADC><ITEM/>", 7, "\u00e8", "", "", 0},
        {"<ORDSFLRRN>-3x</ORDSFLRRN><ORDSFLREADC>C</ORDSFLREADC>"
         "<ITEM B=\"4\" M=\"m&amp;n\" O=\"ITEM\">a &amp; b &#233;&lt;</ITEM>", -3, "C", "a & b \u00e9<", "m&n", 4},
        {"<ORDSFLRRN>99999999999</ORDSFLRRN><ITEM B=\" 5\" M=\"\"><![CDATA[c]]></ITEM>", 0, " ", "", "", 5},
        {"<ORDSFLRRN>8</ORDSFLRRN><X M=\"1\" B=\"2\" O=\"ITEM\" M=\"2\">y</X>", -1, nullptr, nullptr, nullptr, 0},
    };
    for (const Case& c : cases) {
        auto r = loadOrders();
        ASSERT_NE(r, nullptr);
        xfQuovane400ResponseEx ex;
        const QByteArray body = answer("<ORDSFL><QVROW>" + QByteArray(c.row) + "</QVROW></ORDSFL>");
        streamLoad(ex, body, *r);
        xfSubfileModelEx& s = *subfile(*r);
        // A case without an item text is one where the parse is expected to fail; its remaining
        // columns are not looked at.
        if (!c.item) {
            // An attribute given twice is no answer: the parse fails before the row is kept.
            EXPECT_NE(ex.GetResult(), 0) << c.row;
            continue;
        }
        EXPECT_EQ(ex.GetResult(), 0) << c.row;
        ASSERT_EQ(s.GetRows().GetSize(), 1) << c.row;
        xfSubfileRow* row = s.GetRows().GetAt(0);
        EXPECT_EQ(row->m_recordNumber, c.number) << c.row;
        EXPECT_EQ(QString(row->m_status), QString::fromUtf8(c.status)) << c.row;
        xfFieldModel* item = row->FindField(QStringLiteral("ITEM"));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetValue(), QString::fromUtf8(c.item)) << c.row;
        EXPECT_EQ(item->GetMText(), QString::fromUtf8(c.itemM)) << c.row;
        // B accepts a leading blank, so " 5" gives 5, just as the record number does.
        EXPECT_EQ(item->m_bNumber, c.itemB) << c.row;
    }
}

TEST_F(FormatDataTest, HeaderPassReadsNothingAfterTheFormatData)
{
    // The header pass stops at the format data: a tail that would not parse
    // is never read, and the pass is a success.
    const QByteArray body = answer("<ORDHDR><TITLE>later</TITLE></ORDHDR>", "<QVMSG msgtype=\"1\">broken");
    xfQuovane400ResponseEx ex;
    // The null model makes this the header pass. It returns 2, the same as a load into a model, so
    // the return value cannot tell whether the tail was read; the empty message list checked below
    // can.
    EXPECT_EQ(ex.DecodeHostResponseBuffer(body.constData(), body.size(), nullptr), 2);
    EXPECT_EQ(ex.GetResult(), 0);
    EXPECT_EQ(ex.m_messages.GetCount(), 0);
}

TEST_F(FormatDataTest, StreamingRowWithoutRecordNumberGetsZero)
{
    xfQuovane400ResponseEx ex;
    streamLoad(ex, answer("<ORDSFL><QVROW><ITEM>anon</ITEM></QVROW><QVROW><ORDSFLRRN>9</ORDSFLRRN></QVROW></ORDSFL>"),
               *root);
    // Here the streaming decoder differs from the tree one, which counts an unnumbered row as
    // record 1. The 0 is kept as the row's number and the row with its cell is not dropped.
    EXPECT_EQ(recordNumbers(sfl()), QStringList({"0", "9"}));
    EXPECT_EQ(cellValue(sfl(), 0, "ITEM"), QStringLiteral("anon"));
    EXPECT_EQ(sfl().GetPagingValue(xfFormatModel::SflLastRecordSent), 9);
}

TEST_F(FormatDataTest, PageLoadModeTwoReplacesARowInPlace)
{
    // A null item list marks the case that sends record 9 in place of 7 and skips the check of the
    // texts.
    struct Case { int mode; const char* rows; const char* items; };
    const Case cases[] = {
        {2, "5,6,7,8", "old5,old6,new7,old8"},
        {2, "5,6,7,8,9", nullptr}, // a new number is appended
        {0, "7", "new7"},          // mode 0 emptied the subfile first
    };
    for (const Case& c : cases) {
        auto r = loadOrders();
        ASSERT_NE(r, nullptr);
        xfSubfileModelEx& s = *subfile(*r);
        addRows(s, {5, 6, 7, 8});
        s.m_pageLoadMode = c.mode;
        // Mode 2 with 7 finds the existing row and changes its text at index 2, so the order
        // 5,6,7,8 holds. With 9 there is nothing to replace and the row goes to the end.
        const QByteArray number = c.items ? "7" : "9";
        xfQuovane400ResponseEx ex;
        streamLoad(ex,
                   answer("<ORDSFL><QVROW><ORDSFLRRN>" + number + "</ORDSFLRRN><ITEM>new" + number
                          + "</ITEM></QVROW></ORDSFL>"),
                   *r);
        EXPECT_EQ(recordNumbers(s).join(u','), QLatin1String(c.rows)) << c.mode;
        if (c.items) {
            QStringList items;
            for (int i = 0; i < s.GetRows().GetSize(); ++i)
                items << cellValue(s, i, "ITEM");
            EXPECT_EQ(items.join(u','), QLatin1String(c.items)) << c.mode;
        }
        // The format's load is over: the next answer starts from mode 0.
        EXPECT_EQ(s.m_pageLoadMode, 0);
    }
}

TEST_F(FormatDataTest, ImageTextsTurnPercentAndPoundIntoHash)
{
    struct Case { const char* text; const char* value; };
    // In these cases the first character decides: "%a%b" has both signs turned into #, while "a%b"
    // starts with a letter and stays as it is. The literals are split because \xA3 followed
    // directly by a would be read as one longer hex escape.
    const Case cases[] = {
        {"%a%b", "#a#b"}, {"\xC2\xA3" "a\xC2\xA3", "#a#"}, {"a%b", "a%b"}, {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(xfFormatDataRules::ImageValue(QString::fromUtf8(c.text)), QString::fromUtf8(c.value)) << c.text;

    for (bool streaming : {false, true}) {
        auto r = loadOrders();
        ASSERT_NE(r, nullptr);
        subfile(*r)->m_pageLoadMode = 0;
        Decoders d;
        // TITLE also starts with a percent sign but keeps it, so the conversion depends on the
        // field and not on the text alone. LOGO and ICON show that it applies to header fields and
        // to cells.
        d.load(streaming,
               answer("<ORDHDR><LOGO>%IMG%1</LOGO><TITLE>%keep</TITLE></ORDHDR>"
                      "<ORDSFL><QVROW><ORDSFLRRN>1</ORDSFLRRN><ICON>%I%</ICON></QVROW></ORDSFL>"),
               *r);
        EXPECT_EQ(field(*r, "ORDHDR", "LOGO")->GetValue(), QStringLiteral("#IMG#1")) << streaming;
        EXPECT_EQ(field(*r, "ORDHDR", "TITLE")->GetValue(), QStringLiteral("%keep")) << streaming;
        EXPECT_EQ(cellValue(*subfile(*r), 0, "ICON"), QStringLiteral("#I#")) << streaming;
    }
}

TEST_F(FormatDataTest, LargeObjectContentGoesToTheTempFile)
{
    const QString temp = qv::platform::clientTempFolder();
    ASSERT_FALSE(temp.isEmpty());
    for (bool streaming : {false, true}) {
        auto r = loadOrders();
        ASSERT_NE(r, nullptr);
        // Each decoder gets file names of its own, so the second run cannot pass on a file the
        // first one wrote.
        const QString name = streaming ? QStringLiteral("note-s.txt") : QStringLiteral("note-t.txt");
        const QString cellName = streaming ? QStringLiteral("docu-s.bin") : QStringLiteral("docu-t.bin");
        // A stale file of the same name is replaced whole.
        ASSERT_TRUE(qv::test::writeFile(temp + QLatin1Char('/') + name, "stale content, longer than the new"));
        Decoders d;
        // DOCU carries no encoding attribute and its content is still decoded from base64, just
        // like NOTE, which names the encoding.
        d.load(streaming,
               answer("<ORDHDR><NOTE name=\"" + name.toUtf8() + "\" encoding=\"base64\">"
                      + QByteArray("Hello, large object").toBase64() + "</NOTE></ORDHDR>"
                      "<ORDSFL><QVROW><ORDSFLRRN>1</ORDSFLRRN><DOCU name=\"" + cellName.toUtf8() + "\">"
                      + QByteArray("\x00\x01\xFE", 3).toBase64() + "</DOCU></QVROW></ORDSFL>"),
               *r);
        const QString path = temp + QLatin1Char('/') + name;
        // The field does not hold the content; its value is the full path of the file written.
        EXPECT_EQ(field(*r, "ORDHDR", "NOTE")->GetValue(), path) << streaming;
        EXPECT_EQ(qv::test::readFile(path), QByteArray("Hello, large object")) << streaming;
        // None of the group and other bits for reading or writing may be set, so the file is open
        // to its owner only.
        EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup
                                                   | QFile::WriteOther),
                  QFile::Permissions()) << streaming;
        const QString cellPath = temp + QLatin1Char('/') + cellName;
        EXPECT_EQ(cellValue(*subfile(*r), 0, "DOCU"), cellPath) << streaming;
        // The length 3 is given explicitly because the content starts with a zero byte, at which a
        // plain C string would end.
        EXPECT_EQ(qv::test::readFile(cellPath), QByteArray("\x00\x01\xFE", 3)) << streaming;
    }
}

TEST_F(FormatDataTest, LargeObjectNamesThatLeaveTheTempFolderAreRefused)
{
    const QString temp = qv::platform::clientTempFolder();
    // This is the file that "../x" would reach from the temp folder, one level up. It is removed
    // first so that a leftover from an earlier run does not fail the check below.
    const QString outside = QFileInfo(temp).absolutePath() + QStringLiteral("/x");
    QFile::remove(outside);
    // Covers a step upwards, the two folder names themselves, a subfolder, a backslash as
    // separator and an absolute path.
    const char* names[] = {"../x", "..", ".", "a/b", "..\\x", "/etc/x"};
    for (const char* name : names) {
        for (bool streaming : {false, true}) {
            auto r = loadOrders();
            ASSERT_NE(r, nullptr);
            // The field starts with a text so that the check for an empty value proves it was
            // cleared; a refused name must not leave the old value standing as if it were the
            // answer's.
            field(*r, "ORDHDR", "NOTE")->SetValue(QStringLiteral("before"), false);
            Decoders d;
            d.load(streaming,
                   answer("<ORDHDR><NOTE name=\"" + QByteArray(name) + "\">" + QByteArray("evil").toBase64()
                          + "</NOTE></ORDHDR><ORDSFL><QVROW><ORDSFLRRN>1</ORDSFLRRN><DOCU name=\""
                          + QByteArray(name) + "\">" + QByteArray("evil").toBase64() + "</DOCU></QVROW></ORDSFL>"),
                   *r);
            EXPECT_TRUE(field(*r, "ORDHDR", "NOTE")->GetValue().isEmpty()) << name << streaming;
            EXPECT_TRUE(cellValue(*subfile(*r), 0, "DOCU").isEmpty()) << name << streaming;
            EXPECT_FALSE(QFileInfo::exists(outside)) << name << streaming;
        }
    }
}

TEST_F(FormatDataTest, DamagedLargeObjectTextWritesNothing)
{
    const QString temp = qv::platform::clientTempFolder();
    const QString path = temp + QStringLiteral("/damaged.bin");
    // The file needs content beforehand, since the point is that a failed decode neither empties
    // nor shortens it.
    ASSERT_TRUE(qv::test::writeFile(path, "earlier content"));
    // In turn: one pad sign short, a single leftover character, data after the padding, padding at
    // the front, and a foreign character after otherwise complete text. The last one shows that a
    // good beginning is not written before the end has been checked.
    for (const char* text : {"Zg=", "Z", "Zg=a", "=Zg=", "Zm9vYmFy!"}) {
        EXPECT_FALSE(xfFormatDataRules::WriteLargeObject(path, text)) << text;
        EXPECT_EQ(qv::test::readFile(path), QByteArray("earlier content")) << text;
    }
    // The same text without the foreign character: eight characters decode to the six bytes of
    // "foobar".
    EXPECT_TRUE(xfFormatDataRules::WriteLargeObject(path, "Zm9vYmFy"));
    EXPECT_EQ(qv::test::readFile(path), QByteArray("foobar"));
    // Neither the refused writes nor the successful one may leave a file starting with @QV in the
    // temp folder; hidden files are listed too, so that none escapes the count.
    EXPECT_EQ(QDir(temp).entryList({QStringLiteral("@QV*")}, QDir::Files | QDir::Hidden).size(), 0);
}

TEST_F(FormatDataTest, LargeObjectNeverWritesThroughALink)
{
    const QString temp = qv::platform::clientTempFolder();
    const QString victim = qv::test::freshFolder(QStringLiteral("victim")) + QStringLiteral("/target");
    ASSERT_TRUE(qv::test::writeFile(victim, "precious"));
    const QString link = temp + QStringLiteral("/linked.txt");
    // A link left by an earlier run has to go first, because QFile::link does not replace an
    // existing file.
    QFile::remove(link);
    ASSERT_TRUE(QFile::link(victim, link));
    for (bool streaming : {false, true}) {
        auto r = loadOrders();
        ASSERT_NE(r, nullptr);
        Decoders d;
        d.load(streaming,
               answer("<ORDHDR><NOTE name=\"linked.txt\">" + QByteArray("evil").toBase64() + "</NOTE></ORDHDR>"), *r);
        EXPECT_EQ(qv::test::readFile(victim), QByteArray("precious")) << streaming;
    }
    // Removes the entry in the temp folder, not the file a link points to.
    QFile::remove(link);
}

TEST_F(FormatDataTest, DecodingWithoutAModelThenIntoOneAddsTheLaterMessages)
{
    const QByteArray body = answer("<ORDHDR><TITLE>later</TITLE></ORDHDR>",
                                   "<QVMSG msgtype=\"1\" msgsev=\"10\">after the data</QVMSG>",
                                   "<ERRORCODE>0042</ERRORCODE>");
    xfQuovane400ResponseEx ex;
    // Without a model the format data is not loaded and the message behind it is not reached,
    // which the next two checks confirm. The decoder keeps the answer for the second call.
    EXPECT_EQ(ex.DecodeHostResponseBuffer(body.constData(), body.size(), nullptr), 2);
    EXPECT_EQ(ex.m_messages.GetCount(), 0);
    EXPECT_TRUE(field(*root, "ORDHDR", "TITLE")->GetValue().isEmpty());
    EXPECT_TRUE(ex.HasKeptAnswer());

    // The model pass works from the kept answer, loading the fields and going on to the message
    // after them. It returns 2 again.
    EXPECT_EQ(ex.DecodeHostResponseModel(root.get()), 2);
    ASSERT_EQ(ex.m_messages.GetCount(), 1);
    EXPECT_EQ(ex.m_messages.GetAt(0)->m_text, QStringLiteral("after the data"));
    EXPECT_EQ(field(*root, "ORDHDR", "TITLE")->GetValue(), QStringLiteral("later"));
    EXPECT_TRUE(ex.GetParsedFormats().contains(QStringLiteral("ORDHDR")));
    // Leading zeros stay in the text; the number is decimal.
    EXPECT_EQ(ex.m_errorCodeText, QStringLiteral("0042"));
    EXPECT_EQ(ex.m_errorCode, 42);

    // Nothing kept after a reset: the model pass answers at once.
    ex.Reset();
    EXPECT_FALSE(ex.HasKeptAnswer());
    // With no kept answer the call returns 0 and not 2, so callers can tell it from a pass that
    // loaded something.
    EXPECT_EQ(ex.DecodeHostResponseModel(root.get()), 0);
}

// The decoder keeps the answer for its model pass: an array of the caller's
// is shared (a later change of the caller's detaches it), outside bytes
// (fromRawData) are copied.
TEST_F(FormatDataTest, TheKeptAnswerOutlivesTheCallersBuffer)
{
    for (const bool raw : {false, true}) {
        auto model = loadOrders();
        ASSERT_NE(model, nullptr);
        QByteArray body = answer("<ORDHDR><TITLE>first</TITLE></ORDHDR>");
        QByteArray outside = body;
        // Assigning the array only shares its bytes; detaching gives outside a buffer of its own,
        // so a change to one cannot show up in the other.
        outside.detach();
        xfQuovane400ResponseEx ex;
        // The raw case hands over a view that does not own its bytes, so sharing it would leave
        // the decoder pointing into the caller's buffer.
        EXPECT_EQ(ex.DecodeHostResponseBuffer(raw ? QByteArray::fromRawData(outside.constData(), outside.size()) : body,
                                              nullptr),
                  2);
        // The caller reuses its buffer before the model pass.
        const qsizetype at = (raw ? outside : body).indexOf("first");
        ASSERT_GT(at, 0);
        (raw ? outside : body).replace(at, 5, "later");
        EXPECT_EQ(ex.DecodeHostResponseModel(model.get()), 2);
        EXPECT_EQ(field(*model, "ORDHDR", "TITLE")->GetValue(), QStringLiteral("first")) << raw;
    }
}

TEST_F(FormatDataTest, StreamingFromAFileKeepsThePath)
{
    const QString path = qv::test::freshFolder(QStringLiteral("ans")) + QStringLiteral("/answer.xml");
    ASSERT_TRUE(qv::test::writeFile(path, answer("<ORDHDR><TITLE>from file</TITLE></ORDHDR>", {},
                                                 "<QVFMTS><ORDHDR/><X O=\"ORDSFL\"/></QVFMTS>"
                                                 "<STACK><ENTRY>one</ENTRY><OTHER>no</OTHER></STACK>")));
    xfQuovane400ResponseEx ex;
    EXPECT_EQ(ex.DecodeHostResponse(path), 2);
    // A format is listed by its element name unless O names another, so the element X counts as
    // ORDSFL.
    EXPECT_EQ(ex.m_formatNames, QStringList({"ORDHDR", "ORDSFL"}));
    // Only ENTRY elements are taken into the stack; OTHER is passed over.
    EXPECT_EQ(ex.m_stack, QStringList({"one"}));
    // The model pass is given neither path nor content again and depends on what the decoder held
    // on to from the first call.
    EXPECT_EQ(ex.DecodeHostResponseModel(root.get()), 2);
    EXPECT_EQ(field(*root, "ORDHDR", "TITLE")->GetValue(), QStringLiteral("from file"));
}

TEST_F(FormatDataTest, FieldAttributesLeaveAbsentOnesAlone)
{
    const QByteArray xml("<F O=\"o\" M=\"m\" B=\"12\" name=\"n\"/>");
    xmlDocPtr doc = xfXmlParseMemory(xml.constData(), xml.size());
    ASSERT_NE(doc, nullptr);
    // Each variable starts with a recognisable value. E and encoding are missing from the element,
    // so "E0" and "enc" must come back unchanged, while the attributes present overwrite theirs.
    QString o = QStringLiteral("O0"), e = QStringLiteral("E0"), m = QStringLiteral("M0");
    QString name = QStringLiteral("N0"), encoding = QStringLiteral("enc");
    int b = -1;
    xfQuovane400Response::GetFieldAttributes(xmlDocGetRootElement(doc), o, e, m, b, name, encoding);
    EXPECT_EQ(o, QStringLiteral("o"));
    EXPECT_EQ(e, QStringLiteral("E0"));
    EXPECT_EQ(m, QStringLiteral("m"));
    EXPECT_EQ(b, 12);
    EXPECT_EQ(name, QStringLiteral("n"));
    EXPECT_EQ(encoding, QStringLiteral("enc"));
    // The test owns the parsed document and has to free it.
    xmlFreeDoc(doc);
}

TEST_F(FormatDataTest, FieldRulesRaiseErrorMessagesInScreenOrder)
{
    // The expected text combines four things: whether an error message is set, the single message,
    // the collected list, and whether a message identifier is pending.
    struct Case
    {
        bool collectAll;
        const char* customerRule; // CUSTNO, row 2
        const char* titleRule;    // TITLE, row 1
        const char* expected;     // error message / list / identifier flag
    };
    // N01 means indicator 01 is off, which holds here, so the first two cases raise the 2052 text.
    // Without collecting, one text is kept; with it, both are listed, TITLE on row 1 before CUSTNO
    // on row 2 although CUSTNO is sent first. In the third case 2052 does not apply, and 2053 sets
    // the identifier flag without setting an error message.
    const Case cases[] = {
        {false, "T(N01);R(Customer unknown)", "R(Title missing)", "set=1 single=Customer unknown list= id=0"},
        {true, "T(N01);R(Customer unknown)", "R(Title missing)",
         "set=1 single= list=Title missing|Customer unknown id=0"},
        {false, "T(01);R(Customer unknown)", nullptr, "set=0 single= list= id=1"}, // 01 is off: 2053 asks
    };
    for (const Case& c : cases) {
        for (bool streaming : {false, true}) {
            auto r = loadOrders();
            ASSERT_NE(r, nullptr);
            r->m_formatFlags = c.collectAll ? xfFormatModel::kCollectAllMessages : 0;
            xfFormatModel& header = *r->FindFormatByName(QStringLiteral("ORDHDR"));
            // The state is created before the decode and read through this reference afterwards,
            // so the decoder has to fill this same object and not replace it.
            xfFormatMessageState& state = header.EnsureMessageState();
            auto rule = [](xfFieldModel* f, int id, const char* text) {
                // The rule text is parsed before the attribute is handed over, since the pointer
                // is empty after the move.
                auto a = std::make_unique<xfAttribute>(id, QString::fromLatin1(text));
                a->ParseRule();
                f->AddAttribute(std::move(a));
            };
            rule(field(*r, "ORDHDR", "CUSTNO"), 2052, c.customerRule);
            // CUSTNO has this rule in each case, yet the flag stays 0 when the 2052 rule has
            // raised its message: the identifier is asked for only when 2052 did not apply.
            rule(field(*r, "ORDHDR", "CUSTNO"), 2053, "R(CPF0001)");
            if (c.titleRule)
                rule(field(*r, "ORDHDR", "TITLE"), 2052, c.titleRule);
            Decoders d;
            d.load(streaming, answer("<ORDHDR><CUSTNO>C9</CUSTNO><TITLE>T</TITLE></ORDHDR>"), *r);
            // Both texts go into one arg call, which fills %2 and %3 in a single pass; a percent
            // sign inside the first text could not be mistaken for a place marker.
            const QString got = QStringLiteral("set=%1 single=%2 list=%3 id=%4")
                                    .arg(state.m_errorMessageSet)
                                    .arg(state.m_errorMessage, state.m_errorTexts.join(u'|'))
                                    .arg(state.m_messageIdPending);
            EXPECT_EQ(got, QLatin1String(c.expected)) << c.collectAll << streaming;
        }
    }
}

TEST_F(FormatDataTest, AShownMessageFieldBecomesAMessage)
{
    for (bool streaming : {false, true}) {
        for (bool shown : {false, true}) {
            auto r = loadOrders();
            ASSERT_NE(r, nullptr);
            // The only difference between the two runs is whether ORDHDR is listed in the format's
            // m_answerFormats. If it is not, the same answer gives no message.
            if (shown)
                r->FindFormatByName(QStringLiteral("ORDHDR"))->m_answerFormats << QStringLiteral("ORDHDR");
            Decoders d;
            d.load(streaming, answer("<ORDHDR><MSGLINE>Order saved</MSGLINE></ORDHDR>"), *r);
            xfQuovane400MessageList& messages = d.messages(streaming);
            // Fatal on a wrong count, because the checks below read the first message.
            ASSERT_EQ(messages.GetCount(), shown ? 1 : 0) << streaming;
            if (shown) {
                EXPECT_EQ(messages.GetAt(0)->m_text, QStringLiteral("Order saved"));
                EXPECT_EQ(messages.GetAt(0)->m_type, 0);
            }
        }
    }
}
