/*
 * Keeps two replaceable hooks, a helpers object and an object-executing function, and forwards the
 * views' calls to whichever is installed at the moment of the call. The default helpers object
 * opens objects through the installed function, so with neither replaced the answer is 0. A
 * separate lookup turns a master name into the window record it stands for.
 */
#include "views/xfViewportHelpers.h"

#include "model/xfFormatModel.h"

namespace {
xfViewportCommandHelpers* g_helpers = nullptr;
}

xfViewportCommandHelpers& xfGetViewportCommandHelpers()
{
    static xfViewportCommandHelpers quiet;
    return g_helpers ? *g_helpers : quiet;
}

void xfSetViewportCommandHelpers(xfViewportCommandHelpers* helpers)
{
    g_helpers = helpers;
}

void xfRefreshCmdSrvBar()
{
    xfGetViewportCommandHelpers().RefreshCmdSrvBar();
}

void xfStartViewportThread(const xfViewportCommandRequest& request)
{
    xfGetViewportCommandHelpers().StartViewportThread(request);
}

void xfUpdateViewportCommandsOnFocus(xfFieldViewport* viewport)
{
    xfGetViewportCommandHelpers().UpdateViewportCommandsOnFocus(viewport);
}

xfFormatModel* xfWindowOfMaster(xfFormatModel& screen, const QString& masterName)
{
    const QString name = masterName.trimmed();
    xfFormatModel* record = name.isEmpty() ? nullptr : screen.FindFormatByName(name);
    if (!record)
        return &screen;
    auto* holder = dynamic_cast<xfFormatModel*>(record->GetOwnerModel());
    // A record of type 6 is returned as it is; another one gives way to its owner only when that
    // owner is a format of type 6.
    return record->m_Type != 6 && holder && holder->m_Type == 6 ? holder : record;
}

namespace {
xfObjectExecutor& objectExecutor()
{
    static xfObjectExecutor executor;
    return executor;
}
} // namespace

void xfSetObjectExecutor(xfObjectExecutor executor)
{
    objectExecutor() = std::move(executor);
}

int xfViewportCommandHelpers::ExecuteObject(const QString& text, xfFormatModel* recordFormat)
{
    return objectExecutor() ? objectExecutor()(text, recordFormat) : 0;
}
