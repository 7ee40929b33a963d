#pragma once

#include <QString>

class QLabel;

// Text from the host (and from files) shown by widgets: Qt reads a tool tip
// or an AutoText label as rich text when it looks like markup, which would
// let the host show local pictures, read files or offer links. These keep
// it plain, cut to a length a widget can show.

// A tool tip that shows `hostText` literally (escaped and wrapped as plain
// text); empty for an empty text, so that no tip shows.
QString xfPlainToolTip(const QString& hostText);

// Sets `label` to show `hostText` as plain text with no links opened.
void xfSetPlainLabelText(QLabel* label, const QString& hostText);
