/*
 * Answers the installed services, or the static defaults while g_current is null, and forwards
 * default trace lines to the platform.
 */
#include "model/xfModelServices.h"

#include "platform/Seams.h"

namespace {
xfModelServices g_defaults;
xfModelServices* g_current = nullptr;
} // namespace

void xfModelServices::Trace(const QString& line)
{
    qv::platform::trace(line);
}

xfModelServices& xfGetModelServices()
{
    return g_current ? *g_current : g_defaults;
}

void xfSetModelServices(xfModelServices* services)
{
    g_current = services;
}
