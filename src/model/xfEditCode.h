#pragma once

#include <QChar>
#include <QString>
#include <QtGlobal>

// Edit codes (EDTCDE) and edit words (EDTWRD) of numeric display-file
// fields: a number becomes the text the host would show, with the job's
// separators; an edited text reads back into a number.
//
// Edit control string, seven characters:
//   1 decimal separator (blank: none)   2 thousands separator (blank: none)
//   3 "Y" suppress leading zeros        4 "N" (always)
//   5-6 sign: "  " none, "CR", " -" minus after, "- " floating minus
//   7 "0" zero shown, blank zero is an empty text

// Edits `value` for a field of `length` digits with `decimals` places by
// edit code 1-4, A-D, J-Q, X, Y or Z, with the separators of the model
// services. Any other code leaves `output` as given. Returns output's length.
int xfApplyEditCode(QString& output, double value, int length, int decimals, QChar code);

// The control string of an edit code with the given separators; empty for
// a code that has none (Y and unknown codes).
QString xfEditControlString(QChar code, QChar decimalSeparator, QChar thousandsSeparator);

// The formatter behind the edit codes. Returns output's length.
int xfFormatEditedNumber(QString& output, double value, int length, int decimals,
                         const QString& control);

// Edit code Y: a date of 4, 6 or 8 digits with `dateSeparator` between its
// parts. Returns output's length.
int xfEditDateCode(QString& output, qint64 value, int length, QChar dateSeparator);

// Edits `value` by the edit word `editWord`. With `blankConstants` set,
// constants inside the zero-suppressed part are shown as blanks.
// Returns output's length.
int xfApplyEditWord(QString& output, double value, int length, int decimals,
                    const QString& editWord, QChar decimalSeparator, bool blankConstants);

// Reads an edited number back: digits, the decimal separator (when the
// field has decimals), a "-" or "CR" anywhere for a negative value. 0 when
// the number does not fit `length` digits with `decimals` places.
double xfParseEditedNumber(const QString& text, int length, int decimals, QChar decimalSeparator);

// Formats a plain number text ("-1234.5") with the user's locale (grouping,
// decimal separator, two decimals). `output` is left as given for an empty
// or unreadable text.
void xfFormatLocaleNumber(const QString& number, QString& output);
