/*
 * Shows a field's properties in a modal dialog whose tab pages are themselves dialogs used as
 * child widgets. xfShowFieldProperties fills the dialog's members and runs it; OnInitDialog then
 * creates the pages that m_pages selects and passes those members on. Members changed after that
 * do not reach the pages, and the page getters answer null before it.
 */
#include "controls/xfPropertiesDlg.h"

#include "bars/xfDialogRunner.h"
#include "controls/xfFieldProperties.h"
#include "controls/xfModelProperties.h"
#include "foundation/xfResourceStrings.h"
#include "model/xfFieldModel.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

QString xfPropertiesFormatName(const QString& format)
{
    // Takes off one prefix and minds the case: "QVORDERS" gives "ORDERS", "qvorders" stays as it
    // is.
    return format.startsWith(QLatin1String("QV")) ? format.mid(2) : format;
}

xfPropertiesDlg::xfPropertiesDlg(QWidget* parent)
    : xfBaseDialog(2064, parent)
{
    m_titleId = 59024;
    m_title.SetText(QStringLiteral("Proprietà"));
    setObjectName(QStringLiteral("xfPropertiesDlg"));
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("ctl%1").arg(IdTabWindow));
    m_tabs->setFocusPolicy(Qt::TabFocus);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ctl%1").arg(IdOk));
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addWidget(buttons);
}

xfPropertiesDlg::~xfPropertiesDlg() = default;

int xfPropertiesDlg::OnInitDialog()
{
    xfBaseDialog::OnInitDialog();
    // The pages are child windows of the tab window, not dialogs of their
    // own; each is filled from the model before it is shown.
    if (m_pages & FieldPage) {
        m_fieldPage = new xfFieldProperties(m_tabs);
        // Drops the dialog window flag; with it the page would be a top-level window of its own.
        m_fieldPage->setWindowFlags(Qt::Widget);
        m_fieldPage->ReadValues(m_model);
        m_fieldPage->m_format = m_format;
        m_fieldPage->OnInitDialog();
        m_tabs->addTab(m_fieldPage, xfLoadResourceString(58051, QStringLiteral("Field")));
    }
    if (m_pages & ModelPage) {
        m_modelPage = new xfModelProperties(m_tabs);
        m_modelPage->setWindowFlags(Qt::Widget);
        // These three decide whether ReadValues takes the field's value at all, so they are set
        // before it is called.
        m_modelPage->m_showValue = m_showValue;
        m_modelPage->m_valueFromWindow = m_valueFromWindow;
        m_modelPage->m_hideValue = m_hideValue;
        m_modelPage->ReadValues(m_model);
        m_modelPage->OnInitDialog();
        m_tabs->addTab(m_modelPage, xfLoadResourceString(58105, QStringLiteral("Model")));
    }
    m_tabs->setCurrentIndex(0);
    return 1;
}

void xfShowFieldProperties(QWidget* parent, xfFieldModel* field, const QString& format, bool hideValue)
{
    if (!field)
        return;
    // Over the control's window, so that it stays above it.
    xfPropertiesDlg dialog(parent ? parent->window() : nullptr);
    dialog.m_model = field;
    dialog.m_format = xfPropertiesFormatName(format);
    dialog.m_hideValue = hideValue ? 1 : 0;
    // The keyboard goes back where it was once the dialog is closed.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    xfRunModalDialog(dialog);
    // The pointer is null when nothing had the focus or when that widget was destroyed while the
    // dialog ran. A hidden or disabled widget could not take the keyboard.
    if (!focused || QApplication::focusWidget() == focused || !focused->isVisible() || !focused->isEnabled())
        return;
    // The window is activated first, because focus set in an inactive window takes effect once
    // that window becomes active.
    focused->window()->activateWindow();
    focused->setFocus(Qt::OtherFocusReason);
}
