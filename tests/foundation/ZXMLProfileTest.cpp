#include "common/TestSupport.h"
#include "foundation/ZXMLProfile.h"
#include "foundation/xfProfileApi.h"
#include "platform/PrivateProfile.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace qv::test {
namespace {

TEST(ZXMLProfile, MissingKeyStoresItsDefaultAndLookupsIgnoreCase)
{
    const QString folder = freshFolder();
    const QString file = folder + QStringLiteral("/conn.ini");
    {
        ZXMLProfile profile(file);
        EXPECT_EQ(profile.GetFileName(), folder + QStringLiteral("/conn.xml"));
        QString value;
        profile.GetString(QStringLiteral("Main"), QStringLiteral("Host"), value, QStringLiteral("srv"));
        EXPECT_EQ(value, QStringLiteral("srv"));
        EXPECT_EQ(profile.GetInt(QStringLiteral("MAIN"), QStringLiteral("Port"), 4400), 4400);
        profile.GetString(QStringLiteral("main"), QStringLiteral("HOST"), value, QStringLiteral("other"));
        EXPECT_EQ(value, QStringLiteral("srv"));
    }
    const QByteArray xml = readFile(folder + QStringLiteral("/conn.xml"));
    EXPECT_TRUE(xml.contains("<SECTION Name=\"Main\">")) << xml.constData();
    EXPECT_TRUE(xml.contains("<PARM Name=\"Host\" Value=\"srv\"/>"));
    EXPECT_TRUE(xml.contains("<PARM Name=\"Port\" Value=\"4400\"/>"));

    ZXMLProfile again(file);
    QString value;
    again.GetString(QStringLiteral("Main"), QStringLiteral("Host"), value, QString());
    EXPECT_EQ(value, QStringLiteral("srv"));
    EXPECT_FALSE(again.IsChanged());
}

TEST(ZXMLProfile, RootNamedProfileInAnyCaseLoadsOtherRootsDoNot)
{
    const QString folder = freshFolder();
    writeFile(folder + QStringLiteral("/a.xml"),
              "<Profile><X Name=\"S\"><PARM Name=\"k\" Value=\"v\"/><parm Name=\"n\" Value=\"w\"/></X></Profile>");
    writeFile(folder + QStringLiteral("/b.xml"), "<OTHER><SECTION Name=\"S\"/></OTHER>");
    ZXMLProfile a(folder + QStringLiteral("/a.ini"));
    a.SetSaveOnDestroy(0);
    ASSERT_NE(a.FindSection(QStringLiteral("s")), nullptr);
    EXPECT_EQ(a.FindSection(QStringLiteral("S"))->m_parms.size(), 1u);
    ZXMLProfile b(folder + QStringLiteral("/b.ini"));
    b.SetSaveOnDestroy(0);
    EXPECT_EQ(b.FindSection(QStringLiteral("S")), nullptr);
}

TEST(ZXMLProfile, ImportsItsIniTwinOnce)
{
    const QString folder = freshFolder();
    writeFile(folder + QStringLiteral("/twin.ini"), "A=before\r\n[S]\r\n; comment\r\nA=B C\r\nxx\r\n[T]\r\nK=V\r\n");
    {
        ZXMLProfile profile(folder + QStringLiteral("/twin.ini"), 1);
        EXPECT_TRUE(profile.IsImported());
        QString value;
        profile.GetString(QStringLiteral("S"), QStringLiteral("A"), value, QString());
        EXPECT_EQ(value, QStringLiteral("B C"));
        ASSERT_NE(profile.FindSection(QStringLiteral("S")), nullptr);
        EXPECT_EQ(profile.FindSection(QStringLiteral("S"))->m_parms.size(), 1u);
        profile.GetString(QStringLiteral("T"), QStringLiteral("K"), value, QString());
        EXPECT_EQ(value, QStringLiteral("V"));
    }
    ZXMLProfile second(folder + QStringLiteral("/twin.ini"), 1);
    EXPECT_FALSE(second.IsImported());
}

TEST(ZXMLProfile, FileNameMapping)
{
    const QString folder = freshFolder();
    EXPECT_EQ(ZXMLProfile::MapFileName(folder + QStringLiteral("/ABC.INI")), folder + QStringLiteral("/ABC.xml"));
    const QString mapped = ZXMLProfile::MapFileName(QStringLiteral("ZQDPGM.INI"));
    EXPECT_EQ(QFileInfo(mapped).fileName(), QStringLiteral("ZQDSECP.xml"));
    EXPECT_EQ(QFileInfo(ZXMLProfile::MapFileName(folder + QStringLiteral("/missing/ABC.INI"))).fileName(),
              QStringLiteral("ABC.xml"));
    EXPECT_NE(ZXMLProfile::MapFileName(folder + QStringLiteral("/missing/ABC.INI")),
              folder + QStringLiteral("/missing/ABC.xml"));
}

TEST(ProfileApi, EmptyValuesReadAsTheDefaultAndAreRewritten)
{
    const QString file = freshFolder() + QStringLiteral("/p.ini");
    writeFile(file, "[S]\nEmpty=\nLetters=abc\nNum=12\n");
    EXPECT_EQ(xfProfileGetString(file, QStringLiteral("S"), QStringLiteral("Empty"), QStringLiteral("d")),
              QStringLiteral("d"));
    EXPECT_EQ(qv::platform::readProfileValue(file, QStringLiteral("S"), QStringLiteral("Empty")), QStringLiteral("d"));
    EXPECT_EQ(xfProfileGetInt(file, QStringLiteral("S"), QStringLiteral("Letters"), 5), 0);
    EXPECT_EQ(xfProfileGetInt(file, QStringLiteral("s"), QStringLiteral("num"), 5), 12);
    EXPECT_EQ(xfProfileGetInt(file, QStringLiteral("S"), QStringLiteral("New"), 5), 5);
    EXPECT_EQ(qv::platform::readProfileValue(file, QStringLiteral("S"), QStringLiteral("New")), QStringLiteral("5"));
}

} // namespace
} // namespace qv::test
