/*
 * Builds three pages of colour wells for a drawing style, driven by tables that tie a label, a
 * caption string, a well and a style key together. The base constructor makes one picker per table
 * entry; the derived constructors then create the labels and lay both out. OnInitDialog captions
 * the labels and loads the wells from m_style, so the owner sets that pointer first. One index
 * runs through m_entries, m_pickers and m_colors, which makes the table order matter to layouts
 * and callers alike. StoreColors brings the wells back into m_colors and leaves the style
 * untouched.
 */
#include "bars/xfColorPages.h"

#include "bars/xfColorPicker.h"
#include "environment/xfDrawingStyle.h"
#include "foundation/xfResourceStrings.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

std::vector<xfColourEntry> mainEntries()
{
    static const struct {
        const char* text;
        const char* key;
    } rows[] = {{"Window background", "BTNFACECLR"},
                {"Button Higlight", "BARGRDHCLR"},
                {"FKeys", "FKEYBARCLR"},
                {"Options", "OPTSBARCLR"},
                {"CommandServices", "CMDBARCLR"},
                {"Grid background", "GRIDSTDCLR"},
                {"Grid alternate color", "GRIDALTCLR"},
                {"Hierarchical grid alternate color", "GRIDALTGRPCLR"},
                {"Gradient Color", "GRADIENTCLR"},
                {"Application background", "MFRMBKGCLR"},
                {"Input text", "DFTEDTTCLR"},
                {"Static text", "DFTSTCTCLR"},
                {"Input background", "DFTEDTBKGCLR"}};
    std::vector<xfColourEntry> out;
    // Ids are computed from the row position, so inserting or reordering a row shifts the ids of
    // those after it. Row 3, "Options", gets label 59061, string 59157 and well 59101.
    for (int i = 0; i < 13; ++i)
        out.push_back({59058 + i, 59154 + i, rows[i].text, 59098 + i, rows[i].key});
    return out;
}

std::vector<xfColourEntry> rpgEntries()
{
    // The first six rows are text colours and the last six backgrounds; the page splits them by
    // position. The two halves differ in order: index 3 is pink text but index 9 is yellow
    // background, so adding 6 does not always give the same hue.
    static const struct {
        const char* text;
        const char* key;
    } rows[] = {{"Red Text", "REDTCLR"},          {"Green text", "GREENTCLR"},
                {"Blue text", "BLUETCLR"},        {"Pink text", "PINKTCLR"},
                {"Yellow text", "YELLOWTCLR"},    {"Turquoise text", "TRQTCLR"},
                {"Red background", "REDBCLR"},    {"Green background", "GREENBCLR"},
                {"Blue background", "BLUEBCLR"},  {"Yellow background", "YELLOWBCLR"},
                {"Pink background", "PINKBCLR"},  {"Turqoise background", "TRQBCLR"}};
    std::vector<xfColourEntry> out;
    for (int i = 0; i < 12; ++i)
        out.push_back({59071 + i, 59167 + i, rows[i].text, 59111 + i, rows[i].key});
    return out;
}

const char* const kCombinationTexts[15] = {"BL",    "HI",    "RI",       "UL",       "BL HI",
                                           "BL RI", "BL UL", "HI RI",    "HI UL",    "RI UL",
                                           "BL HI RI", "BL HI UL", "BL RI UL", "HI RI UL", "BL HI RI UL"};

std::vector<xfColourEntry> dspatrEntries()
{
    // The element names live in the style ("BKG..CLR", "FRG..CLR"); they
    // are kept here as stable texts for the table.
    static std::vector<QByteArray> keys;
    // Filled once and then left alone, because the entries keep bare pointers into these byte
    // arrays. A local vector would leave those pointers dangling after the return.
    if (keys.empty()) {
        // Backgrounds go in first, so combination r has its background key at r and its foreground
        // key at 15 + r: "UL" (r = 3) uses 3 and 18.
        for (int background = 1; background >= 0; --background)
            for (int r = 0; r < 15; ++r)
                keys.push_back(xfDrawingStyle::CombinationElement(r, background != 0).toLatin1());
    }
    std::vector<xfColourEntry> out;
    // The well ids skip 59135: r = 11 gives 59134 and r = 12 gives 59136. The backgrounds end at
    // 59138, just before the foreground wells start at 59139.
    for (int r = 0; r < 15; ++r)
        out.push_back({59083 + r, 59179 + r, kCombinationTexts[r], r < 12 ? 59123 + r : 59136 + (r - 12),
                       keys[size_t(r)].constData()});
    // Foreground entries repeat the label and string ids of the backgrounds, since both wells of a
    // combination share one label.
    for (int r = 0; r < 15; ++r)
        out.push_back({59083 + r, 59179 + r, kCombinationTexts[r], 59139 + r, keys[size_t(15 + r)].constData()});
    return out;
}

QLabel* newLabel(int id, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("ctl%1").arg(id));
    return label;
}

QGroupBox* newGroup(int id, QWidget* parent)
{
    auto* group = new QGroupBox(parent);
    group->setObjectName(QStringLiteral("ctl%1").arg(id));
    return group;
}

// Group boxes carry their caption as a title, not as a text.
void setGroupTitle(QWidget* page, int controlId, int stringId, const QString& def)
{
    // Does nothing when the control is not found or is no group box. An empty resource string
    // falls back to the given default.
    if (auto* group = qobject_cast<QGroupBox*>(xfGetDlgItem(page, controlId))) {
        const QString text = xfLoadResourceString(stringId);
        group->setTitle(text.isEmpty() ? def : text);
    }
}

} // namespace

// --- the page ------------------------------------------------------------------

xfColorPage::xfColorPage(int templateId, std::vector<xfColourEntry> entries)
    : xfBaseDialog(templateId)
    , m_colors(entries.size(), 0)
    , m_entries(std::move(entries))
{
    // m_colors is declared before m_entries and so is initialised first, reading the size before
    // the vector is moved from. Swapping the declarations would leave m_colors empty.
    for (const xfColourEntry& e : m_entries) {
        auto* picker = new xfColorPicker(this);
        picker->Attach(e.pickerId, this);
        m_pickers.push_back(picker);
    }
}

int xfColorPage::OnInitDialog()
{
    xfBaseDialog::OnInitDialog();
    for (const xfColourEntry& e : m_entries)
        SetControlText(e.labelId, e.stringId, QString::fromLatin1(e.defaultText));
    LoadFromStyle(m_style);
    return 1;
}

quint32 xfColorPage::ColourOf(const xfDrawingStyle& style, int i) const
{
    // The result of GetHostValue is not checked; 0 stands as the colour if the call writes
    // nothing.
    quint32 colour = 0;
    style.GetHostValue(QString::fromLatin1(m_entries.at(size_t(i)).key), colour);
    return colour;
}

void xfColorPage::LoadFromStyle(const xfDrawingStyle* style)
{
    // Without a style the array and the wells keep what they held; a new page's array is all
    // zeros.
    if (!style)
        return;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        // The mask drops the top byte and keeps the three colour bytes: 0x010000C8 becomes
        // 0x0000C8. ColourOf is virtual, so a page can replace the lookup for single entries.
        m_colors[i] = ColourOf(*style, int(i)) & 0xFFFFFF;
        m_pickers[i]->SetColor(m_colors[i]);
    }
}

void xfColorPage::StoreColors()
{
    for (size_t i = 0; i < m_pickers.size(); ++i)
        m_colors[i] = m_pickers[i]->GetColor();
}

// --- main colours ----------------------------------------------------------------

xfMainColorsDlg::xfMainColorsDlg()
    : xfColorPage(2242, mainEntries())
{
    auto* grid = new QGridLayout(this);
    for (size_t i = 0; i < m_entries.size(); ++i) {
        grid->addWidget(newLabel(m_entries[i].labelId, this), int(i), 0);
        grid->addWidget(m_pickers[i], int(i), 1);
    }
    // The empty row below the last entry takes the spare height, keeping the colour rows together
    // at the top.
    grid->setRowStretch(int(m_entries.size()), 1);
}

quint32 xfMainColorsDlg::ColourOf(const xfDrawingStyle& style, int i) const
{
    // The window background is the face the bars are drawn with.
    if (i == 0)
        return style.GetOptionsBarColor();
    return xfColorPage::ColourOf(style, i);
}

// --- host colours -----------------------------------------------------------------

xfRpgColorsDlg::xfRpgColorsDlg()
    : xfColorPage(2243, rpgEntries())
{
    auto* row = new QHBoxLayout(this);
    QGroupBox* groups[2] = {newGroup(59055, this), newGroup(59056, this)};
    for (int g = 0; g < 2; ++g) {
        auto* grid = new QGridLayout(groups[g]);
        for (int k = 0; k < 6; ++k) {
            // Group 0 takes entries 0 to 5 and group 1 entries 6 to 11; g = 1, k = 2 gives 8,
            // "Blue background".
            const size_t i = size_t(g * 6 + k);
            grid->addWidget(newLabel(m_entries[i].labelId, groups[g]), k, 0);
            // The base constructor made the wells children of the page; they move into the group
            // box whose grid places them.
            m_pickers[i]->setParent(groups[g]);
            grid->addWidget(m_pickers[i], k, 1);
        }
        grid->setRowStretch(6, 1);
        row->addWidget(groups[g]);
    }
}

int xfRpgColorsDlg::OnInitDialog()
{
    xfColorPage::OnInitDialog();
    setGroupTitle(this, 59055, 59198, QStringLiteral("Text"));
    setGroupTitle(this, 59056, 59199, QStringLiteral("Background"));
    return 1;
}

// --- display-attribute colours ----------------------------------------------------

xfDspatrColorsDlg::xfDspatrColorsDlg()
    : xfColorPage(2244, dspatrEntries())
{
    auto* outer = new QVBoxLayout(this);
    QGroupBox* group = newGroup(59057, this);
    outer->addWidget(group);
    auto* grid = new QGridLayout(group);
    // The two columns' headings.
    grid->addWidget(newLabel(59201, group), 0, 1, Qt::AlignHCenter);
    grid->addWidget(newLabel(59202, group), 0, 2, Qt::AlignHCenter);
    // Grid row 0 holds the headings, so combination r sits in row r + 1. Labels come from the
    // first 15 entries only, or each would be created twice under the same id.
    for (int r = 0; r < 15; ++r) {
        grid->addWidget(newLabel(m_entries[size_t(r)].labelId, group), r + 1, 0);
        m_pickers[size_t(r)]->setParent(group);
        m_pickers[size_t(15 + r)]->setParent(group);
        grid->addWidget(m_pickers[size_t(r)], r + 1, 1);
        grid->addWidget(m_pickers[size_t(15 + r)], r + 1, 2);
    }
    grid->setRowStretch(16, 1);
}

int xfDspatrColorsDlg::OnInitDialog()
{
    // The labels are captioned once per row (the background entries).
    xfBaseDialog::OnInitDialog();
    for (int r = 0; r < 15; ++r)
        SetControlText(m_entries[size_t(r)].labelId, m_entries[size_t(r)].stringId,
                       QString::fromLatin1(m_entries[size_t(r)].defaultText));
    setGroupTitle(this, 59057, 59205, QStringLiteral("Display Attribute Colors"));
    SetControlText(59201, 59203, QStringLiteral("Background"));
    SetControlText(59202, 59204, QStringLiteral("Foreground"));
    // This override bypasses xfColorPage::OnInitDialog, so it has to load the wells itself.
    LoadFromStyle(m_style);
    return 1;
}
