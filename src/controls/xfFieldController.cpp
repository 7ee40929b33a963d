/*
 * Carries commands and timer ticks to the field viewport a controller is attached to.
 * xfInstallFieldController registers a factory that builds a controller for field viewports alone;
 * OnCommand then turns a command id into a viewport call, and OnViewportTimer offers the model's
 * polling events to the same viewport. The viewport is found by a cast at each call, and without
 * one nothing is done.
 */
#include "controls/xfFieldController.h"

#include "controls/xfFieldViewport.h"
#include "model/xfBaseModel.h"
#include "model/xfTimerEvent.h"
#include "views/xfFormatViewport.h"

#include <QCursor>

xfFieldViewport* xfFieldController::GetFieldViewport() const
{
    return dynamic_cast<xfFieldViewport*>(m_viewport);
}

bool xfFieldController::IsCommandAvailable(int id) const
{
    xfFieldViewport* field = GetFieldViewport();
    return field && field->OffersCommand(id);
}

bool xfFieldController::OnCommand(int id)
{
    xfFieldViewport* field = GetFieldViewport();
    if (!field)
        return false;
    const QPoint cursor = QCursor::pos();
    switch (id) {
    case 9039: field->ShowCalendar(); return true;
    case 9040: field->ShowCalculator(); return true;
    case 9041: field->ShowProperties(); return true;
    case 9042: field->CopyToClipboard(); return true;
    case 9043: field->PasteFromClipboard(); return true;
    case 9046: field->SaveAs(); return true;
    case 9049: field->SendByMail(); return true;
    case 9200:
    // The id is passed on because one viewport method serves several commands and has to tell them
    // apart.
    case 9201: field->ShowCommandsMenu(cursor.x(), cursor.y(), id); return true;
    case 9202:
    case 9203:
    case 9204:
    case 9205: field->RunSearchCommand(cursor.x(), cursor.y(), id); return true;
    case 9206: field->ShowMoreInfo(); return true;
    case 9207:
    // Two commands share the help call: 9211 passes 1 and 9207 passes 0.
    case 9211: field->ShowHelp(id == 9211 ? 1 : 0); return true;
    case 9210: return true; // every viewport leaves this hook empty
    case 9225: field->SignDocument(); return true;
    case 9226: field->TimestampDocument(); return true;
    case 9227: field->SignAndTimestampDocument(); return true;
    case 9228: field->VerifyDocumentSignature(); return true;
    case 9240: field->ShowDocumentLinkDetails(); return true;
    case 9243: field->SetAsTitle(); return true;
    case 9247: field->SetAsCommand(); return true;
    case 9248: field->SetAsOption(); return true;
    case 9249: field->IgnoreField(); return true;
    default: break;
    }
    // Both ends belong to the range. An id in it counts as handled even when the field has no
    // owner to run it.
    if (id >= 15000 && id <= 15999) {
        // The host command runs through the top format viewport of the
        // field's tree, whose job holds the command's values.
        if (xfFormatViewport* owner = field->GetOwnerFormatViewport()) {
            xfFormatViewport* master = owner->GetRootViewport();
            (master ? master : owner)->ExecuteToolbarCommand(id);
        }
        return true;
    }
    return false;
}

void xfFieldController::OnViewportTimer(xfBaseViewport* target)
{
    (void)target;
    xfFieldViewport* field = GetFieldViewport();
    xfBaseModel* model = field ? field->GetModel() : nullptr;
    if (!model)
        return;
    // The events are collected first because RemoveTimerEvent changes the list that the loop above
    // walks through. The pointers are borrowed from the model, so an event must stay alive until
    // its turn comes.
    std::vector<xfTimerEvent*> polls;
    for (const auto& event : model->GetTimerEvents())
        if (event->GetKind() == 1)
            polls.push_back(event.get());
    for (xfTimerEvent* event : polls)
        if (field->TimerEventExecute(event))
            model->RemoveTimerEvent(event);
}

void xfInstallFieldController()
{
    xfSetFieldControllerFactory([](xfBaseViewport& viewport) -> std::unique_ptr<xfViewportController> {
        // Null tells the caller that this factory has no controller for such a viewport.
        if (!dynamic_cast<xfFieldViewport*>(&viewport))
            return nullptr;
        return std::make_unique<xfFieldController>();
    });
}
