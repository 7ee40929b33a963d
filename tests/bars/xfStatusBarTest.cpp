// The status bar: pane infos and their images, panes found from a point,
// clicks handed to the owner, and what each pane paints.
#include "bars/xfStatusBar.h"
#include "environment/xfDrawingStyle.h"

#include <QApplication>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Style colours keep red in the lowest byte, the reverse of QRgb: 0x80FFFF gives red 255, green
// 255, blue 128.
QRgb rgbOf(quint32 c)
{
    return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

class StatusBarTest : public ::testing::Test
{
protected:
    // The window is shown and its events processed so that the panes are laid out before a test
    // asks for their rectangles.
    void SetUp() override
    {
        window.resize(800, 300);
        bar = new xfStatusBar(&window);
        // The main window takes ownership of the bar, so the fixture never deletes it.
        window.setStatusBar(bar);
        static const int ids[] = {0, 7015, 7018, 7075, 7077};
        ASSERT_TRUE(bar->CreateBar(&window, ids, 5, xfStatusBar::SBPS_STRETCH));
        window.show();
        QApplication::processEvents();
    }
    // Samples three pixels in from the pane's right edge on its middle row, clear of the border.
    QRgb pixelIn(const QImage& image, int pane) const
    {
        const QRect r = bar->GetItemRect(pane);
        return image.pixel(r.right() - 3, r.center().y());
    }

    QMainWindow window;
    xfStatusBar* bar = nullptr;
};

TEST(PaneInfoTest, ImageNamesSelectTheirBitmapsAndOtherNamesKeepThem)
{
    struct Case {
        const char* name;
        int enabled;
    } cases[] = {{"IBM_ISERIES_XP", 2060}, {"IBM_ISERIES", 2059}, {"ARROW_UP", 2057}, {"ARROW_DOWN_INACTIVE", 2056}};
    for (const Case& c : cases) {
        xfPaneInfo info;
        // A nonzero start value makes the zero expected below prove that SetImage overwrote it.
        info.m_disabledBitmap = 7;
        info.SetImage(QString::fromLatin1(c.name), QStringLiteral("off"));
        EXPECT_EQ(info.m_enabledBitmap, c.enabled) << c.name;
        EXPECT_EQ(info.m_disabledBitmap, 0) << c.name;
        EXPECT_EQ(info.GetStateText(true), QString::fromLatin1(c.name));
        EXPECT_EQ(info.GetStateText(false), QStringLiteral("off"));
    }
    // An unknown name replaces the text but leaves the bitmap chosen by the call before it.
    xfPaneInfo info;
    info.SetImage(QStringLiteral("IBM_ISERIES"));
    info.SetImage(QStringLiteral("ibm_iseries_xp")); // exact names only
    EXPECT_EQ(info.m_enabledBitmap, 2059);
    EXPECT_EQ(info.m_enabledText, QStringLiteral("ibm_iseries_xp"));
}

TEST(PaneInfoTest, MinusOneStandsForTheMenuColours)
{
    const quint32 menu = xfGetStyleColourSource().SystemColour(xfColMenu);
    xfPaneInfo info;
    info.SetTextColors(0x112233, -1);
    info.SetBackColors(0x445566, -1);
    EXPECT_EQ(info.m_disabledBackColor, menu);
    // The disabled text colour is the menu colour with each channel halved on its own, so no bit
    // slips into the next channel: 0xF0F0F0 would give 0x787878.
    EXPECT_EQ(info.m_disabledTextColor, ((menu & 0xFF) / 2) | ((((menu >> 8) & 0xFF) / 2) << 8)
                                             | ((((menu >> 16) & 0xFF) / 2) << 16));
}

TEST_F(StatusBarTest, PaneFromPointFindsPanesAndNothingBetweenThem)
{
    const QRect two = bar->GetItemRect(2);
    EXPECT_EQ(bar->PaneFromPoint(two.center()), 2);
    // QRect::right() is the last column inside the pane, so one more is the first column outside
    // it.
    EXPECT_EQ(bar->PaneFromPoint(QPoint(two.right() + 1, two.center().y())), -1); // the gap after it
    EXPECT_EQ(bar->PaneFromPoint(QPoint(bar->GetItemRect(0).center())), 0);
    EXPECT_EQ(bar->PaneFromPoint(QPoint(-5, 2)), -1);
    // Five panes have indices 0 to 4, so 5 is the first one refused.
    EXPECT_THROW(bar->GetPane(5), std::out_of_range);
}

TEST_F(StatusBarTest, ALeftClickOnPaneTwoReachesTheOwnerWithItsPoint)
{
    QSignalSpy spy(bar, &xfStatusBar::leftButtonDown);
    const QPoint at = bar->GetItemRect(2).center();
    QTest::mouseClick(bar, Qt::LeftButton, {}, at);
    ASSERT_EQ(spy.count(), 1);
    // The signal carries the point in the bar's own coordinates, so an owner can pass it straight
    // to PaneFromPoint.
    const QPoint got = spy.at(0).at(0).toPoint();
    EXPECT_EQ(got, at);
    EXPECT_EQ(bar->PaneFromPoint(got), 2);
}

TEST_F(StatusBarTest, PanesPaintTheirOwnColoursAndDisabledOnesTheDisabledColours)
{
    // The second colour is for the disabled state, so panes 1 and 3 show their first colour and
    // pane 2, disabled below, shows its second.
    bar->SetPaneBackColors(1, 0x0000FF, 0x00FF00);
    bar->SetPaneBackColors(2, 0xFF0000, 0x00FFFF);
    bar->SetPaneBackColors(3, 0x80FFFF, 0x000000);
    bar->ChangePaneStyle(2, xfStatusBar::SBPS_DISABLED);
    const QImage image = bar->grab().toImage();
    EXPECT_EQ(pixelIn(image, 1), qRgb(255, 0, 0));
    EXPECT_EQ(pixelIn(image, 2), qRgb(255, 255, 0)); // disabled: 0x00FFFF
    EXPECT_EQ(pixelIn(image, 3), qRgb(255, 255, 128));

    // Setting the indicators again gives every pane its defaults back.
    static const int ids[] = {0, 7015, 7018, 7075, 7077};
    bar->SetIndicators(ids, 5);
    const QImage reset = bar->grab().toImage();
    const quint32 menu = xfGetStyleColourSource().SystemColour(xfColMenu);
    // Pane 0 is left out because its colours were never changed.
    for (int pane = 1; pane < 4; ++pane)
        EXPECT_EQ(pixelIn(reset, pane), rgbOf(menu)) << pane;
}

TEST_F(StatusBarTest, TheSizeGripIsDrawnOnlyWhileTheFrameIsNotMaximised)
{
    const quint32 shadow = xfGetStyleColourSource().SystemColour(xfColBtnShadow);
    // Line i = 3 of the grip passes through (right - 2, bottom - 2).
    auto gripPixel = [&] {
        const QImage image = bar->grab().toImage();
        return image.pixel(image.width() - 2, image.height() - 2);
    };
    EXPECT_EQ(gripPixel(), rgbOf(shadow));
    window.showMaximized();
    QApplication::processEvents();
    // Without this check, a platform that ignores the request would make the next expectation fail
    // for the wrong reason.
    ASSERT_TRUE(window.isMaximized());
    EXPECT_NE(gripPixel(), rgbOf(shadow));
}

TEST_F(StatusBarTest, APaneWithoutStateTextShowsTheBarsOwnPaneText)
{
    // GetPane gives access to the bar's own info, so the setter affects what is painted.
    bar->GetPane(3).SetTextColors(0x000000);
    bar->SetPaneBackColors(3, 0xFFFFFF, 0xFFFFFF);
    bar->SetPaneText(3, QStringLiteral("WWWWWWWWWW"));
    const QImage image = bar->grab().toImage();
    const QRect r = bar->GetItemRect(3).adjusted(1, 1, -1, -1);
    // Counts dark pixels inside the border, each true comparison adding one. Black text on white
    // should give more than 20 whatever the font, so no exact glyph shape is expected.
    int dark = 0;
    for (int x = r.left(); x <= r.right(); ++x)
        for (int y = r.top(); y <= r.bottom(); ++y)
            dark += qGray(image.pixel(x, y)) < 100;
    EXPECT_GT(dark, 20);
}

// The two draw flag values differ only in bit 0x20000000. The pane that has it is checked at its
// centre, the one without it at its top left corner.
TEST_F(StatusBarTest, ImagePanesStretchOrSitAtTheTopLeftCorner)
{
    // Held by reference so that the setters change the bar's pane and not a copy.
    xfPaneInfo& arrow = bar->GetPane(1);
    arrow.SetDrawFlags(0x20400000);
    arrow.SetImage(QStringLiteral("ARROW_DOWN"));
    arrow.SetBackColors(0xFFFFFF, 0xFFFFFF);
    xfPaneInfo& logo = bar->GetPane(4);
    logo.SetDrawFlags(0x00400000);
    logo.SetImage(QStringLiteral("IBM_ISERIES"));
    bar->update();
    const QImage image = bar->grab().toImage();
    // Leaves out the one-pixel border, so that topLeft() is the first pixel of the pane's content.
    const QRect r1 = bar->GetItemRect(1).adjusted(1, 1, -1, -1);
    EXPECT_EQ(image.pixel(r1.center()), qRgb(0, 0, 0));
    const QRect r4 = bar->GetItemRect(4).adjusted(1, 1, -1, -1);
    EXPECT_EQ(image.pixel(r4.topLeft()), qRgb(0, 0, 128));
    // The 48-pixel logo is cut at the pane's edge, the rest is pane colour.
    if (r4.width() > 50)
        EXPECT_NE(image.pixel(r4.left() + 49, r4.top()), qRgb(0, 0, 128));
}

} // namespace
