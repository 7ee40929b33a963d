/*
 * Turns a document name into the path of an existing local file. xfFindRightPath() makes a list of
 * names, with or without appended extensions, and expands each one through a temporary
 * xfPathCandidates, which turns a run of drive letters into separate paths. The first regular file
 * wins, so the order of extensions comes before the order of drive letters.
 */
#include "help/core/xfFindRightPath.h"

#include <QByteArray>
#include <QFile>

#include <sys/stat.h>

namespace {

// The platform's path limit, terminator included, for a name with its
// extension appended.
constexpr int kPathLimit = 260;

// A regular file that exists (a folder or a device is no document).
bool isRegularFile(const QString& path)
{
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    // stat() follows symbolic links, so a link to a regular file counts and a dangling one does
    // not.
    return !native.isEmpty() && ::stat(native.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

xfPathCandidates::xfPathCandidates(const QString& pattern)
{
    Expand(pattern);
}

xfPathCandidates::~xfPathCandidates() = default;

int xfPathCandidates::Expand(const QString& pattern)
{
    m_candidates.clear();
    if (pattern.isEmpty())
        return 0;
    const qsizetype length = pattern.size();
    // Every "%" in the pattern is counted, not just those of the leading run. For
    // "%C%D:\HELP\A.PDF" the count is 2, the rest starts at index 4 with the colon, and the
    // letters are read at 1 and 3.
    const qsizetype n = pattern.count(QLatin1Char('%'));
    if (n == 0) {
        m_candidates.push_back(pattern.left(kMaxLength));
        return GetCount();
    }
    // The letters stand at 1, 3, 5 ... and the rest starts after the run;
    // a pattern with stray "%" further on may be shorter than the run it
    // seems to announce, so both are checked against its length.
    const QString rest = 2 * n < length ? pattern.mid(2 * n) : QString();
    for (qsizetype j = 0; j < n && GetCount() < kMaxCandidates; ++j) {
        const qsizetype at = 2 * j + 1;
        // With "%C%" the count is 2 but the length 3: index 1 gives "C", and index 3 lies past the
        // end, so the loop stops with one candidate.
        if (at >= length)
            break;
        m_candidates.push_back((pattern.at(at) + rest).left(kMaxLength));
    }
    return GetCount();
}

QString xfPathCandidates::GetAt(int index) const
{
    // The index counts from 1, so 1 reads element 0, and 0 is out of range.
    if (index < 1 || index > GetCount())
        return QString();
    return m_candidates[size_t(index - 1)];
}

QString xfPathCandidates::FindFirstExisting() const
{
    // Candidates are tested in the order of their drive letters; an earlier letter hides a later
    // one.
    for (const QString& candidate : m_candidates)
        if (isRegularFile(candidate))
            return candidate;
    return QString();
}

const QStringList& xfDocumentExtensions()
{
    static const QStringList extensions = {
        QStringLiteral(".JPG"), QStringLiteral(".GIF"), QStringLiteral(".DOC"), QStringLiteral(".PDF"),
        QStringLiteral(".BMP"), QStringLiteral(".TIF"), QStringLiteral(".DIB"), QStringLiteral(".PCX"),
        QStringLiteral(".DCX"), QStringLiteral(".RTF"), QStringLiteral(".WRI"), QStringLiteral(".DWG"),
        QStringLiteral(".MCD"), QStringLiteral(".TXT"), QStringLiteral(".PLT"), QStringLiteral(".HGL"),
        QStringLiteral(".HPG"), QStringLiteral(".WMF"), QStringLiteral(".TGA"), QStringLiteral(".PSD"),
        QStringLiteral(".MSP"), QStringLiteral(".PCD"), QStringLiteral(".PCT"), QStringLiteral(".XPM"),
        QStringLiteral(".EPS"), QStringLiteral(".IMG"), QStringLiteral(".CAL"), QStringLiteral(".CUT"),
        QStringLiteral(".ICO"), QStringLiteral(".IFF"), QStringLiteral(".ICA"), QStringLiteral(".LV"),
        QStringLiteral(".MAC"), QStringLiteral(".XBM"), QStringLiteral(".WPG"), QStringLiteral(".CLP"),
    };
    return extensions;
}

bool xfFindRightPath(QString& found, const QString& name)
{
    // Also keeps the index size() - 4 below from becoming negative.
    if (name.size() < 4)
        return false;
    QStringList tries;
    // For "README" the character tested is "A", so README.JPG is tried first, then README.GIF and
    // so on down the list.
    if (name.at(name.size() - 4) == QLatin1Char('.'))
        tries << name;
    else
        for (const QString& extension : xfDocumentExtensions())
            tries << name + extension;
    for (const QString& attempt : tries) {
        // The limit counts the terminator, so 259 characters is the longest try accepted. It is
        // measured before expansion, with the drive-letter run still in the name; a try that is
        // too long is skipped and the next one still gets its turn.
        if (attempt.size() >= kPathLimit)
            continue;
        const QString existing = xfPathCandidates(attempt).FindFirstExisting();
        // Null is the "none" answer of FindFirstExisting(); `found` is written only past this
        // test.
        if (!existing.isNull()) {
            found = existing;
            return true;
        }
    }
    return false;
}
