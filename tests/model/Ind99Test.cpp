#include "model/xfInd99Model.h"

#include <gtest/gtest.h>

TEST(Ind99, PackingOnlyIndicator99GivesTwentyFourZerosThenFour)
{
    xfInd99Model m;
    m.SetIndicator(99, true);
    EXPECT_EQ(m.PackValues(true), QByteArray(24, '0') + "4");
    EXPECT_EQ(m.PackSetMarks(true), QByteArray(24, '0') + "4");

    // Loading it back turns on only 99 and clears the set marks.
    xfInd99Model other;
    other.SetIndicator(5, true);
    EXPECT_EQ(other.LoadIndicators(m.PackValues(true), true), 0);
    for (int n = 1; n <= 98; ++n)
        EXPECT_FALSE(other.IsOn(n)) << n;
    EXPECT_TRUE(other.IsOn(99));
    EXPECT_EQ(other.PackSetMarks(true), QByteArray(25, '0'));
}

TEST(Ind99, PackedDigitsCarryFourIndicatorsLowestFirst)
{
    xfInd99Model m;
    m.SetIndicator(3, true);
    m.SetIndicator(4, true);
    EXPECT_EQ(m.PackValues(true), "c" + QByteArray(24, '0'));
    m.SetIndicator(1, true);
    EXPECT_EQ(m.PackValues(true).left(1), "d");
    EXPECT_EQ(m.PackValues(false), "1011" + QByteArray(95, '0'));

    char buffer[100];
    m.PackValues(buffer, true);
    EXPECT_STREQ(buffer, ("d" + QByteArray(24, '0')).constData());
    m.PackSetMarks(buffer, false);
    EXPECT_EQ(qstrlen(buffer), 99u);
}

TEST(Ind99, LoadingIsBoundedAndShortTextsChangeNothing)
{
    xfInd99Model m;
    m.SetIndicator(7, true);
    EXPECT_EQ(m.LoadIndicators(QByteArray(24, 'f'), true), 24);
    EXPECT_TRUE(m.IsOn(7));
    EXPECT_EQ(m.PackSetMarks(false).at(6), '1');

    // All bits of a host text longer than 25 digits: only 99 indicators.
    EXPECT_EQ(m.LoadIndicators(QByteArray(40, 'f'), true), 0);
    for (int n = 1; n <= 99; ++n)
        EXPECT_TRUE(m.IsOn(n)) << n;
    EXPECT_EQ(m.PackValues(true), QByteArray(24, 'f') + "7");

    // Raw text: a shorter text fills only what it covers; a longer is cut.
    EXPECT_EQ(m.LoadIndicators("01" + QByteArray(30, '0'), false), 0);
    EXPECT_TRUE(m.IsOn(2));
    EXPECT_FALSE(m.IsOn(1));
    EXPECT_FALSE(m.IsOn(50));
    m.LoadIndicators(QByteArray(200, '1'), false);
    EXPECT_EQ(m.PackValues(false), QByteArray(99, '1'));
}

TEST(Ind99, PackedLoadTakesEachDigitsLowFourBitsAndClearsTheMarks)
{
    struct Case
    {
        QByteArray first;
        QByteArray expected; // indicators 1-4
    };
    const Case cases[] = {
        {"0", "0000"}, {"8", "0001"}, {"a", "0101"}, {"f", "1111"},
        {"z", "1100"}, // a letter past f keeps its low four bits (35)
        {"A", "1000"}, // so does a character outside 0-9/a-z (17)
    };
    for (const Case& c : cases) {
        xfInd99Model m;
        m.SetIndicator(2, true);
        m.SetIndicator(60, true);
        EXPECT_EQ(m.LoadIndicators(c.first + QByteArray(24, '0'), true), 0) << c.first.constData();
        EXPECT_EQ(m.PackValues(false), c.expected + QByteArray(95, '0')) << c.first.constData();
        EXPECT_EQ(m.PackSetMarks(false), QByteArray(99, '0')) << c.first.constData();
    }
}

TEST(Ind99, OutOfRangeIndicatorsAreIgnored)
{
    xfInd99Model m;
    m.SetIndicator(0, true);
    m.SetIndicator(100, true);
    m.SetIndicator(-3, true);
    EXPECT_EQ(m.PackValues(false), QByteArray(99, '0'));
    EXPECT_EQ(m.PackSetMarks(false), QByteArray(99, '0'));
    EXPECT_FALSE(m.IsOn(100));
    EXPECT_FALSE(m.IsOn(0));
}

TEST(Ind99, OrAndAndWithOnlyIndicator02On)
{
    xfInd99Model m;
    m.SetIndicator(2, true);
    EXPECT_TRUE(m.EvaluateCondition("01O02"));
    EXPECT_FALSE(m.EvaluateCondition("01A02"));
    EXPECT_TRUE(m.EvaluateCondition(""));
}

TEST(Ind99, ConditionLanguage)
{
    xfInd99Model m;
    m.SetIndicator(2, true);
    m.SetIndicator(10, true);
    const struct
    {
        const char* condition;
        bool expected;
    } cases[] = {
        {"", true},
        {"01O02", true},
        {"01A02", false},
        {"02", true},
        {"N02", false},
        {"N01", true},
        {"0102", false},
        {"N0102", true},
        {"N01 N02", false},
        {"N01N02", false},
        {"00", true},
        {"N00", true},
        {"N100", false}, // reads as N10 and 0: the value of N10
        {"A01", true},   // ends at the leading "A"
        {"01 N02 O 02", true},
        {"03O04", false},
        {"O01", true},   // a leading "O" makes an empty (true) group
        {"01O", false},  // nothing after the last "O": no group
        {"02A", true},
        {"99", false},
        {"1", true},     // a group shorter than two characters
    };
    for (const auto& c : cases)
        EXPECT_EQ(m.EvaluateCondition(QString::fromLatin1(c.condition)), c.expected) << c.condition;

    EXPECT_EQ(xfInd99Model::CombineConditions("01", "02"), "01O02");
    EXPECT_EQ(xfInd99Model::CombineConditions("", "02"), "02");
}
