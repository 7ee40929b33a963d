#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class xfLinkClass;

// The name and revision rules of the attachments: every document is stored
// on the IFS under a name built from its class folder, its title, the time
// and its revision ("<folder>/Rev/<stem>-Id(<stamp>)-Rev(<d.dd>).<ext>").

// The character at `index` in upper case; an index at or past the end (or
// below 0) changes nothing.
void xfChangeCharCaseAt(QString& text, int index);

namespace xfAttachmentRules {

// Operation kinds of the link record's XXXDSFLD.
enum Kind { KindNone = -1, KindChange = 0, KindAdd = 1, KindNewRevision = 2, KindDelete = 3 };
// The kind of an XXXDSFLD value (exact, case-sensitive); KindNone for any
// other text.
int KindOf(const QString& text);
// The caption suffix's message number of a kind, 0 for KindNone.
int KindCaptionId(int kind);
// Its text when the string table lacks it.
QString KindCaptionDefault(int kind);

// à è ì ò ù (and capitals), é É ç Ç replaced by their plain letters;
// nothing else changes.
void ReplaceAccentedLetters(QString& text);
// A file-name stem from a title: leading white space removed, accents
// replaced, the first character upper-cased, every character other than
// an ASCII letter or digit dropped, and the character after each dropped
// run upper-cased ("Città è già lì" gives "CittaEGiaLi").
void MakeNameFromTitle(QString& text);

// A revision level "d.dd" as the integer of its digits (1.05 is 105);
// blanks and points are ignored, an empty or unreadable text is 0.
int RevisionNumber(const QString& revision);
// The revision proposed after the host's last one: empty gives "1.00",
// otherwise the next number written "d.dd" (padded at the front: 0.05
// gives 0.06). Empty when the next number no longer fits the field (after
// 9.99).
QString NextRevision(const QString& hostRevision);
// True when `revision` is above the host's last revision.
bool RevisionAbove(const QString& revision, const QString& hostRevision);
// The four characters after "-Rev(" replaced by `revision` (removed when
// the revision is empty once its points and leading blanks are gone); a
// path without "-Rev(" is returned unchanged.
QString ReplaceRevisionInPath(const QString& path, const QString& revision);

// The stem of a new link: the title made a name when the title is not
// empty (blanks only give an empty stem), else the chosen file's name up
// to its first "-", in upper case.
QString LinkStem(const QString& title, const QString& chosenName);
// The extension of a working file for its link name: upper case, without
// the dot; "x.pdf.p7m" gives the inner "pdf" (as written) and sets
// `signedName`; a ".p7m" whose name ends in ")" or has no inner extension
// keeps "P7M".
QString LinkExtension(const QString& workingFile, bool* signedName);
// The stamp of a link name: "-Id(yyyyMMdd.hhmm)".
QString LinkStamp(const QDateTime& when);
// "<folder>/Rev/<stem><stamp>-Rev(<revision>).<ext>[.p7m]"; trailing "/"
// of the folder are dropped.
QString StoredLinkPath(const QString& folder, const QString& stem, const QString& stamp, const QString& revision,
                       const QString& extension, bool signedName);
// The extension of a model document: after its last ".", upper case, with
// "DOT" read as "DOC", "XLT" as "XLS", "POT" as "PPT".
QString ModelDocumentExtension(const QString& modelPath);

// Where a signed or PDF copy of the document goes in the class's copies
// folder `folder`: the stored link's name when it is itself ".p7m", its name
// with ".p7m" added for a ".p7m" copy, its name with ".pdf" in place of its
// extension for a ".pdf" copy; empty for a copy of another kind.
QString CopyTarget(const QString& folder, const QString& storedLinkPath, const QString& copyPath);

// "CALL PGM(<program>) PARM('<p1>' '<p2>' ...)", every apostrophe inside a
// value doubled.
QString CallCommand(const QString& program, const QStringList& parameters);

// The class-list answer: QVDOC, whose first element is QVHEAD, whose first
// element is QVRECORDS holding one element per class. 1 when QVRECORDS was
// reached (even empty), else 0; the classes read are appended to `out`.
int ReadClassList(const QString& path, std::vector<std::unique_ptr<xfLinkClass>>& out);
// The revision-level answer: the text of QVHEAD's XLIVME (QVHEAD the first
// element of QVDOC); empty when the answer holds none.
QString ReadLastRevision(const QString& path);

} // namespace xfAttachmentRules
