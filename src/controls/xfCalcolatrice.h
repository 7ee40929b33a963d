#pragma once

#include <QFrame>
#include <QString>

#include <functional>

class QLabel;

// The popup calculator of numeric fields and numeric subfile cells. It
// accepts digits, the four operations, '%', Backspace and one decimal
// separator per number; Esc closes it without a result, Enter and "="
// compute and write the result, and so does losing the focus (a click
// outside). The result is written at most once, and only when the display
// shows a number (after a division by zero it does not).
class xfCalcolatrice : public QFrame
{
    Q_OBJECT
public:
    // `parent` is the window of the target; the popup deletes itself when
    // it closes.
    explicit xfCalcolatrice(QWidget* parent);
    ~xfCalcolatrice() override;

    // Where the result goes (the field control or the subfile grid that
    // opened the popup; it gets the number formatted for the field:
    // right-aligned in its length with its decimals), and the field's
    // length and decimals (no decimals: the whole-numbers flag).
    using Target = std::function<void(const QString& formatted)>;
    void SetTarget(Target target, int length, int decimals);
    // Shows the popup with its top-left corner at the rectangle's (global
    // coordinates) and starts it with `value`.
    void Popup(const QRect& globalRect, double value);

    // The decimal separator of the calculator: the user's locale separator,
    // "." when it gives none.
    static QChar DecimalSeparator();
    QString GetDisplayText() const { return m_display; }
    bool IsWholeNumbers() const { return m_wholeNumbers; }
    // A button's action by its caption ("0"-"9", the separator, "+", "-",
    // "*", "/", "%", "C", "<-", "=").
    void PressButton(const QString& caption);
    // Writes the result once (the result notification).
    void ApplyResult();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void setDisplay(const QString& text);
    void typeDigit(QChar digit);
    void typeSeparator();
    void backspace();
    void setOperation(QChar operation);
    void percent();
    void compute();
    double displayValue(bool* ok = nullptr) const;
    QString numberText(double value) const;

    Target m_target;
    int m_length = 0;
    int m_decimals = 0;
    bool m_wholeNumbers = false;
    // Cleared once the result has been applied (or refused by Esc).
    bool m_pending = true;
    QString m_display = QStringLiteral("0");
    double m_accumulator = 0;
    QChar m_operation;
    // The next digit starts a new number.
    bool m_newEntry = true;
    QLabel* m_displayLabel = nullptr;
};
