#pragma once

#include <Qt>

// The Windows virtual-key codes the form controller's tables are written in,
// and their one translation from the keys Qt reports. Keys are translated
// once, here; everything above works with these codes.
namespace qv::platform {

enum VirtualKey : int {
    VK_BACK = 8, VK_TAB = 9, VK_RETURN = 13, VK_SHIFT = 16, VK_CONTROL = 17, VK_MENU = 18, VK_PAUSE = 19,
    VK_CAPITAL = 20, VK_ESCAPE = 27, VK_SPACE = 32, VK_PRIOR = 33, VK_NEXT = 34, VK_END = 35, VK_HOME = 36,
    VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40, VK_SELECT = 41, VK_PRINT = 42, VK_EXECUTE = 43,
    VK_SNAPSHOT = 44, VK_INSERT = 45, VK_DELETE = 46, VK_HELP = 47,
    VK_0 = 48, VK_9 = 57, VK_A = 65, VK_Z = 90, VK_LWIN = 91, VK_APPS = 93,
    VK_NUMPAD0 = 96, VK_NUMPAD9 = 105, VK_MULTIPLY = 106, VK_ADD = 107, VK_SEPARATOR = 108, VK_SUBTRACT = 109,
    VK_DECIMAL = 110, VK_DIVIDE = 111, VK_F1 = 112, VK_F10 = 121, VK_F12 = 123, VK_F24 = 135,
    VK_NUMLOCK = 144, VK_SCROLL = 145, VK_BROWSER_REFRESH = 168,
    VK_OEM_1 = 186, VK_OEM_PLUS = 187, VK_OEM_COMMA = 188, VK_OEM_MINUS = 189, VK_OEM_PERIOD = 190,
    VK_OEM_2 = 191, VK_OEM_3 = 192, VK_OEM_4 = 219, VK_OEM_5 = 220, VK_OEM_6 = 221, VK_OEM_7 = 222,
    VK_OEM_8 = 223,
};

// The virtual-key code of a key as Qt reports it: `key` (a Qt::Key),
// the modifiers held and whether the key comes from the numeric keypad.
// Keypad digits and operators have codes of their own (96-111); the main
// row's digits are 48-57. A symbol that Shift makes on the digit row or on
// an OEM key is given the code of the key that makes it on the Italian
// layout the host's users type on ('/' with Shift is the 7 key, ':' the
// period key), so the shift filters see the key and the Shift state as the
// display station did. Other character keys (accented letters) get OEM
// codes, so that numeric shifts refuse them. 0 for a key without a code.
int virtualKeyFromQt(int key, Qt::KeyboardModifiers modifiers, bool keypad);

// The modifier byte of the key codes: Shift 1, Ctrl 2, Alt 0x10.
unsigned char modifierByteFromQt(Qt::KeyboardModifiers modifiers);

} // namespace qv::platform
