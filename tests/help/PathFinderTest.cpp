// The finder of local documents named without extension or by a pattern of
// drive letters.
#include "common/TestSupport.h"
#include "help/core/xfFindRightPath.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace qv::test;

TEST(PathFinder, ExtensionsAreTriedInTheirOrder)
{
    const QString folder = freshFolder(QStringLiteral("finder"));
    const QString name = folder + QStringLiteral("/MANUALE");
    ASSERT_EQ(xfDocumentExtensions().size(), 36);
    EXPECT_EQ(xfDocumentExtensions().first(), QStringLiteral(".JPG"));
    EXPECT_EQ(xfDocumentExtensions().at(1), QStringLiteral(".GIF"));
    EXPECT_EQ(xfDocumentExtensions().last(), QStringLiteral(".CLP"));

    QString found = QStringLiteral("unchanged");
    EXPECT_FALSE(xfFindRightPath(found, name));
    EXPECT_EQ(found, QStringLiteral("unchanged"));

    // Only the PDF: found after JPG, GIF and DOC were missed.
    ASSERT_TRUE(writeFile(name + QStringLiteral(".PDF"), "%PDF"));
    ASSERT_TRUE(xfFindRightPath(found, name));
    EXPECT_EQ(found, name + QStringLiteral(".PDF"));
    // A GIF beside it comes first, a TXT after it does not.
    ASSERT_TRUE(writeFile(name + QStringLiteral(".TXT"), "t"));
    ASSERT_TRUE(xfFindRightPath(found, name));
    EXPECT_EQ(found, name + QStringLiteral(".PDF"));
    ASSERT_TRUE(writeFile(name + QStringLiteral(".GIF"), "GIF89a"));
    ASSERT_TRUE(xfFindRightPath(found, name));
    EXPECT_EQ(found, name + QStringLiteral(".GIF"));
    // A folder with a document's name is no document.
    ASSERT_TRUE(QDir().mkpath(name + QStringLiteral(".JPG")));
    ASSERT_TRUE(xfFindRightPath(found, name));
    EXPECT_EQ(found, name + QStringLiteral(".GIF"));

    // A name with its extension is tried as it is, and only so.
    const QString pdf = folder + QStringLiteral("/ALTRO.PDF");
    EXPECT_FALSE(xfFindRightPath(found, pdf));
    ASSERT_TRUE(writeFile(folder + QStringLiteral("/ALTRO.PDF.JPG"), "x"));
    EXPECT_FALSE(xfFindRightPath(found, pdf));
    ASSERT_TRUE(writeFile(pdf, "%PDF"));
    ASSERT_TRUE(xfFindRightPath(found, pdf));
    EXPECT_EQ(found, pdf);
}

TEST(PathFinder, ShortNamesFindNothing)
{
    const QString folder = freshFolder(QStringLiteral("short"));
    ASSERT_TRUE(QDir::setCurrent(folder));
    ASSERT_TRUE(writeFile(folder + QStringLiteral("/A.JPG"), "x"));
    ASSERT_TRUE(writeFile(folder + QStringLiteral("/AB.GIF"), "x"));
    QString found;
    for (const char* name : {"", "A", "AB", "A.J"})
        EXPECT_FALSE(xfFindRightPath(found, QString::fromLatin1(name))) << name;
    EXPECT_TRUE(found.isEmpty());
    // Four characters are enough.
    EXPECT_TRUE(xfFindRightPath(found, QStringLiteral("AB.GIF")));
}

TEST(PathFinder, PatternsExpandIntoCandidates)
{
    struct Case
    {
        const char* pattern;
        QStringList candidates;
    };
    const Case cases[] = {
        {"%C%D:\\A.PDF", {QStringLiteral("C:\\A.PDF"), QStringLiteral("D:\\A.PDF")}},
        {"C:\\A.PDF", {QStringLiteral("C:\\A.PDF")}},
        {"%C%D%E:\\HELP\\A.PDF",
         {QStringLiteral("C:\\HELP\\A.PDF"), QStringLiteral("D:\\HELP\\A.PDF"), QStringLiteral("E:\\HELP\\A.PDF")}},
        // More "%" than the pattern has room for: nothing is read past its end.
        {"a%%%%%", {QStringLiteral("%"), QStringLiteral("%"), QStringLiteral("%")}},
        {"%", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        xfPathCandidates candidates(QString::fromLatin1(c.pattern));
        QStringList got;
        for (int i = 1; i <= candidates.GetCount(); ++i)
            got << candidates.GetAt(i);
        EXPECT_EQ(got, c.candidates) << c.pattern;
        EXPECT_TRUE(candidates.GetAt(0).isNull());
        EXPECT_TRUE(candidates.GetAt(candidates.GetCount() + 1).isNull());
    }
    // Candidates are at most 255 characters long, at most 128 of them.
    xfPathCandidates longOne(QString(300, QLatin1Char('x')));
    EXPECT_EQ(longOne.GetAt(1).size(), 255);
    QString many;
    for (int i = 0; i < 200; ++i)
        many += QStringLiteral("%X");
    EXPECT_EQ(xfPathCandidates(many + QStringLiteral(":/A")).GetCount(), 128);
}

TEST(PathFinder, TheFirstExistingCandidateWins)
{
    const QString folder = freshFolder(QStringLiteral("letters"));
    // On this system a "drive letter" is the first character of a relative
    // path, so the pattern can name real files here.
    ASSERT_TRUE(QDir::setCurrent(folder));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/D:")));
    ASSERT_TRUE(writeFile(folder + QStringLiteral("/D:/A.PDF"), "%PDF"));
    xfPathCandidates candidates(QStringLiteral("%C%D:/A.PDF"));
    EXPECT_EQ(candidates.FindFirstExisting(), QStringLiteral("D:/A.PDF"));
    QString found;
    ASSERT_TRUE(xfFindRightPath(found, QStringLiteral("%C%D:/A")));
    EXPECT_EQ(found, QStringLiteral("D:/A.PDF"));
    EXPECT_TRUE(xfPathCandidates(QStringLiteral("%C%E:/A.PDF")).FindFirstExisting().isNull());
}
