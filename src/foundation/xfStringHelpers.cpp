/*
 * Converts text through Qt; the pointer versions check for null first and read up to the
 * terminating zero.
 */
#include "foundation/xfStringHelpers.h"

QString xfAnsiToWide(const char* text)
{
    return text ? QString::fromLocal8Bit(text) : QString();
}

QByteArray xfWideToAnsi(const QString& text)
{
    return text.toLocal8Bit();
}

QByteArray xfWideToUtf8(const QString& text)
{
    return text.toUtf8();
}

QString xfUtf8ToWide(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}
