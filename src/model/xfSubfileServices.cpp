/*
 * Keeps one process-wide services pointer and answers with a static default object while that
 * pointer is null.
 */
#include "model/xfSubfileServices.h"

namespace {
xfSubfileServices g_defaults;
xfSubfileServices* g_installed = nullptr;
} // namespace

xfSubfileServices& xfGetSubfileServices()
{
    return g_installed ? *g_installed : g_defaults;
}

void xfSetSubfileServices(xfSubfileServices* services)
{
    g_installed = services;
}
