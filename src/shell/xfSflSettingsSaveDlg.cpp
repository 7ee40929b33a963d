/*
 * Asks for the description, the keys and the flags under which a customisation is saved, and hands
 * them back in public members. The constructor builds the controls and names them after their ids,
 * OnInitDialog finds them by those names to set texts and starting values, and accept copies the
 * edited values back. One table of key rows drives all three steps, so a key is described in a
 * single place. The caller fills the members before the dialog is initialised and reads them after
 * OK; Cancel does not copy the controls back.
 */
#include "shell/xfSflSettingsSaveDlg.h"

#include "foundation/xfResourceStrings.h"
#include "foundation/xfMessageBoxHook.h"
#include "host/ui/xfMessageBox.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// One key of the customisation: its toggle button, its edit field, and its label as a resource id
// with a fallback text. The member pointers let one loop reach different members of xfCustomKeys:
// in the "Lingua" row, m_keys.*r.value is m_keys.m_language.
struct KeyRow {
    int toggleId, editId, stringId;
    const char* def;
    int xfCustomKeys::*selected;
    QString xfCustomKeys::*value;
};
// The order here is the order of the rows on screen, from the top down.
const KeyRow kKeyRows[] = {
    {xfSflSettingsSaveDlg::IdInfoSystemKey, xfSflSettingsSaveDlg::IdInfoSystem, 58055, "Sis.informativo",
     &xfCustomKeys::m_informationSystemSelected, &xfCustomKeys::m_informationSystem},
    {xfSflSettingsSaveDlg::IdLanguageKey, xfSflSettingsSaveDlg::IdLanguage, 58056, "Lingua",
     &xfCustomKeys::m_languageSelected, &xfCustomKeys::m_language},
    {xfSflSettingsSaveDlg::IdGroupKey, xfSflSettingsSaveDlg::IdGroup, 58057, "Gruppo", &xfCustomKeys::m_groupSelected,
     &xfCustomKeys::m_group},
    {xfSflSettingsSaveDlg::IdUserKey, xfSflSettingsSaveDlg::IdUser, 58005, "Utente", &xfCustomKeys::m_userSelected,
     &xfCustomKeys::m_user},
};

// Names the control after its id, so IdDescription becomes "ctl7426". The findChild calls in
// OnInitDialog build the same string, so the pattern must stay the same in both places.
template <typename T>
T* named(QWidget* w, T* child, int id)
{
    child->setObjectName(QStringLiteral("ctl%1").arg(id));
    Q_UNUSED(w);
    return child;
}

// textEdited fires for the user's typing but not for setText, so the call below does not start the
// handler again, and values filled in by OnInitDialog keep their case. setText also moves the
// cursor to the end, so its position is saved and put back: after typing x between "AB" and "CD"
// it stays at 3.
void upperCaseAsTyped(QLineEdit* e)
{
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& text) {
        const int at = e->cursorPosition();
        e->setText(text.toUpper());
        e->setCursorPosition(at);
    });
}
} // namespace

xfSflSettingsSaveDlg::xfSflSettingsSaveDlg(QWidget* parent)
    : xfBaseDialog(7424, parent)
{
    setObjectName(QStringLiteral("settingsSaveDialog"));
    m_titleId = 59013;
    m_title.SetText(QStringLiteral("Quovane400 - Impostazione Estremi Di Personalizzazione"));
    auto* top = new QVBoxLayout(this);

    auto* operations = named(this, new QGroupBox(this), IdOperationsBox);
    auto* op = new QGridLayout(operations);
    auto* description = named(this, new QLineEdit(operations), IdDescription);
    // The limit also cuts a longer description set by the program, not just typed text.
    description->setMaxLength(50);
    description->setMinimumWidth(320);
    op->addWidget(description, 0, 0, 1, 2);
    op->addWidget(named(this, new QCheckBox(operations), IdStandard), 1, 0);
    top->addWidget(operations);

    auto* keys = named(this, new QGroupBox(this), IdKeysBox);
    auto* k = new QGridLayout(keys);
    int row = 0;
    for (const KeyRow& r : kKeyRows) {
        auto* toggle = named(this, new QPushButton(keys), r.toggleId);
        // The pressed state of the button is the key's selected flag.
        toggle->setCheckable(true);
        auto* value = named(this, new QLineEdit(keys), r.editId);
        upperCaseAsTyped(value);
        k->addWidget(toggle, row, 0);
        k->addWidget(value, row, 1);
        ++row;
    }
    // The second frame of the keys in the template: kept for its id.
    auto* frame = named(this, new QGroupBox(keys), IdKeysBox2);
    frame->setFlat(true);
    frame->hide();
    top->addWidget(keys);

    auto* defaults = named(this, new QGroupBox(this), IdDefaultBox);
    auto* d = new QVBoxLayout(defaults);
    d->addWidget(named(this, new QCheckBox(defaults), IdDefault));
    top->addWidget(defaults);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ctl1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("ctl2"));
    // accept is virtual, so this connection reaches the override below, with its check of the
    // description.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    top->addWidget(buttons);
}

int xfSflSettingsSaveDlg::OnInitDialog()
{
    xfBaseDialog::OnInitDialog();
    auto title = [this](int id, int stringId, const char* def) {
        xfResourceString text;
        text.LoadWithDefault(stringId, QString::fromUtf8(def));
        if (auto* box = findChild<QGroupBox*>(QStringLiteral("ctl%1").arg(id)))
            box->setTitle(text.Text());
    };
    SetControlText(IdStandard, 58046, QStringLiteral("Funzione Standard"));
    SetControlText(IdDefault, 58202, QStringLiteral("Default"));
    SetControlText(IdOk, 58061, QStringLiteral("Salva"));
    SetControlText(IdCancel, 58048, QStringLiteral("&Esci / Annulla"));
    title(IdKeysBox, 58060, "Estremi Personalizzazione");
    title(IdKeysBox2, 58060, "Estremi Personalizzazione");
    title(IdOperationsBox, 58058, "Operazioni");
    title(IdDefaultBox, 58202, "Default");

    xfSetChildText(this, IdDescription, m_description);
    for (const KeyRow& r : kKeyRows) {
        SetControlText(r.toggleId, r.stringId, QString::fromUtf8(r.def));
        // Any non-zero flag shows as pressed; accept writes it back as 1.
        if (auto* toggle = findChild<QPushButton*>(QStringLiteral("ctl%1").arg(r.toggleId)))
            toggle->setChecked(m_keys.*r.selected != 0);
        xfSetChildText(this, r.editId, m_keys.*r.value);
    }
    if (auto* box = findChild<QCheckBox*>(QStringLiteral("ctl%1").arg(IdDefault)))
        box->setChecked(m_default != 0);

    // Only the levels "S" and "Y" may save a standard function.
    QWidget* standard = xfGetDlgItem(this, IdStandard);
    if (m_level != QLatin1Char('S') && m_level != QLatin1Char('Y')) {
        // Cleared here and not just in accept, so for these levels the flag is 0 even after
        // Cancel.
        m_keys.m_standard = 0;
        standard->setEnabled(false);
    }
    // With no level the keys are not the user's to choose.
    if (m_level == QLatin1Char(' ') || m_level.isNull())
        for (const KeyRow& r : kKeyRows) {
            // Disabled controls keep their contents, so accept still returns the keys as the
            // caller set them. A blank is the default level, so a caller that sets none gets this
            // state.
            xfGetDlgItem(this, r.toggleId)->setEnabled(false);
            xfGetDlgItem(this, r.editId)->setEnabled(false);
        }
    // The box starts unticked at every level, whatever m_keys.m_standard held: a standard function
    // has to be chosen anew each time.
    static_cast<QCheckBox*>(standard)->setChecked(false);
    if (m_hideDefault) {
        // The hidden check box still holds m_default, so accept hands back the same choice, as 0
        // or 1.
        xfGetDlgItem(this, IdDefault)->hide();
        xfGetDlgItem(this, IdDefaultBox)->hide();
    }
    xfGetDlgItem(this, IdDescription)->setFocus();
    return 1;
}

// The description is checked before any member is written, so a refused OK leaves the caller's
// values alone and the dialog open with the focus on the empty field.
void xfSflSettingsSaveDlg::accept()
{
    const QString description = xfGetDlgItem(this, IdDescription)->property("text").toString();
    if (description.isEmpty()) {
        xfShowMessageBox(this, xfLoadResourceString(57490), xfMbOk | xfMbIconError);
        xfGetDlgItem(this, IdDescription)->setFocus();
        return;
    }
    m_description = description;
    m_keys.m_standard = static_cast<QCheckBox*>(xfGetDlgItem(this, IdStandard))->isChecked() ? 1 : 0;
    for (const KeyRow& r : kKeyRows) {
        // The value is read back whether or not its toggle is pressed; the selected flag alone
        // tells whether the key was chosen.
        m_keys.*r.selected = static_cast<QPushButton*>(xfGetDlgItem(this, r.toggleId))->isChecked() ? 1 : 0;
        m_keys.*r.value = xfGetDlgItem(this, r.editId)->property("text").toString();
    }
    m_default = static_cast<QCheckBox*>(xfGetDlgItem(this, IdDefault))->isChecked() ? 1 : 0;
    QDialog::accept();
}
