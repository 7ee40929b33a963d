// The subfile grid's layout: font size, character cell, column widths, the
// window's width, the rows of the flat arrangement, row heights, the
// visible records and the frozen columns.
#include "subfile/xfSubfileControl.h"
#include "subfile/xfSplitterControl.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfDrawingStyle.h"
#include "model/xfAttribute.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfSubfileModel.h"
#include "model/xfSubfileModelEx.h"
#include "model/xfSubfileRow.h"

#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>

#include <cmath>

namespace {

// The largest font the grids use (points).
constexpr int kMaxGridFontSize = 16;
// Grid limits in character widths; the narrower one under a wide parent.
constexpr int kGridWidthChars = 133;
constexpr int kWideParentGridWidthChars = 128;
// Empty rows that follow the records when the filler flag is set.
// Control kinds the layout treats apart.
constexpr int kKindInput = 1;
constexpr int kKindCheckBox = 5;
constexpr int kKindImage = 35;
constexpr int kKindValueList = 37;
constexpr int kKindMultiLine = 45;
constexpr int kKindExtCombo = 53;
constexpr int kKindTextFile = 54;
// The image option: images shown large.
constexpr unsigned kOptionLargeImage = 0x1000;
// This is the position of the option's single bit: 0x1000 is 1 shifted left by 12. The two
// constants are passed together, so they have to change together.
constexpr int kIndexLargeImage = 12;

bool isNumeric(const xfFieldModel& field)
{
    return field.Def().m_DataType == QLatin1Char('N');
}

// The number that follows `key` in `text` up to a blank or ";".
int numberAfter(const QString& text, const QString& key)
{
    // A key that is absent, or followed by something that is not a number, gives 0. For "H:3;W:20
    // X" and the key "W:" the scan stops at the blank and the result is 20.
    const int at = text.indexOf(key);
    if (at < 0)
        return 0;
    int end = at + int(key.size());
    while (end < text.size() && text.at(end) != QLatin1Char(' ') && text.at(end) != QLatin1Char(';'))
        ++end;
    return text.mid(at + key.size(), end - at - key.size()).toInt();
}

} // namespace

// --- layout: font, character cell, widths ----------------------------------------

int xfSubfileControl::CalcFontSize()
{
    // The format's own size stands for grouped lists and wherever the style's subfile option is
    // off. Otherwise the size is worked out from the space and the summed lengths of the shown
    // columns. Without a model the result is 0.
    xfSubfileModel* model = GetSubfileModel();
    if (!model)
        return 0;
    const int size = formatFontSize();
    if (model->GetGroupFieldCount() > 0 || model->IsGroupingActive())
        return size;
    xfFormatModel* parent = model->GetParentFormat();
    const xfDrawingStyle* style = styleOf(parent ? parent : model);
    if (!style->m_subfileOption)
        return size;
    const int minimum = style->m_subfileMinFont;
    int available = 0;
    // The space is the top-level window's width when the grid is fitted to the frame, else the
    // width of the model's stored rectangle.
    if (xfGetEnvironment()->m_fitToFrame)
        available = window() ? window()->width() : 0;
    else
        available = model->GetPixelRect().right - model->GetPixelRect().left;
    int sum = 0;
    for (int c = 1; c <= model->GetDisplayColumnCount(); ++c) {
        xfFieldModel* field = columnField(c);
        if (isColumnShown(field))
            sum += field->Def().m_Length;
    }
    // With 800 pixels and lengths that sum to 75, the size is 800 / 80 = 10. The added 5 also
    // keeps the divisor from zero when no column is shown. The upper bound is raised to the
    // minimum when that exceeds 16, because qBound needs its bounds in order.
    return qBound(minimum, available / (sum + 5), qMax(minimum, kMaxGridFontSize));
}

void xfSubfileControl::MeasureCharCell(int& width, int& height)
{
    measureCell(QStringLiteral("W"), width, height);
}

// Besides filling the two out parameters this overwrites m_charWidth and m_charHeight, from which
// the widths and row heights are computed. A caller that scales the result must store the scaled
// values again.
void xfSubfileControl::measureCell(const QString& sample, int& width, int& height)
{
    const QFontMetrics metrics(gridFont());
    width = metrics.horizontalAdvance(sample);
    height = metrics.height();
    m_charWidth = width;
    m_charHeight = height;
}

// Sets the character cell that the other layout steps build on, then the width of column 0 where
// the grid has columns. It has to run before CalcTotalWidth, which reads both.
void xfSubfileControl::SetCharCellSize(int& width, int& height)
{
    xfSubfileModel* model = GetSubfileModel();
    const int zoom = model ? model->GetZoomFactor() : 100;
    if (xfGetEnvironment()->m_gridZoom) {
        MeasureCharCell(width, height);
        // The measured cell is unscaled, so it is scaled here and written back to the members. A
        // width of 9 at 150 percent becomes 13, as the division drops the fraction.
        width = width * GetZoom() / 100;
        height = height * GetZoom() / 100;
        m_charWidth = width;
        m_charHeight = height;
    } else {
        measureCell(zoom == 100 ? QStringLiteral("W") : QStringLiteral("M"), width, height);
    }
    if (GetColCount() > 0) {
        // Column 0 shows record numbers: 4 characters, or as wide as the
        // largest number the grid can show needs (a list of 100 000 records
        // numbers its last row "100000").
        int headerWidth = 4 * m_charWidth;
        if (model) {
            int largest = model->GetKnownRecordCount();
            // The last loaded record may carry a higher number than the known count, so the larger
            // of the two decides the width.
            if (const int loaded = model->GetRowCount(); loaded > 0)
                if (const xfSubfileRow* last = model->GetRow(loaded - 1))
                    largest = qMax(largest, last->m_recordNumber);
            // The text inset of a cell on each side and the grid line.
            constexpr int kTextInsets = 2 * 2 + 1;
            headerWidth = qMax(headerWidth,
                               QFontMetrics(gridFont()).horizontalAdvance(QString::number(largest)) + kTextInsets);
        }
        SetColWidth(0, headerWidth);
    }
}

// Returns the saved column order, from the kept copy if there is one. A copy is kept only while
// m_columnOrderRuns is above zero; outside such a run each call asks the model again.
QString xfSubfileControl::columnOrder(xfSubfileModel& model)
{
    if (m_columnOrder)
        return *m_columnOrder;
    // A model's first read may take the host's order in where a later one
    // reads the file again: only a later read stands for the whole run.
    const bool settled = !model.m_firstFieldsOrderRead;
    QString order;
    model.GetFieldsOrder(order);
    if (m_columnOrderRuns > 0 && settled)
        m_columnOrder = order;
    return order;
}

// Works out a field's width in pixels in five steps, each changing the result of the one before.
// With a character width of 8, a plain field of length 10 takes 11 * 8 + 1 = 89 pixels, or 10 * 8
// + 4 + 1 = 85 in the flat arrangement. A numeric field takes one more.
int xfSubfileControl::GetColumnWidth(xfFieldModel* field)
{
    xfSubfileModel* model = GetSubfileModel();
    if (!field || !model)
        return 0;
    const int cw = m_charWidth;
    const int length = field->Def().m_Length;
    // 1. The saved width in characters, else the field's length.
    int n = -1;
    // A field listed as fixed-width skips the saved width. Its n stays at -1 and so falls back to
    // the field's length, as does a negative answer from SavedWidth.
    if (!model->m_fixedWidthFields.contains(field->m_Name, Qt::CaseInsensitive)) {
        n = SavedWidth(columnOrder(*model), field->m_Name);
    }
    if (n < 0)
        n = length;
    // 2. Fields over several lines.
    const int kind = field->GetControlType();
    // A field of length 20 over 3 lines is given 60 characters, so that its whole content fits on
    // one line. For a text file the height is instead the most rows a cell may take, as
    // ApplyCustomRowHeights uses it.
    if (field->GetHeight() > 1 && kind != kKindTextFile)
        n *= field->GetHeight();
    // 3. Pixels.
    int width = 0;
    if (n == 1)
        width = 2 * cw + 4;
    else if (m_flatArrangement)
        width = n * cw + cw / 2;
    else
        width = (n + 1) * cw;
    if (isNumeric(*field))
        width += 1;
    width += 1;
    // 4. By control kind.
    if ((kind == kKindInput || kind == kKindValueList || kind == kKindMultiLine) && !field->GetValueList().isEmpty())
        width += 3 * cw - 3;
    if (kind == kKindImage) {
        const int imageWidth = field->Settings().m_imageWidth;
        // 2 * cw + 5 is what the steps above give a non-numeric field of one character. Such an
        // image column is sized by its picture: 100 pixels for large images, else the image width
        // plus 4 but at least 12. Other image columns just gain 2 pixels.
        if (width == 2 * cw + 5) {
            width = 100;
            if (!IsFieldOptionInEffect(kOptionLargeImage, kIndexLargeImage, nullptr, field, nullptr, 0, 0)) {
                width = 12;
                if (imageWidth + 4 > width)
                    width = imageWidth + 4;
            }
        } else {
            width += 2;
        }
    } else if (kind == kKindExtCombo && n == length) {
        // The attribute's "W:" entry counts only while the width in characters still equals the
        // field's length, so a different saved width wins. "W:20" with a character width of 8
        // gives 19 * 8 + 7 = 159 pixels.
        if (const xfAttribute* list = field->FindAttribute(2311)) {
            QString value;
            list->GetValuePart(value);
            if (value.isEmpty())
                value = list->m_rule;
            if (value.contains(QStringLiteral("W:"))) {
                const int chars = numberAfter(value, QStringLiteral("W:"));
                width = (chars - 1) * cw + 7;
            }
        }
    }
    // 5. Headings widen a narrow column to the caption (the part after
    // "//"), never to the group part.
    const int m = xfGetEnvironment()->m_minHeadingWidth;
    if (!model->m_suppressHeadings && width < cw * m + 1) {
        const QString heading = GetFieldHeading(field);
        // The whole heading is measured against the minimum, but only the caption sets the width.
        // With a minimum of 10 and a character width of 8, "Address//Postal code" has 20
        // characters and passes; its caption of 11 then asks for 89 pixels. A minimum of 99 lets
        // shorter headings through too.
        if (heading.size() > m || m == 99) {
            const int split = heading.indexOf(QStringLiteral("//"));
            const QString caption = split >= 0 ? heading.mid(split + 2) : heading;
            width = qMax(width, int(caption.trimmed().size()) * cw + 1);
        }
    }
    return width;
}

// Adds up the widths of the columns that stand side by side, then the row header and margins.
// AdjustGridWindow uses the sum as the width the grid would like to have.
int xfSubfileControl::CalcTotalWidth()
{
    xfSubfileModel* model = GetSubfileModel();
    if (!model)
        return 0;
    const int cw = m_charWidth;
    const bool pivora = model->IsPivoraLayoutActive();
    int total = 0;
    xfFieldModel* previous = nullptr;
    // Lets the loop work with one reading of the column order, where GetColumnWidth would
    // otherwise have the model read it for each column.
    const ColumnOrderRun run(*this);
    for (int c = 1; c <= model->GetDisplayColumnCount(); ++c) {
        xfFieldModel* field = columnField(c);
        if (!isColumnShown(field))
            continue;
        // In the flat arrangement the fields count unless the Pivora layout is active. Otherwise a
        // record over several lines counts only the fields of its first line, since the lower ones
        // lie beneath them.
        bool counts = false;
        if (m_flatArrangement)
            counts = !pivora;
        else
            counts = !model->IsMultiLineRecord() || field->GetYPos() <= 1;
        if (!counts)
            continue;
        total += GetColumnWidth(field);
        if (pivora && previous) {
            // The gap is the number of blank characters between two neighbours. A field at 5 with
            // length 10 followed by one at 20 leaves 20 - 5 - 10 - 1 = 4; overlapping or touching
            // fields add nothing.
            const int gap = field->GetXPos() - previous->GetXPos() - previous->Def().m_Length - 1;
            if (gap > 0)
                total += gap * cw;
        }
        previous = field;
    }
    if (model->m_showColumnHeadings)
        total += GetColWidth(0) + cw / 2;
    else
        total += 5;
    if (!model->m_narrowMargin)
        total += 30;
    if (model->m_rowListMode == 1)
        total -= 180;
    return total;
}

bool xfSubfileControl::isUnderWideParent() const
{
    xfSubfileModel* model = GetSubfileModel();
    xfFormatModel* parent = model ? model->GetParentFormat() : nullptr;
    return parent && parent->m_wideDisplay;
}

// Fits the model's rectangle and the widget's width to the columns, within the frame or the
// character limit. Returns 1 when the rectangle changed, 0 when it stayed as it was or there is no
// model.
int xfSubfileControl::AdjustGridWindow()
{
    xfSubfileModel* model = GetSubfileModel();
    if (!model)
        return 0;
    xf400EnvironmentControl* env = xfGetEnvironment();
    const xfPixelRect before = model->GetPixelRect();
    xfPixelRect rect = before;
    int cw = 0;
    int ch = 0;
    // Comes first because the total width below is built from the character width and the width of
    // column 0 that this call sets.
    SetCharCellSize(cw, ch);
    const int width = CalcTotalWidth();
    QWidget* frame = window();
    const int screenWidth = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry().width()
                                                             : 1024;
    const int frameWidth = frame && frame != this ? frame->width() : 0;
    // The margin is the part of the screen the frame leaves over, plus 20. On a screen of 1920
    // with a frame of 1200 it is 740, so a fitted grid ends at 1180, 20 pixels short of the
    // frame's width.
    const int margin = frameWidth > 0 ? screenWidth - frameWidth + 20 : 20;

    rect.right = rect.left + width;
    if (rect.right > kGridWidthChars * cw && !env->m_fitToFrame) {
        rect.right = kGridWidthChars * cw;
    } else if (env->m_gridZoom && env->m_fitToFrame && frame && frame != this &&
               mapTo(frame, QPoint(rect.right - rect.left, 0)).x() > frame->width()) {
        rect.right = frame->width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 4;
    } else if (env->m_fitToFrame && rect.right > screenWidth - margin) {
        rect.right = screenWidth - margin;
    }
    // Rows are 1.6 times the character height, cut to whole pixels, but at least 16: a height of
    // 18 gives 28. LayoutRecordRows and RecalcFlatGridLayout take their default height from here.
    m_defaultRowHeight = qMax(16, int(ch * 1.6));
    SetDefaultRowHeight(m_defaultRowHeight);
    const int limit = (isUnderWideParent() ? kWideParentGridWidthChars : kGridWidthChars) * cw;
    if (rect.right > limit && !env->m_fitToFrame)
        rect.right = limit;
    // The extras are added only when no limit has cut the width; a limited grid keeps its limit
    // and scrolls.
    if (rect.right == rect.left + width) {
        // Room for the borders, the check boxes and the row-header margin.
        rect.right += 3;
        bool checkBox = false;
        for (int c = 1; c < GetColCount(); ++c) {
            xfFieldModel* field = columnField(GetColIndex(c));
            if (field && field->GetControlType() == kKindCheckBox) {
                rect.right += 6;
                checkBox = true;
            }
        }
        if (checkBox)
            rect.right += 2;
        rect.right += cw / 2 + 1;
        rect.right += 1;
        // The columns as the grid lays them out (each a little wider than
        // its field, the record numbers' column, the frame and the vertical
        // bar) show whole when nothing above limits the width.
        // The first placement sizes the grid's pane; later ones keep the
        // widths the user gave the columns to the scroll bar.
        int shown = 0;
        // A column count of zero marks the first placement, as InitGridLayout has not created the
        // columns yet. On later calls shown stays 0 and the block that widens the rectangle is
        // skipped.
        if (GetColCount() == 0 && m_flatArrangement && !model->IsPivoraLayoutActive()) {
            // Before the first layout: the widths it will give the columns.
            const ColumnOrderRun run(*this);
            // These terms must match the widths InitGridLayout gives the columns, or the pane
            // would be too narrow or too wide for them.
            for (int c = 1; c <= model->GetDisplayColumnCount(); ++c)
                if (xfFieldModel* field = columnField(c); isColumnShown(field))
                    shown += GetColumnWidth(field) + cw / 2 + 1;
            // SetCharCellSize does not size column 0 while the grid has no columns, so 4
            // characters are assumed as the least.
            if (shown > 0 && model->m_showColumnHeadings)
                shown += qMax(GetColWidth(0), 4 * cw);
        }
        if (shown > 0) {
            const int needed = shown + 2 * QFrame::frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
            rect.right = qMax(rect.right, rect.left + needed);
            // The cap may be above the usual limit, but it never takes the edge below the
            // calculated width.
            if (!env->m_fitToFrame)
                rect.right = qMin(rect.right, qMax(limit, rect.left + width));
        }
    }
    // SetCharCellSize measured "M" in this case. Measuring "W" again leaves m_charWidth and
    // m_charHeight at that sample for the layout that follows.
    if (!env->m_gridZoom && model->GetZoomFactor() != 100)
        MeasureCharCell(cw, ch);
    model->SetPixelRect(rect);
    resize(qMax(0, rect.right - rect.left), height());
    return rect == before ? 0 : 1;
}

// Creates the columns with their styles and widths and a first set of rows. RecalcFlatGridLayout
// sets the row count anew. The character cell must have been measured before, since the header
// height and the widths depend on it.
void xfSubfileControl::InitGridLayout()
{
    xfSubfileModel* model = GetSubfileModel();
    if (!model)
        return;
    m_rowsPerRecord = 1;
    m_headerRowCount = 2;
    const int columns = model->GetDisplayColumnCount();
    SetRowCount(model->GetRowCount() + 1);
    SetColCount(columns + 1);
    // With a character height of 18 the header row is (54 - 5) / 2 = 24 pixels high.
    SetRowHeight(0, (3 * m_charHeight - 5) / 2);
    if (columns == 0)
        return;
    CellStyle dataColumns;
    dataColumns.SetControl(GridControlId::StaticText);
    SetStyleRange(GridRange{0, 1, GridRange::kMax, columns}, dataColumns);
    CellStyle header;
    header.SetHorizontalAlignment(Qt::AlignHCenter);
    QFont font = gridFont();
    font.setWeight(QFont::Normal);
    header.SetFont(font);
    ColHeaderStyle().ApplyFrom(header);
    SetFrozenRows(1, 1);
    const ColumnOrderRun run(*this);
    for (int c = 1; c <= columns; ++c) {
        xfFieldModel* field = columnField(c);
        if (!isColumnShown(field))
            continue;
        const int kind = field->GetControlType();
        // Only an empty name is filled in, so the first shown input or combo column wins and a
        // later layout does not replace it.
        if ((kind == kKindInput || kind == kKindExtCombo) && model->m_firstInputField.isEmpty())
            model->m_firstInputField = field->m_Name;
        SetColWidth(c, GetColumnWidth(field) + m_charWidth / 2 + 1);
    }
}

// Rebuilds the rows from nothing: the old rows, index map, covered cells and styles go first, then
// rows are made for the records and for what follows them. Columns and their widths stay as
// InitGridLayout or the user left them.
void xfSubfileControl::RecalcFlatGridLayout()
{
    xfSubfileModel* model = GetSubfileModel();
    if (!model)
        return;
    // The earlier lock state is put back at the end rather than simply cleared, so a caller that
    // already holds the lock keeps it.
    const bool locked = IsLockUpdate();
    SetLockUpdate(true);
    SetRowCount(0);
    ClearRowIndexMap();
    ResetCoveredCells();
    ClearStyleRanges(1);
    // The remembered cell belonged to the rows just dropped, so it is reset to none.
    model->m_rememberedRecord = -1;
    model->m_rememberedColumn = -1;
    const int records = model->GetRowCount();
    const int cols = GetColCount();
    // The first record stands in row 2 of the flat arrangement, below two header rows, and in row
    // 1 otherwise.
    const int first = m_flatArrangement ? 2 : 1;
    if (records > 0) {
        if (model->m_fillerFlag) {
            SetRowCount(records + kFillerRows);
            const GridRange block{first + records, 0, records + kFillerRows, qMax(0, cols - 1)};
            SetCoveredCells(block);
            SetRowHeights(records, records + kFillerRows - 1, m_defaultRowHeight);
            CellStyle filler;
            filler.SetInterior(colourOf(styleOf(owningFormat())->m_3DFace));
            filler.SetControl(GridControlId::StaticText);
            filler.SetAlignment(Qt::AlignLeft | Qt::AlignTop);
            filler.SetWrapText(false);
            filler.SetValue(QString());
            filler.SetBorders(false);
            SetStyleRange(block, filler);
        } else {
            // A list paged by its visible range has a row for every record
            // the host holds.
            const int known = model->GetKnownRecordCount();
            // In the flat arrangement 50 known records give 53 rows: two header rows, the records
            // in rows 2 to 51 and the closing row 52. OnRowsArrived compares the row count with
            // this same sum, so both must change together.
            SetRowCount(first + known + 1);
            const GridRange closing{first + known, 0, first + known, qMax(0, cols - 1)};
            SetCoveredCells(closing);
            CellStyle plain;
            plain.SetControl(GridControlId::StaticText);
            plain.SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            plain.SetWrapText(false);
            plain.SetValue(QString());
            plain.SetInterior(QColor(Qt::white));
            SetStyleRange(closing, plain);
        }
    } else {
        // An empty subfile: the header rows and one empty covered row.
        SetRowCount(first + 1);
        const GridRange empty{first, 0, first, qMax(0, cols - 1)};
        SetCoveredCells(empty);
        CellStyle plain;
        plain.SetControl(GridControlId::StaticText);
        plain.SetValue(QString());
        plain.SetInterior(QColor(Qt::white));
        SetStyleRange(empty, plain);
    }
    HideRows(0, 1, !model->m_showColumnHeadings);
    HideCols(0, 0, !model->m_showRecordHeaders);
    SetRowHeights(1, records, m_defaultRowHeight);
    SetLockUpdate(locked);
    Redraw();
}

// Sets the row heights from the record index given onward; a negative index counts as 0. Only
// image columns can make a row higher here.
void xfSubfileControl::LayoutRecordRows(int first)
{
    xfSubfileModel* model = GetSubfileModel();
    if (!model)
        return;
    const int records = model->GetRowCount();
    const int perRecord = qMax(1, m_rowsPerRecord);
    // Without image columns every record row takes the default height.
    bool images = false;
    for (int c = 1; c <= model->GetDisplayColumnCount() && !images; ++c) {
        xfFieldModel* column = columnField(c);
        images = column && column->GetControlType() == kKindImage;
    }
    if (!images) {
        // In the flat arrangement, records 10 to 59 of a list of 60 take rows 12 to 61. Otherwise
        // one record's worth of rows precedes the first record, and each record spans perRecord
        // rows.
        const int firstRow = m_flatArrangement ? qMax(0, first) + 2 : qMax(0, first) + perRecord;
        SetRowHeights(firstRow, firstRow + (records - qMax(0, first)) * perRecord - 1, m_defaultRowHeight);
        return;
    }
    const auto layout = [&](int i, int row) {
        xfSubfileRow* record = model->GetRow(i);
        int height = m_defaultRowHeight;
        // Folder and summary rows keep the default height, except in row list mode 1, where images
        // count on them too.
        if (record && ((!record->m_folder && !record->m_summary) || model->m_rowListMode == 1))
            height = qMax(height, imageRowHeight(i, record, GetRowHeight(row)));
        SetRowHeight(row, height);
    };
    // Where closed folders leave rows out, only the shown ones have grid
    // rows: they are walked in order instead of looked up one by one.
    const std::vector<quint32>& shown = RowIndexMap();
    if (m_flatArrangement && shown.size() > 2) {
        // An entry of the map is a record index plus 2, so a row holding 12 shows record 10. The
        // first two entries belong to the header rows and are passed over.
        for (size_t row = 2; row < shown.size(); ++row)
            if (const int i = int(shown[row]) - 2; i >= qMax(0, first) && i < records)
                layout(i, int(row));
        return;
    }
    // A negative row means that the record has no row in the grid at present, so there is nothing
    // to size.
    for (int i = qMax(0, first); i < records; ++i)
        if (const int row = GetFirstRowOfRecord(i); row >= 0)
            layout(i, row);
}

// Returns the height the images of one record ask for, or 0 when none needs more than the default.
// Callers therefore take the larger of this and the default height.
int xfSubfileControl::imageRowHeight(int recordIndex, xfSubfileRow* record, int current)
{
    xfSubfileModel* model = GetSubfileModel();
    int height = 0;
    for (int c = 1; c <= model->GetDisplayColumnCount(); ++c) {
        xfFieldModel* column = columnField(c);
        if (!column || column->GetControlType() != kKindImage)
            continue;
        // An extended model is asked by display position; other models need the position
        // translated through their display column table.
        xfFieldModel* cell = model->GetCellField(recordIndex, dynamic_cast<xfSubfileModelEx*>(model) ? c - 1
                                                                  : model->GetDisplayColumnTable()[c - 1]);
        if (!cell || cell->GetValue().trimmed().isEmpty())
            continue;
        int h = 0;
        // Large only where the option is set and its condition holds.
        if (IsFieldOptionInEffect(kOptionLargeImage, kIndexLargeImage, cell, column, record, 1, 1))
            h = 150;
        else
            h = column->Settings().m_imageHeight > 0 ? column->Settings().m_imageHeight + 4 : m_defaultRowHeight;
        if (h > m_defaultRowHeight && h > current)
            height = qMax(height, h);
    }
    return height;
}

// Sizes the rows of a flat list to wrapped text: text file cells, and the non-numeric columns
// named in the list separated by semicolons. Nothing happens before the character cell is
// measured, as the widths are divided by it.
void xfSubfileControl::ApplyCustomRowHeights(const QString& fieldNames)
{
    xfSubfileModel* model = GetSubfileModel();
    if (!model || !m_flatArrangement || m_charWidth <= 0)
        return;
    const QStringList names = fieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const int records = model->GetRowCount();
    const bool ex = dynamic_cast<xfSubfileModelEx*>(model) != nullptr;
    const int rowHeight = qMax(1, m_defaultRowHeight);
    const ColumnOrderRun run(*this);
    for (int i = 0; i < records; ++i) {
        xfSubfileRow* record = model->GetRow(i);
        int height = m_defaultRowHeight;
        if (record && ((!record->m_folder && !record->m_summary) || model->m_rowListMode == 1))
            height = qMax(height, imageRowHeight(i, record, 0));
        for (int c = 1; c <= model->GetDisplayColumnCount(); ++c) {
            xfFieldModel* column = columnField(c);
            if (!isColumnShown(column))
                continue;
            xfFieldModel* cell = model->GetCellField(i, ex ? c - 1 : model->GetDisplayColumnTable()[c - 1]);
            if (!cell)
                continue;
            // The number of characters that fit on one line of the cell, against which the text
            // length is divided below.
            const int w = GetColumnWidth(column) / m_charWidth;
            if (column->GetControlType() == kKindTextFile) {
                const QString text = ReadCellTextFile(cell);
                const int maxRows = column->GetHeight();
                if (w <= 0 || text.isEmpty() || maxRows <= 0)
                    continue;
                // Carriage returns add lines beyond the wrapped length. A text of 200 characters
                // at 40 to a line with 3 returns is taken as 5 + 2 = 7 lines, and at most 8 are
                // counted.
                const int k = int(text.count(QLatin1Char('\r')));
                int lines = qMax(1, int(std::ceil(double(text.size()) / w))) + (k > 0 ? k - 1 : 0);
                lines = qMin(lines, 8);
                const int h = lines * (m_charHeight + 2);
                // The text height is rounded up to whole rows and held to the column's own
                // maximum. Seven lines of 20 pixels are 140, which makes 5 rows of 28.
                const int rows = int(std::ceil(double(h) / rowHeight));
                height = qMax(height, rowHeight * qMin(maxRows, rows));
            } else if (!isNumeric(*column) && names.contains(column->m_Name, Qt::CaseInsensitive) && w > 0) {
                const int lines = qMin(8, int(std::ceil(double(cell->GetValue().size()) / w)));
                height = qMax(height, lines * rowHeight);
            }
        }
        if (const int row = GetFirstRowOfRecord(i); row >= 0)
            SetRowHeight(row, height);
    }
}

// Turns the grid's scroll position into the first record and the number of records in view. A
// record scrolled partly off the top is not counted.
void xfSubfileControl::GetVisibleRowCount(int& topRecord, int& visibleRecords, bool clamp)
{
    xfSubfileModel* model = GetSubfileModel();
    const int perRecord = qMax(1, m_rowsPerRecord);
    int t = GetTopRow();
    // Rounds up, so a record whose first rows are scrolled away does not count as the top one: row
    // 4 with 3 rows a record gives 2.
    topRecord = (t + perRecord - 1) / perRecord;
    if (!m_flatArrangement)
        t -= perRecord;
    int b = CalcBottomRowFromClient();
    if (clamp && model && model->GetRowCount() < b / perRecord) {
        b = model->GetRowCount();
        t -= 2;
    }
    // With 3 rows a record outside the flat arrangement, top row 4 becomes 1 after the header is
    // taken off. With bottom row 33 that makes 32 / 3 = 10, less one for the cut record, so 9.
    visibleRecords = (b - t) / perRecord;
    if (t % perRecord != 0)
        --visibleRecords;
}

void xfSubfileControl::NotifyModelOfVisibleRange(int record, int value)
{
    xfSubfileModel* model = GetSubfileModel();
    if (!model)
        return;
    xfSubfileRow* row = model->GetRow(record);
    // A record without a loaded row is named by its position, counted from 1.
    const int number = row ? row->m_recordNumber : record + 1;
    int top = 0;
    int visible = 0;
    GetVisibleRowCount(top, visible, false);
    model->NotifyVisibleRange(number, value, visible);
}

void xfSubfileControl::SyncFilterGrid(int leftCol, bool keepLayout)
{
    // Only a grid under a splitter whose first pane holds the filter grid
    // has anything to keep in step.
    auto* splitter = dynamic_cast<xfSplitterControl*>(m_formatViewport);
    if (!splitter || splitter->GetSubfileGrid() != this)
        return;
    // A negative column stands for the grid's present left column.
    splitter->ForwardToFirstPane(leftCol < 0 ? GetLeftCol() : leftCol, keepLayout);
}

void xfSubfileControl::SetFrozenCols(int cols, int headerCols)
{
    // The old line goes first in every case, so unfreezing with 0 leaves none behind and a new
    // count never leaves two.
    m_frozenColsLine.reset();
    if (xfSubfileModel* model = GetSubfileModel())
        model->SetFrozenCols(cols);
    if (cols > 0) {
        m_frozenColsLine = std::make_unique<QFrame>(this);
        m_frozenColsLine->setObjectName(QStringLiteral("frozenColsLine"));
        m_frozenColsLine->setFrameShape(QFrame::NoFrame);
        // The frame draws no border, so the filled background in the palette's window colour is
        // what makes the line visible.
        m_frozenColsLine->setAutoFillBackground(true);
        QPalette palette = m_frozenColsLine->palette();
        palette.setColor(QPalette::Window, QColor(Qt::black));
        m_frozenColsLine->setPalette(palette);
    }
    xfGridWnd::SetFrozenCols(cols, headerCols);
    // Column 0 holds the record numbers, so with 2 frozen columns the first one that scrolls is 3.
    SetLeftCol(cols + 1);
    PlaceFrozenColsLine();
}

// The rectangle is one pixel wide, at the right edge of the last frozen column, and reaches down
// over the header rows and the visible records. It is empty without a model or when the view is
// scrolled past the records.
QRect xfSubfileControl::GetFrozenColsLineRect()
{
    xfSubfileModel* model = GetSubfileModel();
    int top = 0;
    int visible = 0;
    GetVisibleRowCount(top, visible, false);
    if (!model || top > model->GetRowCount() + 1)
        return {};
    int x = 0;
    for (int c = 0; c <= GetFrozenCols() && c < GetColCount(); ++c)
        if (!IsColHiddenInGrid(c))
            x += GetColWidth(c);
    int bottom = 0;
    for (int r = 0; r <= GetFrozenRows() && r < GetRowCount(); ++r)
        if (!IsRowHiddenInGrid(r))
            bottom += GetRowHeight(r);
    bottom += visible * m_defaultRowHeight + 1;
    // The estimate assumes default row heights, so it is cut off at the viewport's lower edge.
    bottom = qMin(bottom, viewport()->height() + viewport()->y());
    const int left = viewport()->x() - (viewportMargins().left());
    return QRect(left + x - 1, viewport()->y() - viewportMargins().top(), 1, qMax(0, bottom));
}

void xfSubfileControl::PlaceFrozenColsLine()
{
    if (!m_frozenColsLine)
        return;
    m_frozenColsLine->setGeometry(GetFrozenColsLineRect());
    m_frozenColsLine->show();
    m_frozenColsLine->raise();
}

// Runs after a scroll: the filter grid follows first, then the model hears which records are in
// view and may bring in new ones, and the frozen line is placed last, when rows have their final
// heights.
void xfSubfileControl::OnScrolled()
{
    SyncFilterGrid(GetLeftCol(), true);
    int top = 0;
    int visible = 0;
    GetVisibleRowCount(top, visible, false);
    int row = -1;
    int col = -1;
    GetCurrentCell(row, col);
    m_scrolling = 0;
    if (xfSubfileModel* model = GetSubfileModel()) {
        // Without a current cell the row is -1, and row 0 is used for the lookup instead.
        const int record = GetRecordIndex(qMax(row, 0), col);
        xfSubfileRow* current = model->GetRow(record);
        // A true answer means that records came in. The start of their range counts from 1, while
        // OnRowsArrived takes an index from 0.
        if (model->NotifyVisibleRange(current ? current->m_recordNumber : record + 1, top + 1, visible))
            OnRowsArrived(qMax(0, model->GetLastRangeFrom() - 1));
    }
    PlaceFrozenColsLine();
}

void xfSubfileControl::OnRowsArrived(int before)
{
    xfSubfileModel* model = GetSubfileModel();
    if (!model)
        return;
    // The rows stood in the grid already, empty: they take their heights
    // and are drawn. A host that now counts other records than the grid
    // stands for gets the grid laid out again, at the same place.
    const int known = model->GetKnownRecordCount();
    const int first = m_flatArrangement ? 2 : 1;
    if (m_flatArrangement && GetRowCount() != first + known + 1 && !model->m_fillerFlag) {
        // The top row is read before the rebuild, which sets the row count to 0 on the way and so
        // would lose the place.
        const int top = GetTopRow();
        RecalcFlatGridLayout();
        // The base class is called directly because the saved value is already a grid row; this
        // class's own SetTopRow takes a record and would multiply it.
        xfGridWnd::SetTopRow(qMin(top, qMax(0, GetRowCount() - 1)));
    } else {
        LayoutRecordRows(before);
    }
    viewport()->update();
}

void xfSubfileControl::SetTopRow(int record)
{
    // Record 4 with 3 rows a record starts at row 12.
    xfGridWnd::SetTopRow(record * qMax(1, m_rowsPerRecord));
}

void xfSubfileControl::SetZoom(int percent)
{
    // The factor goes to the model as well as the grid, because SetCharCellSize reads the model's
    // or the grid's depending on the environment's grid zoom setting.
    if (xfSubfileModel* model = GetSubfileModel())
        model->SetZoomFactor(percent);
    xfGridWnd::SetZoom(percent);
}
