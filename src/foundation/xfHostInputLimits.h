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
// The kinds of gateway answers, each with its own limit while it arrives.
// A screen answer is anything a request of the session gets back (display
// and list requests, the profile, the server environment) unless a wider
// kind encloses it.
enum class xfHostAnswerKind {
    Resource,    // icons, pictures, style files: the download limit above
    Screen,      // setting MaxScreenAnswerMB, default 64
    Sql,         // setting MaxSqlAnswerMB, default 64
    IfsObject,   // help documents, attachments, objects cache, service output: MaxIfsObjectMB, 512
    Component,   // component and program downloads: MaxComponentMB, 512
    FileManager, // the file manager's own transfers: MaxFileManagerTransferMB, 0 (none)
};
inline constexpr qint64 kDefaultScreenAnswerLimit = 64LL * 1024 * 1024;
inline constexpr qint64 kDefaultSqlAnswerLimit = 64LL * 1024 * 1024;
inline constexpr qint64 kDefaultIfsObjectLimit = 512LL * 1024 * 1024;
inline constexpr qint64 kDefaultComponentLimit = 512LL * 1024 * 1024;
inline constexpr qint64 kDefaultFileManagerLimit = 0; // none
// The limit of a kind in bytes (0: none).
qint64 xfHostAnswerLimit(xfHostAnswerKind kind);
// `bytes` < 0 restores the kind's default; 0 is no limit for the file
// manager and the default for every other kind.
void xfSetHostAnswerLimit(xfHostAnswerKind kind, qint64 bytes);
// The setting that holds a kind's limit in MB, and the kind's name as the
// user reads it in the refusal.
const char* xfHostAnswerLimitSetting(xfHostAnswerKind kind);
QString xfHostAnswerKindText(xfHostAnswerKind kind);

class xfHostDownloadLimitScope
{
public:
    explicit xfHostDownloadLimitScope(qint64 limit = xfHostDownloadLimit());
    // A scope of an answer kind. With `onlyOutermost`, a scope already
    // active on the thread decides alone (the limit and kind of the road
    // that began the work hold: the file manager's transfers stay
    // unlimited through the IFS download they use); otherwise the kind's
    // own limit holds. The scope that set the limit shows the refusal
    // (message 64132) once when it ends, if a write went past it.
    explicit xfHostDownloadLimitScope(xfHostAnswerKind kind, bool onlyOutermost = false);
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
    // Whether any scope is active on this thread.
    static bool Active();

private:
    qint64 m_limit = 0;
    bool m_exceeded = false;
    bool m_reports = false; // an answer scope that set its own limit
    xfHostAnswerKind m_kind = xfHostAnswerKind::Resource;
    xfHostDownloadLimitScope* m_outer = nullptr;
};

// Message 64132: the answer of `kind` went past `limit` bytes.
void xfReportHostAnswerRefused(xfHostAnswerKind kind, qint64 limit);

// Message 64131 for `name`, shown once per name and process.
void xfReportHostDownloadRefused(const QString& name);
