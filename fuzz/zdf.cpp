// Resource containers (the cached display-file definitions). The rest of
// the input after its first byte is a container; with bit 0 of that byte set
// the archive behind the header is given unscrambled (so the fuzzer works on
// the archive itself, with the container's password). Either way the open and
// the extraction run without fault, a failed extraction leaves the target as
// it was and no temporary archive is left behind. Any bytes stored in a
// container come back out unchanged.
#include "FuzzSupport.h"

#include "common/TestSupport.h"
#include "foundation/ZDFFile.h"
#include "platform/Seams.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

using qv::fuzz::check;

namespace {

const QByteArray kSentinel = QByteArrayLiteral("left as it was");

void checkNoTempArchive()
{
    const QString temp = qv::platform::clientTempFolder();
    for (const QString& entry : QDir(temp).entryList(QDir::Files | QDir::Hidden))
        check(!entry.startsWith(QLatin1Char('@')), "no temporary archive is left", entry);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray body = qv::fuzz::bytes(data + 1, size - 1);
    const QString root = qv::fuzz::scratchFolder(QStringLiteral("zdf"));
    const QString container = root + QStringLiteral("/in.zdf");
    const QString target = root + QStringLiteral("/out.xml");

    QByteArray bytes = body;
    if (data[0] & 1) {
        // The archive behind the header is given plain and scrambled here,
        // as the header asks.
        QBuffer headerBytes(&bytes);
        ZDFHeader header;
        if (headerBytes.open(QIODevice::ReadOnly) && header.Read(headerBytes) && header.IsScrambled()
            && bytes.size() > header.GetPayloadOffset())
            ZDFHeader::Scramble(bytes.data() + header.GetPayloadOffset(), bytes.size() - header.GetPayloadOffset());
    }
    if (!qv::test::writeFile(container, bytes) || !qv::test::writeFile(target, kSentinel))
        return 0;
    {
        ZDFFile zdf;
        if (zdf.Open(container, ZDFFile::modeRead)) {
            (void)zdf.GetHeader().GetFileName();
            if (zdf.ExtractContent(target) == 0)
                check(qv::test::readFile(target) == kSentinel, "a failed extraction leaves the target");
            zdf.Close();
        }
    }
    checkNoTempArchive();

    // Any bytes stored come back out.
    if (data[0] & 2) {
        const QString source = root + QStringLiteral("/stored.bin");
        const QString stored = root + QStringLiteral("/stored.zdf");
        const QString back = root + QStringLiteral("/back.bin");
        qv::test::writeFile(source, body);
        ZDFFile out;
        check(out.Open(stored, ZDFFile::modeCreate | ZDFFile::modeWrite) && out.StoreContent(source) == 1,
              "a container takes any file");
        out.Close();
        ZDFFile in;
        check(in.Open(stored, ZDFFile::modeRead) && in.ExtractContent(back) > 0, "a stored container opens");
        in.Close();
        check(qv::test::readFile(back) == body, "stored bytes come back unchanged");
        checkNoTempArchive();
    }
    return 0;
}
