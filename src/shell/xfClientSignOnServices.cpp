#include "shell/xfClientSignOnServices.h"

#include "environment/ui/xf400UIEnvironmentControl.h"
#include "environment/xf400EnvironmentControl.h"
#include "shell/xfBaseWinApp.h"

int xfClientSignOnServices::ParseCommandLineSwitches(QString& application, QString& session)
{
    xfBaseWinApp* app = xfGetApp();
    if (!app)
        return 0;
    return app->ParseCommandLineSwitches(xfGetEnvironment()->m_commandLine, application, session);
}

void xfClientSignOnServices::StartUpdater(int flag)
{
    xfGetUIEnvironment()->StartUpdateProgram(flag);
}

void xfInstallClientSignOnServices()
{
    static xfClientSignOnServices services;
    xfSetSignOnServices(&services);
}
