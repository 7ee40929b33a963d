/*
 * Paints a push button entirely by itself, choosing fill, edge lines, caption and focus frame from
 * the widget's current state on each paint, while QPushButton still handles clicks, keys and
 * focus.
 */
#include "updater/CButtonText.h"

#include <QPainter>
#include <QStyleOptionButton>

CButtonText::CButtonText(QWidget* parent)
    : QPushButton(parent)
{
    // Inside a QDialog a push button is auto-default, and Return would click it instead of
    // reaching the dialog's own key handler.
    setAutoDefault(false);
}

void CButtonText::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    QColor fill = m_background;
    QColor text = m_text;
    if (!isEnabled()) {
        fill = fill.lighter(130);
        text = QColor(255, 240, 210);
    }
    p.fillRect(r, fill);
    // The edge: light above and left, dark below and right; the other way
    // round while pressed.
    const bool down = isDown();
    const QColor light = fill.lighter(150);
    const QColor dark = fill.darker(170);
    p.setPen(down ? dark : light);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(down ? light : dark);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    p.setPen(text);
    p.setFont(font());
    // The pressed caption shifts one pixel right and down.
    p.drawText(down ? r.translated(1, 1) : r, Qt::AlignCenter | Qt::TextSingleLine, QPushButton::text().remove(QLatin1Char('&')));
    if (hasFocus()) {
        QPen pen(text);
        pen.setStyle(Qt::DotLine);
        p.setPen(pen);
        p.drawRect(r.adjusted(3, 3, -4, -4));
    }
}
