/*
 * Runs a popup calculator in which the display text itself is the current operand and also the
 * result. Buttons and keys end in the same typing and operation helpers; m_accumulator holds the
 * left operand, m_operation the pending operator, and m_newEntry tells whether the next digit
 * replaces the display. SetTarget comes before the popup can deliver anything, and Popup then
 * loads the starting value. Closing paths meet in ApplyResult, where m_pending lets one result
 * through at most.
 */
#include "controls/xfCalcolatrice.h"

#include "environment/xf400EnvironmentControl.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

#include <cmath>

namespace {

// The text a failed operation leaves on the display: not a number.
const QString kErrorText = QStringLiteral("Errore");

} // namespace

// Builds the display across the top row and the buttons in the grid below it. Qt deletes the popup
// after it closes, so an owner must not keep a plain pointer to it beyond that.
xfCalcolatrice::xfCalcolatrice(QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("xfCalcolatrice"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setFocusPolicy(Qt::StrongFocus);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(3, 3, 3, 3);
    grid->setSpacing(2);
    m_displayLabel = new QLabel(m_display, this);
    m_displayLabel->setObjectName(QStringLiteral("display"));
    m_displayLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_displayLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_displayLabel->setBackgroundRole(QPalette::Base);
    m_displayLabel->setAutoFillBackground(true);
    grid->addWidget(m_displayLabel, 0, 0, 1, 5);
    // The caption is the separator itself, because PressButton recognises the button by comparing
    // its caption with DecimalSeparator().
    const QString separator(DecimalSeparator());
    // "=" is the last button: it completes the calculation.
    const struct
    {
        QString caption;
        int row, col, span;
    } buttons[] = {
        {QStringLiteral("7"), 1, 0, 1}, {QStringLiteral("8"), 1, 1, 1}, {QStringLiteral("9"), 1, 2, 1},
        {QStringLiteral("/"), 1, 3, 1}, {QStringLiteral("C"), 1, 4, 1}, {QStringLiteral("4"), 2, 0, 1},
        {QStringLiteral("5"), 2, 1, 1}, {QStringLiteral("6"), 2, 2, 1}, {QStringLiteral("*"), 2, 3, 1},
        {QStringLiteral("<-"), 2, 4, 1}, {QStringLiteral("1"), 3, 0, 1}, {QStringLiteral("2"), 3, 1, 1},
        {QStringLiteral("3"), 3, 2, 1}, {QStringLiteral("-"), 3, 3, 1}, {QStringLiteral("%"), 3, 4, 1},
        {QStringLiteral("0"), 4, 0, 2}, {separator, 4, 2, 1}, {QStringLiteral("+"), 4, 3, 1},
        {QStringLiteral("="), 4, 4, 1},
    };
    for (const auto& b : buttons) {
        auto* button = new QToolButton(this);
        button->setText(b.caption);
        button->setObjectName(QStringLiteral("calc ") + b.caption);
        // Buttons never take the focus, so keys keep reaching keyPressEvent of the popup after a
        // mouse click.
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        const QString caption = b.caption;
        // ApplyResult must run before close(): it clears m_pending, and closeEvent then does not
        // compute and write again.
        connect(button, &QToolButton::clicked, this, [this, caption] {
            PressButton(caption);
            if (caption == QLatin1String("=")) {
                ApplyResult();
                close();
            }
        });
        grid->addWidget(button, b.row, b.col, 1, b.span);
    }
}

xfCalcolatrice::~xfCalcolatrice() = default;

QChar xfCalcolatrice::DecimalSeparator()
{
    const QChar separator = xfGetEnvironment()->GetDecimalSeparator();
    return separator.isNull() ? QLatin1Char('.') : separator;
}

// Without a target ApplyResult writes nothing. Zero decimals also turn on the whole-numbers flag.
void xfCalcolatrice::SetTarget(Target target, int length, int decimals)
{
    m_target = std::move(target);
    m_length = length;
    m_decimals = decimals;
    m_wholeNumbers = decimals == 0;
}

// The starting value counts as a finished entry: a first digit replaces it, while a first operator
// takes it as the left operand. Closing by a click outside without typing still writes this value,
// formatted for the field.
void xfCalcolatrice::Popup(const QRect& globalRect, double value)
{
    setDisplay(numberText(value));
    m_newEntry = true;
    adjustSize();
    move(globalRect.topLeft());
    show();
    activateWindow();
    setFocus(Qt::PopupFocusReason);
}

void xfCalcolatrice::setDisplay(const QString& text)
{
    m_display = text;
    m_displayLabel->setText(text);
}

QString xfCalcolatrice::numberText(double value) const
{
    if (!std::isfinite(value))
        return kErrorText;
    // Fifteen significant digits hide binary rounding residue: 0.1 + 0.2 shows 0.3. Very large or
    // small values appear with an exponent, which displayValue can read back.
    QString text = QString::number(value, 'g', 15);
    text.replace(QLatin1Char('.'), DecimalSeparator());
    return text;
}

// Reverses numberText by putting '.' back before parsing. The error text does not parse, so `ok`
// becomes false, and this is how callers notice a failed operation.
double xfCalcolatrice::displayValue(bool* ok) const
{
    QString text = m_display;
    text.replace(DecimalSeparator(), QLatin1Char('.'));
    return text.toDouble(ok);
}

// Replaces a lone "0" so that no leading zeros build up: 0, 0, 5 shows "5".
void xfCalcolatrice::typeDigit(QChar digit)
{
    if (m_newEntry || m_display == QLatin1String("0") || m_display == kErrorText)
        setDisplay(QString(digit));
    else
        setDisplay(m_display + digit);
    m_newEntry = false;
}

void xfCalcolatrice::typeSeparator()
{
    if (m_newEntry || m_display == kErrorText) {
        setDisplay(QStringLiteral("0") + DecimalSeparator());
        m_newEntry = false;
        return;
    }
    setDisplay(m_display + DecimalSeparator());
}

// Edits only a number being typed; a result or the operand left standing after an operator stays
// whole. Removing the last digit of "5" or "-5" leaves "0", so the display is never empty or a
// bare sign.
void xfCalcolatrice::backspace()
{
    if (m_newEntry || m_display == kErrorText)
        return;
    QString text = m_display;
    text.chop(1);
    if (text.isEmpty() || text == QLatin1String("-"))
        text = QStringLiteral("0");
    setDisplay(text);
}

// Applies the pending operator to m_accumulator and the display. With no operator the display
// stays as it is, so a second "=" changes nothing. Right after an operator the display still holds
// the left operand, so 5 + = gives 10.
void xfCalcolatrice::compute()
{
    if (m_operation.isNull())
        return;
    bool ok = false;
    const double operand = displayValue(&ok);
    double result = m_accumulator;
    if (!ok) {
        result = NAN;
    } else if (m_operation == QLatin1Char('+')) {
        result += operand;
    } else if (m_operation == QLatin1Char('-')) {
        result -= operand;
    } else if (m_operation == QLatin1Char('*')) {
        result *= operand;
    } else if (m_operation == QLatin1Char('/')) {
        // Division by zero becomes NAN, which numberText turns into the error text.
        result = operand == 0 ? NAN : result / operand;
    }
    m_operation = QChar();
    m_accumulator = result;
    setDisplay(numberText(result));
    m_newEntry = true;
}

// Works strictly left to right, without precedence: 2 + 3 * 4 = computes 5 at the "*" and ends at
// 20. An operator pressed directly after another only replaces it, because m_newEntry is still
// set.
void xfCalcolatrice::setOperation(QChar operation)
{
    if (!m_operation.isNull() && !m_newEntry) {
        compute();
    } else {
        bool ok = false;
        const double value = displayValue(&ok);
        m_accumulator = ok ? value : NAN;
    }
    // Set after compute(), which clears the pending operator.
    m_operation = operation;
    m_newEntry = true;
}

void xfCalcolatrice::percent()
{
    bool ok = false;
    const double value = displayValue(&ok);
    if (!ok)
        return;
    // Against the number before a sum or difference, else a fraction.
    const bool ofTotal = m_operation == QLatin1Char('+') || m_operation == QLatin1Char('-');
    // 200 + 10 % shows 20, and "=" then gives 220; 200 * 10 % shows 0.1, and "=" gives 20.
    setDisplay(numberText(ofTotal ? m_accumulator * value / 100 : value / 100));
    // Marks the percentage as an entered operand, so a following operator computes with it instead
    // of replacing the pending one.
    m_newEntry = false;
}

void xfCalcolatrice::PressButton(const QString& caption)
{
    if (caption.size() == 1 && caption.at(0).isDigit())
        typeDigit(caption.at(0));
    else if (caption == QString(DecimalSeparator()))
        typeSeparator();
    else if (caption == QLatin1String("+") || caption == QLatin1String("-") || caption == QLatin1String("*")
             || caption == QLatin1String("/"))
        setOperation(caption.at(0));
    else if (caption == QLatin1String("%"))
        percent();
    else if (caption == QLatin1String("<-"))
        backspace();
    else if (caption == QLatin1String("C")) {
        // Clears the calculation but not m_pending: closing by a click outside after "C" writes
        // zero.
        m_operation = QChar();
        m_accumulator = 0;
        m_newEntry = true;
        setDisplay(QStringLiteral("0"));
    } else if (caption == QLatin1String("="))
        compute();
}

void xfCalcolatrice::ApplyResult()
{
    if (!m_pending)
        return;
    // Cleared before the target is called, so a target that causes the popup to close cannot bring
    // about a second write.
    m_pending = false;
    if (!m_target)
        return;
    QString text = m_display.trimmed();
    if (m_wholeNumbers) {
        const qsizetype point = text.indexOf(QLatin1Char('.'));
        if (point >= 0)
            text.truncate(point);
    }
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = text.toDouble(&ok);
    // A display that is not a number (a division by zero) writes nothing.
    if (!ok || !std::isfinite(value))
        return;
    // The length is a minimum width: length 8 with 2 decimals turns 12.5 into three blanks and
    // "12.50", while a longer number is not cut.
    m_target(QString::asprintf("%*.*f", m_length, m_decimals, value));
}

void xfCalcolatrice::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // Must precede close(), since closeEvent writes the result while m_pending is set.
        m_pending = false;
        close();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        PressButton(QStringLiteral("="));
        ApplyResult();
        close();
        return;
    case Qt::Key_Backspace:
        backspace();
        return;
    default:
        break;
    }
    const QString typed = event->text();
    if (typed.size() == 1) {
        QChar c = typed.at(0);
        // isDigit() also accepts digits of other scripts; the range check admits only 0 to 9.
        if (c.isDigit() && c.unicode() < 0x80) {
            typeDigit(c);
            return;
        }
        if (QStringLiteral("+-*/%").contains(c)) {
            PressButton(QString(c));
            return;
        }
        if (c == QLatin1Char('.')) {
            // The '.' key types the calculator's separator, once per number.
            c = DecimalSeparator() == QLatin1Char('.') ? QLatin1Char('.') : QLatin1Char(',');
            // A new entry may start with the separator even when the old display contains one:
            // after a result of 3.5 the key begins "0" plus the separator.
            if (c == DecimalSeparator() && (m_newEntry || !m_display.contains(c))) {
                typeSeparator();
                return;
            }
        }
    }
    // Keys that type no character (Shift alone, arrows) are not refused.
    if (!typed.isEmpty())
        QApplication::beep();
}

void xfCalcolatrice::closeEvent(QCloseEvent* event)
{
    // Closed without Esc or a result (the focus went elsewhere, a click
    // outside): computed and written as "=" would.
    if (m_pending) {
        // Finishes a pending operation first, so 5 + 3 followed by a click outside writes 8.
        PressButton(QStringLiteral("="));
        ApplyResult();
    }
    QFrame::closeEvent(event);
}
