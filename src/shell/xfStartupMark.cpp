/*
 * Records when the client reaches its start-up steps and first paints a session screen, and writes
 * the times to the file named by an environment variable. Steps are kept in a global array until
 * an event filter on the application sees the first such paint; one line is then written and the
 * filter removes itself. A step not noted by then appears as 0.
 */
#include "shell/xfStartupMark.h"

#include "shell/xfFormView.h"
#include "views/xfFormatViewport.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>

#include <array>
#include <ctime>

namespace {

// Indexed by xfStartupStep, so the enum's order must match the order in writeMarks. Zero means not
// yet noted.
std::array<qint64, 3> g_steps {};

qint64 monotonicNs()
{
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // The cast comes first so that the product is computed in 64 bits: 2 s and 5 ns give
    // 2000000005.
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

QString markFile()
{
    return qEnvironmentVariable(xfStartupMarkVariable);
}

void writeMarks(qint64 painted)
{
    QSaveFile file(markFile());
    if (!file.open(QIODevice::WriteOnly))
        return;
    // Access is narrowed before the content is written; the target file appears only with commit.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    file.write(QStringLiteral("main=%1 environment=%2 signon=%3 painted=%4\n")
                   .arg(g_steps[0])
                   .arg(g_steps[1])
                   .arg(g_steps[2])
                   .arg(painted)
                   .toLatin1());
    file.commit();
}

// The form view a widget belongs to, when it shows a screen.
bool paintsAScreen(QObject* object)
{
    // Starts at the object itself and climbs; the nearest form view decides, and one without a
    // format model gives false.
    for (QObject* o = object; o; o = o->parent())
        if (auto* view = qobject_cast<xfFormView*>(o))
            return view->GetFormatModel() != nullptr;
    return false;
}

class FirstPaintWatch : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType() && paintsAScreen(watched)) {
            // Set at once, so further paints before the timer runs do not queue a second write.
            m_seen = true;
            // The paint runs after this filter: the moment is taken when the
            // event loop turns again.
            QPointer<FirstPaintWatch> self(this);
            // The timer belongs to the application, so the line is written even if the watcher has
            // gone by then; the guarded pointer covers that case.
            QTimer::singleShot(0, qApp, [self] {
                writeMarks(monotonicNs());
                if (self) {
                    qApp->removeEventFilter(self);
                    self->deleteLater();
                }
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};

} // namespace

void xfNoteStartupStep(xfStartupStep step)
{
    qint64& at = g_steps[size_t(step)];
    // The zero test keeps the first moment when a step is noted again.
    if (at == 0 && qEnvironmentVariableIsSet(xfStartupMarkVariable))
        at = monotonicNs();
}

void xfWatchFirstScreenPaint()
{
    if (!qApp || markFile().isEmpty())
        return;
    qApp->installEventFilter(new FirstPaintWatch(qApp));
}
