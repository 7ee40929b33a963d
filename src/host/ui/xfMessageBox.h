#pragma once

#include <QString>

#include <functional>

class QWidget;

// The one function every message box of the client goes through. Kinds and
// answers are those of xfMessageBoxHook.h (the same numbers as the
// xfSignOnServices ones): OK, OK/Cancel, Yes/No, Yes/No/Cancel and
// Retry/Cancel buttons with an error, warning, information or question
// icon. It installs itself as the core's message-box hook, so core code
// reaches it through xfMessageBox. With an answerer installed (tests), the
// answerer is asked instead of showing a box.
int xfShowMessageBox(QWidget* parent, const QString& text, int kind);

using xfMessageBoxAnswerer = std::function<int(const QString& text, int kind)>;
void xfSetMessageBoxAnswerer(xfMessageBoxAnswerer answerer);

// Makes xfShowMessageBox the core's hook (done at start-up of this file's
// library; callable again after a test replaced the hook).
void xfInstallMessageBoxHook();
