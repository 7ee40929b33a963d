// The multi-row arrangement of the subfile grid: a record whose fields lie
// on several lines of the display file takes one grid row per line, each
// field a run of grid columns that all lines share. The record's pattern
// is built once from the format's fields; the kit repeats its covered
// ranges for every record through its span index.
#include "subfile/xfSubfileControl.h"

#include "model/xfFieldModel.h"
#include "model/xfSubfileModel.h"
#include "model/xfSubfileRow.h"

#include <algorithm>

namespace {

constexpr int kKindNotAColumn = 805;
constexpr int kKindImage = 35;
constexpr int kKindOutput = 2;
constexpr int kPositionCursorIndex = 4;
constexpr int kProtectIndex = 9;
constexpr int kLargeImageIndex = 12;
constexpr int kLargeImageHeight = 150;
// Limits of the work data: lines of a record, items of a line, places of a
// work row. A record beyond them keeps what fits.
constexpr int kMaxLines = 20;
constexpr int kMaxItems = 132;
constexpr int kMaxPlaces = 255;

struct Item
{
    int code = -1; // a field index, or PatternSpacer
    int width = 0;
    int start = 0;
};

using Line = std::vector<Item>;

// Gives an item one place per column by repeating its code. An item that runs past kMaxPlaces is
// cut there without notice, so a row may end in the middle of a field.
void append(std::vector<int>& row, int code, int width)
{
    for (int i = 0; i < width && int(row.size()) < kMaxPlaces; ++i)
        row.push_back(code);
}

// The lines' items merged so that all lines share the same column
// boundaries: runs of items that end together, the last item of a run one
// column short widened to meet the boundary.
std::vector<std::vector<int>> mergeLines(std::vector<Line>& lines)
{
    // Works in passes. Each pass takes one run of items from every unfinished line, stretches the
    // runs until they end at a common boundary and writes them to the rows. Widths in the caller's
    // lines are changed on the way.
    const size_t n = lines.size();
    std::vector<std::vector<int>> rows(n);
    if (n == 0 || lines[0].empty())
        return rows;
    // The first field of the first line has its columns to itself.
    append(rows[0], lines[0][0].code, lines[0][0].width);
    for (size_t i = 1; i < n; ++i)
        append(rows[i], -1, lines[0][0].width);
    std::vector<size_t> next(n, 0);
    next[0] = 1;
    std::vector<char> finished(n, 0);
    for (size_t i = 0; i < n; ++i)
        finished[i] = next[i] >= lines[i].size();
    std::vector<size_t> runEnd(n, 0);
    std::vector<int> runWidth(n, 0);
    while (std::find(finished.begin(), finished.end(), 0) != finished.end()) {
        int boundary = 0;
        for (size_t i = 0; i < n; ++i) {
            if (finished[i])
                continue;
            runEnd[i] = next[i];
            runWidth[i] = lines[i][next[i]].width;
            boundary = std::max(boundary, runWidth[i]);
        }
        bool grown = true;
        // Trace: line A offers 10, then 2; line B offers 4, 3, 5. The boundary starts at 10. B
        // grows from 4 to 7 to 12 and overshoots, so the boundary becomes 12 and the scan starts
        // over, where A takes in its 2 and ends at 12 too.
        while (grown) {
            grown = false;
            for (size_t i = 0; i < n && !grown; ++i) {
                if (finished[i])
                    continue;
                Line& line = lines[i];
                while (runWidth[i] < boundary && runEnd[i] + 1 < line.size()) {
                    const int nextWidth = line[runEnd[i] + 1].width;
                    // With one column missing, a following item is taken only if it is 1 wide;
                    // otherwise the run's last item is widened below. Boundary 10, run 9, next
                    // item 5: the last item grows by one and the 5 starts the next run.
                    if (runWidth[i] < boundary - 1 || nextWidth == 1) {
                        ++runEnd[i];
                        runWidth[i] += nextWidth;
                    } else {
                        break;
                    }
                }
                const bool hasNext = runEnd[i] + 1 < line.size();
                if (runWidth[i] == boundary - 1 && (!hasNext || line[runEnd[i] + 1].width != 1)) {
                    ++line[runEnd[i]].width;
                    ++runWidth[i];
                }
                // Setting grown also ends the scan, so lines already measured against the old
                // boundary are looked at again. The boundary only rises and the items are finite,
                // so this comes to an end.
                if (runWidth[i] > boundary) {
                    boundary = runWidth[i];
                    grown = true;
                }
            }
        }
        for (size_t i = 0; i < n; ++i) {
            if (finished[i])
                continue;
            // By now each unfinished line with items left after its run ends exactly at the
            // boundary. A line that ran out of items may end earlier; BuildLayoutMatrix leaves -1
            // in the places it lacks.
            for (size_t k = next[i]; k <= runEnd[i]; ++k)
                append(rows[i], lines[i][k].code, lines[i][k].width);
            if (runEnd[i] + 1 >= lines[i].size())
                finished[i] = 1;
            else
                next[i] = runEnd[i] + 1;
        }
    }
    return rows;
}

} // namespace

// Drops the present layout. With zero rows per record LoadGridRows returns at once until a pattern
// is built again. Without a model the two arrangement flags stay at 1; otherwise they are read
// from it.
void xfSubfileControl::ResetLayoutState()
{
    xfSubfileModel* model = GetSubfileModel();
    m_layoutInProgress = 0;
    m_easyReading = 1;
    m_flatArrangement = 1;
    m_headerRowCount = 0;
    m_patternCols = 0;
    m_rowsPerRecord = 0;
    m_recordPattern.clear();
    m_headerPattern.clear();
    m_currentRecord = m_currentField = m_currentRow = m_currentCol = -1;
    ClearPatternSpans();
    // A new layout holds other records: the marks of the last check no
    // longer apply.
    m_attachmentMarks = 0;
    m_attachmentMarksMap.clear();
    if (!model)
        return;
    model->m_focusRow = -1;
    model->m_focusCol = -1;
    m_easyReading = model->GetEasyReading();
    m_flatArrangement = model->GetFlatColumnArrangement();
}

// Builds m_recordPattern, m_rowsPerRecord rows by m_patternCols columns stored row after row.
// Column 0 is the row header; the other places hold a field index, PatternSpacer or -1 for
// nothing. m_headerRowCount must be set before the call, since the Pivora header pattern is sized
// by it. With no model or no field to show, m_rowsPerRecord stays 0, which the callers test.
void xfSubfileControl::BuildLayoutMatrix()
{
    xfSubfileModel* model = GetSubfileModel();
    m_recordPattern.clear();
    m_headerPattern.clear();
    m_rowsPerRecord = 0;
    m_patternCols = 0;
    if (!model)
        return;
    const bool pivora = model->IsPivoraLayoutActive();
    std::vector<Line> lines;
    int lastLine = 0;
    for (int i = 0; i < model->GetFormatFieldCount(); ++i) {
        xfFieldModel* field = model->GetFormatField(i);
        if (!field || field->IsHidden() || field->GetControlType() == kKindNotAColumn)
            continue;
        const int y = field->GetYPos();
        const int x = field->GetXPos();
        const int length = qMax(1, field->Def().m_Length);
        // A line begins wherever the Y position differs from that of the field before. Nothing is
        // sorted here, so the format has to deliver its fields line by line; a return to an
        // earlier Y opens another line.
        if (lines.empty() || y != lastLine) {
            if (int(lines.size()) == kMaxLines)
                break;
            if (pivora && !lines.empty()) {
                const Item& last = lines.back().back();
                lines.back().push_back({PatternSpacer, 2, last.start + last.width});
            }
            lines.emplace_back();
            lastLine = y;
            if (pivora && lines.size() > 1) {
                // Every line begins where the line before it began.
                const int start = lines[lines.size() - 2].front().start;
                // The front item of the line before may itself be such a spacer, so the first
                // line's start carries on down. First line at 5, second line's field at 9: a
                // spacer of 4 from 5, and a third line is measured from 5 again.
                if (start < x)
                    lines.back().push_back({PatternSpacer, x - start, start});
            }
        } else if (pivora) {
            const Item& before = lines.back().back();
            const int end = before.start + before.width;
            if (end < x)
                lines.back().push_back({PatternSpacer, x - end, end});
        }
        if (int(lines.back().size()) < kMaxItems)
            lines.back().push_back({i, pivora ? length + 1 : length, x});
    }
    if (lines.empty())
        return;
    std::vector<std::vector<int>> rows;
    if (pivora) {
        size_t longest = 0;
        for (const Line& line : lines) {
            rows.emplace_back();
            for (const Item& item : line)
                append(rows.back(), item.code, item.width);
            longest = std::max(longest, rows.back().size());
        }
        for (auto& row : rows)
            row.resize(longest, -1);
    } else {
        rows = mergeLines(lines);
    }
    m_rowsPerRecord = int(rows.size());
    size_t longest = 0;
    for (const auto& row : rows)
        longest = std::max(longest, row.size());
    // The 1 is the row header's column. Rows of 14 and 12 places give 15 columns, and the second
    // row keeps -1 in its last two.
    m_patternCols = 1 + int(longest);
    m_recordPattern.assign(size_t(m_rowsPerRecord) * size_t(m_patternCols), -1);
    for (int r = 0; r < m_rowsPerRecord; ++r) {
        int* out = &m_recordPattern[size_t(r) * size_t(m_patternCols)];
        out[0] = PatternRowHeader;
        std::copy(rows[size_t(r)].begin(), rows[size_t(r)].end(), out + 1);
    }
    if (pivora) {
        // A header height of 0 is replaced by the record's row count. This has to be settled
        // before PatternBandRows and applyPattern read the member.
        if (m_headerRowCount == 0)
            m_headerRowCount = m_rowsPerRecord;
        m_headerPattern.assign(size_t(m_headerRowCount) * size_t(m_patternCols), 0);
        for (int r = 0; r < m_headerRowCount; ++r) {
            int* out = &m_headerPattern[size_t(r) * size_t(m_patternCols)];
            out[0] = PatternRowHeader;
            // Header row r holds -(r + 1) right across, -1 in the first and -2 in the second, so
            // neighbouring rows differ in value.
            std::fill(out + 1, out + m_patternCols, -(r + 1));
        }
    }
}

void xfSubfileControl::InitPatternLayout()
{
    xfSubfileModel* model = GetSubfileModel();
    if (model && model->IsPivoraLayoutActive())
        InitPivoraPatternLayout();
    else
        InitPlainPatternLayout();
}

// Grid rows above the first record: the header rows if there are any, else as many as one record
// takes. The minimum of 1 holds while no pattern is built.
int xfSubfileControl::PatternBandRows() const
{
    return m_headerRowCount > 0 ? m_headerRowCount : qMax(1, m_rowsPerRecord);
}

// Hands the pattern from BuildLayoutMatrix to the grid, which must already have been built.
// Without header rows the band takes the record's own ranges.
void xfSubfileControl::applyPattern(bool withHeader)
{
    m_coveredPattern.Init(m_rowsPerRecord, m_patternCols, m_recordPattern.data(), withHeader ? m_headerRowCount : 0,
                          m_patternCols, withHeader ? m_headerPattern.data() : nullptr);
    // The header band's ranges are the kit's own covered cells (a few
    // rows); the records' ranges repeat through the span index.
    ResetCoveredCells();
    const int band = PatternBandRows();
    for (const GridRange& range : withHeader && m_headerRowCount > 0 ? m_coveredPattern.m_headerSpanPool
                                                                     : m_coveredPattern.m_spanPool)
        if (range.bottom < band)
            SetCoveredCells(range);
    // The ranges are relative to a record's first row. With a band of 2 and a period of 2, a range
    // in pattern row 1 stands for grid rows 3, 5, 7 and so on.
    PatternSpans spans;
    spans.first = band;
    spans.period = qMax(1, m_rowsPerRecord);
    for (const GridRange& range : m_coveredPattern.m_spanPool)
        if (range.left > 0)
            spans.ranges.push_back(range);
    SetPatternSpans(std::move(spans));
}

// Walks one line of the pattern and makes each field's run of columns wide enough in pixels. The
// columns need their starting widths beforehand. Widths only grow here, so what one line needed
// survives the calls for later lines, which share the columns.
void xfSubfileControl::widenPatternColumns(int patternRow, bool pivora)
{
    xfSubfileModel* model = GetSubfileModel();
    const int* row = &m_recordPattern[size_t(patternRow) * size_t(m_patternCols)];
    bool firstField = true;
    const ColumnOrderRun run(*this);
    for (int j = 1; j < m_patternCols; ++j) {
        const int f = row[j];
        if (f < 0 || (j > 1 && row[j - 1] == f))
            continue;
        xfFieldModel* field = model->GetColumnCellField(f);
        if (!field)
            continue;
        int last = j;
        while (last + 1 < m_patternCols && row[last + 1] == f)
            ++last;
        // If the model names no option field, the first field met becomes it; the double click on
        // a row header looks the option column up by this name.
        if (model->m_optionFieldName.isEmpty())
            model->m_optionFieldName = field->m_Name;
        int wanted = GetColumnWidth(field);
        if (pivora) {
            int chars = field->Def().m_Length + 1;
            // For length 5 the first field of the line gets 7 characters as kKindOutput and 9
            // otherwise; a later field gets 6.
            if (firstField)
                chars = field->Def().m_Length + (field->GetControlType() == kKindOutput ? 2 : 4);
            wanted = chars * m_charWidth;
        }
        firstField = false;
        int sum = 0;
        for (int c = j; c <= last; ++c)
            sum += GetColWidth(c);
        // The whole shortfall goes to the run's first column: ten columns of 8 pixels make 80, and
        // if 100 are wanted the first becomes 28.
        if (sum < wanted)
            SetColWidth(j, GetColWidth(j) + wanted - sum);
    }
}

// Prepares the columns and the band above the records; the records' own rows come with
// LoadGridRows. The pattern has to be built before the grid is sized, and the columns start one
// character wide before they are widened.
void xfSubfileControl::InitPlainPatternLayout()
{
    xfSubfileModel* model = GetSubfileModel();
    if (!model)
        return;
    SetRowCount(0);
    model->m_focusRow = -1;
    model->m_focusCol = -1;
    m_headerRowCount = 0;
    BuildLayoutMatrix();
    if (m_rowsPerRecord <= 0)
        return;
    SetColCount(m_patternCols);
    SetRowCount(m_rowsPerRecord);
    applyPattern(false);
    SetFrozenRows(m_rowsPerRecord - 1, m_rowsPerRecord - 1);
    CellStyle header;
    header.SetHorizontalAlignment(Qt::AlignHCenter);
    QFont font = gridFont();
    font.setWeight(QFont::Normal);
    header.SetFont(font);
    SetStyleRange(GridRange{0, 0, m_rowsPerRecord - 1, m_patternCols - 1}, header);
    SetColWidth(0, 4 * m_charWidth);
    for (int c = 1; c < m_patternCols; ++c)
        SetColWidth(c, m_charWidth);
    for (int i = 0; i < m_rowsPerRecord; ++i) {
        SetRowHeight(i, 3 * m_charHeight);
        widenPatternColumns(i, false);
    }
    // The record numbers' column as wide as the largest number needs.
    int cw = 0;
    int ch = 0;
    SetCharCellSize(cw, ch);
}

void xfSubfileControl::InitPivoraPatternLayout()
{
    xfSubfileModel* model = GetSubfileModel();
    if (!model)
        return;
    SetRowCount(0);
    model->m_focusRow = -1;
    model->m_focusCol = -1;
    // BuildLayoutMatrix may replace a 0 here with the record's row count, so the band is read
    // after that call.
    m_headerRowCount = model->m_headerRowCount;
    BuildLayoutMatrix();
    if (m_rowsPerRecord <= 0)
        return;
    const int band = PatternBandRows();
    SetColCount(m_patternCols);
    SetRowCount(band);
    applyPattern(true);
    if (band > 1)
        SetFrozenRows(band - 1, band - 1);
    CellStyle header;
    header.SetHorizontalAlignment(Qt::AlignHCenter);
    QFont font = gridFont();
    font.setFamilies({QStringLiteral("Lucida Console"), font.family()});
    header.SetFont(font);
    SetStyleRange(GridRange{0, 0, band - 1, m_patternCols - 1}, header);
    SetColWidth(0, 4 * m_charWidth);
    for (int c = 1; c < m_patternCols; ++c)
        SetColWidth(c, m_charWidth);
    SetRowHeights(0, band - 1, m_defaultRowHeight);
    for (int i = 0; i < m_rowsPerRecord; ++i)
        widenPatternColumns(i, true);
}

// Gives the grid its rows for the loaded records, sets the heights that image cells need and
// chooses the current cell. Line p of record r stands in row band + r * m_rowsPerRecord + p: a
// band of 2, two lines and 50 records make 102 rows.
void xfSubfileControl::LoadGridRows()
{
    xfSubfileModel* model = GetSubfileModel();
    if (!model || m_rowsPerRecord <= 0)
        return;
    const bool pivora = model->IsPivoraLayoutActive();
    const int perRecord = m_rowsPerRecord;
    const int band = PatternBandRows();
    model->m_focusRow = -1;
    model->m_focusCol = -1;
    const int records = model->GetRowCount();
    // The caller may have locked updates already, so the earlier state is put back at the end
    // instead of a plain unlock.
    const bool locked = IsLockUpdate();
    SetLockUpdate(true);
    SetRowCount(band + records * perRecord);
    SetRowHeights(m_headerRowCount > 1 ? m_headerRowCount - 1 : m_headerRowCount, GetRowCount() - 1,
                  m_defaultRowHeight);
    // The band's rows are hidden, not removed, so the records keep their row numbers.
    if (!model->m_showColumnHeadings)
        HideRows(0, band - 1, true);
    HideCols(0, 0, !model->m_showRecordHeaders);

    // The cell of the last record whose position-cursor field is in effect,
    // and the rows of records with images.
    bool positionCursor = false;
    bool enterable = false;
    ColumnsThatCanTakeFocus(*model, positionCursor, enterable);
    // Image columns that can make a row taller: large images (TN), or an
    // image height above the default row's; the records' own attributes
    // may set TN on any.
    bool images = false;
    const int columns = model->GetDisplayColumnCount();
    for (int c = 0; c < columns && !images; ++c) {
        xfFieldModel* column = model->GetColumnCellField(model->GetDisplayColumnTable()[c]);
        images = column && column->GetControlType() == kKindImage
                 && ((column->GetDisplayFlags() & xfBaseModel::DspTN) || model->m_rowCellAttributes
                     || column->Settings().m_imageHeight + 4 > m_defaultRowHeight);
    }
    if (positionCursor || images) {
        // Each field's place in the pattern, found once.
        std::vector<std::pair<int, int>> places(size_t(columns), {-1, -1});
        for (int c = 0; c < columns; ++c) {
            int patternRow = -1;
            int patternCol = -1;
            // The row found, less 1, is the line within the record. A first of -1 marks a field
            // the pattern does not hold.
            if (m_coveredPattern.FindValue(model->GetDisplayColumnTable()[c], patternRow, patternCol) >= 0)
                places[size_t(c)] = {patternRow - 1, patternCol};
        }
        for (int r = 0; r < records; ++r) {
            xfSubfileRow* record = model->GetRow(r);
            if (!record)
                continue;
            for (int c = 0; c < columns; ++c) {
                const int f = model->GetDisplayColumnTable()[c];
                if (places[size_t(c)].first < 0)
                    continue;
                const int row = band + r * perRecord + places[size_t(c)].first;
                const int col = places[size_t(c)].second;
                xfFieldModel* column = model->GetColumnCellField(f);
                xfFieldModel* cell = model->GetCellField(r, f);
                if (!column || !cell)
                    continue;
                if (positionCursor && !IsFieldOptionInEffect(xfBaseModel::DspPR, kProtectIndex, cell, column, record, 1, 1)
                    && IsFieldOptionInEffect(xfBaseModel::DspPC, kPositionCursorIndex, cell, column, record, 1, 1)) {
                    model->m_focusRow = row;
                    model->m_focusCol = col;
                }
                if (column->GetControlType() != kKindImage || cell->GetValue().trimmed().isEmpty())
                    continue;
                if (IsFieldOptionInEffect(xfBaseModel::DspTN, kLargeImageIndex, cell, column, record, 1, 1)) {
                    SetRowHeight(row, kLargeImageHeight);
                } else {
                    const int imageHeight = column->Settings().m_imageHeight;
                    // An image height of 40 asks for a row of 44. Cells of one record line share
                    // the row, so a lower image leaves a taller row alone.
                    const int h = imageHeight > 0 ? imageHeight + 4 : m_defaultRowHeight;
                    if (h > m_defaultRowHeight && h > GetRowHeight(row))
                        SetRowHeight(row, h);
                }
            }
        }
    }
    if (model->m_focusRow < 0) {
        if (records == 0) {
            model->m_focusRow = 0;
            model->m_focusCol = 0;
        } else {
            // m_positionRecord counts from 1 and is held within the loaded records: 7 with 5
            // records, a band of 2 and two lines gives 2 + 4 * 2 = row 10. Column 1 is the first
            // beside the row header.
            const int n = qMax(1, model->m_positionRecord);
            model->m_focusRow = band + (qMin(n, records) - 1) * perRecord;
            model->m_focusCol = 1;
        }
    }
    SetCurrentCell(model->m_focusRow, model->m_focusCol, 32);
    SetLockUpdate(locked);
    Redraw();
}
