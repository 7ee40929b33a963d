// Which factory entry each control-type code takes, with the trims of each
// entry, through registrations that stand in for the controls' own.
#include "common/UiTestForm.h"
#include "controls/xfStaticControl.h"
#include "environment/xfSessionConfig.h"
#include "model/xfAttribute.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "views/xfControlFactory.h"
#include "views/xfFormatViewport.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// A control that remembers which entry made it and the rectangle it was
// created on.
class ProbeControl : public xfStaticControl
{
public:
    // The class is the one the probe was registered for, not one it works out itself, so it names
    // the factory entry that was taken.
    explicit ProbeControl(xfControlClass cls) : m_class(cls) {}
    bool CreateControl(xfFieldModel* field, xfFormatViewport* owner) override
    {
        // The rectangle is copied at once, because the field's own one is computed anew later and
        // would lose the trims the factory entry applied.
        m_rect = field->GetPixelRect();
        // True only if this control is already the owner's last component when it is being
        // created; a null owner or one without components gives false.
        m_addedBefore = owner && owner->GetComponentCount() > 0
                        && owner->GetComponent(owner->GetComponentCount() - 1) == this;
        return xfStaticControl::CreateControl(field, owner);
    }
    xfControlClass m_class;
    xfPixelRect m_rect;
    bool m_addedBefore = false;
};

// Each class a case expects must be listed here. For one left out, the factory would not make a
// probe, and make() would return null.
const xfControlClass kProbed[] = {xfControlClass::Edit, xfControlClass::DateMask, xfControlClass::CsEdit,
                                  xfControlClass::StaticText, xfControlClass::Button, xfControlClass::CheckBox,
                                  xfControlClass::Frame, xfControlClass::GroupBox, xfControlClass::StaticBrowser,
                                  xfControlClass::StaticImage};

class ComponentFactoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // All current makers are saved before the first is replaced, so TearDown can put back
        // exactly what was registered, for the other tests of the same program.
        for (xfControlClass cls : kProbed)
            saved[cls] = xfFindFieldControl(cls);
        // The class is captured by value: each maker outlives its turn of the loop and must keep
        // its own class.
        for (xfControlClass cls : kProbed)
            xfRegisterFieldControl(cls, [cls](xfFieldModel&) -> std::unique_ptr<xfFieldViewport> {
                return std::make_unique<ProbeControl>(cls);
            });
        xfCurrentSessionConfig() = xfSessionConfig();
        host.setGeometry(0, 0, 1024, 768);
        qv::test::setUpScreenFormat(format, QStringLiteral("F"));
    }
    void TearDown() override
    {
        // The viewport goes before the format and the host, which it uses and which live until the
        // fixture itself is destroyed.
        viewport.reset();
        for (xfControlClass cls : kProbed)
            xfRegisterFieldControl(cls, saved[cls]);
        xfCurrentSessionConfig() = xfSessionConfig();
    }

    // Adds one field to the shared format and builds a new viewport over it. The probe is looked
    // up as component 0, so callers empty the format first; otherwise an earlier field's control
    // would be returned. Null means that no component was made or that it is not a probe. The
    // result is for use only while this viewport lives.
    ProbeControl* make(int code, int width, const QList<xfAttribute>& attributes = {}, int height = 1)
    {
        auto field = std::make_unique<xfFieldModel>(QStringLiteral("X%1").arg(++count), QLatin1Char('A'));
        field->DefW().m_XPos = 10;
        field->DefW().m_YPos = 5;
        field->DefW().m_Width = width;
        field->DefW().m_Height = height;
        field->DefW().m_ControlType = code;
        // The field gets its own copies, built from identifier and rule, so the attributes in the
        // case table remain usable.
        for (const xfAttribute& a : attributes)
            field->AddAttribute(std::make_unique<xfAttribute>(a.m_identifier, a.m_rule));
        format.AddMember(field.release());
        viewport = std::make_unique<xfFormatViewport>();
        viewport->Create(&host, nullptr);
        viewport->SetModel(&format);
        // The window and the model must be set by now: the controls are made from the model's
        // members, inside that window.
        viewport->CreateComponents();
        auto* probe = viewport->GetComponentCount() ? dynamic_cast<ProbeControl*>(viewport->GetComponent(0)) : nullptr;
        return probe;
    }

    xfFormatModel format;
    QWidget host;
    std::unique_ptr<xfFormatViewport> viewport;
    int count = 0;
    std::map<xfControlClass, xfFieldControlMaker> saved;
};

TEST_F(ComponentFactoryTest, CodesChooseTheirEntries)
{
    const xfAttribute date(2197, QStringLiteral("R(*DMY)"));
    const xfAttribute cs(2041, QStringLiteral("R(CS)"));
    // Same identifier and same R(CS) as the plain one; only the leading T(50) condition differs,
    // so the case shows that the rule's text decides and not the mere presence of the attribute.
    const xfAttribute conditionedCs(2041, QStringLiteral("T(50);R(CS)"));
    struct Case {
        const char* what;
        int code;
        QList<xfAttribute> attributes;
        int qvencs;
        xfControlClass expected;
    };
    // A date attribute wins over CS, for input and output alike. CS leads to its own entry only
    // without a condition and with QVENCS at 1; otherwise code 1 falls back to the plain edit.
    const Case cases[] = {
        {"plain input", 1, {}, 0, xfControlClass::Edit},
        {"dated input, even with QVENCS", 1, {date, cs}, 1, xfControlClass::DateMask},
        {"unconditioned CS with QVENCS", 1, {cs}, 1, xfControlClass::CsEdit},
        {"unconditioned CS without QVENCS", 1, {cs}, 0, xfControlClass::Edit},
        {"conditioned CS", 1, {conditionedCs}, 1, xfControlClass::Edit},
        {"output", 2, {}, 0, xfControlClass::StaticText},
        {"dated output", 2, {date}, 0, xfControlClass::DateMask},
        {"type 52", 52, {}, 0, xfControlClass::StaticText},
        {"button", 3, {}, 0, xfControlClass::Button},
        {"browser", 57, {}, 0, xfControlClass::StaticBrowser},
        {"image", 35, {}, 0, xfControlClass::StaticImage},
    };
    for (const Case& c : cases) {
        // Set before make(), since the entry is chosen while the components are created.
        xfCurrentSessionConfig().QVENCS = c.qvencs;
        format.DeleteAllMembers();
        viewport.reset();
        ProbeControl* probe = make(c.code, 8, c.attributes);
        ASSERT_NE(probe, nullptr) << c.what;
        EXPECT_EQ(int(probe->m_class), int(c.expected)) << c.what;
    }
}

TEST_F(ComponentFactoryTest, EntriesTrimTheirRectangles)
{
    // Field at column 10, row 5, width 8 before trims: (L, T, R, B) from the
    // measured cell; each entry's trims are relative to it.
    struct Case {
        const char* what;
        int code;
        int width;
        // Pixels added to the left, top, right and bottom of the untrimmed rectangle. For the
        // output, -4, 0, -1, -1 moves the left edge 4 out and the right edge 1 in, so it ends up 3
        // wider and 1 lower in height.
        int dl, dt, dr, db;
        int height = 1;
        bool rule = false;
    };
    const Case cases[] = {
        {"output", 2, 8, -4, 0, -1, -1},
        {"output of width 0 keeps its rectangle", 2, 0, 0, 0, 0, 0},
        {"button", 3, 8, 0, 0, 0, 0},
        {"check box of width 0", 5, 0, -10, 0, -3, -1},
        {"frame of one row: a rule across the format", 38, 8, 0, 7, 0, 0, 1, true},
        // A frame of several rows surrounds a group: the layout never
        // flattens it into a rule.
        {"frame of ten rows: a box", 38, 8, 0, 7, 0, 0, 10, false},
        {"group box", 39, 8, -1, 0, 1, -7},
    };
    for (const Case& c : cases) {
        format.DeleteAllMembers();
        viewport.reset();
        ProbeControl* probe = make(c.code, c.width, {}, c.height);
        ASSERT_NE(probe, nullptr) << c.what;
        xfFieldModel* field = dynamic_cast<xfFieldModel*>(probe->GetModel());
        // This overwrites the trimmed rectangle in the field, which is why the comparison below
        // uses the probe's copy. The reference u reads the field's own rectangle, so it is
        // compared before the layout runs again.
        viewport->ComputeFieldRect(field, true); // the untrimmed rectangle
        const xfPixelRect& u = field->GetPixelRect();
        EXPECT_EQ(probe->m_rect, (xfPixelRect{u.left + c.dl, u.top + c.dt, u.right + c.dr, u.bottom + c.db})) << c.what;
        EXPECT_EQ(field->IsHorizontalRule(), c.rule ? 1 : 0) << c.what;
        // The layout stretches rules only.
        const QRect placed = probe->geometry();
        field->SetDisplayed(1);
        viewport->CalcComponentsLayout();
        // The height is 2 pixels after the layout, whatever height the trimmed rectangle had;
        // other entries must keep the geometry noted before the layout.
        if (c.rule)
            EXPECT_EQ(probe->height(), 2) << c.what;
        else
            EXPECT_EQ(probe->geometry(), placed) << c.what;
        // Group boxes join the format before they are created.
        EXPECT_EQ(probe->m_addedBefore, c.code == 39) << c.what;
    }
}

} // namespace
