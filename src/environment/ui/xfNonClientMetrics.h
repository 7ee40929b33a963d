#pragma once

#include <QFont>

// The fonts of the window frames as the desktop sets them: captions,
// menus, the status bar and message boxes. The record's size tells its
// reader which layout it holds.
struct xfNonClientMetrics
{
    int cbSize = 0;
    QFont captionFont;
    QFont smallCaptionFont;
    QFont menuFont;
    QFont statusFont;
    QFont messageFont;
};

// Clears `metrics`, sets its size and reads the desktop's fonts into it
// (from the application's fonts of the matching widget classes).
void xfGetNonClientMetrics(xfNonClientMetrics& metrics);

// The two fonts the bars take: the menu font, and the status-bar font.
QFont xfSystemMenuFont();
QFont xfSystemStatusFont();
