#pragma once

#include <QByteArray>
#include <QString>

// Text conversions between UTF-16 (QString), the system's 8-bit encoding
// ("ANSI": the locale's, UTF-8 on current systems) and UTF-8. The results are
// returned by value: nothing is shared between calls, and no length limit
// applies. None of them fails; a null pointer converts as empty text.

QString xfAnsiToWide(const char* text);
inline QString xfAnsiToWide(const QByteArray& text) { return QString::fromLocal8Bit(text); }
QByteArray xfWideToAnsi(const QString& text);

QByteArray xfWideToUtf8(const QString& text);
QString xfUtf8ToWide(const char* text);
inline QString xfUtf8ToWide(const QByteArray& text) { return QString::fromUtf8(text); }
