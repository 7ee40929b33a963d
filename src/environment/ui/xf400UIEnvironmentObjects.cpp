// Object execution: links of host screens carried out on the PC, the
// answers of interactive services, the action queues of answers and the
// host-command helpers of the service bar.
#include "environment/ui/xf400UIEnvironmentControl.h"

#include "environment/ui/xfCompanionSettings.h"
#include "environment/ui/xfShellExecute.h"
#include "environment/xfGatewayNames.h"
#include "environment/xfHttpServerEnvironment.h"
#include "environment/xfProfileSettings.h"
#include "environment/xfSessionConfig.h"
#include "environment/xfTrace.h"
#include "environment/xfXmlCmdLine.h"
#include "foundation/xfFileHelpers.h"
#include "foundation/xfPathUtils.h"
#include "help/core/xfHelpEditor.h"
#include "help/core/xfHelpStorage.h"
#include "help/xfHelpEditDialog.h"
#include "help/xfHelpServices.h"
#include "host/xfRequestConfig.h"
#include "host/xfQuovane400Message.h"
#include "host/xfQuovane400Response.h"
#include "host/xfQuovane400Session.h"
#include "model/xfFormatModel.h"
#include "foundation/xfMessageBoxHook.h"
#include "model/xfFieldModel.h"
#include "model/xfSubfileModelEx.h"
#include "queries/core/xfExcelAutomation.h"
#include "queries/core/xfJobModel.h"
#include "queries/core/xfQQueryFile.h"
#include "queries/core/xfObjectURL.h"
#include "views/xfFormatController.h"
#include "views/xfViewportHelpers.h"
#include "environment/ui/xfMainWindowAccessors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMainWindow>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// Moves the depth of the host's own actions by `step` for a scope: +1 while
// the host's actions run, -1 once the user answered Yes to one of them.
struct HostActionScope {
    // The step is applied at once and taken back by the destructor, so early returns and nested
    // scopes leave the counter as they found it. With the counter at 1, a scope of -1 brings it to
    // 0 and its end restores 1.
    HostActionScope(int& counter, int by) : depth(counter), step(by) { depth += step; }
    ~HostActionScope() { depth -= step; }
    // A copy would take the same step back a second time and leave the counter wrong for the rest
    // of the run, hence no copying.
    HostActionScope(const HostActionScope&) = delete;
    HostActionScope& operator=(const HostActionScope&) = delete;
    // Held by reference: the counter must outlive the scope object.
    int& depth;
    const int step;
};

QString S(const char* s)
{
    return QString::fromLatin1(s);
}

// Reads from the companion section only. Without a fallback argument a missing key reads as an
// empty string, which saveTarget takes as the sign to use its own default.
QString setting(const char* key, const char* fallback = "")
{
    return xfGetProfileString(S(xfCompanionSettings::kSection), S(key), S(fallback));
}

// Doubles apostrophes so that a value stays inside its PARM('...') literal: O'NEIL becomes
// O''NEIL. The text is taken by value, so the caller's string is not changed.
QString quoted(QString text)
{
    return text.replace(QLatin1Char('\''), QLatin1String("''"));
}

// Climbs one level only, to the direct parent, and gives the format itself when it has none. Null
// in gives null out, so callers that may have no format must test the result before reading a
// header.
xfFormatModel* topOf(xfFormatModel* format)
{
    return format && format->GetParentFormat() ? format->GetParentFormat() : format;
}

// Name and library are completed separately: the root model's identity comes first, and whichever
// half it leaves empty is taken from the header of the top format. Without a format both stay at
// their defaults.
xfDisplayFileIdentity displayFileOf(xfFormatModel* format)
{
    if (!format)
        return {};
    const xfBaseModel* root = format->GetRootModel() ? format->GetRootModel() : format;
    xfDisplayFileIdentity identity = root->GetDisplayFileIdentity();
    xfFormatModel* top = topOf(format);
    if (identity.name.isEmpty())
        identity.name = top->m_header[xfFormatModel::DisplayFileName];
    if (identity.library.isEmpty())
        identity.library = top->m_header[xfFormatModel::DisplayFileLibrary];
    return identity;
}

// Null has two causes here: no format, or a format whose job model is not an xfJobModel. Callers
// must test the result.
xfJobModel* jobOf(xfFormatModel* format)
{
    return format ? dynamic_cast<xfJobModel*>(format->GetJobModel()) : nullptr;
}

// The job's session is preferred; the session of the format itself is the second choice. The
// result may still be null, for instance for a format whose session is of another class.
xfQuovane400Session* sessionOf(xfFormatModel* format)
{
    if (xfJobModel* job = jobOf(format))
        if (job->GetSession())
            return job->GetSession();
    return format ? dynamic_cast<xfQuovane400Session*>(format->GetSession()) : nullptr;
}

// Empty when there is no server environment. The callers hand the text to xfCompareVersions to
// choose between old and new host programs.
QString gatewayBuild()
{
    const auto& server = xfGetEnvironment()->m_serverEnvironment;
    return server ? server->m_gatewayBuild : QString();
}

// A link object for `link` with the screen's display-file library and the
// connection settings, fetching now instead of through the object broker:
// no cached copy is taken on trust (an FTP link is fetched again), and an
// object the web server gave needs no second request to the gateway.
void prepareForegroundLink(xfObjectURL& object, const QString& link, xfFormatModel* format)
{
    // The assignment replaces the whole object, so it must come before the settings and flags
    // below; done later it would wipe them out.
    object = xfObjectURL(link, displayFileOf(format).library);
    object.LoadConnectionSettings();
    object.m_synchronisedImage = 1;
    object.m_httpFirst = 1;
    object.m_skipCache = 1;
}

// Where a service answer's SAVEPATH goes: its base name in the save folder
// of the settings. Empty when the name is refused (a ".." part, or no name
// left).
QString saveTarget(const QString& savePath)
{
    // Shared exit for the refusals below: it traces the path as the host sent it and returns the
    // empty string that callers take as "do not save".
    const auto refused = [&savePath] {
        xfTrace(QStringLiteral("ProcessInteractiveServiceResponse - SAVEPATH %1 refused").arg(savePath));
        return QString();
    };
    // The host may send either kind of separator, so both split the path: C:\docs\a.pdf gives
    // "C:", "docs" and "a.pdf", and only "a.pdf" is used further down.
    const QStringList parts = savePath.split(QRegularExpression(QStringLiteral("[\\\\/]")));
    // Looks at the whole path, not just the last part: ..\a.pdf is refused although its base name
    // alone would be usable.
    if (parts.contains(QStringLiteral("..")))
        return refused();
    QString name = parts.isEmpty() ? QString() : parts.last();
    // Cuts a drive that is glued to the name: C:a.pdf has no separator, so it arrives here in one
    // piece and becomes a.pdf.
    if (const qsizetype colon = name.lastIndexOf(QLatin1Char(':')); colon >= 0)
        name = name.mid(colon + 1);
    // A path that ends in a separator, such as docs/, has an empty last part and is refused here.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return refused();
    QString folder = setting(xfCompanionSettings::kServiceSaveFolder);
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty())
        return refused();
    // The folder is made as soon as a target is worked out, so it can exist even when the user
    // then declines the save. The file itself is not created here.
    QDir().mkpath(folder);
    return QDir(folder).filePath(name);
}

// Fetches an IFS object into `target` through a temporary file beside it,
// renamed only when the transfer was whole.
bool fetchInto(xfQuovane400Session& session, const QString& object, const QString& target, int convert)
{
    // The temporary file lies in the target's own folder, so that the final rename stays within
    // one file system and does not have to copy the data.
    const QFileInfo info(target);
    const QString temp = xfCreateUniqueTempFile(info.absolutePath(), QStringLiteral("@QV"));
    if (temp.isEmpty())
        return false;
    // Any result but 1 counts as a failed transfer. The old target has not been touched at this
    // point, so it survives the failure.
    if (session.GetIFSObject(object, temp, convert, 1, 0) != 1) {
        QFile::remove(temp);
        return false;
    }
    // QFile::rename does not replace an existing file, so the old one has to go first. This must
    // stay after the transfer check above.
    QFile::remove(target);
    if (!QFile::rename(temp, target)) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

// The local copy of a host object that the gateway has just delivered into
// the objects cache for `link`; empty for anything else (a "file:" link, a
// local path, an address of another server, an object the host does not
// have). What the host asks to open or print on its own goes through here.
QString deliveredCopy(const QString& link, xfFormatModel* format)
{
    // Accepts a host path with exactly one leading slash: /home/a.pdf goes on, while
    // //server/a.pdf and file:/a.pdf end here with an empty result. The path must also be of a
    // kind that xfObjectURL knows.
    const QString path = link.trimmed();
    if (!path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1String("//"))
        || xfObjectURL::GetURLType(path) == xfObjectURL::kindNone)
        return {};
    xfObjectURL object;
    prepareForegroundLink(object, path, format);
    QString local;
    int kind = 0;
    // 3 is the one result of ResolveURL that this file treats as a local copy being there;
    // ExecuteObject and EditHelpDocument test for the same value.
    if (object.ResolveURL(path, local, kind) != 3 || local.isEmpty())
        return {};
    // Canonical paths have links and ".." parts resolved and are empty for something that does not
    // exist. Comparing them therefore compares real places on disk, not spellings.
    const QString cache = QFileInfo(object.m_cacheFolder).canonicalFilePath();
    const QFileInfo copy(local);
    const QString canonical = copy.canonicalFilePath();
    // The slash added to the cache path matters: with a cache of /tmp/obj, the file
    // /tmp/obj2/a.pdf would otherwise pass as lying inside it. Folders and symbolic links are
    // turned down as well.
    if (cache.isEmpty() || canonical.isEmpty() || !copy.isFile() || copy.isSymLink()
        || !canonical.startsWith(cache + QLatin1Char('/')))
        return {};
    return canonical;
}

// Empty prefixes are skipped because any name starts with the empty string, and a single one would
// make every screen match.
bool startsWithAny(const QString& text, const QStringList& prefixes)
{
    for (const QString& p : prefixes)
        if (!p.isEmpty() && text.startsWith(p, Qt::CaseInsensitive))
            return true;
    return false;
}

// Runs a host command as a new session: through the active job when there
// is one, else through the workbook's template.
void runAsNewSession(xf400UIEnvironmentControl& env, const QString& command)
{
    // The template is also used when there is a job but its RunCommand returns 0, so a command the
    // job did not take gets a second chance. With neither job nor template nothing happens.
    if (auto* job = dynamic_cast<xfJobModel*>(env.m_activeSessionJob); job && job->RunCommand(command, 0))
        return;
    if (env.m_workbookTemplate)
        env.m_workbookTemplate->OpenDocumentFile(command, true);
}

// "CALL library/program", "*LIBL" for an empty library; empty when a name
// is no IBM i name.
QString callOf(const QString& library, const QString& program)
{
    // An empty library and program PGM1 give CALL *LIBL/PGM1. *LIBL passes without the name check;
    // other names must pass it, because they are put into the command unquoted. Callers must treat
    // an empty result as "run nothing".
    const QString lib = library.trimmed().isEmpty() ? QStringLiteral("*LIBL") : library.trimmed();
    if ((lib != QLatin1String("*LIBL") && !xfIsValidIbmiName(lib)) || !xfIsValidIbmiName(program.trimmed()))
        return {};
    return QStringLiteral("CALL %1/%2").arg(lib, program.trimmed());
}

struct WaitCursor {
    WaitCursor()
    {
        // Override cursors form a stack in Qt, so each one set must be restored once; the
        // destructor makes the same test to keep the two in step. Without a GUI application both
        // do nothing.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor()
    {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            QGuiApplication::restoreOverrideCursor();
    }
};

void toShell(const QString& path)
{
    xfTrace(QStringLiteral("ExecuteObject HTTP xfShellExecute"));
    xfShellExecute(nullptr, QString(), path.trimmed(), QString(), QString(), 1);
}

} // namespace

// Resolves the link first and then chooses by its kind. The result is 1 when the link went to the
// shell, to another program or to a host command, and 0 when nothing was done, when a mail or
// signed document was handled, or when OpenReceivedFile took the object.
int xf400UIEnvironmentControl::ExecuteObject(const QString& link, xfFormatModel* format)
{
    xfTrace(QStringLiteral("ExecuteObject"));
    if (!format)
        return 0;
    xfObjectURL object;
    prepareForegroundLink(object, link, format);
    QString local;
    int kind = 0;
    const int result = object.ResolveURL(link, local, kind);
    // The extension keeps its dot and is put in upper case, so the comparisons below use forms
    // such as ".PDF" and hold for either case of the file name.
    const QString extension = object.m_extension.toUpper();
    xfTrace(QStringLiteral("ExecuteObject : %1").arg(local));
    // Not every kind resolves to a file. With the link itself as the fallback, such links still
    // reach the switch, which decides by kind and not by this path.
    if (local.isEmpty() || result != 3)
        local = link;
    if (local.isEmpty())
        return 0;
    xfTrace(QStringLiteral("ExecuteObject Object Exist"));
    switch (kind) {
    // These two kinds are the only ones that leave the switch and go on to the choice by extension
    // below; the others return from inside it.
    case xfObjectURL::kindHttp:
    case xfObjectURL::kindServerImage:
        break;
    case xfObjectURL::kindFtp:
    case xfObjectURL::kindFile:
        xfTrace(QStringLiteral("ExecuteObject FTP"));
        xfShellExecute(nullptr, QString(), local, QString(), QString(), 1);
        return 1;
    case xfObjectURL::kindNotes:
        xfStartDocumentViewer(link);
        return 1;
    case xfObjectURL::kindExec:
        xfTrace(QStringLiteral("ExecuteObject AS_INTERACTIVE_URL"));
        return RunInteractiveURL(link, format);
    case xfObjectURL::kindExei:
        xfTrace(QStringLiteral("ExecuteObject AS_INTERACTIVE_SERVICE"));
        return RunInteractiveService(link, format);
    case xfObjectURL::kindMailto:
        xfTrace(QStringLiteral("ExecuteObject MAILTO"));
        OpenWithShell(link);
        return 1;
    case xfObjectURL::kindSqli:
        xfTrace(QStringLiteral("ExecuteObject INTERACTIVE_SQL_SERVICE"));
        return RunQueryCommand(link, format, nullptr);
    default:
        return 0;
    }
    xfTrace(QStringLiteral("ExecuteObject HTTP"));

    // Mails and signed documents. Local paths keep their case: the file
    // system here tells cases apart.
    if (extension == QLatin1String(".EML") || extension == QLatin1String(".QVM") || extension == QLatin1String(".P7M")
        || extension == QLatin1String(".TSR")) {
        xfObjectURL received;
        received = object;
        received.m_resolvedAddress = local;
        // For these types the base name decides: names that start with QVMAIL_ are shown by a host
        // program, others are opened as received files.
        if (extension != QLatin1String(".EML")) {
            const QString title = QFileInfo(local).completeBaseName();
            if (title.startsWith(QLatin1String("QVMAIL_"), Qt::CaseInsensitive)) {
                // A mail the attachments application keeps: its own program
                // shows it.
                const QString program = setting(xfCompanionSettings::kAttachmentMailProgram,
                                                xfCompanionSettings::kAttachmentMailProgramDefault);
                const QString call = callOf(xfGetProfileString(S("SezioneApplicazioni"), S("AttachmentLibrary"),
                                                               S("QVDEMO")),
                                            program);
                if (!call.isEmpty())
                    RunInteractiveURL(QStringLiteral("exei://%1 PARM('%2' 'I')").arg(call, quoted(title.right(18))),
                                      format);
            } else {
                OpenReceivedFile(received);
            }
        } else {
            QString viewer;
            // With component 30 present the mail goes through OpenReceivedFile; without it the
            // shell picks a program. Printing a mail asks for the same component.
            if (GetComponentPath(30, viewer, 1))
                OpenReceivedFile(received);
            else
                xfShellExecute(nullptr, QString(), local, QString(), QString(), 1);
        }
        return 0;
    }

    // The setting is a list separated by semicolons and compared with the start of the display
    // file's name. It marks the screens whose objects are opened as received files.
    const QStringList prefixes = setting(xfCompanionSettings::kAttachmentScreenPrefixes,
                                         xfCompanionSettings::kAttachmentScreenPrefixesDefault)
                                     .split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const bool attachmentsScreen = startsWithAny(displayFileOf(format).name, prefixes);
    // Example: a .PDF goes to the shell from an ordinary screen but on to OpenReceivedFile from an
    // attachments screen. A .CGI goes on from either, and the three sound and film types go to the
    // shell from either.
    if ((!attachmentsScreen && extension != QLatin1String(".CGI")) || extension == QLatin1String(".MP3")
        || extension == QLatin1String(".WAV") || extension == QLatin1String(".AVI")) {
        toShell(local);
        return 1;
    }
    // Tests the end of the path in use, not the extension the link object reported. These images
    // go to the shell even from an attachments screen.
    if (local.endsWith(QLatin1String(".TIF"), Qt::CaseInsensitive)) {
        toShell(local);
        return 1;
    }
    object.m_resolvedAddress = local;
    // A zero from OpenReceivedFile means that it did not take the object, and the shell gets it
    // instead. The resolved address must be set before the call, since the object is what is
    // passed on.
    if (!OpenReceivedFile(object)) {
        toShell(local);
        return 1;
    }
    // The copy stays in the objects cache (a hidden attribute means nothing
    // here: the cache folder is private).
    return 0;
}

int xf400UIEnvironmentControl::RunInteractiveURL(const QString& link, xfFormatModel* format)
{
    if (xfJobModel* job = jobOf(format))
        job->RunCommand(link.mid(7), 0);
    return 1;
}

int xf400UIEnvironmentControl::RunQueryCommand(const QString& link, xfFormatModel* format, const QString* title)
{
    // Builds a command with fixed positions: between the parentheses come 19 blanks, the title in
    // 50 characters and the query in 4016, 4085 in all. Longer values are cut and shorter ones
    // padded, because a shift of one character would move everything after it. A missing title
    // becomes 50 blanks.
    const QString program = setting(xfCompanionSettings::kQueryProgram, xfCompanionSettings::kQueryProgramDefault);
    const QString command = QStringLiteral("exec://") + program + QLatin1Char('(') + QString(19, QLatin1Char(' '))
                            + (title ? *title : QStringLiteral(" ")).leftJustified(50, QLatin1Char(' '), true)
                            + link.mid(7).leftJustified(4016, QLatin1Char(' '), true) + QLatin1Char(')');
    return RunInteractiveURL(command, format);
}

int xf400UIEnvironmentControl::RunInteractiveService(const QString& link, xfFormatModel* format)
{
    xfJobModel* job = jobOf(format);
    // The answer is 1 here too, so callers cannot tell from the result whether the service ran.
    if (!job || !job->GetSession())
        return 1;
    // The service answers with what the client is to do (OPEN, PRINT ...)
    // as its action; the job's request counts only a PROCEED as success, so
    // the answer is judged here: any action the host sent is processed.
    job->GetDecoder().m_action.clear();
    // The decoder belongs to the job and outlives this call. The action has to be cleared before
    // the command, or one left by an earlier answer would be carried out again when this service
    // sends none.
    job->RunJobCommandToFile(format, link.mid(7), QString(), false, QStringLiteral("EXECI"));
    const QString action = job->GetDecoder().m_action;
    // Processing needs three things: a body, an action, and no program error reported by the
    // decoder.
    if (job->GetSession()->GetBodyLength() > 0 && !action.isEmpty() && job->GetDecoder().m_actionCode != xfActionProgramError)
        ProcessInteractiveServiceResponse(job->GetDecoder(), format);
    return 1;
}

int xf400UIEnvironmentControl::ProcessInteractiveServiceResponse(const xfQuovane400Response& answer,
                                                                xfFormatModel* format)
{
    const QString action = answer.m_action.toUpper();
    xfTrace(QStringLiteral("ProcessInteractiveServiceResponse - ACTION = %1").arg(action));
    const QString result = answer.m_commandResult;
    const QString savePath = answer.m_savePath;
    // Must come before any action is carried out: requests made by the host itself take the road
    // that asks the user first. That road comes back here after a Yes, with the depth lowered by
    // one.
    if (InHostAction())
        return ProcessHostServiceResponse(answer, format);
    if (action == QLatin1String("OPEN") || action == QLatin1String("OPENDELETE") || action == QLatin1String("PRINT")) {
        // Whoever started the service, what it names is the host's choice:
        // only an object it has just delivered is opened or printed.
        const QString local = deliveredCopy(result, format);
        // An empty copy covers each reason deliveredCopy has for turning a path down; the user
        // sees the path the host sent.
        if (local.isEmpty()) {
            ShowOutputMessage(QStringLiteral("Richiesta dell'host di %1 \"%2\" rifiutata: non è un oggetto inviato "
                                             "dall'host.")
                                  .arg(action == QLatin1String("PRINT") ? QStringLiteral("stampare")
                                                                        : QStringLiteral("aprire"),
                                       result));
            return 1;
        }
        if (action == QLatin1String("OPEN")) {
            // Passes the host's path, so that ExecuteObject can judge the link's kind and choose
            // the viewer by extension.
            ExecuteObject(result, format);
            return 1;
        }
        if (action == QLatin1String("OPENDELETE")) {
            // Works on the local copy, because the host's object is removed right afterwards. The
            // removal must stay last: once it is done, nothing could be fetched any more.
            ExecuteObject(local, format);
            if (xfQuovane400Session* session = sessionOf(format))
                session->RemoveIFSObject(result);
            return 1;
        }
        // Mails are printed by component 30 with its /p switch, everything else by the shell's
        // "print" verb. If the component is missing, a mail is not printed.
        const QString extension = xfGetFileExtension(local).toUpper();
        if (extension != QLatin1String(".EML") && extension != QLatin1String(".QVM")) {
            xfShellExecute(nullptr, QStringLiteral("print"), local, QString(), QString(), 0);
        } else {
            QString viewer;
            if (GetComponentPath(30, viewer, 1))
                StartProcess(viewer, {QStringLiteral("/p"), local}, 0, 0x20);
        }
    } else if (action == QLatin1String("SAVEDELETE")) {
        if (savePath.isEmpty())
            return 1;
        const QString target = saveTarget(savePath);
        if (target.isEmpty())
            return 1;
        // Asked before the transfer, so any answer but Yes leaves the existing file as it was and
        // fetches nothing.
        if (QFileInfo::exists(target)
            && xfMessageBox(QStringLiteral("Il file %1 esiste già. Sostituirlo con quello inviato dall'host?").arg(target),
                            xfMbYesNo | xfMbIconQuestion)
                   != xfIdYes)
            return 1;
        // The convert argument is 1 only for a SAVEPATH that ends in upper-case .XML; other files
        // are fetched with 0.
        if (xfQuovane400Session* session = sessionOf(format))
            fetchInto(*session, result, target, savePath.endsWith(QLatin1String(".XML")) ? 1 : 0);
    } else if (action == QLatin1String("CONVERTSAVEDELETE")) {
        if (savePath.isEmpty())
            return 1;
        QString temp;
        xfGetTempFileName(temp, QStringLiteral("@QV"));
        xfQuovane400Session* session = sessionOf(format);
        // SaveQueryAnswerAsWorkbook takes over the temporary file and removes it. When the
        // transfer fails it is not called, so the file is removed in the branch below.
        if (!temp.isEmpty() && session && session->GetIFSObject(result, temp, 1, 1, 0) == 1)
            SaveQueryAnswerAsWorkbook(answer, format, temp);
        else if (!temp.isEmpty())
            xfRemoveFile(temp, false);
    } else if (action == QLatin1String("SIGNGROUP")) {
        QString signer;
        if (result.isEmpty() || !GetComponentPath(25, signer, 1))
            return 1;
        xfFormatModel* top = topOf(format);
        xfJobModel* job = jobOf(format);
        // The values go to the signing program through an XML file; its argument list holds
        // nothing but /F and the path of that file.
        xfXmlCmdLine line;
        line.AddArgument(QStringLiteral("ACTION"), action);
        line.AddArgument(QStringLiteral("HOST"), GetHostPortString());
        line.AddArgument(QStringLiteral("USER"), GetUser());
        line.AddArgument(QStringLiteral("PWD"), GetPassword());
        line.AddArgument(QStringLiteral("K18"), top ? top->m_header[xfFormatModel::JobKey] : QString());
        line.AddArgument(QStringLiteral("JOB"), job ? job->GetJobName() : QString());
        line.AddArgument(QStringLiteral("APPNAME"), GetSettingsSection());
        line.AddArgument(QStringLiteral("QVAPPN"), xfCurrentSessionConfig().QVAPPN);
        line.AddArgument(QStringLiteral("QVSESI"), xfCurrentSessionConfig().QVSESI);
        line.AddArgument(QStringLiteral("OUTFILE"), result);
        QString file;
        xfGetTempFileName(file, QStringLiteral("@QV"));
        if (!file.isEmpty() && line.SaveToFile(file) == 1) {
            // Once started, the program still has to read the file, so it is left in place. It is
            // removed here only when the start failed and nobody will read it.
            if (!StartProcess(signer, {QStringLiteral("/F") + file}, 0, 0x20))
                xfRemoveFile(file, false);
        }
    }
    return 1;
}

int xf400UIEnvironmentControl::ProcessHostServiceResponse(const xfQuovane400Response& answer, xfFormatModel* format)
{
    // The host asked for this on its own: each action says what it will do
    // and waits for Yes; opening and printing take only an object the host
    // has just delivered into the objects cache.
    const QString action = answer.m_action.toUpper();
    // Trimmed once here, so that the question shown, the lookup in the cache and the removal on
    // the host use the same path.
    const QString result = answer.m_commandResult.trimmed();
    const QString savePath = answer.m_savePath;
    if (action == QLatin1String("OPEN") || action == QLatin1String("OPENDELETE") || action == QLatin1String("PRINT")) {
        const bool print = action == QLatin1String("PRINT");
        const QString local = deliveredCopy(result, format);
        if (local.isEmpty()) {
            ShowOutputMessage(QStringLiteral("Richiesta dell'host di %1 \"%2\" rifiutata: non è un oggetto inviato "
                                             "dall'host.")
                                  .arg(print ? QStringLiteral("stampare") : QStringLiteral("aprire"), result));
            return 1;
        }
        // Asked only after the delivered copy was found, so the question can show the local path
        // that will really be opened or printed.
        const bool yes = ConfirmHostAction(
            (print ? QStringLiteral("Stampare il file inviato dall'host?\n%1")
                   : QStringLiteral("Aprire il file inviato dall'host?\n%1"))
                .arg(local));
        if (yes) {
            const QString extension = xfGetFileExtension(local).toUpper();
            if (print && (extension == QLatin1String(".EML") || extension == QLatin1String(".QVM"))) {
                QString viewer;
                if (GetComponentPath(30, viewer, 1))
                    StartProcess(viewer, {QStringLiteral("/p"), local}, 0, 0x20);
            } else {
                // Goes straight to the shell instead of through ExecuteObject: the depth is still
                // raised here, and the choice by kind of link is not needed for a file known to
                // lie in the cache.
                xfShellExecute(nullptr, print ? QStringLiteral("print") : QString(), local, QString(), QString(),
                               print ? 0 : 1);
            }
        }
        // Stands outside the Yes branch: the host's object is removed after a No as well. Only a
        // refused path, which returned above, skips it.
        if (action == QLatin1String("OPENDELETE"))
            if (xfQuovane400Session* session = sessionOf(format))
                session->RemoveIFSObject(result);
        return 1;
    }
    if (action == QLatin1String("SAVEDELETE") || action == QLatin1String("CONVERTSAVEDELETE")) {
        if (savePath.isEmpty())
            return 1;
        // Worked out before the question so that the user sees the final path, not the one the
        // host sent. A refused name ends here without a question.
        const QString target = saveTarget(savePath);
        if (target.isEmpty())
            return 1;
        const QString question = QFileInfo::exists(target)
                                     ? QStringLiteral("Sostituire il file %1 con quello inviato dall'host?")
                                     : QStringLiteral("Salvare il file inviato dall'host come %1?");
        if (!ConfirmHostAction(question.arg(target)))
            return 1;
        // Asked and answered: the user's road does the rest.
        const HostActionScope answered(m_hostActionDepth, -1);
        // Fetched here rather than by the user's road, which would ask a second time whether an
        // existing file may be replaced. The question above has already covered that.
        if (action == QLatin1String("SAVEDELETE")) {
            if (xfQuovane400Session* session = sessionOf(format))
                fetchInto(*session, result, target, savePath.endsWith(QLatin1String(".XML")) ? 1 : 0);
            return 1;
        }
        // The lowered depth is what ends the round trip: with it unchanged, the call would be sent
        // back here and ask again. The target is worked out once more from the same SAVEPATH when
        // the workbook is saved.
        return ProcessInteractiveServiceResponse(answer, format);
    }
    if (action == QLatin1String("SIGNGROUP")) {
        if (result.isEmpty() || !ConfirmHostAction(QStringLiteral("Avviare la firma del gruppo di documenti "
                                                                  "richiesta dall'host?\n%1")
                                                       .arg(result)))
            return 1;
        // Same pattern as for saving: a Yes lowers the depth until the end of this block, and the
        // signing itself is done by the user's road.
        const HostActionScope answered(m_hostActionDepth, -1);
        return ProcessInteractiveServiceResponse(answer, format);
    }
    return 1;
}

void xf400UIEnvironmentControl::FetchServiceOutput(const QString& ifsPath, xfFormatModel* format)
{
    // The queue entry holds the path of an answer stored on the host. It is copied to a temporary
    // file, decoded and then processed like an answer that came directly.
    xfTrace(QStringLiteral("ExeiOutManager"));
    QString temp;
    xfGetTempFileName(temp, QStringLiteral("@QV"));
    // Uses the job of the active session, not that of the format; the format only goes along to
    // the processing.
    auto* job = dynamic_cast<xfJobModel*>(m_activeSessionJob);
    if (!temp.isEmpty() && job && job->GetSession()) {
        xfTrace(QStringLiteral("ExeiOutManager - GetIFSObject"));
        if (job->GetSession()->GetIFSObject(ifsPath, temp, 1, 1, 0) == 1) {
            xfTrace(QStringLiteral("ExeiOutManager - GetIFSObject ok"));
            xfQuovane400Response answer;
            answer.DecodeHostResponse(temp);
            ProcessInteractiveServiceResponse(answer, format);
        }
    }
    // Runs for success and failure alike. It has to come after the processing, as the answer was
    // decoded from this file.
    if (!temp.isEmpty())
        xfRemoveFile(temp, false);
    xfTrace(QStringLiteral("ExeiOutManager - End"));
}

int xf400UIEnvironmentControl::RetrieveHostMessages(xfFormatModel* format)
{
    // Guards against being entered again while a retrieval is still running, for example from an
    // event handled during a host call. The second call returns 0 at once.
    if (m_hostMessageBusy)
        return 0;
    m_hostMessageBusy = 1;
    // Resets the flag on every way out, including the early returns below; a flag left at 1 would
    // block message retrieval for good.
    struct Clear {
        int& flag;
        ~Clear() { flag = 0; }
    } clear{m_hostMessageBusy};

    xfJobModel* job = jobOf(format);
    xfFormatModel* top = topOf(format);
    if (xfCompareVersions(gatewayBuild(), QStringLiteral("4.0.0.1")) >= 0) {
        if (!job)
            return 0;
        // The job number comes first and the program key of the top format second. If both are
        // empty, the host program receives six blanks.
        QString second = job->GetJobNumber();
        if (second.isEmpty() && top)
            second = top->m_header[xfFormatModel::ProgramKey];
        // Padding to six characters comes before the quoting: 123 becomes 123 and three blanks.
        // The other way round, the cut could split a doubled apostrophe and end the literal too
        // early.
        const QString command = QStringLiteral("CALL QVRTVM PARM('%1' '%2' '%3')")
                                    .arg(quoted(job->GetJobName()),
                                         quoted(second.leftJustified(6, QLatin1Char(' '), true)), quoted(GetUser()));
        OpenDocument(command, 1);
        return 1;
    }
    xfQuovane400Session* session = sessionOf(format);
    if (!session || !top)
        return 0;
    // Leaves its answer in the session's body, which is read just below. Without a job the
    // environment's own job name is used.
    session->DisplayJobLog(job ? job->GetJobName() : GetJobName(), top->m_header[xfFormatModel::JobKey],
                           top->m_header[xfFormatModel::ProgramKey]);
    const QByteArray body = session->GetBody();
    if (body.isEmpty())
        return 0;
    xfQuovane400Response answer;
    answer.DecodeHostResponseBuffer(body.constData(), body.size());
    ProcessInteractiveServiceResponse(answer, format);
    return 1;
}

int xf400UIEnvironmentControl::ProcessActionQueue(xfQuovane400MessageList& queue, xfFormatModel* format)
{
    // Nothing here comes from a gesture of the user.
    const HostActionScope hostAction(m_hostActionDepth, +1);
    // Tested anew on every turn, so entries added while an action runs are carried out in the same
    // call. The queue is empty at the end.
    while (!queue.IsEmpty()) {
        // The entry leaves the queue before it is run. An action that leads back to this queue
        // then cannot start the same entry again.
        const std::unique_ptr<xfQuovane400Message> entry = queue.RemoveAt(0);
        switch (entry->m_type) {
        case 95: StartClientInstance(entry->m_text); break;
        case 96: FetchServiceOutput(entry->m_text, format); break;
        case 98: SendFileByMail(entry->m_text); break;
        case 99: RunProgram(entry->m_text); break;
        // Other types are dropped: they have already been taken out of the queue and are not kept
        // for later.
        default: break;
        }
    }
    return 0;
}

void xf400UIEnvironmentControl::RunPostItCommand()
{
    if (!xfCurrentSessionConfig().QVNOTE || xfCompareVersions(gatewayBuild(), QStringLiteral("5.0.0.3")) < 0)
        return;
    WaitCursor wait;
    runAsNewSession(*this, QStringLiteral("CALL QVPSTITC"));
}

void xf400UIEnvironmentControl::RunPrinterCommand()
{
    // A configured program wins. Otherwise QVPRTR is called, with a third parameter unless
    // QVENCHGU is '*': for user ANNA, '*' gives PARM('*LOCAL' 'ANNA'), 'Y' adds 'Y', and other
    // values add 'N'.
    const xfSessionConfig& config = xfCurrentSessionConfig();
    QString command;
    if (!config.QVPEPPB.trimmed().isEmpty())
        command = callOf(config.QVPELPB, config.QVPEPPB);
    else if (config.QVENCHGU == '*')
        command = QStringLiteral("CALL QVPRTR PARM('*LOCAL' '%1')").arg(quoted(GetUser()));
    else
        command = QStringLiteral("CALL QVPRTR PARM('*LOCAL' '%1' '%2')")
                      .arg(quoted(GetUser()), config.QVENCHGU == 'Y' ? QStringLiteral("Y") : QStringLiteral("N"));
    // Empty only when the configured program or library was refused by callOf. QVPRTR is not used
    // as a stand-by in that case.
    if (command.isEmpty())
        return;
    WaitCursor wait;
    runAsNewSession(*this, command);
}

void xf400UIEnvironmentControl::RunServiceCommand(int code)
{
    const xfSessionConfig& config = xfCurrentSessionConfig();
    QString command;
    // Gives the command for one button: nothing when it is switched off, the fallback when no
    // program is configured, else a call of the configured one. A refused name leaves the command
    // empty and does not bring back the fallback.
    auto choose = [&](bool on, const QString& library, const QString& program, const char* fallback) {
        if (!on)
            return;
        command = program.trimmed().isEmpty() ? S(fallback) : callOf(library, program);
    };
    switch (code) {
    case 5000: choose(config.QVENDUJ != 0, config.QVPELDU, config.QVPEPDU, "CALL QVLISTJOBC"); break;
    case 5001: choose(config.QVENWAJ != 0, config.QVPELWA, config.QVPEPWA, "CALL QVWAJR"); break;
    case 5002: choose(config.QVENMSG != 0, config.QVPELGM, config.QVPEPGM, "CALL QVMSGR"); break;
    case 5003:
        // '*' and 'N' switch this command off. Of the values that are left, 'Y' is passed on as
        // 'Y' and the rest as 'N', unless a program of its own is configured.
        if (config.QVENMSOS != '*' && config.QVENMSOS != 'N') {
            command = config.QVPEPMQ.trimmed().isEmpty()
                          ? QStringLiteral("CALL QVMSGN PARM('%1' '' '')")
                                .arg(config.QVENMSOS == 'Y' ? QStringLiteral("Y") : QStringLiteral("N"))
                          : callOf(config.QVPELMQ, config.QVPEPMQ);
        }
        break;
    default: break;
    }
    if (!command.isEmpty())
        runAsNewSession(*this, command);
}

void xf400UIEnvironmentControl::SaveQueryAnswerAsWorkbook(const xfQuovane400Response& answer, xfFormatModel* format,
                                                         const QString& file)
{
    (void)format;
    const QString target = saveTarget(answer.m_savePath);
    xfFormatModel scratch;
    xfQQueryFile query;
    // The answer is loaded into a scratch model, with its rows in a subfile named RECORDS; that
    // name is used again below to find them.
    const int loaded = query.Load(file, &scratch, 1, QStringLiteral("RECORDS"));
    // The file belongs to this method from the call on, so it is removed before the first return,
    // whether or not it could be loaded.
    xfRemoveFile(file, false);
    if (!loaded || target.isEmpty())
        return;
    const QString code = query.m_sqlCode.trimmed();
    // An empty code counts as success like "0". Any other code, warnings included, stops here with
    // a message.
    if (!code.isEmpty() && code != QLatin1String("0")) {
        // A failed query writes no workbook; the user is told why.
        const QString message = code == QLatin1String("-104") ? QStringLiteral("SQL SINTAX ERROR") : query.m_sqlMessage;
        xfMessageBox(QStringLiteral("INTERACTIVE SQL SERVICE FAILED (%1) MESSAGE:%2 CPF:%3 CPD:%4 SQLSTATE:%5 TEXT:%6")
                         .arg(code, message, query.m_sqlCpf, query.m_sqlCpd, query.m_sqlState, query.m_sqlErrorTokens),
                     xfMbOk | xfMbIconError);
        return;
    }
    QString notification;
    // Kept for the case of no rows: it is written only when the subfile turns out to be empty.
    if (code == QLatin1String("0") && query.m_sqlMessage.trimmed() == QLatin1String("NO QUERY RESULTS"))
        notification = QStringLiteral("INTERACTIVE SQL SERVICE NOTIFICATION (%1) MESSAGE:%2 TEXT:%3")
                           .arg(code, query.m_sqlMessage, query.m_sqlErrorTokens);

    auto* rows = dynamic_cast<xfSubfileModelEx*>(scratch.FindFormat(QStringLiteral("RECORDS")));
    // A missing subfile counts as zero rows, which also makes it safe to use the pointer inside
    // the branch below.
    const int rowCount = rows ? rows->GetAllRows().GetSize() : 0;
    if (rowCount > 0) {
        // Positions of the visible fields, so that hidden ones leave no gap in the sheet: with
        // fields 0, 1 and 2 and field 1 hidden, the list is 0, 2 and field 2 lands in column 2.
        QList<int> shown;
        for (int i = 0; i < rows->GetFormatFieldCount(); ++i)
            if (const xfFieldModel* column = rows->GetFormatField(i); column && !column->IsHidden())
                shown << i;
        // One row more than the data, for the headings: 10 records need 11 rows. Rows and columns
        // of the sheet count from 1, hence the c + 1 and r + 2 below.
        xfExcelAutomation book(rowCount + 1, int(shown.size()), 0);
        for (int c = 0; c < shown.size(); ++c) {
            xfFieldModel* column = rows->GetFormatField(shown[c]);
            book.SetColumnWidth(column->Def().m_Length + 1, 1, c + 1);
            // A field without a column heading shows its name, so that no column is left without a
            // title.
            QString heading = column->GetColumnHeading().trimmed();
            if (heading.isEmpty())
                heading = column->m_Name;
            book.WriteStringCell(heading, 1, c + 1);
            book.SetCellBold(1, c + 1);
        }
        for (int r = 0; r < rowCount; ++r) {
            xfSubfileRow* row = rows->GetAllRows().GetAt(r);
            // A missing row is passed over, but r still counts it: its line in the sheet stays
            // blank and the later records keep their places.
            if (!row)
                continue;
            for (int c = 0; c < shown.size(); ++c) {
                xfFieldModel* column = rows->GetFormatField(shown[c]);
                // A row can hold fewer fields than the format describes; the missing ones are
                // written as empty text.
                xfFieldModel* cell = shown[c] < row->GetFieldCount() ? row->GetField(shown[c]) : nullptr;
                const QString value = cell ? cell->GetValue() : QString();
                bool number = false;
                const double n = value.trimmed().toDouble(&number);
                if (number && column->Def().m_DataType == QLatin1Char('N'))
                    book.WriteDoubleCell(n, r + 2, c + 1, column->Def().m_Decimals);
                else
                    book.WriteStringCell(value, r + 2, c + 1);
            }
        }
        book.SaveWorkbook(target);
    } else if (!notification.isEmpty()) {
        // With no rows the notice is the whole content, placed in row 2 of a one-column sheet.
        // With neither rows nor notice, no workbook is written.
        xfExcelAutomation book(2, 1, 0);
        book.WriteStringCell(notification, 2, 1);
        book.SaveWorkbook(target);
    }
}

namespace {

// Whether `name` is a record format of `library`: the format table asked
// through the SQL program. 1 yes, 0 no, -1 when no answer came back.
int isRecordFormat(xfQuovane400Session& session, const QString& library, const QString& name)
{
    // The library goes into the statement as it is, so the caller must have checked it as an IBM i
    // name. The name is a literal and is quoted here.
    const QString query = QStringLiteral("SELECT XFFMTN FROM %1/QVFMT WHERE XFFMTN = '%2'")
                              .arg(library, xfQuoteLiteralText(name));
    QString answerFile;
    xfGetTempFileName(answerFile, QStringLiteral("@SQ"));
    if (answerFile.isEmpty())
        return -1;
    // Stays -1 until an answer has really been loaded, so that a failed query is not mistaken for
    // "no such format".
    int found = -1;
    if (session.RunSqlQuery(query, answerFile, 60) > 0) {
        xfFormatModel scratch;
        xfQQueryFile answer;
        if (answer.Load(answerFile, &scratch, 1, QStringLiteral("RECORDS"))) {
            auto* rows = dynamic_cast<xfSubfileModelEx*>(scratch.FindFormat(QStringLiteral("RECORDS")));
            // A loaded answer without rows, or without the RECORDS subfile, counts as a plain no.
            found = rows && rows->GetAllRows().GetSize() > 0 ? 1 : 0;
        }
    }
    xfRemoveFile(answerFile, false);
    return found;
}

} // namespace

void xf400UIEnvironmentControl::EditHelpDocument(const QString& text, const QString& library, const QString& key,
                                                 const QString& number1, const QString& number2,
                                                 const QString& documentKey, const QString& customisation)
{
    // The session comes from the active job, as there is no format to take it from. Without one
    // nothing can be read or saved, so the editor is not opened.
    auto* job = dynamic_cast<xfJobModel*>(m_activeSessionJob);
    xfQuovane400Session* session = job ? job->GetSession() : nullptr;
    if (!session)
        return;
    // The library names host tables and the help's IFS folder.
    const QString helpLibrary = library.trimmed();
    // Checked before first use: isRecordFormat below puts this name into its SQL statement
    // unquoted.
    if (!xfIsValidIbmiName(helpLibrary)) {
        xfTrace(QStringLiteral("EditHelpDocument - library %1 refused").arg(library));
        return;
    }
    // Three parts of 10 characters; a shorter key is blank on the right.
    const QString whole = key.leftJustified(30, QLatin1Char(' '));
    // Positions 1 to 10 are the record format, 11 to 20 the display file and the last 10 the
    // field. The padding above lets a short key be cut the same way, its missing parts coming out
    // empty.
    QString format = whole.left(10).trimmed();
    const QString displayFile = whole.mid(10, 10).trimmed();
    QString field = whole.right(10).trimmed();

    // A generic field ("*") or a menu function ("+") is kept as the field;
    // so is a name that the library has no record format of.
    bool fieldEntry = false;
    // The asterisk counts anywhere in the name, the plus sign only at its start. The host is not
    // asked about either.
    if (format.contains(QLatin1Char('*')) || format.startsWith(QLatin1Char('+'))) {
        fieldEntry = true;
    } else if (field.isEmpty() && !format.isEmpty()) {
        // Reached only when the key has a format but no field. If both are given, the entry is
        // taken as it stands and no query is run.
        if (!xfIsValidIbmiName(format)) {
            xfTrace(QStringLiteral("EditHelpDocument - format %1 refused").arg(format));
            return;
        }
        const int found = isRecordFormat(*session, helpLibrary, format);
        if (found < 0) {
            // Without an answer the entry's kind is unknown: a format must
            // not be linked as a field.
            xfTrace(QStringLiteral("EditHelpDocument - no answer on format %1").arg(format));
            return;
        }
        fieldEntry = found == 0;
    }
    // The name moves from the format to the field, replacing what the field held. It must be
    // copied before the format is cleared, because the empty format later marks the entry as a
    // field entry.
    if (fieldEntry) {
        field = format;
        format.clear();
    }

    // The document the row names is shown while it is edited.
    QString documentPath;
    // Fills documentPath. It stays empty when there is nothing to show, and the editor then opens
    // without a document beside it.
    session->GetHelpDocument(xfCurrentRequestConfig(), documentKey, helpLibrary, documentPath);
    if (!documentPath.isEmpty()) {
        xfObjectURL object(documentPath, helpLibrary);
        object.LoadConnectionSettings();
        object.m_synchronisedImage = 1;
        object.m_httpFirst = 1;
        QString local;
        int kind = 0;
        // Showing the document is optional: if it cannot be resolved, the editing goes on without
        // it.
        if (object.ResolveURL(documentPath, local, kind) == 3 && !local.isEmpty()) {
            object.m_resolvedAddress = local;
            OpenReceivedFile(object);
        }
    }

    // The model whose help is managed (it outlives the dialog): a format for
    // a format entry. The editor holds format models only; a field entry
    // passes none.
    std::unique_ptr<xfFormatModel> model = fieldEntry ? nullptr : std::make_unique<xfFormatModel>();
    // Declared after the model so that it is destroyed before it; the dialog holds a bare pointer
    // to that model.
    xfHelpEditDialog dialog(xfGetMainWindow());
    xfHelpEditor& editor = dialog.m_editor;
    // A row with a customisation key is an existing document: it is changed
    // under its key. A new one gets its key from the host when it is saved
    // (a key given here would overwrite the row it names).
    const bool existing = !customisation.isEmpty();
    editor.m_mode = existing ? 2 : 1;
    xfQVHDC& record = editor.m_document;
    record.m_title = text;
    // Blank or non-numeric text becomes 0, as toInt gives 0 when it cannot read a number.
    record.m_number1 = number1.trimmed().toInt();
    record.m_number2 = number2.trimmed().toInt();
    record.m_customisationKey = customisation;
    record.m_documentPath = documentPath;
    if (existing)
        record.m_key = documentKey.trimmed();

    xfCustomKeys& keys = editor.m_keys;
    keys.m_displayFileLibrary = helpLibrary;
    // Two forms of the same library are kept: the plain name above and the encoded one here.
    keys.m_library = EncodeNameChars(helpLibrary);
    // A leading QV is cut, so QVCUST becomes CUST. This has to come after isRecordFormat, which
    // looks the format up under its full name.
    if (format.startsWith(QLatin1String("QV")))
        format = format.mid(2);
    keys.m_recordFormat = format;
    keys.m_displayFile = displayFile;
    keys.m_field = field;
    // These flags follow from the final texts, so they must be set after the cut above and after a
    // name has moved from format to field. A field entry ends with the format flag at 0 and the
    // field flag at 1.
    keys.m_recordFormatSelected = format.isEmpty() ? 0 : 1;
    keys.m_displayFileSelected = displayFile.isEmpty() ? 0 : 1;
    keys.m_fieldSelected = field.isEmpty() ? 0 : 1;

    // Null for a field entry. Ownership stays with this method, so the model must live until
    // RunEditor has returned.
    dialog.m_model = model.get();
    xfGetHelpServices().RunEditor(dialog);
}

void xfInstallObjectExecution()
{
    // The callbacks hold no environment of their own but ask for it on each call, so they use the
    // one in place at that moment and not the one present at installation.
    xfSetObjectExecutor([](const QString& text, xfFormatModel* format) {
        return xfGetUIEnvironment()->ExecuteObject(text, format);
    });
    // Hands over the answer's own message list by reference, so the list is empty afterwards and a
    // second run on the same answer would repeat nothing.
    xfSetActionQueueRunner([](xfFormatModel* format, xfQuovane400ResponseEx& answer) {
        xfGetUIEnvironment()->ProcessActionQueue(answer.m_actionMessages, format);
    });
    xfSetHostMessagesRetriever([](xfFormatModel* format) { xfGetUIEnvironment()->RetrieveHostMessages(format); });
    // Reports 1 whatever SendToHelpAgent did, so the caller learns nothing about the delivery from
    // it.
    xfSetHelpAgentSender([](const QString& commandFile) {
        xfGetUIEnvironment()->SendToHelpAgent(commandFile);
        return 1;
    });
}
