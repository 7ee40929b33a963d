// The picture drawer, offscreen: images fitted into a rectangle on a
// widget's painted pixels (grab), the white fill of small images, JPEG
// through libjpeg, other formats drawn 2 pixels inside, and files neither
// road reads.
#include "bars/xfPicture.h"
#include "common/TestSupport.h"
#include "foundation/xfHostInputLimits.h"

#include <QFile>

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Opaque alpha matters: pixel() on an RGB32 image returns 0xFF there, so whole values compare
// equal.
constexpr QRgb kGround = 0xFF808080;
// Covers pixels 50 to 249 both ways (50 + 200 - 1), so 49 and 250 are the first ones outside.
const QRect kTarget(50, 50, 200, 200);

// A widget that paints a grey ground and one image file into kTarget.
class PictureCanvas : public QWidget
{
public:
    explicit PictureCanvas(QString file)
        : m_file(std::move(file))
    {
        resize(300, 300);
    }
    // The result of the latest paint. It stays false until the widget is painted, so tests grab
    // before they read it.
    bool drawn = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter dc(this);
        dc.fillRect(rect(), QColor::fromRgb(kGround));
        drawn = xfPicture::DrawImage(dc, kTarget, m_file);
    }

private:
    QString m_file;
};

// grab() runs paintEvent without showing the widget, so drawn is set when this returns. The pixel
// positions in the tests count on one device pixel per widget unit.
QImage grabbed(PictureCanvas& canvas)
{
    return canvas.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Writes a one-colour image and returns its path. The format is passed apart from the name, so the
// extension does not choose the encoder. A failed save is recorded as a test failure, but the path
// is still returned and the test runs on.
QString solidImage(const QString& name, int w, int h, QColor colour, const char* format)
{
    const QString path = qv::test::freshFolder(QStringLiteral("pictures")) + QLatin1Char('/') + name;
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    EXPECT_TRUE(image.save(path, format)) << name.toStdString();
    return path;
}

// JPEG is lossy, so a solid colour may come back slightly shifted. Each channel may differ by up
// to 11; alpha is ignored.
bool near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) < 12 && std::abs(qGreen(a) - qGreen(b)) < 12
        && std::abs(qBlue(a) - qBlue(b)) < 12;
}

// The scale is 200 / 400, which turns 400 x 100 into 200 x 50. The 150 rows left over split into
// 75 above and 75 below, so the image takes rows 125 to 174, and rows 124 and 175 keep the ground.
TEST(PictureTest, WideImageFillsTheWidthCentredAndLeavesTheBands)
{
    PictureCanvas canvas(solidImage(QStringLiteral("wide.bmp"), 400, 100, Qt::red, "BMP"));
    const QImage image = grabbed(canvas);
    ASSERT_TRUE(canvas.drawn);
    // 200 x 50 at (L, T + 75).
    EXPECT_EQ(image.pixel(50, 125), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(249, 174), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(150, 124), kGround);
    EXPECT_EQ(image.pixel(150, 175), kGround);
    EXPECT_EQ(image.pixel(49, 150), kGround);
    EXPECT_EQ(image.pixel(250, 150), kGround);
}

// The same scale of one half, now set by the height: 100 columns become 50 and the spare 150 split
// evenly, giving columns 125 to 174.
TEST(PictureTest, TallImageFillsTheHeightCentred)
{
    PictureCanvas canvas(solidImage(QStringLiteral("tall.bmp"), 100, 400, Qt::blue, "BMP"));
    const QImage image = grabbed(canvas);
    ASSERT_TRUE(canvas.drawn);
    // 50 x 200 at (L + 75, T).
    EXPECT_EQ(image.pixel(125, 50), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(174, 249), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(124, 150), kGround);
    EXPECT_EQ(image.pixel(175, 150), kGround);
}

// A 16-pixel image is not enlarged. Its offset is (200 - 16) / 2 = 92, so it covers offsets 92 to
// 107 and offset 108 is white again. The white reaches both corners of the target but not pixel 49
// outside it.
TEST(PictureTest, IconSizedImageWhitensTheRectangleAndSitsInItsCentre)
{
    PictureCanvas canvas(solidImage(QStringLiteral("small.bmp"), 16, 16, Qt::green, "BMP"));
    const QImage image = grabbed(canvas);
    ASSERT_TRUE(canvas.drawn);
    EXPECT_EQ(image.pixel(50, 50), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(249, 249), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(49, 49), kGround);
    EXPECT_EQ(image.pixel(50 + 92, 50 + 92), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(50 + 107, 50 + 107), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(50 + 108, 50 + 108), qRgb(255, 255, 255));
}

// The width equals the target's and only the height is smaller, so the image keeps its size, with
// (200 - 100) / 2 = 50 rows of ground above and below. Grey at rows 99 and 200 shows that no white
// fill took place.
TEST(PictureTest, ImageAsWideAsTheRectangleIsNotWhitened)
{
    PictureCanvas canvas(solidImage(QStringLiteral("exact.gif.bmp"), 200, 100, Qt::red, "BMP"));
    const QImage image = grabbed(canvas);
    ASSERT_TRUE(canvas.drawn);
    EXPECT_EQ(image.pixel(50, 100), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(249, 199), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(150, 99), kGround);
    EXPECT_EQ(image.pixel(150, 200), kGround);
}

TEST(PictureTest, JpegIsDecodedByLibjpegAndFillsItsRectangle)
{
    const QString jpeg = solidImage(QStringLiteral("photo.jpg"), 400, 400, QColor(0, 0, 240), "JPG");
    xfPicture picture;
    ASSERT_TRUE(picture.LoadFile(jpeg)); // the picture's own road
    // The decoder is checked apart from the drawing, so a wrong colour can be told from a wrong
    // position.
    EXPECT_TRUE(near(xfPicture::DecodeJpeg(qv::test::readFile(jpeg)).pixel(10, 10), qRgb(0, 0, 240)));
    PictureCanvas canvas(jpeg);
    const QImage image = grabbed(canvas);
    ASSERT_TRUE(canvas.drawn);
    EXPECT_TRUE(near(image.pixel(50, 50), qRgb(0, 0, 240)));
    EXPECT_TRUE(near(image.pixel(249, 249), qRgb(0, 0, 240)));
    EXPECT_EQ(image.pixel(49, 49), kGround);
    EXPECT_EQ(image.pixel(250, 250), kGround);
}

TEST(PictureTest, PngTakesTheSecondRoadAndIsDrawnTwoPixelsInside)
{
    const QString png = solidImage(QStringLiteral("chart.png"), 400, 400, Qt::red, "PNG");
    xfPicture picture;
    // LoadFile refuses the PNG although DrawImage draws it below, which shows that DrawImage has a
    // second way to read files.
    EXPECT_FALSE(picture.LoadFile(png));
    PictureCanvas canvas(png);
    const QImage image = grabbed(canvas);
    ASSERT_TRUE(canvas.drawn);
    // Two pixels inside a target of 50 to 249 leaves 52 to 247 for the image; 51 and 248 are the
    // nearest ground pixels.
    EXPECT_EQ(image.pixel(51, 51), kGround);
    EXPECT_EQ(image.pixel(52, 52), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(247, 247), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(248, 248), kGround);
}

TEST(PictureTest, FilesNeitherRoadReadsDrawNothing)
{
    const QString folder = qv::test::freshFolder(QStringLiteral("bad"));
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"empty.jpg", QByteArray()},
        {"text.bmp", QByteArray("not a picture at all")},
        {"cut.jpg", QByteArray::fromHex("FFD8FFE000104A464946")},
        {"noise.jpg", QByteArray::fromHex("FFD8FF") + QByteArray(300, '\x5A')},
    };
    // Each case goes through both DrawImage, from a file, and DecodeJpeg, from the bytes, whatever
    // its extension says. The ground pixel in the middle shows that a refused file leaves no
    // partial drawing or white fill.
    for (const Case& c : cases) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(c.name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        // Closing flushes the bytes to disk before the canvas opens the same path.
        f.close();
        PictureCanvas canvas(path);
        const QImage image = grabbed(canvas);
        EXPECT_FALSE(canvas.drawn) << c.name;
        EXPECT_EQ(image.pixel(150, 150), kGround) << c.name;
        EXPECT_TRUE(xfPicture::DecodeJpeg(c.bytes).isNull()) << c.name;
    }
    PictureCanvas missing(folder + QStringLiteral("/missing.png"));
    // The returned image is not needed; the call is made for the paint that sets drawn.
    grabbed(missing);
    EXPECT_FALSE(missing.drawn);
}

TEST(PictureTest, PixelSizeAndDrawingNeedALoadedPicture)
{
    // Declared before the painter so that it is destroyed after it; a painter must not outlive its
    // device.
    QImage device(10, 10, QImage::Format_RGB32);
    QPainter dc(&device);
    xfPicture picture;
    EXPECT_EQ(picture.GetPixelSize(dc), QSize(0, 0));
    EXPECT_FALSE(picture.Draw(dc, 0, 0, 10, 10));
    const QString bmp = solidImage(QStringLiteral("p.bmp"), 123, 45, Qt::red, "BMP");
    ASSERT_TRUE(picture.LoadFile(bmp));
    EXPECT_EQ(picture.GetPixelSize(dc), QSize(123, 45));
    picture.Clear();
    EXPECT_FALSE(picture.IsLoaded());
    // A GIF (one red pixel) is a picture of the first road too.
    const QByteArray gif = QByteArray::fromHex(
        "47494638396101000100800000ff000000000021f90401000000002c00000000010001000002024401003b");
    ASSERT_TRUE(picture.LoadFromBuffer(gif));
    EXPECT_EQ(picture.GetPixelSize(dc), QSize(1, 1));
    // A signature with no image behind it is refused, even though this object has just loaded a
    // good picture.
    EXPECT_FALSE(picture.LoadFromBuffer(QByteArray("GIF89a")));
}

TEST(PictureTest, PcxFilesOfBothKindsDrawThePngTheyWereMadeFrom)
{
    // blocks8.pcx (256-colour palette) and blocks24.pcx (three planes)
    // were made from blocks.png by ImageMagick's convert.
    const QImage png(qv::test::fixturePath(QStringLiteral("pictures/blocks.png")));
    ASSERT_FALSE(png.isNull());
    for (const char* name : {"pictures/blocks8.pcx", "pictures/blocks24.pcx"}) {
        QFile file(qv::test::fixturePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        const QByteArray bytes = file.readAll();
        const QImage pcx = xfPicture::DecodePcx(bytes);
        // Equal sizes must be asserted first, since the loops below read the PCX at the PNG's
        // coordinates.
        ASSERT_EQ(pcx.size(), png.size()) << name;
        // The comparison is exact, unlike the JPEG one, because PCX loses nothing. QColor built
        // from a QRgb ignores the alpha.
        for (int y = 0; y < png.height(); ++y)
            for (int x = 0; x < png.width(); ++x)
                ASSERT_EQ(QColor(pcx.pixel(x, y)), QColor(png.pixel(x, y))) << name << " at " << x << "," << y;
        // The picture object reads it too, and draws it as the PNG.
        xfPicture picture;
        EXPECT_TRUE(picture.LoadFromBuffer(bytes)) << name;
        // Cut short: nothing.
        EXPECT_TRUE(xfPicture::DecodePcx(bytes.left(140)).isNull()) << name;
    }
}

TEST(PictureTest, APcxHeaderPastThePictureLimitsIsRefusedBeforeDecoding)
{
    QFile file(qv::test::fixturePath(QStringLiteral("pictures/blocks24.pcx")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray good = file.readAll();
    struct Case {
        const char* name;
        int xmax, ymax, bytesPerLine;
    };
    // The dimensions are xmax + 1 by ymax + 1 (the minimum corner is 0).
    const Case cases[] = {
        {"wider than a side may be", int(kMaxPictureSide), 3, int(kMaxPictureSide) + 2},
        {"more pixels than a picture may have", 16000, 16000, 16002},
        {"a line shorter than the width", 9, 5, 4},
    };
    for (const Case& c : cases) {
        // Every case patches a fresh copy of a good file, so nothing but the header fields written
        // below can cause the refusal.
        QByteArray bytes = good;
        // Stores the low byte first: 16000 is 0x3E80 and becomes 80 3E.
        const auto put16 = [&bytes](int at, int v) {
            bytes[at] = char(v & 0xFF);
            bytes[at + 1] = char((v >> 8) & 0xFF);
        };
        put16(8, c.xmax);
        put16(10, c.ymax);
        // In the last case xmax 9 means ten pixels across, which four bytes per line cannot hold.
        put16(66, c.bytesPerLine);
        EXPECT_TRUE(xfPicture::DecodePcx(bytes).isNull()) << c.name;
    }
    // Kinds this reader does not handle (4 bits in one plane) draw nothing.
    QByteArray fourBit = good;
    fourBit[3] = 4;
    fourBit[65] = 1;
    EXPECT_TRUE(xfPicture::DecodePcx(fourBit).isNull());
}

} // namespace
