#pragma once

#include <QString>

class QLabel;

// Text from the host (and from files) shown by widgets: Qt reads a tool tip
// or an AutoText label as rich text when it looks like markup, which would
// let the host show local pictures, read files or offer links. These keep
// it plain, cut to a length a widget can show.

// A tool tip that shows `hostText` literally: a text Qt would read as markup
// is escaped and wrapped as plain text, any other is left as it is.
QString xfPlainToolTip(const QString& hostText);

// Sets `label` to show `hostText` as plain text with no links opened.
void xfSetPlainLabelText(QLabel* label, const QString& hostText);
