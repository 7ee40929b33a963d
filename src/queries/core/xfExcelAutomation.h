#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// Fills a new xlsx workbook cell by cell and hands it to the user: the
// Excel exports from version 9 on. The caller gives the size of the area to
// fill and whether the workbook is shown, writes text and number cells, sets
// column widths and bold cells, optionally saves the workbook, and destroys
// the object, which shows the workbook (visible) or drops it.
//
// The cells are kept until the workbook is written (cells may come in any
// order and turn bold after they were written); libxlsxwriter writes the
// file, through a temporary file renamed into place. Rows and columns count
// from 1.
class xfExcelAutomation
{
public:
    // The widest column the writer sets.
    static constexpr int kMaxColumnWidth = 138;

    // With a row count above 0 the workbook is started; with 0 or less the
    // object does nothing.
    xfExcelAutomation(int rows, int columns, int visible);
    ~xfExcelAutomation();
    xfExcelAutomation(const xfExcelAutomation&) = delete;
    xfExcelAutomation& operator=(const xfExcelAutomation&) = delete;

    // A text cell, number format "@".
    void WriteStringCell(const QString& text, int row, int column);
    // A number cell with the number format of `decimals`.
    void WriteDoubleCell(double value, int row, int column, int decimals);
    // The column of the cell gets the width + 1, at most 138.
    void SetColumnWidth(int width, int row, int column);
    void SetCellBold(int row, int column);
    // Writes the workbook as `fileName` (a name ending in ".xls" is written
    // as ".xlsx"); answers the name written, empty when nothing was written.
    QString SaveWorkbook(const QString& fileName);
    // Shows the workbook when the visible flag is set (an unsaved workbook
    // is first written into a private temporary folder); runs once.
    void Finish();

    // "C10" of row 10, column 3.
    static QString GetCellAddress(int row, int column);
    // The number format of `decimals` in the environment's separators, as
    // the user reads it ("#.##0,000"); FileNumberFormat gives the same in
    // the file's own syntax ("#,##0.000").
    static QString GetNumberFormat(int decimals);
    static QString FileNumberFormat(int decimals);

    bool IsStarted() const { return m_started != 0; }
    // The column width last set for a column (0 when none).
    double GetColumnWidth(int column) const;
    const QString& GetSavedName() const { return m_savedName; }

private:
    struct Cell {
        QString text;
        double value = 0.0;
        std::uint8_t kind = 0; // 0 none, 1 text, 2 number
        std::uint8_t bold = 0;
        std::int16_t decimals = 0;
    };

    void StartExcel();
    void OpenSheet();
    Cell* cellAt(int row, int column);
    bool writeFile(const QString& path);
    void fail();

    int m_rows = 0;
    int m_columns = 0;
    int m_visible = 0;
    int m_started = 0;
    int m_finished = 0;
    QString m_trace;
    QString m_savedName;
    QString m_tempFolder;
    std::vector<std::vector<Cell>> m_cells;
    std::vector<double> m_widths;
};
