#include "shell/xfDocTemplates.h"

#include "shell/xfFormView.h"
#include "shell/xfMultiDocTemplate.h"
#include "shell/xfSessionServices.h"

namespace {

// SQL query documents come with the query views; until then the query
// template opens nothing.
class xfQuietTemplate : public xfDocumentTemplate
{
public:
    void OpenDocumentFile(const QString&, bool) override {}
};

xfSessionEndServices* g_endServices = nullptr;
xfDocumentCommandServices* g_commandServices = nullptr;

} // namespace

std::unique_ptr<xfDocumentTemplate> xfCreateDocumentTemplate(xfTemplateKind kind, xfMainFrame* mainFrame)
{
    // Sessions of the top-level template open as workbook tabs until the
    // top-level session frame exists: the command still runs where the
    // user sees it.
    if (kind == xfTemplateKind::Query)
        return std::make_unique<xfQuietTemplate>();
    xfInstallFormViewServices();
    return std::make_unique<xfMultiDocTemplate>(kind, mainFrame);
}

xfSessionEndServices& xfGetSessionEndServices()
{
    static xfSessionEndServices quiet;
    return g_endServices ? *g_endServices : quiet;
}

void xfSetSessionEndServices(xfSessionEndServices* services)
{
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
