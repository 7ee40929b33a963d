/*
 * Decodes image files into a QImage and paints them scaled. DrawImage tries LoadFile first, which
 * hands the bytes to LoadFromBuffer; there the leading bytes choose between libjpeg, the PCX
 * decoder and Qt's reader for BMP, GIF and icons. What that refuses gets a second try with a
 * QImageReader on the file itself. FitImage picks the target rectangle on both ways. Header
 * dimensions, where known, are checked against the picture limits before pixels are decoded, and a
 * failed load leaves the object empty.
 */
#include "bars/xfPicture.h"

#include "environment/xfTrace.h"
#include "foundation/xfHostInputLimits.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPaintDevice>
#include <QPainter>

#include <csetjmp>
#include <cstdio>

extern "C" {
#include <jpeglib.h>
}

namespace {

// Pictures larger than this many bytes of pixels are not decoded.
constexpr qint64 kMaxPixelBytes = kMaxPicturePixels * 4;

} // namespace

QImage xfPicture::ReadLimited(QImageReader& reader)
{
    // Qt counts this limit in megabytes, hence the division. It bounds the pictures whose size the
    // reader cannot tell, since an invalid size passes the check below.
    reader.setAllocationLimit(int(kMaxPixelBytes / (1024 * 1024)));
    const QSize size = reader.size();
    if (size.isValid() && !xfPictureSizeAllowed(size.width(), size.height())) {
        xfTrace(QStringLiteral("xfPicture: picture of %1 x %2 pixels refused").arg(size.width()).arg(size.height()));
        return QImage();
    }
    return reader.read();
}

namespace {

// Computes value * numerator / denominator, rounded to the nearest with halves away from zero. The
// product is made in 64 bits so it cannot overflow. With 100 pixels, 100 * 2540 / 96 is 2645.8 and
// gives 2646. A zero denominator gives -1.
int mulDiv(int value, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    const qint64 product = qint64(value) * numerator;
    const qint64 half = denominator / 2;
    return int(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

// The picture object's size: pixels at the screen's 96 per inch.
constexpr int kPictureDpi = 96;

struct JpegError {
    // Must stay the first member: libjpeg only knows the manager's address, and jpegErrorExit
    // casts that address back to the whole struct.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg expects this handler not to return, and its default one ends the process. The jump lands
// in the setjmp of the step that is running, which then returns false.
void jpegErrorExit(j_common_ptr info)
{
    auto* error = reinterpret_cast<JpegError*>(info->err);
    std::longjmp(error->jump, 1);
}

void jpegNoMessage(j_common_ptr) {}

bool isJpeg(const QByteArray& bytes)
{
    // The casts matter where char is signed: a stored 0xFF would otherwise read as -1 and never
    // match.
    return bytes.size() > 3 && quint8(bytes[0]) == 0xFF && quint8(bytes[1]) == 0xD8 && quint8(bytes[2]) == 0xFF;
}

// The formats of the picture object's own road besides JPEG.
bool isFirstRoadFormat(const QByteArray& format)
{
    // A format not named here makes LoadFromBuffer fail, which sends DrawImage to its second
    // reader.
    return format == "bmp" || format == "gif" || format == "ico";
}

void drawPlaced(QPainter& dc, const QImage& image, const QRect& rect)
{
    // Works from the image's own pixel count, without the resolution conversion GetPixelSize makes
    // for loaded pictures.
    const xfPicture::Placement place = xfPicture::FitImage(image.size(), rect);
    if (place.whiten)
        dc.fillRect(rect, Qt::white);
    dc.drawImage(place.target, image);
}

} // namespace

xfPicture::~xfPicture()
{
    Clear();
}

void xfPicture::Clear()
{
    m_picture = QImage();
    m_himetric = QSize();
}

namespace {

// The steps of a decode that libjpeg may leave through its error exit. Each
// holds only plain values, so the jump back skips nothing to destroy.
bool jpegStart(jpeg_decompress_struct* info, JpegError* error, const QByteArray* bytes)
{
    // A jump buffer is valid only while the function that called setjmp is running, so each step
    // arms it again before it enters libjpeg.
    if (setjmp(error->jump))
        return false;
    jpeg_mem_src(info, reinterpret_cast<const unsigned char*>(bytes->constData()),
                 static_cast<unsigned long>(bytes->size()));
    if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK)
        return false;
    // The header's dimensions are checked before libjpeg makes any buffer
    // for the picture (a progressive one would get whole-image arrays).
    if (!xfPictureSizeAllowed(info->image_width, info->image_height)) {
        xfTrace(QStringLiteral("xfPicture: JPEG of %1 x %2 pixels refused").arg(info->image_width).arg(info->image_height));
        return false;
    }
    // What libjpeg may allocate besides: the picture's own bytes, twice.
    info->mem->max_memory_to_use = long(kMaxPicturePixels * 4 * 2);
    // libjpeg converts YCCK to CMYK but not CMYK to RGB, so four-ink pictures come out as CMYK and
    // DecodeJpeg mixes the colours itself.
    const bool cmyk = info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK;
    info->out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(info);
    return true;
}

bool jpegRow(jpeg_decompress_struct* info, JpegError* error, unsigned char* row)
{
    if (setjmp(error->jump))
        return false;
    unsigned char* rows[1] = {row};
    return jpeg_read_scanlines(info, rows, 1) == 1;
}

bool jpegFinish(jpeg_decompress_struct* info, JpegError* error)
{
    if (setjmp(error->jump))
        return false;
    jpeg_finish_decompress(info);
    return true;
}

} // namespace

QImage xfPicture::DecodeJpeg(const QByteArray& bytes)
{
    jpeg_decompress_struct info{};
    JpegError error{};
    // The error manager has to be in place before jpeg_create_decompress, which may already report
    // errors through it.
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegErrorExit;
    error.manager.output_message = jpegNoMessage;
    jpeg_create_decompress(&info);
    // Frees libjpeg's memory on every return below. The error jumps end inside the step functions
    // and never cross this frame, so the destructor is not skipped.
    struct Release {
        jpeg_decompress_struct* info;
        ~Release() { jpeg_destroy_decompress(info); }
    } release{&info};

    if (!jpegStart(&info, &error, &bytes))
        return QImage();
    const int w = int(info.output_width);
    const int h = int(info.output_height);
    const int components = info.output_components;
    const bool cmyk = info.out_color_space == JCS_CMYK;
    // The pixel loop steps through the row by this count and reads p[3] for CMYK, so any other
    // layout is refused before the row buffer is made.
    if (!xfPictureSizeAllowed(w, h) || components != (cmyk ? 4 : 3))
        return QImage();
    QImage image(w, h, QImage::Format_RGB32);
    if (image.isNull())
        return QImage();
    std::vector<unsigned char> row(size_t(w) * size_t(components));
    for (int y = 0; y < h; ++y) {
        if (!jpegRow(&info, &error, row.data()))
            return QImage();
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = row.data() + size_t(x) * size_t(components);
            if (cmyk) {
                // Adobe writes CMYK inverted: each value already is 255 - ink.
                const int k = p[3];
                // The fourth value scales the other three: 200 with a fourth value of 128 gives
                // 200 * 128 / 255 = 100.
                line[x] = qRgb(p[0] * k / 255, p[1] * k / 255, p[2] * k / 255);
            } else {
                line[x] = qRgb(p[0], p[1], p[2]);
            }
        }
    }
    // An error while finishing discards the picture although all its rows were read.
    if (!jpegFinish(&info, &error))
        return QImage();
    return image;
}

bool xfPicture::IsPcx(const QByteArray& bytes)
{
    // The 128 bytes are the full PCX header, so DecodePcx may read its header fields without
    // further length checks.
    return bytes.size() >= 128 && quint8(bytes[0]) == 0x0A && quint8(bytes[2]) == 1;
}

QImage xfPicture::DecodePcx(const QByteArray& bytes)
{
    if (!IsPcx(bytes))
        return QImage();
    const auto u8 = [&bytes](int at) { return int(quint8(bytes[at])); };
    const auto u16 = [&](int at) { return u8(at) | (u8(at + 1) << 8); };
    const int bitsPerPixel = u8(3);
    const int planes = u8(65);
    // The header holds the first and last column, both inclusive: 0 and 639 make 640. The 64-bit
    // type keeps reversed corners negative, so they are refused below.
    const qint64 width = qint64(u16(8)) - u16(4) + 1;
    const qint64 height = qint64(u16(10)) - u16(6) + 1;
    const qint64 bytesPerLine = u16(66);
    const bool paletted = bitsPerPixel == 8 && planes == 1;
    const bool trueColour = bitsPerPixel == 8 && planes == 3;
    if (!paletted && !trueColour)
        return QImage();
    if (width <= 0 || height <= 0 || !xfPictureSizeAllowed(width, height)) {
        xfTrace(QStringLiteral("xfPicture: PCX of %1 x %2 pixels refused").arg(width).arg(height));
        return QImage();
    }
    // A line holds at least the picture's width and, padded, little more.
    if (bytesPerLine < width || bytesPerLine > width + 16)
        return QImage();
    // The 8-bit palette: 0x0C and 768 bytes at the end of the file.
    const qsizetype paletteAt = bytes.size() - 769;
    if (paletted && (paletteAt < 128 || quint8(bytes[paletteAt]) != 0x0C))
        return QImage();
    // Pixel data of a paletted picture must stop at the palette, or a short file would have its
    // colours decoded as pixels.
    const qsizetype dataEnd = paletted ? paletteAt : bytes.size();
    const qint64 lineBytes = bytesPerLine * planes;
    QImage image(int(width), int(height), QImage::Format_RGB32);
    if (image.isNull())
        return QImage();
    QByteArray line(lineBytes, '\0');
    qsizetype at = 128;
    for (int y = 0; y < height; ++y) {
        // Runs may go on from one plane into the next within a line.
        qint64 filled = 0;
        while (filled < lineBytes) {
            if (at >= dataEnd)
                return QImage(); // cut short
            int value = u8(int(at++));
            int count = 1;
            // Two set top bits mark a run whose low six bits are the count: 0xC5 0x07 stands for
            // five bytes of 7. A byte of 0xC0 or more can therefore only be stored as a run, such
            // as 0xC1 0xFF. A count of zero writes nothing, but the position still advances, so
            // the loop ends.
            if ((value & 0xC0) == 0xC0) {
                count = value & 0x3F;
                if (at >= dataEnd)
                    return QImage();
                value = u8(int(at++));
            }
            // The second condition drops the rest of a run that goes past the line, which keeps
            // the write inside the buffer.
            for (int i = 0; i < count && filled < lineBytes; ++i)
                line[filled++] = char(value);
        }
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Only the picture's width is read, so padding bytes at the end of each plane are ignored.
        // For true colour the line holds the red, green and blue planes one after another,
        // bytesPerLine apart.
        for (int x = 0; x < width; ++x) {
            if (paletted) {
                const int index = quint8(line[x]);
                const qsizetype p = paletteAt + 1 + index * 3;
                row[x] = qRgb(quint8(bytes[p]), quint8(bytes[p + 1]), quint8(bytes[p + 2]));
            } else {
                row[x] = qRgb(quint8(line[x]), quint8(line[bytesPerLine + x]), quint8(line[2 * bytesPerLine + x]));
            }
        }
    }
    return image;
}

bool xfPicture::LoadFile(const QString& fileName)
{
    // Clearing first means that a failed load never leaves the previous picture behind.
    Clear();
    QFile file(fileName);
    // The size is compared before readAll, so an oversized file is not brought into memory.
    if (!file.open(QIODevice::ReadOnly) || file.size() > xfHostDownloadLimit())
        return false;
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return false;
    return LoadFromBuffer(bytes);
}

bool xfPicture::LoadFromBuffer(const QByteArray& bytes)
{
    Clear();
    QImage image;
    if (isJpeg(bytes)) {
        image = DecodeJpeg(bytes);
    } else if (IsPcx(bytes)) {
        image = DecodePcx(bytes);
    } else {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        // The reader has only a buffer and no file name, so the format must come from the content.
        reader.setDecideFormatFromContent(true);
        if (isFirstRoadFormat(reader.format()))
            image = ReadLimited(reader);
    }
    if (image.isNull())
        return false;
    m_picture = image;
    // 2540 hundredths of a millimetre make an inch, so the stored size no longer depends on a
    // device's resolution; GetPixelSize converts it back.
    m_himetric = QSize(mulDiv(image.width(), 2540, kPictureDpi), mulDiv(image.height(), 2540, kPictureDpi));
    return true;
}

QSize xfPicture::GetPixelSize(QPainter& dc) const
{
    if (m_picture.isNull())
        return QSize(0, 0);
    // A 100-pixel picture stored as 2646 comes back as 100 at 96 dpi and as 125 at 120 dpi. A
    // painter without a device counts as 96 dpi.
    const QPaintDevice* device = dc.device();
    const int dpiX = device ? device->logicalDpiX() : kPictureDpi;
    const int dpiY = device ? device->logicalDpiY() : kPictureDpi;
    return QSize(mulDiv(m_himetric.width(), dpiX, 2540), mulDiv(m_himetric.height(), dpiY, 2540));
}

bool xfPicture::Draw(QPainter& dc, int x, int y, int width, int height)
{
    if (m_picture.isNull())
        return false;
    return Render(dc, x, y, width, height);
}

bool xfPicture::Render(QPainter& dc, int x, int y, int width, int height)
{
    // The checks are repeated here because Render can also be called directly. The whole picture
    // is stretched to the given size; keeping the proportions is up to the caller.
    if (m_picture.isNull() || width <= 0 || height <= 0)
        return false;
    dc.drawImage(QRect(x, y, width, height), m_picture);
    return true;
}

xfPicture::Placement xfPicture::FitImage(const QSize& imageSize, const QRect& rect)
{
    const int iw = imageSize.width();
    const int ih = imageSize.height();
    const int L = rect.x();
    const int T = rect.y();
    const int W = rect.width();
    const int H = rect.height();
    Placement place;
    // A picture smaller in both directions is not enlarged but centred: 40 x 20 in 100 x 60 goes
    // 30 right and 20 down, and the rectangle is whitened because the picture does not cover it.
    if (iw < W && ih < H) {
        place.whiten = true;
        place.target = QRect(L + (W - iw) / 2, T + (H - ih) / 2, iw, ih);
        return place;
    }
    if (iw <= 0 || ih <= 0)
        return place;
    int dw = W;
    int dh = H;
    if (iw - W >= ih - H) {
        dh = int(double(ih) / double(iw) * W);
        place.target = QRect(L, T + (H - dh) / 2, W, dh);
    } else {
        dw = int(double(iw) / double(ih) * H);
        place.target = QRect(L + (W - dw) / 2, T, dw, H);
    }
    place.whiten = iw < place.target.width() || ih < place.target.height();
    return place;
}

bool xfPicture::DrawImage(QPainter& dc, const QRect& rect, const QString& fileName)
{
    xfTrace(QStringLiteral("xfPicture::DrawImage %1").arg(fileName));
    bool result = false;
    xfPicture picture;
    if (picture.LoadFile(fileName)) {
        xfTrace(QStringLiteral("xfPicture::DrawImage Load Ok"));
        // The fit uses the size on this device, so the same file may be placed differently on a
        // screen and on a printer.
        const Placement place = FitImage(picture.GetPixelSize(dc), rect);
        if (place.whiten)
            dc.fillRect(rect, Qt::white);
        result = picture.Draw(dc, place.target.x(), place.target.y(), place.target.width(),
                              place.target.height());
    } else {
        xfTrace(QStringLiteral("xfPicture::DrawImage Load ko"));
        // The other readers: by the file's extension, else by its content.
        QImageReader reader(fileName);
        // The size is tested again because LoadFile may have failed for that very reason. A
        // missing file has size 0 and passes, but the reader then gives a null image.
        const QImage image = QFileInfo(fileName).size() <= xfHostDownloadLimit() ? ReadLimited(reader) : QImage();
        if (!image.isNull()) {
            xfTrace(QStringLiteral("xfPicture::DrawImage SECImage:ParseImage ok"));
            drawPlaced(dc, image, rect.adjusted(2, 2, -2, -2));
            result = true;
        } else {
            xfTrace(QStringLiteral("xfPicture::DrawImage SECImage:ParseImage ko"));
        }
    }
    xfTrace(QStringLiteral("xfPicture::DrawImage End"));
    return result;
}
