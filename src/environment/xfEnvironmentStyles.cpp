// The environment's drawing styles and the style answers it gives the
// format, field and subfile models.
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfDrawingStyles.h"
#include "environment/xfEnvironmentFieldServices.h"
#include "environment/xfImgTextMap.h"
#include "model/xfFormatServices.h"
#include "model/xfSubfileServices.h"

xfDrawingStyles& xf400EnvironmentControl::GetDrawingStyles()
{
    if (!m_drawingStyles)
        m_drawingStyles = std::make_shared<xfDrawingStyles>();
    return *m_drawingStyles;
}

xfDrawingStyle* xf400EnvironmentControl::GetDrawingStyle(const QString& name)
{
    xfDrawingStyles& styles = GetDrawingStyles();
    if (m_integratedLook)
        if (xfDrawingStyle* style = styles.GetIntegratedStyle())
            return style;
    // Before any host style exists the named (or default) style answers, so
    // that callers always have colours to draw with.
    return styles.GetStyle(name);
}

xfFieldStyleColours xfEnvironmentFieldServices::GetStyleColours(const QString& styleName) const
{
    const xfDrawingStyle* style = xfGetEnvironment()->GetDrawingStyle(styleName);
    xfFieldStyleColours colours;
    colours.inputText = style->GetEditTextColor();
    colours.staticText = style->GetStaticTextColor();
    colours.inputBack = style->GetEditBackColor();
    colours.formBack = style->GetStaticBackColor();
    // Blue, green, pink, red, turquoise, yellow from the style's orders
    // (text: red, green, blue, pink, yellow, turquoise; background: red,
    // green, blue, yellow, pink, turquoise).
    const size_t text[6] = {2, 1, 3, 0, 5, 4};
    const size_t back[6] = {2, 1, 4, 0, 5, 3};
    for (size_t i = 0; i < 6; ++i) {
        colours.text[i] = style->m_hostText[text[i]];
        colours.back[i] = style->m_hostBack[back[i]];
    }
    return colours;
}

namespace {

class xfEnvironmentFormatServices : public xfFormatServices
{
public:
    xfFormatStyleValues GetStyleValues(const QString& library) const override
    {
        const xfDrawingStyle* style = xfGetEnvironment()->GetDrawingStyle(library);
        xfFormatStyleValues values;
        values.barColor = style->GetBarColor();
        values.windowBack = style->m_face2;
        values.formBack = style->GetStaticBackColor();
        values.defaultFontSetting = style->m_values[0];
        return values;
    }
    // The image texts the host gave at sign-on.
    bool LookupImageText(const QString& key, QString& text) const override
    {
        const auto& texts = xfGetEnvironment()->m_imageTexts;
        const xfImgText* entry = texts ? texts->Lookup(key) : nullptr;
        if (!entry)
            return false;
        text = entry->m_text;
        return true;
    }
};

class xfEnvironmentSubfileServices : public xfSubfileServices
{
public:
    bool IsIntegratedLook() const override { return xfGetEnvironment()->m_integratedLook != 0; }
    quint32 StyleBackground(const QString& library) const override
    {
        return xfGetEnvironment()->GetDrawingStyle(library)->m_window;
    }
    quint32 StyleAlternateRow(const QString& library) const override
    {
        return xfGetEnvironment()->GetDrawingStyle(library)->m_alternateRow;
    }
};

} // namespace

void xfInstallEnvironmentStyleServices()
{
    static xfEnvironmentFormatServices format;
    static xfEnvironmentSubfileServices subfile;
    xfSetFormatServices(&format);
    xfSetSubfileServices(&subfile);
}
