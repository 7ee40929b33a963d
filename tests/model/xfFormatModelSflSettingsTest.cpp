/*
 * Checks how a format stores and removes subfile settings in its two lists. The last argument of
 * StoreSflSetting picks the list, and a setting with a known name replaces the old one while a new
 * name is inserted in name order. Removal works by object in the first list and by name and owner
 * keys in the second.
 */
#include "model/xfFormatModel.h"
#include "model/xfSflSetting.h"

#include <gtest/gtest.h>

namespace {

QStringList names(const xfSflSettingList& list)
{
    QStringList out;
    for (qsizetype i = 0; i < list.GetSize(); ++i)
        out << list.GetAt(i)->m_name + QLatin1Char('=') + list.GetAt(i)->m_value;
    return out;
}

} // namespace

TEST(FormatModelSflSettings, StoreReplacesByNameOrJoinsInNameOrder)
{
    xfFormatModel format;
    // B goes in before A, and the third call reuses B, so the list ends sorted with two entries
    // and not three.
    format.StoreSflSetting("01", "", "", "", 3, "B", "first", 0, false);
    format.StoreSflSetting("01", "", "", "", 4, "A", "other", 0, false);
    format.StoreSflSetting("01", "", "", "", 5, "B", "second", 0, false);
    EXPECT_EQ(names(format.GetSettingsA()), (QStringList{"A=other", "B=second"}));
    EXPECT_EQ(format.GetSettingsB().GetSize(), 0);

    const xfSflSetting* b = format.GetSettingsA().GetAt(1);
    EXPECT_EQ(b->m_attribute.m_identifier, 7000);
    EXPECT_EQ(b->m_attribute.m_sequence, 5);
    // The rule text is built from name and value, joined by "::".
    EXPECT_EQ(b->m_attribute.m_rule, QStringLiteral("B::second"));

    // A non-zero state and the second list: 7101 with the owner weight.
    format.StoreSflSetting("01", "IT", "", "USR", 1, "F", "filter", 1, true);
    ASSERT_EQ(format.GetSettingsB().GetSize(), 1);
    const xfSflSetting* f = format.GetSettingsB().GetAt(0);
    EXPECT_EQ(f->m_attribute.m_identifier, 7101);
    EXPECT_EQ(f->m_ownerWeight, 1011);
}

TEST(FormatModelSflSettings, RemoveByObjectOrByNameAndOwners)
{
    xfFormatModel format;
    format.StoreSflSetting("01", "", "", "", 1, "A", "x", 0, false);
    format.StoreSflSetting("01", "", "", "U1", 1, "F", "one", 0, true);
    format.StoreSflSetting("01", "", "", "U2", 1, "G", "two", 0, true);

    // Mode 1 removes that very setting from the first list.
    format.RemoveSflSetting(format.GetSettingsA().GetAt(0), 1);
    EXPECT_EQ(format.GetSettingsA().GetSize(), 0);

    // Other modes remove from the second list by name and owner keys.
    xfSflSetting like;
    // This object is never in a list, so it can only match through its fields. Name G with user U1
    // fits no entry, as G belongs to U2, and both settings stay.
    like.m_name = "G";
    like.m_attribute.m_company = "01";
    like.m_attribute.m_user = "U1"; // not G's owner
    format.RemoveSflSetting(&like, 0);
    EXPECT_EQ(format.GetSettingsB().GetSize(), 2);
    like.m_attribute.m_user = "U2";
    format.RemoveSflSetting(&like, 0);
    EXPECT_EQ(names(format.GetSettingsB()), (QStringList{"F=one"}));
}
