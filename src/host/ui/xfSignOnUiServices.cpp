#include "host/ui/xfSignOnUiServices.h"

#include "host/ui/xfAuthenticationRequestDialog.h"
#include "host/ui/xfMessageBox.h"

#include <QApplication>
#include <QLabel>

xfSignOnUiServices::xfSignOnUiServices() = default;
xfSignOnUiServices::~xfSignOnUiServices() = default;

int xfSignOnUiServices::MessageBox(const QString& text, int kind)
{
    return xfShowMessageBox(m_activeDialog ? m_activeDialog : QApplication::activeWindow(), text, kind);
}

void xfSignOnUiServices::ShowWait(const QString& text, bool)
{
    if (!m_wait) {
        auto* label = new QLabel;
        label->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        label->setMargin(16);
        m_wait.reset(label);
    }
    static_cast<QLabel*>(m_wait.get())->setText(text.isEmpty() ? QStringLiteral("Attendere prego...") : text);
    m_wait->show();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void xfSignOnUiServices::HideWait()
{
    m_wait.reset();
}

bool xfSignOnUiServices::RunSignOnDialog(xfSignOnData& data, bool bitmapLayout)
{
    xfAuthenticationRequestDialog dialog(bitmapLayout ? 6028 : 6006, bitmapLayout ? 1 : 0);
    dialog.m_data = data;
    m_activeDialog = &dialog;
    const int result = dialog.exec();
    m_activeDialog = nullptr;
    if (result != QDialog::Accepted)
        return false;
    data = dialog.m_data;
    return true;
}

void xfInstallSignOnUiServices()
{
    static xfSignOnUiServices services;
    xfSetSignOnServices(&services);
}
