#pragma once

#include "environment/xfCustomKeys.h"
#include "host/xfQuovane400Request.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

// Where help documents live on the IFS and what the help requests carry.
// Plain functions, so the editor, the help tree and the properties dialog
// share one set of rules.

// A help library as it appears in IFS folder names: "$" -> "_d", "£" ->
// "_p", "§" -> "_s", "&" -> "_a"; every other character unchanged.
QString EncodeNameChars(const QString& library);

// A library name the help folders may be built from: 1-10 characters of
// A-Z 0-9 $ # @ _ . £ § &, not starting with a digit. Its encoded form then
// holds no "/" and no other character with a meaning in a path.
bool xfIsHelpLibraryName(const QString& library);

// The folders and paths of one help library. `m_root` is the help root
// (the session setting QVHPTH, may be empty), `m_library` the encoded
// library name. Each path function answers an empty string when the path
// cannot be made safely (no usable library without a root, a file name
// with a folder part, a relative path climbing out with "..").
class xfHelpStorage
{
public:
    xfHelpStorage() = default;
    xfHelpStorage(const QString& root, const QString& encodedLibrary)
        : m_root(root), m_library(encodedLibrary) {}

    bool HasRoot() const { return !m_root.isEmpty(); }

    // "/root/n" or "/QVHlib/n".
    QString ClassFolder(long classNumber) const;
    // The class folder made sure of on a class change when the class row's
    // path begins with "/": "classPath/lib/n"; empty otherwise.
    QString ClassPathFolder(const QString& classPath, long classNumber) const;
    // A new document named `fileName` (name, version and extension) in
    // class `classNumber` whose row has the path `classPath`; `classFolder`
    // receives its folder. Both are normalised as every new name is.
    QString NewDocumentPath(const QString& classPath, long classNumber, const QString& fileName,
                            QString* classFolder = nullptr) const;
    // A stored document path made absolute: "/" paths as they are, others
    // under the class folder; a path with a ".." part is refused.
    QString AbsolutePath(const QString& path, long classNumber) const;
    // The working path moved under the help root (root, class, file name);
    // the path unchanged without a root.
    QString RebaseOnRoot(const QString& path, long classNumber) const;
    // What the document row keeps as XPATHD: the file name with a root, the
    // whole path without.
    QString StoredPath(const QString& workingPath) const;
    // "/root/n/Templates" or "/QVHlib/n/Templates".
    QString TemplateFolder(long classNumber) const;
    // The edit folder of standard documents: "/root/EDIT/n", or the class
    // folder with "E" after its leading "/".
    QString EditFolder(long classNumber) const;
    // The IFS masters of a standard HTML document, without their extension
    // (add one of xfHelpMasterExtensions()).
    QString EditMasterBase(const QString& documentPath, long classNumber) const;

    QString m_root;
    QString m_library;
};

// ".DOC", ".XLS", ".PPS", ".PPT": the masters an HTML page is made from.
const QStringList& xfHelpMasterExtensions();
// Whether an upper-case extension (no dot) is one a standard document is
// published from as an HTML page.
bool xfIsHelpOfficeExtension(const QString& extension);

// "/" and the letter E inserted after a path's leading "/" ("/QVHA/3" ->
// "/EQVHA/3"); a path without a leading "/" unchanged.
QString xfInsertEditLetter(const QString& path);
// The companion folder of an HTML page on the IFS: "folder/page_file".
QString xfHelpCompanionFolder(const QString& pagePath);
// The same for a local page: its folder, a separator and "page_file".
QString xfHelpLocalCompanionFolder(const QString& localPagePath);
// The last part of a host path ("/" or "\" separated): what a listed name
// may become locally.
QString xfHelpBaseName(const QString& path);

// The name part of a new document: the title's words (accents replaced,
// only ASCII letters and digits) joined and each capitalised; an empty
// title gives the picked file's name up to its first "-", upper-cased.
QString xfHelpNameFromTitle(const QString& title, const QString& pickedFileName = QString());
// "-Id(YYYYMMDD.HHMM)" of a local time.
QString xfHelpVersion(const QDateTime& when);
// The extension of a document made from a template: DOT -> DOC, XLT ->
// XLS, POT -> PPT, others upper-cased.
QString xfHelpTemplateExtension(const QString& templateExtension);
// name + version + "." + extension.
QString xfHelpFileName(const QString& name, const QDateTime& when, const QString& extension);

// One request document's QVHEAD children, in order.
using xfHelpFields = xfRequestPairs;

// The document-row request: mode 3 deletes (QVHDCDEL), any other mode
// saves (QVHDCSAVE).
xfHelpFields xfHelpRecordRequest(int mode, const QString& plainLibrary, const QString& key,
                                 const QString& storedPath, long classNumber, const QString& title,
                                 bool standard);

// The help-link request of `keys` (its m_standard picks the standard or
// the customised rule action, mode 3 the removal). A "*SYSVAL" language is
// never sent. `hostLink` sends the menu function exactly as received.
xfHelpFields xfHelpLinkRequest(int mode, const xfCustomKeys& keys, const QString& plainLibrary,
                               long classNumber, long sequence, const QString& key,
                               const QString& title, bool hostLink = false);
// "*SYSVAL" cleared from the key's language.
void xfClearSystemLanguage(xfCustomKeys& keys);

// QVDOC/QVHEAD with the fields as text children, as the session posts it
// (xfQuovane400Session::PostHeadRequest); empty when it cannot be built.
QByteArray xfHelpRequestDocument(const xfHelpFields& fields);

// The query for the links still naming a document ("key::title"), in QVATR
// (standard) or QVATRC of the library; empty when the library is no IBM i
// name.
QString xfResidualLinkQuery(const QString& plainLibrary, bool standard, const QString& key,
                            const QString& title);

// What the help agent needs to show one document, in the order it reads.
struct xfHelpAgentInput
{
    QString m_host;            // host and port
    QString m_user;
    QString m_password;
    QString m_displayFile;     // may be empty
    QString m_displayFileLibrary;
    QString m_format;          // may be empty
    QString m_field;           // may be empty
    QString m_application;
    QString m_sessionId;
    QString m_root;            // help root, may be empty
    QString m_documentPath;
    long m_class = 0;
    QString m_key;
    bool m_ssl = false;
    bool m_hasFormat = false;  // a format model is known
    QString m_dspft;
    int m_ccsid = 0;
    QString m_language;
    // The help tree names the object in full: DSPFN, FMTN and FLDN are sent
    // also when empty.
    bool m_namesAlways = false;
};
xfHelpFields xfHelpAgentArguments(const xfHelpAgentInput& input);

// Writes the help agent's command line into a new "@XF" file of the
// private temporary folder (it carries the password: only the user may
// read it; the help agent deletes it); its path, or empty on failure.
QString xfWriteHelpAgentFile(const xfHelpFields& arguments);

// The rows of the "RECORDS" format of a query answer file; -1 when the file
// cannot be read or the host reports the query failed (a document is only
// removed when the residual-link query surely found nothing).
int xfHelpQueryRowCount(const QString& answerFile);

// What a help answer changes. The key the host gave a saved document row:
// the answer's CMDRES when it PROCEEDs and names one; otherwise `key` stays.
// The sequence of a written link: CMDRES in decimal when there is one.
// Both answer false when the answer cannot be read.
bool xfHelpRecordAnswer(const QByteArray& answer, bool save, QString& key);
bool xfHelpLinkAnswer(const QByteArray& answer, long& sequence);
