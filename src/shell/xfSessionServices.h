#pragma once

// Services the session documents and views ask of parts built elsewhere:
// what start-up decided about the end of the last session, and the
// document commands whose dialogs and exports other subsystems build.
// Without one installed the quiet defaults below answer.

class QWidget;
class xfDoc;

// What happens when the last session view closes. Start-up fills it: a
// program started directly from the command line ("/C", "/C:", or the
// password change at start-up) closes the main window with its last
// session view, and after the start-up password change the client first
// starts itself again as a new process (without the password in its
// arguments).
class xfSessionEndServices
{
public:
    virtual ~xfSessionEndServices() = default;
    // The second session-start flag: the main window closes with the last
    // session view.
    virtual bool ClosesWithLastSession() const { return false; }
    // The password-change program was started at start-up.
    virtual bool PasswordChangeStarted() const { return false; }
    // Starts the client again as a new process.
    virtual void RestartClient() {}
};

// The document commands that open dialogs or exports of other subsystems:
// the customisation dialog (modes 1, 2, 3 and 5), the report-product
// export and the synchronisation items (index 0 to 100).
class xfDocumentCommandServices
{
public:
    virtual ~xfDocumentCommandServices() = default;
    // Whether the work of document command `command` is built here: the
    // document disables a command whose service would do nothing.
    virtual bool Offers(int command) const
    {
        (void)command;
        return false;
    }
    virtual void OpenCustomization(xfDoc& document, int mode)
    {
        (void)document;
        (void)mode;
    }
    virtual void ExportReport(xfDoc& document) { (void)document; }
    virtual void RunSyncCommand(xfDoc& document, int index)
    {
        (void)document;
        (void)index;
    }
    // Prints the screen of `view` (a session form view); false when
    // nothing was printed.
    virtual bool PrintScreen(QWidget* view)
    {
        (void)view;
        return false;
    }
};

// The installed services (never null); installing null restores the quiet
// ones.
xfSessionEndServices& xfGetSessionEndServices();
void xfSetSessionEndServices(xfSessionEndServices* services);
xfDocumentCommandServices& xfGetDocumentCommandServices();
void xfSetDocumentCommandServices(xfDocumentCommandServices* services);
