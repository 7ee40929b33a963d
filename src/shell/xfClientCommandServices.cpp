#include "shell/xfClientCommandServices.h"

#include "environment/xf400EnvironmentControl.h"
#include "queries/core/xfJobModel.h"

bool xfClientFrameCommandServices::Offers(int command) const
{
    (void)command;
    return false;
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
