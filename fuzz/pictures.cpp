// The picture decoders: the first byte of the input chooses the road, the
// rest is the picture. 0: a JPEG through libjpeg (and the picture object's
// own loading); 1: a PNG through Qt's reader; 2: an icon file (its
// directory and entries, PNG entries decoded through Qt); 3: a PCX picture
// through our own reader. Whatever the
// bytes, nothing faults, and no picture past the client's dimension limits
// is ever decoded: those are refused from their headers, before a buffer
// for their pixels exists. Run the libFuzzer program with a memory limit,
// e.g. -rss_limit_mb=1024 -malloc_limit_mb=512: a header that made the
// decoder allocate past the limits is a finding.
#include "FuzzSupport.h"

#include "bars/xfPicture.h"
#include "foundation/xfHostInputLimits.h"
#include "shell/xfDrawingAndFormatting.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

using qv::fuzz::check;

namespace {

void checkWithinLimits(const QImage& image, const char* what)
{
    check(image.isNull() || xfPictureSizeAllowed(image.width(), image.height()), what,
          QStringLiteral("%1 x %2").arg(image.width()).arg(image.height()));
}

QImage readPng(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "PNG");
    return xfPicture::ReadLimited(reader);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray body = qv::fuzz::bytes(data + 1, size - 1);
    switch (data[0] % 4) {
    case 0: {
        checkWithinLimits(xfPicture::DecodeJpeg(body), "a JPEG past the limits was decoded");
        xfPicture picture;
        if (picture.LoadFromBuffer(body))
            check(picture.IsLoaded(), "a loaded picture holds an image");
        break;
    }
    case 1:
        checkWithinLimits(readPng(body), "a PNG past the limits was decoded");
        break;
    case 3:
        checkWithinLimits(xfPicture::DecodePcx(body), "a PCX past the limits was decoded");
        break;
    default: {
        const auto icon = xfDrawingAndFormatting::ReadIconBytes(body, QStringLiteral("fuzz.ico"));
        if (!icon)
            break;
        for (const xfIconImage& image : icon->images) {
            check(image.width > 0 && image.height > 0, "an icon image has a size");
            if (image.png)
                checkWithinLimits(readPng(image.bytes), "an icon's PNG past the limits was decoded");
        }
        break;
    }
    }
    return 0;
}
