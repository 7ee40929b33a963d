#pragma once

#include "foundation/xfModuleLog.h"

#include <QString>

// The outside vendor's word-processing control ("TX4OLE16.OCX") and its
// resource package "TX16RES.PKG", a ZIP archive unpacked into the control's
// folder. The package carries "version.txt" (first line "0.00.000"), and so
// does the control folder once the package was unpacked there.
class CZQDTX16Control
{
public:
    // Control folder "<install folder>/TX16", package folder the install
    // folder; the four paths may be replaced before use.
    CZQDTX16Control();
    virtual ~CZQDTX16Control() = default;

    // True when the control class is registered.
    static bool IsRegistered();
    // 1 when the package's "version.txt" is newer (text order of the first
    // eight characters) than the one in the control folder ("0.00.000" when
    // there is none); 0 otherwise, also for a package without one.
    int CheckSubsystemVersion();
    // Unpacks the package into the control folder (entries that would land
    // outside it are refused); 1 on success.
    int InstallSubsystem();
    // With `checkVersion`, nothing happens unless the package is newer.
    // Unpacks the package, then registers the control file when it is
    // there; 1 when it was registered.
    int InstallControl(int checkVersion);
    void Log(const QString& text) const;

    QString m_logName = QStringLiteral("TX16CONTROL.LOG");
    QString m_controlFolder;
    QString m_packageFolder;
    QString m_controlPath;
    QString m_packagePath;

private:
    xfModuleLog m_log;
};

// Installs the text control's package for the environment's component
// lookup (xfComponentSetupHooks::installTextControl).
int xfInstallTextControlPackage(const QString& controlFolder, const QString& controlFile, const QString& package);
