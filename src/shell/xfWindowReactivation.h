#pragma once

// After one of the client's windows that had the keyboard closes (a message
// box, a dialog, a window format, a companion window), the window below it
// gets the keyboard again: its owner's window, else the main window. Without
// a window manager nobody else does it, and the next key (Alt and a letter
// for a menu) would reach no window or the wrong one. A window the user left
// for another program is not taken back.
void xfInstallWindowReactivation();
