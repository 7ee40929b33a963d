/*
 * Fills a record of frame fonts by asking Qt for the application font of each matching widget
 * class. The two bar helpers fill a local record and return one font from it.
 */
#include "environment/ui/xfNonClientMetrics.h"

#include <QApplication>

namespace {

// The record's size with the padded-border value that every supported
// desktop has.
constexpr int kMetricsSize = 504;

} // namespace

void xfGetNonClientMetrics(xfNonClientMetrics& metrics)
{
    // Starting from a fresh record drops whatever the caller had left in it.
    metrics = xfNonClientMetrics();
    metrics.cbSize = kMetricsSize;
    metrics.captionFont = QApplication::font("QMdiSubWindowTitleBar");
    metrics.smallCaptionFont = QApplication::font("QDockWidgetTitle");
    metrics.menuFont = QApplication::font("QMenu");
    metrics.statusFont = QApplication::font("QStatusBar");
    metrics.messageFont = QApplication::font("QMessageBox");
}

QFont xfSystemMenuFont()
{
    xfNonClientMetrics metrics;
    xfGetNonClientMetrics(metrics);
    return metrics.menuFont;
}

QFont xfSystemStatusFont()
{
    xfNonClientMetrics metrics;
    xfGetNonClientMetrics(metrics);
    return metrics.statusFont;
}
