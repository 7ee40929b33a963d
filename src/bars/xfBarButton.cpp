/*
 * Draws the buttons of the command bars and turns rows dropped on them into host commands.
 * paintEvent lays down background, frame, fill, icon and caption in that order, guided by the mark
 * members and the look of the bar. A drop runs from dropEvent through ReadDroppedText, which keeps
 * the path of the drag document in m_dropText, to RunDroppedCommands, which matches rows with host
 * commands. ChooseDroppedCommands then picks one command and ExecuteDnDCommands sends the batch to
 * the active job. Query buttons branch off early and build a single CALL from the dropped field
 * data.
 */
#include "bars/xfBarButton.h"
#include "host/ui/xfHostText.h"

#include "bars/xfCmdSrvBar.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/ui/xfMainWindowAccessors.h"
#include "environment/ui/xfNonClientMetrics.h"
#include "environment/xfDrawingStyle.h"
#include "environment/xfEnvironmentHelpers.h"
#include "environment/xfHostListSessions.h"
#include "environment/xfProfileSettings.h"
#include "environment/xfQvCmdMap.h"
#include "environment/xfSessionConfig.h"
#include "environment/xfSettingsCatalogue.h"
#include "environment/xfTrace.h"
#include "foundation/xfResourceStrings.h"
#include "host/xfQuovane400Session.h"
#include "model/xfFormatModel.h"
#include "model/xfModelMessage.h"
#include "queries/core/xfJobModel.h"
#include "shell/xfMainFrame.h"
#include "shell/xfWaitMessage.h"
#include "views/xfViewportEvents.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>

namespace {

// The caption keeps this much room before the button's right edge.
constexpr int kCaptionRight = 2;

// One chooser for all buttons, empty until SetDropMenuChooser fills it; runMenu then calls it in
// place of showing the menu.
xfBarButton::DropMenuChooser& dropMenuChooser()
{
    static xfBarButton::DropMenuChooser chooser;
    return chooser;
}

QColor systemColour(int index)
{
    return xfCmdSrvBar::ColourOf(xfGetStyleColourSource().SystemColour(index));
}

QColor lighten(const QColor& c, int amount)
{
    // A negative amount darkens. The clamp keeps the channels valid: 230 + 51 gives 255, not 281.
    return QColor(std::clamp(c.red() + amount, 0, 255), std::clamp(c.green() + amount, 0, 255),
                  std::clamp(c.blue() + amount, 0, 255));
}

// The face-shadow between the face and the edge: the midpoint of face and
// shadow, or for the derived style (kind 3) the face darkened by 51.
QColor faceShadow(int styleKind, const QColor& face, const QColor& shadow)
{
    if (styleKind == 3)
        return lighten(face, -51);
    return QColor((face.red() + shadow.red()) / 2, (face.green() + shadow.green()) / 2,
                  (face.blue() + shadow.blue()) / 2);
}

// Accent colours of function-key and options buttons.
const QColor kFKeyHover(255, 128, 0);
const QColor kFKeyStrip(255, 186, 117);
const QColor kOptionsHover(68, 105, 234);
const QColor kOptionsStrip(152, 172, 243);

// The items of a command popup: "/" in a text makes sub-menus.
void addMenuItem(QMenu& menu, const QString& text, int id)
{
    // "Files/Print" puts Print into a sub-menu Files. A sub-menu of that name on the same level is
    // reused, so "Files/Copy" lands beside it.
    const QStringList parts = text.split(QLatin1Char('/'));
    QMenu* at = &menu;
    for (int i = 0; i + 1 < parts.size(); ++i) {
        QMenu* sub = nullptr;
        for (QAction* action : at->actions())
            if (action->menu() && action->text() == parts[i])
                sub = action->menu();
        if (!sub)
            sub = at->addMenu(parts[i]);
        at = sub;
    }
    QAction* action = at->addAction(parts.isEmpty() ? text : parts.last());
    // The command's id travels as the action's data; runMenu reads it back.
    action->setData(id);
}

int runMenu(QMenu& menu, const QPoint& point)
{
    if (dropMenuChooser())
        return dropMenuChooser()(menu, point);
    QAction* chosen = menu.exec(point);
    // 0 stands for a menu closed without a choice, so an item with id 0 could not be told from it.
    return chosen ? chosen->data().toInt() : 0;
}

// The default host query program of a query drop (a setting).
QString defaultQueryProgram()
{
    return xfGetProfileString(QLatin1String(xfSettings::kSectionUser), QStringLiteral("HostQueryProgram"),
                              QStringLiteral("QVAQRY"));
}

} // namespace

xfBarButton::xfBarButton(QWidget* parent) : QPushButton(parent)
{
    // Without a focus policy a click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setAcceptDrops(true);
    setAttribute(Qt::WA_Hover, true);
}

xfBarButton::~xfBarButton() = default;

void xfBarButton::SetDropMenuChooser(DropMenuChooser chooser)
{
    dropMenuChooser() = std::move(chooser);
}

int xfBarButton::OnDrop(const QMimeData* data)
{
    (void)data;
    return 0;
}

xfCmdSrvBar* xfBarButton::OwningBar() const
{
    // Null when the direct parent is no command bar; callers have to test for it.
    return qobject_cast<xfCmdSrvBar*>(parentWidget());
}

void xfBarButton::SetButtonIcon(const QPixmap& icon)
{
    m_icon = icon;
    if (!icon.isNull()) {
        m_iconWidth = icon.width();
        m_iconHeight = icon.height();
    } else {
        // A size is kept even without an icon. Drawing therefore asks isNull, not the width, to
        // learn whether there is an icon.
        m_iconWidth = m_iconHeight = 16;
    }
    update();
}

void xfBarButton::SetLabel(const QString& label)
{
    m_label = label;
    // The caption is painted from text(), so the label must be set there too.
    setText(label);
}

void xfBarButton::SetToolTipText(const QString& text)
{
    m_toolTipText = text;
    setToolTip(xfPlainToolTip(text));
}

// The caption's left edge, shared by measuring and painting so that the two agree. A 16-pixel icon
// on a settings button gives 18 + 12 = 30; an accent button without an icon gives 5.
int xfBarButton::CaptionLeft(int iconWidth, bool accent, bool settings)
{
    int left;
    if (iconWidth > 0)
        left = iconWidth >= 32 ? 38 : iconWidth >= 24 ? 26 : iconWidth >= 16 ? 18 : 10;
    else
        left = accent ? 5 : 2;
    return settings ? left + 12 : left;
}

int xfBarButton::WidthForCaption(const QString& caption, int iconWidth, bool accent, bool settings)
{
    if (caption.isEmpty())
        return 0;
    // Exactly what paintEvent needs to show the caption uncut: there the room is the width less
    // the same left edge and right margin.
    return CaptionLeft(iconWidth, accent, settings) + QFontMetrics(ButtonFont()).horizontalAdvance(caption)
           + kCaptionRight;
}

QFont xfBarButton::ButtonFont()
{
    return xfCmdSrvBar::IsIntegratedLook() ? xfSystemStatusFont() : xfSystemMenuFont();
}

// --- drawing ----------------------------------------------------------------------------

int xfBarButton::DrawFace(QPainter& dc, const QRect& rect, int itemState)
{
    if ((m_pageUpMark || m_pageDownMark) && m_icon.isNull()) {
        // A small arrow near the right edge: the next page points down near
        // the top, the previous page up near the bottom.
        const int x = rect.right() - 11;
        QPolygon arrow;
        // With both marks set the downward arrow wins.
        if (m_pageDownMark) {
            const int y = rect.top() + 4;
            arrow << QPoint(x, y) << QPoint(x + 10, y) << QPoint(x + 5, y + 5);
        } else {
            const int y = rect.bottom() - 4;
            arrow << QPoint(x, y) << QPoint(x + 10, y) << QPoint(x + 5, y - 5);
        }
        dc.setPen(Qt::NoPen);
        dc.setBrush(itemState & StateDisabled ? systemColour(xfColBtnShadow) : QColor(Qt::black));
        dc.drawPolygon(arrow);
        return 1;
    }
    const bool accent = m_fkeyMark || m_optionsMark;
    if (m_icon.isNull()) {
        if (accent && !xfCmdSrvBar::IsIntegratedLook()) {
            // The strip takes the place of an icon and widens from 4 to 6 pixels under the
            // pointer, unless the button carries the flat mark.
            const int strip = m_hovering && !m_flatMark ? 6 : 4;
            const QColor colour = m_fkeyMark ? (m_hovering ? kFKeyHover : kFKeyStrip)
                                             : (m_hovering ? kOptionsHover : kOptionsStrip);
            dc.fillRect(QRect(rect.left(), rect.top(), strip, rect.height()), colour);
            return 1;
        }
        return 0;
    }
    int x = rect.left() + 2;
    // Centred in height: a 16-pixel icon in a 24-pixel button starts 4 pixels down.
    int y = rect.top() + (rect.height() - m_iconHeight) / 2;
    // A 16-pixel icon gives up the margin of 2 and starts at the edge, which leaves 2 pixels
    // before a caption at 18.
    if (m_iconWidth == 16)
        x -= 2;
    if (m_iconWidth == 8)
        y -= 1;
    if (m_settingsMark)
        x += 5;
    if (accent)
        x += 2;
    const QPixmap icon = itemState & StateDisabled ? QPixmap(m_icon) : m_icon;
    if (itemState & StateDisabled)
        dc.setOpacity(0.4);
    dc.drawPixmap(x, y, icon);
    // Back to full opacity, or the border here and the caption in paintEvent would be faded too.
    dc.setOpacity(1.0);
    // Light falls from the top left: style 1 looks raised, and style 2 swaps the two colours and
    // looks sunken.
    if (m_borderStyle == 1 || m_borderStyle == 2) {
        const QRect frame(x - 1, y - 1, m_iconWidth + 1, m_iconHeight + 1);
        dc.setPen(m_borderStyle == 1 ? systemColour(xfColBtnHighlight) : systemColour(xfColBtnShadow));
        dc.drawLine(frame.topLeft(), frame.topRight());
        dc.drawLine(frame.topLeft(), frame.bottomLeft());
        dc.setPen(m_borderStyle == 1 ? systemColour(xfColBtnShadow) : systemColour(xfColBtnHighlight));
        dc.drawLine(frame.bottomLeft(), frame.bottomRight());
        dc.drawLine(frame.topRight(), frame.bottomRight());
    }
    return 1;
}

void xfBarButton::paintEvent(QPaintEvent* event)
{
    (void)event;
    // Later steps paint over earlier ones, so their order is part of the look.
    QPainter dc(this);
    const QRect r = rect();
    const bool integrated = xfCmdSrvBar::IsIntegratedLook();
    const bool pressed = isDown();
    const bool disabled = !isEnabled();
    const bool hot = m_hovering;
    const int state = (pressed ? StatePressed : 0) | (disabled ? StateDisabled : 0) | (hot ? StateHot : 0);
    xfCmdSrvBar* bar = OwningBar();
    const QColor face = systemColour(xfColBtnFace);
    const QColor shadow = systemColour(xfColBtnShadow);
    // A button outside a bar takes the button face as its surroundings.
    const QColor barColour = bar ? bar->GetBarColor() : face;
    const xfDrawingStyle* style = xfGetEnvironment()->GetDrawingStyle();
    const QColor gradientEnd = xfCmdSrvBar::ColourOf(style->m_ctrlBarGrd2);

    // Background and frame.
    if (!integrated)
        dc.fillRect(r, isFlat() ? QColor(240, 240, 240) : face);
    if (isFlat()) {
        // Flat buttons get a frame just with this mark; the others in this branch show the
        // background alone.
        if (m_flatMark) {
            QColor frame;
            if (integrated)
                frame = lighten(lighten(barColour, 25), 5);
            else if (disabled)
                frame = shadow;
            else if (hot) {
                // The inverse of the grey text colour: a channel of 109 becomes 146.
                const QColor grey = systemColour(xfColGrayText);
                frame = QColor(255 - grey.red(), 255 - grey.green(), 255 - grey.blue());
            } else
                frame = QColor(170, 170, 170);
            dc.setPen(frame);
            // Qt draws a one-pixel outline on the row and column past the rectangle's size, so it
            // is made one smaller to stay inside the button.
            dc.drawRect(r.adjusted(0, 0, -1, -1));
        }
    } else {
        QPainterPath path;
        // The half-pixel inset keeps the one-pixel outline within the button.
        path.addRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        // A disabled button is left unfilled and shows the background painted above.
        if (!disabled)
            dc.fillPath(path, pressed ? faceShadow(m_styleKind, face, shadow) : face);
        // The lit edge: the highlight, or for the derived style the face
        // lightened by 51.
        const QColor lit = m_styleKind == 3 ? lighten(face, 51) : systemColour(xfColBtnHighlight);
        dc.setPen(disabled ? shadow : (pressed ? shadow : lit));
        dc.drawPath(path);
    }
    // The integrated look's fill.
    if (integrated) {
        // On flat buttons the fill stops one pixel short, so the frame drawn before stays visible.
        const QRect inner = isFlat() ? r.adjusted(1, 1, -1, -1) : r;
        QLinearGradient gradient(0, inner.top(), 0, inner.bottom());
        if (hot) {
            gradient.setColorAt(0, xfCmdSrvBar::ColourOf(style->m_ctrlHotGr));
            gradient.setColorAt(1, gradientEnd);
            dc.fillRect(inner, gradient);
        } else if (xfCurrentSessionConfig().QVWRID) {
            // Frame mode: plain, as the bar around it.
            dc.fillRect(inner, barColour);
        } else {
            gradient.setColorAt(0, barColour);
            gradient.setColorAt(1, gradientEnd);
            dc.fillRect(inner, gradient);
        }
    }
    const bool accent = m_fkeyMark || m_optionsMark;
    if (!m_icon.isNull() || accent || m_pageUpMark || m_pageDownMark)
        DrawFace(dc, r, state);

    // Caption: cut from the right until it fits.
    const QString caption = text();
    if (caption.isEmpty())
        return;
    // The width goes in as 0 without an icon, because m_iconWidth is 16 even then and would push
    // the caption aside for nothing.
    const int left = CaptionLeft(m_icon.isNull() ? 0 : m_iconWidth, accent, m_settingsMark);
    dc.setFont(ButtonFont());
    const QFontMetrics fm(dc.font());
    QString shown = caption;
    const int room = r.width() - left - kCaptionRight;
    // Ends with an empty text when there is no room at all, also for a negative width.
    while (!shown.isEmpty() && fm.horizontalAdvance(shown) > room)
        shown.chop(1);
    QColor colour = systemColour(xfColBtnText);
    // Disabled goes before pressed and hovering. The hover colour applies to flat buttons; a
    // raised one changes its text colour when pressed.
    if (disabled)
        colour = shadow;
    else if (pressed || (hot && isFlat()))
        colour = integrated ? QColor(Qt::black)
                            : (m_fkeyMark ? kFKeyHover : m_optionsMark ? kOptionsHover : systemColour(xfColHighlight));
    dc.setPen(colour);
    const QRect textRect(r.left() + left, r.top(), r.width() - left, r.height());
    dc.drawText(textRect, (disabled ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextShowMnemonic,
                shown);
}

void xfBarButton::enterEvent(QEnterEvent* event)
{
    QPushButton::enterEvent(event);
    // Paired with SetPointerAway(true) in leaveEvent.
    if (xfMainFrame* frame = xfGetMainFrame())
        frame->SetPointerAway(false);
    // Repaints on the change alone.
    if (!m_hovering) {
        m_hovering = true;
        update();
    }
}

void xfBarButton::leaveEvent(QEvent* event)
{
    QPushButton::leaveEvent(event);
    if (xfMainFrame* frame = xfGetMainFrame())
        frame->SetPointerAway(true);
    m_hovering = false;
    update();
}

// --- drops ------------------------------------------------------------------------------

bool xfBarButton::AcceptsDrops() const
{
    // Enter, move and drop all ask this one test, so the cursor shown and the drop itself agree.
    return !m_fkeyMark && !m_optionsMark;
}

void xfBarButton::dragEnterEvent(QDragEnterEvent* event)
{
    // Only rows dragged in this process, and never on function-key or
    // options buttons (the cursor then shows no drop).
    QString path;
    // Here the path just proves that the data is a drag of this kind; dropEvent reads it again for
    // use.
    if (AcceptsDrops() && xfCommandDrag::ReadDraggedPath(event->mimeData(), path)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void xfBarButton::dragMoveEvent(QDragMoveEvent* event)
{
    // The data needs no second look: Qt sends moves to a widget after it has accepted the enter
    // event.
    if (AcceptsDrops()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void xfBarButton::dropEvent(QDropEvent* event)
{
    // In screen coordinates, since a popup menu may be opened at this point.
    const QPoint point = mapToGlobal(event->position().toPoint());
    const QMimeData* data = event->mimeData();
    if (!AcceptsDrops()) {
        event->ignore();
        return;
    }
    // A copy, so the source of the drag has no reason to take its rows away.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The first matching group decides: command marks go before the query mark, and that before
    // the settings mark.
    if (m_editMark || m_deleteMark || m_printMark || m_inquiryMark) {
        if (ReadDroppedText(data))
            RunDroppedCommands(point);
    } else if (m_queryMark) {
        // The cast gives null both without an active job and for a job of another type.
        xfJobModel* job = dynamic_cast<xfJobModel*>(xfGetEnvironment()->m_activeSessionJob);
        if (!job || !ReadDroppedText(data))
            return;
        std::vector<xfDnDCommands> commands;
        QString fieldData;
        // A query uses the field data; the commands read along with it are not looked at.
        ReadDroppedCommands(commands, fieldData);
        if (fieldData.isEmpty())
            return;
        // The field data goes inside a quoted CL literal.
        QString text = fieldData.left(1024);
        // Quotes are doubled after the cut to 1024 characters, so a pair cannot be split: O'NEIL
        // becomes O''NEIL. The literal may therefore be longer than 1024.
        text.replace(QLatin1Char('\''), QLatin1String("''"));
        const xfSessionConfig& config = xfCurrentSessionConfig();
        QString call;
        // Without a configured command the default program of the settings is called. Filling the
        // places with one arg() call matters: a "%1" inside the dropped text is not taken for a
        // place.
        if (config.QVAQCMD.isEmpty())
            call = QStringLiteral("CALL %1 PARM('%2')").arg(defaultQueryProgram(), text);
        else if (!config.QVAQLIB.isEmpty())
            call = QStringLiteral("CALL %1/%2 PARM('%3')").arg(config.QVAQLIB, config.QVAQCMD, text);
        else
            call = QStringLiteral("CALL %1 PARM('%2')").arg(config.QVAQCMD, text);
        m_lastBatchText = call;
        job->RunSecondaryCommand(call, false);
    } else if (m_settingsMark) {
        OnDrop(data);
    }
}

bool xfBarButton::ReadDroppedText(const QMimeData* data)
{
    // Cleared first, so a failed read leaves no path of an earlier drop behind.
    m_dropText.clear();
    QString path;
    if (!xfCommandDrag::ReadDraggedPath(data, path))
        return false;
    // What is kept is the path of the drag document, cut to 4097 characters, not its content.
    m_dropText = path.left(4097);
    return true;
}

// Works once per drop: the document is removed and the path cleared, so a second call returns 0
// and empty results.
int xfBarButton::ReadDroppedCommands(std::vector<xfDnDCommands>& commands, QString& fieldData)
{
    commands.clear();
    fieldData.clear();
    if (!m_dropText.isEmpty()) {
        xfCommandDrag::ReadDocument(m_dropText, commands, fieldData);
        // The drag document has served its drop.
        xfCommandDrag::RemoveDocument(m_dropText);
    }
    m_dropText.clear();
    return int(commands.size());
}

bool xfBarButton::MatchesCommandFlags(const xfQvCmd& command) const
{
    // The order of the flags is delete, edit, print, inquiry; BuildBatchText reads m_kinds in the
    // same order. One shared kind of button and command is enough.
    return (m_editMark && command.m_QVCA[1]) || (m_deleteMark && command.m_QVCA[0])
        || (m_printMark && command.m_QVCA[2]) || (m_inquiryMark && command.m_QVCA[3]);
}

void xfBarButton::RunDroppedCommands(const QPoint& dropPoint)
{
    std::vector<xfDnDCommands> dropped;
    QString fieldData;
    if (ReadDroppedCommands(dropped, fieldData) == 0)
        return;
    xfQvCmdMap& map = xfGetCommandMap();
    // The host's commands are fetched at the first drop that needs them. If no session opens, the
    // map stays empty and no row finds its command.
    if (map.m_all.empty()) {
        if (auto session = xfOpenEnvironmentSession())
            xfLoadHostDictionaries(*session);
    }
    xf400EnvironmentControl* env = xfGetEnvironment();
    std::vector<std::unique_ptr<xfDnDCommandValues>> values;
    for (const xfDnDCommands& row : dropped) {
        xfQvCmd* host = nullptr;
        // Key and kind must both fit, and the first hit is taken. Rows without a hit are dropped
        // silently, the others keep their order, on which the grouping in ChooseDroppedCommands
        // depends.
        for (const auto& command : map.m_all)
            if (command->m_commandKey == row.m_key && MatchesCommandFlags(*command)) {
                host = command.get();
                break;
            }
        if (!host)
            continue;
        host->m_useState = 2;
        auto value = std::make_unique<xfDnDCommandValues>();
        value->FillFromCommand(*host);
        value->m_afterKey = host->m_QVADD;
        value->m_kinds = host->m_QVCA;
        // Sized for the largest parameter count, so ParameterCount must not exceed kMaxParameters.
        std::vector<xf400EnvironmentControl::CommandVariable> fields(xfCommandValues::kMaxParameters);
        for (int i = 0; i < host->ParameterCount(); ++i)
            if (host->m_parameters[size_t(i)].T == QLatin1String("N")) {
                // Numeric parameters start as "0" in both the value list and the substitution
                // fields; the others stay empty.
                value->m_values[i] = QStringLiteral("0");
                fields[size_t(i)].value = QStringLiteral("0");
                fields[size_t(i)].type = QLatin1Char('N');
            }
        // Main, preceding and following command are filled from the same fields.
        env->SubstituteCommandVariables(fields, row.m_command, value->m_command, 2);
        env->SubstituteCommandVariables(fields, row.m_pre, value->m_commandBefore, 2);
        env->SubstituteCommandVariables(fields, row.m_post, value->m_commandAfter, 2);
        values.push_back(std::move(value));
    }
    if (!values.empty())
        ChooseDroppedCommands(values, dropPoint);
}

int xfBarButton::ChooseDroppedCommands(std::vector<std::unique_ptr<xfDnDCommandValues>>& values,
                                       const QPoint& dropPoint)
{
    xfWaitMessage wait(this);
    // The distinct commands: a value whose group key differs from the one
    // before it.
    std::vector<const xfDnDCommandValues*> distinct;
    // Compares with the direct neighbour alone: keys A, A, B give two entries, while A, B, A give
    // three.
    for (size_t i = 0; i < values.size(); ++i)
        if (i == 0 || values[i]->m_commandKey != values[i - 1]->m_commandKey)
            distinct.push_back(values[i].get());
    int chosen = 0;
    // Two or more commands are offered in a menu at the drop point; a single one runs without a
    // question.
    if (distinct.size() >= 2) {
        QMenu menu(this);
        for (const xfDnDCommandValues* value : distinct)
            addMenuItem(menu, value->m_text, value->m_commandId);
        chosen = runMenu(menu, dropPoint);
    } else if (distinct.size() == 1) {
        chosen = distinct.front()->m_commandId;
        wait.Show(distinct.front()->m_text);
        m_lastWaitText = distinct.front()->m_text;
    }
    if (chosen == 0) {
        wait.Hide();
        return 0;
    }
    std::vector<xfDnDCommandValues*> batch;
    size_t start = 0;
    // The batch is the run of equal keys that begins at the first value with the chosen id. From
    // A, B, B, C with B chosen it takes the two B values.
    while (start < values.size() && values[start]->m_commandId != chosen)
        ++start;
    for (size_t i = start; i < values.size(); ++i) {
        if (i > start && values[i]->m_commandKey != values[start]->m_commandKey)
            break;
        // The limit ends the collecting, not the drop: the values gathered so far are still
        // executed, after a message naming the first one left out.
        if (int(batch.size()) == kMaxDroppedCommands) {
            m_lastWaitText = QStringLiteral("%1\n%2").arg(values[i]->m_text, xfLoadResourceString(57487));
            wait.Show(m_lastWaitText);
            break;
        }
        batch.push_back(values[i].get());
        m_lastWaitText = values[i]->m_text;
        wait.Show(m_lastWaitText);
    }
    // The batch borrows its pointers; the values belong to RunDroppedCommands and live until this
    // returns.
    if (!batch.empty())
        ExecuteDnDCommands(batch);
    wait.Hide();
    return chosen;
}

QString xfBarButton::BuildBatchText(const std::vector<xfDnDCommandValues*>& batch, QString& afterKey) const
{
    // The request keywords name the active job's current format.
    QString formatName;
    // Without an active job or format the name stays empty.
    if (xfFormatModel* format =
            xfCmdSrvBar::ActiveOrMainFormat(dynamic_cast<xfJobModel*>(xfGetEnvironment()->m_activeSessionJob)))
        formatName = format->m_Name;
    // The "*DS" block names what the button does with the rows.
    const auto mode = [this](const xfDnDCommandValues& value) {
        // Flag of the command and mark of the button must both be set: a command with the delete
        // flag gives DLT on a delete button. Delete is tested first, then edit.
        if (value.m_kinds[0] && m_deleteMark)
            return QStringLiteral("DLT");
        if (value.m_kinds[1] && m_editMark)
            return QStringLiteral("EDT");
        if (value.m_kinds[2])
            return m_printMark ? QStringLiteral("PRT") : QString();
        if (value.m_kinds[3] && m_inquiryMark)
            return QStringLiteral("INQ");
        return QString();
    };
    return xfCommandDrag::BuildBatchText(batch, formatName, mode, afterKey);
}

void xfBarButton::ExecuteDnDCommands(const std::vector<xfDnDCommandValues*>& batch)
{
    xfTrace(QStringLiteral("xfBarButton::ExecuteDnDCommands"));
    QString afterKey;
    const QString text = BuildBatchText(batch, afterKey);
    // Kept before the job is looked up, so the text is there even if nothing can be sent.
    m_lastBatchText = text;
    xf400EnvironmentControl* env = xfGetEnvironment();
    env->SaveCurrentShortcut(QString());
    // Bars of another kind are left as they are.
    if (xfCmdSrvBar* bar = OwningBar(); bar && bar->GetBarKind() == xfCmdSrvBar::CommandServicesBar)
        bar->ResetBar();
    xfCmdSrvBar::SetViewportButtonsCreated(false);

    xfJobModel* job = dynamic_cast<xfJobModel*>(env->m_activeSessionJob);
    if (!job)
        return;
    xfTrace(QStringLiteral("xfFieldViewport::ExecuteDnDCommands Ciclo"));
    job->RunSecondaryCommand(text, false);
    xfFormatModel* screen = job->GetRootFormat();
    // The command has been sent by now; what follows just presses the key that a command may ask
    // for afterwards.
    if (afterKey.trimmed().isEmpty() || !screen)
        return;
    // An open window format receives the key before the screen below it.
    xfFormatModel* target = job->GetWindowFormat() ? job->GetWindowFormat() : screen;
    const QString key = afterKey.trimmed().toUpper();
    if (key == QLatin1String("ENTER")) {
        // Enter goes out as a key press, unlike the function keys, which travel as commands.
        xfWindowMessage message(xfWM_KEYDOWN, xfVK_RETURN, 0);
        target->UpdateAllObservers(OwningBar(), &message);
        return;
    }
    // "F3" names function key 3: it goes as the function key's own command.
    bool ok = false;
    // The number follows the first character: "F3" gives 3 and command 9003, "F24" gives 9024.
    // "F25" or a text without a number sends nothing.
    const int n = key.mid(1).toInt(&ok);
    if (!ok || n < 1 || n > 24)
        return;
    xfWindowMessage message(xfWM_COMMAND, 9000 + n, 0);
    target->UpdateAllObservers(OwningBar(), &message);
}
