/*
 * Paints a status bar made of panes and tells which pane lies under a point. Two lists run in
 * parallel under the same index: m_panes holds id, width, style and plain text, m_infos the
 * colours, texts and images per state. SetIndicators fills both and must come before any call that
 * takes a pane index. The setters store a value and ask for a repaint; paintEvent then lays out
 * each pane with GetItemRect and draws it with DrawPane. PaneFromPoint uses the same rectangles,
 * so hits match what is drawn.
 */
#include "bars/xfStatusBar.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfDrawingStyle.h"
#include "foundation/xfResourceStrings.h"
#include "host/ui/xfMessageBox.h"

#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <stdexcept>

namespace {

// The gaps and margins enter both the space left for the stretching pane and the running x
// position in GetItemRect.
constexpr int kLeftMargin = 2;
constexpr int kGap = 2;
constexpr int kPanePadding = 6;

QColor colourOf(quint32 c)
{
    // The low byte is red: 0x00FF8000 becomes red 0, green 128, blue 255.
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

quint32 systemColour(int index)
{
    return xfGetStyleColourSource().SystemColour(index);
}

// The DrawText format bits the panes use, as Qt flags.
int alignmentOf(quint32 format)
{
    // Centring wins over right or bottom when both bits are set, and no bits at all mean left and
    // top. For example 0x25 is centred both ways on a single line.
    int flags = 0;
    flags |= (format & 0x1) ? Qt::AlignHCenter : (format & 0x2) ? Qt::AlignRight : Qt::AlignLeft;
    flags |= (format & 0x4) ? Qt::AlignVCenter : (format & 0x8) ? Qt::AlignBottom : Qt::AlignTop;
    if (format & 0x20)
        flags |= Qt::TextSingleLine;
    else if (format & 0x10)
        flags |= Qt::TextWordWrap;
    return flags;
}

// The arrows of the message panes: a triangle pointing down or up, black
// when there is somewhere to go, grey when not.
QPixmap arrowBitmap(bool down, bool active)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(active ? QColor(0, 0, 0) : QColor(128, 128, 128));
    QPolygon tri;
    if (down)
        tri << QPoint(3, 5) << QPoint(12, 5) << QPoint(8, 11);
    else
        tri << QPoint(3, 11) << QPoint(12, 11) << QPoint(8, 5);
    p.drawPolygon(tri);
    return pm;
}

// The system logo of the last pane.
QPixmap logoBitmap(bool newLook)
{
    QPixmap pm(48, 16);
    pm.fill(newLook ? QColor(0, 51, 153) : QColor(0, 0, 128));
    QPainter p(&pm);
    p.setPen(QColor(255, 255, 255));
    QFont f = p.font();
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 0, 48, 16), Qt::AlignCenter, QStringLiteral("IBM i"));
    return pm;
}

} // namespace

xfStatusBar::xfStatusBar(QWidget* parent)
    : QStatusBar(parent)
{
    setObjectName(QString::number(IdStatusBar));
    // The bar draws its own grip (only while the frame is not maximised).
    setSizeGripEnabled(false);
}

xfStatusBar::~xfStatusBar() = default;

QPixmap xfStatusBar::LoadBitmap(int id)
{
    // The pictures are drawn once and shared by all status bars. An unknown id, 0 included,
    // returns a null pixmap without being stored, and DrawPane then draws no image.
    static QHash<int, QPixmap> cache;
    auto it = cache.find(id);
    if (it != cache.end())
        return *it;
    QPixmap pm;
    switch (id) {
    case 2055: pm = arrowBitmap(true, true); break;
    case 2056: pm = arrowBitmap(true, false); break;
    case 2057: pm = arrowBitmap(false, true); break;
    case 2058: pm = arrowBitmap(false, false); break;
    case 2059: pm = logoBitmap(false); break;
    case 2060: pm = logoBitmap(true); break;
    default: return QPixmap();
    }
    cache.insert(id, pm);
    return pm;
}

bool xfStatusBar::CreateBar(QWidget* owner, const int* ids, int count, quint32 firstPaneStyle)
{
    m_owner = owner;
    // The order of the tests matters: SetIndicators itself accepts a count of 0, but the style
    // change below needs a first pane to exist.
    const bool ok = ids != nullptr && count > 0 && SetIndicators(ids, count);
    if (ok) {
        ChangePaneStyle(0, firstPaneStyle);
        return true;
    }
    xfShowMessageBox(owner, xfLoadResourceString(57376), 0);
    return false;
}

bool xfStatusBar::SetIndicators(const int* ids, int count)
{
    // Bad arguments are refused before anything is cleared, so the old panes survive. A count of 0
    // is valid and empties the bar.
    if (count < 0 || (count > 0 && ids == nullptr))
        return false;
    m_panes.clear();
    m_infos.clear();
    const QFontMetrics fm(font());
    for (int i = 0; i < count; ++i) {
        Pane pane;
        pane.id = ids[i];
        // The width comes from the resource string of the pane's id in the bar's font. A text set
        // later does not widen the pane, so the resource string has to be as long as the longest
        // text expected.
        if (pane.id != IdSeparator)
            pane.width = fm.horizontalAdvance(xfLoadResourceString(pane.id));
        m_panes.append(pane);
        // Both lists grow together. Check looks only at m_infos, yet it also guards the access to
        // m_panes. Colours, texts and styles of earlier panes are lost here.
        m_infos.append(xfPaneInfo());
    }
    updateGeometry();
    update();
    return true;
}

void xfStatusBar::Check(int index) const
{
    // Throws rather than ignoring a bad index; GetItemRect is the exception and returns an empty
    // rectangle.
    if (index < 0 || index >= m_infos.size())
        throw std::out_of_range("xfStatusBar: pane index out of range");
}

quint32 xfStatusBar::ChangePaneStyle(int index, quint32 style)
{
    Check(index);
    // The old style is returned so that a caller can put it back later.
    const quint32 old = m_panes[index].style;
    m_panes[index].style = style;
    update();
    return old;
}

quint32 xfStatusBar::GetPaneStyle(int index) const
{
    Check(index);
    return m_panes[index].style;
}

xfPaneInfo& xfStatusBar::GetPane(int index)
{
    Check(index);
    // Changes made through this reference do not repaint the bar, unlike the setters below. The
    // reference becomes invalid with the next SetIndicators.
    return m_infos[index];
}

void xfStatusBar::SetPaneTextColor(int index, quint32 colour)
{
    // The 0 is an explicit colour, so disabled text becomes black; only -1 would select the halved
    // menu colour.
    GetPane(index).SetTextColors(colour, 0);
    update();
}

void xfStatusBar::SetPaneBackColors(int index, quint32 enabled, qint64 disabled)
{
    GetPane(index).SetBackColors(enabled, disabled);
    update();
}

void xfStatusBar::SetPaneImage(int index, const QString& name, const QString& disabledText)
{
    // This does not change the drawing flags. A pane still marked as a text pane shows the image
    // name as text until its flags say ImagePane.
    GetPane(index).SetImage(name, disabledText);
    update();
}

void xfStatusBar::SetPaneTexts(int index, const QString& enabled, const QString& disabled)
{
    GetPane(index).SetTexts(enabled, disabled);
    update();
}

void xfStatusBar::SetPaneText(int index, const QString& text)
{
    Check(index);
    // This text is a fallback: DrawPane shows it in a text pane only while the text for the
    // current state in the pane info is empty.
    m_panes[index].text = text;
    update();
}

QString xfStatusBar::GetPaneText(int index) const
{
    Check(index);
    return m_panes[index].text;
}

int xfStatusBar::BarHeight() const
{
    return QFontMetrics(font()).height() + 8;
}

QSize xfStatusBar::sizeHint() const
{
    return QSize(200, BarHeight());
}

QSize xfStatusBar::minimumSizeHint() const
{
    return QSize(0, BarHeight());
}

QRect xfStatusBar::GetItemRect(int index) const
{
    if (index < 0 || index >= m_panes.size())
        return QRect();
    // The grip's square is kept free at the right; the stretching pane
    // takes what the fixed panes leave.
    const int top = 2;
    const int h = height() - top - 1;
    int fixed = 0;
    int stretching = -1;
    for (int i = 0; i < m_panes.size(); ++i) {
        // Only the first pane with the stretch style stretches; further ones count as fixed with
        // their own width.
        if ((m_panes[i].style & SBPS_STRETCH) && stretching < 0)
            stretching = i;
        else
            fixed += m_panes[i].width + kPanePadding;
    }
    const int gaps = kGap * int(m_panes.size() - 1);
    // The bar's height is subtracted as the width of the grip's square. At width 400 and height
    // 24, with a stretching pane first and fixed panes of 50 and 60, fixed is 56 + 66 = 122, the
    // gaps are 4 and 400 - 2 - 24 - 4 - 122 = 248 remains. Too narrow a bar gives 0, never a
    // negative width.
    const int free = qMax(0, width() - kLeftMargin - height() - gaps - fixed);
    int x = kLeftMargin;
    for (int i = 0; i < m_panes.size(); ++i) {
        const int w = i == stretching ? free : m_panes[i].width + kPanePadding;
        if (i == index)
            return QRect(x, top, w, h);
        x += w + kGap;
    }
    return QRect();
}

int xfStatusBar::PaneFromPoint(const QPoint& point) const
{
    for (int i = 0; i < m_panes.size(); ++i)
        if (GetItemRect(i).contains(point))
            return i;
    // Points in a gap, in the margin or on the grip belong to no pane.
    return -1;
}

void xfStatusBar::mousePressEvent(QMouseEvent* event)
{
    // The position is in the bar's own coordinates, the ones PaneFromPoint expects.
    if (event->button() == Qt::LeftButton)
        emit leftButtonDown(event->position().toPoint());
    QStatusBar::mousePressEvent(event);
}

void xfStatusBar::DrawPane(QPainter& dc, int index, const QRect& item, quint32 light, quint32 dark)
{
    const Pane& pane = m_panes[index];
    const xfPaneInfo& info = m_infos[index];
    const QRect r = item.adjusted(0, 0, -1, -1);
    auto edges = [&](quint32 topLeft, quint32 bottomRight) {
        dc.setPen(colourOf(topLeft));
        dc.drawLine(r.topLeft(), r.topRight());
        dc.drawLine(r.topLeft(), r.bottomLeft());
        dc.setPen(colourOf(bottomRight));
        dc.drawLine(r.bottomLeft(), r.bottomRight());
        dc.drawLine(r.topRight(), r.bottomRight());
    };
    // SBPS_POPOUT is tested first, so it takes precedence over SBPS_NOBORDERS.
    if (pane.style & SBPS_POPOUT)
        edges(light, dark);
    else if (!(pane.style & SBPS_NOBORDERS))
        edges(dark, light);

    const bool enabled = !(pane.style & SBPS_DISABLED);
    const QRect inner = item.adjusted(1, 1, -1, -1);
    dc.fillRect(inner, colourOf(enabled ? info.m_enabledBackColor : info.m_disabledBackColor));
    // The clip keeps long texts and large images inside this pane; restoring removes it before the
    // next pane is drawn.
    dc.save();
    dc.setClipRect(inner);
    const quint32 kind = info.m_flags & xfPaneInfo::KindMask;
    if (kind == xfPaneInfo::TextPane) {
        QString text = info.GetStateText(enabled);
        if (text.isEmpty())
            text = pane.text;
        if (!text.isEmpty()) {
            dc.setFont(info.m_font);
            dc.setPen(colourOf(enabled ? info.m_enabledTextColor : info.m_disabledTextColor));
            dc.drawText(inner, alignmentOf(info.m_flags & xfPaneInfo::FormatMask), text);
        }
    } else if (kind == xfPaneInfo::ImagePane && !info.GetStateText(enabled).isEmpty()) {
        const QPixmap pm = LoadBitmap(enabled ? info.m_enabledBitmap : info.m_disabledBitmap);
        if (!pm.isNull()) {
            if (info.m_flags & xfPaneInfo::Stretch)
                dc.drawPixmap(inner, pm);
            else
                dc.drawPixmap(inner.topLeft(), pm, QRect(0, 0, inner.width(), inner.height()));
        }
    }
    dc.restore();
}

void xfStatusBar::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    quint32 face, light, dark;
    // In the integrated look the light edge equals the face colour and disappears, which leaves a
    // flatter bar.
    if (xfStyleIntegratedLook()) {
        face = xfGetEnvironment()->GetDrawingStyle()->m_mainFrameBack;
        light = face;
        dark = xfLightenColour(face, 25);
    } else {
        face = systemColour(xfColBtnFace);
        light = systemColour(xfColBtnHighlight);
        dark = systemColour(xfColBtnShadow);
    }
    dc.fillRect(rect(), colourOf(face));
    for (int i = 0; i < m_infos.size(); ++i)
        DrawPane(dc, i, GetItemRect(i), light, dark);

    if (!window()->isMaximized()) {
        const int right = width();
        const int bottom = height();
        const QColor hi = colourOf(systemColour(xfColBtnHighlight));
        const QColor shadow = colourOf(systemColour(xfColBtnShadow));
        for (int i = 1; i <= 17; ++i) {
            const int m = i % 4;
            if (m == 2)
                continue;
            dc.setPen(m == 1 ? hi : shadow);
            dc.drawLine(right - i, bottom - 1, right - 1, bottom - i);
        }
    }
}
