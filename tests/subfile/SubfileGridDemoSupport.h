#pragma once

// The demo program's customer list against the gateway simulator: the
// environment signed on as the demo user, the menu shown in a plain host
// widget, "1" and Enter, and the subfile grid the format viewport creates
// for the list's subfile.

#include "SubfileGridTestSupport.h"

#include "common/SimHarness.h"
#include "controls/xfEditControl.h"
#include "environment/EnvTestSupport.h"
#include "host/xfUserProfileRequest.h"
#include "host/xfXmlHelpers.h"
#include "model/xfSubfileModelEx.h"
#include "queries/core/xfJobModel.h"
#include "views/DemoSimSupport.h"
#include "views/xfFormatViewport.h"
#include "host/xfSystemCredentials.h"
#include "environment/xfHostListSessions.h"
#include "environment/xfQvCmdMap.h"
#include "host/xfQuovane400Session.h"
#include <QFile>

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace qv::test {

class SubfileGridDemoSim : public DemoViewSimTest
{
protected:
    void SetUp() override
    {
        DemoViewSimTest::SetUp();
        if (!IsSkipped())
            xfInstallSubfileGrid();
    }

    // The menu, "1" and Enter: the customer list, opened afresh (the screen
    // and job of an earlier opening go first).
    xfSubfileControlEx* openCustomerList()
    {
        viewport.reset();
        host.reset();
        job.reset();
        viewport = std::make_unique<xfFormatViewport>();
        const ::testing::AssertionResult opened = openDemoCustomerList(job, host, *viewport);
        EXPECT_TRUE(opened);
        return opened ? host->findChild<xfSubfileControlEx*>() : nullptr;
    }

    // Signed on as the demo signs on: the user's profile is read under the
    // gateway's system user, and its QVMODE "T" turns on the mode where
    // lists read their own pages.
    void readDemoProfile()
    {
        m_env->SetSystemPassword(QStringLiteral("system"));
        xfBindSystemPassword(QStringLiteral("127.0.0.1:%1").arg(m_sim.port()), true);
        ASSERT_EQ(xf400LoadUserProfile(QStringLiteral("127.0.0.1:%1").arg(m_sim.port()), QStringLiteral("QVDEMO")), 1);
        ASSERT_TRUE(m_env->IsPivoraMode());
    }

    // The host's command lists as the sign-on reads them: `xml` (when
    // given) becomes the gateway's list in the simulator's data folder
    // `data`, and yesterday's copy is read again from the host.
    void loadHostCommands(const QString& data, const char* xml)
    {
        if (xml) {
            QFile file(data + QStringLiteral("/lists/qvcmd.xml"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(xml);
        }
        xfQvCmdMap& map = xfGetCommandMap();
        if (!map.m_commandsPath.isEmpty())
            QFile::remove(map.m_commandsPath);
        map.RemoveAll();
        auto session = xfOpenEnvironmentSession();
        ASSERT_TRUE(session);
        xfLoadHostDictionaries(*session);
        ASSERT_FALSE(xfGetCommandMap().m_all.empty());
    }
    GridSwitches switches;
};

// The customer list open in its grid; its columns found by field name.
class CustomerListGridTest : public SubfileGridDemoSim
{
protected:
    void SetUp() override
    {
        SubfileGridDemoSim::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        grid = openCustomerList();
        ASSERT_NE(grid, nullptr);
        model = grid->GetSubfileModelEx();
        ASSERT_NE(model, nullptr);
    }

    // The list opened again once the host's command lists are `xml` (in the
    // simulator's data folder `data`): the answer marks each cell with the
    // commands that take it.
    void reopenWithCommands(const QString& data, const char* xml)
    {
        loadHostCommands(data, xml);
        if (HasFatalFailure())
            return;
        grid = openCustomerList();
        ASSERT_NE(grid, nullptr);
        model = grid->GetSubfileModelEx();
        ASSERT_NE(model, nullptr);
    }

    int columnOf(const char* name) const
    {
        for (int c = 1; c < grid->GetColCount(); ++c)
            if (xfFieldModel* f = model->GetColumnCellField(c - 1); f && f->m_Name == QLatin1String(name))
                return c;
        return -1;
    }

    xfSubfileControlEx* grid = nullptr;
    xfSubfileModelEx* model = nullptr;
};

} // namespace qv::test
