#pragma once

#include "foundation/ZXMLWriter.h"

#include <QString>

#include <string>

// Writes an Excel 2003 XML workbook (SpreadsheetML): a style section and
// worksheets of tables, rows and cells holding strings and numbers. It keeps
// track of what is open at each level and closes inner levels itself:
// ending the workbook ends the worksheet, which ends the table, the row and
// the cell; starting a table, row, cell or style first ends the open one of
// the same kind. Destroying the writer ends the workbook and closes the file.
//
// Each operation returns 1 when it wrote and 0 when what it needs was not
// open (some return 0 always, as noted). Null or empty texts count as "not
// given".
class ZSpreadsheetMLWriter : public ZXMLWriter
{
public:
    ZSpreadsheetMLWriter() = default;
    ~ZSpreadsheetMLWriter() override;

    using ZXMLWriter::Open;
    // Opens the file in UTF-8 and writes the processing instruction that
    // hands the file to Excel; 0 when the open failed.
    int Open(const QString& path);

    int StartWorkbook();
    int EndWorkbook();
    int StartWorksheet(const QString& name);
    int EndWorksheet();
    int StartTable();
    int EndTable();
    // Width -1 asks Excel to fit the column; returns 0 always.
    int AddColumn(double width);
    int StartRow(const QString& style = QString());
    int EndRow();
    // Index -1 writes no index.
    int StartCell(int index = -1, const QString& style = QString());
    int EndCell();
    // `type` defaults to "String"; an empty text writes an empty element.
    // Returns 0 always.
    int AddStringData(const QString& text, const QString& type = QString());
    int AddNumberData(double value);

    int StartStyles();
    int EndStyles();
    int StartStyle(const QString& id, const QString& name = QString(), const QString& parent = QString());
    int EndStyle();
    // Size written when above 0. Returns 0 always.
    int AddFont(const QString& fontName, int size, bool bold);
    // Returns 0 always.
    int AddNumberFormat(const QString& format);

    // The names the export code knows these operations by.
    int OpenFile(const QString& path) { return Open(path); }
    int BeginWorkbook() { return StartWorkbook(); }
    int BeginWorksheet(const QString& name) { return StartWorksheet(name); }
    int BeginTable() { return StartTable(); }
    int BeginRow(const QString& style = QString()) { return StartRow(style); }
    int BeginCell(int index = -1, const QString& style = QString()) { return StartCell(index, style); }
    int BeginStyles() { return StartStyles(); }
    int BeginStyle(const QString& id, const QString& name = QString(), const QString& parent = QString()) { return StartStyle(id, name, parent); }
    int WriteColumn(double width) { return AddColumn(width); }
    int WriteData(const QString& text, const QString& type = QString()) { return AddStringData(text, type); }
    int WriteNumber(double value) { return AddNumberData(value); }
    int WriteFont(const QString& fontName, int size, bool bold) { return AddFont(fontName, size, bold); }
    int WriteNumberFormat(const QString& format) { return AddNumberFormat(format); }

private:
    // Writes the line built in m_line and empties it.
    void flushLine();

    // The tags of rows, cells and data are built here, once per call, and
    // written in one piece; the buffer keeps its room from call to call.
    std::string m_line;
    bool m_workbook = false;
    bool m_worksheet = false;
    bool m_table = false;
    bool m_row = false;
    bool m_cell = false;
    bool m_styles = false;
    bool m_style = false;
};
