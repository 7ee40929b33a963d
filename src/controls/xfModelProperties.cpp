/*
 * Lays out a read-only page of two group boxes, one with a field's value and value list, the other
 * with its edit code, edit word and mask. The constructor builds the controls empty and names each
 * "ctl" plus its id; OnInitDialog finds them again by those names to set captions and contents.
 * The contents come from members that ReadValues takes from the model, so ReadValues has to run
 * before OnInitDialog.
 */
#include "controls/xfModelProperties.h"

#include "controls/xfEditMaskControl.h"
#include "controls/xfFieldProperties.h"
#include "foundation/xfResourceStrings.h"
#include "model/xfFieldModel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QLabel* label(QWidget* parent, int id)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QStringLiteral("ctl%1").arg(id));
    // Plain text, so that a caption holding markup characters is shown as written and not
    // rendered.
    l->setTextFormat(Qt::PlainText);
    return l;
}

QLineEdit* readOnly(QWidget* parent, int id)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("ctl%1").arg(id));
    e->setReadOnly(true);
    return e;
}

} // namespace

xfModelProperties::xfModelProperties(QWidget* parent)
    : xfBaseDialog(2067, parent)
{
    m_titleId = 59022;
    auto* valueBox = new QGroupBox(this);
    valueBox->setObjectName(QStringLiteral("ctl7354"));
    auto* valueGrid = new QGridLayout(valueBox);
    valueGrid->addWidget(label(valueBox, 7348), 0, 0);
    valueGrid->addWidget(readOnly(valueBox, IdValue), 0, 1);
    valueGrid->addWidget(label(valueBox, 7349), 1, 0);
    auto* list = new QComboBox(valueBox);
    list->setObjectName(QStringLiteral("ctl%1").arg(IdValueList));
    list->setEditable(false);
    valueGrid->addWidget(list, 1, 1);

    auto* formatBox = new QGroupBox(this);
    formatBox->setObjectName(QStringLiteral("ctl7353"));
    auto* formatGrid = new QGridLayout(formatBox);
    formatGrid->addWidget(label(formatBox, 7350), 0, 0);
    formatGrid->addWidget(readOnly(formatBox, IdEditCode), 0, 1);
    formatGrid->addWidget(label(formatBox, 7351), 1, 0);
    formatGrid->addWidget(readOnly(formatBox, IdEditWord), 1, 1);
    formatGrid->addWidget(label(formatBox, 7352), 2, 0);
    formatGrid->addWidget(readOnly(formatBox, IdEditMask), 2, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(valueBox);
    layout->addWidget(formatBox);
    layout->addStretch(1);
}

xfModelProperties::~xfModelProperties() = default;

void xfModelProperties::ReadValues(xfFieldModel* field)
{
    // Emptied first, so that a withheld value shows as blank and not as one left from an earlier
    // field.
    m_value.clear();
    m_valueList.clear();
    if (!field)
        return;
    // With the defaults (show 1, from window 0, hide 0) the value is read. Show 0 with from window
    // 1 leaves it empty, and a set m_hideValue wins over both.
    if ((m_showValue || !m_valueFromWindow) && !m_hideValue)
        m_value = field->GetValue();
    m_valueList = field->GetValueList();
    m_editCode = field->Edit().m_editCode;
    m_editWord = field->Edit().m_editWord;
    // The mask is derived from the edit word; a field without an edit word gets an empty mask.
    m_editMask = m_editWord.isEmpty() ? QString() : xfEditMaskControl::BuildMask(m_editWord);
}

int xfModelProperties::OnInitDialog()
{
    xfBaseDialog::OnInitDialog();
    SetControlText(7348, 58121, QStringLiteral("Valore Corrente"));
    SetControlText(7349, 58122, QStringLiteral("Lista Valori"));
    SetControlText(7350, 58123, QStringLiteral("Edit Code"));
    SetControlText(7351, 0, QStringLiteral("Edit Word"));
    SetControlText(7352, 58125, QStringLiteral("Edit Mask"));
    if (auto* box = findChild<QGroupBox*>(QStringLiteral("ctl7354")))
        box->setTitle(xfLoadResourceString(58127, QStringLiteral("Valore")));
    if (auto* box = findChild<QGroupBox*>(QStringLiteral("ctl7353")))
        box->setTitle(xfLoadResourceString(58126, QStringLiteral("Formattazioni")));
    const std::pair<int, const QString*> values[] = {
        {IdValue, &m_value}, {IdEditCode, &m_editCode}, {IdEditWord, &m_editWord}, {IdEditMask, &m_editMask}};
    // The pairs point at the members themselves, so the boxes get whatever ReadValues last left
    // there.
    for (const auto& [id, text] : values)
        if (auto* edit = findChild<QLineEdit*>(QStringLiteral("ctl%1").arg(id)))
            edit->setText(*text);
    // addItems appends to the list, so a second call of this method would show the values twice.
    if (auto* list = findChild<QComboBox*>(QStringLiteral("ctl%1").arg(IdValueList)))
        list->addItems(m_valueList);
    return 1;
}
