#pragma once

#include <QString>

#include <functional>

class QWidget;

// The one function every message box of the client goes through. Kinds and
// answers are those of xfSignOnServices (Error, Question; Ok, Yes, No...).
// With an answerer installed (tests), it is asked instead of showing a box.
int xfShowMessageBox(QWidget* parent, const QString& text, int kind);

using xfMessageBoxAnswerer = std::function<int(const QString& text, int kind)>;
void xfSetMessageBoxAnswerer(xfMessageBoxAnswerer answerer);
