#include "ServerIcons.h"

#include "foundation/ZDFFile.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <functional>
#include <mutex>

namespace qvsim {

namespace {

void le16(QByteArray& out, quint16 v)
{
    out.append(char(v & 0xFF)).append(char(v >> 8));
}

void le32(QByteArray& out, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

// `inside` says which pixels (x from the left, y from the top) are drawn;
// without it the whole square is.
QByteArray bitmapOf(int size, int r, int g, int b, const std::function<bool(int, int)>& inside = {})
{
    QByteArray dib;
    le32(dib, 40);
    le32(dib, quint32(size));
    le32(dib, quint32(size * 2));
    le16(dib, 1);
    le16(dib, 32);
    for (int i = 0; i < 6; ++i)
        le32(dib, 0);
    // Rows run from the bottom up, in the colour and then in the mask
    // (a set mask bit is a transparent pixel).
    const int maskStride = ((size + 31) / 32) * 4;
    QByteArray mask(maskStride * size, '\0');
    for (int row = 0; row < size; ++row) {
        const int y = size - 1 - row;
        for (int x = 0; x < size; ++x) {
            if (!inside || inside(x, y)) {
                dib.append(char(b)).append(char(g)).append(char(r)).append(char(0xFF));
            } else {
                dib.append(QByteArray(4, '\0'));
                mask[row * maskStride + x / 8] = char(mask[row * maskStride + x / 8] | (0x80 >> (x % 8)));
            }
        }
    }
    dib.append(mask);
    return dib;
}

// The container of an icon file, packed as the gateway packs it.
QByteArray containerOf(const QString& iconName, const QByteArray& iconFile)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return {};
    const QString source = dir.filePath(iconName);
    const QString target = dir.filePath(QStringLiteral("out.zdf"));
    QFile f(source);
    if (!f.open(QIODevice::WriteOnly) || f.write(iconFile) != iconFile.size())
        return {};
    f.close();
    ZDFFile container;
    if (!container.Open(target, ZDFFile::modeWrite | ZDFFile::modeCreate) || !container.StoreContent(source))
        return {};
    container.Close();
    QFile packed(target);
    return packed.open(QIODevice::ReadOnly) ? packed.readAll() : QByteArray();
}

// A 16 x 16 JPEG in one colour (30, 100, 200), as a button's picture.
QByteArray demoPhotoJpeg()
{
    return QByteArray::fromBase64(
        "/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAMCAgMCAgMDAwMEAwMEBQgFBQQEBQoHBwYIDAoMDAsKCwsNDhIQDQ4RDgsLEBYQERMU"
        "FRUVDA8XGBYUGBIUFRT/2wBDAQMEBAUEBQkFBQkUDQsNFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQU"
        "FBQUFBQUFBT/wAARCAAQABADASIAAhEBAxEB/8QAFQABAQAAAAAAAAAAAAAAAAAAAAf/xAAUEAEAAAAAAAAAAAAAAAAAAAAA/8QA"
        "FQEBAQAAAAAAAAAAAAAAAAAABwj/xAAUEQEAAAAAAAAAAAAAAAAAAAAA/9oADAMBAAIRAxEAPwCNAKlBj//Z");
}

// An icon file of the images, one per size.
QByteArray iconFileOf(const QList<int>& sizes, const QList<QByteArray>& images)
{
    QByteArray out;
    le16(out, 0);
    le16(out, 1);
    le16(out, quint16(images.size()));
    quint32 offset = quint32(6 + 16 * images.size());
    for (int i = 0; i < images.size(); ++i) {
        out.append(char(sizes[i] % 256)).append(char(sizes[i] % 256)).append('\0').append('\0');
        le16(out, 1);
        le16(out, 32);
        le32(out, quint32(images[i].size()));
        le32(out, offset);
        offset += quint32(images[i].size());
    }
    for (const QByteArray& image : images)
        out += image;
    return out;
}

// A green arrow of 32 x 32 pointing left (or right) on a transparent
// ground: the record navigation of the SQL update dialog.
QByteArray navigationArrow(bool left)
{
    constexpr int size = 32;
    const auto inside = [left](int x, int y) {
        const int u = left ? x : size - 1 - x;
        const double fromMiddle = std::abs(y - 15.5);
        const bool head = u >= 3 && u < 16 && fromMiddle <= u - 3 + 0.5;
        const bool shaft = u >= 16 && u <= 28 && y >= 11 && y <= 20;
        return head || shaft;
    };
    QList<QByteArray> images{bitmapOf(size, 13, 128, 38, inside)};
    return iconFileOf({size}, images);
}

// A funnel of 16 x 16: a cone narrowing to a stem, on a transparent
// ground (the filter mark of a list's top-left corner).
QByteArray funnel(int r, int g, int b)
{
    constexpr int size = 16;
    const auto inside = [](int x, int y) {
        const double middle = 7.5;
        if (y >= 1 && y <= 8)
            return std::abs(x - middle) <= 7.5 - (y - 1) * 0.75;
        return y >= 9 && y <= 14 && x >= 6 && x <= 9;
    };
    return iconFileOf({size}, {bitmapOf(size, r, g, b, inside)});
}

// A paper clip of 16 x 16: two nested loops of a wire (the mark of a list
// whose records were checked for attachments).
QByteArray paperClip()
{
    constexpr int size = 16;
    const auto inside = [](int x, int y) {
        const bool outer = ((x == 4 || x == 11) && y >= 2 && y <= 13) || ((y == 1 || y == 14) && x >= 5 && x <= 10);
        const bool inner = ((x == 7 || x == 9) && y >= 4 && y <= 11) || (y == 3 && x == 8);
        return outer || inner;
    };
    return iconFileOf({size}, {bitmapOf(size, 90, 90, 100, inside)});
}

QByteArray buildAnswer(const QString& name)
{
    if (name == QLatin1String("FUNNEL.ZDF"))
        return containerOf(QStringLiteral("funnel.ico"), funnel(30, 60, 200));
    if (name == QLatin1String("FUNNEL_NEW.ZDF"))
        return containerOf(QStringLiteral("funnel_new.ico"), funnel(230, 120, 0));
    if (name == QLatin1String("NAV_LEFT_GREEN.ZDF"))
        return containerOf(QStringLiteral("nav_left_green.ico"), navigationArrow(true));
    if (name == QLatin1String("NAV_RIGHT_GREEN.ZDF"))
        return containerOf(QStringLiteral("nav_right_green.ico"), navigationArrow(false));
    if (name == QLatin1String("OK.ZDF"))
        return containerOf(QStringLiteral("ok.ico"), makeIconFile({16, 24}, 13, 128, 38));
    if (name == QLatin1String("OK32.ZDF"))
        return containerOf(QStringLiteral("ok32.ico"), makeIconFile({32}, 13, 128, 38));
    if (name == QLatin1String("PLAIN.ZDF"))
        return containerOf(QStringLiteral("plain.ico"), makeIconFile({16}, 67, 128, 241));
    if (name == QLatin1String("BROKEN.ZDF")) {
        QByteArray icon = makeIconFile({16}, 253, 35, 30);
        // The entry's length claims 4 KiB more than the file holds.
        const quint32 length = qFromLittleEndian<quint32>(icon.constData() + 6 + 8) + 4096;
        qToLittleEndian<quint32>(length, icon.data() + 6 + 8);
        return containerOf(QStringLiteral("broken.ico"), icon);
    }
    if (name == QLatin1String("PAPERCLIP.ZDF"))
        return containerOf(QStringLiteral("paperclip.ico"), paperClip());
    if (name == QLatin1String("PHOTO.ZDF"))
        return containerOf(QStringLiteral("photo.jpg"), demoPhotoJpeg());
    if (name == QLatin1String("JUNK.ZDF"))
        return QByteArrayLiteral("This is no icon container.\n");
    return {};
}

} // namespace

QByteArray makeIconFile(const QList<int>& sizes, int r, int g, int b)
{
    QList<QByteArray> images;
    for (int size : sizes)
        images << bitmapOf(size, r, g, b);
    return iconFileOf(sizes, images);
}

ServerIconAnswer serveServerIcon(const QString& name)
{
    static std::mutex mutex;
    static QHash<QString, QByteArray> built;
    const QString key = name.toUpper();
    ServerIconAnswer answer;
    if (key.isEmpty() || key.contains(QLatin1Char('/')) || key.contains(QLatin1Char('\\')))
        return answer;
    std::lock_guard lock(mutex);
    auto it = built.constFind(key);
    if (it == built.constEnd())
        it = built.insert(key, buildAnswer(key));
    if (!it->isEmpty()) {
        answer.status = 200;
        answer.body = *it;
    }
    return answer;
}

} // namespace qvsim
