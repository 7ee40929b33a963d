/*
 * Passes requests on to the main frame's command bars and builds the button descriptions they
 * show. The bar is looked up on each call and no pointer to it is kept here, so a bar may come and
 * go between calls. Adding a description does not itself call RebuildButtons;
 * xfUpdateCommandButtons does that as a separate step.
 */
#include "bars/xfCommandBarServices.h"

#include "bars/xfBarButton.h"
#include "bars/xfCmdSrvBar.h"
#include "bars/xfFKeysBar.h"
#include "foundation/xfResourceStrings.h"
#include "shell/xfMainFrame.h"
#include "shell/xfMainFrameServices.h"

namespace {

xfCmdSrvBar* commandServicesBar()
{
    return xfGetMainFrameParts().GetCommandBar(xfMainFrame::IdCmdSrvBar);
}

} // namespace

void xfAddCommandButton(std::unique_ptr<xfButtonInfo> info)
{
    // Ownership has passed to this function either way: without a bar the description is destroyed
    // on return.
    if (xfCmdSrvBar* bar = commandServicesBar())
        bar->AddButtonInfo(std::move(info));
}

void xfUpdateCommandButtons()
{
    if (xfCmdSrvBar* bar = commandServicesBar())
        bar->RebuildButtons();
}

void xfRefreshCommandsBar()
{
    if (xfCmdSrvBar* bar = commandServicesBar(); bar && bar->GetButtonInfoCount() > 0)
        bar->ResetBar();
}

xfFKeysBar* xfGetFKeysBar()
{
    return qobject_cast<xfFKeysBar*>(xfGetMainFrameParts().GetCommandBar(xfMainFrame::IdFKeysBar));
}

std::unique_ptr<xfButtonInfo> xfMakeKindButton(xfCommandKind kind)
{
    struct Kind
    {
        int text;
        const char* icon;
    };
    // Indexed by the enum's value, so the rows must stay in the order Delete, Edit, Print,
    // Inquiry, Query, and a new kind needs its own row at the same position.
    static const Kind kinds[] = {{58068, "/Res/garbage.zdf"},
                                 {58066, "/Res/edit.zdf"},
                                 {58266, "/Res/edit.zdf"},
                                 {58267, "/Res/about.zdf"},
                                 {58268, "/Res/table_sql_view.zdf"}};
    const Kind& k = kinds[int(kind)];
    auto info = std::make_unique<xfButtonInfo>();
    info->m_label = info->m_toolTip = xfLoadResourceString(k.text);
    info->m_iconPath = QLatin1String(k.icon);
    info->m_command = 0;
    info->m_deleteMark = kind == xfCommandKind::Delete;
    info->m_editMark = kind == xfCommandKind::Edit;
    info->m_printMark = kind == xfCommandKind::Print;
    info->m_inquiryMark = kind == xfCommandKind::Inquiry;
    info->m_queryMark = kind == xfCommandKind::Query;
    return info;
}

std::unique_ptr<xfButtonInfo> xfMakeHostCommandButton(const QString& text, int command)
{
    auto info = std::make_unique<xfButtonInfo>();
    // Without a "/" lastIndexOf gives -1, and the + 1 makes that 0, so the whole text is kept.
    // "LIB/CMD" becomes "CMD", while "LIB/" leaves nothing and takes the fallback label.
    info->m_label = text.mid(text.lastIndexOf(QLatin1Char('/')) + 1);
    if (info->m_label.isEmpty())
        info->m_label = QStringLiteral("MoreInfo");
    info->m_toolTip = text;
    // Under the resource prefix, so that the icon loads like the others.
    info->m_iconPath = QStringLiteral("/Res/about.zdf");
    info->m_iconSize = 16;
    info->m_command = command;
    return info;
}
