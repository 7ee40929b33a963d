/*
 * Builds and fills a page of read-only edits that shows one field's definition and placement. The
 * constructor lays out labels and edits in three grids and names each widget after its control id.
 * ReadValues copies the field's data into string members, and OnInitDialog finds the edits again
 * by those names and writes the strings into them. ReadValues therefore has to run before
 * OnInitDialog; it does not read m_format, which has to be set separately.
 */
#include "controls/xfFieldProperties.h"

#include "foundation/xfResourceStrings.h"
#include "model/xfFieldModel.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// One label and its read-only value, side by side in `grid`.
void addValue(QWidget* parent, QGridLayout* grid, int row, int column, int labelId, int valueId)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("ctl%1").arg(labelId));
    // Plain text keeps QLabel from guessing at rich text, so a caption with markup characters is
    // shown literally.
    label->setTextFormat(Qt::PlainText);
    auto* value = new QLineEdit(parent);
    value->setObjectName(QStringLiteral("ctl%1").arg(valueId));
    value->setReadOnly(true);
    label->setBuddy(value);
    // Each logical column takes two grid columns: column 1 puts its label in grid column 2 and its
    // edit in grid column 3.
    grid->addWidget(label, row, column * 2);
    grid->addWidget(value, row, column * 2 + 1);
}

QGroupBox* group(QWidget* parent, int id)
{
    auto* box = new QGroupBox(parent);
    box->setObjectName(QStringLiteral("ctl%1").arg(id));
    return box;
}

} // namespace

xfFieldProperties::xfFieldProperties(QWidget* parent)
    : xfBaseDialog(2065, parent)
{
    m_titleId = 59021;
    // Created without a parent; addLayout below hands it to the page's main layout, which then
    // owns it.
    auto* top = new QGridLayout;
    addValue(this, top, 0, 0, 7328, IdName);
    addValue(this, top, 0, 1, 7345, IdFormat);

    QGroupBox* general = group(this, 7338);
    auto* generalGrid = new QGridLayout(general);
    addValue(general, generalGrid, 0, 0, 7330, IdDescription);
    // Adding the edit again moves it from its single cell to a span of grid columns 1 to 3, so the
    // description fills the row.
    generalGrid->addWidget(generalGrid->itemAtPosition(0, 1)->widget(), 0, 1, 1, 3);
    addValue(general, generalGrid, 1, 0, 7329, IdFieldType);
    addValue(general, generalGrid, 1, 1, 7346, IdControlType);
    addValue(general, generalGrid, 2, 0, 7337, IdStyle);
    addValue(general, generalGrid, 2, 1, 7347, IdCharacters);
    addValue(general, generalGrid, 3, 0, 7334, IdDecimals);

    QGroupBox* sizes = group(this, 7339);
    auto* sizesGrid = new QGridLayout(sizes);
    addValue(sizes, sizesGrid, 0, 0, 7331, IdLength);
    addValue(sizes, sizesGrid, 0, 1, 7332, IdHeight);
    addValue(sizes, sizesGrid, 1, 0, 7335, IdX);
    addValue(sizes, sizesGrid, 1, 1, 7336, IdY);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(general);
    layout->addWidget(sizes);
    layout->addStretch(1);
}

xfFieldProperties::~xfFieldProperties() = default;

void xfFieldProperties::ReadValues(xfFieldModel* field)
{
    // Without a field the strings of an earlier call stay as they are.
    if (!field)
        return;
    const xfFieldDefinition& def = field->Def();
    m_name = field->m_Name;
    m_description = field->GetDescription();
    m_fieldType = QString(def.m_DataType);
    m_controlType = QString::number(field->GetControlType());
    m_style = QString::number(def.m_Style);
    // The defined length in characters, shown as "N. Caratteri"; "Lunghezza" below is the
    // control's width, a separate figure.
    m_characters = QString::number(def.m_Length);
    m_decimals = QString::number(def.m_Decimals);
    m_length = QString::number(field->GetWidth());
    m_height = QString::number(field->GetHeight());
    m_x = QString::number(field->GetXPos());
    m_y = QString::number(field->GetYPos());
}

int xfFieldProperties::OnInitDialog()
{
    xfBaseDialog::OnInitDialog();
    SetControlText(7328, 58106, QStringLiteral("Nome"));
    SetControlText(7330, 58070, QStringLiteral("Descrizione"));
    SetControlText(7329, 58107, QStringLiteral("Tipo Campo"));
    SetControlText(7346, 58118, QStringLiteral("Tipo Controllo"));
    SetControlText(7337, 58115, QStringLiteral("Stile"));
    SetControlText(7347, 58119, QStringLiteral("N. Caratteri"));
    SetControlText(7334, 58112, QStringLiteral("Decimali"));
    SetControlText(7331, 58109, QStringLiteral("Lunghezza"));
    SetControlText(7332, 58110, QStringLiteral("Altezza"));
    SetControlText(7335, 58113, QStringLiteral("Coordinata X"));
    SetControlText(7336, 58114, QStringLiteral("Coordinata Y"));
    SetControlText(7345, 58120, QStringLiteral("Formato"));
    if (auto* box = findChild<QGroupBox*>(QStringLiteral("ctl7338")))
        box->setTitle(xfLoadResourceString(58108, QStringLiteral("Generale")));
    if (auto* box = findChild<QGroupBox*>(QStringLiteral("ctl7339")))
        box->setTitle(xfLoadResourceString(58117, QStringLiteral("Dimensioni")));
    // Pairs each edit's id with the member it shows. The texts are copied once here, so a member
    // changed later does not reach its edit.
    const std::pair<int, const QString*> values[] = {
        {IdName, &m_name},         {IdDescription, &m_description}, {IdFieldType, &m_fieldType},
        {IdControlType, &m_controlType}, {IdStyle, &m_style},       {IdCharacters, &m_characters},
        {IdDecimals, &m_decimals}, {IdLength, &m_length},           {IdHeight, &m_height},
        {IdX, &m_x},               {IdY, &m_y},                     {IdFormat, &m_format},
    };
    for (const auto& [id, text] : values)
        if (auto* edit = findChild<QLineEdit*>(QStringLiteral("ctl%1").arg(id)))
            edit->setText(*text);
    return 1;
}
