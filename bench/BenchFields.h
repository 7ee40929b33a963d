#pragma once

#include "model/xfFieldModel.h"

namespace qvbench {

// A field of a benchmark's subfile: `length` characters at column `x` of
// row 5, shown as output. The caller's format takes ownership.
inline xfFieldModel* benchField(const char* name, char type, int length, int x)
{
    auto* f = new xfFieldModel(QString::fromLatin1(name), QLatin1Char(type));
    f->DefW().m_Length = length;
    f->DefW().m_Width = length;
    f->DefW().m_XPos = x;
    f->DefW().m_YPos = 5;
    f->DefW().m_ControlType = 2;
    return f;
}

} // namespace qvbench
