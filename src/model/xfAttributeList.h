#pragma once

#include "model/xfAttribute.h"

#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

// The attributes of one model. xfAttributeList owns its attributes (the
// model that holds it deletes them with it); xfAttributeRefList holds
// pointers to attributes owned elsewhere (what FindAttributes fills).
template <class Ptr>
class xfAttributeListT
{
public:
    // Compare function: negative, zero or positive, with the caller's word.
    using CompareFn = int (*)(const xfAttribute*, const xfAttribute*, void* user);

    qsizetype GetSize() const { return qsizetype(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    xfAttribute* GetAt(qsizetype i) const { return raw(m_items.at(size_t(i))); }
    xfAttribute* operator[](qsizetype i) const { return GetAt(i); }

    void Add(Ptr attribute) { m_items.push_back(std::move(attribute)); }
    void InsertAt(qsizetype i, Ptr attribute) { m_items.insert(m_items.begin() + i, std::move(attribute)); }
    void RemoveAll() { m_items.clear(); }

    void Swap(qsizetype i, qsizetype j) { std::swap(m_items.at(size_t(i)), m_items.at(size_t(j))); }

    // Sorts the whole list (not stable: equal elements may change order).
    void Sort(CompareFn compare, void* user)
    {
        if (m_items.size() > 1)
            QuickSort(0, GetSize() - 1, compare, user);
    }

    // Quicksort over first..last with the middle element as pivot; the left
    // sub-range recursively, the right one by iteration.
    void QuickSort(qsizetype first, qsizetype last, CompareFn compare, void* user)
    {
        while (first < last) {
            xfAttribute* pivot = GetAt(first + (last - first) / 2);
            qsizetype i = first;
            qsizetype j = last;
            while (i <= j) {
                while (compare(GetAt(i), pivot, user) < 0)
                    ++i;
                while (compare(GetAt(j), pivot, user) > 0)
                    --j;
                if (i <= j) {
                    Swap(i, j);
                    ++i;
                    --j;
                }
            }
            if (first < j)
                QuickSort(first, j, compare, user);
            first = i;
        }
    }

    // Takes `attribute` out of the list without destroying it, scanning from
    // the last element to the first. For an owning list the caller receives
    // ownership (null when it was not in the list).
    auto Remove(const xfAttribute* attribute)
    {
        if constexpr (std::is_pointer_v<Ptr>) {
            for (qsizetype i = GetSize() - 1; i >= 0; --i)
                if (m_items[size_t(i)] == attribute)
                    m_items.erase(m_items.begin() + i);
        } else {
            Ptr taken;
            for (qsizetype i = GetSize() - 1; i >= 0; --i)
                if (m_items[size_t(i)].get() == attribute) {
                    taken = std::move(m_items[size_t(i)]);
                    m_items.erase(m_items.begin() + i);
                }
            return taken;
        }
    }

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    static xfAttribute* raw(xfAttribute* p) { return p; }
    static xfAttribute* raw(const std::unique_ptr<xfAttribute>& p) { return p.get(); }

    std::vector<Ptr> m_items;
};

using xfAttributeList = xfAttributeListT<std::unique_ptr<xfAttribute>>;
using xfAttributeRefList = xfAttributeListT<xfAttribute*>;
