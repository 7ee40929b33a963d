// The settings text the settings bar writes: grouping (603), sort (602) and
// totals (607), and the list work behind the bar's buttons.
#include "subfile/core/xfSflSettingsText.h"

#include <gtest/gtest.h>

namespace {

// Checks the text builders and list functions on plain values, with no grid or session. Two
// helpers make entries. Table cases then compare the exact text written for grouping, sort and
// totals, and the remaining tests follow the lists as they are ordered after grouping, rebuilt
// from the texts on show or read from a drop.
xfSflSettingsInfo entry(const char* field, const char* heading = "", const char* type = "A")
{
    xfSflSettingsInfo e;
    e.m_fieldName = QString::fromUtf8(field);
    e.m_heading = QString::fromUtf8(heading);
    e.m_type = QString::fromUtf8(type);
    return e;
}

// These entries have an empty heading and type A, which is enough for the builders because their
// texts hold field names only.
xfSflSettingsInfoList fields(std::initializer_list<const char*> names)
{
    xfSflSettingsInfoList out;
    for (const char* n : names)
        out.push_back(entry(n));
    return out;
}

TEST(SflSettingsText, GroupingAndSortTexts)
{
    struct Case
    {
        const char* what;
        xfSflSettingsInfoList grouping, sort;
        const char* groupingText;
        const char* sortText;
    };
    // The number after C: is the count of levels, capped at nine: one level gives C:1, twelve give
    // C:9, and no level leaves the part out. A joined level stays A+B in the grouping but is split
    // into A and B in the sort.
    const Case cases[] = {
        {"nothing", {}, {}, "603=R();", "602=R();"},
        {"one level", fields({"A"}), fields({"A"}), "603=R(A;C:1;);", "602=R(A;);"},
        {"twelve levels open at most nine",
         fields({"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"}), {},
         "603=R(F1;F2;F3;F4;F5;F6;F7;F8;F9;F10;F11;F12;C:9;);", "602=R();"},
        {"a level of two fields", fields({"A+B"}), fields({"A+B", "C"}), "603=R(A+B;C:1;);", "602=R(A;B;C;);"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(xfBuildGroupingText(c.grouping), QLatin1String(c.groupingText));
        EXPECT_EQ(xfBuildSortText(c.sort), QLatin1String(c.sortText));
    }
}

TEST(SflSettingsText, TotalsGatherEachFieldsFunctionsInTheHostsOrder)
{
    struct Case
    {
        const char* what;
        xfSflTotalsLists totals;
        const char* text;
    };
    // This pair fills the same two lists in opposite order; the text must not depend on it, since
    // SUM is written before COUNT either way.
    xfSflTotalsLists countThenTotal;
    countThenTotal.count = fields({"F"});
    countThenTotal.total = fields({"F"});
    xfSflTotalsLists totalThenCount;
    totalThenCount.total = fields({"F"});
    totalThenCount.count = fields({"F"});
    xfSflTotalsLists all;
    all.count = all.average = all.maximum = all.minimum = all.total = fields({"F"});
    xfSflTotalsLists cases2;
    cases2.total = fields({"F", "f"});
    xfSflTotalsLists mixed;
    // Shows that fields and functions are ordered separately. The maximum list is gone through
    // before the total list, so B comes first, yet within A the SUM is written before MAX.
    mixed.maximum = fields({"B", "A"});
    mixed.total = fields({"A"});
    const Case cases[] = {
        {"none", {}, "607=R();"},
        {"count and total", countThenTotal, "607=R(F<SUM,COUNT>;);"},
        {"total and count", totalThenCount, "607=R(F<SUM,COUNT>;);"},
        {"every function", all, "607=R(F<SUM,AVG,MIN,MAX,COUNT>;);"},
        {"names differing in case are two fields", cases2, "607=R(F<SUM>;f<SUM>;);"},
        {"fields in the order first met", mixed, "607=R(B<MAX>;A<SUM,MAX>;);"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(xfBuildTotalsText(c.totals), QLatin1String(c.text));
    }
}

TEST(SflSettingsText, TheSavedTextHoldsAllThreeOrNothing)
{
    xfSflTotalsLists totals;
    // With all lists empty the result is an empty text, not three empty parts. One total is enough
    // to bring out all three, the unused ones as R().
    EXPECT_TRUE(xfBuildSavedSettingsText({}, {}, totals).isEmpty());
    totals.total = fields({"F"});
    EXPECT_EQ(xfBuildSavedSettingsText({}, {}, totals), QLatin1String("603=R();602=R();607=R(F<SUM>;);"));
}

TEST(SflSettingsText, TheSortFollowsTheGroupingLevels)
{
    const xfSflSettingsInfoList grouping = {entry("A", "Conto"), entry("D+B", "Data _+_ Importo")};
    const xfSflSettingsInfoList sort = {entry("C", "Cap"), entry("A", "Conto"), entry("B", "Importo"),
                                        entry("B", "Importo"), entry("D", "Data")};
    // Five sort entries go in. A, D and one of the two B entries are covered by the levels, which
    // leaves C and the second B behind the two levels: four in all.
    const xfSflSettingsInfoList out = xfSortAfterGrouping(grouping, sort);
    QStringList headings;
    for (const auto& e : out)
        headings << e.m_heading;
    // The levels lead; Conto goes as equal, one Importo and Data as fields
    // of the joined level.
    EXPECT_EQ(headings.join(QLatin1Char('|')), QLatin1String("Conto|Data _+_ Importo|Cap|Importo"));
}

TEST(SflSettingsText, ListTextsRebuildEntriesAndJoinedLevels)
{
    const xfSflSettingsInfoList entries = {entry("A", "Conto"), entry("D", "Data", "L"),
                                           entry("X+Y", "Uno_+_Due")};
    // The texts are matched to entries by heading. The first splits at the mark into Data and
    // Conto and takes its type, L, from Data; the second matches an entry as a whole. The empty
    // text and the unknown Altro are dropped.
    const xfSflSettingsInfoList out = xfRebuildFromListTexts(
        {QStringLiteral("Data _+_ Conto"), QStringLiteral("Uno_+_Due"), QString(), QStringLiteral("Altro")}, entries);
    // An ASSERT, because the lines below index the first two entries.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].m_fieldName, QLatin1String("D+A"));
    EXPECT_EQ(out[0].m_heading, QLatin1String("Data _+_ Conto"));
    EXPECT_EQ(out[0].m_type, QLatin1String("L"));
    // A level loaded from the host keeps its heading without blanks.
    EXPECT_EQ(out[1].m_fieldName, QLatin1String("X+Y"));
    EXPECT_EQ(out[1].m_heading, QLatin1String("Uno_+_Due"));
}

TEST(SflSettingsText, DroppedHeadings)
{
    struct Case
    {
        const char* text;
        const char* parsed; // field/type/heading, "|" between items
    };
    // Reading stops at the first thing that is not a complete item, and the items before it are
    // kept. A stray x after the first item loses the second, as does a last item with no closing
    // brace.
    const Case cases[] = {
        {"{A;A;Conto}{B;P;Importo}", "A/A/Conto|B/P/Importo"},
        {"", ""},
        {"A;A;Conto}", ""},
        {"{A;A;Conto}x{B;P;Importo}", "A/A/Conto"},
        {"{A;A;Conto}{B;P;Importo", "A/A/Conto"},
        {"{CITY;A;Città}", "CITY/A/Città"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QStringList items;
        for (const auto& e : xfParseDroppedHeadings(QString::fromUtf8(c.text)))
            items << e.m_fieldName + QLatin1Char('/') + e.m_type + QLatin1Char('/') + e.m_heading;
        EXPECT_EQ(items.join(QLatin1Char('|')), QString::fromUtf8(c.parsed));
    }
    // The writer gives back the same form the parser reads, in the order field, type, heading.
    EXPECT_EQ(xfDroppedHeadingItem(QStringLiteral("A"), QLatin1Char('A'), QStringLiteral("Conto")),
              QLatin1String("{A;A;Conto}"));
}

} // namespace
