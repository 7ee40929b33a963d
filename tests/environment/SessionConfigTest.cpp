// Loading the session configurations of "qvxparms.xml" and the current one
// that request builders read.
#include "EnvTestSupport.h"

#include "environment/xfProfileSettings.h"
#include "environment/xfSessionConfig.h"
#include "host/xfRequestConfig.h"

#include <QDir>
#include <QFile>

using namespace qv::test;

namespace {

// Gives each test an empty install folder, a user and a local host, and a way to place the
// configuration file where LoadXmlFile looks for it.
class SessionConfigTest : public EnvironmentTest
{
protected:
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        // An install folder of the test's own: the program folder (where a
        // test file may lie) is never the build tree.
        xfWriteProfileString(QStringLiteral("QUOVANE400"), QStringLiteral("DirectoryInstallazione"),
                             m_root + QStringLiteral("/install"));
        QDir().mkpath(m_root + QStringLiteral("/install"));
        m_env->SetUser(QStringLiteral("TESTER"));
        m_env->SetHost(QStringLiteral("127.0.0.1"));
    }

    // A configuration holder whose local file holds `bytes`.
    void writeLocal(xfQVXParmsConfiguration& parms, const QByteArray& bytes)
    {
        // Has to run first: it works out the path that GetLocalPath returns on the next line.
        parms.FormatLocalPathName();
        ASSERT_TRUE(writeFile(parms.GetLocalPath(), bytes));
    }
};

TEST_F(SessionConfigTest, LoadsTheFixtureDroppingConfigurationsNotAllowed)
{
    xfQVXParmsConfiguration parms;
    writeLocal(parms, readFile(fixturePath(QStringLiteral("lists/qvxparms.xml"))));
    EXPECT_TRUE(parms.GetLocalPath().endsWith(QLatin1String("/qvxparms.xml")));
    // Set before the load because the default of QVSHRCTP checked below is the main client's.
    m_env->SetApplicationName(QStringLiteral("QUOVANE400"));
    ASSERT_EQ(parms.LoadXmlFile(), 1);

    // MNUXCPNY before any SESCFG: a default configuration first, carrying it.
    ASSERT_EQ(parms.m_configurations.size(), 3u);
    const xfSessionConfig& first = *parms.m_configurations[0];
    EXPECT_TRUE(first.QVSESI.isEmpty());
    EXPECT_EQ(first.QVINFSN, 1);
    EXPECT_EQ(first.QVSHRCTP, 0); // the main client's default

    const xfSessionConfig& s1 = *parms.m_configurations[1];
    EXPECT_EQ(s1.QVSESI, QStringLiteral("S1"));
    EXPECT_EQ(s1.QVRTRY, 2);
    EXPECT_TRUE(s1.QVLANGID.isEmpty());
    EXPECT_TRUE(s1.QVGRPID.isEmpty());
    EXPECT_EQ(s1.QVPFFI, QStringLiteral("/home/x/"));
    EXPECT_EQ(s1.QVMATS, QStringLiteral("/home/y/"));
    EXPECT_EQ(s1.QVABGR, 1);
    EXPECT_EQ(s1.QVABGRChar, 'Y');
    // The number and the letter are kept side by side: here 1 goes with a blank, while QVABGR has
    // 1 with Y. The number alone does not tell which letter was read, so both are checked.
    EXPECT_EQ(s1.QVABFL, 1);
    EXPECT_EQ(s1.QVABFLChar, ' ');
    EXPECT_EQ(s1.QVSIN, 99); // white space only: skipped, default kept
    EXPECT_EQ(s1.QVFMTD, 0);
    EXPECT_EQ(s1.QVOUTD, QStringLiteral("PDF"));
    EXPECT_EQ(s1.QVDLLN, QStringLiteral("intercept.so"));
    EXPECT_EQ(s1.QVUTSA, QStringLiteral("a"));
    EXPECT_EQ(s1.QVPTSA, QStringLiteral("b"));
    EXPECT_EQ(s1.QVPOTS, QStringLiteral("c"));
    EXPECT_EQ(s1.QVENINPText, QStringLiteral("Y"));
    EXPECT_EQ(s1.QVNRCT, QString()); // absent: default

    // S2 (QVENALLU N) is gone; S3 follows.
    const xfSessionConfig& s3 = *parms.m_configurations[2];
    EXPECT_EQ(s3.QVSESI, QStringLiteral("S3"));
    EXPECT_EQ(s3.QVRTRY, 0);
    EXPECT_TRUE(s3.QVLANGID.isEmpty());
    EXPECT_EQ(s3.QVGRPID, QStringLiteral("SALES"));
    EXPECT_EQ(s3.QVABGR, 0);
    EXPECT_EQ(s3.QVABGRChar, 'N');
    EXPECT_EQ(s3.QVFMTD, 1); // an unknown name keeps the value
    EXPECT_EQ(s3.QVELCID, 1);
    EXPECT_EQ(s3.QVELKDP, 0);
    EXPECT_EQ(s3.QVENINP, 0);
    EXPECT_TRUE(s3.QVENINPText.isEmpty());

    // Loading appends.
    ASSERT_EQ(parms.LoadXmlFile(), 1);
    // The second load adds two configurations and not three, 3 + 2 = 5: with configurations
    // already in the list, no further leading default is made.
    EXPECT_EQ(parms.m_configurations.size(), 5u);
}

// A result of 0 means that the text could not be parsed. A document that parses but has nothing to
// offer gives 1 with no configurations, so callers must look at the count as well. An empty SESCFG
// still counts as one configuration, whereas one with QVENALLU N is dropped.
TEST_F(SessionConfigTest, FailuresAndEmptyDocuments)
{
    struct Case {
        const char* xml;
        int result;
        size_t count;
    } cases[] = {
        {"<SRVCFGDOC><SESCFG>", 0, 0},                                 // does not parse
        {"<OTHER><SESCFG><QVSESI>X</QVSESI></SESCFG></OTHER>", 1, 0}, // no SRVCFGDOC
        {"<SRVCFGDOC/>", 1, 0},
        {"<SRVCFGDOC><SESCFG><QVENALLU>N</QVENALLU></SESCFG></SRVCFGDOC>", 1, 0},
        {"<SRVCFGDOC><SESCFG/><SESCFG/></SRVCFGDOC>", 1, 2},
    };
    for (const Case& c : cases) {
        // A new holder for each case, because loading appends to what is already there.
        xfQVXParmsConfiguration parms;
        writeLocal(parms, c.xml);
        EXPECT_EQ(parms.LoadXmlFile(), c.result) << c.xml;
        EXPECT_EQ(parms.m_configurations.size(), c.count) << c.xml;
    }
}

// *POLICY in QVUTSA is a placeholder for the value of QVPOTS. With QVPOTS empty the rule fails;
// with "only" in it, QVUTSA becomes "only" and QVPTSA stays empty.
TEST_F(SessionConfigTest, PolicyRuleAndDesignMode)
{
    xfSessionConfig c;
    c.QVUTSA = QStringLiteral("*POLICY");
    EXPECT_FALSE(xfResolveSessionPolicy(c)); // QVPOTS empty
    c.QVPOTS = QStringLiteral("only");
    EXPECT_TRUE(xfResolveSessionPolicy(c));
    EXPECT_EQ(c.QVUTSA, QStringLiteral("only"));
    EXPECT_TRUE(c.QVPTSA.isEmpty());

    xfSessionConfig d;
    d.QVDESIGN = 1;
    EXPECT_FALSE(d.IsDesignEnabled());
    // The same object now answers differently: QVDESIGN counts only once a gateway library is set,
    // and that is looked up at each call instead of being stored in the configuration.
    m_env->SetGatewayLibrary(QStringLiteral("QUOV4R0500"));
    EXPECT_TRUE(d.IsDesignEnabled());
    d = xfSessionConfig();
    // The gateway library set above is still in force here; what changes is that QVDESCG stands in
    // for QVDESIGN.
    d.QVDESCG = 1;
    EXPECT_TRUE(d.IsDesignEnabled());
}

TEST_F(SessionConfigTest, TestFileOverridesFiveSettings)
{
    const QString program = m_env->GetProgramDirectory();
    QDir().mkpath(program);
    // Must be in the program folder before LoadXmlFile runs, as its values are laid over the
    // configurations during the load. Wheel=W, for example, arrives in QVENRMO.
    ASSERT_TRUE(writeFile(program + QStringLiteral("/prova.ini"), "[TEST]\nBuffer=1\nWheel=W\nFocus=1\n"));
    xfQVXParmsConfiguration parms;
    writeLocal(parms, "<SRVCFGDOC><SESCFG><QVENINP>X</QVENINP></SESCFG></SRVCFGDOC>");
    ASSERT_EQ(parms.LoadXmlFile(), 1);
    ASSERT_EQ(parms.m_configurations.size(), 1u);
    const xfSessionConfig& c = *parms.m_configurations[0];
    EXPECT_EQ(c.QVENCBU, 1);
    EXPECT_EQ(c.QVENRMO, QStringLiteral("W"));
    EXPECT_EQ(c.QVENBLC, 0);
    EXPECT_EQ(c.QVENCUR, 1);
    // The document says X, but the file has no key for this setting. A missing key overrides as
    // well, with its default, so the X is lost.
    EXPECT_TRUE(c.QVENINPText.isEmpty()); // the test file's empty default
}

TEST_F(SessionConfigTest, BuildersReadTheEnvironmentsCurrentConfiguration)
{
    xfSessionConfig chosen;
    chosen.QVSESI = QStringLiteral("S9");
    xfGetSessionConfiguration().m_current.CopyFrom(chosen);
    // Compares addresses: the builders get a reference to the environment's own object, so a later
    // change of m_current reaches them without another copy.
    EXPECT_EQ(&xfCurrentRequestConfig(), &xfGetSessionConfiguration().m_current);
    EXPECT_EQ(xfCurrentRequestConfig().QVSESI, QStringLiteral("S9"));
    // Not set on `chosen`, so this is the default of a new configuration, carried over by
    // CopyFrom.
    EXPECT_EQ(xfCurrentRequestConfig().QVELKDP, 1);
}

} // namespace
