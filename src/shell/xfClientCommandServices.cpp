#include "shell/xfClientCommandServices.h"

#include "environment/xf400EnvironmentControl.h"
#include "help/xfHelpPropertiesDialog.h"
#include "queries/core/xfJobModel.h"
#include "views/xfFormatViewport.h"

bool xfClientFrameCommandServices::Offers(int command) const
{
    return command == 9118;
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
}
