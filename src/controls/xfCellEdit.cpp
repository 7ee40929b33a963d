/*
 * Edits text held as a fixed row of cells, where a null character marks an unfilled one. Typing
 * and pasting go through typeText, loading goes through SetText, and both filter characters with
 * accepts. The caret is an index from 0 to the cell count, the last value standing behind the
 * final cell. Painting, caret placement and mouse hits share cellLeft and DisplayText, so these
 * must stay in step.
 */
#include "controls/xfCellEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
// Used by both paintEvent and cellLeft; the caret and mouse hits match the drawn text only while
// they agree.
constexpr int kMargin = 2;
} // namespace

xfCellEdit::xfCellEdit(QWidget* parent)
    : QFrame(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Characters are taken from key presses only; text composed by an input method would arrive in
    // an event this class does not handle.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setCursor(Qt::IBeamCursor);
}

xfCellEdit::~xfCellEdit() = default;

// A negative count gives no cells. The caret returns to the first cell, and textChanged is not
// emitted.
void xfCellEdit::SetCells(int count, bool digits, QChar placeholder)
{
    m_cells = QVector<QChar>(qMax(0, count));
    m_digits = digits;
    m_placeholder = placeholder;
    m_cursor = 0;
    update();
}

QString xfCellEdit::DisplayText() const
{
    QString out;
    for (const QChar c : m_cells)
        out += c.isNull() ? m_placeholder : c;
    return out;
}

// Gaps are closed up: cells holding 1, nothing, 3 give "13", so the result does not tell which
// cells were filled.
QString xfCellEdit::FilledText() const
{
    QString out;
    for (const QChar c : m_cells)
        if (!c.isNull())
            out += c;
    return out;
}

bool xfCellEdit::accepts(QChar c) const
{
    // Control characters are refused, and with them the null character, which would otherwise read
    // as an unfilled cell.
    if (c.unicode() < 0x20 || c.unicode() == 0x7F)
        return false;
    return !m_digits || c.isDigit() || m_digitExtras.contains(c);
}

// Positions are kept: "1 3" in digit cells leaves the middle one unfilled. Text beyond the last
// cell is dropped, and the upper-case option is not applied here.
void xfCellEdit::SetText(const QString& text)
{
    const QVector<QChar> before = m_cells;
    for (int i = 0; i < m_cells.size(); ++i) {
        const QChar c = i < text.size() ? text.at(i) : QChar();
        // A loaded blank in a digit cell is an unfilled cell.
        m_cells[i] = (!c.isNull() && accepts(c) && !(m_digits && c == QLatin1Char(' '))) ? c : QChar();
    }
    m_cursor = qMin(m_cursor, int(m_cells.size()));
    update();
    // Loading the same contents again stays silent.
    if (before != m_cells)
        emit textChanged();
}

void xfCellEdit::SetCursorPosition(int position)
{
    m_cursor = qBound(0, position, int(m_cells.size()));
    update();
}

// A refused character does not use up a cell: pasting "12-34" into digit cells that do not admit
// "-" fills 1234. Overwriting a cell with the same character still counts as a change.
bool xfCellEdit::typeText(const QString& text)
{
    bool changed = false;
    for (QChar c : text) {
        if (m_upperCase)
            c = c.toUpper();
        if (!accepts(c) || m_cursor >= m_cells.size())
            continue;
        m_cells[m_cursor++] = c;
        changed = true;
    }
    return changed;
}

void xfCellEdit::keyPressEvent(QKeyEvent* event)
{
    bool changed = false;
    const int n = int(m_cells.size());
    if (event->matches(QKeySequence::Copy)) {
        QApplication::clipboard()->setText(FilledText());
    } else if (event->matches(QKeySequence::Paste)) {
        changed = typeText(QApplication::clipboard()->text());
    } else if (event->matches(QKeySequence::Cut)) {
        QApplication::clipboard()->setText(FilledText());
        for (QChar& c : m_cells) {
            // Must look at the cell before it is emptied, or a cut would never report a change.
            changed = changed || !c.isNull();
            c = QChar();
        }
        m_cursor = 0;
    } else {
        switch (event->key()) {
        case Qt::Key_Left: m_cursor = qMax(0, m_cursor - 1); break;
        case Qt::Key_Right: m_cursor = qMin(n, m_cursor + 1); break;
        case Qt::Key_Home: m_cursor = 0; break;
        // Goes behind the last filled cell, not the last cell: four cells with only the first two
        // filled put the caret at 2.
        case Qt::Key_End: {
            int last = n;
            while (last > 0 && m_cells[last - 1].isNull())
                --last;
            m_cursor = last;
            break;
        }
        case Qt::Key_Backspace:
            if (m_cursor > 0) {
                --m_cursor;
                changed = !m_cells[m_cursor].isNull();
                m_cells[m_cursor] = QChar();
            }
            break;
        case Qt::Key_Delete:
            if (m_cursor < n) {
                changed = !m_cells[m_cursor].isNull();
                m_cells[m_cursor] = QChar();
            }
            break;
        default:
            if (!event->text().isEmpty() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                changed = typeText(event->text());
                break;
            }
            // Keys not used here go to the base class and return before accept(), so a parent can
            // still handle them.
            QFrame::keyPressEvent(event);
            return;
        }
    }
    event->accept();
    update();
    if (changed)
        emit textChanged();
}

// Measures the text before the cell, so it also works with proportional fonts. An index equal to
// the cell count gives the right edge of the last cell.
int xfCellEdit::cellLeft(int index) const
{
    const QFontMetrics metrics(font());
    return contentsRect().left() + kMargin + metrics.horizontalAdvance(DisplayText().left(index));
}

void xfCellEdit::mousePressEvent(QMouseEvent* event)
{
    const int x = int(event->position().x());
    int position = int(m_cells.size());
    for (int i = 0; i < m_cells.size(); ++i)
        if (x < (cellLeft(i) + cellLeft(i + 1)) / 2) {
            position = i;
            break;
        }
    SetCursorPosition(position);
    QFrame::mousePressEvent(event);
}

void xfCellEdit::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter dc(this);
    dc.setFont(font());
    const QRect area = contentsRect();
    const QFontMetrics metrics(font());
    // Centres the line vertically: height 20, font height 14 and ascent 11 give 3 + 11 = 14 below
    // the top.
    const int baseline = area.top() + (area.height() - metrics.height()) / 2 + metrics.ascent();
    dc.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    dc.drawText(QPoint(area.left() + kMargin, baseline), DisplayText());
    if (hasFocus()) {
        const int x = cellLeft(m_cursor);
        dc.drawLine(x, baseline - metrics.ascent(), x, baseline + metrics.descent());
    }
}

// The caret is drawn only with the focus, so gaining or losing it needs a repaint.
void xfCellEdit::focusInEvent(QFocusEvent* event)
{
    QFrame::focusInEvent(event);
    update();
}

void xfCellEdit::focusOutEvent(QFocusEvent* event)
{
    QFrame::focusOutEvent(event);
    update();
}
