#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>

#include <functional>
#include <memory>

namespace qv::platform {

// What identifies one state of a file on disk: a change written in place
// moves its size or times, a file replaced by a rename has a new inode.
struct FileStamp
{
    qint64 size = -1;
    qint64 mtimeNs = 0;
    qint64 ctimeNs = 0;
    quint64 inode = 0;
    quint64 device = 0;
    bool operator==(const FileStamp&) const = default;
};

// Files that the client reads over and over (settings files, registry hives)
// kept parsed in memory. Every read still answers what is on disk now: the
// file's stamp is taken on each read and a file whose stamp moved is read
// and parsed again. A file changed within the last moments could be changed
// again with the same size inside the file system's clock tick, unseen by
// its stamp; such a file is compared byte for byte on each read until its
// stamp is old enough. Writers drop their file after writing it.
class FileReadCache
{
public:
    enum class State { Read, Missing, Unreadable };
    struct Result
    {
        State state = State::Missing;
        std::shared_ptr<const void> parsed; // set when Read
        QString error;                      // set when Unreadable
    };
    // What a parse answers is kept until the file changes; a parse that
    // answers nothing is tried again at the next read.
    using Parse = std::function<std::shared_ptr<const void>(const QByteArray&)>;

    // A file is compared byte for byte while its modification or change
    // time is less than `recentNs` old on a file system that keeps whole
    // seconds, at most a tenth of a second on one that keeps finer times
    // (they tick with the kernel's coarse clock).
    static constexpr qint64 kRecentNs = 2'500'000'000;
    explicit FileReadCache(int capacity = 32, qint64 recentNs = kRecentNs)
        : m_capacity(capacity), m_recentNs(recentNs)
    {
    }

    Result read(const QString& path, const Parse& parse);
    // Forgets the file, so that the next read takes it from disk.
    void drop(const QString& path);
    void clear();

    // How many parses were kept (tests and benchmarks look at it).
    quint64 parseCount() const;

private:
    struct Entry
    {
        FileStamp stamp;
        bool recent = false; // compared byte for byte until it is older
        QByteArray bytes;    // kept while recent
        std::shared_ptr<const void> parsed;
        quint64 lastUse = 0;
    };
    void store(const QString& path, Entry entry);

    mutable QMutex m_mutex;
    QHash<QString, Entry> m_entries;
    int m_capacity;
    qint64 m_recentNs;
    quint64 m_clock = 0;
    quint64 m_parses = 0;
};

// The typed face of the cache for one kind of parsed file.
template <typename T>
class TypedFileReadCache
{
public:
    explicit TypedFileReadCache(int capacity = 32, qint64 recentNs = FileReadCache::kRecentNs)
        : m_cache(capacity, recentNs)
    {
    }
    struct Result
    {
        FileReadCache::State state = FileReadCache::State::Missing;
        std::shared_ptr<const T> parsed;
        QString error;
    };

    Result read(const QString& path, const std::function<T(const QByteArray&)>& parse)
    {
        const FileReadCache::Result r = m_cache.read(path, [&](const QByteArray& bytes) -> std::shared_ptr<const void> {
            return std::make_shared<const T>(parse(bytes));
        });
        return {r.state, std::static_pointer_cast<const T>(r.parsed), r.error};
    }
    // A parse that may fail: nullptr is not kept.
    Result readOrRetry(const QString& path, const std::function<std::shared_ptr<const T>(const QByteArray&)>& parse)
    {
        const FileReadCache::Result r = m_cache.read(path, [&](const QByteArray& bytes) -> std::shared_ptr<const void> {
            return parse(bytes);
        });
        return {r.state, std::static_pointer_cast<const T>(r.parsed), r.error};
    }
    void drop(const QString& path) { m_cache.drop(path); }
    void clear() { m_cache.clear(); }
    quint64 parseCount() const { return m_cache.parseCount(); }

private:
    FileReadCache m_cache;
};

} // namespace qv::platform
