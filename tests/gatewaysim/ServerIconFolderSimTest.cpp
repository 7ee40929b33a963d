// The simulator's resource folder of icon containers: names matched without
// regard to case, containers that unpack to the icon file, and GET only.
#include "common/SimHarness.h"
#include "common/TestSupport.h"
#include "foundation/ZDFFile.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace simtest;

namespace {
// Sends one request with no body and no extra headers. GET is the default, so the method is named
// just where a different one is the point.
HttpResult get(const QString& url, const QByteArray& method = "GET")
{
    HttpRequest r;
    r.url = url;
    r.method = method;
    return http(r);
}
} // namespace

TEST(ServerIconFolderSim, ServesContainersByNameWithoutRegardToCase)
{
    SimProcess sim;
    QString error;
    ASSERT_TRUE(sim.start({}, &error)) << error.toStdString();
    const HttpResult upper = get(sim.base() + QStringLiteral("/QUOVANE400/RES/OK32.ZDF"));
    // Same path as above, differing in letter case alone, in the folder parts as well as the file
    // name.
    const HttpResult lower = get(sim.base() + QStringLiteral("/quovane400/res/ok32.zdf"));
    ASSERT_EQ(upper.status, 200);
    EXPECT_EQ(lower.status, 200);
    // The upper-case answer is checked for its leading bytes, the lower-case one by unpacking it
    // below.
    EXPECT_TRUE(upper.body.startsWith("XFQF"));

    const QString folder = qv::test::freshFolder(QStringLiteral("res"));
    QFile container(folder + QStringLiteral("/ok32.zdf"));
    ASSERT_TRUE(container.open(QIODevice::WriteOnly));
    container.write(lower.body);
    // Closing flushes the bytes to disk. ZDFFile opens the container by path, so it would
    // otherwise read an incomplete file.
    container.close();
    ZDFFile zdf;
    ASSERT_EQ(zdf.Open(container.fileName(), ZDFFile::modeRead), 1);
    EXPECT_EQ(zdf.GetHeader().GetFileName(), QStringLiteral("ok32.ico"));
    ASSERT_NE(zdf.ExtractContent(folder + QStringLiteral("/ok32.ico")), 0);
    // The name in the container's header says nothing about the content, so the unpacked bytes
    // must begin like an icon file too.
    EXPECT_TRUE(qv::test::readFile(folder + QStringLiteral("/ok32.ico")).startsWith(QByteArray::fromHex("000001000100")));

    EXPECT_EQ(get(sim.base() + QStringLiteral("/QUOVANE400/RES/MISSING.ZDF")).status, 404);
    EXPECT_EQ(get(sim.base() + QStringLiteral("/QUOVANE400/RES/JUNK.ZDF")).status, 200);
    EXPECT_EQ(get(sim.base() + QStringLiteral("/QUOVANE400/RES/OK.ZDF"), "POST").status, 405);
}
