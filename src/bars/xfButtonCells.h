#pragma once

#include <QRect>

// The cells the button bars lay their buttons out in, row after row, from
// the first cell: each next one starts 2 pixels right of the one before and
// is 2 pixels narrower than the cell; one that would pass the right edge
// starts a new row (the row pitch adds the cell's bottom and the gap, as the
// bars always have). The edges are a rectangle's whose right and bottom lie
// outside it.
class xfButtonCells
{
public:
    xfButtonCells(const QRect& firstCell, const QRect& client, int gap, int buttonHeight)
        : m_cell(firstCell)
        , m_current(firstCell)
        , m_clientRight(client.left() + client.width())
        , m_clientBottom(client.top() + client.height())
        , m_gap(gap)
        , m_buttonHeight(buttonHeight)
    {
    }

    // The cell of the next button.
    QRect Current() const { return m_current; }
    // Moves past the button just placed in Current(); true the first time
    // that button reached below the client area.
    bool Advance()
    {
        const int previousRight = m_current.left() + m_current.width();
        const int width = m_cell.width();
        m_current = QRect(previousRight + 2, m_current.top(), width - 2, m_current.height());
        bool overflow = false;
        if (m_current.top() + m_current.height() > m_clientBottom && !m_overflow)
            overflow = m_overflow = true;
        if (m_current.left() + m_current.width() > m_clientRight) {
            const int cellBottom = m_cell.top() + m_cell.height();
            m_current = QRect(m_cell.left(), m_cell.top() + m_row * (cellBottom + m_gap), width, m_buttonHeight);
            ++m_row;
        }
        return overflow;
    }
    bool Overflowed() const { return m_overflow; }

private:
    QRect m_cell;
    QRect m_current;
    int m_clientRight;
    int m_clientBottom;
    int m_gap;
    int m_buttonHeight;
    int m_row = 1;
    bool m_overflow = false;
};
