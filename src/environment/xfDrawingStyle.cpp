/*
 * Builds and holds the colours, font sizes and video dimensions that the client draws with.
 * Construction fills the members from the current colour source and then derives a second group of
 * colours from them. Named values are then applied one at a time, in one of two vocabularies, and
 * host-format colours can be read back by name. The colour getters choose between live members and
 * the derived copies according to the environment's integrated look, so the derived copies follow
 * later changes only when Derive runs again. Colours are packed with red in the lowest byte, then
 * green, then blue.
 */
#include "environment/xfDrawingStyle.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfSessionConfig.h"

#include <algorithm>

// Adds the same amount to each channel and caps it at 255, so a channel near the top loses its
// distance from the others: (227, 239, 255) with 25 gives (252, 255, 255). There is no lower
// bound, so `amount` must not be negative. Bits above the three channels are dropped.
quint32 xfLightenColour(quint32 colour, int amount)
{
    const auto up = [amount](quint32 c) { return quint32(std::min<int>(255, int(c & 0xFF) + amount)); };
    return up(colour) | (up(colour >> 8) << 8) | (up(colour >> 16) << 16);
}

// Moves away from the colour's own brightness so that the result stands out against it. The
// brightness is a weighted mean from 0 to 255, and one equal to the threshold counts as dark. With
// threshold 120, (240, 240, 240) is bright and becomes (180, 180, 180), while black becomes (127,
// 127, 127).
quint32 xfContrastColour(quint32 colour, int threshold)
{
    const int r = int(colour & 0xFF), g = int((colour >> 8) & 0xFF), b = int((colour >> 16) & 0xFF);
    const int brightness = (r * 299 + g * 587 + b * 114) / 1000;
    if (brightness > threshold)
        return xfRGB(r * 3 / 4, g * 3 / 4, b * 3 / 4);
    // Goes half of the remaining way to white. Scaling as in the bright case would leave black
    // unchanged.
    return xfRGB(r + (255 - r) / 2, g + (255 - g) / 2, b + (255 - b) / 2);
}

// --- colour source -------------------------------------------------------------

quint32 xfStyleColourSource::SystemColour(int index) const
{
    // A light desktop of fixed colours.
    switch (index) {
    case xfColScrollBar: return xfRGB(212, 208, 200);
    case xfColBackground: return xfRGB(58, 110, 165);
    case xfColActiveCaption: return xfRGB(10, 36, 106);
    case xfColInactiveCaption: return xfRGB(128, 128, 128);
    case xfColMenu: return xfRGB(240, 240, 240);
    case xfColWindow: return xfRGB(255, 255, 255);
    case xfColWindowFrame: return xfRGB(100, 100, 100);
    case xfColMenuText: return xfRGB(0, 0, 0);
    case xfColWindowText: return xfRGB(0, 0, 0);
    case xfColCaptionText: return xfRGB(255, 255, 255);
    case xfColActiveBorder: return xfRGB(212, 208, 200);
    case xfColInactiveBorder: return xfRGB(212, 208, 200);
    case xfColAppWorkspace: return xfRGB(128, 128, 128);
    case xfColHighlight: return xfRGB(51, 153, 255);
    case xfColHighlightText: return xfRGB(255, 255, 255);
    case xfColBtnFace: return xfRGB(240, 240, 240);
    case xfColBtnShadow: return xfRGB(160, 160, 160);
    case xfColGrayText: return xfRGB(109, 109, 109);
    case xfColBtnText: return xfRGB(0, 0, 0);
    case xfColInactiveCaptionText: return xfRGB(212, 208, 200);
    case xfColBtnHighlight: return xfRGB(255, 255, 255);
    case xfCol3DDkShadow: return xfRGB(105, 105, 105);
    case xfCol3DLight: return xfRGB(227, 227, 227);
    case xfColInfoText: return xfRGB(0, 0, 0);
    case xfColInfoBk: return xfRGB(255, 255, 225);
    default: return 0;
    }
}

// SetDefaults takes entry 1 for the gradient, entry 2 for the three bars and the integrated button
// face, and entry 3 for the hot colour. Any other entry gives 0, which is black.
quint32 xfStyleColourSource::BarPaletteColour(int entry) const
{
    switch (entry) {
    case 1: return xfRGB(196, 218, 250);
    case 2: return xfRGB(227, 239, 255);
    case 3: return xfRGB(255, 213, 140);
    default: return 0;
    }
}

namespace {
// Not owned: whoever sets it must keep the object alive until another source or null replaces it.
const xfStyleColourSource* g_colourSource = nullptr;
} // namespace

// Null selects the fixed source, so callers always get a usable reference.
const xfStyleColourSource& xfGetStyleColourSource()
{
    static const xfStyleColourSource fixed;
    return g_colourSource ? *g_colourSource : fixed;
}

// A style reads the source only in SetDefaults, so styles that already exist keep their colours
// until their defaults are set again.
void xfSetStyleColourSource(const xfStyleColourSource* source)
{
    g_colourSource = source;
}

// Asked on each call rather than stored in the style. The environment must exist before the first
// style is constructed, because SetDefaults already needs this answer.
bool xfStyleIntegratedLook()
{
    return xfGetEnvironment()->m_integratedLook != 0;
}

// --- the style -------------------------------------------------------------------

namespace {

using Member = quint32 xfDrawingStyle::*;

// Pairs an element name with the style member it stands for. ApplyValue writes through the member
// pointer and GetHostValue reads through it, so one row in the host table serves both directions.
struct Element {
    const char* name;
    Member member;
};

// Value elements of XFSTYLE that set one colour each.
const Element kStyleColours[] = {
    {"_3DDKSHADOW", &xfDrawingStyle::m_3DDkShadow},
    {"_3DFACE", &xfDrawingStyle::m_3DFace},
    {"BTNFACE", &xfDrawingStyle::m_btnFace},
    {"_3DHILIGHT", &xfDrawingStyle::m_3DHilight},
    {"_3DHIGHLIGHT", &xfDrawingStyle::m_3DHighlight},
    {"BTNHILIGHT", &xfDrawingStyle::m_btnHilight},
    {"BTNHIGHLIGHT", &xfDrawingStyle::m_btnHighlight},
    {"_3DLIGHT", &xfDrawingStyle::m_3DLight},
    {"_3DSHADOW", &xfDrawingStyle::m_3DShadow},
    {"BTNSHADOW", &xfDrawingStyle::m_btnShadow},
    {"ACTIVEBORDER", &xfDrawingStyle::m_activeBorder},
    {"ACTIVECAPTION", &xfDrawingStyle::m_activeCaption},
    {"APPWORKSPACE", &xfDrawingStyle::m_appWorkspace},
    {"BACKGROUND", &xfDrawingStyle::m_background},
    {"DESKTOP", &xfDrawingStyle::m_desktop},
    {"BTNTEXT", &xfDrawingStyle::m_btnText},
    {"CAPTIONTEXT", &xfDrawingStyle::m_captionText},
    {"GRADIENTACTIVECAPTION", &xfDrawingStyle::m_gradientActiveCaption},
    {"GRADIENTINACTIVECAPTION", &xfDrawingStyle::m_gradientInactiveCaption},
    {"GRAYTEXT", &xfDrawingStyle::m_grayText},
    {"HIGHLIGHT", &xfDrawingStyle::m_highlight},
    {"HIGHLIGHTTEXT", &xfDrawingStyle::m_highlightText},
    {"HOTLIGHT", &xfDrawingStyle::m_hotLight},
    {"INACTIVEBORDER", &xfDrawingStyle::m_inactiveBorder},
    {"INACTIVECAPTION", &xfDrawingStyle::m_inactiveCaption},
    {"INACTIVECAPTIONTEXT", &xfDrawingStyle::m_inactiveCaptionText},
    {"INFOBK", &xfDrawingStyle::m_infoBk},
    {"INFOTEXT", &xfDrawingStyle::m_infoText},
    {"MENU", &xfDrawingStyle::m_menu},
    {"MENUHILIGHT", &xfDrawingStyle::m_menuHilight},
    {"MENUBAR", &xfDrawingStyle::m_menuBar},
    {"MENUTEXT", &xfDrawingStyle::m_menuText},
    {"SCROLLBAR", &xfDrawingStyle::m_scrollBar},
    {"WINDOW", &xfDrawingStyle::m_window},
    {"WINDOWFRAME", &xfDrawingStyle::m_windowFrame},
    {"WINDOWTEXT", &xfDrawingStyle::m_windowText},
    {"EASYREADING", &xfDrawingStyle::m_easyReading},
    {"CTRLBARBKG", &xfDrawingStyle::m_ctrlBarBkg},
    {"CTRLBARGRD2", &xfDrawingStyle::m_ctrlBarGrd2},
    {"CTRLHOTGR", &xfDrawingStyle::m_ctrlHotGr},
    {"CTRLGRPBX", &xfDrawingStyle::m_ctrlGrpBx},
};

// Value elements of XFGSTYLE that set one colour and nothing else.
const Element kHostColours[] = {
    {"GRIDSTDCLR", &xfDrawingStyle::m_window},
    {"GRADIENTCLR", &xfDrawingStyle::m_ctrlBarGrd2},
    {"BARGRDHCLR", &xfDrawingStyle::m_ctrlHotGr},
    {"GRIDALTGRPCLR", &xfDrawingStyle::m_gridAltGroup},
    {"MFRMBKGCLR", &xfDrawingStyle::m_mainFrameBack},
    {"DFTEDTBKGCLR", &xfDrawingStyle::m_defaultEditBack},
    {"DFTEDTTCLR", &xfDrawingStyle::m_defaultEditText},
    {"DFTSTCTCLR", &xfDrawingStyle::m_defaultStaticText},
};

// The position in each list is the index into m_hostText or m_hostBack. The two orders differ:
// index 3 is pink for text but yellow for background, and index 4 is the reverse. An index must
// therefore not be carried from one array to the other.
const char* const kHostTextNames[6] = {"REDTCLR", "GREENTCLR", "BLUETCLR", "PINKTCLR", "YELLOWTCLR", "TRQTCLR"};
const char* const kHostBackNames[6] = {"REDBCLR", "GREENBCLR", "BLUEBCLR", "YELLOWBCLR", "PINKBCLR", "TRQBCLR"};
// The fifteen non-empty combinations of four two-letter codes. The position is the index into
// m_comboText and m_comboBack, so reordering this list would attach the names to other colours.
const char* const kCombinationLetters[xfDrawingStyle::kCombinations] = {
    "BL", "HI", "RI", "UL", "BLHI", "BLRI", "BLUL", "HIRI", "HIUL", "RIUL", "BLHIRI", "BLHIUL", "BLRIUL", "HIRIUL",
    "BLHIRIUL"};

constexpr quint32 kBlack = xfRGB(0, 0, 0);
constexpr quint32 kEasyReading = xfRGB(254, 251, 205);

bool isLayoutSeven()
{
    return xfGetEnvironment()->m_MainFrameVersion == 7;
}

} // namespace

// The order matters: Derive copies members that SetDefaults fills.
xfDrawingStyle::xfDrawingStyle()
{
    SetDefaults();
    Derive();
}

// Builds the element name that ApplyValue and GetHostValue compare with. Combination 4 is "BLHI",
// so its background is "BKGBLHICLR" and its text "FRGBLHICLR". An index out of range gives an
// empty string.
QString xfDrawingStyle::CombinationElement(int combination, bool background)
{
    if (combination < 0 || combination >= kCombinations)
        return {};
    return QStringLiteral("%1%2CLR").arg(background ? QLatin1String("BKG") : QLatin1String("FRG"),
                                         QLatin1String(kCombinationLetters[combination]));
}

// Later lines read members set by earlier ones: the button face must be settled before the control
// bar, group box and main frame colours, the window colour before the default edit background, and
// each bar before its light shade.
void xfDrawingStyle::SetDefaults()
{
    const xfStyleColourSource& sys = xfGetStyleColourSource();
    m_fontSize = 8;
    m_subfileOption = 0;
    m_subfileMinFont = 7;
    m_videoDim = {40, 60, 80, 132};
    m_videoFont = {8, 8, 8, 8};
    m_3DDkShadow = sys.SystemColour(xfCol3DDkShadow);
    // m_3DFace takes the system face in every layout, whereas m_btnFace depends on the layout and
    // look. Layout seven is tested first, so it gets 0 even with the integrated look.
    m_3DFace = sys.SystemColour(xfColBtnFace);
    if (isLayoutSeven())
        m_btnFace = 0;
    else if (xfStyleIntegratedLook())
        m_btnFace = xfLightenColour(sys.BarPaletteColour(2), 25);
    else
        m_btnFace = sys.SystemColour(xfColBtnFace);
    m_3DHilight = m_3DHighlight = m_btnHilight = m_btnHighlight = sys.SystemColour(xfColBtnHighlight);
    m_3DLight = sys.SystemColour(xfCol3DLight);
    m_3DShadow = m_btnShadow = sys.SystemColour(xfColBtnShadow);
    m_activeBorder = sys.SystemColour(xfColActiveBorder);
    m_activeCaption = sys.SystemColour(xfColActiveCaption);
    m_appWorkspace = sys.SystemColour(xfColAppWorkspace);
    m_background = m_desktop = sys.SystemColour(xfColBackground);
    m_btnText = sys.SystemColour(xfColBtnText);
    m_captionText = sys.SystemColour(xfColCaptionText);
    m_gradientActiveCaption = m_gradientInactiveCaption = 0;
    m_grayText = sys.SystemColour(xfColGrayText);
    m_highlight = sys.SystemColour(xfColHighlight);
    m_highlightText = sys.SystemColour(xfColHighlightText);
    m_hotLight = 0;
    m_inactiveBorder = sys.SystemColour(xfColInactiveBorder);
    m_inactiveCaption = sys.SystemColour(xfColInactiveCaption);
    m_inactiveCaptionText = sys.SystemColour(xfColInactiveCaptionText);
    m_infoBk = sys.SystemColour(xfColInfoBk);
    m_infoText = sys.SystemColour(xfColInfoText);
    m_menu = sys.SystemColour(xfColMenu);
    m_menuHilight = m_menuBar = 0;
    m_menuText = sys.SystemColour(xfColMenuText);
    m_scrollBar = sys.SystemColour(xfColScrollBar);
    m_window = sys.SystemColour(xfColWindow);
    m_windowFrame = sys.SystemColour(xfColWindowFrame);
    m_windowText = sys.SystemColour(xfColWindowText);
    m_easyReading = kEasyReading;
    m_ctrlBarBkg = m_btnFace;
    m_ctrlBarGrd2 = sys.BarPaletteColour(1);
    m_ctrlHotGr = sys.BarPaletteColour(3);
    // With the fixed source's face of (240, 240, 240) this is (180, 180, 180); with the 0 of
    // layout seven it is (127, 127, 127).
    m_ctrlGrpBx = xfContrastColour(m_btnFace, 120);
    m_fkeyBar = m_optsBar = m_cmdBar = sys.BarPaletteColour(2);
    m_fkeyBarLight = xfLightenColour(m_fkeyBar, 25);
    m_optsBarLight = xfLightenColour(m_optsBar, 25);
    m_cmdBarLight = xfLightenColour(m_cmdBar, 25);
    m_gridAltGroup = xfRGB(250, 238, 198);
    m_hostText = {xfRGB(255, 0, 0),   xfRGB(51, 149, 53), xfRGB(0, 0, 255),
                  xfRGB(255, 0, 255), xfRGB(252, 128, 3), xfRGB(3, 188, 250)};
    // Listed in the order of kHostBackNames, with yellow before pink, unlike the text colours
    // above.
    m_hostBack = {xfRGB(255, 207, 159), xfRGB(221, 255, 221), xfRGB(221, 221, 255),
                  xfRGB(255, 255, 221), xfRGB(255, 221, 255), xfRGB(222, 254, 253)};
    // Both combination arrays follow kCombinationLetters. Index 4, "BLHI", is thus red text on
    // yellow.
    m_comboBack = {kBlack,
                   kBlack,
                   xfRGB(0, 255, 0),
                   kBlack,
                   xfRGB(255, 255, 0),
                   xfRGB(255, 0, 0),
                   kBlack,
                   xfRGB(0, 0, 255),
                   kBlack,
                   xfRGB(0, 255, 0),
                   xfRGB(255, 0, 0),
                   xfRGB(255, 255, 0),
                   xfRGB(255, 0, 0),
                   xfRGB(0, 0, 255),
                   kBlack};
    m_comboText = {xfRGB(255, 0, 0),
                   xfRGB(0, 0, 255),
                   kBlack,
                   xfRGB(0, 128, 0),
                   xfRGB(255, 0, 0),
                   kBlack,
                   xfRGB(255, 0, 0),
                   xfRGB(255, 255, 255),
                   xfRGB(0, 0, 255),
                   kBlack,
                   kBlack,
                   xfRGB(255, 0, 0),
                   kBlack,
                   xfRGB(255, 255, 255),
                   kBlack};
    m_face2 = m_btnFace;
    m_mainFrameBack = m_btnFace;
    m_defaultEditBack = m_window;
    m_defaultEditText = 0;
    m_defaultStaticText = 0;
}

// Refreshes the copies that the getters return without the integrated look. It also puts the
// alternate row back to the built-in colour, so a GRIDALTCLR value lasts only if it is applied
// afterwards.
void xfDrawingStyle::Derive()
{
    // Needs m_btnFace and m_optsBar to be set already, since the getter picks one of them.
    m_barFace.fill(GetOptionsBarColor());
    m_staticText = m_btnText;
    m_editBack = m_window;
    m_editText = m_windowText;
    m_window2 = m_window;
    m_alternateRow = kEasyReading;
    m_values = {0, 0};
    m_flags = 0x20000;
}

// Names match exactly, including case, and only within the chosen vocabulary: BTNFACE is known
// when `hostFormat` is false, BTNFACECLR when it is true. An unknown name returns false and
// changes nothing. Derive is not run here, so a new WINDOW colour reaches m_editBack only at the
// next Derive.
bool xfDrawingStyle::ApplyValue(const QString& element, long value, bool hostFormat)
{
    const QByteArray name = element.toLatin1();
    const quint32 colour = quint32(value);
    if (!hostFormat) {
        for (const Element& e : kStyleColours) {
            if (name == e.name) {
                this->*(e.member) = colour;
                return true;
            }
        }
        // The two arrays run in parallel, so an entry added to one needs its partner at the same
        // position and a higher loop limit.
        int* const ints[] = {&m_fontSize, &m_subfileOption, &m_subfileMinFont};
        const char* const intNames[] = {"FONTDIM", "SUBFILEOPT", "SUBFILEMINFONT"};
        for (int i = 0; i < 3; ++i) {
            if (name == intNames[i]) {
                *ints[i] = int(value);
                return true;
            }
        }
        // Element names count from 1 and the arrays from 0: VIDEODIM3 sets m_videoDim[2], which is
        // 80 by default.
        for (int i = 0; i < 4; ++i) {
            if (name == "VIDEODIM" + QByteArray::number(i + 1)) {
                m_videoDim[size_t(i)] = int(value);
                return true;
            }
            if (name == "VIDEOFONT" + QByteArray::number(i + 1)) {
                m_videoFont[size_t(i)] = int(value);
                return true;
            }
        }
        return false;
    }
    // Some of these share a member with the other vocabulary; GRIDSTDCLR and WINDOW both set
    // m_window, so the later one wins.
    for (const Element& e : kHostColours) {
        if (name == e.name) {
            this->*(e.member) = colour;
            return true;
        }
    }
    // Repeats the dependent steps of SetDefaults, which the plain BTNFACE element does not. A face
    // of (100, 100, 100) has brightness 100, not above 120, so the group box becomes (177, 177,
    // 177).
    if (name == "BTNFACECLR") {
        m_btnFace = colour;
        m_ctrlBarBkg = colour;
        m_ctrlGrpBx = xfContrastColour(colour, 120);
        return true;
    }
    // The rows point into this object, so the table has to be built on each call. The light shade
    // is recomputed with the base, using the same step of 25 as the defaults.
    struct Bar {
        const char* name;
        quint32 *base, *light;
    } bars[] = {{"FKEYBARCLR", &m_fkeyBar, &m_fkeyBarLight},
                {"OPTSBARCLR", &m_optsBar, &m_optsBarLight},
                {"CMDBARCLR", &m_cmdBar, &m_cmdBarLight}};
    for (const Bar& b : bars) {
        if (name == b.name) {
            *b.base = colour;
            *b.light = xfLightenColour(colour, 25);
            return true;
        }
    }
    // Both members are set because the grids draw with m_alternateRow, which is also the one
    // GetHostValue reports.
    if (name == "GRIDALTCLR") {
        m_easyReading = colour;
        m_alternateRow = colour;
        return true;
    }
    for (size_t i = 0; i < 6; ++i) {
        if (name == kHostTextNames[i]) {
            m_hostText[i] = colour;
            return true;
        }
        if (name == kHostBackNames[i]) {
            m_hostBack[i] = colour;
            return true;
        }
    }
    for (int i = 0; i < kCombinations; ++i) {
        if (element == CombinationElement(i, true)) {
            m_comboBack[size_t(i)] = colour;
            return true;
        }
        if (element == CombinationElement(i, false)) {
            m_comboText[size_t(i)] = colour;
            return true;
        }
    }
    return false;
}

// The counterpart of ApplyValue's host format: a value applied under a name is read back under the
// same name. An element added to one outside kHostColours must be added to the other. On an
// unknown name `colour` keeps the caller's value.
bool xfDrawingStyle::GetHostValue(const QString& element, quint32& colour) const
{
    const QByteArray name = element.toLatin1();
    for (const Element& e : kHostColours) {
        if (name == e.name) {
            colour = this->*(e.member);
            return true;
        }
    }
    // The bars report their base colour; the light shades have no element name of their own.
    struct Plain {
        const char* name;
        quint32 value;
    } const plain[] = {{"BTNFACECLR", m_btnFace},
                       {"FKEYBARCLR", m_fkeyBar},
                       {"OPTSBARCLR", m_optsBar},
                       {"CMDBARCLR", m_cmdBar},
                       // What the grids draw their alternate rows with.
                       {"GRIDALTCLR", m_alternateRow}};
    for (const Plain& p : plain) {
        if (name == p.name) {
            colour = p.value;
            return true;
        }
    }
    for (size_t i = 0; i < 6; ++i) {
        if (name == kHostTextNames[i]) {
            colour = m_hostText[i];
            return true;
        }
        if (name == kHostBackNames[i]) {
            colour = m_hostBack[i];
            return true;
        }
    }
    for (int i = 0; i < kCombinations; ++i) {
        if (element == CombinationElement(i, true)) {
            colour = m_comboBack[size_t(i)];
            return true;
        }
        if (element == CombinationElement(i, false)) {
            colour = m_comboText[size_t(i)];
            return true;
        }
    }
    return false;
}

// The integrated look alone is not enough for the first case: the session's QVWRID must be set as
// well. Otherwise the button face is used, except where it is 0 in layout seven.
quint32 xfDrawingStyle::GetOptionsBarColor() const
{
    if (xfStyleIntegratedLook() && xfCurrentSessionConfig().QVWRID)
        return m_optsBar;
    // In the tabbed layout the face starts unset (0); the bars then take the
    // options-bar colour rather than black.
    if (m_btnFace == 0 && isLayoutSeven())
        return m_optsBar;
    return m_btnFace;
}

// With the integrated look the colour is worked out on each call; without it, this is the value
// stored at the last Derive. Derive fills all of m_barFace alike, so this entry and the one for
// static backgrounds differ only if set separately.
quint32 xfDrawingStyle::GetBarColor() const
{
    return xfStyleIntegratedLook() ? GetOptionsBarColor() : m_barFace[2];
}

quint32 xfDrawingStyle::GetStaticBackColor() const
{
    return xfStyleIntegratedLook() ? GetOptionsBarColor() : m_barFace[3];
}

// DFTSTCTCLR therefore shows only with the integrated look; otherwise the button text colour as of
// the last Derive is used.
quint32 xfDrawingStyle::GetStaticTextColor() const
{
    return xfStyleIntegratedLook() ? m_defaultStaticText : m_staticText;
}

// The integrated look takes the DFTEDTBKGCLR member, which starts as a copy of the window colour
// but does not follow later changes to it.
quint32 xfDrawingStyle::GetEditBackColor() const
{
    return xfStyleIntegratedLook() ? m_defaultEditBack : m_editBack;
}

quint32 xfDrawingStyle::GetEditTextColor() const
{
    return xfStyleIntegratedLook() ? m_defaultEditText : m_editText;
}

// `code` is an index in the order of kCombinationLetters, so 4 gives the "BLHI" text, red by
// default. A code outside the range, such as -1, falls back to the default text colour.
quint32 xfDrawingStyle::GetTextColor(int code) const
{
    return code >= 0 && code < kCombinations ? m_comboText[size_t(code)] : GetDefaultTextColor();
}

quint32 xfDrawingStyle::GetBackColor(int code) const
{
    return code >= 0 && code < kCombinations ? m_comboBack[size_t(code)] : GetDefaultBackColor();
}
