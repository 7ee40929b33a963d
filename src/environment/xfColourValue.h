#pragma once

#include <QtGlobal>

// Colour values are 0x00BBGGRR, as the style files store them in decimal
// and as the models hand them to the views.
constexpr quint32 xfRGB(int r, int g, int b)
{
    return quint32(r & 0xFF) | (quint32(g & 0xFF) << 8) | (quint32(b & 0xFF) << 16);
}
constexpr int xfGetRValue(quint32 c) { return int(c & 0xFF); }
constexpr int xfGetGValue(quint32 c) { return int((c >> 8) & 0xFF); }
constexpr int xfGetBValue(quint32 c) { return int((c >> 16) & 0xFF); }
