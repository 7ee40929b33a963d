/*
 * Checks how xfBaseModel turns display bytes, attribute rules and indicators into colours, flags
 * and cursor priority. A four-character text sets colour and flags directly, while rules add flags
 * whose conditions are kept in numbered slots. IsProtected, IsDisplayed and GetCursorPriority
 * evaluate those conditions on each call against the indicators of the owner format. Each Field
 * therefore points to a Format that is declared before it and so outlives it.
 */
#include "model/xfBaseModel.h"
#include "model/xfInd99Model.h"
#include "model/xfModelServices.h"

#include <gtest/gtest.h>

namespace {

using M = xfBaseModel;

std::unique_ptr<xfAttribute> attr(int id, const QString& rule, int sequence = 0)
{
    auto a = std::make_unique<xfAttribute>(id, rule);
    a->m_sequence = sequence;
    return a;
}

// A record format with its own indicators, which its fields' conditions use.
class Format : public xfBaseModel
{
public:
    Format() : xfBaseModel(FormatModel) {}
    // The getter is const but hands out a pointer through which tests switch indicators, hence the
    // mutable member.
    xfInd99Model* GetIndicators() const override { return &indicators; }
    QString GetModelName() const override { return "QVFMT"; }
    bool IsFormatInAnswer() const override { return inAnswer; }
    xfBaseModel* FindFieldByFormatAndName(const QString& format, const QString& field, bool restricted) const override
    {
        // Logs the query as format.field, with "!" added for a restricted search, so a test can
        // check how the model asked.
        lookups << format + "." + field + (restricted ? "!" : "");
        return field == "ATTR" ? reference : nullptr;
    }
    mutable xfInd99Model indicators;
    mutable QStringList lookups;
    bool inAnswer = true;
    // Not owned; it stands in for the field that a rule names with "&ATTR".
    xfBaseModel* reference = nullptr;
};

class ValueField : public xfBaseModel
{
public:
    ValueField() : xfBaseModel(FieldModel) {}
    QString GetValueText() const override { return value; }
    QString value;
};

class Field : public xfBaseModel
{
public:
    explicit Field(Format* owner) : xfBaseModel(FieldModel) { SetOwnerModel(owner); }
    int GetControlType() const override { return controlType; }
    int controlType = 1;
};

} // namespace

// Decoding ignores the case of the hex digits, while the stored text and the command marker keep
// it as given.
TEST(DisplayAttributes, LowerCaseTextGivesRedBlinkAndProtect)
{
    Format f;
    Field m(&f);
    m.SetDisplayAttributes("2a01");
    EXPECT_EQ(m.GetAttributeText(), "2a01");
    EXPECT_EQ(m.GetColourBits(), quint32(M::ColRed));
    EXPECT_EQ(m.GetDisplayFlags(), quint32(M::DspBL | M::DspPR));
    EXPECT_EQ(m.IsProtected(), 1);
    EXPECT_EQ(m.IsDisplayed(), 1);
    EXPECT_EQ(m.GetCommandMarker(), "2a01");

    // A text of another length empties the stored text and keeps the flags.
    m.SetDisplayAttributes("28");
    EXPECT_EQ(m.GetAttributeText(), "");
    EXPECT_EQ(m.GetDisplayFlags(), quint32(M::DspBL | M::DspPR));
}

TEST(DisplayAttributes, NonDisplayBytes)
{
    Format f;
    for (const char* byte : {"2700", "2F00", "3700", "3F00", "0000"}) {
        Field m(&f);
        m.SetDisplayAttributes(byte);
        EXPECT_EQ(m.IsDisplayed(), 0) << byte;
        // A later byte must lift the hidden state again, not just add its own flags.
        m.SetDisplayAttributes("2000");
        EXPECT_EQ(m.IsDisplayed(), 1) << byte;
        EXPECT_EQ(m.GetColourBits(), quint32(M::ColGreen)) << byte;
    }
    Field m(&f);
    m.SetDisplayAttributes("2E00");
    EXPECT_EQ(m.GetDisplayFlags(), quint32(M::DspUL | M::DspBL));
    // An unknown byte still clears what 2E00 had set before it.
    m.SetDisplayAttributes("9900"); // unknown byte: nothing
    EXPECT_EQ(m.GetDisplayFlags(), 0u);
    EXPECT_EQ(m.GetColourBits(), 0u);
}

// A plain "2000" would show the field. Here the ND from the rule with sequence 5000 outlasts the
// new byte, so the field stays hidden.
TEST(DisplayAttributes, ModifiedDataTagAndReferenceMarkersSurviveANewByte)
{
    Format f;
    Field m(&f);
    m.AddAttribute(attr(2041, "R(MDT)"));
    m.AddAttribute(attr(2041, "R(ND PR)", 5000));
    m.SetDisplayAttributes("2000");
    EXPECT_TRUE(m.GetDisplayFlags() & M::DspMDT);
    EXPECT_TRUE(m.GetDisplayFlags() & M::DspND);
    EXPECT_TRUE(m.GetDisplayFlags() & M::DspPR);
    EXPECT_EQ(m.IsDisplayed(), 0);
}

// Each keyword has its own slot: HI 2, RI 5, UL 6 and D 13. A rule with two keywords fills two
// slots, and a slot already filled is kept, so HI stays on 01 and ignores 02.
TEST(DisplayAttributes, FirstRuleDecidesAFlagsCondition)
{
    Format f;
    Field m(&f);
    m.AddAttribute(attr(2041, "T(01);R(HI)"));
    m.AddAttribute(attr(2041, "T(02);R(HI)"));
    m.AddAttribute(attr(2041, "T(N03);R(RI UL)"));
    m.AddAttribute(attr(2041, "T(04);R(D)"));
    EXPECT_EQ(m.GetFlagConditions()[2], "01");
    EXPECT_EQ(m.GetFlagConditions()[5], "N03");
    EXPECT_EQ(m.GetFlagConditions()[6], "N03");
    EXPECT_EQ(m.GetFlagConditions()[13], "04");
    EXPECT_EQ(m.GetAttributes().GetSize(), 4);

    // Asking IsDisplayed has a lasting effect: once indicator 4 has made it 0, switching the
    // indicator off does not bring the field back. Only an explicit set does, so the order of
    // these calls matters.
    m.SetDisplayed(1);
    EXPECT_EQ(m.IsDisplayed(), 1);
    f.indicators.SetIndicator(4, true);
    EXPECT_EQ(m.IsDisplayed(), 0);
    f.indicators.SetIndicator(4, false);
    EXPECT_EQ(m.IsDisplayed(), 0); // never set back to 1 by the evaluation
}

// This identifier sets the hidden-by-reference flag even though its rule says only PR. With
// indicator 5 off the field is not protected; with it on, it is both protected and hidden.
TEST(DisplayAttributes, HiddenByReferenceAndConditionedProtect)
{
    Format f;
    Field m(&f);
    m.AddAttribute(attr(2184, "T(05);R(PR)"));
    EXPECT_TRUE(m.GetDisplayFlags() & M::DspHiddenByRef);
    EXPECT_EQ(m.GetFlagConditions()[14], "05");
    EXPECT_EQ(m.IsProtected(), 0);
    f.indicators.SetIndicator(5, true);
    EXPECT_EQ(m.IsProtected(), 1);
    EXPECT_EQ(m.IsDisplayed(), 0);
}

TEST(DisplayAttributes, ColourRules)
{
    Format f;
    Field m(&f);
    m.AddAttribute(attr(2031, "T(01);R(YLW)"));
    m.AddAttribute(attr(2031, "R(PURPLE)"));
    m.AddAttribute(attr(2031, "R(BLUE)")); // exact keywords only
    EXPECT_EQ(m.GetColourBits(), quint32(M::ColYellow));
    EXPECT_EQ(m.GetColourConditions()[5], "01");
    // Colour rules are used up when added, even those whose keyword is unknown.
    EXPECT_TRUE(m.GetAttributes().IsEmpty());
}

// Several rules for one slot are joined with "O", so "01O02" holds when either indicator is on.
TEST(DisplayAttributes, CursorConditionsJoinWithOr)
{
    Format f;
    Field m(&f);
    m.AddAttribute(attr(2052, "T(01)"));
    m.AddAttribute(attr(2052, "T(02)"));
    EXPECT_EQ(m.GetCursorConditions()[1], "01O02");
    EXPECT_EQ(m.GetCursorPriority(), 0);
    f.indicators.SetIndicator(2, true);
    EXPECT_EQ(m.GetCursorPriority(), 3);
    f.indicators.SetIndicator(2, false);
    f.indicators.SetIndicator(1, true);
    EXPECT_EQ(m.GetCursorPriority(), 3);
    EXPECT_EQ(m.GetAttributes().GetSize(), 2);

    // An unconditioned 2052 never counts; an unconditioned 2054 always does.
    Field n(&f);
    n.AddAttribute(attr(2052, "R(x)"));
    EXPECT_EQ(n.GetCursorPriority(), 0);
    n.AddAttribute(attr(2041, "R(PC)"));
    EXPECT_EQ(n.GetCursorPriority(), 1);
    n.AddAttribute(attr(2054, "R(x)"));
    // The highest applicable priority wins: 3 from the unconditioned 2054 over 1 from PC.
    EXPECT_EQ(n.GetCursorPriority(), 3);
}

TEST(DisplayAttributes, CursorHighlightSwitchAddsReverseImage)
{
    struct Highlight : xfModelServices
    {
        bool IsCursorHighlight() const override { return true; }
    } services;
    xfSetModelServices(&services);
    Format f;
    Field m(&f);
    m.AddAttribute(attr(2053, "T(07)"));
    Field button(&f);
    button.controlType = 2;
    button.AddAttribute(attr(2053, "T(07)"));
    // Can be reset before the checks because the switch is read while the attribute is added; the
    // flags keep the outcome. The condition 07 goes to the RI slot, and control type 2 is left
    // out.
    xfSetModelServices(nullptr);
    EXPECT_TRUE(m.GetDisplayFlags() & M::DspRI);
    EXPECT_EQ(m.GetFlagConditions()[5], "07");
    EXPECT_FALSE(button.GetDisplayFlags() & M::DspRI);
}

TEST(DisplayAttributes, ReferenceRuleDecodesTheNamedFieldsValue)
{
    Format f;
    ValueField ref;
    f.reference = &ref;
    Field m(&f);
    m.AddAttribute(attr(2041, "T(01);R(UL)"));
    // In the rows A1 and BE the top bit of the byte is set, and both gain PR: A1 is 21 plus 80 in
    // hex. Values that name no attribute give neither colour nor flags.
    const struct
    {
        const char* value;
        quint32 colour;
        quint32 flags;
    } cases[] = {
        {"2a", M::ColRed, M::DspHI},
        {"A1", M::ColGreen, M::DspRI | M::DspPR},
        {"30", M::ColTurquoise, M::DspCS},
        {"BE", M::ColBlue, M::DspUL | M::DspPR},
        {"27", 0, M::DspHiddenByRef | M::DspND},
        {"3F", 0, M::DspHiddenByRef | M::DspND},
        {"22", 0, 0},
        {"12", 0, 0},
        {"2", 0, 0}, // not two characters
    };
    for (const auto& c : cases) {
        ref.value = c.value;
        // Each added rule rebuilds colour and flags from all rules, so nothing from the row before
        // remains, such as the HI of "2a" in the second row.
        m.AddAttribute(attr(2041, "T(09);R(&ATTR)"));
        // The plain rule (UL on 01) is applied again first.
        EXPECT_EQ(m.GetColourBits(), c.colour) << c.value;
        EXPECT_EQ(m.GetDisplayFlags(), c.flags | M::DspUL) << c.value;
        if (c.flags & M::DspND) {
            // The hidden state takes over the condition of the reference rule itself.
            EXPECT_EQ(m.GetFlagConditions()[3], "09") << c.value;
        }
    }
    EXPECT_EQ(f.lookups.value(0), "QVFMT.ATTR!");

    // Not in the last answer: nothing changes.
    f.inAnswer = false;
    ref.value = "28";
    m.AddAttribute(attr(2041, "R(&ATTR)"));
    // The last row left no colour, and "28" must not add one while the format is not in the
    // answer.
    EXPECT_EQ(m.GetColourBits(), 0u);
}

// Without an owner there are no indicators to ask, so all count as off: N01 holds and protects, 01
// does not.
TEST(DisplayAttributes, ConditionsWithoutOwnerUseIndicatorsAllOff)
{
    xfBaseModel m(xfBaseModel::FormatModel);
    m.AddAttribute(attr(2041, "T(N01);R(PR)"));
    EXPECT_EQ(m.IsProtected(), 1);
    xfBaseModel n(xfBaseModel::FormatModel);
    n.AddAttribute(attr(2041, "T(01);R(PR)"));
    EXPECT_EQ(n.IsProtected(), 0);
}
