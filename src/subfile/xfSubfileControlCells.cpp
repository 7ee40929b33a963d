// Cell values of the subfile grid: mapping, composition and commit.
#include "subfile/xfSubfileControl.h"
#include "subfile/xfSubfileDateValues.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfDrawingStyle.h"
#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfResourceStrings.h"
#include "host/ui/xfMessageBox.h"
#include "model/xfEditCode.h"
#include "model/xfFieldModel.h"
#include "model/xfFieldServices.h"
#include "model/xfModelMessage.h"
#include "model/xfSubfileModel.h"
#include "model/xfSubfileRow.h"
#include "platform/Seams.h"
#include "subfile/grid/GridDelegate.h"
#include "subfile/grid/xfSubfileImageControl.h"
#include "subfile/xfSubfileHeaderControl.h"
#include "views/xfFormatViewport.h"
#include "views/xfViewportEvents.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

// These three are positions in a column's list of flag conditions. IsFieldOptionInEffect takes one
// as its condition argument and evaluates the text found there against the record's indicators.
constexpr int kNotShownIndex = 13;
constexpr int kNonDisplayIndex = 3;
constexpr int kProtectIndex = 9;

// A pattern that declares no header rows counts as a band of its full height, so a header of the
// same size as one record is assumed.
int bandRowsOf(const xfGXCoveredCellPattern& p)
{
    return p.m_headerRows > 0 ? p.m_headerRows : int(p.m_rows);
}

// The position of field index `field` in the displayable column table.
int displayPosition(xfSubfileModel* model, int field)
{
    // A missing model and a field that is not displayed both give -1, so callers need only one
    // test. The table runs from display position to field index: with {4, 0, 7}, field 7 is at
    // position 2.
    if (!model)
        return -1;
    const int* table = model->GetDisplayColumnTable();
    for (int i = 0; i < model->GetDisplayColumnCount(); ++i)
        if (table[i] == field)
            return i;
    return -1;
}

// The first summary entry that bears the column's name decides. Its m_kinds is a bit mask: with 5
// (1 and 4), a record of kind 4 shows its text and one of kind 2 does not. A record of kind 0
// shows the text whatever the mask.
bool isSummaryShown(xfSubfileModel* model, xfSubfileRow* record, xfFieldModel* column)
{
    const xfSubfileSummaryFields& summary = model->m_summaryFields;
    for (int s = 0; s < summary.GetSize(); ++s) {
        const xfSubfileSummaryField* entry = summary.GetAt(s);
        if (entry && column->IsName(entry->m_fieldName))
            return record->m_summaryKind == 0 || (entry->m_kinds & record->m_summaryKind) != 0;
    }
    // A column that is no summary column shows its text.
    return true;
}


QString repeated(QChar c, int n)
{
    // A negative length is taken as 0 and gives an empty string.
    return QString(qMax(0, n), c);
}

} // namespace

// Extracts the quoted text that follows *BLANK in the middle part of the attribute's rule. For
// *BLANK 'none' the quotes are at 7 and 12, so mid(8, 4) yields none. An empty pair of quotes
// still returns true, with an empty value; on false the caller's value is left untouched.
bool xfBlankDateValue(xfFieldModel* field, QString& value)
{
    const xfAttribute* a = field->FindAttribute(2199);
    if (!a)
        return false;
    QString c, v, e;
    a->SplitRule(c, v, e);
    const qsizetype at = v.indexOf(QLatin1String("*BLANK"));
    if (at < 0)
        return false;
    const qsizetype open = v.indexOf(QLatin1Char('\''), at);
    const qsizetype close = open < 0 ? -1 : v.indexOf(QLatin1Char('\''), open + 1);
    if (close < 0)
        return false;
    value = v.mid(open + 1, close - open - 1);
    return true;
}

// --- mapping ------------------------------------------------------------------------

int xfSubfileControl::GetRecordIndex(int row, int col)
{
    (void)col;
    if (m_flatArrangement)
        return GetRowIndex(row) - 1;
    // Until the pattern has been initialised no row belongs to a record, and -1 is what callers
    // test for.
    if (!m_coveredPattern.m_initialised)
        return -1;
    return m_coveredPattern.GetRecordOfRow(row);
}

// In the flat arrangement column 0 is the row header, so grid column 3 reads table entry 2. Column
// 0 and columns beyond the table answer NoFieldCell; otherwise the pattern supplies the value,
// which may also be one of its negative markers.
int xfSubfileControl::GetFieldIndex(int row, int col)
{
    if (m_flatArrangement) {
        xfSubfileModel* model = GetSubfileModel();
        if (!model || col < 1 || col > model->GetDisplayColumnCount())
            return NoFieldCell;
        return model->GetDisplayColumnTable()[col - 1];
    }
    return m_coveredPattern.GetCellValue(row, col);
}

// The inverse of GetFieldIndex for columns: a field at display position 2 is in grid column 3,
// because column 0 holds the row header. Returns -1 for a field that is not displayed.
int xfSubfileControl::FindColumnOfField(int field)
{
    if (m_flatArrangement) {
        const int at = displayPosition(GetSubfileModel(), field);
        return at < 0 ? -1 : at + 1;
    }
    int row = -1;
    int col = -1;
    return m_coveredPattern.FindValue(field, row, col) < 0 ? -1 : col;
}

// Returns 1 when the cell was found and -1 otherwise, not a position; the position comes back in
// row and col. In the flat arrangement record 4 with its field at display position 2 gives row 5,
// column 3.
int xfSubfileControl::FindCellOfField(int& row, int& col, int field, int record)
{
    row = col = -1;
    // The header band shows no record's cell; the pattern's empty places
    // and spacers are no field's.
    if (record < 0 || field < 0)
        return -1;
    if (m_flatArrangement) {
        const int at = displayPosition(GetSubfileModel(), field);
        if (at < 0)
            return -1;
        row = record + 1;
        col = at + 1;
        return 1;
    }
    return m_coveredPattern.GetRowOfValue(field, record, row, col) < 0 ? -1 : 1;
}

int xfSubfileControl::GetFirstRowOfRecord(int record)
{
    if (record < 0)
        return -1;
    // With the pattern, records follow the header band in blocks of equal height: a band of 2 rows
    // and 3 rows per record put record 4 at 2 + 4 * 3 = 14. The lower limit of 1 keeps records
    // from sharing a row while the height is still 0.
    return m_flatArrangement ? record + 2 : PatternBandRows() + record * qMax(1, m_rowsPerRecord);
}

// --- style requests -----------------------------------------------------------------

bool xfSubfileControl::GetStyleRowCol(int row, int col, CellStyle& style, int modifyType, int type)
{
    xfSubfileModel* model = GetSubfileModel();
    if (!model)
        return xfGridWnd::GetStyleRowCol(row, col, style, modifyType, type);
    const int r = GetRecordIndex(row, col);
    const int f = GetFieldIndex(row, col);
    // The flat arrangement has a single header row; the pattern's band can be several rows high.
    const int band = m_flatArrangement ? 1 : bandRowsOf(m_coveredPattern);
    // Record -1 is let through because header cells have a field but no record. Negative field
    // values are the pattern's markers and are dealt with further down.
    if (f >= 0 && r >= -1 && r < model->GetRowCount() && model->GetColumnCount() > 0) {
        xfFieldModel* column = model->GetColumnCellField(f);
        const bool header = (row < band && col != 0) || (row == 0 && m_flatArrangement);
        xfSubfileRow* record = model->GetRow(r);
        xfFieldModel* cell = record ? model->GetCellField(r, f) : nullptr;
        // A linked field replaces the column as the source of type, control and attributes, while
        // the value still comes from the cell itself. writeCellText and OnModifyCell make the same
        // switch, so display and input follow the same definition.
        if (cell && cell->GetLinkedField())
            column = cell->GetLinkedField();
        // The order matters: the base class fills the style first, ComposeDataCellStyle then
        // chooses the control, and ApplyCellAttributes sets the value last, since it looks at the
        // chosen control to decide how an empty value is shown.
        if (type == ValueAndStyle || type == ValueOnly) {
            xfGridWnd::GetStyleRowCol(row, col, style, modifyType, type);
            if (!header && modifyType == ModifyCopy && column)
                ComposeDataCellStyle(column, style, cell, row);
            if ((record && cell) || header)
                ApplyCellAttributes(row, col, model, r, record, f, cell, column, style, header ? 1 : 0);
            return true;
        }
        if (m_flatArrangement)
            ApplyStyleOnly(row, col, style);
        return true;
    }
    if (type == ValueAndStyle && row != 0) {
        // The row header shows the record number counted from 1. For a record of several rows the
        // other rows get an empty value, yet keep the header colours.
        if (col == 0 && (f == PatternRowHeader || f == NoFieldCell) && r >= 0) {
            xfGridWnd::GetStyleRowCol(row, col, style, modifyType, type);
            ApplyRecordHeaderStyle(model->GetRow(r), style);
            // A record of several rows is numbered on its first.
            const bool first = m_flatArrangement || GetFirstRowOfRecord(r) == row;
            style.SetValue(first ? QString::number(r + 1) : QString());
            return true;
        }
        // A place below the band that belongs to no field still gets its look from ApplyCellStyle,
        // which is called here without record, cell or column and with record index -1.
        if (col != 0 && f == NoFieldCell && row >= band && modifyType == ModifyCopy) {
            xfGridWnd::GetStyleRowCol(row, col, style, modifyType, type);
            ApplyCellStyle(row, col, model, -1, nullptr, nullptr, nullptr, style);
            return true;
        }
    }
    return xfGridWnd::GetStyleRowCol(row, col, style, modifyType, type);
}

void xfSubfileControl::ApplyStyleOnly(int row, int col, CellStyle& style)
{
    (void)row, (void)col, (void)style;
}

// Chooses the editing control from the column's control type and sets what that control needs:
// mask, choices, length and read-only state. It sets no cell value; ApplyCellAttributes does that
// afterwards.
void xfSubfileControl::ComposeDataCellStyle(xfFieldModel* column, CellStyle& style, xfFieldModel* cell, int row)
{
    (void)row;
    style.SetVerticalAlignment(Qt::AlignVCenter);
    if (!column)
        return;
    const int kind = column->GetControlType();
    // This attribute takes precedence over the control type: the column gets the date mask
    // whatever its kind, and only kind 1 can be typed into.
    if (column->FindAttribute(2197)) {
        QString picture;
        column->GetDateFormatPicture(picture);
        style.SetMaxLength(column->GetInputLength());
        style.SetControl(DateMaskControlId);
        style.SetMask(picture);
        style.SetReadOnly(kind != 1);
        return;
    }
    switch (kind) {
    case 1:
        style.SetMaxLength(column->GetInputLength());
        style.SetReadOnly(false);
        // No record is passed, and condition -1 asks for the option only where the column sets it
        // without a condition, so the choice of control is the same for each record.
        if (xfGetEnvironment()->m_columnSeparatorEntry
            && IsFieldOptionInEffect(xfBaseModel::DspCS, -1, cell, column, nullptr, 1, 1)) {
            // One place per character, a prompt where nothing is typed.
            const bool numeric = column->Def().m_DataType == QLatin1Char('N');
            style.SetControl(DateMaskControlId);
            // A numeric field of length 5 gets "#####;_", another "xxxxx;.". The character after
            // the semicolon is the prompt; writeCellText and OnModifyCell strip these same two
            // characters from the end of the text, so a change here must be made there too.
            style.SetMask(numeric ? repeated(QLatin1Char('#'), column->GetInputLength()) + QLatin1String(";_")
                                  : repeated(QLatin1Char('x'), column->GetInputLength()) + QLatin1String(";."));
        } else if (!column->GetValueList().isEmpty()) {
            // From now on the field is one with a value list.
            column->DefW().m_ControlType = 37;
            style.SetControl(ComboControlId);
            style.SetChoices(column->GetValueList());
        } else {
            style.SetControl(EditControlId);
        }
        break;
    case 5: {
        // The on value is the list's first entry (a check box cell is not
        // written back).
        const QString on = column->GetValueList().value(0);
        // A column with no value list uses a single blank as its on value.
        style.SetUserData(on.isEmpty() ? QStringLiteral(" ") : on);
        style.SetControl(GridControlId::CheckBox3D);
        break;
    }
    case 35:
        style.SetControl(ImageControlId);
        style.SetAlignment(Qt::AlignCenter);
        // "NAME.ZDF:text": the text is the image's tip.
        if (cell)
            style.SetTip(xfSubfileImageControl::TipOfValue(cell->GetValue().trimmed()));
        break;
    case 37:
        // Without a value list the control and read-only state set by the base class remain.
        if (!column->GetValueList().isEmpty()) {
            style.SetControl(ComboControlId);
            style.SetChoices(column->GetValueList());
            style.SetReadOnly(false);
        }
        break;
    case 53:
        style.SetControl(ExtComboControlId);
        style.SetReadOnly(false);
        break;
    default:
        style.SetControl(GridControlId::StaticText);
        break;
    }
    // This runs after the switch so that it can replace the control chosen there, for kind 54 and
    // for columns the model lists as having a custom height.
    xfSubfileModel* model = GetSubfileModel();
    if (kind == 54 || (model && model->ParseCustomHeightFields(column->m_Name))) {
        // Long texts: an editor with a scroll bar (Enter starts a new line
        // in a large-object cell).
        style.SetControl(GridControlId::EditWithScroll);
        // The kinds left open for typing are the ones isWrittenKind accepts; keep the two lists in
        // step, or typed text would be dropped on commit.
        style.SetReadOnly(!(kind == 1 || kind == 37 || kind == 45 || kind == 54));
    }
}

// Fills in the value, alignment and attributes of a heading or a data cell. Returns 0 only when
// model, record, cell or column is missing; the cell is then shown empty.
int xfSubfileControl::ApplyCellAttributes(int row, int col, xfSubfileModel* model, int recordIndex,
                                          xfSubfileRow* record, int fieldIndex, xfFieldModel* cell,
                                          xfFieldModel* column, CellStyle& style, int header)
{
    (void)fieldIndex;
    if (header) {
        const QString heading = GetFieldHeading(column);
        QString caption = heading;
        style.SetTextColor(column && model && model->m_filteredFieldNames.contains(column->m_Name) ? QColor(255, 0, 0)
                                                                                                  : QColor(Qt::black));
        if (m_flatArrangement) {
            // An estimate of how many characters fit: a width of 95 with characters 8 wide gives
            // (95 + 5) / 8 = 12. Only the caption is fitted; the tip below is built from the full
            // heading.
            const int chars = qMax(1, (GetColWidth(col) + 5) / qMax(1, m_charWidth));
            FitCaption(caption, GetColWidth(col), chars);
        }
        style.SetControl(HeaderControlId);
        style.SetHorizontalAlignment(Qt::AlignHCenter);
        style.SetWrapText(true);
        style.SetValue(caption);
        if (!heading.isEmpty())
            style.SetTip(xfSubfileHeaderControl::TipText(heading));
        return 1;
    }
    if (!model || !record || !cell || !column) {
        style.SetValue(QString());
        return 0;
    }
    QString text = cell->GetValue();
    const bool summary = record->m_summary;
    if (summary && !isSummaryShown(model, record, column))
        text.clear();
    const int kind = column->GetControlType();
    auto* ownCell = dynamic_cast<xfSubfileCell*>(cell);
    QString value;
    if (kind == 37) {
        // An empty list value is shown as one blank. writeCellText counts a blank against an empty
        // cell as no change, so showing it does not alter the record.
        if (text.isEmpty()) {
            value = QStringLiteral(" ");
        } else {
            value = text;
            model->FormatCellValue(value, text, -1, column, ownCell);
        }
    } else if (kind == 53) {
        // Summary rows show a plain text in place of the combo box.
        if (summary)
            style.SetControl(GridControlId::StaticText);
        value = text;
    } else if (kind == 54) {
        value = ReadCellTextFile(cell);
    } else if (column->FindAttribute(2197)) {
        QString picture;
        column->GetDateFormatPicture(picture);
        value = text;
        model->FormatCellValue(value, text, -1, column, ownCell);
        QString blank;
        // A value equal to the column's blank text is shown as empty, which leaves the mask with
        // its prompts. writeCellText does the reverse and stores the blank text when nothing was
        // typed.
        if (xfBlankDateValue(column, blank) && value == blank) {
            value.clear();
        } else {
            // The mask of the date cell shows the separators.
            if (!column->m_dateSeparator.isNull())
                value.remove(column->m_dateSeparator);
            if (!column->m_standardDateSeparator.isNull())
                value.remove(column->m_standardDateSeparator);
        }
    } else if (!summary) {
        value = text;
        // Text of kind 35 that begins with # is passed on as it is, without formatting.
        if (!(kind == 35 && text.startsWith(QLatin1Char('#'))))
            model->FormatCellValue(value, text, -1, column, ownCell);
        // A position mask shows an empty value as its prompts, not as 0.
        if (text.isEmpty() && style.GetControl() == DateMaskControlId)
            value.clear();
    } else {
        value = text;
        if (!text.isEmpty()) {
            // On a summary row the column's unconditional DspND option hides the total, but a
            // count stays visible. Other totals are formatted as locale numbers.
            if (IsFieldOptionInEffect(xfBaseModel::DspND, -1, nullptr, column, nullptr, 1, 1)
                && record->m_summaryKind != xfSummaryCount)
                value.clear();
            else
                xfFormatLocaleNumber(text, value);
        }
    }
    const QChar type = column->Def().m_DataType;
    // Columns of these data types are right-aligned, and trimmed first so that padding does not
    // push the digits away from the edge.
    if (type == QLatin1Char('N') || QStringLiteral("DFMSY").contains(type)) {
        value = value.trimmed();
        style.SetHorizontalAlignment(Qt::AlignRight);
    }
    style.SetValue(value);
    ApplyCellStyle(row, col, model, recordIndex, record, cell, column, style);
    // This comes last so that it overrides the value set above. The first test hides non-display
    // data, except on summary rows. The second hides the value when the column carries DspNotShown
    // and the option is not in effect for this record, for instance because its condition does not
    // hold.
    if ((!summary && IsFieldOptionInEffect(xfBaseModel::DspND, kNonDisplayIndex, cell, column, record, 1, 1))
        || ((column->GetDisplayFlags() & xfBaseModel::DspNotShown)
            && !IsFieldOptionInEffect(xfBaseModel::DspNotShown, kNotShownIndex, cell, column, record, 1, 1)))
        style.SetValue(QString());
    return 1;
}

// A shorter way to fill a cell than ApplyCellAttributes: it formats the value and applies the
// style, but has no special treatment for summaries, dates or control kinds. A missing column is
// replaced by the cell itself for formatting.
int xfSubfileControl::ApplyCellValue(int row, int col, xfSubfileModel* model, int recordIndex, xfSubfileRow* record,
                                     int fieldIndex, xfFieldModel* cell, xfFieldModel* column, CellStyle& style,
                                     int header)
{
    (void)fieldIndex;
    if (header) {
        style.SetValue(column ? GetFieldHeading(column) : QString());
        return 1;
    }
    if (!model || !cell)
        return 0;
    const QString text = cell->GetValue();
    QString value = text;
    model->FormatCellValue(value, text, -1, column ? column : cell, dynamic_cast<xfSubfileCell*>(cell));
    if (column)
        cell->m_rawNumericText = column->m_rawNumericText;
    style.SetValue(value);
    ApplyCellStyle(row, col, model, recordIndex, record, cell, column, style);
    return 1;
}

QString xfSubfileControl::ReadCellTextFile(xfFieldModel* cell)
{
    // One text for every grid: the last file read.
    static QString shared;
    shared.clear();
    if (!cell)
        return shared;
    const QString name = cell->GetValue().trimmed();
    // Large objects are fetched below the client's temporary folder; a
    // value naming any other place shows nothing.
    const QString root = QDir(qv::platform::clientTempFolder()).canonicalPath();
    const QFileInfo info(name);
    const QString path = info.canonicalFilePath();
    // Both paths are canonical, so links and .. steps are resolved before they are compared. The
    // added slash makes the match end at a folder name: with root /tmp/a, the file /tmp/ab/x does
    // not pass. A canonical path is empty when the place does not exist, which also ends here.
    if (name.isEmpty() || root.isEmpty() || path.isEmpty() || info.isSymLink() || !info.isFile()
        || !path.startsWith(root + QLatin1Char('/')))
        return shared;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return shared;
    // At most 4 MiB (4,194,304 bytes) are read; the rest of a longer file is not shown.
    const QByteArray bytes = file.read(4 * 1024 * 1024);
    // Either UTF-16 byte order mark selects UTF-16; a file without one is read in the local 8-bit
    // encoding.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decode(QStringDecoder::Utf16, QStringDecoder::Flag::ConvertInitialBom);
        shared = decode(bytes);
    } else {
        shared = QString::fromLocal8Bit(bytes);
    }
    return shared;
}

// --- write-back ---------------------------------------------------------------------

namespace {

bool isWrittenKind(int kind)
{
    // Kinds 5 and 53 also get input controls, but writeCellText returns 0 for them.
    return kind == 1 || kind == 37 || kind == 45 || kind == 54;
}

} // namespace

// The shared route from typed text to the record. Returns 1 only when SetFieldValue accepts a
// changed value; 0 covers header cells, protected fields, unchanged text and refusals alike. With
// needModified the cell must also have been marked as differing.
int xfSubfileControl::writeCellText(int row, int col, const QString& typed, bool needModified)
{
    xfSubfileModel* model = GetSubfileModel();
    // Styles stored while the layout is being built must not reach the data.
    if (!model || m_layoutInProgress)
        return 0;
    const int r = GetRecordIndex(row, col);
    const int f = GetFieldIndex(row, col);
    if (f < 0 || r < 0 || r >= model->GetRowCount())
        return 0;
    xfSubfileRow* record = model->GetRow(r);
    xfFieldModel* cell = model->GetCellField(r, f);
    xfFieldModel* column = model->GetColumnCellField(f);
    if (cell && cell->GetLinkedField())
        column = cell->GetLinkedField();
    if (!record || !cell || !column)
        return 0;
    // Protection is checked per record, since its condition may depend on the record's indicators.
    if (!isWrittenKind(column->GetControlType())
        || IsFieldOptionInEffect(xfBaseModel::DspPR, kProtectIndex, cell, column, record, 1, 1))
        return 0;
    if (needModified && !cell->m_differs)
        return 0;
    QString text;
    column->ParseDisplayText(text, typed);
    const bool date = column->FindAttribute(2197) != nullptr;
    if (!date && xfGetEnvironment()->m_columnSeparatorEntry && (column->GetDisplayFlags() & xfBaseModel::DspCS)
        && (needModified || column->GetFlagConditions().value(1).isEmpty())) {
        // The prompt characters of the mask are no part of the value.
        text = typed;
        const QChar prompt = column->Def().m_DataType == QLatin1Char('N') ? QLatin1Char('_') : QLatin1Char('.');
        while (text.endsWith(prompt))
            text.chop(1);
        // Then right-adjusted as the field asks.
        if (column->m_checkFlags & (xfFieldModel::CheckRZ | xfFieldModel::CheckRB)) {
            const QString digits = text;
            column->ParseDisplayText(text, digits);
        }
    } else if (date) {
        QString blank;
        // Nothing typed stores the column's blank text if it has one, otherwise the typed text
        // itself. The displayed separator is then turned into the standard one, so the record
        // holds the same form however the date is shown.
        text = typed.trimmed().isEmpty() && xfBlankDateValue(column, blank) ? blank : typed;
        if (!column->m_dateSeparator.isNull() && !column->m_standardDateSeparator.isNull())
            text.replace(column->m_dateSeparator, column->m_standardDateSeparator);
    }
    const QString current = cell->GetValue();
    // A blank typed into an empty cell changes nothing.
    if (text == current || (text == QLatin1String(" ") && current.isEmpty()))
        return 0;
    return record->SetFieldValue(cell, text, true) ? 1 : 0;
}

// Only the value of a style goes back to the record; everything else in it is dropped. The answer
// is true even when nothing was written, so it tells the caller nothing about success.
bool xfSubfileControl::StoreStyleRowCol(int row, int col, const CellStyle& style, int modifyType, int type)
{
    (void)modifyType;
    if ((type == ValueAndStyle || type == ValueOnly) && row != 0 && col != 0 && style.Has(CellStyle::HasValue))
        writeCellText(row, col, style.GetValue(), false);
    return true;
}

int xfSubfileControl::CommitCell(int row, int col)
{
    int current = -1;
    int currentCol = -1;
    // Only the cell being edited holds uncommitted text. OnModifyCell goes first because it marks
    // the cell as differing, which writeCellText requires when needModified is true.
    if (IsEditing() && GetCurrentCell(current, currentCol) && current == row && currentCol == col) {
        OnModifyCell(row, col);
        writeCellText(row, col, GetEditorText(), true);
    }
    return 1;
}

void xfSubfileControl::OnModifyCell(int row, int col)
{
    xfSubfileModel* model = GetSubfileModel();
    if (!model)
        return;
    const int r = GetRecordIndex(row, col);
    const int f = GetFieldIndex(row, col);
    // The current record and field are remembered before the range checks, so they change even
    // when the method returns early.
    m_currentRecord = r;
    m_currentField = f;
    if (f < 0 || r < -1 || r >= model->GetRowCount())
        return;
    xfSubfileRow* record = model->GetRow(r);
    xfFieldModel* cell = r >= 0 ? model->GetCellField(r, f) : nullptr;
    xfFieldModel* column = model->GetColumnCellField(f);
    if (cell && cell->GetLinkedField())
        column = cell->GetLinkedField();
    if (!column)
        return;
    ApplyOptionAttribute(column, record);
    if (cell)
        cell->SetDiffersFlag(1);
    column->SetDiffersFlag(1);

    // A field typed full: checked, then the cursor moves on.
    const int kind = column->GetControlType();
    if (!(kind == 1 || kind == 37 || kind == 45 || kind == 53) || !IsEditing())
        return;
    QString text = GetEditorText();
    const bool date = column->FindAttribute(2197) != nullptr;
    if (!date && xfGetEnvironment()->m_columnSeparatorEntry
        && IsFieldOptionInEffect(xfBaseModel::DspCS, -1, cell, column, nullptr, 1, 1)) {
        const QChar prompt = column->Def().m_DataType == QLatin1Char('N') ? QLatin1Char('_') : QLatin1Char('.');
        while (text.endsWith(prompt))
            text.chop(1);
    }
    // Everything below happens only when the text fills the field exactly: for length 5, 1234
    // returns here and 12345 goes on to validation.
    if (text.isEmpty() || text.size() != column->GetInputLength())
        return;
    // An underscore in a date is a place of the mask still to be typed, even though the text
    // already has its full length.
    if (date && text.contains(QLatin1Char('_')))
        return;
    // The field's checks are the defining field's (a record's copy carries
    // no attributes).
    xfFieldModel* checker = column;
    const int result = checker->Validate(text, 1);
    if (result != xfFieldModel::Accepted) {
        QString message;
        checker->GetValidationMessage(result, message);
        if (!message.isEmpty())
            xfShowMessageBox(this, message, xfMbOk | xfMbIconError);
        // Rejected text is cleared from the open editor, and the return keeps it from being
        // committed and the cursor from moving on.
        if (QWidget* editor = Delegate().GetOpenEditor()) {
            CellStyle empty;
            empty.SetValue(QString());
            Delegate().GetControl(Model().GetCellStyle(row, col).GetControl()).SetEditorValue(editor, empty);
        }
        Redraw();
        return;
    }
    // The next enterable cell of another field, else the next control of
    // the format.
    CommitCurrentEditor();
    MoveToNextInputCell();
    // Enter is sent without a key press only when the field has the CheckER flag and IsAutoEnter
    // agrees for the record's indicators. Kind 53 is left out.
    if (kind != 53 && (column->m_checkFlags & xfFieldModel::CheckER)
        && column->IsAutoEnter(record ? &record->m_indicators : nullptr))
        SubmitEnter();
}

// --- display attributes -------------------------------------------------------------

int xfSubfileControl::IsFieldOptionInEffect(unsigned bit, int condition, xfFieldModel* cell, xfFieldModel* column,
                                            xfSubfileRow* record, int strict, int mustHold)
{
    // The answer for an option that is not in effect. Each call in these methods passes strict as
    // 1, which makes it 0.
    const int off = strict ? 0 : 1;
    if (!column)
        return off;
    if (!cell)
        cell = column;
    // A cell with its own answer attributes decides alone; the column's flags and conditions are
    // not consulted. A null cell was replaced by the column above, so this can also apply to the
    // column.
    if (cell->m_answerAttributes)
        return (cell->GetDisplayFlags() & bit) ? 1 : off;
    const bool set = (column->GetDisplayFlags() & bit) != 0;
    if (record) {
        if (!set)
            return off;
        // An empty condition text always holds. With mustHold 0 the result is turned round: the
        // option counts when its condition fails.
        const QString text = column->GetFlagConditions().value(condition);
        const bool holds = text.isEmpty() || record->m_indicators.EvaluateCondition(text);
        if (mustHold)
            return holds ? 1 : off;
        return !holds ? 1 : off;
    }
    // Without a record no condition can be evaluated. Below -1 the bare flag decides, -1 accepts
    // the flag only when its condition text is empty, and an index of 0 or more falls through to
    // the off answer.
    if (condition < -1)
        return set ? 1 : off;
    if (condition == -1) {
        int own = 0;
        // Turns the bit into its position, which is also the index of its condition text: 8 is
        // shifted to 4, 2 and 1, giving 3.
        for (unsigned b = bit; b > 1; b >>= 1)
            ++own;
        return set && column->GetFlagConditions().value(own).isEmpty() ? 1 : off;
    }
    return off;
}

// --- sorting, marks and command lookup ----------------------------------------------

void xfSubfileControl::SortByColumn(int col)
{
    // Sorting is ignored when records are laid out by the pattern.
    if (!m_flatArrangement)
        return;
    xfGridWnd::SortByColumn(col);
}

int xfSubfileControl::LoadRowMarksFromFile(const QString& path)
{
    // The file is opened here only to learn whether it can be read; ReadFirstLineFromFile reads it
    // by path, and must do so before the removal below.
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        xfShowMessageBox(this, xfLoadResourceString(57380), xfMbOk);
        return 0;
    }
    file.close();
    QString line;
    ReadFirstLineFromFile(path, line);
    // The marks file is the client's own scratch file: only one inside the
    // client's private temporary folder is deleted, never a file the path
    // happens to name elsewhere.
    const QFileInfo marks(path);
    const QString temp = QFileInfo(qv::platform::clientTempFolder()).canonicalFilePath();
    if (!temp.isEmpty() && !marks.isSymLink() && marks.canonicalFilePath().startsWith(temp + QLatin1Char('/')))
        QFile::remove(path);
    xfSubfileModel* model = GetSubfileModel();
    // Character i marks record i: for "SN-" record 0 gets mark 1, record 1 gets mark 2 and record
    // 2 keeps what it had. The loop ends with the shorter of line and records.
    for (int i = 0; model && i < line.size(); ++i) {
        xfSubfileRow* record = model->GetRow(i);
        if (!record)
            break;
        if (line.at(i) == QLatin1Char('S'))
            record->m_attachmentMark = 1;
        else if (line.at(i) == QLatin1Char('N'))
            record->m_attachmentMark = 2;
    }
    Redraw();
    return 1;
}

void xfSubfileControl::ApplyRecordHeaderStyle(xfSubfileRow* record, CellStyle& style)
{
    // Mark 1 takes precedence over the integrated look's bar colour; mark 2 has no colour of its
    // own here.
    if (record && record->m_attachmentMark == 1) {
        style.SetTextColor(QColor(255, 0, 0));
        style.SetInterior(QColor(255, 207, 159));
    } else if (xfGetEnvironment()->m_integratedLook) {
        const quint32 bar = xfGetEnvironment()->GetDrawingStyle()->GetOptionsBarColor();
        style.SetInterior(colourOf(bar));
    }
}

int xfSubfileControl::GetCellFieldModel(const std::vector<xfCommandParameter>& rule, int row, int col,
                                        QStringList& values, const QString* fieldName, int rangeTest, int noDefault)
{
    (void)rangeTest, (void)noDefault;
    // The cell becomes the current one even when the lookup then fails and returns 0.
    m_currentRecord = GetRecordIndex(row, col);
    m_currentField = GetFieldIndex(row, col);
    xfSubfileModel* model = GetSubfileModel();
    if (!model)
        return 0;
    // The named field of the cell's record, else the cell's own field.
    xfFieldModel* cell = nullptr;
    if (fieldName) {
        if (m_currentRecord >= 0 && m_currentRecord < model->GetRowCount())
            cell = model->FindRowField(m_currentRecord, *fieldName);
    } else if (m_currentField >= 0) {
        cell = model->GetCellField(m_currentRecord, m_currentField);
    }
    if (!cell)
        return 0;
    // The rule applies when the field passes the range, type and value
    // tests of one of its parameters and its name matches the parameter's.
    std::vector<int> found(rule.size(), 0);
    // One zeroed entry per parameter of the rule goes in with it; the result is 1 only when
    // FillCommandParameters reports success.
    return cell->FillCommandParameters(rule, found, values) ? 1 : 0;
}
