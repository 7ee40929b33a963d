#pragma once

#include "model/xfAttribute.h"

#include <QString>

// Small text helpers shared by the field model's sources.
namespace {

// The text without its leading blanks (only blanks: host texts are padded
// with them, other white space is data).
inline QString trimLeft(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    return text.mid(i);
}

// The value part of an attribute rule ("T(..);R(value);E(..)").
inline QString valuePart(const xfAttribute& attribute)
{
    QString c, v, e;
    attribute.SplitRule(c, v, e);
    return v;
}

} // namespace
