/*
 * Shows a host field as a push button and turns a click into the command for the controller. The
 * button is created from its field, may then be linked to a choice group, and takes caption,
 * visibility and enabling anew from the model whenever the viewport is shown. Mouse, Space and
 * Enter all end in the clicked signal, whose handler picks the function key or Enter. Depending on
 * the look, the face is painted by the widget style or drawn here with colours from the drawing
 * style or the group. The free functions at the top hold the caption, indicator and colour rules.
 */
#include "controls/xfButtonControl.h"

#include "controls/xfFieldControlServices.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfColourValue.h"
#include "environment/xfDrawingStyle.h"
#include "environment/ui/xf400UIEnvironmentControl.h"
#include "host/ui/xfHostText.h"
#include "model/xfAttribute.h"
#include "shell/xfDrawingAndFormatting.h"
#include "model/xfAttributeList.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfInd99Model.h"
#include "model/xfKeyAttributes.h"
#include "views/xfFormatViewport.h"
#include "views/xfViewportEvents.h"
#include "views/xfViewportHelpers.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>

namespace {

// Also the length of the function key flags, one character per key.
constexpr int kLastFunctionKey = 24;
// The key attributes of F1 to F12 (F13 to F24 are Shift with them).
constexpr int kFirstKeyAttribute = 5112;

QColor colourOf(quint32 c)
{
    return QColor(xfGetRValue(c), xfGetGValue(c), xfGetBValue(c));
}

// Null without an environment; the colour getters then fall back to the widget's palette.
const xfDrawingStyle* defaultStyle()
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    return env ? env->GetDrawingStyle() : nullptr;
}

// The value part of the field's key attribute; false without one.
bool keyAttributeValue(xfFieldModel& field, QString& value)
{
    xfAttribute* key = field.FindAttribute(801);
    if (!key)
        return false;
    value = key->m_value;
    if (value.isEmpty())
        key->GetValuePart(value);
    return true;
}

// Sets the character of key n, which must be 1 to 24. The flags are cut at the first null
// character and brought to exactly 24 places first, so the index exists: "001" with n = 5 and
// state '1' becomes "00101" followed by 19 zeros.
void setFunctionKeyIndicator(xfFormatModel& format, int n, QChar state)
{
    QString flags = format.GetFunctionKeyFlags();
    const qsizetype end = flags.indexOf(QChar(0));
    if (end >= 0)
        flags.truncate(end);
    flags = flags.leftJustified(kLastFunctionKey, QLatin1Char('0'), true);
    flags[n - 1] = state;
    format.SetFunctionKeyFlags(flags);
}

} // namespace

// Text and back are in-out: the caller fills them with the field's plain colours, and they stay so
// when no display attribute is active or no drawing object exists.
void xfApplyGroupFieldColors(xfFieldModel& group, quint32& text, quint32& back)
{
    const xfInd99Model& indicators = group.GetConditionIndicators();
    // The column separator never changes colours.
    const quint32 attributes = group.GetActiveDisplayAttributes(indicators) & ~quint32(xfBaseModel::DspCS);
    if (attributes != 0)
        if (xfDrawingAndFormatting* drawing = xfGetDrawingAndFormatting())
            drawing->GetControlColors(group.GetAttributeCombination(attributes), text, back);
}

// --- shared helpers ------------------------------------------------------------------

QString xfChoiceCaption(const QString& hostText, bool dropBeforeBlank)
{
    // The host marks the mnemonic with '>', Qt with '&'. So ">Save" becomes "&Save", and a real
    // ampersand is doubled: "R&D" becomes "R&&D".
    QString out;
    out.reserve(hostText.size() + 4);
    for (qsizetype i = 0; i < hostText.size(); ++i) {
        const QChar c = hostText.at(i);
        if (c == QLatin1Char('&')) {
            out += QLatin1String("&&");
            continue;
        }
        if (c != QLatin1Char('>')) {
            out += c;
            continue;
        }
        // A '>' before a blank or another '>' is no mark. In ">>A" the first is kept as text and
        // the second, judged by itself, becomes the mark: ">&A". "> A" stays as it is, or becomes
        // " A" with dropBeforeBlank.
        const bool last = i + 1 == hostText.size();
        const QChar next = last ? QChar() : hostText.at(i + 1);
        if (last || (next != QLatin1Char(' ') && next != QLatin1Char('>')))
            out += QLatin1Char('&');
        else if (next == QLatin1Char(' ') && dropBeforeBlank)
            continue;
        else
            out += c;
    }
    return out;
}

void xfSetChoiceText(QAbstractButton& button, const QString& hostText, bool dropBeforeBlank)
{
    const QString caption = xfChoiceCaption(hostText, dropBeforeBlank);
    if (button.text() != caption)
        button.setText(caption);
    // The tool tip is made from the host's text, not from the caption with its doubled ampersands.
    button.setToolTip(xfPlainToolTip(hostText.trimmed()));
}

// Turns on the indicators named by the 2016 attributes: all those of the field, but just the one
// that FindAttribute gives for the format. Without a format or its indicators nothing happens.
void xfSwitchOnClickIndicators(xfFieldModel& field)
{
    auto* format = dynamic_cast<xfFormatModel*>(field.GetOwnerModel());
    xfInd99Model* indicators = format ? format->GetIndicators() : nullptr;
    if (!indicators)
        return;
    const auto switchOn = [indicators](const xfAttribute* a) {
        QString value = a->m_value;
        if (value.isEmpty())
            a->GetValuePart(value);
        // The number is the two characters after leading blanks: "  07" switches indicator 7 on.
        // "00" and text that is no number are passed over.
        qsizetype i = 0;
        while (i < value.size() && value.at(i) == QLatin1Char(' '))
            ++i;
        bool ok = false;
        const int n = value.mid(i, 2).toInt(&ok);
        if (ok && n >= 1 && n <= 99)
            indicators->SetIndicator(n, true);
    };
    xfAttributeRefList own;
    field.FindAttributes(2016, own);
    for (const xfAttribute* a : own)
        switchOn(a);
    if (const xfAttribute* first = format->FindAttribute(2016))
        switchOn(first);
}

// A field outside a format is still asked, with null for the indicators.
bool xfIsAutoEnterDue(xfFieldModel& field)
{
    auto* format = dynamic_cast<xfFormatModel*>(field.GetOwnerModel());
    return field.IsAutoEnter(format ? format->GetIndicators() : nullptr) != 0;
}

bool xfIsRecordWritten(xfFormatModel* format)
{
    if (!format)
        return false;
    xfFormatModel* top = format->GetTopFormat();
    // The names of the written records are kept at the top format, so a nested format looks there
    // for its own name; one without a top format uses its own list.
    return (top ? top : format)->m_answerFormats.contains(format->m_Name);
}

bool xfUseIntegratedLook()
{
    return xfGetEnvironment() && xfStyleIntegratedLook();
}

// --- the button ----------------------------------------------------------------------

xfButtonControl::xfButtonControl()
{
    setFocusPolicy(Qt::StrongFocus);
    setAutoDefault(false);
    // Every kind of press ends in this signal, so the click is handled in one place.
    connect(this, &QAbstractButton::clicked, this, [this] { OnClicked(); });
}

xfButtonControl::~xfButtonControl() = default;

// False without a field or owner, or when the window cannot be placed; in the last case the model
// is already set.
bool xfButtonControl::CreateControl(xfFieldModel* field, xfFormatViewport* owner)
{
    if (!field || !owner)
        return false;
    SetModel(field);
    QString caption = field->GetValue();
    // The caption is the field's value, else the middle part of its rule attribute 101, else the
    // description. The description is not tried when a rule exists but has an empty caption; "No
    // Text" then stands in.
    if (caption.isEmpty()) {
        if (xfAttribute* rule = field->FindAttribute(101)) {
            QString condition, event;
            rule->SplitRule(condition, caption, event);
        } else {
            caption = field->GetDescription();
        }
    }
    if (caption.trimmed().isEmpty())
        caption = QStringLiteral("No Text");
    xf400EnvironmentControl* env = xfGetEnvironment();
    // The face is drawn here unless the integrated look is on or the main frame version is 7; in
    // those cases the widget style paints it.
    m_ownFace = !(xfUseIntegratedLook() || (env && env->m_MainFrameVersion == 7));
    if (!placeControlWindow(*this, *field, owner, field->GetPixelRect()))
        return false;
    setCaption(caption);
    m_ownerDrawn = m_ownFace ? 1 : 0;
    return true;
}

void xfButtonControl::setCaption(const QString& hostText)
{
    xfSetChoiceText(*this, hostText, false);
}

// A group turns the button into one choice of it: visibility, protection and colours then come
// from the group field, the caption from the text field if there is one, and the control field can
// make this choice unavailable. With a null group the button behaves as a stand-alone field.
void xfButtonControl::SetGroupLinks(xfFieldModel* group, int choice, xfFieldModel* textField,
                                    xfFieldModel* controlField)
{
    m_groupField = group;
    m_choiceNumber = choice;
    m_textField = textField;
    m_choiceControlField = controlField;
}

// Read from the model at each painting, so a drawn face follows the field and not the caption set
// on the button.
QString xfButtonControl::GetFaceText() const
{
    xfFieldModel* source = m_textField ? m_textField : GetFieldModel();
    return source ? xfChoiceCaption(source->GetValue().trimmed(), false) : QString();
}

// Compared as text: an empty value, "0" and "1" leave the choice available, "2" does not.
bool xfButtonControl::IsChoiceUnavailable() const
{
    return m_choiceControlField && m_choiceControlField->GetValue() > QLatin1String("1");
}

void xfButtonControl::ShowViewport()
{
    xfFieldModel* field = GetFieldModel();
    if (!field) {
        m_clicked = 0;
        return;
    }
    field->SetDisplayed(1);
    // The caption follows the host's text on every screen.
    const xfFieldModel* source = m_textField ? m_textField : field;
    const QString hostText = const_cast<xfFieldModel*>(source)->GetValue().trimmed();
    // An empty field keeps the caption chosen at creation, while an empty text field of a group
    // choice does clear it.
    if (!hostText.isEmpty() || m_textField)
        setCaption(hostText);
    if (m_groupField) {
        if (m_groupField->IsDisplayed()) {
            // The group's protection is applied first; the control field can then only disable,
            // never enable a choice of a protected group.
            setEnabled(!m_groupField->IsProtected());
            m_shown = true;
            if (m_choiceControlField)
                setEnabled(isEnabled() && m_choiceControlField->GetValue() <= QLatin1String("1"));
            setVisible(field->IsDisplayed() != 0);
        } else {
            hide();
        }
        if (!field->IsDisplayed())
            hide();
    } else {
        // A stand-alone button shows and enables as every field does.
        xfFieldViewport::ShowViewport();
    }
    // The mark of a click lasts until the viewport is shown again.
    m_clicked = 0;
    update();
}

// The owner viewport is asked first and may take the click over. Otherwise the key value decides:
// its first two characters are the key number, its last one the indicator state. "051" means F5
// with state '1'.
void xfButtonControl::OnClicked()
{
    xfFieldModel* field = GetFieldModel();
    xfFormatViewport* owner = GetOwnerFormatViewport();
    xfFormatViewport* rootViewport = owner ? owner->GetRootViewport() : nullptr;
    if (!rootViewport)
        rootViewport = owner;
    xfFormatModel* root = rootViewport ? rootViewport->GetFormatModel() : nullptr;
    if (!root || !field)
        return;
    if (owner && owner->OnButtonFieldClicked(field))
        return;
    QString keyValue;
    const bool hasKey = keyAttributeValue(*field, keyValue);
    bool ok = false;
    const int parsed = hasKey ? keyValue.left(2).toInt(&ok) : 0;
    // No key attribute, or one without a number, gives 0, which is sent as Enter.
    const int n = ok ? parsed : 0;
    m_clicked = 1;
    const bool functionKey = n >= 1 && n <= kLastFunctionKey;
    int id = functionKey ? xfEnterCommand + n : xfEnterCommand;
    bool enabled = false;
    if (functionKey) {
        // Function keys are looked up in the format named in the root's header, not in the
        // button's own. F5 is attribute 5112 + 4 = 5116 without Shift; F14 is 5112 + 1 = 5113 with
        // Shift, the attribute of F2.
        xfFormatModel* current = root->FindFormatByName(root->m_header[xfFormatModel::MasterFormatName]);
        if (current) {
            enabled = n <= 12 ? current->FindKeyAttribute(kFirstKeyAttribute + n - 1, 0) != nullptr
                              : current->FindKeyAttribute(kFirstKeyAttribute + n - 13, xfKeyAttributes::Shift)
                                    != nullptr;
        }
    }
    const QChar state = keyValue.isEmpty() ? QChar() : keyValue.at(keyValue.size() - 1);
    // A key that is not offered and has no '0' or '1' at the end skips this branch and keeps its
    // function key command.
    if (hasKey && !enabled && functionKey && (state == QLatin1Char('0') || state == QLatin1Char('1'))) {
        // The screen does not offer the key: the host learns it from its
        // indicator, with Enter.
        setFunctionKeyIndicator(*root, n, state);
        id = xfEnterCommand;
    }
    // The key of the last request is forgotten: Enter is sent as Enter.
    root->GetTopFormat()->SetEndKey(0, false);
    // Posted last, after the indicator and the end key are set in the model, so that the command
    // finds them in place.
    PostCommandToController(id);
}

void xfButtonControl::GetFaceTextColor(QColor& colour) const
{
    const xfDrawingStyle* style = defaultStyle();
    colour = style ? colourOf(style->m_btnText) : palette().color(QPalette::ButtonText);
    if (m_groupField && m_groupField->GetOwnerModel()) {
        // A group button takes the group field's colours.
        quint32 text = m_groupField->GetTextColor();
        // The helper works on the pair of colours, so the back colour is fetched too although only
        // the text colour is used here.
        quint32 back = m_groupField->GetBackColor();
        xfApplyGroupFieldColors(*m_groupField, text, back);
        colour = colourOf(text);
    }
}

void xfButtonControl::GetFaceColor(QColor& colour) const
{
    const xfDrawingStyle* style = defaultStyle();
    colour = style ? colourOf(style->GetOptionsBarColor()) : palette().color(QPalette::Button);
    // The group's back colour replaces the default one, with its active display attributes
    // applied.
    if (m_groupField && m_groupField->GetOwnerModel()) {
        quint32 text = m_groupField->GetTextColor();
        quint32 back = m_groupField->GetBackColor();
        xfApplyGroupFieldColors(*m_groupField, text, back);
        colour = colourOf(back);
    }
}

// Space, Enter and the left mouse button go to the button's own handling. Other events are offered
// to OnControlMessage when there is a model, and reach QPushButton if it does not take them.
bool xfButtonControl::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // Space and Enter press the button itself; the other keys (Tab,
        // function keys) are the form's.
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (e->type() == QEvent::KeyPress && key != Qt::Key_Space) {
                // A held key repeats its press event; the repeats are swallowed, so one long press
                // gives one click.
                if (!static_cast<QKeyEvent*>(e)->isAutoRepeat())
                    animateClick();
                return true;
            }
            return QPushButton::event(e);
        }
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
            return QPushButton::event(e);
        break;
    default:
        break;
    }
    if (m_model && OnControlMessage(e))
        return true;
    return QPushButton::event(e);
}

void xfButtonControl::focusInEvent(QFocusEvent* e)
{
    // Alt with the mnemonic presses the button of a window record.
    bool due = false;
    // A focus event carries no modifiers, so the keyboard is asked directly. This is done first,
    // before the later calls give the user time to let Alt go.
    if (QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier) {
        xfFormatViewport* owner = GetOwnerFormatViewport();
        xfFormatViewport* root = owner ? owner->GetRootViewport() : nullptr;
        xfFormatModel* format = (root ? root : owner) ? (root ? root : owner)->GetFormatModel() : nullptr;
        due = format && format->m_Type == 6;
    }
    xf400UIEnvironmentControl* ui = xfGetUIEnvironment();
    if (!ui || !ui->m_clickSuppress)
        xfRefreshCmdSrvBar();
    QPushButton::focusInEvent(e);
    // The click comes after the base class has handled the focus change.
    if (due)
        OnClicked();
}

void xfButtonControl::paintEvent(QPaintEvent* e)
{
    if (!m_ownerDrawn) {
        QPushButton::paintEvent(e);
        return;
    }
    QPainter dc(this);
    DrawItem(dc);
}

// Paints from back to front: face, edge, inner face, text, focus frame. A later step covers an
// earlier one, so the order must stay.
void xfButtonControl::DrawItem(QPainter& dc)
{
    ++m_ownerDrawCount;
    const QRect item = rect();
    QColor face, text;
    GetFaceColor(face);
    GetFaceTextColor(text);
    dc.fillRect(item, face);
    // The edge: sunken while pressed, else raised.
    QStyleOptionButton edge;
    // initFrom overwrites rectangle, palette and state, so the own values are set after it.
    edge.initFrom(this);
    edge.rect = item;
    edge.palette.setColor(QPalette::Button, face);
    edge.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
    QWidget::style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &edge, &dc, this);
    // Covers what the style drew inside the edge and leaves a rim of 2 pixels: on a button of 100
    // by 20 the inner face is 96 by 16.
    dc.fillRect(item.adjusted(2, 2, -2, -2), face);
    dc.setFont(font());
    // A disabled button takes the palette's disabled colour, whatever colour the group asks for.
    dc.setPen(isEnabled() ? text : palette().color(QPalette::Disabled, QPalette::ButtonText));
    // The text moves one pixel right and down while the button is pressed, in step with the sunken
    // edge.
    const QRect textRect = isDown() ? item.translated(1, 1) : item;
    // TextShowMnemonic is what turns "&S" into an underlined S and "&&" into a single ampersand.
    dc.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, GetFaceText());
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = item.adjusted(3, 3, -3, -3);
        focus.backgroundColor = face;
        QWidget::style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &dc, this);
    }
}
