#include "foundation/xfHostInputLimits.h"

#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfResourceStrings.h"

#include <QMutex>
#include <QSet>

#include <algorithm>
#include <atomic>

namespace {

std::atomic<qint64> g_downloadLimit{kDefaultHostDownloadLimit};
std::atomic<int> g_maxFields{kMinWindowFields};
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
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide
           && width * height <= kMaxPicturePixels;
}

QString xfCutHostTextForShow(const QString& text, qsizetype max)
{
    if (max <= 0 || text.size() <= max)
        return text;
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

xfHostDownloadLimitScope::~xfHostDownloadLimitScope()
{
    t_scope = m_outer;
}

qint64 xfHostDownloadLimitScope::CurrentLimit()
{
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
        QMutexLocker lock(&mutex);
        if (reported.contains(name))
            return;
        reported.insert(name);
    }
    const QString mb = QString::number((xfHostDownloadLimit() + 1024 * 1024 - 1) / (1024 * 1024));
    xfMessageBox(xfFormatMessageText(xfLoadResourceString(64131), {name, mb}), xfMbOk | xfMbIconWarning);
}
