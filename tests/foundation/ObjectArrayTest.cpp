/*
 * Checks an object array that may own its elements, and a function that splits text at a
 * separator. The array tests count destructor calls to see who deletes an element, and sort random
 * keys against std::sort as reference. The split tests run a table of inputs.
 */
#include "foundation/CZQDObjectArray.h"
#include "foundation/xfSplitString.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

struct Item : xfObject
{
    Item(int k, int* deaths = nullptr) : key(k), deaths(deaths) {}
    ~Item() override
    {
        // The counter is optional; tests that only look at keys pass none.
        if (deaths)
            ++*deaths;
    }
    int key;
    int* deaths;
};

int byKey(const xfObject* a, const xfObject* b, void*)
{
    // Subtraction gives the sign the sort needs and cannot overflow with the small keys used here.
    return static_cast<const Item*>(a)->key - static_cast<const Item*>(b)->key;
}

std::vector<int> keys(const CZQDObjectArray& a)
{
    std::vector<int> k;
    for (int i = 0; i < a.GetSize(); ++i)
        k.push_back(a.At<Item>(i)->key);
    return k;
}

} // namespace

TEST(ObjectArray, OwningArrayDeletesItsElements)
{
    int deaths = 0;
    {
        CZQDObjectArray a;
        EXPECT_TRUE(a.IsOwner());
        EXPECT_EQ(a.m_nUserValue, 0);
        for (int i = 0; i < 3; ++i)
            a.Add(new Item(i, &deaths));
    }
    EXPECT_EQ(deaths, 3);
}

TEST(ObjectArray, ArrayThatDoesNotOwnLeavesElementsAlive)
{
    int deaths = 0;
    // These live on the stack and outlast the array, so an array that deleted them would corrupt
    // memory.
    Item one(1, &deaths), two(2, &deaths);
    {
        CZQDObjectArray a;
        a.SetOwner(false);
        a.Add(&one);
        a.Add(&two);
    }
    EXPECT_EQ(deaths, 0);
}

TEST(ObjectArray, RemovingHandsTheElementBack)
{
    int deaths = 0;
    CZQDObjectArray a;
    a.Add(new Item(1, &deaths));
    a.Add(new Item(2, &deaths));
    // TakeAt moves ownership to the caller. DeleteAll then destroys only the element with key 2,
    // and the count reaches 2 when taken is reset.
    std::unique_ptr<xfObject> taken = a.TakeAt(0);
    EXPECT_EQ(static_cast<Item*>(taken.get())->key, 1);
    EXPECT_EQ(a.GetSize(), 1);
    a.DeleteAll();
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(deaths, 1);
    taken.reset();
    EXPECT_EQ(deaths, 2);
    // An index out of range gives null, here on an empty array.
    EXPECT_EQ(a.GetAt(5), nullptr);
}

TEST(ObjectArray, SortOrdersByTheComparison)
{
    // A fixed seed repeats the same keys on each run.
    QRandomGenerator rng(107);
    for (int size : {0, 1, 2, 3, 10, 257}) {
        CZQDObjectArray a;
        std::vector<int> expected;
        for (int i = 0; i < size; ++i) {
            const int k = rng.bounded(20); // many equal keys
            expected.push_back(k);
            a.Add(new Item(k));
        }
        int calls = 0;
        // The last argument of Sort must arrive unchanged at every comparison; the address of
        // calls serves as the marker.
        a.Sort([&](const xfObject* x, const xfObject* y, void* user) {
            ++calls;
            EXPECT_EQ(user, &calls);
            return byKey(x, y, user);
        }, &calls);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(keys(a), expected) << size;
        if (size == 0) {
            EXPECT_EQ(calls, 0);
        }
    }
}

TEST(ObjectArray, SortSurvivesAnInconsistentComparison)
{
    CZQDObjectArray a;
    for (int i = 0; i < 50; ++i)
        a.Add(new Item(i));
    // Each element claims to be less than the other, which is undefined behaviour for std::sort.
    // The order is left open; the sort must end and keep all 50 elements.
    a.Sort([](const xfObject*, const xfObject*, void*) { return -1; });
    EXPECT_EQ(a.GetSize(), 50);
}

struct SplitCase
{
    const char* text;
    const char* separator;
    bool keepEmpty;
    QStringList expected;
};

TEST(SplitString, Cases)
{
    // An empty separator acts as a comma. With keepEmpty, empty pieces at the start and in the
    // middle stay, but the one after a final separator does not: "a,,b," gives a, empty, b. A long
    // separator matches only as a whole, and case matters.
    const SplitCase cases[] = {
        {"a,,b,", "", false, {"a", "b"}},
        {"a,,b,", "", true, {"a", "", "b"}},
        {",a", ",", true, {"", "a"}},
        {"a::b:c::", "::", false, {"a", "b:c"}},
        {"A;b;C", ";", false, {"A", "b", "C"}},
        {"aXbxc", "x", false, {"aXb", "c"}},
        {"", ",", true, {}},
        {"plain", ";", false, {"plain"}},
    };
    for (const SplitCase& c : cases) {
        // Results are appended, so what the list already holds must survive.
        QStringList items{"kept"};
        xfSplitString(QString::fromUtf8(c.text), QString::fromUtf8(c.separator), items, c.keepEmpty);
        EXPECT_EQ(items, QStringList{"kept"} + c.expected) << c.text << " at " << c.separator;
    }
}
