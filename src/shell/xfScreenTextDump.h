#pragma once

#include <QString>

class QWidget;

// The texts a user reads on the screen, written on request for the
// end-to-end walks: when the variable QV_SCREEN_DUMP names a file, the
// signal SIGUSR1 makes the client write there (0600, through a temporary
// file and a rename) the focused control with its text, then every visible
// top-level window with its title, the one
// that is active marked, and the texts its visible widgets show: labels,
// buttons, edits, combo boxes, status bar messages and panes, the output
// window's lines, message boxes, where each scroll bar's thumb stands
// ("VIEWCLASS vertical VALUE/MAXIMUM"). A field whose characters are hidden (a
// password, a non-display field) shows as asterisks. Without the variable
// nothing is installed.
inline constexpr const char* xfScreenDumpVariable = "QV_SCREEN_DUMP";

// Installs the signal's handler (once the application object exists).
void xfInstallScreenTextDump();

// The dump's text of the windows shown now.
QString xfScreenText();
