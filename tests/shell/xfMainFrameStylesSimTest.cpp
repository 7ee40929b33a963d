// The main frame's visual style against the gateway simulator: the default
// style first, the host's styles folder only in the integrated look, and
// the large-icon check only while the setting does not know the icons.
#include "common/SimHarness.h"
#include "environment/EnvTestSupport.h"
#include "environment/xfDrawingStyles.h"
#include "environment/xfProfileSettings.h"
#include "shell/xfMainFrame.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>

using namespace qv::test;

namespace {

// Every test here gets its own simulator process. Its request log and its IFS root both lie under
// m_root, so a test can plant host files before the frame runs and afterwards read what the frame
// asked for.
class MainFrameStylesSimTest : public EnvironmentTest
{
protected:
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        // The skip leaves SetUp before the simulator starts, yet gtest still runs TearDown, so
        // m_sim.stop() must also cope with a process that was not started.
        if (simtest::simulatorPath().isEmpty())
            GTEST_SKIP() << "no simulator";
        m_ifs = m_root + QStringLiteral("/ifs");
        m_log = m_root + QStringLiteral("/requests.log");
        QString error;
        ASSERT_TRUE(m_sim.start({QStringLiteral("--log"), m_log, QStringLiteral("--ifs-root"), m_ifs}, &error))
            << error.toStdString();
        m_env->SetUser(QStringLiteral("QVDEMO"));
        m_env->SetPassword(QStringLiteral("demo"));
        m_env->SetHost(QStringLiteral("127.0.0.1"));
        m_env->SetPort(m_sim.port());
        m_env->SetHttpPort(m_sim.port());
        // The value 9 planted here is what the integrated-look test expects back as the alternate
        // row of style IP.
        hostFile(QStringLiteral("/quovane400/styles/default.xml"), "<XFGSTYLE><GRIDALTCLR>9</GRIDALTCLR></XFGSTYLE>");
    }
    void TearDown() override
    {
        m_sim.stop();
        EnvironmentTest::TearDown();
    }
    // Takes an absolute host path and hangs it below m_ifs: /quovane400/res/about32.zdf becomes
    // m_root/ifs/quovane400/res/about32.zdf. The folders are made first, because opening a file
    // for writing does not create them.
    void hostFile(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(m_ifs + path).absolutePath());
        writeFile(m_ifs + path, bytes);
    }
    // "ACTION object" of every request with an object, in order.
    QStringList requests() const
    {
        QStringList out;
        for (const QJsonObject& o : simtest::readRequestLog(m_log))
            if (o.contains(QStringLiteral("object")))
                out << o.value(QStringLiteral("action")).toString() + QLatin1Char(' ')
                           + o.value(QStringLiteral("object")).toString();
        return out;
    }

    simtest::SimProcess m_sim;
    QString m_ifs, m_log;
};

TEST_F(MainFrameStylesSimTest, TheIntegratedLookBuildsTheDefaultStyleThenDownloadsTheHostStyles)
{
    m_env->m_integratedLook = 1;
    xfMainFrame frame;
    frame.ApplyVisualStyle();
    xfDrawingStyles& styles = m_env->GetDrawingStyles();
    // Fatal on purpose: the lines below index the list and follow the found style's pointer.
    ASSERT_GE(styles.GetSize(), 2);
    EXPECT_EQ(styles.GetAt(0)->m_name, QStringLiteral("DEFAULT"));
    ASSERT_NE(styles.FindStyle(QStringLiteral("IP")), nullptr);
    EXPECT_EQ(styles.FindStyle(QStringLiteral("IP"))->m_alternateRow, 9u);
    const QStringList asked = requests();
    EXPECT_TRUE(asked.contains(QStringLiteral("GETDIRFL /quovane400/styles"))) << asked.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(asked.contains(QStringLiteral("GETIFSOBJ /quovane400/styles/default.xml")));
}

TEST_F(MainFrameStylesSimTest, TheClassicLookAsksTheGatewayForNothing)
{
    m_env->m_integratedLook = 0;
    xfMainFrame frame;
    frame.ApplyVisualStyle();
    frame.ReadIconSettings();
    xfDrawingStyles& styles = m_env->GetDrawingStyles();
    ASSERT_EQ(styles.GetSize(), 1);
    EXPECT_EQ(styles.GetAt(0)->m_name, QStringLiteral("DEFAULT"));
    // Reads the raw log rather than requests(), which drops entries without an object and so could
    // not prove silence.
    EXPECT_EQ(simtest::readRequestLog(m_log).size(), 0);
    m_env->m_integratedLook = 1;
}

TEST_F(MainFrameStylesSimTest, TheIconSettingAsksForTheLargeIconsOnlyWhileItIsOff)
{
    m_env->m_integratedLook = 1;
    // The content does not matter: the one logged request with an object is GETIFSOINFO, so the
    // file only has to exist.
    hostFile(QStringLiteral("/quovane400/res/about32.zdf"), "ZDF");
    xfMainFrame frame;
    frame.ReadIconSettings();
    EXPECT_EQ(m_env->m_largeIconFlag, 1);
    EXPECT_EQ(requests(), QStringList{QStringLiteral("GETIFSOINFO /quovane400/res/about32.zdf")});
    // The setting now knows them: the next start asks nothing.
    frame.ReadIconSettings();
    // The flag is still 1 and the log still holds the one request from the first call, so the
    // second call was answered locally.
    EXPECT_EQ(m_env->m_largeIconFlag, 1);
    EXPECT_EQ(requests().size(), 1);
}

} // namespace
