/*
 * Builds a small modal prompt with a hidden edit and an OK button, and hands the typed text over
 * as UTF-8. Controls are found again by their object name, "ctl" plus the id, so the names set in
 * the constructor must match the lookups.
 */
#include "attachments/xfPinDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

xfPinDialog::xfPinDialog(QWidget* parent) : xfBaseDialog(2082, parent)
{
    setObjectName(QStringLiteral("pinDialog"));
    auto* layout = new QVBoxLayout(this);
    auto* prompt = new QLabel(QStringLiteral("Insert Pin or Passphrase"), this);
    prompt->setObjectName(QStringLiteral("ctl%1").arg(IdPrompt));
    prompt->setAlignment(Qt::AlignHCenter);
    layout->addWidget(prompt);
    auto* pin = new QLineEdit(this);
    pin->setObjectName(QStringLiteral("ctl%1").arg(IdPin));
    pin->setEchoMode(QLineEdit::Password);
    layout->addWidget(pin);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ctl%1").arg(IdOk));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok);
    m_title.SetText(QStringLiteral("Insert Pin Or Passphrase"));
}

int xfPinDialog::OnInitDialog()
{
    xfBaseDialog::OnInitDialog();
    // Looks up "ctl1029", the name the constructor gave the edit.
    if (auto* pin = findChild<QLineEdit*>(QStringLiteral("ctl%1").arg(IdPin)))
        pin->setFocus();
    return 1;
}

void xfPinDialog::showEvent(QShowEvent* event)
{
    xfBaseDialog::showEvent(event);
    // The PIN is typed at once: the dialog takes the keyboard itself (there
    // may be no window manager to give it) and the edit has it.
    activateWindow();
    if (auto* pin = findChild<QLineEdit*>(QStringLiteral("ctl%1").arg(IdPin)))
        pin->setFocus(Qt::ActiveWindowFocusReason);
}

// To be called once after the dialog is accepted: the edit is cleared on the way out, so a second
// call gives an empty array, just as an untouched edit does.
QByteArray xfPinDialog::TakePin()
{
    auto* pin = findChild<QLineEdit*>(QStringLiteral("ctl%1").arg(IdPin));
    if (!pin)
        return {};
    const QByteArray text = pin->text().toUtf8();
    pin->clear();
    return text;
}
