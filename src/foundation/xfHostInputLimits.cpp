/*
 * Keeps the process-wide limits on host data and the per-thread scopes that apply them. A scope
 * takes its limit when it is built, joins a chain that starts at t_scope, and leaves it when
 * destroyed. Writers ask the innermost scope for the limit and note a write that went past it,
 * which marks the whole chain. An answer scope that set its own limit then shows the refusal as it
 * ends, while resource downloads are reported by name on request.
 */
#include "foundation/xfHostInputLimits.h"

#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfResourceStrings.h"

#include <QMutex>
#include <QSet>

#include <algorithm>
#include <atomic>

namespace {

// Atomic because settings may be stored while other threads read them; each value stands alone, so
// no lock is needed.
std::atomic<qint64> g_downloadLimit{kDefaultHostDownloadLimit};
std::atomic<int> g_maxFields{kMinWindowFields};
std::atomic<qint64> g_screenLimit{kDefaultScreenAnswerLimit};
std::atomic<qint64> g_sqlLimit{kDefaultSqlAnswerLimit};
std::atomic<qint64> g_ifsLimit{kDefaultIfsObjectLimit};
std::atomic<qint64> g_componentLimit{kDefaultComponentLimit};
std::atomic<qint64> g_fileManagerLimit{kDefaultFileManagerLimit};

struct KindLimit {
    std::atomic<qint64>* value;
    qint64 def;
    const char* setting;
    const char* text;
};

// The one place that ties a kind to its value, default, setting name and user text; a new kind
// needs a case here, or it shares the download limit.
KindLimit kindLimit(xfHostAnswerKind kind)
{
    switch (kind) {
    case xfHostAnswerKind::Screen:
        return {&g_screenLimit, kDefaultScreenAnswerLimit, "MaxScreenAnswerMB", "videata"};
    case xfHostAnswerKind::Sql:
        return {&g_sqlLimit, kDefaultSqlAnswerLimit, "MaxSqlAnswerMB", "risultato SQL"};
    case xfHostAnswerKind::IfsObject:
        return {&g_ifsLimit, kDefaultIfsObjectLimit, "MaxIfsObjectMB", "oggetto IFS"};
    case xfHostAnswerKind::Component:
        return {&g_componentLimit, kDefaultComponentLimit, "MaxComponentMB", "componente"};
    case xfHostAnswerKind::FileManager:
        return {&g_fileManagerLimit, kDefaultFileManagerLimit, "MaxFileManagerTransferMB", "trasferimento file"};
    case xfHostAnswerKind::Resource:
        break;
    }
    return {&g_downloadLimit, kDefaultHostDownloadLimit, "MaxHostDownloadMB", "risorsa"};
}
// Innermost scope of this thread. Scopes must end in reverse order on the thread that made them,
// because the destructor puts m_outer back here.
thread_local xfHostDownloadLimitScope* t_scope = nullptr;

} // namespace

qint64 xfHostDownloadLimit()
{
    return g_downloadLimit.load();
}

void xfSetHostDownloadLimit(qint64 bytes)
{
    g_downloadLimit = bytes > 0 ? bytes : kDefaultHostDownloadLimit;
}

qint64 xfHostAnswerLimit(xfHostAnswerKind kind)
{
    return kindLimit(kind).value->load();
}

void xfSetHostAnswerLimit(xfHostAnswerKind kind, qint64 bytes)
{
    const KindLimit k = kindLimit(kind);
    // Zero is kept only for the file manager, where it means no limit.
    if (bytes < 0 || (bytes == 0 && kind != xfHostAnswerKind::FileManager))
        bytes = k.def;
    k.value->store(bytes);
}

const char* xfHostAnswerLimitSetting(xfHostAnswerKind kind)
{
    return kindLimit(kind).setting;
}

QString xfHostAnswerKindText(xfHostAnswerKind kind)
{
    return QString::fromUtf8(kindLimit(kind).text);
}

int xfMaxWindowFields()
{
    return g_maxFields.load();
}

void xfSetMaxWindowFields(int fields)
{
    g_maxFields = std::clamp(fields, kMinWindowFields, kMaxWindowFields);
}

bool xfPictureSizeAllowed(qint64 width, qint64 height)
{
    // The sides are checked before the product, so the multiplication cannot overflow. 16384 x
    // 2048 is exactly the pixel limit and passes; 16384 x 2049 does not.
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide
           && width * height <= kMaxPicturePixels;
}

QString xfCutHostTextForShow(const QString& text, qsizetype max)
{
    if (max <= 0 || text.size() <= max)
        return text;
    // One place is kept for the ellipsis: with `max` 10, a longer text gives 9 characters and the
    // ellipsis, or 8 when the ninth is a high surrogate.
    qsizetype cut = max - 1;
    // Never leave half of a surrogate pair behind.
    if (cut > 0 && text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QChar(0x2026);
}

xfHostDownloadLimitScope::xfHostDownloadLimitScope(qint64 limit)
    : m_limit(limit > 0 ? limit : 0)
    , m_outer(t_scope)
{
    // The tightest limit of the enclosing scopes holds.
    if (m_outer && m_outer->m_limit > 0 && (m_limit == 0 || m_outer->m_limit < m_limit))
        m_limit = m_outer->m_limit;
    t_scope = this;
}

xfHostDownloadLimitScope::xfHostDownloadLimitScope(xfHostAnswerKind kind, bool onlyOutermost)
    : m_kind(kind)
    , m_outer(t_scope)
{
    // Copies even a limit of 0, so work inside an unlimited scope stays unlimited; m_reports stays
    // false.
    if (onlyOutermost && m_outer) {
        // The enclosing road's limit and kind hold; it reports.
        m_limit = m_outer->m_limit;
        m_kind = m_outer->m_kind;
    } else {
        m_limit = qMax<qint64>(0, xfHostAnswerLimit(kind));
        // With the default limits, a component scope (512 MB) inside a screen scope (64 MB) takes
        // 64 MB and the screen kind, and leaves the report to the outer scope.
        if (m_outer && m_outer->m_limit > 0 && (m_limit == 0 || m_outer->m_limit < m_limit)) {
            m_limit = m_outer->m_limit;
            m_kind = m_outer->m_kind;
        } else {
            m_reports = kind != xfHostAnswerKind::Resource;
        }
    }
    t_scope = this;
}

xfHostDownloadLimitScope::~xfHostDownloadLimitScope()
{
    // Unlinked before the message, so whatever runs on this thread while it shows no longer meets
    // this scope's limit.
    t_scope = m_outer;
    if (m_reports && m_exceeded) {
        // One message for one refused answer, however many roads enclose it.
        for (xfHostDownloadLimitScope* scope = m_outer; scope; scope = scope->m_outer)
            scope->m_reports = false;
        xfReportHostAnswerRefused(m_kind, m_limit);
    }
}

bool xfHostDownloadLimitScope::Active()
{
    return t_scope != nullptr;
}

qint64 xfHostDownloadLimitScope::CurrentLimit()
{
    // Each constructor already took over a tighter outer limit, so the innermost value is enough
    // and the chain need not be walked.
    return t_scope ? t_scope->m_limit : 0;
}

void xfHostDownloadLimitScope::NoteExceeded()
{
    for (xfHostDownloadLimitScope* scope = t_scope; scope; scope = scope->m_outer)
        scope->m_exceeded = true;
}

bool xfHostDownloadLimitScope::ReportIfExceeded(const QString& name) const
{
    if (!m_exceeded)
        return false;
    xfReportHostDownloadRefused(name);
    return true;
}

void xfReportHostDownloadRefused(const QString& name)
{
    static QMutex mutex;
    static QSet<QString> reported;
    {
        // The name is entered under the lock, but the message is shown after its release, so an
        // open message blocks no other report.
        QMutexLocker lock(&mutex);
        if (reported.contains(name))
            return;
        reported.insert(name);
    }
    // Rounds up to whole megabytes: 33554432 bytes show as 32, one byte more as 33, and a tiny
    // limit never shows as 0.
    const QString mb = QString::number((xfHostDownloadLimit() + 1024 * 1024 - 1) / (1024 * 1024));
    xfMessageBox(xfFormatMessageText(xfLoadResourceString(64131), {name, mb}), xfMbOk | xfMbIconWarning);
}

void xfReportHostAnswerRefused(xfHostAnswerKind kind, qint64 limit)
{
    const QString mb = QString::number((limit + 1024 * 1024 - 1) / (1024 * 1024));
    xfMessageBox(xfFormatMessageText(xfLoadResourceString(64132),
                                     {xfHostAnswerKindText(kind), mb,
                                      QString::fromLatin1(xfHostAnswerLimitSetting(kind))}),
                 xfMbOk | xfMbIconWarning);
}
