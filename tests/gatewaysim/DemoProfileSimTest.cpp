// The simulator's own demo data asks the client for page loads by
// READSUBFILE: the demo profile's mode is "T" and the gateway's build is at
// least 5.0.0.6.
#include "common/SimHarness.h"
#include "common/TestSupport.h"
#include "environment/xfGatewayNames.h"
#include "environment/xfUserProfile.h"

#include <gtest/gtest.h>

using namespace simtest;

namespace {

TEST(DemoProfileSim, TheDemoUserGetsTextModeFromARecentGateway)
{
    QString error;
    SimProcess demo;
    ASSERT_TRUE(demo.start({}, &error)) << error.toStdString();
    auto get = [&demo](const QString& url) {
        HttpRequest r;
        r.url = url;
        r.user = QStringLiteral("QVDEMO");
        r.password = QStringLiteral("demo");
        return http(r);
    };
    const HttpResult profile =
        get(demo.base() + QStringLiteral("/quovane400p/qvsupgm.pgm?ACTION=1&U=QVDEMO"));
    ASSERT_EQ(profile.status, 200);
    const QString file = qv::test::freshFolder(QStringLiteral("profile")) + QStringLiteral("/usrprf.xml");
    qv::test::writeFile(file, profile.body);
    xfUserProfile p;
    p.SetFilePath(file);
    p.LoadXmlFile(0);
    EXPECT_EQ(p.GetMode(), 1);

    const HttpResult env = get(demo.displayUrl(QStringLiteral("ACTION=GETSRVENV")));
    ASSERT_EQ(env.status, 200);
    const QString build = parseAnswer(env.body).head.value(QStringLiteral("QUOVANE_CGI_BUILD"));
    EXPECT_GE(xfCompareVersions(build, QStringLiteral("5.0.0.6")), 0) << build.toStdString();
}

} // namespace
