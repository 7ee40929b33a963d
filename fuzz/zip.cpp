// ZIP extraction of archives from the gateway and the IFS: whatever the
// archive holds, every extraction function writes nothing outside the
// folder (or file) it was given, leaves no link behind, and a function that
// fails leaves its target file as it was.
#include "FuzzSupport.h"

#include "common/TestSupport.h"
#include "foundation/CEZCompressionLibrary32Wrapper.h"
#include "foundation/xfProcessUtils.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

using qv::fuzz::check;

namespace {

const QByteArray kSentinel = QByteArrayLiteral("left as it was");

// The entry names as libzip gives them, both ways it can.
QStringList entryNames(const QByteArray& archive)
{
    QStringList names;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(archive.constData(), zip_uint64_t(archive.size()), 0, &error);
    zip_t* z = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (!z) {
        if (source)
            zip_source_free(source);
        zip_error_fini(&error);
        return names;
    }
    const zip_int64_t count = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < count && i < 256; ++i)
        for (zip_flags_t flags : {zip_flags_t(ZIP_FL_ENC_GUESS), zip_flags_t(ZIP_FL_ENC_RAW)})
            if (const char* n = zip_get_name(z, zip_uint64_t(i), flags)) {
                QString name = QString::fromUtf8(n);
                names << name << name.replace(QLatin1Char('\\'), QLatin1Char('/'));
            }
    zip_discard(z);
    zip_error_fini(&error);
    names.removeDuplicates();
    return names;
}

// What stands at a path outside the extraction folder, to see it unchanged.
QString stamp(const QString& path)
{
    const QFileInfo fi(path);
    if (!fi.exists() && !fi.isSymLink())
        return QStringLiteral("absent");
    // Other programs write into folders such as /tmp at any time; what
    // matters is that a folder stays a folder.
    if (fi.isDir() && !fi.isSymLink())
        return QStringLiteral("folder");
    return QStringLiteral("%1 %2 %3").arg(fi.size()).arg(fi.lastModified().toMSecsSinceEpoch()).arg(fi.isSymLink());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = qv::fuzz::bytes(data, size);
    const QString root = qv::fuzz::scratchFolder(QStringLiteral("zip"));
    const QString archive = root + QStringLiteral("/in.zip");
    const QString out = root + QStringLiteral("/out");
    const QString target = root + QStringLiteral("/target.bin");
    if (!qv::test::writeFile(archive, input) || !QDir().mkpath(out))
        return 0;

    // Where an entry would land if its name were taken as it stands.
    QMap<QString, QString> outside;
    for (const QString& name : entryNames(input)) {
        const QString landing =
            QDir::cleanPath(name.startsWith(QLatin1Char('/')) ? name : out + QLatin1Char('/') + name);
        if (landing != out && !landing.startsWith(out + QLatin1Char('/')) && landing.startsWith(QLatin1Char('/')))
            outside.insert(landing, stamp(landing));
    }

    CEZCompressionLibrary32Wrapper zip;
    zip.BindFunctions();
    const QByteArray a = QFile::encodeName(archive);
    const QByteArray t = QFile::encodeName(target);
    const QByteArray o = QFile::encodeName(out);
    const char* password = "QVFUZZPASS";

    const auto checkTarget = [&](int result, const char* what) {
        if (result == 0)
            check(qv::test::readFile(target) == kSentinel, what);
        else
            check(QFileInfo(target).isFile() && !QFileInfo(target).isSymLink(), "an extracted target is a file");
        qv::test::writeFile(target, kSentinel);
    };
    qv::test::writeFile(target, kSentinel);
    checkTarget(zip.EZExtractZipContent(t.constData(), a.constData()), "a failed extraction leaves the target");
    checkTarget(zip.EZExtractZipContentWithPassword(t.constData(), a.constData(), password),
                "a failed extraction with password leaves the target");
    checkTarget(zip.ExtractWithPassword(target, archive, QString::fromLatin1(password)),
                "a failed extraction by the wrapper leaves the target");
    const QStringList expected = {QStringLiteral("first.bin"), QStringLiteral("in.zip"), QStringLiteral("out"),
                                  QStringLiteral("target.bin")};
    const auto checkTree = [&] {
        for (const QString& entry : qv::fuzz::listTree(root))
            check(expected.contains(entry) || entry.startsWith(QStringLiteral("out/")),
                  "nothing is written outside the extraction folder", entry);
        const QStringList links = qv::fuzz::linksBelow(root);
        check(links.isEmpty(), "no link is left", links.join(QLatin1Char(' ')));
        for (auto it = outside.cbegin(); it != outside.cend(); ++it)
            check(stamp(it.key()) == it.value(), "nothing is written outside the extraction folder", it.key());
    };
    checkTree();
    zip.EZExtractZipContentTo(o.constData(), a.constData());
    checkTree();
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    zip.EZExtractZipContentToWithPassword(o.constData(), a.constData(), password);
    checkTree();
    // The first entry as the session unpacks answers: a failure (or an
    // empty entry, which also counts 0 bytes) leaves no partial target.
    const QString first = root + QStringLiteral("/first.bin");
    qv::test::writeFile(first, kSentinel);
    if (xfExtractFirstZipEntry(first, archive) == 0) {
        const QByteArray left = qv::test::readFile(first);
        check(left == kSentinel || left.isEmpty(), "a failed first-entry extraction leaves its target");
    }
    checkTree();
    zip.UnbindFunctions();
    return 0;
}
