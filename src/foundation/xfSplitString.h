#pragma once

#include <QString>
#include <QStringList>

// Splits `text` at every whole occurrence of `separator` (exact, case-sensitive;
// an empty separator means ",") and appends the pieces to `pieces` in order.
// Empty pieces are appended only with `keepEmpty`; a trailing empty piece never is.
void xfSplitString(const QString& text, const QString& separator, QStringList& pieces,
                   bool keepEmpty = false);
