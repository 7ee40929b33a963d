#include "model/xfAttribute.h"
#include "model/xfAttributeList.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

struct RuleCase
{
    const char* rule;
    const char* condition;
    const char* value;
    const char* event;
};

// Parts the parse yields from an attribute that had "?" in each part, so a
// part left untouched shows as "?" (ParseRule empties them first).
QStringList split(const QString& rule)
{
    xfAttribute a(2041, rule);
    QString c = QStringLiteral("?"), v = QStringLiteral("?"), e = QStringLiteral("?");
    a.SplitRule(c, v, e);
    return {c, v, e};
}

} // namespace

TEST(Attribute, ParseRuleGivesThePartsOfARule)
{
    const RuleCase cases[] = {
        {"T(01);R(RED);E()", "01", "RED", ""},
        {"BLU", "", "BLU", ""},                       // a text without parts is the value
        {"", "", "", ""},                             // empty rule: no plain value
        {"E();R()", "", "", ""},
        {"T(01);R(X)", "01", "X", ""},                // last part ends before the final ")"
        {"T(01);R(X", "01", "", ""},                  // no end: the value stays untouched
        {"R(A);T(02)", "02", "A", ""},                // order of the parts does not matter
        {"T(N03 04);R(HI RI)", "N03 04", "HI RI", ""},
        {"T()", "", "T()", ""},                       // ParseRule takes it as the value
        {"R()", "", "", ""},
        {"T();R(K%s=1);E(SUBMIT)", "", "K%s=1", "SUBMIT"},
        // "E(" inside TYPE( is found first: the event starts inside the value.
        {"R(TYPE(1));E(GO)", "", "TYPE(1)", "1)"},
    };
    for (const RuleCase& c : cases) {
        xfAttribute a(2041, QString::fromLatin1(c.rule));
        a.ParseRule();
        EXPECT_EQ(a.m_condition, QLatin1String(c.condition)) << c.rule;
        EXPECT_EQ(a.m_value, QLatin1String(c.value)) << c.rule;
        EXPECT_EQ(a.m_event, QLatin1String(c.event)) << c.rule;
    }
}

TEST(Attribute, SplitRuleLeavesMissingPartsAsTheCallerHadThem)
{
    EXPECT_EQ(split("T(N03 04);R(HI RI)"), (QStringList{"N03 04", "HI RI", "?"}));
    EXPECT_EQ(split("T(01);R(X"), (QStringList{"01", "?", "?"}));
    // SplitRule, unlike ParseRule, does not take "T()" as a plain value.
    EXPECT_EQ(split("T()"), (QStringList{"", "?", "?"}));
    EXPECT_EQ(split("T();R();E()"), (QStringList{"", "", ""}));
}

TEST(Attribute, ReparsingAReplacedRuleDropsTheOldParts)
{
    xfAttribute a(2041, "T(01);R(HI);E(GO)");
    a.ParseRule();
    a.SetValue("BLU");
    EXPECT_EQ(a.m_value, QStringLiteral("HI")); // not re-parsed yet
    a.ParseRule();
    EXPECT_EQ(a.m_condition, QString());
    EXPECT_EQ(a.m_value, QStringLiteral("BLU"));
    EXPECT_EQ(a.m_event, QString());
}

TEST(Attribute, CopyTakesEveryMember)
{
    xfAttribute a(7001, "R(x)");
    a.m_company = "C"; a.m_language = "L"; a.m_group = "G"; a.m_user = "U";
    a.m_object = "FLD"; a.m_format = "FMT"; a.m_sequence = 5001;
    a.ParseRule();
    xfAttribute b;
    b.Copy(a);
    EXPECT_EQ(b.m_company + b.m_language + b.m_group + b.m_user + b.m_object + b.m_format, "CLGUFLDFMT");
    EXPECT_EQ(b.m_identifier, 7001);
    EXPECT_EQ(b.m_sequence, 5001);
    EXPECT_EQ(b.m_rule, "R(x)");
    EXPECT_EQ(b.m_value, "x");
}

TEST(AttributeList, SortsAndRemovesByPointer)
{
    xfAttributeList list;
    const int ids[] = {5, 3, 9, 1, 3, 7, 2, 8, 6, 4};
    for (int id : ids)
        list.Add(std::make_unique<xfAttribute>(id, QString()));
    list.Sort([](const xfAttribute* a, const xfAttribute* b, void*) { return a->m_identifier - b->m_identifier; }, nullptr);
    for (qsizetype i = 1; i < list.GetSize(); ++i)
        EXPECT_LE(list[i - 1]->m_identifier, list[i]->m_identifier);

    xfAttribute* nine = list[list.GetSize() - 1];
    std::unique_ptr<xfAttribute> taken = list.Remove(nine);
    EXPECT_EQ(taken.get(), nine);
    EXPECT_EQ(list.GetSize(), 9);
    EXPECT_FALSE(list.Remove(nine)); // no longer there

    xfAttributeRefList refs;
    refs.Add(list[0]);
    refs.Add(list[1]);
    refs.Add(list[0]);
    refs.Remove(list[0]); // every occurrence
    EXPECT_EQ(refs.GetSize(), 1);
}
