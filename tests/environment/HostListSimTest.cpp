// The host lists fetched from the gateway simulator: lists without a
// freshness test are fetched at every load, the day-tested caches once a
// day; a failed exchange leaves the earlier copy to be read.
#include "EnvTestSupport.h"

#include "common/SimHarness.h"
#include "environment/xfHostListCache.h"
#include "environment/xfHostListSessions.h"
#include "environment/xfImgTextMap.h"
#include "environment/xfLibraryFKeyIcons.h"
#include "environment/xfProfileSettings.h"
#include "environment/xfQvCmdMap.h"
#include "environment/xfQvDftMap.h"
#include "environment/xfQvFtrMap.h"
#include "environment/xfServerEnvs.h"
#include "environment/xfSessionConfig.h"
#include "host/xfGatewayPrograms.h"
#include "host/xfQuovane400Session.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

using namespace qv::test;

namespace {

class HostListSimTest : public EnvironmentTest
{
protected:
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        xfWriteProfileString(QStringLiteral("QUOVANE400"), QStringLiteral("DirectoryInstallazione"),
                             m_root + QStringLiteral("/install"));
        QDir().mkpath(m_root + QStringLiteral("/install"));
        m_log = m_root + QStringLiteral("/requests.log");
        QString error;
        ASSERT_TRUE(m_sim.start({QStringLiteral("--log"), m_log}, &error)) << error.toStdString();
        m_env->SetHost(QStringLiteral("127.0.0.1"));
        m_env->SetPort(m_sim.port());
        m_env->SetHttpPort(m_sim.port());
        signOn(QStringLiteral("QVDEMO"), QStringLiteral("demo"));
    }
    void TearDown() override
    {
        xfSetCacheClock({});
        m_sim.stop();
        EnvironmentTest::TearDown();
    }
    void signOn(const QString& user, const QString& password)
    {
        m_env->SetUser(user);
        m_env->SetPassword(password);
        m_session = xfOpenEnvironmentSession();
        ASSERT_TRUE(m_session);
    }
    // Requests of that ACTION in the simulator's log so far.
    int requests(const QString& action) const { return simtest::countRequests(m_log, action); }
    void fault(const QByteArray& setting) { ASSERT_TRUE(m_sim.setFault(setting)) << setting.constData(); }

    simtest::SimProcess m_sim;
    QString m_log;
    std::unique_ptr<xfQuovane400Session> m_session;
};

TEST_F(HostListSimTest, SessionConfigurationsPerUserAreFetchedAtEveryLoad)
{
    xfQVXParmsConfiguration parms;
    ASSERT_EQ(parms.Load(*m_session), 1);
    // Three SESCFG, one of them not allowed for the user.
    ASSERT_EQ(parms.m_configurations.size(), 2u);
    EXPECT_EQ(parms.m_configurations[0]->QVAPPN, QStringLiteral("QVDEMO"));
    EXPECT_EQ(parms.m_configurations[0]->QVRTRY, 2);
    EXPECT_TRUE(parms.m_configurations[0]->QVLANGID.isEmpty());
    EXPECT_EQ(parms.m_configurations[1]->QVMSM, 1);
    EXPECT_EQ(parms.m_configurations[1]->QVINFSN, 0); // MNUXCPNY N
    parms.m_configurations.clear();
    ASSERT_EQ(parms.Load(*m_session), 1);
    EXPECT_EQ(requests(QStringLiteral("GETSRVCFG")), 2);

    signOn(QStringLiteral("VGOJORDI"), QStringLiteral("system"));
    xfQVXParmsConfiguration single;
    ASSERT_EQ(single.Load(*m_session), 1);
    ASSERT_EQ(single.m_configurations.size(), 1u);
    EXPECT_EQ(single.m_configurations[0]->QVLANGID, QStringLiteral("ENG"));
}

TEST_F(HostListSimTest, ListsWithoutFreshnessAreFetchedAtEveryLoad)
{
    xfCurrentSessionConfig().QVADLIB = QStringLiteral("QVDEMOLIB");
    xfQvFtrMap filters;
    ASSERT_EQ(filters.Load(), 1);
    ASSERT_EQ(filters.Load(), 1);
    EXPECT_EQ(requests(QStringLiteral("GETQVFTR")), 2);
    ASSERT_EQ(filters.m_list.size(), 4u);
    EXPECT_EQ(filters.m_list[0]->m_id, QStringLiteral("OPENORD"));
    EXPECT_TRUE(filters.m_cachePath.endsWith(QLatin1String("/QVDEMOLIB/qvftr.xml")));

    // A failed exchange leaves the earlier copy, which is read.
    fault("count=1&status=503&action=GETQVFTR");
    xfQvFtrMap again;
    ASSERT_EQ(again.Load(), 1);
    EXPECT_EQ(requests(QStringLiteral("GETQVFTR")), 3);
    EXPECT_EQ(again.m_list.size(), 2u);

    xfQvDftMap defaults;
    defaults.m_selectionKey = QStringLiteral("ORDERS    ");
    ASSERT_EQ(defaults.Load(), 1);
    xfQvDftMap second;
    ASSERT_EQ(second.Load(), 1);
    EXPECT_EQ(requests(QStringLiteral("GETDFTLST")), 2);
    EXPECT_EQ(second.m_list.size(), 2u);
    EXPECT_TRUE(QFileInfo(second.m_lastFile).fileName().startsWith(QLatin1String("@DF")));

    // Server environments: once per process for a list, at every load of a
    // new one.
    xfServerEnvs envs;
    ASSERT_EQ(envs.Load(*m_session, m_env->GetUser(), QString(), QString(), QStringLiteral("QVDEMOLIB")), 1);
    ASSERT_EQ(envs.Load(*m_session, m_env->GetUser(), QString(), QString(), QStringLiteral("QVDEMOLIB")), 1);
    EXPECT_EQ(requests(QStringLiteral("GETENVS")), 1);
    EXPECT_EQ(envs.GetSize(), 2);
    xfServerEnvs fresh;
    ASSERT_EQ(fresh.Load(*m_session, m_env->GetUser(), QString(), QString(), QStringLiteral("QVDEMOLIB")), 1);
    EXPECT_EQ(requests(QStringLiteral("GETENVS")), 2);
}

TEST_F(HostListSimTest, DayTestedCachesAreFetchedOnceADay)
{
    const QDateTime today = QDateTime::currentDateTime();
    xfSetCacheClock([today] { return today; });
    const QString sqlAction = QString::fromLatin1(xfSqlQueryProgramDefault);
    const auto loadAll = [&](xfQvCmdMap& map) {
        map.LoadCommands(*m_session, QStringLiteral("QVDEMOLIB"), m_env->GetUser(), QStringLiteral("QVDEMO"), false);
        map.LoadFQCommands(*m_session, false);
        xfImgTextMap images;
        EXPECT_EQ(images.Load(*m_session, QStringLiteral("QVDEMOLIB"), m_env->GetUser(), QStringLiteral("QVDEMO")),
                  1);
        EXPECT_NE(images.Lookup(QStringLiteral("#ORD#1")), nullptr);
        xfLibraryFKeyIcons icons(QStringLiteral("QVDEMOLIB"));
        icons.Load();
    };

    xfQvCmdMap first;
    loadAll(first);
    ASSERT_EQ(first.m_all.size(), 8u);
    EXPECT_EQ(first.m_all[7]->m_id, 15007); // the first command of "qsfqrte.xml"
    EXPECT_EQ(requests(QStringLiteral("GETQVCMD")), 1);
    EXPECT_EQ(requests(QStringLiteral("GETFQCMD")), 1);
    EXPECT_EQ(requests(QStringLiteral("GETIMGTEXT")), 1);
    const int iconQueries = requests(sqlAction);
    EXPECT_EQ(iconQueries, 3); // extended series empty: key series and customisations too

    // Later the same day: read from the files.
    xfQvCmdMap sameDay;
    loadAll(sameDay);
    EXPECT_EQ(sameDay.m_all.size(), 8u);
    EXPECT_EQ(requests(QStringLiteral("GETQVCMD")), 1);
    EXPECT_EQ(requests(QStringLiteral("GETFQCMD")), 1);
    EXPECT_EQ(requests(QStringLiteral("GETIMGTEXT")), 1);
    EXPECT_EQ(requests(sqlAction), iconQueries);

    // A forced load fetches at once.
    sameDay.LoadCommands(*m_session, QStringLiteral("QVDEMOLIB"), m_env->GetUser(), QStringLiteral("QVDEMO"), true);
    EXPECT_EQ(requests(QStringLiteral("GETQVCMD")), 2);

    // The next day: fetched again.
    xfSetCacheClock([today] { return today.addDays(1); });
    xfQvCmdMap nextDay;
    loadAll(nextDay);
    EXPECT_EQ(requests(QStringLiteral("GETQVCMD")), 3);
    EXPECT_EQ(requests(QStringLiteral("GETFQCMD")), 2);
    EXPECT_EQ(requests(QStringLiteral("GETIMGTEXT")), 2);
    EXPECT_EQ(requests(sqlAction), 2 * iconQueries);
}

} // namespace

namespace {

// The environment's function-key icons: one object per library, loaded on
// first use from the day-tested answers in the library's folder.
TEST_F(HostListSimTest, FunctionKeyIconsOfALibrary)
{
    xfSetQueryAnswerReader(readAnswerLines);
    const QString sqlAction = QString::fromLatin1(xfSqlQueryProgramDefault);
    const xfLibraryFKeyIcons paths(QStringLiteral("QVDEMOLIB"));
    // Current answers: no extended entries and no customisation; F3 is the
    // second standard key definition.
    ASSERT_TRUE(writeFile(paths.ExtendedFilePath(), "\n"));
    ASSERT_TRUE(writeFile(paths.KeyFilePath(), "XFATYP=5112|XFRULE=R(help)\nXFATYP=5114|XFRULE=R(exit:24:N)\n"));
    ASSERT_TRUE(writeFile(paths.CustomFilePath(), "\n"));

    // Without a usable name: nothing is made and the out-arguments stay.
    for (const QString& name : {QString(), QStringLiteral("../X"), QStringLiteral("A/B")}) {
        EXPECT_EQ(m_env->GetFKeyIconLibrary(name), nullptr);
        QString icon = QStringLiteral("keep");
        int size = 7, flag = 9;
        m_env->GetFKeyIcon(3, name, icon, size, flag);
        EXPECT_EQ(icon, QStringLiteral("keep"));
        EXPECT_EQ(size, 7);
        EXPECT_EQ(flag, 9);
    }
    EXPECT_TRUE(m_env->m_fkeyIconLibraries.isEmpty());

    QString icon;
    int size = 0, flag = -1;
    m_env->GetFKeyIcon(3, QStringLiteral("QVDEMOLIB"), icon, size, flag);
    EXPECT_EQ(icon, QStringLiteral("/RES/exit"));
    EXPECT_EQ(size, 24);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(requests(sqlAction), 0); // every answer was current

    // An entry without an icon keeps the name given; the library is loaded once.
    icon = QStringLiteral("keep");
    m_env->GetFKeyIcon(5, QStringLiteral("QVDEMOLIB"), icon, size, flag);
    EXPECT_EQ(icon, QStringLiteral("keep"));
    EXPECT_EQ(size, 16);
    xfLibraryFKeyIcons* library = m_env->GetFKeyIconLibrary(QStringLiteral("QVDEMOLIB"));
    EXPECT_EQ(library, m_env->m_fkeyIconLibraries.value(QStringLiteral("QVDEMOLIB")).get());
    EXPECT_EQ(m_env->m_fkeyIconLibraries.size(), 1);
    xfSetQueryAnswerReader({});
}

} // namespace
