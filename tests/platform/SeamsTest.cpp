/*
 * Checks the hooks for trace output and the temporary folder, and the rules for private folders.
 * Hooks are shared by the whole process, so each test puts back an empty one after use.
 */
#include "platform/Seams.h"
#include "common/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <sys/stat.h>

TEST(Seams, TraceGoesToInstalledSinkOnly)
{
    qv::platform::trace("dropped"); // no sink: nothing happens
    QStringList lines;
    // The sink writes to a local list, so it must be removed before the test returns.
    qv::platform::setTraceSink([&](const QString& l) { lines << l; });
    qv::platform::trace("one");
    qv::platform::setTraceSink({});
    qv::platform::trace("two");
    EXPECT_EQ(lines, QStringList{"one"});
}

TEST(Seams, ClientTempFolderIsPrivate)
{
    const QString t = qv::platform::clientTempFolder();
    EXPECT_TRUE(t.startsWith(qv::test::isolatedRoot()));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(t).constData(), &st), 0);
    // 0700 gives the owner alone access.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    const QString other = qv::test::freshFolder() + "/mine";
    qv::platform::setTempFolderProvider([&] { return other; });
    EXPECT_EQ(qv::platform::clientTempFolder(), other);
    qv::platform::setTempFolderProvider({});
}

TEST(Seams, PrivateFolderRefusesLinksAndFiles)
{
    const QString base = qv::test::freshFolder();
    ASSERT_TRUE(qv::test::writeFile(base + "/file", "x"));
    EXPECT_FALSE(qv::platform::ensurePrivateFolder(base + "/file"));
    ASSERT_TRUE(QFile::link(base, base + "/link"));
    // A link is refused even though it leads to a real folder.
    EXPECT_FALSE(qv::platform::ensurePrivateFolder(base + "/link"));
}
