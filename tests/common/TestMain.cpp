// Test entry point shared by every test program.
//
// Before Qt starts, every folder root the client uses (home, XDG folders,
// temporary folder) is pointed at a fresh folder, so a test never reads or
// writes the real user's settings, caches or keyring files.
#include "TestSupport.h"

#include <gtest/gtest.h>

#ifdef QV_TEST_WIDGETS
#include "UiTestSupport.h"

#include <QApplication>
using TestApp = QApplication;
#else
#include <QCoreApplication>
using TestApp = QCoreApplication;
#endif

int main(int argc, char** argv)
{
    qv::test::prepareIsolatedRoot();
#ifdef QV_TEST_WIDGETS
    // Widget tests see one fixed screen and font, so sizes are stable.
    qv::test::prepareFixedScreen();
#endif
    TestApp app(argc, argv);
#ifdef QV_TEST_WIDGETS
    qv::test::loadFixedFont();
#endif
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    qv::test::removeIsolatedRoot();
    return rc;
}
