// Format layout geometry: character cells to pixels, control trims, the
// height cut of a format and the area its components cover.
#include "views/xfFormatViewport.h"

#include "environment/ui/xf400UIEnvironmentControl.h"
#include "environment/xfSessionConfig.h"
#include "environment/xfTrace.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "shell/xfDrawingAndFormatting.h"

#include <QFontMetricsF>

#include <algorithm>
#include <array>
#include <cmath>

// The sample has 61 characters: 25 lower-case letters, 25 capitals and 11 digits.
// xfCellSizeFromExtent divides by that number, so a change of length here needs the same change
// there, or every column position shifts.
const char* const xfFormatViewport::kCellSample = "abcdefghkjilmnopqrstuvxyzABCDEFGHKJILMNOPQRSTUVXYZ01234567890";

namespace {
// Size of the row map in EvaluateCurrentLayout. Rows beyond it are not recorded, and the loops
// there stop at this bound.
constexpr int kMapRows = 600;

xfFormatModel* asFormat(xfBaseModel* model)
{
    return model && model->GetKind() == xfBaseModel::FormatModel ? dynamic_cast<xfFormatModel*>(model) : nullptr;
}

xfFieldModel* asField(xfBaseModel* model)
{
    return model && model->GetKind() == xfBaseModel::FieldModel ? dynamic_cast<xfFieldModel*>(model) : nullptr;
}

xfFormatModel* topFormat(xfFormatModel* format)
{
    return format ? format->GetTopFormat() : nullptr;
}
} // namespace

// The width is the average character width and stays fractional. The height is 1.6 times the font
// height, raised to the next whole pixel from a fraction of 0.5 upwards but not lowered below
// that: 13 gives 20.8 and becomes 21, while 14 stays at 22.4.
void xfCellSizeFromExtent(double cx, double cy, double& cellWidth, double& cellHeight)
{
    cellWidth = cx / 61.0;
    double h = cy * 1.6;
    const double whole = std::floor(h);
    // The fraction is judged on the product rounded to a tenth, so that
    // 15 x 1.6 counts as 24 and not as 24.000000000000004.
    const double fraction = std::round((h - whole) * 10.0) / 10.0;
    if (fraction >= 0.5)
        h = whole + 1;
    cellHeight = h;
}

QFont xfFormatViewport::GetViewportFont() const
{
    // A font set for the build overrides everything that is derived from the models.
    if (m_buildFont)
        return *m_buildFont;
    xfFormatModel* format = GetFormatModel();
    xfDrawingAndFormatting* drawing = xfGetDrawingAndFormatting();
    if (!format)
        return drawing->GetFontByKind(8);
    // A window format's font, else the first window above the format, else
    // the top format's (the format's own when it has no master).
    xfFormatModel* fontFormat = nullptr;
    if (format->m_Type == 6) {
        fontFormat = format;
    } else {
        for (xfBaseModel* m = format->GetOwnerModel(); m && !fontFormat; m = m->GetOwnerModel()) {
            xfFormatModel* f = asFormat(m);
            if (!f)
                break;
            if (f->m_Type == 6)
                fontFormat = f;
            // A model that is its own owner ends the climb; without this test the loop would never
            // leave it.
            if (m->GetOwnerModel() == m)
                break;
        }
        if (!fontFormat)
            fontFormat = m_master ? topFormat(format) : format;
    }
    return drawing->GetFontByKind(fontFormat->GetUserSetting());
}

// Call this again after any change of the user setting that selects the font, since the cell size
// is stored and not derived on each use. The result is cut to a whole number, while m_cellWidth
// keeps its fraction for ConvertRect.
int xfFormatViewport::ComputeCellSize()
{
    const QFontMetricsF metrics(GetViewportFont());
    // The system measures in whole pixels.
    const double cx = std::round(metrics.horizontalAdvance(QString::fromLatin1(kCellSample)));
    const double cy = std::round(metrics.height());
    xfCellSizeFromExtent(cx, cy, m_cellWidth, m_cellHeight);
    return int(m_cellWidth);
}

// Bit 1 of the flags asks for the conversion; without it the call only fills in a missing cell
// size. Bit 0x10 leaves out the 3-pixel inset. With cells of 7 by 21, columns 1 to 81 and rows 1
// to 25 become 0 to 560 and 0 to 504, or 3 to 563 and 3 to 507 with the inset.
int xfFormatViewport::ConvertRect(const xfPixelRect& cells, xfPixelRect& pixels, int flags)
{
    auto* master = dynamic_cast<xfFormatViewport*>(m_master);
    const xfFormatViewport* reference = master ? master : this;
    if (m_cellWidth == 0)
        m_cellWidth = reference->m_cellWidth;
    // A missing height replaces the width too, so that both come from the same font measurement.
    // Without a master the reference is this viewport itself, and a zero size stays zero.
    if (m_cellHeight == 0) {
        m_cellWidth = reference->m_cellWidth;
        m_cellHeight = reference->m_cellHeight;
    }
    if (!(flags & 1))
        return 0;
    // Cells count from 1 and pixels from 0. The fractional size is multiplied first and cut
    // afterwards, so rounding errors don't add up across the columns.
    pixels.left = int(m_cellWidth * (cells.left - 1));
    pixels.right = int(m_cellWidth * (cells.right - 1));
    pixels.top = int(m_cellHeight * (cells.top - 1));
    pixels.bottom = int(m_cellHeight * (cells.bottom - 1));
    if (!(flags & 0x10)) {
        pixels.left += 3;
        pixels.top += 3;
        pixels.right += 3;
        pixels.bottom += 3;
    }
    return 0;
}

void xfFormatViewport::ComputeFormatRect(xfFormatModel* format)
{
    // A format that declares no size is a whole screen of 80 by 24.
    const int width = format->GetWidth() ? format->GetWidth() : 80;
    const int height = format->GetHeight() ? format->GetHeight() : kDisplayScreenRows;
    const xfPixelRect cells{format->GetX(), format->GetY(), format->GetX() + width, format->GetY() + height};
    xfPixelRect pixels;
    ConvertRect(cells, pixels, 1);
    format->SetPixelRect(pixels);
}

// The owner's pixel rectangle must already be up to date, because an embedded viewport adds its
// origin to the field's. The creating flag applies the extra pixel for column 1 of a window.
void xfFormatViewport::ComputeFieldRect(xfFieldModel* field, bool creating)
{
    const xfPixelRect cells{field->GetXPos(), field->GetYPos(), field->GetXPos() + field->GetWidth(),
                            field->GetYPos() + field->GetHeight()};
    xfPixelRect r;
    // 17 is the conversion bit plus 0x10: a field gets no inset of its own here.
    ConvertRect(cells, r, 17);
    xfFormatModel* owner = asFormat(field->GetOwnerModel());
    if (m_master && m_embedded && owner) {
        const xfPixelRect& origin = owner->GetPixelRect();
        r.left += origin.left;
        r.top += origin.top;
        // The minus one turns the exclusive right edge into the last pixel of the field. With
        // cells 7 wide, a field at column 3 and 10 long runs from 14 to 83, plus the origin.
        r.right += origin.left - 1;
        r.bottom += origin.top - 1;
    } else {
        r.right -= 1;
        r.bottom -= 1;
    }
    if (creating && owner) {
        xfFormatModel* tested = owner->GetParentFormat() ? owner->GetParentFormat() : owner;
        if (tested->m_isWindow && field->GetXPos() == 1) {
            r.left += 1;
            r.right += 1;
        }
    }
    field->SetPixelRect(r);
}

// Reads and writes the same stored rectangle, so the trims add up. Call it once after each
// ComputeFieldRect: a second call for type 1 would move a left edge of 14 to 10 and then to 6.
void xfFormatViewport::ApplyFieldTrims(xfFieldModel* field)
{
    xfPixelRect r = field->GetPixelRect();
    switch (field->GetControlType()) {
    case 1: case 2: case 6: case 24: case 35: case 36: case 46: case 49: case 52: case 53: case 54: case 57:
        r.left -= 4;
        r.right -= 1;
        r.bottom -= 1;
        break;
    case 5: {
        const xfAttribute* a = field->FindAttribute(102);
        QString condition, value, event;
        if (a)
            a->SplitRule(condition, value, event);
        // Only an attribute 102 whose rule has a value part brings the smaller trim; an attribute
        // with an empty value counts like a missing one.
        r.left -= (a && !value.isEmpty()) ? 5 : 10;
        r.right -= 3;
        r.bottom -= 1;
        break;
    }
    case 38:
        r.top += 7;
        break;
    case 39:
        r.left -= 1;
        r.right += 1;
        r.bottom -= 7;
        break;
    case 45: case 48:
        r.left -= 3;
        r.right += 3;
        break;
    case 59:
        r.left -= 5;
        r.top -= 1;
        r.right -= 1;
        break;
    default:
        break;
    }
    field->SetPixelRect(r);
}

// Cuts the format's height to the rows its shown sub-formats occupy, unless the screen has a
// distinct top or bottom part. Hidden formats and those not in the answer claim no rows.
void xfFormatViewport::EvaluateCurrentLayout()
{
    xfTrace(QStringLiteral("xfFormatViewport::EvaluateCurrentLayout()"));
    xfFormatModel* format = GetFormatModel();
    if (format) {
        std::array<bool, kMapRows> occupied{};
        int bits = 0;
        for (xfBaseModel* member : format->GetMembers()) {
            xfFormatModel* child = asFormat(member);
            if (!child || child->IsHidden() || !child->IsFormatInAnswer(child->m_Name))
                continue;
            const int y = child->GetY();
            const int h = child->GetHeight();
            // Bit 1 stands for a short format at the top, 2 for one in the body and 4 for one that
            // starts below row 20. A taller format at row 1 withdraws bit 1, so the order of the
            // members counts when several start there.
            if (y == 1 && h <= 5) {
                bits |= 1;
            } else if (y == 1) {
                bits &= ~1;
                bits |= 2;
            } else if (y > 20) {
                bits |= 4;
            } else if (y > 1) {
                bits |= 2;
            }
            const int first = std::max(y - 1, 0);
            for (int row = first; row < first + h && row < kMapRows; ++row)
                occupied[size_t(row)] = true;
        }
        format->ResetGeometry();
        ComputeFormatRect(format);
        // The last occupied row at or above the format's height. With no
        // row occupied the scan stops at row 0 and the height stays.
        int n = -1;
        for (int row = std::min(format->GetHeight(), kMapRows - 1); row >= 0; --row)
            if (occupied[size_t(row)]) {
                n = row;
                break;
            }
        // With more than one member and a top or bottom part the full height stays. A header at
        // row 1 with 3 rows and a body at row 6 give bits 3, and 3 & 5 is not zero, so nothing is
        // cut.
        const bool keep = format->GetMembers().GetCount() > 1 && (bits & 5);
        if (!keep && n > 0) {
            format->SetHeight(n);
            // The pixel rectangle was computed from the uncut height, so it has to be worked out
            // again.
            ComputeFormatRect(format);
        }
    }
    xfTrace(QStringLiteral("xfFormatViewport::EvaluateCurrentLayout(END)"));
}

// Collects two results in one walk: the right and bottom reach in the target's m_componentExtent,
// and the outermost left and right edges in the top format. The two flags go through the recursion
// by reference, so that all levels share them.
void xfFormatViewport::calcLayout(xfFormatViewport* target, bool& rightTaken, bool& leftTaken)
{
    xfFormatModel* format = GetFormatModel();
    xfFormatModel* root = topFormat(format);
    auto takeEdges = [&](const xfPixelRect& r) {
        // Zero can mean either an edge not yet set or a real edge at pixel 0, and the flags tell
        // these apart. With the left edge unset, a first field at 14 is taken although 14 is not
        // below 0; once a real 0 has been taken, a later 14 no longer replaces it.
        if (r.right > root->m_layoutRight || (root->m_layoutRight == 0 && !rightTaken)) {
            root->m_layoutRight = r.right;
            rightTaken = true;
        }
        if (r.left < root->m_layoutLeft || (root->m_layoutLeft == 0 && !leftTaken)) {
            root->m_layoutLeft = r.left;
            leftTaken = true;
        }
    };
    auto grow = [&](const xfPixelRect& r) {
        target->m_componentExtent.right = std::max(target->m_componentExtent.right, r.right);
        target->m_componentExtent.bottom = std::max(target->m_componentExtent.bottom, r.bottom);
    };
    for (const Component& c : m_components) {
        xfBaseModel* model = c.viewport ? c.viewport->GetModel() : nullptr;
        if (!model)
            continue;
        xfPixelRect r = model->GetPixelRect();
        if (xfFormatModel* sub = asFormat(model)) {
            if (sub->m_Type == 2) {
                if (!sub->IsVisible())
                    continue;
                xfFormatModel* folder = asFormat(sub->GetOwnerModel());
                // A list inside a folder format other than the top one is counted at least as
                // large as that folder, with 7 more pixels when its bottom is extended.
                if (folder && folder->m_Type == 7 && folder != root) {
                    const xfPixelRect& f = folder->GetPixelRect();
                    if (r.bottom < f.bottom)
                        r.bottom = f.bottom + 7;
                    if (r.right < f.right)
                        r.right = f.right;
                }
                grow(r);
                takeEdges(r);
            } else if (sub->m_Type == 6) {
                if (!sub->IsHidden()) {
                    grow(r);
                    takeEdges(r);
                }
            } else if (sub->IsVisible()) {
                if (auto* fv = dynamic_cast<xfFormatViewport*>(c.viewport.get()))
                    fv->calcLayout(target, rightTaken, leftTaken);
            }
        } else if (xfFieldModel* field = asField(model)) {
            // Rules are stretched to the finished extent by MoveComponents. Counting them here
            // would feed an earlier extent back into the new one.
            if (field->IsHidden() || field->IsHorizontalRule())
                continue;
            grow(r);
            takeEdges(r);
        }
    }
}

// Several viewports may contribute to one extent, but only the viewport that is its own target
// goes on to add margins and move the rules. The others return after calcLayout, having enlarged
// the target's extent.
void xfFormatViewport::CalcComponentsLayout()
{
    xfFormatModel* format = GetFormatModel();
    if (!format)
        return;
    xfFormatModel* root = topFormat(format);
    auto* target = dynamic_cast<xfFormatViewport*>(m_master);
    // The target is the master by default, but a window format measures for itself. The tests
    // below redirect a format directly inside a window to its owner, and a folder two levels below
    // a window to the owner's owner.
    if (!target || format->m_Type == 6)
        target = this;
    xfFormatModel* parent = asFormat(format->GetOwnerModel());
    if (parent && parent != format && parent->m_Type == 6)
        if (auto* owner = dynamic_cast<xfFormatViewport*>(m_owner))
            target = owner;
    if (format->m_Type == 7 && parent) {
        xfFormatModel* grand = asFormat(parent->GetOwnerModel());
        auto* owner = dynamic_cast<xfFormatViewport*>(m_owner);
        if (grand && grand->m_Type == 6 && owner && dynamic_cast<xfFormatViewport*>(owner->m_owner))
            target = static_cast<xfFormatViewport*>(owner->m_owner);
    }
    bool rightTaken = false;
    bool leftTaken = false;
    calcLayout(target, rightTaken, leftTaken);
    if (target != this)
        return;

    xfPixelRect& extent = m_componentExtent;
    const bool window = format->m_Type == 6 || root->m_isWindow;
    int margin = 5;
    if (window) {
        bool showsSubfile = false;
        for (const QString& name : root->m_answerFormats) {
            xfFormatModel* shown = root->FindFormat(name);
            if (shown && shown->m_Type == 2)
                showsSubfile = true;
        }
        margin = showsSubfile ? 17 : (root->m_layoutLeft > 4 ? 19 : 11);
        // A narrow window gets a wide margin whatever it shows: a content width of 120 from left 0
        // ends at 270.
        if (extent.right - extent.left < 150)
            margin = 150;
    }
    if (extent.right == 0)
        extent.right = format->GetPixelRect().right + 10;
    else
        extent.right += margin;
    const int screenWidth = xfGetDrawingAndFormatting()->GetScreenWidth();
    const int leftGap = root->m_layoutLeft - extent.left;
    const int rightGap = extent.right - root->m_layoutRight;
    // Widens the right side until its gap matches the left one, as far as the screen allows. With
    // a left edge at 30, content ending at 500 and an extent of 505, the gaps are 30 and 5, so the
    // extent grows to 530.
    if (rightGap > 0 && extent.right <= screenWidth && leftGap > rightGap)
        extent.right = std::min(extent.right + (leftGap - rightGap), screenWidth);
    if (!xfCurrentSessionConfig().QVWRID || window)
        extent.bottom += kFormBottomBand;
    if (window)
        extent.bottom += 30;
    if (!window && extent.bottom < format->GetPixelRect().bottom)
        extent.bottom = format->GetPixelRect().bottom + 30;
    // This must come last, because the rules take their width from the final left and right
    // values.
    MoveComponents(extent);
}

void xfFormatViewport::MoveComponents(const xfPixelRect& extent)
{
    for (const Component& c : m_components) {
        xfBaseModel* model = c.viewport ? c.viewport->GetModel() : nullptr;
        if (!model)
            continue;
        if (xfFormatModel* sub = asFormat(model)) {
            if (sub->m_Type != 2)
                if (auto* fv = dynamic_cast<xfFormatViewport*>(c.viewport.get()))
                    fv->MoveComponents(extent);
        } else if (model->IsHorizontalRule() && model->IsVisible() && c.widget) {
            // The extent's right edge is inclusive, hence the plus one. Only position and length
            // come from the layout; the thickness is fixed at 2 pixels.
            c.widget->setGeometry(extent.left, model->GetPixelRect().top, extent.right - extent.left + 1, 2);
        }
    }
}

void xfFormatViewport::RefreshSubformats()
{
    for (const Component& c : m_components) {
        xfBaseModel* model = c.viewport ? c.viewport->GetModel() : nullptr;
        if (!model)
            continue;
        if (xfFormatModel* sub = asFormat(model)) {
            // The format's rectangle goes first: the nested call below computes field rectangles
            // that may add this origin.
            ComputeFormatRect(sub);
            c.viewport->RefreshViewport();
            if (auto* fv = dynamic_cast<xfFormatViewport*>(c.viewport.get()))
                fv->RefreshSubformats();
        } else if (xfFieldModel* field = asField(model)) {
            ComputeFieldRect(field, false);
            c.viewport->RefreshViewport();
        }
    }
}

// Command 9213 and any unknown one fall to size 8. The components are then rebuilt and not
// resized, since their fonts and rectangles follow from the setting.
void xfFormatViewport::SetFontSize(int command)
{
    int size = 8;
    switch (command) {
    case 9212: size = 7; break;
    case 9214: size = 10; break;
    case 9215: size = 12; break;
    case 9216: size = 14; break;
    case 9217: size = 16; break;
    default: break;
    }
    xfFormatModel* format = GetFormatModel();
    if (!format)
        return;
    format->SetUserSetting(size);
    xfFormatModel* root = topFormat(format);
    auto* master = dynamic_cast<xfFormatViewport*>(m_master);
    const bool window = root->m_isWindow != 0;
    int remembered = 0;
    if (window) {
        // In a window the top format's setting is only borrowed for the rebuild. The master is
        // measured with the new size so that the components are created with it, and is measured
        // again at the end once the old setting is back.
        remembered = root->GetUserSetting();
        root->SetUserSetting(size);
        if (master)
            master->ComputeCellSize();
    }
    // The setting must be in place before this sequence, and the old windows and components must
    // be gone before CreateComponents builds the new ones.
    ResetMovableComponents();
    DestroyAllComponentsWindow();
    DestroyComponents();
    CreateComponents();
    ShowViewport();
    if (window) {
        root->SetUserSetting(remembered);
        if (master)
            master->ComputeCellSize();
    }
}
