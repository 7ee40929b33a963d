#pragma once

#include "model/xfModelObserver.h"

#include <QPalette>
#include <QPlainTextEdit>
#include <QWidget>

class QTabWidget;

// A pane of the output bar: appends lines and scrolls down to them.
class xfOutputPane : public QPlainTextEdit
{
    Q_OBJECT
public:
    xfOutputPane(int firstLine, QWidget* parent);
    // The text becomes the whole text of an empty pane, else a new line.
    void AppendLine(const QString& text);
    int LineCounter() const { return m_lineCounter; }

private:
    int m_lineCounter;
};

// The output bar at the bottom of the main frame ("Finestra messaggi"): a
// session status pane and the user-message pane on tabs. It observes the
// environment: each error message published there is numbered and
// appended to the message pane, which comes to the front; a clear empties
// the pane and numbering starts again at 0.
class xfOutputControlBar : public QWidget, public xfModelObserver
{
    Q_OBJECT
public:
    enum Pane { IdSessionStatus = 3094, IdUserMessage = 3095 };

    explicit xfOutputControlBar(QWidget* parent = nullptr);
    ~xfOutputControlBar() override;

    void OnUpdate(xfObservedModel* model, xfModelMessage* message) override;

    QTabWidget* GetTabs() const { return m_tabs; }
    xfOutputPane* GetSessionStatusPane() const { return m_sessionStatus; }
    xfOutputPane* GetUserMessagePane() const { return m_userMessage; }
    int MessageCounter() const { return m_messageCounter; }

    // Appends a numbered error line and brings the message pane forward.
    void ShowError(const QString& text);
    void ClearErrors();

private:
    QTabWidget* m_tabs = nullptr;
    xfOutputPane* m_sessionStatus = nullptr;
    xfOutputPane* m_userMessage = nullptr;
    int m_messageCounter = 0;
    // The message pane's colours while it holds no message.
    QPalette m_plainPalette;
};
