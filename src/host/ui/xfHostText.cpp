#include "host/ui/xfHostText.h"

#include "foundation/xfHostInputLimits.h"

#include <QLabel>
#include <QTextDocument>

QString xfPlainToolTip(const QString& hostText)
{
    if (hostText.isEmpty())
        return QString();
    return Qt::convertFromPlainText(xfCutHostTextForShow(hostText), Qt::WhiteSpacePre);
}

void xfSetPlainLabelText(QLabel* label, const QString& hostText)
{
    if (!label)
        return;
    label->setTextFormat(Qt::PlainText);
    label->setOpenExternalLinks(false);
    label->setText(xfCutHostTextForShow(hostText));
}
