// The host menu model without a gateway: parsing menu documents, the start
// item, the cache test of the header's time stamp and the user's start.
#include "bars/core/xfMenuModel.h"
#include "environment/EnvTestSupport.h"
#include "environment/xfSessionConfig.h"
#include "foundation/xfFileHelpers.h"
#include "host/xfQuovane400Session.h"

#include <QDateTime>
#include <QFileInfo>

using namespace qv::test;

namespace {

// Fixture that puts the shared environment and the session configuration into a known state around
// every menu test. The configuration is reached through a function that returns a reference, so
// whatever a test writes there stays until something resets it.
class MenuModelTest : public EnvironmentTest
{
protected:
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        m_env->SetUser(QStringLiteral("TESTER"));
        m_env->SetHost(QStringLiteral("127.0.0.1"));
        // Assigning a default object replaces all settings at once, so a test need not know which
        // ones an earlier test changed.
        xfCurrentSessionConfig() = xfSessionConfig();
    }
    void TearDown() override
    {
        // The sign-off test fills this configuration; resetting it here keeps its program and menu
        // names away from tests that run later in the same process.
        xfCurrentSessionConfig() = xfSessionConfig();
        EnvironmentTest::TearDown();
    }

    // Wraps the given nodes in a complete document, writes it below m_root and returns its path.
    // The body goes in unescaped, so the caller must pass well-formed XML unless a parse failure
    // is wanted.
    QString menuFile(const QByteArray& body)
    {
        const QString path = m_root + QStringLiteral("/menu%1.xml").arg(++m_files);
        writeFile(path, "<?xml version=\"1.0\"?>\n<XFMDOC>" + body + "</XFMDOC>\n");
        return path;
    }

    // Raised before use, so the first file is menu1.xml and a second load in the same test gets
    // menu2.xml instead of overwriting it. Each test has its own fixture object and starts again
    // at 1.
    int m_files = 0;
};

TEST_F(MenuModelTest, NodesCarryTheirAttributesCommandAndChildrenInOrder)
{
    xfMenuModel model;
    // OTHER below the root and IGNORED beside it are there to prove that unknown elements neither
    // fail the load nor become nodes: one root with two children must remain.
    ASSERT_EQ(model.LoadMenuFile(menuFile(
                  "<XFMNODE TYPE=\"F\" TEXT=\"Root\">"
                  "<XFMNODE TYPE=\"D\" TEXT=\"Start\" KEY=\"K1\" SRTCT=\"S1\" LIB=\"LIB1\">CALL PGM(A)"
                  "<ATTRS><ATTR XFATYP=\"6001\" XFL=\"ITA\">/doc/a.pdf</ATTR><ATTR>no type</ATTR></ATTRS></XFMNODE>"
                  "<XFMNODE TEXT=\"Plain\"><ATTRS><ATTR XFATYP=\"6002\">/doc/b.pdf</ATTR></ATTRS>CALL PGM(B)</XFMNODE>"
                  "<OTHER/></XFMNODE><IGNORED/>")),
              1);
    ASSERT_EQ(model.GetRootNodes().GetSize(), 1);
    const xfMenuNode* root = model.GetRootNodes().GetAt(0);
    EXPECT_EQ(root->m_kind, QStringLiteral("F"));
    ASSERT_EQ(root->m_children.GetSize(), 2);
    const xfMenuNode* start = root->m_children.GetAt(0);
    EXPECT_EQ(start->m_label, QStringLiteral("Start"));
    EXPECT_EQ(start->m_key, QStringLiteral("K1"));
    EXPECT_EQ(start->m_command, QStringLiteral("CALL PGM(A)"));
    EXPECT_EQ(start->m_library, QStringLiteral("LIB1"));
    // The shortcut gives a help holder; an ATTR without XFATYP is skipped.
    ASSERT_TRUE(start->m_helpHolder);
    EXPECT_EQ(start->m_helpHolder->GetHelpDocuments().size(), 1u);
    // A node that begins with an element has no command, and without a
    // shortcut its attributes are ignored.
    const xfMenuNode* plain = root->m_children.GetAt(1);
    EXPECT_EQ(plain->m_command, QString());
    EXPECT_FALSE(plain->m_helpHolder);
    EXPECT_EQ(model.FindDefaultNode(), start);

    // The model only appends: a second load doubles the roots, and two
    // roots have no start item.
    model.LoadMenuFile(menuFile("<XFMNODE TYPE=\"D\"/>"));
    EXPECT_EQ(model.GetRootNodes().GetSize(), 2);
    // The added root is itself a D node, so together with Start there are now two candidates as
    // well as two roots.
    EXPECT_EQ(model.FindDefaultNode(), nullptr);
    model.DeleteAllNodes();
    EXPECT_EQ(model.GetRootNodes().GetSize(), 0);
}

// Runs the search over small trees, one per row. In the row with nested D nodes, counting the
// inner one would make two candidates and give no start item; getting "a" shows that the walk
// stops at a D.
TEST_F(MenuModelTest, TheStartItemIsTheOnlyDNodeUnderTheOnlyRoot)
{
    struct Case {
        const char* what;
        QByteArray body;
        const char* start; // label of the start item, null: none
    };
    const Case cases[] = {
        {"one D deep down", "<XFMNODE TYPE=\"F\"><XFMNODE TYPE=\"H\"><XFMNODE TYPE=\"D\" TEXT=\"d\"/></XFMNODE></XFMNODE>", "d"},
        {"two D under one root", "<XFMNODE TYPE=\"F\"><XFMNODE TYPE=\"D\" TEXT=\"a\"/><XFMNODE TYPE=\"D\" TEXT=\"b\"/></XFMNODE>", nullptr},
        {"two roots", "<XFMNODE TYPE=\"D\" TEXT=\"a\"/><XFMNODE TYPE=\"F\"/>", nullptr},
        {"children of a D are not visited", "<XFMNODE TYPE=\"F\"><XFMNODE TYPE=\"D\" TEXT=\"a\"><XFMNODE TYPE=\"D\"/></XFMNODE></XFMNODE>", "a"},
        {"no D", "<XFMNODE TYPE=\"F\"><XFMNODE TEXT=\"c\"/></XFMNODE>", nullptr},
    };
    for (const Case& c : cases) {
        // A load appends to the roots already there, so each row needs a fresh model; a shared one
        // would hold two roots from the second row on and find nothing.
        xfMenuModel model;
        ASSERT_EQ(model.LoadMenuFile(menuFile(c.body)), 1) << c.what;
        const xfMenuNode* found = model.FindDefaultNode();
        if (c.start) {
            ASSERT_NE(found, nullptr) << c.what;
            EXPECT_EQ(found->m_label, QLatin1String(c.start)) << c.what;
        } else {
            EXPECT_EQ(found, nullptr) << c.what;
        }
    }
    xfMenuModel model;
    // Both failures, an empty path and a document whose elements are never closed, are reported as
    // 0.
    EXPECT_EQ(model.LoadMenuFile(QString()), 0);
    const QString broken = m_root + QStringLiteral("/broken.xml");
    writeFile(broken, "<XFMDOC><XFMNODE>");
    EXPECT_EQ(model.LoadMenuFile(broken), 0);
}

// Follows the header's date (yymmdd) and time (hhmmss) into the cache test. Month 13 becomes 1, so
// 241301 means 1 January 2024, and day 32 becomes 1, so 240532 means 1 May. 30 February has both
// numbers in range, is not repaired and gives no host time.
TEST_F(MenuModelTest, TheHostStampRepairsMonthAndDayAndCountsOnlyWholeTimes)
{
    struct Case {
        const char* date;
        const char* time;
        QDateTime expected; // invalid: no host time
    };
    const Case cases[] = {
        {"241301", "101500", QDateTime(QDate(2024, 1, 1), QTime(10, 15, 0))},
        {"240532", "235959", QDateTime(QDate(2024, 5, 1), QTime(23, 59, 59))},
        {"240615", "", QDateTime()},
        {"", "101500", QDateTime()},
        {"240230", "101500", QDateTime()}, // no such day: never current
    };
    for (const Case& c : cases) {
        xfMenuModel model;
        model.m_menuLibrary = QStringLiteral("QVDEMO");
        model.m_menuName = QStringLiteral("DemoMenu");
        model.m_fileDate = QLatin1String(c.date);
        model.m_fileTime = QLatin1String(c.time);
        // Both start at -1, so the 0 expected for a missing host time must have been written by
        // the call.
        qint64 host = -1;
        qint64 file = -1;
        EXPECT_EQ(model.IsCacheCurrent(host, file), 0) << c.date; // no file yet
        const QString path = model.GetMenuFilePath();
        // The menu name is lower-cased for the file, while the library keeps its case as the
        // folder name.
        EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("demomenu.xml"));
        EXPECT_EQ(QFileInfo(path).dir().dirName(), QStringLiteral("QVDEMO"));
        EXPECT_EQ(m_env->m_currentMenuFile, path);
        EXPECT_EQ(host, c.expected.isValid() ? c.expected.toSecsSinceEpoch() : 0) << c.date;
        writeFile(path, "<XFMDOC/>");
        // A file just written carries the present time. Giving it the host's stamp makes the two
        // equal, which counts as current; without a valid stamp even an existing file is not
        // current.
        if (c.expected.isValid())
            xfSetFileTime(path, c.expected.toSecsSinceEpoch());
        EXPECT_EQ(model.IsCacheCurrent(host, file), c.expected.isValid() ? 1 : 0) << c.date;
        // All rows use the same library and menu, hence the same path, and the next row's first
        // check expects no file there.
        QFile::remove(path);
    }
}

TEST_F(MenuModelTest, HostNamesThatAreNotIbmiNamesNeverBecomePaths)
{
    // The first two contain a path separator, the third has 14 characters where IBM i allows 10,
    // and the last begins with a digit. Each must give an empty path and a cache result of 0.
    for (const char* library : {"../x", "A/B", "TOOLONGLIBRARY", "1LIB"}) {
        xfMenuModel model;
        model.m_menuLibrary = QLatin1String(library);
        model.m_menuName = QStringLiteral("MENU");
        qint64 host = 0;
        qint64 file = 0;
        EXPECT_EQ(model.IsCacheCurrent(host, file), 0) << library;
        EXPECT_TRUE(model.GetMenuFilePath().isEmpty()) << library;
    }
    xfMenuModel model;
    model.m_menuName = QStringLiteral("../../evil");
    qint64 host = 0;
    qint64 file = 0;
    EXPECT_EQ(model.IsCacheCurrent(host, file), 0);
    EXPECT_TRUE(model.GetMenuFilePath().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(m_env->GetUserXmlDirectory() + QStringLiteral("/../evil.xml")));
}

TEST_F(MenuModelTest, SignOffWithAnInitialProgramStartsItWithoutTheMenu)
{
    struct Case {
        const char* program;
        const char* library;
        const char* shortcut;
        const char* start; // null: the menu is loaded instead
    };
    // With a library the call is qualified, without one it is not, and *shortcut takes the command
    // from QVCMDF. *none and qvmnupgm count as no initial program, even with a library set.
    const Case cases[] = {
        {"PGM", "LIB", "", "CALL PGM(LIB/PGM)"},
        {"pgm", "", "", "CALL PGM(PGM)"},
        {"*shortcut", "", "CALL PGM(SHORT)", "CALL PGM(SHORT)"},
        {"*none", "LIB", "", nullptr},
        {"qvmnupgm", "LIB", "", nullptr},
    };
    for (const Case& c : cases) {
        // A reference, not a copy: the checks after the call read what the function wrote back
        // into the shared configuration.
        xfSessionConfig& config = xfCurrentSessionConfig();
        config = xfSessionConfig();
        config.QVMNUN = QStringLiteral("*SIGNOFF");
        config.QVINPR = QLatin1String(c.program);
        config.QVINPL = QLatin1String(c.library);
        config.QVCMDF = QLatin1String(c.shortcut);
        config.QVCPRMPT = 1;
        m_env->m_startCommand.clear();
        // The flags start as the opposite of the 1, 0, 1 expected after a program start, so each
        // check proves a write. QVCPRMPT starts at 1 for the same reason.
        m_env->m_shellFlags = {0, 1, 0};
        xfQuovane400Session unused; // not connected: the menu cannot load
        // The result is 1 in both branches, even when the menu cannot be loaded, so only the start
        // command and the flags tell them apart.
        EXPECT_EQ(xfLoadUserMenuFromConfig(unused), 1);
        EXPECT_EQ(config.QVINPR, QString::fromLatin1(c.program).toUpper());
        if (c.start) {
            EXPECT_EQ(m_env->m_startCommand, QLatin1String(c.start)) << c.program;
            EXPECT_EQ(m_env->m_shellFlags[0], 1);
            EXPECT_EQ(m_env->m_shellFlags[1], 0);
            EXPECT_EQ(m_env->m_shellFlags[2], 1);
            EXPECT_EQ(config.QVCPRMPT, 0);
            EXPECT_EQ(config.QVSHRCTP, 0);
        } else {
            EXPECT_TRUE(m_env->m_startCommand.isEmpty()) << c.program;
            EXPECT_EQ(m_env->m_shellFlags[1], 1) << c.program;
        }
    }
}

} // namespace
