/*
 * Makes document templates by kind and holds two exchangeable service objects behind file-level
 * pointers. Each getter returns the installed object, or a quiet default while none is set, so
 * callers need no null check.
 */
#include "shell/xfDocTemplates.h"

#include "queries/xfQueryDoc.h"

#include "shell/xfFormView.h"
#include "shell/xfMultiDocTemplate.h"
#include "shell/xfSessionServices.h"

namespace {

xfSessionEndServices* g_endServices = nullptr;
xfDocumentCommandServices* g_commandServices = nullptr;

} // namespace

std::unique_ptr<xfDocumentTemplate> xfCreateDocumentTemplate(xfTemplateKind kind, xfMainFrame* mainFrame)
{
    // Done before either kind of template exists, so that form views built later find their
    // services installed.
    xfInstallFormViewServices();
    if (kind == xfTemplateKind::Query)
        return std::make_unique<xfQueryDocTemplate>(mainFrame);
    return std::make_unique<xfMultiDocTemplate>(kind, mainFrame);
}

xfSessionEndServices& xfGetSessionEndServices()
{
    static xfSessionEndServices quiet;
    return g_endServices ? *g_endServices : quiet;
}

void xfSetSessionEndServices(xfSessionEndServices* services)
{
    // The pointer is kept without ownership, so the object must outlive its use; null brings the
    // quiet default back.
    g_endServices = services;
}

xfDocumentCommandServices& xfGetDocumentCommandServices()
{
    static xfDocumentCommandServices quiet;
    return g_commandServices ? *g_commandServices : quiet;
}

void xfSetDocumentCommandServices(xfDocumentCommandServices* services)
{
    g_commandServices = services;
}
