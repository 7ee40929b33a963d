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
    field->DefW().m_ExStyle |= 0x00020000u;
    setEditWindowStyle(*field);
    // A plain drop-down list: the platform's kind of combo box for a style
    // that names none.
    setEditable(false);
    return placeControlWindow(*this, *field, owner, field->GetPixelRect());
}

bool xfComboBoxControl::event(QEvent* event)
{
    if (m_model && OnControlMessage(event))
        return true;
    return QComboBox::event(event);
}
