// The SpreadsheetML export of one subfile.
#include "queries/core/xfExcelExportDataModel.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfTrace.h"
#include "foundation/ZSpreadsheetMLWriter.h"
#include "model/xfDateUtils.h"
#include "model/xfFieldModel.h"
#include "model/xfSubfileModelEx.h"
#include "model/xfSubfileRow.h"
#include "queries/core/xfWorkbookOpener.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <array>
#include <set>

namespace {

// Writes the selected grid columns of one subfile as a SpreadsheetML file and opens it.
// WriteSpreadsheetML() translates grid positions into subfile columns, and that one column list
// then drives the styles, widths, headings and data cells, so their order always agrees.
// xfFormatCellForExport() supplies the display text of each cell, and the column's field decides
// whether it is written as a number. The subfile name, the column ranges and the title have to be
// set before the call; success shows only in m_writtenFile.
const QString kString = QStringLiteral("String");
const QString kNumber = QStringLiteral("Number");

// Used both where the styles are declared and where cells refer to them, so the ids match: 2
// decimals give "sNumberCell2".
QString decimalStyle(int decimals)
{
    return QStringLiteral("sNumberCell%1").arg(decimals);
}

// A non-display cell whose condition holds for its row.
bool hiddenInRow(const xfSubfileRow* row, const xfFieldModel* cell)
{
    // Without a row there are no indicators to test, and the cell counts as visible.
    return row && cell->IsNonDisplayUnder(row->m_indicators);
}

} // namespace

xfExcelExportDataModel::xfExcelExportDataModel() = default;
xfExcelExportDataModel::~xfExcelExportDataModel() = default;

void xfExcelExportDataModel::SetTitle(const QString& title)
{
    // The title becomes part of the file name, so it is reduced here to characters that cannot act
    // as a path.
    m_title = xfMakeAlphanumericName(title);
}

int xfFormatCellForExport(xfSubfileRow* row, xfFieldModel* cell, xfFieldModel* column, QString& text, QString& type)
{
    // Both outputs are reset first because the caller reuses the same strings for every cell; a
    // hidden cell or a missing field therefore leaves empty text of type "String".
    text.clear();
    type = kString;
    xfFieldModel* source = column;
    if (source && cell) {
        // Built only for a trace that is on: this runs for every cell.
        if (const xf400EnvironmentControl* env = xfGetEnvironment(); env && env->m_TraceEnabled)
            xfTrace(QStringLiteral("Excel Field: %1").arg(source->m_Name));
        if (!hiddenInRow(row, cell)) {
            const QString value = cell->GetValue();
            const int control = cell->GetControlType();
            // Only a field of data type N with no date format, edit code or edit word counts as
            // unedited. Such a value "  12 " leaves as "12" with type "Number"; all others go
            // through FormatValue() or are copied, as "String".
            const bool edited = cell->HasDateFormat() || !cell->Edit().m_editCode.isEmpty()
                                || !cell->Edit().m_editWord.isEmpty() || cell->Def().m_DataType != QLatin1Char('N');
            // An empty value of this control type stays empty and is not handed to FormatValue().
            if (control == 37) {
                if (!value.isEmpty())
                    cell->FormatValue(text, value, 0);
            } else if (edited) {
                // A value starting with '#' is exported as stored, without the field's editing.
                if (control == 35 && value.startsWith(QLatin1Char('#')))
                    text = value;
                else
                    cell->FormatValue(text, value, 0);
            } else {
                text = value.trimmed();
                type = kNumber;
            }
        }
    }
    // A six-wide date shown with its separator.
    if (cell && !text.isEmpty() && cell->GetDisplayWidth() == 6 && cell->HasDateFormat()
        && !cell->m_dateSeparator.isNull() && text.size() >= 6) {
        text = xfSeparatedShortDate(text, cell->m_dateSeparator);
    }
    return 1;
}

QString xfSeparatedShortDate(const QString& text, QChar separator)
{
    // Separators already in the text are taken out first, so that a date
    // shown as 31/12/99 stays as it is.
    const QString digits = QString(text).remove(separator);
    // Counted after the separators are gone: "1/2/99" has six characters but only the four digits
    // 1299, so it comes back unchanged.
    if (digits.size() < 6)
        return text;
    // "311299" with '/' becomes "31/12/99". Of a longer text only the first four and last two
    // characters are used, so "31121999" gives the same result.
    return digits.left(2) + separator + digits.mid(2, 2) + separator + digits.right(2);
}

int xfExcelExportDataModel::WriteSpreadsheetML()
{
    // Cleared first so that each early return leaves it empty; the return value is 0 in every case
    // and tells the caller nothing.
    m_writtenFile.clear();
    if (m_subfileName.isEmpty())
        return 0;
    // The cast gives null both when no format has this name and when the format found is not a
    // subfile of this class.
    auto* subfile = dynamic_cast<xfSubfileModelEx*>(FindFormat(m_subfileName));
    if (!subfile)
        return 0;

    // Without a title each run writes to the same "excexp.xml"; with one, the time stamp gives
    // each second its own name.
    QString name = QStringLiteral("excexp");
    if (!m_title.isEmpty())
        name = m_title + QLatin1Char('-') + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString path = QDir(m_exportFolder).filePath(name + QStringLiteral(".xml"));

    // The exported columns: display positions the selection covers.
    std::array<bool, kMaxExportedColumns> flags{};
    // Grid column 0, the row headers, is skipped by starting at 1. A range 0 to 3 sets flags 0, 1
    // and 2, and overlapping ranges set the same flag twice, so no position is exported double.
    // Positions above kMaxExportedColumns are ignored.
    for (size_t r = 0; r < m_selectedStarts.size() && r < m_selectedEnds.size(); ++r)
        for (quint32 c = qMax<quint32>(m_selectedStarts[r], 1); c <= m_selectedEnds[r] && c <= kMaxExportedColumns; ++c)
            flags[c - 1] = true;
    const int displayed = subfile->GetDisplayColumnCount() > 0 ? subfile->GetDisplayColumnCount()
                                                               : subfile->GetColumnCount();
    const int* table = subfile->GetDisplayColumnTable();
    const bool flat = subfile->GetFlatColumnArrangement() != 0;
    std::vector<int> columns;
    // Walking the display positions in order makes the export follow the grid, not the order of
    // the selection. In a flat arrangement the position is itself the subfile column; otherwise
    // the table translates it.
    for (int p = 0; p < displayed && p < kMaxExportedColumns; ++p)
        if (flags[size_t(p)])
            columns.push_back(flat ? p : table[p]);

    ZSpreadsheetMLWriter writer;
    if (!writer.Open(path) || !writer.StartWorkbook())
        return 0;

    writer.StartStyles();
    // All styles share the font; an empty format leaves the number format out of the style.
    auto style = [&](const QString& id, bool bold, const QString& format) {
        writer.StartStyle(id);
        writer.AddFont(QStringLiteral("Arial"), 9, bold);
        if (!format.isEmpty())
            writer.AddNumberFormat(format);
        writer.EndStyle();
    };
    style(QStringLiteral("Dft"), false, QString());
    style(QStringLiteral("sHeader"), true, QString());
    style(QStringLiteral("sDateCell"), false, QStringLiteral("yyyy/mm/dd"));
    style(QStringLiteral("sNumberCell"), false, QStringLiteral("#,##0"));
    std::set<int> decimalStyles;
    // The set lets each decimal count through once, so two columns with 2 decimals declare a
    // single "sNumberCell2" with "#,##0.00". Columns without decimals use the plain "sNumberCell"
    // above.
    for (int column : columns)
        if (xfFieldModel* field = subfile->GetColumnCellField(column); field && field->Def().m_Decimals > 0)
            if (decimalStyles.insert(field->Def().m_Decimals).second)
                style(decimalStyle(field->Def().m_Decimals), false,
                      QStringLiteral("#,##0.") + QString(field->Def().m_Decimals, QLatin1Char('0')));
    writer.EndStyles();

    writer.StartWorksheet(m_subfileName);
    writer.StartTable();
    for (int column : columns) {
        xfFieldModel* field = subfile->GetColumnCellField(column);
        // Nine units of width for each character of the field's length: a field of length 10 gets
        // 90. A column without a field still gets its entry, so the later ones keep their place.
        writer.AddColumn(9.0 * (field ? field->Def().m_Length : 0));
    }

    writer.StartRow(QStringLiteral("sHeader"));
    for (size_t i = 0; i < columns.size(); ++i) {
        xfFieldModel* field = subfile->GetColumnCellField(columns[i]);
        // The title of a linked field takes precedence over that of the cell field itself.
        xfFieldModel* heading = field && field->GetLinkedField() ? field->GetLinkedField() : field;
        QString text = heading ? heading->GetColumnTitle() : QString();
        // Fallback headings go by place among the exported columns, not by subfile column: if grid
        // columns 2 and 4 are exported, they take entries 0 and 1.
        if (text.isEmpty() && i < size_t(m_fallbackHeadings.size()))
            text = m_fallbackHeadings.at(qsizetype(i));
        if (text.isEmpty())
            text = QStringLiteral("-");
        writer.StartCell();
        writer.AddStringData(text);
        writer.EndCell();
    }
    writer.EndRow();

    // Each column's number style, named once rather than for every cell.
    std::vector<QString> numberStyles;
    // Runs parallel to `columns`, one entry each even when the field is null, because the cell
    // loop indexes it by position.
    numberStyles.reserve(columns.size());
    for (int column : columns) {
        xfFieldModel* field = subfile->GetColumnCellField(column);
        numberStyles.push_back(field && field->Def().m_Decimals > 0 ? decimalStyle(field->Def().m_Decimals)
                                                                    : QStringLiteral("sNumberCell"));
    }
    const QString plainStyle = QStringLiteral("Dft");
    const QString dateStyle = QStringLiteral("sDateCell");

    // With folder mode 0 group rows are left out; in the other modes they are written like data
    // rows.
    const bool skipGroups = subfile->GetFolderMode() == 0;
    xfSubfileRows& rows = subfile->GetRows();
    QString text;
    QString type;
    for (int r = 0; r < rows.GetSize(); ++r) {
        xfSubfileRow* row = rows.GetAt(r);
        if (!row || (skipGroups && xfSubfileModel::IsGroupRow(row)))
            continue;
        writer.StartRow();
        int index = 0;
        for (int column : columns) {
            // Counted before the checks that may skip a cell, so the next cell is still written
            // under its own heading. It starts at 1, hence the - 1 when numberStyles is read.
            ++index;
            xfFieldModel* cell = subfile->GetCellField(r, column);
            xfFieldModel* field = subfile->GetColumnCellField(column);
            if (!cell || !field)
                continue;
            xfFormatCellForExport(row, cell, field, text, type);
            if (type.isEmpty())
                continue;
            // A hidden cell's empty text would pass for a plain number and
            // write the value the screen hides: it stays an empty cell.
            const bool number = !hiddenInRow(row, cell) && field->IsPlainNumber(text) != 0;
            // The style follows the test on the formatted text, not the type "Number": edited text
            // that still passes IsPlainNumber() is written as a number too.
            const QString& cellStyle = type == QLatin1String("DateTime") ? dateStyle
                                       : number                          ? numberStyles[size_t(index - 1)]
                                                                         : plainStyle;
            writer.StartCell(index, cellStyle);
            // The number is taken from the stored value, not from the formatted text; its decimals
            // and grouping on screen come from the cell style.
            if (number)
                writer.AddNumberData(xfWideToDouble(cell->GetValue()));
            else
                writer.AddStringData(text);
            writer.EndCell();
        }
        writer.EndRow();
    }
    writer.EndWorkbook();
    // A failed close leaves m_writtenFile empty, and nothing is opened.
    if (writer.Close() != 0)
        return 0;
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Set only now that the file is complete and its access narrowed to the owner, so a name here
    // means a finished workbook.
    m_writtenFile = path;
    xfOpenWorkbook(path, QString::fromLatin1(kSpreadsheetMLMimeType));
    return 0;
}
