#include "controls/xfComboBoxControl.h"

#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "views/xfFormatViewport.h"

xfComboBoxControl::xfComboBoxControl() = default;
xfComboBoxControl::~xfComboBoxControl() = default;

bool xfComboBoxControl::CreateControl(xfFieldModel* field, xfFormatViewport* owner)
{
    if (!field)
        return false;
    SetModel(field);
    field->m_ExStyle |= 0x00020000u;
    field->m_Style = 0x44010080u | (field->IsLowerCaseAllowed() ? 0u : 0x0008u);
    SetOwner(owner);
    QWidget* parent = owner ? owner->GetWindow() : nullptr;
    if (!parent)
        return false;
    hide();
    setParent(parent);
    xfFormatModel* format = GetOwningFormat();
    setObjectName(format ? format->m_Name + field->m_Name : field->m_Name);
    setProperty("controlId", field->GetRangeWord());
    const xfPixelRect& r = field->GetPixelRect();
    setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
    // A plain drop-down list: the platform's kind of combo box for a style
    // that names none.
    setEditable(false);
    Create(this, owner);
    CreateController();
    setFont(GetFieldFont(owner));
    return true;
}

bool xfComboBoxControl::event(QEvent* event)
{
    if (m_model && OnControlMessage(event))
        return true;
    return QComboBox::event(event);
}
