// Page rolls: Page Down, Page Up and the subfile grid's vertical scrolling
// become scrolling inside the loaded rows, a roll indicator with a normal
// submission, or a page request to the host.
#include "views/xfFormatController.h"

#include "controls/xfFieldViewport.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfTrace.h"
#include "host/xfQuovane400ResponseEx.h"
#include "host/xfQuovane400Session.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfInd99Model.h"
#include "model/xfModelMessage.h"
#include "model/xfSubfileLocalStore.h"
#include "model/xfSubfileModel.h"
#include "model/xfSubfileModelEx.h"
#include "queries/core/xfJobModel.h"
#include "views/xfFormatViewport.h"
#include "views/xfSubfileScrollGrid.h"
#include "views/xfViewportEvents.h"
#include "views/xfWaitCursor.h"

#include <QPointer>


namespace {

// Scroll codes of the vertical scroll message.
constexpr int kLineUp = 0;
constexpr int kLineDown = 1;
constexpr int kPageUp = 2;
constexpr int kPageDown = 3;
constexpr int kAidPageUp = 33;
constexpr int kAidPageDown = 34;
constexpr int kJobMessageRefresh = 4;

xfSubfileModel* asSubfile(xfFormatModel* format)
{
    return format && format->m_Type == 2 ? dynamic_cast<xfSubfileModel*>(format) : nullptr;
}

// The subfile record a control record names (its record name), when it is
// a subfile record of `root`.
xfSubfileModel* subfileOfControl(xfFormatModel* root, xfFormatModel* record)
{
    if (!root || !record || record->m_recordName.isEmpty())
        return nullptr;
    return asSubfile(root->FindFormatByName(record->m_recordName));
}

// Scrolling down never asks for a page once the subfile is complete: the
// whole subfile was loaded, or the host has sent every record it holds.
bool isComplete(const xfSubfileModel& subfile)
{
    return subfile.IsComplete();
}

bool rollUpTest(const xfFormatModel* record)
{
    return record && record->TestDisplayCondition();
}

bool rollDownTest(const xfFormatModel* record)
{
    return record && record->TestControlCondition();
}

// The rows of one page of a subfile: its page size (SFLPAG), else its
// page length, else 100.
int rowsPerPage(xfFormatModel& subfile)
{
    if (const int page = subfile.GetPagingValue(xfFormatModel::SflPage); page > 0)
        return page;
    if (const int length = subfile.GetPagingValue(xfFormatModel::SflPageLength); length > 0)
        return length;
    return 100;
}

void setIndicator(xfFormatModel* record, int number)
{
    if (record && number > 0 && record->GetIndicators())
        record->GetIndicators()->SetIndicator(number, true);
}

// A key rule (attribute 606) asking for a status on a roll key: "1122"
// (or "01122") for Page Down, "1123" for Page Up, optionally followed by
// "I" and a two-digit indicator number. True when the rule names the key's
// status; `indicator` is the number or 0.
bool keyRuleStatus(xfFormatModel* record, bool down, int& status, int& indicator)
{
    const xfAttribute* rule = record ? record->FindAttribute(606) : nullptr;
    if (!rule)
        return false;
    QString condition;
    QString value;
    QString event;
    rule->SplitRule(condition, value, event);
    const QLatin1String code = down ? QLatin1String("1122") : QLatin1String("1123");
    if (!value.contains(code))
        return false;
    status = down ? 1122 : 1123;
    indicator = 0;
    const qsizetype at = value.indexOf(QLatin1Char('I'));
    if (at >= 0) {
        bool ok = false;
        const int n = value.mid(at + 1, 2).toInt(&ok);
        if (ok)
            indicator = n;
    }
    return true;
}

// The component that shows the record `name` of the screen. It is looked
// up by its model: a subfile pane answers its grid for any name.
xfBaseViewport* recordComponent(xfFormatViewport& top, xfFormatModel& root, const QString& name)
{
    xfFormatModel* record = root.FindFormatByName(name);
    return record ? top.FindComponentByModel(record) : nullptr;
}

} // namespace

int xfFormatController::OnPageDown()
{
    xfFormatModel* format = GetFormat();
    if (!format || format->m_Type == 2)
        return 0;
    return pageKey(true);
}

int xfFormatController::OnPageUp()
{
    if (!GetFormat())
        return 0;
    return pageKey(false);
}

int xfFormatController::pageKey(bool down)
{
    xfFormatModel* format = GetFormat();
    xfFormatModel* root = format->GetTopFormat();
    xfFormatModel* record = currentRecord();
    if (xfSubfileModel* subfile = subfileOfControl(root, record))
        record = subfile;
    bool submit = false;
    int status = 0;
    int indicator = 0;
    if (keyRuleStatus(record, down, status, indicator)) {
        root->m_pendingStatus = status;
        submit = true;
        if (indicator > 0) {
            root->m_pendingStatusIndicator = indicator;
            setIndicator(record, indicator);
        }
    } else if (!record || !record->FindAttribute(606)) {
        // Only a record with a key rule stays the one rolled.
        record = currentRecord();
    }
    if (!record)
        return submit ? Submit(-1, 0, 0) : 0;
    const bool test = down ? rollUpTest(record) : rollDownTest(record);
    const int rollIndicator = down ? record->m_displayConditionIndicator : record->m_controlConditionIndicator;
    xfSubfileModel* subfile = subfileOfControl(root, record);
    if (!subfile && test) {
        setIndicator(record, rollIndicator);
        return Submit(-1, 0, 0);
    }
    if (subfile && root->m_answerFormats.contains(subfile->m_Name)) {
        xfFormatViewport* viewport = GetFormatViewport();
        xfFormatViewport* rootViewport = viewport ? viewport->GetRootViewport() : nullptr;
        xfBaseViewport* component = rootViewport ? rootViewport->FindComponentByName(subfile->m_Name) : nullptr;
        auto* grid = findSubfileGrid(component);
        if (grid)
            return OnVScroll(xfWM_VSCROLL, down ? kLineDown : kLineUp, grid);
    }
    if (test) {
        setIndicator(record, rollIndicator);
        return Submit(-1, 0, 0);
    }
    return submit ? Submit(-1, 0, 0) : 0;
}

xfFieldViewport* xfFormatController::findSubfileGrid(xfBaseViewport* component) const
{
    if (!component)
        return nullptr;
    if (auto* field = dynamic_cast<xfFieldViewport*>(component)) {
        auto* grid = dynamic_cast<xfSubfileScrollGrid*>(field);
        if (grid && grid->ShowsRecords())
            return field;
    }
    // The subfile pane holds the grid among its components.
    auto* pane = dynamic_cast<xfFormatViewport*>(component);
    if (!pane)
        return nullptr;
    for (int i = 0; i < pane->GetComponentCount(); ++i)
        if (xfFieldViewport* found = findSubfileGrid(pane->GetComponent(i)))
            return found;
    return nullptr;
}

int xfFormatController::OnVScroll(unsigned message, int code, xfFieldViewport* subfileView)
{
    (void)message;
    auto* grid = dynamic_cast<xfSubfileScrollGrid*>(subfileView);
    xfSubfileModel* subfile = subfileView ? asSubfile(dynamic_cast<xfFormatModel*>(subfileView->GetModel())) : nullptr;
    if (!GetFormatViewport() || !grid || !grid->ShowsRecords() || !subfile)
        return 0;
    // Every path but the two early refusals ends the grid's scroll.
    auto finish = [grid](int result) {
        grid->EndScroll(0);
        return result;
    };
    const int top = grid->FirstVisibleRecord();
    const int bottom = grid->LastVisibleRecord();
    const int loaded = grid->LoadedRecordCount();
    xfFormatModel* root = subfile->GetTopFormat();
    xfFormatModel* record = currentRecord();

    auto scrollUp = [&] { grid->ScrollToPosition(qMax(1, 2 * top - bottom)); };

    if (code == kLineUp || code == kPageUp) {
        root->SetEndKey(Qt::Key_PageUp, false);
        if (record && rollDownTest(record)) {
            if (top <= 1) {
                Roll(subfile, QStringLiteral("ROLLPREV"), 1);
                grid->RefocusAfterScroll(0, 0, 1);
                return finish(1);
            }
            if (subfile->m_allRowsLoaded && subfile->m_pageLoadMode == 1 && record->m_controlConditionIndicator == 0)
                return 0;
            scrollUp();
            grid->RefocusAfterScroll(1, 0, 0);
            return finish(1);
        }
        if (GetFormat() == subfile)
            return 0;
        scrollUp();
        if (top > 1)
            grid->RefocusAfterScroll(1, 0, 0);
        return finish(1);
    }
    if (code == kLineDown || code == kPageDown) {
        root->SetEndKey(Qt::Key_PageDown, false);
        if (!isComplete(*subfile) && loaded > 0 && bottom >= loaded) {
            if (record && rollUpTest(record)) {
                Roll(subfile, QStringLiteral("ROLLNEXT"), 1);
                // In a window of the Pivora emulator with flat columns the
                // row after the last one shown comes to the top.
                xfFormatModel* shown = GetFormat();
                xf400EnvironmentControl* env = xfGetEnvironment();
                if (shown && shown->m_shownInWindow && env && env->IsPivoraMode() && grid->IsFlatArrangement())
                    grid->ScrollToPosition(bottom + 1);
                else
                    grid->ScrollToRecordNumber(subfile->GetPagingValue(xfFormatModel::SflTopRrn));
                grid->RefocusAfterScroll(0, 0, 1);
                return finish(1);
            }
            if (Roll(subfile, QStringLiteral("ROLLNEXT"), 1) == 1) {
                grid->ScrollToRecordNumber(subfile->GetPagingValue(xfFormatModel::SflTopRrn));
                if (root->m_rollUpIndicator > 0)
                    grid->RefocusAfterScroll(0, 0, 1);
                else
                    grid->RefocusAfterScroll(1, 0, 0);
                grid->UpdateGrid(2, 1);
            }
            return finish(1);
        }
        if (GetFormat() == subfile)
            return 0;
        // A page down inside the loaded rows: the last visible row becomes
        // the first one.
        grid->ScrollToPosition(qMin(bottom, qMax(loaded, bottom)));
        grid->RefocusAfterScroll(1, 0, 1);
        return finish(1);
    }
    return finish(0);
}

int xfFormatController::Roll(xfFormatModel* subfileFormat, const QString& action, int reshow)
{
    xfTrace(QStringLiteral("Roll()"));
    xfSubfileModel* subfile = asSubfile(subfileFormat);
    xfFormatModel* root = subfileFormat ? subfileFormat->GetTopFormat() : nullptr;
    auto* session = root ? dynamic_cast<xfQuovane400Session*>(root->GetSession()) : nullptr;
    if (!subfile || !session)
        return 0;
    xfWaitCursor waitCursor;
    const QStringList writtenBefore = root->m_answerFormats;
    xfFormatModel* record = currentRecord();
    root->m_rollText = subfile->m_Name;
    for (int value : {xfFormatModel::SflRollTop, xfFormatModel::SflTopRrn, xfFormatModel::SflLastRrn,
                      xfFormatModel::SflLastRecordSent})
        root->SetPagingValue(value, subfile->GetPagingValue(value));
    root->m_rollUpIndicator = 0;

    const int sent = subfile->GetPagingValue(xfFormatModel::SflLastRecordSent);
    const int held = subfile->GetPagingValue(xfFormatModel::SflLastRecord);
    const bool allReceived = sent >= held;
    const bool pivora = xfGetEnvironment() && xfGetEnvironment()->IsPivoraMode();
    QString send;
    bool localPage = false;
    int result = 0;

    auto cleanUp = [&] {
        root->m_rollText.clear();
        root->SetPagingValue(xfFormatModel::SflTopRrn, 1);
        root->SetPagingValue(xfFormatModel::SflRollTop, 1);
    };

    if (action == QLatin1String("ROLLNEXT")) {
        const bool upTest = rollUpTest(record);
        const bool localPossible = pivora && upTest && sent < held && xfSubfileLocalStore::HeldRowCount(subfile) > 0;
        if (record && record->TestBothConditions() && (upTest || rollDownTest(record)) && allReceived) {
            setIndicator(record, record->m_displayConditionIndicator);
            xfFormatViewport* viewport = GetFormatViewport();
            if (!viewport || !viewport->ValidateInput() || !viewport->DoDataExchange(1)) {
                cleanUp();
                return 0;
            }
            subfile->m_rollState = 0;
            send = QStringLiteral("PROCEED");
        } else if ((allReceived || localPossible) && upTest) {
            if (sent > held || localPossible) {
                subfile->SetPagingValue(xfFormatModel::SflLastRecordSent, held);
                root->SetPagingValue(xfFormatModel::SflLastRecordSent, held);
            }
            setIndicator(record, record->m_displayConditionIndicator);
            root->m_rollUpIndicator = record->m_displayConditionIndicator;
            // A subfile loaded whole is not waiting for the grid to take
            // the next page.
            subfile->m_rollState = subfile->m_loadAllRowCount > 0 ? 0 : 2;
            send = QStringLiteral("ROLLNEXT");
        } else if (allReceived) {
            cleanUp();
            return 0;
        } else {
            subfile->m_rollState = 2;
            if (pivora) {
                // The next rows come from the subfile's local store, or
                // from the subfile's page loading, instead of a roll
                // request.
                const int remembered = sent;
                const int page = rowsPerPage(*subfile);
                auto* rows = dynamic_cast<xfSubfileModelEx*>(subfile);
                xfSubfileLocalStore* store = xfSubfileLocalStore::Find(subfile);
                if (!rows || !store || store->Release(*rows, page) == 0) {
                    subfile->SetPagingValue(xfFormatModel::SflTopRrn,
                                            upTest ? sent : subfile->GetPagingValue(xfFormatModel::SflTopRrn) + 100);
                    root->LoadSubfileData(subfile);
                    // What the read brought beyond the next page waits in
                    // the local store for the pages after it.
                    if (rows)
                        xfSubfileLocalStore::Of(subfile).Hold(*rows, remembered + page);
                }
                if (GetFormatViewport())
                    GetFormatViewport()->DoDataExchange(0);
                if (subfile->GetPagingValue(xfFormatModel::SflLastRecordSent) > remembered)
                    subfile->SetPagingValue(xfFormatModel::SflTopRrn, remembered + 1);
                localPage = true;
            } else {
                send = QStringLiteral("ROLLNEXT");
            }
        }
    } else if (action == QLatin1String("ROLLPREV")) {
        if (!rollDownTest(record)) {
            cleanUp();
            return 0;
        }
        setIndicator(record, record->m_controlConditionIndicator);
        subfile->m_rollState = 0;
        send = QStringLiteral("PROCEED");
    }

    if (!send.isEmpty()) {
        result = 1;
        // The answer may write the subfile again: what was held ahead of
        // the page is of the load before it.
        xfSubfileLocalStore::Forget(subfile);
        // The attention code the scroll set (Page Up, Page Down) travels
        // with the request, as it does with a submission.
        if (root->m_endKey > 0)
            root->m_pendingAidCode = root->m_endKey;
        xfQuovane400ResponseEx answer;
        if (DoRequest(root, answer, send) && answer.m_displayFileName.trimmed() == root->m_header[xfFormatModel::DisplayFileName].trimmed()) {
            root->Load(&answer);
            // The window the record lies in stays written and shown.
            if (xfFormatModel* parent = record ? record->GetParentFormat() : nullptr; parent && parent->m_isWindow) {
                if (!root->m_answerFormats.contains(parent->m_Name))
                    root->m_answerFormats << parent->m_Name;
                parent->SetDisplayed(1);
            }
            if (reshow)
                reshowRolled(subfile, writtenBefore);
        }
    } else if (localPage) {
        result = 1;
        reshowRolled(subfile, writtenBefore);
    }
    cleanUp();
    return result;
}

void xfFormatController::CompleteSubfiles(xfQuovane400ResponseEx& answer)
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    if (env && env->IsPivoraMode())
        return;
    xfFormatViewport* viewport = GetFormatViewport();
    if (viewport && !viewport->GetModel())
        viewport = dynamic_cast<xfFormatViewport*>(viewport->GetOwner());
    if (!viewport)
        return;
    QPointer<xfFormatController> self(this);
    for (const QString& name : answer.m_formatNames) {
        xfBaseViewport* component = viewport->FindComponentByName(name);
        auto* subfile = component ? asSubfile(dynamic_cast<xfFormatModel*>(component->GetModel())) : nullptr;
        if (!subfile)
            continue;
        const bool complete = subfile->AsksToBeShownComplete();
        if (!complete && subfile->m_rowLimit <= 0)
            continue;
        auto* controller = complete ? dynamic_cast<xfFormatController*>(viewport->GetController()) : this;
        if (!controller)
            continue;
        const QString subfileName = subfile->m_Name;
        auto loaded = [&] { return subfile->GetPagingValue(xfFormatModel::SflLastRecordSent); };
        auto wanted = [&] {
            const int total = subfile->GetPagingValue(xfFormatModel::SflLastRecord);
            return complete ? total : qMin(total, subfile->m_rowLimit);
        };
        // Each page must bring rows: a host that answers a page without new
        // records would otherwise be asked for it for ever.
        for (int before = loaded(); before < wanted(); before = loaded()) {
            if (controller->Roll(subfile, QStringLiteral("ROLLNEXT"), complete ? 1 : 0) == 0 || !self || loaded() <= before)
                break;
        }
        if (!self)
            return;
        if (xfBaseViewport* shown = viewport->FindComponentByName(subfileName)) {
            subfile->m_completeRefresh = 1;
            shown->ShowViewport();
            subfile->m_completeRefresh = 0;
        }
    }
}

void xfFormatController::reshowRolled(xfSubfileModel* subfile, const QStringList& writtenBefore)
{
    xfFormatViewport* viewport = GetFormatViewport();
    xfFormatModel* root = subfile->GetTopFormat();
    if (!viewport)
        return;
    viewport->DoDataExchange(0);
    xfFormatViewport* top = viewport->GetRootViewport();
    // A record the answer writes for the first time gets its component
    // now, as the show of a screen makes the ones still missing.
    CreateWrittenSubformats(root->m_answerFormats);
    QStringList handled{subfile->m_Name};
    for (const QString& name : root->m_answerFormats) {
        if (handled.contains(name))
            continue;
        xfBaseViewport* component = recordComponent(*top, *root, name);
        if (!component)
            continue;
        handled << name;
        component->DoDataExchange(0);
        // The hidden fields of a record stay hidden when it shows again.
        if (auto* record = dynamic_cast<xfFormatModel*>(component->GetModel()); record && record->m_Type != 2)
            for (xfBaseModel* member : record->GetMembers())
                if (auto* field = dynamic_cast<xfFieldModel*>(member); field && field->Def().m_Hidden)
                    field->SetDisplayed(0);
        component->ShowViewport();
    }
    // The records shown may carry the screen's title fields.
    if (xfFormatModel* shown = top->GetFormatModel(); shown && !shown->m_shownInWindow)
        if (xfFormInterface* form = top->GetFormInterface())
            form->RefreshDocumentTitle();
    // Records written before the roll and not by its answer leave the
    // screen.
    for (const QString& name : writtenBefore) {
        if (root->m_answerFormats.contains(name))
            continue;
        if (xfFormatModel* gone = root->FindFormatByName(name))
            gone->SetDisplayed(0);
        if (xfBaseViewport* component = recordComponent(*top, *root, name))
            component->ShowViewport();
    }
    // The subfile's own grid shows its new rows.
    if (xfBaseViewport* component = top->FindComponentByName(subfile->m_Name)) {
        component->DoDataExchange(0);
        component->ShowViewport();
    }
    if (xf400EnvironmentControl* env = xfGetEnvironment()) {
        xfJobMessage message(kJobMessageRefresh);
        env->UpdateAllObservers(nullptr, &message);
    }
}
