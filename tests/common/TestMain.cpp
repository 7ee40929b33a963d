// Test entry point shared by every test program.
//
// Before Qt starts, every folder root the client uses (home, XDG folders,
// temporary folder) is pointed at a fresh folder, so a test never reads or
// writes the real user's settings, caches or keyring files.
#include "TestSupport.h"

#include <gtest/gtest.h>

#ifdef QV_TEST_WIDGETS
#include "common/UiTestSupport.h"
#include "foundation/xfMessageBoxHook.h"
#include "host/ui/xfMessageBox.h"

#include <QApplication>
using TestApp = QApplication;

namespace {
// A widget test never waits on a real message box: before each test the
// boxes answer as they do headless; a test that wants other answers
// installs its own answerer.
class HeadlessMessageBoxes : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override
    {
        xfSetMessageBoxAnswerer([](const QString&, int kind) { return xfHeadlessMessageBoxAnswer(kind); });
    }
};
} // namespace
#else
#include <QCoreApplication>
using TestApp = QCoreApplication;
#endif

int main(int argc, char** argv)
{
    qv::test::prepareIsolatedRoot();
#ifdef QV_TEST_WIDGETS
    qv::test::useFixedTestScreen();
#endif
    TestApp app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
#ifdef QV_TEST_WIDGETS
    ::testing::UnitTest::GetInstance()->listeners().Append(new HeadlessMessageBoxes);
#endif
    const int rc = RUN_ALL_TESTS();
    qv::test::removeIsolatedRoot();
    return rc;
}
