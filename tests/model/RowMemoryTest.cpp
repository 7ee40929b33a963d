#include "model/xfRowMemory.h"
#include "model/xfSubfileRow.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace
{
// Objects of one size, each filled with its own byte pattern.
struct Filled
{
    std::size_t size;
    std::vector<unsigned char*> objects;

    Filled(std::size_t s, int count) : size(s)
    {
        for (int i = 0; i < count; ++i) {
            auto* p = static_cast<unsigned char*>(xfRowMemory::Allocate(size));
            std::memset(p, i & 0xFF, size);
            objects.push_back(p);
        }
    }
    bool intact() const
    {
        for (size_t i = 0; i < objects.size(); ++i)
            for (size_t b = 0; b < size; ++b)
                if (objects[i][b] != (i & 0xFF))
                    return false;
        return true;
    }
    void release()
    {
        for (unsigned char* p : objects)
            xfRowMemory::Release(p, size);
        objects.clear();
    }
};
} // namespace

// Objects of every size up to the largest slot are apart, aligned for any
// member, and keep what was written in them; once all are gone the blocks
// that held them are gone too.
TEST(RowMemory, ObjectsOfEachSizeAreApartAlignedAndGivenBack)
{
    const std::size_t before = xfRowMemory::BlockCount();
    const std::size_t usedBefore = xfRowMemory::UsedBytes();
    for (std::size_t size : {std::size_t(1), std::size_t(8), std::size_t(16), std::size_t(17), std::size_t(152),
                             std::size_t(200), std::size_t(511), xfRowMemory::LargestSlot()}) {
        // More than one block holds at the 16-byte size.
        Filled filled(size, 150000);
        std::set<unsigned char*> distinct(filled.objects.begin(), filled.objects.end());
        EXPECT_EQ(distinct.size(), filled.objects.size()) << size;
        for (unsigned char* p : filled.objects)
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u) << size;
        EXPECT_TRUE(filled.intact()) << size;
        if (xfRowMemory::InBlocks()) {
            EXPECT_GT(xfRowMemory::BlockCount(), before) << size;
            EXPECT_EQ(xfRowMemory::UsedBytes() - usedBefore, 150000 * ((size + 15) / 16 * 16)) << size;
        }
        filled.release();
        EXPECT_EQ(xfRowMemory::UsedBytes(), usedBefore) << size;
        EXPECT_EQ(xfRowMemory::BlockCount(), before) << size;
    }
}

// Larger objects are the general heap's: no block is made for them.
TEST(RowMemory, LargerObjectsTakeNoBlock)
{
    const std::size_t before = xfRowMemory::BlockCount();
    Filled filled(xfRowMemory::LargestSlot() + 1, 1000);
    EXPECT_EQ(xfRowMemory::BlockCount(), before);
    EXPECT_TRUE(filled.intact());
    filled.release();
}

// A slot given back is the next one handed out, and the other objects of its
// block are left as they were.
TEST(RowMemory, AFreedSlotIsReusedFirst)
{
    if (!xfRowMemory::InBlocks())
        GTEST_SKIP() << "this build gives every object to the general heap";
    Filled filled(48, 100);
    unsigned char* freed = filled.objects[40];
    xfRowMemory::Release(freed, 48);
    auto* again = static_cast<unsigned char*>(xfRowMemory::Allocate(48));
    EXPECT_EQ(again, freed);
    std::memset(again, 40, 48);
    EXPECT_TRUE(filled.intact());
    filled.release();
}

// Threads that make and drop objects at once never share one.
TEST(RowMemory, ThreadsNeverShareAnObject)
{
    const std::size_t before = xfRowMemory::BlockCount();
    std::vector<std::thread> threads;
    std::vector<int> broken(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &broken] {
            for (int round = 0; round < 20; ++round) {
                Filled filled(64 + 16 * (round % 3), 5000);
                if (!filled.intact())
                    ++broken[size_t(t)];
                filled.release();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(broken, std::vector<int>(4, 0));
    EXPECT_EQ(xfRowMemory::BlockCount(), before);
}

// Subfile rows and their cells live in the row memory: made and dropped, they
// leave no block behind, and a cell keeps its value apart from its neighbour's.
TEST(RowMemory, SubfileRowsAndCellsComeAndGo)
{
    const std::size_t before = xfRowMemory::BlockCount();
    xfFieldModel name(QStringLiteral("NAME"), QLatin1Char('A'));
    xfFieldModel city(QStringLiteral("CITY"), QLatin1Char('A'));
    std::vector<std::unique_ptr<xfSubfileRow>> rows;
    for (int i = 0; i < 20000; ++i) {
        auto row = std::make_unique<xfSubfileRow>();
        row->AddField(xfSubfileRow::MakeRecordField(name));
        row->AddField(xfSubfileRow::MakeRecordField(city));
        row->GetField(0)->SetValue(QString::number(i), false);
        row->GetField(1)->SetValue(QStringLiteral("C%1").arg(i), false);
        rows.push_back(std::move(row));
    }
    if (xfRowMemory::InBlocks()) {
        EXPECT_GT(xfRowMemory::BlockCount(), before);
    }
    for (int i : {0, 1, 9999, 19999}) {
        EXPECT_EQ(rows[size_t(i)]->GetField(0)->GetValue(), QString::number(i));
        EXPECT_EQ(rows[size_t(i)]->GetCell(1)->GetValue(), QStringLiteral("C%1").arg(i));
    }
    rows.clear();
    EXPECT_EQ(xfRowMemory::BlockCount(), before);
}

// A row's list grows from the blocks into the general heap and back, its
// items kept, and leaves no block behind.
TEST(RowMemory, ListsGrowAcrossTheLargestSlot)
{
    const std::size_t before = xfRowMemory::BlockCount();
    {
        std::vector<std::uintptr_t, xfRowAllocator<std::uintptr_t>> list;
        for (std::uintptr_t i = 0; i < 1000; ++i)
            list.push_back(i * 7);
        for (std::uintptr_t i = 0; i < 1000; ++i)
            ASSERT_EQ(list[i], i * 7);
        list.resize(10);
        list.shrink_to_fit();
        EXPECT_EQ(list.back(), 63u);
        if (xfRowMemory::InBlocks()) {
            EXPECT_GT(xfRowMemory::BlockCount(), before);
        }
    }
    EXPECT_EQ(xfRowMemory::BlockCount(), before);
}
