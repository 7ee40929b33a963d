#pragma once

#include <QChar>
#include <QString>
#include <QtGlobal>

// Stateless date, time and name helpers shared by the models, the answer
// decoders and the views.
//
// Date format types: 1/11 "*ISO" YYYYMMDD, 2/12 "*USA" MMDDYYYY,
// 3/13 "*EUR" DDMMYYYY, 4/14 "*JIS" YYYYMMDD, 5/15 "*JUL" YYDDD,
// 6/16 "*YMD" YYMMDD, 7/17 "*DMY" DDMMYY, 8/18 "*MDY" MMDDYY.
// Types 1-8 take a value only when it has exactly the layout's digits;
// types 11-18 pad a shorter value with leading zeros first.

// The one two-digit year window of the client, used both when a two-digit
// year is read and when a four-digit year is cut to two: 00-69 is 20xx,
// 70-99 is 19xx. Values outside 0-99 are returned unchanged.
int xfExpandTwoDigitYear(int year);
// True when a four-digit year written with two digits reads back as the
// same year (1970-2069). Callers refuse other years for two-digit date
// formats, so a date shown and confirmed never changes century.
bool xfTwoDigitYearKeepsCentury(int year);

// Valid calendar date. Two-digit years 0-99 are accepted; 100-1899 are not.
// Day 99, month 99 with year 9999 or 1999 is the host's highest date.
bool xfIsValidDate(int day, int month, int year);
// Hours 0-24, minutes and seconds 0-59; hour 24 only with minute 0.
bool xfIsValidTime(int hours, int minutes, int seconds);

// The parts of a host date value as texts. Non-digits are removed first;
// day and year become "-1" when the value does not fit the type; month
// keeps what the caller passed in that case.
void xfSplitDate(const QString& value, QString& day, QString& month, QString& year, int type,
                 bool fourDigitYears);
// A date value from its parts (types 11-14 and 16-18; any other type leaves
// `output`). Types 16-18 keep the last two digits of the year; "*JIS" (14)
// keeps four, like "*ISO".
void xfJoinDateParts(int type, QString& output, const QString& year, const QString& month,
                     const QString& day);

// Hours, minutes and seconds of an HHMMSS text; false (and zeros) when the
// text is shorter than six characters.
bool xfSplitTime(const QString& text, int& hours, int& minutes, int& seconds);

// Digit readers behind the date edit code. The pair readers need six
// characters and give zeros otherwise; the four-digit-year readers need
// eight and leave their outputs otherwise. A pair that is not a number
// reads as 0.
void xfSplitDigitPairs(const QString& text, int& first, int& second, int& third);
void xfSplitDigitPairsReversed(const QString& text, int& first, int& second, int& third);
void xfSplitDayMonthYear4(const QString& text, int& day, int& month, int& year);
void xfSplitYearMonthDay4(const QString& text, int& day, int& month, int& year);

// Local time (seconds since 1970, UTC based) of a host YYYYMMDD date at
// 00:00:00. Without a text (or with a short one) the date is 2 January 1970.
// False when the date is not valid.
bool xfParseHostDateTime(qint64& time, const QString& text, bool hasText);

// Classic single-pass wildcard match, exact (case-sensitive) comparison.
bool xfMatchWildcard(const QString& pattern, const QString& text,
                     QChar many = QLatin1Char('*'), QChar one = QLatin1Char('%'));

// The accented letters every name rule of the client replaces alike: à è ì
// ò ù and their capitals, É, ç and Ç by their plain letters.
void xfReplaceCommonAccents(QString& text);
// Accented vowels and national characters replaced by plain letters
// (the common ones, "é" -> "E", "$" -> "_d_", "£" -> "_p_", "§" -> "_r_").
void xfNormalizeName(QString& text);
// Trimmed, normalised, and reduced to ASCII letters and digits.
void xfMakeIdentifier(QString& text);
// The same as a function: a name made of the text's letters and digits.
QString xfMakeAlphanumericName(const QString& text);
