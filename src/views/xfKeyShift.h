#pragma once

#include <QChar>

// The keyboard-shift rule of a field: true when the virtual key `code`,
// typed with Shift down or up, is refused by the DDS keyboard-shift letter
// ('M' and 'Y' numeric only, 'X' alphabetic only, 'I' inhibit entry, 'D'
// and 'S' digits only, ' ' numeric shift; any other letter takes every
// key). `plusIsFieldExit` (QVENPFE) lets the keypad plus key through the
// digits-only shifts as field exit.
bool xfKeyRefusedByShift(QChar letter, int code, bool shiftDown, bool plusIsFieldExit);
