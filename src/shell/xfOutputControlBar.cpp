/*
 * Shows error messages published by the environment as lines on a tab. The bar registers itself as
 * an observer when it is built; from then on OnUpdate filters what arrives and passes code 1 to
 * ShowError and code 2 to ClearErrors. These two change the user-message pane's text, its colours
 * and the message counter together, so the three stay in step. The pane class itself keeps the
 * newest line in view.
 */
#include "shell/xfOutputControlBar.h"
#include "foundation/xfHostInputLimits.h"

#include "environment/xf400EnvironmentControl.h"
#include "host/xfQuovane400Message.h"
#include "model/xfModelMessage.h"

#include <QPalette>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

xfOutputPane::xfOutputPane(int firstLine, QWidget* parent)
    : QPlainTextEdit(parent), m_lineCounter(firstLine)
{
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void xfOutputPane::AppendLine(const QString& text)
{
    // appendPlainText starts a new line unless the pane is empty.
    appendPlainText(xfCutHostTextForShow(text));
    // Paints at once instead of at the next turn of the event loop, so the line shows even if the
    // thread stays busy afterwards.
    repaint();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    // Counts on from the constructor's firstLine: the user pane starts at 1 and stands at 3 after
    // two lines.
    ++m_lineCounter;
}

xfOutputControlBar::xfOutputControlBar(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("xfOutputControlBar"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("59648"));
    m_tabs->setTabPosition(QTabWidget::South);
    layout->addWidget(m_tabs);

    m_sessionStatus = new xfOutputPane(0, m_tabs);
    m_sessionStatus->setObjectName(QString::number(IdSessionStatus));
    m_userMessage = new xfOutputPane(1, m_tabs);
    m_userMessage->setObjectName(QString::number(IdUserMessage));
    // Taken before the first error colours the pane; ShowError starts from this copy and
    // ClearErrors goes back to it.
    m_plainPalette = m_userMessage->palette();

    m_tabs->addTab(m_sessionStatus, QStringLiteral("Sessione Internet"));
    m_tabs->addTab(m_userMessage, QStringLiteral("Messaggi utente"));
    m_tabs->setCurrentIndex(0);
    // Without an environment the bar still works, but only for direct calls of ShowError and
    // ClearErrors.
    if (xf400EnvironmentControl* env = xfGetEnvironment())
        env->AddObserver(this);
}

// The observer base lets go of the environment.
xfOutputControlBar::~xfOutputControlBar() = default;

void xfOutputControlBar::ShowError(const QString& text)
{
    // The message as the host wrote it: a number before it would only say
    // how many came before on this screen.
    // Messages for the user: red on yellow, while there are any.
    QPalette palette = m_plainPalette;
    palette.setColor(QPalette::Text, QColor(255, 0, 0));
    palette.setColor(QPalette::Base, QColor(255, 255, 0));
    m_userMessage->setPalette(palette);
    m_userMessage->AppendLine(text);
    m_tabs->setCurrentWidget(m_userMessage);
    ++m_messageCounter;
}

void xfOutputControlBar::ClearErrors()
{
    m_userMessage->clear();
    m_userMessage->setPalette(m_plainPalette);
    m_messageCounter = 0;
}

void xfOutputControlBar::OnUpdate(xfObservedModel*, xfModelMessage* message)
{
    // The number must be checked before the cast below, which is unchecked.
    if (!message || message->GetMessageID() != xfModelMessage::ErrorMessage)
        return;
    auto* error = static_cast<xfErrorMessage*>(message);
    if (error->m_code == 1) {
        // With code 1 the data pointer is read as a host message. A null pointer still counts as a
        // message, with an empty text. Codes other than 1 and 2 change nothing.
        const auto* shown = reinterpret_cast<const xfQuovane400Message*>(error->m_data);
        ShowError(shown ? shown->m_text : QString());
    } else if (error->m_code == 2) {
        ClearErrors();
    }
}
