#include "host/ui/xfAuthenticationRequestDialog.h"

#include "environment/xf400EnvironmentControl.h"
#include "foundation/xfResourceStrings.h"
#include "host/xfSignOnServices.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QValidator>

namespace {

// The labels keep an English text of their own for a table that lacks them.
// Typed letters become upper case, as the form's upper-case edits do.
class UpperCaseValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

void setId(QWidget* w, int id)
{
    w->setObjectName(QStringLiteral("ctl%1").arg(id));
}

bool saveLastUser()
{
    return xfGetEnvironment()->m_uiSwitches[4] != 0;
}

bool speechOn()
{
    return xfGetEnvironment()->m_EnableSpeak != 0;
}

} // namespace

xfAuthenticationRequestDialog::xfAuthenticationRequestDialog(int templateId, int bitmapLayout, QWidget* parent)
    : xfBaseDialog(templateId, parent)
    , m_bitmapLayout(bitmapLayout)
{
    m_exchange.m_alternativeWait = bitmapLayout != 0;
    m_exchange.m_context = this;
    m_exchange.m_onDataChanged = [](void* self) {
        static_cast<xfAuthenticationRequestDialog*>(self)->UpdateData(false);
    };
    m_hostBox = new QComboBox(this);
    m_hostBox->setEditable(true);
    m_hostBox->setInsertPolicy(QComboBox::NoInsert);
    setId(m_hostBox, IdHost);
    m_userEdit = new QLineEdit(this);
    m_userEdit->setValidator(new UpperCaseValidator(m_userEdit));
    setId(m_userEdit, IdUser);
    m_passwordEdit = new QLineEdit(this);
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    setId(m_passwordEdit, IdPassword);
    m_systemLabelCtl = new QLabel(this);
    setId(m_systemLabelCtl, IdSystemLabel);
    m_userLabelCtl = new QLabel(this);
    setId(m_userLabelCtl, IdUserLabel);
    m_passwordLabelCtl = new QLabel(this);
    setId(m_passwordLabelCtl, IdPasswordLabel);
    m_ok = new QPushButton(bitmapLayout ? QStringLiteral("Login") : QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    m_ok->setObjectName(QStringLiteral("ctl1"));
    m_cancel = new QPushButton(bitmapLayout ? QStringLiteral("Cancel") : QStringLiteral("Annulla"), this);
    m_cancel->setObjectName(QStringLiteral("ctl2"));
    if (bitmapLayout) {
        m_version = new QLabel(this);
        setId(m_version, IdVersion);
    }
    setTabOrder(m_hostBox, m_userEdit);
    setTabOrder(m_userEdit, m_passwordEdit);
    setTabOrder(m_passwordEdit, m_ok);
    setTabOrder(m_ok, m_cancel);
    m_hostBox->installEventFilter(this);
    if (m_hostBox->lineEdit())
        m_hostBox->lineEdit()->installEventFilter(this);
    m_userEdit->installEventFilter(this);
    m_passwordEdit->installEventFilter(this);
    connect(m_ok, &QPushButton::clicked, this, &xfAuthenticationRequestDialog::OnOK);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    buildLayout();
}

xfAuthenticationRequestDialog::~xfAuthenticationRequestDialog()
{
    m_data.password.fill(QLatin1Char('\0'));
}

int xfAuthenticationRequestDialog::OnInitDialog()
{
    if (!saveLastUser())
        m_data.user.clear();
    m_systemLabel = xfLoadResourceString(58000, QStringLiteral("System"));
    m_userLabel = xfLoadResourceString(58001, QStringLiteral("User"));
    m_passwordLabel = xfLoadResourceString(58002, QStringLiteral("Password"));
    m_title.LoadWithDefault(59001);
    if (speechOn())
        xfGetSignOnServices().Speak(m_title.Text());
    // The caption and the OK and Cancel texts.
    xfBaseDialog::OnInitDialog();

    xf400EnvironmentControl& env = *xfGetEnvironment();
    QStringList hosts;
    env.LoadHostList(hosts);
    m_hostBox->clear();
    for (const QString& h : hosts)
        if (!h.isEmpty())
            m_hostBox->addItem(h);
    // The entries keep their port and scheme: the one that names the preset
    // system as a whole is chosen, else one of its host name alone (a list
    // written before ports were kept), else the first.
    int match = m_hostBox->findText(m_data.host, Qt::MatchFixedString);
    if (match < 0) {
        const QString hostName =
            xf400EnvironmentControl::SplitSystemName(m_data.host, nullptr).section(QLatin1Char(':'), 0, 0);
        match = m_hostBox->findText(hostName, Qt::MatchFixedString);
    }
    m_hostBox->setCurrentIndex(match >= 0 ? match : (m_hostBox->count() ? 0 : -1));
    if (m_hostBox->count() == 0)
        m_hostBox->setEditText(m_data.host);

    if (m_bitmapLayout) {
        m_hostBox->setFocus();
        m_version->setText(QStringLiteral("%1 Version %2")
                               .arg(QCoreApplication::applicationName(), QStringLiteral(QV_VERSION_STRING)));
        adjustSize();
        if (QScreen* s = QGuiApplication::primaryScreen())
            move(s->availableGeometry().center() - rect().center());
    }
    UpdateData(false);
    return 1;
}

// Labels and fields in a grid, the buttons below on the right (the bitmap
// form keeps its version text at their left and leaves room above the
// fields for its picture). Widths follow the font, so the form stays whole
// at any scale and with a larger desktop font.
void xfAuthenticationRequestDialog::buildLayout()
{
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->addWidget(m_systemLabelCtl, 0, 0);
    grid->addWidget(m_hostBox, 0, 1);
    grid->addWidget(m_userLabelCtl, 1, 0);
    grid->addWidget(m_userEdit, 1, 1);
    grid->addWidget(m_passwordLabelCtl, 2, 0);
    grid->addWidget(m_passwordEdit, 2, 1);
    grid->setColumnStretch(1, 1);
    const int fieldWidth = fontMetrics().averageCharWidth() * 28;
    for (QWidget* w : {static_cast<QWidget*>(m_hostBox), static_cast<QWidget*>(m_userEdit),
                       static_cast<QWidget*>(m_passwordEdit)})
        w->setMinimumWidth(fieldWidth);
    auto* buttons = new QHBoxLayout;
    if (m_version)
        buttons->addWidget(m_version);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* outer = new QVBoxLayout(this);
    if (m_bitmapLayout)
        outer->setContentsMargins(24, fontMetrics().height() * 4, 12, 8);
    outer->addLayout(grid);
    outer->addSpacing(fontMetrics().height() / 2);
    outer->addLayout(buttons);
    outer->setSizeConstraint(QLayout::SetMinimumSize);
}

void xfAuthenticationRequestDialog::UpdateData(bool save)
{
    if (save) {
        m_data.user = m_userEdit->text();
        m_data.password = m_passwordEdit->text();
        return;
    }
    m_userEdit->setText(m_data.user);
    m_passwordEdit->setText(m_data.password);
    m_systemLabelCtl->setText(m_systemLabel);
    m_userLabelCtl->setText(m_userLabel);
    m_passwordLabelCtl->setText(m_passwordLabel);
}

bool xfAuthenticationRequestDialog::eventFilter(QObject* watched, QEvent* event)
{
    const bool hostControl = watched == m_hostBox || (m_hostBox->lineEdit() && watched == m_hostBox->lineEdit());
    if (event->type() == QEvent::FocusOut && hostControl) {
        UpdateData(true);
        m_data.host = m_hostBox->currentText();
    } else if (event->type() == QEvent::FocusIn) {
        if (hostControl) {
            UpdateData(true);
            if (speechOn())
                xfGetSignOnServices().Speak(QStringLiteral("%1 %2").arg(m_systemLabel, m_hostBox->currentText()));
        } else if (watched == m_userEdit) {
            UpdateData(true);
            if (speechOn())
                xfGetSignOnServices().Speak(QStringLiteral("%1 %2").arg(m_userLabel, m_data.user));
        } else if (watched == m_passwordEdit) {
            UpdateData(true);
            // The password itself is never spoken.
            if (speechOn())
                xfGetSignOnServices().Speak(m_passwordLabel);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void xfAuthenticationRequestDialog::OnOK()
{
    UpdateData(true);
    // The box's text counts even when it never lost the focus (Enter).
    if (m_hostBox->hasFocus() || m_data.host.isEmpty())
        m_data.host = m_hostBox->currentText();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const xfSignOnExchange::Outcome outcome = m_exchange.Run(m_data);
    QApplication::restoreOverrideCursor();
    switch (outcome) {
    case xfSignOnExchange::Accepted:
        accept();
        break;
    case xfSignOnExchange::Cancelled:
        reject();
        break;
    case xfSignOnExchange::StayOpen:
        // Another try: the password is typed again over the old one.
        if (!m_data.host.isEmpty()) {
            // The dialog is the active window again after the message.
            activateWindow();
            m_passwordEdit->setFocus(Qt::OtherFocusReason);
            m_passwordEdit->selectAll();
        }
        break;
    }
}
