#pragma once

#include "shell/xfSessionServices.h"

#include <QString>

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

    QString m_lastReportFolder;
};

// Installs one xfDocumentCommands for the whole client.
void xfInstallDocumentCommands();
