/*
 * Cuts text in one pass from left to right, with start marking the first character not yet
 * consumed.
 */
#include "foundation/xfSplitString.h"

void xfSplitString(const QString& text, const QString& separator, QStringList& items,
                   bool keepEmpty)
{
    const QString sep = separator.isEmpty() ? QStringLiteral(",") : separator;
    qsizetype start = 0;
    for (;;) {
        const qsizetype p = text.indexOf(sep, start, Qt::CaseSensitive);
        if (p < 0)
            break;
        if (p > start || keepEmpty)
            items.append(text.mid(start, p - start));
        start = p + sep.size();
    }
    // For "a,,b," start ends at 5, the text's size, so nothing follows.
    if (start < text.size())
        items.append(text.mid(start));
}
