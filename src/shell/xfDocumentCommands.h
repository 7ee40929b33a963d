#pragma once

#include "shell/xfSessionServices.h"

#include <QPointer>
#include <QString>

class xfVideoCustomizationDlg;

// The document commands the client installs at start-up: the members other
// parts fill (the report-product export here) beside the quiet defaults.
class xfDocumentCommands : public xfDocumentCommandServices
{
public:
    // Writes the export folder and the report document of the document's
    // job ("Snaprep"); packing it and starting the report product come
    // later. The folder is kept in the last-export member.
    void ExportReport(xfDoc& document) override;
    bool Offers(int command) const override;
    // The customisation key dialog of kinds 1, 2, 3 and 5 over the
    // document's screen, window-modal (it deletes itself).
    void OpenCustomization(xfDoc& document, int mode) override;

    QString m_lastReportFolder;
    // The customisation dialog last opened, while it is open.
    QPointer<xfVideoCustomizationDlg> m_lastCustomization;
};

// Installs one xfDocumentCommands for the whole client.
void xfInstallDocumentCommands();
