/*
 * Checks format and field definitions, from their defaults and display positions to the names they
 * answer to, and the comma-separated key entries. SetName derives the other name forms, so the
 * tests call it first and then replace single forms to see which derived names follow and which
 * stay. Positions are read before and after a display position is set, to show the fallback.
 */
#include "model/xfField.h"
#include "model/xfFormat.h"
#include "QStringPrinter.h"

#include <gtest/gtest.h>

TEST(FormatDefinition, DefaultsAndNames)
{
    xfFormat f;
    EXPECT_EQ(f.m_Type, 1);
    EXPECT_EQ(f.m_Style, 0x50000000u);
    EXPECT_EQ(f.m_DisplayYPos, -1);
    EXPECT_FALSE(f.IsSubfile());

    // One call fills all name forms. The host-safe ones replace $ with d, so A$B becomes AdB and
    // its indicator names AdBIND99 and AdBOUT99, while the plain forms keep the $.
    f.SetName(QStringLiteral("A$B"));
    EXPECT_EQ(f.m_HostSafeName, QStringLiteral("AdB"));
    EXPECT_EQ(f.m_HostSafeInd99Name, QStringLiteral("AdBIND99"));
    EXPECT_EQ(f.m_HostSafeOut99Name, QStringLiteral("AdBOUT99"));
    EXPECT_EQ(f.m_Ind99Name, QStringLiteral("A$BIND99"));
    EXPECT_EQ(f.m_Out99Name, QStringLiteral("A$BOUT99"));
    EXPECT_EQ(f.m_ExternalName, QStringLiteral("A$B"));
    EXPECT_EQ(f.m_SecondName, QStringLiteral("A$B"));
    EXPECT_TRUE(f.IsName(QStringLiteral("A$B")));
    EXPECT_TRUE(f.IsName(QStringLiteral("AdB")));
    // Names are compared with case.
    EXPECT_FALSE(f.IsName(QStringLiteral("adb")));

    // The definition may name the external and host-safe forms itself.
    f.SetExternalName(QStringLiteral("EXT"));
    // A host-safe name given here is converted as well: # becomes p and @ becomes r. The host-safe
    // IND99 name is rebuilt from it, but the plain one still comes from SetName.
    f.SetHostSafeName(QStringLiteral("H#@"));
    EXPECT_EQ(f.m_HostSafeName, QStringLiteral("Hpr"));
    EXPECT_EQ(f.m_HostSafeInd99Name, QStringLiteral("HprIND99"));
    EXPECT_EQ(f.m_Ind99Name, QStringLiteral("A$BIND99"));
    EXPECT_TRUE(f.IsName(QStringLiteral("EXT")));
    EXPECT_TRUE(f.IsName(QStringLiteral("A$B"))); // the second name
    // AdB was the derived host-safe name and has been replaced, so it no longer matches.
    EXPECT_FALSE(f.IsName(QStringLiteral("AdB")));

    f.m_Type = 2;
    EXPECT_TRUE(f.IsSubfile());
}

TEST(FormatDefinition, DisplayPositionsFallBack)
{
    xfFormat f;
    f.SetXPos(4);
    f.SetYPos(7);
    EXPECT_EQ(f.GetDisplayXPos(), 4);
    EXPECT_EQ(f.GetDisplayYPos(), 7);
    // Zero is a real display position. It must be returned as such and not be taken for unset,
    // which is -1.
    f.SetDisplayXPos(0);
    f.SetDisplayYPos(2);
    EXPECT_EQ(f.GetDisplayXPos(), 0);
    EXPECT_EQ(f.GetDisplayYPos(), 2);

    xfField d;
    d.SetXPos(3);
    d.SetYPos(9);
    EXPECT_EQ(d.GetDisplayXPos(), 3);
    EXPECT_EQ(d.GetDisplayYPos(), 9);
    // The fallback happens on reading: GetDisplayXPos answers 3 while the stored position is still
    // -1. Code that must know whether one was given has to ask for the stored value.
    EXPECT_EQ(d.GetStoredDisplayXPos(), -1);
    d.SetDisplayYPos(1);
    EXPECT_EQ(d.GetDisplayYPos(), 1);
    EXPECT_EQ(d.GetStoredDisplayYPos(), 1);
}

TEST(FieldDefinition, NamesAndDefaults)
{
    xfField f;
    EXPECT_EQ(f.Def().m_DataType, QLatin1Char('A'));
    EXPECT_EQ(f.Def().m_ControlType, 2);
    EXPECT_EQ(f.Def().m_Style, 0x50000000u);
    EXPECT_EQ(f.Def().m_KeyboardShift, QLatin1Char('B'));
    EXPECT_FALSE(f.IsHidden());

    // Four special characters map to two letters, # and £ to p, @ and § to r. Different names can
    // therefore end up with the same host-safe form.
    f.SetName(QStringLiteral("CUST#@£§"));
    EXPECT_EQ(f.Def().m_HostSafeName, QStringLiteral("CUSTprpr"));
    EXPECT_EQ(f.GetAlternateName(), QStringLiteral("CUST#@£§"));
    EXPECT_TRUE(f.IsName(QStringLiteral("CUST#@£§")));
    EXPECT_TRUE(f.IsName(QStringLiteral("CUSTprpr")));
    EXPECT_FALSE(f.IsName(QStringLiteral("custprpr")));

    f.SetHostSafeName(QStringLiteral("X$"));
    f.SetAlternateName(QStringLiteral("ALT"));
    EXPECT_TRUE(f.IsName(QStringLiteral("Xd")));
    EXPECT_TRUE(f.IsName(QStringLiteral("ALT")));
    EXPECT_TRUE(f.IsName(QStringLiteral("CUST#@£§"))); // name and external name stay

    f.DefW().m_Hidden = 1;
    EXPECT_TRUE(f.IsHidden());
}

TEST(FieldDefinition, KeyboardShift)
{
    xfField f;
    // An empty text and a letter outside the accepted list both leave the default B in place.
    f.SetKeyboardShift(QString());
    EXPECT_EQ(f.Def().m_KeyboardShift, QLatin1Char('B'));
    f.SetKeyboardShift(QStringLiteral("Q"));
    EXPECT_EQ(f.Def().m_KeyboardShift, QLatin1Char('B'));
    f.SetKeyboardShift(QStringLiteral("a")); // exact: lowercase is not in the list
    EXPECT_EQ(f.Def().m_KeyboardShift, QLatin1Char('B'));
    for (const char c : {'A', 'D', 'I', 'M', 'N', 'S', 'W', 'X', 'Y'}) {
        xfField g;
        // The first character decides and the rest is ignored, so AZZ sets A.
        g.SetKeyboardShift(QString(QLatin1Char(c)) + QStringLiteral("ZZ"));
        EXPECT_EQ(g.Def().m_KeyboardShift, QLatin1Char(c));
    }
}

TEST(FormatDefinition, StackEntries)
{
    // The key is eighteen characters long, and the entry is split again after it.
    const QString key = QStringLiteral("KEY456789012345678");
    const QString entry = xfJoinKeyList(key, QStringLiteral("FMT1"), QStringLiteral("FMT2"),
                                        QStringLiteral("OTHER"), true);
    EXPECT_EQ(entry, QStringLiteral("KEY456789012345678,FMT1,FMT2,OTHER,Y"));

    QString k, a, b, c;
    bool flag = false;
    xfSplitKeyList(entry, k, a, b, c, flag);
    EXPECT_EQ(k, key);
    EXPECT_EQ(a, QStringLiteral("FMT1"));
    EXPECT_EQ(b, QStringLiteral("FMT2"));
    EXPECT_EQ(c, QStringLiteral("OTHER"));
    EXPECT_TRUE(flag);

    // Empty names keep their commas, which is why B still lands in the second place. The variables
    // hold the results of the split before, so this also shows that they are cleared and not left
    // as they were.
    xfSplitKeyList(xfJoinKeyList(key, QString(), QStringLiteral("B"), QString(), false), k, a, b, c, flag);
    EXPECT_TRUE(a.isEmpty());
    EXPECT_EQ(b, QStringLiteral("B"));
    EXPECT_TRUE(c.isEmpty());
    EXPECT_FALSE(flag);

    // Short or truncated entries from the host stay inside the text.
    xfSplitKeyList(QStringLiteral("SHORT"), k, a, b, c, flag);
    EXPECT_EQ(k, QStringLiteral("SHORT"));
    EXPECT_TRUE(a.isEmpty() && b.isEmpty() && c.isEmpty());
    EXPECT_TRUE(flag);
    xfSplitKeyList(key + QStringLiteral(",ONLY"), k, a, b, c, flag);
    EXPECT_EQ(a, QStringLiteral("ONLY"));
    EXPECT_TRUE(b.isEmpty());
}
