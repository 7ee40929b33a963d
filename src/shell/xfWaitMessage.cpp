/*
 * Shows an icon beside a text in a small titled dialog; the base's Show calls ExchangeText on each
 * call and Place only when the box is not up yet, so the label holds its text before the box is
 * centred.
 */
#include "shell/xfWaitMessage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>

xfWaitMessage::xfWaitMessage(QWidget* owner)
    : xfWaitBox(owner)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("ctl2196"));
    m_icon->setPixmap(QPixmap(QStringLiteral(":/images/wait2196.png")));
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("ctl%1").arg(IdText));
    // Without this, a message that looks like markup would be drawn as rich text.
    m_label->setTextFormat(Qt::PlainText);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 24, 12);
    layout->setSpacing(14);
    layout->addWidget(m_icon);
    layout->addWidget(m_label, 1);
}

void xfWaitMessage::ExchangeText()
{
    m_label->setText(m_text);
    adjustSize();
}

void xfWaitMessage::Place()
{
    adjustSize();
    if (QWidget* owner = m_ownerWindow ? m_ownerWindow.data() : m_owner.data())
        move(owner->frameGeometry().center() - rect().center());
}
