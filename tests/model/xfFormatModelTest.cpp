/*
 * Builds small trees of formats and fields and checks how a format finds, numbers, sizes, scales,
 * shows, clears and deletes its members. TestField stands in for the field model, and the
 * addFormat and addField helpers hand new objects to an owner, which deletes them later. Lookups
 * and display changes start at a format and go down the tree, while control ids and the list of
 * answer formats are kept by the top format, so a format has to be attached before its own members
 * are added. Counters of live fields and sessions show who deletes what.
 */
#include "model/xfAttribute.h"
#include "model/xfField.h"
#include "model/xfFieldMember.h"
#include "model/xfFormatModel.h"
#include "model/xfModelServices.h"
#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Goes up in the TestField constructor and down in its destructor, so a test can see whether a
// format really deleted a field.
int g_fieldsAlive = 0;

// A field as the field model will be: a definition, a model base and the
// member operations the format model asks of it.
class TestField : public xfField, public xfBaseModel, public xfFieldMember
{
public:
    // The geometry goes into the definition, and the getters below return it until a run-time
    // value is set. The default control type 3 makes a plain input field.
    TestField(const QString& name, int x, int y, int width = 5, int height = 1, int controlType = 3)
        : xfBaseModel(FieldModel)
    {
        SetName(name);
        DefW().m_XPos = x;
        DefW().m_YPos = y;
        DefW().m_Width = width;
        DefW().m_Height = height;
        DefW().m_ControlType = controlType;
        m_value = QStringLiteral("old");
        ++g_fieldsAlive;
    }
    ~TestField() override { --g_fieldsAlive; }

    // Zero means that no run-time value is set, so the definition shows through. With a definition
    // width of 10, SetWidth(16) gives 16 and SetWidth(0) brings the 10 back.
    int GetWidth() const override { return m_width ? m_width : Def().m_Width; }
    int GetHeight() const override { return m_height ? m_height : Def().m_Height; }
    int GetXPos() const override { return m_x ? m_x : Def().m_XPos; }
    int GetYPos() const override { return m_y ? m_y : Def().m_YPos; }
    void SetWidth(int v) override { m_width = v; }
    void SetHeight(int v) override { m_height = v; }
    int GetXPosition() const override { return GetXPos(); }
    int GetYPosition() const override { return GetYPos(); }
    void SetXPosition(int v) override { m_x = v; }
    void SetYPosition(int v) override { m_y = v; }

    int GetControlType() const override { return Def().m_ControlType; }
    QString GetModelName() const override { return m_Name; }

    // Stores the text and the flag as they come, so the clearing tests can see both what was
    // written and whether the field was marked as changed.
    void SetMemberValue(const QString& text, bool markChanged) override
    {
        m_value = text;
        m_changed = markChanged;
    }
    bool IsConditionMet() const override { return m_conditionMet; }

    QString m_value;
    bool m_changed = false;
    bool m_conditionMet = false;
};

// Name and geometry are set before the format is added, because the owner works out its own height
// from them in AddFormat. The returned pointer is borrowed from the owner.
xfFormatModel* addFormat(xfFormatModel& owner, const QString& name, int y, int height, int x = 0)
{
    auto format = std::make_unique<xfFormatModel>();
    format->SetName(name);
    format->SetDefinitionYPos(y);
    format->SetDefinitionHeight(height);
    format->SetDefinitionXPos(x);
    format->SetDefinitionWidth(80);
    xfFormatModel* raw = format.get();
    EXPECT_EQ(owner.AddFormat(format.release()), 1);
    return raw;
}

// Control types 803 and 804 end up in the owner's command fields, the others used here among its
// members. Either way the owner takes the field over and AddField returns 1.
TestField* addField(xfFormatModel& owner, const QString& name, int x, int y, int width = 5, int height = 1,
                    int controlType = 3)
{
    auto* field = new TestField(name, x, y, width, height, controlType);
    EXPECT_EQ(owner.AddField(field), 1);
    return field;
}

// TOP
//   HDR (row 1)      fields TITLE, F#1
//   A$B (row 5)      field AMOUNT; nested format INNER with field DEEP
//   BOTTOM (row 20)  not in the answer; field LOST
class FormatTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        top.SetName(QStringLiteral("TOP"));
        top.SetDefinitionWidth(80);
        top.SetDefinitionHeight(24);
        // BOTTOM is added first although it has the highest row, so the order of adding differs
        // from the order on the screen. The sorting checks and the expected control ids both
        // depend on this.
        bottom = addFormat(top, QStringLiteral("BOTTOM"), 20, 2);
        hdr = addFormat(top, QStringLiteral("HDR"), 1, 3);
        ab = addFormat(top, QStringLiteral("A$B"), 5, 10);
        hdr->m_recordName = QStringLiteral("QVHDRREC");
        title = addField(*hdr, QStringLiteral("TITLE"), 2, 1);
        f1 = addField(*hdr, QStringLiteral("F#1"), 10, 2);
        amount = addField(*ab, QStringLiteral("AMOUNT"), 4, 3);
        inner = addFormat(*ab, QStringLiteral("INNER"), 6, 2);
        deep = addField(*inner, QStringLiteral("DEEP"), 7, 1);
        lost = addField(*bottom, QStringLiteral("LOST"), 1, 1);
        // BOTTOM is left out, which lets the tests tell formats of the answer from the rest. INNER
        // has to be listed by name too; being inside A$B is not enough.
        top.m_answerFormats = {QStringLiteral("HDR"), QStringLiteral("A$B"), QStringLiteral("INNER")};
    }

    xfFormatModel top;
    xfFormatModel* hdr = nullptr;
    xfFormatModel* ab = nullptr;
    xfFormatModel* inner = nullptr;
    xfFormatModel* bottom = nullptr;
    TestField* title = nullptr;
    TestField* f1 = nullptr;
    TestField* amount = nullptr;
    TestField* deep = nullptr;
    TestField* lost = nullptr;
};

} // namespace

TEST_F(FormatTree, LookupsByNameHostSafeNameAndPosition)
{
    // By name, nested at any depth; the top format answers for itself only
    // through FindFormatByName.
    EXPECT_EQ(top.FindFormatByName(QStringLiteral("TOP")), &top);
    // FindFormat searches only below the format it is called on, while FindFormatByName starts
    // with that format itself.
    EXPECT_EQ(top.FindFormat(QStringLiteral("TOP")), nullptr);
    EXPECT_EQ(top.FindFormatByName(QStringLiteral("HDR")), hdr);
    EXPECT_EQ(top.FindFormatByName(QStringLiteral("INNER")), inner);
    EXPECT_EQ(top.FindFormat(QStringLiteral("INNER")), inner);
    EXPECT_EQ(top.FindFormatByRecordName(QStringLiteral("QVHDRREC")), hdr);
    EXPECT_EQ(top.FindFieldInFormat(QStringLiteral("HDR"), QStringLiteral("TITLE")), title);
    EXPECT_EQ(top.FindFieldInFormat(QStringLiteral("INNER"), QStringLiteral("DEEP")), deep);
    EXPECT_EQ(top.FindFieldInFormat(QStringLiteral("NONE"), QStringLiteral("DEEP")), nullptr);
    // The field must belong to the named format: DEEP exists, but in INNER.
    EXPECT_EQ(top.FindFieldInFormat(QStringLiteral("HDR"), QStringLiteral("DEEP")), nullptr);

    // By host-safe name: "$" -> "d", "#" -> "p".
    EXPECT_EQ(top.FindFormatByName(QStringLiteral("AdB")), ab);
    EXPECT_EQ(top.FindFormat(QStringLiteral("AdB")), ab);
    EXPECT_EQ(top.FindField(QStringLiteral("Fp1"), true), f1);
    EXPECT_EQ(top.FindField(QStringLiteral("F#1"), true), f1);
    EXPECT_EQ(top.FindFieldByFormatAndName(QStringLiteral("HDR"), QStringLiteral("Fp1"), false), f1);

    // By position: fields at a screen cell (1-based), a whole row, a column.
    xfBaseModelList at;
    EXPECT_EQ(top.CollectFieldsAt(1, 1, at, false), 1); // TITLE: column 2 + 0, row 1 + HDR's row 1
    EXPECT_EQ(at.GetAt(0), title);
    xfBaseModelList row;
    // A value of -1 leaves that axis open. The cell is the field's position plus its format's,
    // less one: AMOUNT is on row 3 + 5 - 1 = 7, and DEEP below is in column 7 + 0 - 1 = 6.
    EXPECT_EQ(top.CollectFieldsAt(-1, 7, row, false), 1); // AMOUNT: row 3 + A$B's row 5
    EXPECT_EQ(row.GetAt(0), amount);
    xfBaseModelList column;
    top.CollectFieldsAt(6, -1, column, false); // DEEP: column 7 + INNER's column 0
    ASSERT_EQ(column.GetCount(), 1);
    EXPECT_EQ(column.GetAt(0), deep);
    xfBaseModelList displayed;
    // The last argument limits the search to displayed fields, and none has been displayed yet, so
    // the cell that gave TITLE above is now empty.
    EXPECT_EQ(top.CollectFieldsAt(1, 1, displayed, true), 0);

    xfBaseModelList byPosition;
    top.GetFormatsByPosition(byPosition); // BOTTOM is not in the answer
    ASSERT_EQ(byPosition.GetCount(), 2);
    EXPECT_EQ(byPosition.GetAt(0), hdr);
    EXPECT_EQ(byPosition.GetAt(1), ab);
    xfBaseModelList ignored;
    hdr->GetFormatsByPosition(ignored); // only on the top format
    EXPECT_TRUE(ignored.IsEmpty());

    // Sorting reorders the member list itself by position and keeps BOTTOM, unlike the list by
    // position above, which leaves out formats that are not in the answer.
    top.SortMembers();
    ASSERT_EQ(top.GetMembers().GetCount(), 3);
    EXPECT_EQ(top.GetMembers().GetAt(0), hdr);
    EXPECT_EQ(top.GetMembers().GetAt(1), ab);
    EXPECT_EQ(top.GetMembers().GetAt(2), bottom);
}

TEST_F(FormatTree, NamesDifferingInCaseDoNotMatch)
{
    // Exact case is needed for format names, host-safe names, record names and field names alike.
    // In "AdB" the small d stands for "$", so folding case would mix up different names.
    EXPECT_EQ(top.FindFormatByName(QStringLiteral("hdr")), nullptr);
    EXPECT_EQ(top.FindFormat(QStringLiteral("adb")), nullptr);
    EXPECT_EQ(top.FindFormatByRecordName(QStringLiteral("qvhdrrec")), nullptr);
    EXPECT_EQ(hdr->FindField(QStringLiteral("title"), false), nullptr);
    EXPECT_EQ(top.FindFieldByFormatAndName(QStringLiteral("hdr"), QStringLiteral("TITLE"), false), nullptr);
}

TEST_F(FormatTree, FindFieldLooksOneLevelIntoFormatsOfTheAnswer)
{
    // With false only the format's own fields are searched; true adds the fields of the formats
    // directly below that are in the answer.
    EXPECT_EQ(top.FindField(QStringLiteral("TITLE"), false), nullptr);
    EXPECT_EQ(top.FindField(QStringLiteral("TITLE"), true), title);
    EXPECT_EQ(top.FindField(QStringLiteral("LOST"), true), nullptr);  // BOTTOM not shown
    EXPECT_EQ(top.FindField(QStringLiteral("DEEP"), true), nullptr);  // two levels down
    // The answer list matters only when a search goes down into a format. Asked directly, BOTTOM
    // finds its own field.
    EXPECT_EQ(bottom->FindField(QStringLiteral("LOST"), false), lost);
    // Nested formats ask the top format for the answer.
    EXPECT_TRUE(inner->IsFormatInAnswer(QStringLiteral("HDR")));
    EXPECT_FALSE(inner->IsFormatInAnswer(QStringLiteral("BOTTOM")));
    // Without an argument the format asks about its own name.
    EXPECT_TRUE(ab->IsFormatInAnswer());
}

TEST_F(FormatTree, RestrictedLookupsNeedADisplayedFieldOrAMetCondition)
{
    EXPECT_EQ(top.FindFieldByFormatAndName(QStringLiteral("INNER"), QStringLiteral("DEEP"), false), deep);
    EXPECT_EQ(top.FindFieldByFormatAndName(QStringLiteral("INNER"), QStringLiteral("DEEP"), true), nullptr);
    // A met condition is enough for the restricted search, even though DEEP is still not
    // displayed. Being displayed is enough as well, as AMOUNT shows below.
    deep->m_conditionMet = true;
    EXPECT_EQ(top.FindFieldByFormatAndName(QStringLiteral("INNER"), QStringLiteral("DEEP"), true), deep);
    // The format name must be the field's own format.
    EXPECT_EQ(top.FindFieldByFormatAndName(QStringLiteral("A$B"), QStringLiteral("DEEP"), false), nullptr);

    amount->SetTagText(QStringLiteral("T1"));
    EXPECT_EQ(top.FindFieldByTag(QStringLiteral("T1"), false), amount);
    EXPECT_EQ(top.FindFieldByTag(QStringLiteral("T1"), true), nullptr);
    amount->SetDisplayed(1);
    EXPECT_EQ(top.FindFieldByTag(QStringLiteral("T1"), true), amount);
    // An empty tag never matches, not even an empty search.
    EXPECT_EQ(top.FindFieldByTag(QString(), false), nullptr);
}

TEST_F(FormatTree, LinksAndControlIds)
{
    EXPECT_EQ(top.GetParentFormat(), nullptr);
    EXPECT_EQ(hdr->GetParentFormat(), &top);
    EXPECT_EQ(deep->GetRootModel(), &top);
    EXPECT_EQ(deep->GetOwnerModel(), inner);
    EXPECT_EQ(inner->GetOwnerModel(), ab);
    // Ids come from the top format's counter in the order of adding.
    EXPECT_EQ(bottom->GetRangeWord(), 0x9001);
    EXPECT_EQ(hdr->GetRangeWord(), 0x9002);
    EXPECT_EQ(lost->GetRangeWord(), 0x9009);
    EXPECT_EQ(top.m_controlIdCounter, 0x9009);
    // HDR's own counter never moves, because its members take their ids from the top format.
    EXPECT_EQ(hdr->m_controlIdCounter, 0x9000);

    xfFormatModel fresh;
    EXPECT_EQ(fresh.GetRangeWord(), 0x9000);
    // The counter is raised first and then returned, so 0x9000 itself is never handed out to a
    // member.
    EXPECT_EQ(fresh.GetNextControlId(), 0x9001);
}

TEST_F(FormatTree, DisplayedFlowsToFieldsAndShownFormats)
{
    lost->DefW().m_Hidden = 1;
    // A$B passes the state to its field and to INNER, and INNER passes it on to DEEP.
    ab->SetDisplayed(1);
    EXPECT_EQ(amount->IsDisplayed(), 1);
    EXPECT_EQ(inner->IsDisplayed(), 1); // INNER is in the answer
    EXPECT_EQ(deep->IsDisplayed(), 1);

    top.SetDisplayed(1); // the top format stops at itself
    EXPECT_EQ(title->IsDisplayed(), 0);

    bottom->SetDisplayed(1);
    EXPECT_EQ(lost->IsDisplayed(), 0); // hidden fields are skipped

    // Clearing reaches formats that are not in the answer; a hidden format
    // keeps its state.
    inner->m_Hidden = 1;
    ab->SetDisplayed(0);
    EXPECT_EQ(amount->IsDisplayed(), 0);
    EXPECT_EQ(inner->IsDisplayed(), 1);
}

TEST(FormatModel, EmptyFormat)
{
    xfFormatModel format;
    EXPECT_EQ(format.FindFormat(QStringLiteral("X")), nullptr);
    EXPECT_EQ(format.FindField(QStringLiteral("X"), true), nullptr);
    EXPECT_EQ(format.FindFormatByRecordName(QString()), nullptr);
    EXPECT_EQ(format.FindCommandField(QStringLiteral("X")), nullptr);
    format.SortMembers();
    EXPECT_TRUE(format.GetMembers().IsEmpty());
    // An index outside the list throws instead of reading past the end, and in an empty list that
    // includes index 0.
    EXPECT_THROW(format.GetMembers().GetAt(0), std::out_of_range);
    // Null is refused with 0, where a successful call returns 1, so callers can pass on a failed
    // lookup unchecked.
    EXPECT_EQ(format.AddMember(nullptr), 0);
    EXPECT_EQ(format.AddField(nullptr), 0);
    EXPECT_EQ(format.AddFormat(nullptr), 0);
    EXPECT_EQ(format.RemoveMember(nullptr), 0);
    EXPECT_EQ(format.RemoveCommandField(nullptr), 0);
}

TEST(FormatModel, HeightFollowsTheLastFieldAndTheLargestBottomIsKept)
{
    xfFormatModel top;
    xfFormatModel* child = addFormat(top, QStringLiteral("C"), 3, 1);
    // The bottom row is row + height - 1: 8 + 2 - 1 = 9 here and 2 + 1 - 1 = 2 for the next field.
    addField(*child, QStringLiteral("LOW"), 1, 8, 5, 2);  // bottom 9
    addField(*child, QStringLiteral("HIGH"), 1, 2, 5, 1); // bottom 2
    // The height is set again by each added field and may shrink, so it drops from 9 to 2 with
    // HIGH. The 9 survives only in m_largestBottomRow.
    EXPECT_EQ(child->GetHeight(), 2);
    EXPECT_EQ(child->GetDefinitionHeight(), 2);
    EXPECT_EQ(child->m_largestBottomRow, 9);

    // Hidden fields, fields with an associated value and subfile formats
    // leave the height alone; so does a format without a parent.
    auto* hidden = new TestField(QStringLiteral("HID"), 1, 20);
    hidden->DefW().m_Hidden = 1;
    child->AddField(hidden);
    auto* associated = new TestField(QStringLiteral("ASC"), 1, 21);
    associated->SetAssociatedValue(5, 1);
    child->AddField(associated);
    EXPECT_EQ(child->GetHeight(), 2);

    xfFormatModel* subfile = addFormat(top, QStringLiteral("SFL"), 5, 4);
    // Type 2 marks a subfile. It has to be set before the field is added, or the field's bottom
    // row 12 would replace the height of 4.
    subfile->m_Type = 2;
    addField(*subfile, QStringLiteral("COL"), 1, 12);
    EXPECT_EQ(subfile->GetHeight(), 4);

    // top has no parent, so the field on row 30 does not stretch it.
    top.SetDefinitionHeight(3);
    addField(top, QStringLiteral("TOPF"), 1, 30);
    EXPECT_EQ(top.GetHeight(), 3);

    // A child format only ever raises the height.
    addFormat(*child, QStringLiteral("NEST"), 4, 3); // bottom 6
    EXPECT_EQ(child->GetHeight(), 6);
    addFormat(*child, QStringLiteral("NEST2"), 1, 1);
    EXPECT_EQ(child->GetHeight(), 6);
}

TEST(FormatModel, RunTimeGeometryOverDefinition)
{
    xfFormatModel format;
    format.SetDefinitionWidth(40);
    format.SetDefinitionXPos(3);
    EXPECT_EQ(format.GetWidth(), 40);
    format.SetWidth(60); // the definition keeps its non-zero value
    EXPECT_EQ(format.GetWidth(), 60);
    EXPECT_EQ(format.GetDefinitionWidth(), 40);
    format.SetHeight(5); // the definition height was 0: it takes the value too
    EXPECT_EQ(format.GetDefinitionHeight(), 5);

    // Every slot answers the same run-time values.
    const xfBaseModel& base = format;
    // The format inherits two sets of geometry getters, one from each base. Both must reach the
    // same run-time values, or code that holds a base reference would see a different size than
    // code that holds the format.
    const xfFormat& definition = format;
    format.SetY(7);
    EXPECT_EQ(base.GetWidth(), 60);
    EXPECT_EQ(definition.GetWidth(), 60);
    EXPECT_EQ(base.GetYPosition(), 7);
    EXPECT_EQ(definition.GetYPos(), 7);
    EXPECT_EQ(base.GetXPosition(), 3);
    // The display row falls back to the row in use.
    EXPECT_EQ(format.GetDisplayYPos(), 7);
    format.SetDisplayYPos(2);
    EXPECT_EQ(format.GetDisplayYPos(), 2);

    format.SetDefinitionYPos(9);
    // Drops the run-time values and goes back to the definition: row 9 replaces 7 and width 40
    // replaces 60.
    format.ResetGeometry();
    EXPECT_EQ(format.GetY(), 9);
    EXPECT_EQ(format.GetWidth(), 40);
}

TEST(FormatModel, ScaleColumns)
{
    xfFormatModel top;
    top.SetDefinitionWidth(80);
    TestField* edge = addField(top, QStringLiteral("EDGE"), 1, 1, 5);
    TestField* mid = addField(top, QStringLiteral("MID"), 40, 1, 10);
    TestField* one = addField(top, QStringLiteral("ONE"), 20, 2, 1);
    xfFormatModel* child = addFormat(top, QStringLiteral("CH"), 3, 1);
    TestField* inChild = addField(*child, QStringLiteral("IN"), 10, 1, 4);

    // The first argument must equal the current width, 80. With 70 nothing moves and the unchanged
    // width is returned.
    EXPECT_EQ(top.ScaleColumns(70, 0, 132, 0), 80); // not this format's width
    EXPECT_EQ(mid->GetXPos(), 40);

    EXPECT_EQ(top.ScaleColumns(80, 0, 132, 0), 132);
    EXPECT_EQ(edge->GetXPos(), 1); // columns below 2 stay
    EXPECT_EQ(mid->GetXPos(), 66);  // 40 * 132 / 80
    // The right edge is scaled and the new column taken off it, so that truncation does not add up
    // between column and width.
    EXPECT_EQ(mid->GetWidth(), 16); // trunc(50 * 1.65) - 66 = 82 - 66
    EXPECT_EQ(one->GetXPos(), 33);
    // The same sum for the narrow field: 20 * 1.65 = 33 and trunc(21 * 1.65) = 34, which leaves a
    // width of 1.
    EXPECT_EQ(one->GetWidth(), 1);
    EXPECT_EQ(child->GetWidth(), 132);
    // Child formats are scaled along with their fields: 10 * 1.65 = 16.5, cut to 16.
    EXPECT_EQ(inChild->GetXPos(), 16);

    // A format without a width scales nothing (no division by zero).
    xfFormatModel empty;
    TestField* f = addField(empty, QStringLiteral("F"), 10, 1);
    // The requested width comes back, yet the field stays in column 10.
    EXPECT_EQ(empty.ScaleColumns(0, 0, 100, 0), 100);
    EXPECT_EQ(f->GetXPos(), 10);
}

TEST(FormatModel, CommandFieldsAndDeletion)
{
    // Starts the count afresh so that the totals below cover the fields of this test alone.
    g_fieldsAlive = 0;
    {
        xfFormatModel top;
        xfFormatModel* child = addFormat(top, QStringLiteral("C"), 1, 1);
        TestField* cmd = addField(*child, QStringLiteral("CMD"), 1, 1, 5, 1, 803);
        TestField* variable = addField(*child, QStringLiteral("VAR"), 1, 1, 5, 1, 804);
        variable->AddAttribute(std::make_unique<xfAttribute>(810, QString()));
        addField(*child, QStringLiteral("PLAIN"), 1, 1);
        // Only PLAIN is an ordinary member. CMD and VAR are kept in the separate command list,
        // which is why FindField does not see CMD.
        EXPECT_EQ(child->GetMembers().GetCount(), 1);
        EXPECT_EQ(child->GetCommandFields().GetCount(), 2);
        EXPECT_EQ(child->FindCommandField(QStringLiteral("CMD")), cmd);
        EXPECT_EQ(child->FindField(QStringLiteral("CMD"), false), nullptr);
        EXPECT_EQ(cmd->GetOwnerModel(), child);
        // Command fields draw from the same counter: C took 0x9001, so CMD gets 0x9002.
        EXPECT_EQ(cmd->GetRangeWord(), 0x9002);

        // Deletes VAR, which has type 804 and the attribute 810, and leaves CMD with type 803 in
        // place. Of three live fields two remain.
        child->DeleteVariableCmdField();
        EXPECT_EQ(g_fieldsAlive, 2);
        EXPECT_EQ(child->FindCommandField(QStringLiteral("VAR")), nullptr);

        // Removing does not delete: the caller takes the member over.
        EXPECT_EQ(child->RemoveCommandField(cmd), 1);
        // RemoveCommandField only unlinks, so without this pointer CMD would never be deleted. At
        // the end of the block it deletes CMD, and top deletes PLAIN through its child.
        std::unique_ptr<xfBaseModel> taken(cmd);
        EXPECT_EQ(g_fieldsAlive, 2);
    }
    EXPECT_EQ(g_fieldsAlive, 0);
}

TEST(FormatModel, ClearingValues)
{
    xfFormatModel top;
    xfFormatModel* child = addFormat(top, QStringLiteral("C"), 1, 1);
    TestField* input = addField(*child, QStringLiteral("IN"), 1, 1);
    TestField* constant = addField(*child, QStringLiteral("K"), 1, 1, 5, 1, 2);
    TestField* button = addField(*child, QStringLiteral("B"), 1, 1, 5, 1, 40);

    // Called on the top format, it reaches the child's fields although C is in no answer list.
    // Only the input field is emptied and marked as changed; type 2, a constant, and type 40, a
    // button, keep "old".
    top.ClearInputValues();
    EXPECT_EQ(input->m_value, QString());
    EXPECT_TRUE(input->m_changed);
    EXPECT_EQ(constant->m_value, QStringLiteral("old"));
    EXPECT_EQ(button->m_value, QStringLiteral("old"));

    // This call makes no difference between control types, so the constant and the button lose
    // their values as well.
    top.ClearAllValues();
    EXPECT_EQ(constant->m_value, QString());
    EXPECT_EQ(button->m_value, QString());
}

TEST(FormatModel, DefaultsAndBoundedArrays)
{
    xfFormatModel format;
    EXPECT_EQ(format.GetKind(), xfBaseModel::FormatModel);
    EXPECT_EQ(format.m_commandWord, 9000);
    EXPECT_EQ(format.GetFunctionKeyFlags(), QString(24, QLatin1Char('0')));
    EXPECT_EQ(format.GetPagingValue(xfFormatModel::SflTopRrn), 1);
    EXPECT_EQ(format.GetPagingValue(xfFormatModel::SflLastRecord), 1);
    EXPECT_EQ(format.GetPagingValue(xfFormatModel::SflPageLength), 0);
    // The icon size answers 16 even for key 25, one beyond the 24 function keys.
    EXPECT_EQ(format.GetFunctionKeyIconSize(25), 16);
    EXPECT_EQ(format.m_displayConditionIndicator, -1);
    EXPECT_EQ(format.m_pageLoadSwitch, 1);
    ASSERT_NE(format.GetIndicators(), nullptr);

    // A longer flag text than 24 keys, or anything but '1', changes nothing
    // beyond the 24 flags.
    format.SetFunctionKeyFlags(QStringLiteral("1x1") + QString(40, QLatin1Char('1')));
    EXPECT_EQ(format.GetFunctionKeyFlags(), QStringLiteral("101") + QString(21, QLatin1Char('1')));
    // The array has a slot past the 24 flags, and it must stay 0 however long the text is.
    EXPECT_EQ(format.m_functionKeyFlags[24], 0);
    // A short text also clears the flags it does not cover: after "01" the other 22 are 0 again.
    format.SetFunctionKeyFlags(QStringLiteral("01"));
    EXPECT_EQ(format.GetFunctionKeyFlags(), QStringLiteral("01") + QString(22, QLatin1Char('0')));

    for (int bad : {-1, 9, 1000}) {
        // A bad index is ignored on writing and answers 0 on reading, so the 7 must not show up.
        format.SetPagingValue(bad, 7);
        EXPECT_EQ(format.GetPagingValue(bad), 0);
    }
    format.SetFunctionKeyIconText(25, QStringLiteral("x"));
    EXPECT_EQ(format.GetFunctionKeyIconText(25), QString());
    // Key 24 is the last one with an icon text; the same call for 25 just above was dropped.
    format.SetFunctionKeyIconText(24, QStringLiteral("x"));
    EXPECT_EQ(format.GetFunctionKeyIconText(24), QStringLiteral("x"));
    format.SetFunctionKeyIconFlag(26, 1);
    EXPECT_EQ(format.GetFunctionKeyIconFlag(26), 0);

    // Title names collect in a list in the order of adding, while m_lastTitleField holds only the
    // newest.
    format.AddTitleField(QStringLiteral("T1"));
    format.AddTitleField(QStringLiteral("T2"));
    EXPECT_EQ(format.m_lastTitleField, QStringLiteral("T2"));
    EXPECT_EQ(format.m_titleFieldNames, QStringList({QStringLiteral("T1"), QStringLiteral("T2")}));
}

namespace {
// Counts live sessions. It is not reset by the test below, which therefore expects every earlier
// CountedSession to be gone.
int g_sessionsAlive = 0;
struct CountedSession : xfModelSession {
    CountedSession() { ++g_sessionsAlive; }
    ~CountedSession() override { --g_sessionsAlive; }
};

// Only its type matters: a dynamic_cast to it tells whether a format came from the installed
// factory.
class MarkedSubfile : public xfFormatModel
{
public:
    MarkedSubfile() { m_controllerText = QStringLiteral("sfl"); }
};
std::unique_ptr<xfFormatModel> makeMarkedSubfile() { return std::make_unique<MarkedSubfile>(); }
} // namespace

TEST(FormatModel, OwnedSessionIsDeletedBorrowedIsNot)
{
    CountedSession borrowed;
    {
        xfFormatModel format;
        format.SetSession(new CountedSession, true);
        EXPECT_EQ(g_sessionsAlive, 2);
        // Replacing a session deletes the old one if it was owned, which takes the count from 2 to
        // 1. The false marks the new one as borrowed.
        format.SetSession(&borrowed, false); // the owned one goes
        EXPECT_EQ(g_sessionsAlive, 1);
        EXPECT_EQ(format.GetSession(), &borrowed);
    }
    // The format is gone by now, and the one session left is the borrowed one on the stack.
    EXPECT_EQ(g_sessionsAlive, 1);
}

TEST(FormatModel, SubfileFormatsComeFromTheInstalledFactory)
{
    // With no factory installed, type 2 still gives a usable plain format with its type set.
    std::unique_ptr<xfFormatModel> plain = xfCreateFormatModel(2);
    EXPECT_EQ(plain->m_Type, 2);
    EXPECT_EQ(dynamic_cast<MarkedSubfile*>(plain.get()), nullptr);

    // The factory is shared by the whole program, so it is taken out again as soon as both formats
    // exist, ahead of the checks. Otherwise later tests would get marked subfiles.
    xfSetSubfileFormatFactory(&makeMarkedSubfile);
    std::unique_ptr<xfFormatModel> subfile = xfCreateFormatModel(2);
    std::unique_ptr<xfFormatModel> record = xfCreateFormatModel(1);
    xfSetSubfileFormatFactory(nullptr);
    EXPECT_NE(dynamic_cast<MarkedSubfile*>(subfile.get()), nullptr);
    EXPECT_TRUE(subfile->IsSubfile());
    // Type 1 is a record format and does not go through the factory.
    EXPECT_EQ(dynamic_cast<MarkedSubfile*>(record.get()), nullptr);
}

namespace {
// Collects the trace lines in the order they arrive, so a test can compare the whole course of a
// call.
struct TraceCapture : xfModelServices {
    void Trace(const QString& line) override { lines.append(line); }
    QStringList lines;
};
} // namespace

TEST(FormatModel, DeleteAllMembersGoesLastToFirst)
{
    TraceCapture capture;
    xfFormatModel top;
    xfFormatModel* child = addFormat(top, QStringLiteral("C"), 1, 1);
    addField(*child, QStringLiteral("A"), 1, 1);
    addFormat(*child, QStringLiteral("SUB"), 1, 1);
    addField(*child, QStringLiteral("K"), 1, 1, 5, 1, 803);
    // Installed only after the tree is built and removed before it is destroyed, since the
    // clean-up in the destructors writes trace lines too and would add to the captured ones.
    xfSetModelServices(&capture);
    child->DeleteAllMembers();
    xfSetModelServices(nullptr);
    // SUB was added after A and so goes first; command fields follow the members, with K last. K
    // is not touched by DeleteVariableCmdField because its type is 803.
    EXPECT_EQ(capture.lines, QStringList({
        QStringLiteral("xfFormatModel::DeleteAllMembers()"),
        QStringLiteral("xfFormatModel::DeleteVariableCmdField()"),
        QStringLiteral("xfFormatModel::DeleteVariableCmdField(END)"),
        QStringLiteral("DeleteAllMembers(Format) - SUB"),
        // SUB's own (empty) clean-up runs as it is deleted.
        QStringLiteral("xfFormatModel::DeleteAllMembers()"),
        QStringLiteral("xfFormatModel::DeleteVariableCmdField()"),
        QStringLiteral("xfFormatModel::DeleteVariableCmdField(END)"),
        QStringLiteral("xfFormatModel::DeleteAllMembers(End)"),
        QStringLiteral("DeleteAllMembers(Field) - A"),
        QStringLiteral("DeleteAllMembers(Field) - K"),
        QStringLiteral("xfFormatModel::DeleteAllMembers(End)"),
    }));
    // The child itself lives on with both lists empty, so the clean-up in its destructor finds
    // nothing left to delete twice.
    EXPECT_TRUE(child->GetMembers().IsEmpty());
    EXPECT_TRUE(child->GetCommandFields().IsEmpty());
}
