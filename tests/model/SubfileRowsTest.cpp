/*
 * These tests drive the row list of a subfile model: grouping into folders, linking rows by level,
 * totals and sorting. Rows go in through addRow, the list is then set up through its members and
 * calls such as GroupBy or SetLevelField, and InsertFolders or Sort changes the order and the
 * links that the checks read by position. Folder and level tests set m_folderMode before
 * InsertFolders, because that mode decides whether folder rows are added or data rows become
 * folders. The last two tests work on summary items, group fields and rows without a model.
 */
#include "SubfileTestSupport.h"

#include "model/xfSubfileRows.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>

#include <algorithm>

namespace {

// Gives each test a model with the columns CODE, AMT and LVL. Their order matters: the value lists
// passed to addRow fill the fields from index 0, so GetField(1) is AMT throughout these tests.
class SubfileRowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model.AddField(subfileField(QStringLiteral("CODE"), 'A', 5, 2, 5));
        model.AddField(subfileField(QStringLiteral("AMT"), 'N', 5, 10, 5));
        model.AddField(subfileField(QStringLiteral("LVL"), 'N', 1, 20, 5));
    }
    // Reads CODE at a list position, not by record number, so after a sort it shows which row has
    // moved there.
    QString code(int i) { return model.GetRows().GetAt(i)->GetField(0)->GetValue(); }

    xfSubfileModelEx model;
};

TEST_F(SubfileRowsTest, GroupingByOneFieldGivesAFolderPerValue)
{
    addRow(model, 1, {"A", "1"});
    addRow(model, 2, {"A", "2"});
    addRow(model, 3, {"B", "2"});
    xfSubfileRows& rows = model.GetRows();
    // Mode 0 adds a folder row for each group value; the tree test below uses mode 1, where data
    // rows act as the folders.
    rows.m_folderMode = 0;
    rows.GroupBy({QStringLiteral("CODE")});
    rows.InsertFolders();

    // Two folders join the three rows, giving folder A, r1, r2, folder B, r3. That is why folder B
    // is looked up at position 3.
    ASSERT_EQ(rows.GetSize(), 5);
    xfSubfileRow* folderA = rows.GetAt(0);
    xfSubfileRow* folderB = rows.GetAt(3);
    EXPECT_TRUE(folderA->m_folder);
    EXPECT_TRUE(folderB->m_folder);
    // Record number 0 marks a row that stands for no record, as the data rows here are numbered
    // from 1.
    EXPECT_EQ(folderA->m_recordNumber, 0);
    EXPECT_EQ(folderB->m_recordNumber, 0);
    EXPECT_EQ(folderA->m_captionCell->GetValue(), "A");
    EXPECT_EQ(folderB->m_captionCell->GetValue(), "B");
    EXPECT_EQ(folderA->m_firstChild, rows.GetAt(1));
    EXPECT_EQ(rows.GetAt(1)->m_nextSibling, rows.GetAt(2));
    EXPECT_EQ(rows.GetAt(2)->m_nextSibling, nullptr);
    EXPECT_EQ(rows.GetAt(2)->m_parent, folderA);
    EXPECT_EQ(folderA->m_nextSibling, folderB);
    EXPECT_EQ(folderB->m_firstChild, rows.GetAt(4));
    // Positions in a group count from 1 and restart under each folder: r3 is the first row of B,
    // r2 the second of A.
    EXPECT_EQ(rows.GetAt(4)->m_positionInGroup, 1);
    EXPECT_EQ(rows.GetAt(2)->m_positionInGroup, 2);

    // Removing the folders gives back the three data rows, unlinked.
    EXPECT_EQ(rows.RemoveFolders(), 3);
    EXPECT_EQ(rows.GetAt(0)->m_parent, nullptr);
    EXPECT_FALSE(rows.GetAt(0)->m_folder);
}

TEST_F(SubfileRowsTest, GroupingByTwoFieldsNestsFolders)
{
    // The fourth column has to exist before the rows are filled, since addRow stops at the row's
    // field count and would drop the fourth value.
    model.AddField(subfileField(QStringLiteral("SUB"), 'A', 3, 30, 5));
    addRow(model, 1, {"A", "1", "0", "X"});
    addRow(model, 2, {"A", "1", "0", "Y"});
    addRow(model, 3, {"B", "1", "0", "Y"});
    xfSubfileRows& rows = model.GetRows();
    rows.m_folderMode = 0;
    rows.GroupBy({QStringLiteral("CODE"), QStringLiteral("SUB")});
    rows.InsertFolders();
    // A: [X: r1] [Y: r2]  B: [Y: r3]
    ASSERT_EQ(rows.GetSize(), 3 + 5);
    // The five folders are A, A/X, A/Y, B and B/Y.
    xfSubfileRow* a = rows.GetAt(0);
    ASSERT_TRUE(a->m_firstChild);
    EXPECT_TRUE(a->m_firstChild->m_folder);
    EXPECT_EQ(a->m_firstChild->m_level, 1);
    EXPECT_EQ(a->m_firstChild->m_firstChild->m_recordNumber, 1);
    ASSERT_TRUE(a->m_firstChild->m_nextSibling);
    EXPECT_EQ(a->m_firstChild->m_nextSibling->m_firstChild->m_recordNumber, 2);
    // Y occurs under both A and B. The inner folder belongs to its outer group, so B gets a Y
    // folder of its own that holds r3 instead of sharing A's.
    EXPECT_EQ(a->m_nextSibling->m_firstChild->m_firstChild->m_recordNumber, 3);
}

// A row followed by deeper levels becomes their folder, so nothing is inserted and the size stays
// 5. With levels 1, 2, 2, 1, 2 the first row owns the second and third, and the fourth owns the
// fifth.
TEST_F(SubfileRowsTest, TreeLevelsLinkRowsToTheirParents)
{
    const int levels[] = {1, 2, 2, 1, 2};
    for (int i = 0; i < 5; ++i)
        addRow(model, i + 1, {"X", "0", QString::number(levels[i])});
    xfSubfileRows& rows = model.GetRows();
    rows.m_folderMode = 1;
    // The name is passed with a trailing semicolon and must still find the LVL column, because all
    // the links below come from its values.
    rows.SetLevelField(QStringLiteral("LVL;"));
    rows.InsertFolders();

    ASSERT_EQ(rows.GetSize(), 5);
    xfSubfileRow* r[5];
    for (int i = 0; i < 5; ++i)
        r[i] = rows.GetAt(i);
    EXPECT_TRUE(r[0]->m_folder);
    EXPECT_TRUE(r[3]->m_folder);
    EXPECT_FALSE(r[1]->m_folder);
    EXPECT_EQ(r[0]->m_firstChild, r[1]);
    EXPECT_EQ(r[1]->m_nextSibling, r[2]);
    EXPECT_EQ(r[1]->m_parent, r[0]);
    EXPECT_EQ(r[2]->m_parent, r[0]);
    EXPECT_EQ(r[0]->m_nextSibling, r[3]);
    EXPECT_EQ(r[3]->m_parent, nullptr);
    EXPECT_EQ(r[3]->m_firstChild, r[4]);
    EXPECT_EQ(r[4]->m_parent, r[3]);
    EXPECT_EQ(rows.m_lowestLevel, 1);
    EXPECT_EQ(rows.m_highestLevel, 2);

    // Removing folders in tree mode keeps every row and clears the flags.
    EXPECT_EQ(rows.RemoveFolders(), 5);
    // The pointers in r are still read here, which works because in this mode the folders are the
    // data rows themselves and stay in the list.
    EXPECT_FALSE(r[0]->m_folder);
}

TEST_F(SubfileRowsTest, AverageOfAnIntegerColumnKeepsTwoDecimals)
{
    addRow(model, 1, {"A", "1"});
    addRow(model, 2, {"A", "2"});
    addRow(model, 3, {"A", "2"});
    xfSubfileSummaryFields summary;
    auto avg = std::make_unique<xfSubfileSummaryField>();
    ASSERT_EQ(avg->Parse(QStringLiteral("R(AMT<AVG,MAX,MIN,COUNT>")), 1);
    summary.Add(std::move(avg));
    xfSubfileRows& rows = model.GetRows();
    rows.InsertTotalsRow(summary);
    xfSubfileRow* totals = rows.GetTotalsRow();
    ASSERT_TRUE(totals);
    // The sub rows come in a fixed order of average, minimum, maximum and count, although the
    // parsed text names MAX before MIN.
    ASSERT_EQ(totals->m_summarySubRows.size(), 4u);
    xfFieldModel* average = totals->m_summarySubRows[0]->GetField(1);
    // (1 + 2 + 2) / 3 is 1.666..., kept as 1.67 in the saved number. The column has no decimals,
    // so its text is cut to "1" and not rounded to "2".
    EXPECT_DOUBLE_EQ(average->GetSavedNumber(), 1.67);
    EXPECT_EQ(average->GetValue(), "1");
    EXPECT_EQ(totals->m_summarySubRows[1]->GetField(1)->GetValue(), "1");  // minimum
    EXPECT_EQ(totals->m_summarySubRows[2]->GetField(1)->GetValue(), "2");  // maximum
    EXPECT_EQ(totals->m_summarySubRows[3]->GetField(1)->GetValue(), "3");  // count

    rows.InsertSummaries();
    EXPECT_EQ(rows.GetSize(), 3 + 4);
}

// Both values lie below zero, so a maximum that started from 0 instead of from the first value
// would come out as 0 and not as -3.
TEST_F(SubfileRowsTest, MinimumAndMaximumOfNegativeValues)
{
    addRow(model, 1, {"A", "-5"});
    addRow(model, 2, {"A", "-3"});
    xfSubfileSummaryFields summary;
    auto entry = std::make_unique<xfSubfileSummaryField>();
    entry->Parse(QStringLiteral("AMT<MIN,MAX>"));
    summary.Add(std::move(entry));
    model.GetRows().InsertTotalsRow(summary);
    xfSubfileRow* totals = model.GetRows().GetTotalsRow();
    // Only the requested functions get a sub row, so without an average the minimum moves up to
    // index 0 and the maximum to 1.
    EXPECT_EQ(totals->m_summarySubRows[0]->GetField(1)->GetValue(), "-5");
    EXPECT_EQ(totals->m_summarySubRows[1]->GetField(1)->GetValue(), "-3");
}

TEST_F(SubfileRowsTest, GroupSummariesAndGrandTotal)
{
    addRow(model, 1, {"A", "1"});
    addRow(model, 2, {"A", "2"});
    addRow(model, 3, {"B", "4"});
    // Attribute 603 names the grouping column and 607 the summed one. They have to be applied
    // before RefreshGrouping, which builds folders, summaries and grand total from them in one go.
    model.ApplyAttributeText(QStringLiteral("603=R(CODE;);607=R(AMT<SUM>;);"));
    model.SetFolderMode(0);
    model.RefreshGrouping();
    xfSubfileRows& rows = model.GetRows();
    // folder A, r1, r2, summary A, sum A, folder B, r3, summary B, sum B,
    // grand total, its sum.
    ASSERT_EQ(rows.GetSize(), 11);
    EXPECT_EQ(rows.GetAt(3)->m_captionField->GetValue(), "Sommario - A");
    EXPECT_EQ(rows.GetAt(4)->GetField(1)->GetValue(), "3");
    EXPECT_EQ(rows.GetAt(8)->GetField(1)->GetValue(), "4");
    EXPECT_EQ(rows.GetAt(9)->m_captionField->GetValue(), "Riepilogo Generale");
    // The grand total adds the data rows 1 + 2 + 4 = 7. Counting the group sums 3 and 4 as well
    // would give 14.
    EXPECT_EQ(rows.GetAt(10)->GetField(1)->GetValue(), "7");
    // Collapsed: the data rows are hidden, the group summaries stay visible.
    EXPECT_FALSE(rows.GetAt(1)->m_visible);
    EXPECT_TRUE(rows.GetAt(3)->m_visible);

    // A second regrouping starts from the data rows again.
    model.RefreshGrouping();
    EXPECT_EQ(rows.GetSize(), 11);
}

TEST_F(SubfileRowsTest, DescendingSortIsTheReverseOfAscending)
{
    addRow(model, 1, {"B", "2"});
    addRow(model, 2, {"A", "9"});
    addRow(model, 3, {"C", "1"});
    xfSubfileRows& rows = model.GetRows();
    rows.Sort({QStringLiteral("CODE")});
    EXPECT_EQ(code(0) + code(1) + code(2), "ABC");
    // The direction is read by the next Sort; setting it does not reorder the rows by itself.
    rows.m_ascending = 0;
    rows.Sort({QStringLiteral("CODE")});
    EXPECT_EQ(code(0) + code(1) + code(2), "CBA");
    rows.m_ascending = 1;
    // The amounts 1, 2 and 9 belong to C, B and A, so an ascending sort by AMT also reads CBA.
    // Compared as numbers or as texts, single digits give the same order.
    rows.Sort({QStringLiteral("AMT")});
    EXPECT_EQ(code(0) + code(1) + code(2), "CBA");
}

// Texts alike in their first units, shorter texts, a zero unit and texts
// past the Latin range sort as a comparison of their units says.
TEST_F(SubfileRowsTest, TextsSortByTheirUnitsWhateverTheirStart)
{
    // The fifth text holds a zero unit in its middle. QString keeps its own length, so the text
    // does not end there and has to sort after "AB" and before "ABCD".
    const QStringList texts = {QStringLiteral("ABCDF"), QStringLiteral("ABCDE"), QStringLiteral("ABCD"),
                               QStringLiteral("AB"),    QString(QChar(u'A')) + QChar(u'B') + QChar(0) + QChar(u'Z'),
                               QStringLiteral("ABCDEF"), QStringLiteral("\u00e9t\u00e9"), QStringLiteral("Z"),
                               QStringLiteral("ABD"),   QStringLiteral("")};
    for (int i = 0; i < texts.size(); ++i)
        addRow(model, i + 1, {texts[i], "1"});
    model.GetRows().Sort({QStringLiteral("CODE")});
    QStringList expected = texts;
    // The reference order compares UTF-16 units without regard to locale, which puts the accented
    // text after "Z". The texts are all different, so just one order is right and the stability of
    // either sort plays no part.
    std::sort(expected.begin(), expected.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseSensitive) < 0; });
    QStringList got;
    for (int i = 0; i < texts.size(); ++i)
        got << code(i);
    EXPECT_EQ(got, expected);
}

// Thousands of distinct texts, some rows showing a value of their own list
// instead of the value they hold, and the same rows sorted again after most
// of them are gone: every sort orders the rows by the text they show, and the
// grouping that follows finds one group per text.
TEST_F(SubfileRowsTest, SortAndGroupFollowTheShownTextsAtAnyCount)
{
    QSet<QString> shown;
    for (int i = 0; i < 6000; ++i) {
        // 7919 and 2500 share no factor, so the 6000 rows run through all 2500 values in scattered
        // order: i = 1 gives K419, i = 2 gives K838.
        const QString value = QStringLiteral("K%1").arg((i * 7919) % 2500);
        xfSubfileRow* row = addRow(model, i + 1, {value, "1"});
        // Asked for its value only by the sort: the list's entry is shown.
        const QString fixed = QStringLiteral("K%1X").arg(i % 5);
        // Each thirteenth row keeps its own value but shows one of five list texts, K0X to K4X;
        // row 13 shows K3X. The ending X keeps these apart from the plain values, so they form
        // five groups more.
        if (i % 13 == 0)
            row->GetField(0)->EditW().m_listAValues << fixed;
        shown.insert(i % 13 == 0 ? fixed : value);
    }
    xfSubfileRows& rows = model.GetRows();
    // Checks the order and also that no row was lost or doubled, by counting distinct record
    // numbers. An ASSERT in here leaves only the lambda, so the test itself goes on after a
    // failure.
    const auto expectSorted = [&](int count) {
        ASSERT_EQ(rows.GetSize(), count);
        QSet<int> records;
        for (int i = 0; i < count; ++i) {
            records.insert(rows.GetAt(i)->m_recordNumber);
            if (i > 0) {
                ASSERT_LE(QString::compare(code(i - 1), code(i)), 0) << i;
            }
        }
        EXPECT_EQ(records.size(), count);
    };
    rows.Sort({QStringLiteral("CODE")});
    expectSorted(6000);
    rows.GroupBy({QStringLiteral("CODE")});
    // Group numbers start at 0, so the last row's number plus one is the number of groups. This
    // needs the sort before it, which brings equal texts together.
    EXPECT_EQ(rows.GetAt(rows.GetSize() - 1)->m_groupNumber + 1, shown.size());

    // Five rows left, sorted on the same column and on two.
    std::vector<xfSubfileRow*> kept;
    // The kept rows are taken at positions 0, 1000 and so on of the sorted list, so they are in
    // ascending order. Adding them back in reverse below gives the next sort something to do.
    for (int i = 0; i < 5; ++i)
        kept.push_back(rows.GetAt(i * 1000));
    // The kept pointers are added again after this call, so the test depends on RemoveAll emptying
    // the list without destroying the rows.
    rows.RemoveAll();
    for (auto it = kept.rbegin(); it != kept.rend(); ++it)
        rows.AddRow(*it);
    rows.Sort({QStringLiteral("CODE")});
    expectSorted(5);
    // AMT is "1" in all the rows, so the first key ties and CODE decides. The same order check
    // therefore still applies.
    rows.Sort({QStringLiteral("AMT"), QStringLiteral("CODE")});
    expectSorted(5);
}

// Parse returns 1 only for an item with a usable name and a function list. The R( ) wrapper and
// the quotes are taken off and the function names match in either case, while a one-letter name or
// a missing list gives 0.
TEST(SubfileSummaryFieldTest, ParsesItemsOfTotalsAndGroups)
{
    xfSubfileSummaryField f;
    EXPECT_EQ(f.Parse(QStringLiteral("R(\"AMOUNT\"<sum,Count>)")), 1);
    EXPECT_EQ(f.m_fieldName, "AMOUNT");
    EXPECT_EQ(f.m_kinds, xfSummarySum | xfSummaryCount);
    xfSubfileSummaryField shortName;
    EXPECT_EQ(shortName.Parse(QStringLiteral("A<SUM>")), 0);
    EXPECT_EQ(shortName.m_kinds, 0);
    xfSubfileSummaryField noFunctions;
    EXPECT_EQ(noFunctions.Parse(QStringLiteral("AMOUNT")), 0);

    xfSubfileRow row;
    auto cust = std::unique_ptr<xfFieldModel>(subfileField(QStringLiteral("CUST"), 'A', 5, 2, 5));
    auto city = std::unique_ptr<xfFieldModel>(subfileField(QStringLiteral("CITY"), 'A', 5, 10, 5));
    // The two fields belong to the unique_ptrs, which are destroyed before the row. The row must
    // not own them, or they would be deleted twice.
    row.m_ownsFields = 0;
    row.AddField(cust.get());
    row.AddField(city.get());
    xfSubfileGroupFields groups;
    // One entry joined with a plus makes two group fields. The second is marked as merged and
    // shares cell 0 with the first, and T:N clears the T option read from the first.
    EXPECT_EQ(xfBuildGroupFields({QStringLiteral("CUST+CITY<T:N>")}, &row, groups), 1);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0]->m_merged, 0);
    EXPECT_EQ(groups[0]->m_optionT, 0);
    EXPECT_EQ(groups[0]->m_cellIndex, 0);
    EXPECT_EQ(groups[1]->m_merged, 1);
    EXPECT_EQ(groups[1]->m_cellIndex, 0);
    EXPECT_EQ(groups[1]->m_hostFieldIndex, 0);
}

TEST(SubfileSummaryFieldTest, ResolvingIsBoundedByTheTables)
{
    xfSubfileSummaryFields summary;
    for (int i = 0; i < xfSubfileSummaryFields::kMaxEntries + 10; ++i) {
        auto e = std::make_unique<xfSubfileSummaryField>();
        e->Parse(QStringLiteral("AMT<SUM>"));
        summary.Add(std::move(e));
    }
    xfSubfileRow row;
    row.AddField(subfileField(QStringLiteral("AMT"), 'N', 5, 2, 5));
    summary.ResolveColumns(&row);
    EXPECT_EQ(summary.GetFieldIndex(0), 0);
    // Entries past kMaxEntries have no slot, so asking for their column gives kNone instead of
    // reading beyond the table.
    EXPECT_EQ(summary.GetFieldIndex(xfSubfileSummaryFields::kMaxEntries + 5), xfSubfileSummaryFields::kNone);
    // Accumulating with more entries than table slots stays inside them.
    row.BuildSummarySubRows(summary);
    xfSubfileRow source;
    source.AddField(subfileField(QStringLiteral("AMT"), 'N', 5, 2, 5));
    source.GetField(0)->SetValue(QStringLiteral("4"), false);
    row.AccumulateSummary(&source, summary);
    // All the entries sum the same column, so each one that has a slot adds 4 to the same sub row.
    // The ten surplus entries add nothing, which leaves 4 times kMaxEntries.
    EXPECT_EQ(row.m_summarySubRows[0]->GetField(0)->GetValue(), QString::number(4 * xfSubfileSummaryFields::kMaxEntries));
}

} // namespace
