#pragma once

#include <QDate>
#include <QString>

// The conditions the filter condition dialog builds for one filter cell.
// Operators: 0 "=", 1 ">", 2 ">=", 3 "<", 4 "<=", 5 BETWEEN, 6 starts with,
// 7 ends with, 8 includes, 9 advanced (the text as typed).
// Value kinds: 0 text, 1 number, 2 date.
namespace xfFilterCondition {

enum Operator { Equal, Greater, GreaterEqual, Less, LessEqual, Between, StartWith, EndWith, Include, Advanced };

// The condition of an operator and its values; false (and `result` left as
// it was) when the values give none: an empty first value, a number that
// does not read as one, a LIKE on a number. A value picked from the value
// list (`picked`) is always written between apostrophes on a text field.
bool Build(int op, int valueKind, const QString& first, const QString& second, bool firstPicked, QString& result);

// True when `value` reads as a quantified subquery: ANY, ALL or SOME, then
// "(" after any blanks.
bool IsQuantifiedSubquery(const QString& value);

// The condition on a date field `name` held as text (`asText`, date format
// codes 11-18 of the field's date attribute) or as a number (its numeric
// date format code): the field's date put into year-month-day digits and
// compared with the chosen dates. Operators 0-5 only; false for other
// operators, unknown codes, a field name that is not a plain host name, or
// an invalid first date (an invalid second date with BETWEEN).
bool BuildDate(int op, const QString& name, bool asText, int code, const QDate& first, const QDate& second,
               QString& result);

} // namespace xfFilterCondition
