// Icon files and icon-code strips: the images of an icon file, files that
// lie about their parts, the file icon cache, and strips of icon codes laid
// out, drawn and hit-tested.
#include "common/TestSupport.h"
#include "shell/IconFileSupport.h"
#include "shell/xfDrawingAndFormatting.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QtEndian>

#include <gtest/gtest.h>

using qv::test::iconFile;

namespace {

// Icon files store numbers with the low byte first, so 0x0102 is written as 02 01. Writing byte by
// byte makes the result independent of the machine's own byte order.
void le16(QByteArray& out, quint16 v)
{
    out.append(char(v & 0xFF)).append(char(v >> 8));
}

void le32(QByteArray& out, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

// Replaces a file that already exists and returns the path, so that calls can be nested. The file
// is closed when f goes out of scope, before the caller can use the path.
QString writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

QRgb pixelOf(const QPixmap& p, int x, int y)
{
    return p.toImage().pixel(x, y);
}

class IconCacheTest : public ::testing::Test
{
protected:
    QString folder = qv::test::freshFolder(QStringLiteral("icons"));
    xfDrawingAndFormatting drawing;
};

TEST_F(IconCacheTest, IconFileGivesEveryImageWithItsSizes)
{
    const QString path = writeFile(folder + QStringLiteral("/ok.ico"), iconFile({16, 24, 32}, qRgb(1, 2, 3)));
    const auto data = xfDrawingAndFormatting::ReadIconFile(path);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->source, path);
    ASSERT_EQ(data->images.size(), 3u);
    EXPECT_EQ(data->images[1].width, 24);
    EXPECT_EQ(data->images[1].height, 24);
    EXPECT_EQ(data->images[1].colorDepth, 32);
    // The colour bits follow the 40-byte bitmap header directly, as 32-bit images have no colour
    // table. The mask comes after them: 40 + 24 x 24 x 4 = 2344.
    EXPECT_EQ(data->images[1].colorBitsOffset, 40);
    EXPECT_EQ(data->images[1].maskOffset, 40 + 24 * 24 * 4);
    const QPixmap icon = xfDrawingAndFormatting::CreateIconFromImage(data->images[0]);
    EXPECT_EQ(icon.size(), QSize(16, 16));
    EXPECT_EQ(pixelOf(icon, 5, 5), qRgb(1, 2, 3));
}

TEST_F(IconCacheTest, FilesWhosePartsDoNotFitAreRefused)
{
    const QByteArray good = iconFile({16}, qRgb(1, 2, 3));
    // Each call works on a fresh copy of the good file and overwrites one little-endian number, so
    // a case differs from a readable file in that field alone. The second helper does the same for
    // the 16-bit fields of the directory.
    auto patched = [&good](int at, quint32 value) {
        QByteArray b = good;
        qToLittleEndian<quint32>(value, b.data() + at);
        return b;
    };
    auto patched16 = [&good](int at, quint16 value) {
        QByteArray b = good;
        qToLittleEndian<quint16>(value, b.data() + at);
        return b;
    };
    // The directory header takes 6 bytes and its single entry 16, so the image starts at byte 22.
    // In the entry, the length is at +8 and the offset at +12; in the image header, the height is
    // at +8 and the number of colours at +32.
    const int entry = 6;
    const int image = 6 + 16;
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // Some of the numbers: an entry as long as the whole file but starting at 22 ends 22 bytes too
    // late. An offset of 0xFFFFFFF0 plus a length of 0x20 would come to 0x10 in 32 bits and seem
    // to fit. The height counts the image and its mask, so 2 x 64 claims 64 rows where 16 are
    // stored.
    const Case cases[] = {
        {"reserved word not 0", patched16(0, 1)},
        {"type 2 (cursor)", patched16(2, 2)},
        {"directory longer than the file", patched16(4, 500)},
        {"entry overruns the file", patched(entry + 8, quint32(good.size()))},
        {"entry starts past the end", patched(entry + 12, quint32(good.size() + 10))},
        {"offset and length wrap around", patched(entry + 12, 0xFFFFFFF0u)},
        {"empty entry", patched(entry + 8, 0)},
        {"header taller than its bytes", patched(image + 8, 2 * 64)},
        {"header size beyond the image", patched(image, 5000)},
        {"colour table beyond the image", patched(image + 32, 200)},
        {"short file", good.left(5)},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(xfDrawingAndFormatting::ReadIconBytes(c.bytes, QStringLiteral("x.ico"))) << c.what;
        const QString path = writeFile(folder + QStringLiteral("/bad.ico"), c.bytes);
        // Reading again is forced, because every round uses the same name and width and must not
        // be answered from the cache.
        EXPECT_TRUE(drawing.LoadIconFromFile(path, 16, 16, true).isNull()) << c.what;
    }
    EXPECT_FALSE(xfDrawingAndFormatting::ReadIconFile(folder + QStringLiteral("/missing.ico")));
}

TEST_F(IconCacheTest, FileIconCacheIsKeyedByNameAndWidth)
{
    QDir().mkpath(folder + QStringLiteral("/a"));
    QDir().mkpath(folder + QStringLiteral("/b"));
    const QString a = writeFile(folder + QStringLiteral("/a/logo.ico"), iconFile({16, 32}, qRgb(0, 200, 0)));
    const QString b = writeFile(folder + QStringLiteral("/b/logo.ico"), iconFile({16, 32}, qRgb(0, 0, 200)));
    EXPECT_TRUE(drawing.LoadIconFromFile(a, 24, 24, false).isNull()); // no image of that size
    // A height of 0 does not stand for any height. The failed request does not block the width
    // either: the same file gives its 32-pixel image at the end of the test.
    EXPECT_TRUE(drawing.LoadIconFromFile(a, 32, 0, false).isNull()); // height must match exactly
    const QPixmap first = drawing.LoadIconFromFile(a, 16, 16, false);
    ASSERT_EQ(first.size(), QSize(16, 16));
    // The same name in another folder shares the entry for that width ...
    EXPECT_EQ(pixelOf(drawing.LoadIconFromFile(b, 16, 16, false), 1, 1), qRgb(0, 200, 0));
    // ... until it is read again.
    EXPECT_EQ(pixelOf(drawing.LoadIconFromFile(b, 16, 16, true), 1, 1), qRgb(0, 0, 200));
    // Each width has its own entry: reading the other file again replaced the image for width 16
    // only, so width 32 still comes from the first file.
    EXPECT_EQ(pixelOf(drawing.LoadIconFromFile(a, 32, 32, false), 1, 1), qRgb(0, 200, 0));
}

TEST_F(IconCacheTest, PaletteImageWithMaskIsDrawnWithItsTransparentParts)
{
    // 2 x 2, 1 bit per pixel, two colours; the mask clears the top-left pixel.
    QByteArray dib;
    le32(dib, 40);
    le32(dib, 2);
    // The height is 4 for a 2-row image, because colour rows and mask rows are counted together.
    le32(dib, 4);
    le16(dib, 1);
    le16(dib, 1);
    // Six unused fields fill the header up: 16 bytes so far plus 24 make 40. A colour count of 0
    // means the full table for the depth, two entries at 1 bit per pixel.
    for (int i = 0; i < 6; ++i)
        le32(dib, 0);
    // A table entry is stored as blue, green, red and a spare byte, so the low byte of the number
    // is the blue part.
    le32(dib, 0x000000FF); // index 0: blue
    le32(dib, 0x00FF0000); // index 1: red
    // Rows bottom-up, 4 bytes each, first pixel in the high bit.
    dib.append(QByteArray::fromHex("40000000")); // bottom row: 0 1
    dib.append(QByteArray::fromHex("80000000")); // top row: 1 0
    dib.append(QByteArray::fromHex("00000000")); // mask, bottom row
    dib.append(QByteArray::fromHex("80000000")); // mask, top row: first pixel transparent
    xfIconImage image;
    ASSERT_TRUE(xfDrawingAndFormatting::ParseIconImage(dib, image));
    // The header and two table entries of 4 bytes: 40 + 2 x 4 = 48.
    EXPECT_EQ(image.colorBitsOffset, 48);
    const QImage icon = xfDrawingAndFormatting::CreateIconFromImage(image).toImage().convertToFormat(
        QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
    // The rows are stored bottom-up, so the second pair of bits describes row 0: 1 0, the first of
    // them hidden by the mask, leaves blue at (1, 0).
    EXPECT_EQ(icon.pixel(1, 0), qRgb(0, 0, 255));
    EXPECT_EQ(icon.pixel(0, 1), qRgb(0, 0, 255));
    EXPECT_EQ(icon.pixel(1, 1), qRgb(255, 0, 0));
}

TEST_F(IconCacheTest, PngEntryOfANewerIconFileIsRead)
{
    QImage png(48, 48, QImage::Format_ARGB32);
    png.fill(qRgba(10, 20, 30, 255));
    QByteArray stream;
    QBuffer buffer(&stream);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(png.save(&buffer, "PNG"));
    QByteArray file;
    le16(file, 0);
    le16(file, 1);
    le16(file, 1);
    file.append(char(48)).append(char(48)).append('\0').append('\0');
    le16(file, 1);
    le16(file, 32);
    le32(file, quint32(stream.size()));
    // The image starts right after the directory header and one entry, 6 + 16 = 22.
    le32(file, 22);
    file += stream;
    const QString path = writeFile(folder + QStringLiteral("/new.ico"), file);
    const QPixmap icon = drawing.LoadIconFromFile(path, 48, 48, false);
    ASSERT_EQ(icon.size(), QSize(48, 48));
    EXPECT_EQ(pixelOf(icon, 3, 3), qRgb(10, 20, 30));
    // A PNG whose own header is cut off is refused with its file.
    QByteArray cut = file.left(22 + 20);
    // The length in the entry is lowered to 20 as well, so the directory fits the shortened file
    // and the refusal comes from the image itself. A PNG signature and header chunk need 8 + 25 =
    // 33 bytes.
    qToLittleEndian<quint32>(20, cut.data() + 6 + 8);
    EXPECT_FALSE(xfDrawingAndFormatting::ReadIconBytes(cut, path));
}

TEST_F(IconCacheTest, TwoCodesLayOutLeftToRightTwoPixelsApart)
{
    drawing.SetIconCodes(QStringLiteral("#0001;#0002"));
    drawing.ParseIconCodes();
    ASSERT_EQ(drawing.GetIconStrip().size(), 2u);
    // The separators are gone after parsing; the codes stand directly behind each other.
    EXPECT_EQ(drawing.GetIconCodes(), QStringLiteral("#0001#0002"));
    // Cell 100 x 20: each code gets min(50, 20), so the 16-pixel images.
    EXPECT_EQ(drawing.LayoutIconCodes(10, 0, 110, 20), 2 + 16);
    // These references point into the strip, so they may be used only until ClearIcons() is called
    // below.
    const CIconInfo& a = *drawing.GetIconStrip()[0];
    const CIconInfo& b = *drawing.GetIconStrip()[1];
    EXPECT_EQ(a.m_code, QStringLiteral("#0001"));
    // The strip starts 3 pixels inside the cell, 10 + 3 = 13, and the icon is centred in the
    // height, (20 - 16) / 2 = 2. The second icon follows at 13 + 16 + 2 = 31.
    EXPECT_EQ(a.m_left, 13);
    EXPECT_EQ(a.m_width, 16);
    EXPECT_EQ(a.m_top, 2);
    EXPECT_EQ(b.m_left, a.m_left + a.m_width + 2);
    EXPECT_EQ(b.m_right, b.m_left + 16);
    drawing.ClearIcons();

    QString code;
    const QRect cell(10, 0, 100, 20);
    EXPECT_TRUE(drawing.IconCodeAtPoint(QStringLiteral("#0001;#0002"), QPoint(20, 5), code, cell));
    EXPECT_EQ(code, QStringLiteral("#0001"));
    EXPECT_TRUE(drawing.IconCodeAtPoint(QStringLiteral("#0001;#0002"), QPoint(35, 5), code, cell));
    EXPECT_EQ(code, QStringLiteral("#0002"));
    // Emptied first, so that the check after the miss shows that the call did not write a code.
    code.clear();
    EXPECT_FALSE(drawing.FindIconCodeAt(QStringLiteral("#0001#0002"), cell, QPoint(30, 5), code)); // the gap
    EXPECT_TRUE(code.isEmpty());
    QRect first;
    EXPECT_TRUE(drawing.GetIconCodesRect(QStringLiteral("#0001;#0002"), first, cell));
    // The rectangle is that of the first code alone, not of the whole strip.
    EXPECT_EQ(first, QRect(13, 2, 16, 16));
    // The calls that take a text of their own build the strip for the moment and clear it again,
    // so they leave neither icons nor codes behind.
    EXPECT_TRUE(drawing.GetIconStrip().empty());
    EXPECT_TRUE(drawing.GetIconCodes().isEmpty());
}

TEST_F(IconCacheTest, LayoutTakesTheLargestImageThatFitsTheCell)
{
    drawing.SetIconCodes(QStringLiteral("#0003"));
    drawing.ParseIconCodes();
    ASSERT_EQ(drawing.GetIconStrip().size(), 1u);
    drawing.LayoutIconCodes(0, 0, 100, 30); // below 30: the 24-pixel image
    EXPECT_EQ(drawing.GetIconStrip()[0]->m_width, 24);
    drawing.LayoutIconCodes(0, 0, 100, 10); // none below 10: the first image
    // The fallback image is larger than the cell, 16 pixels in a height of 10. It is not scaled
    // down.
    EXPECT_EQ(drawing.GetIconStrip()[0]->m_width, 16);
    drawing.ClearIcons();
    // Unknown codes are skipped; a rest shorter than a code is ignored.
    drawing.SetIconCodes(QStringLiteral("#9999;#0004;#00"));
    drawing.ParseIconCodes();
    ASSERT_EQ(drawing.GetIconStrip().size(), 1u);
    EXPECT_EQ(drawing.GetIconStrip()[0]->m_code, QStringLiteral("#0004"));
    drawing.ClearIcons();
}

TEST_F(IconCacheTest, PercentInCodesIsDrawnAndStoredAsHash)
{
    std::unique_ptr<CIconInfo> info;
    const QPixmap icon = drawing.GetIconForCodes(QStringLiteral("%0002"), info, QRect(0, 0, 100, 20));
    ASSERT_FALSE(icon.isNull());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->m_code, QStringLiteral("#0002"));
    // The info carries the icon data with it and is marked as its owner, while the shared strip
    // below stays empty.
    EXPECT_EQ(info->m_ownsData, 1);
    ASSERT_TRUE(info->m_data);
    EXPECT_EQ(info->m_data->images.size(), 3u);
    // The size offered is min(100, 20) = 20, so the 16-pixel image is the largest of the three
    // that fits.
    EXPECT_EQ(icon.size(), QSize(16, 16));
    EXPECT_TRUE(drawing.GetIconStrip().empty());
}

TEST_F(IconCacheTest, DrawIconCodesPaintsTheStripAndLeavesNothingBehind)
{
    QImage image(120, 24, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter dc(&image);
    // Each code is offered min(60, 24) = 24 pixels and gets its 16-pixel image. The icons
    // therefore start at columns 3 and 3 + 16 + 2 = 21, and at row (24 - 16) / 2 = 4.
    drawing.DrawIconCodes(QStringLiteral("#0001;#0002"), 0, 0, 120, 24, dc);
    drawing.DrawIconCodes(QString(), 0, 0, 120, 24, dc);
    dc.end();
    // The centres of the two 16-pixel icons: the green disc and the red one.
    EXPECT_EQ(image.pixel(3 + 8, 4 + 3), qRgb(13, 128, 38));
    EXPECT_EQ(image.pixel(21 + 8, 4 + 3), qRgb(253, 35, 30));
    // The second icon ends at column 36, so the rest of the cell keeps its white ground: drawing a
    // strip does not fill the background.
    EXPECT_EQ(image.pixel(60, 12), qRgb(255, 255, 255));
    EXPECT_TRUE(drawing.GetIconStrip().empty());
}

} // namespace
