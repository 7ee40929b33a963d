/*
 * Builds fields in memory and checks what rules, typed text and settings turn into: stored values,
 * displayed text, check flags and sort order. A typical test makes a field with makeField, adds
 * rules written as T(condition);R(value);E(), then sets, parses or formats a value and compares
 * the outcome with fixed text. TestFieldServices and TestModelServices are never passed to a
 * field, yet their settings change its results, so they must be alive while the field works. Where
 * a condition depends on an indicator that the test switches, the field is first given to a
 * format, because the indicators are reached through it.
 */
#include "FieldTestSupport.h"
#include "QStringPrinter.h"

#include "common/TestSupport.h"
#include "foundation/xfResourceStrings.h"
#include "model/xfFormatModel.h"
#include "model/xfEditCode.h"
#include "model/xfInd99Model.h"

#include <QFile>

#include <cmath>

#include <gtest/gtest.h>
#include <vector>
#include <charconv>
#include <cstring>

TEST(FieldModelStructure, NameAndLetterConstructorDefaults)
{
    // Name and data type letter are the two inputs here. The rest of what is checked is what
    // construction alone leaves behind, before a rule, a value or a format has touched the field,
    // so a changed default shows up here first.
    xfFieldModel f(QStringLiteral("QTY"), QLatin1Char('N'));
    EXPECT_EQ(f.m_Name, QStringLiteral("QTY"));
    EXPECT_EQ(f.Def().m_DataType, QLatin1Char('N'));
    EXPECT_EQ(f.Def().m_ControlType, 2);
    EXPECT_EQ(f.Def().m_Style, 0x50000000u);
    EXPECT_EQ(f.Def().m_KeyboardShift, QLatin1Char('B'));
    EXPECT_EQ(f.Settings().m_optionFlags, 0xD3221u);
    EXPECT_TRUE(f.GetValue().isEmpty());
    EXPECT_EQ(f.GetKind(), xfBaseModel::FieldModel);
    // The list has its ten slots from the start, which lets code read a slot such as IndexRZ
    // directly; the copy test below does so on a field whose slot holds no text.
    EXPECT_EQ(f.Rare().m_checkConditions.size(), 10);
    EXPECT_EQ(f.Settings().m_displayDateCode, -1);
    EXPECT_EQ(f.m_commandMarkers[0], -1);
}

TEST(FieldModelStructure, CopyAppliesChecksUnconditionallyAndStartsEmpty)
{
    // The source gets one conditioned check, one list A value, a current value and an edit code,
    // so that the copy can be checked for what it takes over and what it drops.
    auto source = makeField(QStringLiteral("CODE"), 'A', 5);
    source->AddAttribute(makeAttribute(2022, QStringLiteral("T(50);R(RZ);E()")));
    source->AddAttribute(makeAttribute(101, QStringLiteral("T();R(ABC);E()")));
    source->SetValue(QStringLiteral("XYZ"), false);
    source->EditW().m_editCode = QStringLiteral("J");
    xfFieldModel copy(*source);
    // The source stores the 50 of T(50) in slot IndexRZ and its check depends on it. The copy gets
    // the CheckRZ flag with an empty slot, so for the copy the check holds whatever indicator 50
    // says. The source must keep its own text.
    EXPECT_TRUE(copy.m_checkFlags & xfFieldModel::CheckRZ);
    EXPECT_TRUE(copy.Rare().m_checkConditions[xfFieldModel::IndexRZ].isEmpty());
    EXPECT_EQ(source->Rare().m_checkConditions[xfFieldModel::IndexRZ], QStringLiteral("50"));
    EXPECT_TRUE(copy.m_value.isEmpty());
    // The link is to the source object itself, compared by address, not to a duplicate with equal
    // content.
    EXPECT_EQ(copy.GetLinkedField(), source.get());
    EXPECT_EQ(copy.Edit().m_listAValues, QStringList{QStringLiteral("ABC")});
    EXPECT_EQ(copy.Edit().m_editCode, QStringLiteral("J"));
    // What the rules led to, here the list A value, travels with the copy, but the attribute list
    // does not. Code that looks up attributes must therefore ask the linked source rather than the
    // copy.
    EXPECT_EQ(copy.GetAttributes().GetSize(), 0);
}

TEST(FieldModelStructure, GeometryFirstRunTimeWidthBecomesDefinitionWidth)
{
    xfFieldModel f;
    // The first width given to a field without one also fills the definition width. A later
    // SetWidth changes the run-time width alone, so after 12 and then 20 the definition still says
    // 12, and ResetGeometry has something to go back to.
    f.SetWidth(12);
    EXPECT_EQ(f.GetDefinitionWidth(), 12);
    f.SetWidth(20);
    EXPECT_EQ(f.GetDefinitionWidth(), 12);
    EXPECT_EQ(f.GetWidth(), 20);
    f.ResetGeometry();
    EXPECT_EQ(f.GetWidth(), 12);
    // With a definition length of 30 the display width is 30, although the run-time width is 12
    // again after the reset.
    f.DefW().m_Length = 30;
    EXPECT_EQ(f.GetDisplayWidth(), 30);
}

TEST(FieldModelStructure, ProtectedAndDisplayedStates)
{
    xfFieldModel constant;
    constant.DefW().m_Length = 1;
    // One quoted entry in the value list is enough to make the field protected; no rule or flag
    // asks for it.
    constant.LoadValueList(QStringLiteral("'A'"));
    EXPECT_EQ(constant.IsProtected(), 1);

    xfFormatModel format;
    auto f = std::make_unique<xfFieldModel>();
    // The raw pointer has to be taken before release(), which empties the unique_ptr. From then on
    // the field is reached through this pointer.
    xfFieldModel* field = f.get();
    format.AddField(f.release());
    field->AddAttribute(makeAttribute(2041, QStringLiteral("T();R(D);E()")));
    // The 2041 rule has an empty T() and therefore holds at once. It outweighs SetDisplayed(1)
    // even though that call comes later.
    field->SetDisplayed(1);
    EXPECT_EQ(field->IsDisplayed(), 0);

    // This field belongs to no format. Its condition on indicator 01 counts as not met, while
    // IsDisplayCondition still answers 1, so the two calls must not be swapped for one another.
    xfFieldModel lonely;
    lonely.AddAttribute(makeAttribute(2041, QStringLiteral("T(01);R(D);E()")));
    EXPECT_EQ(lonely.IsDisplayConditionMet(), 0);
    EXPECT_EQ(lonely.IsDisplayCondition(), 1);
}

TEST(FieldModelStructure, DisplayAttributesKeepRightAdjustOnly)
{
    xfFieldModel f;
    for (const char* check : {"LC", "AB", "RB", "RZ"})
        f.AddAttribute(makeAttribute(2022, QStringLiteral("T();R(%1);E()").arg(QLatin1String(check))));
    // All four checks are set before this call. It drops LC and AB, keeps RB and RZ, and the text
    // 2402 brings in ER. The comparison is for equality, so a leftover flag fails the test as much
    // as a lost one.
    f.SetDisplayAttributes(QStringLiteral("2402"));
    EXPECT_EQ(f.m_checkFlags, quint32(xfFieldModel::CheckRB | xfFieldModel::CheckRZ | xfFieldModel::CheckER));
}

TEST(FieldModelStructure, UnicodeTextFileHasMarkAndLittleEndianUnits)
{
    const QString path = qv::test::freshFolder() + QStringLiteral("/out.txt");
    ASSERT_TRUE(xfWriteUnicodeTextFile(path, QStringLiteral("A\u00e8")));
    EXPECT_EQ(qv::test::readFile(path), QByteArray("\xFF\xFE" "A\x00\xE8\x00", 6));
    // The writer does not create missing folders; it answers false and leaves it to the caller to
    // react.
    EXPECT_FALSE(xfWriteUnicodeTextFile(qv::test::freshFolder() + QStringLiteral("/no/such/file"), QStringLiteral("x")));
}

TEST(StringTable, LoadsNumberedTextsAndFillsArguments)
{
    // The table is built into the core, not read from the source tree.
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/strings/messages.tsv")));
    // Loading leaves the placeholders alone. The table mixes two styles, %s and %1, which is why
    // xfFormatMessageText has to understand both.
    EXPECT_EQ(xfLoadResourceString(57482), QStringLiteral("Il valore del campo %s deve essere maggiore di %s."));
    EXPECT_EQ(xfLoadResourceString(57352), QStringLiteral("Il valore del campo %1 non \u00e8 una data consentita."));
    // A number without an entry gives an empty text instead of an error.
    EXPECT_TRUE(xfLoadResourceString(1).isEmpty());
    // Each %s takes the next argument in turn, while %1 names the first argument by position and
    // does not use one up. So the two %s give a and b, %1 gives a again, and %% becomes a single
    // percent sign.
    EXPECT_EQ(xfFormatMessageText(QStringLiteral("%s-%s %1 100%%"), {QStringLiteral("a"), QStringLiteral("b")}),
              QStringLiteral("a-b a 100%"));
}

// ---------------------------------------------------------------------------
// Values

struct PadCase
{
    char type;
    int length;
    const char* check;
    // Goes into services.rzAttribute before the field is built; it switches zero filling off for
    // text fields with RZ but not for numeric ones.
    bool rzSetting;
    const char* typed;
    const char* stored;
    // Expected m_padded: 1 where fill characters were put in. The empty numeric text that is
    // stored as "0" counts as not padded.
    int padded;
};

TEST(FieldModelValues, RightAdjustTable)
{
    // A numeric field is filled with zeros under RB as well as RZ, so 12 becomes 00012 either way,
    // while a text field gets blanks under RB and zeros under RZ. A minus sign stays in front of
    // the zeros: -12 in a field of five is stored as -012, four characters with the sign. Empty
    // text fields stay empty, and LC does not pad at all.
    const PadCase cases[] = {
        {'N', 5, "RZ", false, "-12", "-012", 1},
        {'N', 5, "RZ", false, "7", "00007", 1},
        {'N', 5, "RZ", false, "", "0", 0},
        {'N', 5, "RB", false, "12", "00012", 1},
        {'A', 4, "RB", false, "AB", "  AB", 1},
        {'A', 4, "RB", false, "", "", 0},
        {'A', 4, "RZ", false, "AB", "00AB", 1},
        {'A', 4, "RZ", true, "AB", "AB", 0},
        {'N', 5, "RZ", true, "12", "00012", 1},
        {'A', 4, "LC", false, "AB", "AB", 0},
    };
    // One services object serves all rows, so each row must write its own rzAttribute before
    // parsing; otherwise the setting of the row before would carry over.
    TestFieldServices services;
    for (const PadCase& c : cases) {
        services.rzAttribute = c.rzSetting;
        auto f = makeField(QStringLiteral("F"), c.type, c.length);
        f->AddAttribute(makeAttribute(2022, QStringLiteral("T();R(%1);E()").arg(QLatin1String(c.check))));
        QString stored;
        f->ParseDisplayText(stored, QLatin1String(c.typed));
        EXPECT_EQ(stored, QLatin1String(c.stored)) << c.type << " " << c.check << " '" << c.typed << "'";
        EXPECT_EQ(f->m_padded, c.padded) << c.typed;
    }
}

TEST(FieldModelValues, NumericDisplayForms)
{
    TestModelServices separators;
    TestFieldServices services;
    // Nine positions with two decimals: 1234.5 gains its second decimal and becomes 1234.50, seven
    // characters, and two blanks bring it to nine.
    auto f = makeField(QStringLiteral("AMT"), 'N', 9, 2);
    QString shown;
    f->FormatValue(shown, QStringLiteral("1234.5"), 0);
    EXPECT_EQ(shown, QStringLiteral("  1234.50"));
    // With profileMode on, the decimal sign follows the separators set below. The thousands sign
    // is not inserted without an edit code or word: the result is 1234,50 and not 1.234,50.
    services.profileMode = true;
    separators.decimal = QLatin1Char(',');
    separators.thousands = QLatin1Char('.');
    f->FormatValue(shown, QStringLiteral("1234.5"), 0);
    EXPECT_EQ(shown, QStringLiteral("  1234,50"));

    // A double carries fifteen decimal digits without loss, so a number of this length must come
    // back digit for digit, with no exponent.
    auto big = makeField(QStringLiteral("BIG"), 'N', 15);
    big->FormatValue(shown, QStringLiteral("123456789012345"), 0);
    EXPECT_EQ(shown, QStringLiteral("123456789012345"));

    // Text is shown as it stands: the blanks at both ends survive, and the four characters are not
    // filled up to the length of five.
    auto text = makeField(QStringLiteral("T"), 'A', 5);
    text->FormatValue(shown, QStringLiteral(" ab "), 0);
    EXPECT_EQ(shown, QStringLiteral(" ab "));
}

TEST(FieldModelValues, EditCodesAndWords)
{
    auto f = makeField(QStringLiteral("AMT"), 'N', 7, 2);
    // A 5 is not accepted as an edit code here, so the member stays empty. The next rule on the
    // same field shows that a refused code does not block a good one.
    f->AddAttribute(makeAttribute(2046, QStringLiteral("T();R(5);E()")));
    EXPECT_TRUE(f->Edit().m_editCode.isEmpty());
    f->AddAttribute(makeAttribute(2046, QStringLiteral("T();R(J);E()")));
    QString edited;
    // The field's width is that of an edited -1, so there is room for the sign. The expected texts
    // come from xfApplyEditCode itself: what is checked is that the field passes its own length,
    // decimals and code on, not how the code looks.
    xfApplyEditCode(edited, -1, 7, 2, QLatin1Char('J'));
    EXPECT_EQ(f->GetDisplayWidthSetting(), edited.size());
    EXPECT_EQ(f->GetWidth(), edited.size());
    QString shown;
    f->FormatValue(shown, QStringLiteral("-1234.5"), 0);
    QString expected;
    xfApplyEditCode(expected, -1234.5, 7, 2, QLatin1Char('J'));
    EXPECT_EQ(shown, expected);

    TestModelServices separators;
    // These must be set before the edit word rule is added, since the word is converted as the
    // rule is taken in. Comma and dot change places in it: '  , 0 .  ' is kept as '  . 0 ,  ',
    // without the quotes.
    separators.decimal = QLatin1Char(',');
    separators.thousands = QLatin1Char('.');
    auto w = makeField(QStringLiteral("W"), 'N', 7, 2);
    w->AddAttribute(makeAttribute(2048, QStringLiteral("T();R('  , 0 .  ');E()")));
    EXPECT_EQ(w->Edit().m_editWord, QStringLiteral("  . 0 ,  "));

    // A separator left of the first digit shown is a blank, as on the
    // display station.
    auto t = makeField(QStringLiteral("T"), 'N', 6, 0);
    // Six digit places and one dot make seven characters, and both results keep that width. 1234
    // reaches past the dot and shows it; 12 does not.
    t->AddAttribute(makeAttribute(2048, QStringLiteral("T();R('   .   ');E()")));
    QString shownWord;
    t->FormatValue(shownWord, QStringLiteral("12"), 0);
    EXPECT_EQ(shownWord, QStringLiteral("     12"));
    t->FormatValue(shownWord, QStringLiteral("1234"), 0);
    EXPECT_EQ(shownWord, QStringLiteral("  1.234"));
}

TEST(FieldModelValues, ConditionedListsAndDefaultValue)
{
    xfFormatModel format;
    auto owned = makeField(QStringLiteral("X"), 'A', 1);
    xfFieldModel* f = owned.get();
    format.AddField(owned.release());
    // The order of the two rules matters. The second has no condition and would always hold, so X
    // is seen only because the conditioned rule comes first. GetValue decides at the time of the
    // call: switching indicator 01 changes the answer without a new SetValue.
    f->AddAttribute(makeAttribute(110, QStringLiteral("T(01);R(X);E()")));
    f->AddAttribute(makeAttribute(110, QStringLiteral("T();R(Y);E()")));
    format.GetIndicators()->SetIndicator(1, true);
    EXPECT_EQ(f->GetValue(), QStringLiteral("X"));
    format.GetIndicators()->SetIndicator(1, false);
    EXPECT_EQ(f->GetValue(), QStringLiteral("Y"));

    auto numOwned = makeField(QStringLiteral("N"), 'N', 3);
    xfFieldModel* n = numOwned.get();
    format.AddField(numOwned.release());
    // Indicator 02 is not switched on in this test, and the zero is still read back as the default
    // 5.
    n->AddAttribute(makeAttribute(2037, QStringLiteral("T(02);R('5');E()")));
    n->SetValue(QStringLiteral("0"), false);
    EXPECT_EQ(n->GetValue(), QStringLiteral("5"));
}

// The value read in place is the value GetValue gives, wherever the field
// has no list and no default to apply; elsewhere GetValue must be asked.
TEST(FieldModelValues, ValueReadInPlaceOnlyWhereItIsTheValue)
{
    struct Case
    {
        const char* what;
        char type;
        const char* value;
        int attribute; // 0: none
        const char* rule;
        bool listA;
        // Whether ValueInPlace is expected to answer true; when false, the view is not looked at.
        bool inPlace;
    };
    // A numeric zero and an empty value are refused even where no rule is present, because these
    // are the two contents a default could replace. A list, fixed or conditioned, rules the
    // shortcut out whatever value is stored, as with Q here.
    const Case cases[] = {
        {"text", 'A', "ABC", 0, "", false, true},
        {"number", 'N', "12", 0, "", false, true},
        {"numeric zero without default", 'N', "0", 0, "", false, false},
        {"empty", 'A', "", 0, "", false, false},
        {"numeric zero with default", 'N', "0", 2037, "T();R('5');E()", false, false},
        {"conditioned list", 'A', "Q", 110, "T();R(Y);E()", false, false},
        {"fixed list", 'A', "Q", 0, "", true, false},
    };
    for (const Case& c : cases) {
        xfFormatModel format;
        auto owned = makeField(QStringLiteral("F"), c.type, 3);
        xfFieldModel* f = owned.get();
        format.AddField(owned.release());
        if (c.attribute)
            f->AddAttribute(makeAttribute(c.attribute, QString::fromLatin1(c.rule)));
        if (c.listA)
            f->EditW().m_listAValues << QStringLiteral("FIXED");
        f->SetValue(QString::fromLatin1(c.value), false);
        QStringView view;
        EXPECT_EQ(f->ValueInPlace(view), c.inPlace) << c.what;
        if (c.inPlace) {
            EXPECT_EQ(view, f->GetValue()) << c.what;
            // Equal addresses prove that nothing was copied. The view does not own its characters,
            // so it must not be used after m_value changes.
            EXPECT_EQ(view.data(), f->m_value.constData()) << c.what;
        }
    }
}

TEST(FieldModelValues, ValueListEntries)
{
    auto f = makeField(QStringLiteral("C"), 'A', 1);
    // The leading blank becomes an entry of its own, while the blank between A and B adds none, so
    // the list has three entries.
    f->AddAttribute(makeAttribute(2169, QStringLiteral("T();R( A B);E()")));
    EXPECT_EQ(f->GetValueList(), (QStringList{QStringLiteral(" "), QStringLiteral("A"), QStringLiteral("B")}));
    // Loading once more does not append to a list that is already filled.
    f->LoadValueList(QStringLiteral("C"));
    EXPECT_EQ(f->GetValueList().size(), 3);

    auto n = makeField(QStringLiteral("N"), 'N', 3, 1);
    // Entries of a numeric field are digits without a point, and the field's one decimal is put
    // in: 125 becomes 12.5 and 000 becomes 0.0. Quoted and unquoted entries may stand side by
    // side.
    n->LoadValueList(QStringLiteral("'125' 000"));
    EXPECT_EQ(n->GetValueList(), (QStringList{QStringLiteral("12.5"), QStringLiteral("0.0")}));
}

TEST(FieldModelValues, SetValueKeepsNumberAndPreviousValue)
{
    auto f = makeField(QStringLiteral("N"), 'N', 5, 2);
    f->SetValue(QStringLiteral("12.50"), false);
    f->SetValue(QStringLiteral("3"), false);
    EXPECT_EQ(f->GetPreviousValue(), QStringLiteral("12.50"));
    EXPECT_DOUBLE_EQ(f->GetNumber(), 3.0);
    // From here on the previous value is frozen. Setting 4 would otherwise have made it 3, but it
    // stays 12.50.
    f->SetPreviousValueKept(1);
    f->SetValue(QStringLiteral("4"), false);
    EXPECT_EQ(f->GetPreviousValue(), QStringLiteral("12.50"));
    // A number is stored as text with the field's two decimals, so 1.5 becomes 1.50. The saved
    // number below is rounded to the same two places, 1.239 to 1.24, not cut to 1.23.
    f->SetNumber(1.5, false);
    EXPECT_EQ(f->m_value, QStringLiteral("1.50"));
    f->SetSavedNumber(1.239);
    EXPECT_DOUBLE_EQ(f->GetSavedNumber(), 1.24);
    EXPECT_EQ(f->IsPlainNumber(QStringLiteral("-1,234.5")), 1);
    EXPECT_EQ(f->IsPlainNumber(QStringLiteral("12a")), 0);
}

TEST(FieldModelValues, CompareCellsForSorting)
{
    auto a = makeField(QStringLiteral("A"), 'N', 5);
    auto b = makeField(QStringLiteral("B"), 'N', 5);
    a->SetValue(QStringLiteral("10"), false);
    b->SetValue(QStringLiteral("9"), false);
    // Compared as numbers, 10 is greater than 9; as text, 10 would come first.
    EXPECT_EQ(xfFieldModel::CompareFieldValues(a.get(), b.get()), 1);
    auto t = makeField(QStringLiteral("T"), 'A', 5);
    // A numeric and a text field are not ordered against each other; 0 leaves them as equal.
    EXPECT_EQ(xfFieldModel::CompareFieldValues(a.get(), t.get()), 0);

    // Dates compare by year, month and day, with the one two-digit window.
    auto la = makeField(QStringLiteral("D"), 'A', 8);
    la->AddAttribute(makeAttribute(2197, QStringLiteral("T();R(*DMY);E()")));
    // The date rule is added to one field and reaches both copies through the copy constructor, as
    // a row's cells would share one column. The answer -1 needs 99 to fall in the century before
    // 05; comparing the bare two-digit years would give 1.
    xfFieldModel ca(*la), cb(*la);
    ca.SetValue(QStringLiteral("01/01/99"), false);
    cb.SetValue(QStringLiteral("31/12/05"), false);
    EXPECT_EQ(xfFieldModel::CompareFieldValues(&ca, &cb), -1);
}

namespace {

// Records what a field hands to its format. The base method is not called, so the text has no
// further effect on the format.
class RecordingFormat : public xfFormatModel
{
public:
    void ApplyAttributeText(const QString& text) override { applied.append(text); }
    QStringList applied;
};

class CountingObserver : public xfModelObserver
{
public:
    // Counts calls without looking at sender or message, so attach it to a single model if the
    // count is to mean anything.
    void OnUpdate(xfObservedModel*, xfModelMessage*) override { ++updates; }
    int updates = 0;
};

} // namespace

TEST(FieldModelValues, AttributeTextFieldsAndObservers)
{
    RecordingFormat format;
    auto owned = makeField(QStringLiteral("ATR"), 'A', 10);
    xfFieldModel* f = owned.get();
    format.AddField(owned.release());
    f->AddAttribute(makeAttribute(601, QStringLiteral("T();R('22');E()")));
    CountingObserver observer;
    f->AddObserver(&observer);
    // The quoted part 2A goes to the format once, as the second call repeats the same text. That
    // call also asks for no notification, which leaves the observer at one update.
    f->SetValue(QStringLiteral("x'2A'y"), true);
    f->SetValue(QStringLiteral("x'2A'y"), false);
    EXPECT_EQ(format.applied, QStringList{QStringLiteral("2A")});
    EXPECT_EQ(observer.updates, 1);
    // An empty value falls back to the rule text and hands its quoted part on.
    f->SetValue(QString(), false);
    EXPECT_EQ(format.applied.last(), QStringLiteral("22"));
    // The observer was declared after the format and is destroyed before it, so it has to be taken
    // off while both still exist.
    f->RemoveObserver(&observer);
}

TEST(FieldModelValues, ValueListOptionsAndConditionSearch)
{
    xfFormatModel format;
    format.SetName(QStringLiteral("FMT"));
    auto src = makeField(QStringLiteral("SRC"), 'A', 10);
    xfFieldModel* source = src.get();
    source->SetDisplayed(1);
    format.AddField(src.release());
    auto owned = makeField(QStringLiteral("SEL"), 'A', 10);
    xfFieldModel* f = owned.get();
    format.AddField(owned.release());
    // Blanks and the semicolon both separate options inside R(), and that semicolon does not end
    // the rule. F:SRC is resolved to a field object by name, so SRC has to be in the format before
    // the options are parsed.
    f->AddAttribute(makeAttribute(2311, QStringLiteral("T();R(S:S V:T;F:SRC I:S W:20 R:5 C:B);E()")));
    xfValueListOptions options;
    f->ParseValueOptions(options);
    EXPECT_EQ(options.selectionMode, 1);
    EXPECT_EQ(options.showText, 1);
    EXPECT_EQ(options.showValue, 0);
    EXPECT_EQ(options.sourceField, source);
    EXPECT_EQ(options.initialSelection, 1);
    EXPECT_EQ(options.width, 20);
    EXPECT_EQ(options.rows, 5);
    EXPECT_EQ(options.border, 0);

    // A field that is not displayed is found by a restricted search only
    // when one of its list A conditions holds.
    EXPECT_EQ(format.FindFieldByFormatAndName(QStringLiteral("FMT"), QStringLiteral("SEL"), true), nullptr);
    // N10 holds while indicator 10 is off, which it is at first, so the field is found. Switching
    // 10 on makes the condition fail and hides it again.
    f->AddAttribute(makeAttribute(101, QStringLiteral("T(N10);R(A);E()")));
    EXPECT_EQ(format.FindFieldByFormatAndName(QStringLiteral("FMT"), QStringLiteral("SEL"), true), f);
    format.GetIndicators()->SetIndicator(10, true);
    EXPECT_EQ(format.FindFieldByFormatAndName(QStringLiteral("FMT"), QStringLiteral("SEL"), true), nullptr);
}

TEST(FieldModelValue, WideTextToNumber)
{
    struct Case
    {
        const char* text;
        double expected;
    };
    // Reading skips leading blanks, takes an optional sign and stops at the first character that
    // does not fit: 12a3 gives 12. Without a digit the result is 0, not an error. Long digit
    // strings lose precision but keep their magnitude.
    const Case cases[] = {
        {"", 0.0},
        {"  42", 42.0},
        {"-17", -17.0},
        {"+8", 8.0},
        {"007", 7.0},
        {"12.50", 12.5},
        {"-0.25x", -0.25},
        {"123456789012345", 123456789012345.0},
        {"1234567890123456789", 1234567890123456789.0},
        {"99999999999999999999999", 1e23},
        {"12a3", 12.0},
        {"abc", 0.0},
        {"-", 0.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(xfWideToDouble(QString::fromLatin1(c.text)), c.expected) << c.text;
    // The comparison above treats 0 and -0 as equal, so the sign of a negative zero needs a check
    // of its own.
    EXPECT_TRUE(std::signbit(xfWideToDouble(QStringLiteral("-0"))));
}

// Decimal texts read to the very double the C++ reader gives, bit for bit:
// short numbers take a shortcut that must round as the library does.
TEST(FieldModelValue, WideTextToNumberIsTheLibrarysDouble)
{
    // Hand-picked edge cases: a point at either end, signs, blanks, and 9007199254740993, which is
    // 2^53 + 1 and the first whole number a double cannot hold.
    std::vector<QByteArray> texts = {"0.1", "0.3", "-12345.67", "1.005", "123456789.012345", "99999999999999.9",
                                     "5.", ".5", "  -0.00", "+.25", "0.000000000000001", "1234567890.12345",
                                     "9007199254740993", "0.1234567890123456", "-98765.4321"};
    // The start value must not be zero: shifts and exclusive-ors of zero stay zero, and all texts
    // would be alike.
    quint64 state = 88172645463325252ull; // a fixed sequence: the same texts every run
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (int k = 0; k < 20000; ++k) {
        // Up to fifteen digits, the whole number and the power of ten below it are both exact as
        // doubles, so a single division rounds just once.
        const int digitCount = 1 + int(next() % 15);
        QByteArray digits;
        for (int d = 0; d < digitCount; ++d)
            digits += char('0' + next() % 10);
        // The point may fall before the first digit or after the last, so forms such as .5 and 5.
        // come up among the random texts too.
        const int point = int(next() % (digitCount + 1));
        texts.push_back((next() % 2 ? "-" : "") + digits.left(point) + "." + digits.mid(point));
    }
    for (const QByteArray& text : texts) {
        // from_chars accepts neither leading blanks nor a plus sign, so the reference gets a
        // stripped text while xfWideToDouble gets the original.
        QByteArray plain = text.trimmed();
        if (plain.startsWith('+'))
            plain.remove(0, 1);
        double expected = 0.0;
        std::from_chars(plain.constData(), plain.constData() + plain.size(), expected);
        const double got = xfWideToDouble(QString::fromLatin1(text));
        // Comparing bytes catches a difference in the last bit and tells -0 from 0, which == would
        // not. The first mismatch ends the test, so thousands of texts cannot flood the output.
        ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << text.constData() << " " << got << " " << expected;
    }
}
