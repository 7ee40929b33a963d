/*
 * Keeps the installed services in an atomic pointer and falls back to one shared default object
 * while that pointer is null.
 */
#include "environment/xfMenuKitServices.h"

#include "environment/xfHostListSessions.h"

#include <atomic>

namespace {

std::atomic<xfMenuKitServices*> g_installed{nullptr};

xfMenuKitServices& defaults()
{
    static xfMenuKitServices services;
    return services;
}

} // namespace

void xfMenuKitServices::LoadDictionary(xfQuovane400Session& session)
{
    xfLoadHostDictionaries(session);
}

xfMenuKitServices& xfGetMenuKitServices()
{
    // Loaded once, so the null test and the dereference see the same pointer.
    xfMenuKitServices* s = g_installed.load();
    return s ? *s : defaults();
}

void xfSetMenuKitServices(xfMenuKitServices* services)
{
    g_installed.store(services);
}
