#pragma once

#include "foundation/xfObject.h"

#include <functional>
#include <memory>
#include <vector>

// An array of objects that owns its elements while its owning flag is set:
// DeleteAll and the destructor then delete them. Removing an element
// (RemoveAt, RemoveAll, SetAt) never deletes it; the caller takes it over.
// With the owning flag cleared the array only refers to its elements and
// leaves them alive when it is destroyed.
class CZQDObjectArray
{
public:
    // Returns < 0, 0 or > 0 when the first element sorts before, with or
    // after the second. It may be called with an element and itself.
    using CompareFunc = std::function<int(const xfObject* a, const xfObject* b, void* userData)>;

    CZQDObjectArray() = default;
    virtual ~CZQDObjectArray();

    CZQDObjectArray(const CZQDObjectArray&) = delete;
    CZQDObjectArray& operator=(const CZQDObjectArray&) = delete;

    int GetSize() const { return static_cast<int>(m_items.size()); }
    int GetCount() const { return GetSize(); }
    int GetUpperBound() const { return GetSize() - 1; }
    bool IsEmpty() const { return m_items.empty(); }

    xfObject* GetAt(int index) const;
    xfObject* operator[](int index) const { return GetAt(index); }
    template <class T>
    T* At(int index) const { return static_cast<T*>(GetAt(index)); }

    // Add and InsertAt hand the element to the array.
    int Add(xfObject* element);
    int Add(std::unique_ptr<xfObject> element) { return Add(element.release()); }
    void InsertAt(int index, xfObject* element);
    // Replaces the element at index and returns the one it held (not deleted).
    xfObject* SetAt(int index, xfObject* element);
    // Removes elements without deleting them.
    void RemoveAt(int index, int count = 1);
    void RemoveAll();
    // Removes one element and hands it to the caller.
    std::unique_ptr<xfObject> TakeAt(int index);

    // Deletes every element, first to last, and empties the array.
    virtual void DeleteAll();

    void Swap(int i, int j);
    void Sort(const CompareFunc& compare, void* userData = nullptr);
    void QuickSort(const CompareFunc& compare, int first, int last, void* userData);

    bool IsOwner() const { return m_owner; }
    void SetOwner(bool owner) { m_owner = owner; }

    // A free value for the array's users; the array never reads it.
    int m_nUserValue = 0;

private:
    bool validIndex(int index) const { return index >= 0 && index < GetSize(); }
    void releaseAll();

    std::vector<std::unique_ptr<xfObject>> m_items;
    bool m_owner = true;
};
