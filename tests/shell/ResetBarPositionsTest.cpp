// The environment's release with the reset-bar-positions flag: the tabbed
// layout loses its "Workspace" key, the other layouts their bar records.
#include "environment/ui/xf400UIEnvironmentControl.h"
#include "environment/xfProfileSettings.h"
#include "foundation/CQuovaneRegistry.h"
#include "platform/RegistryHive.h"

#include <gtest/gtest.h>

namespace {

using qv::platform::Hive;
using qv::platform::RegistryHive;

// Stores bar settings, destroys an environment with m_resetBarPositions set or clear, and checks
// what is left. The reset happens in the destruction, so the layout version and the flag have to
// be set before the pointer is released. Version 7 loses its whole "Workspace" key, while version
// 4 has these five records emptied.
const char* const kKeys[] = {"ToolBar", "MenuBar", "FKeysBarPosition", "OptionsBarPosition",
                             "ServicesCommandsBarPosition"};

QString appKey(const QString& application)
{
    return QStringLiteral("%1\\%2").arg(QString::fromLatin1(kMakerRootPath), application);
}

TEST(ResetBarPositionsTest, TheTabbedLayoutLosesItsWorkspaceKey)
{
    auto env = std::make_unique<xf400UIEnvironmentControl>();
    xfSetEnvironment(env.get());
    env->SetApplicationName(QStringLiteral("QVRESET7"));
    // Copied out now, because the environment is gone when the path is checked.
    const QString app = appKey(env->GetSettingsSection());
    RegistryHive hive(Hive::User);
    ASSERT_TRUE(hive.createKey(app + QStringLiteral("\\Workspace\\Bars")));
    ASSERT_TRUE(hive.writeString(app + QStringLiteral("\\Workspace\\Bars"), QStringLiteral("State"), QStringLiteral("x")));
    // A value beside "Workspace" shows that the reset leaves the rest of the application's key
    // alone.
    ASSERT_TRUE(hive.writeString(app, QStringLiteral("Keep"), QStringLiteral("y")));
    env->m_MainFrameVersion = 7;
    env->m_resetBarPositions = 1;
    env.reset();
    EXPECT_FALSE(hive.keyExists(app + QStringLiteral("\\Workspace")));
    QString kept;
    EXPECT_TRUE(hive.readString(app, QStringLiteral("Keep"), kept));
    xfSetEnvironment(nullptr);
}

TEST(ResetBarPositionsTest, OtherLayoutsEmptyTheFiveBarRecords)
{
    // Flag 0 is the counter-check: the same steps must then keep the records. Each flag has its
    // own application name, so the rounds do not share records.
    for (int flag : {0, 1}) {
        auto env = std::make_unique<xf400UIEnvironmentControl>();
        xfSetEnvironment(env.get());
        env->SetApplicationName(QStringLiteral("QVRESET%1").arg(flag));
        const QString section = env->GetSettingsSection();
        for (const char* key : kKeys)
            xfWriteProfileString(section, QString::fromLatin1(key), QStringLiteral("2;0;59419;0.500000;63"));
        env->m_MainFrameVersion = 4;
        env->m_resetBarPositions = flag;
        env.reset();

        // The first environment is destroyed, so a second one under the same section is registered
        // for reading back.
        auto reader = std::make_unique<xf400UIEnvironmentControl>();
        xfSetEnvironment(reader.get());
        reader->SetApplicationName(section);
        // The default "?" tells an emptied record from a missing one: with the flag set the text
        // must be empty, not "?".
        for (const char* key : kKeys)
            EXPECT_EQ(xfGetProfileString(section, QString::fromLatin1(key), QStringLiteral("?")),
                      flag ? QString() : QStringLiteral("2;0;59419;0.500000;63"))
                << key << " flag " << flag;
        reader.reset();
        xfSetEnvironment(nullptr);
    }
}

} // namespace
