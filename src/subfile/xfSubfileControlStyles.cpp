// How the cells of the subfile grid look: the easy-reading shading of
// alternate records (or of the host's groups of records), the enabled and
// read-only state from the field's kind and display attributes, the colours
// of the display attributes and the option attribute 2016.
#include "subfile/xfSubfileControl.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfDrawingStyle.h"
#include "environment/xfSessionConfig.h"
#include "model/xfAttribute.h"
#include "model/xfFieldModel.h"
#include "model/xfSubfileModel.h"
#include "model/xfSubfileRow.h"

#include <QBrush>
#include <QLinearGradient>

namespace {

constexpr int kNonDisplayIndex = 3;
constexpr int kProtectIndex = 9;
constexpr int kNotShownIndex = 13;

bool isDataEntryKind(int kind)
{
    return kind == 1 || kind == 37 || kind == 45 || kind == 54;
}

// Colour pairs whose unset background falls back to the base background.
bool fallsBackToBase(int index)
{
    return index == 0 || index == 1 || index == 3 || index == 6 || index == 8 || index == 14;
}

} // namespace

// --- shading ------------------------------------------------------------------------

bool xfSubfileControl::IsShadedGridRow(int row, int rowsPerRecord, int groupA, int groupB)
{
    const bool multiRow = rowsPerRecord > 1;
    const int r = row;
    const int d = r - 1;
    if (groupA <= 0 && groupB <= 0)
        return multiRow ? ((r / rowsPerRecord) % 2) == 1 : (r % 2) != 0;
    const int a = qMax(1, groupA);
    const int b = qMax(1, groupB);
    if (d > a + b) {
        const int m = d % (a + b);
        if (multiRow)
            return ((m / rowsPerRecord) % a) == 1;
        return m == 0 || (m / a > 0 && m % a != 0);
    }
    bool shaded = multiRow ? ((r / rowsPerRecord) % a) == 1 : (d / a > 0 && d % a != 0);
    if (!shaded && a == b && d > a && d % a == 0)
        shaded = true;
    return shaded;
}

bool xfSubfileControl::IsShadedRow(int row)
{
    xfSubfileModel* model = GetSubfileModel();
    const int a = model ? model->m_firstBandRows : -1;
    const int b = model ? model->m_secondBandRows : -1;
    return IsShadedGridRow(GetShadingRow(row), m_flatArrangement ? 1 : qMax(1, m_rowsPerRecord), a, b);
}

QColor xfSubfileControl::RowInterior(int row, int col, xfSubfileModel* model, xfSubfileRow* record)
{
    (void)col, (void)record;
    const bool shaded = m_easyReading && IsShadedRow(row);
    return colourOf(shaded ? model->GetGridColor() : model->GetBackgroundColor());
}

// --- the style of a data cell -------------------------------------------------------

int xfSubfileControl::ApplyCellStyle(int row, int col, xfSubfileModel* model, int recordIndex, xfSubfileRow* record,
                                     xfFieldModel* cell, xfFieldModel* column, CellStyle& style)
{
    (void)recordIndex;
    if (!model)
        return 0;
    const QColor base = colourOf(model->GetBackgroundColor());
    const QColor rowBack = RowInterior(row, col, model, record);

    // A cell without a field outside the header band.
    if (!record) {
        if (cell || column)
            return 0;
        style.SetInterior(rowBack);
        style.SetEnabled(false);
        style.SetControl(GridControlId::StaticText);
        return 0;
    }
    if (!cell || !column)
        return 0;

    const int kind = column->GetControlType();
    const bool protectedCell =
        IsFieldOptionInEffect(xfBaseModel::DspPR, kProtectIndex, cell, column, record, 1, 1) != 0;
    const bool nonDisplay =
        IsFieldOptionInEffect(xfBaseModel::DspND, kNonDisplayIndex, cell, column, record, 1, 1) != 0;
    const bool notShown = (column->GetDisplayFlags() & xfBaseModel::DspNotShown)
                          && IsFieldOptionInEffect(xfBaseModel::DspNotShown, kNotShownIndex, cell, column, record, 1, 0);
    bool readOnly = true;
    if (isDataEntryKind(kind)) {
        readOnly = protectedCell;
    } else if (kind == 53) {
        readOnly = false;
    } else if (kind == 5) {
        // A check box is never written back; it only looks protected.
        readOnly = false;
        style.SetEnabled(true);
        // Clickable unless protected for the record.
        style.SetReadOnly(protectedCell);
        if (nonDisplay || notShown)
            style.SetControl(GridControlId::StaticText);
    }
    const bool customHeight = model->ParseCustomHeightFields(column->m_Name) != 0;
    if (readOnly && ((kind != 35 && kind != 5) || record->m_summary)) {
        style.SetReadOnly(true);
        if (!column->FindAttribute(2197) && !customHeight && kind != 54)
            style.SetControl(GridControlId::StaticText);
    }
    if (!customHeight && kind != 54)
        style.SetWrapText(false);

    // Colours.
    xfDrawingStyle* drawing = styleOf(owningFormat());
    QColor text = colourOf(drawing->GetDefaultTextColor());
    QColor interior = rowBack;
    const quint32 effective = column->GetActiveDisplayAttributes(record->m_indicators);
    const bool reverse = (effective & xfBaseModel::DspRI) != 0;
    if (const quint32 colour = column->GetActiveColor(record->m_indicators)) {
        text = colourOf(colour);
        interior = reverse ? colourOf(column->GetBackColorFor(colour)) : rowBack;
    } else if (const quint32 attributes = effective & ~quint32(xfBaseModel::DspCS)) {
        const int index = column->GetAttributeCombination(attributes);
        text = colourOf(drawing->GetTextColor(index));
        quint32 back = drawing->GetBackColor(index);
        if (!back && fallsBackToBase(index))
            back = model->GetBackgroundColor();
        interior = colourOf(back);
        if (interior == base)
            interior = rowBack;
    }
    const bool hidden = nonDisplay || notShown
                        || (cell->m_answerAttributes
                            && (cell->GetDisplayFlags() & (xfBaseModel::DspND | xfBaseModel::DspNotShown)));
    if (hidden)
        text = interior = rowBack;
    style.SetTextColor(text);
    style.SetInterior(interior);

    // Input cells may take the session's gradient instead of their colour,
    // unless reverse image or non-display is in effect.
    const int control = style.GetControl();
    const bool gradientControl = control == EditControlId || control == DateMaskControlId || control == ComboControlId;
    // An edit cell first takes the display attributes its record's
    // program-to-system fields give it.
    quint32 referenced = 0;
    if (control == EditControlId) {
        const auto fieldOf = [record](const QString& name) -> const xfBaseModel* { return record->FindField(name); };
        referenced = cell->GetReferencedDisplayFlags(record->m_indicators, fieldOf);
        if (column != cell)
            referenced |= column->GetReferencedDisplayFlags(record->m_indicators, fieldOf);
    }
    const bool skip = reverse || (referenced & xfBaseModel::DspRI)
                      || (control == EditControlId && (hidden || (referenced & xfBaseModel::DspND)))
                      || (control == DateMaskControlId && kind == 2);
    QBrush gradient;
    if (gradientControl && !skip
        && InputCellGradient(xfCurrentSessionConfig().QVENINPText, colourOf(drawing->m_ctrlHotGr),
                             colourOf(drawing->m_window), gradient))
        style.SetInteriorBrush(gradient);
    return 1;
}

bool xfSubfileControl::InputCellGradient(const QString& setting, const QColor& bar, const QColor& grid, QBrush& brush)
{
    if (setting != QLatin1String("A") && setting != QLatin1String("D"))
        return false;
    // Relative to the cell: the top edge at 0, the bottom edge at 1.
    QLinearGradient gradient(0, 0, 0, 1);
    gradient.setCoordinateMode(QGradient::ObjectMode);
    const bool down = setting == QLatin1String("A");
    gradient.setColorAt(0, down ? bar : grid);
    gradient.setColorAt(1, down ? grid : bar);
    brush = QBrush(gradient);
    return true;
}

// --- option attribute 2016 ----------------------------------------------------------

void xfSubfileControl::ApplyOptionAttribute(xfFieldModel* column, xfSubfileRow* record)
{
    xfSubfileModel* model = GetSubfileModel();
    if (!model || !column || !record)
        return;
    if (const xfAttribute* own = column->FindAttribute(2016))
        ApplyOptionValue(own, record, column);
    if (const xfAttribute* format = model->FindAttribute(2016))
        ApplyOptionValue(format, record, nullptr);
}

void xfSubfileControl::ApplyOptionValue(const xfAttribute* attribute, xfSubfileRow* record, xfFieldModel* field)
{
    if (!attribute || !record)
        return;
    QString value;
    attribute->GetValuePart(value);
    if (value.isEmpty())
        value = attribute->m_rule;
    bool ok = false;
    const int n = value.trimmed().left(2).toInt(&ok);
    if (ok && n >= 1 && n <= xfInd99Model::kCount)
        record->m_indicators.SetIndicator(n, true);
    if (!field)
        return;
    // The record counts as changed from now on. Its value stays as it is:
    // a cancelled edit must not leave the field empty.
    if (xfFieldModel* own = record->FindField(field->m_Name))
        record->SetFieldValue(own, own->GetValue(), true);
}

// --- composition of a cell's full style ---------------------------------------------

void xfSubfileControl::ComposeStyleRowCol(int row, int col, CellStyle& style, bool applyStandard)
{
    (void)applyStandard; // the kit's request applies the standard style first
    GridView::ComposeCellStyle(row, col, style);
    // A header cell that got no caption is named or numbered by the kit.
    if (!style.Has(CellStyle::HasValue)) {
        const QString caption = HeaderCaption(row, col);
        if (!caption.isEmpty())
            style.SetValue(caption);
    }
    if (GetSelectionMarking() && IsCellSelected(row, col))
        style.SetInteriorBrush(SelectionBrush());
    // The cell being edited keeps its own colours.
    if (IsEditing() && currentIndex().row() == row && currentIndex().column() == col)
        return;
    if (style.HasUserAttribute(GridUserAttribute::NegativeNumberColor) && IsNegativeNumber(style.GetValue())) {
        const QColor negative = style.GetUserAttribute(GridUserAttribute::NegativeNumberColor).value<QColor>();
        if (negative.isValid())
            style.SetTextColor(negative);
    }
}

void xfSubfileControl::ComposeCellStyle(int row, int col, CellStyle& style)
{
    ComposeStyleRowCol(row, col, style, true);
}
