// The host menu against the gateway simulator: the header, the cache kept
// by the host's time stamp, the download that only a whole document may
// finish, and the sign-on that ends with the demo's start item running.
#include "bars/core/xfMenuModel.h"
#include "common/SimHarness.h"
#include "environment/EnvTestSupport.h"
#include "environment/xfHostListSessions.h"
#include "environment/xfMenuKitServices.h"
#include "environment/xfSessionConfig.h"
#include "host/xfQuovane400Session.h"
#include "host/xfSignOn.h"
#include "host/xfSignOnServices.h"
#include "host/xfXmlHelpers.h"
#include "model/xfDisplayFile.h"
#include "model/xfFormatModel.h"
#include "queries/core/xfJobModel.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

using namespace qv::test;

namespace {

// Follows the host menu from the GETMNUINF header through the choice between cached file and
// GETUMNU download to the start item found by xfMenuModel. What was sent is judged by counting
// actions in the simulator's log, and what was kept by the cached file's content and modification
// time. Most tests call start(), which writes the header before launching the simulator and sets
// the connection before opening the session. The session configuration and the XML UTF-8 mode are
// global, so the fixture resets both around each test.
const QByteArray kHeader = "MNULIB=QVDEMO\nMNUNAME=DemoMenu\nCOMPID=001\nMNUFDATE=241201\nMNUFTIME=083000\n";

class MenuModelSim : public EnvironmentTest
{
protected:
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        if (simtest::simulatorPath().isEmpty())
            GTEST_SKIP() << "no simulator";
        xfSetXmlUtf8Mode(1);
        xfCurrentSessionConfig() = xfSessionConfig();
        m_log = m_root + QStringLiteral("/requests.log");
        m_data = simtest::makeDataFolder();
        QDir().mkpath(m_data + QStringLiteral("/menu"));
        // The entry with TYPE="D" is the one FindDefaultNode is expected to return; the second
        // entry has no type and makes sure a choice is made.
        writeFile(m_data + QStringLiteral("/menu/DemoMenu.xml"),
                  "<?xml version=\"1.0\"?>\n<XFMDOC><XFMNODE TYPE=\"F\" TEXT=\"Demo\">"
                  "<XFMNODE TYPE=\"D\" TEXT=\"Menu\">CALL PGM(QVDEMO/DEMOMENU)</XFMNODE>"
                  "<XFMNODE TEXT=\"List\">CALL PGM(QVDEMO/DEMOLIST)</XFMNODE></XFMNODE></XFMDOC>\n");
    }
    void TearDown() override
    {
        xfCurrentSessionConfig() = xfSessionConfig();
        xfSetXmlUtf8Mode(0);
        // The session goes before the simulator and the environment it was opened with, so closing
        // it does not meet a gateway that is already gone.
        m_session.reset();
        m_sim.stop();
        EnvironmentTest::TearDown();
    }

    // The order matters: the header file must be there for the simulator, the port is known once
    // it runs, and the session is opened with the settings already in m_env.
    void start(const QByteArray& header)
    {
        writeFile(m_data + QStringLiteral("/menu/menu.conf"), header);
        QString error;
        ASSERT_TRUE(m_sim.start({QStringLiteral("--data"), m_data, QStringLiteral("--log"), m_log}, &error))
            << error.toStdString();
        m_env->SetHost(QStringLiteral("127.0.0.1"));
        m_env->SetPort(m_sim.port());
        m_env->SetUser(QStringLiteral("TESTER"));
        m_env->SetPassword(QStringLiteral("Pa55-w0rd!"));
        m_session = xfOpenEnvironmentSession();
        ASSERT_TRUE(m_session);
    }

    // Counts over the whole log since the simulator started, so the expected numbers add up across
    // the loads of a test.
    int count(const QString& action) const { return simtest::countRequests(m_log, action); }

    void fault(const QByteArray& setting) { ASSERT_TRUE(m_sim.setFault(setting)) << setting.constData(); }

    // The header's DemoMenu becomes demomenu.xml, in a folder named after its library.
    QString cachePath() const
    {
        return m_env->GetUserXmlDirectory() + QStringLiteral("/Menu/QVDEMO/demomenu.xml");
    }

    // Qt reads a two-digit year as 19xx, so 241201 is first 1924-12-01 and becomes 2024-12-01 with
    // the added hundred years. The result is taken as local time.
    static qint64 stamp(const char* date, const char* time)
    {
        return QDateTime(QDate::fromString(QLatin1String(date), QStringLiteral("yyMMdd")).addYears(100),
                         QTime::fromString(QLatin1String(time), QStringLiteral("HHmmss")))
            .toSecsSinceEpoch();
    }

    QString m_log;
    QString m_data;
    simtest::SimProcess m_sim;
    std::unique_ptr<xfQuovane400Session> m_session;
};

TEST_F(MenuModelSim, AnUnchangedStampSendsNoSecondDownload)
{
    start(kHeader);
    xfCurrentSessionConfig().QVINFSN = 1;
    EXPECT_EQ(xfLoadUserMenuFromConfig(*m_session), 1);
    EXPECT_EQ(count(QStringLiteral("GETMNUINF")), 1);
    EXPECT_EQ(count(QStringLiteral("GETUMNU")), 1);
    // The mixed-case name is cached lower-case in the library's folder,
    // stamped with the host's time, and is the current menu file.
    ASSERT_TRUE(QFileInfo::exists(cachePath()));
    EXPECT_EQ(m_env->m_currentMenuFile, cachePath());
    // The host's stamp is kept as the file's modification time, so anything else that touches the
    // file makes it look changed.
    EXPECT_EQ(QFileInfo(cachePath()).lastModified().toSecsSinceEpoch(), stamp("241201", "083000"));
    // The value is the COMPID line of kHeader.
    EXPECT_EQ(m_env->GetInformationSystem(), QStringLiteral("001"));
    // The start item was found: a direct start with the command bars hidden.
    EXPECT_EQ(m_env->m_shellFlags[0], 1);
    EXPECT_EQ(m_env->m_commandLoadingSwitch, 1);

    EXPECT_EQ(xfLoadUserMenuFromConfig(*m_session), 1);
    // The second load asks for the header again, finds the same stamp and leaves the download
    // count at 1.
    EXPECT_EQ(count(QStringLiteral("GETMNUINF")), 2);
    EXPECT_EQ(count(QStringLiteral("GETUMNU")), 1);
}

TEST_F(MenuModelSim, AHeaderWithoutATimeDownloadsEveryTime)
{
    // Without MNUFTIME the stamp is incomplete and cannot show that the cached file is current, so
    // two loads make two downloads.
    start("MNULIB=QVDEMO\nMNUNAME=DemoMenu\nMNUFDATE=241201\n");
    for (int i = 0; i < 2; ++i)
        xfLoadUserMenuFromConfig(*m_session);
    EXPECT_EQ(count(QStringLiteral("GETUMNU")), 2);
}

TEST_F(MenuModelSim, UseMenuTreeNoAsksForTheOtherFormOfTheDocument)
{
    // A word starting with N is enough to turn the tree off; it need not be a plain N or NO.
    start(kHeader + "USEMNUTREE=Nessuno\n");
    xfMenuModel model;
    EXPECT_EQ(model.LoadUserMenuDefault(*m_session, xfCurrentSessionConfig()), 1);
    EXPECT_FALSE(model.UsesTree());
    std::unique_ptr<xmlDoc, xfXmlDocDeleter> doc(xfXmlParseFile(cachePath()));
    ASSERT_TRUE(doc);
    // This attribute is not in the document written by SetUp. The simulator adds it to show which
    // form was asked for.
    EXPECT_EQ(xfXmlGetPropW(xmlDocGetRootElement(doc.get()), "QVSIMUSEMNUTRE"), QStringLiteral("N"));
    ASSERT_NE(model.FindDefaultNode(), nullptr);
    EXPECT_EQ(model.FindDefaultNode()->m_command, QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)"));
}

TEST_F(MenuModelSim, OnlyAWholeDocumentReplacesTheCacheAndCarriesTheNewStamp)
{
    start(kHeader);
    xfLoadUserMenuFromConfig(*m_session);
    const QByteArray first = readFile(cachePath());
    ASSERT_FALSE(first.isEmpty());
    // The host's menu changes, but its download fails.
    writeFile(m_data + QStringLiteral("/menu/menu.conf"),
              "MNULIB=QVDEMO\nMNUNAME=DemoMenu\nMNUFDATE=241202\nMNUFTIME=090000\n");
    // The fault hits one GETUMNU request and leaves the header request alone, so the client has
    // seen the new stamp when the download fails.
    fault("count=1&action=GETUMNU&status=500");
    xfLoadUserMenuFromConfig(*m_session);
    EXPECT_EQ(readFile(cachePath()), first);
    // The old time has to stay along with the old content. With the new stamp on it, the old menu
    // would pass for current and never be replaced.
    EXPECT_EQ(QFileInfo(cachePath()).lastModified().toSecsSinceEpoch(), stamp("241201", "083000"));
    // A page that is no menu document is not taken either.
    fault("count=1&action=GETUMNU&packing=html");
    xfLoadUserMenuFromConfig(*m_session);
    EXPECT_EQ(readFile(cachePath()), first);
    // The old file is not taken for current: the next sign-on downloads.
    xfLoadUserMenuFromConfig(*m_session);
    // One download filled the cache, two were spoiled by the faults, and the fourth succeeds and
    // brings the stamp of 241202.
    EXPECT_EQ(count(QStringLiteral("GETUMNU")), 4);
    EXPECT_EQ(QFileInfo(cachePath()).lastModified().toSecsSinceEpoch(), stamp("241202", "090000"));
}

TEST_F(MenuModelSim, AHeaderLibraryThatIsNoIbmiNameWritesNothing)
{
    // Used as a folder name, ../QVDEMO would lead from Menu to a QVDEMO folder beside it, which is
    // the path checked below.
    start("MNULIB=../QVDEMO\nMNUNAME=DemoMenu\nMNUFDATE=241201\nMNUFTIME=083000\n");
    xfMenuModel model;
    EXPECT_EQ(model.LoadUserMenuDefault(*m_session, xfCurrentSessionConfig()), 0);
    // The name is refused after the header and before any download is requested.
    EXPECT_EQ(count(QStringLiteral("GETUMNU")), 0);
    EXPECT_FALSE(QFileInfo::exists(m_env->GetUserXmlDirectory() + QStringLiteral("/QVDEMO")));
    EXPECT_TRUE(QDir(m_env->GetUserXmlDirectory() + QStringLiteral("/Menu")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

// The client's sign-on with the menu kit installed, then the start item
// opened as the session document's job opens it.
TEST_F(MenuModelSim, TheSignOnLoadsTheMenuAndItsStartItemRunsTheDemoMenu)
{
    xf400EnvironmentControl* env = m_env.get();
    // The simulator's own demo data: QVDEMO, its session configurations and menu.
    const QString& log = m_log;
    simtest::SimProcess& sim = m_sim;
    QString error;
    ASSERT_TRUE(sim.start({QStringLiteral("--log"), log}, &error)) << error.toStdString();
    // Answers in place of the real command line, so the sign-on is told to open the application
    // QVDEMO.
    struct CommandLine : xfSignOnServices {
        int ParseCommandLineSwitches(QString& application, QString&) override
        {
            application = QStringLiteral("QVDEMO");
            return 4;
        }
    } services;
    // The services and the menu kit are locals of this test, so both pointers are taken back once
    // the sign-on has succeeded.
    xfSetSignOnServices(&services);
    xfBarsMenuKitServices kit;
    xfSetMenuKitServices(&kit);
    // The port travels inside the host text here, whereas start() sets it separately.
    env->SetHost(QStringLiteral("127.0.0.1:%1").arg(sim.port()));
    env->SetUser(QStringLiteral("QVDEMO"));
    env->SetPassword(QStringLiteral("demo"));
    xfSignOnReport report;
    ASSERT_EQ(xfSignOn(&report), 1);
    xfSetMenuKitServices(nullptr);
    xfSetSignOnServices(nullptr);

    QStringList order;
    // The log holds one JSON object per line, and the split leaves an empty last piece that has to
    // be passed over.
    for (const QByteArray& l : readFile(log).split('\n'))
        if (!l.isEmpty())
            order << QJsonDocument::fromJson(l).object().value(QStringLiteral("action")).toString();
    const qsizetype header = order.indexOf(QStringLiteral("GETMNUINF"));
    ASSERT_GE(header, 0) << order.join(',').toStdString();
    // The download must directly follow the header request. value() gives an empty string past the
    // end, so a missing entry fails the comparison without an index error.
    EXPECT_EQ(order.value(header + 1), QStringLiteral("GETUMNU")) << order.join(',').toStdString();

    // The start-up loads the current menu file and opens its start item.
    ASSERT_FALSE(env->m_currentMenuFile.isEmpty());
    xfMenuModel menu;
    // A fresh model reads the cached file, so this checks what was stored on disk and not what the
    // sign-on held in memory.
    ASSERT_EQ(menu.LoadMenuFile(env->m_currentMenuFile), 1);
    const xfMenuNode* item = menu.FindDefaultNode();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->m_command, QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)"));
    {
        xfJobModel job;
        ASSERT_EQ(job.OpenJob(item->m_command.toUpper()), 1);
        EXPECT_EQ(job.GetDecoder().m_displayFileName, QStringLiteral("DEMOMENU"));
        xfFormatModel* rootFormat = job.GetRootFormat();
        xfDisplayFile file;
        // The display file is loaded into the root format first; the decoder's data is then loaded
        // into the formats it brought.
        ASSERT_EQ(file.Load(job.GetSession(), job.GetDecoder().m_displayFileLibrary,
                            job.GetDecoder().m_displayFileName, job.GetDecoder().m_displayFileCcsid, rootFormat),
                  1);
        rootFormat->Load(&job.GetDecoder());
        EXPECT_NE(rootFormat->FindFormatByName(QStringLiteral("QVMENUFMT")), nullptr);
        EXPECT_EQ(rootFormat->m_header[xfFormatModel::JobKey], job.GetDecoder().m_jobKey);
        // Two empty keys would also be equal, so the length of 18 makes sure that there is a key.
        EXPECT_EQ(rootFormat->m_header[xfFormatModel::JobKey].size(), 18);
    }
    QStringList after;
    for (const QByteArray& l : readFile(log).split('\n'))
        if (!l.isEmpty())
            after << QJsonDocument::fromJson(l).object().value(QStringLiteral("action")).toString();
    // The entries already seen after the sign-on are cut off, so the START found here comes from
    // opening the start item.
    EXPECT_TRUE(after.mid(order.size()).contains(QStringLiteral("START")));
}

} // namespace
