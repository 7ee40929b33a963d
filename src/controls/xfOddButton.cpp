/*
 * Separates the button kind, the low four style bits, from the rest of a window style:
 * PreSubclassWindow records the kind, SetButtonStyle can later move the default flag, and
 * GetDlgCode answers from what was recorded.
 */
#include "controls/xfOddButton.h"

xfOddButton::xfOddButton(QWidget* parent)
    : QPushButton(parent)
{
    // Never the form's default button: Enter on another field must not
    // press it.
    setAutoDefault(false);
    setDefault(false);
}

xfOddButton::~xfOddButton() = default;

quint32 xfOddButton::PreSubclassWindow(quint32 style)
{
    m_buttonType = style & BS_TYPEMASK;
    if (m_buttonType == BS_DEFPUSHBUTTON) {
        m_default = 1;
        m_pushButton = 1;
        m_buttonType = BS_PUSHBUTTON;
    } else if (m_buttonType == BS_PUSHBUTTON) {
        m_pushButton = 1;
    }
    return (style & ~quint32(BS_TYPEMASK)) | BS_OWNERDRAW;
}

quint32 xfOddButton::SetButtonStyle(quint32 style)
{
    const unsigned type = style & BS_TYPEMASK;
    if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON)
        m_default = type == BS_DEFPUSHBUTTON ? 1 : 0;
    // Bit 0x4 is cleared before the owner-drawn kind is merged in: 0x4 merged with 0xB would
    // otherwise give 0xF.
    return (style & ~quint32(0x4)) | BS_OWNERDRAW;
}

unsigned xfOddButton::GetDlgCode(unsigned standard) const
{
    unsigned code = standard;
    if (m_buttonType == BS_RADIOBUTTON || m_buttonType == BS_AUTORADIOBUTTON)
        code |= DLGC_RADIOBUTTON;
    else if (m_buttonType == BS_GROUPBOX)
        code = DLGC_STATIC;
    if (m_pushButton || m_default)
        code |= m_default ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON;
    return code;
}
