#include "shell/xfDocumentCommands.h"

#include "queries/core/xfSnaprepExportDataModel.h"
#include "shell/xfDoc.h"

void xfDocumentCommands::ExportReport(xfDoc& document)
{
    m_lastReportFolder = xfSnaprepExportDataModel::ExportJob(document.GetJobModel());
}

bool xfDocumentCommands::Offers(int command) const
{
    // The report product's export is written but the product is not started
    // yet: "Snaprep" waits for it.
    (void)command;
    return false;
}

void xfInstallDocumentCommands()
{
    static xfDocumentCommands commands;
    xfSetDocumentCommandServices(&commands);
}
