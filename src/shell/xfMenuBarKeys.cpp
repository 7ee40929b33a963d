/*
 * One event filter, owned by the menu bar, watches the bar and the menus of its actions. A plain
 * Escape in a menu still reaches that menu and closes it, and a zero timer then sends the bar an
 * Escape of its own.
 */
#include "shell/xfMenuBarKeys.h"

#include <QAction>
#include <QActionEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>

namespace {

class EscapeWatcher : public QObject
{
public:
    explicit EscapeWatcher(QMenuBar* bar)
        : QObject(bar), m_bar(bar)
    {
        bar->installEventFilter(this);
        for (QAction* action : bar->actions())
            Watch(action);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // An action added later is watched only if it already carries its menu at that moment.
        if (watched == m_bar) {
            if (event->type() == QEvent::ActionAdded)
                Watch(static_cast<QActionEvent*>(event)->action());
            return false;
        }
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
            && static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
            // The menu closes and hands the keyboard to the bar; once it
            // has, the bar's own Escape leaves its key mode and gives the
            // focus back where it was.
            QPointer<QMenuBar> bar = m_bar;
            // The zero delay lets the menu finish with the key first. If the user is then in
            // another open menu, or the bar has lost the focus, nothing is sent.
            QTimer::singleShot(0, m_bar, [bar] {
                if (!bar || !bar->hasFocus())
                    return;
                for (QAction* action : bar->actions())
                    if (QMenu* menu = action->menu(); menu && menu->isVisible())
                        return;
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(bar, &escape);
            });
        }
        // Returning true here would swallow the key and leave the menu open.
        return false;
    }

private:
    void Watch(QAction* action)
    {
        if (QMenu* menu = action ? action->menu() : nullptr)
            menu->installEventFilter(this); // installing twice keeps one filter
    }

    QMenuBar* m_bar;
};

} // namespace

void xfReleaseMenuBarOnEscape(QMenuBar* bar)
{
    static const char* const watched = "qvEscapeWatched";
    // The property limits a bar to one watcher; two would send two Escapes.
    if (!bar || bar->property(watched).toBool())
        return;
    bar->setProperty(watched, true);
    new EscapeWatcher(bar);
}
