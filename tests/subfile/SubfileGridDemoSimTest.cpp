// The demo program's customer list as a grid, against the gateway
// simulator: the first page of the list shown by the subfile grid that the
// format viewport creates for the list's subfile.
#include "SubfileGridDemoSupport.h"

#include "common/SimHarness.h"
#include "environment/EnvTestSupport.h"
#include "foundation/xfMessageBoxHook.h"
#include "host/ui/xfMessageBox.h"
#include "host/xfXmlHelpers.h"
#include "queries/core/xfJobModel.h"
#include "views/DemoSimSupport.h"
#include "views/xfFormatViewport.h"
#include "controls/xfEditControl.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace qv::test;

namespace {

TEST_F(SubfileGridDemoSim, CustomerListFirstPage)
{
    xfSubfileControlEx* grid = openCustomerList();
    ASSERT_NE(grid, nullptr) << dumpWidgetTree(host.get()).toStdString();
    EXPECT_TRUE(grid->isVisible());
    EXPECT_TRUE(compareWithGolden(QStringLiteral("subfile_demo_customer_list"), dumpGrid(*grid, 20)));
}

} // namespace
