#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

class QWidget;
class xfBaseModel;
class xfCmdSrvBar;
class xfMainFrame;

// The active job of the session views as the main frame's panes read it:
// the job's name and program, its current format and field, the captions
// of its counting job objects, its first object alert and its messages.
// The session form view fills it.
class xfFrameJob
{
public:
    virtual ~xfFrameJob() = default;
    virtual QString GetJobName() const = 0;
    virtual QString GetProgramName() const = 0;
    virtual bool HasCurrentFormat() const = 0;
    // The name of the current format model and of the current format.
    virtual QString GetFormatModelName() const = 0;
    virtual QString GetFormatName() const = 0;
    // The value of the field the job names; false when it is not found.
    virtual bool FindFieldValue(QString& value) const = 0;
    // Captions of the job objects that count now (first and second lists).
    virtual QStringList GetObjectCaptions() const = 0;
    virtual QStringList GetObjectAlerts() const = 0;
    // The job's host messages, in order.
    virtual QStringList GetMessages() const = 0;
};

// What the main frame asks of the session views: how many are open, the
// active job and the session layout. Without one installed no view is
// open and there is no active job.
class xfSessionViewServices
{
public:
    virtual ~xfSessionViewServices() = default;
    virtual int GetOpenSessionViewCount() const { return 0; }
    virtual xfFrameJob* GetActiveJob() const { return nullptr; }
    // The session forms fit the window (the session area is then the
    // frame's client area).
    virtual bool IsFitToWindow() const { return false; }
};

// The parts of the main frame that other subsystems build: the content of
// its bars, the step of its timer and its commands. Without one installed
// the command bars are the bars' content (other bars are absent), the
// commands are the frame's own (xfMainFrameCommands), and the timer step,
// the field help and the speaker do nothing.
class xfMainFrameParts
{
public:
    virtual ~xfMainFrameParts() = default;
    // The widget a bar shows (the frame takes it); null leaves the bar out.
    // The command-services, function-key and options bars are the command
    // bars of src/bars, observers of the environment.
    virtual QWidget* CreateBarContent(int barId, QWidget* parent);
    // Whether a command bar has commands to show.
    virtual bool BarHasContent(int barId) const;
    // The command bar made for a bar id, while it lives; else null.
    xfCmdSrvBar* GetCommandBar(int barId) const;
    virtual void TimerStep(xfMainFrame& frame);
    // The subfile settings bar (content of bar 7423) takes the subfile of
    // a grid and shows its first setting.
    virtual void AttachSubfileSettings(QWidget* content, void* subfileControl, void* subfile);
    virtual void InstallCommands(xfMainFrame& frame);
    // A command bar lays its buttons out again on a resize only while its
    // flag is on; the frame turns the flags off while it is being sized.
    virtual void SetBarRelayout(int barId, bool on);
    // The subfile settings bar (content of bar 7423) hides itself when the
    // user clicks elsewhere.
    virtual bool IsSubfileSettingsAutoHide(const QWidget* content) const;
    // Help for a field in the running help agent (the field, or null).
    virtual void ShowFieldHelp(xfBaseModel* field);
    // The speaker forgets the text it spoke last, so that it speaks it
    // again when the user comes back to the client.
    virtual void ForgetSpokenText();
};

// The installed services (never null: the quiet ones when none is
// installed); installing null restores them.
xfSessionViewServices& xfGetSessionViewServices();
void xfSetSessionViewServices(xfSessionViewServices* services);
xfMainFrameParts& xfGetMainFrameParts();
void xfSetMainFrameParts(xfMainFrameParts* parts);
