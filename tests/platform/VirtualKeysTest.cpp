/*
 * Checks how Qt key events turn into numeric key codes and a modifier byte. The code depends on
 * the Qt key, the modifiers and a separate keypad flag, so a table lists the three together with
 * the code expected for them.
 */
#include "platform/VirtualKeys.h"

#include <gtest/gtest.h>

using qv::platform::modifierByteFromQt;
using qv::platform::virtualKeyFromQt;

// Digits show why the flag is needed: 5 gives 53 on the main row and 101 on the keypad. Function
// keys run in sequence, F1 at 112 and F24 at 112 + 23 = 135. Percent with Shift gives 53, the same
// as the 5 key that carries it. A key with no counterpart gives 0.
TEST(VirtualKeys, QtKeysBecomeTheVirtualKeyCodesOfTheControllerTables)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool keypad;
        int code;
    };
    const Qt::KeyboardModifiers none;
    const Case cases[] = {
        {Qt::Key_F1, none, false, 112},
        {Qt::Key_F12, none, false, 123},
        {Qt::Key_F24, none, false, 135},
        {Qt::Key_F3, Qt::ShiftModifier | Qt::AltModifier, false, 114},
        {Qt::Key_0, none, false, 48},
        {Qt::Key_5, none, false, 53},
        {Qt::Key_5, Qt::ShiftModifier, false, 53},
        {Qt::Key_0, Qt::KeypadModifier, true, 96},
        {Qt::Key_5, Qt::KeypadModifier, true, 101},
        {Qt::Key_9, Qt::KeypadModifier, true, 105},
        {Qt::Key_Plus, Qt::KeypadModifier, true, 107},
        {Qt::Key_Minus, Qt::KeypadModifier, true, 109},
        {Qt::Key_Period, Qt::KeypadModifier, true, 110},
        {Qt::Key_Comma, Qt::KeypadModifier, true, 110},
        {Qt::Key_Asterisk, Qt::KeypadModifier, true, 106},
        {Qt::Key_Slash, Qt::KeypadModifier, true, 111},
        {Qt::Key_Enter, Qt::KeypadModifier, true, 13},
        {Qt::Key_Plus, none, false, 187},
        {Qt::Key_Comma, none, false, 188},
        {Qt::Key_Minus, none, false, 189},
        {Qt::Key_Period, none, false, 190},
        // Symbols Shift makes: the key that makes them, Shift still held.
        {Qt::Key_Slash, Qt::ShiftModifier, false, 55},
        {Qt::Key_ParenLeft, Qt::ShiftModifier, false, 56},
        {Qt::Key_Percent, Qt::ShiftModifier, false, 53},
        {Qt::Key_Colon, Qt::ShiftModifier, false, 190},
        {Qt::Key_Underscore, Qt::ShiftModifier, false, 189},
        {Qt::Key_Right, none, false, 39},
        {Qt::Key_Up, none, false, 38},
        {Qt::Key_Down, none, false, 40},
        {Qt::Key_Return, none, false, 13},
        {Qt::Key_Escape, none, false, 27},
        {Qt::Key_Backspace, none, false, 8},
        {Qt::Key_Backtab, Qt::ShiftModifier, false, 9},
        {Qt::Key_PageUp, none, false, 33},
        {Qt::Key_PageDown, none, false, 34},
        {Qt::Key_Home, Qt::KeypadModifier, true, 36},
        {Qt::Key_Delete, none, false, 46},
        {Qt::Key_Insert, none, false, 45},
        {Qt::Key_A, none, false, 65},
        {Qt::Key_C, Qt::ControlModifier, false, 67},
        {Qt::Key_Q, Qt::AltModifier, false, 81},
        {Qt::Key_Refresh, none, false, 168},
        {Qt::Key_Egrave, none, false, 186},
        {Qt::Key_Agrave, none, false, 222},
        {Qt::Key_AE, none, false, 223},
        {Qt::Key_unknown, none, false, 0},
    };
    // On a mismatch the Qt key is printed in hexadecimal, which identifies the row of the table.
    for (const Case& c : cases)
        EXPECT_EQ(virtualKeyFromQt(c.key, c.modifiers, c.keypad), c.code) << std::hex << c.key;
}

TEST(VirtualKeys, TheModifierByteIsShiftCtrlAndAlt)
{
    EXPECT_EQ(modifierByteFromQt({}), 0);
    EXPECT_EQ(modifierByteFromQt(Qt::ShiftModifier), 0x01);
    EXPECT_EQ(modifierByteFromQt(Qt::ControlModifier), 0x02);
    // Each modifier has its own bit and they add up: Shift 0x01 and Alt 0x10 give 0x11. The keypad
    // modifier below adds none.
    EXPECT_EQ(modifierByteFromQt(Qt::AltModifier | Qt::ShiftModifier), 0x11);
    EXPECT_EQ(modifierByteFromQt(Qt::KeypadModifier), 0);
}
