// The drawing object: font heights and fonts by field kind, cached brushes,
// colours of colour codes in both looks, corner marks, value graphs, grey
// icons and built-in icons, checked on painted pixels.
#include "shell/xfDrawingAndFormatting.h"
#include "shell/xfDrawingServices.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <array>

namespace {

// A drawing style made by hand: code c has text (c, 0, 0) and background
// (0, c, 0) (code 0: black background), defaults and bar colour of their own.
struct HandStyle : xfDrawingStyleColors {
    quint32 GetCodeTextColor(int code) const override { return xfRGB(code, 0, 0); }
    quint32 GetCodeBackColor(int code) const override { return xfRGB(0, code, 0); }
    quint32 GetDefaultTextColor() const override { return xfRGB(1, 2, 3); }
    quint32 GetDefaultBackColor() const override { return xfRGB(4, 5, 6); }
    quint32 GetOptionsBarColor() const override { return xfRGB(200, 201, 202); }
};

// GetDrawingStyle() hands out the address of the style member, so the pointer is good only as long
// as this object lives. The flag starts at the classic look, and a test sets it before drawing to
// get the integrated one.
struct HandServices : xfDrawingServices {
    HandStyle style;
    bool integrated = false;
    const xfDrawingStyleColors* GetDrawingStyle() const override { return &style; }
    bool UseIntegratedLookAndFeel() const override { return integrated; }
};

// Google Test builds a new fixture for each test, so brushes made in one test do not count in the
// next. The members are constructed before SetUp() runs, so the drawing object already exists when
// the services are installed.
class DrawingTest : public ::testing::Test
{
protected:
    void SetUp() override { xfSetDrawingServices(&services); }
    // The installed pointer refers to a member of this fixture, so it is withdrawn before that
    // member is destroyed.
    void TearDown() override { xfSetDrawingServices(nullptr); }

    // A canvas filled with a colour that no drawing uses.
    static QImage canvas(int w = 140, int h = 40)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(kGround);
        return image;
    }
    // The alpha byte must be FF: QImage::pixel() reports RGB32 pixels as opaque, and a plain
    // 0x808080 would never compare equal.
    static constexpr QRgb kGround = 0xFF808080;

    HandServices services;
    xfDrawingAndFormatting drawing;
};

// Goes through the channel accessors rather than comparing packed values, because a QRgb also
// carries an alpha byte, which qRgb() sets to opaque.
QRgb rgbOf(quint32 c)
{
    return qRgb(xfGetRValue(c), xfGetGValue(c), xfGetBValue(c));
}

// The argument is a height in pixels, and the result is its rounded negative. At 96 dots per inch,
// 8 points are 10.67 pixels and give -11, while 10 points are 13.33 pixels and give -13.
TEST(PointsToFontHeight, SixFontsAt96DotsPerInchAndTheRoundingDigit)
{
    const std::array<int, 6> points{7, 8, 10, 12, 14, 16};
    const std::array<int, 6> heights{-9, -11, -13, -16, -19, -21};
    for (size_t i = 0; i < points.size(); ++i)
        EXPECT_EQ(xfDrawingAndFormatting::PointsToFontHeight(96.0 / 72.0 * points[i]), heights[i]) << points[i];
    // Only a first decimal above 5 rounds up.
    EXPECT_EQ(xfDrawingAndFormatting::PointsToFontHeight(10.5), -10);
    EXPECT_EQ(xfDrawingAndFormatting::PointsToFontHeight(10.6), -11);
    EXPECT_EQ(xfDrawingAndFormatting::PointsToFontHeight(10.0), -10);
}

// For 7, 8, 10, 12, 14 and 16 the kind equals a point size, and the pixels match the heights of
// the test above. Kind 13 shares the 16 pixels of kind 12, and kinds 0, 9 and 15 get the 11 pixels
// of kind 8.
TEST_F(DrawingTest, FontsByFieldKindAreFixedPitch)
{
    struct Case {
        int kind;
        int pixels;
    };
    for (const Case c : {Case{7, 9}, Case{8, 11}, Case{9, 11}, Case{0, 11}, Case{10, 13}, Case{12, 16},
                         Case{13, 16}, Case{14, 19}, Case{16, 21}, Case{15, 11}}) {
        const QFont& font = drawing.GetFontByKind(c.kind);
        EXPECT_EQ(font.pixelSize(), c.pixels) << c.kind;
        EXPECT_EQ(font.family(), QStringLiteral("DejaVu Sans Mono"));
    }
    // family() only repeats what was asked for. QFontInfo describes the font that was really
    // matched, so this check also notices a substitute that is not fixed pitch.
    EXPECT_TRUE(QFontInfo(drawing.GetFontByKind(8)).fixedPitch());
    EXPECT_EQ(drawing.GetCellHeight(), 13);
    EXPECT_EQ(drawing.GetCharWidth(), 7);
}

TEST_F(DrawingTest, StockBrushesAddNothingOthersAreMadeOnce)
{
    xfBrushArray& brushes = drawing.GetBrushes();
    EXPECT_EQ(drawing.GetBrush(0).color(), QColor(Qt::black));
    EXPECT_EQ(drawing.GetBrush(xfRGB(255, 255, 255)).color(), QColor(Qt::white));
    EXPECT_EQ(brushes.GetCount(), 0);
    // Compares addresses, not colours: a second request for a colour must return the very same
    // brush object, which is why the count below rises by one and not by two.
    const QBrush* first = &drawing.GetBrush(xfRGB(10, 20, 30));
    const QBrush* again = &drawing.GetBrush(xfRGB(10, 20, 30));
    EXPECT_EQ(first, again);
    EXPECT_EQ(first->color(), QColor(10, 20, 30));
    EXPECT_EQ(brushes.GetCount(), 1);
    EXPECT_EQ(drawing.GetRedBrush().color(), QColor(255, 0, 0));
    EXPECT_EQ(drawing.GetYellowBrush().color(), QColor(255, 255, 0));
    // One brush for (10, 20, 30) plus red and yellow. Black and white, asked for first, are still
    // not in the array.
    EXPECT_EQ(brushes.GetCount(), 3);
}

TEST_F(DrawingTest, ColourCodesInTheClassicLook)
{
    const quint32 caller = xfRGB(9, 9, 9);
    const quint32 bar = xfRGB(200, 201, 202);
    struct Case {
        int code;
        quint32 text;
        quint32 back;
    };
    // The background is passed in and out: "caller" in the last column means that the code leaves
    // the value it was given. Codes outside 0-14, here 15 and -1, give black text on the style's
    // options bar colour, so the style is consulted in the classic look too.
    const Case cases[] = {
        {0, xfRGB(255, 0, 0), caller},      {6, xfRGB(255, 0, 0), caller},
        {1, xfRGB(0, 0, 255), caller},      {8, xfRGB(0, 0, 255), caller},
        {2, 0, xfRGB(0, 255, 0)},           {9, 0, xfRGB(0, 255, 0)},
        {3, xfRGB(0, 128, 0), caller},      {4, xfRGB(255, 0, 0), xfRGB(255, 255, 0)},
        {11, xfRGB(255, 0, 0), xfRGB(255, 255, 0)}, {5, 0, xfRGB(255, 0, 0)},
        {10, 0, xfRGB(255, 0, 0)},          {12, 0, xfRGB(255, 0, 0)},
        {7, xfRGB(255, 255, 255), xfRGB(0, 0, 255)}, {13, xfRGB(255, 255, 255), xfRGB(0, 0, 255)},
        {14, 0, caller},                    {15, 0, bar},
        {-1, 0, bar},
    };
    for (const Case& c : cases) {
        // A start value that no row expects, so a code that failed to set the text colour would be
        // noticed.
        quint32 text = 0x123456;
        quint32 back = caller;
        const QBrush& brush = drawing.GetControlColors(c.code, text, back);
        EXPECT_EQ(text, c.text) << c.code;
        EXPECT_EQ(back, c.back) << c.code;
        // The returned brush has to match the background as it stands after the call, also where
        // that is the caller's own colour.
        EXPECT_EQ(brush.color().rgb(), rgbOf(c.back)) << c.code;
    }
}

TEST_F(DrawingTest, ColourCodesInTheIntegratedLook)
{
    services.integrated = true;
    const quint32 caller = xfRGB(9, 9, 9);
    // Code 0 has a black background in the style: it keeps the caller's.
    quint32 text = 0;
    quint32 back = caller;
    drawing.GetControlColors(0, text, back);
    EXPECT_EQ(back, caller);
    EXPECT_EQ(text, xfRGB(0, 0, 0));
    // Code 5 takes the style's background.
    back = caller;
    // The brush and both output colours come from the style here. In the classic look the same
    // code gives black on red.
    EXPECT_EQ(drawing.GetControlColors(5, text, back).color(), QColor(0, 5, 0));
    EXPECT_EQ(text, xfRGB(5, 0, 0));
    EXPECT_EQ(back, xfRGB(0, 5, 0));
    // Outside 0-14: the defaults.
    back = caller;
    drawing.GetControlColors(15, text, back);
    EXPECT_EQ(text, xfRGB(1, 2, 3));
    EXPECT_EQ(back, xfRGB(4, 5, 6));
}

TEST_F(DrawingTest, CornerMarksInBothLooks)
{
    // R and B are exclusive edges, left plus width and top plus height. QRect::right() and
    // bottom() would give 79 and 29, one less than the marks are measured from.
    const QRect field(20, 10, 60, 20); // L 20, T 10, R 80, B 30
    const QRgb green = qRgb(71, 138, 83);
    const QRgb red = qRgb(255, 0, 0);
    const QRgb white = qRgb(255, 255, 255);
    {
        QImage image = canvas();
        QPainter dc(&image);
        drawing.DrawTopLeftMark(dc, field, false);
        drawing.DrawTopRightMark(dc, field, false);
        // The painter is ended before the pixels are read, so that all drawing on the image is
        // finished.
        dc.end();
        EXPECT_EQ(image.pixel(20, 10), green);
        EXPECT_EQ(image.pixel(21, 11), green);
        EXPECT_EQ(image.pixel(22, 12), white); // the white square under it
        EXPECT_EQ(image.pixel(23, 13), kGround);
        // In the classic look the right mark's red diagonal starts on R itself, so it lies outside
        // the field, while its white square also covers column 79.
        EXPECT_EQ(image.pixel(80, 10), red);
        EXPECT_EQ(image.pixel(81, 11), red);
        EXPECT_EQ(image.pixel(79, 10), white);
    }
    {
        services.integrated = true;
        QImage image = canvas();
        QPainter dc(&image);
        drawing.DrawTopRightMark(dc, field, false);
        drawing.DrawBottomLeftMark(dc, field, true);
        dc.end();
        // In the integrated look the right mark sits two pixels further left, at 78 and 79 instead
        // of 80 and 81, and stays within the field.
        EXPECT_EQ(image.pixel(78, 10), red);
        EXPECT_EQ(image.pixel(79, 11), red);
        EXPECT_EQ(image.pixel(80, 10), kGround);
        // The bottom mark is painted below the field: B is 30 and the blue pixel is in row 31, one
        // column in from L.
        EXPECT_EQ(image.pixel(21, 31), qRgb(0, 0, 255));
        EXPECT_EQ(image.pixel(20, 31), kGround);
    }
}

TEST_F(DrawingTest, StackedBarAddingUpToTheTotalFillsTheWholeArea)
{
    // L 10, R 116: W 100; three thirds, none of which is a whole pixel count.
    const QRect cell(10, 5, 106, 20);
    QImage image = canvas();
    QPainter dc(&image);
    // The text holds the kind, the total and then value:colour pairs. Here the total is 3 and
    // three parts of 1 use colours 1, 3 and 5.
    drawing.DrawGraphValue(2, dc, QStringLiteral("G2;3;1:1;1:3;1:5"), cell);
    dc.end();
    const int y = 15;
    EXPECT_EQ(image.pixel(12, y), kGround);
    EXPECT_EQ(image.pixel(13, y), rgbOf(xfDrawingAndFormatting::GetGraphColor(1)));
    // Each third is 33.33 pixels. Three widths cut to 33 would end at column 111, so colour 5 in
    // column 112 shows that the fractions are not lost. The area runs from L + 3 to 112, which is
    // the 100 pixels of W.
    EXPECT_EQ(image.pixel(112, y), rgbOf(xfDrawingAndFormatting::GetGraphColor(5)));
    EXPECT_EQ(image.pixel(113, y), kGround);
    EXPECT_EQ(image.pixel(13 + 33, y), rgbOf(xfDrawingAndFormatting::GetGraphColor(3)));
    EXPECT_EQ(image.pixel(13 + 33, 6), kGround);  // above T + 2
    EXPECT_EQ(image.pixel(13 + 33, 7), rgbOf(xfDrawingAndFormatting::GetGraphColor(3)));
    EXPECT_EQ(image.pixel(13 + 33, 23), kGround); // from B - 2 on
}

TEST_F(DrawingTest, RangeBarWithEndBelowStartIsDrawnEndToStart)
{
    const QRect cell(10, 5, 106, 20);
    QImage forward = canvas();
    QImage backward = canvas();
    {
        QPainter dc(&forward);
        // The fields after the kind are the scale, the colour, the start and the end.
        drawing.DrawGraphValue(1, dc, QStringLiteral("G1;100;9;20;80"), cell);
    }
    {
        QPainter dc(&backward);
        drawing.DrawGraphValue(1, dc, QStringLiteral("G1;100;9;80;20"), cell);
    }
    // Comparing whole images covers the height and the edges as well as the four columns sampled
    // below.
    EXPECT_EQ(forward, backward);
    const QRgb pink = rgbOf(xfDrawingAndFormatting::GetGraphColor(9));
    EXPECT_EQ(backward.pixel(29, 15), kGround);
    EXPECT_EQ(backward.pixel(30, 15), pink); // L + W x 20 / 100
    EXPECT_EQ(backward.pixel(89, 15), pink);
    EXPECT_EQ(backward.pixel(90, 15), kGround);
}

TEST_F(DrawingTest, RangeBarIsCutToTheAreaAndAtLeastTwoPixelsWide)
{
    const QRect cell(10, 5, 106, 20);
    const QRgb blue = rgbOf(xfDrawingAndFormatting::GetGraphColor(1));
    QImage image = canvas();
    QPainter dc(&image);
    // Unclipped, the ends would fall at 10 - 50 = -40 and 10 + 500 = 510. Positions are measured
    // from L, but painting is limited to columns 13 to 112, so the area begins three pixels after
    // the zero point.
    drawing.DrawGraphValue(1, dc, QStringLiteral("G1;100;1;-50;500"), cell);
    dc.end();
    EXPECT_EQ(image.pixel(12, 15), kGround);
    EXPECT_EQ(image.pixel(13, 15), blue);
    EXPECT_EQ(image.pixel(112, 15), blue);
    EXPECT_EQ(image.pixel(113, 15), kGround);

    QImage thin = canvas();
    QPainter t(&thin);
    // Offset 50 and scale 50: D 100, both ends at L + 50 + 30.
    drawing.DrawGraphValue(1, t, QStringLiteral("G1;50:50;1;30;30"), cell);
    t.end();
    // Start and end coincide at column 90, and the bar is widened to the right, to columns 90 and
    // 91.
    EXPECT_EQ(thin.pixel(90, 15), blue);
    EXPECT_EQ(thin.pixel(91, 15), blue);
    EXPECT_EQ(thin.pixel(92, 15), kGround);
}

TEST_F(DrawingTest, GraphsWithZeroTotalsOrScalesDrawNothing)
{
    const QRect cell(10, 5, 106, 20);
    QImage image = canvas();
    QPainter dc(&image);
    // Offset and scale are added up, so "-5:5" is a zero scale as well, just as 50:50 is 100 in
    // the test above. The last two entries have no zero total: kind 4 paints nothing here, and the
    // bare "G2" has no fields at all.
    for (const auto& [kind, text] : {std::pair{0, "G0;0;5:3;1;2"}, std::pair{1, "G1;-5:5;3;1;2"},
                                     std::pair{2, "G2;0;1:1"}, std::pair{3, "G3;0;1;5"}, std::pair{4, "G4;1;1;1"},
                                     std::pair{2, "G2"}})
        drawing.DrawGraphValue(kind, dc, QString::fromLatin1(text), cell);
    dc.end();
    // All six texts go onto one canvas, so a single stray pixel from one of them fails the
    // comparison.
    EXPECT_EQ(image, canvas());
}

TEST_F(DrawingTest, ThresholdBarAndChevrons)
{
    const QRect cell(10, 5, 106, 20); // B 25
    QImage image = canvas();
    QPainter dc(&image);
    // The total is 100, the marker is value 50 in colour 1, and the colour changes at 20 and 60.
    // The limits count from L + 3: red covers columns 13 to 32, yellow starts at 33 and green at
    // 73.
    drawing.DrawGraphValue(0, dc, QStringLiteral("G0;100;50:1;20;60"), cell);
    dc.end();
    EXPECT_EQ(image.pixel(13, 22), qRgb(253, 35, 30));
    EXPECT_EQ(image.pixel(32, 22), qRgb(253, 35, 30));
    EXPECT_EQ(image.pixel(33, 22), qRgb(249, 255, 136));
    EXPECT_EQ(image.pixel(73, 22), qRgb(63, 245, 31));
    EXPECT_EQ(image.pixel(112, 22), qRgb(63, 245, 31));
    EXPECT_EQ(image.pixel(113, 22), kGround);
    // The bar is a low strip at the bottom of the cell: row 22 is painted and row 19 is not.
    EXPECT_EQ(image.pixel(13, 19), kGround);
    // The marker triangle at L + W x 50 / 100 = 60.
    EXPECT_EQ(image.pixel(63, 13), rgbOf(xfDrawingAndFormatting::GetGraphColor(1)));

    QImage chevrons = canvas();
    QPainter c(&chevrons);
    drawing.DrawGraphValue(3, c, QStringLiteral("G3;100;6;50"), cell);
    c.end();
    const QRgb green = rgbOf(xfDrawingAndFormatting::GetGraphColor(6));
    EXPECT_EQ(chevrons.pixel(13, 8), green);        // first chevron
    // Chevrons start at column 13 and repeat every 6 pixels. The value 50 sets the limit at column
    // 60: number 7 starts at 55 and is drawn, number 8 would start at 61 and is not.
    EXPECT_EQ(chevrons.pixel(13 + 6 * 7, 8), green); // last whose tip stays inside L + 50
    EXPECT_EQ(chevrons.pixel(13 + 6 * 8, 8), kGround);
}

TEST_F(DrawingTest, GraphKindIsReadAfterTheMarker)
{
    EXPECT_EQ(xfDrawingAndFormatting::GetGraphKind(QStringLiteral("G2;100;1:1")), 2);
    // The first character is skipped whatever it is, and the digits up to the semicolon are read
    // as one number, so two-digit kinds work.
    EXPECT_EQ(xfDrawingAndFormatting::GetGraphKind(QStringLiteral("#13;x")), 13);
    // No digits give 0, which a caller cannot tell from the real kind 0.
    EXPECT_EQ(xfDrawingAndFormatting::GetGraphKind(QStringLiteral("G")), 0);
    EXPECT_EQ(xfDrawingAndFormatting::GetGraphColor(11), 0u);
}

TEST_F(DrawingTest, GreyIconKeepsBlackAndTransparentPixels)
{
    QImage source(3, 1, QImage::Format_ARGB32);
    source.setPixel(0, 0, qRgba(255, 0, 0, 255));
    source.setPixel(1, 0, qRgba(0, 0, 0, 255));
    source.setPixel(2, 0, qRgba(0, 0, 0, 0));
    // The pixmap may come back in another pixel format, for instance premultiplied, so it is
    // converted before single pixels are compared.
    const QImage grey = xfDrawingAndFormatting::CreateGrayIcon(QPixmap::fromImage(source))
                            .toImage()
                            .convertToFormat(QImage::Format_ARGB32);
    // Grey is the weighted brightness, not the mean of the channels: pure red gives 0.299 x 255 =
    // 76, where the mean would be 85.
    EXPECT_EQ(grey.pixel(0, 0), qRgba(76, 76, 76, 255));
    EXPECT_EQ(grey.pixel(1, 0), qRgba(0, 0, 0, 255));
    // Only the alpha is checked, because the colour of a fully transparent pixel carries no
    // meaning.
    EXPECT_EQ(qAlpha(grey.pixel(2, 0)), 0);
    EXPECT_TRUE(xfDrawingAndFormatting::CreateGrayIcon(QPixmap()).isNull());
}

TEST_F(DrawingTest, BuiltinIconsAreCutToTheirRectangle)
{
    QImage image = canvas();
    QPainter dc(&image);
    // The arguments are left, top, right, bottom and the icon number. The rectangle only limits
    // the icon: the strip keeps its 38 pixels in a space of 90 and ends before column 48.
    drawing.DrawBuiltinIcon(dc, 10, 10, 100, 40, 1);  // 38 x 16 rating strip
    drawing.DrawBuiltinIcon(dc, 60, 10, 70, 20, 8);   // 17 x 16 cut to 10 x 10
    drawing.DrawBuiltinIcon(dc, 100, 10, 130, 40, 12); // no such icon
    dc.end();
    EXPECT_NE(image.pixel(13, 18), kGround);
    EXPECT_EQ(image.pixel(10 + 38, 18), kGround);
    // Right and bottom are exclusive: the cut icon may paint columns 60 to 69 and rows 10 to 19,
    // so column 70 and row 20 stay untouched.
    EXPECT_EQ(image.pixel(70, 15), kGround);
    EXPECT_EQ(image.pixel(60, 20), kGround);
    EXPECT_EQ(image.copy(100, 0, 40, 40), canvas().copy(100, 0, 40, 40));
}

TEST_F(DrawingTest, ScreenSizeFollowsTheNearestScreen)
{
    EXPECT_EQ(drawing.UpdateScreenSize(QRect(10, 10, 100, 100)), 1);
    EXPECT_GT(drawing.GetScreenWidth(), 0);
    EXPECT_GT(drawing.GetScreenHeight(), 0);
    // A rectangle that lies far away from the screen still succeeds, because the nearest screen is
    // used.
    EXPECT_EQ(drawing.UpdateScreenSize(QRect(-5000, -5000, 10, 10)), 1);
    EXPECT_EQ(xfGetDrawingAndFormatting(), xfGetDrawingAndFormatting());
}

} // namespace
