/*
 * Keeps one process-wide opener function and passes finished workbooks to it; an empty function
 * counts as none installed, so xfOpenWorkbook answers false.
 */
#include "queries/core/xfWorkbookOpener.h"

#include "environment/xfTrace.h"

namespace {
xfWorkbookOpener& opener()
{
    static xfWorkbookOpener installed;
    return installed;
}
} // namespace

void xfSetWorkbookOpener(xfWorkbookOpener hook)
{
    opener() = std::move(hook);
}

bool xfOpenWorkbook(const QString& path, const QString& mimeType)
{
    xfTrace(QStringLiteral("Open workbook %1 (%2)").arg(path, mimeType));
    if (!opener())
        return false;
    return opener()(path, mimeType);
}
