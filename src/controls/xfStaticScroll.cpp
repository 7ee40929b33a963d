/*
 * Runs pieces of text from right to left across a field on a timer. UpdateView cuts the field's
 * value into pieces, RestartTicker measures them and places the first at the right edge, and Tick
 * then moves, drops and adds copies before requesting a repaint. m_pieces holds the texts with the
 * x position of each copy, while m_order lists the piece index of the copies under way, oldest
 * first; the two have to change together. Mouse moves stop the timer over a piece and keep its
 * index in m_hovered, which a button release uses to open the link.
 */
#include "controls/xfStaticScroll.h"

#include "controls/xfButtonControl.h"
#include "controls/xfStaticHyperlink.h"
#include "environment/xfColourValue.h"
#include "model/xfAttribute.h"
#include "model/xfFieldModel.h"
#include "views/xfFormatViewport.h"
#include "model/xfFormatModel.h"
#include "views/xfViewportHelpers.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
QColor toColor(quint32 c)
{
    return QColor(xfGetRValue(c), xfGetGValue(c), xfGetBValue(c));
}

// One name stands for two shades, so the same word differs by use: "RED" is 255, 0, 0 as text and
// 255, 207, 159 as background.
struct NamedColour {
    const char* name;
    QColor text;
    QColor back;
};

const NamedColour kColours[] = {
    {"BLU", QColor(0, 0, 255), QColor(221, 221, 255)},   {"GRN", QColor(51, 149, 53), QColor(221, 255, 221)},
    {"PNK", QColor(255, 0, 255), QColor(255, 221, 255)}, {"RED", QColor(255, 0, 0), QColor(255, 207, 159)},
    {"TRQ", QColor(3, 188, 250), QColor(222, 254, 253)}, {"YLW", QColor(252, 128, 3), QColor(255, 255, 221)},
};

// The digits after `key` ("W:", "H:") in the size attribute; 0 for none.
int sizeValue(const QString& text, const QString& key)
{
    // Digits have to follow the key directly: in "W:40 H:2" the key "W:" gives 40, but "W: 40"
    // gives 0 because the digit run is empty.
    const qsizetype at = text.indexOf(key);
    if (at < 0)
        return 0;
    qsizetype end = at + key.size();
    while (end < text.size() && text.at(end).isDigit())
        ++end;
    return text.mid(at + key.size(), end - at - key.size()).toInt();
}

// The quoted value after `name` and a double quote inside `tag`.
QString quotedAfter(const QString& tag, const char* lower, const char* upper)
{
    // The lower-case key is tried first, then the upper-case one; a mixed "Tc=" is not found. For
    // tc="RED" the value starts four characters after the match, past the key and its quote.
    qsizetype at = tag.indexOf(QLatin1String(lower) + QLatin1Char('"'));
    if (at < 0)
        at = tag.indexOf(QLatin1String(upper) + QLatin1Char('"'));
    if (at < 0)
        return {};
    const qsizetype start = at + qsizetype(qstrlen(lower)) + 1;
    const qsizetype end = tag.indexOf(QLatin1Char('"'), start);
    return end < 0 ? tag.mid(start) : tag.mid(start, end - start);
}
} // namespace

xfStaticScroll::xfStaticScroll()
{
    // This sets the period without starting the timer. It first runs when RestartTicker has a
    // piece to show.
    m_timer.setInterval(kPeriod);
    connect(&m_timer, &QTimer::timeout, this, &xfStaticScroll::Tick);
}

xfStaticScroll::~xfStaticScroll()
{
    m_timer.stop();
}

// An unknown name leaves `colour` as it was. paintEvent relies on that: it fills in the field's
// colour first and lets a known name replace it.
bool xfStaticScroll::TextColourOf(const QString& name, QColor& colour)
{
    for (const NamedColour& c : kColours)
        if (name == QLatin1String(c.name)) {
            colour = c.text;
            return true;
        }
    return false;
}

bool xfStaticScroll::BackColourOf(const QString& name, QColor& colour)
{
    for (const NamedColour& c : kColours)
        if (name == QLatin1String(c.name)) {
            colour = c.back;
            return true;
        }
    return false;
}

bool xfStaticScroll::CreateControl(xfFieldModel* field, xfFormatViewport* owner)
{
    if (!field)
        return false;
    SetModel(field);
    SetOwner(owner);
    xfPixelRect r = field->GetPixelRect();
    // Attribute 2203 can size the field in characters and lines, as "W:40 H:2". The attribute's
    // rule text is used when its value part is empty, and upper-casing lets "w:40" match too.
    if (const xfAttribute* size = field->FindAttribute(2203)) {
        QString value;
        size->GetValuePart(value);
        if (value.isEmpty())
            value = size->m_rule;
        value = value.toUpper();
        const QFontMetrics metrics(GetFieldFont(owner));
        // Integer division drops the fraction: a sample 430 pixels wide gives 7 per character, so
        // W:40 makes the field 280 pixels wide.
        const int charWidth = metrics.horizontalAdvance(xfStaticHyperlink::WidthSample()) / 61;
        const int lineHeight = metrics.height() + 7;
        const int w = sizeValue(value, QStringLiteral("W:"));
        const int h = sizeValue(value, QStringLiteral("H:"));
        if (w > 0)
            r.right = r.left + w * charWidth;
        // A height of 0 or 1 keeps the field's own height, while any positive width applies. With
        // a font height of 16, a line is 23 pixels and H:2 gives 46.
        if (h > 1)
            r.bottom = r.top + h * lineHeight;
        // The new size is written back to the model, so its pixel rectangle agrees with the one
        // used for placement below.
        field->SetPixelRect(r);
    }
    if (!placeControlWindow(*this, *field, owner, r))
        return false;
    // Has to follow the placement, because it reads the widget's current size.
    computeRects();
    return true;
}

void xfStaticScroll::computeRects()
{
    m_outer = rect();
    // The inset of 2 pixels keeps the text clear of the frame. m_inner is also the track: copies
    // enter at its right edge and are dropped past its left.
    m_inner = m_outer.adjusted(2, 2, -2, -2);
}

void xfStaticScroll::resizeEvent(QResizeEvent* event)
{
    xfStaticControl::resizeEvent(event);
    // Tick and PieceAtPoint read m_inner, so it has to follow each resize. Copies under way keep
    // their positions and meet the new edges as they move.
    computeRects();
}

void xfStaticScroll::FieldColors(QColor& text, QColor& back) const
{
    xfFieldModel* field = GetFieldModel();
    if (!field) {
        text = palette().color(QPalette::WindowText);
        back = palette().color(QPalette::Window);
        return;
    }
    quint32 t = field->GetTextColor();
    quint32 b = field->GetBackColor();
    // Conditioned colours work on the packed values, so they are applied before the conversion to
    // QColor.
    ApplyConditionedColors(t, b);
    text = toColor(t);
    back = toColor(b);
}

int xfStaticScroll::UpdateView()
{
    xfFieldModel* field = GetFieldModel();
    if (!field)
        return 1;
    const QString text = field->GetValue();
    // An unchanged value leaves the ticker running from where it is. m_reload forces a rebuild
    // even when the text is the same.
    if (text != m_shownText || m_reload) {
        // Both lists are cleared together, since m_order holds indexes into m_pieces and Tick uses
        // them without a range check.
        m_pieces.clear();
        m_order.clear();
        update();
        if (!text.isEmpty()) {
            // A value without anchors becomes a single piece with no link and no colour names.
            if (!ParseAnchors(text))
                AddPiece(text, QString(), QString(), QString());
            m_shownText = text;
            RestartTicker(true);
        } else {
            m_shownText.clear();
            m_timer.stop();
        }
    }
    return 1;
}

// Appends to m_pieces without clearing them, which UpdateView has done before. The searches for
// "<A", "HREF=" and "</A>" are case-sensitive.
bool xfStaticScroll::ParseAnchors(const QString& value)
{
    bool found = false;
    qsizetype from = 0;
    while (true) {
        const qsizetype open = value.indexOf(QLatin1String("<A"), from);
        if (open < 0)
            break;
        const qsizetype close = value.indexOf(QLatin1Char('>'), open + 2);
        if (close < 0)
            break;
        const QString tag = value.mid(open, close - open + 1);
        QString link;
        const qsizetype href = tag.indexOf(QLatin1String("HREF="));
        if (href >= 0) {
            const qsizetype start = href + 6; // after "HREF=" and its quote
            const qsizetype end = tag.indexOf(QLatin1Char('"'), start);
            link = end < 0 ? tag.mid(start) : tag.mid(start, end - start);
            if (link.left(4).toUpper() == QLatin1String("WWW."))
                link.prepend(QLatin1String("HTTP://"));
        }
        const QString back = quotedAfter(tag, "bc=", "BC=");
        const QString fore = quotedAfter(tag, "tc=", "TC=");
        // For <A>Hi</A> the opening tag closes at index 2 and "</A>" starts at 5, so the text is
        // the two characters from index 3.
        const qsizetype end = value.indexOf(QLatin1String("</A>"), close + 1);
        const QString text = end < 0 ? value.mid(close + 1, value.size() - close - 2) : value.mid(close + 1, end - close - 1);
        AddPiece(text, link, fore, back);
        found = true;
        if (end < 0)
            break;
        // Resuming at the closing tag cannot match it again, because "</A>" does not contain "<A".
        from = end;
    }
    return found;
}

bool xfStaticScroll::AddPiece(const QString& text, const QString& link, const QString& textColour,
                              const QString& backColour)
{
    m_pieces.push_back(std::make_unique<xfTextFrame>(text, link, textColour, backColour));
    return true;
}

bool xfStaticScroll::RestartTicker(bool restart)
{
    (void)restart;
    if (m_pieces.empty())
        return false;
    m_timer.stop();
    m_order.clear();
    // Index 0 here and the position given to the first piece below describe the same copy; one
    // without the other would break Tick's bookkeeping.
    m_order.push_back(0);
    // paintEvent draws with the same font(), so the widths measured here match the text on screen.
    const QFontMetrics metrics(font());
    for (auto& piece : m_pieces) {
        piece->m_width = metrics.horizontalAdvance(piece->m_text);
        piece->m_height = metrics.height();
        piece->m_positions.clear();
    }
    // The start is one past the last inner pixel: with left 2 and width 196 it is 198, so the text
    // begins to show after one tick.
    m_pieces.front()->m_positions.push_back(m_inner.left() + m_inner.width());
    update();
    m_timer.start(kPeriod);
    return true;
}

void xfStaticScroll::Tick()
{
    if (m_pieces.empty() || m_order.empty())
        return;
    // Move every copy one pixel to the left.
    for (auto& piece : m_pieces)
        for (int& x : piece->m_positions)
            --x;
    // Drop the oldest copy once it has passed the left edge.
    const int right = m_inner.left() + m_inner.width();
    // All copies move in step and new ones are appended at the right, so the front position of a
    // piece is its oldest. m_order.front() tells which piece owns the oldest copy of all.
    xfTextFrame& oldest = *m_pieces[size_t(m_order.front())];
    // With left 2, a copy 50 pixels wide is dropped when it reaches x = -48, where its end meets
    // the edge. Position and order entry are removed together.
    if (!oldest.m_positions.empty() && m_inner.left() >= oldest.m_positions.front() + oldest.m_width) {
        oldest.m_positions.erase(oldest.m_positions.begin());
        m_order.erase(m_order.begin());
    }
    // Feed the next piece 10 pixels after the newest.
    if (!m_order.empty()) {
        const xfTextFrame& newest = *m_pieces[size_t(m_order.back())];
        // With the right edge at 198 and a newest copy 50 pixels wide, the next is added when x
        // reaches 137, as 137 + 50 + 10 is 197.
        if (!newest.m_positions.empty() && newest.m_positions.back() + newest.m_width + kGap < right) {
            // The remainder wraps round to the first piece, so a lone piece follows itself.
            const int next = (m_order.back() + 1) % int(m_pieces.size());
            m_pieces[size_t(next)]->m_positions.push_back(right);
            m_order.push_back(next);
        }
    } else {
        // Reached when the last copy has left before a successor was due, as in an inner area only
        // 10 pixels wide. The sequence then starts again with the first piece.
        m_order.push_back(0);
        m_pieces.front()->m_positions.push_back(right);
    }
    update(m_inner);
}

int xfStaticScroll::PieceAtPoint(const QPoint& point) const
{
    const int right = m_inner.left() + m_inner.width();
    for (size_t i = 0; i < m_pieces.size(); ++i) {
        const xfTextFrame& piece = *m_pieces[i];
        // Only the height of the text, centred in the inner area, counts as a hit; points above or
        // below it give -1.
        const int top = m_inner.top() + (m_inner.height() - piece.m_height) / 2;
        for (int x : piece.m_positions) {
            // The box is cut to the visible part: a copy at -20 that is 50 wide, with left 2,
            // covers x from 2 to 29. The -1 is there because these QRect corners are inclusive.
            const QRect box(QPoint(std::max(x, m_inner.left()), top),
                            QPoint(std::min(x + piece.m_width, right) - 1, top + piece.m_height - 1));
            if (box.contains(point))
                return int(i);
        }
    }
    return -1;
}

void xfStaticScroll::paintEvent(QPaintEvent* event)
{
    (void)event;
    QPainter dc(this);
    QColor text;
    QColor back;
    FieldColors(text, back);
    dc.fillRect(m_outer, back);
    xfFieldModel* field = GetFieldModel();
    // A field that is no longer displayed, or whose record is not written, hides itself at its
    // next paint.
    if (!field || !field->IsDisplayed() || !xfIsRecordWritten(GetOwningFormat())) {
        hide();
        return;
    }
    // A sunken frame around the text area.
    const QPalette& pal = palette();
    dc.setPen(pal.color(QPalette::Dark));
    dc.drawLine(m_outer.topLeft(), m_outer.topRight());
    dc.drawLine(m_outer.topLeft(), m_outer.bottomLeft());
    dc.setPen(pal.color(QPalette::Light));
    dc.drawLine(m_outer.bottomLeft(), m_outer.bottomRight());
    dc.drawLine(m_outer.topRight(), m_outer.bottomRight());
    // Copies entering or leaving stretch beyond the inner area; without the clip they would be
    // painted over the frame.
    dc.setClipRect(m_inner);
    dc.setFont(font());
    const int right = m_inner.left() + m_inner.width();
    for (const auto& piece : m_pieces) {
        QColor fore = text;
        QColor fill = back;
        TextColourOf(piece->m_textColour, fore);
        BackColourOf(piece->m_backColour, fill);
        for (int x : piece->m_positions) {
            const QRect box(QPoint(x, m_inner.top()), QPoint(std::min(x + piece->m_width, right), m_inner.bottom()));
            dc.fillRect(box, fill);
            dc.setPen(fore);
            // Host text is drawn as it stands: no mnemonic, no markup.
            dc.drawText(QRect(x, m_inner.top(), piece->m_width + 1, m_inner.height()),
                        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, piece->m_text);
        }
    }
}

int xfStaticScroll::DoDataExchange(int save)
{
    if (!save) {
        // A load restarts the ticker even if the value is the same. The flag is lowered at once so
        // that later refreshes leave an unchanged text running.
        m_reload = true;
        UpdateView();
        m_reload = false;
    }
    return 1;
}

void xfStaticScroll::OnMouseMove(int flags, int x, int y)
{
    (void)flags;
    // The coordinates arrive as screen positions and are converted, because PieceAtPoint works in
    // the widget's own.
    m_hovered = PieceAtPoint(mapFromGlobal(QPoint(x, y)));
    if (m_hovered < 0) {
        // Moving off a piece while still inside the field counts as leaving, so the ticker
        // resumes.
        OnMouseLeave();
        return;
    }
    m_timer.stop();
    if (!m_pieces[size_t(m_hovered)]->m_link.isEmpty())
        setCursor(Qt::PointingHandCursor);
}

int xfStaticScroll::OnMouseLeave()
{
    // The timer is started only when it is stopped: this also runs on moves between pieces, and
    // restarting an active timer each time would keep postponing the next step.
    if (!m_pieces.empty() && !m_timer.isActive())
        m_timer.start(kPeriod);
    setCursor(Qt::ArrowCursor);
    return 0;
}

void xfStaticScroll::leaveEvent(QEvent* event)
{
    // Forgetting the piece keeps a later button release from opening its link.
    m_hovered = -1;
    OnMouseLeave();
    xfStaticControl::leaveEvent(event);
}

int xfStaticScroll::OnLButtonUp(int x, int y)
{
    (void)x;
    (void)y;
    // The piece comes from the last mouse move, not from x and y. The value may have been rebuilt
    // with fewer pieces since then, hence the range check.
    if (m_hovered < 0 || size_t(m_hovered) >= m_pieces.size() || !GetFieldModel())
        return 0;
    const QString& link = m_pieces[size_t(m_hovered)]->m_link;
    if (link.isEmpty())
        return 0;
    return xfGetViewportCommandHelpers().ExecuteObject(link, GetRecordFormat()) ? 1 : 0;
}
