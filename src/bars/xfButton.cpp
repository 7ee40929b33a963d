/*
 * Paints a flat push button entirely by itself, and a second kind whose icon is a drawn arrow. A
 * paint picks the state bits, then DrawButton lays background, frame, hover gradient, icon and
 * caption, in that order, into an off-screen pixmap that is copied to the widget. The icon size
 * members are shared: SetIcon sets them, CalcIconPosition resets them for a null icon, and
 * MeasureCaption reads them to make room. InitColors fills the palette in the constructor, while
 * the integrated look is asked for again at each paint.
 */
#include "bars/xfButton.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfDrawingStyle.h"
#include "host/ui/xfHostText.h"

#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

// The low byte is red and the third one blue: 0xFF8000 gives red 0, green 128, blue 255.
QColor colourOf(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

QColor systemColour(int index)
{
    return colourOf(xfGetStyleColourSource().SystemColour(index));
}

// The grey frame of a light-face button.
const QColor kFrameGrey(170, 170, 170);
const QColor kLightFace(240, 240, 240);

// A line from `a` towards `b`, `b` itself left out (the end of one line is
// the start of the next).
void lineTo(QPainter& dc, QPoint a, const QPoint& b)
{
    // Integer Bresenham stepping: dy is kept negative, so err balances both axes and one pass may
    // move x, y or both. Equal end points draw nothing.
    const int dx = std::abs(b.x() - a.x());
    const int dy = -std::abs(b.y() - a.y());
    const int sx = a.x() < b.x() ? 1 : -1;
    const int sy = a.y() < b.y() ? 1 : -1;
    int err = dx + dy;
    while (a != b) {
        dc.drawPoint(a);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            a.rx() += sx;
        }
        if (e2 <= dx) {
            err += dx;
            a.ry() += sy;
        }
    }
}

void polyline(QPainter& dc, const QColor& colour, std::initializer_list<QPoint> points)
{
    dc.setPen(colour);
    const QPoint* previous = nullptr;
    for (const QPoint& p : points) {
        if (previous)
            lineTo(dc, *previous, p);
        previous = &p;
    }
}

} // namespace

xfButton::xfButton(QWidget* parent)
    : QPushButton(parent)
{
    setFlat(true);
    InitColors();
}

xfButton::~xfButton() = default;

bool xfButton::IntegratedLook()
{
    return xfStyleIntegratedLook();
}

QColor xfButton::MiddleColour(const QColor& face, const QColor& shadow)
{
    // Floor, not integer division, so that an odd negative difference rounds down: face 240 and
    // shadow 161 give -39.5, floored to -40, so 200 rather than 201.
    const auto half = [](int f, int s) { return f + int(std::floor((s - f) / 2.0)); };
    return QColor(half(face.red(), shadow.red()), half(face.green(), shadow.green()),
                  half(face.blue(), shadow.blue()));
}

void xfButton::InitColors()
{
    m_colours[Highlight] = systemColour(xfColBtnHighlight);
    m_colours[Light] = systemColour(xfCol3DLight);
    m_colours[Face] = systemColour(xfColBtnFace);
    m_colours[Shadow] = systemColour(xfColBtnShadow);
    m_colours[DarkShadow] = systemColour(xfCol3DDkShadow);
    m_colours[FaceShadowMiddle] = MiddleColour(m_colours[Face], m_colours[Shadow]);
    m_background = colourOf(xfGetEnvironment()->GetDrawingStyle()->GetOptionsBarColor());
}

void xfButton::SetIcon(const QPixmap& icon)
{
    m_icon = icon;
    // A null icon leaves the old size in place until CalcIconPosition resets it. The size is in
    // logical pixels, so a pixmap 32 wide with ratio 2 counts as 16.
    if (!icon.isNull()) {
        const QSize size = icon.deviceIndependentSize().toSize();
        m_iconWidth = size.width();
        m_iconHeight = size.height();
    }
    update();
}

void xfButton::SetSecondText(const QString& text)
{
    m_secondText = text;
    setToolTip(xfPlainToolTip(text));
}

QFont xfButton::ButtonFont()
{
    QFont font = QApplication::font();
    font.setPointSize(8);
    return font;
}

QString xfButton::GetCaption() const
{
    return text();
}

int xfButton::CurrentItemState() const
{
    // A forced state of 0 counts too and shows the plain look; only a negative value lets the
    // widget's own pressed and enabled flags decide.
    if (m_forcedState >= 0)
        return m_forcedState;
    int state = 0;
    if (isDown())
        state |= StateSelected;
    if (!isEnabled())
        state |= StateDisabled;
    return state;
}

void xfButton::paintEvent(QPaintEvent* event)
{
    (void)event;
    int state = CurrentItemState();
    // Under the integrated look the pointer over the button shows it as
    // pressed, with the hover gradient.
    if (m_hover && IntegratedLook() && isEnabled())
        state = StateAll & ~StateDisabled;
    // Drawn off screen, copied in one step.
    QPixmap buffer(size() * devicePixelRatioF());
    buffer.setDevicePixelRatio(devicePixelRatioF());
    {
        // This painter must end before the pixmap is copied, hence the inner block.
        QPainter dc(&buffer);
        DrawButton(dc, state);
        // Without the integrated look the pointer over the button raises its
        // edge, drawn on the button widened by a pixel left and right.
        if (m_hover && !IntegratedLook()) {
            const int w = width();
            const int h = height();
            dc.setPen(m_colours[Light]);
            dc.drawLine(0, 0, w - 1, 0);
            dc.setPen(m_colours[DarkShadow]);
            dc.drawLine(0, h - 1, w - 1, h - 1);
            dc.setPen(m_colours[Highlight]);
            dc.drawLine(0, 1, w - 2, 1);
            dc.drawLine(0, 1, 0, h - 2);
            dc.setPen(m_colours[Shadow]);
            dc.drawLine(0, h - 2, w - 1, h - 2);
            dc.drawLine(w - 1, 1, w - 1, h - 2);
        }
    }
    QPainter screen(this);
    screen.drawPixmap(0, 0, buffer);
}

void xfButton::DrawButton(QPainter& dc, int itemState)
{
    const QRect r(QPoint(0, 0), size());
    const bool integrated = IntegratedLook();
    dc.setRenderHint(QPainter::Antialiasing, false);
    dc.fillRect(r, integrated ? m_background : (m_lightFace ? kLightFace : m_colours[Face]));
    if (m_lightFace) {
        dc.setPen(itemState & StateDisabled ? m_colours[Shadow] : kFrameGrey);
        dc.setBrush(integrated ? QBrush(m_background) : QBrush(Qt::NoBrush));
        dc.drawRect(r.adjusted(0, 0, -1, -1));
        dc.setBrush(Qt::NoBrush);
    }
    const QString caption = GetCaption();
    if (integrated && m_hover) {
        const xfDrawingStyle* style = xfGetEnvironment()->GetDrawingStyle();
        QLinearGradient gradient(0, r.top(), 0, r.bottom());
        gradient.setColorAt(0, colourOf(style->m_ctrlHotGr));
        gradient.setColorAt(1, colourOf(style->m_ctrlBarGrd2));
        dc.fillRect(r, gradient);
    }
    DrawIcon(dc, r, itemState);
    DrawCaption(dc, r.adjusted(2, 0, -2, 0), caption, itemState);
}

void xfButton::DrawIcon(QPainter& dc, const QRect& rect, int itemState)
{
    if (m_icon.isNull())
        return;
    QRect place = rect;
    CalcIconPosition(place);
    // Takes back the 2 pixel margin of CalcIconPosition for wide icons, which then start at the
    // left edge; an icon exactly 8 wide keeps the margin and rises one pixel.
    if (m_iconWidth > 8)
        place.translate(-2, 0);
    else if (m_iconWidth == 8)
        place.translate(0, -1);
    QPixmap shown = m_icon;
    if (itemState & StateDisabled)
        shown = QIcon(m_icon).pixmap(m_icon.deviceIndependentSize().toSize(), QIcon::Disabled);
    dc.drawPixmap(QRect(place.topLeft(), QSize(m_iconWidth, m_iconHeight)), shown);
}

void xfButton::CalcIconPosition(QRect& rect)
{
    // In the edges of a rectangle whose right and bottom lie outside it.
    const int top = rect.top();
    const int bottom = rect.top() + rect.height();
    const int left = rect.left() + 2;
    if (m_icon.isNull()) {
        m_iconWidth = 16;
        m_iconHeight = 16;
    }
    // Centres the icon vertically, counted from 0, which fits the full-button rectangle DrawButton
    // passes. The shift rounds down: a height of 21 gives (21 - 16) >> 1 = 2.
    const int iconTop = (bottom - m_iconHeight - top) >> 1;
    rect = QRect(left, iconTop, m_iconWidth, m_iconHeight);
}

void xfButton::MeasureCaption(const QFontMetrics& metrics, QRect& rect, QString& caption, QSize& extent)
{
    extent = QSize(metrics.horizontalAdvance(caption), metrics.height());
    // Taken before setTop, which moves the top edge alone and so changes height().
    const int bottom = rect.top() + rect.height();
    rect.setTop(rect.top() + (bottom - extent.height() - rect.top()) / 2);
    rect.setBottom(bottom - 1);
    // Room is kept for icons 16 or 8 wide; other widths get none. With DrawButton's 2 pixel inset,
    // a button 80 wide with a 16 icon starts its caption at x 2 + 16 + 2 = 20 and ends it at x 75,
    // so 56 pixels are left.
    if (!m_icon.isNull()) {
        if (m_iconWidth == 16)
            rect.setLeft(rect.left() + 16);
        else if (m_iconWidth == 8)
            rect.setLeft(rect.left() + 10);
    }
    rect.setLeft(rect.left() + 2);
    rect.setRight(rect.right() - 2);
}

void xfButton::DrawCaption(QPainter& dc, const QRect& rect, const QString& caption, int itemState)
{
    dc.setFont(ButtonFont());
    const QFontMetrics metrics(dc.font());
    QRect place = rect;
    QString text = caption;
    QSize extent;
    MeasureCaption(metrics, place, text, extent);
    QColor colour(Qt::black);
    if (itemState & StateSelected)
        colour = IntegratedLook() ? QColor(Qt::black) : m_colours[Highlight];
    // A disabled caption is centred at its full length, past the edges of its place if need be,
    // and returns before the trimming below.
    if (itemState & StateDisabled) {
        dc.setPen(m_colours[Shadow]);
        dc.drawText(QRect(place.left(), place.top(), place.width(), extent.height()),
                    Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, text);
        return;
    }
    // Drops characters from the end until the rest fits, with no ellipsis; the empty test ends the
    // loop when the place has no width at all.
    while (!text.isEmpty() && metrics.horizontalAdvance(text) > place.width())
        text.chop(1);
    dc.setPen(colour);
    dc.drawText(QRect(place.left(), place.top(), place.width(), extent.height()), Qt::AlignLeft | Qt::AlignTop,
                text);
}

void xfButton::enterEvent(QEnterEvent* event)
{
    QPushButton::enterEvent(event);
    if (!m_hover) {
        m_hover = true;
        repaint();
    }
}

void xfButton::leaveEvent(QEvent* event)
{
    QPushButton::leaveEvent(event);
    m_hover = false;
    repaint();
}

void xfButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click; its release makes the click.
    mousePressEvent(event);
}

// --- the paging button ---------------------------------------------------------------

xfScrollButton::xfScrollButton(QWidget* parent, int direction)
    : xfButton(parent)
    , m_direction(direction)
{
}

void xfScrollButton::DrawIcon(QPainter& dc, const QRect& rect, int itemState)
{
    QRect place = rect;
    CalcIconPosition(place);
    // The right edge, and the base line: the bottom edge of an up arrow,
    // the top edge of a down arrow.
    const int R = place.left() + place.width();
    const int B = place.top() + place.height();
    const int T = place.top();
    const bool up = m_direction != 0;
    // dx counts leftwards from the right edge and k inwards from the base line, so one set of
    // points serves both arrows, mirrored. With no icon on a button 24 high, T is 4 and B is 20:
    // an up arrow has its base at y 15 and its tip at 10, a down arrow at 9 and 14.
    const auto at = [&](int dx, int k) { return QPoint(R - dx, up ? B - k : T + k); };
    const QColor outline = (itemState & StateSelected) ? m_colours[Highlight] : m_colours[DarkShadow];
    polyline(dc, outline, {at(7, 5), at(17, 5), at(12, 10), at(7, 5)});
    polyline(dc, m_colours[Shadow], {at(11, 10), at(6, 5)});
    // The end point stays unpainted: offsets 14 to 11 are drawn, four pixels, and offset 10 is
    // left for the middle-coloured slant drawn last.
    polyline(dc, m_colours[Face], {at(14, 7), at(10, 7)});
    polyline(dc, m_colours[Face], {at(13, 8), at(11, 8)});
    polyline(dc, m_colours[Light], {at(15, 6), at(9, 6)});
    polyline(dc, m_colours[FaceShadowMiddle], {at(12, 9), at(9, 6)});
}
