// The user-interface environment signed on as QVDEMO to a simulator of the
// test's own, with its request log; the client's install folder recorded.
#pragma once

#include "common/SimHarness.h"
#include "environment/EnvTestSupport.h"
#include "environment/ui/xf400UIEnvironmentControl.h"
#include "environment/xfProfileSettings.h"
#include "environment/xfSessionConfig.h"
#include "host/xfXmlHelpers.h"

#include <QJsonObject>

#include <memory>

namespace qv::test {

// Starts a simulator for each test and gives a new user-interface environment the address and
// sign-on data to reach it. The simulator writes its requests to a log under the test's root
// folder, which requests() reads back so that a test can check what was sent. Session
// configuration and XML mode are process-wide, so they are set before the test and reset after it.
class UIEnvironmentSimTest : public EnvironmentTest
{
protected:
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        // A skip leaves SetUp at once but TearDown still runs, so TearDown has to cope with an
        // empty m_ui and a simulator that was not started.
        if (simtest::simulatorPath().isEmpty())
            GTEST_SKIP() << "no simulator";
        xfSetXmlUtf8Mode(1);
        xfCurrentSessionConfig() = xfSessionConfig();
        m_log = m_root + QStringLiteral("/requests.log");
        QString error;
        ASSERT_TRUE(m_sim.start({QStringLiteral("--log"), m_log}, &error)) << error.toStdString();
        m_ui = std::make_unique<xf400UIEnvironmentControl>();
        xfSetEnvironment(m_ui.get());
        m_ui->SetApplicationName(QStringLiteral("QUOVANE400"));
        m_ui->SetHost(QStringLiteral("127.0.0.1"));
        m_ui->SetPort(m_sim.port());
        m_ui->SetUser(QStringLiteral("QVDEMO"));
        m_ui->SetPassword(QStringLiteral("demo"));
        m_ui->SetJobName(QStringLiteral("QPADEV0001"));
        xfWriteProfileString(QStringLiteral("QUOVANE400"), QStringLiteral("DirectoryInstallazione"),
                             freshFolder(QStringLiteral("install")));
    }
    void TearDown() override
    {
        // The current environment is switched back before m_ui is deleted, so the global does not
        // outlive its object.
        xfSetEnvironment(m_env.get());
        m_ui.reset();
        xfCurrentSessionConfig() = xfSessionConfig();
        xfSetXmlUtf8Mode(0);
        m_sim.stop();
        EnvironmentTest::TearDown();
    }

    QList<QJsonObject> requests() const { return simtest::readRequestLog(m_log); }

    QString m_log;
    simtest::SimProcess m_sim;
    std::unique_ptr<xf400UIEnvironmentControl> m_ui;
};

} // namespace qv::test
