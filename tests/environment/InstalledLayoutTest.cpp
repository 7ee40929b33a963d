// The component lookup in an installed client: our own component programs
// live in lib/quovane400 beside the bin folder (or at the install prefix),
// while a build tree keeps them beside the client and a registration still
// wins over both. With QV_TEST_INSTALL_PREFIX set (scripts/package-check
// after a real `cmake --install`), the per-user case runs against that
// prefix instead of a fixture.
#include "EnvTestSupport.h"
#include "environment/xfComponentPaths.h"
#include "environment/xfProfileSettings.h"
#include "foundation/CQuovaneRegistry.h"
#include "host/xfSignOnServices.h"
#include "platform/ProductRoots.h"

#include <QFile>
#include <QFileInfo>

namespace {

struct CapturedMessages : xfSignOnServices {
    QStringList texts;
    int MessageBox(const QString& text, int) override
    {
        texts << text;
        return Ok;
    }
};

// An executable stand-in for one of our programs.
void makeProgram(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(qv::test::writeFile(path, "#!/bin/sh\nexit 0\n"));
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
}

class InstalledLayoutTest : public qv::test::EnvironmentTest
{
protected:
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        xfSetSignOnServices(&messages);
    }
    void TearDown() override
    {
        xfSetSignOnServices(nullptr);
        setenv("QV_INSTALL_PREFIX", (qv::test::isolatedRoot() + QStringLiteral("/prefix")).toLocal8Bit().constData(),
               1);
        EnvironmentTest::TearDown();
    }
    // The client's folder as the lookup sees it; the environment object
    // keeps the first answer, so each case takes a fresh one.
    void useInstallFolder(const QString& bin)
    {
        m_env = std::make_unique<xf400EnvironmentControl>();
        xfSetEnvironment(m_env.get());
        m_env->SetApplicationName(QStringLiteral("QUOVANE400"));
        xfWriteProfileString(QStringLiteral("QUOVANE400"), QStringLiteral("DirectoryInstallazione"), bin);
    }
    CapturedMessages messages;
};

} // namespace

TEST(InstalledFolders, BesideTheProgramFolderThenAtThePrefix)
{
    setenv("QV_INSTALL_PREFIX", "/usr", 1);
    struct Case {
        const char* programFolder;
        QStringList expected;
    };
    const Case cases[] = {
        {"/home/u/.local/bin", {"/home/u/.local/lib/quovane400", "/usr/lib/quovane400"}},
        {"/usr/bin", {"/usr/lib/quovane400"}},
        {"/usr/bin/", {"/usr/lib/quovane400"}},
        {"", {"/usr/lib/quovane400"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qv::platform::installedFolders(QLatin1String(c.programFolder),
                                                 QString::fromLatin1(qv::platform::kPrivateProgramsFolder)),
                  c.expected)
            << c.programFolder;
    EXPECT_EQ(qv::platform::installedFolders(QStringLiteral("/opt/q/bin"),
                                             QString::fromLatin1(qv::platform::kTranslationsFolder)),
              (QStringList{QStringLiteral("/opt/q/share/quovane400/translations"),
                           QStringLiteral("/usr/share/quovane400/translations")}));
    setenv("QV_INSTALL_PREFIX", (qv::test::isolatedRoot() + QStringLiteral("/prefix")).toLocal8Bit().constData(), 1);
}

TEST_F(InstalledLayoutTest, PerUserInstallFindsItsComponentPrograms)
{
    // Nothing registered, no gateway: the lookup must find the installed
    // file as it stands.
    QString prefix = qEnvironmentVariable("QV_TEST_INSTALL_PREFIX");
    if (prefix.isEmpty()) {
        prefix = qv::test::freshFolder(QStringLiteral("local"));
        makeProgram(prefix + QStringLiteral("/bin/Quovane400"));
        makeProgram(prefix + QStringLiteral("/lib/quovane400/qv-sqlrun"));
    }
    useInstallFolder(prefix + QStringLiteral("/bin"));
    QString path;
    ASSERT_EQ(m_env->GetComponentPath(2, path, 1), 1) << messages.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(QFileInfo(path).canonicalFilePath(),
              QFileInfo(prefix + QStringLiteral("/lib/quovane400/qv-sqlrun")).canonicalFilePath());
    EXPECT_TRUE(messages.texts.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(prefix + QStringLiteral("/bin/qv-sqlrun"))) << "nothing was put in the bin folder";
}

TEST_F(InstalledLayoutTest, WhereEachOwnProgramIsFound)
{
    // A layout with the program in several places: which one the lookup
    // takes, by the places that hold it.
    const QString local = qv::test::freshFolder(QStringLiteral("local"));
    const QString other = qv::test::freshFolder(QStringLiteral("otherprefix"));
    const QString registered = qv::test::freshFolder(QStringLiteral("registered")) + QStringLiteral("/qv-objbroker");
    makeProgram(registered);
    setenv("QV_INSTALL_PREFIX", other.toLocal8Bit().constData(), 1);

    struct Case {
        const char* name;
        bool inBin;      // the build tree's place, beside the client
        bool inLib;      // <bin>/../lib/quovane400
        bool atPrefix;   // <prefix>/lib/quovane400
        bool registered; // a registration of the component
        const char* expected; // "bin", "lib", "prefix", "registered" or "" (not found)
    };
    const Case cases[] = {
        {"installed beside the client", false, true, false, false, "lib"},
        {"installed wins over the build tree", true, true, false, false, "lib"},
        {"build tree", true, false, false, false, "bin"},
        {"prefix when beside has none", false, false, true, false, "prefix"},
        {"beside before the prefix", false, true, true, false, "lib"},
        {"build tree before an install at the prefix", true, false, true, false, "bin"},
        {"nowhere", false, false, false, false, ""},
        // Last: a registration is not taken back.
        {"registration wins", true, true, true, true, "registered"},
    };
    for (const Case& c : cases) {
        const QString root = qv::test::freshFolder(QStringLiteral("layout"));
        const QString bin = root + QStringLiteral("/bin");
        QDir().mkpath(bin);
        QDir(other).removeRecursively();
        QDir().mkpath(other);
        if (c.inBin)
            makeProgram(bin + QStringLiteral("/qv-objbroker"));
        if (c.inLib)
            makeProgram(root + QStringLiteral("/lib/quovane400/qv-objbroker"));
        if (c.atPrefix)
            makeProgram(other + QStringLiteral("/lib/quovane400/qv-objbroker"));
        useInstallFolder(bin);
        if (c.registered) {
            ASSERT_TRUE(xfSetApplicationInstallInfo(QStringLiteral("QSOBROKER"), QFileInfo(registered).absolutePath(),
                                                    QStringLiteral("qv-objbroker")));
        }
        const QString expected = QLatin1String(c.expected);
        const QString want = expected == QLatin1String("lib")          ? root + QStringLiteral("/lib/quovane400/qv-objbroker")
                             : expected == QLatin1String("bin")        ? bin + QStringLiteral("/qv-objbroker")
                             : expected == QLatin1String("prefix")     ? other + QStringLiteral("/lib/quovane400/qv-objbroker")
                             : expected == QLatin1String("registered") ? registered
                                                                       : QString();
        messages.texts.clear();
        QString path;
        const int found = m_env->GetComponentPath(1, path, 1);
        EXPECT_EQ(found, want.isEmpty() ? 0 : 1) << c.name;
        if (!want.isEmpty()) {
            EXPECT_EQ(QDir::cleanPath(path), QDir::cleanPath(want)) << c.name;
            EXPECT_TRUE(messages.texts.isEmpty()) << c.name;
        } else {
            EXPECT_EQ(messages.texts, QStringList{QStringLiteral("Error access component code 1")}) << c.name;
        }
    }
}
