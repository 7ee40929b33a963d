#include "shell/xfWindowReactivation.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

// The visible main window of the client (the largest when there are more).
QWidget* mainWindow()
{
    QWidget* best = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!qobject_cast<QMainWindow*>(w) || !w->isVisible())
            continue;
        if (!best || w->width() * w->height() > best->width() * best->height())
            best = w;
    }
    return best;
}

class Reactivation : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Hide || !watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        // Menus and drop-down lists give the keyboard back themselves; a
        // window that never takes the keyboard (a wait box) leaves it alone.
        if (!w->isWindow() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip
            || w->windowType() == Qt::SplashScreen || w->testAttribute(Qt::WA_DontShowOnScreen)
            || w->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus))
            return false;
        // The window had the keyboard, or no window of the client had it
        // as far as Qt knows (without a window manager the display may give
        // a box the keyboard without telling): a window of another program
        // that has the keyboard keeps it.
        if (!w->isActiveWindow() && QApplication::activeWindow() != nullptr)
            return false;
        QPointer<QWidget> below = w->parentWidget() ? w->parentWidget()->window() : nullptr;
        QPointer<QWidget> closed = w;
        // Once the window is gone: only when no window of the client has the
        // keyboard by then (another window may have been opened in its place).
        QTimer::singleShot(0, this, [below, closed] {
            // The closed window may still count as active until the
            // display says otherwise.
            // Qt may count the window below as active at once (a dialog
            // under its message box) while the display has given the
            // keyboard to nobody: that window is asked again.
            QWidget* now = QApplication::activeWindow();
            if (now && now != closed && now != below && now->isVisible())
                return;
            if (QWidget* modal = QApplication::activeModalWidget();
                modal && modal != closed && modal != below && modal->isVisible())
                return;
            QWidget* target = below && below->isVisible() && below != closed ? below.data() : mainWindow();
            if (!target || target == closed)
                return;
            target->activateWindow();
            target->raise();
        });
        return false;
    }
};

} // namespace

void xfInstallWindowReactivation()
{
    static Reactivation* installed = nullptr;
    if (installed || !qApp)
        return;
    installed = new Reactivation(qApp);
    qApp->installEventFilter(installed);
}
