// Versions and IBM i names, the user profile record and the gateway's
// server environment.
#include "EnvTestSupport.h"

#include "environment/xfGatewayNames.h"
#include "environment/xfProfileSettings.h"
#include "environment/xfHttpServerEnvironment.h"
#include "environment/xfUserProfile.h"

#include <QDir>
#include <QFileInfo>

namespace {

TEST(GatewayNames, VersionsCompareNumericallyPartByPart)
{
    struct Case { const char* a; const char* b; int sign; };
    const Case cases[] = {
        {"5.0.0.10", "5.0.0.2", 1},  {"5.0.0.5", "5.0.0.6", -1}, {"5.0.0.6", "5.0.0.6", 0},
        {"", "5.0.0.6", -1},         {"5.0", "5.0.0.0", 0},      {"4.00", "5.0.0.5", -1},
        {"5.1", "5.0.0.99", 1},      {"10.0", "9.9", 1},         {"5.0.0.6a", "5.0.0.6", 1},
    };
    for (const Case& c : cases) {
        const int r = xfCompareVersions(QString::fromLatin1(c.a), QString::fromLatin1(c.b));
        // The expression reduces the result to -1, 0 or 1, so the function may return a number of
        // any size.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
        // The swapped call must give the opposite sign; a comparison that is right in one
        // direction only would fail here.
        const int back = xfCompareVersions(QString::fromLatin1(c.b), QString::fromLatin1(c.a));
        EXPECT_EQ((back > 0) - (back < 0), -c.sign) << c.b << " vs " << c.a;
    }
}

TEST(GatewayNames, IbmiNamesAndQuotedLiterals)
{
    // Ten characters are the limit: QUOVANE400 just fits and QUOVANE4000 is one too long. A name
    // may start with $ or #, but not with a digit or a dot.
    for (const char* good : {"QUOVANE400", "QUOV4R0450", "$LIB", "#A@B_C.D", "Q"})
        EXPECT_TRUE(xfIsValidIbmiName(QString::fromLatin1(good))) << good;
    for (const char* bad : {"", "1LIB", "QUOVANE4000", "lower", "A/B", "..", "A B", "A'B", "LIB;DROP"})
        EXPECT_FALSE(xfIsValidIbmiName(QString::fromLatin1(bad))) << bad;
    // Each apostrophe is doubled without regard to its neighbours, so the pair in the input
    // becomes four. Quoting is therefore not repeatable: a text must pass through it exactly once.
    EXPECT_EQ(xfQuoteLiteralText(QStringLiteral("O'Hara''s")), QStringLiteral("O''Hara''''s"));
}

class UserProfileTest : public qv::test::EnvironmentTest
{
protected:
    // The fragment is put into the envelope unescaped, so a caller has to pass well-formed XML
    // with its group elements included.
    QString write(const QByteArray& userData)
    {
        const QString path = qv::test::freshFolder(QStringLiteral("usrprf")) + QStringLiteral("/usrprf.xml");
        qv::test::writeFile(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QVDOC><QVHEAD><ACTION>PROCEED</ACTION>"
                                  "</QVHEAD><QVUSRDTA>" + userData + "</QVUSRDTA></QVDOC>\n");
        return path;
    }
    // Returns the record's mode after the load, not a result of the load itself. The record is not
    // reset here, so repeated calls on one object show what accumulates.
    int load(xfUserProfile& p, const QByteArray& userData)
    {
        p.SetFilePath(write(userData));
        p.LoadXmlFile(0);
        return p.GetMode();
    }
};

TEST_F(UserProfileTest, TheFirstUsableModeCounts)
{
    // The field hostText is the value expected in the environment afterwards, while mode is the
    // one expected in the record.
    struct Case { const char* data; int mode; int hostText; };
    const Case cases[] = {
        // "T" in AODUSE wins over a later value in AODAZI.
        {"<AODUSE><QVMODE>T</QVMODE></AODUSE><AODAZI><QVMODE>X</QVMODE></AODAZI>", 1, 1},
        // A blank first value does not count; the second one does.
        {"<AODUSE><QVMODE> </QVMODE></AODUSE><AODAZI><QVMODE>Text</QVMODE></AODAZI>", 1, 1},
        {"<AODUSE><QVMODE>X</QVMODE></AODUSE><AODAZI><QVMODE>T</QVMODE></AODAZI>", 0, 0},
    };
    for (const Case& c : cases) {
        // Starts from the opposite of the expected value, so a case passes only if the load really
        // writes the environment's mode.
        m_env->m_hostTextMode = 1 - c.hostText;
        xfUserProfile p;
        EXPECT_EQ(load(p, c.data), c.mode) << c.data;
        EXPECT_EQ(m_env->m_hostTextMode, c.hostText) << c.data;
        EXPECT_EQ(p.Answer().m_actionCode, 1);
    }
}

// Three loads into one record: the first has no mode and leaves -1, the second sets 0 with "N",
// the third again has none and must keep that 0. The fields of the first two loads must still be
// there at the end.
TEST_F(UserProfileTest, AProfileWithoutModeKeepsTheEarlierModeAndLoadsNeverClear)
{
    xfUserProfile p;
    m_env->m_hostTextMode = 1;
    EXPECT_EQ(load(p, "<AODUSE><XODUSR>TESTER</XODUSR></AODUSE>"), -1);
    EXPECT_EQ(m_env->m_hostTextMode, 1);
    EXPECT_EQ(load(p, "<AODAZI><QVMODE>N</QVMODE><XODHTP>8443</XODHTP><XODSSL>S</XODSSL></AODAZI>"), 0);
    EXPECT_EQ(m_env->m_hostTextMode, 0);
    EXPECT_EQ(load(p, "<AODAZI><XODTIT>Company</XODTIT></AODAZI>"), 0);
    EXPECT_EQ(p.XODUSR, QStringLiteral("TESTER"));
    EXPECT_EQ(p.XODHTP, QStringLiteral("8443"));
    EXPECT_EQ(p.XODSSL, QStringLiteral("S"));
}

TEST_F(UserProfileTest, FieldsFollowTheirGroupsAndTheLaterGroupWins)
{
    // For fields the later group overwrites the earlier, so the title ends as "User"; for the mode
    // it is the first usable value that counts. A field is taken only from a group it belongs to,
    // and the group OTHER is not read at all.
    xfUserProfile p;
    load(p, "<AODAZI><XODTIT>Company</XODTIT><XODUSR>NOTHERE</XODUSR></AODAZI>"
            "<AODUSE><XODTIT>User</XODTIT><XODHTP>1</XODHTP><XODUSR>\n  <!-- c -->TESTER</XODUSR></AODUSE>"
            "<OTHER><XODCLI>X</XODCLI></OTHER>");
    EXPECT_EQ(p.XODTIT, QStringLiteral("User"));
    EXPECT_TRUE(p.XODHTP.isEmpty()); // not a field of the user's group
    EXPECT_TRUE(p.XODCLI.isEmpty());
    EXPECT_TRUE(p.XODUSR.isEmpty()); // its first non-blank child is a comment
}

TEST_F(UserProfileTest, AMissingFileChangesNothing)
{
    xfUserProfile p;
    // Points the record at the environment's own profile path, where this test has put no file.
    p.FormatLocalPathName();
    EXPECT_EQ(p.GetFilePath(), m_env->GetUserProfilePath());
    m_env->m_hostTextMode = 1;
    p.LoadXmlFile(0);
    // The answer keeps action code 0, whereas a file holding PROCEED gives 1; this is how a caller
    // can tell the two apart.
    EXPECT_EQ(p.Answer().m_actionCode, 0);
    EXPECT_EQ(p.GetMode(), -1);
    EXPECT_EQ(m_env->m_hostTextMode, 1);
}

class ServerEnvironmentTest : public qv::test::EnvironmentTest
{
protected:
    // The answer has to be decoded before LoadHeaderValues, which takes its values from it. True
    // means that the gateway counts as older.
    bool load(xfHttpServerEnvironment& s, const QByteArray& head)
    {
        const QByteArray doc = "<?xml version=\"1.0\"?><QVDOC><QVHEAD>" + head + "</QVHEAD></QVDOC>";
        s.m_answer.DecodeHostResponseBuffer(doc.constData(), doc.size());
        return s.LoadHeaderValues();
    }
};

TEST_F(ServerEnvironmentTest, TheBuildDecidesTheHostTextMode)
{
    struct Case { const char* head; bool older; int mode; };
    const Case cases[] = {
        {"<QUOVANE_VERSION>5.0.0.7</QUOVANE_VERSION>", true, 0}, // no build: older
        {"<QUOVANE_CGI_BUILD>5.0.0.6</QUOVANE_CGI_BUILD>", false, 1},
        {"<QUOVANE_CGI_BUILD>5.0.0.5</QUOVANE_CGI_BUILD>", true, 0},
        {"<QUOVANE_CGI_BUILD>5.0.0.10</QUOVANE_CGI_BUILD>", false, 1},
    };
    for (const Case& c : cases) {
        // The environment outlives the loop's turns, and an older build leaves 0 behind, so the
        // mode is set again for each case.
        m_env->m_hostTextMode = 1;
        xfHttpServerEnvironment s;
        EXPECT_EQ(load(s, c.head), c.older) << c.head;
        EXPECT_EQ(m_env->m_hostTextMode, c.mode) << c.head;
    }
}

TEST_F(ServerEnvironmentTest, ValuesNumbersAndTheClassicLook)
{
    // An installed client: the release folder goes below its install folder.
    QDir().mkpath(m_root + QStringLiteral("/install"));
    // The install folder must be known before the load, because the release folder is made below
    // it.
    xfWriteProfileString(QStringLiteral("QUOVANE400"), QStringLiteral("DirectoryInstallazione"),
                         m_root + QStringLiteral("/install"));
    xfHttpServerEnvironment s;
    EXPECT_EQ(s.m_serverPort, 4400);
    EXPECT_EQ(s.m_cgiAsciiCcsid, 819);
    load(s, "<QUOVANE_LIBRARY>QUOV4R0450</QUOVANE_LIBRARY>\n<SERVER_PORT>http</SERVER_PORT>"
            "<CGI_EBCDIC_CCSID> 1144</CGI_EBCDIC_CCSID><quovane_version>9</quovane_version>"
            "<SERVER_NAME>gw</SERVER_NAME>");
    // A port that is no number replaces the default 4400 with 0 instead of leaving it. The leading
    // blank in " 1144", by contrast, does no harm.
    EXPECT_EQ(s.m_serverPort, 0);
    EXPECT_EQ(s.m_cgiEbcdicCcsid, 1144);
    EXPECT_EQ(s.m_serverName, QStringLiteral("gw"));
    EXPECT_TRUE(s.m_gatewayVersion.isEmpty()); // names are case-sensitive
    EXPECT_EQ(m_env->m_integratedLook, 0);
    EXPECT_TRUE(QFileInfo(QDir(m_env->GetInstallDirectory()).filePath(QStringLiteral("QUOV4R0450"))).isDir());

    // A second answer overwrites only what it names.
    load(s, "<SERVER_SOFTWARE>x</SERVER_SOFTWARE>");
    EXPECT_EQ(s.m_serverName, QStringLiteral("gw"));
}

TEST_F(ServerEnvironmentTest, WithoutAnInstallFolderNoReleaseFolderIsMade)
{
    // No install folder is known (the test program is not the client): the
    // release folder would land wherever the process runs.
    ASSERT_TRUE(m_env->GetInstallDirectory().isEmpty());
    xfHttpServerEnvironment s;
    load(s, "<QUOVANE_LIBRARY>QUOV4R0450</QUOVANE_LIBRARY>");
    m_env->GetProgramDirectory();
    // A relative path, so this looks in the working directory of the test process.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("QUOV4R0450")));
}

TEST_F(ServerEnvironmentTest, ALibraryThatIsNoIbmiNameMakesNoFolder)
{
    xfHttpServerEnvironment s;
    // May be empty; QDir then takes the working directory, and the check below looks two levels
    // above that instead.
    const QString install = m_env->GetInstallDirectory();
    load(s, "<QUOVANE_LIBRARY>../../ESCAPE</QUOVANE_LIBRARY>");
    EXPECT_FALSE(QFileInfo::exists(QDir(install).filePath(QStringLiteral("../../ESCAPE"))));
}

} // namespace
