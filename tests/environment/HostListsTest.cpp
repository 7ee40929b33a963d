// Reading the host lists from their cache files, the cache rules, command
// values and XML command lines.
#include "EnvTestSupport.h"

#include "environment/xfCommandValues.h"
#include "environment/xfHostListCache.h"
#include "environment/xfImgTextMap.h"
#include "environment/xfLibraryFKeyIcons.h"
#include "environment/xfQvCmdMap.h"
#include "environment/xfQvDftMap.h"
#include "environment/xfQvFtrMap.h"
#include "environment/xfServerEnvs.h"
#include "environment/xfProfileSettings.h"
#include "environment/xfSessionConfig.h"
#include "environment/xfXmlCmdLine.h"
#include "environment/xfGatewayNames.h"
#include "host/xfXmlHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace qv::test;

namespace {

// Gives the list tests an install folder, a user and a host, and puts back the settings that are
// made through free functions. The user name matters: the customised icons are matched against
// TESTER.
class HostListsTest : public EnvironmentTest
{
protected:
    void SetUp() override
    {
        // Must come first, because the lines below already use the environment and the root folder
        // it prepares.
        EnvironmentTest::SetUp();
        // An install folder of the test's own: the program folder (where a
        // test file may lie) is never the build tree.
        xfWriteProfileString(QStringLiteral("QUOVANE400"), QStringLiteral("DirectoryInstallazione"),
                             m_root + QStringLiteral("/install"));
        QDir().mkpath(m_root + QStringLiteral("/install"));
        m_env->SetUser(QStringLiteral("TESTER"));
        m_env->SetHost(QStringLiteral("127.0.0.1"));
    }
    void TearDown() override
    {
        // Clock, answer reader and XML mode do not belong to the fixture, so a value left here
        // would reach the next test.
        xfSetCacheClock({});
        xfSetQueryAnswerReader({});
        xfSetXmlUtf8Mode(0);
        EnvironmentTest::TearDown();
    }
    // Takes the path from the same function that the cache uses, so a file lands in the folder the
    // lists are kept in. An empty library means the user's XML folder itself.
    QString write(const QString& name, const QByteArray& bytes, const QString& library = QString())
    {
        const QString path = xfFormatHostListPath(name, library);
        EXPECT_TRUE(writeFile(path, bytes));
        return path;
    }
};

// --- cache rules ----------------------------------------------------------

TEST_F(HostListsTest, DayTestComparesTheWholeDate)
{
    const QString path = write(QStringLiteral("qvcmd.xml"), "<XFCMDDOC/>");
    // The file's own time is the starting point, and the clock is moved rather than the file. The
    // test thus does not depend on the moment it runs.
    const QDateTime written = QFileInfo(path).lastModified();
    struct Case {
        QDateTime now;
        bool current;
    } cases[] = {
        {written, true},
        {written.addDays(1), false},   // yesterday's file
        {written.addYears(1), false},  // same day and month a year later
        {written.addMonths(1), false},
    };
    for (const Case& c : cases) {
        xfSetCacheClock([&c] { return c.now; });
        EXPECT_EQ(xfIsCacheFileCurrent(path), c.current) << c.now.toString().toStdString();
    }
    // Back to the real clock before the next checks. With the last case's clock, a month ahead,
    // the empty file would fail for its date and its size would go untested.
    xfSetCacheClock({});
    EXPECT_FALSE(xfIsCacheFileCurrent(path + QStringLiteral(".missing")));
    const QString empty = write(QStringLiteral("imgtext.xml"), QByteArray());
    EXPECT_FALSE(xfIsCacheFileCurrent(empty)); // zero bytes: never current
}

TEST_F(HostListsTest, OnlyASuccessfulExchangeReplacesTheCacheFile)
{
    // The fetch function hands its callback a path of its own to write to and moves the result
    // over the cache file only at the end. Success needs both a positive return value and bytes in
    // the file: 5 without bytes is turned into 0. On success the callback's number is passed on,
    // here 3.
    const QString path = write(QStringLiteral("qvftr.xml"), "old");
    // A failed exchange that left a partial answer behind.
    EXPECT_EQ(xfFetchHostList(path, [](const QString& target) {
                  writeFile(target, "partial");
                  return 0;
              }),
              0);
    // The partial answer went to the other path, so the earlier copy is still whole and can be
    // read.
    EXPECT_EQ(readFile(path), QByteArray("old"));
    // A "successful" exchange with no bytes.
    EXPECT_EQ(xfFetchHostList(path, [](const QString&) { return 5; }), 0);
    EXPECT_EQ(readFile(path), QByteArray("old"));
    EXPECT_EQ(xfFetchHostList(path, [](const QString& target) {
                  writeFile(target, "new");
                  return 3;
              }),
              3);
    EXPECT_EQ(readFile(path), QByteArray("new"));
    // The cache file must be the only file in its folder, after the failed exchanges as well as
    // after the good one.
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files).size(), 1); // no temporaries left
}

TEST_F(HostListsTest, LibraryFoldersAreIbmiNames)
{
    const QString xml = m_env->GetUserXmlDirectory();
    EXPECT_EQ(xfFormatHostListPath(QStringLiteral("qvcmd.xml"), QString()), xml + QStringLiteral("/qvcmd.xml"));
    EXPECT_EQ(xfFormatHostListPath(QStringLiteral("qvcmd.xml"), QStringLiteral("QVDEMOLIB")),
              xml + QStringLiteral("/QVDEMOLIB/qvcmd.xml"));
    // Asking for the path also makes the library's folder, so a caller can write to it at once.
    EXPECT_TRUE(QFileInfo(xml + QStringLiteral("/QVDEMOLIB")).isDir());
    // An unusable library gives an empty path rather than falling back to the common folder.
    // TOOLONGNAME1 fails with twelve characters against a limit of ten.
    for (const char* bad : {"..", "../ETC", "A/B", "1LIB", "TOOLONGNAME1", "lower"})
        EXPECT_TRUE(xfFormatHostListPath(QStringLiteral("qvcmd.xml"), QString::fromLatin1(bad)).isEmpty()) << bad;
    EXPECT_TRUE(xfIsValidIbmiName(QStringLiteral("$LIB#@_.1")));
    EXPECT_EQ(xfQuoteLiteralText(QStringLiteral("O'BRIEN'")), QStringLiteral("O''BRIEN''"));
}

// --- server environments --------------------------------------------------

TEST_F(HostListsTest, ServerEnvironments)
{
    // Of the five elements three become entries: ERROR and the element OTHER are left out. Blanks
    // are taken out of a code, so "D E M O" gives DEMO, and a code is cut to ten characters, so
    // the fourteen letters end at J. An entry that holds an element instead of text still counts,
    // with an empty code.
    xfServerEnvs envs;
    const QString path = write(QStringLiteral("serverenv.xml"),
                               "<XFENVDOC><ENV TEXT=\"One\">D E M O</ENV><ENV TEXT=\"Long\">ABCDEFGHIJKLMN</ENV>"
                               "<ENV>ERROR</ENV><ENV TEXT=\"E\"><X/></ENV><OTHER>Z</OTHER></XFENVDOC>");
    ASSERT_EQ(envs.LoadXmlFile(path), 1);
    ASSERT_EQ(envs.GetSize(), 3);
    EXPECT_EQ(envs.GetAt(0)->m_code, QStringLiteral("DEMO"));
    EXPECT_EQ(envs.GetAt(0)->m_text, QStringLiteral("One"));
    EXPECT_EQ(envs.GetAt(1)->m_code, QStringLiteral("ABCDEFGHIJ"));
    EXPECT_TRUE(envs.GetAt(2)->m_code.isEmpty());
    EXPECT_TRUE(m_env->GetInformationSystem().isEmpty()); // more than one entry

    // A list with exactly one entry makes the choice itself and sets the environment's information
    // system; with three entries it was left empty.
    xfServerEnvs single;
    const QString one = write(QStringLiteral("one.xml"), "<XFENVDOC><ENV>SOLO</ENV></XFENVDOC>");
    ASSERT_EQ(single.LoadXmlFile(one), 1);
    EXPECT_EQ(m_env->GetInformationSystem(), QStringLiteral("SOLO"));

    xfServerEnvs other;
    // A readable file with another root is a successful load of nothing, whereas text that is no
    // XML gives 0.
    EXPECT_EQ(other.LoadXmlFile(write(QStringLiteral("o.xml"), "<OTHER/>")), 1);
    EXPECT_EQ(other.GetSize(), 0);
    EXPECT_EQ(other.LoadXmlFile(write(QStringLiteral("b.xml"), "not xml")), 0);
}

// --- filters, defaults, image texts -----------------------------------------

TEST_F(HostListsTest, FiltersAndDefaultSets)
{
    // Only an exact capital N, or no STDRD element at all, gives 0. A small n and an empty element
    // both give 1, so missing and empty must not be treated alike.
    xfQvFtrMap filters;
    const QString path = write(QStringLiteral("qvftr.xml"),
                               "<QVFTRDOC><QVFTR><XFTRID>A</XFTRID><STDRD>N</STDRD></QVFTR>"
                               "<QVFTR><XFTRID>B</XFTRID><STDRD>n</STDRD></QVFTR>"
                               "<QVFTR><XFTRID>C</XFTRID><STDRD/></QVFTR>"
                               "<QVFTR><XFTRDS>no id</XFTRDS></QVFTR></QVFTRDOC>");
    ASSERT_EQ(filters.LoadXmlFile(path), 1);
    ASSERT_EQ(filters.m_list.size(), 4u);
    EXPECT_EQ(filters.m_list[0]->m_standard, 0);
    EXPECT_EQ(filters.m_list[1]->m_standard, 1);
    EXPECT_EQ(filters.m_list[2]->m_standard, 1);
    EXPECT_EQ(filters.m_list[3]->m_standard, 0);
    EXPECT_TRUE(filters.m_list[3]->m_id.isEmpty());
    // The second load of the same file gives 4 + 4 entries. A caller who wants a fresh list has to
    // empty it first.
    ASSERT_EQ(filters.LoadXmlFile(path), 1);
    EXPECT_EQ(filters.m_list.size(), 8u); // loading appends

    xfQvDftMap defaults;
    const QString dpath = write(QStringLiteral("dft.xml"),
                                "<QVDOC><QVDFT><XDFTID>X</XDFTID><XDFTDS>first</XDFTDS><XDFTS>N</XDFTS></QVDFT>"
                                "<QVDFT><XDFTID>X</XDFTID><XDFTDS>second</XDFTDS><XDFTS></XDFTS></QVDFT>"
                                "<QVDFT><XDFTID>Y</XDFTID></QVDFT></QVDOC>");
    ASSERT_EQ(defaults.LoadXmlFile(dpath), 1);
    ASSERT_EQ(defaults.m_list.size(), 3u);
    // The mark follows the same rule as for the filters: N gives 0, an empty element 1 and a
    // missing one 0.
    EXPECT_EQ(defaults.m_list[0]->m_standard, 0);
    EXPECT_EQ(defaults.m_list[1]->m_standard, 1);
    EXPECT_EQ(defaults.m_list[2]->m_standard, 0);
    // Both sets named X stay in the list, but the lookup finds the later one.
    ASSERT_NE(defaults.Lookup(QStringLiteral("X")), nullptr);
    EXPECT_EQ(defaults.Lookup(QStringLiteral("X"))->m_description, QStringLiteral("second"));
}

TEST_F(HostListsTest, ImageTextNames)
{
    // The first character decides: if it is % or £, that character is replaced by # throughout the
    // name. In "ab%c" it is not in front, so it stays. Letters become capitals in either case.
    EXPECT_EQ(xfImgTextMap::NormaliseName(QStringLiteral("%ab%c")), QStringLiteral("#AB#C"));
    EXPECT_EQ(xfImgTextMap::NormaliseName(QStringLiteral("ab%c")), QStringLiteral("AB%C"));
    EXPECT_EQ(xfImgTextMap::NormaliseName(QString::fromUtf8("£x£y")), QStringLiteral("#X#Y"));
    xfImgTextMap map;
    const QString path = write(QStringLiteral("imgtext.xml"),
                               "<XFIMGDOC><XFIMG NAME=\"logo\" EXT=\"png\">Logo</XFIMG>"
                               "<XFIMG NAME=\"pic\"><B/>x</XFIMG><XFIMG>no name</XFIMG></XFIMGDOC>");
    // Names are normalised on loading and on lookup, so "logo" and "LOGO" find the same entry. The
    // text counts only if it is the first child: in "pic" an element precedes it, and the text is
    // empty. An image without a name is filed under the empty name.
    ASSERT_EQ(map.LoadXmlFile(path), 1);
    ASSERT_NE(map.Lookup(QStringLiteral("LOGO")), nullptr);
    EXPECT_EQ(map.Lookup(QStringLiteral("logo"))->m_text, QStringLiteral("Logo"));
    EXPECT_EQ(map.Lookup(QStringLiteral("LOGO"))->m_extension, QStringLiteral("PNG"));
    EXPECT_TRUE(map.Lookup(QStringLiteral("PIC"))->m_text.isEmpty());
    EXPECT_EQ(map.Lookup(QString())->m_text, QStringLiteral("no name"));
}

// --- command lists --------------------------------------------------------

TEST_F(HostListsTest, SplitRuleAndSplitList)
{
    // AND takes precedence as the place to split. If the rule has one, an OR remains inside its
    // condition: "X = 1 OR Y = 2 AND Z = 3" gives two conditions, not three. Only a rule without
    // AND is split at OR. There is one connector fewer than there are conditions.
    struct Case {
        const char* rule;
        QStringList conditions;
        QStringList connectors;
    } cases[] = {
        {"X = 1 AND Y = 2", {"X = 1", "Y = 2"}, {"AND"}},
        {"X = 1 OR Y = 2 AND Z = 3", {"X = 1 OR Y = 2", "Z = 3"}, {"AND"}},
        {"X = 1 OR Y = 2", {"X = 1", "Y = 2"}, {"OR"}},
        {"  X = 1", {"X = 1"}, {}},
    };
    for (const Case& c : cases) {
        QStringList conditions, connectors;
        xfQvCmdMap::SplitRule(QString::fromLatin1(c.rule), conditions, connectors);
        EXPECT_EQ(conditions, c.conditions) << c.rule;
        EXPECT_EQ(connectors, c.connectors) << c.rule;
    }
    QStringList items;
    // An empty item between two separators is kept, because later items would otherwise move up a
    // place. The separator at the end adds no item.
    xfQvCmdMap::SplitList(QStringLiteral("A;;B;"), QStringLiteral(";"), items);
    EXPECT_EQ(items, QStringList({QStringLiteral("A"), QString(), QStringLiteral("B")}));
    items.clear();
    // An item is cut at 1024 characters, and the remaining 476 are dropped; they do not become an
    // item of their own, so Y is still the second.
    xfQvCmdMap::SplitList(QString(1500, QLatin1Char('X')) + QStringLiteral(";Y"), QStringLiteral(";"), items);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].size(), 1024);
}

TEST_F(HostListsTest, CommandFilesFileCommandsByCategoryWithRunningIds)
{
    // Three commands that differ in category and drill column. The second writes its ampersands as
    // entities, so the loaded command text reads '%1' '&1' '&2'.
    const QString cmd = write(QStringLiteral("qvcmd.xml"),
                              "<XFCMDDOC>"
                              "<XFCMD><CMDKEY>K1</CMDKEY><QVCMDCATG>1</QVCMDCATG><DRILLFLD>F</DRILLFLD>"
                              "<DRILLCOL>-1</DRILLCOL><DRILLFUN>abc</DRILLFUN><QVCA2>Y</QVCA2><EXSYS>7</EXSYS></XFCMD>"
                              "<XFCMD><CMDKEY>K2</CMDKEY><QVCMDCATG>2</QVCMDCATG>"
                              "<QVCMD>CALL X PARM('%1' '&amp;1' '&amp;2')</QVCMD>"
                              "<V1 N=\"A;;B\" T=\"N\" LT=\"7\" LO=\"0\" DT=\",\" R=\"X = 1 AND Y = 2\"/>"
                              "<V2 T=\"A\" LT=\"30\" LO=\"20\"/><DSPF>F1;F2</DSPF></XFCMD>"
                              "<XFCMD><CMDKEY>K3</CMDKEY><QVCMDCATG>9</QVCMDCATG><DRILLFLD>F</DRILLFLD>"
                              "<DRILLCOL>COL</DRILLCOL></XFCMD>"
                              "</XFCMDDOC>");
    // Repeats the key K1 under category 8, to show what a second file does to a key that is
    // already known.
    const QString fq = write(QStringLiteral("qsfqrte.xml"),
                             "<XFCMDDOC><XFCMD><CMDKEY>Q1</CMDKEY><QVCMDCATG>5</QVCMDCATG></XFCMD>"
                             "<XFCMD><CMDKEY>K1</CMDKEY><QVCMDCATG>8</QVCMDCATG></XFCMD></XFCMDDOC>");
    // The files are loaded one after the other into the same map, and ids run on across them:
    // 15000 to 15002 for the first file, 15003 and 15004 for the second. The order of the loads
    // therefore decides the ids.
    xfQvCmdMap map;
    ASSERT_EQ(map.LoadXmlFile(cmd), 1);
    ASSERT_EQ(map.LoadXmlFile(fq), 1);
    ASSERT_EQ(map.m_all.size(), 5u);
    EXPECT_EQ(map.m_all[0]->m_id, 15000);
    EXPECT_EQ(map.m_all[3]->m_id, 15003); // the first command of "qsfqrte.xml"
    EXPECT_EQ(map.m_category1.size(), 1u);
    EXPECT_EQ(map.m_category2.size(), 1u);
    EXPECT_EQ(map.m_category5.size(), 1u);
    // Categories 8 and 9 share one list: K3 from the first file and the second K1.
    EXPECT_EQ(map.m_category89.size(), 2u);
    EXPECT_EQ(map.Lookup(QStringLiteral("K1")), map.m_all[4].get()); // the later key wins

    // A drill column of -1 means none, so the drill field F stays; in K3 the column COL takes its
    // place. The numbered flags count from 1 in the file and from 0 in the array, so QVCA2 is
    // found at index 1.
    const xfQvCmd& k1 = *map.m_all[0];
    EXPECT_EQ(k1.m_drillField, QStringLiteral("F"));
    EXPECT_EQ(k1.m_drillFunction, QStringLiteral("ABC"));
    EXPECT_EQ(k1.m_QVCA[1], 1);
    EXPECT_EQ(k1.m_EXSYS, 7);
    EXPECT_EQ(map.m_all[2]->m_drillField, QStringLiteral("COL"));

    // Parameter 1 is used as both %1 and &1 and gets mode 2; parameter 2 is used only as &2 and
    // gets mode 1. The decimal point is 0 where DT is a comma and 1 where DT is missing.
    const xfQvCmd& k2 = *map.m_all[1];
    EXPECT_EQ(k2.m_parameterCount, 2);
    EXPECT_EQ(k2.m_parameters[0].names, QStringList({QStringLiteral("A"), QString(), QStringLiteral("B")}));
    EXPECT_EQ(k2.m_parameters[0].decimalPoint, 0);
    EXPECT_EQ(k2.m_parameters[0].conditions.size(), 2);
    EXPECT_EQ(k2.m_parameters[1].decimalPoint, 1);
    EXPECT_EQ(k2.m_parameters[0].placeholderMode, 2);
    EXPECT_EQ(k2.m_parameters[1].placeholderMode, 1);
    EXPECT_EQ(k2.m_percentCount, 1);
    EXPECT_EQ(k2.m_ampersandCount, 2);
    EXPECT_EQ(k2.m_displayFileList, QStringList({QStringLiteral("F1"), QStringLiteral("F2")}));

    xfCommandValues values;
    EXPECT_TRUE(values.m_values.isEmpty());
    EXPECT_EQ(values.m_lengths[9], -1);
    // Filling makes ten values although the command has two parameters, and the unused lengths
    // stay at -1. The length comes from LO if that is not zero, and otherwise from LT: LO 0 with
    // LT 7 gives 7, and LO 20 with LT 30 gives 20.
    values.FillFromCommand(k2);
    EXPECT_EQ(values.m_values.size(), 10);
    EXPECT_EQ(values.m_commandId, 15001);
    EXPECT_EQ(values.m_types[0], QStringLiteral("N"));
    EXPECT_EQ(values.m_lengths[0], 7);
    EXPECT_EQ(values.m_lengths[1], 20);
    EXPECT_EQ(values.m_lengths[2], -1);

    // With documents open: every other category goes, 8 and 9 stay.
    map.RemoveLoadedCommands();
    // K3 and the second K1 remain and move to the front of the list. The references k1 and k2
    // point at commands that have just been removed, so they must not be used from here on.
    ASSERT_EQ(map.m_all.size(), 2u);
    EXPECT_EQ(map.m_category89.size(), 2u);
    EXPECT_TRUE(map.m_category1.empty());
    EXPECT_EQ(map.Lookup(QStringLiteral("Q1")), nullptr);
    EXPECT_EQ(map.Lookup(QStringLiteral("K3")), map.m_all[0].get());
    // Unlike the removal above, this one takes categories 8 and 9 too.
    map.RemoveAll();
    EXPECT_TRUE(map.m_all.empty());
    EXPECT_TRUE(map.m_map.isEmpty());
}

TEST_F(HostListsTest, OverLongParameterListsAreBounded)
{
    // Builds thirteen parameter elements, V1 to V12 and V0, for a command that has ten places.
    // Each LT equals its own number, so a value in the wrong place would show.
    QByteArray xml = "<XFCMDDOC><XFCMD><CMDKEY>P</CMDKEY><QVCMDCATG>2</QVCMDCATG><QVCMD>%1 %12</QVCMD>";
    for (int i = 1; i <= 12; ++i)
        xml += "<V" + QByteArray::number(i) + " T=\"A\" LT=\"" + QByteArray::number(i) + "\"/>";
    xml += "<V0 T=\"Z\"/></XFCMD></XFCMDDOC>";
    xfQvCmdMap map;
    ASSERT_EQ(map.LoadXmlFile(write(QStringLiteral("qvcmd.xml"), xml)), 1);
    const xfQvCmd& c = *map.m_all[0];
    // The field holds the number of elements read, here 13, and may exceed the places there are.
    // Code that walks through the parameters needs ParameterCount(), which stops at 10.
    EXPECT_EQ(c.m_parameterCount, 13);
    EXPECT_EQ(c.ParameterCount(), 10);
    // V10 belongs in the last place, index 9; V11, V12 and V0 must not overwrite it.
    EXPECT_EQ(c.m_parameters[9].LT, 10);
    xfCommandValues values;
    values.FillFromCommand(c);
    EXPECT_EQ(values.m_lengths[9], 10);
}

TEST_F(HostListsTest, CommandLoadingSwitchLoadsNothing)
{
    xfQvCmdMap map;
    // The switch outranks the force flag passed as true below: the callback is not called, and the
    // load returns 0.
    m_env->m_commandLoadingSwitch = 1;
    int fetches = 0;
    EXPECT_EQ(map.LoadCommands([&](const QString&) { return ++fetches; }, QString(), true), 0);
    EXPECT_EQ(fetches, 0);
}

// --- XML command lines ----------------------------------------------------

TEST_F(HostListsTest, XmlCommandLineRoundTrips)
{
    const QString folder = freshFolder(QStringLiteral("cmdline"));
    xfXmlCmdLine line;
    line.AddArgument(QStringLiteral("HOST"), QStringLiteral("a<b&c"));
    line.AddArgumentA("USER", QString::fromUtf8("è"));
    // A repeated name is a further argument, not a replacement, so HOST must come out twice and in
    // this order.
    line.AddArgument(QStringLiteral("HOST"), QStringLiteral("again"));
    for (int mode : {1, 0}) {
        xfSetXmlUtf8Mode(mode);
        const QString path = folder + QStringLiteral("/line%1.xml").arg(mode);
        ASSERT_EQ(line.SaveToFile(path), 1);
        const QByteArray bytes = readFile(path);
        EXPECT_TRUE(bytes.contains(mode ? "UTF-8" : "ISO-8859-1"));
        EXPECT_TRUE(bytes.contains("a&lt;b&amp;c"));
        // The letter è is the single byte E8 in ISO-8859-1, directly followed by the closing tag.
        // In UTF-8 it takes two bytes, C3 A8, so the sequence does not occur.
        EXPECT_EQ(bytes.contains("\xe8<"), mode == 0); // one byte in ISO-8859-1
        // The document owns its nodes, so root, args and the loop's pointer are valid only as long
        // as this pointer lives.
        std::unique_ptr<xmlDoc, xfXmlDocDeleter> doc(xfXmlParseFile(path));
        ASSERT_TRUE(doc);
        const xmlNode* root = xmlDocGetRootElement(doc.get());
        ASSERT_EQ(xfXmlStrCmp(root->name, "QVCMDLINE"), 0);
        const xmlNode* args = xmlFirstElementChild(const_cast<xmlNode*>(root));
        ASSERT_EQ(xfXmlStrCmp(args->name, "QVARGS"), 0);
        QStringList names, values;
        // The casts are needed because libxml2's functions for walking elements take non-const
        // nodes; nothing is changed through them.
        for (const xmlNode* a = xmlFirstElementChild(const_cast<xmlNode*>(args)); a;
             a = xmlNextElementSibling(const_cast<xmlNode*>(a))) {
            EXPECT_EQ(xfXmlStrCmp(a->name, "QVARG"), 0);
            names << xfXmlGetPropW(a, "N");
            values << xfXmlNodeGetContentW(a);
        }
        EXPECT_EQ(names, QStringList({QStringLiteral("HOST"), QStringLiteral("USER"), QStringLiteral("HOST")}));
        EXPECT_EQ(values, QStringList({QStringLiteral("a<b&c"), QString::fromUtf8("è"), QStringLiteral("again")}));
    }
    // Saving does not make a missing folder; it fails with 0.
    EXPECT_EQ(line.SaveToFile(folder + QStringLiteral("/missing/line.xml")), 0);
}

// --- function-key icons ---------------------------------------------------

TEST_F(HostListsTest, FunctionKeyIconsKeySeriesAndExtendedSeries)
{
    xfSetQueryAnswerReader(readAnswerLines);
    int queries = 0;
    // Counts the queries and reports success, but writes no file, so an empty answer stays empty
    // after the fetch.
    const xfSqlQueryRunner runner = [&](const QString&, const QString&) { return ++queries; };
    {
        // With no extended entries the key series applies. Row 5113 is key 2 and row 5114 key 3;
        // row 5112 would be key 1, but its leading Y moves it up by twelve to 13, so key 1 has no
        // icon. The negative row is ignored.
        xfLibraryFKeyIcons icons(QStringLiteral("LIBA"));
        writeFile(icons.ExtendedFilePath(), "");
        writeFile(icons.KeyFilePath(), "XFATYP=5112|XFRULE=Y R(shift:24)\nXFATYP=5113|XFRULE=R(std3)\n"
                                       "XFATYP=5114|XFRULE=R(std)\nXFATYP=-1|XFRULE=R(neg)\n");
        // The user's row replaces the standard icon of key 3. Its size 0 turns into 16, and its N
        // gives flag 0.
        writeFile(icons.CustomFilePath(), "XFUSER=TESTER|XFATYP=5114|XFRULE=R(mine:0:N)\n");
        icons.Load(runner);
        EXPECT_FALSE(icons.IsExtendedMode());
        EXPECT_EQ(queries, 1); // only the empty extended file is fetched again
        EXPECT_EQ(icons.GetIconName(13), QStringLiteral("/RES/shift"));
        EXPECT_EQ(icons.GetIconSize(13), 24);
        EXPECT_EQ(icons.GetIconName(2), QStringLiteral("/RES/std3"));
        EXPECT_EQ(icons.GetIconName(3), QStringLiteral("/RES/mine"));
        EXPECT_EQ(icons.GetIconSize(3), 16);
        EXPECT_EQ(icons.GetIconFlag(3), 0);
        EXPECT_TRUE(icons.GetIconName(1).isEmpty());
        // Key 0 is outside the range, and a size of -1 says so; it is not an icon's size.
        EXPECT_EQ(icons.GetIconSize(0), -1);
        EXPECT_EQ(icons.GetIconFlag(25), 0);
    }
    {
        // Another library has its own folder, so none of LIBA's files count here. One usable
        // extended row is enough to switch to the extended series: 8003 is key 3, while 8040 lies
        // too far out and gives key 30 no name.
        xfLibraryFKeyIcons icons(QStringLiteral("LIBB"));
        writeFile(icons.ExtendedFilePath(), "XFATYP=8003|XFRULE=R(ext)\nXFATYP=8040|XFRULE=R(far)\n");
        icons.Load(runner);
        EXPECT_TRUE(icons.IsExtendedMode());
        EXPECT_EQ(icons.GetIconName(3), QStringLiteral("/RES/ext"));
        EXPECT_TRUE(icons.GetIconName(4).isEmpty());
        EXPECT_TRUE(icons.GetIconName(30).isEmpty());
        EXPECT_EQ(icons.GetIconSize(30), 30);
        EXPECT_EQ(icons.GetIconSize(25), -1);
    }
}

TEST_F(HostListsTest, FunctionKeyQueriesDoubleApostrophes)
{
    m_env->SetUser(QStringLiteral("O'HARA"));
    // The session configuration is shared and not reset by the fixture, so this test has to put it
    // back itself at the end.
    xfCurrentSessionConfig().QVLANGID = QStringLiteral("I'T");
    xfLibraryFKeyIcons icons(QStringLiteral("LIBA"));
    // The language becomes 'I''T' inside its literal, and rows with a blank language are accepted
    // beside it. An apostrophe that was not doubled would end the literal early and break the
    // statement.
    EXPECT_TRUE(icons.StandardQuery().contains(QLatin1String("XFLANG = 'I''T' OR XFLANG = '          '")));
    EXPECT_TRUE(icons.StandardQuery().startsWith(QLatin1String("SELECT XFLANG, XFATYP, XFRULE FROM LIBA/QVATR")));
    EXPECT_TRUE(icons.CustomQuery().contains(QLatin1String("XFUSER = 'O''HARA'")));
    EXPECT_TRUE(icons.CustomQuery().endsWith(QLatin1String(" ORDER BY XFATYP ")));
    xfCurrentSessionConfig() = xfSessionConfig();
}

} // namespace
