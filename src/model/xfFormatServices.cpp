/*
 * Hands out one process-wide services object, falling back to a static default while none is
 * installed.
 */
#include "model/xfFormatServices.h"

namespace {
xfFormatServices g_defaults;
xfFormatServices* g_services = nullptr;
} // namespace

xfFormatServices& xfGetFormatServices()
{
    return g_services ? *g_services : g_defaults;
}

void xfSetFormatServices(xfFormatServices* services)
{
    g_services = services;
}
