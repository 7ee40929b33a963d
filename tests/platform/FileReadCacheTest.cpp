#include "platform/FileReadCache.h"
#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using qv::platform::FileReadCache;
using qv::platform::TypedFileReadCache;

namespace {

// A cache that takes a file's text as it is, counting its parses.
struct TextCache
{
    explicit TextCache(qint64 recentNs = FileReadCache::kRecentNs) : cache(32, recentNs) {}
    TypedFileReadCache<QByteArray> cache;
    QByteArray read(const QString& path)
    {
        const auto r = cache.read(path, [](const QByteArray& b) { return b; });
        return r.parsed ? *r.parsed : QByteArray("<none>");
    }
};

bool replaceByRename(const QString& path, const QByteArray& bytes)
{
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
}

// The stamp's modification time put back to what it was, as a copy that keeps
// times does; the change time still moves.
void keepModificationTime(const QString& path, const struct stat& before)
{
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

} // namespace

// Whatever is done to the file behind the reader's back, the next read
// answers what is on disk; an unchanged file is parsed once.
TEST(FileReadCache, EveryReadAnswersWhatIsOnDisk)
{
    struct Case
    {
        const char* what;
        qint64 recentNs;
        std::function<void(const QString&)> change; // null: left alone
        QByteArray expected;
        quint64 parses; // after the second read
    };
    const std::vector<Case> cases = {
        {"left alone, stamp only", 0, nullptr, "alpha=1", 1},
        {"left alone, recent", FileReadCache::kRecentNs, nullptr, "alpha=1", 1},
        {"same size in place at once, recent", FileReadCache::kRecentNs,
         [](const QString& p) { qv::test::writeFile(p, "alpha=2"); }, "alpha=2", 2},
        {"replaced by a rename", 0, [](const QString& p) { replaceByRename(p, "alpha=3"); }, "alpha=3", 2},
        {"grown in place", 0, [](const QString& p) { qv::test::writeFile(p, "alpha=1\nbeta=2"); }, "alpha=1\nbeta=2", 2},
        {"same size in place, modification time put back", 0,
         [](const QString& p) {
             struct stat before {};
             ::stat(QFile::encodeName(p).constData(), &before);
             ::usleep(20000); // past a tick of the change time
             qv::test::writeFile(p, "alpha=4");
             keepModificationTime(p, before);
         },
         "alpha=4", 2},
        {"removed", 0, [](const QString& p) { QFile::remove(p); }, "<none>", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = qv::test::freshFolder() + QStringLiteral("/f.ini");
        ASSERT_TRUE(qv::test::writeFile(path, "alpha=1"));
        TextCache cache(c.recentNs);
        EXPECT_EQ(cache.read(path), "alpha=1");
        if (c.change)
            c.change(path);
        EXPECT_EQ(cache.read(path), c.expected);
        EXPECT_EQ(cache.cache.parseCount(), c.parses);
        EXPECT_EQ(cache.read(path), c.expected);
        EXPECT_EQ(cache.cache.parseCount(), c.parses);
    }
}

TEST(FileReadCache, MissingUnreadableAndDroppedFiles)
{
    const QString folder = qv::test::freshFolder();
    const QString path = folder + QStringLiteral("/late.ini");
    TextCache cache;
    EXPECT_EQ(cache.cache.read(path, [](const QByteArray& b) { return b; }).state, FileReadCache::State::Missing);
    EXPECT_EQ(cache.cache.read(QString(), [](const QByteArray& b) { return b; }).state,
              FileReadCache::State::Missing);
    ASSERT_TRUE(qv::test::writeFile(path, "late"));
    EXPECT_EQ(cache.read(path), "late");

    // A folder in the file's place cannot be read, and says why.
    const auto folderRead = cache.cache.read(folder, [](const QByteArray& b) { return b; });
    EXPECT_EQ(folderRead.state, FileReadCache::State::Unreadable);
    EXPECT_FALSE(folderRead.error.isEmpty());

    // A dropped file is parsed again; the least used file makes room.
    cache.cache.drop(path);
    EXPECT_EQ(cache.read(path), "late");
    EXPECT_EQ(cache.cache.parseCount(), 2u);

    FileReadCache small(2, 0);
    int parses = 0;
    const auto parse = [&](const QByteArray& b) -> std::shared_ptr<const void> {
        ++parses;
        return std::make_shared<QByteArray>(b);
    };
    QStringList files;
    for (int i = 0; i < 3; ++i) {
        files << folder + QStringLiteral("/%1.ini").arg(i);
        ASSERT_TRUE(qv::test::writeFile(files.last(), QByteArray::number(i)));
    }
    small.read(files[0], parse);
    small.read(files[1], parse);
    small.read(files[0], parse);
    small.read(files[2], parse); // files[1] leaves
    small.read(files[0], parse);
    EXPECT_EQ(parses, 3);
    EXPECT_EQ(*std::static_pointer_cast<const QByteArray>(small.read(files[1], parse).parsed), "1");
    EXPECT_EQ(parses, 4);
}
