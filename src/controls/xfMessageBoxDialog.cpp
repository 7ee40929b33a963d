/*
 * Shows a message above a centred OK button. The label starts with a placeholder; OnInitDialog
 * replaces it with m_message through DoDataExchange, so the message must be set before the dialog
 * initialises.
 */
#include "controls/xfMessageBoxDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

xfMessageBoxDialog::xfMessageBoxDialog(QWidget* parent)
    : xfBaseDialog(6019, parent)
{
    setObjectName(QStringLiteral("xfMessageBoxDialog"));
    // The text: centred, wrapped, plain text with no link that opens.
    m_text = new QLabel(QStringLiteral("This is a message box dialog"), this);
    m_text->setObjectName(QStringLiteral("ctl7212"));
    // Plain text shows markup in a message as typed instead of rendering it.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    m_text->setOpenExternalLinks(false);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ctl1"));
    // As the default button, OK also answers the Enter key.
    ok->setDefault(true);
    buttons->setCenterButtons(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    // The stretch of 1 gives spare height to the text, keeping the button row at the bottom.
    layout->addWidget(m_text, 1);
    layout->addWidget(buttons);
    m_titleId = 59020;
    // The caption is there before the box is first shown (tests read it).
    m_title.LoadWithDefault(m_titleId, QString());
    setWindowTitle(m_title.Text());
}

xfMessageBoxDialog::~xfMessageBoxDialog() = default;

int xfMessageBoxDialog::OnInitDialog()
{
    xfBaseDialog::OnInitDialog();
    DoDataExchange(0);
    return 1;
}

void xfMessageBoxDialog::DoDataExchange(int save)
{
    // Saving copies the label back into m_message; loading overwrites the label, and an empty
    // message blanks it.
    if (save)
        m_message = m_text->text();
    else
        m_text->setText(m_message);
}
