#pragma once

#include <QString>
#include <QStringList>

class xfQuovane400Session;
struct xfSignOnData;

// What the sign-on needs of the user interface and of the subsystems built
// above it (the shell's command-line parser, wait boxes, password-change and
// session-choice dialogs, the user menu and dictionaries, the version check
// and the updater). Core code calls it; the user interface installs its own
// at start-up. The base class is the quiet form used without a window
// (tests, the live-update program, the command-line sign-on): no box is
// shown, a question gets its default answer, nothing is started.
class xfSignOnServices
{
public:
    // Message box kinds and answers (the numbers of xfMessageBoxHook.h).
    enum { Error = 0x10, Question = 0x20 | 0x04 };
    enum { Ok = 1, Cancel = 2, Retry = 4, Yes = 6, No = 7 };

    virtual ~xfSignOnServices() = default;

    // Every message box of the sign-on goes through here. Quiet: the text is
    // traced and the answer is Ok (No for a question).
    virtual int MessageBox(const QString& text, int kind);

    // The shell's command-line parser: the number of switches, with the
    // application and session names the command line carries. Quiet: 0.
    virtual int ParseCommandLineSwitches(QString& application, QString& session);

    // Please-wait box (the alternative layout when `alternative`).
    virtual void ShowWait(const QString& text, bool alternative);
    virtual void HideWait();

    // Change-password dialog preset with the old password; true with the
    // new one when confirmed. Quiet: false.
    virtual bool ChangePassword(const QString& oldPassword, QString& newPassword);

    // Session choice dialog over `lines`: false when cancelled; `selected`
    // receives the chosen lines. Quiet: cancelled with nothing selected.
    virtual bool ChooseSessions(const QStringList& lines, QStringList& selected);

    // The component setup's version check (1 when the client must be
    // updated), the live-update program's own update, and the start of the
    // live-update program. Quiet: no update, nothing started.
    virtual int CheckVersion(xfQuovane400Session& session, int flag);
    virtual void UpdateUpdater(xfQuovane400Session& session);
    virtual void StartUpdater(int flag);

    // Runs the sign-on dialog preset with `data` (the bitmap layout when
    // `bitmapLayout`); true when it ended with OK, with the data it signed
    // on with. Quiet: false (no dialog, no sign-on).
    virtual bool RunSignOnDialog(xfSignOnData& data, bool bitmapLayout);

    // Speech of a label (with the "EnableSpeak" switch). Quiet: nothing.
    virtual void Speak(const QString& text);
};

// The installed services (never null: the quiet ones when none is).
xfSignOnServices& xfGetSignOnServices();
// Installs `services` (not owned); null restores the quiet ones.
void xfSetSignOnServices(xfSignOnServices* services);
