#pragma once

// Icon files for the shell's tests: one solid, opaque 32-bit image per size.

#include <QByteArray>
#include <QList>
#include <QRgb>

namespace qv::test {

namespace icon_detail {

inline void le16(QByteArray& out, quint16 v)
{
    out.append(char(v & 0xFF)).append(char(v >> 8));
}

inline void le32(QByteArray& out, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

} // namespace icon_detail

// An icon file with one solid, opaque 32-bit image per size.
inline QByteArray iconFile(const QList<int>& sizes, QRgb colour)
{
    using namespace icon_detail;
    QList<QByteArray> images;
    for (int s : sizes) {
        QByteArray dib;
        le32(dib, 40);
        le32(dib, quint32(s));
        le32(dib, quint32(2 * s));
        le16(dib, 1);
        le16(dib, 32);
        for (int i = 0; i < 6; ++i)
            le32(dib, 0);
        for (int i = 0; i < s * s; ++i)
            dib.append(char(qBlue(colour))).append(char(qGreen(colour))).append(char(qRed(colour))).append('\xFF');
        dib.append(QByteArray((s + 31) / 32 * 4 * s, '\0'));
        images << dib;
    }
    QByteArray out;
    le16(out, 0);
    le16(out, 1);
    le16(out, quint16(images.size()));
    quint32 offset = quint32(6 + 16 * images.size());
    for (int i = 0; i < images.size(); ++i) {
        out.append(char(sizes[i])).append(char(sizes[i])).append('\0').append('\0');
        le16(out, 1);
        le16(out, 32);
        le32(out, quint32(images[i].size()));
        le32(out, offset);
        offset += quint32(images[i].size());
    }
    for (const QByteArray& i : images)
        out += i;
    return out;
}

} // namespace qv::test
