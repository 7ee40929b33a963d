/*
 * Writes the texts of the visible windows to a file when SIGUSR1 arrives. The handler only puts a
 * byte into a socket pair; a notifier on the other end wakes the event loop, where writeDump
 * collects the text through xfScreenText and the recursive dumpWidget. This detour is needed
 * because widgets may be touched only in the application's main thread and not from a signal
 * handler. The pair must therefore exist before the handler is installed.
 */
#include "shell/xfScreenTextDump.h"

#include "bars/xfStatusBar.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QScrollBar>
#include <QSocketNotifier>
#include <QStatusBar>
#include <QTextEdit>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The notifier reads end 0 and the signal handler writes end 1; both are -1 until the
// installation.
int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    // Nothing but a write is safe in a signal handler; the window thread
    // does the work when it reads the byte.
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

QString oneLine(QString text)
{
    // Keeps each value on one line of the dump: a line break becomes the two characters "\n".
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return text;
}

// A menu item's or button's text as the user reads it: its mnemonic mark
// (the "&" before its letter) left out, "&&" read as "&".
QString withoutMnemonic(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Skips the mark and copies whatever follows it: "&File" gives "File" and "A && B" gives
        // "A & B". An "&" at the very end has nothing to mark and stays.
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        out += text.at(i);
    }
    return out;
}

QString hidden(const QString& text)
{
    // Gives away the length but no character: "abc" becomes "***".
    return QString(text.size(), QLatin1Char('*'));
}

// Adds the widget's line and then walks its children depth first. An invisible widget ends the
// walk for its whole subtree. The casts are tried in order and the first match wins, so
// xfStatusBar comes before the plain QStatusBar, whose branch lists no panes.
void dumpWidget(QWidget* w, QStringList& lines)
{
    if (!w->isVisible())
        return;
    const QString name = w->objectName().isEmpty() ? QString() : QLatin1Char(' ') + w->objectName();
    const QString head = QStringLiteral("  %1%2").arg(QString::fromLatin1(w->metaObject()->className()), name);
    // A widget with an empty text leaves no line, though its children are still visited.
    auto add = [&](const QString& text) {
        if (!text.isEmpty())
            lines << head + QStringLiteral(": ") + oneLine(text);
    };
    if (auto* bar = qobject_cast<xfStatusBar*>(w)) {
        add(bar->currentMessage());
        for (int i = 0; i < bar->GetPaneCount(); ++i) {
            const QString own = bar->GetPane(i).GetStateText(true);
            // A pane's own state text goes before the text the bar keeps for it. The index in
            // front means that even an empty pane gets a line.
            add(QStringLiteral("[%1] %2").arg(i).arg(own.isEmpty() ? bar->GetPaneText(i) : own));
        }
    } else if (auto* status = qobject_cast<QStatusBar*>(w)) {
        add(status->currentMessage());
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        add(label->text());
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        // A combo box's own edit is the combo box's text.
        if (!qobject_cast<QComboBox*>(w->parentWidget()))
            add(edit->echoMode() == QLineEdit::Normal ? edit->text() : hidden(edit->text()));
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        add(combo->currentText());
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        add(withoutMnemonic(button->text()));
    } else if (auto* bar = qobject_cast<QScrollBar*>(w)) {
        // Where a bar's thumb stands, named by the view it scrolls: a walk
        // reads whether an arrow or the wheel moved it.
        QWidget* area = w->parentWidget();
        // The bar need not be a direct child of the scroll area, so the search climbs the parents.
        // A bar outside a scroll area gets no line.
        while (area && !qobject_cast<QAbstractScrollArea*>(area))
            area = area->parentWidget();
        if (area)
            add(QStringLiteral("%1 %2 %3/%4")
                    .arg(QString::fromLatin1(area->metaObject()->className()),
                         bar->orientation() == Qt::Vertical ? QStringLiteral("vertical") : QStringLiteral("horizontal"))
                    .arg(bar->value())
                    .arg(bar->maximum()));
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
        // Only the last 4000 characters, which in a growing log are the newest.
        add(plain->toPlainText().right(4000));
    } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
        add(rich->toPlainText().right(4000));
    }
    // Children that are windows themselves are left out here because xfScreenText finds them among
    // the top-level widgets; otherwise they would appear twice.
    for (QObject* child : w->children())
        if (auto* cw = qobject_cast<QWidget*>(child); cw && !cw->isWindow())
            dumpWidget(cw, lines);
}

void writeDump()
{
    const QByteArray path = qgetenv(xfScreenDumpVariable);
    if (path.isEmpty())
        return;
    QSaveFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::WriteOnly))
        return;
    // Set before the text is written, so the content is not open to other users even for a moment.
    // Until commit() the target file keeps its former content.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(xfScreenText().toUtf8());
    file.commit();
}

} // namespace

QString xfScreenText()
{
    QStringList lines;
    // Asked in the order in which they take the input: an open popup holds it ahead of a modal
    // dialog, and that ahead of the ordinary active window.
    const QWidget* active = QApplication::activePopupWidget();
    if (!active)
        active = QApplication::activeModalWidget();
    if (!active)
        active = QApplication::activeWindow();
    // Where the keys go: the focused control and its text.
    if (QWidget* focus = QApplication::focusWidget()) {
        auto* edit = qobject_cast<QLineEdit*>(focus);
        auto* combo = qobject_cast<QComboBox*>(focus);
        // An editable combo box keeps the focus itself and types into its edit.
        if (!edit && combo && combo->isEditable())
            edit = combo->lineEdit();
        // In a list the keys move its current item: that is what the user reads.
        auto* view = qobject_cast<QAbstractItemView*>(focus);
        // An edit goes first, masked unless its echo mode is Normal, then a combo box's current
        // text, then a view's current item. Other controls get a focus line with an empty text.
        const QString text = !edit ? (combo ? combo->currentText()
                                      : view ? view->currentIndex().data().toString()
                                             : QString())
                             : edit->echoMode() == QLineEdit::Normal ? edit->text()
                                                                     : hidden(edit->text());
        lines << QStringLiteral("focus %1 %2: %3")
                     .arg(QString::fromLatin1(focus->metaObject()->className()), focus->objectName(), oneLine(text));
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible())
            continue;
        lines << QStringLiteral("%1window %2: %3")
                     .arg(w == active ? QStringLiteral("* ") : QString(),
                          QString::fromLatin1(w->metaObject()->className()), oneLine(w->windowTitle()));
        // Menu items are actions and not child widgets, so dumpWidget would not find them.
        if (auto* menu = qobject_cast<QMenu*>(w)) {
            for (QAction* a : menu->actions())
                if (a->isVisible() && !a->isSeparator())
                    lines << QStringLiteral("  item%1: %2")
                                 .arg(a->isEnabled() ? QString() : QStringLiteral(" (disabled)"),
                                      withoutMnemonic(a->text()));
            continue;
        }
        dumpWidget(w, lines);
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void xfInstallScreenTextDump()
{
    static bool installed = false;
    // A second call does nothing. The application object is needed as the notifier's parent and as
    // the context of its connection.
    if (installed || qEnvironmentVariableIsEmpty(xfScreenDumpVariable) || !qApp)
        return;
    // On failure the flag stays false, so a later call can try again.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return;
    installed = true;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        char byte = 0;
        // The byte must be taken out, or the notifier would fire again and again. One byte is read
        // per turn, so two waiting signals give two dumps.
        [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[0], &byte, 1);
        writeDump();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Lets system calls that the signal interrupts carry on, where the system supports it, instead
    // of failing with EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGUSR1, &action, nullptr);
}
