#include "shell/xfMainFrameServices.h"

QWidget* xfMainFrameParts::CreateBarContent(int, QWidget*)
{
    return nullptr;
}

bool xfMainFrameParts::BarHasContent(int) const
{
    return false;
}

void xfMainFrameParts::TimerStep(xfMainFrame&) {}

void xfMainFrameParts::AttachSubfileSettings(QWidget*, void*, void*) {}

void xfMainFrameParts::InstallCommands(xfMainFrame&) {}

void xfMainFrameParts::SetBarRelayout(int, bool) {}

bool xfMainFrameParts::IsSubfileSettingsAutoHide(const QWidget*) const
{
    return false;
}

void xfMainFrameParts::ShowFieldHelp(xfBaseModel*) {}

void xfMainFrameParts::ForgetSpokenText() {}

namespace {
xfSessionViewServices* g_views = nullptr;
xfMainFrameParts* g_parts = nullptr;
} // namespace

xfSessionViewServices& xfGetSessionViewServices()
{
    static xfSessionViewServices quiet;
    return g_views ? *g_views : quiet;
}

void xfSetSessionViewServices(xfSessionViewServices* services)
{
    g_views = services;
}

xfMainFrameParts& xfGetMainFrameParts()
{
    static xfMainFrameParts quiet;
    return g_parts ? *g_parts : quiet;
}

void xfSetMainFrameParts(xfMainFrameParts* parts)
{
    g_parts = parts;
}
