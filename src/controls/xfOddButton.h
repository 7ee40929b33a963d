#pragma once

#include <QPushButton>

// A push button that draws itself while the form still treats it as a
// (default) push button: it remembers the kind of button its window style
// asked for and answers the dialog codes of that kind, while its drawing
// is always its own.
class xfOddButton : public QPushButton
{
    Q_OBJECT
public:
    // Button kinds of the low four style bits, and the dialog codes.
    enum : unsigned {
        BS_PUSHBUTTON = 0x0,
        BS_DEFPUSHBUTTON = 0x1,
        BS_RADIOBUTTON = 0x4,
        BS_GROUPBOX = 0x7,
        BS_AUTORADIOBUTTON = 0x9,
        BS_OWNERDRAW = 0xB,
        BS_TYPEMASK = 0xF,
    };
    enum : unsigned {
        DLGC_WANTALLKEYS = 0x0004,
        DLGC_DEFPUSHBUTTON = 0x0010,
        DLGC_UNDEFPUSHBUTTON = 0x0020,
        DLGC_RADIOBUTTON = 0x0040,
        DLGC_STATIC = 0x0100,
        DLGC_BUTTON = 0x2000,
    };

    explicit xfOddButton(QWidget* parent = nullptr);
    ~xfOddButton() override;

    // Records the kind the initial `style` asks for; the style kept is
    // owner-drawn.
    quint32 PreSubclassWindow(quint32 style);
    // A new push-button kind sets or clears the default flag; the style
    // answered stays owner-drawn.
    quint32 SetButtonStyle(quint32 style);
    // The dialog codes of the button's kind over `standard`.
    unsigned GetDlgCode(unsigned standard = DLGC_BUTTON) const;

    int IsDefault() const { return m_default; }
    int IsPushButton() const { return m_pushButton; }
    unsigned GetButtonType() const { return m_buttonType; }

private:
    int m_pushButton = 0;
    int m_default = 0;
    unsigned m_buttonType = 15;
};
