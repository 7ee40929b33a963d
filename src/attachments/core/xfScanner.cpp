#include "attachments/core/xfScanner.h"

#include "environment/xfTrace.h"

#include <QFile>

#include <sane/sane.h>
#include <sane/saneopts.h>
#include <tiffio.h>

#include <cstring>
#include <vector>

namespace {

// Chooses the feeder as the source when the device has one; true when the
// source is a feeder.
bool preferFeeder(SANE_Handle h)
{
    SANE_Int count = 0;
    if (sane_control_option(h, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return false;
    for (SANE_Int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, i);
        if (!d || !d->name || std::strcmp(d->name, SANE_NAME_SCAN_SOURCE) != 0 || d->type != SANE_TYPE_STRING
            || d->constraint_type != SANE_CONSTRAINT_STRING_LIST)
            continue;
        for (const SANE_String_Const* v = d->constraint.string_list; *v; ++v) {
            const QString value = QString::fromUtf8(*v);
            if (value.contains(QLatin1String("Feeder"), Qt::CaseInsensitive)
                || value.contains(QLatin1String("ADF"), Qt::CaseInsensitive)) {
                std::vector<char> buffer(size_t(std::max<SANE_Int>(d->size, SANE_Int(std::strlen(*v) + 1))), '\0');
                std::strcpy(buffer.data(), *v);
                return sane_control_option(h, i, SANE_ACTION_SET_VALUE, buffer.data(), nullptr) == SANE_STATUS_GOOD;
            }
        }
    }
    return false;
}

bool writePage(TIFF* tif, const SANE_Parameters& p, const std::vector<unsigned char>& data, int page)
{
    const int lines = p.bytes_per_line > 0 ? int(data.size() / size_t(p.bytes_per_line)) : 0;
    if (lines <= 0 || p.pixels_per_line <= 0)
        return false;
    const bool rgb = p.format == SANE_FRAME_RGB;
    const bool bilevel = p.depth == 1 && !rgb;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(p.pixels_per_line));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(lines));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(bilevel ? 1 : 8));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(rgb ? 3 : 1));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // A set bit of a SANE line-art frame is black.
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, bilevel ? PHOTOMETRIC_MINISWHITE : rgb ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, bilevel ? COMPRESSION_CCITTFAX4 : COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(lines));
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(tif, TIFFTAG_PAGENUMBER, uint16_t(page), uint16_t(0));
    const int samples = rgb ? 3 : 1;
    std::vector<unsigned char> row(size_t(bilevel ? (p.pixels_per_line + 7) / 8 : p.pixels_per_line * samples));
    for (int y = 0; y < lines; ++y) {
        const unsigned char* in = data.data() + size_t(y) * size_t(p.bytes_per_line);
        if (p.depth == 16 && !bilevel) {
            // Sixteen-bit samples keep their high byte.
            for (size_t i = 0; i < row.size(); ++i)
                row[i] = in[2 * i + 1];
        } else {
            std::memcpy(row.data(), in, std::min(row.size(), size_t(p.bytes_per_line)));
        }
        if (TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) < 0)
            return false;
    }
    return TIFFWriteDirectory(tif) == 1;
}

} // namespace

xfScanner::xfScanner()
{
    SANE_Int version = 0;
    m_initialised = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
}

xfScanner::~xfScanner()
{
    Cancel();
    if (m_initialised)
        sane_exit();
}

int xfScanner::GetDeviceCount()
{
    m_devices.clear();
    const SANE_Device** list = nullptr;
    if (!m_initialised || sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list)
        return 0;
    for (; *list; ++list)
        m_devices << QString::fromUtf8((*list)->name);
    return int(m_devices.size());
}

QString xfScanner::GetDeviceName(int index)
{
    return index >= 0 && index < m_devices.size() ? m_devices.at(index) : QString();
}

bool xfScanner::SelectDevice(int index)
{
    m_selected = index >= 0 && index < m_devices.size() ? index : -1;
    return m_selected >= 0;
}

bool xfScanner::Acquire()
{
    if (!m_initialised || m_selected < 0 || m_running.load() || m_target.isEmpty())
        return false;
    join();
    SANE_Handle h = nullptr;
    if (sane_open(m_devices.at(m_selected).toUtf8().constData(), &h) != SANE_STATUS_GOOD) {
        xfTrace(QStringLiteral("xfScanner: %1 cannot be opened").arg(m_devices.at(m_selected)));
        return false;
    }
    m_handle = h;
    const bool feeder = preferFeeder(h);
    m_pages = 0;
    m_cancel = false;
    m_running = true;
    m_worker = std::thread([this, h, feeder] { run(h, feeder); });
    return true;
}

void xfScanner::run(void* handle, bool feeder)
{
    auto* h = static_cast<SANE_Handle>(handle);
    const QByteArray file = QFile::encodeName(m_target + QStringLiteral(".TIF"));
    TIFF* tif = nullptr;
    std::vector<unsigned char> page;
    unsigned char block[32768];
    while (!m_cancel.load() && (m_pageLimit <= 0 || m_pages.load() < m_pageLimit)) {
        const SANE_Status started = sane_start(h);
        if (started != SANE_STATUS_GOOD) {
            if (started != SANE_STATUS_NO_DOCS)
                xfTrace(QStringLiteral("xfScanner: %1").arg(QString::fromUtf8(sane_strstatus(started))));
            break;
        }
        SANE_Parameters p{};
        if (sane_get_parameters(h, &p) != SANE_STATUS_GOOD || (p.format != SANE_FRAME_GRAY && p.format != SANE_FRAME_RGB))
            break;
        page.clear();
        SANE_Status status = SANE_STATUS_GOOD;
        while (status == SANE_STATUS_GOOD && !m_cancel.load()) {
            SANE_Int length = 0;
            status = sane_read(h, block, SANE_Int(sizeof block), &length);
            if (status == SANE_STATUS_GOOD)
                page.insert(page.end(), block, block + length);
        }
        if (status != SANE_STATUS_EOF || m_cancel.load())
            break;
        if (!tif && !(tif = TIFFOpen(file.constData(), "w")))
            break;
        if (!writePage(tif, p, page, m_pages.load()))
            break;
        ++m_pages;
        if (!feeder)
            break;
    }
    sane_cancel(h);
    if (tif)
        TIFFClose(tif);
    m_running = false;
}

void xfScanner::join()
{
    if (m_worker.joinable())
        m_worker.join();
    if (m_handle) {
        sane_close(static_cast<SANE_Handle>(m_handle));
        m_handle = nullptr;
    }
}

void xfScanner::Cancel()
{
    if (m_running.load()) {
        m_cancel = true;
        if (m_handle)
            sane_cancel(static_cast<SANE_Handle>(m_handle));
    }
    join();
}
