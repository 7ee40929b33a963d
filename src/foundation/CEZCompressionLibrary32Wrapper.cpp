/*
 * Packs files into ZIP archives and takes entries out again through libzip, behind function
 * pointers that a wrapper fills when it binds. ExtractWithPassword and AddWithPassword need a
 * bound wrapper; they turn Qt strings into bytes and reach extractFirst and addFile through those
 * pointers. Extraction checks entry names first and then goes through xfZipWriteEntry, which puts
 * a target in place once its entry was read whole. ZipHandle discards an archive that was not
 * closed, so changes to an archive reach the disk only through its close().
 */
#include "foundation/CEZCompressionLibrary32Wrapper.h"

#include "foundation/xfHostInputLimits.h"

#include "platform/Seams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <zip.h>

#include <sys/stat.h>

#include <mutex>

int CDLLWrapTemplate::BindFunctions(const QString&)
{
    return 0;
}

namespace {

// Process-wide use of the library: every bound wrapper counts once.
std::mutex g_useMutex;
// Read and changed only while g_useMutex is held.
int g_useCount = 0;

QString fromLocal(const char* text)
{
    return text ? QFile::decodeName(QByteArray(text)) : QString();
}

// Owns an open archive. On an early return the destructor discards it, which drops pending changes
// and leaves the file on disk as it was. A null handle, from an open that failed, is allowed.
class ZipHandle
{
public:
    explicit ZipHandle(zip_t* z) : m_zip(z) {}
    ~ZipHandle()
    {
        if (m_zip)
            zip_discard(m_zip);
    }
    ZipHandle(const ZipHandle&) = delete;
    ZipHandle& operator=(const ZipHandle&) = delete;
    zip_t* get() const { return m_zip; }
    // Writes the archive; false (and the archive discarded) on failure.
    bool close()
    {
        zip_t* z = m_zip;
        // Cleared first because zip_close frees the handle when it succeeds and the failure path
        // below discards it; the destructor must not touch it again in either case.
        m_zip = nullptr;
        if (zip_close(z) == 0)
            return true;
        qv::platform::trace(QStringLiteral("zip: cannot write archive: %1").arg(QString::fromUtf8(zip_strerror(z))));
        zip_discard(z);
        return false;
    }

private:
    zip_t* m_zip;
};

zip_t* openArchive(const QString& path, int flags)
{
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), flags, &error);
    if (!z) {
        // With no archive there is nothing for zip_strerror to ask, so the text is made from the
        // error code.
        zip_error_t ze;
        zip_error_init_with_code(&ze, error);
        qv::platform::trace(QStringLiteral("zip: cannot open %1: %2").arg(path, QString::fromUtf8(zip_error_strerror(&ze))));
        zip_error_fini(&ze);
    }
    return z;
}

// An entry may be extracted only when its name stays below the folder it is
// extracted into and it is not a link: no absolute name, no drive letter, no
// ".." part.
bool entryIsSafe(zip_t* z, zip_uint64_t index, QString* nameOut)
{
    const char* raw = zip_get_name(z, index, ZIP_FL_ENC_GUESS);
    if (!raw || !*raw)
        return false;
    const QString name = QString::fromUtf8(raw);
    if (nameOut)
        *nameOut = name;
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')))
        return false;
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':'))
        return false;
    // Both separators split the name, so "a\..\b" gives the parts "a", ".." and "b" and is
    // refused, while "a..b" passes because only a whole part counts.
    const QStringList parts = name.split(QRegularExpression(QStringLiteral("[/\\\\]")));
    for (const QString& part : parts) {
        if (part == QLatin1String(".."))
            return false;
    }
    // For entries made on Unix the upper 16 bits hold the file mode: 0xA1FF0000 shifted gives
    // 0xA1FF, whose type bits 0xA000 mark a symbolic link.
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(z, index, 0, &opsys, &attributes) == 0
        && opsys == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK)
        return false;
    return true;
}

bool refuseEntry(const QString& archive, const QString& name)
{
    qv::platform::trace(QStringLiteral("zip: refused unsafe entry \"%1\" in %2").arg(name, archive));
    return false;
}

} // namespace

// Copies the entry in blocks through a QSaveFile, which collects the data in a temporary file and
// renames it over the target in commit(). An empty entry succeeds with 0, so callers must test for
// a negative result, not for zero.
qint64 xfZipWriteEntry(zip_t* z, zip_uint64_t index, const char* password, const QString& target)
{
    zip_file_t* f = (password && *password) ? zip_fopen_index_encrypted(z, index, 0, password)
                                            : zip_fopen_index(z, index, 0);
    if (!f) {
        qv::platform::trace(QStringLiteral("zip: cannot read entry: %1").arg(QString::fromUtf8(zip_strerror(z))));
        return -1;
    }
    // A host resource's entry stops at the limit of the download it came
    // with: the target is then left as it was.
    const qint64 limit = xfHostDownloadLimitScope::CurrentLimit();
    QSaveFile out(target);
    bool ok = out.open(QIODevice::WriteOnly);
    qint64 written = 0;
    char buffer[16384];
    while (ok) {
        const zip_int64_t n = zip_fread(f, buffer, sizeof buffer);
        if (n < 0) {
            qv::platform::trace(QStringLiteral("zip: entry read failed: %1")
                                    .arg(QString::fromUtf8(zip_error_strerror(zip_file_get_error(f)))));
            ok = false;
        } else if (n == 0) {
            break;
        } else if (limit > 0 && written + n > limit) {
            // Tested before the write, so the output never passes the limit. With a limit of
            // 20000, a first block of 16384 fits, a second of 3616 reaches 20000 and is accepted,
            // and a longer one is refused. Zero or less means no limit.
            qv::platform::trace(QStringLiteral("zip: entry larger than %1 bytes refused").arg(limit));
            xfHostDownloadLimitScope::NoteExceeded();
            ok = false;
        } else if (out.write(buffer, n) != n) {
            ok = false;
        } else {
            written += n;
        }
    }
    if (zip_fclose(f) != 0)
        ok = false;
    if (!ok) {
        out.cancelWriting();
        return -1;
    }
    return out.commit() ? written : -1;
}

namespace {

bool writeEntry(zip_t* z, zip_uint64_t index, const char* password, const QString& target)
{
    return xfZipWriteEntry(z, index, password, target) >= 0;
}

// The entry's name is only checked, never used for the output, which goes to `target`. A folder in
// first place gives 0.
int extractFirst(const char* target, const char* archive, const char* password)
{
    const QString archivePath = fromLocal(archive);
    ZipHandle z(openArchive(archivePath, ZIP_RDONLY | ZIP_CHECKCONS));
    if (!z.get() || zip_get_num_entries(z.get(), 0) < 1)
        return 0;
    QString name;
    if (!entryIsSafe(z.get(), 0, &name))
        return refuseEntry(archivePath, name);
    if (name.endsWith(QLatin1Char('/')))
        return 0;
    return writeEntry(z.get(), 0, password, fromLocal(target)) ? 1 : 0;
}

// No part of `relative` below `folder` may already exist as a link.
bool pathHasNoLinks(const QString& folder, const QString& relative)
{
    QString path = folder;
    const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        // For "a/b.txt" this tests folder/a and then folder/a/b.txt. A part that does not exist
        // yet is no link, and `folder` itself is not tested.
        path += QLatin1Char('/') + part;
        if (QFileInfo(path).isSymLink())
            return false;
    }
    return true;
}

// Both passes run in the same order, so names.at(i) belongs to entry i. A failure in the second
// pass ends the work and leaves the entries already written in place.
int extractAll(const char* folder, const char* archive, const char* password)
{
    const QString archivePath = fromLocal(archive);
    const QString root = QDir::cleanPath(fromLocal(folder));
    ZipHandle z(openArchive(archivePath, ZIP_RDONLY | ZIP_CHECKCONS));
    if (!z.get())
        return 0;
    const zip_int64_t count = zip_get_num_entries(z.get(), 0);
    // Every entry is checked before anything is written, so a refused
    // archive leaves nothing behind.
    QStringList names;
    for (zip_int64_t i = 0; i < count; ++i) {
        QString name;
        if (!entryIsSafe(z.get(), static_cast<zip_uint64_t>(i), &name))
            return refuseEntry(archivePath, name);
        // "a\b.txt" must become "a/b.txt" here, because the link check, the trailing-slash test
        // for folders and the output path know only the forward slash.
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (!pathHasNoLinks(root, name))
            return refuseEntry(archivePath, name);
        names << name;
    }
    if (!QDir().mkpath(root))
        return 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString& name = names.at(static_cast<int>(i));
        const QString path = root + QLatin1Char('/') + name;
        if (name.endsWith(QLatin1Char('/'))) {
            if (!QDir().mkpath(path))
                return 0;
            continue;
        }
        // An archive need not list its folders, so the parent is made for each file. The link
        // check runs again because the disk may have changed since the first pass.
        if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !pathHasNoLinks(root, name))
            return 0;
        if (!writeEntry(z.get(), static_cast<zip_uint64_t>(i), password, path))
            return 0;
    }
    return 1;
}

int addFile(const char* archive, const char* file, const char* password, bool truncate)
{
    const QString archivePath = fromLocal(archive);
    const QString filePath = fromLocal(file);
    const QFileInfo info(filePath);
    if (!info.isFile() || !info.isReadable()) {
        qv::platform::trace(QStringLiteral("zip: cannot read %1").arg(filePath));
        return 0;
    }
    // An empty file (a fresh temporary name) is a new archive.
    const bool fresh = truncate || QFileInfo(archivePath).size() == 0;
    // A missing archive also reports size 0 and so counts as fresh; ZIP_CREATE lets it be opened.
    ZipHandle z(openArchive(archivePath, ZIP_CREATE | (fresh ? ZIP_TRUNCATE : 0)));
    if (!z.get())
        return 0;
    // Start 0 and length -1 take the whole file. libzip reads it while closing the archive, so the
    // file must stay in place until then.
    zip_source_t* src = zip_source_file(z.get(), file, 0, -1);
    if (!src)
        return 0;
    const QByteArray entryName = info.fileName().toUtf8();
    // On success the archive owns the source; on failure it is still ours and must be freed. The
    // overwrite flag replaces an entry of the same name instead of failing.
    const zip_int64_t index = zip_file_add(z.get(), entryName.constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(src);
        return 0;
    }
    if (password && *password
        && zip_file_set_encryption(z.get(), static_cast<zip_uint64_t>(index), ZIP_EM_AES_256, password) != 0) {
        qv::platform::trace(QStringLiteral("zip: cannot encrypt entry: %1").arg(QString::fromUtf8(zip_strerror(z.get()))));
        return 0;
    }
    return z.close() ? 1 : 0;
}

int ezExtractZipContent(const char* target, const char* archive)
{
    return extractFirst(target, archive, nullptr);
}

int ezExtractZipContentTo(const char* folder, const char* archive)
{
    return extractAll(folder, archive, nullptr);
}

int ezExtractZipContentWithPassword(const char* target, const char* archive, const char* password)
{
    return extractFirst(target, archive, password);
}

int ezExtractZipContentToWithPassword(const char* folder, const char* archive, const char* password)
{
    return extractAll(folder, archive, password);
}

// Keeps the entries already in the archive, unlike the password variant, which starts it anew.
int ezAddFileToZip(const char* archive, const char* file)
{
    return addFile(archive, file, nullptr, false);
}

int ezAddFileToZipWithPassword(const char* archive, const char* file, const char* password)
{
    return addFile(archive, file, password, true);
}

} // namespace

CEZCompressionLibrary32Wrapper::~CEZCompressionLibrary32Wrapper()
{
    UnbindFunctions();
}

int CEZCompressionLibrary32Wrapper::BindFunctions(const QString&)
{
    // Binding twice counts once, so a single UnbindFunctions gives the use back.
    if (!m_bound) {
        std::lock_guard lock(g_useMutex);
        ++g_useCount;
        m_bound = true;
    }
    EZExtractZipContent = &ezExtractZipContent;
    EZExtractZipContentTo = &ezExtractZipContentTo;
    EZExtractZipContentWithPassword = &ezExtractZipContentWithPassword;
    EZExtractZipContentToWithPassword = &ezExtractZipContentToWithPassword;
    EZAddFileToZip = &ezAddFileToZip;
    EZAddFileToZipWithPassword = &ezAddFileToZipWithPassword;
    return 1;
}

// The function pointers stay set; it is m_bound that makes ExtractWithPassword and AddWithPassword
// return 0 from then on.
void CEZCompressionLibrary32Wrapper::UnbindFunctions()
{
    if (!m_bound)
        return;
    std::lock_guard lock(g_useMutex);
    if (g_useCount > 0)
        --g_useCount;
    m_bound = false;
}

bool CEZCompressionLibrary32Wrapper::IsLibraryLoaded()
{
    std::lock_guard lock(g_useMutex);
    return g_useCount > 0;
}

int CEZCompressionLibrary32Wrapper::LibraryUseCount()
{
    std::lock_guard lock(g_useMutex);
    return g_useCount;
}

int CEZCompressionLibrary32Wrapper::ExtractWithPassword(const QString& target, const QString& archive,
                                                        const QString& password) const
{
    if (!m_bound || !EZExtractZipContentWithPassword)
        return 0;
    const QByteArray t = QFile::encodeName(target);
    const QByteArray a = QFile::encodeName(archive);
    // AddWithPassword cuts at the same 64 bytes, so a longer password still opens what it packed;
    // change both together. Bytes count, not characters: 40 letters of two bytes each make 80 and
    // lose the last 16 bytes.
    const QByteArray p = password.toUtf8().left(64);
    return EZExtractZipContentWithPassword(t.constData(), a.constData(), p.constData());
}

int CEZCompressionLibrary32Wrapper::AddWithPassword(const QString& archive, const QString& file,
                                                    const QString& password) const
{
    if (!m_bound || !EZAddFileToZipWithPassword)
        return 0;
    const QByteArray a = QFile::encodeName(archive);
    const QByteArray f = QFile::encodeName(file);
    const QByteArray p = password.toUtf8().left(64);
    return EZAddFileToZipWithPassword(a.constData(), f.constData(), p.constData());
}
