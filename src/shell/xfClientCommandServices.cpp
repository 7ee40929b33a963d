#include "shell/xfClientCommandServices.h"

#include "controls/xfFieldController.h"

#include "environment/ui/xf400UIEnvironmentControl.h"
#include "environment/ui/xfShellExecute.h"
#include "environment/xf400EnvironmentControl.h"
#include "help/xfHelpPropertiesDialog.h"
#include "queries/core/xfJobModel.h"
#include "setup/xfPtfInstallerDialog.h"
#include "views/xfFormatViewport.h"

bool xfClientFrameCommandServices::Offers(int command) const
{
    // A program's command is offered only where the program is there to
    // start: an item never stays enabled and silent.
    switch (command) {
    case 9053: // printer selection
    case 9229: // post-it notes
    case 9118: // help of the active job
    case 9136: // PTF installer
        return true;
    case 9055: return xfGetUIEnvironment()->CanStartProgram(xf400UIEnvironmentControl::HelpAgentProgram);
    case 9073: return xfGetUIEnvironment()->CanStartProgram(xf400UIEnvironmentControl::DisplayLoaderProgram);
    case 9074: return xfGetUIEnvironment()->CanStartProgram(xf400UIEnvironmentControl::UpdateProgram);
    case 9271: return xfGetUIEnvironment()->CanStartProgram(xf400UIEnvironmentControl::FileManagerProgram);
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

bool xfClientFrameCommandServices::RunPtfInstaller(QWidget* parent, QString& package, QString& command)
{
    return xfRunPtfInstaller(parent, package, command);
}

void xfClientFrameCommandServices::ShowHelpProperties(QWidget* parent)
{
    xfShowJobHelpProperties(parent);
}

void xfClientPopupServices::ShowHelpProperties(xfFormatViewport& viewport, xfFormatModel* format)
{
    xfShowHelpProperties(viewport.GetWindow(), format, format);
}

void xfClientPopupServices::OpenFormatHelp(xfFormatModel* format)
{
    xfOpenFormatHelp(format);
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
    xfInstallHelpOpeners();
    // Field commands: context menus, command menus and the command-service
    // bar's buttons reach the fields through their controllers.
    xfInstallFieldController();
}
