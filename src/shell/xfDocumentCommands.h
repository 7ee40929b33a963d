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
    // Loads the display file's recorded synchronisation `index` (its 7200
    // rules in order) from the host and files each of its records in the
    // environment's groups under the document's job key, so that moving a
    // list's row on this screen carries the values to the screens the
    // records fit.
    void RunSyncCommand(xfDoc& document, int index) override;

    QString m_lastReportFolder;
    // The customisation dialog last opened, while it is open.
    QPointer<xfVideoCustomizationDlg> m_lastCustomization;
};

// Installs one xfDocumentCommands for the whole client.
void xfInstallDocumentCommands();
