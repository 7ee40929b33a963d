#include "shell/xfClientCommandServices.h"

#include "environment/ui/xf400UIEnvironmentControl.h"
#include "environment/ui/xfShellExecute.h"
#include "environment/xf400EnvironmentControl.h"
#include "queries/core/xfJobModel.h"

bool xfClientFrameCommandServices::Offers(int command) const
{
    switch (command) {
    case 9053: // printer selection
    case 9055: // help agent
    case 9073: // display loader
    case 9074: // live update
    case 9229: // post-it notes
    case 9271: // file manager
        return true;
    default:
        return false;
    }
}

void xfClientFrameCommandServices::StartDisplayLoader()
{
    xfGetUIEnvironment()->StartDisplayLoader();
}

void xfClientFrameCommandServices::StartUpdateProgram()
{
    xfGetUIEnvironment()->StartUpdateProgram(0);
}

void xfClientFrameCommandServices::SendToHelpAgent()
{
    xfGetUIEnvironment()->SendToHelpAgent(QString());
}

void xfClientFrameCommandServices::RunPrinterCommand()
{
    xfGetUIEnvironment()->RunPrinterCommand();
}

void xfClientFrameCommandServices::RunServiceCommand(int command)
{
    xfGetUIEnvironment()->RunServiceCommand(command);
}

void xfClientFrameCommandServices::RunPostItCommand()
{
    xfGetUIEnvironment()->RunPostItCommand();
}

void xfClientFrameCommandServices::StartFileManager()
{
    xfGetUIEnvironment()->StartFileManager();
}

void xfClientFrameCommandServices::StartNotificationAgent()
{
    xfGetUIEnvironment()->StartNotificationAgent();
}

void xfClientFrameCommandServices::OpenWithDesktop(const QString& target)
{
    xfShellExecute(nullptr, QString(), target, QString(), QString(), 1);
}

bool xfClientFrameCommandServices::RunInActiveJob(const QString& command)
{
    auto* job = dynamic_cast<xfJobModel*>(xfGetEnvironment()->m_activeSessionJob);
    return job && job->RunCommand(command, 0) != 0;
}

xfClientFrameCommandServices& xfGetClientFrameCommandServices()
{
    static xfClientFrameCommandServices services;
    return services;
}

xfClientPopupServices& xfGetClientPopupServices()
{
    static xfClientPopupServices services;
    return services;
}

void xfInstallClientCommandServices()
{
    xfSetFrameCommandServices(&xfGetClientFrameCommandServices());
    xfSetPopupServices(&xfGetClientPopupServices());
}
