#pragma once

#include "queries/core/xfFormatExportDataModel.h"

#include <QString>
#include <QStringList>

#include <vector>

class xfFieldModel;
class xfSubfileRow;

// Exports one subfile of a reloaded export folder as an Excel XML workbook
// (SpreadsheetML) into the folder and opens it. The caller loads the folder
// (LoadHostData), gives the subfile's name, the grid's selected column
// ranges (grid column 1 is the first data column, 0 the row headers) and a
// title, then calls WriteSpreadsheetML.
class xfExcelExportDataModel : public xfFormatExportDataModel
{
public:
    static constexpr int kMaxExportedColumns = 500;

    xfExcelExportDataModel();
    ~xfExcelExportDataModel() override;

    // Keeps the letters and digits of the title (accents made plain).
    void SetTitle(const QString& title);
    const QString& GetTitle() const { return m_title; }
    void SetSubfileName(const QString& name) { m_subfileName = name; }
    void AddSelectedColumns(unsigned first, unsigned last)
    {
        m_selectedStarts.push_back(first);
        m_selectedEnds.push_back(last);
    }
    void SetFallbackHeadings(const QStringList& headings) { m_fallbackHeadings = headings; }

    // Writes the workbook of the subfile into the export folder and hands
    // it to the desktop; 0 always (the file written is GetWrittenFile()).
    int WriteSpreadsheetML();
    int WriteOutput() override { return WriteSpreadsheetML(); }
    const QString& GetWrittenFile() const { return m_writtenFile; }

    QString m_subfileName;
    std::vector<quint32> m_selectedStarts;
    std::vector<quint32> m_selectedEnds;
    QString m_title;
    QStringList m_fallbackHeadings;

private:
    QString m_writtenFile;
};

// The export text of one subfile cell and its type ("String" or "Number"):
// the value as the column edits it, a plain numeric value trimmed as a
// Number, nothing for a cell the row's indicators make non-display.
// Answers 1.
int xfFormatCellForExport(xfSubfileRow* row, xfFieldModel* cell, xfFieldModel* column, QString& text,
                          QString& type);

// A six-digit date (DDMMYY or its order) written as its first two
// characters, the separator, the next two, the separator and the last two;
// a text of fewer digits stays as it is.
QString xfSeparatedShortDate(const QString& text, QChar separator);
