/*
 * Sends key presses to the widget that really has the focus and turns a missing or misplaced focus
 * into a test failure. Both senders ask keyboardFocus first and stop when it returns null, so no
 * key reaches a widget outside the session.
 */
#include "KeyboardSupport.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace qv::test {

namespace {

// `widget` lies inside `session`, also across window borders (a popup is a
// window of its own parented to the session's form).
bool insideSession(const QWidget* widget, const QWidget* session)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w == session)
            return true;
    return false;
}

QString describe(const QWidget* widget)
{
    if (!widget)
        return QStringLiteral("nothing");
    return QStringLiteral("%1 \"%2\" in window \"%3\"")
        .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(),
             widget->window()->windowTitle());
}

} // namespace

QWidget* keyboardFocus(const QWidget* session)
{
    QWidget* focus = QApplication::focusWidget();
    QWidget* active = QApplication::activeWindow();
    if (!focus) {
        ADD_FAILURE() << "no widget has the keyboard focus (active window: " << describe(active).toStdString() << ")";
        return nullptr;
    }
    // A null session fails as well, since nothing can lie inside it.
    if (!session || !insideSession(focus, session)) {
        ADD_FAILURE() << "the keyboard focus is outside the session: " << describe(focus).toStdString();
        return nullptr;
    }
    return focus;
}

bool pressKey(const QWidget* session, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget* target = keyboardFocus(session);
    if (!target)
        return false;
    QTest::keyClick(target, key, modifiers);
    QApplication::processEvents();
    return true;
}

bool typeKeys(const QWidget* session, const QString& text)
{
    // The focus is looked up again for each character, and events run after each, so a move caused
    // by one character holds for the next. On failure the characters already typed stay.
    for (const QChar ch : text) {
        QWidget* target = keyboardFocus(session);
        if (!target)
            return false;
        QTest::keyClicks(target, QString(ch));
        QApplication::processEvents();
    }
    return true;
}

} // namespace qv::test
