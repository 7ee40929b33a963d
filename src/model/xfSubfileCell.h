#pragma once

#include "model/xfFieldModel.h"
#include "model/xfRowMemory.h"

#include <cstdint>
#include <utility>
#include <vector>

class xfSubfileRow;
class xfSubfileCell;

// Field models of a row or a cell, in order; the lists own nothing. They live
// with the rows, in the row memory.
using xfFieldsList = std::vector<xfFieldModel*, xfRowAllocator<xfFieldModel*>>;
using xfSubfileRowCells = std::vector<xfSubfileCell*, xfRowAllocator<xfSubfileCell*>>;

// The fields of a cell and its merged fields, in one word: a cell nearly
// always holds one field and no merged field, so that field is held in
// place, and only a cell with more takes heap memory for both lists (marked
// in the lowest bit). The list interface answers for the fields; the merged
// fields are reached through xfSubfileCell::MergedFields. Owns no field.
class xfCellFieldList
{
public:
    xfCellFieldList() = default;
    xfCellFieldList(const xfCellFieldList&) = delete;
    xfCellFieldList& operator=(const xfCellFieldList&) = delete;
    ~xfCellFieldList() { delete lists(); }

    xfFieldModel* const* begin() const { return lists() ? lists()->fields.data() : &m_one; }
    xfFieldModel* const* end() const { return begin() + size(); }
    size_t size() const { return lists() ? lists()->fields.size() : (m_one ? 1 : 0); }
    bool empty() const { return size() == 0; }
    xfFieldModel* front() const { return *begin(); }
    xfFieldModel* operator[](size_t index) const { return begin()[index]; }
    void push_back(xfFieldModel* field)
    {
        if (!field)
            return;
        if (!m_one) {
            m_one = field;
            return;
        }
        spread().fields.push_back(field);
    }
    void clear()
    {
        if (lists() && !lists()->merged.empty())
            lists()->fields.clear();
        else
            reset();
    }
    void swap(xfCellFieldList& other) { std::swap(m_one, other.m_one); }

    // The merged fields.
    xfFieldModel* const* mergedBegin() const { return lists() ? lists()->merged.data() : nullptr; }
    size_t mergedSize() const { return lists() ? lists()->merged.size() : 0; }
    void pushMerged(xfFieldModel* field) { spread().merged.push_back(field); }
    void clearMerged()
    {
        if (lists())
            lists()->merged.clear();
    }

private:
    struct Lists
    {
        xfFieldsList fields;
        xfFieldsList merged;
    };
    Lists* lists() const
    {
        const auto word = reinterpret_cast<std::uintptr_t>(m_one);
        return (word & 1u) ? reinterpret_cast<Lists*>(word & ~std::uintptr_t(1)) : nullptr;
    }
    // Both lists on the heap, the one field first.
    Lists& spread()
    {
        if (!lists()) {
            auto* both = new Lists;
            if (m_one)
                both->fields.push_back(m_one);
            m_one = reinterpret_cast<xfFieldModel*>(reinterpret_cast<std::uintptr_t>(both) | 1u);
        }
        return *lists();
    }
    void reset()
    {
        delete lists();
        m_one = nullptr;
    }
    // The one field, or both lists with the lowest bit set.
    xfFieldModel* m_one = nullptr;
};

// The merged fields of a cell, as a list (a view on the cell's storage).
class xfCellMergedList
{
public:
    explicit xfCellMergedList(xfCellFieldList& lists) : m_lists(lists) {}
    xfFieldModel* const* begin() const { return m_lists.mergedBegin(); }
    xfFieldModel* const* end() const { return begin() + size(); }
    size_t size() const { return m_lists.mergedSize(); }
    bool empty() const { return size() == 0; }
    xfFieldModel* operator[](size_t index) const { return begin()[index]; }
    void push_back(xfFieldModel* field) { m_lists.pushMerged(field); }
    void clear() { m_lists.clearMerged(); }

private:
    xfCellFieldList& m_lists;
};

// One grid cell of a subfile row. Several fields that share a screen
// position under display conditions share one cell, and fields of a merged
// group show after the active one. The cell is itself a field model (a copy
// of the first field put in it), so the grid asks it for name, type, width
// and colours; its value is the active field's.
//
// A record's field that shows alone in its cell is that cell as well: the
// record's copy of the format's field is made as a cell (`AsField`), and the
// row takes it as the field's own cell instead of copying it a second time.
// Such an object answers the value operations as the field it is; the row
// gives the cell an object of its own before a second or a merged field
// joins it (xfSubfileRow::SeparateCell).
class xfSubfileCell : public xfFieldModel
{
public:
    enum AsFieldTag { AsField };
    explicit xfSubfileCell(const xfFieldModel& first);
    // A copy of `definition` made as a record's field, that can be its own cell.
    xfSubfileCell(const xfFieldModel& definition, AsFieldTag);
    // A cell copies a field model, never another cell's lists.
    xfSubfileCell(const xfSubfileCell&) = delete;
    ~xfSubfileCell() override;
    XF_ROW_MEMORY_OPERATORS

    QString GetValue() override;
    // A cell of merged fields joins their values: only a record's field
    // reads its value in place.
    bool ValueInPlace(QStringView& view) const override { return m_madeAsField && xfFieldModel::ValueInPlace(view); }
    void SetValue(const QString& text, bool notify) override;

    // Appends a field; the first becomes active; every field of the cell and
    // the cell take the widest width.
    virtual void AddField(xfFieldModel* field);
    virtual xfFieldModel* GetActiveField();
    // Picks the first field whose display condition holds under the row's
    // indicators; with none, the first field (fallback) when there are two
    // or more.
    virtual void SelectActiveField(bool force);

    void FormatText(QString& out, int flag);
    static int Compare(xfSubfileCell* a, xfSubfileCell* b);

    // True for a record's field that is its own cell (its only field is itself).
    bool IsOwnField() const { return m_madeAsField && m_fields.size() == 1 && m_fields.front() == this; }

    // The fields of a merged group shown after the active one.
    xfCellMergedList MergedFields() { return xfCellMergedList(m_fields); }
    const xfCellMergedList MergedFields() const { return xfCellMergedList(const_cast<xfCellFieldList&>(m_fields)); }

    int GetFieldCount() const { return int(m_fields.size()); }
    xfFieldModel* GetFieldAt(int index) const
    {
        return index >= 0 && index < GetFieldCount() ? m_fields[size_t(index)] : nullptr;
    }

    // The fallback flag (m_fallback) and the made-as-field flag are bits of
    // the field model's flags.

private:
    friend class xfSubfileRow;
    qint16 m_active = -1; // the active field's index in the fields, -1: none
    void setActive(xfFieldModel* field);
    xfFieldModel* active() const { return m_active >= 0 ? m_fields[size_t(m_active)] : nullptr; }

public:
    // The fields and, behind them, the merged fields (MergedFields).
    xfCellFieldList m_fields;
    xfSubfileRow* m_row = nullptr;
    // The composed text is given back by GetValue and not kept: nothing
    // reads it again, and every cell of every row would pay for it.
};
