// Window answers: a window record opens in a popup over the viewport that
// shows the screen under it; an answer that leaves the window is handed to
// the viewport that owns the popup; a rewind rebuilds the windows of the
// host's display stack.
#include "views/xfFormatController.h"
#include "views/xfViewportHelpers.h"

#include "environment/xfTrace.h"
#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfResourceStrings.h"
#include "host/xfQuovane400ResponseEx.h"
#include "host/xfQuovane400Session.h"
#include "model/xfDisplayFile.h"
#include "model/xfFormatModel.h"
#include "queries/core/xfJobModel.h"
#include "views/xfFormatViewport.h"

namespace {

constexpr int kMsgLoadFailed = 57395;

// Gives null for a null record as well as for an owner that is no format, so the result of a
// failed FindFormatByName can be passed straight in.
xfFormatModel* parentRecord(xfFormatModel* record)
{
    return record ? dynamic_cast<xfFormatModel*>(record->GetOwnerModel()) : nullptr;
}

xfJobModel* jobOf(xfFormatModel* format)
{
    return format ? dynamic_cast<xfJobModel*>(format->GetJobModelLink()) : nullptr;
}

// Keeps the order of first insertion and drops repeats, so the same window can be answered many
// times without its name piling up in the lists.
void addName(QStringList& list, const QString& name)
{
    if (!list.contains(name))
        list << name;
}

// One display-stack entry: KPGM18, a separator, then DSPFNAME, MSTFMTN and
// the library separated by commas, and the flag character.
struct WindowStackEntry
{
    QString programKey, displayFile, master, library;
};

// The first 18 characters are the key, the one at index 18 is skipped, and the rest is split:
// "A,B,C" gives file A, master B, library C. QStringList::value returns an empty string for a
// missing part, so a short entry yields empty fields instead of an index error.
WindowStackEntry splitWindowEntry(const QString& text)
{
    const QStringList parts = text.mid(19).split(QLatin1Char(','));
    return WindowStackEntry{text.left(18), parts.value(0), parts.value(1), parts.value(2)};
}

// The host's current data of a stacked screen, decoded; false when nothing
// usable came back.
bool refreshStacked(xfFormatModel* format, const QString& jobKey, const WindowStackEntry& entry,
                    xfQuovane400ResponseEx& out)
{
    // A null format and a session of another type both end here as false, before out is touched.
    auto* session = format ? dynamic_cast<xfQuovane400Session*>(format->GetSession()) : nullptr;
    if (!session)
        return false;
    session->RefreshSubfile(jobKey, entry.programKey, entry.displayFile, entry.master, entry.library, QString());
    // The buffer is decoded only when it has a body and the status is below 400. Past this point
    // out is filled even if the result is false for want of an action.
    if (session->GetBodyLength() <= 0 || session->GetStatus() >= 400)
        return false;
    out.DecodeHostResponseBuffer(session->GetBuffer(), session->GetBodyLength());
    return !out.m_action.isEmpty();
}

// Needs a non-null format, which also supplies the session, so that must be set beforehand.
// Callers take zero as failure.
int loadFile(xfFormatModel* format, const QString& library, const QString& name, int ccsid)
{
    auto* session = dynamic_cast<xfQuovane400Session*>(format->GetSession());
    xfDisplayFile file;
    return file.Load(session, library, name, ccsid, format);
}

} // namespace

// Returns false with nothing changed when the format is no window (type 6) or the popup has no
// owning format viewport. Once the popup is closed the result is true, even if the owner has no
// controller to take the answer.
bool xfFormatController::HandOverToOwner(xfQuovane400ResponseEx& answer, int handler)
{
    xfFormatModel* format = GetFormat();
    xfFormatViewport* viewport = GetFormatViewport();
    auto* owner = viewport ? dynamic_cast<xfFormatViewport*>(viewport->GetOwner()) : nullptr;
    if (!format || format->m_Type != 6 || !owner)
        return false;
    xfTrace(QStringLiteral("xfFormatController::HandOverToOwner()"));
    if (handler == 3 || handler == 4)
        viewport->EnableTopComponent(0);
    format->m_shownInWindow = 0;
    // The job must not go on naming formats of a popup about to close. If the owner then opens
    // another window, NewWindowFormat or ReloadWindowFormat sets the window and current formats
    // again.
    if (xfJobModel* j = jobOf(format)) {
        j->m_windowFormat = nullptr;
        j->m_currentFormat = nullptr;
        j->m_statusFormat = nullptr;
    }
    viewport->CloseViewport();
    // The popup is parked in the job: this controller outlives the call.
    owner->RemoveComponent(viewport);
    // The owner is enabled again before its controller runs, because that handler may show the
    // owner's viewport or open a new popup on it.
    owner->EnableTopComponent(1);
    auto* next = dynamic_cast<xfFormatController*>(owner->GetController());
    if (!next)
        return true;
    // 1, 2 and 3 choose a handler; other values, such as the 4 passed by GoBackToWindowFormat, go
    // back to a window. If the owner is itself a window that lacks the wanted record, that handler
    // hands over again, so the answer climbs popup by popup.
    switch (handler) {
    case 1:
        next->DoActionProceed(answer);
        break;
    case 2:
        next->DoActionNewFormat(answer);
        break;
    case 3:
        next->GoBackToFullScreenFormat(answer);
        break;
    default:
        next->GoBackToWindowFormat(answer);
        break;
    }
    return true;
}

// Returns the master record inside the window, not the window; the viewport comes back through
// popupOut. Null means that no new window was opened, which includes answers already dealt with by
// DoActionProceed or GoBackToWindowFormat. popupOut is written only at the end, so the caller must
// initialise it.
xfFormatModel* xfFormatController::NewWindowFormat(xfQuovane400ResponseEx& answer, xfFormatModel* format,
                                                   xfFormatViewport* viewport, xfFormatViewport** popupOut, int load)
{
    xfTrace(QStringLiteral("NewWindowFormat(response, ...)"));
    if (!format || !viewport)
        return nullptr;
    xfFormatViewport* popup = nullptr;
    xfFormatModel* master = nullptr;
    const bool sameFile = format->m_header[xfFormatModel::DisplayFileName] == answer.m_displayFileName;
    if (!sameFile) {
        // Another display file needs a model of its own. The unique_ptr frees it on the three
        // early returns below; it is released only once the popup exists.
        auto model = std::make_unique<xfFormatModel>();
        // The session has to be set before loadFile, which reads it from the model.
        model->SetSession(format->GetSession(), false);
        model->SetJobModelLink(format->GetJobModelLink());
        if (!loadFile(model.get(), answer.m_displayFileLibrary, answer.m_displayFileName, answer.m_displayFileCcsid)) {
            xfMessageBox(xfLoadResourceString(kMsgLoadFailed), xfMbOk | xfMbIconError);
            return nullptr;
        }
        model->Load(&answer);
        model->m_shownInWindow = 1;
        master = model->FindFormatByName(answer.m_masterFormatName);
        xfFormatModel* window = parentRecord(master);
        if (!window || window->m_Type != 6)
            return nullptr; // the answer names no window of that file
        window->CopyHeader(*model);
        window->SetDisplayed(1);
        addName(model->m_answerFormats, window->m_Name);
        addName(window->m_answerFormats, window->m_Name);
        // The second argument is 1 here, where the popup takes over the display file, and 0 where
        // the window belongs to a file already loaded.
        popup = viewport->CreateMovableComponent(window, 1, 1);
        if (!popup)
            return nullptr;
        (void)model.release(); // the popup owns its display file now
        if (xfJobModel* j = jobOf(format)) {
            j->m_windowFormat = window;
            // If the popup already has an active popup of its own, the current format is left
            // alone.
            if (!popup->HasActivePopup())
                j->m_currentFormat = master ? master : window;
        }
    } else {
        if (format->m_Type != 6) {
            master = format->FindFormatByName(answer.m_masterFormatName);
        } else {
            // The search starts at the top format, as the master may lie under a different window
            // record. Say W1 is shown and holds M1, while W2 holds M2: an answer for M1 proceeds
            // in place, one for M2 goes back if W2 already has its components, and otherwise W2
            // opens as a new popup.
            master = format->GetTopFormat()->FindFormatByName(answer.m_masterFormatName);
            if (master && parentRecord(master) == format) {
                DoActionProceed(answer);
                return nullptr;
            }
            if (xfFormatModel* other = parentRecord(master);
                master && other && other->m_Type == 6 && other->IsComponentCreated()) {
                GoBackToWindowFormat(answer);
                return nullptr;
            }
        }
        xfFormatModel* window = parentRecord(master);
        // The answer names no window here, so the present viewport is shown again and gets its
        // control back.
        if (!master || !window || window->m_Type != 6) {
            viewport->ShowViewport();
            viewport->SetCurrentControl();
            return nullptr;
        }
        // Either way this is the format the answer is loaded into, from which the window then
        // copies its header.
        xfFormatModel* ownerFormat = format->m_Type == 6 ? window->GetTopFormat() : format;
        // Added before Load, so that the answer being loaded lists the window record along with
        // the formats the host named.
        addName(answer.m_formatNames, window->m_Name);
        if (load)
            ownerFormat->Load(&answer);
        // Done after Load, so the mark cannot come back from the window answer.
        // xfFormatViewport::ShowViewport reads it on the master's format when deciding whether to
        // ring the bell.
        if (ownerFormat->m_Type != 6)
            ownerFormat->m_isWindow = 0;
        window->CopyHeader(*ownerFormat);
        window->m_shownInWindow = 1;
        window->SetDisplayed(1);
        popup = viewport->CreateMovableComponent(window, 0, 1);
        if (xfJobModel* j = jobOf(format)) {
            j->m_windowFormat = window;
            if (!popup || !popup->HasActivePopup())
                j->m_currentFormat = master;
        }
    }
    if (popupOut)
        *popupOut = popup;
    return master;
}

// Returns the popup it opened, or else the present viewport, so GoBackToWindowFormat can take the
// controller for the next window from the result.
xfFormatViewport* xfFormatController::ReloadWindowFormat(xfQuovane400ResponseEx& answer)
{
    xfTrace(QStringLiteral("NewWindowFormat(response)"));
    xfFormatModel* format = GetFormat();
    xfFormatViewport* viewport = GetFormatViewport();
    if (!format || !viewport)
        return viewport;
    // The stack's own windows reopen without the checks of a new answer.
    xfFormatModel* root = format->m_Type == 6 ? format->GetTopFormat() : format;
    xfFormatViewport* popup = nullptr;
    if (root->m_header[xfFormatModel::DisplayFileName] == answer.m_displayFileName) {
        xfFormatModel* master = root->FindFormatByName(answer.m_masterFormatName);
        xfFormatModel* window = parentRecord(master);
        // A window cannot be reopened over itself: when the master lies in the format already
        // shown, the viewport is merely shown again.
        if (master && window && window->m_Type == 6 && window != format) {
            addName(answer.m_formatNames, window->m_Name);
            root->Load(&answer);
            root->m_isWindow = 0;
            addName(master->m_answerFormats, window->m_Name);
            addName(window->m_answerFormats, window->m_Name);
            window->CopyHeader(*root);
            window->m_shownInWindow = 1;
            window->SetDisplayed(1);
            // The record may still be marked from an earlier popup; the mark is cleared before the
            // new one is created.
            window->SetComponentCreated(0);
            popup = viewport->CreateMovableComponent(window, 0, 1);
            if (xfJobModel* j = jobOf(format)) {
                j->m_windowFormat = window;
                j->m_currentFormat = master;
            }
        }
    } else {
        NewWindowFormat(answer, format, viewport, &popup, 1);
    }
    if (popup)
        return popup;
    viewport->ShowViewport();
    viewport->SetCurrentControl();
    return viewport;
}

// A window either proceeds with the answer or passes it to its owner. Any other format first
// restores the full screen found in the stack, then replays the windows above it, each over the
// one before, and opens the answer last. The result is 0 in all cases.
int xfFormatController::GoBackToWindowFormat(xfQuovane400ResponseEx& answer)
{
    xfTrace(QStringLiteral("GoBackToWindowFormat()"));
    xfFormatModel* format = GetFormat();
    xfFormatViewport* viewport = GetFormatViewport();
    if (!format || !viewport)
        return 0;
    if (format->m_Type == 6) {
        xfFormatModel* root = format->GetTopFormat();
        const bool sameFile = root->m_header[xfFormatModel::DisplayFileName] == answer.m_displayFileName;
        if (sameFile && (format->m_recordName == answer.m_masterFormatName
                         || format->FindFormat(answer.m_masterFormatName))) {
            DoActionProceed(answer);
            return 0;
        }
        HandOverToOwner(answer, 4);
        return 0;
    }
    const int n = int(answer.m_stack.size());
    WindowStackEntry full;
    int g = 0;
    // With fewer than two entries there is nothing to replay: the answer itself describes the
    // screen, and the loop below does not run.
    if (n < 2) {
        full = WindowStackEntry{answer.m_programKey, answer.m_displayFileName, answer.m_masterFormatName,
                                answer.m_displayFileLibrary};
    } else {
        g = LocateFirstValidFullScreen(answer.m_stack);
        if (g >= 0)
            full = splitWindowEntry(answer.m_stack.at(g));
    }
    int start = 0;
    // No valid full screen in the stack: the present one stays, and the replay starts from the
    // first entry.
    if (g < 0) {
        start = 0;
    } else if (full.displayFile != format->m_header[xfFormatModel::DisplayFileName]) {
        ResetViewport(viewport);
        if (n >= 2) {
            // With four entries and the full screen at index 1, start is 2, the loop replays only
            // index 2, and the answer stands in for index 3.
            start = g + 1;
            xfQuovane400ResponseEx screen;
            if (refreshStacked(format, answer.m_jobKey, full, screen)
                && loadFile(format, screen.m_displayFileLibrary, screen.m_displayFileName, answer.m_displayFileCcsid)) {
                format->Load(&screen);
                if (screen.m_isWindow) {
                    // The session view takes the size of the window the
                    // refreshed screen shows; the replay reopens it.
                    viewport->FitToWindowFormat(xfWindowOfMaster(*format, screen.m_masterFormatName), 1);
                    // Back from g + 1 to 0, so that entry g, itself a window, is among those
                    // replayed.
                    start = 0;
                } else {
                    viewport->CreateComponents();
                    viewport->ShowViewport();
                    viewport->SetCurrentControl();
                }
            }
        } else if (loadFile(format, answer.m_displayFileLibrary, answer.m_displayFileName,
                            answer.m_displayFileCcsid)) {
            format->Load(&answer);
        }
    } else {
        // The full screen under the windows is the one shown: its current
        // data are asked again, so that it shows what the host holds now.
        start = g + 1;
        xfQuovane400ResponseEx screen;
        // With a shorter stack, full was copied from the answer and names the window's own master,
        // so there is no separate screen to ask for. If the refresh fails, the shown screen stays
        // as it is and the replay still runs.
        if (n >= 2 && refreshStacked(format, answer.m_jobKey, full, screen) && !screen.m_isWindow) {
            // The old popups go before Load replaces the data beneath them; the loop below opens
            // them anew.
            viewport->RemoveMovableComponents();
            format->Load(&screen);
            RebuildWrittenSubformats(screen.m_formatNames);
            CreateWrittenSubformats(screen.m_formatNames);
            viewport->ShowViewport();
            viewport->SetCurrentControl();
        }
    }
    // Moves up to the controller of each popup opened, so the next window opens over that popup.
    // An entry that cannot be refreshed is skipped, and the next one opens over the last that
    // could.
    xfFormatController* current = this;
    for (int a = start; a <= n - 2; ++a) {
        xfQuovane400ResponseEx stacked;
        if (!refreshStacked(format, answer.m_jobKey, splitWindowEntry(answer.m_stack.at(a)), stacked))
            continue;
        xfFormatViewport* opened = current->ReloadWindowFormat(stacked);
        if (auto* c = opened ? dynamic_cast<xfFormatController*>(opened->GetController()) : nullptr)
            current = c;
    }
    current->ReloadWindowFormat(answer);
    xfTrace(QStringLiteral("GoBackToWindowFormat(End)"));
    return 0;
}

// Returns 1 only if the answer's master lies directly in this window, which then stays open and is
// refilled. On 0 nothing has been changed, and the caller can treat the answer another way.
int xfFormatController::ProceedInWindow(xfQuovane400ResponseEx& answer)
{
    xfFormatModel* format = GetFormat();
    xfFormatViewport* viewport = GetFormatViewport();
    if (!format || !viewport || format->m_Type != 6)
        return 0;
    xfFormatModel* root = format->GetTopFormat();
    xfFormatModel* master = root->FindFormatByName(answer.m_masterFormatName);
    if (!master || parentRecord(master) != format)
        return 0;
    xfTrace(QStringLiteral("xfFormatController::ProceedInWindow()"));
    addName(answer.m_formatNames, format->m_Name);
    // The data go into the top format, and the window takes its header from there, so the copy
    // must follow the load.
    root->Load(&answer);
    format->CopyHeader(*root);
    format->SetDisplayed(1);
    if (xfJobModel* j = jobOf(format))
        j->m_windowFormat = format;
    // Called explicitly because ShowViewport creates missing components only on a viewport without
    // a master.
    viewport->CreateComponents();
    viewport->ShowViewport();
    viewport->EnableTopComponent(1);
    viewport->SetCurrentControl();
    if (xfJobModel* j = jobOf(format); j && !viewport->HasActivePopup())
        j->m_currentFormat = master;
    return 1;
}
