/*
 * Translates Qt keys and modifiers into Windows virtual-key codes and a modifier byte, without
 * keeping any state. virtualKeyFromQt asks the keypad table first, then the table of shifted
 * symbols, then the contiguous ranges of digits, letters and function keys, and last a switch over
 * single keys. The order matters, because the same Qt key can stand for different physical keys.
 */
#include "platform/VirtualKeys.h"

namespace qv::platform {

namespace {

// Qt reports the same key value for keypad and main row, so only the caller's keypad flag leads
// here. Keypad 5 gives 96 + 5 = 101.
int keypadKey(int key)
{
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return VK_NUMPAD0 + (key - Qt::Key_0);
    switch (key) {
    case Qt::Key_Asterisk: return VK_MULTIPLY;
    case Qt::Key_Plus: return VK_ADD;
    case Qt::Key_Minus: return VK_SUBTRACT;
    // Both characters give the decimal key, whichever of them the keyboard layout puts there.
    case Qt::Key_Period:
    case Qt::Key_Comma: return VK_DECIMAL;
    case Qt::Key_Slash: return VK_DIVIDE;
    case Qt::Key_Enter:
    case Qt::Key_Return: return VK_RETURN;
    default: return -1; // navigation keys of the keypad: as elsewhere
    }
}

// A symbol Shift makes, by the key that makes it on the Italian layout.
int shiftedSymbolKey(int key)
{
    // A symbol not listed, such as '?', returns -1 and goes on to the general rules of
    // virtualKeyFromQt.
    switch (key) {
    case Qt::Key_Exclam: return VK_0 + 1;
    case Qt::Key_QuoteDbl: return VK_0 + 2;
    case Qt::Key_sterling: return VK_0 + 3;
    case Qt::Key_Dollar: return VK_0 + 4;
    case Qt::Key_Percent: return VK_0 + 5;
    case Qt::Key_Ampersand: return VK_0 + 6;
    case Qt::Key_Slash: return VK_0 + 7;
    case Qt::Key_ParenLeft: return VK_0 + 8;
    case Qt::Key_ParenRight: return VK_0 + 9;
    case Qt::Key_Equal: return VK_0;
    case Qt::Key_Asterisk: return VK_OEM_PLUS;
    case Qt::Key_Semicolon: return VK_OEM_COMMA;
    case Qt::Key_Underscore: return VK_OEM_MINUS;
    case Qt::Key_Colon: return VK_OEM_PERIOD;
    default: return -1;
    }
}

} // namespace

int virtualKeyFromQt(int key, Qt::KeyboardModifiers modifiers, bool keypad)
{
    // Must come before the Shift test: '*' on the keypad stays VK_MULTIPLY with Shift held, while
    // on the main keys it becomes VK_OEM_PLUS.
    if (keypad) {
        const int code = keypadKey(key);
        if (code >= 0)
            return code;
    }
    // Must come before the plain symbols below: '/' with Shift is 48 + 7 = 55, the 7 key, and
    // without Shift VK_OEM_2.
    if (modifiers & Qt::ShiftModifier) {
        const int code = shiftedSymbolKey(key);
        if (code >= 0)
            return code;
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return VK_0 + (key - Qt::Key_0);
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return VK_A + (key - Qt::Key_A);
    // Function keys are consecutive in both numberings, so F24 gives 112 + 23 = 135.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    // Qt reports Shift+Tab as Key_Backtab; the code stays that of Tab and the modifier byte
    // carries the Shift.
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Select: return VK_SELECT;
    case Qt::Key_Printer: return VK_PRINT;
    case Qt::Key_Execute: return VK_EXECUTE;
    case Qt::Key_Print: return VK_SNAPSHOT;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Help: return VK_HELP;
    case Qt::Key_Meta: return VK_LWIN;
    case Qt::Key_Menu: return VK_APPS;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    case Qt::Key_Refresh: return VK_BROWSER_REFRESH;
    case Qt::Key_Semicolon: return VK_OEM_1;
    case Qt::Key_Plus:
    case Qt::Key_Equal: return VK_OEM_PLUS;
    case Qt::Key_Comma: return VK_OEM_COMMA;
    case Qt::Key_Minus: return VK_OEM_MINUS;
    case Qt::Key_Period: return VK_OEM_PERIOD;
    case Qt::Key_Slash: return VK_OEM_2;
    case Qt::Key_QuoteLeft: return VK_OEM_3;
    case Qt::Key_BracketLeft: return VK_OEM_4;
    case Qt::Key_Backslash: return VK_OEM_5;
    case Qt::Key_BracketRight: return VK_OEM_6;
    case Qt::Key_Apostrophe: return VK_OEM_7;
    // The accented letters of the Italian layout are its OEM keys.
    case Qt::Key_Egrave:
    case Qt::Key_Eacute: return VK_OEM_1;
    // Each pair here holds the plain and the shifted character of one key, so both give the same
    // code. Several codes are also shared with the punctuation above (VK_OEM_3 with
    // Key_QuoteLeft), so a code cannot be turned back into one Qt key.
    case Qt::Key_Ograve:
    case Qt::Key_Ccedilla: return VK_OEM_3;
    case Qt::Key_Agrave:
    case Qt::Key_degree: return VK_OEM_7;
    case Qt::Key_Ugrave:
    case Qt::Key_section: return VK_OEM_2;
    case Qt::Key_Igrave:
    case Qt::Key_AsciiCircum: return VK_OEM_6;
    // Qt's character keys lie below Key_Escape and its special keys from there on, so an unlisted
    // special key gives 0.
    default:
        // Any other character key still is a key the shift rules can refuse.
        return key > 0 && key < Qt::Key_Escape ? VK_OEM_8 : 0;
    }
}

// The bits add up: Shift with Ctrl gives 0x03, Ctrl with Alt 0x12. Other Qt modifiers, such as
// Meta and the keypad flag, are left out.
unsigned char modifierByteFromQt(Qt::KeyboardModifiers modifiers)
{
    unsigned char m = 0;
    if (modifiers & Qt::ShiftModifier)
        m |= 0x01;
    if (modifiers & Qt::ControlModifier)
        m |= 0x02;
    if (modifiers & Qt::AltModifier)
        m |= 0x10;
    return m;
}

} // namespace qv::platform
