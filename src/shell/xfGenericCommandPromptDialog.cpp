/*
 * Asks the user for one command line in a modal dialog. The constructor builds the field and
 * buttons, the first showing fills in the texts and the preset command, and accepting copies the
 * field back into m_command, which is both input and result.
 */
#include "shell/xfGenericCommandPromptDialog.h"

#include "foundation/xfResourceStrings.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

xfGenericCommandPromptDialog::xfGenericCommandPromptDialog(QWidget* parent)
    : QDialog(parent)
{
    setModal(true);
    setObjectName(QStringLiteral("commandPromptDialog"));
    m_titleText.LoadWithDefault(59003, QStringLiteral("Prompt esecuzione comandi"));
    m_labelText.LoadWithDefault(IdLabel, QStringLiteral("Comando"));
    auto* form = new QFormLayout(this);
    auto* label = new QLabel(m_labelText.Text(), this);
    label->setObjectName(QStringLiteral("ctl%1").arg(IdLabel));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("ctl%1").arg(IdCommand));
    m_edit->setMinimumWidth(360);
    // Typed in upper case, as the host reads its commands.
    connect(m_edit, &QLineEdit::textEdited, m_edit, [this](const QString& text) {
        // setText moves the cursor to the end, so its position is put back for typing in mid-text.
        // setText does not emit textEdited, so this handler does not call itself.
        const int at = m_edit->cursorPosition();
        m_edit->setText(text.toUpper());
        m_edit->setCursorPosition(at);
    });
    label->setBuddy(m_edit);
    form->addRow(label, m_edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ctl1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("ctl2"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

void xfGenericCommandPromptDialog::setVisible(bool visible)
{
    // Later showings keep what the field holds; an m_command changed after the first one is not
    // picked up.
    if (visible && !m_initialised) {
        m_initialised = true;
        setWindowTitle(m_titleText.Text());
        xfResourceString cancel;
        cancel.LoadWithDefault(58028, QStringLiteral("Annulla"));
        if (auto* b = findChild<QPushButton*>(QStringLiteral("ctl2")))
            b->setText(cancel.Text());
        // Shown as given: the upper-casing handler reacts to user edits alone.
        m_edit->setText(m_command);
        m_edit->selectAll();
        m_edit->setFocus();
    }
    QDialog::setVisible(visible);
}

void xfGenericCommandPromptDialog::accept()
{
    // Stored before the base class closes the dialog and signals acceptance; Cancel leaves
    // m_command unchanged.
    m_command = m_edit->text();
    QDialog::accept();
}
