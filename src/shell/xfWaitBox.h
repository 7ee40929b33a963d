#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

// What the two please-wait boxes share: the text, the shown state and the
// owner they disable while shown. A box belongs to the application's main
// window (the first main window of the application; the window given at
// construction only when there is none) and is not a child of it, so that
// disabling the owner leaves the box itself as it is. Created on the
// caller's stack; Show and Hide pair around a long operation.
class xfWaitBox : public QDialog
{
    Q_OBJECT
public:
    ~xfWaitBox() override;

    // Shows the box with `text`, disabling its owner the first time.
    void Show(const QString& text);
    // Re-enables the owner and takes the box away; 0 when it was not shown.
    int Hide();

    const QString& Text() const { return m_text; }
    bool IsShown() const { return m_shown; }
    // The window the box disabled (null when none).
    QWidget* OwnerWindow() const { return m_ownerWindow; }

protected:
    explicit xfWaitBox(QWidget* owner);
    // Puts the text into the box's controls.
    virtual void ExchangeText() = 0;
    // Places the box before it is shown.
    virtual void Place() = 0;

    QString m_text;
    QPointer<QWidget> m_owner;
    QPointer<QWidget> m_ownerWindow;
    bool m_created = false;
    bool m_shown = false;
};

// The application's main window: the first main window among the top-level
// widgets, else `fallback`'s window.
QWidget* xfFindMainWindow(QWidget* fallback);
