/*
 * Checks a container file that holds one stored file as a scrambled archive behind a 796-byte
 * header. StoreContent packs a source file into a container opened for writing; after Close, Open
 * reads and validates the header, and ExtractContent restores the file. The header carries the
 * original name, a password and a flag that says whether the payload is scrambled. Several tests
 * alter the bytes between these two halves to see which step notices.
 */
#include "foundation/ZDFFile.h"

#include "platform/Seams.h"
#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtEndian>

#include <gtest/gtest.h>

using qv::test::freshFolder;
using qv::test::readFile;
using qv::test::writeFile;

namespace {

// Long repetitive text followed by three bytes that are not text, so a round trip that stops at a
// zero or converts characters would show. Their length is given because the first of them is a
// zero.
QByteArray sampleContent()
{
    QByteArray b = "<?xml version=\"1.0\"?><DSPF NAME=\"QVMENU\">";
    for (int i = 0; i < 3000; ++i)
        b += "<FLD N=\"F" + QByteArray::number(i) + "\"/>";
    b += "</DSPF>";
    b += QByteArray("\0\x80\xff", 3);
    return b;
}

// Stores the source as def.zdf in dir, so a second container needs another folder. The container
// is closed before its path is returned, as callers read the bytes from disk.
QString store(const QString& dir, const QString& source)
{
    const QString container = dir + "/def.zdf";
    ZDFFile zdf;
    EXPECT_EQ(zdf.Open(container, ZDFFile::modeCreate | ZDFFile::modeWrite | ZDFFile::shareDenyWrite), 1);
    EXPECT_EQ(zdf.StoreContent(source), 1);
    zdf.Close();
    return container;
}

// Decodes a header field at a byte offset as little-endian, whatever the byte order of the host.
quint16 le16(const QByteArray& b, int at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

quint32 le32(const QByteArray& b, int at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

} // namespace

TEST(ZDFFile, RoundTripsItsBytesBehindTheFixedHeader)
{
    const QString dir = freshFolder();
    const QByteArray content = sampleContent();
    ASSERT_TRUE(writeFile(dir + "/QVMENU.xml", content));
    const QString container = store(dir, dir + "/QVMENU.xml");

    const QByteArray bytes = readFile(container);
    ASSERT_GT(bytes.size(), 796);
    EXPECT_EQ(bytes.left(4), "XFQF");
    EXPECT_EQ(le16(bytes, 4), 796);
    EXPECT_EQ(le16(bytes, 6), 1);
    EXPECT_EQ(le16(bytes, 8), 0);
    EXPECT_EQ(bytes.mid(10, 6), QByteArray(6, '\0'));
    // The blocks follow one another: the name block starts at 28 and takes 512 bytes, so the key
    // block starts at 28 + 512 = 540 and runs up to 796, where the payload begins.
    EXPECT_EQ(le32(bytes, 16), 28u);
    EXPECT_EQ(le16(bytes, 20), 512);
    EXPECT_EQ(le16(bytes, 22), 0);
    EXPECT_EQ(le32(bytes, 24), 540u);
    // Only the file name is kept, without its folder: 10 characters and a closing zero make 11
    // bytes.
    EXPECT_EQ(bytes.mid(28, 11), QByteArray("QVMENU.xml\0", 11));
    EXPECT_EQ(le32(bytes, 28 + 260), 1u) << "scramble flag";
    // The payload is the scrambled archive: neither the archive's signature
    // nor the content shows through.
    EXPECT_FALSE(bytes.mid(796).startsWith("PK"));
    // The closing quote matters: the content has QVMENU followed by a quote, while the header
    // legitimately shows QVMENU.xml in clear.
    EXPECT_FALSE(bytes.contains("QVMENU\""));

    ZDFFile zdf;
    ASSERT_EQ(zdf.Open(container, ZDFFile::modeRead), 1);
    EXPECT_EQ(zdf.GetHeader().GetFileName(), "QVMENU.xml");
    EXPECT_EQ(zdf.GetHeader().GetPassword().size(), 10);
    ASSERT_NE(zdf.ExtractContent(dir + "/out.xml"), 0);
    EXPECT_EQ(readFile(dir + "/out.xml"), content);
    // The same open container extracts again (it seeks back to the start).
    ASSERT_NE(zdf.ExtractContent(dir + "/again.xml"), 0);
    EXPECT_EQ(readFile(dir + "/again.xml"), content);
    zdf.Close();

    // No temporary archive is left behind.
    EXPECT_TRUE(QDir(qv::platform::clientTempFolder()).entryList({"@XF*"}, QDir::Files).isEmpty());
}

TEST(ZDFFile, EmptyFileRoundTrips)
{
    const QString dir = freshFolder();
    ASSERT_TRUE(writeFile(dir + "/empty.txt", ""));
    const QString container = store(dir, dir + "/empty.txt");
    ZDFFile zdf;
    ASSERT_EQ(zdf.Open(container, ZDFFile::modeRead), 1);
    ASSERT_NE(zdf.ExtractContent(dir + "/out"), 0);
    EXPECT_TRUE(QFile::exists(dir + "/out"));
    EXPECT_EQ(readFile(dir + "/out"), QByteArray());
}

TEST(ZDFFile, EachContainerHasItsOwnPassword)
{
    const QString dir = freshFolder();
    ASSERT_TRUE(writeFile(dir + "/a.txt", "abc"));
    QStringList passwords;
    for (int i = 0; i < 2; ++i) {
        const QString sub = dir + "/" + QString::number(i);
        QDir().mkpath(sub);
        // Both rounds store the same source, so a difference in passwords cannot come from the
        // content.
        const QString container = store(sub, dir + "/a.txt");
        ZDFFile zdf;
        ASSERT_EQ(zdf.Open(container, ZDFFile::modeRead), 1);
        const QString pw = zdf.GetHeader().GetPassword();
        EXPECT_TRUE(QRegularExpression("^[0-9A-F]{10}$").match(pw).hasMatch()) << pw.toStdString();
        passwords << pw;
    }
    EXPECT_NE(passwords.at(0), passwords.at(1));
}

TEST(ZDFFile, NameWithoutFolderIsStoredWhole)
{
    const QString dir = freshFolder();
    ASSERT_TRUE(writeFile(dir + "/bare.dat", "x"));
    const QString previous = QDir::currentPath();
    // The bare name is resolved against the current folder, which is process-wide and so is put
    // back right after storing.
    ASSERT_TRUE(QDir::setCurrent(dir));
    ZDFHeader header;
    header.SetFileName("bare.dat");
    EXPECT_EQ(header.GetFileName(), "bare.dat");
    // Backslashes separate folders too, even on a platform whose own separator is the slash.
    header.SetFileName("C:\\DSPF\\QVMENU.xml");
    EXPECT_EQ(header.GetFileName(), "QVMENU.xml");

    const QString container = store(dir, "bare.dat");
    QDir::setCurrent(previous);
    EXPECT_EQ(readFile(container).mid(28, 9), QByteArray("bare.dat\0", 9));
}

TEST(ZDFFile, FailedStoreReportsFailureAndLeavesNoValidContainer)
{
    const QString dir = freshFolder();
    const QString container = dir + "/bad.zdf";
    ZDFFile zdf;
    ASSERT_EQ(zdf.Open(container, ZDFFile::modeCreate | ZDFFile::modeWrite), 1);
    EXPECT_EQ(zdf.StoreContent(dir + "/does-not-exist.xml"), 0);
    zdf.Close();
    // The failed store leaves an empty file rather than a partial header, and the next open
    // rejects it.
    EXPECT_EQ(QFileInfo(container).size(), 0);
    EXPECT_EQ(zdf.Open(container, ZDFFile::modeRead), 0);
    EXPECT_TRUE(QDir(qv::platform::clientTempFolder()).entryList({"@XF*"}, QDir::Files).isEmpty());
}

TEST(ZDFFile, InvalidHeadersFailToOpen)
{
    const QString dir = freshFolder();
    ASSERT_TRUE(writeFile(dir + "/a.txt", sampleContent()));
    const QByteArray good = readFile(store(dir, dir + "/a.txt"));

    struct Case
    {
        const char* what;
        QByteArray bytes;
    };
    // Each call patches a fresh copy of the good container, so a case differs from it in one field
    // only.
    auto patched16 = [&](int at, quint16 v) {
        QByteArray b = good;
        qToLittleEndian<quint16>(v, b.data() + at);
        return b;
    };
    QByteArray badMagic = good;
    badMagic[3] = 'X';
    const Case cases[] = {
        {"magic", badMagic},
        {"version 2", patched16(6, 2)},
        {"reserved 1", patched16(8, 1)},
        {"shorter than the fixed header", good.left(27)},
        {"truncated inside the name block", good.left(300)},
        {"truncated inside the key block", good.left(700)},
        {"empty", QByteArray()},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(writeFile(dir + "/c.zdf", c.bytes));
        ZDFFile zdf;
        EXPECT_EQ(zdf.Open(dir + "/c.zdf", ZDFFile::modeRead), 0) << c.what;
        EXPECT_FALSE(zdf.IsOpen()) << c.what;
    }
    // The unchanged bytes open from the same path, so the failures above are due to the changes
    // and not to the setup.
    ASSERT_TRUE(writeFile(dir + "/c.zdf", good));
    ZDFFile ok;
    EXPECT_EQ(ok.Open(dir + "/c.zdf", ZDFFile::modeRead), 1);
}

TEST(ZDFFile, DamagedPayloadFailsWithoutTouchingTheTarget)
{
    const QString dir = freshFolder();
    ASSERT_TRUE(writeFile(dir + "/a.txt", sampleContent()));
    QByteArray bytes = readFile(store(dir, dir + "/a.txt"));
    // Bytes 820 to 859 lie behind the header, which ends at 796. Open therefore still succeeds,
    // and the damage is noticed during extraction.
    for (int i = 820; i < 860; ++i)
        bytes[i] = char(bytes[i] ^ 0x5A);
    ASSERT_TRUE(writeFile(dir + "/d.zdf", bytes));
    ASSERT_TRUE(writeFile(dir + "/target.xml", "previous"));
    ZDFFile zdf;
    ASSERT_EQ(zdf.Open(dir + "/d.zdf", ZDFFile::modeRead), 1);
    EXPECT_EQ(zdf.ExtractContent(dir + "/target.xml"), 0);
    EXPECT_EQ(readFile(dir + "/target.xml"), "previous");
}

TEST(ZDFFile, ScrambleTablesAreInverse)
{
    QByteArray all(256, '\0');
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    QByteArray s = all;
    ZDFHeader::Scramble(s.data(), s.size());
    EXPECT_NE(s, all);
    // Compared as unsigned, since a signed char would sort 0x80 to 0xFF before 0. Equality with 0
    // to 255 means that no two bytes map to the same value, without which Unscramble could not
    // undo it.
    QByteArray sorted = s;
    std::sort(sorted.begin(), sorted.end(), [](char a, char b) { return uchar(a) < uchar(b); });
    EXPECT_EQ(sorted, all) << "a permutation";
    ZDFHeader::Unscramble(s.data(), s.size());
    EXPECT_EQ(s, all);
}

TEST(ZDFFile, UnscrambledPayloadIsReadWhenTheFlagSaysSo)
{
    const QString dir = freshFolder();
    const QByteArray content = sampleContent();
    ASSERT_TRUE(writeFile(dir + "/a.txt", content));
    QByteArray bytes = readFile(store(dir, dir + "/a.txt"));
    // Payload and flag have to change together: the flag at 28 + 260 = 288 tells the reader
    // whether to unscramble, and plain bytes with the flag still set would be garbled.
    ZDFHeader::Unscramble(bytes.data() + 796, bytes.size() - 796);
    qToLittleEndian<quint32>(0, bytes.data() + 28 + 260);
    EXPECT_TRUE(bytes.mid(796).startsWith("PK"));
    ASSERT_TRUE(writeFile(dir + "/plain.zdf", bytes));
    ZDFFile zdf;
    ASSERT_EQ(zdf.Open(dir + "/plain.zdf", ZDFFile::modeRead), 1);
    EXPECT_FALSE(zdf.GetHeader().IsScrambled());
    ASSERT_NE(zdf.ExtractContent(dir + "/out"), 0);
    EXPECT_EQ(readFile(dir + "/out"), content);
}
