// The subfile pane of a format viewport: where a subfile format's pane is
// placed, how wide it is and how far down the screen it may reach.
#include "views/xfFormatViewport.h"

#include "environment/xfTrace.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfSubfileModel.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

xfFormatModel* asFormatModel(xfBaseModel* model)
{
    return dynamic_cast<xfFormatModel*>(model);
}

} // namespace

xfBaseViewport* xfFormatViewport::CreateSplitterSubfile(xfFormatModel* subfile)
{
    if (!subfile)
        return nullptr;
    xfTrace(QStringLiteral("xfFormatViewport::CreateSplitterSubfile(%1) ").arg(subfile->m_Name));
    xfFormatModel* parent = subfile->GetParentFormat();
    const bool inWindow = parent && parent->m_Type == 6;

    // The leftmost shown field gives the pane's left edge; every shown
    // field's pixel rectangle is its size only.
    xfFieldModel* leftmost = nullptr;
    xfFieldModel* firstShown = nullptr;
    xfFieldModel* last = nullptr;
    const xfBaseModelList& members = subfile->GetMembers();
    int fieldCount = 0;
    for (qsizetype i = 0; i < members.GetCount(); ++i) {
        auto* field = dynamic_cast<xfFieldModel*>(members.GetAt(i));
        if (!field)
            continue;
        ++fieldCount;
        last = field;
        if (field->IsHidden())
            continue;
        xfPixelRect size;
        ConvertRect(xfPixelRect{1, 1, field->GetWidth(), field->GetHeight()}, size, 0x11);
        field->SetPixelRect(size);
        if (!firstShown)
            firstShown = field;
        if (!leftmost || field->GetXPos() < leftmost->GetXPos())
            leftmost = field;
    }
    xfFieldModel* chosen = leftmost ? leftmost : (firstShown ? firstShown : last);
    if (chosen) {
        xfPixelRect cells;
        cells.left = chosen->GetXPos();
        cells.top = subfile->GetY();
        const int width = subfile->GetWidth();
        cells.right = width < 132 ? cells.left + width + fieldCount / 8 + 4 : cells.left + width;
        cells.bottom = subfile->GetY() + subfile->GetHeight();
        xfFormatModel* root = asFormatModel(subfile->GetRootModel());
        if (!root)
            root = parent;
        if (root)
            FitSubfileBottom(cells.bottom, root, inWindow, subfile);
        if (cells.left == 0 || cells.left == 1)
            cells.left = 2;
        xfPixelRect pixels;
        ConvertRect(cells, pixels, 1);
        pixels.left -= 3;
        pixels.bottom -= 5;
        subfile->SetPixelRect(pixels);
    }

    const xfSubformatComponentMaker& maker = xfFindSubfileComponent();
    return maker ? maker(*this, *subfile) : nullptr;
}

void xfFormatViewport::FitSubfileBottom(int& bottom, xfFormatModel* container, bool inWindow, xfFormatModel* subfile)
{
    int best = 0;
    int lastLimit = 0;
    int smallestRow = 0;
    int shift = 0;
    bool noneMet = true;
    // The highest row of a format below that only writes text and already
    // stands on the screen: the pane never reaches into it.
    int placedRow = 0;
    ComputeScreenRows(inWindow, bottom, subfile);

    const xfBaseModelList* formats = nullptr;
    if (!inWindow)
        formats = container ? &container->GetMembers() : nullptr;
    else if (!container || container->m_Type != 6)
        formats = GetFormatModel() ? &GetFormatModel()->GetMembers() : nullptr;

    for (qsizetype i = 0; formats && i < formats->GetCount(); ++i) {
        xfFormatModel* format = asFormatModel(formats->GetAt(i));
        if (!format || !container || !container->IsFormatInAnswer(format->m_Name) || format->m_Type == 6)
            continue;
        // The subfile never limits itself (a one-row subfile's own row
        // would otherwise end the scan above it).
        if (format == subfile)
            continue;
        // A format about to be placed starts from the row the layout gave
        // it, not from where an earlier pane moved it.
        if (!format->IsComponentCreated() && format->m_paneMovedRows != 0) {
            format->SetY(format->GetY() - format->m_paneMovedRows);
            format->m_paneMovedRows = 0;
        }
        const int r = format->GetY();
        if (r + 1 < bottom || format->IsHidden())
            continue;
        if (!HasInputFields(format)) {
            // A format that only writes text is on the screen all the same
            // (a page line, a footer of keys): placed, it stops the pane
            // above its row; not placed yet, it moves down with the other
            // formats below.
            if (!WritesText(format))
                continue;
            if (format->IsComponentCreated()) {
                placedRow = placedRow == 0 ? r : std::min(placedRow, r);
                continue;
            }
        }
        if (smallestRow == 0 || r < smallestRow)
            smallestRow = r;
        if (format->m_Type == 2) {
            if (format->IsComponentCreated()) {
                --bottom;
                lastLimit = 0;
            } else {
                lastLimit = smallestRow - 1;
            }
            best = 0;
            noneMet = false;
            break;
        }
        if (format->IsComponentCreated()) {
            --bottom;
            lastLimit = 0;
            best = 0;
            noneMet = false;
            break;
        }
        int limit = r;
        AddFormatBelow(limit, format);
        lastLimit = limit;
        noneMet = false;
        if ((best != 0 && limit >= best) || limit < r)
            continue;
        best = limit;
        const int s = limit - r;
        if (shift == 0 || s < shift)
            shift = std::max(s, 0);
    }

    // Formats below a placed one keep their rows: moved down, they would
    // land on it.
    if (placedRow != 0) {
        for (xfFormatModel* format : m_rowList)
            placedRow = std::min(placedRow, format->GetY());
        shift = 0;
        if (best != 0)
            best = std::min(best, placedRow);
    }
    if (best != 0 && !m_rowList.empty()) {
        // The formats below move together, so they keep their order, and
        // no further than the lowest of them still ends on the screen; the
        // pane stops above the highest of them. (One format alone moves to
        // the screen's foot; the first format's room alone would push a
        // footer under a page line off the screen, and the last one's row
        // would let the pane cover the page line.)
        for (xfFormatModel* format : m_rowList)
            shift = std::min(shift, std::max(0, m_screenRows - format->GetY() - format->GetHeight() - 1));
        for (xfFormatModel* format : m_rowList) {
            if (shift > 0) {
                format->SetY(format->GetY() + shift);
                format->m_paneMovedRows += shift;
            }
            best = std::min(best, format->GetY());
        }
        lastLimit = best;
    }

    if (noneMet) {
        if (!inWindow) {
            bottom = m_screenRows;
        } else {
            if (bottom >= m_screenRows) {
                m_screenRows += 10;
                if (m_screenRows <= bottom)
                    m_screenRows = bottom + 10;
            }
            bottom = m_screenRows;
        }
    } else if (best != 0) {
        bottom = std::max(best, lastLimit);
    } else if (lastLimit != 0) {
        bottom = std::max(0, lastLimit);
    }
    if (placedRow != 0)
        bottom = std::min(bottom, placedRow);
    // Formats the host writes below the subfile later (a page line on the
    // next pages) move down as these did.
    if (auto* rows = dynamic_cast<xfSubfileModel*>(subfile)) {
        rows->m_paneBottomRow = bottom;
        rows->m_rowsMovedBelow = best != 0 ? shift : 0;
    }
    m_rowList.clear();
}

bool xfFormatViewport::WritesText(xfFormatModel* format)
{
    const xfBaseModelList& members = format->GetMembers();
    for (qsizetype i = 0; i < members.GetCount(); ++i) {
        xfBaseModel* member = members.GetAt(i);
        if (auto* field = dynamic_cast<xfFieldModel*>(member)) {
            if (!field->IsHidden() && field->GetControlType() != 805)
                return true;
        } else if (xfFormatModel* sub = asFormatModel(member); sub && !sub->IsHidden() && WritesText(sub)) {
            return true;
        }
    }
    return false;
}

void xfFormatViewport::KeepBelowSubfilePanes(xfFormatModel* format)
{
    xfFormatModel* holder = GetFormatModel();
    if (!format || !holder || format->m_Type == 2 || format->m_Type == 6 || format->IsComponentCreated())
        return;
    const xfBaseModelList& members = holder->GetMembers();
    for (qsizetype i = 0; i < members.GetCount(); ++i) {
        auto* subfile = dynamic_cast<xfSubfileModel*>(members.GetAt(i));
        if (!subfile || subfile == format || !subfile->IsComponentCreated() || subfile->m_paneBottomRow <= 0)
            continue;
        const int r = format->GetY();
        if (r <= subfile->GetY() || r >= subfile->m_paneBottomRow || subfile->m_rowsMovedBelow <= 0)
            continue;
        // A format written inside the pane after it was placed moves down by
        // the rows the formats below it moved, so that they keep their order
        // (the grid then stops above it).
        const int moved = r + subfile->m_rowsMovedBelow;
        xfTrace(QStringLiteral("xfFormatViewport::KeepBelowSubfilePanes(%1, %2)").arg(format->m_Name).arg(moved));
        format->SetY(moved);
        format->m_paneMovedRows += subfile->m_rowsMovedBelow;
    }
}

void xfFormatViewport::AddFormatBelow(int& limit, xfFormatModel* format)
{
    const int y = limit;
    const int h = format->GetHeight();
    const int s = m_screenRows;
    if (m_rowList.empty()) {
        limit = s - y - h < 0 ? y : s - h - 1;
    } else if (s - y - h - 1 < limit) {
        limit = s - y - h - 1;
    }
    m_rowList.push_back(format);
}

bool xfFormatViewport::HasInputFields(xfFormatModel* format)
{
    if (!format)
        return false;
    const xfBaseModelList& members = format->GetMembers();
    for (qsizetype i = 0; i < members.GetCount(); ++i) {
        xfBaseModel* member = members.GetAt(i);
        if (auto* field = dynamic_cast<xfFieldModel*>(member)) {
            // A field takes no input when it is protected or shows output
            // only (a static text).
            const bool noInput = field->xfBaseModel::IsProtected() != 0 || field->GetControlType() == 2;
            if (!field->IsHidden() && !noInput && field->GetControlType() != 805)
                return true;
            continue;
        }
        xfFormatModel* sub = asFormatModel(member);
        if (!sub)
            continue;
        if (sub->m_Type == 7) {
            if (sub->GetHeight() > format->GetHeight())
                format->SetHeight(sub->GetHeight());
            return true;
        }
        if (HasInputFields(sub))
            return true;
    }
    return false;
}

namespace {

// A font's size in points. The form surfaces size their fonts in pixels,
// for which pointSize() answers -1: those are measured at the screen's
// vertical density.
int fontPointSize(const QFont& font, qreal dpiY)
{
    if (font.pointSize() > 0)
        return font.pointSize();
    if (font.pixelSize() > 0 && dpiY > 0)
        return qRound(font.pixelSize() * 72.0 / dpiY);
    return 0;
}

} // namespace

xfFormatViewport::ScreenMetrics xfFormatViewport::GetScreenMetrics() const
{
    ScreenMetrics metrics;
    QWidget* window = GetWindow();
    QWidget* top = window ? window->window() : nullptr;
    // The document area of the main window: its workbook when it has one,
    // else its central widget, else the top window itself.
    QWidget* area = top;
    if (auto* main = qobject_cast<QMainWindow*>(top)) {
        if (auto* mdi = main->findChild<QMdiArea*>())
            area = mdi;
        else if (main->centralWidget())
            area = main->centralWidget();
    }
    metrics.documentHeight = area ? area->height() : 0;
    QScreen* screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        metrics.screenWidth = screen->geometry().width();
        metrics.screenHeight = screen->geometry().height();
        metrics.dpiX = int(screen->logicalDotsPerInchX());
    }
    // Every system this client runs on takes the version-6 road.
    metrics.majorVersion = 6;
    metrics.fontSize = fontPointSize(GetViewportFont(), screen ? screen->logicalDotsPerInchY() : 96.0);
    metrics.roomHeight = GetFormRoomHeight();
    auto* master = dynamic_cast<const xfFormatViewport*>(GetMaster());
    metrics.cellHeight = m_cellHeight > 0 ? m_cellHeight : (master ? master->GetCellHeight() : 0);
    return metrics;
}

int xfFormatViewport::GetFormRoomHeight() const
{
    auto* master = dynamic_cast<const xfFormatViewport*>(GetMaster());
    return master && master != this ? master->GetFormRoomHeight() : 0;
}

void xfFormatViewport::ComputeScreenRows(bool inWindow, int bottom, xfFormatModel* subfile)
{
    const ScreenMetrics m = GetScreenMetrics();
    const int h = m.documentHeight;
    int rows = 0;
    if (m.screenHeight < 768)
        rows = std::max(h * 66 / 1400, bottom);
    else if (m.screenWidth > 1024 && m.screenHeight > 768 && m.fontSize > 8)
        rows = h * 62 / 1400;
    else if (m.majorVersion < 6 || m.screenWidth <= 1024 || m.screenHeight <= 768 || m.dpiX <= 96)
        rows = h * 69 / 1400;
    else
        rows = h * 63 / 1400;
    rows += 2;
    if (inWindow && m.screenHeight > 768)
        rows -= 5;
    // The rule above measures the document area, not the session window in
    // it: the window's frame and the form's margins take rows of their own,
    // and the formats moved down to the last rows (a page line, the footer
    // of keys) would fall below what the window shows. Outside a window the
    // rows stop where a format moved to the bottom (it ends on row rows - 2)
    // still has its bottom edge, the form's top margin and the band below
    // the form inside the view. Never above the subfile's own bottom, nor
    // below the rows a display screen of its own size gets (a view too small
    // for the screen scrolls whatever the list does).
    if (!inWindow && m.roomHeight > 0 && m.cellHeight > 0) {
        const int shown = int((m.roomHeight - kFormTopMargin - kFormBottomBand) / m.cellHeight) + 2;
        int screen = kDisplayScreenRows;
        if (auto* root = subfile ? dynamic_cast<xfFormatModel*>(subfile->GetRootModel()) : nullptr)
            screen = std::max(screen, root->GetHeight());
        rows = std::min(rows, std::max({shown, bottom, screen + 1}));
    }
    m_screenRows = rows;
}
