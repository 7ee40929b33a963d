/*
 * Checks that an environment variable overrides a fallback root and that the test run itself is
 * confined to its isolated folders.
 */
#include "platform/Roots.h"
#include "common/TestSupport.h"

#include <gtest/gtest.h>

TEST(Roots, EnvironmentOverridesFallbackOnlyWhenSet)
{
    qputenv("QV_TEST_SOME_ROOT", "/x/y");
    EXPECT_EQ(qv::platform::rootFromEnvironment("QV_TEST_SOME_ROOT", "/f"), QStringLiteral("/x/y"));
    // A variable that is set but empty counts as unset, so the fallback is used.
    qputenv("QV_TEST_SOME_ROOT", "");
    EXPECT_EQ(qv::platform::rootFromEnvironment("QV_TEST_SOME_ROOT", "/f"), QStringLiteral("/f"));
}

TEST(Roots, TestsRunBelowTheIsolatedRoot)
{
    EXPECT_TRUE(qv::platform::machineRoot().startsWith(qv::test::isolatedRoot()));
    EXPECT_TRUE(qgetenv("HOME").startsWith(qv::test::isolatedRoot().toLocal8Bit()));
}

TEST(Roots, FixturesFolderReachesTheTests)
{
    EXPECT_FALSE(qgetenv("QV_FIXTURES").isEmpty());
}
