#include "subfile/xfSubfileControl.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfDrawingStyle.h"
#include "environment/xfTrace.h"
#include "foundation/xfMessageBoxHook.h"
#include "host/ui/xfMessageBox.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfModelMessage.h"
#include "model/xfSubfileModel.h"
#include "model/xfSubfileModelEx.h"
#include "model/xfSflFilterList.h"
#include "model/xfSubfileRow.h"
#include "subfile/grid/GridDelegate.h"
#include "model/xfFormatServices.h"
#include "model/xfSubfileServices.h"
#include "subfile/xfSubfileControlEx.h"
#include "views/xfControlFactory.h"
#include "views/xfFormatViewport.h"
#include "views/xfViewportEvents.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStringDecoder>

#include <cmath>

namespace {

// The largest font the grids use (points).
constexpr int kMaxGridFontSize = 16;
// Grid limits in character widths; the narrower one under a wide parent.
constexpr int kGridWidthChars = 133;
constexpr int kWideParentGridWidthChars = 128;
// Empty rows that follow the records when the filler flag is set.
constexpr int kFillerRows = 200;
// Control kinds the grid treats apart.
constexpr int kKindInput = 1;
constexpr int kKindCheckBox = 5;
constexpr int kKindImage = 35;
constexpr int kKindValueList = 37;
constexpr int kKindMultiLine = 45;
constexpr int kKindExtCombo = 53;
constexpr int kKindTextFile = 54;
constexpr int kKindNotAColumn = 805;
// The image option: images shown large.
constexpr unsigned kOptionLargeImage = 0x1000;
constexpr int kIndexLargeImage = 12;
// Clipboard messages a subfile message may carry.
constexpr int kCut = 0x300;
constexpr int kCopy = 0x301;
constexpr int kPaste = 0x302;

QColor colourOf(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// The drawing style of a format: the one named by its display file's
// library.
xfDrawingStyle* styleOf(xfFormatModel* format)
{
    QString name;
    if (format) {
        xfFormatModel* top = format->GetTopFormat();
        name = top->m_header[xfFormatModel::DisplayFileLibrary];
    }
    return xfGetEnvironment()->GetDrawingStyle(name);
}

bool isNumeric(const xfFieldModel& field)
{
    return field.Def().m_DataType == QLatin1Char('N');
}

// The number that follows `key` in `text` up to a blank or ";".
int numberAfter(const QString& text, const QString& key)
{
    const int at = text.indexOf(key);
    if (at < 0)
        return 0;
    int end = at + int(key.size());
    while (end < text.size() && text.at(end) != QLatin1Char(' ') && text.at(end) != QLatin1Char(';'))
        ++end;
    return text.mid(at + key.size(), end - at - key.size()).toInt();
}

// The live subfile grids, for the services that look a grid up by its
// subfile.
std::vector<xfSubfileControl*>& liveGrids()
{
    static std::vector<xfSubfileControl*> grids;
    return grids;
}

} // namespace

xfSubfileControl::xfSubfileControl()
    : xfGridWnd(0, nullptr)
{
    liveGrids().push_back(this);
    setObjectName(QStringLiteral("xfSubfileControl"));
    // The cell controls of every subfile grid; the editors of later work
    // replace the plain ones registered here.
    GridDelegate& delegate = Delegate();
    delegate.RegisterControl(EditControlId, std::make_unique<CellEdit>());
    delegate.RegisterControl(ComboControlId, std::make_unique<CellEdit>());
    delegate.RegisterControl(ImageControlId, std::make_unique<CellStaticText>());
    delegate.RegisterControl(DateMaskControlId, std::make_unique<CellEdit>());
    delegate.RegisterControl(HeaderControlId, std::make_unique<CellHeader>());
    delegate.RegisterControl(ExtComboControlId, std::make_unique<CellEdit>());
}

xfSubfileControl::~xfSubfileControl()
{
    xfTrace(QStringLiteral("xfSubfileControl::~xfSubfileControl"));
    std::erase(liveGrids(), this);
    m_patternNames.clear();
    // The observer leaves the model; the controller forgets it.
    if (m_model) {
        xfBaseViewport::SetModel(nullptr);
    }
    m_recordPattern.clear();
    m_headerPattern.clear();
    if (m_ownsObject && m_ownedObject) {
        std::unique_ptr<QObject> owned(m_ownedObject);
        m_ownedObject = nullptr;
    }
    m_coveredHeaders.clear();
    m_cmdLoaderTimer = 0;
    m_frozenColsLine.reset();
    xfTrace(QStringLiteral("xfSubfileControl::~xfSubfileControl END"));
}

xfSubfileModel* xfSubfileControl::GetSubfileModel() const
{
    return dynamic_cast<xfSubfileModel*>(m_model);
}

xfFormatModel* xfSubfileControl::owningFormat() const
{
    xfSubfileModel* model = GetSubfileModel();
    if (!model)
        return nullptr;
    if (xfFormatModel* parent = model->GetParentFormat())
        return parent;
    return dynamic_cast<xfFormatModel*>(model->GetOwnerModel());
}

xfFieldModel* xfSubfileControl::columnField(int col) const
{
    xfSubfileModel* model = GetSubfileModel();
    if (!model || col < 1 || col > model->GetDisplayColumnCount())
        return nullptr;
    if (dynamic_cast<xfSubfileModelEx*>(model) && model->m_flatArrangement)
        return model->GetColumnCellField(col - 1);
    return model->GetColumnField(model->GetDisplayColumnTable()[col - 1]);
}

bool xfSubfileControl::isColumnShown(xfFieldModel* field)
{
    return field && !field->IsHidden() && field->GetControlType() != kKindNotAColumn;
}

// --- creation -------------------------------------------------------------------

void xfSubfileControl::SetModel(xfBaseModel* model)
{
    // The observer leaves the old model and joins the new one; the
    // controller gets the model as well.
    xfFieldViewport::SetModel(model);
}

int xfSubfileControl::OnCreateGridWindow(xfFormatModel* format, xfFormatViewport* viewport)
{
    QWidget* parent = viewport ? viewport->GetWindow() : nullptr;
    if (!format || !parent)
        return 0;
    // A child of the viewport's window on the format's rectangle with the
    // format's control id; bordered, both scroll bars, a tab stop.
    const xfPixelRect& rect = format->GetPixelRect();
    setParent(parent);
    setObjectName(format->m_Name);
    setProperty("controlId", format->GetRangeWord());
    setFrameShape(QFrame::StyledPanel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(rect.left, rect.top, qMax(0, rect.right - rect.left), qMax(0, rect.bottom - rect.top));
    setFont(GetFieldFont(viewport));
    xfBaseViewport::Create(this, viewport);
    return 1;
}

int xfSubfileControl::CreateGrid(xfFormatModel* format, xfFormatViewport* viewport)
{
    if (!format)
        return 0;
    SetModel(format);
    m_formatModel = format;
    m_formatViewport = viewport;
    if (viewport) {
        SetOwner(viewport);
        SetMaster(viewport->GetMaster() ? viewport->GetMaster() : viewport);
    }
    return OnCreateGridWindow(format, viewport);
}

// --- initial update ---------------------------------------------------------------

void xfSubfileControl::ApplyFormatFont()
{
    xfFormatModel* format = owningFormat();
    QFont font(QString::fromLatin1(xf400EnvironmentControl::kGridFontFace));
    int size = formatFontSize();
    if (size > 0)
        font.setPointSize(size);
    (void)format;
    StandardStyle().SetFont(font);
}

int xfSubfileControl::formatFontSize() const
{
    if (m_formatViewport) {
        const QFont font = m_formatViewport->GetViewportFont();
        if (font.pointSize() > 0)
            return font.pointSize();
    }
    return styleOf(owningFormat())->m_fontSize;
}

void xfSubfileControl::OnInitialUpdate()
{
    xfTrace(QStringLiteral("xfSubfileControl::OnInitialUpdate()"));
    m_initialUpdateRunning = 1;
    xfGridWnd::OnInitialUpdate();
    xfSubfileModel* model = GetSubfileModel();
    if (!model) {
        m_initialUpdateRunning = 0;
        xfTrace(QStringLiteral("xfSubfileControl::OnInitialUpdate() END"));
        return;
    }
    model->BuildSettingsPath();
    xfFormatModel* owner = owningFormat();
    if (!model->m_fillerOption) {
        if (xfSubfileModel* reference = dynamic_cast<xfSubfileModel*>(model->GetReferenceFormat()))
            model->m_fillerOption = reference->m_fillerOption;
    }
    m_layoutInProgress = 1;
    model->BuildColumnTable();

    ApplyFormatFont();
    m_backgroundColor = colourOf(styleOf(owner)->GetOptionsBarColor());
    ColHeaderStyle().SetInterior(m_backgroundColor);

    SetLockUpdate(true);
    xf400EnvironmentControl* env = xfGetEnvironment();
    m_selectionMask = env->m_gridSelection ? 0xFF : 0;
    setSelectionMode(env->m_gridSelection ? QAbstractItemView::ExtendedSelection : QAbstractItemView::NoSelection);

    QFont headerFont = StandardStyle().GetFont();
    headerFont.setWeight(QFont::Normal);
    const int fontSize = CalcFontSize();
    if (fontSize > 0)
        headerFont.setPointSize(fontSize);
    ColHeaderStyle().SetFont(headerFont);
    QFont standard = StandardStyle().GetFont();
    if (fontSize > 0)
        standard.setPointSize(fontSize);
    StandardStyle().SetFont(standard);

    m_easyReading = model->GetEasyReading();
    m_flatArrangement = model->GetFlatColumnArrangement();
    if (!m_flatArrangement && !model->IsMultiLineRecord()) {
        m_flatArrangement = 1;
        model->SetFlatColumnArrangement(1);
    }
    if (env->m_gridZoom)
        SetZoom(model->GetZoomFactor());
    AdjustGridWindow();
    model->BuildColumnTable();

    // The rows the model's rectangle holds, told to the job once.
    const xfPixelRect& rect = model->GetPixelRect();
    const int h = rect.bottom - rect.top;
    const int scroll = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int rowHeight = qMax(1, m_defaultRowHeight);
    m_visibleRows = qMax(0, (h - (h - scroll) / rowHeight - scroll - 2) / rowHeight);

    if (m_flatArrangement)
        InitGridLayout();
    else
        InitPatternLayout();
    SetLockUpdate(false);
    StartViewportTimer(200);
    m_layoutInProgress = 0;

    if (!m_wheelAttached) {
        m_wheelMode = env->m_mouseWheelMode;
        m_wheelAttached = true;
    }
    m_initialUpdateRunning = 0;
    xfTrace(QStringLiteral("xfSubfileControl::OnInitialUpdate() END"));
}

// --- layout: font, character cell, widths ----------------------------------------

int xfSubfileControl::CalcFontSize()
{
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
    return qBound(minimum, available / (sum + 5), qMax(minimum, kMaxGridFontSize));
}

void xfSubfileControl::MeasureCharCell(int& width, int& height)
{
    measureCell(QStringLiteral("W"), width, height);
}

void xfSubfileControl::measureCell(const QString& sample, int& width, int& height)
{
    QFont font = StandardStyle().Has(CellStyle::HasFont) ? StandardStyle().GetFont() : GetFieldFont(m_formatViewport);
    const int size = CalcFontSize();
    if (size > 0)
        font.setPointSize(size);
    const QFontMetrics metrics(font);
    width = metrics.horizontalAdvance(sample);
    height = metrics.height();
    m_charWidth = width;
    m_charHeight = height;
}

void xfSubfileControl::SetCharCellSize(int& width, int& height)
{
    xfSubfileModel* model = GetSubfileModel();
    const int zoom = model ? model->GetZoomFactor() : 100;
    if (xfGetEnvironment()->m_gridZoom) {
        MeasureCharCell(width, height);
        width = width * GetZoom() / 100;
        height = height * GetZoom() / 100;
        m_charWidth = width;
        m_charHeight = height;
    } else {
        measureCell(zoom == 100 ? QStringLiteral("W") : QStringLiteral("M"), width, height);
    }
    if (GetColCount() > 0)
        SetColWidth(0, 4 * m_charWidth);
}

int xfSubfileControl::GetColumnWidth(xfFieldModel* field)
{
    xfSubfileModel* model = GetSubfileModel();
    if (!field || !model)
        return 0;
    const int cw = m_charWidth;
    const int length = field->Def().m_Length;
    // 1. The saved width in characters, else the field's length.
    int n = 5;
    bool entry = false;
    if (!model->m_fixedWidthFields.contains(field->m_Name, Qt::CaseInsensitive)) {
        QString order;
        model->GetFieldsOrder(order);
        order.prepend(QLatin1Char(' '));
        int at = order.indexOf(QStringLiteral(" %1:").arg(field->m_Name));
        if (at < 0)
            at = order.indexOf(QStringLiteral(";%1:").arg(field->m_Name));
        if (at >= 0) {
            const int w = order.indexOf(QStringLiteral(":W"), at);
            const int end = order.indexOf(QLatin1Char(';'), w + 1);
            if (w >= 0 && end > w) {
                bool ok = false;
                const int saved = order.mid(w + 2, end - w - 2).toInt(&ok);
                if (ok) {
                    n = saved;
                    entry = true;
                }
            }
        }
    }
    if (!entry)
        n = length;
    // 2. Fields over several lines.
    const int kind = field->GetControlType();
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
        if (heading.size() > m || m == 99) {
            const int split = heading.indexOf(QStringLiteral("//"));
            const QString caption = split >= 0 ? heading.mid(split + 2) : heading;
            width = qMax(width, int(caption.trimmed().size()) * cw + 1);
        }
    }
    return width;
}

int xfSubfileControl::CalcTotalWidth()
{
    xfSubfileModel* model = GetSubfileModel();
    if (!model)
        return 0;
    const int cw = m_charWidth;
    const bool pivora = model->IsPivoraLayoutActive();
    int total = 0;
    xfFieldModel* previous = nullptr;
    for (int c = 1; c <= model->GetDisplayColumnCount(); ++c) {
        xfFieldModel* field = columnField(c);
        if (!isColumnShown(field))
            continue;
        bool counts = false;
        if (m_flatArrangement)
            counts = !pivora;
        else
            counts = !model->IsMultiLineRecord() || field->GetYPos() <= 1;
        if (!counts)
            continue;
        total += GetColumnWidth(field);
        if (pivora && previous) {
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
    SetCharCellSize(cw, ch);
    const int width = CalcTotalWidth();
    QWidget* frame = window();
    const int screenWidth = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry().width()
                                                             : 1024;
    const int frameWidth = frame && frame != this ? frame->width() : 0;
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
    m_defaultRowHeight = qMax(16, int(ch * 1.6));
    SetDefaultRowHeight(m_defaultRowHeight);
    const int limit = (isUnderWideParent() ? kWideParentGridWidthChars : kGridWidthChars) * cw;
    if (rect.right > limit && !env->m_fitToFrame)
        rect.right = limit;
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
    }
    if (!env->m_gridZoom && model->GetZoomFactor() != 100)
        MeasureCharCell(cw, ch);
    model->SetPixelRect(rect);
    resize(qMax(0, rect.right - rect.left), height());
    return rect == before ? 0 : 1;
}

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
    SetRowHeight(0, (3 * m_charHeight - 5) / 2);
    if (columns == 0)
        return;
    CellStyle dataColumns;
    dataColumns.SetControl(GridControlId::StaticText);
    SetStyleRange(GridRange{0, 1, GridRange::kMax, columns}, dataColumns);
    CellStyle header;
    header.SetHorizontalAlignment(Qt::AlignHCenter);
    QFont font = StandardStyle().GetFont();
    font.setWeight(QFont::Normal);
    const int size = CalcFontSize();
    if (size > 0)
        font.setPointSize(size);
    header.SetFont(font);
    ColHeaderStyle().ApplyFrom(header);
    SetFrozenRows(1, 1);
    for (int c = 1; c <= columns; ++c) {
        xfFieldModel* field = columnField(c);
        if (!isColumnShown(field))
            continue;
        const int kind = field->GetControlType();
        if ((kind == kKindInput || kind == kKindExtCombo) && model->m_firstInputField.isEmpty())
            model->m_firstInputField = field->m_Name;
        SetColWidth(c, GetColumnWidth(field) + m_charWidth / 2 + 1);
    }
}

void xfSubfileControl::RecalcFlatGridLayout()
{
    xfSubfileModel* model = GetSubfileModel();
    if (!model)
        return;
    const bool locked = IsLockUpdate();
    SetLockUpdate(true);
    SetRowCount(0);
    ClearRowIndexMap();
    ResetCoveredCells();
    ClearStyleRanges(1);
    model->m_rememberedRecord = -1;
    model->m_rememberedColumn = -1;
    const int records = model->GetRowCount();
    const int cols = GetColCount();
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
            SetRowCount(first + records + 1);
            const GridRange closing{first + records, 0, first + records, qMax(0, cols - 1)};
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
        const int firstRow = m_flatArrangement ? qMax(0, first) + 2 : qMax(0, first) + perRecord;
        SetRowHeights(firstRow, firstRow + (records - qMax(0, first)) * perRecord - 1, m_defaultRowHeight);
        return;
    }
    for (int i = qMax(0, first); i < records; ++i) {
        const int row = m_flatArrangement ? i + 2 : i + perRecord;
        xfSubfileRow* record = model->GetRow(i);
        int height = m_defaultRowHeight;
        if (record && ((!record->m_folder && !record->m_summary) || model->m_rowListMode == 1))
            height = qMax(height, imageRowHeight(i, record, GetRowHeight(row)));
        SetRowHeight(row, height);
    }
}

int xfSubfileControl::imageRowHeight(int recordIndex, xfSubfileRow* record, int current)
{
    xfSubfileModel* model = GetSubfileModel();
    int height = 0;
    for (int c = 1; c <= model->GetDisplayColumnCount(); ++c) {
        xfFieldModel* column = columnField(c);
        if (!column || column->GetControlType() != kKindImage)
            continue;
        xfFieldModel* cell = model->GetCellField(recordIndex, dynamic_cast<xfSubfileModelEx*>(model) ? c - 1
                                                                  : model->GetDisplayColumnTable()[c - 1]);
        if (!cell || cell->GetValue().trimmed().isEmpty())
            continue;
        int h = 0;
        if (IsFieldOptionInEffect(kOptionLargeImage, kIndexLargeImage, cell, column, record, 0, 0))
            h = 150;
        else
            h = column->Settings().m_imageHeight > 0 ? column->Settings().m_imageHeight + 4 : m_defaultRowHeight;
        if (h > m_defaultRowHeight && h > current)
            height = qMax(height, h);
    }
    return height;
}

void xfSubfileControl::ApplyCustomRowHeights(const QString& fieldNames)
{
    xfSubfileModel* model = GetSubfileModel();
    if (!model || !m_flatArrangement || m_charWidth <= 0)
        return;
    const QStringList names = fieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const int records = model->GetRowCount();
    const bool ex = dynamic_cast<xfSubfileModelEx*>(model) != nullptr;
    const int rowHeight = qMax(1, m_defaultRowHeight);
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
            const int w = GetColumnWidth(column) / m_charWidth;
            if (column->GetControlType() == kKindTextFile) {
                const QString text = ReadCellTextFile(cell);
                const int maxRows = column->GetHeight();
                if (w <= 0 || text.isEmpty() || maxRows <= 0)
                    continue;
                const int k = int(text.count(QLatin1Char('\r')));
                int lines = qMax(1, int(std::ceil(double(text.size()) / w))) + (k > 0 ? k - 1 : 0);
                lines = qMin(lines, 8);
                const int h = lines * (m_charHeight + 2);
                const int rows = int(std::ceil(double(h) / rowHeight));
                height = qMax(height, rowHeight * qMin(maxRows, rows));
            } else if (!isNumeric(*column) && names.contains(column->m_Name, Qt::CaseInsensitive) && w > 0) {
                const int lines = qMin(8, int(std::ceil(double(cell->GetValue().size()) / w)));
                height = qMax(height, lines * rowHeight);
            }
        }
        SetRowHeight(i + 2, height);
    }
}

void xfSubfileControl::GetVisibleRowCount(int& topRecord, int& visibleRecords, bool clamp)
{
    xfSubfileModel* model = GetSubfileModel();
    const int perRecord = qMax(1, m_rowsPerRecord);
    int t = GetTopRow();
    topRecord = (t + perRecord - 1) / perRecord;
    if (!m_flatArrangement)
        t -= perRecord;
    int b = CalcBottomRowFromClient();
    if (clamp && model && model->GetRowCount() < b / perRecord) {
        b = model->GetRowCount();
        t -= 2;
    }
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
    const int number = row ? row->m_recordNumber : record + 1;
    int top = 0;
    int visible = 0;
    GetVisibleRowCount(top, visible, false);
    model->NotifyVisibleRange(number, value, visible);
}

void xfSubfileControl::SyncFilterGrid(int leftCol, bool keepLayout)
{
    // Only a grid under a splitter whose first pane holds the filter grid
    // has anything to keep in step; the splitter fills this in.
    (void)leftCol;
    (void)keepLayout;
}

void xfSubfileControl::SetFrozenCols(int cols, int headerCols)
{
    m_frozenColsLine.reset();
    if (xfSubfileModel* model = GetSubfileModel())
        model->SetFrozenCols(cols);
    if (cols > 0) {
        m_frozenColsLine = std::make_unique<QFrame>(this);
        m_frozenColsLine->setObjectName(QStringLiteral("frozenColsLine"));
        m_frozenColsLine->setFrameShape(QFrame::NoFrame);
        m_frozenColsLine->setAutoFillBackground(true);
        QPalette palette = m_frozenColsLine->palette();
        palette.setColor(QPalette::Window, QColor(Qt::black));
        m_frozenColsLine->setPalette(palette);
    }
    xfGridWnd::SetFrozenCols(cols, headerCols);
    SetLeftCol(cols + 1);
    PlaceFrozenColsLine();
}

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
        const int record = GetRecordIndex(qMax(row, 0), col);
        xfSubfileRow* current = model->GetRow(record);
        model->NotifyVisibleRange(current ? current->m_recordNumber : record + 1, top + 1, visible);
    }
    PlaceFrozenColsLine();
}

void xfSubfileControl::SetTopRow(int record)
{
    xfGridWnd::SetTopRow(record * qMax(1, m_rowsPerRecord));
}

void xfSubfileControl::SetZoom(int percent)
{
    if (xfSubfileModel* model = GetSubfileModel())
        model->SetZoomFactor(percent);
    xfGridWnd::SetZoom(percent);
}

// --- other virtual operations -----------------------------------------------------

void xfSubfileControl::ViewSpoolFile(int record)
{
    (void)record;
}

void xfSubfileControl::ResetLayoutState() {}

int xfSubfileControl::WriteOptionByIndex(int index)
{
    xfSubfileModel* model = GetSubfileModel();
    if (!model || index < 0 || index >= model->m_optionCodes.size())
        return 0;
    return WriteOptionToSelectedRows(model->m_optionCodes.at(index));
}

int xfSubfileControl::WriteOptionToSelectedRows(const QString& text)
{
    (void)text;
    return 0;
}

int xfSubfileControl::ApplyCellStyle(int row, int col, xfSubfileModel* model, int recordIndex, xfSubfileRow* record,
                                     xfFieldModel* cell, xfFieldModel* column, CellStyle& style)
{
    (void)row, (void)col, (void)model, (void)recordIndex, (void)record, (void)cell, (void)column, (void)style;
    return 0;
}

void xfSubfileControl::RecalcLayout()
{
    if (m_flatArrangement)
        RecalcFlatGridLayout();
    else
        LoadGridRows();
}

void xfSubfileControl::LoadGridRows() {}
void xfSubfileControl::BuildLayoutMatrix() {}
void xfSubfileControl::InitPatternLayout() {}
void xfSubfileControl::InitPivoraPatternLayout() {}
void xfSubfileControl::InitPlainPatternLayout() {}

void xfSubfileControl::ResetLayout()
{
    xfSubfileModel* model = GetSubfileModel();
    SetRowCount(0);
    SetColCount(0);
    Redraw();
    if (!model)
        return;
    model->SaveFieldsOrder(QString());
    model->BuildColumnTable();
    SetLockUpdate(true);
    if (m_flatArrangement)
        InitGridLayout();
    else
        InitPatternLayout();
    DoDataExchange(0);
    RecalcLayout();
    SetLockUpdate(false);
    Redraw();
}

void xfSubfileControl::ShowChildViewports(bool visible)
{
    (void)visible;
}

void xfSubfileControl::RecalcCurrentFocusCell(int a, int index, int b)
{
    (void)a, (void)index, (void)b;
}

void xfSubfileControl::BuildContextMenu(int kind, int x, int y)
{
    (void)kind, (void)x, (void)y;
}

// --- model observer -----------------------------------------------------------------

void xfSubfileControl::OnUpdate(xfObservedModel* model, xfModelMessage* message)
{
    (void)model;
    if (!message) {
        DoDataExchange(0);
        return;
    }
    switch (message->GetMessageID()) {
    case xfModelMessage::SubfileMessage: {
        auto* subfile = static_cast<xfSubfileMessage*>(message);
        if (subfile->m_code == 1 && subfile->m_data)
            WriteOptionToSelectedRows(*reinterpret_cast<const QString*>(subfile->m_data));
        else if (subfile->m_code == kCopy)
            CopyToClipboard();
        else if (subfile->m_code == kCut)
            cutCells();
        else if (subfile->m_code == kPaste)
            PasteFromClipboard();
        return;
    }
    case xfModelMessage::JobMessage:
        RefreshBackgroundColor();
        return;
    default:
        break;
    }
    // Anything else goes to the controller of a "DSF_" parent format.
    xfSubfileModel* subfile = GetSubfileModel();
    xfFormatModel* parent = subfile ? subfile->GetParentFormat() : nullptr;
    if (parent && parent->m_Name.startsWith(QLatin1String("DSF_")) &&
        !parent->m_recordName.startsWith(QLatin1Char('*')))
        parent->UpdateAllObservers(this, message);
}

void xfSubfileControl::RefreshBackgroundColor()
{
    const QColor colour = colourOf(styleOf(owningFormat())->GetOptionsBarColor());
    if (colour == m_backgroundColor)
        return;
    m_backgroundColor = colour;
    ColHeaderStyle().SetInterior(colour);
    Redraw();
}

// --- showing and focus ----------------------------------------------------------------

void xfSubfileControl::ShowViewport()
{
    xfTrace(QStringLiteral("xfSubfileControl::ShowViewport()"));
    m_firstShow = 0;
    xfSubfileModel* model = GetSubfileModel();
    QWidget* parent = parentWidget();
    if (!model || !model->IsVisible()) {
        hide();
    } else {
        show();
        Redraw();
        if (model->GetFrozenCols() > 0)
            SetFrozenCols(model->GetFrozenCols(), 0);
        if (!model->m_suppressPositioning) {
            int found = -1;
            const int number = model->ApplySflRcdNbr(3);
            if (number > 1)
                model->FindRowByRecordNumber(number, &found);
            int top = 0;
            if (found < 0)
                top = qMax(0, number) + (m_flatArrangement ? 1 : 0);
            else
                top = found + 1;
            if (model->m_pageLimit > 0 && top > 2 && top > model->m_lastPage)
                top = model->m_lastPage + 2;
            if (top > 1)
                SetTopRow(top);
            RecalcCurrentFocusCell(0, found, 0);
        }
    }
    (void)parent;
    if (model) {
        m_shown = model->IsVisible() ? 1 : 0;
        setEnabled(true);
        if (xfFormatModel* format = m_formatModel ? m_formatModel : model; format && format->CheckSubfileName())
            setEnabled(false);
    }
    SyncFilterGrid(-1, false);
    xfBaseViewport::m_shown = true;
    m_shown = 1;
}

void xfSubfileControl::OnSetAsCurrentControl()
{
    xfTrace(QStringLiteral("xfSubfileControl::OnSetAsCurrentControl()"));
    UpdateCurrentRecordPosition();
    xfTrace(QStringLiteral("xfSubfileControl::OnSetAsCurrentControl(END)"));
}

int xfSubfileControl::SetControlFocus()
{
    SetLockUpdate(true);
    activateWindow();
    setFocus(Qt::OtherFocusReason);
    SetLockUpdate(false);
    xfTrace(QStringLiteral("SetControlFocus OnSetAsCurrentControl"));
    OnSetAsCurrentControl();
    xfTrace(QStringLiteral("SetControlFocus OnSetAsCurrentControl(END)"));
    return 1;
}

bool xfSubfileControl::OnControlMessage(QEvent* event)
{
    if (!m_formatViewport || !event)
        return false;
    switch (event->type()) {
    case QEvent::FocusIn:
        xfTrace(QStringLiteral("WM_SETFOCUS OnSetAsCurrentControl"));
        OnSetAsCurrentControl();
        xfTrace(QStringLiteral("WM_SETFOCUS OnSetAsCurrentControl(END)"));
        m_hasFocus = 1;
        return false;
    case QEvent::FocusOut:
        m_hasFocus = 0;
        m_lastKey = -1;
        return false;
    default:
        return xfFieldViewport::OnControlMessage(event);
    }
}

void xfSubfileControl::UpdateCurrentRecordPosition()
{
    int row = -1;
    int col = -1;
    GetCurrentCell(row, col);
    m_currentRow = row;
    m_currentCol = col;
    m_currentRecord = row >= 0 ? GetRecordIndex(row, col) : -1;
    m_currentField = col >= 0 ? GetFieldIndex(row, col) : -1;
}

bool xfSubfileControl::hasCurrentDataCell()
{
    xfSubfileModel* model = GetSubfileModel();
    if (!model || m_currentField < 0 || m_currentRecord < -1 || m_currentRecord >= model->GetRowCount())
        return false;
    if (m_currentRecord == -1)
        return model->GetColumnField(m_currentField) != nullptr;
    return model->GetCellField(m_currentRecord, m_currentField) != nullptr;
}

void xfSubfileControl::ShowCalculator() {}
void xfSubfileControl::ShowCalendar() {}

int xfSubfileControl::SubmitFunctionKey(int key)
{
    xfSubfileModel* model = GetSubfileModel();
    if (!model)
        return 0;
    // The controller of the parent format, else of the subfile format.
    xfFormatModel* target = model;
    if (xfFormatModel* parent = model->GetParentFormat())
        target = parent;
    xfWindowMessage message(xfWM_COMMAND, key <= 8999 ? key + 9000 : key, 0);
    target->UpdateAllObservers(this, &message);
    return 1;
}

int xfSubfileControl::OnLButtonDblClk(int x, int y)
{
    const QPoint point = viewport()->mapFromGlobal(QPoint(x, y));
    if (!viewport()->rect().contains(point))
        return 0;
    UpdateCurrentRecordPosition();
    return 1;
}

void xfSubfileControl::CopyToClipboard()
{
    m_clipboardFlags |= 1;
}

void xfSubfileControl::PasteFromClipboard() {}
void xfSubfileControl::cutCells() {}

int xfSubfileControl::ShowContextMenu(int x, int y)
{
    m_menuPoint = QPoint(x, y);
    return 0;
}

// --- data exchange -----------------------------------------------------------------------

int xfSubfileControl::DoDataExchange(int save)
{
    xfSubfileModel* model = GetSubfileModel();
    if (!model)
        return 1;
    if (save) {
        xfTrace(QStringLiteral("xfSubfileControl::DoDataExchange()"));
        m_exchangeRunning = 1;
        int row = -1;
        int col = -1;
        if (GetCurrentCell(row, col)) {
            CommitCurrentEditor();
            CommitCell(row, col);
            m_cellHooksQuiet = 1;
            SetCurrentCell(row, col);
            m_cellHooksQuiet = 0;
        }
        m_exchangeRunning = 0;
        // Hidden fields keep their width in the field order, once.
        QString hidden;
        model->GetHiddenFields(hidden);
        QStringList entries;
        for (const QString& name : hidden.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            xfFieldModel* field = nullptr;
            for (int i = 0; i < model->GetFormatFieldCount() && !field; ++i)
                if (xfFieldModel* candidate = model->GetFormatField(i);
                    candidate && candidate->m_Name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
                    field = candidate;
            if (!field)
                continue;
            field->SetShown(0);
            int width = 0;
            for (int c = 1; c < GetColCount(); ++c)
                if (columnField(c) == field)
                    width = m_charWidth > 0 ? GetColWidth(c) / m_charWidth : 0;
            if (width <= 0)
                width = field->Def().m_Length;
            entries << QStringLiteral("%1:W%2;").arg(field->m_Name).arg(width);
        }
        if (!entries.isEmpty()) {
            QString order;
            model->GetFieldsOrder(order);
            bool changed = false;
            for (const QString& entry : entries) {
                const QString name = entry.left(entry.indexOf(QLatin1Char(':')) + 1);
                if ((QStringLiteral(";") + order).contains(QLatin1Char(';') + name))
                    continue;
                if (!order.isEmpty() && !order.endsWith(QLatin1Char(';')))
                    order += QLatin1Char(';');
                order += entry;
                changed = true;
            }
            if (changed)
                model->SaveFieldsOrder(order);
            model->BuildColumnTable();
        }
        xfTrace(QStringLiteral("xfSubfileControl::DoDataExchange(END)"));
        return 1;
    }

    // Load: the job's saved filter first (outside Pivora mode).
    if (!xfGetEnvironment()->IsPivoraMode())
        applySavedFilter();
    const bool locked = IsLockUpdate();
    SetLockUpdate(true);
    if (xfGetEnvironment()->m_gridZoom)
        SetZoom(model->GetZoomFactor());
    AdjustGridWindow();
    if (const xfAttribute* relayout = model->FindAttribute(708)) {
        QString value;
        relayout->GetValuePart(value);
        if (value.trimmed() == QLatin1String("1"))
            m_relayout = 1;
    }
    if (m_relayout) {
        const int shown = qMin(model->GetDisplayColumnCount(), 10);
        HideCols(1, shown, false);
        if (m_flatArrangement)
            InitGridLayout();
        else
            InitPatternLayout();
        m_relayout = 0;
    }
    RecalcLayout();
    AdjustGridWindow();
    SetLockUpdate(locked);
    Redraw();
    return 1;
}

void xfSubfileControl::applySavedFilter()
{
    // The saved filter of the job for this subfile, found by the names of
    // the format, its parent and the display file.
    xfSubfileModel* model = GetSubfileModel();
    xfFormatModel* parent = model ? model->GetParentFormat() : nullptr;
    if (!model || !parent)
        return;
    auto* store = dynamic_cast<xfSflFilterStore*>(model->GetJobModelLink());
    if (!store)
        store = dynamic_cast<xfSflFilterStore*>(parent->GetJobModelLink());
    xfFormatModel* owner = dynamic_cast<xfFormatModel*>(model->GetOwnerModel());
    xfSflFilterList* filter = store ? store->FindSflFilter(parent->m_header[xfFormatModel::DisplayFileName],
                                                           owner ? owner->m_Name : parent->m_Name, model->m_Name)
                                    : nullptr;
    if (!filter || filter->m_cleared)
        return;
    model->ApplyFilterSettings(filter);
    if (model->GetRowCount() == 0)
        m_emptiedByFilter = 1;
}

int xfSubfileControl::ValidateInput()
{
    if (m_validating)
        return m_validationState ? 0 : 1;
    xfSubfileModel* model = GetSubfileModel();
    int row = -1;
    int col = -1;
    if (!model || !GetCurrentCell(row, col))
        return 1;
    m_validating = 1;
    const bool editing = IsEditing();
    const QString typed = GetEditorText();
    CommitCurrentEditor();
    CommitCell(row, col);
    UpdateCurrentRecordPosition();
    int answer = 1;
    xfFieldModel* cell = m_currentRecord >= 0 ? model->GetCellField(m_currentRecord, m_currentField) : nullptr;
    if (cell) {
        // The control's text: what was typed, else what the cell shows.
        const QString text = editing ? typed : cell->GetValue();
        // The checks (date, range, comparison) live on the field that
        // defines the column; the record's copy carries only the value.
        xfFieldModel* checker = model->GetColumnCellField(m_currentField);
        if (!checker)
            checker = cell;
        const int result = checker->Validate(text, 1);
        QString message;
        if (result != xfFieldModel::Accepted)
            checker->GetValidationMessage(result, message);
        if (result != xfFieldModel::Accepted && !message.isEmpty()) {
            xfShowMessageBox(this, message, xfMbOk | xfMbIconError);
            cell->SetValue(QString(), false);
            SetCurrentCell(row, col);
            Redraw();
            answer = 0;
        }
    }
    m_validating = 0;
    return answer;
}

int xfSubfileControl::TimerEventExecute(xfModelMessage* event)
{
    return xfFieldViewport::TimerEventExecute(event);
}

// --- quiet defaults of later work ----------------------------------------------------------

void xfSubfileControl::ApplyOptionAttribute(xfFieldModel* column, xfSubfileRow* record)
{
    (void)column, (void)record;
}

bool xfSubfileControl::FindNextInputCell(int& row, int& col, bool continuing)
{
    (void)row, (void)col, (void)continuing;
    return false;
}

int xfSubfileControl::ReadFirstLineFromFile(const QString& path, QString& text)
{
    xfSubfileModel* model = GetSubfileModel();
    if (!model)
        return 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    QByteArray line = file.readLine(4096);
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    if (line.isEmpty())
        return 0;
    text = QString::fromUtf8(line);
    return 1;
}

bool xfSubfileControl::MatchCommandFields(const std::vector<xfCommandParameter>& rule, const std::vector<int>& found,
                                          int mode, int firstThreshold, int secondThreshold)
{
    (void)rule;
    int all = 0;
    int kind0or2 = 0;
    int kind1or2 = 0;
    for (int value : found) {
        if (value >= 0)
            ++all;
        if (value == 0 || value == 2)
            ++kind0or2;
        if (value == 1 || value == 2)
            ++kind1or2;
    }
    switch (mode) {
    case 0:
        return all == int(found.size());
    case 1:
        return kind0or2 >= firstThreshold;
    case 2:
        return kind1or2 >= secondThreshold;
    default:
        return false;
    }
}

xfFormInterface* xfSubfileControl::GetFormView()
{
    return GetFormInterface();
}

void xfSubfileControl::RemoveSummaryRows()
{
    if (xfSubfileModel* model = GetSubfileModel())
        model->GetRows().RemoveSummaryRows();
}

void xfSubfileControl::ClearSyncEntryValues(QStringList& entries)
{
    entries.clear();
}

bool xfSubfileControl::MatchesRecordNumberAttribute()
{
    xfSubfileModel* model = GetSubfileModel();
    xfFormatModel* reference = model ? model->GetReferenceFormat() : nullptr;
    const xfAttribute* attribute = reference ? reference->FindAttribute(2157) : nullptr;
    if (!attribute)
        return false;
    QString value;
    attribute->GetValuePart(value);
    if (value.isEmpty())
        value = attribute->m_rule;
    return value.trimmed().toInt() == model->m_positionRecord;
}

void xfSubfileControl::DrawCellCornerMark(QPainter& painter, const QRect& rect, int kind, const QString& text)
{
    (void)painter, (void)rect, (void)kind, (void)text;
}

// --- the kit's hooks -------------------------------------------------------------------------

void xfSubfileControl::OnLButtonClickedRowCol(int row, int col, Qt::KeyboardModifiers modifiers)
{
    xfGridWnd::OnLButtonClickedRowCol(row, col, modifiers);
}

bool xfSubfileControl::OnStartMoveCols(int col, Qt::KeyboardModifiers modifiers)
{
    m_colDrag = 1;
    return xfGridWnd::OnStartMoveCols(col, modifiers);
}

bool xfSubfileControl::OnTrackColWidth(int col)
{
    m_colWidthTracking = 1;
    clearSelection();
    OnLButtonClickedRowCol(0, col, Qt::NoModifier);
    m_trackedColWidth = (QApplication::keyboardModifiers() & Qt::ShiftModifier) ? GetColWidth(col) : -1;
    return true;
}

bool xfSubfileControl::OnTrackColWidthMove(int col, int width)
{
    (void)col, (void)width;
    return true;
}

bool xfSubfileControl::OnWheelSteps(int steps)
{
    if (!m_wheelAttached || m_wheelMode.isEmpty())
        return false;
    if (m_wheelMode == QLatin1String("N"))
        return true;
    if (m_wheelMode == QLatin1String("P")) {
        // The host pages the subfile: the page keys go to the controller.
        xfFormatModel* target = owningFormat();
        if (!target)
            target = GetSubfileModel();
        if (!target)
            return true;
        const int count = qAbs(steps);
        for (int i = 0; i < count; ++i) {
            xfWindowMessage message(xfWM_KEYDOWN, steps < 0 ? xfVK_NEXT : xfVK_PRIOR, 0);
            target->UpdateAllObservers(this, &message);
        }
        return true;
    }
    int lines = qAbs(steps);
    if (m_wheelMode != QLatin1String("1") && m_wheelMode != QLatin1String("2"))
        lines *= QApplication::wheelScrollLines();
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->value() + (steps < 0 ? lines : -lines));
    return true;
}

void xfSubfileControl::paintEvent(QPaintEvent* event)
{
    RefreshBackgroundColor();
    xfGridWnd::paintEvent(event);
    if (m_frozenColsLine)
        PlaceFrozenColsLine();
}

bool xfSubfileControl::OnWndMsg(QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!(key->modifiers() & Qt::AltModifier))
        return false;
    switch (key->key()) {
    case Qt::Key_D:
        UpdateCurrentRecordPosition();
        if (hasCurrentDataCell())
            ShowCalendar();
        return true;
    case Qt::Key_X:
        UpdateCurrentRecordPosition();
        if (hasCurrentDataCell())
            ShowCalculator();
        return true;
    case Qt::Key_O: {
        int row = -1;
        int col = -1;
        GetCurrentCell(row, col);
        SortByColumn(col);
        return true;
    }
    case Qt::Key_R: {
        const QPoint origin = viewport()->mapToGlobal(QPoint(0, 0));
        ShowContextMenu(origin.x(), origin.y());
        return true;
    }
    default:
        return false;
    }
}

bool xfSubfileControl::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        // The grid's own keys first; typed characters stay with the grid.
        if (OnWndMsg(event))
            return true;
        auto* key = static_cast<QKeyEvent*>(event);
        const bool typed = !key->text().isEmpty() && key->text().at(0).isPrint() &&
                           !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (!typed && m_model && OnControlMessage(event))
            return true;
        break;
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        if (m_model)
            OnControlMessage(event);
        break;
    default:
        break;
    }
    return xfGridWnd::event(event);
}

void xfSubfileControl::keyPressEvent(QKeyEvent* event)
{
    xfGridWnd::keyPressEvent(event);
}

void xfSubfileControl::focusInEvent(QFocusEvent* event)
{
    xfGridWnd::focusInEvent(event);
}

void xfSubfileControl::focusOutEvent(QFocusEvent* event)
{
    xfGridWnd::focusOutEvent(event);
}

// --- services and installation ----------------------------------------------------------------

namespace {

class xfGridSubfileServices : public xfSubfileServices
{
public:
    explicit xfGridSubfileServices(xfSubfileServices& next)
        : m_next(next)
    {
    }
    int HeadingWidthThreshold() const override { return m_next.HeadingWidthThreshold(); }
    bool IsIntegratedLook() const override { return m_next.IsIntegratedLook(); }
    bool IsRecordNumberPositioning() const override { return m_next.IsRecordNumberPositioning(); }
    QString ServerRelease() const override { return m_next.ServerRelease(); }
    quint32 StyleBackground(const QString& library) const override { return m_next.StyleBackground(library); }
    quint32 StyleAlternateRow(const QString& library) const override { return m_next.StyleAlternateRow(library); }
    QString WindowSubfileSetting() const override { return m_next.WindowSubfileSetting(); }
    // The rows changed (regrouped, filtered): every grid of the subfile
    // lays its rows out again and redraws.
    void RowsChanged(xfSubfileModel* subfile) override
    {
        m_next.RowsChanged(subfile);
        const std::vector<xfSubfileControl*> grids = liveGrids();
        for (xfSubfileControl* grid : grids) {
            if (grid->GetSubfileModel() != subfile)
                continue;
            grid->RecalcFlatGridLayout();
            grid->Redraw();
        }
    }

private:
    xfSubfileServices& m_next;
};

class xfGridFormatServices : public xfFormatServices
{
public:
    explicit xfGridFormatServices(xfFormatServices& next)
        : m_next(next)
    {
    }
    xfFormatStyleValues GetStyleValues(const QString& library) const override
    {
        return m_next.GetStyleValues(library);
    }
    bool LookupImageText(const QString& key, QString& text) const override
    {
        return m_next.LookupImageText(key, text);
    }
    // The record of the current cell of the subfile's grid.
    int GetSubfileCurrentRow(const xfFormatModel* subfile) const override
    {
        for (xfSubfileControl* grid : liveGrids()) {
            if (grid->GetSubfileModel() != subfile)
                continue;
            int row = -1;
            int col = -1;
            if (!grid->GetCurrentCell(row, col))
                return -1;
            return grid->GetRecordIndex(row, col);
        }
        return m_next.GetSubfileCurrentRow(subfile);
    }

private:
    xfFormatServices& m_next;
};

} // namespace

void xfInstallSubfileGrid()
{
    // Wrappers live as long as the process: an older one may still be the
    // one a newer one forwards to.
    static std::vector<std::unique_ptr<xfGridSubfileServices>> subfileWrappers;
    static std::vector<std::unique_ptr<xfGridFormatServices>> formatWrappers;
    if (subfileWrappers.empty() || &xfGetSubfileServices() != subfileWrappers.back().get()) {
        subfileWrappers.push_back(std::make_unique<xfGridSubfileServices>(xfGetSubfileServices()));
        xfSetSubfileServices(subfileWrappers.back().get());
    }
    if (formatWrappers.empty() || &xfGetFormatServices() != formatWrappers.back().get()) {
        formatWrappers.push_back(std::make_unique<xfGridFormatServices>(xfGetFormatServices()));
        xfSetFormatServices(formatWrappers.back().get());
    }
    xfRegisterSubfileComponent([](xfFormatViewport& owner, xfFormatModel& format) -> xfBaseViewport* {
        owner.ComputeFormatRect(&format);
        auto grid = std::make_unique<xfSubfileControlEx>();
        grid->SetModel(&format);
        if (!grid->CreateGrid(&format, &owner))
            return nullptr;
        xfSubfileControlEx* raw = grid.get();
        owner.AddComponent(grid.release());
        raw->OnInitialUpdate();
        return raw;
    });
}
