#include "shell/xfDocumentCommands.h"

#include "queries/core/xfSnaprepExportDataModel.h"
#include "model/xfFormatModel.h"
#include "shell/xfDoc.h"
#include "subfile/xfVideoCustomizationDlg.h"

#include <QApplication>

void xfDocumentCommands::ExportReport(xfDoc& document)
{
    m_lastReportFolder = xfSnaprepExportDataModel::ExportJob(document.GetJobModel());
}

bool xfDocumentCommands::Offers(int command) const
{
    // The report product's export is written but the product is not started
    // yet: "Snaprep" waits for it.
    switch (command) {
    case xfDoc::CmdLanguage:
    case xfDoc::CmdObjectAttributes:
    case xfDoc::CmdTabs:
    case xfDoc::CmdAddColumns: return true;
    default: return false;
    }
}

void xfDocumentCommands::OpenCustomization(xfDoc& document, int mode)
{
    xfFormatModel* root = document.GetRootFormat();
    if (!root)
        return;
    auto* dialog = new xfVideoCustomizationDlg(QApplication::activeWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->FillKeys(root, root->m_answerFormats, mode);
    m_lastCustomization = dialog;
    dialog->open();
}

void xfInstallDocumentCommands()
{
    static xfDocumentCommands commands;
    xfSetDocumentCommandServices(&commands);
}
