#include "platform/FileReadCache.h"

#include <QFile>
#include <QMutexLocker>

#include <sys/stat.h>
#include <ctime>

namespace qv::platform {

namespace {

FileStamp stampOf(const struct stat& st)
{
    FileStamp s;
    s.size = qint64(st.st_size);
    s.mtimeNs = qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    s.ctimeNs = qint64(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
    s.inode = quint64(st.st_ino);
    s.device = quint64(st.st_dev);
    return s;
}

qint64 nowNs()
{
    timespec t {};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// A file changed this close to the moment it is read may change again
// within the same tick of the file system's clock, unseen by its stamp. A
// file system that keeps parts of a second ticks with the kernel's coarse
// clock (a few milliseconds); one whose times are whole seconds gets the
// whole window.
constexpr qint64 kFineTickWindowNs = 100'000'000;

bool isRecent(const FileStamp& s, qint64 readAt, qint64 window)
{
    const bool wholeSeconds = s.mtimeNs % 1'000'000'000 == 0 && s.ctimeNs % 1'000'000'000 == 0;
    if (!wholeSeconds)
        window = qMin(window, kFineTickWindowNs);
    return s.mtimeNs >= readAt - window || s.ctimeNs >= readAt - window;
}

} // namespace

FileReadCache::Result FileReadCache::read(const QString& path, const Parse& parse)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (path.isEmpty() || ::stat(name.constData(), &st) != 0) {
        drop(path);
        return {};
    }
    const FileStamp onDisk = stampOf(st);
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_entries.find(path);
        if (it != m_entries.end() && !it->recent && it->stamp == onDisk) {
            it->lastUse = ++m_clock;
            return {State::Read, it->parsed, {}};
        }
    }

    const qint64 readAt = nowNs();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        drop(path);
        return {State::Unreadable, {}, file.errorString()};
    }
    // The stamp of what is read is taken before reading: a change made while
    // the bytes are read moves the stamp past it, and the next read sees it.
    FileStamp stamp = onDisk;
    if (::fstat(file.handle(), &st) == 0)
        stamp = stampOf(st);
    const QByteArray bytes = file.readAll();
    file.close();
    const bool recent = isRecent(stamp, readAt, m_recentNs);

    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_entries.find(path);
        if (it != m_entries.end() && it->stamp == stamp && it->bytes == bytes && it->recent) {
            it->lastUse = ++m_clock;
            if (!recent) {
                it->recent = false;
                it->bytes.clear();
            }
            return {State::Read, it->parsed, {}};
        }
    }

    Entry entry;
    entry.stamp = stamp;
    entry.recent = recent;
    if (recent)
        entry.bytes = bytes;
    entry.parsed = parse(bytes);
    const std::shared_ptr<const void> parsed = entry.parsed;
    if (parsed)
        store(path, std::move(entry));
    else
        drop(path);
    return {State::Read, parsed, {}};
}

void FileReadCache::store(const QString& path, Entry entry)
{
    QMutexLocker lock(&m_mutex);
    ++m_parses;
    entry.lastUse = ++m_clock;
    m_entries.insert(path, std::move(entry));
    while (m_entries.size() > m_capacity) {
        auto oldest = m_entries.begin();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if (it->lastUse < oldest->lastUse)
                oldest = it;
        m_entries.erase(oldest);
    }
}

void FileReadCache::drop(const QString& path)
{
    QMutexLocker lock(&m_mutex);
    m_entries.remove(path);
}

void FileReadCache::clear()
{
    QMutexLocker lock(&m_mutex);
    m_entries.clear();
}

quint64 FileReadCache::parseCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_parses;
}

} // namespace qv::platform
