#include "bars/xfDialogRunner.h"

#include <QDialog>
#include <QTimer>

namespace {
std::function<int(QDialog&)>& runner()
{
    static std::function<int(QDialog&)> r;
    return r;
}
} // namespace

int xfRunModalDialog(QDialog& dialog)
{
    if (runner())
        return runner()(dialog);
    // With no window manager nobody else gives the new dialog the keyboard.
    QTimer::singleShot(0, &dialog, [&dialog] {
        dialog.raise();
        dialog.activateWindow();
    });
    return dialog.exec();
}

void xfSetModalDialogRunner(std::function<int(QDialog&)> r)
{
    runner() = std::move(r);
}
