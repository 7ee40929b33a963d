/*
 * Checks the zip wrapper and the zlib file inflater against archives made on the spot and against
 * stored fixtures. A wrapper has to be bound before its calls work, and bound wrappers share one
 * counted library, so counts are compared with a starting value. A typical case prepares an input,
 * makes a call, then looks at both the return value and the disk: a refused or failed extraction
 * must leave no output and keep existing files. Inflation differs, as a truncated stream keeps
 * what was already unpacked.
 */
#include "foundation/CEZCompressionLibrary32Wrapper.h"
#include "foundation/xfInflate.h"
#include "foundation/xfProcessUtils.h"

#include "common/TestSupport.h"
#include "CompressFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <zip.h>
#include <zlib.h>

#include <memory>


using qv::test::freshFolder;
using qv::test::readFile;
using qv::test::writeFile;

// Each bound wrapper holds one use and gives it back when destroyed. Both orders are run because
// neither the first nor the last binder may own the library alone.
TEST(CompressionWrapper, LibraryStaysBoundUntilTheLastWrapperGoes)
{
    const int before = CEZCompressionLibrary32Wrapper::LibraryUseCount();
    for (bool firstGoesFirst : {true, false}) {
        auto a = std::make_unique<CEZCompressionLibrary32Wrapper>();
        auto b = std::make_unique<CEZCompressionLibrary32Wrapper>();
        EXPECT_EQ(a->BindFunctions(QStringLiteral("EZCmpL32.dll")), 1);
        EXPECT_EQ(b->BindFunctions(), 1);
        EXPECT_NE(a->EZAddFileToZipWithPassword, nullptr);
        EXPECT_NE(a->EZExtractZipContentWithPassword, nullptr);
        EXPECT_EQ(CEZCompressionLibrary32Wrapper::LibraryUseCount(), before + 2);
        (firstGoesFirst ? a : b).reset();
        EXPECT_EQ(CEZCompressionLibrary32Wrapper::LibraryUseCount(), before + 1);
        (firstGoesFirst ? b : a).reset();
        EXPECT_EQ(CEZCompressionLibrary32Wrapper::LibraryUseCount(), before);
    }
    // A wrapper that never bound releases nobody else's use.
    CEZCompressionLibrary32Wrapper bound;
    bound.BindFunctions();
    {
        CEZCompressionLibrary32Wrapper unbound;
        // Were this to give back a use it never took, the one held by bound would be lost.
        unbound.UnbindFunctions();
    }
    EXPECT_TRUE(CEZCompressionLibrary32Wrapper::IsLibraryLoaded());
}

TEST(CompressionWrapper, UnboundWrapperDoesNothing)
{
    const QString dir = freshFolder();
    ASSERT_TRUE(writeFile(dir + "/in.txt", "data"));
    CEZCompressionLibrary32Wrapper w;
    // The source file exists, so the missing BindFunctions call is the only reason for the 0.
    EXPECT_EQ(w.AddWithPassword(dir + "/a.zip", dir + "/in.txt", "pw"), 0);
    EXPECT_FALSE(QFile::exists(dir + "/a.zip"));
}

TEST(CompressionWrapper, PasswordEntryRoundTripsAndNeedsItsPassword)
{
    const QString dir = freshFolder();
    QByteArray content;
    // Gives 0,7919,15838, and so on, readable text that can be searched for in the archive.
    for (int i = 0; i < 5000; ++i)
        content += QByteArray::number(i * 7919) + ',';
    // The length is given because the literal's leading zero byte would otherwise end it.
    content += QByteArray("\0\x01\xff", 3);
    ASSERT_TRUE(writeFile(dir + "/source.bin", content));

    CEZCompressionLibrary32Wrapper w;
    ASSERT_EQ(w.BindFunctions(), 1);
    ASSERT_NE(w.AddWithPassword(dir + "/a.zip", dir + "/source.bin", "0123ABCDEF"), 0);
    const QByteArray archive = readFile(dir + "/a.zip");
    EXPECT_TRUE(archive.startsWith("PK"));
    // These digits stand near the start of the source, so an entry stored as it is would contain
    // them.
    EXPECT_FALSE(archive.contains("7919,15838")) << "entry stored in the clear";

    EXPECT_EQ(w.ExtractWithPassword(dir + "/wrong.bin", dir + "/a.zip", "WRONGWRONG"), 0);
    EXPECT_FALSE(QFile::exists(dir + "/wrong.bin"));
    EXPECT_EQ(w.ExtractWithPassword(dir + "/nopw.bin", dir + "/a.zip", QString()), 0);

    ASSERT_NE(w.ExtractWithPassword(dir + "/out.bin", dir + "/a.zip", "0123ABCDEF"), 0);
    EXPECT_EQ(readFile(dir + "/out.bin"), content);
}

TEST(CompressionWrapper, MissingSourceOrArchiveFails)
{
    const QString dir = freshFolder();
    CEZCompressionLibrary32Wrapper w;
    w.BindFunctions();
    EXPECT_EQ(w.AddWithPassword(dir + "/a.zip", dir + "/missing", "pw"), 0);
    EXPECT_EQ(w.ExtractWithPassword(dir + "/out", dir + "/missing.zip", "pw"), 0);
    ASSERT_TRUE(writeFile(dir + "/garbage.zip", "not an archive at all"));
    EXPECT_EQ(w.ExtractWithPassword(dir + "/out", dir + "/garbage.zip", "pw"), 0);
    EXPECT_FALSE(QFile::exists(dir + "/out"));
}

struct UnsafeArchive
{
    const char* fixture;
    // $T stands for the target folder and is replaced in the test.
    const char* escapedPath; // what a careless extraction would write
};

class UnsafeArchiveTest : public ::testing::TestWithParam<UnsafeArchive>
{
};

TEST_P(UnsafeArchiveTest, IsRefusedOnExtraction)
{
    const QString dir = freshFolder();
    // Two levels below the fresh folder, so an entry that climbs out, such as $T/../x, would land
    // in dir/inner and still be inside the test's own folder.
    const QString target = dir + "/inner/target";
    QDir().mkpath(target);
    const QString archivePath = compressFixture(QString::fromLatin1(GetParam().fixture));
    // A missing archive also returns 0, so without this check an absent fixture would look like a
    // refusal.
    ASSERT_TRUE(QFileInfo::exists(archivePath));
    const QByteArray archive = QFile::encodeName(archivePath);
    const QByteArray folder = QFile::encodeName(target);
    const QByteArray file = QFile::encodeName(dir + "/one.bin");

    CEZCompressionLibrary32Wrapper w;
    ASSERT_EQ(w.BindFunctions(), 1);
    EXPECT_EQ(w.EZExtractZipContentTo(folder.constData(), archive.constData()), 0);
    EXPECT_EQ(w.EZExtractZipContentToWithPassword(folder.constData(), archive.constData(), "pw"), 0);
    // QDir::System makes the listing include links whose target is missing, which an extracted
    // link.zip entry might be.
    EXPECT_EQ(QDir(target).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size(), 0)
        << "nothing of a refused archive is written";
    EXPECT_FALSE(QFileInfo::exists(QString::fromUtf8(GetParam().escapedPath).replace("$T", target)));

    if (QByteArray(GetParam().fixture) != "dotdot.zip") { // its first entry is harmless
        EXPECT_EQ(w.EZExtractZipContent(file.constData(), archive.constData()), 0);
        EXPECT_FALSE(QFileInfo::exists(dir + "/one.bin"));
    }
}

INSTANTIATE_TEST_SUITE_P(Entries, UnsafeArchiveTest,
                         ::testing::Values(UnsafeArchive{"dotdot.zip", "$T/../x"},
                                           UnsafeArchive{"absolute.zip", "/tmp/qv-absolute-x"},
                                           UnsafeArchive{"link.zip", "$T/ln"}));

TEST(CompressionWrapper, FolderExtractionWritesSafeEntriesAndRefusesExistingLinks)
{
    const QString dir = freshFolder();
    const QByteArray archive = QFile::encodeName(compressFixture("plain.zip"));
    CEZCompressionLibrary32Wrapper w;
    w.BindFunctions();

    const QByteArray folder = QFile::encodeName(dir + "/out");
    ASSERT_EQ(w.EZExtractZipContentTo(folder.constData(), archive.constData()), 1);
    EXPECT_EQ(readFile(dir + "/out/a/b.txt"), "hello\n");
    EXPECT_EQ(readFile(dir + "/out/c.txt"), "world\n");

    // A link already standing where an entry's folder goes would lead out.
    QDir().mkpath(dir + "/elsewhere");
    QDir().mkpath(dir + "/linked");
    // With this link in place, a/b.txt would be written to elsewhere/b.txt, outside the folder
    // asked for.
    ASSERT_TRUE(QFile::link(dir + "/elsewhere", dir + "/linked/a"));
    const QByteArray linked = QFile::encodeName(dir + "/linked");
    EXPECT_EQ(w.EZExtractZipContentTo(linked.constData(), archive.constData()), 0);
    EXPECT_FALSE(QFile::exists(dir + "/elsewhere/b.txt"));
}

TEST(Inflate, WholeStreamInflates)
{
    const QString dir = freshFolder();
    EXPECT_EQ(xfInflateFileToFile(compressFixture("whole.zlib"), dir + "/out"), Z_OK);
    EXPECT_EQ(readFile(dir + "/out"), QByteArray("The quick brown fox jumps over the lazy dog. ").repeated(2000));
}

TEST(Inflate, LargeStreamCrossesChunks)
{
    const QString dir = freshFolder();
    QByteArray data;
    // The shifted term changes every 32 bytes, so the pattern does not simply repeat every 256:
    // byte 0 is 0, but byte 256 is 8, from 256 * 131 = 33536, whose low byte is 0, and 256 >> 5 =
    // 8.
    for (int i = 0; i < 200000; ++i)
        data += char((i * 131) ^ (i >> 5));
    // Worst-case size, since the packed size is not known beforehand; compress() then sets size to
    // the real length.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    QByteArray packed(static_cast<qsizetype>(size), '\0');
    ASSERT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &size,
                       reinterpret_cast<const Bytef*>(data.constData()), static_cast<uLong>(data.size())),
              Z_OK);
    // Cuts the unused tail, which would otherwise follow the stream as zero bytes in the file.
    packed.truncate(static_cast<qsizetype>(size));
    ASSERT_TRUE(writeFile(dir + "/in", packed));
    EXPECT_EQ(xfInflateFileToFile(dir + "/in", dir + "/out"), Z_OK);
    EXPECT_EQ(readFile(dir + "/out"), data);
}

// A stream that stops early counts as a data error, and the output written so far stays on disk.
TEST(Inflate, TruncatedStreamGivesDataErrorAndKeepsWhatWasInflated)
{
    const QString dir = freshFolder();
    EXPECT_EQ(xfInflateFileToFile(compressFixture("truncated.zlib"), dir + "/out"), Z_DATA_ERROR);
    const QByteArray out = readFile(dir + "/out");
    // Needed because every array starts with an empty one, so the prefix check alone would accept
    // no output.
    EXPECT_FALSE(out.isEmpty());
    EXPECT_TRUE(QByteArray("The quick brown fox jumps over the lazy dog. ").repeated(2000).startsWith(out));
}

// Content that is no whole zlib stream, even an empty file, gives Z_DATA_ERROR; a file that can't
// be opened, for reading or for writing, gives Z_ERRNO.
TEST(Inflate, BadInputs)
{
    const QString dir = freshFolder();
    ASSERT_TRUE(writeFile(dir + "/empty", ""));
    ASSERT_TRUE(writeFile(dir + "/text", "this is not zlib data"));
    EXPECT_EQ(xfInflateFileToFile(dir + "/empty", dir + "/o1"), Z_DATA_ERROR);
    EXPECT_EQ(xfInflateFileToFile(dir + "/text", dir + "/o2"), Z_DATA_ERROR);
    EXPECT_EQ(xfInflateFileToFile(dir + "/missing", dir + "/o3"), Z_ERRNO);
    EXPECT_EQ(xfInflateFileToFile(compressFixture("whole.zlib"), dir + "/no/such/folder/o4"), Z_ERRNO);
}

TEST(CompressionWrapper, ReadsTraditionallyEncryptedEntries)
{
    // Archives made by other writers often use the traditional PKWARE
    // encryption rather than AES.
    if (!zip_encryption_method_supported(ZIP_EM_TRAD_PKWARE, 1))
        GTEST_SKIP() << "libzip cannot write traditional encryption here";
    const QString dir = freshFolder();
    const QByteArray archive = QFile::encodeName(dir + "/trad.zip");
    int error = 0;
    zip_t* z = zip_open(archive.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr);
    static const char payload[] = "traditional payload";
    // The size leaves out the terminating zero. The final 0 tells libzip not to free the buffer,
    // which has to stay valid until zip_close reads it; a static array does.
    zip_source_t* src = zip_source_buffer(z, payload, sizeof payload - 1, 0);
    const zip_int64_t index = zip_file_add(z, "entry.txt", src, 0);
    ASSERT_GE(index, 0);
    // Encryption is set on the added entry by its index and before zip_close, which is when the
    // archive is written.
    ASSERT_EQ(zip_file_set_encryption(z, static_cast<zip_uint64_t>(index), ZIP_EM_TRAD_PKWARE, "ABCDEF0123"), 0);
    ASSERT_EQ(zip_close(z), 0);

    CEZCompressionLibrary32Wrapper w;
    w.BindFunctions();
    ASSERT_NE(w.ExtractWithPassword(dir + "/out.txt", dir + "/trad.zip", "ABCDEF0123"), 0);
    EXPECT_EQ(readFile(dir + "/out.txt"), payload);
}

// An archive whose first entry's CRC-32 was altered (alike in both headers,
// so only reading the entry to its end shows it): every extraction fails
// and leaves what was there before.
TEST(CompressionWrapper, EntryWithAlteredChecksumFailsEverywhereAndLeavesTargetsAlone)
{
    const QString dir = freshFolder();
    const QString archivePath = compressFixture("badcrc.zip");
    const QByteArray archive = QFile::encodeName(archivePath);
    const QByteArray before("what was there before\n");

    const QString single = dir + "/single.bin";
    // A target that already has content shows whether a failed extraction writes through to it or
    // keeps it.
    ASSERT_TRUE(writeFile(single, before));
    EXPECT_EQ(xfExtractFirstZipEntry(single, archivePath), 0);
    EXPECT_EQ(readFile(single), before);

    CEZCompressionLibrary32Wrapper w;
    ASSERT_EQ(w.BindFunctions(), 1);
    const QByteArray file = QFile::encodeName(single);
    EXPECT_EQ(w.EZExtractZipContent(file.constData(), archive.constData()), 0);
    EXPECT_EQ(w.EZExtractZipContentWithPassword(file.constData(), archive.constData(), "pw"), 0);
    EXPECT_EQ(readFile(single), before);

    const QString folder = dir + "/all";
    QDir().mkpath(folder);
    ASSERT_TRUE(writeFile(folder + "/first.bin", before));
    const QByteArray folderBytes = QFile::encodeName(folder);
    EXPECT_EQ(w.EZExtractZipContentTo(folderBytes.constData(), archive.constData()), 0);
    EXPECT_EQ(w.EZExtractZipContentToWithPassword(folderBytes.constData(), archive.constData(), "pw"), 0);
    EXPECT_EQ(readFile(folder + "/first.bin"), before);

    // The scratch files of the failed writes are gone too.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), 1);
    // Only first.bin may remain here, as only single.bin may in dir. Hidden files are listed too,
    // so a dot-named scratch file would be counted.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);
}
