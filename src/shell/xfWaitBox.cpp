#include "shell/xfWaitBox.h"

#include <QApplication>
#include <QMainWindow>
#include <QWindow>

QWidget* xfFindMainWindow(QWidget* fallback)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w))
            return w;
    return fallback ? fallback->window() : nullptr;
}

xfWaitBox::xfWaitBox(QWidget* owner)
    : QDialog(nullptr)
    , m_text(QStringLiteral("Attendere prego..."))
    , m_owner(owner)
{
    setModal(false);
    // The box only tells the user to wait: the window under it stays the
    // active one, so that the keyboard focus is back in the screen as soon
    // as the box goes (no window manager may be there to give it back).
    setAttribute(Qt::WA_ShowWithoutActivating);
}

xfWaitBox::~xfWaitBox()
{
    Hide();
}

void xfWaitBox::Show(const QString& text)
{
    m_text = text;
    if (!m_created) {
        m_created = true;
        m_ownerWindow = xfFindMainWindow(m_owner);
        if (m_ownerWindow == this)
            m_ownerWindow = nullptr;
        setWindowTitle(QGuiApplication::applicationDisplayName());
        // After the kind of box set its own window flags.
        setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    }
    ExchangeText();
    if (!m_shown) {
        if (m_ownerWindow)
            m_ownerWindow->setEnabled(false);
        Place();
        show();
        if (m_ownerWindow && windowHandle() && m_ownerWindow->windowHandle())
            windowHandle()->setTransientParent(m_ownerWindow->windowHandle());
        m_shown = true;
    } else {
        repaint();
    }
    // The operation that follows blocks the event loop: the box paints now.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

int xfWaitBox::Hide()
{
    if (!m_shown)
        return 0;
    if (m_ownerWindow)
        m_ownerWindow->setEnabled(true);
    hide();
    m_shown = false;
    m_created = false;
    m_ownerWindow = nullptr;
    return 1;
}
