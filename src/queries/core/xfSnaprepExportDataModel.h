#pragma once

#include "queries/core/xfFormatExportDataModel.h"

#include <QString>

// Writes the report product's document ("export.xml") of a reloaded export
// folder: a description of the display file's record formats (subfiles with
// their columns), then the current data of each format on the screen.
class xfSnaprepExportDataModel : public xfFormatExportDataModel
{
public:
    static QString ReportFileName() { return QStringLiteral("export.xml"); }

    // Writes the document into the export folder; 0 always (GetWrittenFile
    // names the document once it was written whole).
    int WriteReportData();
    int WriteOutput() override { return WriteReportData(); }
    const QString& GetWrittenFile() const { return m_writtenFile; }

    // The whole run for the report product: a new export folder written
    // from the job's current format, reloaded into a fresh model bound to
    // the job's session, and the report document written into it. Answers
    // the folder (the caller owns it), empty when nothing was exported.
    static QString ExportJob(xfJobModel& job, const QString& componentText = QString(),
                             const QString& printFileLibrary = QString());

private:
    QString m_writtenFile;
};
