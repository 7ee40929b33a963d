/*
 * Exercises a field model's rule checks, indicator conditions, function-key legends, host-command
 * matching, filters and cursor priority. Fields get their behaviour from attributes: a numeric id
 * plus a text of the form T(condition);R(rule);E(action), which the model interprets once the
 * attribute is added. Tests that need a surrounding screen hand the field to a format and go on
 * using a raw pointer to it. Settings such as the date order or the host command come from local
 * service objects that are not passed to the field, so these must stay in scope while the field is
 * used.
 */
#include "FieldTestSupport.h"
#include "QStringPrinter.h"

#include "model/xfFormatModel.h"
#include "model/xfInd99Model.h"

#include <gtest/gtest.h>

namespace {

// One row of the validation table: the field's shape, the rule placed on it, the text to test and
// the result. A passing text yields 1, and a failing one yields the id of the attribute that
// rejected it, which is why expected repeats attribute in the failing rows.
struct ValidationCase
{
    char type;
    int length;
    int decimals;
    int attribute;
    const char* rule;
    // Must point to a string, since the loop dereferences it to see whether it is empty; a null
    // pointer would crash there.
    const char* check; // CHECK keyword or empty
    const char* text;
    int expected;
};

} // namespace

TEST(FieldModelValidation, RulesTable)
{
    const ValidationCase cases[] = {
        // COMP(GT 100) on 2 decimals: the constant is 1.00.
        {'N', 5, 2, 2032, "GT 100", "", "1.01", 1},
        {'N', 5, 2, 2032, "GT 100", "", "1.00", 2032},
        {'N', 5, 0, 2032, "LE 10", "", "10", 1},
        {'N', 5, 0, 2032, "NE 10", "", "10", 2032},
        {'A', 3, 0, 2032, "EQ 'YES'", "", "YES", 1},
        {'A', 3, 0, 2032, "EQ 'YES'", "", "NO", 2032},
        // RANGE numeric and textual.
        {'N', 3, 0, 2115, "10 50", "", "20", 1},
        {'N', 3, 0, 2115, "10 50", "", "60", 2115},
        {'A', 1, 0, 2115, "'A' 'M'", "", "N", 2115},
        {'A', 1, 0, 2115, "'A' 'M'", "", "C", 1},
        {'A', 1, 0, 2115, "'1' '5'", "", "7", 1},
        // CHECK(AB) lets a blank text skip RANGE and COMP; without it the
        // blank is tested.
        {'N', 3, 0, 2115, "10 50", "AB", "   ", 1},
        {'N', 3, 0, 2115, "10 50", "", "   ", 2115},
        {'N', 5, 2, 2032, "GT 100", "AB", "", 1},
        {'N', 5, 2, 2032, "GT 100", "", "", 2032},
        // Dates and times.
        {'A', 10, 0, 2197, "*ISO", "", "2024-02-29", 1},
        {'A', 10, 0, 2197, "*ISO", "", "2023-02-29", 2197},
        {'A', 8, 0, 2197, "*dmy", "", "31/04/24", 2197},
        {'A', 6, 0, 2197, "*JUL", "", "24/366", 1},
        {'A', 6, 0, 2197, "*JUL", "", "23/366", 2197},
        {'A', 8, 0, 2206, "*HMS", "", "23:59:59", 1},
        {'A', 8, 0, 2206, "*HMS", "", "24:00:00", 2206},
        {'A', 8, 0, 2206, "*HMS", "", "12:60:00", 2206},
        {'A', 8, 0, 2206, "*ISO", "", "12.30.00", 1},
    };
    for (const ValidationCase& c : cases) {
        // A fresh field per row keeps the attributes of one row from influencing the next.
        auto f = makeField(QStringLiteral("FLD"), c.type, c.length, c.decimals);
        f->AddAttribute(makeAttribute(c.attribute, QStringLiteral("T();R(%1);E()").arg(QLatin1String(c.rule))));
        // The 2022 attribute is added just for rows with a keyword, so the same blank text can be
        // tried with and without it: under RANGE 10 50, three blanks give 1 with AB and 2115
        // without.
        if (*c.check)
            f->AddAttribute(makeAttribute(2022, QStringLiteral("T();R(%1);E()").arg(QLatin1String(c.check))));
        // Validate skips the rules when this flag is 0, so without this line the failing rows
        // would return 1.
        f->m_rulesPending = 1;
        EXPECT_EQ(f->Validate(QLatin1String(c.text), 1), c.expected)
            << c.attribute << " " << c.rule << " '" << c.text << "'";
    }
}

// Follows the pending flag through its life: the same text is accepted, then rejected, then
// accepted again, although neither value nor rule changes.
TEST(FieldModelValidation, RulesRunOnlyWhilePending)
{
    auto f = makeField(QStringLiteral("QTY"), 'N', 5, 2);
    f->AddAttribute(makeAttribute(2032, QStringLiteral("T();R(GT 100);E()")));
    f->m_rulesPending = 1;
    // With 0 as second argument the failing text still passes and the flag survives, because the
    // next call, with 1, does report 2032.
    EXPECT_EQ(f->Validate(QStringLiteral("1.00"), 0), 1);
    EXPECT_EQ(f->Validate(QStringLiteral("1.00"), 1), 2032);
    QString message;
    f->GetValidationMessage(2032, message);
    // The message prints the scaled constant, not the digits of the rule: 100 on a field with two
    // decimals appears as 1.00.
    EXPECT_EQ(message, QStringLiteral("Il valore del campo QTY deve essere maggiore di 1.00."));
    // The flag has been used up by now, so the next Validate no longer applies GT 100 and returns
    // 1 for the text it has just refused.
    EXPECT_EQ(f->m_rulesPending, 0);
    EXPECT_EQ(f->Validate(QStringLiteral("1.00"), 1), 1);
}

TEST(FieldModelValidation, MessagesUseTheStringTable)
{
    // Swaps the usual separators. The rule limits 100 and 9999 hold two implied decimals, so the
    // message must show them as 1,00 and 99,99 with a decimal comma.
    TestModelServices separators;
    separators.decimal = QLatin1Char(',');
    separators.thousands = QLatin1Char('.');
    auto f = makeField(QStringLiteral("PRICE"), 'N', 5, 2);
    f->AddAttribute(makeAttribute(2115, QStringLiteral("T();R(100 9999);E()")));
    f->AddAttribute(makeAttribute(2197, QStringLiteral("T();R(*ISO);E()")));
    f->AddAttribute(makeAttribute(2206, QStringLiteral("T();R(*HMS);E()")));
    QString message;
    f->GetValidationMessage(2115, message);
    EXPECT_EQ(message, QStringLiteral("Il valore del campo PRICE deve essere compreso tra 1,00 e 99,99."));
    f->GetValidationMessage(2197, message);
    EXPECT_EQ(message, QStringLiteral("Il valore del campo PRICE non \u00e8 una data consentita."));
    f->GetValidationMessage(2206, message);
    EXPECT_EQ(message, QStringLiteral("Il valore del campo PRICE non \u00e8 un' ora consentita."));
    // A marker value shows that asking for the message of an attribute the field lacks, here 2032,
    // leaves the caller's string as it was instead of clearing it.
    message = QStringLiteral("untouched");
    f->GetValidationMessage(2032, message);
    EXPECT_EQ(message, QStringLiteral("untouched"));
    // A field with a description is named by it, as the user reads it.
    f->SetDescription(QStringLiteral("Prezzo"));
    f->GetValidationMessage(2115, message);
    EXPECT_EQ(message, QStringLiteral("Il valore del campo Prezzo deve essere compreso tra 1,00 e 99,99."));
}

TEST(FieldModelValidation, EditedDatesAndRequiredDates)
{
    TestFieldServices services;
    // With order 1 the six digits are read as day, month, year: 310424 is 31 April, which does not
    // exist, and 300424 is 30 April.
    services.dateOrder = 1;
    auto f = makeField(QStringLiteral("DAT"), 'N', 6);
    f->AddAttribute(makeAttribute(2310, QStringLiteral("T();R(P=*DMY);E()")));
    // Stops the test here if the rule was not turned into a display date code, since the results
    // below depend on it.
    ASSERT_EQ(f->Settings().m_displayDateCode, 17);
    EXPECT_EQ(f->Validate(QString(), 1), 1);
    EXPECT_EQ(f->Validate(QStringLiteral("310424"), 1), 2197);
    EXPECT_EQ(f->Validate(QStringLiteral("300424"), 1), 1);
    // A second 2310 attribute adds to the first: it sets the required flag, while an empty text is
    // still accepted.
    f->AddAttribute(makeAttribute(2310, QStringLiteral("T();R(M=Y);E()")));
    EXPECT_EQ(f->m_dateRequired, 1);
    EXPECT_EQ(f->Validate(QString(), 1), 1); // all-zero parts: an empty date
}

TEST(FieldModelConditions, ActiveStateUnderIndicators)
{
    xfFormatModel format;
    auto owned = makeField(QStringLiteral("F"), 'A', 5);
    // The raw pointer is taken before release() empties the unique_ptr; afterwards the field is
    // reached through it.
    xfFieldModel* f = owned.get();
    format.AddField(owned.release());
    // HI applies while indicator 01 is on and UL while it is off. PR has no condition, yet the
    // exact comparisons below expect it to be left out of the active display attributes.
    f->AddAttribute(makeAttribute(2041, QStringLiteral("T(01);R(HI);E()")));
    f->AddAttribute(makeAttribute(2041, QStringLiteral("T(N01);R(UL);E()")));
    f->AddAttribute(makeAttribute(2041, QStringLiteral("T();R(PR);E()")));
    f->AddAttribute(makeAttribute(2022, QStringLiteral("T(02);R(ER);E()")));
    f->AddAttribute(makeAttribute(2016, QStringLiteral("T();R(33);E()")));
    xfInd99Model on;
    on.SetIndicator(1, true);
    on.SetIndicator(2, true);
    xfInd99Model off;
    EXPECT_EQ(f->GetActiveDisplayAttributes(on), quint32(xfBaseModel::DspHI));
    EXPECT_EQ(f->GetActiveDisplayAttributes(off), quint32(xfBaseModel::DspUL));
    // Auto-enter follows indicator 02, the condition on the ER keyword. Called without an
    // indicator set, the method reports 0.
    EXPECT_EQ(f->IsAutoEnter(&on), 1);
    EXPECT_EQ(f->IsAutoEnter(&off), 0);
    EXPECT_EQ(f->IsAutoEnter(), 0);
    // This switches on indicator 33, named by the 2016 rule, in the indicator set of the format
    // the field was added to; the local sets on and off play no part.
    f->SetChangeIndicators(1);
    EXPECT_TRUE(format.GetIndicators()->IsOn(33));

    // The combination code is a number of its own, not the bit mask. BL alone gives 0, just like
    // no attribute, HI gives 1, RI with UL gives 9 and the four together give 14. Adding PR to HI
    // brings the code back to 0.
    EXPECT_EQ(f->GetAttributeCombination(0), 0);
    EXPECT_EQ(f->GetAttributeCombination(xfBaseModel::DspBL), 0);
    EXPECT_EQ(f->GetAttributeCombination(xfBaseModel::DspHI), 1);
    EXPECT_EQ(f->GetAttributeCombination(xfBaseModel::DspRI | xfBaseModel::DspUL), 9);
    EXPECT_EQ(f->GetAttributeCombination(xfBaseModel::DspBL | xfBaseModel::DspHI | xfBaseModel::DspRI
                                         | xfBaseModel::DspUL), 14);
    EXPECT_EQ(f->GetAttributeCombination(xfBaseModel::DspHI | xfBaseModel::DspPR), 0);
}

// ---------------------------------------------------------------------------
// Function-key legends

namespace {

// Adds a text field exactly as long as its value and returns a pointer to it. The pointer is not
// an owner, so callers use it while the format exists.
xfFieldModel* addConstant(xfFormatModel& format, const QString& name, const QString& value)
{
    auto owned = makeField(name, 'A', int(value.size()));
    xfFieldModel* f = owned.get();
    f->SetValue(value, false);
    format.AddField(owned.release());
    return f;
}

// Returns an empty string when the attribute is absent, so a comparison fails cleanly instead of
// dereferencing null. An absent attribute and an empty rule look alike here; where absence itself
// matters, the tests call FindAttribute.
QString ruleOf(const xfBaseModel* model, int id)
{
    const xfAttribute* a = model->FindAttribute(id);
    return a ? a->m_rule : QString();
}

} // namespace

TEST(FieldModelLegends, TwoFunctionKeysBecomeCommandFields)
{
    xfFormatModel format;
    xfFieldModel* constant = addConstant(format, QStringLiteral("LEGEND"), QStringLiteral("F3=Exit  F12=Cancel"));
    EXPECT_EQ(constant->BuildFunctionKeyFields(&format, 1), 1);
    // The constant gives way to the fields made from it; if it stayed visible, the legend would be
    // shown twice.
    EXPECT_TRUE(constant->IsHidden());
    const xfBaseModelList& made = format.GetCommandFields();
    ASSERT_EQ(made.GetCount(), 2);
    // The pieces cover the legend without a gap: the two blanks after Exit stay with the first
    // key, so 9 and 10 characters add up to the original 19.
    const char* values[] = {"F3=Exit  ", "F12=Cancel"};
    const char* keys[] = {"03", "12"};
    for (int i = 0; i < 2; ++i) {
        // The list hands out base-model pointers, so the cast is checked before field members are
        // used. Both fields carry the same name, made from the constant's, and can be told apart
        // just by value and rule.
        auto* f = dynamic_cast<xfFieldModel*>(made.GetAt(i));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->m_Name, QStringLiteral("FKEYVAR_LEGEND"));
        EXPECT_EQ(f->Def().m_ControlType, 803);
        EXPECT_FALSE(f->IsHidden());
        EXPECT_EQ(f->GetValue(), QLatin1String(values[i]));
        // The key number is written with two digits, so F3 is tied to K03 and F12 to K12.
        EXPECT_EQ(ruleOf(f, 801), QStringLiteral("T();R(K%1=1);E(SUBMIT)").arg(QLatin1String(keys[i])));
        EXPECT_EQ(f->Edit().m_listAValues, QStringList{QLatin1String(values[i])}); // its fixed value
        EXPECT_EQ(ruleOf(f, 810), QStringLiteral("T();R();E()"));
        EXPECT_EQ(f->GetOwnerModel(), &format);
    }
}

TEST(FieldModelLegends, EnterCmdAndInvalidKeys)
{
    xfFormatModel format;
    xfFieldModel* enter = addConstant(format, QStringLiteral("L1"), QStringLiteral("Enter=Continue  F3=Exit"));
    EXPECT_EQ(enter->BuildFunctionKeyFields(&format, 1), 1);
    ASSERT_EQ(format.GetCommandFields().GetCount(), 2);
    const xfBaseModel* first = format.GetCommandFields().GetAt(0);
    EXPECT_EQ(first->GetValueText(), QStringLiteral("Enter=Continue  "));
    // Enter gets a field of its own but no key rule, whereas the F3 field next to it carries K03.
    EXPECT_EQ(first->FindAttribute(801), nullptr);
    EXPECT_EQ(ruleOf(format.GetCommandFields().GetAt(1), 801), QStringLiteral("T();R(K03=1);E(SUBMIT)"));

    xfFormatModel cmdFormat;
    xfFieldModel* cmd = addConstant(cmdFormat, QStringLiteral("L2"), QStringLiteral("CMD05=Refresh"));
    EXPECT_EQ(cmd->BuildFunctionKeyFields(&cmdFormat, 1), 1);
    ASSERT_EQ(cmdFormat.GetCommandFields().GetCount(), 1);
    EXPECT_EQ(ruleOf(cmdFormat.GetCommandFields().GetAt(0), 801), QStringLiteral("T();R(K05=1);E(SUBMIT)"));

    xfFormatModel badFormat;
    // 25 is not accepted as a function-key number. The method returns 0, makes no fields and
    // leaves the constant visible as ordinary text.
    xfFieldModel* bad = addConstant(badFormat, QStringLiteral("L3"), QStringLiteral("F25=Nothing"));
    EXPECT_EQ(bad->BuildFunctionKeyFields(&badFormat, 1), 0);
    EXPECT_FALSE(bad->IsHidden());
    EXPECT_EQ(badFormat.GetCommandFields().GetCount(), 0);

    xfFormatModel quietFormat;
    xfFieldModel* quiet = addConstant(quietFormat, QStringLiteral("L4"), QStringLiteral("F3=Exit"));
    // Attribute 2324 also gives 0 and no fields, but here the constant is hidden all the same. A
    // result of 0 therefore does not tell whether the text is still shown.
    quiet->AddAttribute(makeAttribute(2324, QStringLiteral("T();R();E()")));
    EXPECT_EQ(quiet->BuildFunctionKeyFields(&quietFormat, 1), 0);
    EXPECT_TRUE(quiet->IsHidden());
    EXPECT_EQ(quietFormat.GetCommandFields().GetCount(), 0);
}

TEST(FieldModelLegends, CaptionLettersAndNonDisplayConditionCarryOver)
{
    xfFormatModel format;
    // The F of Find follows an equals sign and must not start a new key; the split falls before
    // F5, and the single blank stays with the first piece.
    xfFieldModel* c = addConstant(format, QStringLiteral("L"), QStringLiteral("F3=Find F5=Refresh"));
    // The condition for hiding the constant has to move to the fields that replace it, or they
    // would show when indicator 40 asks for no display.
    c->AddAttribute(makeAttribute(2041, QStringLiteral("T(40);R(ND);E()")));
    EXPECT_EQ(c->BuildFunctionKeyFields(&format, 1), 1);
    ASSERT_EQ(format.GetCommandFields().GetCount(), 2);
    EXPECT_EQ(format.GetCommandFields().GetAt(0)->GetValueText(), QStringLiteral("F3=Find "));
    EXPECT_EQ(format.GetCommandFields().GetAt(1)->GetValueText(), QStringLiteral("F5=Refresh"));
    EXPECT_EQ(ruleOf(format.GetCommandFields().GetAt(1), 2041), QStringLiteral("T(40);R(ND);E()"));
}

TEST(FieldModelCommands, ActivationAndMatching)
{
    TestFieldServices services;
    xfFormatModel root;
    root.SetName(QStringLiteral("QVCMNACTD"));
    auto t1Owned = std::make_unique<xfFormatModel>();
    xfFormatModel* t1 = t1Owned.get();
    t1->SetName(QStringLiteral("QVT1"));
    root.AddFormat(t1Owned.release());
    auto owned = makeField(QStringLiteral("ICMNACT01"), 'A', 10);
    xfFieldModel* f = owned.get();
    t1->AddField(owned.release());
    // With these root, format and field names, marker 0 and auto-enter are set before any host
    // rule exists.
    f->ApplyCommandActivation();
    EXPECT_EQ(f->m_commandMarkers[0], 1);
    EXPECT_EQ(f->m_autoEnter, 1);

    root.SetName(QStringLiteral("ORDERS"));
    root.m_header[xfFormatModel::DisplayFileLibrary] = QStringLiteral("APPLIB");
    root.m_header[xfFormatModel::DisplayFileName] = QStringLiteral("ORDERS");
    services.command.displayFileLibrary = QStringLiteral("APPLIB");
    // The rule fits the field ICMNACT01: its value length, 10, equals maxLength, and the second of
    // the patterns split by semicolons matches, with % standing for the A and * for the closing
    // 01.
    xfHostCommandRule rule;
    rule.minLength = 5;
    rule.maxLength = 10;
    rule.flag = 1;
    rule.value = QStringLiteral("V1");
    rule.patterns = QStringLiteral("X*;ICMN%CT*");
    services.command.rules.push_back(rule);
    // Activation is worked out afresh: after the root's renaming marker 0 is cleared, and the host
    // rule sets marker 1 instead.
    f->ApplyCommandActivation();
    EXPECT_EQ(f->m_commandMarkers[0], 0);
    EXPECT_EQ(f->m_commandMarkers[1], 1);
    QString value;
    EXPECT_EQ(f->MatchCommandField(0, services.command, value, 1), 1);
    EXPECT_EQ(value, QStringLiteral("V1"));
    // A list of display files narrows the match: the root's file is ORDERS, so a list holding just
    // OTHER turns the earlier match into 0.
    services.command.displayFiles = QStringList{QStringLiteral("OTHER")};
    EXPECT_EQ(f->MatchesCommand(0, services.command, 1), 0);
    EXPECT_EQ(f->IsCommandKey(QStringLiteral("WRKSPLF")), 1);
    // Command names are compared with case, so the lower-case spelling is not recognised.
    EXPECT_EQ(f->IsCommandKey(QStringLiteral("wrksplf")), 0);
}

TEST(FieldModelCommands, FillParameters)
{
    xfFormatModel root;
    root.m_header[xfFormatModel::ServerUser] = QStringLiteral("QUSER");
    auto owned = makeField(QStringLiteral("CUSNO"), 'A', 6);
    xfFieldModel* f = owned.get();
    root.AddField(owned.release());
    f->AddAttribute(makeAttribute(2165, QStringLiteral("T();R();E()")));
    xfCommandParameter p;
    p.type = QLatin1Char('A');
    p.flag = QStringLiteral("Y");
    p.patterns = QStringLiteral("CUS*");
    std::vector<int> filled;
    QStringList values;
    EXPECT_EQ(f->FillCommandParameters({p}, filled, values), 1);
    // The field has no value yet and carries attribute 2165, so the parameter is filled with the
    // server user from the root's header.
    EXPECT_EQ(values.value(0), QStringLiteral("QUSER"));
    f->SetValue(QStringLiteral("  42"), false);
    // Reset before each further call, so that the entry left by the previous one has no influence.
    filled = {0};
    EXPECT_EQ(f->FillCommandParameters({p}, filled, values), 1);
    // The field's own value now takes precedence over the user name, and its leading blanks are
    // removed.
    EXPECT_EQ(values.value(0), QStringLiteral("42"));
    // CUSNO does not fit ART*, so nothing is filled and the count is 0.
    p.patterns = QStringLiteral("ART*");
    filled = {0};
    EXPECT_EQ(f->FillCommandParameters({p}, filled, values), 0);
}

// ---------------------------------------------------------------------------
// Filters

TEST(FieldModelFilters, ConditionsAndConnectors)
{
    // MatchesFilter joins its conditions with the connectors in the second list, one fewer than
    // the conditions. For 25, ">= 10" holds and "< 20" fails, so AND gives 0 and OR gives 1; an
    // empty filter lets the value through.
    auto n = makeField(QStringLiteral("N"), 'N', 5);
    const QStringList range{QStringLiteral(">= 10"), QStringLiteral("< 20")};
    n->SetValue(QStringLiteral("15"), false);
    EXPECT_EQ(n->MatchesFilter(range, {QStringLiteral("AND")}), 1);
    n->SetValue(QStringLiteral("25"), false);
    EXPECT_EQ(n->MatchesFilter(range, {QStringLiteral("AND")}), 0);
    EXPECT_EQ(n->MatchesFilter(range, {QStringLiteral("OR")}), 1);
    EXPECT_EQ(n->MatchesFilter({}, {}), 1);

    n->SetValue(QStringLiteral("15"), false);
    EXPECT_EQ(n->MatchesCondition(QStringLiteral("BETWEEN 10 AND 20")), 1);
    // The AND inside BETWEEN must be in capitals; in lower case the condition is not understood
    // and fails.
    EXPECT_EQ(n->MatchesCondition(QStringLiteral("BETWEEN 10 and 20")), 0);
    EXPECT_EQ(n->MatchesCondition(QStringLiteral("IN (15, 16)")), 1);
    EXPECT_EQ(n->MatchesCondition(QStringLiteral("<> '15'")), 0); // quoted operand on a number
    EXPECT_EQ(n->MatchesCondition(QString()), 1);
    // Text that is no condition rejects the value, unlike the empty condition above, which accepts
    // it.
    EXPECT_EQ(n->MatchesCondition(QStringLiteral("junk")), 0);

    // (first OR second) AND third, strictly left to right.
    n->SetValue(QStringLiteral("5"), false);
    const QStringList three{QStringLiteral("= 1"), QStringLiteral("= 5"), QStringLiteral("> 10")};
    EXPECT_EQ(n->MatchesFilter(three, {QStringLiteral("OR"), QStringLiteral("AND")}), 0);
    EXPECT_EQ(n->MatchesFilter({QStringLiteral("= 1"), QStringLiteral("= 5"), QStringLiteral("< 10")},
                               {QStringLiteral("OR"), QStringLiteral("AND")}), 1);

    auto a = makeField(QStringLiteral("A"), 'A', 5);
    a->SetValue(QStringLiteral("BX"), false);
    EXPECT_EQ(a->MatchesCondition(QStringLiteral("NOT LIKE 'A%'")), 1);
    a->SetValue(QStringLiteral("AX"), false);
    EXPECT_EQ(a->MatchesCondition(QStringLiteral("NOT LIKE 'A%'")), 0);
    EXPECT_EQ(a->MatchesCondition(QStringLiteral("LIKE 'a%'")), 0);
    a->SetValue(QStringLiteral("B"), false);
    EXPECT_EQ(a->MatchesCondition(QStringLiteral("IN ('B')")), 0);
    EXPECT_EQ(a->MatchesCondition(QStringLiteral("IN ('A', 'B')")), 1);
    EXPECT_EQ(a->MatchesCondition(QStringLiteral("BETWEEN 'A' AND 'C'")), 1);
    EXPECT_EQ(a->MatchesCondition(QStringLiteral("= B")), 0); // no apostrophes: no operand
    // NOT reverses the result of the comparison after it, even when that failed for want of an
    // operand.
    EXPECT_EQ(a->MatchesCondition(QStringLiteral("NOT = B")), 1);
}

TEST(FieldModelFilters, EditedDatesCompareByYearMonthDay)
{
    TestFieldServices services;
    services.dateOrder = 1;
    auto d = makeField(QStringLiteral("DAT"), 'N', 6);
    d->AddAttribute(makeAttribute(2310, QStringLiteral("T();R(P=*DMY);E()")));
    d->SetValue(QStringLiteral("150324"), false);
    // As plain numbers 150324 is less than 310124, but 15 March 2024 is later than 31 January. The
    // next line is the reverse case: 010424 is the smaller number and the later date.
    EXPECT_EQ(d->MatchesCondition(QStringLiteral("> 310124")), 1);
    EXPECT_EQ(d->MatchesCondition(QStringLiteral("< 010424")), 1);
    EXPECT_EQ(d->MatchesCondition(QStringLiteral("BETWEEN 010324 AND 310324")), 1);
}

namespace {
// Stands in for a format whose cursor fields are already known: the override copies the two
// pointers set by the test into the pair. It does not own the fields.
class PairFormat : public xfFormatModel
{
public:
    void ResolveFieldPair() override
    {
        m_fieldPairFields[0] = row;
        m_fieldPairFields[1] = column;
    }
    xfFieldModel* row = nullptr;
    xfFieldModel* column = nullptr;
};
} // namespace

TEST(FieldModelConditions, CursorPriorityFromTheCursorFieldPair)
{
    TestFieldServices services;
    xfBaseModel job(xfBaseModel::JobModel);
    PairFormat format;
    format.SetY(1);
    format.SetJobModelLink(&job);
    xfFieldModel row(QStringLiteral("ROW"), QLatin1Char('N'));
    xfFieldModel column(QStringLiteral("COL"), QLatin1Char('N'));
    format.row = &row;
    format.column = &column;
    auto owned = makeField(QStringLiteral("F"), 'A', 5);
    xfFieldModel* f = owned.get();
    // The field covers columns 10 to 14 of row 5, so a cursor at column 12 is inside it and one at
    // column 15 is just past its end.
    f->DefW().m_XPos = 10;
    f->DefW().m_YPos = 5;
    f->DefW().m_Width = 5;
    format.AddField(owned.release());
    row.SetNumber(5, false);
    column.SetNumber(12, false);
    EXPECT_LT(f->GetCursorPriority(), 2); // not the job's cursor format
    // The cursor position counts once this format is the job's cursor format; position and field
    // are the same as in the check before.
    services.cursorFormat = &format;
    EXPECT_EQ(f->GetCursorPriority(), 2);
    // Clears the priority of the previous hit, so that the last check sees what the new column
    // gives and not a remembered 2.
    f->SetCursorPriority(0);
    column.SetNumber(15, false);
    EXPECT_LT(f->GetCursorPriority(), 2);
}
