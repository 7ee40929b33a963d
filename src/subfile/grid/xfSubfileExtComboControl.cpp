/*
 * Draws the cells of extended value lists and turns clicks and keys on them into choices, without
 * a cell editor. One object serves many cells: prepare() loads a cell's field, record, entries,
 * marks and text into the members, and drawing, clicks and keys start with it. The members
 * describe only the cell prepared last, so they must not be read for another cell before prepare()
 * has run for it. A choice is first a mark on an entry; storeChoice() then carries the marks into
 * the record. A drop-down that closes ends in ResetSECBControl(), which stores in the same way.
 */
#include "subfile/grid/xfSubfileExtComboControl.h"

#include "controls/xfExtendedComboBox.h"
#include "model/xfAttribute.h"
#include "model/xfFieldModel.h"
#include "model/xfSubfileModel.h"
#include "model/xfSubfileRow.h"
#include "subfile/xfSubfileControl.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QStyleOptionViewItem>

namespace {

// The arrow zone at the right of a cell.
constexpr int kArrowZone = 12;
constexpr int kProtectIndex = 9;
const QColor kChosenArrow(255, 128, 0);

} // namespace

xfSubfileExtComboControlEx::xfSubfileExtComboControlEx(xfSubfileControl* grid)
    : m_grid(grid)
{
}

xfSubfileExtComboControlEx::~xfSubfileExtComboControlEx()
{
    // The box was given a pointer to this control as its owner, so it has to drop that pointer
    // before it is deleted.
    if (m_dropDown)
        m_dropDown->ForgetOwner();
    delete m_dropDown.data();
}

bool xfSubfileExtComboControlEx::prepare(int row, int col)
{
    // Cleared before the first test, so that a call that stops early leaves no pointers to the
    // cell before. ResetSECBControl() relies on them being null then.
    m_cell = m_column = nullptr;
    m_recordRow = nullptr;
    xfSubfileModel* model = m_grid ? m_grid->GetSubfileModel() : nullptr;
    if (!model || row < 0 || col < 0)
        return false;
    const int record = m_grid->GetRecordIndex(row, col);
    const int index = record >= 0 ? m_grid->GetFieldIndex(row, col) : -1;
    if (index < 0 || record >= model->GetRowCount())
        return false;
    m_cell = model->GetCellField(record, index);
    m_column = model->GetColumnCellField(index);
    m_recordRow = model->GetRow(record);
    // A linked field takes the column's place, for the settings below as well as for the later
    // protection and CHECK(ER) tests.
    if (m_cell && m_cell->GetLinkedField())
        m_column = m_cell->GetLinkedField();
    if (!m_cell || !m_column || !m_recordRow)
        return false;
    m_row = row;
    m_col = col;
    m_record = record;
    m_listSource = nullptr;
    // A cell that carries the list attribute itself overrides its column's settings.
    xfFieldModel* settings = m_cell->FindAttribute(2311) ? m_cell : m_column;
    ReadComboSettings(settings, record);
    // The list comes with the record: the source field ("F:") of this
    // record, not of the row the subfile holds current.
    if (const xfAttribute* options = settings->FindAttribute(2311)) {
        QString text;
        options->GetValuePart(text);
        if (text.isEmpty())
            text = options->m_rule;
        // F: counts only at the start or after a blank, a semicolon or an opening bracket, and the
        // name ends at a blank, a semicolon or a closing bracket: "(F:CODES;X)" gives CODES, while
        // "XF:CODES" does not match.
        static const QRegularExpression source(QStringLiteral("(?:^|[\\s;(])F:([^\\s;)]+)"));
        const QRegularExpressionMatch match = source.match(text);
        if (match.hasMatch())
            if (xfFieldModel* own = model->FindRowField(record, match.captured(1)))
                m_listSource = own;
    }
    // The order is fixed: the entries must be there before the value can mark them, and the text
    // is built last, from the finished state.
    LoadValueList(m_cell);
    SelectFromValue(m_cell);
    BuildDisplayText(0);
    return true;
}

QString xfSubfileExtComboControlEx::DisplayTextOf(int row, int col)
{
    return prepare(row, col) ? m_displayText : QString();
}

void xfSubfileExtComboControlEx::Draw(QPainter& painter, const QRect& rect, const CellStyle& style,
                                      const QStyleOptionViewItem& option) const
{
    // Draw() is const but prepare() fills the members, hence the cast. The entries are therefore
    // read again at each painting of a cell.
    auto* self = const_cast<xfSubfileExtComboControlEx*>(this);
    if (!self->prepare(option.index.row(), option.index.column())) {
        CellControl::Draw(painter, rect, style, option);
        return;
    }
    // The text stops short of the arrow.
    CellControl::DrawBackground(painter, rect, style, option);
    painter.save();
    // With the cell's right edge at 99 the text ends at 87, so a long one is cut before it runs
    // into the arrow.
    painter.setClipRect(rect.adjusted(0, 0, -kArrowZone, 0));
    CellControl::DrawText(painter, rect.adjusted(0, 0, -kArrowZone, 0), style, m_displayText);
    painter.restore();
    // A small arrow down, centred on the cell's height.
    bool chosen = false;
    for (const auto& e : m_items)
        chosen = chosen || e->m_selected;
    painter.save();
    painter.setPen(chosen ? kChosenArrow : QColor(Qt::black));
    const int middle = rect.center().y();
    // Three rows of 5, 3 and 1 pixels form the arrow, all within the arrow zone.
    painter.drawLine(rect.right() - 10, middle - 1, rect.right() - 6, middle - 1);
    painter.drawLine(rect.right() - 9, middle, rect.right() - 7, middle);
    painter.drawPoint(rect.right() - 8, middle + 1);
    painter.restore();
}

QWidget* xfSubfileExtComboControlEx::CreateEditor(QWidget* parent, const CellStyle& style) const
{
    (void)parent, (void)style;
    // No editor is ever opened: clicks and keys come through OnClick() and OnKey().
    return nullptr;
}

bool xfSubfileExtComboControlEx::GetControlText(const CellStyle& style, QString& shown) const
{
    // This is the stored value; the text of the chosen entries comes from DisplayTextOf().
    shown = style.GetValue();
    return true;
}

bool xfSubfileExtComboControlEx::IsLockedByCondition(xfFieldModel* field)
{
    (void)field;
    // The argument is ignored: the answer is for the cell prepared last, and without a column the
    // cell counts as not locked.
    return m_grid && m_column
           && m_grid->IsFieldOptionInEffect(xfBaseModel::DspPR, kProtectIndex, m_cell, m_column, m_recordRow, 1, 1);
}

bool xfSubfileExtComboControlEx::CanSelectMore(xfFieldModel* field)
{
    return m_single || SelectionLimitAllows(field ? field : m_cell);
}

void xfSubfileExtComboControlEx::storeChoice(bool enter)
{
    // The marks go into the cell field first, because the record is then given that field's value.
    StoreSelectionToModel(m_cell);
    m_recordRow->SetFieldValue(m_cell, m_cell->GetValue(), true);
    m_grid->RedrawRowCol(m_row, m_col, m_row, m_col);
    // Only the closing of the list passes enter as true; stepping by click or letter stores
    // without sending. It stands last, after the record holds the new value.
    if (enter && m_column->IsAutoEnter(&m_recordRow->m_indicators))
        m_grid->SubmitEnter();
}

bool xfSubfileExtComboControlEx::OnClick(int row, int col, int x)
{
    if (!prepare(row, col))
        return false;
    const QRect rect = m_grid->visualRect(m_grid->Model().index(row, col));
    // With the right edge at 99, x from 87 on is the arrow.
    const bool arrow = x >= rect.right() - kArrowZone;
    if (m_single && !m_titleMode && !arrow) {
        if (!IsLockedByCondition(m_cell) && !m_items.empty()) {
            // The entry after the chosen one, round the end.
            int chosen = -1;
            for (int i = 0; i < int(m_items.size()) && chosen < 0; ++i)
                if (m_items[size_t(i)]->m_selected)
                    chosen = i;
            ClearSelectionMarks();
            // With three entries, index 2 is followed by 0. Nothing chosen is -1, which also leads
            // to entry 0.
            SetItemSelected(chosen + 1 >= int(m_items.size()) ? 0 : chosen + 1, 1);
            storeChoice(false);
        }
        return true;
    }
    OpenDropDown(0, m_cell, m_grid->GetSubfileModel());
    return true;
}

bool xfSubfileExtComboControlEx::OnKey(int row, int col, QKeyEvent& key)
{
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    if (key.key() == Qt::Key_Delete) {
        // A protected cell takes the key without a change; a cell that cannot be prepared leaves
        // it to the caller.
        if (!prepare(row, col) || IsLockedByCondition(m_cell))
            return prepare(row, col);
        ClearSelectionMarks();
        m_typed.m_selected = 0;
        m_cell->SetValue(QString(), true);
        m_recordRow->SetFieldValue(m_cell, QString(), true);
        BuildDisplayText(0);
        m_grid->RedrawRowCol(row, col, row, col);
        return true;
    }
    const QString text = key.text();
    if (text.size() != 1 || !text.at(0).isPrint())
        return false;
    if (!prepare(row, col))
        return false;
    if (IsLockedByCondition(m_cell))
        return true;
    if (!m_single) {
        if (text == QLatin1String(" "))
            OpenDropDown(0, m_cell, m_grid->GetSubfileModel());
        // On a multiple choice a blank opens the list, and other printable keys are taken without
        // effect.
        return true;
    }
    // Without CHECK(LC) a letter is looked for in upper case: first after
    // the chosen entry with the same case, then from the top in either.
    QChar wanted = text.at(0);
    if (!m_column->IsLowerCaseAllowed())
        wanted = wanted.toUpper();
    int chosen = -1;
    for (int i = 0; i < int(m_items.size()); ++i)
        if (m_items[size_t(i)]->m_selected)
            chosen = i;
    int found = -1;
    // With A1, B1, B2, b3 and B1 chosen, B finds B2. The next B finds no later entry in the same
    // case, so the second loop starts from the top and returns to B1.
    for (int i = chosen + 1; i < int(m_items.size()) && found < 0; ++i)
        if (m_items[size_t(i)]->m_value.startsWith(wanted))
            found = i;
    for (int i = 0; i < int(m_items.size()) && found < 0; ++i)
        if (m_items[size_t(i)]->m_value.startsWith(wanted, Qt::CaseInsensitive))
            found = i;
    if (found >= 0) {
        ClearSelectionMarks();
        SetItemSelected(found, 1);
        storeChoice(false);
        m_grid->SetCurrentCell(row, col, 10);
    }
    return true;
}

void xfSubfileExtComboControlEx::ShowDropDownList(int show, xfFieldModel* field, xfFormatModel* format)
{
    (void)format;
    if (!field || IsLockedByCondition(field) || !m_grid)
        return;
    QWidget* parent = m_grid->viewport();
    const QRect cell = m_grid->visualRect(m_grid->Model().index(m_row, m_col));
    retireWindow(m_dropDown);
    // A set row count wins, else the number of entries up to 10, and never fewer than 2: 25
    // entries give 10 rows, an empty list gives 2.
    const int rows = qMax(2, m_rows > 0 ? m_rows : qMin(int(m_items.size()), 10));
    auto* box = new xfExtendedComboBox(parent, this);
    box->setObjectName(QStringLiteral("%1DropDown").arg(m_column->m_Name));
    box->setFont(parent->font());
    box->setGeometry(cell.x(), cell.y(), qMax(cell.width(), 40), cell.height());
    box->SetFlags(m_single, m_showValue, m_showDescription, m_titleMode);
    box->setMaxVisibleItems(rows);
    FillDropDown(*box, QFontMetrics(parent->font()));
    m_dropDown = box;
    // Only a show of 0 opens the list; another value leaves the box filled but hidden, already
    // kept in m_dropDown.
    if (show)
        return;
    box->show();
    box->setFocus();
    box->showPopup();
}

void xfSubfileExtComboControlEx::ResetSECBControl()
{
    // The list closed: the marks are the record's choice.
    if (!m_cell || !m_recordRow || !m_grid)
        return;
    storeChoice(true);
    m_grid->ApplyOptionAttribute(m_column, m_recordRow);
    if (m_dropDown)
        retireWindow(m_dropDown);
    // The box had taken the keyboard focus when it opened, so the grid gets its current cell and
    // the focus back.
    m_grid->SetCurrentCell(m_row, m_col, 10);
    m_grid->setFocus();
}
