/*
 * Turns a group field into a titled frame or into a set of push, radio or check buttons. Creation
 * reads the field's choice attributes, computes a grid from its option text, and makes one field
 * model and one button per choice. ShowViewport carries field values to the buttons;
 * DoDataExchange goes the other way and stores the picked number, or the count of ticked boxes, in
 * the group field. The group owns the choice models while the buttons merely point at them, so the
 * buttons must be destroyed first. A shared QButtonGroup, not the radio buttons themselves, keeps
 * one choice checked.
 */
#include "controls/xfGroupboxControl.h"

#include "controls/xfButtonControl.h"
#include "controls/xfEditControl.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfColourValue.h"
#include "environment/xfDrawingStyle.h"
#include "host/ui/xfHostText.h"
#include "model/xfAttribute.h"
#include "model/xfAttributeList.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "shell/xfDrawingAndFormatting.h"
#include "views/xfFormatViewport.h"
#include "views/xfViewportHelpers.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

// CreateControl compares these with the field's control type, so the numbers are fixed. A type
// that is none of the three button groups becomes a frame.
enum Kind { GroupBox = 39, PushGroup = 42, RadioGroup = 43, CheckGroup = 44 };

QColor colourOf(quint32 c)
{
    return QColor(xfGetRValue(c), xfGetGValue(c), xfGetBValue(c));
}

// A choice button takes the group field's colours: its own text and
// background, and, when its display attributes (under its format's
// indicators, the column separator aside) hold bits, the style's colours
// for them.
void applyChoiceColours(QWidget& button, const xfFieldModel* group)
{
    if (!group || !group->GetOwnerModel())
        return;
    quint32 text = group->GetTextColor();
    quint32 back = group->GetBackColor();
    const quint32 attributes =
        group->GetActiveDisplayAttributes(group->GetConditionIndicators()) & ~quint32(xfBaseModel::DspCS);
    if (attributes != 0)
        xfGetDrawingAndFormatting()->GetControlColors(group->GetAttributeCombination(attributes), text, back);
    xfApplyInputColors(button, text, back);
}

QString valueOf(const xfAttribute& a)
{
    // The stored value wins; GetValuePart is asked only when that is empty.
    QString value = a.m_value;
    if (value.isEmpty())
        a.GetValuePart(value);
    return value;
}

// The text the user reads on a choice: the text field's when there is one.
QString choiceHostText(xfFieldModel* textField, xfFieldModel* choiceField)
{
    // Without a text field the choice's own field answers, which createChoices filled with the
    // text from the attribute.
    xfFieldModel* source = textField ? textField : choiceField;
    return source ? source->GetValue().trimmed() : QString();
}

// What a choice attribute's value says.
struct ChoiceValue
{
    int number = 0;
    QString text;
    QString textFieldName;
    QString key; // two characters after "CF" or "CA" (push choices)
};

// Reads the leading number, then a quoted text or a field name after "&", then for push choices a
// key. "1 'Exit' CF03" gives number 1, text "Exit" and key "03"; "2 &TXT CA12" gives number 2,
// field name "TXT" and key "12".
ChoiceValue parseChoice(const QString& value, bool push)
{
    ChoiceValue out;
    qsizetype digits = 0;
    while (digits < value.size() && value.at(digits).isDigit())
        ++digits;
    out.number = digits ? value.left(digits).toInt() : 0;
    // Stays -1 when there is neither a quoted text nor a field name; no key is looked for then.
    qsizetype after = -1;
    const qsizetype open = value.indexOf(QLatin1Char('\''));
    const qsizetype close = open >= 0 ? value.indexOf(QLatin1Char('\''), open + 1) : -1;
    // The quotes are tried before the ampersand, so 'Cut & Paste' stays a text and is not read as
    // a field name.
    if (open >= 0 && close > open) {
        out.text = value.mid(open + 1, close - open - 1);
        after = close + 1;
    } else if (const qsizetype amp = value.indexOf(QLatin1Char('&')); amp >= 0) {
        qsizetype end = value.indexOf(QLatin1Char(' '), amp + 1);
        if (end < 0)
            end = value.size();
        out.textFieldName = value.mid(amp + 1, end - amp - 1);
        after = end;
    }
    // The key is searched behind the text, so a text such as 'CFO list' cannot pass for one. "CF"
    // is preferred to "CA" wherever the two stand.
    if (push && after >= 0) {
        const QString rest = value.mid(after);
        qsizetype at = rest.indexOf(QLatin1String("CF"));
        if (at < 0)
            at = rest.indexOf(QLatin1String("CA"));
        if (at >= 0)
            out.key = rest.mid(at + 2, 2);
    }
    return out;
}

// Radio and check buttons keep the arrows and the space bar; the other
// keys and the right mouse button are the form's.
bool buttonKeepsKey(int key, bool arrows)
{
    if (key == Qt::Key_Space)
        return true;
    // Radio buttons pass true for key releases, since their arrow presses are handled before this
    // test. Check buttons pass false, which leaves the arrows to the form.
    return arrows && (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right);
}

} // namespace

// --- radio buttons ---------------------------------------------------------------------

xfRadioButtonControl::xfRadioButtonControl()
{
    setFocusPolicy(Qt::StrongFocus);
    // The group decides which one is checked.
    setAutoExclusive(false);
    // Qt emits clicked for the user and for click(), but not for setChecked(), so loading a value
    // in ShowViewport does not run OnClicked.
    connect(this, &QAbstractButton::clicked, this, [this] { OnClicked(); });
}

xfRadioButtonControl::~xfRadioButtonControl() = default;

bool xfRadioButtonControl::CreateControl(xfFieldModel* field, xfFormatViewport* owner)
{
    if (!field || !owner)
        return false;
    SetModel(field);
    return placeControlWindow(*this, *field, owner, field->GetPixelRect());
}

bool xfRadioButtonControl::IsChoiceUnavailable() const
{
    // Without a control field the choice is available. With one, just "0" and "1" allow it; a
    // blank or "2" makes it unavailable.
    if (!m_links.choiceControlField)
        return false;
    const QString v = m_links.choiceControlField->GetValue().trimmed();
    return v != QLatin1String("0") && v != QLatin1String("1");
}

void xfRadioButtonControl::ShowViewport()
{
    xfFieldModel* field = GetFieldModel();
    if (!field)
        return;
    const QString host = choiceHostText(m_links.textField, field);
    if (m_links.groupField && m_links.groupField->IsDisplayed()) {
        xfSetChoiceText(*this, host, true);
        // The group's value is compared as a number, so "03" picks choice 3. A blank or
        // non-numeric value fails the conversion and leaves this button unchecked.
        bool ok = false;
        const int picked = m_links.groupField->GetValue().trimmed().toInt(&ok);
        setChecked(ok && picked == m_links.choiceNumber);
        setEnabled(!m_links.groupField->IsProtected() && !IsChoiceUnavailable());
        setVisible(field->IsDisplayed() != 0);
        applyChoiceColours(*this, m_links.groupField);
        m_shown = true;
    } else {
        hide();
        m_shown = false;
    }
    // Saving switches clicks off in DoDataExchange; showing the button again switches them back
    // on, as gaining the focus does.
    m_clickEnabled = true;
}

int xfRadioButtonControl::DoDataExchange(int save)
{
    // No value is stored here: the group's DoDataExchange calls this for each button and collects
    // the picked number itself.
    if (save) {
        if (xfFieldModel* field = GetFieldModel())
            field->SetDisplayed(1);
        m_clickEnabled = false;
    }
    return 1;
}

void xfRadioButtonControl::OnClicked()
{
    xfFieldModel* field = GetFieldModel();
    if (!m_clickEnabled || !field)
        return;
    // The indicators are switched first, so they are set by the time an automatic Enter is
    // submitted.
    xfSwitchOnClickIndicators(*field);
    if (xfIsAutoEnterDue(*field))
        SubmitEnter();
}

bool xfRadioButtonControl::moveToNeighbour(bool forward)
{
    // The siblings of the same group, in choice order.
    std::vector<xfRadioButtonControl*> all;
    if (QButtonGroup* g = this->group())
        for (QAbstractButton* b : g->buttons())
            if (auto* r = qobject_cast<xfRadioButtonControl*>(b))
                all.push_back(r);
    // A button outside a group, or alone in it, has no neighbour to move to.
    const auto self = std::find(all.begin(), all.end(), this);
    if (self == all.end() || all.size() < 2)
        return false;
    const qsizetype count = qsizetype(all.size());
    qsizetype at = self - all.begin();
    for (qsizetype step = 1; step < count; ++step) {
        // Adding count - 1 is a step back without a negative remainder: from 0 in a group of 3, (0
        // + 2) % 3 gives 2. The loop makes count - 1 steps at most, so it does not come back to
        // this button.
        at = (at + (forward ? 1 : count - 1)) % count;
        xfRadioButtonControl* next = all[size_t(at)];
        if (next->isVisible() && next->isEnabled()) {
            // Focus comes before the click: focusInEvent switches clicks off for a moment and
            // leaves them on, so the click that follows reaches OnClicked. An arrow key therefore
            // acts like a click on the neighbour.
            next->setFocus(Qt::TabFocusReason);
            next->click();
            return true;
        }
    }
    return false;
}

bool xfRadioButtonControl::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Down || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Left) {
            // The result is ignored on purpose of the return below: an arrow is used up here even
            // when there is no neighbour, and does not reach the form.
            moveToNeighbour(key == Qt::Key_Down || key == Qt::Key_Right);
            return true;
        }
        if (buttonKeepsKey(key, false))
            return QRadioButton::event(e);
        break;
    }
    case QEvent::KeyRelease:
        if (buttonKeepsKey(static_cast<QKeyEvent*>(e)->key(), true))
            return QRadioButton::event(e);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
            return QRadioButton::event(e);
        break;
    default:
        break;
    }
    // What the button does not keep goes to OnControlMessage first, and to Qt only if that did not
    // take it. Without a model Qt gets it directly.
    if (m_model && OnControlMessage(e))
        return true;
    return QRadioButton::event(e);
}

void xfRadioButtonControl::focusInEvent(QFocusEvent* e)
{
    // Clicks are ignored while the bar is refreshed and Qt handles the focus change, so a click
    // signal raised in between does not switch indicators or submit.
    m_clickEnabled = false;
    xfRefreshCmdSrvBar();
    QRadioButton::focusInEvent(e);
    m_clickEnabled = true;
}

// --- check buttons ---------------------------------------------------------------------

xfCheckButtonControl::xfCheckButtonControl()
{
    // Tab reaches every box of the group, as the space bar ticks it.
    setFocusPolicy(Qt::StrongFocus);
}

xfCheckButtonControl::~xfCheckButtonControl() = default;

bool xfCheckButtonControl::CreateControl(xfFieldModel* field, xfFormatViewport* owner)
{
    if (!field || !owner)
        return false;
    SetModel(field);
    return placeControlWindow(*this, *field, owner, field->GetPixelRect());
}

bool xfCheckButtonControl::IsChoiceUnavailable() const
{
    if (!m_links.choiceControlField)
        return false;
    const QString v = m_links.choiceControlField->GetValue().trimmed();
    return v != QLatin1String("0") && v != QLatin1String("1");
}

void xfCheckButtonControl::ShowViewport()
{
    xfFieldModel* field = GetFieldModel();
    if (!field)
        return;
    // The group decides about visibility: a box whose group is missing or not displayed is hidden
    // and its fields stay untouched.
    if (!m_links.groupField || !m_links.groupField->IsDisplayed()) {
        hide();
        return;
    }
    const QString host = choiceHostText(m_links.textField, field);
    xfSetChoiceText(*this, host, true);
    applyChoiceColours(*this, m_links.groupField);
    // The control field sets the box: "1" ticks it, "0" clears it, and both record the state in
    // m_selected of the two fields. Another value disables the box and leaves its tick as it was.
    // Without a control field the tick is not changed.
    if (xfFieldModel* control = m_links.choiceControlField) {
        const QString v = control->GetValue().trimmed();
        if (v == QLatin1String("0")) {
            setEnabled(true);
            setChecked(false);
            field->m_selected = 0;
            control->m_selected = 0;
        } else if (v == QLatin1String("1")) {
            setEnabled(true);
            setChecked(true);
            field->m_selected = 1;
            control->m_selected = 1;
        } else {
            setEnabled(false);
        }
    }
    // This comes after the control field's value, because "0" and "1" enable the box and would
    // otherwise undo the group's protection.
    if (m_links.groupField->IsProtected())
        setEnabled(false);
    show();
    m_shown = true;
}

int xfCheckButtonControl::DoDataExchange(int save)
{
    xfFieldModel* field = GetFieldModel();
    xfFieldModel* control = m_links.choiceControlField;
    // A box without a control field has nowhere to store its own state; it still counts in the
    // group's total.
    if (!save || !field || !control)
        return 1;
    if (checkState() == Qt::Checked) {
        control->SetValue(QStringLiteral("1"), true);
        control->SetChanged(1);
        field->m_selected = 1;
        control->m_selected = 1;
    } else if (checkState() == Qt::Unchecked) {
        // An unavailable choice (2 or more) keeps its value.
        if (control->GetValue().trimmed() < QLatin1String("2")) {
            // The test above compares text: blank, "0" and "1" sort before "2" and become "0". A
            // "2" is neither replaced nor marked as changed.
            control->SetValue(QStringLiteral("0"), true);
            control->SetChanged(1);
        }
        field->m_selected = 0;
        control->m_selected = 0;
    }
    return 1;
}

bool xfCheckButtonControl::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (buttonKeepsKey(static_cast<QKeyEvent*>(e)->key(), false))
            return QCheckBox::event(e);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
            return QCheckBox::event(e);
        break;
    default:
        break;
    }
    if (m_model && OnControlMessage(e))
        return true;
    return QCheckBox::event(e);
}

// --- the group -------------------------------------------------------------------------

xfGroupboxControl::xfGroupboxControl()
{
    setFocusPolicy(Qt::NoFocus);
    setFlat(true);
}

// A button that was destroyed earlier has left its QPointer null, and deleting null does nothing.
// The choice fields are members and are freed after this body has run, which gives the required
// order.
xfGroupboxControl::~xfGroupboxControl()
{
    // The buttons observe the choice fields: they go first.
    for (QPointer<QWidget>& b : m_buttons)
        delete b.data();
    m_buttons.clear();
}

bool xfGroupboxControl::CreateControl(xfFieldModel* field, xfFormatViewport* owner)
{
    if (!field)
        return false;
    switch (field->GetControlType()) {
    case PushGroup: return CreatePushButtonGroup(field, owner);
    case RadioGroup: return CreateRadioButtonGroup(field, owner);
    case CheckGroup: return CreateCheckButtonGroup(field, owner);
    default: return CreateGroupBox(field, owner);
    }
}

bool xfGroupboxControl::createGroupWindow(xfFieldModel* field, xfFormatViewport* owner)
{
    if (!field || !owner)
        return false;
    SetModel(field);
    if (!placeControlWindow(*this, *field, owner, field->GetPixelRect()))
        return false;
    // The frame lies under the fields it groups and takes no clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    return true;
}

bool xfGroupboxControl::CreateGroupBox(xfFieldModel* field, xfFormatViewport* owner)
{
    m_kind = GroupBox;
    if (!createGroupWindow(field, owner))
        return false;
    setToolTip(xfPlainToolTip(field->GetValue().trimmed()));
    return true;
}

bool xfGroupboxControl::CreatePushButtonGroup(xfFieldModel* field, xfFormatViewport* owner)
{
    // This flag makes ShowViewport hide the group's own window and paintEvent draw nothing, so
    // that just the choice buttons are seen. The radio and check groups set it as well.
    m_buttonGroup = true;
    m_kind = PushGroup;
    if (!createGroupWindow(field, owner))
        return false;
    return createChoices(PushGroup, field, owner);
}

bool xfGroupboxControl::CreateRadioButtonGroup(xfFieldModel* field, xfFormatViewport* owner)
{
    m_buttonGroup = true;
    m_kind = RadioGroup;
    if (!createGroupWindow(field, owner))
        return false;
    return createChoices(RadioGroup, field, owner);
}

bool xfGroupboxControl::CreateCheckButtonGroup(xfFieldModel* field, xfFormatViewport* owner)
{
    m_buttonGroup = true;
    m_kind = CheckGroup;
    if (!createGroupWindow(field, owner))
        return false;
    return createChoices(CheckGroup, field, owner);
}

// Returns the digits after the first blank behind the keyword: "*NUMCOL 3" gives 3. The found flag
// tells a keyword without a usable number, which gives 0, from one that is absent.
int xfGroupboxControl::ReadOption(const QString& options, const QString& keyword, bool& found)
{
    const qsizetype at = options.indexOf(keyword);
    found = at >= 0;
    if (!found)
        return 0;
    const qsizetype blank = options.indexOf(QLatin1Char(' '), at + keyword.size());
    if (blank < 0)
        return 0;
    qsizetype end = blank + 1;
    while (end < options.size() && options.at(end) >= QLatin1Char('0') && options.at(end) <= QLatin1Char('9'))
        ++end;
    return options.mid(blank + 1, end - blank - 1).toInt();
}

// Five check choices in a field 40 wide and 3 high, without options, get a gap of 1, 3 rows per
// column, (5 + 3 - 1) / 3 = 2 columns, and a column width of (40 - 1) / 2 = 19.
xfGroupboxControl::Grid xfGroupboxControl::ComputeGrid(int kind, int count, int width, int height,
                                                       const QString& options)
{
    Grid g;
    bool hasColumns = false, hasRows = false, hasGutter = false;
    const int columns = ReadOption(options, QStringLiteral("*NUMCOL"), hasColumns);
    const int rows = ReadOption(options, QStringLiteral("*NUMROW"), hasRows);
    // A group without height still counts one row.
    const int fieldHeight = qMax(1, height);
    if (kind == PushGroup) {
        // Push buttons run row by row unless *NUMROW is given, while the other kinds run down the
        // columns unless *NUMCOL is given. The presence of the keyword decides this, not its
        // number.
        const int gutter = ReadOption(options, QStringLiteral("*GUTTER"), hasGutter);
        g.gap = hasGutter ? qMax(1, gutter) : 3;
        g.rowsPerColumn = hasRows ? qMax(1, rows) : fieldHeight;
        g.rowByRow = !hasRows;
    } else {
        g.gap = 1;
        g.rowsPerColumn = rows > 0 ? rows : fieldHeight;
        g.rowByRow = hasColumns;
    }
    // Without a positive column count, the division rounds up so that the choices fit at one per
    // row of the field's height.
    g.columns = columns > 0 ? columns : qMax(1, (count + fieldHeight - 1) / fieldHeight);
    // The gaps between columns are taken off before dividing. In a very narrow field a column
    // still keeps one cell.
    g.columnWidth = qMax(1, (width - (g.columns - 1) * g.gap) / g.columns);
    return g;
}

bool xfGroupboxControl::createChoices(int kind, xfFieldModel* group, xfFormatViewport* owner)
{
    auto* format = dynamic_cast<xfFormatModel*>(group->GetOwnerModel());
    // A group without a format, or without choices further down, is still created with success; it
    // just has no buttons.
    if (!format)
        return true;
    xfAttributeRefList found;
    group->FindAttributes(kind == PushGroup ? 2110 : 2025, found);
    std::vector<xfAttribute*> choices(found.begin(), found.end());
    // The sequence number fixes the order in which choices get their names and cells. The stable
    // sort keeps equal numbers in the order they were found.
    std::stable_sort(choices.begin(), choices.end(),
                     [](const xfAttribute* a, const xfAttribute* b) { return a->m_sequence < b->m_sequence; });
    if (choices.empty())
        return true;
    const int optionsId = kind == PushGroup ? 2111 : kind == RadioGroup ? 2160 : 2088;
    const xfAttribute* optionsAttribute = group->FindAttribute(optionsId);
    const QString options = optionsAttribute ? valueOf(*optionsAttribute) : QString();
    const Grid grid = ComputeGrid(kind, int(choices.size()), group->GetWidth(), group->GetHeight(), options);
    const bool autoEnter = kind == RadioGroup && options.contains(QLatin1String("*AUTOENT"));
    xfAttributeRefList controls;
    group->FindAttributes(2019, controls);

    m_group = new QButtonGroup(this);
    // Only radio buttons exclude one another. Their toggles also move the group's single tab stop
    // to the checked button.
    m_group->setExclusive(kind == RadioGroup);
    if (kind == RadioGroup)
        connect(m_group, &QButtonGroup::buttonToggled, this, [this] { updateRadioTabStops(); });
    int c = 0;
    int r = 0;
    for (size_t i = 0; i < choices.size(); ++i) {
        const xfAttribute& choice = *choices[i];
        const QString value = valueOf(choice);
        const ChoiceValue parsed = parseChoice(value, kind == PushGroup);
        QString condition = choice.m_condition;
        if (condition.isEmpty())
            choice.GetConditionPart(condition);

        const QString prefix = kind == PushGroup ? QStringLiteral("Push") : kind == RadioGroup ? QStringLiteral("Radio")
                                                                                             : QStringLiteral("Chek");
        // The model is made on the heap and its pointer is moved into m_choiceFields at the end of
        // the loop, so the address the button was given stays valid.
        auto model = std::make_unique<xfFieldModel>(prefix + QString::number(i), QLatin1Char('A'));
        xfFieldModel& f = *model;
        f.DefW().m_ControlType = kind == PushGroup ? 3 : kind == RadioGroup ? 4 : 5;
        f.DefW().m_Style = 0;
        f.DefW().m_ExStyle = 0;
        // A choice whose text comes from a field has no literal text here, so the length is kept
        // at 1 or more.
        f.DefW().m_Length = qMax(1, int(parsed.text.size()));
        f.SetOwnerModel(format);
        f.SetDisplayed(1);
        f.SetJobModelLink(format->GetJobModelLink());
        f.SetRangeWord(format->GetNextControlId());
        // A choice is hidden while its condition holds.
        if (!condition.isEmpty())
            f.AddAttribute(std::make_unique<xfAttribute>(2041, QStringLiteral("T(%1);R(ND)").arg(condition)));
        if (autoEnter) {
            // The condition list is grown with empty strings until an entry at IndexER exists, so
            // that the flag has its matching slot.
            f.m_checkFlags |= xfFieldModel::CheckER;
            while (f.RareW().m_checkConditions.size() <= xfFieldModel::IndexER)
                f.RareW().m_checkConditions.append(QString());
        }
        xfFieldModel* textField = nullptr;
        QString text = parsed.text;
        if (!parsed.textFieldName.isEmpty()) {
            // The name may be unknown or belong to something other than a field. The cast then
            // gives null and the literal text stays.
            textField = dynamic_cast<xfFieldModel*>(format->FindField(parsed.textFieldName, false));
            if (textField)
                text = textField->GetValue().trimmed();
        }
        f.SetValue(text, true);
        // A choice with key "03" gets "R(03=1);E(SUBMIT)", which ties the push button to that key.
        if (kind == PushGroup && !parsed.key.isEmpty())
            f.AddAttribute(std::make_unique<xfAttribute>(801, QStringLiteral("R(%1=1);E(SUBMIT)").arg(parsed.key)));
        xfFieldModel* controlField = nullptr;
        for (const xfAttribute* a : controls) {
            const QString v = valueOf(*a);
            // The first two characters have to agree, so both attributes must write the number
            // alike: "1 " matches "1 " but neither "01" nor "10". The first agreeing attribute
            // ends the search, whether or not it names a field.
            if (v.left(2) != value.left(2))
                continue;
            const qsizetype amp = v.indexOf(QLatin1Char('&'));
            if (amp >= 0)
                controlField = dynamic_cast<xfFieldModel*>(format->FindField(v.mid(amp + 1).trimmed(), false));
            break;
        }

        // The choice's cell, in character cells of the owner.
        const int left = group->GetXPos() + c * (grid.columnWidth + grid.gap);
        const int top = group->GetYPos() + r;
        xfPixelRect pixels;
        owner->ConvertRect(xfPixelRect{left, top, left + grid.columnWidth, top + 1}, pixels, 1);
        // Radio and check cells end up 2 pixels wider and push cells 1 narrower: a converted right
        // edge of 100 becomes 102 or 99.
        if (kind != PushGroup)
            pixels.right += 3;
        pixels.right -= 1;
        pixels.bottom -= 1;
        // The rectangle must be set before the button is created, since the radio and check
        // buttons place themselves by it in CreateControl.
        f.SetPixelRect(pixels);

        QWidget* widget = nullptr;
        xfChoiceLinks links{parsed.number, group, textField, controlField};
        if (kind == PushGroup) {
            auto* b = new xfButtonControl;
            if (!b->CreateControl(&f, owner)) {
                // The button goes before the model it was given, which is freed when the loop
                // continues. The cell is not advanced either, so the next choice takes this place.
                delete b;
                continue;
            }
            b->SetGroupLinks(group, parsed.number, textField, controlField);
            m_pushButtons.push_back(b);
            widget = b;
            m_group->addButton(b, parsed.number);
        } else if (kind == RadioGroup) {
            auto* b = new xfRadioButtonControl;
            if (!b->CreateControl(&f, owner)) {
                delete b;
                continue;
            }
            // The links are set after creation but before the first ShowViewport, which hides a
            // button that has no group field.
            b->SetLinks(links);
            m_radioButtons.push_back(b);
            widget = b;
            m_group->addButton(b, parsed.number);
        } else {
            auto* b = new xfCheckButtonControl;
            if (!b->CreateControl(&f, owner)) {
                delete b;
                continue;
            }
            b->SetLinks(links);
            m_checkButtons.push_back(b);
            widget = b;
            // Not in the Qt group: a group of checkable buttons keeps one
            // tab stop, and Tab must reach every box.
        }
        // Window names stay unique when a format holds several groups.
        widget->setObjectName(format->m_Name + group->m_Name + f.m_Name);
        // This list holds the buttons of every kind for the destructor; the typed lists serve the
        // calls that need the button's own class.
        m_buttons.emplace_back(widget);
        m_choiceFields.push_back(std::move(model));

        // With 2 columns, row by row visits (0,0), (1,0), (0,1) as column and row. With 3 rows,
        // column by column visits (0,0), (0,1), (0,2), then (1,0).
        if (grid.rowByRow) {
            if (++c >= grid.columns) {
                c = 0;
                ++r;
            }
        } else if (++r >= grid.rowsPerColumn) {
            r = 0;
            ++c;
        }
    }
    return true;
}

void xfGroupboxControl::updateRadioTabStops()
{
    // Enabled as the button itself is: the window may be disabled while a
    // request runs and the answer loads.
    const auto available = [](xfRadioButtonControl* b) {
        return b->isEnabledTo(b->parentWidget()) && !b->isHidden() && !b->IsChoiceUnavailable();
    };
    // The checked button is the tab stop if it is available, otherwise the first available one. If
    // there is none, all of them get click focus and Tab passes the group by.
    xfRadioButtonControl* stop = nullptr;
    for (xfRadioButtonControl* b : m_radioButtons)
        if (b->isChecked() && available(b)) {
            stop = b;
            break;
        }
    if (!stop)
        for (xfRadioButtonControl* b : m_radioButtons)
            if (available(b)) {
                stop = b;
                break;
            }
    // The other buttons can still take the focus by a click; the arrow keys reach them through
    // moveToNeighbour.
    for (xfRadioButtonControl* b : m_radioButtons)
        b->setFocusPolicy(b == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

std::vector<xfButtonControl*> xfGroupboxControl::GetPushButtons() const
{
    return m_pushButtons;
}

std::vector<xfRadioButtonControl*> xfGroupboxControl::GetRadioButtons() const
{
    return m_radioButtons;
}

std::vector<xfCheckButtonControl*> xfGroupboxControl::GetCheckButtons() const
{
    return m_checkButtons;
}

std::vector<xfFieldViewport*> xfGroupboxControl::GetChoiceButtons() const
{
    // createChoices fills just the list of its own kind, so the other loops add nothing.
    std::vector<xfFieldViewport*> out;
    for (xfRadioButtonControl* b : m_radioButtons)
        out.push_back(b);
    for (xfCheckButtonControl* b : m_checkButtons)
        out.push_back(b);
    for (xfButtonControl* b : m_pushButtons)
        out.push_back(b);
    return out;
}

void xfGroupboxControl::ShowViewport()
{
    if (!m_radioButtons.empty()) {
        // None checked is a valid state of the group: the exclusive
        // group is opened while the buttons load.
        if (m_group)
            m_group->setExclusive(false);
        // An exclusive QButtonGroup does not let its checked button be unchecked by
        // setChecked(false), so an old pick would survive a value that names no choice.
        for (xfRadioButtonControl* b : m_radioButtons)
            b->ShowViewport();
        if (m_group)
            m_group->setExclusive(true);
        // The toggles during loading have already moved the tab stop while some buttons still
        // showed old states; this call settles it once all are loaded.
        updateRadioTabStops();
    } else if (!m_checkButtons.empty()) {
        for (xfCheckButtonControl* b : m_checkButtons)
            b->ShowViewport();
    } else {
        for (xfButtonControl* b : m_pushButtons)
            b->ShowViewport();
    }
    if (m_buttonGroup) {
        hide();
        m_shown = false;
        return;
    }
    xfFieldViewport::ShowViewport();
    update();
}

int xfGroupboxControl::DoDataExchange(int save)
{
    update();
    xfFieldModel* group = GetFieldModel();
    if (!save || !group)
        return 1;
    int number = 0;
    if (!m_radioButtons.empty()) {
        // Each button is saved first, then asked for its state. With none checked the number stays
        // 0.
        for (xfRadioButtonControl* b : m_radioButtons) {
            b->DoDataExchange(1);
            if (b->isChecked())
                number = b->GetChoiceNumber();
        }
    } else if (!m_checkButtons.empty()) {
        for (xfCheckButtonControl* b : m_checkButtons) {
            b->DoDataExchange(1);
            // Check groups store how many boxes are ticked, not which: choices 2 and 4 ticked give
            // 2. The single states go to the control fields in the button's own DoDataExchange.
            if (b->checkState() == Qt::Checked)
                ++number;
        }
    } else if (!m_pushButtons.empty()) {
        // Without a clicked button the group's number is 0.
        for (xfButtonControl* b : m_pushButtons)
            if (b->IsClicked()) {
                number = b->GetChoiceNumber();
                break;
            }
    } else {
        // A plain frame, or a group without choices, has nothing to save and keeps its value.
        return 1;
    }
    const QString text = QString::number(number);
    // The old value has to be compared before SetValue replaces it, as the indicators are switched
    // just when the text differs.
    if (text != group->GetValue().trimmed())
        xfSwitchOnClickIndicators(*group);
    group->SetValue(text, true);
    group->SetChanged(1);
    return 1;
}

void xfGroupboxControl::TitleColours(quint32& text, quint32& back) const
{
    xfFieldModel* field = GetFieldModel();
    if (!field)
        return;
    text = field->GetTextColor();
    const xfDrawingStyle* style = xfGetEnvironment() ? xfGetEnvironment()->GetDrawingStyle() : nullptr;
    // The integrated look takes the background from the style, if there is one; otherwise the
    // field's own colour is used.
    back = xfUseIntegratedLook() && style ? style->GetOptionsBarColor() : field->GetBackColor();
    // A title hidden without a condition takes the format's background, so
    // it cannot be seen (as a hidden entry's text).
    if (xfIsHiddenText(*field)) {
        if (xfFormatModel* format = GetOwningFormat())
            text = back = format->GetBackColor();
    }
    // Conditioned colours come last, so they are applied to whatever was chosen above, a hidden
    // title's included.
    ApplyConditionedColors(text, back);
}

void xfGroupboxControl::paintEvent(QPaintEvent* event)
{
    (void)event;
    xfFieldModel* field = GetFieldModel();
    // Button groups have no frame, and a field without an owner is not drawn.
    if (m_buttonGroup || !field || !field->GetOwnerModel())
        return;
    QPainter dc(this);
    dc.setFont(font());
    const QString title = field->GetValue().trimmed();
    // The frame: the window less one pixel left, right and below.
    const QRect client = rect();
    const int left = client.left() + 1;
    const int right = client.right() - 1;
    const int bottom = client.bottom() - 1;
    const QFontMetrics metrics(font());
    const int cx = title.isEmpty() ? 0 : metrics.horizontalAdvance(title);
    const int cy = metrics.height();
    // The top line runs near the middle of the title: with a text height of 16 and the window's
    // top at 0, y is 8 + 3 = 11, and the title's box begins at 11 - 8 = 3.
    m_titleLineY = client.top() + cy / 2 + 3;
    m_titleStartX = left + 5;
    // The line leaves a gap for the title. A text 40 wide gives a start of 6 and an end of 46; the
    // line resumes at 53, and the text is drawn from 11.
    m_titleEndX = m_titleStartX + cx;
    const int y = m_titleLineY;
    const xfDrawingStyle* style = xfGetEnvironment() ? xfGetEnvironment()->GetDrawingStyle() : nullptr;
    // An open line: from the title's left end round the left, bottom and right sides and back to
    // its right end, so nothing crosses the text.
    const QPolygon line{QPoint(m_titleStartX, y), QPoint(left, y),         QPoint(left, bottom - 1),
                        QPoint(right - 1, bottom), QPoint(right, bottom), QPoint(right, y),
                        QPoint(m_titleEndX + 7, y)};
    if (xfUseIntegratedLook()) {
        dc.setPen(style ? colourOf(style->m_ctrlGrpBx) : palette().color(QPalette::Mid));
        dc.drawPolyline(line);
    } else {
        dc.setPen(style ? colourOf(style->m_3DShadow) : palette().color(QPalette::Dark));
        dc.drawPolyline(line);
        // The light lines lie one pixel off the dark ones, which makes the frame look engraved.
        // They are drawn second and keep the same gap for the title.
        dc.setPen(style ? colourOf(style->m_3DHilight) : palette().color(QPalette::Light));
        dc.drawPolyline(QPolygon{QPoint(m_titleStartX, y + 1), QPoint(left + 1, y + 1), QPoint(left + 1, bottom)});
        dc.drawPolyline(QPolygon{QPoint(left, bottom + 1), QPoint(right + 1, bottom + 1), QPoint(right + 1, y - 1)});
        dc.drawLine(QPoint(right - 2, y + 1), QPoint(m_titleEndX + 7, y + 1));
    }
    if (!title.isEmpty()) {
        quint32 text = 0;
        quint32 back = 0;
        TitleColours(text, back);
        dc.setPen(colourOf(text));
        // The box is centred on the frame's line and one pixel wider than the measured text.
        dc.drawText(QRect(m_titleStartX + 5, y - cy / 2, cx + 1, cy), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    title);
    }
}
