// The image cells of the subfile grid: what a value stands for, its tip,
// and which local files a picture link may draw.
#include "subfile/grid/xfSubfileImageControl.h"

#include "common/UiTestSupport.h"
#include "environment/EnvTestSupport.h"
#include "environment/xf400EnvironmentControl.h"
#include "platform/Seams.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Kind = xfSubfileImageControl::Kind;

TEST(SubfileImageCell, WhatAValueStandsFor)
{
    struct Case
    {
        const char* value;
        bool pictureField;
        Kind kind;
        const char* tip;
    };
    const Case cases[] = {
        {"*1;40;60", false, Kind::ValueBar, ""},
        {"#0001;#0002", false, Kind::IconCodes, ""},
        // The kit's own bitmaps are no icon codes.
        {"#BMP(2050)", true, Kind::Text, ""},
        {"#bmp(2050)", false, Kind::Text, ""},
        {"NAME.ZDF:Testo", false, Kind::ResourceIcon, "Testo"},
        // The object a click runs follows the tip and is none of it.
        {"OK.ZDF:Cliente in regola:OPT=5", false, Kind::ResourceIcon, "Cliente in regola"},
        {"OK.ZDF:Testo:F05:#CUSTINFO", false, Kind::ResourceIcon, "Testo"},
        {"name.zdf", true, Kind::ResourceIcon, ""},
        // A drive letter's colon is part of the link.
        {"C:\\FOTO\\A.JPG", true, Kind::PictureLink, ""},
        {"C:\\FOTO\\A.JPG:Una foto", true, Kind::PictureLink, "Una foto"},
        {"/QVDEMO/A.PCX", true, Kind::PictureLink, ""},
        {"/QVDEMO/SENZAESTENSIONE", true, Kind::PictureLink, ""},
        // A document is no picture, and a field without FIT or TN shows
        // its links as text.
        {"/QVDEMO/MANUALE.PDF", true, Kind::Text, ""},
        {"/QVDEMO/A.JPG", false, Kind::Text, ""},
        {"", true, Kind::Nothing, ""},
    };
    for (const Case& c : cases) {
        const QString value = QString::fromLatin1(c.value);
        EXPECT_EQ(xfSubfileImageControl::KindOf(value, c.pictureField), c.kind) << c.value;
        EXPECT_EQ(xfSubfileImageControl::TipOfValue(value), QString::fromLatin1(c.tip)) << c.value;
    }
}

TEST(SubfileImageCell, PictureExtensionsAreTheSeven)
{
    for (const char* e : {".ICO", ".GIF", ".TIF", ".JPG", ".BMP", ".DIB", ".PCX"})
        EXPECT_TRUE(xfSubfileImageControl::IsPictureExtension(QLatin1String(e))) << e;
    for (const char* e : {".PNG", ".PDF", ".ico", ""})
        EXPECT_FALSE(xfSubfileImageControl::IsPictureExtension(QLatin1String(e))) << e;
}

class SubfileImageFiles : public qv::test::EnvironmentTest
{
};

// A value naming a local file draws it only from the object cache or the
// client's temporary folder; anything else (a link to it included) draws
// as text.
TEST_F(SubfileImageFiles, OnlyTheCacheAndTheTemporaryFolderAreDrawn)
{
    const QString cache = xfGetEnvironment()->GetObjectsCacheDirectory();
    ASSERT_FALSE(cache.isEmpty());
    QDir().mkpath(cache);
    const QString cached = cache + QStringLiteral("/A.BMP");
    QFile(cached).open(QIODevice::WriteOnly);
    const QString temp = qv::platform::clientTempFolder() + QStringLiteral("/B.BMP");
    QDir().mkpath(qv::platform::clientTempFolder());
    QFile(temp).open(QIODevice::WriteOnly);
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.path() + QStringLiteral("/C.BMP");
    QFile(outside).open(QIODevice::WriteOnly);
    const QString linked = cache + QStringLiteral("/D.BMP");
    QFile::link(outside, linked);
    EXPECT_TRUE(xfSubfileImageControl::IsAllowedLocalFile(cached));
    EXPECT_TRUE(xfSubfileImageControl::IsAllowedLocalFile(temp));
    EXPECT_FALSE(xfSubfileImageControl::IsAllowedLocalFile(outside));
    EXPECT_FALSE(xfSubfileImageControl::IsAllowedLocalFile(linked));
    EXPECT_FALSE(xfSubfileImageControl::IsAllowedLocalFile(cache + QStringLiteral("/../") + QFileInfo(cache).fileName()
                                                           + QStringLiteral("/MISSING.BMP")));
    QFile::remove(linked);
    QFile::remove(cached);
    QFile::remove(temp);
}

} // namespace
