/*
 * Runs a SANE scan on a worker thread and writes its pages to one TIFF. Acquire opens the selected
 * device, prefers its feeder and starts run(), which reads a page into memory, has writePage add
 * it to the file and goes on while a feeder has paper. The two sides share atomic counters and
 * flags; the device handle is closed in join(), after the worker has ended. SelectDevice works on
 * the list that GetDeviceCount filled, so the devices have to be counted first.
 */
#include "attachments/core/xfScanner.h"

#include "environment/xfTrace.h"
#include "platform/LateLibrary.h"

#include <QFile>
#include <QLibrary>

#include <sane/sane.h>
#include <sane/saneopts.h>
#include <tiffio.h>

#include <cstring>
#include <vector>

namespace {

// SANE and libtiff (with the seven libraries they bring) are loaded when a
// scanner is first asked for, not at every start of the client. Without
// either, no scanner is available: the attachments dialog says so.
struct Libraries
{
    decltype(&sane_init) init = nullptr;
    decltype(&sane_exit) exit = nullptr;
    decltype(&sane_get_devices) getDevices = nullptr;
    decltype(&sane_open) open = nullptr;
    decltype(&sane_close) close = nullptr;
    decltype(&sane_get_option_descriptor) getOptionDescriptor = nullptr;
    decltype(&sane_control_option) controlOption = nullptr;
    decltype(&sane_get_parameters) getParameters = nullptr;
    decltype(&sane_start) start = nullptr;
    decltype(&sane_read) read = nullptr;
    decltype(&sane_cancel) cancel = nullptr;
    decltype(&sane_strstatus) strstatus = nullptr;
    decltype(&TIFFOpen) tiffOpen = nullptr;
    decltype(&TIFFClose) tiffClose = nullptr;
    decltype(&TIFFSetField) tiffSetField = nullptr;
    decltype(&TIFFWriteScanline) tiffWriteScanline = nullptr;
    decltype(&TIFFWriteDirectory) tiffWriteDirectory = nullptr;
    bool loaded = false;
};

// The name the trace lines of the loading carry.
const char* const kTraceName = "xfScanner";

template<typename F>
bool resolve(QLibrary& library, const char* symbol, F& to)
{
    return qv::platform::resolveLate(library, symbol, to, kTraceName);
}

// Loaded once a process and kept: SANE's backends and the scan worker may
// still run code of them while the process ends.
const Libraries& libraries()
{
    // A function-local static is initialised once, even when two threads come here together; later
    // calls get the same table.
    static const Libraries loaded = [] {
        Libraries l;
        static QLibrary sane;
        static QLibrary tiff;
        if (!qv::platform::loadLateLibrary(sane, QV_SANE_LIBRARY, kTraceName)
            || !qv::platform::loadLateLibrary(tiff, QV_TIFF_LIBRARY, kTraceName))
            return l;
        // The chain stops at the first symbol that is missing, which leaves later pointers null.
        // `loaded` is true when the whole chain succeeded, and the constructor tests it before it
        // calls through the table.
        l.loaded = resolve(sane, "sane_init", l.init) && resolve(sane, "sane_exit", l.exit)
                   && resolve(sane, "sane_get_devices", l.getDevices) && resolve(sane, "sane_open", l.open)
                   && resolve(sane, "sane_close", l.close)
                   && resolve(sane, "sane_get_option_descriptor", l.getOptionDescriptor)
                   && resolve(sane, "sane_control_option", l.controlOption)
                   && resolve(sane, "sane_get_parameters", l.getParameters) && resolve(sane, "sane_start", l.start)
                   && resolve(sane, "sane_read", l.read) && resolve(sane, "sane_cancel", l.cancel)
                   && resolve(sane, "sane_strstatus", l.strstatus) && resolve(tiff, "TIFFOpen", l.tiffOpen)
                   && resolve(tiff, "TIFFClose", l.tiffClose) && resolve(tiff, "TIFFSetField", l.tiffSetField)
                   && resolve(tiff, "TIFFWriteScanline", l.tiffWriteScanline)
                   && resolve(tiff, "TIFFWriteDirectory", l.tiffWriteDirectory);
        return l;
    }();
    return loaded;
}

// Chooses the feeder as the source when the device has one; true when the
// source is a feeder.
bool preferFeeder(SANE_Handle h)
{
    const Libraries& lib = libraries();
    // Option 0 of a SANE device holds the number of its options, itself included, so the real
    // options run from 1 to count - 1.
    SANE_Int count = 0;
    if (lib.controlOption(h, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return false;
    for (SANE_Int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor* d = lib.getOptionDescriptor(h, i);
        if (!d || !d->name || std::strcmp(d->name, SANE_NAME_SCAN_SOURCE) != 0 || d->type != SANE_TYPE_STRING
            || d->constraint_type != SANE_CONSTRAINT_STRING_LIST)
            continue;
        for (const SANE_String_Const* v = d->constraint.string_list; *v; ++v) {
            const QString value = QString::fromUtf8(*v);
            if (value.contains(QLatin1String("Feeder"), Qt::CaseInsensitive)
                || value.contains(QLatin1String("ADF"), Qt::CaseInsensitive)) {
                // SANE expects a string option's buffer to hold the option's declared size, not
                // just the text; the larger of the two lengths covers both.
                std::vector<char> buffer(size_t(std::max<SANE_Int>(d->size, SANE_Int(std::strlen(*v) + 1))), '\0');
                std::strcpy(buffer.data(), *v);
                // The first value that names a feeder decides. When the device refuses it the
                // answer is false, and the scan then stops after one page.
                return lib.controlOption(h, i, SANE_ACTION_SET_VALUE, buffer.data(), nullptr) == SANE_STATUS_GOOD;
            }
        }
    }
    return false;
}

bool writePage(TIFF* tif, const SANE_Parameters& p, const std::vector<unsigned char>& data, int page)
{
    const Libraries& lib = libraries();
    // The height comes from the bytes received, as SANE may not know it beforehand. With 310 bytes
    // a line, 1,087,480 bytes make 3508 lines; an incomplete last line is dropped by the division.
    const int lines = p.bytes_per_line > 0 ? int(data.size() / size_t(p.bytes_per_line)) : 0;
    if (lines <= 0 || p.pixels_per_line <= 0)
        return false;
    const bool rgb = p.format == SANE_FRAME_RGB;
    const bool bilevel = p.depth == 1 && !rgb;
    lib.tiffSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(p.pixels_per_line));
    lib.tiffSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(lines));
    lib.tiffSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(bilevel ? 1 : 8));
    lib.tiffSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(rgb ? 3 : 1));
    lib.tiffSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // A set bit of a SANE line-art frame is black.
    lib.tiffSetField(tif, TIFFTAG_PHOTOMETRIC, bilevel ? PHOTOMETRIC_MINISWHITE : rgb ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    lib.tiffSetField(tif, TIFFTAG_COMPRESSION, bilevel ? COMPRESSION_CCITTFAX4 : COMPRESSION_NONE);
    // The whole page is one strip.
    lib.tiffSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(lines));
    lib.tiffSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    lib.tiffSetField(tif, TIFFTAG_PAGENUMBER, uint16_t(page), uint16_t(0));
    const int samples = rgb ? 3 : 1;
    // Bytes of one output line: 2481 bilevel pixels need (2481 + 7) / 8 = 311 bytes, 100 RGB
    // pixels need 300.
    std::vector<unsigned char> row(size_t(bilevel ? (p.pixels_per_line + 7) / 8 : p.pixels_per_line * samples));
    for (int y = 0; y < lines; ++y) {
        const unsigned char* in = data.data() + size_t(y) * size_t(p.bytes_per_line);
        if (p.depth == 16 && !bilevel) {
            // Sixteen-bit samples keep their high byte.
            for (size_t i = 0; i < row.size(); ++i)
                row[i] = in[2 * i + 1];
        } else {
            // A SANE line may be padded beyond its pixels, so the copy takes the shorter of the
            // two lengths and leaves the padding out.
            std::memcpy(row.data(), in, std::min(row.size(), size_t(p.bytes_per_line)));
        }
        if (lib.tiffWriteScanline(tif, row.data(), uint32_t(y), 0) < 0)
            return false;
    }
    // Closes the current page's directory; the next page's tags then start a new one in the same
    // file.
    return lib.tiffWriteDirectory(tif) == 1;
}

} // namespace

xfScanner::xfScanner()
{
    const Libraries& lib = libraries();
    SANE_Int version = 0;
    m_initialised = lib.loaded && lib.init(&version, nullptr) == SANE_STATUS_GOOD;
}

xfScanner::~xfScanner()
{
    // The worker has to be gone and the device closed before sane_exit ends the library under
    // them.
    Cancel();
    if (m_initialised)
        libraries().exit();
}

int xfScanner::GetDeviceCount()
{
    m_devices.clear();
    // The list belongs to SANE, so the names are copied out of it. They keep SANE's order, which
    // is the index the other methods take.
    const SANE_Device** list = nullptr;
    if (!m_initialised || libraries().getDevices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list)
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
    // A worker that finished by itself is still joinable and its device still open. Assigning a
    // new std::thread over a joinable one would end the process, so the old one is joined first.
    join();
    SANE_Handle h = nullptr;
    if (libraries().open(m_devices.at(m_selected).toUtf8().constData(), &h) != SANE_STATUS_GOOD) {
        xfTrace(QStringLiteral("xfScanner: %1 cannot be opened").arg(m_devices.at(m_selected)));
        return false;
    }
    m_handle = h;
    const bool feeder = preferFeeder(h);
    m_pages = 0;
    m_cancel = false;
    // Set before the thread starts, so IsBusy() is already true when Acquire returns.
    m_running = true;
    m_worker = std::thread([this, h, feeder] { run(h, feeder); });
    return true;
}

void xfScanner::run(void* handle, bool feeder)
{
    const Libraries& lib = libraries();
    auto* h = static_cast<SANE_Handle>(handle);
    const QByteArray file = QFile::encodeName(m_target + QStringLiteral(".TIF"));
    TIFF* tif = nullptr;
    std::vector<unsigned char> page;
    unsigned char block[32768];
    while (!m_cancel.load() && (m_pageLimit <= 0 || m_pages.load() < m_pageLimit)) {
        const SANE_Status started = lib.start(h);
        // NO_DOCS is the normal end of a feeder and is not traced; another status is.
        if (started != SANE_STATUS_GOOD) {
            if (started != SANE_STATUS_NO_DOCS)
                xfTrace(QStringLiteral("xfScanner: %1").arg(QString::fromUtf8(lib.strstatus(started))));
            break;
        }
        // Gray and interleaved RGB frames are taken. Devices that send red, green and blue as
        // separate frames end the scan here.
        SANE_Parameters p{};
        if (lib.getParameters(h, &p) != SANE_STATUS_GOOD || (p.format != SANE_FRAME_GRAY && p.format != SANE_FRAME_RGB))
            break;
        page.clear();
        SANE_Status status = SANE_STATUS_GOOD;
        while (status == SANE_STATUS_GOOD && !m_cancel.load()) {
            SANE_Int length = 0;
            status = lib.read(h, block, SANE_Int(sizeof block), &length);
            if (status == SANE_STATUS_GOOD)
                page.insert(page.end(), block, block + length);
        }
        // EOF marks a complete page. After a read error or a cancel the partial page is dropped,
        // while pages written before it stay in the file.
        if (status != SANE_STATUS_EOF || m_cancel.load())
            break;
        // The file is created with the first complete page, so a scan that yields none leaves no
        // new file.
        if (!tif && !(tif = lib.tiffOpen(file.constData(), "w")))
            break;
        if (!writePage(tif, p, page, m_pages.load()))
            break;
        ++m_pages;
        if (!feeder)
            break;
    }
    // SANE wants sane_cancel after the last page as well as for an interrupted scan.
    lib.cancel(h);
    if (tif)
        lib.tiffClose(tif);
    // Comes last: once IsBusy() turns false the TIFF is closed and can be read.
    m_running = false;
}

void xfScanner::join()
{
    if (m_worker.joinable())
        m_worker.join();
    // Closing follows the join, because the worker uses the handle until its last SANE call.
    if (m_handle) {
        libraries().close(static_cast<SANE_Handle>(m_handle));
        m_handle = nullptr;
    }
}

void xfScanner::Cancel()
{
    if (m_running.load()) {
        // The flag is set before sane_cancel: a read that returns early then finds it set, and the
        // page in hand is not written.
        m_cancel = true;
        if (m_handle)
            libraries().cancel(static_cast<SANE_Handle>(m_handle));
    }
    join();
}
