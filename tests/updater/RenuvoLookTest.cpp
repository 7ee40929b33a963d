// What the idle update window looks like: its widget tree against a golden
// file, and the buttons' colours in a grab.
#include "common/UiTestSupport.h"
#include "environment/EnvTestSupport.h"
#include "updater/CButtonText.h"
#include "updater/CRenuvoDlg.h"

#include "environment/xfProfileSettings.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace {

// Builds a real CRenuvoDlg in each test and inspects it from outside, through its widget tree, its
// pixels and its actions. The first test gives the dialog a command line, shows it, compares a
// dump of the tree with a golden file, then samples a grab at positions taken from the buttons'
// geometry. The second stores a profile string before the dialog exists, triggers the context-menu
// action and follows the resulting box until it is deleted. The fixture adds nothing to
// EnvironmentTest.
class RenuvoLookTest : public qv::test::EnvironmentTest
{
};

TEST_F(RenuvoLookTest, IdleWindowMatchesItsGoldenFile)
{
    CRenuvoDlg dialog;
    dialog.ParseCommandLine(QStringLiteral("/H127.0.0.1:1 /U /P /SN /AQUOVANE400 /LQUOVANE400 /C[] /E"));
    dialog.show();
    EXPECT_TRUE(qv::test::compareWithGolden(QStringLiteral("updater_idle_dialog"), qv::test::dumpWidgetTree(&dialog)));

    // geometry() is relative to a button's parent, so using it as a position in this image needs
    // buttons placed directly in the dialog and one image pixel per logical pixel.
    const QImage shot = dialog.grab().toImage();
    if (qEnvironmentVariableIsSet("QV_SAVE_GRABS"))
        shot.save(qEnvironmentVariable("QV_SAVE_GRABS") + QStringLiteral("/updater_idle_dialog.png"));
    for (const char* name : {"update", "stop", "exit"}) {
        const auto* button = dialog.findChild<CButtonText*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        // Inside the edge, away from the caption.
        const QPoint corner = button->geometry().topLeft() + QPoint(5, 5);
        // A disabled button is expected in the lighter shade: 224 × 1.3 is about 291, past the
        // limit of 255, so Qt caps the brightness and lowers the saturation instead.
        const QColor expected = button->isEnabled() ? QColor(224, 160, 0) : QColor(224, 160, 0).lighter(130);
        EXPECT_EQ(shot.pixelColor(corner).rgb(), expected.rgb()) << name;
        // The caption is drawn in white.
        bool white = false;
        // Stops at the first pure white pixel; blended edge pixels of the glyphs do not count.
        for (int x = button->geometry().left(); x <= button->geometry().right() && !white; ++x)
            for (int y = button->geometry().top() + 4; y <= button->geometry().bottom() - 4 && !white; ++y)
                white = shot.pixelColor(x, y).rgb() == qRgb(255, 255, 255) && button->isEnabled();
        EXPECT_EQ(white, button->isEnabled()) << name;
    }
}

// The window carries the program's icon; its context menu offers the About
// box, which shows the version and the product's own line and closes on OK.
TEST_F(RenuvoLookTest, TheContextMenuOpensTheAboutBox)
{
    xfWriteProfileString(QStringLiteral("QUOVANE400"), QStringLiteral("RenuvoAboutText"),
                         QStringLiteral("<b>Ditta</b> Srl"));
    CRenuvoDlg dialog;
    dialog.show();
    EXPECT_FALSE(dialog.windowIcon().isNull());
    EXPECT_EQ(dialog.contextMenuPolicy(), Qt::ActionsContextMenu);
    QStringList items;
    for (const QAction* action : dialog.actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(items, (QStringList{QStringLiteral("-"), QStringLiteral("Infor&mazioni su Renuvo...")}));
    ASSERT_NE(dialog.AboutAction(), nullptr);
    EXPECT_EQ(dialog.AboutAction()->data().toInt(), 16);

    dialog.AboutAction()->trigger();
    // QPointer turns null when the box is destroyed, which the last check relies on.
    QPointer<QDialog> box = dialog.AboutBox();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(box->isModal());
    EXPECT_FALSE(box->windowIcon().isNull());
    EXPECT_EQ(box->findChild<QLabel*>(QStringLiteral("version"))->text(),
              QStringLiteral("Renuvo Versione " QV_VERSION_STRING));
    const auto* product = box->findChild<QLabel*>(QStringLiteral("product"));
    EXPECT_EQ(product->text(), QStringLiteral("<b>Ditta</b> Srl"));
    // With automatic format detection the label would render the tags as bold text instead of
    // showing them literally.
    EXPECT_EQ(product->textFormat(), Qt::PlainText);
    EXPECT_FALSE(box->findChild<QLabel*>(QStringLiteral("icon"))->pixmap().isNull());
    if (qEnvironmentVariableIsSet("QV_SAVE_GRABS"))
        box->grab().save(qEnvironmentVariable("QV_SAVE_GRABS") + QStringLiteral("/updater_about_box.png"));
    // A second trigger brings the same box forward.
    dialog.AboutAction()->trigger();
    EXPECT_EQ(dialog.AboutBox(), box.data());

    QPushButton* ok = box->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    ASSERT_NE(ok, nullptr);
    ok->click();
    QCoreApplication::processEvents();
    // processEvents() may leave a deleteLater() request pending here, since no event loop is
    // running, so the deferred deletions are delivered explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(box);
}

} // namespace
