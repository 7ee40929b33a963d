#include "views/xfViewportHelpers.h"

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
