#pragma once

#include <QFrame>
#include <QString>
#include <QVector>

// A single-line edit of fixed character cells: one cell per character
// position, unfilled cells shown as a placeholder. A cell holds any
// character, a blank included (or, for a digit cell, a digit, a sign or
// the decimal separator); typing fills the cell under the caret and moves
// on, Backspace and Delete empty a cell without moving the others.
class xfCellEdit : public QFrame
{
    Q_OBJECT
public:
    explicit xfCellEdit(QWidget* parent = nullptr);
    ~xfCellEdit() override;

    // `count` cells of digits (`digits`) or of any character; unfilled
    // cells show `placeholder`. The contents are emptied.
    void SetCells(int count, bool digits, QChar placeholder);
    int CellCount() const { return int(m_cells.size()); }
    QChar Placeholder() const { return m_placeholder; }
    // Characters also accepted in a digit cell besides the digits.
    void SetDigitExtras(const QString& extras) { m_digitExtras = extras; }
    // Letters typed are upper-cased.
    void SetUpperCase(bool on) { m_upperCase = on; }

    // The cells, unfilled ones as the placeholder.
    QString DisplayText() const;
    // The filled cells only, in order: what the user typed.
    QString FilledText() const;
    // Fills the cells from `text`, from the first on; characters a cell
    // does not take leave it unfilled. Not a change by the user.
    void SetText(const QString& text);
    int CursorPosition() const { return m_cursor; }
    void SetCursorPosition(int position);

signals:
    void textChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    bool accepts(QChar c) const;
    // Types `text` at the caret; true when a cell changed.
    bool typeText(const QString& text);

private:
    int cellLeft(int index) const;

    QVector<QChar> m_cells; // a null character: unfilled
    QChar m_placeholder = QLatin1Char('.');
    QString m_digitExtras;
    bool m_digits = false;
    bool m_upperCase = false;
    int m_cursor = 0;
};
