/*
 * Streams zlib data through two fixed buffers, so memory use does not grow with the size of the
 * data. The outer loop refills the input, the inner loop drains the output until zlib leaves room
 * in the buffer. The file variant opens both ends, runs the stream variant and then decides what
 * happens to the target.
 */
#include "foundation/xfInflate.h"

#include "foundation/xfHostInputLimits.h"

#include <QFile>

#include <zlib.h>

#include <vector>

namespace {
constexpr int kChunk = 16384;
}

int xfInflateStreamToStream(QIODevice& source, QIODevice& target)
{
    z_stream strm{};
    int ret = inflateInit(&strm);
    if (ret != Z_OK)
        return ret;

    const qint64 limit = xfHostDownloadLimitScope::CurrentLimit();
    qint64 total = 0;
    std::vector<unsigned char> in(kChunk);
    std::vector<unsigned char> out(kChunk);
    do {
        const qint64 got = source.read(reinterpret_cast<char*>(in.data()), kChunk);
        if (got < 0) {
            inflateEnd(&strm);
            return Z_ERRNO;
        }
        if (got == 0)
            break;
        strm.avail_in = static_cast<uInt>(got);
        strm.next_in = in.data();
        do {
            strm.avail_out = kChunk;
            strm.next_out = out.data();
            ret = inflate(&strm, Z_NO_FLUSH);
            switch (ret) {
            case Z_STREAM_ERROR:
            case Z_NEED_DICT:
                ret = Z_DATA_ERROR;
                [[fallthrough]];
            case Z_DATA_ERROR:
            case Z_MEM_ERROR:
                inflateEnd(&strm);
                return ret;
            // Z_BUF_ERROR lands here too: after an output that filled the buffer exactly, the
            // extra call finds nothing to do, yields 0 bytes and ends the inner loop.
            default:
                break;
            }
            const qint64 have = kChunk - strm.avail_out;
            total += have;
            // Checked before the write, so the chunk that crosses the limit never reaches the
            // target.
            if (limit > 0 && total > limit) {
                xfHostDownloadLimitScope::NoteExceeded();
                inflateEnd(&strm);
                return Z_BUF_ERROR;
            }
            if (have > 0 && target.write(reinterpret_cast<const char*>(out.data()), have) != have) {
                inflateEnd(&strm);
                return Z_ERRNO;
            }
        } while (strm.avail_out == 0);
    } while (ret != Z_STREAM_END);

    inflateEnd(&strm);
    // Z_OK left over from the last call means the input ran out early, hence the data error; empty
    // input ends the same way.
    return ret == Z_STREAM_END ? Z_OK : Z_DATA_ERROR;
}

int xfInflateFileToFile(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return Z_ERRNO;
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Z_ERRNO;
    int ret = xfInflateStreamToStream(in, out);
    if (!out.flush() && ret == Z_OK)
        ret = Z_ERRNO;
    if (ret == Z_BUF_ERROR) {
        // Past the download limit: nothing of it stays.
        out.close();
        out.remove();
    }
    return ret;
}
