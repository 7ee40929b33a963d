// What the idle update window looks like: its widget tree against a golden
// file, and the buttons' colours in a grab.
#include "common/UiTestSupport.h"
#include "environment/EnvTestSupport.h"
#include "updater/CButtonText.h"
#include "updater/CRenuvoDlg.h"

#include <QImage>
#include <QPixmap>

namespace {

class RenuvoLookTest : public qv::test::EnvironmentTest
{
};

TEST_F(RenuvoLookTest, IdleWindowMatchesItsGoldenFile)
{
    CRenuvoDlg dialog;
    dialog.ParseCommandLine(QStringLiteral("/H127.0.0.1:1 /U /P /SN /AQUOVANE400 /LQUOVANE400 /C[] /E"));
    dialog.show();
    EXPECT_TRUE(qv::test::compareWithGolden(QStringLiteral("updater_idle_dialog"), qv::test::dumpWidgetTree(&dialog)));

    const QImage shot = dialog.grab().toImage();
    if (qEnvironmentVariableIsSet("QV_SAVE_GRABS"))
        shot.save(qEnvironmentVariable("QV_SAVE_GRABS") + QStringLiteral("/updater_idle_dialog.png"));
    for (const char* name : {"update", "stop", "exit"}) {
        const auto* button = dialog.findChild<CButtonText*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        // Inside the edge, away from the caption.
        const QPoint corner = button->geometry().topLeft() + QPoint(5, 5);
        const QColor expected = button->isEnabled() ? QColor(224, 160, 0) : QColor(224, 160, 0).lighter(130);
        EXPECT_EQ(shot.pixelColor(corner).rgb(), expected.rgb()) << name;
        // The caption is drawn in white.
        bool white = false;
        for (int x = button->geometry().left(); x <= button->geometry().right() && !white; ++x)
            for (int y = button->geometry().top() + 4; y <= button->geometry().bottom() - 4 && !white; ++y)
                white = shot.pixelColor(x, y).rgb() == qRgb(255, 255, 255) && button->isEnabled();
        EXPECT_EQ(white, button->isEnabled()) << name;
    }
}

} // namespace
