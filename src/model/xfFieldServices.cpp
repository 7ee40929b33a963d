/*
 * Answers what field models ask about their surroundings through one process-wide object: the
 * installed services, or a static default that turns to the environment, the job model and the
 * subfile format itself.
 */
#include "model/xfFieldServices.h"

#include "environment/xf400EnvironmentControl.h"
#include "model/xfFormatModel.h"
#include "model/xfJobModelLink.h"

namespace {
xfFieldServices g_defaults;
xfFieldServices* g_installed = nullptr;
} // namespace

bool xfFieldServices::IsRZAttribute() const
{
    return xfGetEnvironment()->m_uiSwitches[0] != 0;
}

QString xfFieldServices::GetInformationSystem() const
{
    return xfGetEnvironment()->GetInformationSystem();
}

xfFormatModel* xfFieldServices::GetCursorFormat(xfBaseModel* jobModel) const
{
    const auto* job = dynamic_cast<const xfJobModelLink*>(jobModel);
    // A null job model, or one of another type, fails the cast and gives null.
    return job ? job->GetCursorFormat() : nullptr;
}

xfBaseModel* xfFieldServices::FindSubfileRowField(xfFormatModel* subfile, int row, const QString& name) const
{
    Q_UNUSED(row);
    return subfile ? subfile->FindField(name, false) : nullptr;
}

xfFieldServices& xfGetFieldServices()
{
    return g_installed ? *g_installed : g_defaults;
}

void xfSetFieldServices(xfFieldServices* services)
{
    // Only the pointer is stored, so uninstall the object before destroying it.
    g_installed = services;
}

bool xfFieldServicesInstalled()
{
    return g_installed != nullptr;
}
