/*
 * Links a check box to a field whose valid values supply the stored texts for its two states.
 * CreateControl reads the label and those values, ShowViewport loads the state from the field, and
 * DoDataExchange writes it back. A click toggles the box through Qt, and its clicked signal then
 * runs OnClicked. Input events are divided in event() between the check box and the shared field
 * handling.
 */
#include "controls/xfCheckBoxControl.h"

#include "controls/xfButtonControl.h"
#include "controls/xfEditControl.h"
#include "controls/xfFieldControlServices.h"
#include "host/ui/xfHostText.h"
#include "model/xfAttribute.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "views/xfFormatViewport.h"
#include "views/xfViewportHelpers.h"

#include <QKeyEvent>
#include <QMouseEvent>

xfCheckBoxControl::xfCheckBoxControl()
{
    setFocusPolicy(Qt::StrongFocus);
    // The label stands left of the box.
    setLayoutDirection(Qt::RightToLeft);
    // Qt emits clicked for a click but not for setChecked or setCheckState, so loading a value
    // cannot set off OnClicked.
    connect(this, &QAbstractButton::clicked, this, [this] { OnClicked(); });
}

xfCheckBoxControl::~xfCheckBoxControl() = default;

bool xfCheckBoxControl::CreateControl(xfFieldModel* field, xfFormatViewport* owner)
{
    if (!field || !owner)
        return false;
    SetModel(field);
    if (!placeControlWindow(*this, *field, owner, field->GetPixelRect()))
        return false;
    // Only the value part of rule 102 becomes the label.
    if (xfAttribute* label = field->FindAttribute(102)) {
        QString condition, value, event;
        label->SplitRule(condition, value, event);
        xfSetChoiceText(*this, value, false);
    }
    m_checkedValue.clear();
    m_uncheckedValue = QStringLiteral(" ");
    const QStringList& values = field->GetValueList();
    if (!values.isEmpty())
        m_checkedValue = values.at(0);
    // An empty second value is stored as one blank: "Y" followed by an empty entry gives "Y" and "
    // ".
    if (values.size() >= 2)
        m_uncheckedValue = values.at(1).isEmpty() ? QStringLiteral(" ") : values.at(1);
    setChecked(field->GetValue() == m_checkedValue);
    return true;
}

void xfCheckBoxControl::ShowViewport()
{
    xfFieldModel* field = GetFieldModel();
    if (!field)
        return;
    m_shown = true;
    xfFormatModel* format = GetOwningFormat();
    // The state is reloaded only when the record has been written; otherwise the tick the user set
    // stays.
    if (xfIsRecordWritten(format))
        setCheckState(field->GetValue() == m_checkedValue ? Qt::Checked : Qt::Unchecked);
    // The field's colours, then its colour keyword (reverse image on its
    // colour's background) or the style's colours of its display attributes.
    if (format) {
        quint32 text = field->GetTextColor();
        quint32 back = field->GetBackColor();
        ApplyConditionedColors(text, back);
        xfApplyInputColors(*this, text, back);
    }
    xfFieldViewport::ShowViewport();
    update();
}

// Only saving does work; a call with `save` zero leaves the box and the field alone. With values
// "Y" and "N", an unchecked box turns "Y" into "N" but leaves "X" as it is.
int xfCheckBoxControl::DoDataExchange(int save)
{
    xfFieldModel* field = GetFieldModel();
    if (!save || !field)
        return 1;
    const QString current = field->GetValue();
    QString value;
    switch (checkState()) {
    case Qt::Checked: value = m_checkedValue; break;
    // A value the host set outside the two stays.
    case Qt::Unchecked: value = current == m_checkedValue ? m_uncheckedValue : current; break;
    case Qt::PartiallyChecked: value.clear(); break;
    }
    // An equal value is still written while m_listAValues has entries.
    if (value != current || !field->Edit().m_listAValues.isEmpty()) {
        field->SetValue(value, false);
        field->SetChanged(1);
    }
    return 1;
}

void xfCheckBoxControl::OnClicked()
{
    xfFieldModel* field = GetFieldModel();
    if (!field)
        return;
    // The indicators are switched before Enter is sent, so they are already set when the screen is
    // submitted.
    xfSwitchOnClickIndicators(*field);
    if (xfIsAutoEnterDue(*field))
        SubmitEnter();
}

// An indeterminate box goes to checked on the first click and cannot be clicked back to
// indeterminate.
void xfCheckBoxControl::nextCheckState()
{
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

bool xfCheckBoxControl::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // The space bar ticks the box; the other keys are the form's.
        if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Space)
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
    // Events can arrive before CreateControl has set the model, and those go straight to the check
    // box. Afterwards the field handling comes first, and true means it has consumed the event.
    if (m_model && OnControlMessage(e))
        return true;
    return QCheckBox::event(e);
}

void xfCheckBoxControl::focusInEvent(QFocusEvent* e)
{
    // Done ahead of the field test, so the bar is refreshed for a control without a field too.
    xfRefreshCmdSrvBar();
    QCheckBox::focusInEvent(e);
    xfFieldModel* field = GetFieldModel();
    if (!field)
        return;
    // Spoken: the label first, then the value.
    if (!text().isEmpty())
        xfSpeakFieldContents(text(), field);
    xfSpeakFieldContents(xfSpokenFieldText(field->GetValue(), *field), field);
}
