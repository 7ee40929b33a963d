#pragma once

#include <QString>

#include <cstdint>

struct zip;

// Copies entry `index` of an open archive into `target` (password when not
// empty). The entry is read to its end, where the library checks its CRC;
// the target is replaced only by a whole, checked entry and is otherwise
// left as it was. The bytes written, or -1.
qint64 xfZipWriteEntry(struct zip* archive, std::uint64_t index, const char* password, const QString& target);

// Binding of the archive library that packs one file into a password-protected
// ZIP archive and takes it out again. The entry points keep the names the
// callers know; they are served by libzip, linked into the program, so
// nothing is loaded from a path.

// Base of a bound library: holds what was bound and can be asked to bind.
class CDLLWrapTemplate
{
public:
    CDLLWrapTemplate() = default;
    virtual ~CDLLWrapTemplate() = default;
    CDLLWrapTemplate(const CDLLWrapTemplate&) = delete;
    CDLLWrapTemplate& operator=(const CDLLWrapTemplate&) = delete;

    // Binds the entry points of the named library; 0 in the base class.
    virtual int BindFunctions(const QString& libraryName);
};

// Entry points: every string is 8-bit (paths in the local file-name
// encoding, the password in UTF-8) and zero-terminated; each returns non-zero
// on success.
using EZExtractZipContentFn = int (*)(const char* target, const char* archive);
using EZExtractZipContentToFn = int (*)(const char* folder, const char* archive);
using EZExtractZipContentWithPasswordFn = int (*)(const char* target, const char* archive, const char* password);
using EZExtractZipContentToWithPasswordFn = int (*)(const char* folder, const char* archive, const char* password);
using EZAddFileToZipFn = int (*)(const char* archive, const char* file);
using EZAddFileToZipWithPasswordFn = int (*)(const char* archive, const char* file, const char* password);

class CEZCompressionLibrary32Wrapper : public CDLLWrapTemplate
{
public:
    CEZCompressionLibrary32Wrapper() = default;
    ~CEZCompressionLibrary32Wrapper() override;

    // Binds the six entry points and counts this wrapper as a user of the
    // process-wide library. The name is kept for callers; the library is
    // linked, so binding always finds the entry points. Returns 1.
    int BindFunctions(const QString& libraryName = QStringLiteral("EZCmpL32.dll")) override;

    // Gives up this wrapper's use of the library; the last user releases it.
    // A wrapper that never bound gives up nothing.
    virtual void UnbindFunctions();

    // Produces `target` from the only (first) entry of `archive`, decrypting
    // it with `password`. Non-zero on success; 0 when not bound, when the
    // archive cannot be read, the password is wrong or the entry is unsafe
    // (absolute, "..", a link).
    int ExtractWithPassword(const QString& target, const QString& archive, const QString& password) const;

    // Writes `archive` anew with `file` as its one entry (named by the file's
    // base name), compressed and encrypted with `password`. Non-zero when the
    // archive was written whole.
    int AddWithPassword(const QString& archive, const QString& file, const QString& password) const;

    // Whether any wrapper of the process holds the library, and how many.
    static bool IsLibraryLoaded();
    static int LibraryUseCount();

    EZExtractZipContentFn EZExtractZipContent = nullptr;
    EZExtractZipContentToFn EZExtractZipContentTo = nullptr;
    EZExtractZipContentWithPasswordFn EZExtractZipContentWithPassword = nullptr;
    EZExtractZipContentToWithPasswordFn EZExtractZipContentToWithPassword = nullptr;
    EZAddFileToZipFn EZAddFileToZip = nullptr;
    EZAddFileToZipWithPasswordFn EZAddFileToZipWithPassword = nullptr;

private:
    bool m_bound = false;
};
