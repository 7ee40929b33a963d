/*
 * Builds the connection form in code and moves values between three places: the stored profile,
 * the public fields and the controls. The constructor fills the fields from the profile,
 * OnInitDialog puts them into the controls, and accept reads them back, saves them and selects the
 * conversion tables. DoModal must therefore run OnInitDialog itself when an answerer replaces the
 * event loop. The installed asker hands the confirmed fields to the setup code.
 */
#include "setup/CZQDConnectionPropertiesDialog.h"

#include "setup/core/CZQDConnectionProfile.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

CZQDConnectionPropertiesDialog::Answerer& answerer()
{
    // Built at the first call, so setting it during static initialisation does not depend on the
    // order of source files. One answerer serves all dialogs of the process.
    static CZQDConnectionPropertiesDialog::Answerer a;
    return a;
}

// The parent widget owns both the label and the edit. The object name joins "ctl" and the id, so
// id 4600 gives "ctl4600" and findChild can reach the control.
QLineEdit* addEdit(QWidget* parent, QFormLayout* form, const QString& label, int id)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("ctl%1").arg(id));
    auto* text = new QLabel(label, parent);
    text->setBuddy(edit);
    form->addRow(text, edit);
    return edit;
}

} // namespace

void CZQDConnectionPropertiesDialog::SetAnswerer(Answerer a)
{
    answerer() = std::move(a);
}

CZQDConnectionPropertiesDialog::CZQDConnectionPropertiesDialog(QWidget* parent)
    : xfBaseDialog(IDD, parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_systemEdit = addEdit(this, form, QStringLiteral("Nome/indirizzo AS400"), IdSystemName);
    m_userEdit = addEdit(this, form, QStringLiteral("Utente"), IdUser);
    m_passwordEdit = addEdit(this, form, QStringLiteral("Password"), IdPassword);
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_sessionEdit = addEdit(this, form, QStringLiteral("Nome sessione"), IdSessionName);
    m_serialEdit = addEdit(this, form, QStringLiteral("Matricola AS400"), IdSerialName);
    m_tables = new QComboBox(this);
    m_tables->setObjectName(QStringLiteral("ctl%1").arg(IdConversionTables));
    // The position in this list is the stored value: 1 stands for "280/437 IT-1". Inserting or
    // reordering entries would change the meaning of saved profiles, and the upper bound in
    // OnInitDialog has to follow the length.
    m_tables->addItems({QStringLiteral("Default"), QStringLiteral("280/437 IT-1"), QStringLiteral("280/850 IT-2"),
                        QStringLiteral("037/437 US-US"), QStringLiteral("037/850 US-IT")});
    auto* tablesLabel = new QLabel(QStringLiteral("Tabella conversione caratteri"), this);
    tablesLabel->setBuddy(m_tables);
    form->addRow(tablesLabel, m_tables);
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Annulla"), QDialogButtonBox::RejectRole);
    ok->setObjectName(QStringLiteral("ctl%1").arg(IdOk));
    cancel->setObjectName(QStringLiteral("ctl%1").arg(IdCancel));
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CZQDConnectionPropertiesDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CZQDConnectionPropertiesDialog::reject);
    layout->addWidget(buttons);
    m_title.SetText(QStringLiteral("Proprietà della connessione TCP/IP"));

    CZQDConnectionProfile profile;
    m_systemName = profile.m_systemName;
    m_user = profile.m_user;
    m_password = profile.m_password;
    m_sessionName = profile.m_sessionName;
    m_serialName = profile.m_serialName;
    m_conversionTablePair = profile.m_conversionTablePair;
    m_profilePath = profile.GetFileName();
    // Selected already here, so a cancelled dialog still leaves the stored pair selected.
    xfSelectConversionTables(m_conversionTablePair);
}

CZQDConnectionPropertiesDialog::~CZQDConnectionPropertiesDialog() = default;

int CZQDConnectionPropertiesDialog::OnInitDialog()
{
    xfBaseDialog::OnInitDialog();
    // The base captions the standard buttons; this dialog's are its own.
    setWindowTitle(QStringLiteral("Proprietà della connessione TCP/IP"));
    m_systemEdit->setText(m_systemName);
    m_userEdit->setText(m_user);
    m_passwordEdit->setText(m_password);
    m_sessionEdit->setText(m_sessionName);
    m_serialEdit->setText(m_serialName);
    // A stored number outside the list is clamped, 7 to 4 and -1 to 0, so the box does not end up
    // blank.
    m_tables->setCurrentIndex(qBound(0, m_conversionTablePair, 4));
    m_systemEdit->setFocus();
    return 1;
}

void CZQDConnectionPropertiesDialog::exchangeFromControls()
{
    m_systemName = m_systemEdit->text();
    m_user = m_userEdit->text();
    m_password = m_passwordEdit->text();
    m_sessionName = m_sessionEdit->text();
    m_serialName = m_serialEdit->text();
    m_conversionTablePair = m_tables->currentIndex();
}

void CZQDConnectionPropertiesDialog::accept()
{
    exchangeFromControls();
    // Opens the profile by the path remembered in the constructor, then overwrites the six edited
    // values before Save.
    CZQDConnectionProfile profile(m_profilePath);
    profile.m_systemName = m_systemName;
    profile.m_user = m_user;
    profile.m_password = m_password;
    profile.m_sessionName = m_sessionName;
    profile.m_serialName = m_serialName;
    profile.m_conversionTablePair = m_conversionTablePair;
    profile.Save();
    xfSelectConversionTables(m_conversionTablePair);
    if (profile.GetFileName().indexOf(QLatin1String("zqdcnct"), 0, Qt::CaseInsensitive) > 0)
        profile.WriteIniTwin();
    xfBaseDialog::accept();
}

int CZQDConnectionPropertiesDialog::DoModal()
{
    if (answerer()) {
        OnInitDialog();
        const int answer = answerer()(*this);
        if (answer == IdOk)
            accept();
        // Any answer but IdOk counts as cancel, and reject() is not called on this path.
        return answer == IdOk ? IdOk : IdCancel;
    }
    return exec() == QDialog::Accepted ? IdOk : IdCancel;
}

void xfInstallConnectionPropertiesDialog()
{
    xfSetConnectionPropertiesAsker([](CZQDConnectionProfile& profile) {
        // The dialog starts from the stored profile, not from the values in the caller's object,
        // which stays untouched on cancel.
        CZQDConnectionPropertiesDialog dialog;
        if (dialog.DoModal() != CZQDConnectionPropertiesDialog::IdOk)
            return 0;
        profile.m_systemName = dialog.m_systemName;
        profile.m_user = dialog.m_user;
        profile.m_password = dialog.m_password;
        profile.m_sessionName = dialog.m_sessionName;
        profile.m_serialName = dialog.m_serialName;
        profile.m_conversionTablePair = dialog.m_conversionTablePair;
        return 1;
    });
}
