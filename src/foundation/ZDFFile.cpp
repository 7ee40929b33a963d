/*
 * Packs one file into a container and unpacks it again, with a temporary archive as the stage
 * between. Storing has the compression library build the archive under a new password, writes the
 * header that carries this password, then copies the archive in behind the header. Extracting goes
 * from payload to temporary archive to target. Both work on the file and header object that Open
 * prepared, so a successful Open comes first.
 */
#include "foundation/ZDFFile.h"

#include "foundation/CEZCompressionLibrary32Wrapper.h"
#include "foundation/xfHostInputLimits.h"
#include "platform/Seams.h"

#include <QFileInfo>
#include <QTemporaryFile>

namespace {
constexpr qint64 kCopyChunk = 1024;
}

ZDFFile::~ZDFFile()
{
    Close();
}

int ZDFFile::Open(const QString& path, unsigned flags, void*)
{
    // QFile cannot be renamed or reopened while it is open, so a container left open by an earlier
    // call is closed first.
    Close();
    QIODevice::OpenMode mode;
    const unsigned access = flags & 0x3;
    if (access == modeWrite)
        mode = QIODevice::WriteOnly;
    else if (access == modeReadWrite)
        mode = QIODevice::ReadWrite;
    else
        mode = QIODevice::ReadOnly;
    if (flags & modeCreate)
        mode |= QIODevice::Truncate;
    else if (access != modeRead)
        mode |= QIODevice::ExistingOnly;

    m_file.setFileName(path);
    if (!m_file.open(mode))
        return 0;
    m_open = true;
    m_path = path;
    // Opens for writing skip the check, since the container may still be empty. On a bad header
    // Close clears m_open, which turns the return value into 0.
    if (access == modeRead && !m_header.Read(m_file)) {
        qv::platform::trace(QStringLiteral("ZDFFile: not a valid container: %1").arg(path));
        Close();
    }
    return m_open ? 1 : 0;
}

void ZDFFile::Close()
{
    if (m_open) {
        m_file.close();
        m_open = false;
    }
}

bool ZDFFile::makeTempArchiveName()
{
    QTemporaryFile temp(qv::platform::clientTempFolder() + QStringLiteral("/@XFXXXXXX"));
    // The file must outlive this object: it holds the name that is opened again later, until
    // removeTempArchive deletes it.
    temp.setAutoRemove(false);
    if (!temp.open())
        return false;
    m_tempArchive = temp.fileName();
    return true;
}

void ZDFFile::removeTempArchive()
{
    if (!m_tempArchive.isEmpty())
        QFile::remove(m_tempArchive);
    m_tempArchive.clear();
}

int ZDFFile::StoreContent(const QString& source)
{
    if (!m_open || !m_file.isWritable())
        return 0;
    auto fail = [this]() {
        removeTempArchive();
        // A half-written container must never open as valid.
        m_file.resize(0);
        m_file.seek(0);
        return 0;
    };

    if (!makeTempArchiveName())
        return fail();
    // This also rewrites the key block, so it must run before the header is written; otherwise the
    // stored key block would not match the archive.
    const QString password = m_header.MakeNewPassword();
    CEZCompressionLibrary32Wrapper library;
    if (!library.BindFunctions() || !library.AddWithPassword(m_tempArchive, source, password)) {
        qv::platform::trace(QStringLiteral("ZDFFile: cannot pack %1").arg(source));
        return fail();
    }
    m_header.SetFileName(source);
    // Emptying first keeps the tail of a longer earlier payload from staying behind the new one.
    // Write leaves the position at the payload, where the copy loop continues.
    if (!m_file.resize(0) || !m_header.Write(m_file))
        return fail();

    QFile archive(m_tempArchive);
    if (!archive.open(QIODevice::ReadOnly))
        return fail();
    const bool scramble = m_header.IsScrambled();
    char buffer[kCopyChunk];
    // A 1500-byte archive passes as chunks of 1024 and 476 bytes; the next read gives 0 and ends
    // the loop.
    for (;;) {
        const qint64 n = archive.read(buffer, kCopyChunk);
        if (n < 0)
            return fail();
        if (n == 0)
            break;
        if (scramble)
            ZDFHeader::Scramble(buffer, n);
        if (m_file.write(buffer, n) != n)
            return fail();
    }
    archive.close();
    if (!m_file.flush())
        return fail();
    removeTempArchive();
    return 1;
}

int ZDFFile::ExtractContent(const QString& target)
{
    if (!m_open || !m_file.isReadable())
        return 0;
    if (!makeTempArchiveName())
        return 0;
    QFile archive(m_tempArchive);
    bool ok = archive.open(QIODevice::WriteOnly | QIODevice::Truncate) && m_file.seek(m_header.GetPayloadOffset());
    const bool scramble = m_header.IsScrambled();
    char buffer[kCopyChunk];
    while (ok) {
        const qint64 n = m_file.read(buffer, kCopyChunk);
        if (n < 0)
            ok = false;
        // Zero is the normal end of the payload and leaves ok true; a negative count has already
        // cleared it.
        if (n <= 0)
            break;
        if (scramble)
            ZDFHeader::Unscramble(buffer, n);
        ok = archive.write(buffer, n) == n;
    }
    m_file.seek(0);
    // The library opens the archive by name, so its bytes must be out of the buffer and the handle
    // closed before the extraction.
    ok = ok && archive.flush();
    archive.close();

    int result = 0;
    if (ok) {
        // A container comes from the host: its entry has the host
        // download limit, and a refusal is reported once.
        const xfHostDownloadLimitScope limit;
        const QString password = m_header.GetPassword();
        CEZCompressionLibrary32Wrapper library;
        if (library.BindFunctions())
            result = library.ExtractWithPassword(target, m_tempArchive, password);
        limit.ReportIfExceeded(QFileInfo(m_path).fileName());
    }
    removeTempArchive();
    return result;
}
