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
    if ((kind & 0x0F) == 0x01) {
        // OK and Cancel, with the stop icon when the kind asks for it.
        const auto icon = (kind & 0xF0) == 0x10 ? QMessageBox::Critical : QMessageBox::Warning;
        QMessageBox box(icon, title, text, QMessageBox::Ok | QMessageBox::Cancel, parent);
        return box.exec() == QMessageBox::Ok ? xfSignOnServices::Ok : xfSignOnServices::Cancel;
    }
    QMessageBox::critical(parent, title, text);
    return xfSignOnServices::Ok;
}

void xfSetMessageBoxAnswerer(xfMessageBoxAnswerer a)
{
    answerer() = std::move(a);
}
