#include "shell/xfDocumentCommands.h"

#include "queries/core/xfSnaprepExportDataModel.h"
#include "shell/xfDoc.h"

void xfDocumentCommands::ExportReport(xfDoc& document)
{
    m_lastReportFolder = xfSnaprepExportDataModel::ExportJob(document.GetJobModel());
}

bool xfDocumentCommands::Offers(int command) const
{
    return command == xfDoc::CmdSnaprep;
}

void xfInstallDocumentCommands()
{
    static xfDocumentCommands commands;
    xfSetDocumentCommandServices(&commands);
}
