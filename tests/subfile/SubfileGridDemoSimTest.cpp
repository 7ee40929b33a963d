// The demo program's customer list as a grid, against the gateway
// simulator: the first page of the list shown by the subfile grid that the
// format viewport creates for the list's subfile.
#include "SubfileGridTestSupport.h"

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

class SubfileGridDemoSim : public EnvironmentTest
{
protected:
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        if (simtest::simulatorPath().isEmpty())
            GTEST_SKIP() << "no simulator";
        ASSERT_TRUE(startDemoSim(*m_env, m_sim, &m_log));
        xfInstallSubfileGrid();
    }
    void TearDown() override
    {
        viewport.reset();
        host.reset();
        job.reset();
        xfSetXmlUtf8Mode(0);
        m_sim.stop();
        EnvironmentTest::TearDown();
    }

    // The menu, "1" and Enter: the customer list.
    xfSubfileControlEx* openCustomerList()
    {
        EXPECT_TRUE(openDemoMenu(job));
        viewport = std::make_unique<xfFormatViewport>();
        showInHost(host, *viewport, job->GetRootFormat());
        host->activateWindow();
        auto* choice = host->findChild<xfEditControl*>(QStringLiteral("QVMENUFMTCHOICE"));
        EXPECT_NE(choice, nullptr);
        if (!choice)
            return nullptr;
        choice->SetControlFocus();
        QTest::keyClicks(choice, QStringLiteral("1"));
        QTest::keyClick(choice, Qt::Key_Return);
        QApplication::processEvents();
        return host->findChild<xfSubfileControlEx*>();
    }
    int count(const char* action) const { return simtest::countRequests(m_log, QLatin1String(action)); }

    GridSwitches switches;
    simtest::SimProcess m_sim;
    QString m_log;
    std::unique_ptr<xfJobModel> job;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<xfFormatViewport> viewport;
};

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
