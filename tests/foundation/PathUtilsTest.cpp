/*
 * Checks the path helpers, which work on the text of a path alone and accept both slash and
 * backslash. Tables cover taking a path apart and its trailing separators; single calls cover
 * changing extensions, joining and cleaning file names. Several helpers change their argument in
 * place, so the tests reset the variable between calls.
 */
#include "foundation/xfPathUtils.h"

#include <gtest/gtest.h>

struct PartsCase
{
    const char* path;
    const char* name;
    const char* title;
    const char* folder;
    const char* drive;
    const char* extension;
};

TEST(PathUtils, PathParts)
{
    // The extension runs from the last dot of the name and includes it, so a.b.txt has title a.b
    // and extension .txt. The folder keeps its final separator, which makes folder plus name the
    // whole path again. A path ending in a separator has no name.
    const PartsCase cases[] = {
        {"/data/report.txt", "report.txt", "report", "/data/", "", ".txt"},
        {"/data/a.b.txt", "a.b.txt", "a.b", "/data/", "", ".txt"},
        {"/data/noext", "noext", "noext", "/data/", "", ""},
        {"/data/dir/", "", "", "/data/dir/", "", ""},
        {"file.pdf", "file.pdf", "file", "", "", ".pdf"},
        {"C:\\docs\\x.pdf", "x.pdf", "x", "C:\\docs\\", "C:", ".pdf"},
        {"/mixed\\sep/y.P7M", "y.P7M", "y", "/mixed\\sep/", "", ".P7M"},
        {"", "", "", "", "", ""},
    };
    for (const PartsCase& c : cases) {
        SCOPED_TRACE(c.path);
        const QString p = QString::fromUtf8(c.path);
        EXPECT_EQ(xfGetFileName(p), QString::fromUtf8(c.name));
        EXPECT_EQ(xfGetFileTitle(p), QString::fromUtf8(c.title));
        EXPECT_EQ(xfGetFileFolder(p), QString::fromUtf8(c.folder));
        EXPECT_EQ(xfGetFileDrive(p), QString::fromUtf8(c.drive));
        EXPECT_EQ(xfGetFileExtension(p), QString::fromUtf8(c.extension));
    }
}

TEST(PathUtils, Extensions)
{
    EXPECT_EQ(xfGetFileExtension("a.b.txt", true), "txt");
    EXPECT_EQ(xfGetFileExtension("abc", true), "");
    // On failure the output keeps its former value, so callers must test the result and not the
    // string.
    QString ext = "unchanged";
    EXPECT_FALSE(xfGetDottedExtension("/x/abc", ext));
    EXPECT_EQ(ext, "unchanged");
    EXPECT_TRUE(xfGetDottedExtension("/x/abc.xml", ext));
    EXPECT_EQ(ext, ".xml");
    EXPECT_EQ(xfChangeFileExtension("/x/report.txt", ".xml"), "/x/report.xml");
    EXPECT_EQ(xfChangeFileExtension("/x/report", ".ini"), "/x/report.ini");
    // Only a dot in the name counts. Cutting at the last dot of the whole path would give /x.ini.
    EXPECT_EQ(xfChangeFileExtension("/x.d/report", ".ini"), "/x.d/report.ini");
}

TEST(PathUtils, TrailingSeparators)
{
    // Adding never doubles a separator, but turns an empty path into "/". Removing leaves a lone
    // "/" alone, since stripping it would lose the root.
    struct { const char* in; const char* added; const char* removed; } cases[] = {
        {"", "/", ""},
        {"/", "/", "/"},
        {"a", "a/", "a"},
        {"/x/y", "/x/y/", "/x/y"},
        {"/x/y/", "/x/y/", "/x/y"},
    };
    for (const auto& c : cases) {
        QString a = c.in, r = c.in, s = c.in;
        xfAddTrailingBackslash(a);
        xfRemoveTrailingBackslash(r);
        xfAddTrailingSlash(s);
        EXPECT_EQ(a, c.added) << c.in;
        EXPECT_EQ(s, c.added) << c.in;
        EXPECT_EQ(r, c.removed) << c.in;
    }
}

TEST(PathUtils, Joining)
{
    // An empty folder still gets a separator here and yields a path at the root, whereas
    // xfAppendPath on an empty path adds none.
    EXPECT_EQ(xfMakePath("", "a.txt"), "/a.txt");
    EXPECT_EQ(xfMakePath("x/y", "a"), "x/y/a");
    // The extension is passed without its dot.
    EXPECT_EQ(xfMakePath("/x/y/", "a", "txt"), "/x/y/a.txt");

    QString path;
    xfAppendPath(path, "part");
    EXPECT_EQ(path, "part");
    xfAppendPath(path, "");
    EXPECT_EQ(path, "part");
    xfAppendPath(path, "next");
    EXPECT_EQ(path, "part/next");

    QString name = "file.txt";
    xfPrefixFolder(name, "/QUOVANE400/Res");
    EXPECT_EQ(name, "/QUOVANE400/Res/file.txt");
    name = "file.txt";
    xfPrefixFolder(name, "/tmp/");
    EXPECT_EQ(name, "/tmp/file.txt");
    // With no name to append, the folder comes back without a separator added.
    name.clear();
    xfPrefixFolder(name, "/tmp");
    EXPECT_EQ(name, "/tmp");
}

TEST(PathUtils, InvalidFileNameCharacters)
{
    QString t = "a/b:c";
    xfReplaceInvalidFileNameChars(t, "-");
    EXPECT_EQ(t, "a-b-c");
    // Eleven forbidden characters become eleven replacements, one for one.
    t = "*#%;/\\:?<>|ok";
    xfReplaceInvalidFileNameChars(t, "_");
    EXPECT_EQ(t, "___________ok");
    // The replacement itself is not replaced again.
    t = "a#b";
    xfReplaceInvalidFileNameChars(t, "%");
    EXPECT_EQ(t, "a%b");
}

TEST(PathUtils, PictureOrTextExtensions)
{
    EXPECT_TRUE(xfIsPictureOrTextExtension(".jpg"));
    EXPECT_TRUE(xfIsPictureOrTextExtension(".JPG"));
    EXPECT_TRUE(xfIsPictureOrTextExtension(".lv"));
    EXPECT_TRUE(xfIsPictureOrTextExtension(".TXT"));
    // Only all-lower and all-upper spellings match, not mixed case, and the leading dot is
    // required.
    EXPECT_FALSE(xfIsPictureOrTextExtension(".Jpg"));
    EXPECT_FALSE(xfIsPictureOrTextExtension("jpg"));
    EXPECT_FALSE(xfIsPictureOrTextExtension(".png"));
}
