/*
 * Draws the cells of a grid and supplies their editors, with one class per kind of cell. A cell's
 * look and value come in through its CellStyle; the base class paints background, then bitmap or
 * text, and gives neutral answers for editing, which the derived kinds replace. An edit cell
 * creates a widget, loads it from the style and later hands back its text, while a check box works
 * without a widget and changes its value straight from mouse and key events. Masked cells share
 * the mask functions in the middle: a kit mask is split into positions and a prompt, which then
 * serve display, the line edit's own mask and editing by position.
 */
#include "subfile/grid/CellControl.h"

#include "controls/xfMaskedEdit.h"
#include "subfile/grid/GridView.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionViewItem>

namespace {

const QColor kGridLine(0xC0, 0xC0, 0xC0);
const QColor kPatternBackground(Qt::white);

// The value that counts as checked is the style's user data, or "1" when that is empty. Drawing
// and toggling both ask here, so they agree on it.
QString checkedValue(const CellStyle& style)
{
    const QString value = style.GetUserData().toString();
    return value.isEmpty() ? QStringLiteral("1") : value;
}

} // namespace

void CellControl::DrawBackground(QPainter& painter, const QRect& rect, const CellStyle& style,
                                 const QStyleOptionViewItem& option)
{
    // A brush of the style (a gradient, the selection's pattern) wins over
    // the palette's highlight: a grid that marks its selection in the
    // style gives the brush.
    if (style.Has(CellStyle::HasInteriorBrush)) {
        const QBrush& brush = style.GetInteriorBrush();
        // A pattern's empty places show the pattern background.
        if (brush.style() >= Qt::Dense1Pattern && brush.style() <= Qt::DiagCrossPattern)
            painter.fillRect(rect, kPatternBackground);
        painter.fillRect(rect, brush);
    } else {
        // In this branch the selection's highlight replaces even an interior colour the style has
        // set. Without a valid interior the palette's base colour fills the cell.
        QColor interior = style.GetInterior().isValid() ? style.GetInterior() : option.palette.color(QPalette::Base);
        if (option.state & QStyle::State_Selected)
            interior = option.palette.color(QPalette::Highlight);
        painter.fillRect(rect, interior);
    }
    if (style.GetBorders()) {
        painter.setPen(kGridLine);
        // Only the right and bottom edges are drawn; the left and top lines come from the
        // neighbouring cells, so no line is doubled.
        painter.drawLine(rect.topRight(), rect.bottomRight());
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    }
}

void CellControl::DrawText(QPainter& painter, const QRect& rect, const CellStyle& style, const QString& text)
{
    if (text.isEmpty())
        return;
    if (style.Has(CellStyle::HasFont))
        painter.setFont(style.GetFont());
    QColor colour = style.GetTextColor().isValid() ? style.GetTextColor() : QColor(Qt::black);
    // Grey is set last, so a disabled cell is grey even when its style or the selection gave a
    // text colour.
    if (!style.GetEnabled())
        colour = QColor(Qt::gray);
    painter.setPen(colour);
    int flags = int(style.GetAlignment());
    if (style.GetWrapText())
        flags |= Qt::TextWordWrap;
    painter.drawText(rect.adjusted(2, 0, -2, 0), flags, text);
}

QPixmap CellControl::KitBitmap(const QString& value)
{
    // "#BMP(2052)" or "#BMP("FOLDER_PLUS")": the grid's own bitmap of that
    // name.
    if (!value.startsWith(QLatin1String("#BMP("), Qt::CaseInsensitive) || !value.endsWith(QLatin1Char(')')))
        return {};
    // The value has 5 characters before the name and 1 after it: "#BMP(2052)" is 10 long, so 4
    // characters from position 5 give "2052".
    QString name = value.mid(5, value.size() - 6).trimmed();
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        name = name.mid(1, name.size() - 2);
    // A slash would lead out of the plain file name pattern used below, so such a name gives a
    // null pixmap, as an empty one does.
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return {};
    QPixmap bitmap;
    const QString key = QStringLiteral("qvgrid:") + name;
    // The key keeps the case of the name while the resource path uses upper case, so two spellings
    // load the same picture into two cache entries. A failed load is not cached and is tried again
    // at the next drawing.
    if (!QPixmapCache::find(key, &bitmap) && bitmap.load(QStringLiteral(":/images/bmp%1.png").arg(name.toUpper())))
        QPixmapCache::insert(key, bitmap);
    return bitmap;
}

void CellControl::DrawBitmap(QPainter& painter, const QRect& rect, const CellStyle& style, const QPixmap& bitmap)
{
    // Width and height are limited separately and the pixmap is scaled into the target: a 16x16
    // bitmap in a 40x10 cell is drawn 16x10.
    const QSize size = bitmap.size().boundedTo(rect.size());
    const QRect target = QStyle::alignedRect(Qt::LeftToRight, style.GetAlignment(), size, rect);
    painter.drawPixmap(target, bitmap);
}

void CellControl::Draw(QPainter& painter, const QRect& rect, const CellStyle& style,
                       const QStyleOptionViewItem& option) const
{
    DrawBackground(painter, rect, style, option);
    // A value that names a loadable bitmap shows the picture instead of text. If the bitmap cannot
    // be loaded, the value itself is drawn as text.
    if (const QPixmap bitmap = KitBitmap(style.GetValue()); !bitmap.isNull()) {
        painter.save();
        painter.setClipRect(rect);
        DrawBitmap(painter, rect, style, bitmap);
        painter.restore();
        return;
    }
    // DrawText changes the painter's pen and font; save and restore keep these and the clip from
    // reaching the next cell.
    painter.save();
    painter.setClipRect(rect);
    // A text colour set in the style stays in force on a selected cell. Otherwise a copy of the
    // style takes the highlight's text colour, which leaves the caller's style unchanged.
    if (option.state & QStyle::State_Selected && !style.GetTextColor().isValid()) {
        CellStyle selected = style;
        selected.SetTextColor(option.palette.color(QPalette::HighlightedText));
        DrawText(painter, rect, selected, style.GetValue());
    } else {
        DrawText(painter, rect, style, style.GetValue());
    }
    painter.restore();
}

bool CellControl::GetControlText(const CellStyle& style, QString& shown) const
{
    shown = style.GetValue();
    return true;
}

bool CellControl::SetControlText(GridView& grid, int row, int col, const QString& text, const CellStyle& style) const
{
    (void)style;
    return grid.StoreCellValue(row, col, text);
}

QWidget* CellControl::CreateEditor(QWidget* parent, const CellStyle& style) const
{
    (void)parent;
    (void)style;
    // Null means that this kind of cell has no editor widget; derived kinds that edit in place
    // return one.
    return nullptr;
}

void CellControl::SetEditorValue(QWidget* editor, const CellStyle& style) const
{
    (void)editor;
    (void)style;
}

QString CellControl::GetEditorValue(QWidget* editor) const
{
    (void)editor;
    return {};
}

bool CellControl::HandleEvent(QEvent* event, const QRect& rect, const CellStyle& style, QString& value) const
{
    (void)event;
    (void)rect;
    (void)style;
    (void)value;
    // False says the event was not used, and `value` is left as it came in.
    return false;
}

QLineEdit* CellEdit::NewLineEdit(QWidget* parent) const
{
    return new QLineEdit(parent);
}

QString CellEdit::InputMask(const CellStyle& style) const
{
    return style.GetMask();
}

QWidget* CellEdit::CreateEditor(QWidget* parent, const CellStyle& style) const
{
    QLineEdit* edit = NewLineEdit(parent);
    edit->setFrame(false);
    // A length of zero or less keeps the line edit's own limit. Once an input mask is set below,
    // Qt takes the maximum length from the mask instead.
    if (style.GetMaxLength() > 0)
        edit->setMaxLength(style.GetMaxLength());
    const QString mask = InputMask(style);
    if (!mask.isEmpty())
        edit->setInputMask(mask);
    if (style.Has(CellStyle::HasFont))
        edit->setFont(style.GetFont());
    edit->setAlignment(style.GetAlignment() & Qt::AlignHorizontal_Mask);
    return edit;
}

void CellEdit::SetEditorValue(QWidget* editor, const CellStyle& style) const
{
    // The cast gives null for any other widget, and for null itself, so the call then does
    // nothing; GetEditorValue answers an empty string in that case.
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        edit->setText(style.GetValue());
}

QString CellEdit::GetEditorValue(QWidget* editor) const
{
    auto* edit = qobject_cast<QLineEdit*>(editor);
    return edit ? edit->text() : QString();
}

namespace {

// Splits a kit mask into its positions and its prompt character.
void splitKitMask(const QString& kitMask, QString& positions, QChar& prompt)
{
    // "##/##;_" splits into the positions "##/##" and the prompt "_". Without a semicolon, or with
    // nothing behind it, the prompt is a blank.
    const qsizetype semicolon = kitMask.indexOf(QLatin1Char(';'));
    positions = semicolon < 0 ? kitMask : kitMask.left(semicolon);
    prompt = semicolon >= 0 && semicolon + 1 < kitMask.size() ? kitMask.at(semicolon + 1) : QLatin1Char(' ');
}

bool isKitPlaceholder(QChar c)
{
    return c == QLatin1Char('#') || c == QLatin1Char('&') || QStringLiteral("AaNnXx90Dd").contains(c);
}

} // namespace

GridMaskText::GridMaskText(const QString& kitMask)
{
    splitKitMask(kitMask, m_positions, m_prompt);
}

bool GridMaskText::IsEditable(int pos) const
{
    // The range is tested before the character is read, so callers may pass -1 or Size(). The
    // searches and groupEnd depend on this at the ends of the mask.
    return pos >= 0 && pos < Size() && isKitPlaceholder(m_positions.at(pos));
}

int GridMaskText::NextEditable(int pos) const
{
    // The search includes `pos` itself, while PreviousEditable looks strictly before it. In
    // "##/##", the next editable place from 2 is 3, and the previous one from 3 is 1.
    for (int at = qMax(0, pos); at < Size(); ++at)
        if (IsEditable(at))
            return at;
    return -1;
}

int GridMaskText::PreviousEditable(int pos) const
{
    for (int at = qMin(pos, Size()) - 1; at >= 0; --at)
        if (IsEditable(at))
            return at;
    return -1;
}

int GridMaskText::groupEnd(int pos) const
{
    // A group is a run of editable places between separators, and `pos` must already lie in one:
    // in "##/##" the group of 0 ends at 1.
    int end = pos;
    while (IsEditable(end + 1))
        ++end;
    return end;
}

bool GridMaskText::Accepts(int pos, QChar c) const
{
    // Control characters are refused before the mask character is looked at, so not even the
    // places "&", "X" and "x", which reach the default case, take them.
    if (!IsEditable(pos) || c.unicode() < 0x20 || c.unicode() == 0x7F)
        return false;
    switch (m_positions.at(pos).unicode()) {
    case '#':
    case '0':
    case '9':
    case 'D':
    case 'd':
        return c.isDigit();
    case 'A':
    case 'a':
        return c.isLetter();
    case 'N':
    case 'n':
        return c.isLetterOrNumber();
    default:
        return true;
    }
}

bool GridMaskText::Fits(const QString& shown) const
{
    if (shown.size() != m_positions.size())
        return false;
    for (int at = 0; at < Size(); ++at) {
        const QChar c = shown.at(at);
        // An editable place may hold the prompt, a blank or a character it accepts; a separator
        // must be there exactly as in the mask.
        if (IsEditable(at) ? !(c == m_prompt || c == QLatin1Char(' ') || Accepts(at, c)) : c != m_positions.at(at))
            return false;
    }
    return true;
}

QString GridMaskText::Delete(const QString& shown, int from, int to) const
{
    QString result = shown;
    if (result.size() != m_positions.size())
        return result;
    // The range runs from `from` up to but not including `to`, and each group closes up by itself,
    // so no character crosses a separator. With the mask "####/##" and the prompt "_", deleting 1
    // to 3 from "1234/56" gives "14__/56".
    for (int start = NextEditable(from); start >= 0 && start < to;) {
        const int end = groupEnd(start);
        // The places of this group that go, and the ones that close up.
        const int last = qMin(end, to - 1);
        const int gone = last - start + 1;
        // Going left to right is needed here: each character comes from a place further right that
        // has not been overwritten yet. Places with no character left to move in get the prompt.
        for (int at = start; at <= end; ++at)
            result[at] = at + gone <= end ? result.at(at + gone) : m_prompt;
        start = NextEditable(end + 1);
    }
    return result;
}

QString GridMaskText::Put(const QString& shown, int pos, QChar c, bool insert) const
{
    QString result = shown;
    if (result.size() != m_positions.size() || !Accepts(pos, c))
        return result;
    const int end = groupEnd(pos);
    // Inserting needs a free last place in the group; in a full group the character overwrites
    // instead. With "####", putting 9 at 1 turns "12__" into "192_", but "1234" into "1934".
    if (insert && (result.at(end) == m_prompt || result.at(end) == QLatin1Char(' '))) {
        // The shift runs from the right end so that each character is copied before its place is
        // overwritten.
        for (int at = end; at > pos; --at)
            result[at] = result.at(at - 1);
    }
    result[pos] = c;
    return result;
}

QString GridInputMask(const QString& kitMask)
{
    QString positions;
    QChar prompt;
    splitKitMask(kitMask, positions, prompt);
    // Only the separators the line edit would read as mask characters are
    // escaped: the kit's own placeholders pass through.
    return xfLineEditMask(positions, prompt, QStringLiteral("><!\\[]{}"), true);
}

bool GridMaskedText(const QString& kitMask, const QString& value, QString& shown)
{
    QString positions;
    QChar prompt;
    splitKitMask(kitMask, positions, prompt);
    shown.clear();
    qsizetype next = 0;
    for (const QChar c : positions) {
        if (isKitPlaceholder(c)) {
            // Characters are placed without a check against the placeholder's kind; a value that
            // runs out is filled up with the prompt.
            shown += next < value.size() ? value.at(next++) : prompt;
        } else {
            // A separator in the value is used up when it stands where the mask has it, so for
            // "##/##" both "1225" and "12/25" show as "12/25".
            if (next < value.size() && value.at(next) == c)
                ++next;
            shown += c;
        }
    }
    // False means characters were left over, as with "12256" in "##/##"; `shown` then holds only
    // the part that found a place.
    return next >= value.size();
}

QString CellMaskEdit::InputMask(const CellStyle& style) const
{
    return GridInputMask(style.GetMask());
}

bool CellMaskEdit::GetControlText(const CellStyle& style, QString& shown) const
{
    shown.clear();
    // An empty value shows as an empty cell, not as a row of prompts and separators.
    if (style.GetValue().isEmpty())
        return true;
    return GridMaskedText(style.GetMask(), style.GetValue(), shown);
}

void CellMaskEdit::Draw(QPainter& painter, const QRect& rect, const CellStyle& style,
                        const QStyleOptionViewItem& option) const
{
    QString shown;
    CellStyle masked = style;
    // A value too long for its mask is drawn as an empty cell rather than cut off. The mask is
    // applied to a copy, so the stored value stays as it is.
    masked.SetValue(GetControlText(style, shown) ? shown : QString());
    CellEdit::Draw(painter, rect, masked, option);
}

QWidget* CellEditWithScroll::CreateEditor(QWidget* parent, const CellStyle& style) const
{
    // Of the style only the font is used for this editor; the mask and the maximum length have no
    // effect on it.
    auto* edit = new QPlainTextEdit(parent);
    edit->setFrameShape(QFrame::NoFrame);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    if (style.Has(CellStyle::HasFont))
        edit->setFont(style.GetFont());
    return edit;
}

void CellEditWithScroll::SetEditorValue(QWidget* editor, const CellStyle& style) const
{
    if (auto* edit = qobject_cast<QPlainTextEdit*>(editor))
        edit->setPlainText(style.GetValue());
}

QString CellEditWithScroll::GetEditorValue(QWidget* editor) const
{
    auto* edit = qobject_cast<QPlainTextEdit*>(editor);
    return edit ? edit->toPlainText() : QString();
}

void CellCheckBox::Draw(QPainter& painter, const QRect& rect, const CellStyle& style,
                        const QStyleOptionViewItem& option) const
{
    DrawBackground(painter, rect, style, option);
    QStyleOptionButton box;
    // The box is 13 pixels wide at most and otherwise leaves 2 pixels of the shorter side free: a
    // 40x12 cell gets a box of 10.
    const int side = qMin(13, qMin(rect.width(), rect.height()) - 2);
    box.rect = QRect(0, 0, side, side);
    box.rect.moveCenter(rect.center());
    box.state = QStyle::State_Enabled;
    // Read-only cells look disabled as well, which matches HandleEvent, where both conditions
    // refuse the toggle.
    if (!style.GetEnabled() || style.GetReadOnly())
        box.state &= ~QStyle::State_Enabled;
    box.state |= style.GetValue() == checkedValue(style) ? QStyle::State_On : QStyle::State_Off;
    // The widget's own style is preferred, so a style set on the grid also shapes the box; without
    // a widget the application's style draws it.
    QStyle* qs = option.widget ? option.widget->style() : QApplication::style();
    qs->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &painter, option.widget);
}

bool CellCheckBox::HandleEvent(QEvent* event, const QRect& rect, const CellStyle& style, QString& value) const
{
    if (style.GetReadOnly() || !style.GetEnabled())
        return false;
    bool toggle = false;
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Only the place of release is tested, not where the button was pressed.
        toggle = mouse->button() == Qt::LeftButton && rect.contains(mouse->position().toPoint());
    } else if (event->type() == QEvent::KeyPress) {
        toggle = static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
    }
    if (!toggle)
        return false;
    // Unchecking gives an empty string. Any value other than the checked one counts as unchecked,
    // so with the default a cell holding "0" becomes "1" first. The new value is only handed back
    // through `value`; storing it is up to the caller.
    value = style.GetValue() == checkedValue(style) ? QString() : checkedValue(style);
    return true;
}

void CellHeader::Draw(QPainter& painter, const QRect& rect, const CellStyle& style,
                      const QStyleOptionViewItem& option) const
{
    const QColor face = style.GetInterior().isValid() ? style.GetInterior() : option.palette.color(QPalette::Button);
    painter.fillRect(rect, face);
    // Lighter lines at the top and left and darker ones at the bottom and right, both derived from
    // the face colour, make the header look raised whatever interior the style sets.
    painter.setPen(face.lighter(130));
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.drawLine(rect.topLeft(), rect.bottomLeft());
    painter.setPen(face.darker(150));
    painter.drawLine(rect.topRight(), rect.bottomRight());
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.save();
    painter.setClipRect(rect);
    CellStyle caption = style;
    // Centring is only the default: an alignment set in the style is kept.
    if (!style.Has(CellStyle::HasAlignment))
        caption.SetAlignment(Qt::AlignCenter);
    DrawText(painter, rect, caption, style.GetValue());
    painter.restore();
}
