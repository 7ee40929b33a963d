#pragma once

#include "environment/xfColourValue.h"

#include <QString>
#include <QtGlobal>

#include <array>

// Each of red, green and blue raised by `amount`, capped at 255.
quint32 xfLightenColour(quint32 colour, int amount);
// A colour that stands out against `colour`: darker when its brightness is
// above `threshold`, lighter otherwise.
quint32 xfContrastColour(quint32 colour, int threshold);

// Where a style takes the desktop's colours from: the system colours by
// their classic index (the xfSysColour values) and the three entries of the
// bar-gradient palette. The user interface installs one that reads the
// desktop palette; without one a fixed light palette answers, so headless
// code and tests see the same colours every run.
class xfStyleColourSource
{
public:
    virtual ~xfStyleColourSource() = default;
    virtual quint32 SystemColour(int index) const;
    // Entries 1 to 3 of the bar-gradient palette.
    virtual quint32 BarPaletteColour(int entry) const;
};

// The classic indexes of the system colours a style reads.
enum xfSysColour {
    xfColScrollBar = 0, xfColBackground = 1, xfColActiveCaption = 2, xfColInactiveCaption = 3, xfColMenu = 4,
    xfColWindow = 5, xfColWindowFrame = 6, xfColMenuText = 7, xfColWindowText = 8, xfColCaptionText = 9,
    xfColActiveBorder = 10, xfColInactiveBorder = 11, xfColAppWorkspace = 12, xfColHighlight = 13,
    xfColHighlightText = 14, xfColBtnFace = 15, xfColBtnShadow = 16, xfColGrayText = 17, xfColBtnText = 18,
    xfColInactiveCaptionText = 19, xfColBtnHighlight = 20, xfCol3DDkShadow = 21, xfCol3DLight = 22,
    xfColInfoText = 23, xfColInfoBk = 24
};

// The installed source (never null: the fixed palette when none is installed).
const xfStyleColourSource& xfGetStyleColourSource();
// Installs `source` (not owned; null restores the fixed palette).
void xfSetStyleColourSource(const xfStyleColourSource* source);

// The colours and font sizes that forms, grids and bars take: the desktop
// colours it was built with (each can be overridden by a style file), the
// host colours as text and as background, the text and background of the
// fifteen combinations of blink, high intensity, reverse image and
// underline, and the bar, grid and default control colours.
class xfDrawingStyle
{
public:
    // The combinations, in the order of their members.
    enum Combination { BL, HI, RI, UL, BLHI, BLRI, BLUL, HIRI, HIUL, RIUL, BLHIRI, BLHIUL, BLRIUL, HIRIUL, BLHIRIUL };
    static constexpr int kCombinations = 15;

    xfDrawingStyle();

    void SetDefaults();
    void Derive();

    // Sets the member that a value element of an XFSTYLE (`hostFormat`
    // false) or XFGSTYLE (true) names; false when the name is not one.
    bool ApplyValue(const QString& element, long value, bool hostFormat);
    // The colour that a value element of XFGSTYLE sets, read back (what a
    // style file written from this style would hold); false when the name
    // is not one.
    bool GetHostValue(const QString& element, quint32& colour) const;

    quint32 GetOptionsBarColor() const;
    quint32 GetBarColor() const;
    quint32 GetStaticBackColor() const;
    quint32 GetStaticTextColor() const;
    quint32 GetEditBackColor() const;
    quint32 GetEditTextColor() const;
    // Text and background of colour code 0 to 14 (the combinations); any
    // other code answers the default colour.
    quint32 GetTextColor(int code) const;
    quint32 GetBackColor(int code) const;
    quint32 GetDefaultTextColor() const { return m_defaultEditText; }
    quint32 GetDefaultBackColor() const { return m_defaultEditBack; }
    // The element name of a combination's text ("FRG..CLR") or background
    // ("BKG..CLR").
    static QString CombinationElement(int combination, bool background);

    QString m_name;
    int m_fontSize = 8;
    int m_subfileOption = 0;
    int m_subfileMinFont = 7;
    std::array<int, 4> m_videoDim{40, 60, 80, 132};
    std::array<int, 4> m_videoFont{8, 8, 8, 8};

    quint32 m_3DDkShadow = 0, m_3DFace = 0, m_btnFace = 0;
    quint32 m_3DHilight = 0, m_3DHighlight = 0, m_btnHilight = 0, m_btnHighlight = 0;
    quint32 m_3DLight = 0, m_3DShadow = 0, m_btnShadow = 0;
    quint32 m_activeBorder = 0, m_activeCaption = 0, m_appWorkspace = 0, m_background = 0, m_desktop = 0;
    quint32 m_btnText = 0, m_captionText = 0, m_gradientActiveCaption = 0, m_gradientInactiveCaption = 0;
    quint32 m_grayText = 0, m_highlight = 0, m_highlightText = 0, m_hotLight = 0;
    quint32 m_inactiveBorder = 0, m_inactiveCaption = 0, m_inactiveCaptionText = 0;
    quint32 m_infoBk = 0, m_infoText = 0, m_menu = 0, m_menuHilight = 0, m_menuBar = 0, m_menuText = 0;
    quint32 m_scrollBar = 0, m_window = 0, m_windowFrame = 0, m_windowText = 0;
    quint32 m_easyReading = 0;
    quint32 m_ctrlBarBkg = 0, m_ctrlBarGrd2 = 0, m_ctrlHotGr = 0, m_ctrlGrpBx = 0;
    quint32 m_fkeyBar = 0, m_optsBar = 0, m_cmdBar = 0;
    quint32 m_fkeyBarLight = 0, m_optsBarLight = 0, m_cmdBarLight = 0;
    quint32 m_gridAltGroup = 0;
    // Red, green, blue, pink, yellow, turquoise.
    std::array<quint32, 6> m_hostText{};
    // Red, green, blue, yellow, pink, turquoise (yellow before pink).
    std::array<quint32, 6> m_hostBack{};
    std::array<quint32, kCombinations> m_comboBack{};
    std::array<quint32, kCombinations> m_comboText{};
    quint32 m_face2 = 0;
    quint32 m_mainFrameBack = 0;
    quint32 m_defaultEditBack = 0, m_defaultEditText = 0, m_defaultStaticText = 0;
    // Derived members.
    std::array<quint32, 4> m_barFace{};
    quint32 m_staticText = 0, m_editBack = 0, m_editText = 0, m_window2 = 0, m_alternateRow = 0;
    std::array<int, 2> m_values{};
    int m_flags = 0x20000;
};

// The environment's integrated look, as the styles read it.
bool xfStyleIntegratedLook();
