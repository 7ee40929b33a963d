// The format stack of the format controller: an answer is loaded into the
// shown models or the display file is loaded again and the form rebuilt.
#include "views/xfFormatController.h"

#include "environment/xfSessionConfig.h"
#include "environment/xfTrace.h"
#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfResourceStrings.h"
#include "host/xfQuovane400ResponseEx.h"
#include "host/xfQuovane400Session.h"
#include "model/xfDisplayFile.h"
#include "model/xfFormatModel.h"
#include "queries/core/xfJobModel.h"
#include "shell/xfWaitMessage.h"
#include "views/xfFormatViewport.h"

#include <QApplication>

namespace {

// Turns a host answer into the screen the user sees, for the three moves of a display: proceed,
// open new, go back. The DoAction methods choose between window and full-screen handling; the
// full-screen paths then either load the answer into the models already shown or empty the
// viewport with ResetViewport, read the display file again and load the answer after it. Both ways
// end in showFormat and then FocusShownScreen, in that order, because the focus needs windows that
// exist. A popup's controller first offers a full-screen answer to its owner through
// HandOverToOwner and stops when the owner takes it.
constexpr int kMsgLoading = 57366;
constexpr int kMsgLoadFailed = 57395;
constexpr int kMsgUpdating = 57431;

// Joins the two 32-bit halves into one stamp, element 0 low and element 1 high: {5, 1} gives
// 4294967301. The casts through quint32 keep a negative low half from spreading its sign bits over
// the high half.
qint64 formatStamp(const xfFormatModel& format)
{
    return qint64(quint64(quint32(format.m_displayFileTime[0])) | (quint64(quint32(format.m_displayFileTime[1])) << 32));
}

bool sameDisplayFile(const xfFormatModel& format, const xfQuovane400ResponseEx& answer)
{
    return format.m_header[xfFormatModel::DisplayFileName] == answer.m_displayFileName;
}

// An answer loads in place when it is of the same display file and its
// definition stamp is the one in use, or either stamp is unknown.
bool loadsInPlace(const xfFormatModel& format, const xfQuovane400ResponseEx& answer)
{
    if (!sameDisplayFile(format, answer))
        return false;
    // Zero or a negative number counts as unknown on either side, so stamps 0 and 200 load in
    // place, while 100 and 200 force the display file to be read again.
    const qint64 mine = formatStamp(format);
    const qint64 theirs = answer.m_displayFileTimeStamp;
    return mine <= 0 || theirs <= 0 || mine == theirs;
}

// The display-stack entry: KPGM18, a separator, then DSPFNAME, MSTFMTN and
// the library separated by commas, and the flag character.
struct StackEntry
{
    QString programKey, displayFile, master, library;
    QChar flag;
};

// The key is the first 18 characters, the character at index 18 is skipped, and the rest is split
// at commas: "DSP1,FMT1,LIB1,N" gives the flag N. Missing parts come back as empty strings, so an
// entry that is too short yields empty fields and a null flag rather than an index error.
StackEntry splitEntry(const QString& text)
{
    StackEntry e;
    e.programKey = text.left(18);
    const QStringList parts = text.mid(19).split(QLatin1Char(','));
    e.displayFile = parts.value(0);
    e.master = parts.value(1);
    e.library = parts.value(2);
    const QString flag = parts.value(3);
    e.flag = flag.isEmpty() ? QChar() : flag.at(0);
    return e;
}

// Reads the definition named by the answer into `format`. Callers take a nonzero result as success
// and must then call Load on the format themselves, since this brings the definition and not the
// answer's data.
int loadDisplayFile(xfFormatModel* format, xfQuovane400ResponseEx& answer)
{
    auto* session = dynamic_cast<xfQuovane400Session*>(format->GetSession());
    xfDisplayFile file;
    return file.Load(session, answer.m_displayFileLibrary, answer.m_displayFileName, answer.m_displayFileCcsid, format);
}

} // namespace

void xfFormatController::ShowWaitText(const QString& text)
{
    if (xfCurrentSessionConfig().QVELCAR)
        return;
    auto* box = new xfWaitMessage(GetFormatViewport() ? GetFormatViewport()->GetWindow() : nullptr);
    // The member takes ownership, so a wait box still held from an earlier call is destroyed here.
    m_waitBox.reset(box);
    box->Show(text);
}

// Can be called when no box was put up, as happens when ShowWaitText returned early: the cast then
// gives null and the reset does nothing.
void xfFormatController::HideWait()
{
    if (auto* box = dynamic_cast<xfWaitMessage*>(m_waitBox.get()))
        box->Hide();
    m_waitBox.reset();
}

// Empties the viewport but keeps the format object itself, which is why callers go on using the
// format pointer they took before. The order matters: timers stop and components go while the
// records they refer to still exist, and the contents are deleted last. Without a format it does
// nothing but trace.
void xfFormatController::ResetViewport(xfFormatViewport* viewport)
{
    xfTrace(QStringLiteral("xfFormatController::ResetViewport()"));
    xfFormatModel* format = viewport ? viewport->GetFormatModel() : nullptr;
    if (format) {
        CancelDynamicAttributeTimers(format);
        xfTrace(QStringLiteral("view->DisconnectModel()"));
        viewport->DisconnectModel();
        xfTrace(QStringLiteral("view->DestroyAllComponentsWindow()"));
        viewport->DestroyAllComponentsWindow();
        xfTrace(QStringLiteral("view->DestroyComponents()"));
        viewport->DestroyComponents();
        xfTrace(QStringLiteral("view->SetMasterFormat()"));
        // The job model's pointers are cleared before DeleteContents, or they could be left
        // pointing at records that are deleted there.
        if (auto* j = dynamic_cast<xfJobModel*>(format->GetJobModelLink())) {
            j->m_statusFormat = nullptr;
            j->m_currentFormat = nullptr;
            j->SetCursorViewport(nullptr);
        }
        format->DeleteContents();
        xfTrace(QStringLiteral("view->SetModel(model)"));
        viewport->SetModel(format);
        viewport->ProcessDynamicAttributesOnShowViewport();
    }
    xfTrace(QStringLiteral("xfFormatController::ResetViewport(End)"));
}

// `names` mainly acts as a gate: when it is empty nothing is created, and otherwise the root
// model's own m_answerFormats is preferred, with `names` used only if that list is empty. With
// names {B} and m_answerFormats {A, B}, both A and B are passed on.
void xfFormatController::CreateWrittenSubformats(const QStringList& names)
{
    xfFormatViewport* viewport = GetFormatViewport();
    if (names.isEmpty() || !viewport)
        return;
    xfFormatViewport* root = viewport->GetRootViewport() ? viewport->GetRootViewport() : viewport;
    xfFormatModel* rootModel = root->GetFormatModel();
    QStringList written = rootModel ? rootModel->m_answerFormats : QStringList();
    root->CreateNamedComponents(written.isEmpty() ? names : written);
}

// Tears down the shown components of the named records and has them created anew from the models
// just loaded. Names without a component, and the root viewport itself, are passed over.
void xfFormatController::RebuildWrittenSubformats(const QStringList& names)
{
    xfFormatViewport* viewport = GetFormatViewport();
    if (names.isEmpty() || !viewport)
        return;
    xfFormatViewport* root = viewport->GetRootViewport() ? viewport->GetRootViewport() : viewport;
    for (const QString& name : names) {
        xfBaseViewport* component = root->FindComponentByName(name);
        if (!component || component == root)
            continue;
        auto* model = dynamic_cast<xfFormatModel*>(component->GetModel());
        // Only a sub-format whose component is shown is rebuilt.
        if (!model || !model->IsComponentCreated())
            continue;
        // A subfile record lives in its control record's viewport: that
        // one is rebuilt.
        if (model->m_Type == 2)
            if (auto* holder = dynamic_cast<xfFormatViewport*>(component->GetOwner()); holder && holder != root) {
                // Component and model are switched together, so that the teardown and the created
                // flag below both concern the control record's viewport and not the subfile
                // record.
                component = holder;
                model = dynamic_cast<xfFormatModel*>(holder->GetModel());
            }
        auto* sub = dynamic_cast<xfFormatViewport*>(component);
        // The focus leaves before the windows are destroyed, so it is not on a child that is about
        // to disappear.
        if (sub)
            sub->MoveFocusOffComponents();
        component->DisconnectModel();
        if (sub) {
            sub->DestroyAllComponentsWindow();
            sub->DestroyComponents();
        }
        // A nested component leaves its own owner's list.
        auto* owner = dynamic_cast<xfFormatViewport*>(component->GetOwner());
        (owner ? owner : root)->RemoveMovableComponent(component);
        // Uses the model pointer taken earlier, as the component has already left its owner's
        // list. Clearing the flag marks the record as having no component until the call below
        // makes one.
        if (model)
            model->SetComponentCreated(0);
    }
    CreateWrittenSubformats(names);
}

// The in-place and the reloaded screen are shown the same way; a return to
// a full screen also starts the timed events of the screen.
enum class Shown { Plain, EnableTop, Returning };

static void showFormat(xfFormatViewport* viewport, xfFormatModel* format, Shown how = Shown::Plain)
{
    viewport->CreateComponents();
    viewport->ShowViewport();
    if (how == Shown::Returning)
        viewport->ProcessDynamicAttributesOnShowViewport();
    if (how == Shown::EnableTop)
        viewport->EnableTopComponent(1);
    viewport->SetCurrentControl();
    // While a popup is active the job's current format is left alone, so showing the screen
    // beneath does not take that role from the popup.
    if (auto* j = dynamic_cast<xfJobModel*>(format->GetJobModelLink()); j && !viewport->HasActivePopup())
        j->m_currentFormat = format;
}

// The newest popup shown over `viewport` (and over that popup's own), or
// null when none is.
static xfFormatViewport* topPopup(xfFormatViewport* viewport)
{
    xfFormatViewport* top = nullptr;
    // Goes one level deeper per round, taking the last non-null popup of the list. If the viewport
    // has P1 and P2, and P2 has P3, the result is P3.
    for (xfFormatViewport* v = viewport; v;) {
        xfFormatViewport* next = nullptr;
        for (int i = v->GetMovableComponentCount() - 1; i >= 0 && !next; --i)
            next = v->GetMovableComponent(i);
        if (next)
            top = next;
        v = next;
    }
    return top;
}

void xfFormatController::FocusShownScreen(xfFormatViewport* viewport)
{
    if (!viewport)
        return;
    // An active popup keeps the focus: its window is activated (there may
    // be no window manager to do it) and its current control focused.
    xfFormatViewport* popup = topPopup(viewport);
    xfFormatViewport* holder = popup ? popup : viewport;
    QWidget* window = holder->GetWindow();
    if (!window)
        return;
    QWidget* target = nullptr;
    if (xfBaseViewport* current = holder->GetCurrentControl())
        target = current->GetWindow();
    // A hidden or disabled control cannot take the keyboard focus, so the holder's window receives
    // it instead.
    if (!target || !target->isVisible() || !target->isEnabled())
        target = window;
    QWidget* top = target->window();
    // The screen's window is made active when the user is in no other
    // window: a wait box or a closed popup left none active.
    if (top && !top->isActiveWindow() && (popup || !QApplication::activeWindow()))
        top->activateWindow();
    if (target != QApplication::focusWidget())
        target->setFocus(Qt::OtherFocusReason);
}

// Returns 1 when a popup dealt with the window answer or when the display file was read again
// successfully. An in-place load, a hand-over and the DoActionNewFormat route return 0, so 0 does
// not mean failure.
int xfFormatController::DoActionProceed(xfQuovane400ResponseEx& answer)
{
    xfTrace(QStringLiteral("DoActionProceed()"));
    xfFormatModel* format = GetFormat();
    xfFormatViewport* viewport = GetFormatViewport();
    if (!format || !viewport)
        return 0;
    int result = 0;
    if (loadsInPlace(*format, answer)) {
        if (answer.m_isWindow) {
            // Windows open in popups of their own; the popup's own window
            // is shown again in place.
            if (format->m_Type == 6 && ProceedInWindow(answer))
                return 1;
            return DoActionNewFormat(answer);
        }
        // The owner is asked before Load, so that a popup's format is not overwritten with an
        // answer the owner takes. The number tells the callers apart: 1 here, 2 in
        // NewFullScreenFormat, 3 in GoBackToFullScreenFormat.
        if (format->m_Type == 6 && HandOverToOwner(answer, 1))
            return 0;
        format->Load(&answer);
        if (xfJobModel* j = job())
            j->m_windowFormat = nullptr;
        RebuildWrittenSubformats(answer.m_formatNames);
        showFormat(viewport, format, Shown::EnableTop);
        FocusShownScreen(viewport);
    } else if (!answer.m_isWindow && answer.m_stack.size() > 1) {
        return DoActionNewFormat(answer);
    } else {
        if (format->m_Type == 6 && HandOverToOwner(answer, 1))
            return 0;
        // From here the old form is gone, so a failed load has nothing to fall back on and ends in
        // the error message.
        ResetViewport(viewport);
        ShowWaitText(xfLoadResourceString(kMsgLoading, "Caricamento in corso ..."));
        if (loadDisplayFile(format, answer)) {
            format->Load(&answer);
            if (answer.m_isWindow) {
                // For a window answer the components behind it are created but not shown here;
                // NewWindowFormat takes over from there.
                viewport->CreateComponents();
                NewWindowFormat(answer, format, viewport, nullptr, 0);
            } else {
                showFormat(viewport, format);
            }
            result = 1;
        }
        HideWait();
        // The main window was disabled under the wait box: the focus is set
        // once it is enabled again.
        if (result)
            FocusShownScreen(viewport);
        if (!result) {
            // A form left without its definition would stay blank.
            xfMessageBox(xfLoadResourceString(kMsgLoadFailed), xfMbOk | xfMbIconError);
        }
    }
    xfTrace(QStringLiteral("DoActionProceed(END)"));
    return result;
}

int xfFormatController::DoActionNewFormat(xfQuovane400ResponseEx& answer)
{
    xfTrace(QStringLiteral("DoActionNewFormat()"));
    xfFormatViewport* viewport = GetFormatViewport();
    ScrollViewToOrigin(viewport);
    if (answer.m_isWindow)
        NewWindowFormat(answer, GetFormat(), viewport, nullptr, 1);
    else
        NewFullScreenFormat(answer, GetFormat(), viewport);
    return 0;
}

int xfFormatController::DoActionRewind(xfQuovane400ResponseEx& answer)
{
    xfTrace(QStringLiteral("DoActionRewind()"));
    ScrollViewToOrigin(GetFormatViewport());
    if (answer.m_isWindow)
        GoBackToWindowFormat(answer);
    else
        GoBackToFullScreenFormat(answer);
    return 0;
}

// Returns 0 on success and failure alike, so the result cannot be used to detect a failed load.
int xfFormatController::NewFullScreenFormat(xfQuovane400ResponseEx& answer, xfFormatModel* format,
                                            xfFormatViewport* viewport)
{
    xfTrace(QStringLiteral("NewFullScreenFormat()"));
    if (!format || !format->GetSession() || !viewport)
        return 0;
    if (format->m_Type == 6 && HandOverToOwner(answer, 2))
        return 0;
    if (xfJobModel* j = job())
        j->m_windowFormat = nullptr;
    const bool sameFile = sameDisplayFile(*format, answer);
    if (sameFile && loadsInPlace(*format, answer)) {
        format->Load(&answer);
        RebuildWrittenSubformats(answer.m_formatNames);
        CreateWrittenSubformats(answer.m_formatNames);
    } else {
        xfTrace(QStringLiteral("ResetViewport(view)"));
        ResetViewport(viewport);
        xfTrace(QStringLiteral("ResetViewport(view) end"));
        // The same file gets here only when both stamps are known and differ, say 100 against 200,
        // hence the updating text; another file gets the loading text.
        ShowWaitText(sameFile ? xfLoadResourceString(kMsgUpdating, "Aggiornamento in corso ...")
                              : xfLoadResourceString(kMsgLoading, "Caricamento in corso ..."));
        const int loaded = loadDisplayFile(format, answer);
        if (loaded) {
            format->Load(&answer);
            xfTrace(QStringLiteral("xfFormatController::NewFullScreenFormat CreateComponents"));
            viewport->CreateComponents();
            xfTrace(QStringLiteral("xfFormatController::NewFullScreenFormat CreateComponents END"));
        }
        HideWait();
        // The wait box is taken down first, so it is not up together with the error message.
        // Returning here keeps an empty form from being shown.
        if (!loaded) {
            xfMessageBox(xfLoadResourceString(kMsgLoadFailed), xfMbOk | xfMbIconError);
            xfTrace(QStringLiteral("NewFullScreenFormat() END"));
            return 0;
        }
    }
    xfTrace(QStringLiteral("xfFormatController::NewFullScreenFormat ShowViewport"));
    showFormat(viewport, format, Shown::EnableTop);
    FocusShownScreen(viewport);
    xfTrace(QStringLiteral("NewFullScreenFormat() END"));
    return 0;
}

int xfFormatController::GoBackToFullScreenFormat(xfQuovane400ResponseEx& answer)
{
    xfTrace(QStringLiteral("GoBackToFullScreenFormat()"));
    xfFormatModel* format = GetFormat();
    xfFormatViewport* viewport = GetFormatViewport();
    if (!format || !viewport)
        return 0;
    if (format->m_Type == 6 && HandOverToOwner(answer, 3))
        return 0;
    // Only the file name decides here; unlike in the other two full-screen paths, the stamps are
    // not compared.
    if (!sameDisplayFile(*format, answer)) {
        ResetViewport(viewport);
        if (!loadDisplayFile(format, answer)) {
            // A form left without its definition would stay blank.
            xfMessageBox(xfLoadResourceString(kMsgLoadFailed), xfMbOk | xfMbIconError);
            return 0;
        }
        format->Load(&answer);
    } else {
        format->Load(&answer);
        // Components that exist are kept and not rebuilt, unlike on the way forward. In the other
        // branch showFormat creates them.
        CreateWrittenSubformats(answer.m_formatNames);
    }
    xfTrace(QStringLiteral("GoBackToFullScreenFormat(ShowViewport)"));
    showFormat(viewport, format, Shown::Returning);
    FocusShownScreen(viewport);
    xfTrace(QStringLiteral("GoBackToFullScreenFormat(End)"));
    return 0;
}

// Searches from the second-last entry down to the first and returns the highest index whose flag
// is N, or -1. With the flags N, Y, N the last entry is skipped, index 1 fails and the result is
// 0. A stack of fewer than two entries gives -1, because the signed index starts below zero.
int xfFormatController::LocateFirstValidFullScreen(const QStringList& stack)
{
    xfTrace(QStringLiteral("LocateFirstValidFullScreen()"));
    for (qsizetype i = stack.size() - 2; i >= 0; --i) {
        if (splitEntry(stack.at(i)).flag == QLatin1Char('N'))
            return int(i);
    }
    return -1;
}
