#pragma once

#include <QString>
#include <QStringList>

// Splits `text` at every whole occurrence of `separator` (exact, case-sensitive;
// an empty separator means ",") and appends the items to `items` in order.
// Empty items are appended only with `keepEmpty`; a trailing empty item never is.
void xfSplitString(const QString& text, const QString& separator, QStringList& items,
                   bool keepEmpty = false);
