/*
 * Keeps objects in unique_ptr slots yet lets elements leave undeleted: a removal empties the slot
 * before erasing it. Deletion happens in DeleteAll, which the destructor calls when the owning
 * flag is set; otherwise the destructor releases everything. Indexes out of range are ignored or
 * answered with null, except in InsertAt, which moves them to the nearest end. Sorting swaps slots
 * in place and may reorder elements that compare equal.
 */
#include "foundation/CZQDObjectArray.h"

#include <algorithm>
#include <utility>

CZQDObjectArray::~CZQDObjectArray()
{
    if (m_owner)
        DeleteAll();
    else
        releaseAll();
}

void CZQDObjectArray::releaseAll()
{
    // Elements of an array that does not own them belong to someone else.
    for (auto& item : m_items)
        (void)item.release();
    m_items.clear();
}

xfObject* CZQDObjectArray::GetAt(int index) const
{
    return validIndex(index) ? m_items[static_cast<size_t>(index)].get() : nullptr;
}

int CZQDObjectArray::Add(xfObject* element)
{
    m_items.emplace_back(element);
    return GetUpperBound();
}

void CZQDObjectArray::InsertAt(int index, xfObject* element)
{
    if (index < 0)
        index = 0;
    if (index > GetSize())
        index = GetSize();
    m_items.emplace(m_items.begin() + index, element);
}

xfObject* CZQDObjectArray::SetAt(int index, xfObject* element)
{
    // On a bad index the new element is not taken over and stays with the caller.
    if (!validIndex(index))
        return nullptr;
    auto& slot = m_items[static_cast<size_t>(index)];
    xfObject* previous = slot.release();
    slot.reset(element);
    return previous;
}

void CZQDObjectArray::RemoveAt(int index, int count)
{
    if (!validIndex(index) || count <= 0)
        return;
    const int end = std::min(GetSize(), index + count);
    // With five elements, index 3 and count 10, end is 5 and two elements go. Erasing slots that
    // were not released would delete the objects.
    for (int i = index; i < end; ++i)
        (void)m_items[static_cast<size_t>(i)].release();
    m_items.erase(m_items.begin() + index, m_items.begin() + end);
}

void CZQDObjectArray::RemoveAll()
{
    releaseAll();
}

std::unique_ptr<xfObject> CZQDObjectArray::TakeAt(int index)
{
    if (!validIndex(index))
        return nullptr;
    std::unique_ptr<xfObject> element = std::move(m_items[static_cast<size_t>(index)]);
    m_items.erase(m_items.begin() + index);
    return element;
}

void CZQDObjectArray::DeleteAll()
{
    // First element first, as the elements' destructors may expect.
    while (!m_items.empty()) {
        // The element leaves the array before its destructor runs, so a destructor that looks at
        // the array no longer finds it.
        std::unique_ptr<xfObject> first = std::move(m_items.front());
        m_items.erase(m_items.begin());
        first.reset();
    }
}

void CZQDObjectArray::Swap(int i, int j)
{
    if (validIndex(i) && validIndex(j) && i != j)
        std::swap(m_items[static_cast<size_t>(i)], m_items[static_cast<size_t>(j)]);
}

void CZQDObjectArray::Sort(const CompareFunc& compare, void* userData)
{
    if (!IsEmpty() && compare)
        QuickSort(compare, 0, GetUpperBound(), userData);
}

void CZQDObjectArray::QuickSort(const CompareFunc& compare, int first, int last, void* userData)
{
    if (!validIndex(first) || !validIndex(last) || first >= last)
        return;
    // The pivot is the middle element itself, not its index: swaps may move it.
    const xfObject* pivot = GetAt((first + last) / 2);
    // Sorting 3, 1, 2: the pivot is 1 and right stops on it. The swap gives 1, 3, 2 and the bounds
    // cross with left at 1 and right at 0, so only the last two are sorted again.
    int left = first;
    int right = last;
    while (left <= right) {
        // The bounds only matter for a comparison that is not consistent.
        while (left < last && compare(GetAt(left), pivot, userData) < 0)
            ++left;
        while (right > first && compare(GetAt(right), pivot, userData) > 0)
            --right;
        if (left < right)
            Swap(left, right);
        if (left <= right) {
            ++left;
            --right;
        }
    }
    if (first < right)
        QuickSort(compare, first, right, userData);
    if (left < last)
        QuickSort(compare, left, last, userData);
}
