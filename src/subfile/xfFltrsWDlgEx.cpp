// The filter condition dialog: operator, values and the condition text of
// one filter cell.
#include "subfile/xfFltrsWDlgEx.h"

#include "bars/xfDialogRunner.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfGatewayNames.h"
#include "foundation/xfFileHelpers.h"
#include "host/xfQuovane400Session.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfSubfileModel.h"
#include "model/xfSubfileRow.h"
#include "queries/core/xfQQueryFile.h"
#include "subfile/core/xfFilterConditionText.h"
#include "subfile/xfFiltersGrid.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Lets the user choose an operator and one or two values, and turns them into the condition text
// of a filter cell. xfChooseFilterCondition is the way in: it sets the field, grid, column and
// current text, runs the dialog and takes the result. OnInitDialog derives the kind of value,
// which decides the input controls, the operators allowed and the way GetCondition builds the
// text. The value lists load only when a combo box first drops down, from the loaded subfile rows
// or by a query on the host, and are then shared by both boxes.
struct OperatorDef
{
    int stringId;
    const char* text;
};
// A row's position is its operator number: it selects the radio button, its control id and the
// value given to the condition builder. The order must therefore match the xfFilterCondition
// constants, with "Between" at 5 and "Advanced" at 9.
const OperatorDef kOperators[10] = {{59305, "Equal"},       {59278, "Greater than"}, {59279, "Greater equal than"},
                                    {59280, "Less than"},   {59281, "Less equal than"}, {59282, "Between"},
                                    {59283, "Start with"},  {59284, "End with"},     {59285, "Include"},
                                    {59326, "Advanced"}};

// Answers false while there is no environment, so the dialog then treats each value as text.
bool pivoraMode()
{
    return xfGetEnvironment() && xfGetEnvironment()->IsPivoraMode();
}

// A combo box that tells when its list is about to drop down.
class DropDownCombo : public QComboBox
{
public:
    DropDownCombo(QWidget* parent, std::function<void()> onDropDown)
        : QComboBox(parent)
        , m_onDropDown(std::move(onDropDown))
    {
        setEditable(true);
        // Typed text stays in the edit line and is not added to the list when Enter is pressed.
        setInsertPolicy(QComboBox::NoInsert);
    }
    void showPopup() override
    {
        // Runs before the base class opens the list, so values loaded by the callback are in it
        // when it appears.
        if (m_onDropDown)
            m_onDropDown();
        QComboBox::showPopup();
    }

private:
    std::function<void()> m_onDropDown;
};

} // namespace

// Builds the controls only; texts, value kind and date fields wait for OnInitDialog, because the
// field is set after construction.
xfFltrsWDlgEx::xfFltrsWDlgEx(QWidget* parent)
    : xfBaseDialog(50029, parent)
{
    setObjectName(QStringLiteral("filterConditionDialog"));
    m_titleId = 59053;
    m_title.SetText(QStringLiteral("Impostazione filtri"));
    auto* top = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* options = new QGroupBox(this);
    options->setObjectName(QStringLiteral("ctl%1").arg(IdOptions));
    auto* optionsLayout = new QGridLayout(options);
    for (int op = 0; op < 10; ++op) {
        auto* b = new QRadioButton(options);
        b->setObjectName(QStringLiteral("ctl%1").arg(IdFirstOperator + op));
        // Two columns of five: operator 7 goes to row 7 % 5 = 2, column 7 / 5 = 1.
        optionsLayout->addWidget(b, op % 5, op / 5);
        // `clicked` comes from the user and not from setChecked, so presetting a button in
        // OnInitDialog does not call OnOperator.
        connect(b, &QRadioButton::clicked, this, [this, op] { OnOperator(op); });
        m_operators[op] = b;
    }
    row->addWidget(options);
    auto* values = new QGroupBox(this);
    values->setObjectName(QStringLiteral("ctl%1").arg(IdValueBox));
    auto* valuesLayout = new QVBoxLayout(values);
    m_improve = new QCheckBox(values);
    m_improve->setObjectName(QStringLiteral("ctl%1").arg(IdImprove));
    connect(m_improve, &QCheckBox::clicked, this, [this] { OnImproveFilter(); });
    m_first = new DropDownCombo(values, [this] { FillValueLists(); });
    m_first->setObjectName(QStringLiteral("ctl%1").arg(IdFirstValue));
    m_second = new DropDownCombo(values, [this] { FillValueLists(); });
    m_second->setObjectName(QStringLiteral("ctl%1").arg(IdSecondValue));
    valuesLayout->addWidget(m_improve);
    valuesLayout->addWidget(m_first);
    valuesLayout->addWidget(m_second);
    valuesLayout->addStretch(1);
    row->addWidget(values, 1);
    top->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ctl1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("ctl2"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    top->addWidget(buttons);
}

int xfFltrsWDlgEx::OnInitDialog()
{
    xfBaseDialog::OnInitDialog();
    // Without a field there is neither a value kind nor a column to filter on, so the dialog
    // closes as cancelled.
    if (!m_field) {
        reject();
        return 1;
    }
    // The kind of value: a date, a number or text (text outside the mode
    // where lists read their own pages).
    const bool pivora = pivoraMode();
    // The value kind becomes 0 for text, 1 for a number and 2 for a date. In Pivora mode a numeric
    // field with a date picture gives 2, one without gives 1; outside it the kind is 0 even for
    // numeric fields.
    const bool numeric = m_field->Def().m_DataType == QLatin1Char('N');
    QString picture;
    if (numeric)
        m_field->GetDateFormatPicture(picture);
    if (!pivora)
        m_valueKind = 0;
    else if (m_field->FindAttribute(2197) || (numeric && !picture.isEmpty()))
        m_valueKind = 2;
    else
        m_valueKind = numeric ? 1 : 0;

    SetControlText(IdOptions, 59157, QStringLiteral("Options"));
    SetControlText(IdValueBox, 58127, QStringLiteral("Value"));
    SetControlText(IdImprove, 59325, QStringLiteral("Improve Filter"));
    SetControlText(IdOk, 58061, QStringLiteral("Save"));
    SetControlText(IdCancel, 58048, QStringLiteral("Cancel"));
    for (int op = 0; op < 10; ++op)
        SetControlText(IdFirstOperator + op, kOperators[op].stringId, QString::fromLatin1(kOperators[op].text));
    if (auto* box = findChild<QGroupBox*>(QStringLiteral("ctl%1").arg(IdOptions)))
        box->setTitle(box->property("text").toString().isEmpty() ? box->title() : box->property("text").toString());
    m_first->lineEdit()->setMaxLength(32767);
    m_second->lineEdit()->setMaxLength(32767);
    // The cell's whole condition goes into the first box, where an advanced condition can be
    // edited as it stands.
    m_first->setEditText(m_currentText);

    xfSubfileModel* model = m_grid ? m_grid->GetSubfileModel() : nullptr;
    // Starts ticked when the subfile is already filtered, so the values offered come from the rows
    // that filter left.
    m_improve->setChecked(model && !model->m_filteredFieldNames.isEmpty());

    if (m_valueKind == 2) {
        // The combo boxes are hidden but kept, since their place in the layout and their parent
        // are used for the date fields.
        m_first->hide();
        m_second->hide();
        // The cast relies on the value box having the vertical layout made in the constructor.
        auto* layout = static_cast<QVBoxLayout*>(m_first->parentWidget()->layout());
        m_firstDate = new QDateEdit(QDate::currentDate(), m_first->parentWidget());
        m_firstDate->setObjectName(QStringLiteral("ctl%1").arg(IdFirstDate));
        m_secondDate = new QDateEdit(QDate::currentDate(), m_first->parentWidget());
        m_secondDate->setObjectName(QStringLiteral("ctl%1").arg(IdSecondDate));
        m_firstDate->setCalendarPopup(true);
        m_secondDate->setCalendarPopup(true);
        // Placed by the position of the control before it: check box 0, combos 1 and 2, dates 3
        // and 4, with the stretch still last.
        layout->insertWidget(layout->indexOf(m_second) + 1, m_firstDate);
        layout->insertWidget(layout->indexOf(m_firstDate) + 1, m_secondDate);
        setTabOrder(m_second, m_firstDate);
        setTabOrder(m_firstDate, m_secondDate);
    }
    // Start with, End with and Include compare parts of a text, so they are offered for text
    // values only.
    if (m_valueKind != 0)
        for (int op = xfFilterCondition::StartWith; op <= xfFilterCondition::Include; ++op)
            m_operators[op]->setEnabled(false);
    // Only Advanced and operator 0 are preset; the button is set without a click, and the second
    // value is therefore disabled separately below.
    if (m_operator == xfFilterCondition::Advanced)
        m_operators[xfFilterCondition::Advanced]->setChecked(true);
    else if (m_operator == 0)
        m_operators[0]->setChecked(true);
    (m_secondDate ? static_cast<QWidget*>(m_secondDate) : m_second)->setEnabled(false);
    return 1;
}

// Only Between takes two values. The second control, date or combo, keeps its content when
// disabled, so switching back to Between brings it back.
void xfFltrsWDlgEx::OnOperator(int op)
{
    m_operator = op;
    const bool between = op == xfFilterCondition::Between;
    (m_secondDate ? static_cast<QWidget*>(m_secondDate) : m_second)->setEnabled(between);
}

// Switching the source empties the shared list as well as both boxes; with m_values left filled,
// FillValueLists would return at once and the old source's values would remain.
void xfFltrsWDlgEx::OnImproveFilter()
{
    m_values.clear();
    m_first->clear();
    m_second->clear();
}

// Does nothing once values are loaded, outside Pivora mode or for dates, which use calendar
// fields. An empty answer is not remembered, so the next drop-down asks again.
void xfFltrsWDlgEx::FillValueLists()
{
    if (!m_values.isEmpty() || !pivoraMode() || m_valueKind > 1)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Ticked, the values are those of the rows already loaded; otherwise the host is asked for the
    // values of the whole file.
    if (m_improve->isChecked() && m_grid)
        m_values = m_grid->CollectColumnValues(m_column);
    else
        QueryColumnValues();
    // Saved because adding items to an empty combo box makes the first one current and overwrites
    // the typed text; it is put back after the lists are filled.
    const QString first = m_first->currentText();
    const QString second = m_second->currentText();
    m_first->addItems(m_values);
    m_second->addItems(m_values);
    m_first->setEditText(first);
    m_second->setEditText(second);
    QApplication::restoreOverrideCursor();
}

// Appends the column's values to m_values, or leaves the list as it is when a session, a usable
// name or a temporary file is lacking.
void xfFltrsWDlgEx::QueryColumnValues()
{
    xfSubfileModel* model = m_grid ? m_grid->GetSubfileModel() : nullptr;
    if (!model || !m_field)
        return;
    // The subfile's own session comes first, then the parent format's; library and file name fall
    // back to the parent in the same way, each separately.
    auto* session = dynamic_cast<xfQuovane400Session*>(model->GetSession());
    xfFormatModel* parent = model->GetParentFormat();
    if (!session && parent)
        session = dynamic_cast<xfQuovane400Session*>(parent->GetSession());
    if (!session)
        return;
    QString library = model->m_header[xfFormatModel::DisplayFileLibrary];
    if (library.isEmpty() && parent)
        library = parent->m_header[xfFormatModel::DisplayFileLibrary];
    QString file = model->m_header[xfFormatModel::DisplayFileName];
    if (file.isEmpty() && parent)
        file = parent->m_header[xfFormatModel::DisplayFileName];
    // The external name is preferred because the statement addresses the file's column, not the
    // field on the display.
    QString column = m_field->GetExternalName();
    if (column.isEmpty())
        column = m_field->m_Name;
    // The names go into the statement: plain host names only.
    if (!xfIsValidIbmiName(column) || !xfIsValidIbmiName(library) || !xfIsValidIbmiName(file))
        return;
    QString target;
    xfGetTempFileName(target, QStringLiteral("@QV"));
    if (target.isEmpty())
        return;
    // Counts queries about to be sent, failed ones included; calls that stop at the checks above
    // are not counted.
    ++m_hostQueries;
    // For column CITY of file ORDERS in library SALES this gives SELECT DISTINCT CITY FROM
    // SALES/ORDERS ORDER BY CITY.
    const QString query = QStringLiteral("SELECT DISTINCT %1 FROM %2/%3 ORDER BY %1").arg(column, library, file);
    if (session->RunSqlQuery(query, target, 60) > 0) {
        // A temporary format receives the answer; the values are copied out as text, so nothing
        // refers to it after this block.
        xfFormatModel answer;
        xfQQueryFile reader;
        if (reader.Load(target, &answer, 1, QStringLiteral("QVQRYSFL"))) {
            for (xfBaseModel* member : answer.GetMembers())
                if (auto* rows = dynamic_cast<xfSubfileModel*>(member))
                    for (int r = 0; r < rows->GetRowCount(); ++r)
                        if (xfSubfileRow* row = rows->GetRow(r))
                            for (xfFieldModel* f : row->Fields())
                                if (f && !f->IsHidden())
                                    m_values << f->GetValue().trimmed();
        }
    }
    // Removed whether the query and the reading succeeded or not.
    QFile::remove(target);
}

void xfFltrsWDlgEx::GetCondition()
{
    // An advanced condition is taken exactly as typed, before the value kind is looked at, so this
    // also holds for date fields, whose text box is hidden.
    if (m_operator == xfFilterCondition::Advanced) {
        m_result = m_first->currentText();
        return;
    }
    if (m_valueKind == 2) {
        // The date builder needs the field's name, the external one if there is one, and both
        // dates; the second counts as chosen only where the operator uses it.
        xfFilterCondition::BuildDate(m_operator, m_field->GetExternalName().isEmpty() ? m_field->m_Name
                                                                                       : m_field->GetExternalName(),
                                     m_field->FindAttribute(2197) != nullptr, m_field->Settings().m_displayDateCode,
                                     m_firstDate->date(), m_secondDate->date(), m_result);
        return;
    }
    const QString first = m_first->currentText();
    // Also tells the builder whether the first value is one of the loaded list entries. The match
    // is exact, and it is false as long as no list has been dropped down.
    xfFilterCondition::Build(m_operator, m_valueKind, first, m_second->currentText(), m_values.contains(first),
                             m_result);
}

// The condition is built before the base class closes the dialog, so m_result is ready when the
// modal call returns.
void xfFltrsWDlgEx::accept()
{
    GetCondition();
    xfBaseDialog::accept();
}

bool xfChooseFilterCondition(xfFieldModel* field, xfFiltersGrid& grid, int col, QString& condition, bool& advanced)
{
    xfFltrsWDlgEx dialog(&grid);
    dialog.m_field = field;
    dialog.m_grid = &grid;
    dialog.m_column = col;
    dialog.m_currentText = condition;
    // Only the advanced flag is carried into the dialog; for other conditions the operator keeps
    // the dialog's initial value and is not read back from the text.
    if (advanced)
        dialog.m_operator = xfFilterCondition::Advanced;
    // On cancel neither reference has been written, so the caller's text and flag stay as they
    // were.
    if (xfRunModalDialog(dialog) != QDialog::Accepted)
        return false;
    condition = dialog.m_result;
    advanced = dialog.m_operator == xfFilterCondition::Advanced;
    return true;
}
