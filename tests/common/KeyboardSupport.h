#pragma once

// Keys go where a keyboard sends them: to QApplication::focusWidget() of
// the active window. The focused widget must lie inside `session` (its own
// windows, such as popups parented to it, count); when nothing has the
// focus, or the focus is elsewhere, the test fails and no key is sent.
// No helper falls back to a widget it picks.

#include <QString>
#include <Qt>

class QWidget;

namespace qv::test {

// The focused widget of the active window, or null after a test failure.
QWidget* keyboardFocus(const QWidget* session);
// Presses one key at the keyboard focus and lets posted events run; false
// (after a test failure) when there is no focus inside `session`.
bool pressKey(const QWidget* session, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Types `text` one character at a time, each at the focus of that moment
// (a full field moves the focus on by itself).
bool typeKeys(const QWidget* session, const QString& text);

} // namespace qv::test
