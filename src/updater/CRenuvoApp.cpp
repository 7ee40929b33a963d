#include "updater/CRenuvoApp.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfEnvironmentLoading.h"
#include "updater/CRenuvoDlg.h"

void CRenuvoApp::ParseCommandLine(const QString& commandLine)
{
    m_switches.Parse(commandLine);
    // The settings stay the product's: /A names the application's section
    // among them.
    xf400EnvironmentControl& env = *xfGetEnvironment();
    const QString settings = env.GetSettingsSection();
    m_installFolder = env.GetInstallDirectory();
    // Without a recorded folder the lookup names the application after this
    // program; the settings read next stay the product's.
    if (env.GetSettingsSection() != settings)
        env.SetApplicationName(settings);
}

bool CRenuvoApp::InitInstance(const QString& commandLine, const QString& password)
{
    if (commandLine.size() < 2)
        return false;
    xfLoadEnvironmentSettings(QStringLiteral("QUOVANE400"));
    ParseCommandLine(commandLine);
    CRenuvoDlg dialog;
    dialog.ParseCommandLine(commandLine);
    if (dialog.Switches().password.isEmpty())
        dialog.SetPassword(password);
    m_dialogShown = true;
    dialog.exec();
    return false;
}
