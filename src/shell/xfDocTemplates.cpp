#include "shell/xfDocTemplates.h"

namespace {

// Opens nothing until the session documents and their frames exist.
class xfQuietTemplate : public xfDocumentTemplate
{
public:
    void OpenDocumentFile(const QString&, bool) override {}
};

} // namespace

std::unique_ptr<xfDocumentTemplate> xfCreateDocumentTemplate(xfTemplateKind, xfMainFrame*)
{
    return std::make_unique<xfQuietTemplate>();
}
