/*
 * Supplies the start colours and font of a status bar pane and stores what the setters are given.
 * System colours are read when the object is made, or when a setter gets -1 for the disabled
 * colour, so a later change of them does not reach values already stored. SetTexts and SetImage
 * write the same two text fields, so the later call wins.
 */
#include "bars/xfPaneInfo.h"

#include "environment/ui/xfNonClientMetrics.h"
#include "environment/xfDrawingStyle.h"


namespace {

quint32 systemColour(int index)
{
    return xfGetStyleColourSource().SystemColour(index);
}

struct ImageName {
    const char* name;
    int bitmap;
};

constexpr ImageName kImages[] = {
    {"ARROW_DOWN", 2055},  {"ARROW_DOWN_INACTIVE", 2056}, {"ARROW_UP", 2057},
    {"ARROW_UP_INACTIVE", 2058}, {"IBM_ISERIES", 2059},    {"IBM_ISERIES_XP", 2060},
};

} // namespace

quint32 xfPaneInfo::DefaultDisabledTextColor()
{
    // Each channel is halved on its own, so no bit slides into its neighbour: 0x00C8D0D4 gives
    // 0x0064686A.
    const quint32 menu = systemColour(xfColMenu);
    const quint32 r = (menu & 0xFF) / 2, g = ((menu >> 8) & 0xFF) / 2, b = ((menu >> 16) & 0xFF) / 2;
    return r | (g << 8) | (b << 16);
}

xfPaneInfo::xfPaneInfo()
    : m_disabledTextColor(DefaultDisabledTextColor()),
      m_enabledTextColor(systemColour(xfColMenuText)),
      m_disabledBackColor(systemColour(xfColMenu)),
      m_enabledBackColor(systemColour(xfColMenu)),
      m_font(xfSystemMenuFont())
{
}

void xfPaneInfo::SetTextColors(quint32 enabled, qint64 disabled)
{
    m_enabledTextColor = enabled;
    m_disabledTextColor = disabled == -1 ? DefaultDisabledTextColor() : quint32(disabled);
}

void xfPaneInfo::SetBackColors(quint32 enabled, qint64 disabled)
{
    m_enabledBackColor = enabled;
    m_disabledBackColor = disabled == -1 ? systemColour(xfColMenu) : quint32(disabled);
}

void xfPaneInfo::SetTexts(const QString& enabled, const QString& disabled)
{
    m_enabledText = enabled;
    m_disabledText = disabled;
}

void xfPaneInfo::SetImage(const QString& name, const QString& disabledText)
{
    m_enabledText = name;
    m_disabledText = disabledText;
    // The match is exact and case-sensitive.
    for (const ImageName& image : kImages) {
        if (name == QLatin1String(image.name)) {
            m_enabledBitmap = image.bitmap;
            m_disabledBitmap = 0;
            return;
        }
    }
}
