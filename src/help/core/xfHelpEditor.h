#pragma once

#include "environment/xfCustomKeys.h"
#include "help/core/xfHelpConverter.h"
#include "help/core/xfHelpStorage.h"
#include "host/xfQVHCLList.h"
#include "host/xfQVHDC.h"
#include "model/xfAttribute.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class xfQuovane400Session;

// What the help editor stores and asks of the host, without its window: the
// document row and its link, the IFS folders and files of a document, the
// conversion of a standard document into an HTML page, and the three roads
// of leaving the editor with "save" (a new document, a changed one, a
// deletion). The dialog owns one, fills it from its controls and reads it
// back; tests drive it against the simulator.
class xfHelpEditor
{
public:
    xfHelpEditor();
    ~xfHelpEditor();
    xfHelpEditor(const xfHelpEditor&) = delete;
    xfHelpEditor& operator=(const xfHelpEditor&) = delete;

    // --- what the opener and the dialog set -------------------------------
    xfQuovane400Session* m_session = nullptr; // borrowed
    xfCustomKeys m_keys;                      // m_library: encoded, m_displayFileLibrary: plain
    xfCustomKeys m_previousKeys;              // m_changed: the link must move
    int m_mode = 1;                           // 1 new, 2 change, 3 delete
    bool m_hostLink = false;
    QString m_root;                           // the help root (QVHPTH), may be empty
    int m_displayFileCcsid = 0;               // for the display-file refresh
    xfQVHDC m_document;
    xfQVHCLList m_classes;
    int m_classIndex = -1;                    // the current class in m_classes, -1 none
    QString m_title;

    // --- storage members ----------------------------------------------------
    QString m_workingPath; // IFS path of the document
    QString m_localPath;   // its local file
    QString m_sourcePath;  // a picked or pasted file
    QString m_localCopy;   // the cache file remembered before the first edit
    QString m_extension;   // upper case, no dot
    QString m_sourceName;
    QString m_classFolder;
    QDateTime m_resolvedModified; // the local file's time when it was resolved
    bool m_fileLoaded = false;

    // The plain library (DSPFLIB) and the storage rules of the encoded one.
    QString PlainLibrary() const { return m_keys.m_displayFileLibrary; }
    xfHelpStorage Storage() const { return xfHelpStorage(m_root, m_keys.m_library); }
    bool HasClass() const { return m_classIndex >= 0 && m_classIndex < m_classes.GetCount(); }
    long CurrentClass() const { return HasClass() ? m_classes.At(m_classIndex).m_helpClass : 0; }
    // The index of class number `n` in the list (the first when none is).
    int ClassIndexOf(long n) const;

    // --- host requests ------------------------------------------------------
    // The document row (mode 3 deletes it); a save takes the key the host
    // gives. 1 when the host answered, 0 when nothing was posted or heard.
    int SaveHelpRecord(int mode);
    // The link of `keys` (mode 1 writes, 3 removes), then the display-file
    // refresh. A write takes the sequence the host gives.
    int WriteHelpLink(int mode, xfCustomKeys keys);
    // The classes of the library in the language of the key (or the link's
    // in host-link mode).
    int LoadClasses(const QString& language);
    // The document's path refreshed from its row (QVHDCGET).
    void RefreshDocumentPath();

    // --- IFS ------------------------------------------------------------------
    QString GetEditFolder() const;
    void RebaseOnHelpRoot();
    void MakeAbsolutePath();
    // Mode 1 with a class: a new name from the title, version and extension;
    // modes 2 and 3: the stored path.
    void BuildDocumentPath(const QDateTime& when = QDateTime::currentDateTime());
    bool LoadTemplateList(QStringList& templates);
    void DeleteRemoteCompanion();
    bool UploadWithCompanion(const QString& ifsPage, const QString& localPage);
    static void DeleteLocalCompanion(const QString& localPage);
    bool ConvertToHtml(const QString& source, QString& htmlPath);
    bool ConvertToDocument(const QString& source, QString& documentPath);
    // The working path (made absolute) fetched into its cache file, which
    // becomes the local path; 3 when the file is there, else 0.
    int ResolveDocument(bool download = true);
    bool RemoteExists(const QString& ifsPath);
    bool Upload(const QString& localFile, const QString& ifsPath);
    static void RemoveLocalFile(const QString& path);

    // --- leaving with "save" ------------------------------------------------
    // Archives by mode; false when it stopped on a message.
    bool Archive();
    bool PublishStandardHtml(bool checkExists);

    // The converter (code 9 of the component table) run on one file; tests
    // put their own here. Empty: the environment's.
    std::function<bool(const QString& source, const QString& output, xfHelpConversion direction)> m_converter;
    // Time limit of one conversion in ms; negative: the direction's own.
    int m_converterLimit = -1;
    // Shows a wait text (an empty text takes it away); nothing by default.
    std::function<void(const QString& text)> m_wait;

private:
    bool convert(const QString& source, const QString& output, xfHelpConversion direction);
    bool archiveNew();
    bool archiveChange();
    bool archiveDelete();
    void checkFolder(const QString& folder);
};

struct xfDisplayFileIdentity;

// Shows one help document in the help agent: the command line written to a
// private "@XF" file handed to the agent (which deletes it). With the
// display file of a known format model (`model`), its text and CCSID go
// too (DSPFT, CCSID).
bool xfShowHelpInAgent(const xfQVHDC& document, const QString& root, const QString& displayFile,
                       const QString& displayFileLibrary, const QString& format, const QString& field,
                       const xfDisplayFileIdentity* model = nullptr);

// The help agent's sender: takes the "@XF" file and owns it from then on.
// Until one is installed the file is removed and nothing is shown.
using xfHelpAgentSender = std::function<int(const QString& commandFile)>;
void xfSetHelpAgentSender(xfHelpAgentSender sender);
// Hands a written "@XF" file to the installed sender (removed when none is
// installed); true when the sender took it.
bool xfSendToHelpAgent(const QString& commandFile);
// The agent's input of the signed-on environment and the current session
// configuration (host, user, password, application, session, language,
// SSL); the caller adds the document and the object.
xfHelpAgentInput xfHelpAgentEnvironmentInput();

// The help search of a library: the query of the title words, users and
// class (class < 0: every class) in QVHDC (standard) or QVHDCC; empty when
// no condition is given or the library is no IBM i name.
QString xfHelpSearchQuery(const QString& plainLibrary, bool standard, const QString& titleWords,
                          const QString& entryUser, const QString& changeUser, long helpClass);
// The documents of a search answer file, in file order (the caller owns
// them); -1 when the file cannot be read.
int xfLoadHelpSearchResults(const QString& answerFile, std::vector<std::unique_ptr<xfQVHDC>>& results);
