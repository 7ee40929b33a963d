#pragma once

// The texts of the function-key and options bars: how a key text of the
// screen ("F3=Fine") becomes a button's text and command, and how an option
// list ("1=Scelta 2=Modifica") becomes the options bar's options. Plain
// functions, so that the bars and their tests share one reading.

#include <QChar>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class xfFieldModel;

// --- function keys -----------------------------------------------------------

// The key number of a key text: the first run of digits (0 when the text has
// none); `after` becomes the position after the run.
int xfParseKeyNumber(const QString& text, qsizetype& after);

// The text of an active key's button. A one-digit key gets two blanks after
// its number. Option 'Y' keeps only the description; under the integrated
// look 'R' puts " (F<n>)" after it and 'N' puts "(F<n>) " before it; every
// other case keeps the text with its key number.
QString xfDecorateKeyText(const QString& text, int key, qsizetype after, QChar option, bool integrated);

// Whether a key text names the Enter key: after leading blanks it begins
// with "enter" or "invio" in any case.
bool xfIsEnterKeyText(const QString& text);

// The command of function key n (1-24).
inline constexpr int xfFKeyCommandBase = 9000;

// --- options -----------------------------------------------------------------

// One option of an option list: the value written into the rows' option
// field and the button's label.
struct xfParsedOption
{
    QString value;
    QString label;
};

// Whether `value` may be written into `optionField`: always without a field
// or with a field that allows every value; else when one of its allowed
// values, without blanks at both ends, is the value.
bool xfIsValidOption(const xfFieldModel* optionField, const QString& value);

// The options written in a field's text ("1=Scelta 2=Modifica"; ":" reads as
// "="), those `valid` refuses left out, labelled for the label style 'R',
// 'L', 'Y' or other and the look. A value "&" is kept as "&&". A text that
// begins with "====" holds no options.
std::vector<xfParsedOption> xfParseOptionList(QString text, QChar style, bool integrated,
                                              const std::function<bool(const QString&)>& valid);

// The option list of an option-list field: its value, else the value of its
// attribute 2037 or 2038 (the first not empty) without enclosing
// apostrophes and leading blanks, else the list of its attribute 2322.
QString xfOptionListText(const xfFieldModel& field);
