/*
 * Checks how the environment object turns the values it is given into host texts, folder paths,
 * profile lists, timer events and picture marks. A test typically stores something through a
 * setter or the profile, makes a call, and reads the result back through a getter, the registry
 * hive or the disk. The fixture registers a fresh object on fresh hives for each test, and the
 * model services answer from that registered object. Within a test the steps build on each other,
 * so their order matters. The timer clock is shared by the process and must be put back by the
 * test that sets it.
 */
#include "EnvTestSupport.h"

#include "environment/xfEnvironmentHelpers.h"
#include "environment/xfProfileSettings.h"
#include "model/xfFieldModel.h"
#include "model/xfModelServices.h"
#include "platform/Seams.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <sys/stat.h>

namespace qv::test {
namespace {

class Environment : public EnvironmentTest {};

TEST_F(Environment, HostAndPort)
{
    // With no host the result is empty, not a lone ":4400".
    EXPECT_EQ(m_env->GetHostAndPort(), QString());
    EXPECT_EQ(m_env->GetHost(), QString());

    m_env->SetHost(QStringLiteral("srv"));
    EXPECT_EQ(m_env->GetHostAndPort(), QStringLiteral("srv:4400"));
    EXPECT_EQ(m_env->GetHost(), QStringLiteral("srv:4400"));

    // A port inside the host text wins both ways: SetHost replaces 9999 with 8080, and the later
    // SetPort(1) does not alter the combined text.
    m_env->SetPort(9999);
    m_env->SetHost(QStringLiteral("srv:8080"));
    EXPECT_EQ(m_env->GetPort(), 8080);
    m_env->SetPort(1);
    EXPECT_EQ(m_env->GetHostAndPort(), QStringLiteral("srv:8080"));

    m_env->SetHost(QStringLiteral("srv:81"));
    EXPECT_EQ(m_env->GetPort(), 81);
    EXPECT_EQ(m_env->GetHost(), QStringLiteral("srv:81"));
    // Unlike GetHost and the base address, this form ignores the 81 in the host text and gives
    // 4400.
    EXPECT_EQ(m_env->GetHostPortString(), QStringLiteral("srv:4400"));
    EXPECT_EQ(m_env->GetBaseUrl(), QStringLiteral("http://srv:81/quovane400p/qsxhtml09.pgm"));
    m_env->SetSSL(1);
    EXPECT_EQ(m_env->GetBaseUrl(), QStringLiteral("https://srv:81/quovane400p/qsxhtml09.pgm"));

    // Blanks are removed inside the job name too, not just at its ends.
    m_env->SetJobName(QStringLiteral(" Q V 1 "));
    EXPECT_EQ(m_env->GetJobName(), QStringLiteral("QV1"));
    m_env->SetUser(QStringLiteral("USER  "));
    EXPECT_EQ(m_env->GetUser(), QStringLiteral("USER"));

    // The models see the same connection through their services.
    EXPECT_EQ(xfGetModelServices().GetHostAndPort(), QStringLiteral("srv:81"));
    EXPECT_EQ(xfGetModelServices().GetUser(), QStringLiteral("USER"));
    EXPECT_TRUE(xfGetModelServices().IsHttps());
}

TEST_F(Environment, LocaleSeparators)
{
    QLocale german(QLocale::German, QLocale::Germany);
    m_env->LoadLocaleSeparators(&german);
    EXPECT_EQ(m_env->GetDecimalSeparator(), QLatin1Char(','));
    EXPECT_EQ(m_env->GetThousandsSeparator(), QLatin1Char('.'));
    EXPECT_EQ(m_env->GetDateSeparator(), QLatin1Char('.'));
    EXPECT_EQ(xfGetModelServices().DecimalSeparator(), QLatin1Char(','));

    // A second load must replace the German values, not just fill empty ones.
    QLocale c(QLocale::C);
    m_env->LoadLocaleSeparators(&c);
    EXPECT_EQ(m_env->GetDecimalSeparator(), QLatin1Char('.'));
}

// The list starts full with h1 to h20. H3:4400 counts as the known h3, since case and the usual
// port make no difference, so the list stays as it is while the last used host is still saved as
// typed. A really new host overwrites entry 20, and the next new one overwrites it again.
TEST_F(Environment, HostListAddsOnlyNewHostsAndReplacesTheTwentieth)
{
    for (int n = 1; n <= 20; ++n)
        xfWriteProfileString(QStringLiteral("SezioneUtente"), QStringLiteral("Host%1").arg(n),
                             QStringLiteral("h%1").arg(n));
    m_env->SetHost(QStringLiteral("H3:4400"));
    m_env->SaveHostList();
    QStringList list;
    m_env->LoadHostList(list);
    EXPECT_EQ(list.size(), 20);
    EXPECT_EQ(list[19], QStringLiteral("h20"));
    EXPECT_EQ(xfGetProfileString(QStringLiteral("SezioneClientServer"), QStringLiteral("Hostname"), QString()),
              QStringLiteral("H3:4400"));

    m_env->SetHost(QStringLiteral("new:81"));
    m_env->SaveHostList();
    list.clear();
    m_env->LoadHostList(list);
    // The system keeps its port (not the usual 4400) and its scheme.
    EXPECT_EQ(list[19], QStringLiteral("new:81"));
    m_env->SetSSL(1);
    m_env->SetHost(QStringLiteral("secure:8443"));
    m_env->SaveHostList();
    list.clear();
    m_env->LoadHostList(list);
    EXPECT_EQ(list[19], QStringLiteral("https://secure:8443"));
    EXPECT_EQ(xfGetProfileString(QStringLiteral("SezioneClientServer"), QStringLiteral("Hostname"), QString()),
              QStringLiteral("https://secure:8443"));
}

TEST_F(Environment, SystemNamesKeepPortAndScheme)
{
    struct Case {
        const char* typed;
        const char* hostText;
        int ssl;
    };
    for (const Case& c : {Case{"as400", "as400", -1}, Case{"as400:8080", "as400:8080", -1},
                          Case{" https://as400:8443 ", "as400:8443", 1}, Case{"HTTPS://as400", "as400", 1},
                          Case{"http://as400:81/", "as400:81", 0}, Case{"https://[::1]:8443/x", "[::1]:8443", 1}}) {
        // 7 is none of the expected results, so the -1 for a name without a scheme must really
        // have been written. http gives 0 and https gives 1, in either case of letters. Blanks
        // around the name and anything from the slash after the host on are dropped, and the
        // colons inside [::1] are not taken for a port.
        int ssl = 7;
        EXPECT_EQ(xf400EnvironmentControl::SplitSystemName(QString::fromLatin1(c.typed), &ssl),
                  QString::fromLatin1(c.hostText))
            << c.typed;
        EXPECT_EQ(ssl, c.ssl) << c.typed;
    }
    // The usual port 4400 is left out of the name; any other port is kept.
    EXPECT_EQ(xf400EnvironmentControl::SystemName(QStringLiteral("as400:4400"), false), QStringLiteral("as400"));
    EXPECT_EQ(xf400EnvironmentControl::SystemName(QStringLiteral("as400:8443"), true),
              QStringLiteral("https://as400:8443"));
}

TEST_F(Environment, RecentProgramsMoveToTheFrontAndKeepThirteen)
{
    m_env->SetCurrentApplication(QStringLiteral("APP"));
    for (int n = 1; n <= 5; ++n)
        m_env->AddRecentProgram(QStringLiteral("P%1").arg(n));
    QStringList list;
    m_env->LoadRecentPrograms(list);
    EXPECT_EQ(list, QStringList({"P5", "P4", "P3", "P2", "P1"}));
    m_env->AddRecentProgram(QStringLiteral("P3"));
    list.clear();
    m_env->LoadRecentPrograms(list);
    EXPECT_EQ(list, QStringList({"P3", "P5", "P4", "P2", "P1"}));
    // Fifteen more names make twenty different ones, so the seven oldest fall out and P20 down to
    // P8 remain.
    for (int n = 6; n <= 20; ++n)
        m_env->AddRecentProgram(QStringLiteral("P%1").arg(n));
    list.clear();
    m_env->LoadRecentPrograms(list);
    EXPECT_EQ(list.size(), 13);
    EXPECT_EQ(list.first(), QStringLiteral("P20"));
}

TEST_F(Environment, FoldersFollowUserAndHost)
{
    m_env->SetUser(QStringLiteral("U"));
    m_env->SetHost(QStringLiteral("host7:4400"));
    const QString data = m_env->GetDataDirectory();
    EXPECT_TRUE(data.endsWith(QStringLiteral("/Quovane400")));
    // The folder is named after the host without its port.
    EXPECT_EQ(m_env->GetUserXmlDirectory(), data + QStringLiteral("/Xml/U/host7"));
    EXPECT_TRUE(QFileInfo(m_env->GetLogDirectory()).isDir());
    EXPECT_EQ(m_env->GetLogDirectory(), data + QStringLiteral("/Xml/U/host7/Log"));

    // A host name never climbs out of the data folder.
    m_env->SetHost(QStringLiteral("../../etc:4400"));
    EXPECT_EQ(m_env->GetUserXmlDirectory(), data + QStringLiteral("/Xml/U/etc"));
    // Nothing usable is left of "..", so an underscore takes its place and the path keeps its
    // depth.
    m_env->SetHost(QStringLiteral(".."));
    EXPECT_EQ(m_env->GetUserXmlDirectory(), data + QStringLiteral("/Xml/U/_"));

    const QString base = freshFolder();
    m_env->CreateDirectoryPath(base + QStringLiteral("/a/b/c"));
    EXPECT_TRUE(QFileInfo(base + QStringLiteral("/a/b/c")).isDir());
    // The result tells whether the folder had to be made: 0 for one that was there, 1 for a new
    // one.
    EXPECT_EQ(m_env->EnsureDirectory(base + QStringLiteral("/a")), 0);
    EXPECT_EQ(m_env->EnsureDirectory(base + QStringLiteral("/d")), 1);

    writeFile(base + QStringLiteral("/a/b/f.txt"), "x");
    // With 1 as the second argument the folder itself stays and only its contents go, subfolders
    // included.
    m_env->DeleteDirectoryTree(base + QStringLiteral("/a"), 1);
    EXPECT_TRUE(QFileInfo(base + QStringLiteral("/a")).isDir());
    EXPECT_TRUE(QDir(base + QStringLiteral("/a")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
}

TEST_F(Environment, TheTemporaryFolderIsPrivateAndGoesWithTheEnvironment)
{
    const QString temp = m_env->GetTempDirectory();
    EXPECT_TRUE(QFileInfo(temp).fileName().startsWith(QStringLiteral("@QV")));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(temp).constData(), &st), 0);
    // The mask leaves just the permission bits, as st_mode also holds the file type. Only the
    // owner may enter the folder.
    EXPECT_EQ(st.st_mode & 0777, mode_t(0700));
    // The platform's temporary folder is the environment's.
    EXPECT_EQ(qv::platform::clientTempFolder(), temp);
    writeFile(temp + QStringLiteral("/usrprf.xml"), "x");
    EXPECT_EQ(m_env->GetUserProfilePath(), temp + QStringLiteral("/usrprf.xml"));
    // Unregistered before it is destroyed, so no global caller can reach a dead object. The file
    // written above means that the clean-up has to remove a folder that is not empty.
    xfSetEnvironment(nullptr);
    m_env.reset();
    EXPECT_FALSE(QFileInfo::exists(temp));
}

// The host is set without a port, yet the key ends in srv:4400. The default 001 differs from 007,
// so the value must have been stored.
TEST_F(Environment, InformationSystemIsSavedPerHost)
{
    m_env->SetHost(QStringLiteral("srv"));
    m_env->SaveInformationSystem(QStringLiteral("007"), 1);
    EXPECT_EQ(m_env->GetInformationSystem(), QStringLiteral("007"));
    EXPECT_EQ(xfGetProfileString(QStringLiteral("SezioneApplicazioni"), QStringLiteral("LastInformationSystem-srv:4400"),
                                 QStringLiteral("001")),
              QStringLiteral("007"));
}

TEST_F(Environment, InstallDirectoryLosesTrailingSeparatorsAndFillsTheOtherValues)
{
    xfWriteProfileString(QStringLiteral("QUOVANE400"), QStringLiteral("DirectoryInstallazione"),
                         QStringLiteral("/opt/qv//"));
    // This call does the work: it strips both slashes, writes the shortened path back and fills in
    // the other values. The hive checks below depend on it having run.
    EXPECT_EQ(m_env->GetInstallDirectory(), QStringLiteral("/opt/qv"));
    EXPECT_EQ(hiveValue(qv::platform::Hive::Machine, appKey(), QStringLiteral("DirectoryInstallazione")),
              QStringLiteral("/opt/qv"));
    EXPECT_EQ(hiveValue(qv::platform::Hive::Machine, appKey(), QStringLiteral("InstallDirectory")),
              QStringLiteral("/opt/qv"));
    EXPECT_EQ(hiveValue(qv::platform::Hive::Machine, appKey(), QStringLiteral("FileName")),
              QStringLiteral("QUOVANE400.EXE"));
    EXPECT_EQ(m_env->GetProgramDirectory(), QStringLiteral("/opt/qv"));
}

TEST_F(Environment, TimerEventWithPeriod998FiresAtTheFirstPollThenAfterMoreThan999Seconds)
{
    // Static because the clock function captures nothing and can only reach a variable of static
    // lifetime.
    static qint64 now = 0;
    now = 100000;
    xfTimerEvent::SetClock([] { return now; });
    auto event = std::make_unique<xfTimerEvent>(4, 0, 0, nullptr, 998, 1, 1);
    // Ownership moves to the environment in the next step; the raw pointer is kept to look at the
    // period afterwards.
    xfTimerEvent* raw = event.get();
    ASSERT_EQ(m_env->AddTimerEvent(std::move(event)), 1);

    std::vector<xfTimerEvent*> due;
    xfCollectDueTimerEvents(*m_env, due);
    ASSERT_EQ(due.size(), 1u);
    // The first poll reports the event at once and turns the period 998 into 999, which the later
    // polls use.
    EXPECT_EQ(raw->GetPeriod(), 999);

    // Exactly 999 seconds have passed, which is not yet more than the period. One second further,
    // at 1000, the event is due.
    now += 999;
    due.clear();
    xfCollectDueTimerEvents(*m_env, due);
    EXPECT_TRUE(due.empty());

    now += 1;
    xfCollectDueTimerEvents(*m_env, due);
    EXPECT_EQ(due.size(), 1u);
    // The clock belongs to the class, not to the event, and would otherwise stay in force for
    // later tests.
    xfTimerEvent::SetClock({});
}

TEST_F(Environment, ImageFieldsShowThePlaceholderOfTheirLinksKind)
{
    // The environment's field services answer the field models: an image
    // link shows the missing-picture mark until it is fetched, a command
    // link its own mark (the link's own rules are the link object's tests).
    const struct {
        const char* link;
        const char* bitmap;
    } cases[] = {
        {"/QUOVANE400/IMAGES/LOGO.GIF", "#BMP(2029)"},
        {"exec://CALL PGM(X)", "#BMP(2025)"},
        {"http://www.example.org/a.png", "#BMP(2029)"},
    };
    for (const auto& c : cases) {
        // A new field and an empty text for each link, so a mark cannot be left over from the case
        // before.
        xfFieldModel field;
        QString bitmap;
        field.FormatImageValue(bitmap, QString::fromLatin1(c.link), -1);
        EXPECT_EQ(bitmap, QString::fromLatin1(c.bitmap)) << c.link;
    }
}

} // namespace
} // namespace qv::test
