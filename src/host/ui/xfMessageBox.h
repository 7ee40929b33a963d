#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// The one function every message box of the client goes through. Kinds and
// answers are those of xfMessageBoxHook.h (the same numbers as the
// xfSignOnServices ones): OK, OK/Cancel, Yes/No, Yes/No/Cancel and
// Retry/Cancel buttons with an error, warning, information or question
// icon. It installs itself as the core's message-box hook, so core code
// reaches it through xfMessageBox. A box with OK alone is the program's
// own xfMessageBoxDialog; the others are standard boxes. With an answerer
// installed (tests), the answerer is asked instead of showing a box.
//
// The text is shown as plain text, whatever it holds: host messages, job
// logs and validation texts read as the host wrote them, markup and all, and
// nothing in them opens a link or reads a file. A text longer than a box
// can show is cut for showing (the answerer gets it whole).
int xfShowMessageBox(QWidget* parent, const QString& text, int kind);

// For the client's own texts that need markup: `markup` is rich text of the
// client with "%1".."%n" where `parts` go; each part (which may come from
// the host) is escaped, so it shows as plain text inside the markup. Links
// in the box never open anything.
int xfShowMessageBoxMarkup(QWidget* parent, const QString& markup, const QStringList& parts, int kind);

using xfMessageBoxAnswerer = std::function<int(const QString& text, int kind)>;
void xfSetMessageBoxAnswerer(xfMessageBoxAnswerer answerer);

// Tests: sees every box as it is built, before it is answered or shown: a
// QMessageBox, or the program's own xfMessageBoxDialog for a box with OK
// alone.
class QDialog;
using xfMessageBoxWatcher = std::function<void(const QDialog& box)>;
void xfSetMessageBoxWatcher(xfMessageBoxWatcher watcher);

// Makes xfShowMessageBox the core's hook (done at start-up of this file's
// library; callable again after a test replaced the hook).
void xfInstallMessageBoxHook();
