#pragma once

#include "model/xfFormatModel.h"
#include "queries/core/xfFormatExportHeader.h"

#include <QString>

#include <memory>

class xfJobModel;
class xfQuovane400ResponseEx;
class xfQuovane400Session;
class xfSubfileModelEx;

// The private copy of a host format that the Excel and report exports work
// on. One export model writes an export folder from the live job: the
// gateway's answer to a refresh of the master format ("hostrsp.xml"), one
// file per subfile record with its records 1 to 9999 ("<record>.xml") and
// the header document ("header.xml") with the grids' hierarchy and totals
// as the user arranged them. A second, fresh one (the subclass that writes
// the output), bound to the same gateway session, reloads the folder into
// its own models and writes the output. The caller owns both and the
// folder, which is one new private folder per run (MakeExportFolder).
class xfFormatExportDataModel : public xfFormatModel
{
public:
    static constexpr int kLastExportedRecord = 9999;

    xfFormatExportDataModel();
    ~xfFormatExportDataModel() override;

    // A new owner-only folder for one export run in the client's private
    // temporary folder; empty when none could be made.
    static QString MakeExportFolder();

    // Writes the whole folder for the source job's current format. 1 when
    // the header was written.
    virtual int WriteExportFiles(const QString& folder, xfJobModel* source);
    // Writes the answer of a subfile download request and the header for
    // the source job's current subfile only. 1 when the header was written.
    virtual int WriteSubfileExportHeader(const QString& folder, xfJobModel* source);
    // Rebuilds this model from the folder; 1 on success, else 0.
    virtual int LoadHostData(const QString& folder);
    // Reads the folder's header document; the number of entries.
    virtual int ReadHeader();
    // The output of the subclass; 0 here.
    virtual int WriteOutput() { return 0; }

    // Loads a decoded answer and the folder's subfile files; the number of
    // formats of the answer.
    int Load(xfQuovane400Response* response) override;

    xfFormatExportHeader& GetHeader() { return m_exportHeader; }
    const QString& GetExportFolder() const { return m_exportFolder; }
    xfJobModel* GetExportJobModel() const { return m_jobModel.get(); }

    static QString AnswerFileName() { return QStringLiteral("hostrsp.xml"); }
    static QString HeaderFileName() { return QStringLiteral("header.xml"); }
    // The file of a subfile record in `folder`; empty for a record name that
    // is not an IBM i name (it never names a local file then).
    static QString RecordFilePath(const QString& folder, const QString& record);

protected:
    // Decodes the answer file (header only) and loads the display file it
    // names into this model; true when both worked.
    bool loadAnswerDefinition(const QString& answerFile, xfQuovane400ResponseEx& answer);
    // The header entries of the subfile records of `master`, as its grids
    // stand (the summary only with `withSummary`).
    void collectHeaderEntries(xfFormatModel* master, bool withSummary);
    xfQuovane400Session* session() const;

    QString m_exportFolder;
    QString m_answerFolder;
    xfFormatExportHeader m_exportHeader;
    std::unique_ptr<xfJobModel> m_jobModel;
};
