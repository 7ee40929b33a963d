/*
 * Keeps one process-wide pointer to the setup component installer, null until set and never
 * deleted here.
 */
#include "environment/xfSetupComponentInstaller.h"

namespace {
xfSetupComponentInstaller* g_installer = nullptr;
} // namespace

xfSetupComponentInstaller* xfGetSetupComponentInstaller()
{
    return g_installer;
}

void xfSetSetupComponentInstaller(xfSetupComponentInstaller* installer)
{
    g_installer = installer;
}
