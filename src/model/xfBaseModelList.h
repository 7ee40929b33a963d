#pragma once

#include <QtGlobal>

#include <algorithm>
#include <stdexcept>
#include <vector>

class xfBaseModel;

// The members of a record-format model: an ordered array of model pointers.
// The list never owns its elements; the format model that fills it deletes
// them. Indexing outside the list throws std::out_of_range.
class xfBaseModelList
{
public:
    qsizetype GetCount() const { return qsizetype(m_items.size()); }
    qsizetype GetSize() const { return GetCount(); }
    bool IsEmpty() const { return m_items.empty(); }

    xfBaseModel* GetAt(qsizetype i) const
    {
        checkIndex(i, GetCount());
        return m_items[size_t(i)];
    }
    xfBaseModel* operator[](qsizetype i) const { return GetAt(i); }

    // Appends and answers the new element's index.
    qsizetype Add(xfBaseModel* model)
    {
        m_items.push_back(model);
        return GetCount() - 1;
    }
    // 0 <= i <= count.
    void InsertAt(qsizetype i, xfBaseModel* model)
    {
        checkIndex(i, GetCount() + 1);
        m_items.insert(m_items.begin() + i, model);
    }
    void RemoveAt(qsizetype i)
    {
        checkIndex(i, GetCount());
        m_items.erase(m_items.begin() + i);
    }
    void RemoveAll() { m_items.clear(); }
    // Removes every occurrence of `model`; answers how many went.
    qsizetype RemoveEvery(const xfBaseModel* model)
    {
        const auto end = std::remove(m_items.begin(), m_items.end(), model);
        const qsizetype removed = qsizetype(m_items.end() - end);
        m_items.erase(end, m_items.end());
        return removed;
    }
    bool Contains(const xfBaseModel* model) const
    {
        return std::find(m_items.begin(), m_items.end(), model) != m_items.end();
    }

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    static void checkIndex(qsizetype i, qsizetype limit)
    {
        if (i < 0 || i >= limit)
            throw std::out_of_range("xfBaseModelList index out of range");
    }

    std::vector<xfBaseModel*> m_items;
};
