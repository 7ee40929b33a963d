/*
 * Stores, changes and deletes help documents, and serves the help agent and the help search.
 * Archive() branches on m_mode (1 new, 2 change, 3 delete) and combines IFS transfers with the
 * document record and the link record. ResolveDocument() sets m_localPath and m_resolvedModified,
 * which archiveChange() relies on later. m_workingPath is the IFS path written into the records,
 * so it must be settled before SaveHelpRecord() or WriteHelpLink(). Office documents under
 * standard keys go through PublishStandardHtml(), which stores a converted page and its editable
 * master in separate folders.
 */
#include "help/core/xfHelpEditor.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfSessionConfig.h"
#include "foundation/xfFileHelpers.h"
#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfResourceStrings.h"
#include "host/xfQuovane400Response.h"
#include "host/xfQuovane400Session.h"
#include "environment/xfGatewayNames.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfAnswerRows.h"
#include "model/xfSubfileModelEx.h"
#include "queries/core/xfObjectURL.h"
#include "queries/core/xfQQueryFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Holds the one sender of the process; it stays empty until xfSetHelpAgentSender() fills it.
xfHelpAgentSender& agentSender()
{
    static xfHelpAgentSender sender;
    return sender;
}

void say(int id, const char* fallback, int kind = xfMbOk | xfMbIconInformation)
{
    xfMessageBox(xfLoadResourceString(id, fallback), kind);
}

// Upper case lets isHtml() compare exactly: "guide.v2.htm" gives "HTM". A name without a dot gives
// a null string.
QString upperExtension(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1).toUpper();
}

bool isHtml(const QString& extension)
{
    return extension == QLatin1String("HTM") || extension == QLatin1String("HTML");
}

QString withExtension(const QString& path, const QString& extension)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot counts only after the last slash: "/x.y/name" has its dot in the folder, so the
    // extension is appended instead of cutting the path to "/x".
    return (dot > slash ? path.left(dot) : path) + extension;
}

// Shows a wait text for the life of the guard.
struct WaitText
{
    WaitText(const std::function<void(const QString&)>& wait, int id, const char* fallback) : m_wait(wait)
    {
        if (m_wait)
            m_wait(xfLoadResourceString(id, fallback));
    }
    ~WaitText()
    {
        if (m_wait)
            m_wait(QString());
    }
    // A reference, so the function passed in must outlive the guard; the methods here pass the
    // member m_wait.
    const std::function<void(const QString&)>& m_wait;
};

} // namespace

xfHelpEditor::xfHelpEditor() = default;
xfHelpEditor::~xfHelpEditor() = default;

int xfHelpEditor::ClassIndexOf(long n) const
{
    for (int i = 0; i < m_classes.GetCount(); ++i)
        if (m_classes.At(i).m_helpClass == n)
            return i;
    // An unknown class falls back to the first entry; -1 is returned only when the list is empty.
    return m_classes.GetCount() > 0 ? 0 : -1;
}

// --- host requests -----------------------------------------------------------

int xfHelpEditor::SaveHelpRecord(int mode)
{
    if (!m_session)
        return 0;
    // Mode 3 deletes, so the record goes out as it was loaded and edits to the title or path do
    // not touch it. Other modes first copy the working state into m_document.
    if (mode != 3) {
        m_document.m_helpClass = int(CurrentClass());
        m_document.m_documentPath = Storage().StoredPath(m_workingPath);
        m_document.m_title = m_title;
    }
    const xfHelpFields fields =
        xfHelpRecordRequest(mode, PlainLibrary(), m_document.m_key, m_document.m_documentPath,
                            m_document.m_helpClass, m_document.m_title, m_keys.m_standard != 0);
    if (m_session->PostHeadRequest(fields) <= 0)
        return 0;
    // Success needs both a posted request and an accepted answer; the answer reader is told
    // whether the mode was a deletion.
    return xfHelpRecordAnswer(m_session->GetBody(), mode != 3, m_document.m_key) ? 1 : 0;
}

int xfHelpEditor::WriteHelpLink(int mode, xfCustomKeys keys)
{
    if (!m_session)
        return 0;
    // `keys` is a copy, so clearing the language here leaves the caller's keys, such as m_keys, as
    // they were.
    xfClearSystemLanguage(keys);
    xfAttribute& link = m_document.m_link;
    // Only mode 1 refills the link from the keys. Mode 3 keeps the link's fields and sends the
    // sequence already held in it, which is why a replaced link is deleted before the new one is
    // written.
    if (mode == 1) {
        link.m_identifier = int(CurrentClass());
        m_document.m_helpClass = int(CurrentClass());
        m_document.m_documentPath = m_workingPath;
        m_document.m_title = m_title;
        // Without a host link the sequence starts again at 0, and the answer below supplies the
        // one to keep.
        if (!m_hostLink)
            link.m_sequence = 0;
        // Standard links are not tied to a company, group or user, so those three stay empty even
        // when they are selected in the keys.
        const bool standard = keys.m_standard != 0;
        link.m_company = !standard && keys.m_informationSystemSelected ? keys.m_informationSystem : QString();
        link.m_language = keys.m_languageSelected ? keys.m_language : QString();
        link.m_group = !standard && keys.m_groupSelected ? keys.m_group : QString();
        link.m_user = !standard && keys.m_userSelected ? keys.m_user : QString();
        link.m_format = keys.m_recordFormatSelected ? keys.m_recordFormat : QStringLiteral("N");
        // A selected field takes precedence over a menu function. A menu function "F1" is written
        // as "+F1" unless this is a host link, and with neither selected the object is empty.
        link.m_object = keys.m_fieldSelected ? keys.m_field
                        : keys.m_menuFunctionSelected
                            ? (m_hostLink ? keys.m_menuFunction : QLatin1Char('+') + keys.m_menuFunction)
                            : QString();
        // The same "key::title" form that identifies a stored document when a link's value is
        // split.
        link.m_rule = m_document.m_key + QLatin1String("::") + m_document.m_title;
    }
    const xfHelpFields fields = xfHelpLinkRequest(mode, keys, PlainLibrary(), m_document.m_helpClass, link.m_sequence,
                                                  m_document.m_key, m_document.m_title, m_hostLink);
    if (m_session->PostHeadRequest(fields) <= 0)
        return 0;
    // The answer is read into a local variable, and the link takes the sequence over only when
    // reading succeeded.
    long sequence = link.m_sequence;
    const bool read = xfHelpLinkAnswer(m_session->GetBody(), sequence);
    if (read)
        link.m_sequence = int(sequence);
    m_session->UpdateDisplayFileDescription(PlainLibrary(), keys.m_displayFile, m_displayFileCcsid);
    return read ? 1 : 0;
}

int xfHelpEditor::LoadClasses(const QString& language)
{
    if (!m_session)
        return 0;
    m_session->LoadHelpClasses(PlainLibrary(), m_classes, language);
    // Must follow the loading, since the index refers to the new list. It picks the document's own
    // class, or the first one when that class is not listed.
    m_classIndex = ClassIndexOf(m_document.m_helpClass);
    return m_classes.GetCount();
}

void xfHelpEditor::RefreshDocumentPath()
{
    // Without a key there is no stored document to ask for, and the path stays as it is.
    if (m_session && !m_document.m_key.isEmpty())
        m_session->GetHelpDocument(xfCurrentRequestConfig(), m_document.m_key, PlainLibrary(),
                                   m_document.m_documentPath);
}

// --- IFS ---------------------------------------------------------------------

QString xfHelpEditor::GetEditFolder() const
{
    return Storage().HasRoot() ? Storage().EditFolder(CurrentClass()) : QString();
}

void xfHelpEditor::RebaseOnHelpRoot()
{
    // Without a help root the working path is left alone.
    if (Storage().HasRoot())
        m_workingPath = Storage().RebaseOnRoot(m_workingPath, CurrentClass());
}

void xfHelpEditor::MakeAbsolutePath()
{
    // A path that starts with "/" is kept, so calling this again changes nothing.
    if (!m_workingPath.startsWith(QLatin1Char('/')))
        m_workingPath = Storage().AbsolutePath(m_workingPath, CurrentClass());
}

void xfHelpEditor::BuildDocumentPath(const QDateTime& when)
{
    // Only a new document gets a generated path; the other modes take the one in the record.
    if (m_mode != 1) {
        m_workingPath = m_document.m_documentPath;
        return;
    }
    if (!HasClass())
        return;
    const QString name = xfHelpNameFromTitle(m_title, m_sourceName);
    // A missing name or extension leaves the previous working path in place, as does a missing
    // class above.
    if (name.isEmpty() || m_extension.isEmpty())
        return;
    // m_classFolder is handed over by address. archiveNew() and PublishStandardHtml() use it
    // instead of Storage().ClassFolder() when it is not empty.
    m_workingPath = Storage().NewDocumentPath(m_classes.At(m_classIndex).m_path, CurrentClass(),
                                              xfHelpFileName(name, when, m_extension), &m_classFolder);
}

namespace {

// The FILE entries of a directory file of `folder`; false when the listing
// failed.
bool listFolder(xfQuovane400Session& session, const QString& folder, QStringList& files)
{
    files.clear();
    if (folder.isEmpty())
        return false;
    QString listing;
    xfGetTempFileName(listing, QStringLiteral("@XF"));
    if (listing.isEmpty())
        return false;
    bool ok = session.GetDirectoryFile(folder, listing) > 0;
    if (ok) {
        // A folder the host cannot list answers a refusal, not a list.
        QFile file(listing);
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        xfQuovane400Response answer;
        const int action = answer.DecodeHostResponseBuffer(bytes.constData(), int(bytes.size()));
        // The template list is read only if the decoded action is zero, negative or
        // xfActionProceed; any other action marks the listing as a refusal. An empty list also
        // counts as failure.
        ok = (action <= 0 || action == xfActionProceed) && session.LoadTemplateFileList(listing, files) > 0;
    }
    // Reached after success and failure alike, so the temporary listing does not stay behind.
    QFile::remove(listing);
    return ok;
}

} // namespace

bool xfHelpEditor::LoadTemplateList(QStringList& templates)
{
    if (!m_session)
        return false;
    return listFolder(*m_session, Storage().TemplateFolder(CurrentClass()), templates);
}

void xfHelpEditor::DeleteRemoteCompanion()
{
    if (!m_session || m_workingPath.isEmpty())
        return;
    WaitText wait(m_wait, 57434, "Cancellazione html...");
    const QString folder = xfHelpCompanionFolder(m_workingPath);
    // The result of listFolder() is not needed: it clears the list first, so a failed listing
    // leaves nothing to loop over and only the folder removal is still requested.
    QStringList files;
    listFolder(*m_session, folder, files);
    // Only what lies in the companion folder itself is removed, whatever
    // the listing names.
    for (const QString& file : files) {
        const QString name = xfHelpBaseName(file);
        if (!name.isEmpty())
            m_session->RemoveIFSObject(folder + QLatin1Char('/') + name);
    }
    m_session->RemoveIFSPath(folder);
}

bool xfHelpEditor::UploadWithCompanion(const QString& ifsPage, const QString& localPage)
{
    if (!m_session)
        return false;
    WaitText wait(m_wait, 57433, "Salvataggio html...");
    bool ok = Upload(localPage, ifsPage);
    const QDir local(xfHelpLocalCompanionFolder(localPage));
    // A page without a companion folder is complete after its own upload.
    if (!local.exists())
        return ok;
    const QString remote = xfHelpCompanionFolder(ifsPage);
    m_session->CheckIFSPath(remote);
    // Upload() stands before "&& ok", so the remaining files are still sent after one has failed
    // while the result stays false. Symbolic links are skipped, and subfolders are not entered.
    for (const QFileInfo& file : local.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
        if (!file.isSymLink())
            ok = Upload(file.absoluteFilePath(), remote + QLatin1Char('/') + file.fileName()) && ok;
    return ok;
}

void xfHelpEditor::DeleteLocalCompanion(const QString& localPage)
{
    if (localPage.isEmpty())
        return;
    QFile::remove(localPage);
    QDir folder(xfHelpLocalCompanionFolder(localPage));
    if (!folder.exists())
        return;
    // QDir::System adds dangling links and special files to the listing; QFile::remove() takes
    // away a link itself, not its target.
    for (const QFileInfo& file : folder.entryInfoList(QDir::Files | QDir::NoDotAndDotDot | QDir::System))
        QFile::remove(file.absoluteFilePath());
    // rmdir() removes only an empty folder, so one that still holds a subfolder stays.
    folder.rmdir(folder.absolutePath());
}

bool xfHelpEditor::convert(const QString& source, const QString& output, xfHelpConversion direction)
{
    WaitText wait(m_wait, direction == xfHelpConversion::ToHtml ? 57435 : 57438,
                  direction == xfHelpConversion::ToHtml ? "Creazione pagina html..." : "Creazione documento...");
    // A converter function set on the editor replaces the external program altogether, including
    // the component lookup and the time limit.
    if (m_converter)
        return m_converter(source, output, direction);
    QString program;
    if (!xfGetEnvironment()->GetComponentPath(9, program, 0) || program.isEmpty())
        return false;
    return xfRunHelpConverter(program, source, output, direction, m_converterLimit);
}

bool xfHelpEditor::ConvertToHtml(const QString& source, QString& htmlPath)
{
    // The output path is set before the conversion runs, so the caller has it even when the result
    // is false. "/tmp/A.DOC" becomes "/tmp/A.HTM".
    htmlPath = withExtension(source, QStringLiteral(".HTM"));
    return convert(source, htmlPath, xfHelpConversion::ToHtml);
}

bool xfHelpEditor::ConvertToDocument(const QString& source, QString& documentPath)
{
    documentPath = withExtension(source, QStringLiteral(".DOC"));
    return convert(source, documentPath, xfHelpConversion::ToDocument);
}

int xfHelpEditor::ResolveDocument(bool download)
{
    WaitText wait(m_wait, 57436, "Risoluzione URL...");
    // The cache path is derived from m_workingPath, so the path has to be absolute before it is
    // used.
    MakeAbsolutePath();
    if (!m_session || m_workingPath.isEmpty())
        return 0;
    xfObjectURL url(m_workingPath, m_keys.m_library);
    url.LoadConnectionSettings();
    QString cache;
    if (!url.GetCachePath(m_workingPath, cache))
        return 0;
    // With `download` false nothing is fetched, and the call succeeds only if a cached copy
    // already exists.
    if (download && !url.FetchIFSObject(*m_session, m_workingPath, cache))
        return 0;
    if (!QFileInfo(cache).isFile())
        return 0;
    m_localPath = cache;
    // The editor's changes are told apart by the time the copy was taken.
    const QDateTime now = QDateTime::currentDateTime();
    QFile file(cache);
    if (file.open(QIODevice::ReadWrite)) {
        file.setFileTime(now, QFileDevice::FileAccessTime);
        file.setFileTime(now, QFileDevice::FileModificationTime);
    }
    // Read back from the file instead of taken from `now`, because the file system may store times
    // more coarsely. archiveChange() compares against this value.
    m_resolvedModified = QFileInfo(cache).lastModified();
    // 3 is the only success value; each failure above returns 0.
    return 3;
}

bool xfHelpEditor::RemoteExists(const QString& ifsPath)
{
    xfIFSFileStatus status;
    return m_session && !ifsPath.isEmpty() && m_session->GetIFSObjectInfo(ifsPath, status);
}

bool xfHelpEditor::Upload(const QString& localFile, const QString& ifsPath)
{
    if (!m_session || localFile.isEmpty() || ifsPath.isEmpty())
        return false;
    // Exactly 1 counts as stored; any other result is a failure.
    return m_session->PutFileInIFS(localFile, ifsPath, 0) == 1;
}

void xfHelpEditor::RemoveLocalFile(const QString& path)
{
    if (!path.isEmpty())
        QFile::remove(path);
}

void xfHelpEditor::checkFolder(const QString& folder)
{
    if (m_session && !folder.isEmpty())
        m_session->CheckIFSPath(folder);
}

// --- archiving ---------------------------------------------------------------

bool xfHelpEditor::Archive()
{
    // Checked before the branch because the new, change and delete paths all derive folders from
    // the current class.
    if (!HasClass()) {
        say(57401, "Specificare la classe del documento.");
        return false;
    }
    switch (m_mode) {
    case 1:
        return archiveNew();
    case 2:
        return archiveChange();
    case 3:
        return archiveDelete();
    default:
        return false;
    }
}

bool xfHelpEditor::archiveNew()
{
    // Comes first, since the existence check, the upload and both records use the rebased path.
    RebaseOnHelpRoot();
    // The source file takes precedence over the local copy; whichever is used decides the
    // extension, and with it whether the document is published as HTML.
    const QString loaded = !m_sourcePath.isEmpty() ? m_sourcePath : m_localCopy;
    if (!m_fileLoaded && loaded.isEmpty())
        return true; // nothing to store
    if (!loaded.isEmpty())
        m_extension = upperExtension(loaded);
    // PublishStandardHtml() does its own existence check and writes the records itself, so nothing
    // below may run again for these documents.
    if (m_keys.m_standard && xfIsHelpOfficeExtension(m_extension))
        return PublishStandardHtml(true);
    checkFolder(m_classFolder.isEmpty() ? Storage().ClassFolder(CurrentClass()) : m_classFolder);
    if (RemoteExists(m_workingPath)) {
        say(57400, "L'oggetto è già presente in archivio.\nImpostare un nome diverso.");
        return false;
    }
    Upload(m_localPath, m_workingPath);
    // The record precedes the link because the link's rule contains the document key, which is
    // handed to the reader of the record's answer.
    SaveHelpRecord(1);
    WriteHelpLink(1, m_keys);
    RemoveLocalFile(m_localPath);
    return true;
}

bool xfHelpEditor::archiveChange()
{
    // Takes the extension from m_localPath, so ResolveDocument() must have set that path before.
    m_extension = upperExtension(m_localPath);
    if (m_keys.m_standard && xfIsHelpOfficeExtension(m_extension)) {
        m_classFolder = Storage().ClassFolder(CurrentClass());
        // In mode 2 the publishing writes no records. It does change m_workingPath to the page's
        // path, which SaveHelpRecord() at the end then stores.
        if (!PublishStandardHtml(false))
            return false;
    } else {
        xfObjectURL url(m_workingPath, m_keys.m_library);
        url.LoadConnectionSettings();
        QString cache;
        // The copy is sent back only if it was modified after ResolveDocument() stamped it; an
        // equal time means no edit and no upload.
        if (url.GetCachePath(m_workingPath, cache) && QFileInfo(cache).lastModified() > m_resolvedModified)
            Upload(cache, m_workingPath);
    }
    RemoveLocalFile(m_localPath);
    // Changed keys mean the link belongs elsewhere: it is deleted under the old keys, then written
    // under the new ones. m_mode follows each step and is back at 2 afterwards.
    if (m_previousKeys.m_changed) {
        m_mode = 3;
        WriteHelpLink(3, m_previousKeys);
        m_mode = 1;
        WriteHelpLink(1, m_keys);
        m_mode = 2;
    }
    SaveHelpRecord(1);
    return true;
}

bool xfHelpEditor::archiveDelete()
{
    {
        WaitText wait(m_wait, 57432, "Verifica link residui...");
        MakeAbsolutePath();
        const QString extension = upperExtension(m_workingPath);
        // The document's own link goes before the query, otherwise the count would include it and
        // the document would look as if it were still in use.
        WriteHelpLink(3, m_keys);
        const QString query = xfResidualLinkQuery(PlainLibrary(), m_keys.m_standard != 0, m_document.m_key,
                                                  m_document.m_title);
        QString answer;
        xfGetTempFileName(answer, QStringLiteral("@QQ"));
        // -1 stands for "not known": without a session, a query or an answer file, or when the
        // query fails, it stays and the document is kept.
        int rows = -1;
        if (m_session && !query.isEmpty() && !answer.isEmpty() && m_session->RunSqlQuery(query, answer, 60) > 0)
            rows = xfHelpQueryRowCount(answer);
        if (!answer.isEmpty())
            QFile::remove(answer);
        // Only an exact zero deletes. It can come only from a query that ran, so m_session is
        // known to be set inside this branch.
        if (rows == 0) {
            // No other object links the document: it goes with its row.
            m_session->RemoveIFSObject(m_workingPath);
            SaveHelpRecord(3);
            // Undoes what PublishStandardHtml() stored: the page's companion folder, then the
            // master, which is tried under each known extension because the page's path does not
            // tell which one it had.
            if (m_keys.m_standard && isHtml(extension)) {
                DeleteRemoteCompanion();
                const QString masters = Storage().EditMasterBase(m_workingPath, CurrentClass());
                if (!masters.isEmpty())
                    for (const QString& e : xfHelpMasterExtensions())
                        m_session->RemoveIFSObject(masters + e);
                DeleteLocalCompanion(m_localPath);
            }
        }
    }
    // The local copy goes in either case, even when other links keep the remote document.
    RemoveLocalFile(m_localPath);
    return true;
}

bool xfHelpEditor::PublishStandardHtml(bool checkExists)
{
    const QString editFolder = Storage().EditFolder(CurrentClass());
    const QString classFolder = m_classFolder.isEmpty() ? Storage().ClassFolder(CurrentClass()) : m_classFolder;
    checkFolder(editFolder);
    checkFolder(classFolder);
    const QString master = m_localPath;
    const QString fileName = xfHelpBaseName(m_workingPath);
    const QString ifsMaster = editFolder + QLatin1Char('/') + fileName;
    // For a working name "MANUAL.DOC" the master keeps that name in the edit folder, while the
    // page becomes "MANUAL.HTM" in the class folder.
    const QString ifsPage = classFolder + QLatin1Char('/') + withExtension(fileName, QStringLiteral(".HTM"));
    QString localPage;
    if (!ConvertToHtml(master, localPage)) {
        say(57403, "Errore nella conversione html.", xfMbOk | xfMbIconError);
        return false;
    }
    // Tests the page's path, not the master's, since the page is what the records point to. On a
    // clash the converted files are removed but the local master stays, so another name can be
    // tried.
    if (checkExists && RemoteExists(ifsPage)) {
        say(57400, "L'oggetto è già presente in archivio.\nImpostare un nome diverso.");
        DeleteLocalCompanion(localPage);
        return false;
    }
    // Set before the records are written, as both take the document path from m_workingPath.
    m_workingPath = ifsPage;
    UploadWithCompanion(ifsPage, localPage);
    // A change leaves the records to archiveChange(), which may also have to move the link.
    if (m_mode == 1) {
        SaveHelpRecord(1);
        WriteHelpLink(1, m_keys);
    }
    DeleteLocalCompanion(localPage);
    Upload(master, ifsMaster);
    RemoveLocalFile(master);
    return true;
}

// --- the help agent ----------------------------------------------------------

void xfSetHelpAgentSender(xfHelpAgentSender sender)
{
    agentSender() = std::move(sender);
}

bool xfSendToHelpAgent(const QString& commandFile)
{
    if (commandFile.isEmpty())
        return false;
    // Without a sender no one would pick up the command file, so it is removed here. Once a sender
    // is set, the file is handed over and not removed here.
    if (!agentSender()) {
        QFile::remove(commandFile);
        return false;
    }
    return agentSender()(commandFile) > 0;
}

// Collects the connection and session values that do not depend on a document; xfShowHelpInAgent()
// starts from them and adds the rest.
xfHelpAgentInput xfHelpAgentEnvironmentInput()
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    const xfSessionConfig& config = xfCurrentSessionConfig();
    xfHelpAgentInput in;
    in.m_host = env->GetHostAndPort();
    in.m_user = env->GetUser();
    in.m_password = env->GetPassword();
    in.m_displayFileLibrary = config.QVADLIB;
    in.m_application = config.QVAPPN;
    in.m_sessionId = config.QVSESI;
    in.m_ssl = env->IsSSL() != 0;
    in.m_language = config.QVLANGID;
    return in;
}

bool xfShowHelpInAgent(const xfQVHDC& document, const QString& root, const QString& displayFile,
                       const QString& displayFileLibrary, const QString& format, const QString& field,
                       const xfDisplayFileIdentity* model)
{
    xfHelpAgentInput in = xfHelpAgentEnvironmentInput();
    // The display file identity is optional; m_hasFormat is set here only together with its text
    // and CCSID.
    if (model) {
        in.m_hasFormat = true;
        in.m_dspft = model->text;
        in.m_ccsid = model->ccsid;
    }
    in.m_displayFile = displayFile;
    // An empty argument keeps the session's own library, filled in above.
    if (!displayFileLibrary.isEmpty())
        in.m_displayFileLibrary = displayFileLibrary;
    in.m_format = format;
    in.m_field = field;
    in.m_root = root;
    in.m_documentPath = document.m_documentPath;
    in.m_class = document.m_helpClass;
    in.m_key = document.m_key;
    return xfSendToHelpAgent(xfWriteHelpAgentFile(xfHelpAgentArguments(in)));
}

// --- the help search -----------------------------------------------------------

QString xfHelpSearchQuery(const QString& plainLibrary, bool standard, const QString& titleWords,
                          const QString& entryUser, const QString& changeUser, long helpClass)
{
    // The library goes into the statement as a name, not as a quoted literal, so it must pass the
    // name check; otherwise the query is empty.
    if (!xfIsValidIbmiName(plainLibrary))
        return {};
    // What was typed is matched as it stands: "%" and "_" are escaped (and
    // the escape character itself), apostrophes doubled.
    const auto contains = [](const QString& column, QString typed) {
        // The backslash has to be first: done later, it would double the backslashes added for "%"
        // and "_". Typed "50%_A" becomes "50\%\_A".
        typed.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        typed.replace(QLatin1Char('%'), QStringLiteral("\\%"));
        typed.replace(QLatin1Char('_'), QStringLiteral("\\_"));
        // Both values are filled in by one arg() call, so a typed "%1" is not taken for a
        // placeholder. For PRINT the pattern reads '%PRINT%'.
        return QStringLiteral("%1 LIKE '%%2%' ESCAPE '\\'").arg(column, xfQuoteLiteralText(typed));
    };
    QStringList conditions;
    QStringList words;
    // Title words are compared in upper case on both sides and joined by OR: "print setup" finds
    // titles with either word. The user filters below keep the case typed.
    for (const QString& word : titleWords.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        words << contains(QStringLiteral("UPPER(XTITLE)"), word.toUpper());
    if (!words.isEmpty())
        conditions << QLatin1Char('(') + words.join(QLatin1String(" OR ")) + QLatin1Char(')');
    if (!entryUser.isEmpty())
        conditions << contains(QStringLiteral("XUSERI"), entryUser);
    if (!changeUser.isEmpty())
        conditions << contains(QStringLiteral("XUSERU"), changeUser);
    // A negative class means no filter; class 0 is a filter like any other.
    if (helpClass >= 0)
        conditions << QStringLiteral("XHLPCL = %1").arg(helpClass);
    // With no criterion the query is empty, so a blank search does not select the whole table.
    if (conditions.isEmpty())
        return {};
    return QStringLiteral("SELECT XKEYUN, XTITLE, XPATHD, XHLPCL FROM %1/%2 WHERE %3")
        .arg(plainLibrary, standard ? QStringLiteral("QVHDC") : QStringLiteral("QVHDCC"),
             conditions.join(QLatin1String(" AND ")));
}

int xfLoadHelpSearchResults(const QString& answerFile, std::vector<std::unique_ptr<xfQVHDC>>& results)
{
    xfFormatModel scratch;
    xfQQueryFile answer;
    // The answer is loaded into the scratch model under the format name "RECORDS", the same name
    // that is looked up next. `rows` points into `scratch` and is valid only while that lives.
    if (!answer.Load(answerFile, &scratch, 1, QStringLiteral("RECORDS")))
        return -1;
    auto* rows = dynamic_cast<xfSubfileModelEx*>(scratch.FindFormat(QStringLiteral("RECORDS")));
    // Null when the format is missing or is not a subfile; -1 keeps this apart from a search with
    // 0 hits.
    if (!rows)
        return -1;
    int count = 0;
    xfForEachAnswerRow(*rows, [&](const xfAnswerRowCells& cells) {
        auto doc = std::make_unique<xfQVHDC>();
        // Every column that is not hidden, by its exact name.
        for (const auto& [name, raw] : cells) {
            // Blanks around the value are dropped, so padded columns give clean keys and paths.
            const QString value = raw.trimmed();
            if (name == QLatin1String("XKEYUN"))
                doc->m_key = value;
            else if (name == QLatin1String("XTITLE"))
                doc->m_title = value;
            else if (name == QLatin1String("XPATHD"))
                doc->m_documentPath = value;
            else if (name == QLatin1String("XHLPCL"))
                doc->m_helpClass = xfHelpClassNumber(value);
        }
        // Results are appended and the vector is not cleared, so the returned count covers this
        // answer only.
        results.push_back(std::move(doc));
        ++count;
    });
    return count;
}
