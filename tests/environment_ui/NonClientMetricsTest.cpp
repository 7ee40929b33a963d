// The desktop's frame fonts: the record's size and the fonts the bars take.
#include "bars/xfBarButton.h"
#include "bars/xfCmdSrvBar.h"
#include "environment/ui/xfNonClientMetrics.h"
#include "environment/xf400EnvironmentControl.h"

#include <QApplication>
#include <QFont>

#include <gtest/gtest.h>

namespace {

TEST(NonClientMetrics, TheRecordAndTheBarsFonts)
{
    // The desktop's menu and status-bar fonts differ here, so that the
    // bars' choice shows.
    QFont status = QApplication::font();
    status.setPointSize(status.pointSize() + 3);
    QApplication::setFont(status, "QStatusBar");

    xfNonClientMetrics metrics;
    xfGetNonClientMetrics(metrics);
    EXPECT_EQ(metrics.cbSize, 504);
    EXPECT_EQ(metrics.menuFont, QApplication::font("QMenu"));
    EXPECT_EQ(metrics.statusFont, status);

    // Bar buttons draw with the status-bar font in the integrated look,
    // else with the menu font.
    xf400EnvironmentControl* env = xfGetEnvironment();
    const int look = env->m_integratedLook;
    for (int integrated : {1, 0}) {
        env->m_integratedLook = integrated;
        const QFont expected = xfCmdSrvBar::IsIntegratedLook() ? status : QApplication::font("QMenu");
        EXPECT_EQ(xfBarButton::ButtonFont(), expected) << integrated;
    }
    env->m_integratedLook = look;
    QApplication::setFont(QApplication::font(), "QStatusBar");
}

} // namespace
