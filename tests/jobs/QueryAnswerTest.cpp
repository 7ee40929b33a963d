// Query answer documents read into subfile models, and the dynamic SQL
// grid's model: the statement and option blocks of its owner field, its
// reset before a run and its column layout after an answer.
#include "common/TestSupport.h"
#include "environment/EnvTestSupport.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "queries/core/xfDynamicSQLModel.h"
#include "queries/core/xfQQueryFile.h"

#include <QRegularExpression>

#include <clocale>
#include <functional>
#include <memory>

using namespace qv::test;

namespace {

// The closing part, from the end of the body on, is 20 bytes: 8 for the QUERY tag, 11 for the
// DOCUMENT tag and the newline. The cases that chop bytes off the end count on this length.
QByteArray queryDocument(const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DOCUMENT><QUERY>" + body + "</QUERY></DOCUMENT>\n";
}

// Everything one load leaves to look at.
struct Loaded
{
    // The loads in these tests give 0 or 1, so -1 shows that none has run yet.
    int result = -1;
    xfQQueryFile answer;
    xfFormatModel format;
    // Points into format and is not owned. It stays null when the load left no subfile model of
    // the expected name.
    xfSubfileModelEx* rows = nullptr;

    QString cell(int row, int column) const
    {
        xfSubfileRow* r = rows ? rows->GetAllRows().GetAt(row) : nullptr;
        xfFieldModel* f = r ? r->GetField(column) : nullptr;
        return f ? f->GetValue() : QStringLiteral("<none>");
    }
    // Gives nullptr without a subfile model, so a check that follows the pointer has to be sure of
    // the model or of the column first.
    xfFieldModel* column(int index) const { return rows ? rows->GetFormatField(index) : nullptr; }
};

class QueryAnswerTest : public EnvironmentTest
{
protected:
    // The base set-up runs before anything else. Expected numbers such as 12.50 for the text 12,50
    // depend on the decimal point chosen here, whatever the locale of the machine.
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        // The C runtime's decimal point is ".".
        std::setlocale(LC_NUMERIC, "C");
        m_folder = freshFolder(QStringLiteral("answers"));
    }

    // The counter goes up before it is used, giving a1.xml, a2.xml and so on. Every call in a test
    // therefore writes a file of its own and no load can read the bytes of an earlier one.
    QString write(const QByteArray& bytes)
    {
        const QString path = m_folder + QStringLiteral("/a%1.xml").arg(++m_files);
        writeFile(path, bytes);
        return path;
    }

    QString m_folder;
    int m_files = 0;
};

// A dynamic SQL grid inside a format, its owner field holding `statement`.
struct Grid
{
    explicit Grid(const QString& statement)
    {
        owner = std::make_unique<xfFieldModel>(QStringLiteral("SQLF"), QLatin1Char('A'));
        owner->SetValue(statement, false);
        auto made = std::make_unique<xfDynamicSQLModel>();
        // Load finds the grid by this name, so tests that fill it pass DSF_SQLF as the last
        // argument.
        made->SetName(QStringLiteral("DSF_SQLF"));
        made->m_ownerField = owner.get();
        // The plain pointer is kept before release() empties the unique_ptr. From then on the
        // model belongs to the format and this pointer only borrows it.
        model = made.get();
        format.AddFormat(made.release());
    }
    // Declared before format, so it is destroyed after it. The model inside the format holds a
    // plain pointer to this field and must not outlive it.
    std::unique_ptr<xfFieldModel> owner;
    xfFormatModel format;
    xfDynamicSQLModel* model = nullptr;
};

// Each case is a document, a build flag and a check of what the load left behind. The cases share
// no state, because each one gets a fresh answer and a fresh format.
TEST_F(QueryAnswerTest, AnswersLoadAsTheyCome)
{
    // Three columns used by many cases: an integer of length 5, a decimal of length 9 with 2
    // decimals and a heading, and a column that gives no type but has a tag.
    const QByteArray columns = "<DDS><RECORD><FIELD n=\"CODE\" t=\"i\" db=\"5\"/><FIELD n=\"AMOUNT\" t=\"d\" db=\"9\" "
                               "dp=\"2\" h=\"Importo\"/><FIELD n=\"NOTE\" db=\"10\" tag=\"T1\"/></RECORD></DDS>";
    struct Case
    {
        const char* name;
        QByteArray bytes;
        // 1 lets the load build the query format with its subfile model. 0 makes it fill only a
        // model that is already in the format.
        int buildFlag;
        std::function<void(Loaded&)> check;
    };
    const Case cases[] = {
        {"diagnostics with only a code and a message",
         queryDocument("<DIAGNOSTICS><SQLMSG>Table not found</SQLMSG><SQLCODE>-204</SQLCODE></DIAGNOSTICS>"), 0,
         [](Loaded& l) {
             // The two elements come in the opposite order here, message before code, and both are
             // still read. Texts whose elements are absent stay empty.
             EXPECT_EQ(l.answer.m_sqlCode, QStringLiteral("-204"));
             EXPECT_EQ(l.answer.m_sqlMessage, QStringLiteral("Table not found"));
             for (const QString* text : {&l.answer.m_sqlState, &l.answer.m_sqlErrorTokens, &l.answer.m_sqlWarning,
                                         &l.answer.m_sqlCpd, &l.answer.m_sqlCpf})
                 EXPECT_TRUE(text->isEmpty());
             EXPECT_EQ(l.answer.m_recordCount, 0);
         }},
        {"numbers take the decimal point unless the other separator repeats",
         queryDocument("<TEXT>SELECT 1</TEXT>" + columns
                       + "<RECORDS><RECORD><V>7</V><V>12,50</V><V>a,b</V><V>dropped</V></RECORD>"
                         "<RECORD><V>8</V><V>1,234,50</V></RECORD><SKIPPED/></RECORDS>"
                         "<DIAGNOSTICS><SQLRECCNT>2</SQLRECCNT></DIAGNOSTICS>"),
         1,
         [](Loaded& l) {
             ASSERT_NE(l.rows, nullptr);
             // The element after the two records is not a record and adds no row. The fourth value
             // of the first record has no column and is dropped.
             ASSERT_EQ(l.rows->GetAllRows().GetSize(), 2);
             // A single comma in a numeric column is taken as the decimal point.
             EXPECT_EQ(l.cell(0, 1), QStringLiteral("12.50"));
             // This column holds characters, so its comma is left alone.
             EXPECT_EQ(l.cell(0, 2), QStringLiteral("a,b"));
             // Two commas cannot both be the decimal point, so the text stays exactly as it came.
             EXPECT_EQ(l.cell(1, 1), QStringLiteral("1,234,50"));
             // A record with fewer values keeps the rest as they were.
             EXPECT_EQ(l.cell(1, 2), QString());
             // The count is the number given in the diagnostics, not a count of the rows read.
             EXPECT_EQ(l.answer.m_recordCount, 2);
             EXPECT_EQ(l.answer.m_queryText, QStringLiteral("SELECT 1"));
             EXPECT_EQ(l.column(1)->Edit().m_editCode, QStringLiteral("N"));
             EXPECT_EQ(l.rows->m_allRowsLoaded, 1);
         }},
        {"an integer column without heading", queryDocument(columns), 1,
         [](Loaded& l) {
             xfFieldModel* code = l.column(0);
             ASSERT_NE(code, nullptr);
             EXPECT_EQ(code->Def().m_DataType, QLatin1Char('N'));
             // The width is one more than the length of 5. This also moves the next column: it
             // starts at 2 + 6 = 8.
             EXPECT_EQ(code->GetWidth(), 6);
             EXPECT_EQ(code->Def().m_Length, 5);
             // A column without a heading attribute gets an empty list, not a list with an empty
             // text.
             EXPECT_TRUE(code->Rare().m_listCTexts.isEmpty());
             EXPECT_EQ(l.column(1)->Rare().m_listCTexts, QStringList{QStringLiteral("Importo")});
             EXPECT_EQ(l.column(1)->Def().m_Decimals, 2);
             // The field gives no type, and a missing type is read as A.
             EXPECT_EQ(l.column(2)->Def().m_DataType, QLatin1Char('A'));
             EXPECT_EQ(l.column(2)->GetTagText(), QStringLiteral("T1"));
             // Columns follow each other from the subfile's own column.
             EXPECT_EQ(l.column(1)->GetXPos(), 2 + 6);
         }},
        {"a document that begins with another element",
         "<?xml version=\"1.0\"?><!-- c --><DOCUMENT><ANSWER/><QUERY>" + columns + "</QUERY></DOCUMENT>", 1,
         [](Loaded& l) {
             // The document parses, so the result is 1. The first element under the root is not a
             // query, though, and the query after it is not read: even with the build flag nothing
             // is made.
             EXPECT_EQ(l.result, 1);
             EXPECT_TRUE(l.format.GetMembers().IsEmpty());
             EXPECT_NE(l.format.m_Name, QStringLiteral("RQUERY"));
         }},
        {"the build flag makes the query format", queryDocument("<TEXT>X</TEXT>"), 1,
         [](Loaded& l) {
             // No columns and no rows are needed for this: the format gets its name and one
             // member, named after the last argument of Load.
             EXPECT_EQ(l.format.m_Name, QStringLiteral("RQUERY"));
             ASSERT_EQ(l.format.GetMembers().GetCount(), 1);
             EXPECT_EQ(l.format.GetMembers().GetAt(0)->GetModelName(), QStringLiteral("ROWS"));
         }},
        {"rows without their subfile model are skipped",
         queryDocument("<RECORDS><RECORD><V>1</V></RECORD></RECORDS><DIAGNOSTICS><SQLCODE>100</SQLCODE></DIAGNOSTICS>"),
         0,
         [](Loaded& l) {
             // Having no model to put the rows in is not a failure. Reading goes on past them, and
             // the diagnostics that follow are still taken.
             EXPECT_EQ(l.result, 1);
             EXPECT_EQ(l.rows, nullptr);
             EXPECT_EQ(l.answer.m_sqlCode, QStringLiteral("100"));
         }},
        {"a file form with attributes only",
         "<DOCUMENT><FILE library=\"QVDEMO\" file=\"CUSTOMERS\" member=\"M1\" format=\"CUSTR\">text</FILE></DOCUMENT>",
         1,
         [](Loaded& l) {
             EXPECT_EQ(l.answer.m_library, QStringLiteral("QVDEMO"));
             EXPECT_EQ(l.answer.m_file, QStringLiteral("CUSTOMERS"));
             EXPECT_EQ(l.answer.m_member, QStringLiteral("M1"));
             EXPECT_EQ(l.answer.m_format, QStringLiteral("CUSTR"));
             // The file form gives the format another name than the query form. Its subfile model
             // is made too, but with no columns and no rows, and the element's own text counts for
             // nothing.
             EXPECT_EQ(l.format.m_Name, QStringLiteral("RQUERYFM"));
             ASSERT_NE(l.rows, nullptr);
             EXPECT_EQ(l.rows->GetFormatFieldCount(), 0);
             EXPECT_EQ(l.rows->GetAllRows().GetSize(), 0);
         }},
        {"a file that does not parse", "<DOCUMENT><QUERY><DIAGNOSTICS><SQLCODE>-1", 1,
         [](Loaded& l) {
             EXPECT_EQ(l.result, 0);
             // The text breaks off after -1, yet the code is the initial 0 and the subfile name is
             // RECORDS, not the ROWS passed in. A failed load leaves nothing of its document or
             // arguments here.
             EXPECT_EQ(l.answer.m_sqlCode, QStringLiteral("0"));
             EXPECT_EQ(l.answer.m_subfileName, QStringLiteral("RECORDS"));
         }},
        {"a value's whole text, inner elements and CDATA included",
         queryDocument("<TEXT>SELECT <![CDATA[a<b]]> &amp; c</TEXT>" + columns
                       + "<RECORDS><RECORD><V>1<I>2<J>3</J></I>4</V><V><![CDATA[1,5]]></V><V>x&lt;<!-- c -->y</V>"
                         "</RECORD></RECORDS>"),
         1,
         [](Loaded& l) {
             EXPECT_EQ(l.result, 1);
             EXPECT_EQ(l.answer.m_queryText, QStringLiteral("SELECT a<b & c"));
             ASSERT_NE(l.rows, nullptr);
             ASSERT_EQ(l.rows->GetAllRows().GetSize(), 1);
             // The texts at every depth are joined in document order: 1, 2, 3 and 4 give 1234.
             EXPECT_EQ(l.cell(0, 0), QStringLiteral("1234"));
             // Text from a CDATA section goes through the same number rule as plain text, so 1,5
             // becomes 1.5. It is not filled up to the column's 2 decimals.
             EXPECT_EQ(l.cell(0, 1), QStringLiteral("1.5"));
             // The entity is resolved and the comment between the two parts adds nothing.
             EXPECT_EQ(l.cell(0, 2), QStringLiteral("x<y"));
         }},
        {"a document cut inside its rows",
         queryDocument("<TEXT>X</TEXT><DIAGNOSTICS><SQLCODE>-1</SQLCODE></DIAGNOSTICS>" + columns
                       + "<RECORDS><RECORD><V>1</V></RECORD><RECORD><V>2</V></RECORD>")
             .chopped(30),
         1,
         [](Loaded& l) {
             // The 30 bytes cut off are the 20 of the closing part and the 10 of the RECORDS end
             // tag. Both records are whole, but the list around them is never closed.
             EXPECT_EQ(l.result, 0);
             // The diagnostics and the statement stood complete before the cut, with code -1, and
             // are still not kept. An answer is taken whole or not at all.
             EXPECT_EQ(l.answer.m_sqlCode, QStringLiteral("0"));
             EXPECT_TRUE(l.answer.m_queryText.isEmpty());
             // No half answer shows: not even the query format is built.
             EXPECT_EQ(l.rows, nullptr);
             EXPECT_TRUE(l.format.GetMembers().IsEmpty());
             EXPECT_NE(l.format.m_Name, QStringLiteral("RQUERY"));
         }},
        {"drill-down totals",
         queryDocument("<DRILLDOWN><SUM> 12.5</SUM><AVG>2.25</AVG><MIN>-1</MIN><MAX>9</MAX><COUNT>4</COUNT>"
                       "<STRING>tot</STRING></DRILLDOWN>"),
         0,
         [](Loaded& l) {
             // The blank before the number in the document does no harm.
             EXPECT_DOUBLE_EQ(l.answer.m_sum, 12.5);
             EXPECT_DOUBLE_EQ(l.answer.m_average, 2.25);
             EXPECT_DOUBLE_EQ(l.answer.m_minimum, -1);
             EXPECT_DOUBLE_EQ(l.answer.m_maximum, 9);
             EXPECT_EQ(l.answer.m_count, 4);
             EXPECT_EQ(l.answer.m_string, QStringLiteral("tot"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded l;
        l.result = l.answer.Load(write(c.bytes), &l.format, c.buildFlag, QStringLiteral("ROWS"));
        // Looked up only after the load, which may have made the model. The cast of a null result
        // is null, and that is what the cases without a subfile model check.
        l.rows = dynamic_cast<xfSubfileModelEx*>(l.format.FindFormat(QStringLiteral("ROWS")));
        c.check(l);
    }

    // An answer that breaks off leaves a model holding an earlier answer as
    // it was: its formats, columns, rows and the answer's own texts.
    Loaded l;
    const QByteArray good = queryDocument("<TEXT>FIRST</TEXT>" + columns
                                          + "<RECORDS><RECORD><V>1</V><V>2,5</V><V>one</V></RECORD>"
                                            "<RECORD><V>2</V><V>3</V><V>two</V></RECORD></RECORDS>"
                                            "<DIAGNOSTICS><SQLCODE>0</SQLCODE><SQLRECCNT>2</SQLRECCNT></DIAGNOSTICS>");
    ASSERT_EQ(l.answer.Load(write(good), &l.format, 1, QStringLiteral("ROWS")), 1);
    // Writes the state as one text: format name and member count, each column with its edit code,
    // all cell values, the loaded flag, the statement and the record count. One comparison then
    // covers everything. The model is looked up at each call because a load could replace it, and
    // a kept pointer would then dangle.
    const auto snapshot = [&l] {
        QString text = l.format.m_Name + QLatin1Char('/') + QString::number(l.format.GetMembers().GetCount());
        auto* rows = dynamic_cast<xfSubfileModelEx*>(l.format.FindFormat(QStringLiteral("ROWS")));
        if (!rows)
            return text;
        for (int c = 0; c < rows->GetFormatFieldCount(); ++c)
            text += QLatin1Char(' ') + rows->GetFormatField(c)->m_Name + QLatin1Char(':')
                    + rows->GetFormatField(c)->Edit().m_editCode;
        for (int r = 0; r < rows->GetAllRows().GetSize(); ++r)
            for (xfFieldModel* f : rows->GetAllRows().GetAt(r)->Fields())
                text += QLatin1Char('|') + f->GetValue();
        return text + QLatin1Char('/') + QString::number(rows->m_allRowsLoaded) + QLatin1Char('/')
               + l.answer.m_queryText + QLatin1Char('/') + QString::number(l.answer.m_recordCount);
    };
    const QString before = snapshot();
    // NOTE is a character column and has nothing after its colon. The six values are two rows of
    // three run together, with 2,5 already turned into 2.5. The end is the loaded flag 1, the
    // statement FIRST and the count 2.
    EXPECT_EQ(before, QStringLiteral("RQUERY/1 CODE:N AMOUNT:N NOTE:|1|2.5|one|2|3|two/1/FIRST/2"));
    // The first document loses 40 bytes: 20 of the closing part, 10 of the RECORDS end tag, 9 of
    // the last RECORD end tag and the final > of the value before it. The other two are not
    // chopped. In them the QUERY end tag arrives while a record is still open, so the document is
    // not well formed.
    const struct
    {
        const char* name;
        int buildFlag;
        QByteArray bytes;
    } broken[] = {
        {"new columns, cut inside the rows", 1,
         queryDocument("<TEXT>SECOND</TEXT><DDS><RECORD><FIELD n=\"OTHER\" db=\"3\"/></RECORD></DDS>"
                       "<RECORDS><RECORD><V>x</V></RECORD><RECORD><V>y</V></RECORD></RECORDS>")
             .chopped(40)},
        {"into the model as it stands, cut inside the rows", 0,
         queryDocument("<TEXT>SECOND</TEXT>" + columns + "<RECORDS><RECORD><V>9</V></RECORD><RECORD><V>8")},
        {"rows under the model's columns, cut inside the rows", 0,
         queryDocument("<RECORDS><RECORD><V>7</V><V>1,5</V></RECORD><RECORD>")},
    };
    for (const auto& b : broken) {
        SCOPED_TRACE(b.name);
        // The same answer and format go through all three documents in turn. Anything one of them
        // left behind would also show in the comparisons after it.
        EXPECT_EQ(l.answer.Load(write(b.bytes), &l.format, b.buildFlag, QStringLiteral("ROWS")), 0);
        EXPECT_EQ(snapshot(), before);
    }
    // The same rows, whole, follow the model's rows under its columns.
    ASSERT_EQ(l.answer.Load(write(queryDocument("<RECORDS><RECORD><V>7</V><V>1,5</V></RECORD></RECORDS>")),
                            &l.format, 0, QStringLiteral("ROWS")),
              1);
    // With flag 0 the new row goes after the two old ones. It brings two values, so its NOTE cell
    // is empty. The document has neither a statement nor diagnostics, which is why FIRST and the
    // count of 2 remain although there are now three rows.
    EXPECT_EQ(snapshot(), QStringLiteral("RQUERY/1 CODE:N AMOUNT:N NOTE:|1|2.5|one|2|3|two|7|1.5|/1/FIRST/2"));
}

// A null format is allowed even with the build flag set. The columns and rows in the document then
// have nowhere to go, and the load still succeeds.
TEST_F(QueryAnswerTest, WithoutTargetOnlyTheDocumentsOwnTextsAreRead)
{
    xfQQueryFile answer;
    const QString path = write(queryDocument("<TEXT>SELECT * FROM T</TEXT><DIAGNOSTICS><SQLSTATE>42704</SQLSTATE>"
                                             "<SQLRECCNT>3</SQLRECCNT></DIAGNOSTICS><DDS><RECORD><FIELD n=\"A\"/>"
                                             "</RECORD></DDS><RECORDS><RECORD><V>x</V></RECORD></RECORDS>"));
    EXPECT_EQ(answer.Load(path, nullptr, 1, QStringLiteral("ROWS")), 1);
    EXPECT_EQ(answer.m_queryText, QStringLiteral("SELECT * FROM T"));
    EXPECT_EQ(answer.m_sqlState, QStringLiteral("42704"));
    // The document carries a single row, so the 3 can only come from the diagnostics.
    EXPECT_EQ(answer.m_recordCount, 3);
    EXPECT_EQ(answer.m_queryTextField, nullptr);
}

TEST_F(QueryAnswerTest, ImageLinkAndHiddenColumnsOfADynamicGrid)
{
    // Option 705 names PHOTO as an image column, 706 gives NAME a link and 707 lists the hidden
    // columns. CITY comes before CODE there, opposite to their order in the answer, so columns are
    // matched by name and not by place.
    Grid grid(QStringLiteral("SELECT * FROM T <?705=PHOTO(&URL);706=NAME:&NAME;707=CITY;CODE;?>"));
    // Has to come before the load: it puts the column names from the options into the model, and
    // the columns of the answer are matched against them.
    grid.model->ParseQueryText();
    const QString path = write(queryDocument(
        "<DDS><RECORD><FIELD n=\"CODE\" t=\"d\" db=\"6\"/><FIELD n=\"NAME\" db=\"20\"/><FIELD n=\"CITY\" db=\"20\"/>"
        "<FIELD n=\"PHOTO\" db=\"50\"/></RECORD></DDS>"
        "<RECORDS><RECORD><V>1</V><V>ROSSI</V><V>MILANO</V><V>img%20a%2Fb</V></RECORD></RECORDS>"));
    xfQQueryFile answer;
    // Flag 0, because the model to fill is the grid already standing in the format under this
    // name.
    ASSERT_EQ(answer.Load(path, &grid.format, 0, QStringLiteral("DSF_SQLF")), 1);
    xfDynamicSQLModel& m = *grid.model;
    ASSERT_EQ(m.GetFormatFieldCount(), 4);
    xfFieldModel* photo = m.GetFormatField(3);
    // The image column gets control type 35 and width 1, whatever length the answer gives it, here
    // 50.
    EXPECT_EQ(photo->Def().m_ControlType, 35);
    EXPECT_EQ(photo->GetWidth(), 1);
    // Both hidden columns are hidden, the others are not.
    EXPECT_TRUE(m.GetFormatField(0)->IsHidden());
    EXPECT_TRUE(m.GetFormatField(2)->IsHidden());
    EXPECT_FALSE(m.GetFormatField(1)->IsHidden());
    xfSubfileRow* row = m.GetAllRows().GetAt(0);
    ASSERT_NE(row, nullptr);
    // Values go in by column, hidden columns included.
    EXPECT_EQ(row->GetField(2)->GetValue(), QStringLiteral("MILANO"));
    // In the image column each % of the value becomes #, so img%20a%2Fb is stored with #20 and
    // #2F.
    EXPECT_EQ(row->GetField(3)->GetValue(), QStringLiteral("img#20a#2Fb"));
    // Without a matching column nothing else is an image.
    EXPECT_EQ(row->GetField(1)->GetValue(), QStringLiteral("ROSSI"));
}

// Shows where each option number ends up: 602 and 603 in the settings text, 615 in the chart text,
// 650 in the extra text, 700 in the direct-run flag, 705 and 706 in the image and link lists. The
// numbers 630 and 631 leave all of these as they were.
TEST_F(QueryAnswerTest, TheStatementAndItsOptionBlocks)
{
    struct Expect
    {
        // The defaults let a case name only the leading values it cares about. What it leaves out
        // is still compared, as empty or 0, so an option that spills into another text makes the
        // case fail.
        Expect(QString q = {}, QString s = {}, QString c = {}, QString e = {}, int d = 0, QStringList i = {},
               QStringList ir = {}, QStringList l = {}, QStringList lr = {})
            : query(q), settings(s), chart(c), extra(e), directRun(d), images(i), imageRules(ir), links(l),
              linkRules(lr)
        {
        }
        QString query;
        QString settings;
        QString chart;
        QString extra;
        int directRun = 0;
        QStringList images, imageRules, links, linkRules;
    };
    struct Case
    {
        const char* name;
        QStringList values; // parsed in turn by one model
        Expect expect;
    };
    // Options begin at a processing block if there is one after the start of the value, otherwise
    // at the first bracket. In S [602=R(A;);]<?603=R(B;);?> the bracket therefore belongs to the
    // statement and only 603 is read. A block at the very start is no option block at all: the
    // whole value is the statement.
    const Case cases[] = {
        {"a statement and a settings block",
         {QStringLiteral("SELECT * FROM T [602=R(A;);]  ")},
         {QStringLiteral("SELECT * FROM T "), QStringLiteral("602=R(A;);")}},
        {"a value that begins with a block is the statement",
         {QStringLiteral("[602=R(A;);] SELECT")},
         {QStringLiteral("[602=R(A;);] SELECT")}},
        {"a value that begins with a processing block is the statement",
         {QStringLiteral("<?602=R(A;);?> SELECT")},
         {QStringLiteral("<?602=R(A;);?> SELECT")}},
        {"a processing block starts the options before an earlier bracket",
         {QStringLiteral("S [602=R(A;);]<?603=R(B;);?>")},
         {QStringLiteral("S [602=R(A;);]"), QStringLiteral("603=R(B;);")}},
        {"the later settings block wins",
         {QStringLiteral("S [602=R(A;);][603=R(B;);]")},
         {QStringLiteral("S "), QStringLiteral("603=R(B;);")}},
        {"a value without blocks keeps the texts of the earlier parse",
         {QStringLiteral("S [602=R(A;);][615=CITY;][650=X;]"), QStringLiteral("PLAIN\x85 ")},
         {QStringLiteral("PLAIN"), QStringLiteral("602=R(A;);"), QStringLiteral("615=CITY;"), QStringLiteral("650=X;")}},
        {"the direct-run flag set", {QStringLiteral("S [700= 1 ;]")}, {QStringLiteral("S "), {}, {}, {}, 1}},
        {"the direct-run flag off", {QStringLiteral("S [700= 1 ;]"), QStringLiteral("S [700=0;]")},
         {QStringLiteral("S "), {}, {}, {}, 0}},
        {"the direct-run flag without its end", {QStringLiteral("S [700=1]")}, {QStringLiteral("S "), {}, {}, {}, 0}},
        {"two image columns",
         {QStringLiteral("S <?705=PHOTO(&URL);LOGO(&DIR/&IMG);?>")},
         {QStringLiteral("S "), {}, {}, {}, 0,
          {QStringLiteral("PHOTO"), QStringLiteral("LOGO")},
          {QStringLiteral("T();R(&URL);E()"), QStringLiteral("T();R(&DIR/&IMG);E()")}}},
        {"an image item without its end stops the list",
         {QStringLiteral("S <?705=PHOTO(&URL);LOGO(&IMG)?>")},
         {QStringLiteral("S "), {}, {}, {}, 0, {QStringLiteral("PHOTO")}, {QStringLiteral("T();R(&URL);E()")}}},
        {"one link column",
         {QStringLiteral("S [706=NAME:&OPEN;]")},
         {QStringLiteral("S "), {}, {}, {}, 0, {}, {}, {QStringLiteral("NAME")}, {QStringLiteral("T();R(&OPEN);E()")}}},
        {"filter blocks change nothing",
         {QStringLiteral("S [630=CITY='X';][631=1;]")},
         {QStringLiteral("S ")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One grid serves all values of a case, so what an earlier value left in the model can be
        // seen after the next. A value without blocks keeps the settings, chart and extra texts,
        // while [700=0;] takes a direct-run flag of 1 back to 0.
        Grid grid{QString()};
        QString query;
        for (const QString& value : c.values) {
            grid.owner->SetValue(value, false);
            query = grid.model->ParseQueryText();
        }
        const xfDynamicSQLModel& m = *grid.model;
        // A blank before the first block stays in the statement, but a value without blocks loses
        // its trailing white space, U+0085 included: that is how PLAIN is reached.
        EXPECT_EQ(query, c.expect.query);
        EXPECT_EQ(m.m_queryText, c.expect.query);
        EXPECT_EQ(m.m_settingsText, c.expect.settings);
        EXPECT_EQ(m.m_chartText, c.expect.chart);
        EXPECT_EQ(m.m_extraText, c.expect.extra);
        // Blanks around the 1 are accepted, but the item must end with a semicolon: [700=1] leaves
        // the flag at 0.
        EXPECT_EQ(m.m_directRun, c.expect.directRun);
        EXPECT_EQ(m.m_imageColumnNames, c.expect.images);
        // Each item is split into a name and a rule: PHOTO(&URL); gives PHOTO and T();R(&URL);E().
        // Names and rules share an index, so both lists must have the same length. LOGO(&IMG)
        // without its semicolon enters neither.
        EXPECT_EQ(m.m_imageColumnRules, c.expect.imageRules);
        EXPECT_EQ(m.m_linkColumnNames, c.expect.links);
        // A link item has a colon where an image item has parentheses, but its rule is wrapped the
        // same way: NAME:&OPEN; gives T();R(&OPEN);E().
        EXPECT_EQ(m.m_linkColumnRules, c.expect.linkRules);
        // No case uses option 707, so a name here would have come from some other option.
        EXPECT_TRUE(m.m_hiddenColumnNames.isEmpty());
    }
    // Without an owner field the stored statement stands.
    xfDynamicSQLModel lone;
    lone.m_queryText = QStringLiteral("KEPT");
    EXPECT_EQ(lone.ParseQueryText(), QStringLiteral("KEPT"));
}

TEST_F(QueryAnswerTest, ResetBeforeARunAndLayoutAfterTheAnswer)
{
    Grid grid(QStringLiteral("SELECT * FROM T"));
    grid.owner->DefW().m_ControlType = 47;
    grid.owner->DefW().m_Length = 40;
    xfDynamicSQLModel& m = *grid.model;
    // Before the answer arrives the grid shows one column and one row, whose only cell holds the
    // waiting text. The column has control type 2, not the 47 of the owner field.
    m.ResetForQuery();
    ASSERT_EQ(m.GetFormatFieldCount(), 1);
    EXPECT_EQ(m.GetFormatField(0)->Def().m_ControlType, 2);
    ASSERT_EQ(m.GetAllRows().GetSize(), 1);
    xfSubfileRow* row = m.GetAllRows().GetAt(0);
    ASSERT_NE(row->GetCell(0), nullptr);
    EXPECT_EQ(row->GetCell(0)->GetValue(), QStringLiteral("Caricamento in corso..."));

    xfQQueryFile answer;
    ASSERT_EQ(answer.Load(write(queryDocument("<DDS><RECORD><FIELD n=\"NAME\" db=\"20\"/><FIELD n=\"BAL\" t=\"d\" "
                                              "db=\"11\" dp=\"2\"/><FIELD n=\"CITY\" db=\"15\"/></RECORD></DDS>"
                                              "<RECORDS><RECORD><V>A</V><V>1.5</V><V>C</V></RECORD></RECORDS>")),
                          &grid.format, 0, QStringLiteral("DSF_SQLF")),
              1);
    // Works from the columns the model has now, so it comes after the load: the waiting column is
    // gone and the three columns of the answer have taken its place.
    m.BuildColumnLayout();
    // The width of an edited number depends on its edit code as well as its length, so it is taken
    // from the field. The character columns simply have their lengths, 20 and 15.
    const int balance = m.GetFormatField(1)->GetEditWidth();
    EXPECT_GT(balance, 0);
    EXPECT_EQ(m.m_columnLayout, QStringLiteral("NAME:W20;BAL:W%1;CITY:W15;").arg(balance));
    ASSERT_EQ(m.GetColumnCount(), 3);
    // The column list follows the order of the answer, the same order as in the layout text.
    EXPECT_EQ(m.GetColumnField(0)->m_Name, QStringLiteral("NAME"));
    EXPECT_EQ(m.GetColumnField(2)->m_Name, QStringLiteral("CITY"));
}

// A column copied from a field that is narrower than the grids' minimum
// width takes the longest word of that field's title when it is longer.
TEST_F(QueryAnswerTest, TheMinimumColumnWidthWidensACopiedColumnToItsTitlesLongestWord)
{
    // The field is 4 wide and the longest word of its title, Descrizione, has 11 letters. With
    // minimum 0 the field is not too narrow. With 8 it is, and 11 is more than 8, so the width
    // becomes 11. With 11 or 12 the word is not longer than the minimum, and the 4 stays.
    const struct {
        int minimum;
        int width;
    } cases[] = {{0, 4}, {8, 11}, {11, 4}, {12, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minimum);
        Grid grid(QStringLiteral("SELECT * FROM T"));
        grid.owner->DefW().m_ControlType = 47;
        grid.owner->DefW().m_Length = 4;
        // The title comes from this attribute, as the text inside R( ).
        grid.owner->AddAttribute(std::make_unique<xfAttribute>(2321, QStringLiteral("R(Descrizione del conto)")));
        // The minimum must be in place before the reset, which copies the owner field into the
        // column. The environment outlives the grid, so the value is set back to 0 after the last
        // case.
        xfGetEnvironment()->m_minHeadingWidth = c.minimum;
        grid.model->ResetForQuery();
        grid.model->BuildColumnLayout();
        EXPECT_EQ(grid.model->m_columnLayout, QStringLiteral("SQLF:W%1;").arg(c.width));
    }
    xfGetEnvironment()->m_minHeadingWidth = 0;
}

} // namespace
