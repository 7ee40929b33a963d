/*
 * Shows a host field as a push button with an icon, caption and lamp, and answers a click with
 * Enter or a function key. CreateControl ties the button to its field and places it; each later
 * showing or data exchange re-reads the field through UpdateCaption and UpdateCheckState, whose
 * results DrawItem paints. Left-button and Space or Enter input runs through onLButtonDown and
 * onLButtonUp, which keep the press state themselves and emit clicked; the constructor's
 * connection carries that signal to OnClicked. The key sent is the one the latest UpdateCaption
 * parsed, so the caption must be refreshed whenever the field's value changes.
 */
#include "controls/xfButtonXP.h"
#include "host/ui/xfHostText.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfColourValue.h"
#include "environment/xfDrawingStyle.h"
#include "environment/ui/xf400UIEnvironmentControl.h"
#include "foundation/ZDFFile.h"
#include "bars/xfPicture.h"
#include "model/xfAttribute.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfInd99Model.h"
#include "shell/CIconInfo.h"
#include "shell/xfDrawingAndFormatting.h"
#include "views/xfFormatViewport.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTemporaryDir>
#include <QToolTip>
#include <qdrawutil.h>

#include <array>

namespace {

// Parts and states of the visual style's push button.
constexpr int BP_PUSHBUTTON = 1;
constexpr int PBS_NORMAL = 1;
constexpr int PBS_HOT = 2;
constexpr int PBS_PRESSED = 3;
constexpr int PBS_DISABLED = 4;
constexpr int PBS_DEFAULTED = 5;

// The highest function key a button sends; any other number sends Enter.
constexpr int kLastFunctionKey = 24;

QColor colourOf(quint32 c)
{
    return QColor(xfGetRValue(c), xfGetGValue(c), xfGetBValue(c));
}

// Host values arrive padded with blanks.
QString withoutTrailingBlanks(const QString& text)
{
    // Leading blanks stay. A value of blanks alone comes back empty, which UpdateCaption takes as
    // the order to remove the icon.
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1).isSpace())
        --n;
    return text.left(n);
}

// A name the host gives that may only ever be a plain file name.
bool isPlainName(const QString& name)
{
    // The name is appended to the resource directory, so a separator or a dot name would make the
    // path point at something other than a file directly in it.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

// The lamps in the button's corner: a small round light with a darker rim.
void drawLamp(QPainter& dc, const QRect& box, const QColor& colour)
{
    // Pen, brush and render hint are restored at the end, so the lamp's colours do not carry over
    // into the drawing that follows.
    dc.save();
    dc.setRenderHint(QPainter::Antialiasing, false);
    dc.setPen(colour.darker(160));
    dc.setBrush(colour);
    // The uneven trim makes the light round: a box of 8 by 10 becomes an ellipse rectangle of 7 by
    // 7.
    dc.drawEllipse(box.adjusted(0, 1, -1, -2));
    dc.restore();
}

} // namespace

xfButtonXP::xfButtonXP()
{
    // Without tracking, Qt reports moves only while a button is held, and the hover state in
    // mouseMoveEvent would not follow a free pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // The mouse and key handlers below emit clicked themselves instead of leaving it to Qt's press
    // logic, so this connection is how their clicks reach OnClicked.
    connect(this, &QAbstractButton::clicked, this, [this] { OnClicked(); });
}

xfButtonXP::~xfButtonXP()
{
    if (m_theme)
        m_themeHelper.CloseThemeData(m_theme);
}

// --- creation and showing ------------------------------------------------------------

bool xfButtonXP::CreateControl(xfFieldModel* field, xfFormatViewport* owner)
{
    if (!field || !owner)
        return false;
    SetModel(field);
    SetOwner(owner);
    // The field's own pixel size, when the display file gives one.
    xfPixelRect rect = field->GetPixelRect();
    // Zero or a negative number leaves the field's own extent in that direction. A given height is
    // raised to at least 16 pixels: 10 becomes 16, 30 stays 30.
    const int width = field->Settings().m_imageWidth;
    const int height = field->Settings().m_imageHeight;
    if (width > 0)
        rect.right = rect.left + width;
    if (height > 0)
        rect.bottom = rect.top + qMax(height, 16);
    field->SetPixelRect(rect);
    owner->ApplyFieldTrims(field);
    PreSubclassWindow(field->Def().m_Style | kButtonStyle);
    // The rectangle is read back from the field, not taken from the local copy, so that a change
    // made by ApplyFieldTrims counts in the placement.
    if (!placeControlWindow(*this, *field, owner, field->GetPixelRect()))
        return false;
    return true;
}

void xfButtonXP::ShowViewport()
{
    xfFieldModel* field = GetFieldModel();
    xfFormatModel* format = GetOwningFormat();
    // Both the format and the field must be visible. Caption and lamp are brought up to date
    // before the widget appears, so it does not show the previous record's state.
    if (field && format && format->IsVisible() && field->IsVisible()) {
        UpdateCaption();
        UpdateCheckState();
        xfFieldViewport::ShowViewport();
    } else {
        hide();
    }
}

int xfButtonXP::DoDataExchange(int save)
{
    // Data flows only from the field to the button here: with save set nothing is stored. Text
    // meant for the host goes through SetModelText instead.
    if (!save) {
        UpdateCaption();
        UpdateCheckState();
    }
    return 1;
}

// --- caption, icon and key ---------------------------------------------------------

void xfButtonXP::UpdateCaption()
{
    // The caption has two origins. If m_optionF1 names a field, that field's value is read as
    // icon, caption and key separated by colons; otherwise the button's own field supplies the
    // caption and the key stays Enter.
    xfFieldModel* field = GetFieldModel();
    if (!field)
        return;
    QString keyText = QStringLiteral("ENTER");
    QString caption;
    const QString sourceName = field->Rare().m_optionF1.trimmed();
    if (!sourceName.isEmpty()) {
        xfFormatModel* format = GetOwningFormat();
        auto* source = format ? dynamic_cast<xfFieldModel*>(format->FindField(sourceName, false)) : nullptr;
        if (source) {
            const QString value = withoutTrailingBlanks(source->GetValue());
            const qsizetype colon = value.indexOf(QLatin1Char(':'));
            if (value.isEmpty()) {
                SetIcon(QPixmap(), false);
                // Forgetting the name lets the same icon load again later, since LoadIconByName
                // returns at once for a name it already holds.
                m_iconName.clear();
            } else if (colon >= 0) {
                // For example, "SAVE.ZDF:>Save:CF06" loads the icon SAVE.ZDF, gives the caption
                // ">Save", which becomes "&Save" below, and selects function key 6. Without the
                // second colon the whole rest is the caption and the key stays Enter.
                LoadIconByName(value.left(colon));
                const QString rest = value.mid(colon + 1);
                const qsizetype second = rest.indexOf(QLatin1Char(':'));
                if (second >= 0) {
                    caption = rest.left(second);
                    keyText = rest.mid(second + 1);
                } else {
                    caption = rest;
                }
            }
        }
    } else {
        caption = field->GetValue();
        if (caption.isEmpty()) {
            // Only an empty value falls through to here. Attribute 101 then takes precedence over
            // the field's description.
            if (xfAttribute* rule = field->FindAttribute(101))
                rule->GetValuePart(caption);
            else
                caption = field->GetDescription();
        }
    }
    // ">" before a character marks that character as the mnemonic.
    const qsizetype mark = caption.indexOf(QLatin1Char('>'));
    // Only the first ">" is looked at. ">Save" becomes "&Save", while "A > B" and ">> Next" stay
    // as they are because a blank or another ">" follows the mark.
    if (mark >= 0
        && (mark + 1 == caption.size()
            || (caption.at(mark + 1) != QLatin1Char(' ') && caption.at(mark + 1) != QLatin1Char('>'))))
        caption[mark] = QLatin1Char('&');
    // Zero means Enter. It is set first so that a key from an earlier value does not survive when
    // the new one names none or is out of range: "CF24" gives 24, "CF25" leaves 0.
    m_functionKey = 0;
    if (keyText.startsWith(QLatin1String("CF"))) {
        const qint64 key = xfWideToInt(keyText.mid(2));
        // Only the keys a keyboard has: a number past them would reach the
        // controller as an unrelated command.
        if (key >= 1 && key <= kLastFunctionKey)
            m_functionKey = int(key);
    }
    if (text() != caption)
        setText(caption);
}

int xfButtonXP::ServerIconEdge(int width, int height)
{
    // The shorter side decides, and each size above 16 needs at least 5 pixels more than the icon
    // itself: 53 for 48, 37 for 32, 29 for 24. A button of 120 by 40 therefore gets 32; below 29
    // the answer is 16, however small the button.
    const int side = qMin(width, height);
    if (side >= 261)
        return 256;
    if (side >= 53)
        return 48;
    if (side > 36)
        return 32;
    if (side > 28)
        return 24;
    return 16;
}

void xfButtonXP::LoadIconByName(const QString& name)
{
    if (name.isEmpty() || name == m_iconName)
        return;
    // The name is kept before the load is tried, so a name that yields no picture is not looked up
    // again at every caption refresh.
    m_iconName = name;
    const QString upper = name.toUpper();
    QPixmap icon;
    int size = 0;
    bool owned = false;
    xfDrawingAndFormatting* drawing = xfGetDrawingAndFormatting();
    // The first character or the ending selects the source: "%" or "#" marks icon codes, ".ZDF" a
    // server file. The test uses the upper-case copy, but the loaders receive the name as the host
    // wrote it. Any other name loads nothing.
    if (upper.startsWith(QLatin1Char('%')) || upper.startsWith(QLatin1Char('#'))) {
        if (drawing) {
            std::unique_ptr<CIconInfo> info;
            icon = drawing->GetIconForCodes(name, info, rect());
            size = icon.width();
            owned = true;
        }
    } else if (upper.endsWith(QLatin1String(".ZDF"))) {
        size = ServerIconEdge(width(), height());
        icon = loadServerImage(name, size);
    }
    if (!icon.isNull()) {
        SetIcon(icon, owned);
        m_iconSize = size;
    }
    const QFontMetrics metrics(font());
    const int zeroWidth = metrics.horizontalAdvance(QLatin1Char('0'));
    // The caption is dropped when less than two digits' width remains beside the icon. With a
    // 32-pixel icon and digits 7 pixels wide, a 60-pixel button leaves 16 and keeps its text; a
    // 56-pixel one leaves 12 and shows the icon alone.
    if (width() - m_iconSize - 12 < 2 * zeroWidth)
        m_hideText = true;
    if (height() < 2 * metrics.height())
        m_short = true;
}

QPixmap xfButtonXP::loadServerImage(const QString& name, int edge)
{
    xfDrawingAndFormatting* drawing = xfGetDrawingAndFormatting();
    // Each failure in this method returns a null pixmap, which LoadIconByName takes as no icon and
    // does not pass to SetIcon.
    if (!drawing || !isPlainName(name))
        return {};
    const QString local = xfGetEnvironment()->GetResourceDirectory() + QLatin1Char('/') + name;
    const QPixmap icon = drawing->LoadServerIcon(local, name, edge, edge);
    if (!icon.isNull())
        return icon;
    // A container that holds a picture (a JPEG) rather than an icon is kept
    // by the icon read; the picture object reads it and it is fitted into
    // the icon's square.
    const QFileInfo container(local);
    if (!container.isFile() || container.isSymLink())
        return {};
    // The folder and the unpacked picture are deleted when this object goes out of scope, on the
    // failure returns as well.
    QTemporaryDir folder;
    if (!folder.isValid())
        return {};
    const QString unpacked = folder.filePath(QStringLiteral("image"));
    ZDFFile zdf;
    if (!zdf.Open(local, ZDFFile::modeRead))
        return {};
    const int extracted = zdf.ExtractContent(unpacked);
    // Closed before the result is examined, so the container does not stay open when the
    // extraction failed.
    zdf.Close();
    xfPicture picture;
    if (!extracted || !picture.LoadFile(unpacked))
        return {};
    QImage square(edge, edge, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::transparent);
    QPainter dc(&square);
    // The picture keeps its proportions and is centred: 200 by 100 in a 48-pixel square becomes 48
    // by 24, drawn at 0, 12 with transparent bands above and below.
    const QSize fitted = picture.GetPixelSize(dc).scaled(edge, edge, Qt::KeepAspectRatio);
    if (fitted.isEmpty())
        return {};
    picture.Draw(dc, (edge - fitted.width()) / 2, (edge - fitted.height()) / 2, fitted.width(), fitted.height());
    dc.end();
    return QPixmap::fromImage(square);
}

void xfButtonXP::SetIcon(const QPixmap& icon, bool owned)
{
    m_icon = icon;
    m_iconOwned = owned;
    // The grey version is made once here, so painting a disabled button only has to choose between
    // two pixmaps. A null icon clears both.
    m_greyIcon = icon.isNull() ? QPixmap() : xfCreateGreyIcon(icon);
    update();
}

QPixmap xfButtonXP::xfCreateGreyIcon(const QPixmap& icon)
{
    if (icon.isNull())
        return {};
    // Entry i is the grey 255 - i.
    static const std::array<QRgb, 256> greys = [] {
        std::array<QRgb, 256> t{};
        for (int i = 0; i < 256; ++i)
            t[size_t(i)] = qRgb(255 - i, 255 - i, 255 - i);
        return t;
    }();
    // ARGB32 gives one QRgb per pixel, as the cast below requires, with colours not multiplied by
    // alpha, so the averages are right for half-transparent pixels too.
    QImage image = icon.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            // The inverted average and the inverted table cancel out, so the result is the plain
            // mean. Pure red has the mean 85, which gives d = 170, and entry 170 is grey 85. White
            // has d = 0 and is moved to entry 1, grey 254.
            const int d = 255 - (qBlue(p) + qGreen(p) + qRed(p)) / 3;
            // A fully transparent black pixel would map to itself, so skipping it changes nothing.
            if (qAlpha(p) == 0 && d == 255)
                continue;
            // White becomes a grey just below it, so it still shows.
            const QRgb grey = greys[size_t(d == 0 ? 1 : d)];
            line[x] = qRgba(qRed(grey), qGreen(grey), qBlue(grey), qAlpha(p));
        }
    }
    return QPixmap::fromImage(image);
}

// --- two-state -----------------------------------------------------------------------

void xfButtonXP::UpdateCheckState()
{
    // Cleared first, so a field without a condition or a format without indicators counts as not
    // set.
    m_twoState = false;
    xfFieldModel* field = GetFieldModel();
    xfFormatModel* format = GetOwningFormat();
    xfInd99Model* indicators = format ? format->GetIndicators() : nullptr;
    if (field && indicators && (field->Settings().m_definitionFlags & xfFieldModel::kConditionedDefinition)) {
        // The lamp belongs to fields with a conditioned definition; m_twoState then holds whether
        // the condition is met now, which DrawItem shows as a red or a grey light.
        m_lamp = true;
        m_twoState = indicators->EvaluateCondition(field->Rare().m_conditionTexts.value(0));
    }
    update();
}

// --- cursor, click and target -----------------------------------------------------

void xfButtonXP::SetCursorField(bool targetRequired)
{
    xfFieldModel* field = GetFieldModel();
    xfFormatModel* format = GetOwningFormat();
    if (!field || !format)
        return;
    // SetModelText asks for this check, so the cursor moves only for a button that has a target
    // field. A click moves it regardless.
    if (targetRequired && field->Rare().m_optionF2.trimmed().isEmpty())
        return;
    format->SetCursorViewport(this);
    xfFormatViewport* owner = GetOwnerFormatViewport();
    // The owning viewport becomes the active one when there is one; the button itself stands in
    // only without an owner.
    format->SetActiveViewport(owner ? static_cast<xfBaseViewport*>(owner) : this);
}

void xfButtonXP::OnClicked()
{
    // The cursor is moved to this button before the key is submitted, so that the submit already
    // finds it there.
    SetCursorField(false);
    if (m_functionKey)
        SubmitFunctionKey(m_functionKey);
    else
        SubmitEnter();
}

// The text goes to the field named by m_optionF2, not to the button's own field. If there is no
// such name, no format or no matching field, the call does nothing and the cursor stays where it
// was.
void xfButtonXP::SetModelText(const QString& text)
{
    xfFieldModel* field = GetFieldModel();
    xfFormatModel* format = GetOwningFormat();
    const QString targetName = field ? field->Rare().m_optionF2.trimmed() : QString();
    if (targetName.isEmpty() || !format)
        return;
    auto* target = dynamic_cast<xfFieldModel*>(format->FindField(targetName, false));
    if (!target)
        return;
    target->SetValue(text, false);
    target->SetChanged(1);
    SetCursorField(true);
}

QString xfButtonXP::GetToolTipText() const
{
    return text().left(79);
}

// --- input -------------------------------------------------------------------------

bool xfButtonXP::event(QEvent* e)
{
    // Sorts events by who sees them first. Tool tips, the pressing keys and the left mouse button
    // are handled here or by Qt directly; everything else is offered to OnControlMessage and
    // reaches QPushButton only when that declines.
    switch (e->type()) {
    case QEvent::ToolTip: {
        const QString tip = GetToolTipText();
        // An empty text hides a tip that may still be showing from another widget.
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), xfPlainToolTip(tip), this);
        return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // Space and Enter press the button itself; the other keys (Tab,
        // function keys) are the form's.
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)
            return QPushButton::event(e);
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        // The left button is the button's own, as a push button's is.
        if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
            return QPushButton::event(e);
        break;
    default:
        break;
    }
    // Qt can deliver events before CreateControl has set a model; those go straight to the base
    // class.
    if (m_model && OnControlMessage(e))
        return true;
    return QPushButton::event(e);
}

void xfButtonXP::onLButtonDown()
{
    m_mouseDown = true;
    m_captured = true;
    m_pointerInside = true;
    // A two-state button flips at the press, not at the release, so the new state shows at once.
    // onLButtonUp flips it back if the pointer has left by then.
    if (m_twoState)
        m_on = !m_on;
    setDown(true);
    update();
}

void xfButtonXP::onLButtonUp(bool inside)
{
    m_mouseDown = false;
    // Qt sends press, release, double click, release. The second press never passed through
    // onLButtonDown, so m_captured is false and the check below would swallow this release; the
    // flag gives it its own way to a click.
    if (m_doubleClick) {
        // The second press of a double click ends as a click of its own.
        setDown(false);
        m_doubleClick = false;
        m_captured = false;
        emit clicked(false);
        return;
    }
    if (m_twoState && !inside) {
        m_on = !m_on;
        update();
    }
    // No press is in progress here, for instance at the release after a double click on a
    // two-state button.
    if (!m_captured)
        return;
    m_captured = false;
    setDown(false);
    update();
    // Emitted last, when the press flags are settled, because the connected OnClicked submits the
    // screen from within this call.
    if (inside)
        emit clicked(false);
}

void xfButtonXP::onLButtonDblClk()
{
    // The second press of a double click does not flip the state again: a double click on a
    // two-state button toggles it once and clicks once when it is released on the button.
    if (m_twoState) {
        setDown(m_on);
        return;
    }
    setDown(true);
    m_doubleClick = true;
}

void xfButtonXP::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    if (focusPolicy() & Qt::ClickFocus)
        setFocus(Qt::MouseFocusReason);
    onLButtonDown();
    e->accept();
}

void xfButtonXP::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    // Qt keeps sending the mouse to the pressed widget, so the release can lie outside it; such a
    // release cancels the press.
    onLButtonUp(rect().contains(e->position().toPoint()));
    e->accept();
}

void xfButtonXP::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    onLButtonDblClk();
    e->accept();
}

void xfButtonXP::mouseMoveEvent(QMouseEvent* e)
{
    const bool inside = rect().contains(e->position().toPoint());
    // While a press is held, leaving and re-entering only changes the look. Whether it counts as a
    // click is decided at the release.
    if (m_captured && inside != m_pointerInside) {
        m_pointerInside = inside;
        // A push button shows pressed only while the pointer is on it.
        if (!m_twoState)
            setDown(inside);
        update();
    }
    if (inside != m_hover) {
        m_hover = inside;
        update();
    }
    e->accept();
}

void xfButtonXP::keyPressEvent(QKeyEvent* e)
{
    // Space and Enter behave alike: both press on key down and click on key up. The remaining keys
    // keep Qt's handling.
    const int key = e->key();
    if (key != Qt::Key_Space && key != Qt::Key_Return && key != Qt::Key_Enter) {
        QPushButton::keyPressEvent(e);
        return;
    }
    // A key held down presses the button once.
    if (!e->isAutoRepeat())
        onLButtonDown();
    e->accept();
}

void xfButtonXP::keyReleaseEvent(QKeyEvent* e)
{
    const int key = e->key();
    if (key != Qt::Key_Space && key != Qt::Key_Return && key != Qt::Key_Enter) {
        QPushButton::keyReleaseEvent(e);
        return;
    }
    // The key may have gone down in another widget before the focus came here; without a press
    // seen by this button, its release must not click.
    if (!e->isAutoRepeat() && m_mouseDown)
        onLButtonUp(true);
    e->accept();
}

void xfButtonXP::leaveEvent(QEvent* e)
{
    OnMouseLeave();
    QPushButton::leaveEvent(e);
}

void xfButtonXP::changeEvent(QEvent* e)
{
    // A change of the desktop's style: the theme is opened again at the
    // next drawing.
    if ((e->type() == QEvent::StyleChange || e->type() == QEvent::PaletteChange) && IsThemed()) {
        // The handle is cleared after closing so that the destructor does not close it a second
        // time, and IsThemed answers false until DrawItem has opened the new one.
        m_themeHelper.CloseThemeData(m_theme);
        m_theme = nullptr;
        m_reopenTheme = 1;
    }
    QPushButton::changeEvent(e);
}

void xfButtonXP::OnMouseMove(int flags, int x, int y)
{
    // The position is compared in screen coordinates, unlike in mouseMoveEvent, where it is
    // relative to the widget.
    const bool hover = QRect(mapToGlobal(QPoint(0, 0)), size()).contains(QPoint(x, y));
    if (hover != m_hover) {
        m_hover = hover;
        update();
    }
    xfFieldViewport::OnMouseMove(flags, x, y);
}

int xfButtonXP::OnMouseLeave()
{
    if (m_hover) {
        m_hover = false;
        // Painted at once instead of queued, so the highlight goes as soon as the pointer does.
        repaint();
    }
    return 0;
}

// --- drawing -----------------------------------------------------------------------

bool xfButtonXP::IsThemed() const
{
    return m_theme != nullptr && const_cast<xfThemeHelper&>(m_themeHelper).IsAppThemed();
}

bool xfButtonXP::IsDrawnPressed() const
{
    // Off the button, a held two-state press shows the state a release there would leave. Starting
    // from off, the press sets m_on and draws it sunken; dragging away draws it raised again, and
    // the release then clears m_on.
    if (m_twoState)
        return (m_mouseDown && !m_pointerInside) ? !m_on : m_on;
    return isDown();
}

void xfButtonXP::paintEvent(QPaintEvent* event)
{
    (void)event;
    // Qt draws the widget into its back buffer and shows it in one step.
    QPainter dc(this);
    DrawItem(dc);
}

// Paints from back to front: background, face and edge, lamp, icon, caption, focus frame. The
// order matters because each step covers what lies under it.
void xfButtonXP::DrawItem(QPainter& dc)
{
    QRect item = rect();
    const xfDrawingStyle* style = xfGetEnvironment() ? xfGetEnvironment()->GetDrawingStyle() : nullptr;
    dc.fillRect(item, style ? colourOf(style->GetOptionsBarColor()) : palette().color(QPalette::Window));
    // Reopened before IsThemed is asked below, so this same paint already uses the new theme.
    if (m_reopenTheme) {
        m_reopenTheme = 0;
        if (xfThemeHelper::IsLoaded()) {
            m_themeHelper.CloseThemeData(m_theme);
            m_theme = m_themeHelper.OpenThemeData(this, QStringLiteral("Button"));
        }
    }
    dc.setFont(font());
    const bool pressed = IsDrawnPressed();
    const bool focused = hasFocus();
    const bool disabled = !isEnabled();
    const bool isDefault = IsDefault() != 0;
    const bool hasText = !text().isEmpty() && !m_hideText;
    const bool themed = IsThemed();
    QRect r = item;
    if (themed) {
        // The states are tried in order of precedence: a disabled button shows neither press nor
        // hover, and a pressed one does not show as hot. Focus or being the default counts only
        // when nothing else applies.
        int state = PBS_NORMAL;
        if (disabled)
            state = PBS_DISABLED;
        else if (pressed)
            state = PBS_PRESSED;
        else if (m_hover)
            state = PBS_HOT;
        else if (focused || isDefault)
            state = PBS_DEFAULTED;
        m_themeHelper.DrawThemeParentBackground(this, dc, &r);
        m_themeHelper.DrawThemeBackground(m_theme, dc, BP_PUSHBUTTON, state, r, nullptr);
    } else {
        dc.fillRect(r.adjusted(1, 1, -1, -1), palette().color(QPalette::Button));
        if (focused || isDefault) {
            if (!(m_twoState && pressed)) {
                dc.setPen(Qt::black);
                dc.setBrush(Qt::NoBrush);
                // drawRect with a one-pixel pen covers one pixel more than the given size, so the
                // rectangle is reduced by one to keep the border inside the widget.
                dc.drawRect(r.adjusted(0, 0, -1, -1));
            }
            // The edge moves inwards to make room for the black border. This happens for a pressed
            // two-state button too, although its border is left out, so the edge does not jump.
            r.adjust(1, 1, -1, -1);
        }
        // With no fill brush only the edge is drawn, and the face colour filled above remains.
        qDrawWinButton(&dc, r, palette(), pressed, nullptr);
    }
    if (m_lamp) {
        const int right = r.x() + r.width();
        // On a button 100 pixels wide the lamp starts at 88 and is 8 wide, which leaves 4 pixels
        // to the right edge. A short button has it one pixel lower.
        const QRect lamp(right - 12, r.y() + (m_short ? 5 : 4), 8, 10);
        drawLamp(dc, lamp, m_twoState ? QColor(230, 0, 0) : QColor(160, 160, 160));
    }
    const int w = item.width();
    const int h = item.height();
    QRect textRect = item;
    if (!m_icon.isNull()) {
        const QSize iconSize = m_icon.deviceIndependentSize().toSize();
        // The device-independent size keeps the icon at its intended size on a high-resolution
        // screen.
        const int iw = iconSize.isEmpty() ? m_iconSize : iconSize.width();
        const int ih = iconSize.isEmpty() ? m_iconSize : iconSize.height();
        // Beside a caption the icon stands 4 pixels from the left; alone it is centred. With a
        // 32-pixel icon on a 100-pixel button the text runs from 40 to 83, both included, since
        // QRect takes its corners as inclusive.
        QPoint at(hasText ? 4 : (w - iw) / 2, (h - ih) / 2);
        if (hasText)
            textRect = QRect(QPoint(iw + 8, 0), QPoint(w - iw / 2 - 1, h - 1));
        // Without a theme, icon and caption move by one pixel to follow the sunken edge. A theme
        // has its own pressed face, so nothing moves there.
        if (pressed && !themed)
            at += QPoint(1, 1);
        dc.drawPixmap(QRect(at, QSize(iw, ih)), disabled && !m_greyIcon.isNull() ? m_greyIcon : m_icon);
    }
    if (hasText) {
        if (pressed && !themed)
            textRect.translate(1, 1);
        // Every button is multi-line: long captions wrap.
        const int flags = Qt::TextShowMnemonic | Qt::AlignVCenter | Qt::TextWordWrap
                          | (m_icon.isNull() ? Qt::AlignHCenter : Qt::AlignLeft);
        if (themed) {
            m_themeHelper.DrawThemeText(m_theme, dc, BP_PUSHBUTTON, disabled ? PBS_DISABLED : PBS_NORMAL, text(),
                                        unsigned(flags), 0, textRect);
        } else if (disabled) {
            // Disabled text looks engraved: a light copy one pixel down and right, then the dark
            // text over it. In the reverse order the light copy would cover the dark one.
            dc.setPen(palette().color(QPalette::Light));
            dc.drawText(textRect.translated(1, 1), flags, text());
            dc.setPen(palette().color(QPalette::Dark));
            dc.drawText(textRect, flags, text());
        } else {
            dc.setPen(palette().color(QPalette::ButtonText));
            dc.drawText(textRect, flags, text());
        }
    }
    if (focused) {
        QStyleOptionFocusRect option;
        // initFrom fills in the whole widget's rectangle, so the inset one must be set after it.
        option.initFrom(this);
        option.rect = item.adjusted(3, 3, -3, -3);
        option.backgroundColor = palette().color(QPalette::Button);
        QWidget::style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &dc, this);
    }
}
