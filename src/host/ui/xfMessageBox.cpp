#include "host/ui/xfMessageBox.h"

#include "host/xfSignOnServices.h"

#include <QMessageBox>

namespace {

xfMessageBoxAnswerer& answerer()
{
    static xfMessageBoxAnswerer a;
    return a;
}

} // namespace

int xfShowMessageBox(QWidget* parent, const QString& text, int kind)
{
    if (answerer())
        return answerer()(text, kind);
    const QString title = QStringLiteral("Quovane400");
    if ((kind & 0x04) == 0x04) {
        const auto b = QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No);
        return b == QMessageBox::Yes ? xfSignOnServices::Yes : xfSignOnServices::No;
    }
    QMessageBox::critical(parent, title, text);
    return xfSignOnServices::Ok;
}

void xfSetMessageBoxAnswerer(xfMessageBoxAnswerer a)
{
    answerer() = std::move(a);
}
