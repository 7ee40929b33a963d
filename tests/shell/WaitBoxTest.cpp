// The please-wait boxes, offscreen: one window per box, the owner disabled
// while shown and enabled again however the box goes, and the shaped box
// painted as its picture with the text over it.
#include "shell/xfWaitMessage.h"
#include "shell/xfWaitMessageEx.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Casts to the common base, so plain and shaped boxes both count. Hidden boxes don't, even while
// their objects still exist.
int visibleBoxes()
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && qobject_cast<xfWaitBox*>(w))
            ++n;
    return n;
}

class WaitBoxTest : public ::testing::Test
{
protected:
    // The main window is shown before a test makes its box, because boxes built without an owner
    // are expected to find this window themselves.
    void SetUp() override
    {
        main = std::make_unique<QMainWindow>();
        button = new QPushButton(QStringLiteral("Go"), main.get());
        main->setCentralWidget(button);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        main->resize(400, 300);
        main->show();
    }
    std::unique_ptr<QMainWindow> main;
    // Owned by the main window through Qt's parent link, so it is not deleted here.
    QPushButton* button = nullptr;
    int clicks = 0;
};

TEST_F(WaitBoxTest, ShowTwiceChangesTheTextOfOneWindowAndHideWithoutShowAnswersZero)
{
    xfWaitMessage box(main.get());
    // Hide answers 1 only when it takes down a shown box; before the first Show, and on a second
    // Hide, it answers 0.
    EXPECT_EQ(box.Hide(), 0);
    EXPECT_FALSE(box.isVisible());
    box.Show(QStringLiteral("Caricamento menu..."));
    box.Show(QStringLiteral("Caricamento dizionari..."));
    EXPECT_EQ(visibleBoxes(), 1);
    EXPECT_EQ(box.textLabel()->text(), QStringLiteral("Caricamento dizionari..."));
    // The label must also be reachable by its object name, and be the very one that textLabel()
    // returns.
    EXPECT_EQ(box.findChild<QLabel*>(QStringLiteral("ctl7039")), box.textLabel());
    EXPECT_EQ(box.Hide(), 1);
    EXPECT_EQ(box.Hide(), 0);
    EXPECT_EQ(visibleBoxes(), 0);
    // a Show after a Hide brings the box back
    box.Show(QStringLiteral("Ancora"));
    EXPECT_EQ(visibleBoxes(), 1);
}

TEST_F(WaitBoxTest, OwnerIsDisabledWhileShownAndEnabledWhenTheBoxGoes)
{
    // Both kinds of box go through the same steps: 0 is the plain one, 1 the shaped one.
    for (int alternative : {0, 1}) {
        std::unique_ptr<xfWaitBox> box;
        if (alternative)
            box = std::make_unique<xfWaitMessageEx>();
        else
            box = std::make_unique<xfWaitMessage>();
        box->Show(QStringLiteral("Attendere prego..."));
        EXPECT_EQ(box->OwnerWindow(), main.get());
        EXPECT_FALSE(main->isEnabled());
        EXPECT_TRUE(box->isEnabled());
        // Disabling the window disables its button too, and Qt delivers no click to a disabled
        // widget, so the counter stays at 0.
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(clicks, 0);
        // There is no Hide before this: the destructor alone has to give the owner back.
        box.reset(); // destroyed while shown
        EXPECT_TRUE(main->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(clicks, 1);
        // The second round expects to start from zero clicks.
        clicks = 0;
    }
}

TEST_F(WaitBoxTest, ShapedBoxShowsItsPictureWithTheTextAndStaysOnTop)
{
    xfWaitMessageEx box;
    box.Show(QStringLiteral("Attendere prego..."));
    // The picture and the screenshot are brought to the same format, so that their pixel values
    // can be compared directly.
    const QImage bitmap = box.Bitmap().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(bitmap.isNull());
    EXPECT_EQ(box.size(), bitmap.size());
    EXPECT_TRUE(box.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(box.windowFlags() & Qt::FramelessWindowHint);

    // the mask is exactly the picture's pixels that are not black
    const QRegion mask = box.mask();
    // The 0xFFFFFF drops the alpha byte, which is set in this format and would make even black
    // differ from zero.
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            ASSERT_EQ(mask.contains(QPoint(x, y)), (bitmap.pixel(x, y) & 0xFFFFFF) != 0) << x << "," << y;
    EXPECT_FALSE(mask.contains(QPoint(0, 0)));

    const QImage shot = box.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // One line of text at the box's own font. Only inside this rectangle may the screenshot differ
    // from the picture.
    const QRect text(xfWaitMessageEx::kTextX, xfWaitMessageEx::kTextY,
                     box.fontMetrics().horizontalAdvance(box.Text()), box.fontMetrics().height());
    int dark = 0, differs = 0;
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            const QRgb s = shot.pixel(x, y);
            if (text.contains(x, y)) {
                // The grey value runs from 0 to 255, so below 100 takes in the letters' softened
                // edges as well as pure black.
                if (qGray(s) < 100)
                    ++dark;
            } else if (s != bitmap.pixel(x, y)) {
                ++differs;
            }
        }
    }
    EXPECT_GT(dark, 20);       // the text is there, in black
    EXPECT_EQ(differs, 0);     // everywhere else the picture as it stands
}

} // namespace
