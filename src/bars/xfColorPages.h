#pragma once

#include "bars/xfBaseDialog.h"

#include <QString>
#include <QtGlobal>

#include <vector>

class xfColorPicker;
class xfDrawingStyle;

// One colour of a page: its label (control, string, default text), its
// well and the style-file element it belongs to.
struct xfColourEntry {
    int labelId;
    int stringId;
    const char* defaultText;
    int pickerId;
    const char* key;
};

// A page of the colour dialog: N colours, each with a label and a well,
// loaded from a drawing style and stored back from the wells.
class xfColorPage : public xfBaseDialog
{
    Q_OBJECT
public:
    // Captions the labels and loads the wells from the page's style.
    int OnInitDialog() override;

    // Nothing for a null style; else the style's colours into the array and
    // the wells.
    void LoadFromStyle(const xfDrawingStyle* style);
    // Each well's colour into the array.
    void StoreColors();

    const std::vector<quint32>& Colors() const { return m_colors; }
    const std::vector<xfColourEntry>& Entries() const { return m_entries; }
    xfColorPicker* Picker(int i) const { return m_pickers.at(size_t(i)); }

    // The style the page loads from (set by the owning dialog, not owned).
    const xfDrawingStyle* m_style = nullptr;

protected:
    xfColorPage(int templateId, std::vector<xfColourEntry> entries);
    // The style's value of colour i (the key's value unless a page says
    // otherwise).
    virtual quint32 ColourOf(const xfDrawingStyle& style, int i) const;

    std::vector<quint32> m_colors;
    std::vector<xfColorPicker*> m_pickers;
    std::vector<xfColourEntry> m_entries;
};

// Colours of windows, bars, grids and fields (13).
class xfMainColorsDlg : public xfColorPage
{
    Q_OBJECT
public:
    xfMainColorsDlg();

protected:
    quint32 ColourOf(const xfDrawingStyle& style, int i) const override;
};

// The host colours as text and as background (12).
class xfRpgColorsDlg : public xfColorPage
{
    Q_OBJECT
public:
    xfRpgColorsDlg();
    int OnInitDialog() override;
};

// Background and foreground of the fifteen combinations of the display
// attributes BL, HI, RI and UL (30: the backgrounds first).
class xfDspatrColorsDlg : public xfColorPage
{
    Q_OBJECT
public:
    xfDspatrColorsDlg();
    int OnInitDialog() override;
};
