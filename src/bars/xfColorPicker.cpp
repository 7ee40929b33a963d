/*
 * Paints a button as a colour swatch beside a palette icon and lets a click replace its colour
 * through an installable chooser. The click handler passes a copy of the current colour to the
 * chooser by reference; an accepted answer goes through SetColor, which stores it, schedules a
 * repaint and emits the change signal. The chooser pointer is shared by all wells and is not owned
 * here, so an installed object must stay alive until another one, or null, replaces it.
 */
#include "bars/xfColorPicker.h"

#include "environment/xfColourValue.h"

#include <QColorDialog>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace {

xfColourChooser* g_chooser = nullptr;

QColor toColor(quint32 c)
{
    return QColor(xfGetRValue(c), xfGetGValue(c), xfGetBValue(c));
}

} // namespace

bool xfColourChooser::ChooseColour(QWidget* parent, quint32& colour)
{
    QColorDialog dialog(toColor(colour), parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QColor chosen = dialog.selectedColor();
    if (!chosen.isValid())
        return false;
    // Written only after an accepted, valid choice, so a cancelled dialog leaves the caller's
    // value untouched.
    colour = xfRGB(chosen.red(), chosen.green(), chosen.blue());
    return true;
}

xfColourChooser& xfGetColourChooser()
{
    static xfColourChooser desktop;
    return g_chooser ? *g_chooser : desktop;
}

void xfSetColourChooser(xfColourChooser* chooser)
{
    g_chooser = chooser;
}

const QImage& xfColorPicker::PaletteIcon()
{
    // An image, not a pixmap: it may outlive the application object.
    static const QImage icon = [] {
        QImage p(24, 24, QImage::Format_ARGB32_Premultiplied);
        p.fill(Qt::transparent);
        QPainter painter(&p);
        painter.setRenderHint(QPainter::Antialiasing);
        // A painter's palette: a light board with a thumb hole and five
        // blobs of paint.
        QPainterPath board;
        board.addEllipse(QRectF(1.5, 3.5, 21, 17));
        QPainterPath hole;
        hole.addEllipse(QRectF(13, 12, 5, 5));
        painter.setPen(QPen(QColor(110, 80, 40), 1));
        painter.setBrush(QColor(235, 205, 150));
        painter.drawPath(board.subtracted(hole));
        const struct {
            qreal x, y;
            QColor colour;
        } blobs[] = {{5, 8, Qt::red}, {9.5, 5.5, QColor(255, 200, 0)}, {14.5, 6, QColor(0, 160, 0)},
                     {18, 9.5, Qt::blue}, {5.5, 13.5, QColor(160, 0, 200)}};
        painter.setPen(Qt::NoPen);
        for (const auto& b : blobs) {
            painter.setBrush(b.colour);
            painter.drawEllipse(QPointF(b.x, b.y), 2.2, 2.2);
        }
        return p;
    }();
    return icon;
}

xfColorPicker::xfColorPicker(QWidget* parent)
    : QPushButton(parent)
    , m_icon(QPixmap::fromImage(PaletteIcon()))
{
    connect(this, &QPushButton::clicked, this, &xfColorPicker::OnChooseColour);
}

void xfColorPicker::Attach(int controlId, QWidget* parent)
{
    setObjectName(QStringLiteral("ctl%1").arg(controlId));
    if (parent && parentWidget() != parent)
        setParent(parent);
}

void xfColorPicker::SetColor(quint32 colour)
{
    // The top byte is dropped before the comparison: 0x010000FF and 0x000000FF count as the same
    // colour, and setting one after the other neither repaints nor signals.
    colour &= 0xFFFFFF;
    if (colour == m_colour)
        return;
    m_colour = colour;
    update();
    emit colourChanged(colour);
}

void xfColorPicker::OnChooseColour()
{
    // Red replaces black or white in this copy only, so cancelling keeps the well's own colour.
    quint32 colour = m_colour;
    if (colour == xfRGB(0, 0, 0) || colour == xfRGB(255, 255, 255))
        colour = xfRGB(255, 0, 0);
    if (xfGetColourChooser().ChooseColour(this, colour))
        SetColor(colour);
}

QSize xfColorPicker::sizeHint() const
{
    return QSize(96, 28);
}

void xfColorPicker::paintEvent(QPaintEvent* event)
{
    (void)event;
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    // Edges as the well draws them: right and bottom are outside the area.
    int left = 0, top = 0, right = width(), bottom = height();
    if (!hasFocus()) {
        ++left, ++top;
        --right, --bottom;
    }
    // At the hinted size of 96 x 28 without focus, the area runs from (1, 1) to (95, 27), which
    // puts the icon at x = 69, y = 2.
    painter.drawPixmap(QRect(right - 26, top + (bottom - top - 24) / 2, 24, 24), m_icon);
    if (!isEnabled())
        return;
    // QRect counts both corner points as inside, hence the extra -1 on each. The same 96 x 28
    // button gets corners (4, 3) and (62, 24), a swatch of 59 x 22.
    const QRect swatch(QPoint(left + 3, top + 2), QPoint(right - 32 - 1, bottom - 2 - 1));
    // The black frame takes one pixel on each side, so a swatch this small would have no room for
    // the colour.
    if (swatch.width() <= 2 || swatch.height() <= 2)
        return;
    painter.fillRect(swatch, Qt::black);
    painter.fillRect(swatch.adjusted(1, 1, -1, -1), toColor(m_colour));
}
