#include "bars/xfDialogRunner.h"

#include <QDialog>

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
    return dialog.exec();
}

void xfSetModalDialogRunner(std::function<int(QDialog&)> r)
{
    runner() = std::move(r);
}
