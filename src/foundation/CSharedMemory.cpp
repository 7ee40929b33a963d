/*
 * Creates or opens a per-user POSIX shared memory segment and maps it for reading and writing.
 * Create makes the backing file, then the segment, runs the OnMappingCreated hook and maps the
 * view; Open starts from an existing segment. Each stage sets m_status before it acts, so after a
 * failure the status names the step that stopped. A failure while mapping keeps the descriptors
 * open: Create is then refused until Close has run, and Open until Unmap has.
 */
#include "foundation/CSharedMemory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

CSharedMemory::CSharedMemory()
    : m_baseFolder(QDir::tempPath() + QLatin1Char('/'))
{
}

CSharedMemory::~CSharedMemory()
{
    // Not virtual dispatch here on purpose: derived parts are gone already.
    CSharedMemory::Close();
}

QByteArray CSharedMemory::SegmentName(const QString& mappingName)
{
    QByteArray n = mappingName.toUtf8();
    // A POSIX segment name has one leading slash and no others, so slashes are replaced: user 1000
    // and the name "a/b" give "/qv-1000-a_b". The cut to 200 bytes keeps the whole below the usual
    // limit of 255.
    n.replace('/', '_');
    return "/qv-" + QByteArray::number(::getuid()) + '-' + n.left(200);
}

void* CSharedMemory::Create(const QString& fileName, const QString& mappingName, std::size_t size)
{
    m_status = Refused;
    if (m_fileFd >= 0 || m_mappingFd >= 0)
        return nullptr;
    m_status = BackingFile;
    if (fileName.isEmpty() || mappingName.isEmpty() || size == 0) {
        m_lastError = EINVAL;
        return nullptr;
    }

    QString folder = m_baseFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    m_filePath = folder + fileName;
    m_mappingName = mappingName;

    m_status = BackingFile;
    QDir().mkpath(QFileInfo(m_filePath).path());
    m_fileFd = ::open(QFile::encodeName(m_filePath).constData(),
                      O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (m_fileFd < 0) {
        m_lastError = errno;
        return nullptr;
    }

    m_status = Mapping;
    const QByteArray name = SegmentName(mappingName);
    int fd = ::shm_open(name.constData(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd >= 0) {
        // Only the object whose exclusive create succeeds removes the name later; one that joins
        // an existing segment leaves it alone.
        m_createdSegment = true;
    } else if (errno == EEXIST) {
        // A segment of that name exists (another of our processes made it):
        // join it as the system's named mappings do, if it is ours.
        fd = ::shm_open(name.constData(), O_RDWR, 0600);
    }
    struct stat st {};
    // Only a segment that is too small is resized. A larger one keeps its size, so joining it with
    // a smaller request does not cut off memory others have mapped.
    if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_uid != ::getuid()
        || (std::size_t(st.st_size) < size && ::ftruncate(fd, off_t(size)) != 0)) {
        m_lastError = fd < 0 ? errno : (errno ? errno : EACCES);
        // The descriptors are closed, and the name is removed if it was made here, so that Create
        // can be tried again at once.
        if (fd >= 0)
            ::close(fd);
        if (m_createdSegment)
            ::shm_unlink(name.constData());
        m_createdSegment = false;
        ::close(m_fileFd);
        m_fileFd = -1;
        return nullptr;
    }
    m_mappingFd = fd;

    OnMappingCreated();

    m_status = View;
    void* view = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, m_mappingFd, 0);
    if (view == MAP_FAILED) {
        m_lastError = errno;
        return nullptr;
    }
    m_view = view;
    m_viewSize = size;
    m_status = Success;
    return m_view;
}

void* CSharedMemory::Open(const QString& mappingName, std::size_t size)
{
    m_status = Refused;
    if (m_mappingFd >= 0 || size == 0)
        return nullptr;
    m_mappingName = mappingName;

    m_status = Mapping;
    const int fd = ::shm_open(SegmentName(mappingName).constData(), O_RDWR, 0);
    if (fd < 0) {
        m_lastError = errno;
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_uid != ::getuid()) {
        m_lastError = EACCES;
        ::close(fd);
        return nullptr;
    }
    m_mappingFd = fd;

    m_status = View;
    // Mapping past the end of the segment would fault on first touch.
    if (std::size_t(st.st_size) < size) {
        m_lastError = EINVAL;
        return nullptr;
    }
    void* view = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, m_mappingFd, 0);
    if (view == MAP_FAILED) {
        m_lastError = errno;
        return nullptr;
    }
    m_view = view;
    m_viewSize = size;
    m_status = Success;
    return m_view;
}

void CSharedMemory::Unmap()
{
    if (m_view) {
        ::munmap(m_view, m_viewSize);
        m_view = nullptr;
        m_viewSize = 0;
    }
    if (m_mappingFd >= 0) {
        ::close(m_mappingFd);
        m_mappingFd = -1;
    }
    // Unlinking takes away only the name; processes that have the segment mapped keep their
    // memory.
    if (m_createdSegment) {
        ::shm_unlink(SegmentName(m_mappingName).constData());
        m_createdSegment = false;
    }
}

void CSharedMemory::Close()
{
    Unmap();
    if (m_fileFd >= 0) {
        ::close(m_fileFd);
        m_fileFd = -1;
    }
}
