// The session document: the road from a host command to a loaded display
// file, the title, the close and the document's commands.
#include "shell/xfDoc.h"

#include "subfile/xfActiveFormatsDlg.h"
#include "shell/xfSoftwareNotificationDialog.h"

#include "attachments/xfAttachmentsServices.h"
#include "environment/ui/xf400UIEnvironmentControl.h"
#include "environment/ui/xfMainWindowAccessors.h"
#include "environment/xfSessionConfig.h"
#include "environment/xfTrace.h"
#include "environment/xfUserProfile.h"
#include "foundation/ZDFFile.h"
#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfProcessUtils.h"
#include "foundation/xfResourceStrings.h"
#include "host/ui/xfMessageBox.h"
#include "host/xfQuovane400Session.h"
#include "model/xfDisplayFile.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfModelMessage.h"
#include "model/xfSubfileModel.h"
#include "platform/Seams.h"
#include "shell/xfChildFrame.h"
#include "shell/xfFormView.h"
#include "shell/xfMainFrame.h"
#include "shell/xfMultiDocTemplate.h"
#include "shell/xfSessionServices.h"
#include "shell/xfWaitMessage.h"
#include "shell/xfWaitMessageEx.h"
#include "views/xfFormatController.h"
#include "views/xfWaitCursor.h"

#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QTimer>

#include <memory>

namespace {

// String resource numbers. The texts for the job log question, the error code and the HTTP error
// pass through fill(), so their placeholders must stand in the order of the arguments given there.
constexpr int kMsgLoading = 57366;
constexpr int kMsgLoadFailed = 57395;
constexpr int kMsgEndedNormally = 57396;
// "Nessun programma è associato all'estensione del file. …"
constexpr int kMsgNoProgramForFile = 57420;
constexpr int kMsgNotAvailable = 57397;
constexpr int kMsgMonoSession = 57398;
constexpr int kMsgJobLogQuestion = 57469;
constexpr int kMsgRetry = 57470;
constexpr int kMsgErrorCode = 57471;
constexpr int kMsgHttpError = 57472;
constexpr int kMsgCloseWarning = 57373;
// How long the extracted display-file document stays for its viewer.
constexpr int kExtractedXmlLifeMs = 20000;

// `text` with each "%s" (and "%ld") replaced by the next argument.
QString fill(QString text, const QStringList& args)
{
    // The search resumes behind each inserted argument, so a "%s" inside a host message is left
    // alone: "Error %s: %s" with "1524" and "50%s" gives "Error 1524: 50%s".
    qsizetype from = 0;
    for (const QString& arg : args) {
        qsizetype s = text.indexOf(QLatin1String("%s"), from);
        qsizetype ld = text.indexOf(QLatin1String("%ld"), from);
        qsizetype at = s;
        qsizetype length = 2;
        // The earlier of the two placeholders is taken, with its own length: in "%ld of %s" the
        // first argument replaces the three characters at 0.
        if (ld >= 0 && (s < 0 || ld < s)) {
            at = ld;
            length = 3;
        }
        // Arguments beyond the last placeholder are dropped; placeholders without an argument stay
        // in the text.
        if (at < 0)
            break;
        text.replace(at, length, arg);
        from = at + arg.size();
    }
    return text;
}

// Gives the owner for message boxes and dialogs; a document without a template has none and passes
// null.
QWidget* mainWindowOf(xfMultiDocTemplate* t)
{
    return t ? static_cast<QWidget*>(t->GetMainFrame()) : nullptr;
}

void notifyEnvironment(xfModelMessage* message)
{
    xfGetEnvironment()->UpdateAllObservers(nullptr, message);
}

// These two codes steer both ShowProgramError(), which then offers the host messages, and
// EndJobOnError(), which then suppresses the QUIT.
bool isJobEndedOnError(const QString& errorCode)
{
    return errorCode == QLatin1String("1524") || errorCode == QLatin1String("1525");
}

} // namespace

xfDoc::xfDoc(xfMultiDocTemplate* docTemplate)
    : m_template(docTemplate)
{
}

// The environment is used here without a null test, so it has to outlive every document.
xfDoc::~xfDoc()
{
    xfTrace(QStringLiteral("xfDoc::~xfDoc()"));
    // Views can outlive the document, so each one still alive is told to let go of it first.
    for (const QPointer<xfFormView>& view : m_views)
        if (view)
            view->DetachFromDocument();
    xf400EnvironmentControl* env = xfGetEnvironment();
    // The environment's pointer leads to a member of this document and would dangle once the
    // document is gone. Another document's job is left in place.
    if (env->m_activeSessionJob == &m_job)
        env->m_activeSessionJob = nullptr;
    // The job model ends the host job as it goes (its QUIT request).
}

// ---------------------------------------------------------------------------
// Opening

bool xfDoc::OnOpenDocument(const QString& command)
{
    // The result is that of RunHostProgram(): true only when a display file was loaded.
    xfTrace(QStringLiteral("xfDoc::OnOpenDocument(%1)").arg(command));
    const xfSessionConfig& config = xfCurrentSessionConfig();
    xfMainFrame* frame = m_template ? m_template->GetMainFrame() : nullptr;
    if (config.QVMSM && frame)
        frame->RemoveKeepAliveEvents();
    // A hidden start shows the main window only once the first session's
    // form has sized it, and never maximised.
    if (config.QVWRID && frame && frame->TakeFirstShow()) {
        frame->hide();
        frame->setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    }
    return RunHostProgram(command);
}

// Returns the open dialog, or null when there is nothing to list. The dialog deletes itself on
// closing, so a caller must not keep the pointer beyond that.
xfActiveFormatsDlg* xfDoc::OpenActiveFormats()
{
    // A screen without active formats opens nothing.
    auto dialog = std::make_unique<xfActiveFormatsDlg>(mainWindowOf(m_template));
    if (!xfFillActiveFormats(*dialog, m_job.GetRootFormat()))
        return nullptr;
    // Up to here the unique_ptr would delete the dialog on an early return; from here the close
    // does, which is why the pointer is released before open(), a call that does not block.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    xfActiveFormatsDlg* shown = dialog.release();
    shown->open();
    return shown;
}

// Starts the host job and acts on the action code of its answer. True comes only from
// LoadDisplayFile(); the other ways out, whether an end, an error or an answer handled by a native
// dialog, return false, and the boxes shown here have then already informed the user.
bool xfDoc::RunHostProgram(const QString& command)
{
    // The job model takes the information system of the start request
    // (three digits when the code is a number and no server list exists).
    const int opened = m_job.OpenJob(command);
    // A reference to the job's own decoder, so whatever a dialog or a later request decodes shows
    // up in it. The action code beside it is a copy and has to be read again after each such step.
    xfQuovane400ResponseEx& answer = m_job.GetDecoder();
    int code = answer.m_actionCode;
    QWidget* owner = mainWindowOf(m_template);

    if (opened && code != xfActionProceed)
        return false;
    if (opened) {
        // --- attachments hook: a program whose first answer is the
        // attachment display file is answered by the native dialog, and no
        // document opens.
        if (xfIsAttachmentDisplayFile(answer.m_displayFileName)) {
            xfRunAttachmentsDialog(&m_job, m_job.GetSession(), answer, owner);
            return false;
        }
        // --- end of the attachments hook
        // A busy program: ask again, and the user after every N retries.
        const int retries = xfCurrentSessionConfig().QVRTRY;
        int counter = 0;
        while (code == xfActionRetry) {
            QString message = answer.m_message;
            if (message.isEmpty())
                message = xfLoadResourceString(kMsgRetry);
            if (counter >= retries
                && xfShowMessageBox(owner, message, xfMbRetryCancel | xfMbIconError) != xfIdRetry) {
                EndJobOnError();
                break;
            }
            xfQuovane400Session* session = m_job.GetSession();
            if (!session)
                break;
            session->SendRetry(answer.m_jobKey, answer.m_programKey, m_job.GetJobName());
            if (++counter > retries)
                counter = 0;
            if (session->GetBodyLength() > 0 && session->GetStatus() < 400) {
                code = answer.DecodeHostResponseBuffer(session->GetBuffer(), session->GetBodyLength());
                if (code == xfActionQuit)
                    xfShowMessageBox(owner, xfLoadResourceString(kMsgEndedNormally), xfMbOk | xfMbIconInformation);
            }
        }
        code = answer.m_actionCode;
        // --- software notices hook: the notice display file is answered by
        // its own dialog; the program goes on with the answer it leaves.
        if (code == xfActionProceed && xfIsNoticeAnswer(answer.m_displayFileName, answer.m_displayFileLibrary)) {
            xfRunSoftwareNotificationDialog(&m_job, m_job.GetSession(), answer, owner);
            // The dialog may have left another action code: proceed loads the display file, quit
            // takes the branch for an ended program, and anything else is reported as a program
            // error.
            code = answer.m_actionCode;
        }
        // --- end of the software notices hook
        if (code == xfActionProceed)
            return LoadDisplayFile();
        // An ended program still counts as a failed open. With an error code the box shows the
        // code and the message, without one the plain notice of a normal end.
        if (code == xfActionQuit) {
            if (!answer.m_errorCodeText.isEmpty())
                xfShowMessageBox(owner,
                                 fill(xfLoadResourceString(kMsgErrorCode), {answer.m_errorCodeText, answer.m_message}),
                                 xfMbOk | xfMbIconError);
            else
                xfShowMessageBox(owner, xfLoadResourceString(kMsgEndedNormally), xfMbOk | xfMbIconInformation);
            RememberMonoSessionJob();
            FinishOpen();
            return false;
        }
        ShowProgramError();
        EndJobOnError();
        return false;
    }

    // No display file came.
    xfQuovane400Session* session = m_job.GetSession();
    // Zero stands for no session, so the tests below can tell it from a real HTTP status.
    const long status = session ? long(session->GetStatus()) : 0;
    // A retry answer counts as a program error only when the HTTP exchange itself succeeded: with
    // status 200 it ends here, with 503 it goes on to the HTTP error box below.
    if (code == xfActionProgramError || (code == xfActionRetry && status < 400 && status != 0)) {
        // A retry the user cancelled ends like a program error.
        ShowProgramError();
        EndJobOnError();
        return false;
    }
    if (code == xfActionQuit) {
        // The notice of a normal end is withheld when the command holds all three marks, "###",
        // "<CMD1>" and "</CMD1>"; an error code is shown for such a command too.
        if (!answer.m_errorCodeText.isEmpty()) {
            xfShowMessageBox(owner, fill(xfLoadResourceString(kMsgErrorCode), {answer.m_errorCodeText, answer.m_message}),
                             xfMbOk | xfMbIconError);
        } else if (!(command.contains(QLatin1String("###")) && command.contains(QLatin1String("<CMD1>"))
                     && command.contains(QLatin1String("</CMD1>")))) {
            xfShowMessageBox(owner, xfLoadResourceString(kMsgEndedNormally), xfMbOk | xfMbIconInformation);
        }
        RememberMonoSessionJob();
        FinishOpen();
        return false;
    }
    // A job already running in single-session mode outranks the HTTP status: with 503 the user is
    // told about the running session, not about the error. Status 599 gets the general "not
    // available" text, as does a missing session.
    const bool monoBusy = xfCurrentSessionConfig().QVMSM && xfGetEnvironment()->m_jobRunning;
    if (status > 400 && status != 599 && !monoBusy)
        xfShowMessageBox(owner, fill(xfLoadResourceString(kMsgHttpError), {QString::number(status)}),
                         xfMbOk | xfMbIconError);
    else
        xfShowMessageBox(owner, xfLoadResourceString(monoBusy ? kMsgMonoSession : kMsgNotAvailable),
                         xfMbOk | xfMbIconInformation);
    return false;
}

// Loads the display file named by the answer into the root format, then the answer's own data.
// RunHostProgram() calls it once the action code is proceed, and its result becomes that of the
// whole open.
bool xfDoc::LoadDisplayFile()
{
    xfQuovane400ResponseEx& answer = m_job.GetDecoder();
    QWidget* owner = mainWindowOf(m_template);
    xf400EnvironmentControl* env = xfGetEnvironment();
    // Stays null when QVELCAR switches the wait box off, hence the test before Hide(). The version
    // of the main frame picks which of the two boxes is used.
    std::unique_ptr<xfWaitBox> wait;
    if (!xfCurrentSessionConfig().QVELCAR) {
        if (env->m_MainFrameVersion == 7)
            wait = std::make_unique<xfWaitMessageEx>(owner);
        else
            wait = std::make_unique<xfWaitMessage>(owner);
        QString text = xfLoadResourceString(kMsgLoading);
        if (text.isEmpty())
            text = QStringLiteral("Caricamento in corso ...");
        wait->Show(text);
    }
    xfFormatModel* root = m_job.GetRootFormat();
    xfDisplayFile file;
    // Only a result of exactly 1 counts as loaded; a job without a root format is treated like a
    // failed load.
    const bool loaded = root
                        && file.Load(m_job.GetSession(), answer.m_displayFileLibrary, answer.m_displayFileName,
                                     answer.m_displayFileCcsid, root)
                               == 1;
    // The answer is loaded after the display file, since both go into the same root format and the
    // data needs the formats to be there.
    if (loaded)
        root->Load(&answer);
    // The wait box has to go before the failure message opens.
    if (wait)
        wait->Hide();
    if (!loaded) {
        // The host program runs already: the keys of the answer let the
        // document's end send its QUIT, so no job is left behind.
        if (root) {
            root->m_header[xfFormatModel::JobKey] = answer.m_jobKey;
            root->m_header[xfFormatModel::ProgramKey] = answer.m_programKey;
        }
        xfShowMessageBox(owner, xfLoadResourceString(kMsgLoadFailed), xfMbOk | xfMbIconError);
        return false;
    }
    return true;
}

// An ordinary error only shows the host's message. For the codes of a job ended on error the host
// messages are fetched instead, after a question if xfAskBeforeJobLog() asks for one; a "no"
// leaves without fetching.
void xfDoc::ShowProgramError()
{
    xfQuovane400ResponseEx& answer = m_job.GetDecoder();
    QWidget* owner = mainWindowOf(m_template);
    if (!isJobEndedOnError(answer.m_errorCodeText)) {
        xfShowMessageBox(owner, answer.m_message, xfMbOk | xfMbIconError);
        return;
    }
    if (xfAskBeforeJobLog()) {
        const QString text = fill(xfLoadResourceString(kMsgJobLogQuestion), {answer.m_message});
        if (xfShowMessageBox(owner, text, xfMbYesNo | xfMbIconError) != xfIdYes)
            return;
    }
    // The job name and the two keys are filled in only where they are empty, so values from an
    // earlier answer are kept. This comes before the fetch, which is given nothing but the root
    // format.
    if (m_job.GetJobName().isEmpty())
        m_job.SetJobName(answer.m_jobName);
    xfFormatModel* root = m_job.GetRootFormat();
    if (root) {
        if (root->m_header[xfFormatModel::JobKey].isEmpty())
            root->m_header[xfFormatModel::JobKey] = answer.m_jobKey;
        if (root->m_header[xfFormatModel::ProgramKey].isEmpty())
            root->m_header[xfFormatModel::ProgramKey] = answer.m_programKey;
        xfWaitCursor waitCursor;
        xfRetrieveHostMessages(root);
    }
}

// Despite the name it acts only on the codes 1524 and 1525; after other errors the root format
// stays active. Callers run ShowProgramError() first, so the messages are fetched before the flag
// is cleared.
void xfDoc::EndJobOnError()
{
    // The host ended the job itself: no QUIT follows when the job closes.
    if (isJobEndedOnError(m_job.GetDecoder().m_errorCodeText))
        if (xfFormatModel* root = m_job.GetRootFormat())
            root->m_controllerActive = 0;
}

// Keeps the data of the first job only, and only in single-session mode.
void xfDoc::RememberMonoSessionJob()
{
    if (!xfCurrentSessionConfig().QVMSM)
        return;
    xf400EnvironmentControl* env = xfGetEnvironment();
    // This value marks the slot as taken. An answer with an empty program key leaves it empty, so
    // the next job is stored over it.
    if (!env->m_firstJobValue1.isEmpty())
        return;
    const xfQuovane400ResponseEx& answer = m_job.GetDecoder();
    env->m_firstJobName = answer.m_jobName;
    // The first six characters of the program key: "123456PGM" gives "123456".
    env->m_firstJobValue1 = answer.m_programKey.left(6);
    env->m_firstJobSessionKey = answer.m_jobKey;
    env->m_firstJobProgramKey = answer.m_programKey;
}

// The layout is recalculated only when no view is open and the workspace flag is set. Its result
// is inverted for the call: a window that took the room passes false.
void xfDoc::FinishOpen()
{
    // With no session left the workspace comes back, unless a session
    // window took the room again (in the tabbed layout the frames are told
    // to show it).
    if (xfFormView::OpenViewCount() == 0 && xfGetUIEnvironment()->m_workspaceBarFlag)
        xfShowWorkspaceWindow(!xfRecalcActiveSessionLayout());
}

// ---------------------------------------------------------------------------
// Closing

void xfDoc::OnCloseDocument()
{
    // Closing the frame can lead back here; the flag stops a second round and is never cleared, as
    // the document is on its way out.
    if (m_closing)
        return;
    m_closing = true;
    xfTrace(QStringLiteral("xfDoc::OnCloseDocument()"));
    // The views let go of the document before their frame closes, so that nothing done during the
    // close reaches it through them.
    for (const QPointer<xfFormView>& view : m_views)
        if (view)
            view->DetachFromDocument();
    if (auto* frame = GetFrame())
        frame->CloseForDocument();
    // A local copy, because the document no longer exists once the template has removed it. From
    // that point on no member may be touched; the final notification uses only locals and a free
    // function.
    xfMultiDocTemplate* t = m_template;
    if (t) {
        t->RemoveDocument(this); // deletes this document
    } else {
        // Without a template there is no owner to delete the document, so it goes when control
        // returns to the event loop.
        deleteLater();
    }
    xfJobMessage message(6);
    notifyEnvironment(&message);
}

// More than a question: a true result has already removed the observers and given up the active
// job, so the caller must go on and close. Without QVENCLO, or when the user cancels, it returns
// false and changes nothing.
bool xfDoc::CanCloseFrame(xfChildFrame* frame)
{
    (void)frame;
    if (!xfCurrentSessionConfig().QVENCLO)
        return false;
    if (xfShowMessageBox(mainWindowOf(m_template), xfLoadResourceString(kMsgCloseWarning), xfMbOkCancel | xfMbIconError)
        != xfIdOk)
        return false;
    // Observers are dropped before the close, so that the models no longer notify views that are
    // being taken down.
    if (xfFormatModel* root = m_job.GetRootFormat())
        root->RemoveAllObservers();
    m_job.RemoveAllObservers();
    xf400EnvironmentControl* env = xfGetEnvironment();
    if (env->m_activeSessionJob == &m_job)
        env->m_activeSessionJob = nullptr;
    return true;
}

void xfDoc::UpdateFrameCounts()
{
    // Guards against a title change that calls back into this method.
    if (m_inFrameCounts)
        return;
    m_inFrameCounts = true;
    if (xfChildFrame* frame = GetFrame())
        frame->setWindowTitle(m_title);
    m_inFrameCounts = false;
}

// ---------------------------------------------------------------------------
// Title

QString xfDoc::GetMasterFormatTitle() const
{
    // Tries three sources in turn: the job's title text, the values of the master format's title
    // fields, and that format's description. Empty without a master format.
    xfFormatModel* master = m_job.GetMasterFormat();
    if (!master)
        return QString();
    QString title = m_job.GetTitleText();
    if (title.trimmed().isEmpty()) {
        // The values of the format's title fields, else its description.
        QStringList parts;
        for (const QString& name : master->m_titleFieldNames)
            if (auto* field = dynamic_cast<xfFieldModel*>(master->FindField(name, false)))
                parts << field->GetValue().trimmed();
        // Blank fields would leave double spaces in the joined title: " Orders ", "" and "2024"
        // give "Orders 2024".
        parts.removeAll(QString());
        title = parts.isEmpty() ? master->m_Description : parts.join(QLatin1Char(' '));
    }
    // Only leading blanks are removed; trailing ones stay.
    qsizetype i = 0;
    while (i < title.size() && title.at(i).isSpace())
        ++i;
    return title.mid(i);
}

// The argument is ignored: the title is always built anew from the shortcut, the master format and
// the host, stored, and passed on to the frame.
void xfDoc::SetTitle(const QString&)
{
    // The notification sent further down can come back here; such a nested call is dropped.
    if (m_inSetTitle)
        return;
    m_inSetTitle = true;
    QString title = QStringLiteral("QUOVANE400 Session");
    xf400EnvironmentControl* env = xfGetEnvironment();
    QString shortcut = m_shortcut;
    if (shortcut.isEmpty())
        env->LoadCurrentShortcut(shortcut);
    // A single blank stands for "no shortcut" and is stripped just below, so the title is then the
    // format title alone. With shortcut "Sales" and format title "Orders" it is "Sales - Orders".
    if (shortcut.isEmpty())
        shortcut = QStringLiteral(" ");
    qsizetype i = 0;
    while (i < shortcut.size() && shortcut.at(i).isSpace())
        ++i;
    shortcut = shortcut.mid(i);
    const QString formatTitle = GetMasterFormatTitle();
    const QString text = shortcut.isEmpty() ? formatTitle : QStringLiteral("%1 - %2").arg(shortcut, formatTitle);
    xfShowMessage show(1);
    notifyEnvironment(&show);
    // The default title remains only when both the shortcut and the format title are empty.
    if (!text.isEmpty())
        title = text;
    if (!xfCurrentSessionConfig().QVELIPA) {
        QString host = env->GetHost();
        const qsizetype colon = host.lastIndexOf(QLatin1Char(':'));
        // Cuts a port off the host: "srv01:8080" becomes "srv01". An IPv6 address is left whole,
        // since "fe80::1" has more than one colon and "[::1]:80" has a bracket; so is a text that
        // starts with its colon.
        if (colon > 0 && !host.contains(QLatin1Char(']'), Qt::CaseSensitive) && host.count(QLatin1Char(':')) == 1)
            host.truncate(colon);
        title = QStringLiteral("%1   -   %2").arg(title, host);
    }
    // Stored before the frame is updated, because UpdateFrameCounts() reads the member.
    m_title = title;
    UpdateFrameCounts();
    // Cleared before the last notification, so a title change made in response to that one is
    // carried out.
    m_inSetTitle = false;
    xfJobMessage changed(6);
    notifyEnvironment(&changed);
}

// ---------------------------------------------------------------------------
// Views and frame

void xfDoc::AddView(xfFormView* view)
{
    // The document does not own its views; the guarded pointer turns null when a view is
    // destroyed, and loops over the list test for that.
    m_views.emplace_back(view);
}

void xfDoc::RemoveView(xfFormView* view)
{
    // Entries whose view is already gone are swept out in the same pass.
    std::erase_if(m_views, [view](const QPointer<xfFormView>& v) { return v.isNull() || v.data() == view; });
}

// Returns a copy, so the list may change while a caller walks through it. The copied pointers are
// plain ones and do not notice a view being destroyed.
std::vector<xfFormView*> xfDoc::GetViews() const
{
    std::vector<xfFormView*> out;
    for (const QPointer<xfFormView>& v : m_views)
        if (v)
            out.push_back(v.data());
    return out;
}

void xfDoc::SetFrame(xfChildFrame* frame)
{
    m_frame = frame;
}

xfChildFrame* xfDoc::GetFrame() const
{
    // Null when the frame is destroyed or is not a child frame; callers have to test for it.
    return qobject_cast<xfChildFrame*>(m_frame.data());
}

// Prefers the parent of the master format, then the master itself, and falls back to the root
// format, so it is null only when the job has neither.
xfFormatModel* xfDoc::GetWorkingFormat() const
{
    xfFormatModel* master = m_job.GetMasterFormat();
    if (!master)
        return m_job.GetRootFormat();
    xfFormatModel* parent = master->GetParentFormat();
    return parent ? parent : master;
}

// ---------------------------------------------------------------------------
// Commands

QString xfDoc::DebugFilePath(const QString& name)
{
    return xfGetEnvironment()->GetUserXmlDirectory() + QLatin1Char('/') + name;
}

// Decides whether the expand and close commands for grids and levels have something to work on. It
// walks the members of the selected format, or of the root without a selection, and stops at the
// first that qualifies.
bool xfDoc::SubfileTreeEnabled() const
{
    xfFormatModel* root = m_job.GetRootFormat();
    xfFormatModel* source = root ? root->GetJobSelection() : nullptr;
    if (!source)
        source = root;
    if (!source)
        return false;
    const xfBaseModelList& members = source->GetMembers();
    for (qsizetype m = 0; m < members.GetCount(); ++m) {
        auto* format = dynamic_cast<xfFormatModel*>(members.GetAt(m));
        if (!format)
            continue;
        const bool inAnswer = source->IsFormatInAnswer(format->m_Name);
        // A format of type 2 in the answer is judged by its grouping alone; the tests below are
        // skipped for it.
        if (format->m_Type == 2 && inAnswer) {
            if (auto* subfile = dynamic_cast<xfSubfileModel*>(format); subfile && subfile->IsGroupingActive())
                return true;
            continue;
        }
        // This test does not ask whether the format is in the answer. The name needs at least one
        // character after the prefix: "DSF_A" qualifies, "DSF_" does not.
        if (format->m_Type == 7
            || (format->m_Name.size() >= 5 && format->m_Name.startsWith(QLatin1String("DSF_"))))
            return true;
        // For other formats in the answer the search goes exactly one level deeper.
        if (format->m_Type != 2 && inAnswer)
            for (qsizetype k = 0; k < format->GetMembers().GetCount(); ++k) {
                xfBaseModel* inner = format->GetMembers().GetAt(k);
                if (auto* field = dynamic_cast<xfFieldModel*>(inner); field && field->GetControlType() == 47)
                    return true;
                if (auto* sub = dynamic_cast<xfFormatModel*>(inner); sub && sub->m_Type == 7)
                    return true;
            }
    }
    return false;
}

// Says only that the command belongs to the document, not that it can run now. The same numbers
// appear in IsCommandEnabled() and OnCommand(), so a new command has to be added to all three.
bool xfDoc::HandlesCommand(int id)
{
    switch (id) {
    case CmdHostResponse:
    case CmdClientRequest:
    case CmdXmlDisplayFile:
    case CmdActiveFormats:
    case CmdJobLog:
    case CmdSnaprep:
    case CmdLanguage:
    case CmdObjectAttributes:
    case CmdTabs:
    case CmdAddColumns:
    case CmdExpandGrid:
    case CmdCloseGrid:
    case CmdCloseLevel:
    case CmdExpandLevel:
    case CmdToggleViews:
        return true;
    default:
        return id >= CmdSyncFirst && id <= CmdSyncLast;
    }
}

bool xfDoc::IsCommandEnabled(int id) const
{
    const xfSessionConfig& config = xfCurrentSessionConfig();
    // A command whose dialog or export is built elsewhere waits for it.
    const xfDocumentCommandServices& services = xfGetDocumentCommandServices();
    // Commands carried out by the registered services are enabled only if those services offer
    // them; the customization commands also need QVDESIGN.
    switch (id) {
    case CmdHostResponse:
        // The debug dumps are written by the display-request road only
        // when it keeps them; without the file there is nothing to open.
        return QFileInfo::exists(DebugFilePath(QStringLiteral("hostrsp.xml")));
    case CmdClientRequest:
        return !config.QVELDBG && QFileInfo::exists(DebugFilePath(QStringLiteral("clntreq.xml")));
    case CmdXmlDisplayFile:
        return !config.QVELDBG;
    case CmdActiveFormats:
        return m_job.GetRootFormat() != nullptr;
    case CmdJobLog:
    case CmdToggleViews:
        return true;
    case CmdSnaprep:
        return services.Offers(id);
    case CmdLanguage:
    case CmdObjectAttributes:
    case CmdTabs:
        return config.QVDESIGN != 0 && services.Offers(id);
    case CmdAddColumns: {
        xf400EnvironmentControl* env = xfGetEnvironment();
        // The profile pointer is tested before its mode is read; only mode 1 may add columns.
        return config.QVDESIGN != 0 && env->m_userProfile && env->m_userProfile->GetMode() == 1
               && services.Offers(id);
    }
    case CmdExpandGrid:
    case CmdCloseGrid:
    case CmdCloseLevel:
    case CmdExpandLevel:
        return SubfileTreeEnabled();
    default:
        return id >= CmdSyncFirst && id <= CmdSyncLast && services.Offers(id);
    }
}

// True means the number belongs to the document, even if the command was disabled or found nothing
// to do; this ends the walk along the chain. Only a number outside the document's set returns
// false.
bool xfDoc::OnCommand(int id)
{
    switch (id) {
    case CmdHostResponse:
    case CmdClientRequest: {
        if (!IsCommandEnabled(id))
            return true;
        const QString path = DebugFilePath(id == CmdHostResponse ? QStringLiteral("hostrsp.xml")
                                                                : QStringLiteral("clntreq.xml"));
        OpenForUser(path);
        return true;
    }
    case CmdXmlDisplayFile:
        if (IsCommandEnabled(id))
            ExtractDisplayFileXml();
        return true;
    case CmdActiveFormats:
        OpenActiveFormats();
        return true;
    case CmdJobLog:
        // Without a root format or a session the command does nothing, yet still counts as
        // handled.
        if (xfFormatModel* root = m_job.GetRootFormat(); root && m_job.GetSession()) {
            xfWaitCursor waitCursor;
            xfRetrieveHostMessages(root);
        }
        return true;
    case CmdSnaprep:
        xfGetDocumentCommandServices().ExportReport(*this);
        return true;
    case CmdLanguage:
    case CmdObjectAttributes:
    case CmdTabs:
    case CmdAddColumns:
        // The second argument tells the services which customization to open: 1, 2 and 3 for the
        // first three commands, 5 for adding columns.
        if (IsCommandEnabled(id))
            xfGetDocumentCommandServices().OpenCustomization(
                *this, id == CmdLanguage ? 1 : id == CmdObjectAttributes ? 2 : id == CmdTabs ? 3 : 5);
        return true;
    case CmdExpandGrid:
    case CmdCloseGrid:
    case CmdCloseLevel:
    case CmdExpandLevel:
        // A tree command that arrives while another is being sent is swallowed as handled, so the
        // two cannot nest.
        if (m_inTreeCommand)
            return true;
        m_inTreeCommand = true;
        if (xfFormView* view = xfFormView::ActiveView())
            if (auto* controller = dynamic_cast<xfFormatController*>(view->GetController()))
                controller->SendSubfileMessage(id);
        m_inTreeCommand = false;
        return true;
    case CmdToggleViews: {
        // One toggle for the process: a view is shown while it is clear
        // and hidden while it is set; it flips after each view.
        static bool hidden = false;
        for (xfFormView* view : GetViews()) {
            if (hidden) {
                view->hide();
            } else {
                // Keeps the view from taking the activation when it is shown.
                view->setAttribute(Qt::WA_ShowWithoutActivating);
                view->show();
            }
            hidden = !hidden;
            if (QWidget* parent = view->parentWidget())
                parent->update();
        }
        return true;
    }
    default:
        if (id >= CmdSyncFirst && id <= CmdSyncLast) {
            // The services get a number counted from zero: CmdSyncFirst + 2 runs command 2.
            if (m_job.GetRootFormat() && m_job.GetRootFormat()->GetSession())
                xfGetDocumentCommandServices().RunSyncCommand(*this, id - CmdSyncFirst);
            return true;
        }
        return false;
    }
}

void xfDoc::OpenForUser(const QString& path)
{
    // A desktop without a program for the file's type opens nothing: the
    // user is told so, rather than that the file itself is unreadable.
    if (xfShellExecuteAndWait(QStringLiteral("open"), path) == 0)
        xfShowMessageBox(GetFrame(), xfLoadResourceString(kMsgNoProgramForFile), xfMbOk | xfMbIconError);
}

// Unpacks the cached container of the current display file into a temporary XML file and opens it
// for the user. Each failure before the viewer is started ends quietly.
void xfDoc::ExtractDisplayFileXml()
{
    xfFormatModel* format = GetWorkingFormat();
    if (!format)
        return;
    xfDisplayFile file(format->m_header[xfFormatModel::DisplayFileLibrary],
                       format->m_header[xfFormatModel::DisplayFileName]);
    // Has to come before GetContainerPath() is used further down.
    if (!file.SetCachePaths())
        return;
    const QString temp = qv::platform::clientTempFolder();
    if (temp.isEmpty())
        return;
    QString target;
    {
        // The temporary file only reserves a unique name, with Qt replacing the XXXXXX. Automatic
        // removal is off and the block closes the file, so that the name stays reserved and can be
        // written to by the extraction.
        QTemporaryFile placeholder(temp + QLatin1Char('/') + file.GetName() + QStringLiteral("XXXXXX.xml"));
        placeholder.setAutoRemove(false);
        if (!placeholder.open())
            return;
        target = placeholder.fileName();
    }
    bool extracted = false;
    {
        ZDFFile container;
        if (container.Open(file.GetContainerPath(), ZDFFile::modeRead)) {
            // The placeholder gives way only once the container is open, so the extraction writes
            // a fresh file.
            QFile::remove(target);
            extracted = container.ExtractContent(target) > 0;
            container.Close();
        }
    }
    // Covers a container that did not open, where the empty placeholder is still there, as well as
    // a failed extraction that may have left part of a file.
    if (!extracted) {
        QFile::remove(target);
        return;
    }
    // Only the owner may read or change the extracted file.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_extractedXml = target;
    OpenForUser(target);
    // The viewer had its time to read it; the client does not wait for it.
    QTimer::singleShot(kExtractedXmlLifeMs, qApp, [target] { QFile::remove(target); });
}
