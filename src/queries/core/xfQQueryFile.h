#pragma once

#include <QString>

class xfBaseModel;
class xfFormatModel;
class xfSubfileModelEx;

// The reader of a query answer document, the form in which every SQL result
// reaches the client:
//
//   DOCUMENT / FILE(library, file, member, format) / DDS, RECORDS
//   DOCUMENT / QUERY / TEXT, DIAGNOSTICS, DDS, RECORDS, DRILLDOWN
//
// The statement, the diagnostics, the file's names and the drill-down totals
// stay here; the columns and rows go into the subfile model named by the
// subfile name inside the caller's format model, as rows of any host subfile.
// The document is read in one pass of the event reader, the rows filled as
// they stream by into a subfile model of the reader's own, handed to the
// target once the document ended well: an answer of many rows is never held
// as a tree. The object owns only its strings.
class xfQQueryFile
{
public:
    xfQQueryFile();
    ~xfQQueryFile();
    xfQQueryFile(const xfQQueryFile&) = delete;
    xfQQueryFile& operator=(const xfQQueryFile&) = delete;

    // Reads the answer file. `target` may be null: then only the statement,
    // the diagnostics, the file's names and the totals are read. With
    // `buildFlag` the target becomes the query format holding a new subfile
    // named `subfileName`. 1 when the file parsed as XML, else 0: every
    // member and the target (its formats, columns and rows) then stay as
    // they were, so that no half answer shows and no earlier answer is lost.
    int Load(const QString& path, xfFormatModel* target, int buildFlag, const QString& subfileName);

    // The field QUERYTEXT of the format QUERYCTL, which receives TEXT (not
    // owned; null unless found).
    xfBaseModel* m_queryTextField = nullptr;
    QString m_library;
    QString m_file;
    QString m_member;
    QString m_format;
    QString m_queryText;
    QString m_spareText;
    QString m_sqlCode = QStringLiteral("0");
    QString m_sqlMessage;
    QString m_sqlWarning;
    QString m_sqlErrorTokens; // SQLERRMC
    QString m_spareText2;
    QString m_sqlCpf;
    QString m_sqlCpd;
    QString m_sqlState;
    int m_recordCount = 0;
    QString m_subfileName = QStringLiteral("RECORDS");
    int m_buildFlag = 0;
    double m_sum = 0;
    double m_average = 0;
    double m_minimum = 0;
    double m_maximum = 0;
    int m_count = 0;
    QString m_string;

private:
    // Every member the answer sets, from `source`.
    void takeTexts(const xfQQueryFile& source);
};
