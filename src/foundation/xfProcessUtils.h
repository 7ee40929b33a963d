#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// What the client does with the operating system beyond files: running
// programs (always with an argument list, never through a shell), waiting
// while events keep flowing, opening documents with the desktop, shortcuts
// as freedesktop ".desktop" entries, the first entry of a ZIP archive, URL
// parts and a password value of a profile.

// Runs `program` with `arguments` and waits for it to end, dispatching the
// thread's events meanwhile (no time-out). Nonzero when it was started.
int xfRunHiddenAndWait(const QString& program, const QStringList& arguments);
// Starts `program` detached; `pid` receives its identifier. Nonzero on success.
int xfCreateProcess(const QString& program, const QStringList& arguments, const QString& workingFolder,
                    qint64* pid = nullptr);
// Dispatches events until at least `milliseconds` have passed (one pass for 0). 1.
int xfWaitPumpingMessages(int milliseconds);
int xfPumpPendingMessages();

// Opening a file with the desktop. The user interface may install its own
// handler (QDesktopServices); the default launches the default application
// of the file's type through the desktop (GIO), or runs "xdg-open" with the
// file as its one argument when the desktop knows none. The handler answers
// the started process's identifier, xfShellStartedWithoutProcess when a
// program was started without one (a program activated over D-Bus), or 0
// when nothing was started.
inline constexpr qint64 xfShellStartedWithoutProcess = -1;
using xfShellOpenHandler = std::function<qint64(const QString& verb, const QString& file)>;
void xfSetShellOpenHandler(xfShellOpenHandler handler);
// What the desktop is given for `file`: an http(s), mailto, tel or file
// address as it stands, anything else as the file:// URL of the local file.
QString xfDesktopUrlOf(const QString& file);
// Opens `file` with `verb` ("open", "edit", "OpenAsReadOnly"…; the desktop
// has one way of opening). The process identifier, or 0.
qint64 xfShellExecuteAndWait(const QString& verb, const QString& file, int show = 1);
// True while the process `pid` (as the shell handler answered it) runs.
bool xfIsProcessRunning(qint64 pid);
// Lets the user choose the program ("openas" verb of the handler). 1 when started.
int xfOpenWithDialog(const QString& path);
// The user interface's chooser of a program for the "openas" verb of the
// desktop opening: it answers as the shell-open handler does. Without one
// the file opens with its default program.
using xfOpenWithChooser = std::function<qint64(const QString& file)>;
void xfSetOpenWithChooser(xfOpenWithChooser chooser);
// The calling thread's last system error and its text.
int xfGetLastErrorText(QString& text);
inline int xfMaxInt(int a, int b) { return a > b ? a : b; }

// Component servers do not exist here; the setup installs a handler when it
// has an equivalent. 0 without one.
using xfRegisterServerHandler = std::function<int(const QString& path)>;
void xfSetRegisterServerHandler(xfRegisterServerHandler handler);
int xfRegisterServer(const QString& path);

// Shortcuts: <folder>/<name>.desktop launching `target`. 1 when saved.
int xfCreateShortcut(const QString& target, const QString& name, const QString& folder);
void xfCreateShortcutInSpecialFolder(const QString& name, const QString& target, const QString& group, int folderId);
// Creates the group folder (each level) in the applications menu folder.
// The machine-wide menu is not writable by the user: `common` uses the
// user's own folder too. True when the group exists afterwards.
int xfCreateProgramGroup(const QString& group, int common);
int xfCreateStartMenuShortcut(const QString& group, const QString& name, const QString& target, int common);
int xfCreateDesktopShortcut(const QString& name, const QString& target, int common);
// Desktops have no quick-launch bar: the shortcut goes to the desktop.
int xfCreateQuickLaunchShortcut(const QString& name, const QString& target);
void xfCreateProgramShortcuts(const QString& unused, const QString& programFolder, const QString& programFile,
                              const QString& name, int startMenu, const QString& group, int desktop,
                              int quickLaunch);
// The ".desktop" text launching `target`.
QString xfDesktopEntryText(const QString& name, const QString& target);

// Writes the first entry of a ZIP archive to `target`; the bytes written.
// 0 when the archive or its first entry cannot be opened or the entry does
// not read back whole (a checksum error included); the target is then left
// as it was.
qint64 xfExtractFirstZipEntry(const QString& target, const QString& archive);

enum xfUrlService { xfUrlUnknown = 0, xfUrlFtp = 1, xfUrlHttp = 3, xfUrlHttps = 4, xfUrlFile = 5 };
// Splits a URL; a text that is not a URL becomes the object path (server
// empty, port 0). Always nonzero. User and password parts are dropped.
int xfParseUrl(const QString& url, int& service, QString& server, QString& object, int& port);

// A password value of an INI profile (empty default).
QString xfGetProfilePassword(const QString& file, const QString& section, const QString& key,
                             const QString& unusedKey);
