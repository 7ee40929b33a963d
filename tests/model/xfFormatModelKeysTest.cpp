/*
 * Checks how a format handles function keys, indicators and rule attributes. Text assignments and
 * parsed rules are fed in, and the tests read back members, key flags, icons or created fields.
 * Two steps are separate from adding the rules and must be called afterwards:
 * SetFunctionKeyTitles, which makes the title fields, and ResolveFieldPair, which turns stored
 * names into field pointers. In a tree of formats, key states and indicator marks set on the child
 * are found in the top format.
 */
#include "QStringPrinter.h"

#include "model/xfAttribute.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfInd99Model.h"

#include <gtest/gtest.h>

#include <Qt>

#include <memory>

namespace {

// Gives back a rule that is already parsed, so AddAttribute finds its parts ready. The caller owns
// it until it is passed on.
std::unique_ptr<xfAttribute> rule(int id, const char* text)
{
    auto a = std::make_unique<xfAttribute>(id, QString::fromUtf8(text));
    a->ParseRule();
    return a;
}

// A top format with one child format, as the definition reader builds them.
struct Tree
{
    Tree()
    {
        top.SetName(QStringLiteral("CUSTLIST"));
        auto owned = std::make_unique<xfFormatModel>();
        child = owned.get();
        child->SetName(QStringLiteral("QVCUSTFMT"));
        // The child's address is stored before release() gives up the unique_ptr. The tests reach
        // the child through that pointer and must not delete it.
        top.AddFormat(owned.release());
    }
    xfFormatModel top;
    xfFormatModel* child = nullptr;
};

} // namespace

TEST(FormatModelKeys, AssignmentsEnableKeysAndSetIndicators)
{
    xfFormatModel format;
    // Switched on first, so that I45=0 has something to switch off.
    format.GetIndicators()->SetIndicator(45, true);
    // The answer is a yes or no, not a count: two assignments were carried out and it is still 1.
    EXPECT_EQ(format.ApplyKeyAssignments(QStringLiteral("K03=1;I45=0")), 1);
    EXPECT_TRUE(format.IsFunctionKeyEnabled(3));
    EXPECT_FALSE(format.GetIndicators()->IsOn(45));

    // Refused assignments change nothing and answer false.
    const char* refused[] = {"K25=1", "I00=1", "X03=1", "K03=2", "K00=1", "I"};
    for (const char* text : refused) {
        xfFormatModel other;
        const QString flags = other.GetFunctionKeyFlags();
        EXPECT_FALSE(other.ApplyKeyAssignment(QString::fromLatin1(text))) << text;
        EXPECT_EQ(other.ApplyKeyAssignments(QString::fromLatin1(text)), 0) << text;
        EXPECT_EQ(other.GetFunctionKeyFlags(), flags) << text;
        // The packed text has one character for each of 99 indicators, so this proves that none
        // was switched by a refused text.
        EXPECT_EQ(other.GetIndicators()->PackValues(false), QByteArray(99, '0')) << text;
    }

    // The number is read from the second and third characters: "3=" is 3.
    xfFormatModel short3;
    EXPECT_TRUE(short3.ApplyKeyAssignment(QStringLiteral("K3=1")));
    EXPECT_TRUE(short3.IsFunctionKeyEnabled(3));
    // An empty text answers 1; empty items count as items.
    EXPECT_EQ(short3.ApplyKeyAssignments(QString()), 1);
    EXPECT_EQ(short3.ApplyKeyAssignments(QStringLiteral(";;K12=1;")), 1);
    EXPECT_TRUE(short3.IsFunctionKeyEnabled(12));
    // Numbers outside 1 to 24 may be asked for and answer false.
    EXPECT_FALSE(short3.IsFunctionKeyEnabled(0));
    EXPECT_FALSE(short3.IsFunctionKeyEnabled(25));
}

TEST(FormatModelKeys, ChildKeysAndMarksReachTheTopFormat)
{
    Tree tree;
    tree.child->SetFunctionKeyEnabled(12, true);
    EXPECT_TRUE(tree.child->IsFunctionKeyEnabled(12));
    EXPECT_TRUE(tree.top.IsFunctionKeyEnabled(12));
    // Switching off is passed up too, not just switching on.
    tree.child->SetFunctionKeyEnabled(12, false);
    EXPECT_FALSE(tree.top.IsFunctionKeyEnabled(12));

    tree.child->MarkIndicator(7);
    tree.child->MarkIndicator(100);
    // Marks count from zero, so indicator 7 is at index 6. The mark is kept in the top format and
    // not in the child where it was set.
    EXPECT_EQ(tree.top.m_indicatorMarks[6], '1');
    EXPECT_EQ(tree.child->m_indicatorMarks[6], '0');
}

TEST(FormatModelKeys, EndKeyIsTheAidCode)
{
    struct Case { int key; bool shift; int aid; };
    // F1 to F12 run from 0x31 to 0x3C. Shift adds 0x80, which makes shifted F1 the same code as
    // F13, 0xB1, and shifted F12 the same as F24, 0xBC. Shift makes no difference to Enter, and a
    // key without a code gives 0.
    const Case cases[] = {
        {Qt::Key_Return, false, 0xF1}, {Qt::Key_Enter, true, 0xF1}, {Qt::Key_Escape, false, 0xF3},
        {Qt::Key_PageUp, false, 0xF4}, {Qt::Key_PageDown, false, 0xF5}, {Qt::Key_F1, false, 0x31},
        {Qt::Key_F12, false, 0x3C}, {Qt::Key_F1, true, 0xB1}, {Qt::Key_F12, true, 0xBC},
        {Qt::Key_F13, false, 0xB1}, {Qt::Key_F24, false, 0xBC}, {Qt::Key_A, false, 0},
    };
    for (const Case& c : cases) {
        xfFormatModel format;
        format.SetEndKey(c.key, c.shift);
        EXPECT_EQ(format.m_endKey, c.aid) << c.key << " shift " << c.shift;
    }
}

TEST(FormatModelKeys, FormatAttributesGoToMembers)
{
    Tree tree;
    xfFormatModel& f = *tree.child;
    f.AddAttribute(rule(605, "R(12)"));
    // The record name is stored with QV in front, so CUSTREC is read back as QVCUSTREC.
    f.AddAttribute(rule(2133, "R(CUSTREC)"));
    f.AddAttribute(rule(2138, "R(1)"));
    f.AddAttribute(rule(9001, "R(1)"));
    // The two names are split at the run of blanks. The condition text 30 is kept as the third
    // text.
    f.AddAttribute(rule(2034, "T(30);R(ROWFLD   COLFLD)"));
    // The id less 8000 is the key number, and the value reads name:size:flag. N turns the flag
    // off; when size and flag are left out, as for exit.ico, they become 16 and 1.
    f.AddAttribute(rule(8024, "R(save.ico:24:N)"));
    f.AddAttribute(rule(8003, "R(exit.ico)"));
    // Slot 25 is filled through SetKeyIcon directly, not through AddAttribute.
    f.SetKeyIcon(*rule(8025, "R(last.ico:32)"));
    f.AddAttribute(rule(8020, "R(kept.ico)"));
    EXPECT_EQ(f.m_attribute605, 12);
    EXPECT_EQ(f.m_recordName, QStringLiteral("QVCUSTREC"));
    EXPECT_EQ(f.m_attribute2138, 1);
    EXPECT_EQ(f.m_attribute9001, 1);
    EXPECT_EQ(f.m_fieldPairWord, 1);
    EXPECT_EQ(f.m_fieldPairTexts[0], QStringLiteral("ROWFLD"));
    EXPECT_EQ(f.m_fieldPairTexts[1], QStringLiteral("COLFLD"));
    EXPECT_EQ(f.m_fieldPairTexts[2], QStringLiteral("30"));

    QString text;
    int size = 0, flag = 0;
    EXPECT_TRUE(f.GetKeyIcon(24, text, size, flag));
    EXPECT_EQ(text, QStringLiteral("/RES/save.ico"));
    EXPECT_EQ(size, 24);
    EXPECT_EQ(flag, 0);
    EXPECT_TRUE(f.GetKeyIcon(3, text, size, flag));
    EXPECT_EQ(size, 16);
    EXPECT_EQ(flag, 1);
    // Slot 25 keeps a size and a flag but has no text.
    EXPECT_FALSE(f.GetKeyIcon(25, text, size, flag));
    EXPECT_EQ(size, 32);
    // Set beforehand to show that a key past the last slot leaves the caller's text as it was.
    text = QStringLiteral("untouched");
    EXPECT_FALSE(f.GetKeyIcon(26, text, size, flag));
    EXPECT_EQ(text, QStringLiteral("untouched"));

    // 8020 stays in the list; the members' ids do not.
    ASSERT_NE(f.FindAttribute(8020), nullptr);
    EXPECT_EQ(f.FindAttribute(605), nullptr);
    EXPECT_EQ(f.FindAttribute(8024), nullptr);
    // Owners: the object defaults to the format, the format to its owner.
    EXPECT_EQ(f.FindAttribute(8020)->m_object, QStringLiteral("QVCUSTFMT"));
    EXPECT_EQ(f.FindAttribute(8020)->m_format, QStringLiteral("CUSTLIST"));
    auto noFormat = rule(4711, "R(x)");
    // N as a format name stands for no format: it is cleared, not kept and not replaced by the
    // owner's name.
    noFormat->m_format = QStringLiteral("N");
    f.AddAttribute(std::move(noFormat));
    EXPECT_TRUE(f.FindAttribute(4711)->m_format.isEmpty());
}

TEST(FormatModelKeys, DisplayAndControlConditions)
{
    xfFormatModel f;
    EXPECT_FALSE(f.TestDisplayCondition()); // -1 and empty: not set
    EXPECT_FALSE(f.TestBothConditions());
    // N90 holds while indicator 90 is off, so switching it on below makes the condition fail.
    f.AddAttribute(rule(2105, "T(N90);R(90)"));
    EXPECT_TRUE(f.TestDisplayCondition());
    f.GetIndicators()->SetIndicator(90, true);
    EXPECT_FALSE(f.TestDisplayCondition());
    EXPECT_FALSE(f.TestBothConditions());
    f.AddAttribute(rule(2122, "R(5)"));
    EXPECT_TRUE(f.TestControlCondition()); // number set, empty text holds
    // Indicator 90 is still on, so the display condition still fails; the control condition alone
    // is enough here. Despite its name, the call does not need both to hold.
    EXPECT_TRUE(f.TestBothConditions());
}

TEST(FormatModelKeys, AttributeTextAssignments)
{
    xfFormatModel f;
    // Each item is an id, an equals sign and a rule. 605 and 2133 end up in members, while 2016
    // stays in the list and names the indicator, 33, that ApplyIndicatorAttribute switches on and
    // off.
    f.ApplyAttributeText(QStringLiteral("605=R(7);2133=R(ORD);2016=R(33);"));
    EXPECT_EQ(f.m_attribute605, 7);
    EXPECT_EQ(f.m_recordName, QStringLiteral("QVORD"));
    ASSERT_NE(f.FindAttribute(2016), nullptr);
    f.ApplyIndicatorAttribute(true);
    EXPECT_TRUE(f.GetIndicators()->IsOn(33));
    f.ApplyIndicatorAttribute(false);
    EXPECT_FALSE(f.GetIndicators()->IsOn(33));

    // A rule whose own text holds "=" stays whole.
    xfFormatModel g;
    g.ApplyAttributeText(QStringLiteral("4711=R(A=B);605=R(3)"));
    ASSERT_NE(g.FindAttribute(4711), nullptr);
    EXPECT_EQ(g.FindAttribute(4711)->m_value, QStringLiteral("A=B"));
    EXPECT_EQ(g.m_attribute605, 3);

    // An id that reads as 0: the whole text is one quoted rule.
    xfFormatModel h;
    // LIST has no number in it, so the quoted text 605=9; is applied in turn. There a bare 9
    // without R() is accepted as the value.
    h.ApplyAttributeText(QStringLiteral("LIST=R('605=9;')"));
    EXPECT_EQ(h.m_attribute605, 9);
}

TEST(FormatModelKeys, FunctionKeyTitles)
{
    Tree tree;
    xfFormatModel& f = *tree.child;
    auto existing = std::make_unique<xfFieldModel>(QStringLiteral("FLD1"), QLatin1Char('A'));
    // A field that is already in the format, for the rule below that refers to it with &.
    existing->SetValue(QStringLiteral("F5=Aggiorna"), false);
    f.AddField(existing.release());
    f.AddAttribute(rule(2172, "R(*fkey:Save)"));
    f.AddAttribute(rule(2172, "R(*FKEY)"));          // 5 characters: ignored
    f.AddAttribute(rule(2172, "T(50);R(*FKEY:Hidden)")); // condition off
    f.AddAttribute(rule(2172, "R(*FKEY:&FLD1)"));
    // Titles are made in this call, so the rules and FLD1 have to be in place before it.
    f.SetFunctionKeyTitles();
    auto* title = dynamic_cast<xfFieldModel*>(f.FindField(QStringLiteral("WNDTITLE_FKEY1"), false));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->Def().m_ControlType, 52);
    EXPECT_EQ(title->m_value, QStringLiteral("Save"));
    // One title field results from four rules. The prefix is accepted in lower case for Save; the
    // fourth rule points at the existing FLD1 and adds no field of its own.
    EXPECT_EQ(f.FindField(QStringLiteral("WNDTITLE_FKEY2"), false), nullptr);
    EXPECT_EQ(f.FindField(QStringLiteral("WNDTITLE_FKEY3"), false), nullptr);
    EXPECT_EQ(f.FindField(QStringLiteral("WNDTITLE_FKEY4"), false), nullptr);
}

TEST(FormatModelKeys, FieldPairAndColumnLinks)
{
    Tree tree;
    xfFormatModel& f = *tree.child;
    // Added in a different order from the one in the rule, so a match by position instead of by
    // name would fail.
    for (const char* name : {"OTHER", "COLFLD", "ROWFLD"})
        f.AddField(new xfFieldModel(QString::fromLatin1(name), QLatin1Char('N')));
    f.AddAttribute(rule(2034, "R(ROWFLD COLFLD)"));
    // The rule stored the names alone; this call looks them up, so it must come after the fields
    // are added. Index 0 is the first name in the rule, ROWFLD.
    f.ResolveFieldPair();
    EXPECT_EQ(f.m_fieldPairWord, 1);
    ASSERT_NE(f.m_fieldPairFields[0], nullptr);
    EXPECT_EQ(f.m_fieldPairFields[0]->GetModelName(), QStringLiteral("ROWFLD"));
    EXPECT_EQ(f.m_fieldPairFields[1]->GetModelName(), QStringLiteral("COLFLD"));

    // A subfile column names a field of another format: it becomes a link.
    auto subfile = xfCreateFormatModel(2);
    subfile->SetName(QStringLiteral("QVCUSTSFL"));
    subfile->SetDefinitionWidth(70);
    subfile->SetDefinitionHeight(1);
    subfile->SetDefinitionXPos(2);
    subfile->SetDefinitionYPos(6);
    auto* column = new xfFieldModel(QStringLiteral("CODE"), QLatin1Char('N'));
    // The value gives format and field with a dot between them, here COLFLD in the child format
    // built by Tree.
    column->AddAttribute(rule(2179, "R(QVCUSTFMT.COLFLD:x)"));
    subfile->AddField(column);
    // Taken before release() below, to look at the subfile after the top format has received it.
    xfFormatModel* sfl = subfile.get();
    tree.top.AddFormat(subfile.release());
    EXPECT_EQ(tree.top.ApplySubfileLinks(), 2);
    // The column itself stays in the subfile. The change shows on the field it names: COLFLD now
    // has control type 40.
    EXPECT_EQ(sfl->GetMembers().GetCount(), 1);
    EXPECT_EQ(f.m_fieldPairFields[1]->GetControlType(), 40);
}
