// Filter conditions as the host receives them: normalisation, splitting at
// AND/OR, and the FLDCOND/TEST elements.
#include "QStringPrinter.h"

#include "common/TestSupport.h"
#include "foundation/ZXMLWriter.h"
#include "model/xfAttribute.h"
#include "model/xfFiltersGridField.h"
#include "model/xfSflSettingsManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks how filter text typed for a field becomes the conditions written for the host. The tables
// follow the stages of xfSflSettingsManager: NormalizeCondition rewrites one condition,
// SplitConditions cuts a field's value at its connectors into rules, and WriteFieldConditions
// writes the rules as TEST elements inside FLDCOND. Table rows pair typed text with its result,
// and the typed text is printed on failure so that the row can be found. Fields are built in
// memory; only the FieldConditionsTest cases write a file, in a fresh folder for each document.
struct NormalizeCase
{
    const char* typed;
    // Decides the quoting: under 'A' the operand of >B becomes 'B', while under 'N' the quotes
    // typed in >'12' are dropped, giving >12.
    char type;
    const char* expected;
};

class NormalizeConditionTest : public ::testing::TestWithParam<NormalizeCase>
{
};

TEST_P(NormalizeConditionTest, GivesTheHostGrammar)
{
    const NormalizeCase& c = GetParam();
    xfFiltersGridField field(QStringLiteral("CUSNAM"), QLatin1Char(c.type));
    xfSflSettingsManager manager;
    // The output starts non-empty, so the blank inputs at the end of the table prove that the call
    // clears it and does not just leave it alone.
    QString out = QStringLiteral("stale");
    manager.NormalizeCondition(QString::fromUtf8(c.typed), out, &field);
    EXPECT_EQ(out, QString::fromUtf8(c.expected)) << "typed: " << c.typed;
}

// Expected texts are in upper case even where the user typed quotes, so 'x' becomes 'X'. A percent
// sign that was typed stops further ones being added: ABC gives '%ABC%', but ABC% gives 'ABC%'.
INSTANTIATE_TEST_SUITE_P(
    Cases, NormalizeConditionTest,
    ::testing::Values(
        // Bare text is a contains-pattern; an apostrophe stays inside the literal.
        NormalizeCase{"ABC", 'A', "LIKE '%ABC%'"}, NormalizeCase{"abc", 'A', "LIKE '%ABC%'"},
        NormalizeCase{"O'NEIL", 'A', "LIKE '%O''NEIL%'"}, NormalizeCase{"ABC%", 'A', "LIKE 'ABC%'"},
        NormalizeCase{"%ABC", 'A', "LIKE '%ABC'"}, NormalizeCase{"  ABC  ", 'A', "LIKE '%ABC%'"},
        NormalizeCase{"LIKE 'A%'", 'A', "LIKE 'A%'"}, NormalizeCase{"like x", 'A', "LIKE '%X%'"},
        NormalizeCase{"LIKE", 'A', "LIKE"},
        // Comparisons quote their operand unless it is quoted or a subquery.
        NormalizeCase{"= x", 'A', "= 'X'"}, NormalizeCase{">B", 'A', ">'B'"}, NormalizeCase{"<>'B'", 'A', "<>'B'"},
        NormalizeCase{">= O'NEIL", 'A', ">= 'O''NEIL'"}, NormalizeCase{"<=Z", 'A', "<='Z'"},
        NormalizeCase{">= ANY (SELECT X FROM T)", 'A', ">= ANY (SELECT X FROM T)"},
        NormalizeCase{"= some(select 1)", 'A', "= SOME(SELECT 1)"},
        NormalizeCase{"= something", 'A', "= 'SOMETHING'"},
        // NOT is kept in front, with the blanks that stood before it.
        NormalizeCase{"not = x", 'A', "NOT = 'X'"}, NormalizeCase{"  NOT abc", 'A', "  NOT LIKE '%ABC%'"},
        NormalizeCase{"NOTE", 'A', "LIKE '%NOTE%'"},
        // A range quotes both bounds and keeps its AND.
        NormalizeCase{"BETWEEN 1 AND 5", 'A', "BETWEEN '1' AND '5'"},
        NormalizeCase{"between a and b", 'A', "BETWEEN 'A' AND 'B'"},
        NormalizeCase{"BETWEEN 'A' AND 'B'", 'A', "BETWEEN 'A' AND 'B'"},
        NormalizeCase{"BETWEEN O'N AND P", 'A', "BETWEEN 'O''N' AND 'P'"},
        // IN lists (and texts that merely begin with IN) go as typed.
        NormalizeCase{"IN ('A','B')", 'A', "IN ('A','B')"}, NormalizeCase{"intel", 'A', "INTEL"},
        // A condition naming the field itself is a complete expression.
        NormalizeCase{"CUSNAM > 'x'", 'A', "CUSNAM > 'X'"},
        // Numeric fields: "=" by default, never a quote.
        NormalizeCase{"12", 'N', "=12"}, NormalizeCase{">'12'", 'N', ">12"}, NormalizeCase{" 12 ", 'N', "=12"},
        NormalizeCase{"BETWEEN '1' AND '5'", 'N', "BETWEEN 1 AND 5"}, NormalizeCase{"IN ('1','2')", 'N', "IN (1,2)"},
        NormalizeCase{"not 7", 'N', "NOT =7"},
        // Nothing typed gives no condition at all.
        NormalizeCase{"", 'A', ""}, NormalizeCase{"   ", 'A', ""}, NormalizeCase{"NOT ", 'N', ""}));

// The function also rewrites its argument: "  some (select 1)" loses its leading blanks and comes
// back in upper case, while the two blanks inside "all  (x)" stay. The keyword must be a whole
// word followed by a parenthesis, so "ANYX (" and a bare ALL are refused.
TEST(QuantifiedCondition, NeedsAnyAllOrSomeThenAParenthesis)
{
    const struct
    {
        const char* text;
        bool quantified;
        const char* after;
    } cases[] = {
        {"  some (select 1)", true, "SOME (SELECT 1)"}, {"ANY(", true, "ANY("}, {"all  (x)", true, "ALL  (X)"},
        {"SOMETHING", false, "SOMETHING"}, {"ANYX (", false, "ANYX ("}, {"ALL", false, "ALL"}, {"", false, ""},
    };
    for (const auto& c : cases) {
        // A new string for each case, because the call changes the text it is given.
        QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(xfIsQuantifiedCondition(text), c.quantified) << c.text;
        EXPECT_EQ(text, QString::fromLatin1(c.after)) << c.text;
    }
}

// A rule carries the connector that follows it, so the last one has an empty connector: "a and b
// or c" gives AND, OR and "". The AND of a BETWEEN range does not split, nor do the letters AND or
// OR inside a word such as ANDREA or SANDOR.
TEST(SplitConditions, SplitsAtTheFirstConnectorEachTime)
{
    const struct
    {
        const char* typed;
        QStringList conditions;
        QStringList connectors;
    } cases[] = {
        {"A OR B", {"LIKE '%A%'", "LIKE '%B%'"}, {"OR", ""}},
        {"a and b or c", {"LIKE '%A%'", "LIKE '%B%'", "LIKE '%C%'"}, {"AND", "OR", ""}},
        {"X or Y AND Z", {"LIKE '%X%'", "LIKE '%Y%'", "LIKE '%Z%'"}, {"OR", "AND", ""}},
        {"BETWEEN 1 AND 5", {"BETWEEN '1' AND '5'"}, {""}},
        {"ANDREA", {"LIKE '%ANDREA%'"}, {""}},
        {"SANDOR", {"LIKE '%SANDOR%'"}, {""}},
    };
    xfSflSettingsManager manager;
    for (const auto& c : cases) {
        xfFiltersGridField field(QStringLiteral("F"), QLatin1Char('A'));
        field.SetValue(QString::fromLatin1(c.typed), false);
        xfFieldRuleList rules;
        // Must stop the test on a mismatch, since the loop below uses the rule index to read the
        // expected lists and a surplus rule would run past their end.
        ASSERT_EQ(manager.SplitConditions(&field, rules), int(c.conditions.size())) << c.typed;
        for (size_t i = 0; i < rules.size(); ++i) {
            EXPECT_EQ(rules[i]->m_condition, c.conditions.at(qsizetype(i))) << c.typed;
            EXPECT_EQ(rules[i]->m_connector, c.connectors.at(qsizetype(i))) << c.typed;
        }
    }
}

class FieldConditionsTest : public ::testing::Test
{
protected:
    // Returns the document from FLDCOND onwards, so that expectations need not repeat what the
    // writer puts before it. Without that element indexOf gives -1 and mid returns the whole text,
    // which then shows in the failure.
    QString write(xfFiltersGridField& field)
    {
        const QString path = qv::test::freshFolder() + QStringLiteral("/c.xml");
        ZXMLWriter writer;
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function
        // returning void.
        EXPECT_TRUE(writer.Open(path, "UTF-8"));
        xfSflSettingsManager manager;
        manager.WriteFieldConditions(writer, &field);
        // The file is closed before it is read back, so the text compared is the finished
        // document.
        EXPECT_EQ(writer.Close(), 0);
        QString text = QString::fromUtf8(qv::test::readFile(path));
        return text.mid(text.indexOf(QLatin1String("<FLDCOND")));
    }
};

// The split stores OR with the first condition, but the XML puts it as OP on the second TEST, the
// one it leads into. The first TEST therefore has no OP.
TEST_F(FieldConditionsTest, OneTestPerConditionWithTheConnectorBefore)
{
    xfFiltersGridField field(QStringLiteral("CUSNAM"), QLatin1Char('A'));
    field.SetValue(QStringLiteral("A OR %B"), false);
    EXPECT_EQ(write(field), "<FLDCOND>\n"
                            "<TEST O=\"CUSNAM\" T=\"A\">LIKE '%A%'</TEST>\n"
                            "<TEST O=\"CUSNAM\" T=\"A\" OP=\"OR\" FS=\"\">LIKE '%B'</TEST>\n"
                            "</FLDCOND>\n");
}

// FS appears when a LIKE literal starts with a percent sign and has other text after it that does
// not end in one. A lone % does not count, an equals comparison does not either, and a blank after
// the closing quote makes no difference.
TEST_F(FieldConditionsTest, EndsWithMarkOnlyForTextFieldsEndingTheLiteral)
{
    const struct
    {
        const char* typed;
        char type;
        bool endsWith;
    } cases[] = {{"%ABC", 'A', true},   {"%ABC%", 'A', false}, {"ABC", 'A', false}, {"%", 'A', false},
                 {"%ABC", 'O', false},  {"LIKE '%A' ", 'A', true}, {"= '%A'", 'A', false}};
    for (const auto& c : cases) {
        xfFiltersGridField field(QStringLiteral("F"), QLatin1Char(c.type));
        field.SetValue(QString::fromLatin1(c.typed), false);
        EXPECT_EQ(write(field).contains(QLatin1String("FS=\"\"")), c.endsWith) << c.typed;
    }
}

TEST_F(FieldConditionsTest, DateFieldIsSentAsNumericAndAdvancedTextAsTyped)
{
    xfFiltersGridField date(QStringLiteral("ORDDAT"), QLatin1Char('A'));
    // This attribute changes only the type that is written, from A to N. The condition still
    // follows the text rules, giving LIKE '%2024%' and not =2024.
    date.AddAttribute(std::make_unique<xfAttribute>(2197, QStringLiteral("P=*ISO")));
    date.SetValue(QStringLiteral("2024"), false);
    EXPECT_EQ(write(date), "<FLDCOND>\n<TEST O=\"ORDDAT\" T=\"N\">LIKE '%2024%'</TEST>\n</FLDCOND>\n");

    xfFiltersGridField advanced(QStringLiteral("CUSNAM"), QLatin1Char('A'));
    // With the flag set the value is neither split at its "or" nor put in upper case; only the XML
    // escaping of < and > alters it.
    advanced.m_advanced = 1;
    advanced.SetValue(QStringLiteral("cusnam like 'a%' or x <> 'b'"), false);
    EXPECT_EQ(write(advanced),
              "<FLDCOND>\n<TEST O=\"CUSNAM\" T=\"A\">cusnam like 'a%' or x &lt;&gt; 'b'</TEST>\n</FLDCOND>\n");
}

TEST_F(FieldConditionsTest, EmptyPartsWriteNoTest)
{
    xfFiltersGridField field(QStringLiteral("F"), QLatin1Char('A'));
    // Nothing but blanks after the connector: one test only.
    field.SetValue(QStringLiteral("A OR  "), false);
    // The OR goes too, since a connector is written only on the TEST that follows it.
    EXPECT_EQ(write(field), "<FLDCOND>\n<TEST O=\"F\" T=\"A\">LIKE '%A%'</TEST>\n</FLDCOND>\n");
}

} // namespace
