#pragma once

#include <QString>

// Splits a date written in an IBM i date format ("*MDY", "*DMY", "*YMD",
// "*ISO", "*USA", "*EUR") into numbers. A two-digit year below 70 is 20xx,
// else 19xx. Returns 0 when parsed; -1 for another format code, a text
// shorter than the format's layout or a part that is not a number, and then
// the outputs are left untouched.
int xfParseDate(quint16* day, quint16* month, quint16* year, const QString& text, const QString& format);

// Splits a time written in an IBM i time format ("*HMS", "*ISO", "*EUR":
// hh.mm.ss with any separators; "*USA": "hh:mm AM" or "hh:mm PM", seconds
// 0). An hour of 24 becomes 0. Same results as xfParseDate.
int xfParseTime(quint16* hours, quint16* minutes, quint16* seconds, const QString& text, const QString& format);
