#pragma once

#include <QString>

// The setup manager's installation of one auxiliary component from the host
// catalog, as the user-interface environment asks for it. The setup
// subsystem installs its implementation at start-up; with none installed
// every component is "not handled" and the plain download runs.
class xfSetupComponentInstaller
{
public:
    virtual ~xfSetupComponentInstaller() = default;
    // 2 when the component is not handled; any other answer means it was
    // (and `path` is set).
    virtual int InstallComponent(int code, QString& path) = 0;
};

// The installed installer, or null.
xfSetupComponentInstaller* xfGetSetupComponentInstaller();
// Installs `installer` (not owned; null removes it).
void xfSetSetupComponentInstaller(xfSetupComponentInstaller* installer);
