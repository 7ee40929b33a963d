/*
 * Supplies the fonts, colours and brushes of the client and paints its small graphics: corner
 * marks, dashes, built-in icons and graph cells. The constructor makes the fonts, while brushes
 * and built-in icons are made at first use and kept. Control colours and corner marks ask the
 * installed drawing services for the look at each call, so a change shows at the next paint. A
 * graph arrives as text: GetGraphKind reads the kind ahead of the first semicolon, and
 * DrawGraphValue takes that kind as an argument and reads the fields behind it.
 */
#include "shell/xfDrawingAndFormatting.h"

#include "model/xfFieldModel.h"
#include "shell/xfDrawingServices.h"
#include "environment/ui/xf400UIEnvironmentControl.h"

#include <QCoreApplication>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPolygon>
#include <QScreen>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// The face of every font of the drawing object: a fixed-pitch family that
// the client ships with its platform packages.
const char* const kFontFace = "DejaVu Sans Mono";

// Point sizes of the six fonts, in their places.
constexpr std::array<int, 6> kFontPoints{7, 8, 10, 12, 14, 16};

xfDrawingServices& defaultDrawingServices()
{
    static xfDrawingServices services;
    return services;
}

xfDrawingServices* g_drawingServices = nullptr;

QColor toColor(quint32 c)
{
    return QColor(xfGetRValue(c), xfGetGValue(c), xfGetBValue(c));
}

// Fills (x0, y0)-(x1, y1), right and bottom excluded, as the system fills a
// rectangle; an empty or turned rectangle fills nothing.
void fillBox(QPainter& dc, int x0, int y0, int x1, int y1, const QColor& c)
{
    if (x1 > x0 && y1 > y0)
        dc.fillRect(QRect(x0, y0, x1 - x0, y1 - y0), c);
}

// Takes a size where fillBox takes corners, so a square of width 2 at x covers columns x and x +
// 1.
void square(QPainter& dc, int x, int y, int w, int h, quint32 c)
{
    fillBox(dc, x, y, x + w, y + h, toColor(c));
}

constexpr quint32 kWhite = xfRGB(255, 255, 255);
constexpr quint32 kMarkRed = xfRGB(255, 0, 0);
constexpr quint32 kMarkGreen = xfRGB(71, 138, 83);
constexpr quint32 kMarkOrange = xfRGB(255, 156, 23);
constexpr quint32 kMarkBlue = xfRGB(0, 0, 255);

struct Edges {
    int L, T, R, B;
};
// R and B lie one past the last pixel, unlike QRect::right() and bottom(): x 10 with width 5 gives
// R 15, where right() is 14. The drawing code below counts on this.
Edges edgesOf(const QRect& r)
{
    return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}

// Cuts toward zero, so 2.9 gives 2 and -2.9 gives -2. Converting a double outside the int range is
// undefined, hence the checks first: NaN and infinity give 0, and large values stop at half the
// int range, which leaves room for callers to add a cell's edge.
int truncated(double v)
{
    if (!std::isfinite(v))
        return 0;
    if (v > std::numeric_limits<int>::max() / 2)
        return std::numeric_limits<int>::max() / 2;
    if (v < std::numeric_limits<int>::min() / 2)
        return std::numeric_limits<int>::min() / 2;
    return int(v);
}

// The pen has the fill's colour, so the outline belongs to the shape; save and restore give the
// painter's own pen and brush back to the caller.
void filledPolygon(QPainter& dc, const QPolygon& polygon, const QColor& c)
{
    dc.save();
    dc.setPen(c);
    dc.setBrush(c);
    dc.drawPolygon(polygon);
    dc.restore();
}

} // namespace

xfDrawingServices& xfGetDrawingServices()
{
    return g_drawingServices ? *g_drawingServices : defaultDrawingServices();
}

void xfSetDrawingServices(xfDrawingServices* services)
{
    // Stored without ownership; null returns the getter to the default services.
    g_drawingServices = services;
}

// --- brushes ---------------------------------------------------------------

xfBrush::xfBrush(quint32 color)
    : m_color(color)
    , m_brush(toColor(color), Qt::SolidPattern)
{
}

const QBrush& xfBrushArray::GetBrush(quint32 color)
{
    static const QBrush black(Qt::black, Qt::SolidPattern);
    static const QBrush white(Qt::white, Qt::SolidPattern);
    // The top byte is dropped before comparing, so values that differ only there share one brush.
    color &= 0xFFFFFF;
    if (color == 0)
        return black;
    if (color == kWhite)
        return white;
    for (const auto& b : m_brushes)
        if (b->m_color == color)
            return b->m_brush;
    // Each brush object has its own allocation, so references handed out earlier stay valid while
    // the list grows. GetControlColors relies on this when it holds one brush and asks for
    // another.
    m_brushes.push_back(std::make_unique<xfBrush>(color));
    return m_brushes.back()->m_brush;
}

// --- construction ------------------------------------------------------------

xfDrawingAndFormatting::xfDrawingAndFormatting()
    : m_fontFace(QString::fromLatin1(kFontFace))
{
    // The face name is set in the initialiser list because CreateFonts reads it here.
    LoadIconsLibrary();
    CreateFonts();
    m_values.fill(0);
}

xfDrawingAndFormatting::~xfDrawingAndFormatting()
{
    ClearIcons();
    DeleteFonts();
}

// --- fonts -----------------------------------------------------------------------

int xfDrawingAndFormatting::PointsToFontHeight(double value)
{
    // Rounds by looking at the first decimal digit of the printed number: 6 and above go up, 5
    // goes down. At 96 dpi, 8 points are 10.666667 and give -11, 10 points are 13.333333 and give
    // -13; 13.5 would also give -13. The result is negative, in the manner of a font height that
    // counts the character without its leading.
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    // The decimal sign follows the C locale, so a comma is tried when there is no point.
    const char* sep = std::strchr(text, '.');
    if (!sep)
        sep = std::strchr(text, ',');
    const int whole = int(std::strtol(text, nullptr, 10));
    if (sep && sep[1] > '5')
        return -(whole + 1);
    return -whole;
}

void xfDrawingAndFormatting::CreateFonts()
{
    // Without a GUI application or a screen the fonts are still made, for 96 dpi, and the stored
    // screen size is left alone.
    double dpi = 96.0;
    if (QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                              ? QGuiApplication::primaryScreen()
                              : nullptr) {
        dpi = screen->logicalDotsPerInchY();
        m_screenWidth = screen->size().width();
        m_screenHeight = screen->size().height();
    }
    for (size_t i = 0; i < kFontPoints.size(); ++i) {
        QFont font(m_fontFace);
        font.setStyleHint(QFont::TypeWriter);
        font.setFixedPitch(true);
        font.setWeight(QFont::Normal);
        // Qt wants a positive pixel size, so the sign is removed. At 96 dpi the six fonts come out
        // at 9, 11, 13, 16, 19 and 21 pixels.
        font.setPixelSize(std::abs(PointsToFontHeight(dpi / 72.0 * kFontPoints[i])));
        m_fonts[i] = font;
    }
    // The seventh place holds the application's default font; GetFontByKind does not return it.
    m_fonts[6] = QFont();
}

void xfDrawingAndFormatting::DeleteFonts()
{
    m_fonts.fill(QFont());
}

const QFont& xfDrawingAndFormatting::GetFontByKind(int kind) const
{
    // The kinds match point sizes except 13, which shares the 12 point font. Kind 8 has no case of
    // its own: it and all unlisted kinds get the 8 point font.
    switch (kind) {
    case 7:
        return m_fonts[0];
    case 10:
        return m_fonts[2];
    case 12:
    case 13:
        return m_fonts[3];
    case 14:
        return m_fonts[4];
    case 16:
        return m_fonts[5];
    default:
        return m_fonts[1];
    }
}

// --- colours -------------------------------------------------------------------------

const QBrush& xfDrawingAndFormatting::GetRedBrush()
{
    return m_brushes.GetBrush(xfRGB(255, 0, 0));
}

const QBrush& xfDrawingAndFormatting::GetGreenBrush()
{
    return m_brushes.GetBrush(xfRGB(0, 255, 0));
}

const QBrush& xfDrawingAndFormatting::GetBlueBrush()
{
    return m_brushes.GetBrush(xfRGB(0, 0, 255));
}

const QBrush& xfDrawingAndFormatting::GetYellowBrush()
{
    return m_brushes.GetBrush(xfRGB(255, 255, 0));
}

bool xfDrawingAndFormatting::integratedLook() const
{
    return xfGetDrawingServices().UseIntegratedLookAndFeel();
}

const QBrush& xfDrawingAndFormatting::GetControlColors(int code, quint32& textColor, quint32& backColor)
{
    const xfDrawingStyleColors* style = xfGetDrawingServices().GetDrawingStyle();
    // backColor is read as well as written: the caller's colour selects the starting brush and
    // stays in force for codes that set no background.
    const QBrush* brush = &m_brushes.GetBrush(backColor);
    if (integratedLook()) {
        if (code >= 0 && code <= 14) {
            textColor = style ? style->GetCodeTextColor(code) : 0;
            const quint32 back = style ? style->GetCodeBackColor(code) : 0;
            // These are the codes that set just a text colour in the other look below. For them a
            // style background of 0 means "not set" and the caller's background stays; for the
            // remaining codes 0 is taken as black.
            const bool keepsUnset = code == 0 || code == 1 || code == 3 || code == 6 || code == 8 || code == 14;
            if (!(keepsUnset && back == 0) && style) {
                backColor = back;
                brush = &m_brushes.GetBrush(back);
            }
        } else {
            // Codes outside 0 to 14 take the style's default pair. Without a style the text turns
            // black and the background stays as it came.
            textColor = style ? style->GetDefaultTextColor() : 0;
            if (style) {
                backColor = style->GetDefaultBackColor();
                brush = &m_brushes.GetBrush(backColor);
            }
        }
        return *brush;
    }

    const quint32 defaultBack = style ? style->GetOptionsBarColor() : backColor;
    // Background and brush change together, so the returned brush matches backColor; nullopt
    // leaves both as the caller gave them.
    auto set = [&](quint32 text, std::optional<quint32> back) {
        textColor = text;
        if (back) {
            backColor = *back;
            brush = &m_brushes.GetBrush(*back);
        }
    };
    switch (code) {
    case 0:
    case 6:
        set(xfRGB(255, 0, 0), std::nullopt);
        break;
    case 1:
    case 8:
        set(xfRGB(0, 0, 255), std::nullopt);
        break;
    case 2:
    case 9:
        set(0, xfRGB(0, 255, 0));
        break;
    case 3:
        set(xfRGB(0, 128, 0), std::nullopt);
        break;
    case 4:
    case 11:
        set(xfRGB(255, 0, 0), xfRGB(255, 255, 0));
        break;
    case 5:
    case 10:
    case 12:
        set(0, xfRGB(255, 0, 0));
        break;
    case 7:
    case 13:
        set(kWhite, xfRGB(0, 0, 255));
        break;
    case 14:
        set(0, std::nullopt);
        break;
    // Unknown codes get black text on the options bar's colour, or on the caller's background when
    // there is no style.
    default:
        set(0, defaultBack);
        break;
    }
    return *brush;
}

// --- corner marks ------------------------------------------------------------------------

void xfDrawingAndFormatting::DrawTopRightMark(QPainter& dc, const QRect& rect, bool small)
{
    const auto [L, T, R, B] = edgesOf(rect);
    Q_UNUSED(L);
    Q_UNUSED(B);
    if (small) {
        // The small mark covers columns R - 1 and R, so half of it lies past the rectangle, with a
        // white column to its right.
        square(dc, R - 1, T + 1, 2, 2, kMarkRed);
        square(dc, R + 1, T + 1, 1, 2, kWhite);
    } else if (integratedLook()) {
        // In the integrated look the mark stays inside the rectangle, in its last two columns.
        square(dc, R - 2, T, 2, 2, kWhite);
        square(dc, R - 2, T, 2, 2, kMarkRed);
    } else {
        // White goes first: it covers columns R - 1 to R + 1, and the red square then leaves a
        // white column on its left and a white row below. The red lies wholly right of the
        // rectangle, so the caller's clipping must allow two more columns.
        square(dc, R - 1, T, 3, 3, kWhite);
        square(dc, R, T, 2, 2, kMarkRed);
    }
}

void xfDrawingAndFormatting::DrawTopLeftMark(QPainter& dc, const QRect& rect, bool small)
{
    const auto [L, T, R, B] = edgesOf(rect);
    Q_UNUSED(R);
    Q_UNUSED(B);
    if (small) {
        // Set one pixel in from both edges and drawn without a white border.
        square(dc, L + 1, T + 1, 2, 2, kMarkGreen);
    } else if (integratedLook()) {
        square(dc, L, T, 2, 2, kWhite);
        square(dc, L, T, 2, 2, kMarkGreen);
    } else {
        // The green square covers the corner of the larger white one, which leaves a white edge of
        // one pixel to its right and below; the reverse order would hide the mark.
        square(dc, L, T, 3, 3, kWhite);
        square(dc, L, T, 2, 2, kMarkGreen);
    }
}

void xfDrawingAndFormatting::DrawBottomRightMark(QPainter& dc, const QRect& rect, bool small)
{
    const auto [L, T, R, B] = edgesOf(rect);
    Q_UNUSED(L);
    Q_UNUSED(T);
    if (small) {
        // Rows B and B + 1 are below the rectangle, so this mark needs room under it even when
        // small.
        square(dc, R - 1, B, 2, 2, kMarkOrange);
    } else if (integratedLook()) {
        square(dc, R - 2, B - 2, 2, 2, kWhite);
        square(dc, R - 2, B - 2, 2, 2, kMarkOrange);
    } else {
        // The orange square lies diagonally outside the corner. White is limited to two single
        // pixels in column R - 1, at rows B and B - 2.
        square(dc, R - 1, B, 1, 1, kWhite);
        square(dc, R, B, 2, 2, kMarkOrange);
        square(dc, R - 1, B - 2, 1, 1, kWhite);
    }
}

void xfDrawingAndFormatting::DrawBottomLeftMark(QPainter& dc, const QRect& rect, bool small)
{
    const auto [L, T, R, B] = edgesOf(rect);
    Q_UNUSED(R);
    Q_UNUSED(T);
    if (small) {
        // Starts one row below the rectangle's bottom edge, at B + 1.
        square(dc, L + 1, B + 1, 2, 2, kMarkBlue);
    } else if (integratedLook()) {
        square(dc, L, B - 2, 2, 2, kWhite);
        square(dc, L, B - 2, 2, 2, kMarkBlue);
    } else {
        // White covers rows B - 1 to B + 1; the blue square on rows B and B + 1 leaves a white row
        // above it and a white column to its right.
        square(dc, L, B - 1, 3, 3, kWhite);
        square(dc, L, B, 2, 2, kMarkBlue);
    }
}

void xfDrawingAndFormatting::DrawDashMark(QPainter& dc, int x, int y)
{
    // From x + 1 up to x + 5, the end point left out as the system's lines leave it.
    const QColor grey = QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text);
    // With right and bottom excluded this is a line of four pixels, x + 1 to x + 4, in the single
    // row y - 2.
    fillBox(dc, x + 1, y - 2, x + 5, y - 1, grey);
}

// --- built-in icons and graphs -----------------------------------------------------------

void xfDrawingAndFormatting::DrawBuiltinIcon(QPainter& dc, int left, int top, int right, int bottom, int type)
{
    if (type < 1 || type > 11)
        return;
    // Icons are loaded once per type. A failed load is stored too, as a null pixmap, so a missing
    // resource is not opened again at every paint.
    auto it = m_builtinIcons.find(type);
    if (it == m_builtinIcons.end()) {
        QPixmap icon;
        // Types 1 to 11 map to the resource numbers 7432 to 7442.
        const QString resource = QStringLiteral(":/icons/ICON_%1").arg(7431 + type);
        QFile file(resource);
        if (file.open(QIODevice::ReadOnly)) {
            const std::unique_ptr<xfIconData> data = ReadIconBytes(file.readAll(), resource);
            // An icon may hold several images; the first one 16 high and 38 wide (types 1 to 5) or
            // 17 wide (types 6 to 11) is taken, and other sizes are passed over.
            const int want = type <= 5 ? 38 : 17;
            if (data)
                for (const xfIconImage& image : data->images)
                    if (image.width == want && image.height == 16) {
                        icon = CreateIconFromImage(image);
                        break;
                    }
        }
        it = m_builtinIcons.insert(type, icon);
    }
    if (it->isNull())
        return;
    // The target shrinks to the space given, and drawPixmap scales the picture into it, so a
    // narrow cell squeezes the icon instead of cutting it off.
    const int width = std::min(right - left, it->width());
    const int height = std::min(bottom - top, 16);
    if (width > 0 && height > 0)
        dc.drawPixmap(QRect(left, top, width, height), *it);
}

int xfDrawingAndFormatting::GetGraphKind(const QString& value)
{
    const qsizetype semicolon = value.indexOf(QLatin1Char(';'));
    // The first character is skipped and the number runs up to the semicolon: "G2;100" gives "2".
    // Without a semicolon the rest of the text is taken.
    const QString kind = value.mid(1, semicolon < 0 ? -1 : semicolon - 1);
    return int(xfWideToInt(kind));
}

quint32 xfDrawingAndFormatting::GetGraphColor(int code)
{
    switch (code) {
    case 1:
        return xfRGB(67, 128, 241);
    case 2:
        return xfRGB(71, 248, 248);
    case 3:
        return xfRGB(253, 35, 30);
    case 4:
        return xfRGB(255, 183, 183);
    case 5:
        return xfRGB(13, 128, 38);
    case 6:
        return xfRGB(63, 245, 31);
    case 7:
        return xfRGB(237, 232, 12);
    case 8:
        return xfRGB(249, 255, 136);
    case 9:
        return xfRGB(202, 0, 202);
    case 10:
        return xfRGB(255, 196, 255);
    default:
        return 0;
    }
}

void xfDrawingAndFormatting::DrawGraphCell(int kind, QPainter& dc, xfFieldModel* field, const QRect& cell)
{
    if (field)
        DrawGraphValue(kind, dc, field->GetValue(), cell);
}

void xfDrawingAndFormatting::DrawGraphValue(int kind, QPainter& dc, const QString& value, const QRect& cell)
{
    const auto [L, T, R, B] = edgesOf(cell);
    // Three pixels stay free at each side, so a cell 106 wide gives W = 100. The sums are done in
    // double and cut to pixels last.
    const double W = R - L - 6;
    const qsizetype start = value.indexOf(QLatin1Char(';'));
    // Text without a semicolon has no fields, and nothing is drawn.
    if (start < 0)
        return;
    const QStringList fields = value.mid(start + 1).split(QLatin1Char(';'));
    // Fields missing at the end of the text read as empty strings, so short values do not index
    // past the list.
    auto field = [&fields](int i) { return i < fields.size() ? fields.at(i) : QString(); };
    auto colorOf = [](const QString& text) { return toColor(GetGraphColor(int(xfWideToInt(text)))); };

    switch (kind) {
    case 0: {
        // Fields are the total, the marker as position:colour, and two limits. With L = 0, W = 100
        // and "200;150:1;50;120", the bands change at 28 and 63 and end at 103.
        const double total = xfWideToDouble(field(0));
        if (total == 0)
            return;
        const QStringList marker = field(1).split(QLatin1Char(':'));
        const double mark = xfWideToDouble(marker.value(0));
        const QColor markColor = colorOf(marker.value(1));
        const double first = xfWideToDouble(field(2));
        const double second = xfWideToDouble(field(3));
        const int x1 = L + 3 + truncated(W * first / total);
        const int x2 = L + 3 + truncated(W * second / total);
        fillBox(dc, L + 3, B - 5, x1, B - 1, toColor(xfRGB(253, 35, 30)));
        fillBox(dc, x1, B - 5, x2, B - 1, toColor(xfRGB(249, 255, 136)));
        fillBox(dc, x2, B - 5, R - 3, B - 1, toColor(xfRGB(63, 245, 31)));
        // No 3 is added here because the triangle's tip is at x + 3, which puts the tip on the
        // bands' scale: mark 150 of 200 gives x = 75 and the tip at 78.
        const int x = L + truncated(W * mark / total);
        filledPolygon(dc, QPolygon({QPoint(x, B - 13), QPoint(x + 6, B - 13), QPoint(x + 3, B - 7)}), markColor);
        break;
    }
    case 1: {
        // The first field is the scale, optionally led by an offset and a colon, which moves the
        // zero point to the right so that negative values have room.
        const QString scaleText = field(0);
        const qsizetype colon = scaleText.indexOf(QLatin1Char(':'));
        const qint64 offset = colon < 0 ? 0 : xfWideToInt(scaleText.left(colon));
        const double scale = xfWideToDouble(colon < 0 ? scaleText : scaleText.mid(colon + 1));
        const QColor color = colorOf(field(1));
        const double from = xfWideToDouble(field(2));
        const double to = xfWideToDouble(field(3));
        int a = 0;
        int b = 0;
        if (offset == 0 && scale > 0) {
            a = L + truncated(W * from / scale);
            b = L + truncated(W * to / scale);
        } else {
            // With "20:80" and W = 100, D is 100 and zero lies 20 pixels from L; a bar from -10 to
            // 30 then runs from L + 10 to L + 50. A sum of 0 has to stop here, before the
            // divisions.
            const qint64 D = qint64(scale + double(offset));
            if (D == 0)
                return;
            const double base = W * double(offset) / double(D);
            a = L + truncated(base + W * from / double(D));
            b = L + truncated(base + W * to / double(D));
        }
        // std::clamp needs its lower bound not above the upper one; in a cell narrower than six
        // pixels R - 3 falls left of L + 3, hence the max.
        a = std::clamp(a, L + 3, std::max(L + 3, R - 3));
        b = std::clamp(b, L + 3, std::max(L + 3, R - 3));
        // The ends are ordered before the minimum width is applied, so a bar given backwards is
        // still drawn and an empty one shows as two pixels.
        if (b < a)
            std::swap(a, b);
        if (b - a < 2)
            b = a + 2;
        fillBox(dc, a, T + 2, b, B - 2, color);
        break;
    }
    case 2: {
        const double total = xfWideToDouble(field(0));
        if (total == 0)
            return;
        // Each segment ends where the running sum puts it, so segments that
        // add up to the total fill the area to its last pixel.
        double sum = 0;
        int x = L + 3;
        // Fields 1 to 10 are segments as size:colour, and further ones are ignored. For a total of
        // 3, three segments of 1 and W = 100 end at 33, 66 and 100 past the margin, so the last is
        // one pixel wider.
        for (int i = 1; i <= 10 && i < fields.size(); ++i) {
            const QStringList segment = fields.at(i).split(QLatin1Char(':'));
            sum += xfWideToDouble(segment.value(0));
            const int end = L + 3 + truncated(W * sum / total);
            fillBox(dc, x, T + 2, end, B - 2, colorOf(segment.value(1)));
            // A negative size moves the end back; the start stays where it was, so the next
            // segment does not paint over earlier ones.
            x = std::max(x, end);
        }
        break;
    }
    case 3: {
        const double total = xfWideToDouble(field(0));
        if (total == 0)
            return;
        const QColor color = colorOf(field(1));
        const int n = std::max(4, truncated(W * xfWideToDouble(field(2)) / total));
        // The first arrow starts at L + 3 and is four wide, so fewer than seven pixels hold none.
        if (n < 7)
            return;
        const int M = (T + B) / 2;
        // Arrows are four wide with a step of six, and one that would pass L + n is left out. A
        // value of half the total with W = 100 gives n = 50 and eight arrows, starting at L + 3 to
        // L + 45.
        for (int x = L + 3; x + 4 <= L + n; x += 6)
            filledPolygon(dc,
                          QPolygon({QPoint(x, T + 2), QPoint(x + 2, T + 2), QPoint(x + 4, M), QPoint(x + 2, B - 2),
                                    QPoint(x, B - 2), QPoint(x + 2, M)}),
                          color);
        break;
    }
    default:
        break;
    }
}

// --- icons and screen -----------------------------------------------------------------------

QPixmap xfDrawingAndFormatting::CreateGrayIcon(const QPixmap& icon)
{
    if (icon.isNull())
        return {};
    // ARGB32 lets each line be read as QRgb with colours not multiplied by alpha. The work is done
    // on a copy, so the icon passed in stays as it is.
    QImage image = icon.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            if ((p & 0xFFFFFF) == 0)
                continue;
            // Weighted brightness, cut to a whole number: pure red (255, 0, 0) becomes 76 in all
            // three channels. Alpha is carried over, so the icon keeps its outline.
            const int g = int(qRed(p) * 0.299 + qGreen(p) * 0.587 + qBlue(p) * 0.114) & 0xFF;
            line[x] = qRgba(g, g, g, qAlpha(p));
        }
    }
    return QPixmap::fromImage(image);
}

QPixmap xfDrawingAndFormatting::GetAssociatedIcon(const QString& path)
{
    const QFileIconProvider provider;
    // 32 by 32 is an upper limit; the provider's icon may yield a smaller pixmap.
    return provider.icon(QFileInfo(path)).pixmap(32, 32);
}

int xfDrawingAndFormatting::UpdateScreenSize(const QRect& window)
{
    // A result of 0 means the stored screen size was not touched; 1 means it was set from the
    // chosen screen.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return 0;
    QScreen* nearest = nullptr;
    qint64 best = std::numeric_limits<qint64>::max();
    const QPoint centre = window.center();
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        // The first screen the window touches wins, even if another holds more of it.
        if (g.intersects(window)) {
            nearest = screen;
            break;
        }
        // Distance from the window's centre to the screen, 0 when the centre is within its
        // columns: for a screen from 0 to 1919, a centre at 2000 gives 81. The 64-bit type keeps
        // the squares below from overflowing.
        const qint64 dx = centre.x() < g.left() ? g.left() - centre.x() : std::max(0, centre.x() - g.right());
        const qint64 dy = centre.y() < g.top() ? g.top() - centre.y() : std::max(0, centre.y() - g.bottom());
        if (dx * dx + dy * dy < best) {
            best = dx * dx + dy * dy;
            nearest = screen;
        }
    }
    if (!nearest)
        return 0;
    m_screenWidth = std::abs(nearest->geometry().width());
    m_screenHeight = std::abs(nearest->geometry().height());
    return 1;
}

// --- the process's drawing object -----------------------------------------------------------

xfDrawingAndFormatting* xfGetDrawingAndFormatting()
{
    return xfGetUIEnvironment()->GetDrawingAndFormatting();
}
