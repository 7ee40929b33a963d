#include "host/ui/xfHostText.h"

#include "foundation/xfHostInputLimits.h"

#include <QLabel>
#include <QTextDocument>

QString xfPlainToolTip(const QString& hostText)
{
    const QString shown = xfCutHostTextForShow(hostText);
    // Qt shows a tip as rich text exactly when it might be rich text: only
    // then is it escaped and wrapped, so ordinary tips stay as they are.
    if (!Qt::mightBeRichText(shown))
        return shown;
    return Qt::convertFromPlainText(shown, Qt::WhiteSpacePre);
}

void xfSetPlainLabelText(QLabel* label, const QString& hostText)
{
    if (!label)
        return;
    label->setTextFormat(Qt::PlainText);
    label->setOpenExternalLinks(false);
    label->setText(xfCutHostTextForShow(hostText));
}
