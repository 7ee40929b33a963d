#include "host/ui/xfMessageBox.h"

#include "foundation/xfHostInputLimits.h"
#include "controls/xfMessageBoxDialog.h"
#include "foundation/xfMessageBoxHook.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>

namespace {

xfMessageBoxAnswerer& answerer()
{
    static xfMessageBoxAnswerer a;
    return a;
}

xfMessageBoxWatcher& watcher()
{
    static xfMessageBoxWatcher w;
    return w;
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

namespace {

// Builds the box with `shown` in `format` (never Qt::AutoText: host text
// stays text, and no link in it opens anything), lets the test watcher see
// it, and asks the answerer or the user.
int showBox(QWidget* parent, const QString& text, const QString& shown, Qt::TextFormat format, int kind)
{
    QMessageBox box(iconOf(kind), QStringLiteral("Quovane400"), QString(), buttonsOf(kind), parent);
    // The buttons speak the client's language whether or not Qt's own
    // translation could be loaded.
    static const struct {
        QMessageBox::StandardButton button;
        const char* text;
    } captions[] = {{QMessageBox::Ok, "OK"},
                    {QMessageBox::Cancel, "Annulla"},
                    {QMessageBox::Yes, "S\u00ec"},
                    {QMessageBox::No, "No"},
                    {QMessageBox::Retry, "Riprova"}};
    for (const auto& c : captions)
        if (QAbstractButton* b = box.button(c.button))
            b->setText(QString::fromUtf8(c.text));
    box.setTextFormat(format);
    box.setText(shown);
    for (QLabel* label : box.findChildren<QLabel*>()) {
        label->setOpenExternalLinks(false);
        label->setTextInteractionFlags(label->textInteractionFlags() & ~Qt::LinksAccessibleByMouse
                                       & ~Qt::LinksAccessibleByKeyboard);
    }
    if (watcher())
        watcher()(box);
    if (answerer())
        return answerer()(text, kind);
    const int pressed = box.exec();
    // A box closed with Esc or the close box answers as its escape button does.
    if (pressed == QMessageBox::NoButton || pressed == QMessageBox::Escape)
        return xfHeadlessMessageBoxAnswer(kind);
    return answerOf(pressed);
}

} // namespace

int xfShowMessageBox(QWidget* parent, const QString& text, int kind)
{
    if ((kind & xfMbButtonsMask) != xfMbOk)
        return showBox(parent, text, xfCutHostTextForShow(text), Qt::PlainText, kind);
    // A box with OK alone is the program's own message box.
    xfMessageBoxDialog box(parent);
    box.m_message = xfCutHostTextForShow(text);
    box.DoDataExchange(0);
    if (watcher())
        watcher()(box);
    if (answerer())
        return answerer()(text, kind);
    box.exec();
    return xfIdOk;
}

int xfShowMessageBoxMarkup(QWidget* parent, const QString& markup, const QStringList& parts, int kind)
{
    // One pass, so that a "%2" inside a part is never filled in itself.
    QString text;
    for (qsizetype i = 0; i < markup.size(); ++i) {
        const QChar c = markup.at(i);
        if (c == QLatin1Char('%') && i + 1 < markup.size() && markup.at(i + 1).isDigit()) {
            const int n = markup.at(i + 1).digitValue();
            if (n >= 1 && n <= parts.size()) {
                text += xfCutHostTextForShow(parts.at(n - 1)).toHtmlEscaped();
                ++i;
                continue;
            }
        }
        text += c;
    }
    return showBox(parent, text, text, Qt::RichText, kind);
}

void xfSetMessageBoxWatcher(xfMessageBoxWatcher w)
{
    watcher() = std::move(w);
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
