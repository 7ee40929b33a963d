// Start-up of the environment: installation identifier, job name rule and
// the host text with a port.
#include "EnvTestSupport.h"
#include "environment/xfEnvironmentLoading.h"
#include "environment/xfProfileSettings.h"
#include "environment/xfRegistryValue.h"
#include "host/xfXmlHelpers.h"

#include <QRegularExpression>

namespace {

using qv::test::EnvironmentTest;

// Reads the machine hive directly, so the checks see what start-up stored and not what the
// environment object holds in memory.
QString machineValue(const QString& relative)
{
    QString path;
    xfFormatProductKeyPath(path, relative);
    xfRegistryValue v;
    v.Open(path, QString(), 1, qv::platform::Hive::Machine);
    return v.GetValue();
}

TEST_F(EnvironmentTest, InstallationIdIsMadeOnceAndKept)
{
    // Set to 0 first, so that the 1 below proves that loading switches the mode.
    xfSetXmlUtf8Mode(0);
    xfLoadEnvironmentSettings(QStringLiteral("QUOVANE400"));
    EXPECT_EQ(xfGetXmlUtf8Mode(), 1);
    const QString id = m_env->GetInstallationId();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(id).hasMatch()) << id.toStdString();
    EXPECT_EQ(machineValue(QStringLiteral("MainSettings\\PrimaryInstallationCode")), id);
    EXPECT_EQ(machineValue(QStringLiteral("Quovane400\\CurrentVersion")), QStringLiteral("4.00.001"));
    const QString when = machineValue(QStringLiteral("MainSettings\\DateTime"));
    EXPECT_FALSE(when.isEmpty());

    // A new object on the same hives plays the next program start: its identifier can only come
    // from the registry, and the date must not be written again.
    xf400EnvironmentControl second;
    xfSetEnvironment(&second);
    xfLoadEnvironmentSettings(QStringLiteral("QUOVANE400"));
    EXPECT_EQ(second.GetInstallationId(), id);
    EXPECT_EQ(machineValue(QStringLiteral("MainSettings\\DateTime")), when);
    // Puts the fixture's object back before second goes out of scope; otherwise the global pointer
    // would refer to a destroyed object.
    xfSetEnvironment(m_env.get());
}

TEST_F(EnvironmentTest, EmptyJobAndUserGiveQvAndHostKeepsItsPort)
{
    xfWriteProfileString(QStringLiteral("SezioneClientServer"), QStringLiteral("Jobname"), QString());
    xfWriteProfileString(QStringLiteral("SezioneClientServer"), QStringLiteral("Username"), QString());
    xfWriteProfileString(QStringLiteral("SezioneClientServer"), QStringLiteral("Hostname"), QStringLiteral("srv:8080"));
    xfLoadEnvironmentSettings(QStringLiteral("QUOVANE400"));
    EXPECT_EQ(m_env->GetJobName(), QStringLiteral("QV"));
    // Loading leaves the port setting at 4400 although the stored text says 8080. Only the
    // combined text honours the port written in the host name.
    EXPECT_EQ(m_env->GetPort(), 4400);
    EXPECT_EQ(m_env->GetHostAndPort(), QStringLiteral("srv:8080"));
}

} // namespace
