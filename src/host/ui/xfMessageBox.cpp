#include "host/ui/xfMessageBox.h"

#include "foundation/xfMessageBoxHook.h"

#include <QApplication>
#include <QMessageBox>

namespace {

xfMessageBoxAnswerer& answerer()
{
    static xfMessageBoxAnswerer a;
    return a;
}

QMessageBox::Icon iconOf(int kind)
{
    switch (kind & xfMbIconMask) {
    case xfMbIconError:
        return QMessageBox::Critical;
    case xfMbIconQuestion:
        return QMessageBox::Question;
    case xfMbIconWarning:
        return QMessageBox::Warning;
    case xfMbIconInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

QMessageBox::StandardButtons buttonsOf(int kind)
{
    switch (kind & xfMbButtonsMask) {
    case xfMbOkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case xfMbYesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case xfMbYesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case xfMbRetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    default:
        return QMessageBox::Ok;
    }
}

int answerOf(int button)
{
    switch (button) {
    case QMessageBox::Ok:
        return xfIdOk;
    case QMessageBox::Yes:
        return xfIdYes;
    case QMessageBox::No:
        return xfIdNo;
    case QMessageBox::Retry:
        return xfIdRetry;
    default:
        return xfIdCancel;
    }
}

// Installed when the library starts, so that core code finds the box
// without a further call.
const bool g_installed = (xfInstallMessageBoxHook(), true);

} // namespace

int xfShowMessageBox(QWidget* parent, const QString& text, int kind)
{
    if (answerer())
        return answerer()(text, kind);
    QMessageBox box(iconOf(kind), QStringLiteral("Quovane400"), text, buttonsOf(kind), parent);
    const int pressed = box.exec();
    // A box closed with Esc or the close box answers as its escape button does.
    if (pressed == QMessageBox::NoButton || pressed == QMessageBox::Escape)
        return xfHeadlessMessageBoxAnswer(kind);
    return answerOf(pressed);
}

void xfSetMessageBoxAnswerer(xfMessageBoxAnswerer a)
{
    answerer() = std::move(a);
}

void xfInstallMessageBoxHook()
{
    (void)g_installed;
    xfSetMessageBoxHook([](const QString& text, int kind) {
        return xfShowMessageBox(QApplication::activeWindow(), text, kind);
    });
}
