#pragma once

class QMenuBar;

// Escape in a drop-down menu of `bar` gives the keyboard back to the
// control that had it, instead of leaving the bar holding the keyboard
// with nothing to show for it (the style paints no item of a bar waiting
// for keys): the next Alt, M (or Alt+M) opens the menu again, where it
// would otherwise only have left the bar's key mode and typed the letter
// into the field. Menus added to the bar later are covered too.
void xfReleaseMenuBarOnEscape(QMenuBar* bar);
