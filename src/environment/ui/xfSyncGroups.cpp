// Synchronisation groups: loaded records bound to the open screens of the
// workbook and applied to them by posting message 1068.
#include "environment/ui/xfSyncGroups.h"

#include "environment/ui/xf400UIEnvironmentControl.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfTrace.h"
#include "model/xfFormatModel.h"
#include "shell/xfDoc.h"
#include "shell/xfFormView.h"
#include "shell/xfMultiDocTemplate.h"
#include "views/xfFormatViewport.h"
#include "views/xfPopupForm.h"
#include "views/xfViewportEvents.h"

#include <QApplication>

#include <algorithm>

namespace {

// The walk is empty until one is installed, and walkWorkbook then goes through the documents
// itself.
xfSyncViewWalk& installedWalk()
{
    static xfSyncViewWalk walk;
    return walk;
}

// The session documents' views, in order, each followed by the popups
// that show a window of its screen.
void walkWorkbook(const std::function<void(xfFormatViewport&)>& visit)
{
    if (installedWalk()) {
        installedWalk()(visit);
        return;
    }
    auto* workbook = dynamic_cast<xfMultiDocTemplate*>(xfGetUIEnvironment()->m_workbookTemplate);
    if (!workbook)
        return;
    std::vector<xfPopupForm*> popups;
    // The popups are collected once as plain pointers and used through the whole walk, so a visit
    // must not delete one.
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* popup = qobject_cast<xfPopupForm*>(widget))
            popups.push_back(popup);
    for (int i = 0; i < workbook->GetDocumentCount(); ++i) {
        xfDoc* document = workbook->GetDocument(i);
        if (!document)
            continue;
        for (xfFormView* view : document->GetViews()) {
            if (!view)
                continue;
            visit(*view);
            xfFormatModel* format = view->GetFormatModel();
            xfFormatModel* top = format ? format->GetTopFormat() : nullptr;
            // A popup belongs to a view when both have the same top format object; an equal name
            // is not enough.
            for (xfPopupForm* popup : popups) {
                xfFormatModel* shown = popup->GetFormatModel();
                if (top && shown && shown->GetTopFormat() == top)
                    visit(*popup);
            }
        }
    }
}

xfFormatModel* screenOf(xfFormatViewport& view)
{
    xfFormatModel* format = view.GetFormatModel();
    return format ? format->GetTopFormat() : nullptr;
}

// The lists are compared whole and in order. The screen's side is sorted, so a record holding A, B
// fits a screen showing B and A, while a record holding B, A does not.
bool fits(const xfSyncInfo& record, xfFormatModel& screen)
{
    return screen.m_Name == record.m_screen && xfVisibleShownFormats(screen) == record.m_syncFormats;
}

} // namespace

void xfSetSyncViewWalk(xfSyncViewWalk walk)
{
    installedWalk() = std::move(walk);
}

QStringList xfVisibleShownFormats(const xfFormatModel& format)
{
    QStringList names;
    // A format with an answer list of its own uses it, and so does one without a parent or that is
    // its own parent. Otherwise the parent's list counts, reduced below to this format's children:
    // if the parent lists X and Y and only Y is a child here, the result is Y.
    const QStringList& shown
        = !format.m_answerFormats.isEmpty() || !format.GetParentFormat() || format.GetParentFormat() == &format
              ? format.m_answerFormats
              : format.GetParentFormat()->m_answerFormats;
    for (const QString& name : shown) {
        xfFormatModel* child = format.FindFormat(name);
        if (child && !child->IsHidden())
            names << name;
    }
    std::sort(names.begin(), names.end());
    return names;
}

int xfResolveSyncInfo(xfSyncInfo& record)
{
    const xfFormatModel* last = nullptr;
    walkWorkbook([&](xfFormatViewport& view) {
        xfFormatModel* screen = screenOf(view);
        // Once per document: a popup shows the same screen as its view.
        if (screen && screen != last && fits(record, *screen)) {
            // Each later fitting document overwrites the key, so the last one wins. With no fit
            // the record keeps the key it came with.
            record.m_jobKey = screen->m_header[xfFormatModel::JobKey];
            last = screen;
        }
    });
    return 1;
}

int xfSyncInfoGroups::AddSyncInfo(std::shared_ptr<xfSyncInfo> record)
{
    if (!record)
        return 0;
    xfResolveSyncInfo(*record);
    auto& groups = xfGetEnvironment()->m_syncGroups;
    bool filed = false;
    // The loop does not stop at the first match: if several groups carry the key, they share the
    // one record.
    for (const auto& group : groups) {
        if (group && group->m_key == record->m_groupKey) {
            group->m_records.push_back(record);
            filed = true;
        }
    }
    if (!filed) {
        auto group = std::make_shared<xfSyncInfoList>();
        group->m_key = record->m_groupKey;
        group->m_records.push_back(record);
        groups.push_back(std::move(group));
    }
    return 1;
}

int xfApplySyncInfo(xfSyncInfoList* group)
{
    if (!group)
        return 0;
    xfTrace(QStringLiteral("xfApplySyncInfo"));
    int posted = 0;
    walkWorkbook([&](xfFormatViewport& view) {
        xfFormatModel* screen = screenOf(view);
        if (!screen)
            return;
        // The job key finds the record and the screen name must agree as well, since one job can
        // move on to another screen.
        xfSyncInfo* record = group->FindByKey(screen->m_header[xfFormatModel::JobKey]);
        if (!record || record->m_screen != screen->m_Name)
            return;
        const QStringList shown = xfVisibleShownFormats(*screen);
        // The mark is set once job and screen match, before the format lists decide whether
        // anything is posted.
        record->m_apply = 1;
        // The formats visible now must equal the record's. A record with m_beforeKey of 0 or more
        // may instead match the formats of the previous answer.
        const bool post = shown == record->m_syncFormats
                          || (record->m_beforeKey >= 0 && record->m_syncFormats == screen->m_previousAnswerFormats);
        QWidget* window = view.GetWindow() ? view.GetWindow() : dynamic_cast<QWidget*>(&view);
        if (!post || !window)
            return;
        // Qt takes ownership of the event, but the record travels in it as a bare address, so it
        // must stay alive until the window has handled the message.
        QCoreApplication::postEvent(window, new xfWindowMessageEvent(xfPopupForm::kSynchronizeMessage, 0,
                                                                     reinterpret_cast<qintptr>(record), &view));
        ++posted;
    });
    return posted;
}
