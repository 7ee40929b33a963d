// Column headers, covered cells and the header gestures of the subfile grid.
#include "subfile/xfSubfileControl.h"
#include "subfile/xfSplitterControl.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfTrace.h"
#include "model/xfFieldModel.h"
#include "model/xfSubfileModel.h"
#include "subfile/grid/GridDelegate.h"
#include "subfile/xfSubfileHeaderControl.h"

#include <QApplication>


// --- covered-cell pattern -------------------------------------------------------------

xfGXCoveredCellPattern::xfGXCoveredCellPattern() = default;
xfGXCoveredCellPattern::~xfGXCoveredCellPattern() = default;

// Copies both patterns and derives their spans. The record height is raised to at least 1 because
// the lookups divide by it; the column count may be 0.
void xfGXCoveredCellPattern::Init(int rows, int cols, const int* pattern, int headerRows, int headerCols,
                                  const int* headerPattern)
{
    xfTrace(QStringLiteral("xfGXCoveredCellPattern::Init"));
    m_rows = unsigned(qMax(1, rows));
    m_cols = unsigned(qMax(0, cols));
    m_headerRows = qMax(0, headerRows);
    m_headerCols = qMax(0, headerCols);
    m_headerPattern.clear();
    m_headerSpanPool.clear();
    // Cleared while the pools are rebuilt, so GetCellValue, FindValue and GetSpan answer "nothing"
    // instead of reading half-filled data.
    m_initialised = 0;
    FillPoolWithPattern(int(m_rows), int(m_cols), m_pattern, pattern, m_spanPool);
    // Without header rows the header vectors stay empty, and the lookups serve the header band
    // from the record pattern instead.
    if (m_headerRows > 0)
        FillPoolWithPattern(m_headerRows, m_headerCols, m_headerPattern, headerPattern, m_headerSpanPool);
    m_initialised = 1;
    xfTrace(QStringLiteral("xfGXCoveredCellPattern::Init END"));
}

// Turns equal neighbouring values into spans. With two rows of three columns holding 5 5 7 and 5 5
// 8, the cell (0,0) runs one step right and one down and gives the span (0,0) to (1,1); 7 and 8
// stay single cells. Only the first row and first column of a block are compared, so a block that
// starts in column 0 has to be a full rectangle in the pattern.
void xfGXCoveredCellPattern::FillPoolWithPattern(int rows, int cols, std::vector<int>& copy, const int* pattern,
                                                 std::vector<GridRange>& pool)
{
    xfTrace(QStringLiteral("xfGXCoveredCellPattern::FillPoolWithPattern"));
    pool.clear();
    rows = qMax(0, rows);
    cols = qMax(0, cols);
    // A null pattern leaves every cell at -1; otherwise the caller's array must hold at least rows
    // times cols values, stored row by row.
    copy.assign(size_t(rows) * size_t(cols), -1);
    if (pattern)
        std::copy(pattern, pattern + copy.size(), copy.begin());
    const auto at = [&](int r, int c) { return copy[size_t(r) * size_t(cols) + size_t(c)]; };
    // Cells are visited row by row, so a span reaching over a cell is already in the pool when
    // that cell comes up. Without this test the inside of a block would start spans of its own.
    const auto covered = [&](int r, int c) {
        for (const GridRange& g : pool)
            if (g.Contains(r, c))
                return true;
        return false;
    };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            if (covered(r, c))
                continue;
            const int value = at(r, c);
            // A run along the row, and down the first column.
            int k = 0;
            while (c + k + 1 < cols && at(r, c + k + 1) == value)
                ++k;
            // Only column 0 joins cells downwards; equal values stacked in another column remain
            // separate.
            int l = 0;
            if (c == 0)
                while (r + l + 1 < rows && at(r + l + 1, 0) == value)
                    ++l;
            // Single cells get no entry, which is why GetSpan returns false for them.
            if (k || l)
                pool.push_back({r, c, r + l, c + k});
        }
    xfTrace(QStringLiteral("xfGXCoveredCellPattern::FillPoolWithPattern END"));
}

namespace {

// Rows of the header band: the header pattern's rows, else one record's.
int bandRows(const xfGXCoveredCellPattern& p)
{
    return p.m_headerRows > 0 ? p.m_headerRows : int(p.m_rows);
}

} // namespace

// With a band of 2 rows and 3 rows per record, row 1 gives -1, rows 2 to 4 give record 0 and row 5
// gives record 1.
int xfGXCoveredCellPattern::GetRecordOfRow(int row) const
{
    const int band = bandRows(*this);
    if (row < band || m_rows == 0)
        return -1;
    return (row - band) / int(m_rows);
}

int xfGXCoveredCellPattern::GetCellValue(int row, int col) const
{
    if (!m_initialised || row < 0 || col < 0)
        return -1;
    const int band = bandRows(*this);
    if (row < band && m_headerRows > 0)
        return col < m_headerCols ? m_headerPattern[size_t(row) * size_t(m_headerCols) + size_t(col)] : -1;
    // Without a header pattern the band shows the record pattern's own rows. Below the band the
    // pattern repeats: with a band of 2 and 3 rows per record, row 6 reads pattern row (6 - 2) % 3
    // = 1.
    const int patternRow = row < band ? row : (row - band) % int(m_rows);
    return col < int(m_cols) ? m_pattern[size_t(patternRow) * m_cols + size_t(col)] : -1;
}

// The row comes back counted from 1 and the column from 0, so a value in the pattern's top row at
// column 2 yields row 1, column 2. The first hit, row by row, wins.
int xfGXCoveredCellPattern::FindValue(int value, int& row, int& col) const
{
    for (unsigned r = 0; m_initialised && r < m_rows; ++r)
        for (unsigned c = 0; c < m_cols; ++c)
            if (m_pattern[r * m_cols + c] == value) {
                row = int(r) + 1;
                col = int(c);
                return row;
            }
    row = col = -1;
    return -1;
}

int xfGXCoveredCellPattern::GetRowOfValue(int value, int record, int& row, int& col) const
{
    int patternRow = -1;
    if (record < 0 || FindValue(value, patternRow, col) < 0) {
        row = -1;
        return -1;
    }
    // The -1 takes back FindValue's count from 1. Band 2, 3 rows per record, record 1 and found
    // row 2 give 2 + 3 + 2 - 1 = 6, the row that GetCellValue maps back to the same pattern row.
    row = bandRows(*this) + record * int(m_rows) + patternRow - 1;
    return row;
}

// The range is written only when true is returned.
bool xfGXCoveredCellPattern::GetSpan(int row, int col, GridRange& range) const
{
    if (!m_initialised || row < 0)
        return false;
    const int band = bandRows(*this);
    if (row < band) {
        for (const GridRange& g : m_headerRows > 0 ? m_headerSpanPool : m_spanPool)
            if (g.Contains(row, col)) {
                range = g;
                return true;
            }
        return false;
    }
    // The pool holds pattern rows, so the hit is shifted to the record's place in the grid. With a
    // band of 2 and 3 rows per record, row 6 has pattern row 1 and first row 5; a span over
    // pattern rows 0 to 1 becomes rows 5 to 6.
    const int patternRow = (row - band) % int(m_rows);
    const int first = row - patternRow;
    for (const GridRange& g : m_spanPool)
        if (g.Contains(patternRow, col)) {
            range = {g.top + first, g.left, g.bottom + first, g.right};
            return true;
        }
    return false;
}

// --- header builder --------------------------------------------------------------------

QString xfSubfileControl::GetFieldHeading(xfFieldModel* field)
{
    return field ? field->GetColumnTitle() : QString();
}

// Shortens a caption for two header lines of widthChars characters, and leaves it untouched when
// it fits. At 10 characters, "Customer order number" has "Customer" as its first line; the
// remaining "order number" is 12 long, so the result is "Customer order nu..". A lone
// "Description" becomes "Descript..". The line break itself is not stored, only a space.
void xfSubfileControl::FitCaption(QString& caption, int widthPixels, int widthChars)
{
    (void)widthPixels;
    const int chars = widthChars;
    QStringList words;
    for (const QString& w : caption.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (!w.trimmed().isEmpty())
            words << w.trimmed();
    // The first line takes its first word, then words while they fit.
    QString first;
    int taken = 0;
    for (; taken < words.size(); ++taken) {
        const QString& w = words.at(taken);
        // The first word is taken whatever its length, so the loop always uses up at least one
        // word if there is one.
        if (taken > 0 && (first.size() >= chars || first.size() + 1 + w.size() > chars))
            break;
        first += (taken > 0 ? QStringLiteral(" ") : QString()) + w;
    }
    const QString second = words.mid(taken).join(QLatin1Char(' '));
    // Two places are kept for the dots. Below 3 characters one letter still remains, so the result
    // is then wider than asked for.
    const int keep = chars < 3 ? 1 : chars - 2;
    if (second.isEmpty() && first.size() > chars)
        caption = first.left(keep) + QLatin1String("..");
    else if (second.size() > chars)
        caption = first + QLatin1Char(' ') + second.left(keep) + QLatin1String("..");
}

void xfSubfileControl::ResetCoveredHeaders()
{
    const bool had = !m_coveredHeaders.empty();
    // Read before the covered cells go and set again at the end, so that the grid keeps its
    // horizontal position; nothing is set when there were no headers to remove.
    const int left = GetLeftCol();
    for (const auto& header : m_coveredHeaders)
        RemoveCoveredCells(0, header->m_firstCol);
    m_coveredHeaders.clear();
    for (auto& texts : m_headerTexts)
        texts.clear();
    if (xfSubfileModel* model = GetSubfileModel())
        model->GetFieldsOrder(model->m_fieldsOrder);
    if (had)
        SetLeftCol(left);
}

// Fills the two header rows from headings of the form "group//caption". For "Address//Street",
// "Address//City" and "Name" in columns 1 to 3, the group "Address" is opened at column 1 and
// closed when column 3 is reached, covering columns 1 and 2 of row 0 with "Street" and "City"
// beneath; "Name" covers both rows of column 3.
void xfSubfileControl::BuildColumnHeaders()
{
    // A nested call returns at once, as it would clear the texts and groups that the outer call is
    // still filling.
    if (m_buildingHeaders)
        return;
    m_buildingHeaders = 1;
    const bool locked = IsLockUpdate();
    SetLockUpdate(true);
    ResetCoveredHeaders();
    m_pendingGroupCaption.clear();
    if (!Delegate().HasControl(HeaderControlId))
        Delegate().RegisterControl(HeaderControlId, std::make_unique<xfSubfileHeaderControl>());
    const int cols = GetColCount();
    // One text per column, empty at first. Outside the flat arrangement nothing fills them, so
    // GetHeaderText then returns empty texts.
    for (auto& texts : m_headerTexts)
        texts.assign(size_t(qMax(0, cols)), QString());
    xfSubfileModel* model = GetSubfileModel();
    if (model && m_flatArrangement) {
        const bool dsf = model->m_Name.startsWith(QLatin1String("DSF_"));
        const int cw = qMax(1, m_charWidth);
        // Closes the group being extended at column `c` (the builder is at
        // column `current`); a group of one column takes both header rows.
        const auto closeLastGroup = [&](int c, int current, bool keepText) {
            if (m_coveredHeaders.empty())
                return;
            xfSubfileCoveredHeader& last = *m_coveredHeaders.back();
            // Plain headings are stored as done from the start, so closing after one of them
            // changes nothing.
            if (last.m_done || last.m_lastCol >= current)
                return;
            last.m_lastCol = c;
            last.m_done = 1;
            if (last.m_firstCol == last.m_lastCol) {
                SetCoveredCells({0, last.m_firstCol, 1, last.m_firstCol});
                // With keepText the group name already set stays as the column's text; otherwise
                // group and caption are joined and fitted, since the single column has no second
                // row left for its caption.
                if (!keepText) {
                    QString text = last.m_columnText;
                    xfFieldModel* field = model->GetColumnCellField(GetFieldIndex(1, last.m_firstCol));
                    const int width = field ? GetColumnWidth(field) : GetColWidth(last.m_firstCol);
                    FitCaption(text, width, width / cw);
                    m_headerTexts[0][size_t(last.m_firstCol)] = text;
                }
            } else {
                SetCoveredCells({0, last.m_firstCol, 0, last.m_lastCol});
            }
        };
        const ColumnOrderRun run(*this);
        for (int i = 1; i < cols; ++i) {
            xfFieldModel* field = model->GetColumnCellField(GetFieldIndex(1, i));
            if (!field)
                continue;
            const QString heading = GetFieldHeading(field);
            const int width = dsf ? GetColWidth(i) + 5 : GetColumnWidth(field);
            const auto fitted = [&](QString text) {
                FitCaption(text, width, width / cw);
                return text;
            };
            const qsizetype k = heading.indexOf(QLatin1String("//"));
            const bool lastCol = i == cols - 1;
            if (k >= 0) {
                QString group = heading.left(k);
                // Trailing blanks are dropped so that "Address //City" continues the group opened
                // by "Address//Street".
                while (group.endsWith(QLatin1Char(' ')))
                    group.chop(1);
                const QString caption = heading.mid(k + 2);
                if (group.isEmpty()) {
                    if (!m_pendingGroupCaption.isEmpty()) {
                        closeLastGroup(i - 1, i, true);
                        m_pendingGroupCaption.clear();
                    }
                    // Nothing names a group here: the column shows its
                    // caption over both header rows.
                    SetCoveredCells({0, i, 1, i});
                    m_headerTexts[0][size_t(i)] = fitted(caption);
                } else if (group != m_pendingGroupCaption) {
                    // The old group has to be closed before the new one is added, because
                    // closeLastGroup works on the last entry of m_coveredHeaders.
                    closeLastGroup(i - 1, i, false);
                    QString columnText = heading;
                    columnText.replace(QLatin1String("//"), QLatin1String(" "));
                    m_coveredHeaders.push_back(
                        std::make_unique<xfSubfileCoveredHeader>(xfSubfileCoveredHeader{group, columnText, i, i, 0}));
                    m_pendingGroupCaption = group;
                    // No further column follows that could close this group, so it is finished
                    // here as a group of one.
                    if (lastCol) {
                        m_coveredHeaders.back()->m_done = 1;
                        SetCoveredCells({0, i, 1, i});
                        m_headerTexts[0][size_t(i)] = fitted(columnText);
                    } else {
                        m_headerTexts[0][size_t(i)] = group;
                        m_headerTexts[1][size_t(i)] = fitted(caption);
                    }
                } else {
                    // The last column is itself part of the group, so the group ends at i and not
                    // at i - 1 as in the other calls.
                    if (lastCol)
                        closeLastGroup(i, i + 1, false);
                    m_headerTexts[1][size_t(i)] = fitted(caption);
                }
            } else {
                if (!m_pendingGroupCaption.isEmpty())
                    closeLastGroup(i - 1, i, false);
                m_pendingGroupCaption.clear();
                // The entry has no group name and is already done; it is kept so that
                // ResetCoveredHeaders can find and remove the covered cells.
                m_coveredHeaders.push_back(
                    std::make_unique<xfSubfileCoveredHeader>(xfSubfileCoveredHeader{QString(), heading, i, i, 1}));
                SetCoveredCells({0, i, 1, i});
                m_headerTexts[0][size_t(i)] = fitted(heading);
            }
        }
    }
    SetLockUpdate(locked);
    m_buildingHeaders = 0;
}

QString xfSubfileControl::GetHeaderText(int row, int col) const
{
    if (row < 0 || row > 1 || col < 0 || size_t(col) >= m_headerTexts[row].size())
        return {};
    return m_headerTexts[row][size_t(col)];
}

// --- header gestures ---------------------------------------------------------------

int xfSubfileControl::SavedWidth(const QString& order, const QString& name)
{
    // The blank put in front lets the first entry be found by " name:" and later ones by ";name:".
    // So NO is not mistaken for the end of ORDNO: in "ORDNO:W8;NO:W5;" the width found for NO is
    // 5.
    const QString text = QLatin1Char(' ') + order;
    qsizetype at = text.indexOf(QLatin1Char(' ') + name + QLatin1Char(':'));
    if (at < 0)
        at = text.indexOf(QLatin1Char(';') + name + QLatin1Char(':'));
    if (at < 0)
        return -1;
    const qsizetype w = text.indexOf(QLatin1String(":W"), at + 1);
    if (w < 0)
        return -1;
    qsizetype end = text.indexOf(QLatin1Char(';'), w);
    // The last entry may lack its closing semicolon; its number then runs to the end of the text.
    if (end < 0)
        end = text.size();
    bool ok = false;
    const int width = text.mid(w + 2, end - w - 2).toInt(&ok);
    // -1 stands for "no usable width", and StoreMoveCols then falls back on the field's defined
    // length.
    return ok ? width : -1;
}

bool xfSubfileControl::StoreMoveCols(int first, int last, int destination, int flags)
{
    // Cleared ahead of all tests, so the drag state also ends when the move is refused.
    m_colDrag = 0;
    if (!xfGetEnvironment()->m_columnMoves)
        return false;
    xfSubfileModel* model = GetSubfileModel();
    if (model && !model->m_lockedFields.isEmpty()) {
        // Locked fields hold the first places: with two of them, destinations 1 and 2 are refused
        // and 3 is allowed. The loop below also refuses a range that contains a locked field.
        if (destination <= model->m_lockedFields.size())
            return false;
        for (int c = first; c <= last; ++c) {
            xfFieldModel* field = model->GetCellField(0, GetFieldIndex(1, c));
            // Without a field in record 0, for instance in an empty list, the column's own field
            // supplies the name.
            if (!field)
                field = model->GetColumnCellField(GetFieldIndex(1, c));
            if (field && model->m_lockedFields.contains(field->m_Name))
                return false;
        }
    }
    if (!xfGridWnd::StoreMoveCols(first, last, destination, flags))
        return false;
    if (!model || !m_flatArrangement)
        return true;
    // The old order is read only for its widths; the sequence comes from the grid, which has
    // already made the move.
    QString old;
    model->GetFieldsOrder(old);
    QString order;
    for (int c = 1; c < GetColCount(); ++c) {
        xfFieldModel* field = model->GetColumnCellField(GetFieldIndex(1, GetColIndex(c)));
        if (!field)
            continue;
        const int width = SavedWidth(old, field->m_Name);
        order += QStringLiteral("%1:W%2;").arg(field->m_Name).arg(width >= 0 ? width : int(field->Def().m_Length));
    }
    model->SaveFieldsOrder(order);
    // The model's copy is set along with the saved text, and ApplyColumnLayout then brings the
    // model's columns into the new order. The grid's index map is cleared after that, as it would
    // otherwise apply the same move a second time.
    model->m_fieldsOrder = order;
    model->ApplyColumnLayout();
    ClearColIndexMap();
    // This is the load direction: outside Pivora mode it also applies the saved filter and
    // settings again, then recalculates the layout and redraws.
    DoDataExchange(0);
    return true;
}

bool xfSubfileControl::OnTrackColWidthEnd(int col, int width)
{
    xfTrace(QStringLiteral("OnTrackColWidthEnd"));
    xfSubfileModel* model = GetSubfileModel();
    // Shift counts only while a tracked width is known.
    const bool shift = (QApplication::keyboardModifiers() & Qt::ShiftModifier) && m_trackedColWidth >= 0;
    xfFieldModel* field = model ? model->GetColumnCellField(GetFieldIndex(1, col)) : nullptr;
    if (!field) {
        m_colWidthTracking = 0;
        return xfGridWnd::OnTrackColWidthEnd(col, width);
    }
    // Only fields longer than 20 characters are entered for a custom row height.
    if (shift && int(field->Def().m_Length) > 20)
        model->AddCustomHeightField(field->m_Name);
    int cw = qMax(1, m_charWidth);
    int pixels = width;
    if (field->GetControlType() == 37 && !field->GetValueList().isEmpty())
        pixels -= 3 * cw - 3;
    if (model->GetZoomFactor() != 100) {
        // The character cell at the zoom, measured anew; the grid's own
        // stays as it was.
        const int keptWidth = m_charWidth;
        const int keptHeight = m_charHeight;
        int h = 0;
        MeasureCharCell(cw, h);
        cw = qMax(1, cw);
        m_charWidth = keptWidth;
        m_charHeight = keptHeight;
    }
    // Whole characters only: 85 pixels at a character width of 8 are stored as 10. The width is at
    // least 1, and a result of 1 becomes 2 for type N.
    int chars = pixels / cw;
    if (chars == 1 && field->Def().m_DataType == QLatin1Char('N'))
        chars = 2;
    chars = qMax(1, chars);
    QString old;
    model->GetFieldsOrder(old);
    QString order;
    bool changed = false;
    // The order text is rebuilt entry by entry; only this field's width changes, and the sequence
    // and all other entries are kept.
    for (const QString& entry : old.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype colon = entry.indexOf(QLatin1Char(':'));
        const QString name = colon < 0 ? entry : entry.left(colon);
        if (name == field->m_Name) {
            order += QStringLiteral("%1:W%2;").arg(name).arg(chars);
            changed = true;
        } else {
            order += entry + QLatin1Char(';');
        }
    }
    // A field that is missing from the order text gets no entry here, and the saved order stays as
    // it was.
    if (changed) {
        model->SaveFieldsOrder(order);
        model->m_fieldsOrder = order;
    }
    if (shift) {
        QString heights;
        model->GetCustomHeightFields(heights);
        ApplyCustomRowHeights(heights);
    }
    // Captions are fitted to the column widths, so the header texts have to be made again after a
    // width change.
    BuildColumnHeaders();
    Redraw();
    m_colWidthTracking = 0;
    // The filter pane's column keeps the subfile column's width.
    if (auto* splitter = dynamic_cast<xfSplitterControl*>(m_formatViewport); splitter && splitter->GetSubfileGrid() == this)
        splitter->OnSubfileColumnWidth(col, width);
    xfTrace(QStringLiteral("OnTrackColWidthEnd - End"));
    return true;
}
