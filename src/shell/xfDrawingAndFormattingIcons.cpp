// Icon files, icon-code strips and the icons the host application names.
#include "shell/xfDrawingAndFormatting.h"
#include "foundation/xfHostInputLimits.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfTrace.h"
#include "foundation/ZDFFile.h"
#include "foundation/xfFileHelpers.h"
#include "foundation/xfPathUtils.h"
#include "host/xfUserProfileRequest.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QUrl>

#include <cstring>

// The icons library: the icon-code and built-in icons shipped with the client.
static void initIconsLibrary()
{
    // Q_INIT_RESOURCE declares a function at global scope, so this wrapper has to stay outside the
    // unnamed namespace below; inside it the program would not link.
    Q_INIT_RESOURCE(icons);
}

namespace {

// Reads a little-endian number, as icon files and bitmap headers store them. There is no bounds
// check here: each caller compares the size of the bytes first. The step through quint8 stops a
// byte of 0x80 or more from being sign-extended where char is signed.
quint16 u16(const QByteArray& b, qsizetype at)
{
    return quint16(quint8(b[at])) | quint16(quint8(b[at + 1])) << 8;
}

quint32 u32(const QByteArray& b, qsizetype at)
{
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16
        | quint32(quint8(b[at + 3])) << 24;
}

// PNG stores its numbers with the high byte first, unlike the icon directory and the bitmap
// header, so the PNG branch of ParseIconImage needs its own reader.
quint32 u32be(const QByteArray& b, qsizetype at)
{
    return quint32(quint8(b[at])) << 24 | quint32(quint8(b[at + 1])) << 16 | quint32(quint8(b[at + 2])) << 8
        | quint32(quint8(b[at + 3]));
}

// The largest width or height accepted. It also keeps the row and offset arithmetic of
// CreateIconFromImage well within int.
constexpr int kMaxIconSide = 1024;
// The literal also has a terminating zero, so comparisons must take just the first 8 bytes.
const char kPngSignature[] = "\x89PNG\r\n\x1a\n";

// A local path that names a file by a plain base name: no "..", no "\".
bool isPlainLocalPath(const QString& path)
{
    if (path.isEmpty() || path.contains(QLatin1Char('\\')) || path.contains(QChar(0)))
        return false;
    const QStringList parts = path.split(QLatin1Char('/'));
    // Whole path parts are compared, so "a..b" passes while "x/../y" is refused.
    for (const QString& part : parts)
        if (part == QLatin1String(".."))
            return false;
    const QString name = parts.last();
    // A path that ends in "/" has an empty last part and is refused here.
    return !name.isEmpty() && name != QLatin1String(".");
}

// The name of a server icon: a base name, optionally after "/RES/".
bool serverIconName(const QString& serverPath, QString& name)
{
    // `name` is written even when the answer is false, so it counts only after true. "/res/ok.zdf"
    // gives "ok.zdf"; a further "/" in the rest refuses the name.
    name = serverPath;
    if (name.startsWith(QLatin1String("/RES/"), Qt::CaseInsensitive))
        name = name.mid(5);
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && !name.contains(QLatin1String("..")) && !name.contains(QChar(0));
}

// "ok.zdf" and "ok32.ico" both become "ok32.zdf".
QString largeIconName(const QString& path)
{
    QString base = path;
    const qsizetype slash = base.lastIndexOf(QLatin1Char('/'));
    // A dot counts as the start of an extension only behind the last slash: "a.b/ok" keeps its
    // folder and becomes "a.b/ok32.zdf".
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    if (dot > slash)
        base.truncate(dot);
    if (!base.endsWith(QLatin1String("32")))
        base += QLatin1String("32");
    return base + QLatin1String(".zdf");
}

// The stored bytes of directory entry `index` of an icon file; false when
// the entry or the bytes it names lie outside the file.
bool iconEntry(const QByteArray& file, int index, QByteArray& stored)
{
    // The directory follows a header of 6 bytes with 16 bytes for each entry, so entry 1 starts at
    // 22. Within an entry the length is at 8 and the offset at 12.
    const qsizetype entry = 6 + qsizetype(index) * 16;
    if (entry + 16 > file.size())
        return false;
    const quint32 length = u32(file, entry + 8);
    const quint32 offset = u32(file, entry + 12);
    // The length is compared with what remains behind the offset, not added to it: a sum of two
    // 32-bit values could wrap round and seem to fit.
    if (length == 0 || offset > quint64(file.size()) || length > quint64(file.size()) - offset)
        return false;
    stored = file.mid(offset, length);
    return true;
}

// The icon of the first image of exactly width x height, kept in `cache`
// under `key` (replacing what was there); null when there is none.
QPixmap cacheIconOfSize(const xfIconData* data, int width, int height, QHash<QString, QPixmap>& cache,
                        const QString& key)
{
    if (!data)
        return {};
    // The first image of the right size decides. If it cannot be drawn the answer is null, later
    // images are not tried, and whatever the cache held under `key` stays.
    for (const xfIconImage& image : data->images) {
        if (image.width == width && image.height == height) {
            const QPixmap icon = xfDrawingAndFormatting::CreateIconFromImage(image);
            if (!icon.isNull())
                cache.insert(key, icon);
            return icon;
        }
    }
    return {};
}

} // namespace

bool xfDrawingAndFormatting::LoadIconsLibrary()
{
    // The static local runs the initialisation once, at the first call; later calls get the same
    // answer, also when it was false.
    static const bool loaded = [] {
        initIconsLibrary();
        return QFileInfo(QStringLiteral(":/icons")).isDir();
    }();
    return loaded;
}

// --- icon files ------------------------------------------------------------------

bool xfDrawingAndFormatting::ParseIconImage(QByteArray bytes, xfIconImage& image)
{
    // The image is filled in only after the checks have passed, so a false answer leaves it in its
    // default state.
    image = xfIconImage();
    // Width and height are at 16 and 20, behind the signature and the length and type of the first
    // chunk, hence the minimum of 24 bytes. The pixel data is not examined here;
    // CreateIconFromImage finds out whether it decodes.
    if (bytes.size() >= 24 && bytes.startsWith(QByteArray(kPngSignature, 8))) {
        const quint32 w = u32be(bytes, 16);
        const quint32 h = u32be(bytes, 20);
        if (w == 0 || h == 0 || w > kMaxIconSide || h > kMaxIconSide)
            return false;
        image.width = int(w);
        image.height = int(h);
        // A PNG is entered with depth 32 whatever its own pixel format is, and its two offsets
        // stay unset because the decoder works on the whole bytes.
        image.colorDepth = 32;
        image.png = true;
        image.bytes = bytes;
        return true;
    }
    if (bytes.size() < 40)
        return false;
    const quint32 headerSize = u32(bytes, 0);
    const qint32 width = qint32(u32(bytes, 4));
    const qint32 bitmapHeight = qint32(u32(bytes, 8));
    const int planes = u16(bytes, 12);
    const int bits = u16(bytes, 14);
    const quint32 coloursUsed = u32(bytes, 32);
    // The header gives its own size, and the colour table starts behind it, so a size beyond the
    // bytes must be refused before any offset is built on it.
    if (headerSize < 40 || headerSize > quint32(bytes.size()))
        return false;
    // In an icon the bitmap height counts the colour rows and the mask rows together: 64 stands
    // for an icon 32 high. A negative height fails the check below.
    const int height = bitmapHeight / 2;
    if (width <= 0 || height <= 0 || width > kMaxIconSide || height > kMaxIconSide || planes < 1 || planes > 4
        || bits < 1 || bits > 32)
        return false;
    // The colour table: as many entries as the header says, or the full
    // table of a palette image that says none.
    const qint64 palette = coloursUsed ? qint64(coloursUsed) : (bits <= 8 ? (qint64(1) << bits) : 0);
    // For example, 4 bits without a stated count gives 16 entries. The limit also applies to a
    // count stated by an image of more than 8 bits.
    if (palette > 256)
        return false;
    // For 32 x 32 at 4 bits with a header of 40 and 16 colours: colour bits at 40 + 64 = 104, rows
    // of 16 bytes, mask at 104 + 512 = 616, mask rows of 4 bytes, end at 616 + 128 = 744. The sums
    // are made in 64 bits so that a large header value cannot overflow them.
    const qint64 colourBits = qint64(headerSize) + 4 * palette;
    // Rows are padded to whole 32-bit units: 20 pixels of 4 bits are 80 bits, which take 3 units
    // or 12 bytes.
    const qint64 rowLength = (qint64(bits) * width * planes + 31) / 32 * 4;
    const qint64 mask = colourBits + qint64(height) * rowLength;
    const qint64 maskRow = (qint64(width) + 31) / 32 * 4;
    // CreateIconFromImage reads rows and mask without further bounds checks and relies on this
    // test, so its row formulas and these must change together.
    if (mask + qint64(height) * maskRow > bytes.size())
        return false;
    image.width = width;
    image.height = height;
    image.colorDepth = planes * bits;
    image.colorBitsOffset = int(colourBits);
    image.maskOffset = int(mask);
    image.bytes = bytes;
    return true;
}

std::unique_ptr<xfIconData> xfDrawingAndFormatting::ReadIconBytes(const QByteArray& bytes, const QString& source)
{
    // The header is a reserved 0, the type 1 for icons, and the number of images.
    if (bytes.size() < 6 || u16(bytes, 0) != 0 || u16(bytes, 2) != 1)
        return nullptr;
    const int count = u16(bytes, 4);
    // The whole directory must be present before an entry is read. A count of 0 passes and gives
    // data without images, not null.
    if (6 + qint64(count) * 16 > bytes.size())
        return nullptr;
    auto data = std::make_unique<xfIconData>();
    data->source = source.left(259);
    for (int i = 0; i < count; ++i) {
        // An entry must lie wholly inside the file, and so must the parts
        // its own header describes.
        QByteArray stored;
        if (!iconEntry(bytes, i, stored)) {
            // One bad entry rejects the whole file, while ParseIconCodes leaves out just the bad
            // image.
            xfTrace(QStringLiteral("ReadIconFile: entry %1 does not fit in %2").arg(i).arg(source));
            return nullptr;
        }
        xfIconImage image;
        if (!ParseIconImage(stored, image)) {
            xfTrace(QStringLiteral("ReadIconFile: image %1 does not fit in its entry in %2").arg(i).arg(source));
            return nullptr;
        }
        data->images.push_back(std::move(image));
    }
    return data;
}

std::unique_ptr<xfIconData> xfDrawingAndFormatting::ReadIconFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    // No icon file is anywhere near this; a larger one is not read.
    if (file.size() > 16 * 1024 * 1024)
        return nullptr;
    // A read that fails gives too few bytes for the header, so it ends in null as well.
    return ReadIconBytes(file.readAll(), path);
}

QPixmap xfDrawingAndFormatting::CreateIconFromImage(const xfIconImage& image)
{
    // A PNG carries its own transparency and has no mask, so none of the bitmap steps below apply
    // to it.
    if (image.png) {
        QImage png;
        if (!png.loadFromData(image.bytes, "PNG"))
            return {};
        return QPixmap::fromImage(png);
    }
    const QByteArray& b = image.bytes;
    if (b.size() < 40 || u32(b, 16) != 0) // only uncompressed bitmaps
        return {};
    const int bits = u16(b, 14);
    const int planes = u16(b, 12);
    // ParseIconImage lets more through than can be drawn here: a 16-bit image, for instance,
    // parses and has a size, but gives a null icon.
    if (planes != 1 || (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32))
        return {};
    const int w = image.width;
    const int h = image.height;
    const int rowLength = (bits * w + 31) / 32 * 4;
    const int maskRow = (w + 31) / 32 * 4;
    const int headerSize = int(u32(b, 0));
    // These pointers look into image.bytes, which must stay unchanged while the pixels are read.
    const auto* colours = reinterpret_cast<const uchar*>(b.constData()) + image.colorBitsOffset;
    const auto* mask = reinterpret_cast<const uchar*>(b.constData()) + image.maskOffset;
    const auto* table = reinterpret_cast<const uchar*>(b.constData()) + headerSize;
    // The table fills the space between header and colour bits, 4 bytes an entry: (104 - 40) / 4 =
    // 16.
    const int tableSize = (image.colorBitsOffset - headerSize) / 4;

    // Many 32-bit icons leave the fourth byte 0 throughout and rely on the mask. One non-zero byte
    // is enough to use the alpha values and ignore the mask; without this search an icon with no
    // alpha would come out wholly transparent.
    bool hasAlpha = false;
    if (bits == 32)
        for (int y = 0; y < h && !hasAlpha; ++y)
            for (int x = 0; x < w; ++x)
                if (colours[y * rowLength + x * 4 + 3]) {
                    hasAlpha = true;
                    break;
                }

    QImage out(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        // Rows are stored from the bottom up: with a height of 32, output row 0 comes from stored
        // row 31. The mask has the same order.
        const uchar* row = colours + (h - 1 - y) * rowLength; // bottom-up
        const uchar* mrow = mask + (h - 1 - y) * maskRow;
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Starts as opaque black, which is what a pixel keeps when its index has no table
            // entry.
            int r = 0, g = 0, bl = 0, a = 255;
            if (bits >= 24) {
                const uchar* p = row + x * (bits / 8);
                // The bytes are in the order blue, green, red, both in the pixels and in the table
                // below.
                bl = p[0];
                g = p[1];
                r = p[2];
                if (hasAlpha)
                    a = p[3];
            } else {
                // The leftmost pixel sits in the highest bits: at 4 bits, pixel 0 is the upper
                // half of byte 0 and pixel 1 the lower; at 1 bit, pixel 0 is bit 7.
                int index = 0;
                if (bits == 8)
                    index = row[x];
                else if (bits == 4)
                    index = (row[x / 2] >> ((x % 2) ? 0 : 4)) & 0x0F;
                else
                    index = (row[x / 8] >> (7 - x % 8)) & 1;
                // An image may state fewer colours than its bits can address. With 16 entries at 8
                // bits, index 20 would read past the table into the pixel rows.
                if (index < tableSize) {
                    bl = table[index * 4];
                    g = table[index * 4 + 1];
                    r = table[index * 4 + 2];
                }
            }
            // A set mask bit means transparent.
            if (!hasAlpha && ((mrow[x / 8] >> (7 - x % 8)) & 1))
                a = 0;
            line[x] = a ? qRgba(r, g, bl, a) : qRgba(0, 0, 0, 0);
        }
    }
    return QPixmap::fromImage(out);
}

void xfDrawingAndFormatting::DrawIconInfo(QPainter& dc, const CIconInfo& info)
{
    // The icon is null for an entry that LayoutIconCodes passed over, and such an entry has no
    // position to draw at.
    if (!info.m_icon.isNull())
        dc.drawPixmap(QRect(info.m_left, info.m_top, info.m_width, info.m_height), info.m_icon);
}

QPixmap xfDrawingAndFormatting::LoadIconFromFile(const QString& path, int width, int height, bool reload)
{
    const QString key = xfGetFileName(path) + QString::number(width);
    if (!reload) {
        // With `reload` the lookup is skipped and a successful read replaces the entry; when the
        // read fails, the old entry remains for later calls.
        const auto it = m_fileIconCache.constFind(key);
        if (it != m_fileIconCache.constEnd())
            return *it;
    }
    return cacheIconOfSize(ReadIconFile(path).get(), width, height, m_fileIconCache, key);
}

// --- server icons -------------------------------------------------------------------

QPixmap xfDrawingAndFormatting::LoadServerIcon(const QString& localPath, const QString& serverPath, int width,
                                               int height)
{
    if (width == 0)
        return {};
    if (height == 0)
        height = width;
    // The host names the icon: it shapes a local path and the address only
    // as a plain base name.
    QString name;
    // `name` serves only this check; the paths below are built from the arguments as they came in.
    if (!isPlainLocalPath(localPath) || !serverIconName(serverPath, name)) {
        xfTrace(QStringLiteral("LoadServerIcon: refused icon name %1").arg(serverPath));
        return {};
    }

    xf400EnvironmentControl* environment = xfGetEnvironment();
    QString local = localPath;
    QString server = serverPath;
    // With the flag set, the "32" container is tried first. Once its download has failed, its
    // local path is in m_failedDownloads and later calls go straight to the plain name.
    bool large = environment->m_largeIconFlag != 0;
    if (large) {
        local = largeIconName(localPath);
        server = largeIconName(serverPath);
        if (m_failedDownloads.contains(local)) {
            local = localPath;
            server = serverPath;
            large = false;
        }
    }

    // A container the gateway did not have is not asked for again: every
    // screen would ask once more for the same missing file.
    // (Kept per gateway and scheme: another one may have it.)
    const auto missingKey = [environment](const QString& name) {
        return QStringLiteral("%1|%2|%3").arg(environment->IsSSL()).arg(environment->GetHostAndPort(), name.toUpper());
    };
    // A container already on disk is used even when its name is marked as missing.
    if (!QFileInfo::exists(local) && m_missingServerIcons.contains(missingKey(server)))
        return {};
    // Two rounds are enough: one for the large container, one for the plain one after it. The loop
    // ends as soon as the local file exists.
    for (int attempt = 0; attempt < 2 && !QFileInfo::exists(local); ++attempt) {
        // Upper case comes before the prefix test, so "ok.zdf" and "/res/ok.zdf" both give
        // "/RES/OK.ZDF".
        QString resource = server.toUpper();
        if (!resource.startsWith(QLatin1String("/RES/")))
            resource.prepend(QLatin1String("/RES/"));
        // Only the part behind the prefix is encoded, because its "/" would be encoded too. "$",
        // "#" and "@" stay as they are.
        resource = QLatin1String("/RES/")
            + QString::fromLatin1(QUrl::toPercentEncoding(resource.mid(5), QByteArrayLiteral("$#@")));
        // Only from the environment's own gateway, over HTTPS when it uses it.
        const QString url = QStringLiteral("%1://%2/QUOVANE400%3")
                                .arg(environment->IsSSL() ? QStringLiteral("https") : QStringLiteral("http"),
                                     environment->GetHostAndPort(), resource);
        // Declared inside the loop, so each attempt has a scope of its own, which must still be
        // alive when ReportIfExceeded is asked.
        const xfHostDownloadLimitScope limit;
        const qint64 written = xfDownloadURLToFile(url, local, environment->GetUser(), environment->GetPassword(),
                                                   environment->IsSSL());
        // Stops without marking the name as failed or missing, so a later call may ask for it
        // again.
        if (limit.ReportIfExceeded(resource))
            break;
        if (written <= 0 && large) {
            m_failedDownloads << local;
            local = localPath;
            server = serverPath;
            large = false;
            // The test before the loop looked at the large name; the plain one has to be looked up
            // before it is asked for.
            if (m_missingServerIcons.contains(missingKey(server)))
                break;
        } else if (written <= 0) {
            m_missingServerIcons.insert(missingKey(server));
            break;
        }
    }

    // Takes a four-character extension off: "ok32.zdf" gives "ok32.ico" beside the container. If
    // the container itself ends in ".ico" both paths are equal, and unpacking would write over the
    // file being read.
    const QString iconPath = local.left(local.size() - 4) + QLatin1String(".ico");
    if (iconPath == local)
        return {};
    // The path is that of the container in use, so large and plain icons have separate entries.
    const QString key = iconPath + QString::number(width);
    const auto cached = m_serverIconCache.constFind(key);
    if (cached != m_serverIconCache.constEnd())
        return *cached;

    ZDFFile container;
    bool unpacked = false;
    if (container.Open(local, ZDFFile::modeRead)) {
        unpacked = container.ExtractContent(iconPath) != 0;
        // Closed before the removal below, since Windows does not delete a file that is held open
        // without delete sharing.
        container.Close();
    }
    if (!unpacked) {
        // A container that does not unpack is not kept: the next request
        // fetches it again.
        if (QFileInfo::exists(local)) {
            xfTrace(QStringLiteral("LoadServerIcon: %1 does not unpack; deleted").arg(local));
            xfRemoveFile(local, true);
        }
        return {};
    }
    const std::unique_ptr<xfIconData> data = ReadIconFile(iconPath);
    // The images are in memory by now, so the unpacked file can go, also when reading it failed.
    // The container stays and saves the next download.
    xfRemoveFile(iconPath, true);
    return cacheIconOfSize(data.get(), width, height, m_serverIconCache, key);
}

// --- icon-code strips -------------------------------------------------------------------

QByteArray xfDrawingAndFormatting::iconGroup(const QString& code)
{
    const QString name = QStringLiteral("IDI_") + code;
    const auto it = m_iconGroupCache.constFind(name);
    if (it != m_iconGroupCache.constEnd())
        return *it;
    QFile file(QStringLiteral(":/icons/") + name);
    // An unknown code gives empty bytes, which are not cached; ParseIconCodes skips the code for
    // being shorter than a header.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    m_iconGroupCache.insert(name, bytes);
    return bytes;
}

void xfDrawingAndFormatting::ParseIconCodes()
{
    if (!LoadIconsLibrary())
        return;
    // Codes are five characters each without separators, and a shorter rest is ignored: 12
    // characters give 2 codes. Entries are appended to the strip, so it must be empty before this
    // runs; the methods below clear it when they finish.
    m_iconCodes.remove(QLatin1Char(';'));
    const qsizetype count = m_iconCodes.size() / 5;
    for (qsizetype i = 0; i < count; ++i) {
        const QString code = m_iconCodes.mid(i * 5, 5);
        const QByteArray group = iconGroup(code);
        if (group.size() < 6 || u16(group, 0) != 0 || u16(group, 2) != 1)
            continue;
        const QString name = QStringLiteral("IDI_") + code;
        auto data = std::make_shared<xfIconData>();
        data->source = name;
        const int images = u16(group, 4);
        for (int index = 0; index < images; ++index) {
            // Each code has five characters, so the name has a fixed length and the appended index
            // cannot be confused with it.
            const QString imageKey = name + QString::number(index);
            auto it = m_iconImageCache.constFind(imageKey);
            if (it == m_iconImageCache.constEnd()) {
                QByteArray stored;
                if (!iconEntry(group, index, stored))
                    continue; // an image that cannot be found is left out
                it = m_iconImageCache.insert(imageKey, stored);
            }
            xfIconImage image;
            // An image that does not parse is dropped. If none is left the code still gets a strip
            // entry, which LayoutIconCodes then passes over.
            if (ParseIconImage(*it, image))
                data->images.push_back(std::move(image));
        }
        auto info = std::make_unique<CIconInfo>();
        info->m_code = code;
        info->m_data = std::move(data);
        m_iconStrip.push_back(std::move(info));
    }
}

int xfDrawingAndFormatting::LayoutIconCodes(int left, int top, int right, int bottom)
{
    QString codes = m_iconCodes;
    codes.remove(QLatin1Char(';'));
    const int count = int(codes.size() / 5);
    if (count == 0)
        return 0;
    // The room for one icon: three codes in 90 x 20 give min(30, 20) = 20. All the codes count,
    // also those that have no icon in the strip.
    const int d = std::min((right - left) / count, bottom - top);
    int last = 0;
    const CIconInfo* previous = nullptr;
    for (const auto& info : m_iconStrip) {
        const xfIconData* data = info->m_data.get();
        if (!data || data->images.empty())
            continue;
        // Takes the last stored image whose longer side is below `d`, or the first one if none is.
        // With sizes 16 and 32 in that order, 20 picks 16 and 33 picks 32; at exactly 32 it is
        // still 16, because the comparison is strict.
        const xfIconImage* chosen = &data->images.front();
        for (const xfIconImage& image : data->images)
            if (std::max(image.width, image.height) < d)
                chosen = &image;
        info->m_icon = CreateIconFromImage(*chosen);
        info->m_width = chosen->width;
        info->m_height = chosen->height;
        // Images keep their own size. With left 10 and icons 16 wide, the first is at 13 and the
        // second at 13 + 16 + 2 = 31.
        info->m_left = previous ? previous->m_left + previous->m_width + 2 : left + 3;
        // Centred vertically: an icon 16 high in a cell 20 high starts 2 below the top.
        info->m_top = top + (bottom - top - chosen->height) / 2;
        info->m_right = info->m_left + chosen->width;
        info->m_bottom = info->m_top + chosen->height;
        last = info->m_bottom;
        previous = info.get();
    }
    return last;
}

void xfDrawingAndFormatting::DrawIcons(QPainter& dc)
{
    for (const auto& info : m_iconStrip)
        DrawIconInfo(dc, *info);
}

void xfDrawingAndFormatting::ClearIcons()
{
    m_iconStrip.clear();
}

void xfDrawingAndFormatting::DrawIconCodes(const QString& codes, int left, int top, int right, int bottom,
                                           QPainter& dc)
{
    // The codes and the strip are working state of the object: parse, lay out, use, clear. Codes
    // set earlier through SetIconCodes are lost by this call.
    m_iconCodes = codes;
    if (!m_iconCodes.isEmpty()) {
        ParseIconCodes();
        if (!m_iconStrip.empty()) {
            LayoutIconCodes(left, top, right, bottom);
            DrawIcons(dc);
        }
    }
    m_iconCodes.clear();
    ClearIcons();
}

bool xfDrawingAndFormatting::GetIconCodesRect(const QString& codes, QRect& rect, const QRect& cell)
{
    m_iconCodes = codes;
    ParseIconCodes();
    LayoutIconCodes(cell.x(), cell.y(), cell.x() + cell.width(), cell.y() + cell.height());
    bool found = false;
    if (!m_iconStrip.empty()) {
        // The rectangle is copied out before ClearIcons destroys the entry. When the strip is
        // empty, `rect` keeps the caller's value.
        const CIconInfo& first = *m_iconStrip.front();
        rect = QRect(first.m_left, first.m_top, first.m_right - first.m_left, first.m_bottom - first.m_top);
        found = true;
    }
    m_iconCodes.clear();
    ClearIcons();
    return found;
}

bool xfDrawingAndFormatting::FindIconCodeAt(const QString& codes, const QRect& cell, const QPoint& point,
                                            QString& code)
{
    m_iconCodes = codes;
    ParseIconCodes();
    LayoutIconCodes(cell.x(), cell.y(), cell.x() + cell.width(), cell.y() + cell.height());
    bool found = false;
    for (const auto& info : m_iconStrip) {
        // Only x is compared, and both edges are excluded: an icon with left 13 and right 29 is
        // hit from 14 to 28.
        if (info->m_left < point.x() && point.x() < info->m_right) {
            code = info->m_code;
            found = true;
            break;
        }
    }
    m_iconCodes.clear();
    ClearIcons();
    return found;
}

bool xfDrawingAndFormatting::IconCodeAtPoint(const QString& codes, const QPoint& point, QString& code,
                                             const QRect& cell)
{
    QString plain = codes;
    // ParseIconCodes would drop the separators too, so codes with and without them give the same
    // answer.
    plain.remove(QLatin1Char(';'));
    return FindIconCodeAt(plain, cell, point, code);
}

QPixmap xfDrawingAndFormatting::GetIconForCodes(const QString& codes, std::unique_ptr<CIconInfo>& info,
                                                const QRect& cell)
{
    m_iconCodes = codes;
    // The swap must come before parsing, because the code text becomes part of the resource name
    // that iconGroup looks up.
    m_iconCodes.replace(QLatin1Char('%'), QLatin1Char('#'));
    ParseIconCodes();
    LayoutIconCodes(cell.x(), cell.y(), cell.x() + cell.width(), cell.y() + cell.height());
    QPixmap icon;
    if (!m_iconStrip.empty()) {
        // Ownership of the first entry passes to the caller and leaves a null pointer in the
        // strip, so the strip must not be walked again before ClearIcons. With an empty strip
        // `info` is left as it was and the icon is null.
        info = std::move(m_iconStrip.front());
        info->m_ownsData = 1;
        icon = info->m_icon;
    }
    m_iconCodes.clear();
    ClearIcons();
    return icon;
}
