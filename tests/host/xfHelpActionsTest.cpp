// Help documents and help classes against the real simulator.
#include "host/xfQuovane400Session.h"

#include "common/SimHarness.h"
#include "common/TestSupport.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfHttpServerEnvironment.h"
#include "host/xfGatewayPrograms.h"
#include "host/xfQVHCLList.h"
#include "host/xfQVHDC.h"
#include "host/xfRequestConfig.h"
#include "host/xfXmlHelpers.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace simtest;

namespace {

// Each test gets its own simulator process, a connected session and a server environment placed in
// the global environment. The simulator writes its requests to logFile, so a test can tell a
// gateway call from an answer taken off the disk by counting logged queries.
class HelpActionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data = makeDataFolder();
        QDir().mkpath(data + QStringLiteral("/help"));
        // Rows 1 and 2 have an empty last field and so belong to no language, while row 7 is ENU
        // only. The fallback test depends on this split: ITA finds no row of its own, ENU finds
        // exactly one.
        qv::test::writeFile(data + QStringLiteral("/help/QVHCL.txt"),
                            "1|GENERAL|/QVHELP/GENERAL|\n"
                            "2|FIELDS|/QVHELP/FIELDS|\n"
                            "7|O'BRIEN|/QVHELP/ENU/OB|ENU\n");
        logFile = qv::test::freshFolder(QStringLiteral("simlog")) + QStringLiteral("/requests.log");
        xfSetXmlUtf8Mode(1);
        QString error;
        // A failed ASSERT here returns from SetUp and skips the test body, but TearDown still
        // runs, so TearDown must cope with a half-built fixture.
        ASSERT_TRUE(sim.start({QStringLiteral("--data"), data, QStringLiteral("--log"), logFile}, &error))
            << error.toStdString();
        session = simtest::connectSession(sim, QStringLiteral("TESTER"), QStringLiteral("Pa55-w0rd!"));
        ASSERT_TRUE(session);
        session->SetSqlPollInterval(20);
        auto server = std::make_shared<xfHttpServerEnvironment>();
        server->m_gatewayVersion = QStringLiteral("5.0.0.10"); // newer than 5.0.0.5 by number, older as text
        server->m_gatewayLibrary = QStringLiteral("QUOVANE400");
        xfGetEnvironment()->m_serverEnvironment = server;
    }
    void TearDown() override
    {
        // The environment and the XML mode outlive the fixture, so both are put back or the next
        // test in the process would inherit them.
        xfGetEnvironment()->m_serverEnvironment.reset();
        xfSetXmlUtf8Mode(0);
    }

    // Reads the log afresh on each call, one JSON object per line, and keeps the lines whose
    // action is the default SQL query program. The empty piece after the last newline is skipped.
    QStringList loggedQueries() const
    {
        QStringList out;
        for (const QByteArray& l : qv::test::readFile(logFile).split('\n'))
            if (!l.isEmpty()
                && QJsonDocument::fromJson(l).object().value(QStringLiteral("action")).toString()
                       == QString::fromLatin1(xfSqlQueryProgramDefault))
                out << QString::fromUtf8(l);
        return out;
    }

    QString data;
    QString logFile;
    SimProcess sim;
    // Declared after sim, so it is destroyed first, while the simulator process is still there to
    // talk to.
    std::unique_ptr<xfQuovane400Session> session;
};

TEST_F(HelpActionsTest, HelpDocumentNamesItsPath)
{
    QString path;
    EXPECT_GT(session->GetHelpDocument(xfCurrentRequestConfig(), QStringLiteral("QVMAIN01"),
                                       QStringLiteral("APPLIB"), path), 0);
    EXPECT_EQ(path, QStringLiteral("/QVHELP/APPLIB/QVMAIN01.htm"));

    // A refused request leaves the path alone.
    path = QStringLiteral("unchanged");
    // The empty document name is what gets this request refused.
    session->GetHelpDocument(xfCurrentRequestConfig(), QString(), QStringLiteral("APPLIB"), path);
    EXPECT_EQ(path, QStringLiteral("unchanged"));
}

TEST(HelpDocumentRecord, LoadsOnlyAHelpDocument)
{
    const QByteArray good = "<QVDOC><QVHEAD><XKEYUN>K</XKEYUN><XPATHD>/a.htm</XPATHD>"
                            "<XHLPCL>12</XHLPCL><XTITLE>T</XTITLE></QVHEAD></QVDOC>";
    xfQVHDC record;
    ASSERT_TRUE(record.LoadFromBuffer(good.constData(), int(good.size())));
    EXPECT_EQ(record.m_documentPath, QStringLiteral("/a.htm"));
    EXPECT_EQ(record.m_helpClass, 12);
    // In turn: a wrong root element, a head that is not the first child, a head with no fields,
    // and text that is not XML.
    for (const QByteArray& bad : {QByteArray("<OTHER><QVHEAD><XPATHD>x</XPATHD></QVHEAD></OTHER>"),
                                  QByteArray("<QVDOC><QVBODY/><QVHEAD><XPATHD>x</XPATHD></QVHEAD></QVDOC>"),
                                  QByteArray("<QVDOC><QVHEAD/></QVDOC>"), QByteArray("not xml")}) {
        xfQVHDC other;
        EXPECT_FALSE(other.LoadFromBuffer(bad.constData(), int(bad.size()))) << bad.constData();
    }
}

TEST_F(HelpActionsTest, HelpClassesFallBackToTheEmptyLanguageAndAreFetchedOncePerDay)
{
    xfQVHCLList list;
    EXPECT_EQ(session->LoadHelpClasses(QStringLiteral("APPLIB"), list, QStringLiteral("ITA")), 2);
    EXPECT_EQ(list.At(1).m_helpClass, 2);
    EXPECT_EQ(list.At(1).m_path, QStringLiteral("/QVHELP/FIELDS"));
    // Two queries for one call: the first asks for ITA and finds nothing, the second asks for the
    // empty language and finds rows 1 and 2.
    EXPECT_EQ(loggedQueries().size(), 2);

    // Today's file answers the next call without asking the gateway.
    EXPECT_EQ(session->LoadHelpClasses(QStringLiteral("APPLIB"), list, QStringLiteral("ITA")), 2);
    EXPECT_EQ(loggedQueries().size(), 2);
    EXPECT_TRUE(QFile::exists(xfGetEnvironment()->GetUserXmlDirectory() + QStringLiteral("/APPLIB/HelpCls.xml")));

    // A language with classes of its own needs no fallback.
    EXPECT_EQ(session->LoadHelpClasses(QStringLiteral("APP2"), list, QStringLiteral("ENU")), 1);
    EXPECT_EQ(list.At(0).m_code, QStringLiteral("O'BRIEN"));
    EXPECT_EQ(list.At(0).m_language, QStringLiteral("ENU"));

    // A library that is no IBM i name never becomes a path or a statement.
    EXPECT_EQ(session->LoadHelpClasses(QStringLiteral("../X"), list, QStringLiteral("ENU")), 0);
    // Two queries from APPLIB plus one from APP2 make three, so the refused library name added
    // none.
    EXPECT_EQ(loggedQueries().size(), 3);
}

} // namespace
