#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class xfFieldViewport;
class xfFormatModel;

// The window record a screen's master format names: the record itself, or
// the window record that holds it; `screen` itself when the name finds no
// record.
xfFormatModel* xfWindowOfMaster(xfFormatModel& screen, const QString& masterName);

// What the pending-command worker gets of a field: copies taken on the
// user-interface thread, so the worker never reads a widget or a model
// that the user-interface thread may change meanwhile. The worker hands its
// result back to the user-interface thread (a queued call on the
// application object); only there is `target` looked at, and the bar
// changed and settings written.
struct xfViewportCommandRequest
{
    QString displayFileLibrary;
    QString displayFileName;
    QString formatName;
    QString fieldName;
    QString value;
    int controlType = 0;
    int length = 0;
    int decimals = 0;
    QChar dataType;
    QPointer<QWidget> target; // the control window that receives the result
};

// The helpers the views call around the command bars. Each does nothing
// until the command-bar work installs its own.
class xfViewportCommandHelpers
{
public:
    virtual ~xfViewportCommandHelpers() = default;
    // Refreshes the command-service bar.
    virtual void RefreshCmdSrvBar() {}
    // Starts the worker that looks up the toolbar commands of a field.
    virtual void StartViewportThread(const xfViewportCommandRequest& request) { (void)request; }
    // A field took the focus: the commands bar follows it.
    virtual void UpdateViewportCommandsOnFocus(xfFieldViewport* viewport) { (void)viewport; }
    // Opens a field's text as an object link (mail, web, host service ...)
    // with the field's record format; nonzero when something was opened.
    // By default the installed object executor does it.
    virtual int ExecuteObject(const QString& text, xfFormatModel* recordFormat);
};

// The environment's object execution, which the default ExecuteObject
// calls; until one is installed nothing opens and the answer is 0.
using xfObjectExecutor = std::function<int(const QString& text, xfFormatModel* recordFormat)>;
void xfSetObjectExecutor(xfObjectExecutor executor);

xfViewportCommandHelpers& xfGetViewportCommandHelpers();
// Installs `helpers` (not owned; null restores the quiet defaults).
void xfSetViewportCommandHelpers(xfViewportCommandHelpers* helpers);

void xfRefreshCmdSrvBar();
void xfStartViewportThread(const xfViewportCommandRequest& request);
void xfUpdateViewportCommandsOnFocus(xfFieldViewport* viewport);
// The desktop draws our controls with its own style; there is no window
// theme to switch off.
inline void xfSetWindowThemeOff(QWidget* window) { (void)window; }
