#pragma once

#include <QString>

// Limits on what the host sends: a definition, a download or a picture that
// goes past them is refused with a message instead of freezing or crashing
// the client. The environment sets the values from its settings at start-up;
// until then the defaults hold.

// Bytes a host resource (icon, picture, logo, style file, display-file
// container) may have, downloaded or unpacked; default 32 MB.
inline constexpr qint64 kDefaultHostDownloadLimit = 32LL * 1024 * 1024;
qint64 xfHostDownloadLimit();
void xfSetHostDownloadLimit(qint64 bytes); // <= 0 restores the default

// Field controls one format surface (a format with its subformats, or a
// window) may hold. Qt paints the overlapping sibling widgets of a surface
// with one nested call per sibling, so the limit also keeps that recursion
// far from the 8 MB main stack (about 29 000 siblings fill it).
inline constexpr int kMinWindowFields = 20000;
inline constexpr int kMaxWindowFields = 25000;
int xfMaxWindowFields();
void xfSetMaxWindowFields(int fields); // clamped to the two bounds above

// Pictures are decoded only up to these dimensions (checked from the
// header, before any buffer for the pixels is made).
inline constexpr qint64 kMaxPictureSide = 16384;
inline constexpr qint64 kMaxPicturePixels = 32LL * 1024 * 1024;
bool xfPictureSizeAllowed(qint64 width, qint64 height);

// Host text longer than this is cut for showing (never for sending).
inline constexpr qsizetype kMaxShownHostText = 4096;
QString xfCutHostTextForShow(const QString& text, qsizetype max = kMaxShownHostText);

// While one lives on a thread, every response body written to a file,
// every archive entry unpacked and every inflated stream on that thread
// stops at `limit` bytes (the partial file is removed by its writer).
// Scopes nest: the tightest limit holds, and a write past it is noted in
// every enclosing scope.
class xfHostDownloadLimitScope
{
public:
    explicit xfHostDownloadLimitScope(qint64 limit = xfHostDownloadLimit());
    ~xfHostDownloadLimitScope();
    xfHostDownloadLimitScope(const xfHostDownloadLimitScope&) = delete;
    xfHostDownloadLimitScope& operator=(const xfHostDownloadLimitScope&) = delete;

    // Whether a write under this scope went past the limit.
    bool Exceeded() const { return m_exceeded; }
    // Shows the refusal of `name` (message 64131) once per name and process
    // when the limit was passed; true when it was.
    bool ReportIfExceeded(const QString& name) const;

    // For the writers: the limit of the innermost scope (0: none), and the
    // note that a write went past it.
    static qint64 CurrentLimit();
    static void NoteExceeded();

private:
    qint64 m_limit = 0;
    bool m_exceeded = false;
    xfHostDownloadLimitScope* m_outer = nullptr;
};

// Message 64131 for `name`, shown once per name and process.
void xfReportHostDownloadRefused(const QString& name);
