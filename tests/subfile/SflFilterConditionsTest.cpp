// The condition language of a filter cell, the filter list built from the
// filter rows and the filter document: headless, no widget.
#include "common/TestSupport.h"
#include "foundation/ZXMLNodePropertyArray.h"
#include "model/SubfileTestSupport.h"
#include "model/xfFieldRule.h"
#include "model/xfFiltersGridField.h"
#include "model/xfFormatModel.h"
#include "model/xfJobModelLink.h"
#include "model/xfSflFilterList.h"
#include "model/xfSflSettingsManager.h"
#include "model/xfSubfileModelEx.h"
#include "queries/core/xfSflStackElements.h"
#include "subfile/core/xfSflFilterConditions.h"
#include "subfile/core/xfSflFilterDocument.h"

#include <gtest/gtest.h>

#include <QFile>

#include <memory>

namespace {

using OrParts = QList<QStringList>;

// Checks how a filter text is taken apart, gathered and stored, without a grid. partsOf() and
// parse() give a condition as OR groups, each a list of AND parts, and show() turns that into one
// string so that failures are readable. hostRules() sends the same text through the settings
// manager, to set the host's reading beside the client's. The later tests use a small subfile
// whose filter rows feed BuildSflFilterList() and WriteFilterDocument(), with the document read
// back through the settings manager.
OrParts partsOf(const xfSflFilterField& field)
{
    OrParts out;
    for (const auto& rules : field.m_orRules)
        out << QStringList(rules->m_andRules);
    return out;
}

OrParts parse(const QString& text, char type)
{
    xfSflFilterField field;
    field.m_condition = text;
    ParseFieldCondition(field, QLatin1Char(type));
    return partsOf(field);
}

// {{"='A'"}, {"='B'", "='C'"}} becomes "[='A'] | [='B'] [='C']". No groups give an empty string,
// while a group without parts would show as "[]".
std::string show(const OrParts& parts)
{
    QStringList ors;
    for (const QStringList& ands : parts)
        ors << QLatin1Char('[') + ands.join(QStringLiteral("] [")) + QLatin1Char(']');
    return ors.join(QStringLiteral(" | ")).toStdString();
}

struct ConditionCase {
    const char* text;
    char type;
    OrParts expected;
};

TEST(SflFilterConditions, CellTextsSplitAndNormalize)
{
    // AND binds tighter than OR, and only upper-case separators split: "A OR B" is two groups, "a
    // or b" one value. A BETWEEN keeps its first AND, so "BETWEEN 1 AND 5 AND X" has two parts,
    // not three. Type 'A' quotes operands and doubles the quotes inside them, type 'N' leaves them
    // bare. Blanks around the text go, those after an operator stay. Operators match as prefixes,
    // which is why INTEL is read as IN followed by TEL.
    const ConditionCase cases[] = {
        {"abc", 'A', {{"='abc'"}}},
        {">= 10", 'A', {{">= '10'"}}},
        {"BETWEEN 1 AND 5 AND X", 'N', {{"BETWEEN 1 AND 5", "=X"}}},
        {"BETWEEN 1 AND 5 AND X", 'A', {{"BETWEEN '1' AND '5'", "='X'"}}},
        {"BETWEEN A AND C", 'A', {{"BETWEEN 'A' AND 'C'"}}},
        {"between a and c", 'A', {{"between 'a' and 'c'"}}},
        {"LIKE 'X%'", 'A', {{"LIKE 'X%'"}}},
        {"A OR B AND C", 'A', {{"='A'"}, {"='B'", "='C'"}}},
        {"A AND B OR C AND D", 'A', {{"='A'", "='B'"}, {"='C'", "='D'"}}},
        {"='5'", 'N', {{"=5"}}},
        {"5", 'N', {{"=5"}}},
        {"a or b", 'A', {{"='a or b'"}}},
        {"a and b", 'A', {{"='a and b'"}}},
        {"O'NEIL", 'A', {{"='O''NEIL'"}}},
        {"<>  Roma", 'A', {{"<>  'Roma'"}}},
        {"  abc  ", 'A', {{"='abc'"}}},
        {"straße", 'A', {{"='straße'"}}},
        // A separator opening the text: all that follows is one last part.
        {" OR X OR Y", 'A', {{"='X OR Y'"}}},
        {"A OR ", 'A', {{"='A'"}}},
        {"", 'A', {}},
        // As the client records them (the host's WHERE is written apart).
        {"IN ('A','B')", 'A', {{"IN '(''A'',''B'')'"}}},
        {"NOT abc", 'A', {{"='NOT abc'"}}},
        {"INTEL", 'A', {{"IN'TEL'"}}},
    };
    // The texts are decoded as UTF-8 for the sake of "straße". Both sides pass through show(), so
    // a failure prints the groups themselves.
    for (const ConditionCase& c : cases)
        EXPECT_EQ(show(parse(QString::fromUtf8(c.text), c.type)), show(c.expected)) << c.text << " (" << c.type << ")";
}

// The client's record of a cell next to the rules the host receives for it
// (written apart from the same cell): the texts the two read differently.
std::string hostRules(const char* typed, char type)
{
    // The text goes through a real filter cell, because SplitConditions() takes the cell and not a
    // string.
    xfFiltersGridField field(QStringLiteral("F"), QLatin1Char(type));
    field.SetValue(QString::fromUtf8(typed), false);
    xfSflSettingsManager manager;
    xfFieldRuleList rules;
    manager.SplitConditions(&field, rules);
    QString out;
    // A rule carries the connector to the rule after it, so the connector is printed behind its
    // condition and the last rule has none: "[LIKE '%A%'] OR [LIKE '%B%']".
    for (const auto& rule : rules)
        out += QLatin1Char('[') + rule->m_condition + QLatin1Char(']')
            + (rule->m_connector.isEmpty() ? QString() : QLatin1Char(' ') + rule->m_connector + QLatin1Char(' '));
    return out.toStdString();
}

TEST(SflFilterConditions, TextsTheHostReadsOtherwise)
{
    // For a plain text of type 'A' the client records an exact match as typed, while the host gets
    // an upper-case LIKE that finds it anywhere in the value. The host's side also splits at
    // lower-case "or" and "and", and reads a lower-case "between", which the client does not
    // protect from the split at AND. In "X OR BETWEEN 1 AND 5" it is the client that splits and
    // the host that keeps one text. The numeric case is the same on both sides.
    const struct {
        const char* typed;
        char type;
        OrParts client;
        const char* host;
    } cases[] = {
        {"abc", 'A', {{"='abc'"}}, "[LIKE '%ABC%']"},
        {"a or b", 'A', {{"='a or b'"}}, "[LIKE '%A%'] OR [LIKE '%B%']"},
        {"a and b", 'A', {{"='a and b'"}}, "[LIKE '%A%'] AND [LIKE '%B%']"},
        {"A OR B AND C", 'A', {{"='A'"}, {"='B'", "='C'"}}, "[LIKE '%A%'] OR [LIKE '%B%'] AND [LIKE '%C%']"},
        {"BETWEEN 1 AND 5 AND X", 'A', {{"BETWEEN '1' AND '5'", "='X'"}}, "[BETWEEN '1' AND '5 AND X']"},
        {"X OR BETWEEN 1 AND 5", 'A', {{"='X'"}, {"BETWEEN '1' AND '5'"}}, "[LIKE '%X OR BETWEEN 1 AND 5%']"},
        {"between 1 AND 5", 'A', {{"between '1'", "='5'"}}, "[BETWEEN '1' AND '5']"},
        {"NOT abc", 'A', {{"='NOT abc'"}}, "[NOT LIKE '%ABC%']"},
        {"LIKE X", 'A', {{"LIKE 'X'"}}, "[LIKE '%X%']"},
        {"IN ('A','B')", 'A', {{"IN '(''A'',''B'')'"}}, "[IN ('A','B')]"},
        {"INTEL", 'A', {{"IN'TEL'"}}, "[INTEL]"},
        {">= ANY (SELECT X FROM T)", 'A', {{">= 'ANY (SELECT X FROM T)'"}}, "[>= ANY (SELECT X FROM T)]"},
        {"F = 'A'", 'A', {{"='F = ''A'''"}}, "[F = 'A']"},
        {" OR X", 'A', {{"='X'"}}, "[] OR [LIKE '%X%']"},
        {"='5'", 'N', {{"=5"}}, "[=5]"},
    };
    for (const auto& c : cases) {
        // The two readings start separately from the typed text; neither is made from the other.
        EXPECT_EQ(show(parse(QString::fromUtf8(c.typed), c.type)), show(c.client)) << c.typed;
        EXPECT_EQ(hostRules(c.typed, c.type), std::string(c.host)) << c.typed;
    }
}

TEST(SflFilterConditions, SeparatorSearchKeepsItsPlaceWhenNothingFollows)
{
    const QString text = QStringLiteral("BETWEEN 1 AND 5");
    qsizetype pos = 0;
    QString part;
    EXPECT_FALSE(NextConditionToken(text, pos, QStringLiteral(" AND "), part));
    EXPECT_EQ(pos, 0); // the BETWEEN's own AND was skipped, then given back

    const QString two = QStringLiteral("X AND Y");
    // Starts at the 0 the failed search left in `pos`. Success moves `pos` behind the separator: X
    // is at 0, " AND " takes 1 to 5, so `pos` is 6, where Y begins.
    EXPECT_TRUE(NextConditionToken(two, pos, QStringLiteral(" AND "), part));
    EXPECT_EQ(part, QStringLiteral("X"));
    EXPECT_EQ(two.mid(pos), QStringLiteral("Y"));
    // No separator is left, so `pos` stays on Y and the caller can still take the rest as the last
    // part.
    EXPECT_FALSE(NextConditionToken(two, pos, QStringLiteral(" AND "), part));
    EXPECT_EQ(two.mid(pos), QStringLiteral("Y"));
}

TEST(SflFilterConditions, ParsingAgainReplacesTheRules)
{
    xfSflFilterField field;
    field.m_condition = QStringLiteral("A OR B");
    ParseFieldCondition(field, QLatin1Char('A'));
    // The same field object is parsed twice; rules added to the old ones would show A and B in
    // front of C.
    field.m_condition = QStringLiteral("C");
    ParseFieldCondition(field, QLatin1Char('A'));
    EXPECT_EQ(show(partsOf(field)), show({{"='C'"}}));
}

// A display file CUSTDSP whose subfile QVSFL01 has a number, a name with a
// "#" in it, and a field whose control type keeps it out of every filter.
class SflFilterRowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = std::make_unique<xfFormatModel>();
        root->SetName(QStringLiteral("CUSTDSP"));
        root->m_header[xfFormatModel::DisplayFileName] = QStringLiteral("CUSTDSP");
        // Created with plain new because AddFormat() hands it to root, which deletes it; the
        // fixture's pointer is only for access.
        subfile = new xfSubfileModelEx;
        subfile->SetName(QStringLiteral("QVSFL01"));
        root->AddFormat(subfile);
        subfile->AddField(subfileField(QStringLiteral("CUSNBR"), 'N', 7, 2, 5));
        auto* name = subfileField(QStringLiteral("CUS#NAM"), 'A', 30, 10, 5);
        name->SetHostSafeName(QStringLiteral("CUS#NAM"));
        subfile->AddField(name);
        auto* command = subfileField(QStringLiteral("CMD"), 'A', 5, 42, 5);
        command->DefW().m_ControlType = 805; // a member, but no filter cell
        subfile->AddField(command);
        // Comes last, since the filter rows get their cells from the fields added above.
        subfile->BuildFilterRows();
    }

    xfSubfileRow* row(int i) const { return subfile->m_filterRows.GetAt(i); }
    // The cast relies on filter rows holding cells of this type. type() uses the result unchecked,
    // so the field must exist in the row.
    xfFiltersGridField* cell(int r, const char* field) const
    {
        return static_cast<xfFiltersGridField*>(row(r)->FindField(QString::fromLatin1(field)));
    }
    // The `true` marks the cell as changed, as an edit by the user would; a value set with `false`
    // does not count as one.
    void type(int r, const char* field, const char* text, int advanced = 0)
    {
        cell(r, field)->m_advanced = advanced;
        row(r)->SetFieldValue(cell(r, field), QString::fromUtf8(text), true);
    }

    std::unique_ptr<xfFormatModel> root;
    xfSubfileModelEx* subfile = nullptr; // owned by root
};

TEST_F(SflFilterRowsTest, ListTakesChangedRowsWithConditionsOnly)
{
    // Of the five rows only 0 and 3 get into the list. Row 0 loses its CMD cell, row 1 has no
    // text, row 2 is untouched, and row 4 has a text but no change mark. List index 1 is therefore
    // filter row 3.
    type(0, "CUSNBR", "'1' OR 2");
    type(0, "CMD", "X");
    type(1, "CUS#NAM", "", 1); // changed, but every cell empty
    type(3, "CUS#NAM", "ros");
    cell(4, "CUS#NAM")->SetValue(QStringLiteral("unchanged"), false);

    // The old entry shows that the names are replaced, not added to.
    QStringList names{QStringLiteral("OLD")};
    auto list = BuildSflFilterList(subfile->m_filterRows, names);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->m_rows.size(), 2u);
    ASSERT_EQ(list->m_rows[0]->m_fields.size(), 1u);
    const xfSflFilterField& number = *list->m_rows[0]->m_fields[0];
    EXPECT_EQ(number.m_name, QStringLiteral("CUSNBR"));
    // The condition keeps the text as typed, quotes included; only the rules are normalised, where
    // '1' becomes =1 for a numeric field.
    EXPECT_EQ(number.m_condition, QStringLiteral("'1' OR 2"));
    EXPECT_EQ(show(partsOf(number)), show({{"=1"}, {"=2"}}));
    EXPECT_EQ(show(partsOf(*list->m_rows[1]->m_fields[0])), show({{"='ros'"}}));
    EXPECT_EQ(names, QStringList({QStringLiteral("CUSNBR"), QStringLiteral("CUS#NAM")}));
    EXPECT_EQ(cell(1, "CUS#NAM")->m_advanced, 0); // an empty cell is not advanced
}

TEST_F(SflFilterRowsTest, RowsWithoutConditionsGiveNoList)
{
    type(0, "CUSNBR", "");
    type(2, "CMD", "X");
    QStringList names;
    // The answer is a null pointer, not a list without rows, so callers test the pointer.
    EXPECT_FALSE(BuildSflFilterList(subfile->m_filterRows, names));
    EXPECT_TRUE(names.isEmpty());
}

TEST_F(SflFilterRowsTest, ACopiedListKeepsItsRules)
{
    type(0, "CUSNBR", "1 OR 2 AND 3");
    QStringList names;
    xfSflFilterStackElement source(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"));
    source.m_list = BuildSflFilterList(subfile->m_filterRows, names);
    ASSERT_TRUE(source.m_list);
    xfSflFilterStackElement copy;
    copy.CopyFrom(source);
    // The source's list is destroyed before the copy is read, so a copy that shared its rules
    // would not pass.
    source.m_list.reset();
    ASSERT_TRUE(copy.m_list);
    EXPECT_EQ(show(partsOf(*copy.m_list->m_rows[0]->m_fields[0])), show({{"=1"}, {"=2", "=3"}}));
}

TEST_F(SflFilterRowsTest, DocumentWritesChangedRowsAndReadsBack)
{
    // Row 0 has two usable cells and the CMD cell that is left out, row 1 is changed but empty,
    // row 2 has one cell.
    type(0, "CUSNBR", ">5");
    type(0, "CUS#NAM", "A & <B>", 1);
    type(0, "CMD", "X");
    type(1, "CUSNBR", "");
    type(2, "CUSNBR", "7");
    const QString path = qv::test::freshFolder() + QStringLiteral("/filter.xml");
    // 1 means the document was written; it is no row count, since three rows are read back below.
    ASSERT_EQ(WriteFilterDocument(subfile->m_filterRows, path), 1);
    const QString text = QString::fromUtf8(qv::test::readFile(path));
    // "#" may not stand in an XML element name, so CUS#NAM is written as CUSpNAM and the O
    // attribute keeps the real name, from which the reader restores it. A="Y" marks the advanced
    // cell, and the markup characters in the text are escaped.
    EXPECT_TRUE(text.contains(QStringLiteral("<CUSNBR O=\"CUSNBR\">&gt;5</CUSNBR>"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<CUSpNAM A=\"Y\" O=\"CUS#NAM\">A &amp; &lt;B&gt;</CUSpNAM>")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("CMD")));

    // The settings manager's reader sees the same rows, the empty one too.
    xfSflSettingsManager manager(subfile, nullptr);
    xfFilterFieldRows rows;
    manager.ReadFilterRows(qv::test::readFile(path), rows);
    // The empty row 1 is written too and holds its place; without it the "7" of row 2 would come
    // back as row 1.
    ASSERT_EQ(rows.size(), 3u);
    ASSERT_EQ(rows[0].size(), 2u);
    EXPECT_EQ(rows[0][1]->m_name, QStringLiteral("CUS#NAM"));
    EXPECT_EQ(rows[0][1]->m_condition, QStringLiteral("A & <B>"));
    EXPECT_EQ(rows[0][1]->m_advanced, 1);
    EXPECT_EQ(rows[0][0]->m_advanced, 0);
    EXPECT_TRUE(rows[1].empty());
    EXPECT_EQ(rows[2][0]->m_condition, QStringLiteral("7"));
}

TEST_F(SflFilterRowsTest, DocumentAnswersZeroWithoutCellsOrFile)
{
    const QString folder = qv::test::freshFolder();
    // A changed row with no text gives nothing to write, and the answer is 0.
    type(0, "CUSNBR", "");
    EXPECT_EQ(WriteFilterDocument(subfile->m_filterRows, folder + QStringLiteral("/empty.xml")), 0);
    type(0, "CUSNBR", "1");
    // The folders of the path are not created, so the file cannot be opened and the answer is
    // again 0, this time with a condition present.
    EXPECT_EQ(WriteFilterDocument(subfile->m_filterRows, folder + QStringLiteral("/no/such/folder/f.xml")), 0);
    EXPECT_EQ(WriteFilterDocument(subfile->m_filterRows, folder), 0); // a folder is no file
}

} // namespace
