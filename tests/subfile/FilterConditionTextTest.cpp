// The conditions the filter condition dialog writes for an operator and its
// values, and for the dates of a date field.
#include "subfile/core/xfFilterConditionText.h"

#include <gtest/gtest.h>

namespace {

using namespace xfFilterCondition;

// Checks the SQL text that Build makes from an operator and typed values, and that BuildDate makes
// from dates and a date format code. Both answer whether a condition was built and write it to
// their last argument. A refusal has to leave that argument as it was, so the tests fill it with
// "before" and look for that word afterwards.
TEST(FilterConditionText, OperatorsAndValues)
{
    struct Case
    {
        int op;
        int kind; // 0 text, 1 number
        const char* first;
        const char* second;
        // True for a value chosen from the list. It is then quoted as plain text even if it reads
        // like a subquery, as the two ANY (SELECT ...) rows show.
        bool picked;
        const char* result; // null: left as it was
    };
    // Equal drops leading blanks and upper-cases text, while Between and the LIKE operators keep
    // the case as typed. ANY or ALL stays unquoted when a bracket follows, so ANYTHING is quoted.
    // For kind 1 the whole value must be a number, which refuses "12a" and "1 OR 1=1". EndWith
    // turns o' into '%o''': the doubled apostrophe, then the closing quote.
    const Case cases[] = {
        {Equal, 0, "abc", "", false, "= 'ABC'"},
        {Equal, 0, "dell'arco", "", false, "= 'DELL''ARCO'"},
        {Equal, 0, "  roma", "", false, "= 'ROMA'"},
        {Equal, 0, "ANY (SELECT X FROM T)", "", false, "= ANY (SELECT X FROM T)"},
        {Greater, 0, "all(select x from t)", "", false, "> ALL(SELECT X FROM T)"},
        {Equal, 0, "ANY (SELECT X FROM T)", "", true, "= 'ANY (SELECT X FROM T)'"},
        {Equal, 0, "ANYTHING", "", false, "= 'ANYTHING'"},
        {LessEqual, 1, "12", "", false, "<= 12"},
        {Equal, 1, "-3.5", "", false, "= -3.5"},
        {Equal, 1, "12a", "", false, nullptr},
        {Equal, 1, "1 OR 1=1", "", false, nullptr},
        {Equal, 0, "", "", false, nullptr},
        {Between, 0, "a'b", "c", false, "BETWEEN 'a''b' AND 'c'"},
        {Between, 1, "1", "9", false, "BETWEEN 1 AND 9"},
        {Between, 1, "1", "x", false, nullptr},
        {Between, 0, "a", "", false, nullptr},
        {StartWith, 0, "ro", "", false, "LIKE 'ro%'"},
        {EndWith, 0, "o'", "", false, "LIKE '%o'''"},
        {Include, 0, "om", "", false, "LIKE '%om%'"},
        {StartWith, 1, "12", "", false, nullptr},
        {Advanced, 0, "IN ('A','B')", "", false, "IN ('A','B')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.op << " " << c.kind << " " << c.first);
        QString result = QStringLiteral("before");
        const bool built = Build(c.op, c.kind, QString::fromUtf8(c.first), QString::fromUtf8(c.second), c.picked, result);
        // A null result in the table means two things at once: Build answers false, and the text
        // is untouched.
        EXPECT_EQ(built, c.result != nullptr);
        EXPECT_EQ(result, c.result ? QString::fromUtf8(c.result) : QStringLiteral("before"));
    }
}

TEST(FilterConditionText, Dates)
{
    const QDate d19991231(1999, 12, 31);
    const QDate d20000131(2000, 1, 31);
    const QDate d20240131(2024, 1, 31);
    QString result;
    // Codes 11 and 14 compare with a plain eight-digit number. Equal needs one date, so the second
    // is passed as a null QDate.
    ASSERT_TRUE(BuildDate(Equal, QStringLiteral("DATA"), true, 11, d20240131, {}, result));
    EXPECT_EQ(result, QLatin1String("= 20240131"));
    ASSERT_TRUE(BuildDate(Between, QStringLiteral("DATA"), false, 14, d19991231, d20000131, result));
    EXPECT_EQ(result, QLatin1String("BETWEEN 19991231 AND 20000131"));

    // *YMD text: the two-digit year read in the client's window (70-99 are
    // 19xx, a stored 45 is 2045).
    ASSERT_TRUE(BuildDate(Between, QStringLiteral("DATA"), true, 16, d19991231, d20000131, result));
    // The range crosses the century, where two-digit years would sort wrongly: 991231 is greater
    // than 000131. With the century put in front, 19991231 comes before 20000131. A year above
    // '69' gets 19, the others 20.
    EXPECT_TRUE(result.contains(QLatin1String("SUBSTR(DATA, 1, 2) > '69' THEN CONCAT('19'")));
    EXPECT_TRUE(result.contains(QLatin1String("ELSE CONCAT('20'")));
    EXPECT_TRUE(result.contains(QLatin1String(">= '19991231'")));
    EXPECT_TRUE(result.contains(QLatin1String("<= '20000131'")));
    EXPECT_TRUE(result.contains(QLatin1String(" AND ")));
    EXPECT_FALSE(result.contains(QLatin1String("'39'")));

    // The stored text has the month at 1, the day at 4 and the year at 7, so 01/31/2024 is put
    // together as 20240131 before the comparison.
    ASSERT_TRUE(BuildDate(Greater, QStringLiteral("DATA"), true, 12, d20240131, {}, result));
    // simplified() folds runs of blanks and line breaks, so the layout of the built SQL does not
    // count.
    EXPECT_EQ(result.simplified(),
              QLatin1String("CONCAT ((SUBSTR ((DATA), 7, 4)), CONCAT((SUBSTR ((DATA), 1, 2)), (SUBSTR ((DATA), 4, "
                            "2)))) > '20240131'"));
    // A *DMY number through the host's date conversion, as "Y/M/D".
    ASSERT_TRUE(BuildDate(Equal, QStringLiteral("DATA"), false, 17, d20240131, {}, result));
    EXPECT_EQ(result.simplified(), QLatin1String("QVCVTDATE(DATA, 'EYMD') = '2024/01/31'"));

    struct Refused
    {
        const char* what;
        int op;
        const char* name;
        int code;
        QDate first;
    };
    // The name goes into the SQL as it stands, so one that is no host name is refused. An unknown
    // code, a null date and a LIKE are refused too, each in a row that is otherwise valid.
    const Refused refused[] = {
        {"a name that is no host name", Equal, "DATA; DROP", 11, d20240131},
        {"an unknown code", Equal, "DATA", 15, d20240131},
        {"no date", Equal, "DATA", 11, QDate()},
        {"a LIKE", StartWith, "DATA", 11, d20240131},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.what);
        // Set again for each case, as a result left by the case before would hide a change.
        result = QStringLiteral("before");
        EXPECT_FALSE(BuildDate(r.op, QLatin1String(r.name), true, r.code, r.first, {}, result));
        EXPECT_EQ(result, QLatin1String("before"));
    }
}

} // namespace
