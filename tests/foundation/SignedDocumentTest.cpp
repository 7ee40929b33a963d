/*
 * Checks how signed documents are told apart: by file name alone for .p7m, by counting signature
 * dictionaries for .pdf. xfCountPdfSignatures gives the count, and xfIsSignedDocument the yes or
 * no. Besides the fixture files, small PDFs are put together from the helpers below.
 */
#include "foundation/xfSignedDocument.h"
#include "common/TestSupport.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using qv::test::freshFolder;
using qv::test::writeFile;

namespace {

using qv::test::fixturePath;

// The files built from these objects have no cross-reference table, so the count must come from
// the objects' own text.
QByteArray object(int number, const QByteArray& dictionary)
{
    return QByteArray::number(number) + " 0 obj\n" + dictionary + "\nendobj\n";
}

// Without a name the /Name entry is left out altogether. /Contents is a two-byte filler:
// signatures are counted here, not verified.
QByteArray signature(const char* subFilter, const char* name = nullptr)
{
    QByteArray d = "<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /";
    d += subFilter;
    if (name)
        d += QByteArray(" /Name (") + name + ")";
    d += " /Contents <00ff> >>";
    return d;
}

} // namespace

TEST(SignedDocument, CountsTwoSignatureDictionaries)
{
    EXPECT_EQ(xfCountPdfSignatures(fixturePath("pdf/two-signatures.pdf")), 2);
    EXPECT_TRUE(xfIsSignedDocument(fixturePath("pdf/two-signatures.pdf")));
}

TEST(SignedDocument, UnsignedPdfAndOtherFilesAreNotSigned)
{
    EXPECT_EQ(xfCountPdfSignatures(fixturePath("pdf/unsigned.pdf")), 0);
    EXPECT_FALSE(xfIsSignedDocument(fixturePath("pdf/unsigned.pdf")));

    const QString dir = freshFolder("sig");
    // Same content, other extension: not even read.
    ASSERT_TRUE(QFile::copy(fixturePath("pdf/two-signatures.pdf"), dir + "/signed.txt"));
    EXPECT_FALSE(xfIsSignedDocument(dir + "/signed.txt"));
    // -1 marks a file that cannot be read, as against 0 for a readable file without signatures.
    EXPECT_EQ(xfCountPdfSignatures(dir + "/missing.pdf"), -1);
    EXPECT_FALSE(xfIsSignedDocument(dir + "/missing.pdf"));
}

TEST(SignedDocument, P7mIsSignedWhateverItsCaseWithoutBeingRead)
{
    const QString dir = freshFolder("sig");
    EXPECT_TRUE(xfIsSignedDocument(dir + "/CONTRACT.PDF.P7M")); // does not exist
    EXPECT_TRUE(xfIsSignedDocument(dir + "/contract.p7m"));
    // Only the extension can decide here, as none of these files exists, and .p7s does not count
    // as signed.
    EXPECT_FALSE(xfIsSignedDocument(dir + "/contract.p7s"));
}

TEST(SignedDocument, SignaturesOfBothKindsAreAllCounted)
{
    // A detached signature before a SHA-1 one: both count, in either order.
    const QString dir = freshFolder("sig");
    QByteArray pdf = "%PDF-1.4\n";
    pdf += object(1, signature("adbe.pkcs7.detached", "First"));
    pdf += object(2, signature("adbe.pkcs7.sha1", "Second"));
    pdf += object(3, signature("adbe.pkcs7.detached", "Third"));
    pdf += "%%EOF\n";
    ASSERT_TRUE(writeFile(dir + "/mixed.pdf", pdf));
    EXPECT_EQ(xfCountPdfSignatures(dir + "/mixed.pdf"), 3);
}

TEST(SignedDocument, SignatureWithoutNameStillCounts)
{
    // "/Name" is optional in a signature dictionary.
    const QString dir = freshFolder("sig");
    QByteArray pdf = "%PDF-1.4\n";
    pdf += object(1, signature("adbe.pkcs7.detached"));
    pdf += object(2, signature("adbe.pkcs7.detached", "Named"));
    pdf += object(3, signature("adbe.pkcs7.detached"));
    pdf += "%%EOF\n";
    ASSERT_TRUE(writeFile(dir + "/noname.pdf", pdf));
    EXPECT_EQ(xfCountPdfSignatures(dir + "/noname.pdf"), 3);
    EXPECT_TRUE(xfIsSignedDocument(dir + "/noname.pdf"));
}

TEST(SignedDocument, ZeroBytesDoNotHideSignatures)
{
    const QString dir = freshFolder("sig");
    // The length is passed because the constructor would otherwise stop at the first zero byte.
    // The 20 bytes are 9 + 2 + 6 + 1 + 1 characters and the literal's closing zero.
    QByteArray pdf("%PDF-1.4\n\0\0binary\0\n", 20);
    pdf += object(1, signature("adbe.pkcs7.sha1", "A"));
    ASSERT_TRUE(writeFile(dir + "/zeros.pdf", pdf));
    EXPECT_EQ(xfCountPdfSignatures(dir + "/zeros.pdf"), 1);
}
