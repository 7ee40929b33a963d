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
    if (qEnvironmentVariableIsSet("QV_DBG")) {
        xfSubfileModel* m = grid->GetSubfileModel();
        for (int i = 0; i < m->GetFormatFieldCount(); ++i) {
            xfFieldModel* f = m->GetFormatField(i);
            fprintf(stderr, "field %s hidden=%d kind=%d\n", qPrintable(f->m_Name), int(f->IsHidden()), f->GetControlType());
        }
        fprintf(stderr, "display %d cols %d\n", m->GetDisplayColumnCount(), m->GetColumnCount());
        fprintf(stderr, "header [%s] heading [%s] cw %d\n", qPrintable(grid->GetHeaderText(0, 1)), qPrintable(grid->GetFieldHeading(m->GetColumnCellField(0))), grid->m_charWidth);
        for (int c = 0; c < m->GetColumnCount(); ++c) fprintf(stderr, " col %d %s\n", c, qPrintable(m->GetColumnField(c)->m_Name));
    }
    EXPECT_TRUE(compareWithGolden(QStringLiteral("subfile_demo_customer_list"), dumpGrid(*grid, 20)));
}

} // namespace
