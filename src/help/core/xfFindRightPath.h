#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The candidate local paths of one path pattern. A pattern may begin with a
// run of drive letters, each written "%" and the letter, followed by the
// rest of the path from the colon on: "%C%D:\HELP\A.PDF" stands for
// "C:\HELP\A.PDF" and "D:\HELP\A.PDF". A pattern without "%" is its own
// only candidate.
class xfPathCandidates
{
public:
    // At most this many candidates, each at most kMaxLength characters.
    static constexpr int kMaxCandidates = 128;
    static constexpr int kMaxLength = 255;

    explicit xfPathCandidates(const QString& pattern = QString());
    ~xfPathCandidates();

    // Replaces the candidates by those of `pattern`; their number.
    int Expand(const QString& pattern);
    int GetCount() const { return int(m_candidates.size()); }
    // Candidate `index` (1 to the count); a null string outside that range.
    QString GetAt(int index) const;
    // The first candidate that is an existing regular file; null when none.
    QString FindFirstExisting() const;

private:
    std::vector<QString> m_candidates;
};

// The extensions tried, in this order, for a document named without one.
const QStringList& xfDocumentExtensions();

// Finds the local file that a document name stands for: a name whose
// fourth character from the end is "." is looked for as it is, any other
// name with each of xfDocumentExtensions() appended in turn; each try is
// expanded into its candidates. On success `found` holds the first existing
// candidate; otherwise it is left as it was. Names shorter than four
// characters find nothing.
bool xfFindRightPath(QString& found, const QString& name);
