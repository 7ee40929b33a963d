/*
 * Shows a help link's customisation key in check boxes and edits, and reads it back when the user
 * confirms. The caller fills m_keys before the dialog runs; OnInitDialog puts it on screen through
 * UpdateData, and OnOK takes it back through the same tables and tests it before accepting. Until
 * then the click and edit handlers change only the controls and m_changed. Because OnOK writes
 * m_keys before its tests, a caller may use the key only when the dialog was accepted.
 */
#include "help/xfCustomizationKeyDialog.h"

#include "environment/xfSessionConfig.h"
#include "foundation/xfMessageBoxHook.h"
#include "help/xfHelpControls.h"
#include "help/xfHelpServices.h"
#include "foundation/xfResourceStrings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// True for a field name that starts or ends with "*" once blanks are trimmed: "CUS*" and " *DATE "
// count, while "A*B" and an empty name do not.
bool generic(const QString& field)
{
    const QString f = field.trimmed();
    return f.startsWith(QLatin1Char('*')) || f.endsWith(QLatin1Char('*'));
}

} // namespace

// Builds the controls without texts, which OnInitDialog sets. Each control gets its object name
// from its id, and box() and edit() depend on that name, so a control created without it cannot be
// found later.
xfCustomizationKeyDialog::xfCustomizationKeyDialog(QWidget* parent) : xfBaseDialog(6018, parent)
{
    m_titleId = 59013;
    m_title.SetText(QStringLiteral("Quovane400 - Impostazione Estremi Di Personalizzazione"));
    auto* layout = new QVBoxLayout(this);

    auto* objects = new QGroupBox(this);
    objects->setObjectName(xfHelpControlName(IdFunctionGroup));
    auto* og = new QGridLayout(objects);
    const int objectRows[][2] = {{IdDisplayFile, IdDisplayFileName}, {IdRecordFormat, IdRecordFormatName},
                                 {IdField, IdFieldName},             {IdFunctionKey, IdFunctionKeyName},
                                 {IdOption, IdOptionName},           {IdMenuFunction, IdMenuFunctionName}};
    int row = 0;
    for (const auto& r : objectRows) {
        og->addWidget(xfMakeHelpControl<QCheckBox>(r[0], objects), row, 0);
        og->addWidget(xfMakeHelpControl<QLineEdit>(r[1], objects), row, 1);
        ++row;
    }
    QLineEdit* library = xfMakeHelpControl<QLineEdit>(IdLibrary, objects);
    library->setReadOnly(true);
    og->addWidget(library, 0, 2);
    layout->addWidget(objects);

    auto* owners = new QGroupBox(this);
    owners->setObjectName(xfHelpControlName(IdOwnerGroup));
    auto* ow = new QGridLayout(owners);
    ow->addWidget(xfMakeHelpControl<QCheckBox>(IdStandard, owners), 0, 0);
    const int ownerRows[][2] = {
        {IdCompany, IdCompanyName}, {IdLanguage, IdLanguageName}, {IdGroup, IdGroupName}, {IdUser, IdUserName}};
    // Row 0 of this group already holds the standard box, so the owners start at row 1.
    row = 1;
    for (const auto& r : ownerRows) {
        ow->addWidget(xfMakeHelpControl<QCheckBox>(r[0], owners), row, 0);
        ow->addWidget(xfMakeHelpControl<QLineEdit>(r[1], owners), row, 1);
        ++row;
    }
    layout->addWidget(owners);

    auto* operations = new QGroupBox(this);
    operations->setObjectName(xfHelpControlName(IdOperations));
    auto* buttons = new QHBoxLayout(operations);
    auto* ok = new QPushButton(operations);
    ok->setObjectName(xfHelpControlName(IdOk));
    ok->setDefault(true);
    auto* cancel = new QPushButton(operations);
    cancel->setObjectName(xfHelpControlName(IdCancel));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addWidget(operations);

    connect(ok, &QPushButton::clicked, this, &xfCustomizationKeyDialog::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // clicked and textEdited report user actions only. The setChecked and setText calls in
    // UpdateData and in the handlers therefore neither mark the key as changed nor call a handler
    // again.
    for (int id : {IdCompany, IdGroup, IdLanguage, IdUser, IdFunctionKey, IdOption, IdMenuFunction})
        connect(box(id), &QCheckBox::clicked, this, &xfCustomizationKeyDialog::OnKeyBoxClicked);
    for (int id : {IdUserName, IdLanguageName, IdDisplayFileName, IdRecordFormatName, IdFieldName, IdMenuFunctionName,
                   IdFunctionKeyName, IdOptionName, IdCompanyName, IdGroupName})
        connect(edit(id), &QLineEdit::textEdited, this, &xfCustomizationKeyDialog::OnKeyBoxClicked);
    for (int id : {IdDisplayFile, IdRecordFormat, IdField})
        connect(box(id), &QCheckBox::clicked, this, &xfCustomizationKeyDialog::OnObjectBoxClicked);
    connect(box(IdStandard), &QCheckBox::clicked, this, &xfCustomizationKeyDialog::OnStandardClicked);
}

xfCustomizationKeyDialog::~xfCustomizationKeyDialog() = default;

// The search goes down through the group boxes and matches both type and name. It gives null for
// an id that is not a check box, and callers use the result untested, so pass only ids the
// constructor made as boxes.
QCheckBox* xfCustomizationKeyDialog::box(int id) const
{
    return findChild<QCheckBox*>(xfHelpControlName(id));
}

QLineEdit* xfCustomizationKeyDialog::edit(int id) const
{
    return findChild<QLineEdit*>(xfHelpControlName(id));
}

int xfCustomizationKeyDialog::OnInitDialog()
{
    xfBaseDialog::OnInitDialog();
    xfSetHelpControlTexts(this, {
        {IdFunctionGroup, 58059, "Estremi Funzione"}, {IdDisplayFile, 58049, "File Video"},
        {IdRecordFormat, 58050, "Formato Record"},    {IdField, 58051, "Campo"},
        {IdFunctionKey, 58052, "Tasto Funzione"},     {IdOption, 58053, "Opzione"},
        {IdMenuFunction, 58054, "Funzione Menu"},     {IdOwnerGroup, 58060, "Estremi Personalizzazione"},
        {IdStandard, 58046, "Funzione Standard"},     {IdCompany, 58055, "Sis.informativo"},
        {IdLanguage, 58056, "Lingua"},                {IdGroup, 58057, "Gruppo"},
        {IdUser, 58005, "Utente"},                    {IdOperations, 58058, "Operazioni"},
        {IdOk, 58047, "&Imposta"},                    {IdCancel, 58048, "&Esci / Annulla"},
    });
    // A disabled box still shows the flag and keeps its state, so UpdateData(true) reads back the
    // value the key came with.
    if (!xfCurrentSessionConfig().QVADDHLS)
        box(IdStandard)->setEnabled(false);
    UpdateData(false);
    return 1;
}

// Both directions run over the same two tables of ids and pointers into m_keys, so a row added to
// a table is shown and saved alike. m_changed is in neither table; the handlers alone set it here.
void xfCustomizationKeyDialog::UpdateData(bool save)
{
    struct Flag
    {
        int id;
        int* flag;
    };
    const Flag flags[] = {{IdStandard, &m_keys.m_standard},
                          {IdDisplayFile, &m_keys.m_displayFileSelected},
                          {IdRecordFormat, &m_keys.m_recordFormatSelected},
                          {IdField, &m_keys.m_fieldSelected},
                          {IdFunctionKey, &m_keys.m_functionKeySelected},
                          {IdMenuFunction, &m_keys.m_menuFunctionSelected},
                          {IdOption, &m_keys.m_optionSelected},
                          {IdCompany, &m_keys.m_informationSystemSelected},
                          {IdLanguage, &m_keys.m_languageSelected},
                          {IdGroup, &m_keys.m_groupSelected},
                          {IdUser, &m_keys.m_userSelected}};
    struct Text
    {
        int id;
        QString* text;
    };
    // The function-key edit is not bound to the key.
    const Text texts[] = {{IdDisplayFileName, &m_keys.m_displayFile}, {IdRecordFormatName, &m_keys.m_recordFormat},
                          {IdFieldName, &m_keys.m_field},             {IdOptionName, &m_keys.m_option},
                          {IdMenuFunctionName, &m_keys.m_menuFunction}, {IdCompanyName, &m_keys.m_informationSystem},
                          {IdLanguageName, &m_keys.m_language},        {IdGroupName, &m_keys.m_group},
                          {IdUserName, &m_keys.m_user},                {IdLibrary, &m_keys.m_library}};
    for (const Flag& f : flags) {
        // The flags are ints: any value but 0 shows as checked, and saving brings it back as 1.
        if (save)
            *f.flag = box(f.id)->isChecked() ? 1 : 0;
        else
            box(f.id)->setChecked(*f.flag != 0);
    }
    for (const Text& t : texts) {
        if (save)
            *t.text = edit(t.id)->text();
        else
            edit(t.id)->setText(*t.text);
    }
}

// Serves the owner boxes as well as the edits, whose signal arguments the slot ignores. The mark
// stays set even if the user puts the old value back.
void xfCustomizationKeyDialog::OnKeyBoxClicked()
{
    m_keys.m_changed = 1;
}

// Keeps the three object boxes in a combination the key can hold: anything with the display file,
// or the field alone. Clearing the file while the format is on, for example, switches the file on
// again and the field with it.
void xfCustomizationKeyDialog::OnObjectBoxClicked()
{
    m_keys.m_changed = 1;
    QCheckBox* file = box(IdDisplayFile);
    QCheckBox* format = box(IdRecordFormat);
    QCheckBox* field = box(IdField);
    if (file->isChecked())
        return;
    if (format->isChecked()) {
        // A format is always named within its display file, and alone it
        // names the field help of the format.
        file->setChecked(true);
        if (!field->isChecked())
            field->setChecked(true);
    } else if (!field->isChecked()) {
        // With all three boxes off the key would name no object, so clearing the last one brings
        // back all three.
        file->setChecked(true);
        format->setChecked(true);
        field->setChecked(true);
    }
}

// Runs when the standard box is set and also when it is cleared; either way the user, group and
// company boxes go off. The language box and the owner texts stay as they are.
void xfCustomizationKeyDialog::OnStandardClicked()
{
    m_keys.m_changed = 1;
    box(IdUser)->setChecked(false);
    box(IdGroup)->setChecked(false);
    box(IdCompany)->setChecked(false);
}

// The key is read first because the tests look at m_keys, not at the controls. A refused key
// leaves the dialog open for correction.
void xfCustomizationKeyDialog::OnOK()
{
    UpdateData(true);
    // A generic field such as "CUS*" passes only with the file and format boxes off and the
    // standard box on. The test looks at the text, whether or not the field box is checked.
    if (generic(m_keys.m_field)) {
        if (m_keys.m_displayFileSelected || m_keys.m_recordFormatSelected) {
            xfMessageBox(xfLoadResourceString(57371), xfMbOk | xfMbIconInformation);
            return;
        }
        if (!m_keys.m_standard) {
            xfMessageBox(xfLoadResourceString(57372), xfMbOk | xfMbIconInformation);
            return;
        }
    }
    accept();
}
