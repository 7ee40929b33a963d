/*
 * Runs a dialog's one-time setup and captions controls found by number. The first show leads
 * through setVisible to OnInitDialog, which sets the window title and fills the OK and Cancel
 * buttons from the string table, with a built-in text where the table gives an empty one.
 */
#include "bars/xfBaseDialog.h"

#include "foundation/xfResourceStrings.h"

QWidget* xfGetDlgItem(QWidget* parent, int controlId)
{
    return parent ? parent->findChild<QWidget*>(QStringLiteral("ctl%1").arg(controlId)) : nullptr;
}

void xfSetChildText(QWidget* parent, int controlId, const QString& text)
{
    if (QWidget* control = xfGetDlgItem(parent, controlId))
        control->setProperty("text", text);
}

xfBaseDialog::xfBaseDialog(int templateId, QWidget* parent)
    : QDialog(parent)
    , m_templateId(templateId)
{
    setModal(true);
}

xfBaseDialog::~xfBaseDialog() = default;

void xfBaseDialog::setVisible(bool visible)
{
    // The flag goes up before OnInitDialog runs, so an override that shows the dialog itself does
    // not start the setup twice.
    if (visible && !m_initialised) {
        m_initialised = true;
        OnInitDialog();
    }
    QDialog::setVisible(visible);
}

int xfBaseDialog::OnInitDialog()
{
    m_initialised = true;
    if (m_titleId)
        m_title.LoadWithDefault(m_titleId, m_title.Text());
    // Always: a dialog that loaded no title shows an empty caption.
    setWindowTitle(m_title.Text());
    SetControlText(IdOk, 58029, QStringLiteral("OK"));
    SetControlText(IdCancel, 58028, QStringLiteral("Annulla"));
    return 1;
}

void xfBaseDialog::SetControlText(int controlId, int stringId, const QString& def)
{
    if (!xfGetDlgItem(this, controlId))
        return;
    const QString text = xfLoadResourceString(stringId);
    xfSetChildText(this, controlId, text.isEmpty() ? def : text);
}
