// The file-manager listing: size texts, the sort and the counts.
#include "filemanager/core/CxfQFileManagerList.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Checks the listing's items and list class in memory, without simulator or dialog. Rows of Entry
// go through fill into a list, a Sort or a count runs on it, and names reads the resulting order
// back for comparison. Sort carries state from call to call, the last column and the direction, so
// the sequence of calls within a test is part of what it checks.
struct Entry
{
    const char* name;
    const char* type;
    quint64 size;
};

// NewItem already puts the item in the list, so the pointer is used only to set its fields and is
// not added again or deleted here.
void fill(CxfQFileManagerList& list, std::initializer_list<Entry> entries)
{
    for (const Entry& e : entries) {
        CxfQFileManagerListItem* item = list.NewItem();
        item->SetName(QString::fromLatin1(e.name));
        item->SetType(QString::fromLatin1(e.type));
        item->SetSize(e.size);
    }
}

QStringList names(const CxfQFileManagerList& list)
{
    QStringList out;
    for (int i = 0; i < list.GetCount(); ++i)
        out << list.GetAt(i)->GetName();
    return out;
}

TEST(FileManagerList, SizeTexts)
{
    // The unit changes at 800, 1 000 000 and 120 000 000 bytes, but the number is divided by
    // powers of 1024. So 800 / 1024 gives 0.78 KB, 1 000 000 / 1 048 576 gives 0.95 MB and 120 000
    // 000 / 1 073 741 824 gives 0.11 GB. The rows sit on both sides of each limit.
    const struct {
        quint64 size;
        const char* text;
    } cases[] = {
        {0, ""},
        {799, "799 bytes"},
        {800, "0.78 KB"},
        {999999, "976.56 KB"},
        {1000000, "0.95 MB"},
        {119999999, "114.44 MB"},
        {120000000, "0.11 GB"},
        {5000000000ull, "4.66 GB"},
    };
    for (const auto& c : cases) {
        // A new item for each row, because a size of 0 does not clear the text of an earlier one.
        CxfQFileManagerListItem item;
        item.SetSize(c.size);
        EXPECT_EQ(QString::fromLatin1(c.text), item.GetSizeText()) << c.size;
    }
    // A size of 0 leaves an earlier text as it was.
    CxfQFileManagerListItem item;
    item.SetSize(799);
    item.SetSize(0);
    EXPECT_EQ(QStringLiteral("799 bytes"), item.GetSizeText());
}

TEST(FileManagerList, SortingTwiceTurnsGroupsAndEntriesButKeepsDotsOnTop)
{
    CxfQFileManagerList list(1, 1);
    fill(list, {{"b.txt", "F", 2}, {"..", "D", 0}, {"zeta", "D", 0}, {"A.txt", "F", 1}, {".", "D", 0},
                {"alpha", "D", 0}});
    list.Sort(0);
    // Ascending: the dot entries, then the folders, then the files, each group by name.
    EXPECT_EQ((QStringList{"..", ".", "alpha", "zeta", "A.txt", "b.txt"}), names(list));
    list.Sort(0);
    // The same column again turns the direction. Files now come before folders and each group runs
    // backwards, but ".." and "." keep their places.
    EXPECT_EQ((QStringList{"..", ".", "b.txt", "A.txt", "zeta", "alpha"}), names(list));
    // Another column starts in the direction the list has; -1 sorts again.
    list.Sort(1);
    // Column 1 is the size. The direction is still descending, so b.txt with 2 bytes stays before
    // A.txt with 1.
    EXPECT_EQ((QStringList{"..", ".", "b.txt", "A.txt", "zeta", "alpha"}), names(list));
    list.Sort(-1);
    // Had -1 turned the direction as a repeated column does, A.txt would now come before b.txt.
    EXPECT_EQ((QStringList{"..", ".", "b.txt", "A.txt", "zeta", "alpha"}), names(list));

    // A column other than 1, 2, 3 or 99 sorts by name.
    CxfQFileManagerList byName(0, 1);
    fill(byName, {{"c", "F", 1}, {"a", "F", 3}, {"B", "F", 2}});
    byName.Sort(7);
    // Case does not count: by character code "B" would come before "a".
    EXPECT_EQ((QStringList{"a", "B", "c"}), names(byName));
}

TEST(FileManagerList, SizesSortAsSixtyFourBitNumbers)
{
    CxfQFileManagerList list(0, 1);
    // 5 000 000 000 wraps to 705 032 704 in 32 bits, below 1 000 000 000.
    fill(list, {{"huge", "F", 5000000000ull}, {"one", "F", 1}, {"giga", "F", 1000000000ull}});
    list.Sort(1);
    // With sizes cut to 32 bits the order would be one, huge, giga.
    EXPECT_EQ((QStringList{"one", "giga", "huge"}), names(list));
    list.Sort(1);
    EXPECT_EQ((QStringList{"huge", "giga", "one"}), names(list));
}

TEST(FileManagerList, OrderEqualsTheSelectionSortOfCompare)
{
    // Every column and both directions on entries with distinct names.
    for (int column : {0, 1, 2, 3, 99}) {
        for (int ascending : {1, 0}) {
            CxfQFileManagerList list(0, 1);
            // Holds the same pointers as the list, which still owns the items. The comparison at
            // the end is therefore by identity and must happen while the list is alive.
            QList<CxfQFileManagerListItem*> reference;
            for (int i = 0; i < 60; ++i) {
                CxfQFileManagerListItem* item = list.NewItem();
                // 37 and 60 have no common factor, so i * 37 % 60 gives each number from 0 to 59
                // once: 0, 37, 14 and so on. Two digits with a leading zero make text order equal
                // number order.
                item->SetName(QStringLiteral("n%1").arg((i * 37) % 60, 2, 10, QLatin1Char('0')));
                item->SetType(i % 3 == 0 ? QStringLiteral("D") : QStringLiteral("F"));
                // Only 13 different sizes, from 0 to 12 000 000 000, for 60 entries: many ties,
                // and values beyond 32 bits. The time, with 7 values, repeats in the same way.
                item->SetSize(quint64((i * 7919) % 13) * 1000000000ull);
                item->SetTime((i * 31) % 7);
                // Mixed case on purpose of the comparison: one user is in small letters, the other
                // in capitals.
                item->SetUser(i % 2 ? QStringLiteral("qsecofr") : QStringLiteral("QPGMR"));
                item->SetFolder(QStringLiteral("/f%1").arg(i % 4));
                reference << item;
            }
            // The selection sort from the end.
            for (qsizetype i = reference.size() - 1; i >= 1; --i) {
                // Looks in 0..i for the entry that belongs last. A result of Compare above 0 moves
                // best on to j, so it means that the second argument comes later than the first.
                qsizetype best = 0;
                for (qsizetype j = 1; j <= i; ++j)
                    if (CxfQFileManagerList::Compare(*reference[best], *reference[j], column, ascending) > 0)
                        best = j;
                // Position i is final after this swap, and the next round works on one entry less.
                std::swap(reference[i], reference[best]);
            }
            // Must come before Sort, since the first sort by a column uses the direction the list
            // already has.
            list.SetAscending(ascending);
            list.Sort(column);
            for (int i = 0; i < list.GetCount(); ++i)
                ASSERT_EQ(reference[i], list.GetAt(i)) << "column " << column << " ascending " << ascending << " at " << i;
        }
    }
}

TEST(FileManagerList, CountsFilesFoldersAndBytes)
{
    CxfQFileManagerList list(1, 1);
    fill(list, {{"a", "F", 3000000000ull}, {"b", "F", 3000000000ull}, {"p", "P", 5}, {"d", "D", 0}});
    list.SetPathItem(QStringLiteral("/x"));
    // The path item goes to the front, before the four entries that were there already.
    EXPECT_EQ(QStringLiteral("/x"), list.GetAt(0)->GetName());
    EXPECT_EQ(QStringLiteral("R"), list.GetAt(0)->GetType());
    EXPECT_EQ(3, list.GetFileCount()); // "P" counts as a file, "R" as neither
    EXPECT_EQ(1, list.GetDirCount());
    // 3 000 000 000 twice plus 5; the sum would not fit in 32 bits.
    EXPECT_EQ(6000000005ull, list.GetTotalSize());
    // The counts have been read by now, so a stored result from before would still say 1.
    list.NewItem()->SetType(QStringLiteral("D"));
    EXPECT_EQ(2, list.GetDirCount()); // recounted after an Add
    list.RemoveAll();
    EXPECT_EQ(0, list.GetFileCount());
    EXPECT_EQ(0, list.GetDirCount());
    EXPECT_EQ(0u, list.GetTotalSize());
    EXPECT_EQ(0, list.GetCount());
}

TEST(FileManagerList, IterationAndBorrowedItems)
{
    // Declared outside the block so that it outlives the list that borrows it.
    CxfQFileManagerListItem kept;
    kept.SetName(QStringLiteral("kept"));
    kept.SetSize(1000);
    kept.SetTime(86400);
    {
        // A list that borrows its items leaves them to their owner.
        CxfQFileManagerList borrowed(0, 0);
        borrowed.Add(&kept);
        borrowed.Add(nullptr);
        // The null pointer was not added.
        EXPECT_EQ(1, borrowed.GetCount());
        // The position starts before the first item, so MoveNext has to be called before
        // GetCurrent. Past the end MoveNext gives 0 and GetCurrent null.
        borrowed.ResetPosition();
        ASSERT_EQ(1, borrowed.MoveNext());
        EXPECT_EQ(&kept, borrowed.GetCurrent());
        EXPECT_EQ(0, borrowed.MoveNext());
        EXPECT_EQ(nullptr, borrowed.GetCurrent());
        // The list must only forget the pointer: kept lives on the stack and is read again below.
        borrowed.RemoveAll();
    }
    CxfQFileManagerListItem copy;
    copy.CopyFrom(kept);
    EXPECT_EQ(QStringLiteral("kept"), copy.GetName());
    // 1000 / 1024 rounds to 0.98.
    EXPECT_EQ(QStringLiteral("0.98 KB"), copy.GetSizeText());
    EXPECT_EQ(kept.GetTimeText(), copy.GetTimeText());
    // Needed beside the comparison above, which two empty texts would also pass.
    EXPECT_FALSE(copy.GetTimeText().isEmpty());
}

} // namespace
