// The grid's own marks over its cells (the filter funnel, command corners,
// input dashes, group-caption separators, the current cell's frame), the
// cell tip's closing, and where a drag of selected records may start.
#include "subfile/xfSubfileControl.h"

#include "controls/xfStaticImageControl.h"
#include "environment/xf400EnvironmentControl.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfSubfileModel.h"
#include "model/xfSubfileModelEx.h"
#include "model/xfSubfileRow.h"
#include "shell/xfDrawingAndFormatting.h"

#include <QApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QToolTip>

namespace {

constexpr int kProtectIndex = 9;
// How close to a selection's edge a press must be to start a drag.
constexpr int kEdgeReach = 4;
constexpr int kMarkIconSize = 16;

} // namespace

int xfSubfileControl::HeaderBandRows() const
{
    return m_flatArrangement ? qMax(1, m_headerRowCount) : PatternBandRows();
}

void xfSubfileControl::DrawCellCornerMark(QPainter& painter, const QRect& rect, int kind, const QString& text)
{
    (void)text;
    xfDrawingAndFormatting* drawing = xfGetDrawingAndFormatting();
    if (!drawing)
        return;
    switch (kind) {
    case 1:
        // Narrowed too, so that the mark stays inside its own cell.
        drawing->DrawTopRightMark(painter, rect.adjusted(0, 0, -3, -3), false);
        break;
    case 2:
        drawing->DrawTopLeftMark(painter, rect.adjusted(0, 0, -3, -3), false);
        break;
    case 3:
        drawing->DrawBottomRightMark(painter, rect.adjusted(0, 0, -1, -3), false);
        break;
    case 4:
        drawing->DrawBottomLeftMark(painter, rect.adjusted(0, 0, -1, -3), false);
        break;
    default:
        break;
    }
}

void xfSubfileControl::HideCellTip()
{
    // The cell tips are the kit's tip window: a tip that one of this grid's
    // views opened closes.
    if (QToolTip::isVisible())
        QToolTip::hideText();
}

void xfSubfileControl::drawMarkIcon(QPainter& painter, const QRect& rect, const QString& name)
{
    xfDrawingAndFormatting* drawing = xfGetDrawingAndFormatting();
    xf400EnvironmentControl* env = xfGetEnvironment();
    if (!drawing || !env)
        return;
    const QPixmap icon = drawing->LoadServerIcon(env->GetResourceDirectory() + QLatin1Char('/') + name, name,
                                                 kMarkIconSize, kMarkIconSize);
    if (icon.isNull())
        return;
    QRect target(0, 0, kMarkIconSize, kMarkIconSize);
    target.moveCenter(rect.center());
    painter.drawPixmap(target, icon);
}

void xfSubfileControl::drawResourceIcon(QPainter& painter, const QRect& rect, int id, const QSize& size,
                                        const QPoint& offset)
{
    const QPixmap icon = QIcon(QStringLiteral(":/icons/ICON_%1").arg(id)).pixmap(size);
    if (icon.isNull())
        return;
    QRect target(QPoint(0, 0), size);
    if (offset.x() < 0)
        target.moveCenter(rect.center());
    else
        target.moveTopLeft(rect.topLeft() + offset);
    painter.drawPixmap(target, icon);
}


void xfSubfileControl::DrawCellImages(QPainter& painter, int row, int col, const QRect& rect, const CellStyle& style)
{
    (void)style;
    xfSubfileModel* model = GetSubfileModel();
    xf400EnvironmentControl* env = xfGetEnvironment();
    if (!model || !env || m_layoutInProgress)
        return;
    if (row < HeaderBandRows() && GetRecordIndex(row, col) < 0) {
        drawHeaderMarks(painter, row, col, rect, *model);
        return;
    }
    // The row after the last record of a one-row list, when its format
    // asks for filler rows: the filler's icon at the corner of its second
    // column (the row is one covered cell from column 0, or the filler
    // block from column 1).
    if (m_flatArrangement && model->m_fillerOption && col <= 1
        && row == GetRowCount() - (model->m_fillerFlag ? kFillerRows - 1 : 1)) {
        const QRect corner(columnViewportPosition(1), rect.top(), columnWidth(1), rect.height());
        if (model->m_fillerFlag)
            drawResourceIcon(painter, corner, 2236, QSize(13, 10), QPoint(2, 1));
        else
            drawResourceIcon(painter, corner, 2237, QSize(17, 12), QPoint(0, 0));
        return;
    }
    const int record = GetRecordIndex(row, col);
    const int field = record >= 0 ? GetFieldIndex(row, col) : -1;
    int currentRow = -1;
    int currentCol = -1;
    // The current cell's frame, over the cell the control has drawn; an
    // open editor shows the cell itself.
    if (env->m_focusFrame && GetCurrentCell(currentRow, currentCol) && !IsEditing()) {
        GridRange range;
        const bool covers = GetPatternSpan(currentRow, currentCol, range) || GetCoveredCells(currentRow, currentCol, range);
        if ((currentRow == row && currentCol == col) || (covers && range.top == row && range.left == col))
            DrawCurrentCellFrame(painter, rect);
    }
    if (record < 0 || record >= model->GetRowCount() || field < 0)
        return;
    xfSubfileRow* entry = model->GetRow(record);
    xfFieldModel* cell = model->GetCellField(record, field);
    xfFieldModel* column = model->GetColumnCellField(field);
    if (cell && cell->GetLinkedField())
        column = cell->GetLinkedField();
    if (!entry || !column || entry->m_folder || entry->m_summary)
        return;
    // The corner marks of the column's commands, on every record's cell:
    // the answer works them out on the cells, copies of the column's field
    // (the column's own where a cell has none).
    const auto& markers =
        cell && cell->m_commandMarkers[0] >= 0 ? cell->m_commandMarkers : column->m_commandMarkers;
    if (markers[1] > 0)
        DrawCellCornerMark(painter, rect, 1, QString());
    if (markers[0] > 0)
        DrawCellCornerMark(painter, rect, 2, QString());
    if (markers[2] > 0)
        DrawCellCornerMark(painter, rect, 4, QString());
    if (column->FindAttribute(2187))
        DrawCellCornerMark(painter, rect, 3, QString());
    // The dash under a cell the user may type into.
    const int kind = column->GetControlType();
    if ((kind == 1 || kind == 37 || kind == 45) && env->m_inputFieldMarking
        && env->m_inputFieldMarkLetter == QLatin1String("Y")
        && !IsFieldOptionInEffect(xfBaseModel::DspPR, kProtectIndex, cell, column, entry, 1, 1)) {
        auto* extended = dynamic_cast<xfSubfileModelEx*>(model);
        const bool groupColumn = extended && extended->GetFolderMode() == 0 && col <= model->GetGroupFieldCount();
        if (!groupColumn)
            if (xfDrawingAndFormatting* drawing = xfGetDrawingAndFormatting())
                drawing->DrawDashMark(painter, rect.left(), rect.bottom() + 1);
    }
}

void xfSubfileControl::drawHeaderMarks(QPainter& painter, int row, int col, const QRect& rect, xfSubfileModel& model)
{
    // A group caption over several columns: a grey rule under its first
    // cell in row 0 and at the left of its later columns in row 1.
    const QColor grey = QApplication::palette().color(QPalette::Disabled, QPalette::WindowText);
    for (const auto& caption : m_coveredHeaders) {
        if (!caption || caption->m_firstCol == caption->m_lastCol || col < caption->m_firstCol
            || col > caption->m_lastCol)
            continue;
        painter.setPen(grey);
        if (row == 0 && col == caption->m_firstCol)
            painter.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
        else if (row == 1 && col > caption->m_firstCol)
            painter.drawLine(rect.left() - 1, rect.top(), rect.left() - 1, rect.bottom());
    }
    if (col != 0 || row != 0)
        return;
    xf400EnvironmentControl* env = xfGetEnvironment();
    // A list filtered in Pivora mode shows the funnel in its corner.
    if (env && env->IsPivoraMode() && !model.m_filteredFieldNames.isEmpty())
        drawMarkIcon(painter, rect,
                     MatchesRecordNumberAttribute() ? QStringLiteral("FUNNEL_NEW.ZDF") : QStringLiteral("FUNNEL.ZDF"));
    // The record commands found for the list.
    if (!m_commandFieldsBuilt) {
        CollectCommandFieldMap(2185, m_commandKeys[0], m_commandFields[0]);
        CollectCommandFieldMap(2186, m_commandKeys[1], m_commandFields[1]);
        m_commandFieldsBuilt = 1;
    }
    // After an attachments check the paper clip; a check that found no
    // commands shows the export icon instead, where a list of one row a
    // record may be exported.
    if (m_attachmentMarks || !m_attachmentMarksMap.isEmpty()) {
        if (!m_attachmentMarksMap.isEmpty())
            drawMarkIcon(painter, rect, QStringLiteral("PAPERCLIP.ZDF"));
        else if (env && env->m_excelExport && m_rowsPerRecord <= 1)
            drawResourceIcon(painter, rect, 2212, QSize(kMarkIconSize, kMarkIconSize));
    }
    if (m_commandListState[0] == 1)
        DrawCellCornerMark(painter, rect, 1, QString());
    if (m_commandListState[1] == 1)
        DrawCellCornerMark(painter, rect, 2, QString());
}

int xfSubfileControl::HitTestSelectionEdge(const QPoint& point, int row, int col, const QRect& rect)
{
    (void)rect;
    if (!m_selectionDrag && !m_selectionResizeCorner)
        return 0;
    xfSubfileModel* model = GetSubfileModel();
    if (!model)
        return 0;
    const int record = GetRecordIndex(row, col);
    const int field = GetFieldIndex(row, col);
    xfFieldModel* cell = nullptr;
    xfFieldModel* column = nullptr;
    if (field >= 0 && record < model->GetRowCount()) {
        column = model->GetColumnCellField(field);
        if (record >= 0) {
            cell = model->GetCellField(record, field);
            if (cell && cell->GetLinkedField())
                column = cell->GetLinkedField();
        }
    }
    // On the edge of one of the selection's ranges (whole rows, whole
    // columns or a block, each by its own rectangle).
    bool onEdge = false;
    bool onCorner = false;
    const QItemSelection selection = selectionModel() ? selectionModel()->selection() : QItemSelection();
    for (const QItemSelectionRange& range : selection) {
        // The range's rectangle over its shown rows and columns (the row
        // headers of a whole row lie in the frozen column, not here).
        int first = range.left();
        while (first <= range.right() && isColumnHidden(first))
            ++first;
        int last = range.right();
        while (last >= first && isColumnHidden(last))
            --last;
        if (first > last)
            continue;
        const int top = rowViewportPosition(range.top());
        const int bottom = rowViewportPosition(range.bottom()) + rowHeight(range.bottom()) - 1;
        const QRect box(QPoint(columnViewportPosition(first), top),
                        QPoint(columnViewportPosition(last) + columnWidth(last) - 1, bottom));
        const QRect reach = box.adjusted(-kEdgeReach, -kEdgeReach, kEdgeReach, kEdgeReach);
        if (!reach.contains(point))
            continue;
        const bool nearX = qAbs(point.x() - box.left()) <= kEdgeReach || qAbs(point.x() - box.right()) <= kEdgeReach;
        const bool nearY = qAbs(point.y() - box.top()) <= kEdgeReach || qAbs(point.y() - box.bottom()) <= kEdgeReach;
        onEdge = onEdge || nearX || nearY;
        onCorner = onCorner
                   || ((point - box.bottomRight()).manhattanLength() <= 2 * kEdgeReach
                       && qAbs(point.x() - box.right()) <= kEdgeReach && qAbs(point.y() - box.bottom()) <= kEdgeReach);
    }
    if (m_selectionResizeCorner && onCorner)
        return 6;
    if (record < 0)
        return field >= 0 && column ? 5 : 0;
    // An icon with a command or a link in an image cell is clicked, not
    // dragged.
    bool iconOrLink = false;
    if (cell && column && column->GetControlType() == 35) {
        const QString text = cell->GetValue().trimmed();
        if (text.startsWith(QLatin1Char('#')) && text.size() > 1 && text.at(1).toUpper() != QLatin1Char('B')) {
            QString code;
            QString expression;
            QString removal;
            xfDrawingAndFormatting* drawing = xfGetDrawingAndFormatting();
            const QRect cellRect = visualRect(Model().index(row, col));
            iconOrLink = drawing && drawing->IconCodeAtPoint(text, point, code, cellRect)
                         && xfIconCodeCommand(*cell, code, expression, removal) && !expression.isEmpty();
        } else if (text.contains(QLatin1String(".ZDF")) || text.contains(QLatin1String(".zdf"))) {
            const QStringList parts = text.split(QLatin1Char(':'));
            iconOrLink = parts.size() == 3 && !parts.at(2).isEmpty();
        }
    }
    if (!column || !m_selectionDrag || !onEdge)
        return 0;
    if (!model->IsUserSettingOn())
        return 0;
    switch (column->GetControlType()) {
    case 5:
    case 37:
    case 53:
        return 0;
    case 35:
        return iconOrLink ? 0 : 5;
    default:
        return 5;
    }
}

void xfSubfileControl::mousePressEvent(QMouseEvent* event)
{
    // Where a drag of the selected records may start is decided before the
    // press moves the selection.
    m_dragMayStart = 0;
    int row = -1;
    int col = -1;
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton && HitTest(point, row, col))
        m_dragMayStart = HitTestSelectionEdge(point, row, col, visualRect(Model().index(row, col)));
    NoteDragPress(point);
    xfGridWnd::mousePressEvent(event);
}
