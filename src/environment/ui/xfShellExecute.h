#pragma once

#include <QString>

class QWidget;

// Opens a file or an address with the desktop (the program the desktop
// associates with it), as the shell's "open" and "print" verbs do. Answers
// the shell's result codes: above 32 success, 2 file not found, 5 access
// denied, 31 no program for it. Refusals show their numbered message.
//
// The desktop is asked only for what the desktop-open policy allows
// (xfDesktopOpenUrl): addresses and documents, never a program; a refused
// target answers "access denied", since a host screen must never be able to
// make the client run a program through a link.
int xfShellExecute(QWidget* window, const QString& verb, const QString& file, const QString& parameters,
                   const QString& folder, int show);

// True when the desktop may be asked to open `file` (an address of an
// allowed scheme or a document that is not a program).
bool xfDesktopMayOpen(const QString& file);
