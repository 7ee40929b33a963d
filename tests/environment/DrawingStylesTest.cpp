// Drawing styles: defaults, the local XFSTYLES files, the host's XFGSTYLE
// files, and the download of the host styles folder from the gateway
// simulator (order of the files, time test, whole-file replacement).
#include "EnvTestSupport.h"

#include "common/SimHarness.h"
#include "environment/xfDrawingStyles.h"
#include "environment/xfHostListSessions.h"
#include "environment/xfProfileSettings.h"
#include "environment/xfServerEnvs.h"
#include "host/xfQuovane400Session.h"
#include "model/xfFieldServices.h"
#include "model/xfFormatServices.h"
#include "model/xfSubfileServices.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

using namespace qv::test;

namespace {

// Creates the parent folders first, so tests can name paths in folders that do not exist yet, and
// replaces any earlier content. The text is complete on disk when the helper returns, because the
// QFile closes on leaving scope. A failed open ends only this helper: ASSERT_TRUE returns from the
// function it stands in, so the calling test is marked failed but runs on.
void writeFile(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// User and host are set before a test writes anything, since the XML folder that userXml builds on
// is named after both. A test that changed either of them later would look in another folder than
// the one it filled.
class DrawingStylesTest : public EnvironmentTest
{
protected:
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        m_env->SetUser(QStringLiteral("QVDEMO"));
        m_env->SetHost(QStringLiteral("127.0.0.1"));
    }
    QString userXml(const QString& name) { return m_env->GetUserXmlDirectory() + QLatin1Char('/') + name; }
};

// Builds the style from an empty data folder, so each value checked here comes from the code's
// defaults or the palette and none from a file. An empty name asks for the style called DEFAULT.
TEST_F(DrawingStylesTest, DefaultStyleWithoutFilesHasEveryDefault)
{
    xfStyleColourSource palette;
    xfDrawingStyles styles;
    const xfDrawingStyle* s = styles.GetStyle(QString());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->m_name, QStringLiteral("DEFAULT"));
    EXPECT_EQ(s->m_fontSize, 8);
    EXPECT_EQ(s->m_subfileMinFont, 7);
    EXPECT_EQ(s->m_videoDim, (std::array<int, 4>{40, 60, 80, 132}));
    // integrated look (the environment's default): palette colour 2 lightened by 25
    EXPECT_EQ(s->m_btnFace, xfLightenColour(palette.BarPaletteColour(2), 25));
    EXPECT_EQ(s->m_ctrlBarBkg, s->m_btnFace);
    EXPECT_EQ(s->m_window, palette.SystemColour(xfColWindow));
    EXPECT_EQ(s->m_easyReading, xfRGB(254, 251, 205));
    EXPECT_EQ(s->m_alternateRow, xfRGB(254, 251, 205));
    EXPECT_EQ(s->m_gridAltGroup, xfRGB(250, 238, 198));
    // background colours: yellow before pink
    EXPECT_EQ(s->m_hostBack[3], xfRGB(255, 255, 221));
    // Text and background colours are not indexed alike: text 3 is magenta, while background 3 is
    // yellow.
    EXPECT_EQ(s->m_hostText[3], xfRGB(255, 0, 255));
    EXPECT_EQ(s->GetBackColor(xfDrawingStyle::RI), xfRGB(0, 255, 0));
    EXPECT_EQ(s->GetTextColor(xfDrawingStyle::HIRI), xfRGB(255, 255, 255));
    EXPECT_EQ(s->GetTextColor(15), s->GetDefaultTextColor());
    EXPECT_EQ(s->m_flags, 0x20000);
    // Compares pointers, not contents: the empty name and DEFAULT lead to one stored style, not to
    // two equal ones.
    EXPECT_EQ(styles.GetStyle(QStringLiteral("DEFAULT")), s);
}

// The files are layered on one style in the order userstyles.xml, QVLIB/styles.xml,
// QVLIB/userlibstyles.xml, and a later value replaces an earlier one. WINDOWTEXT shows it: the
// library file sets 7, the user's library file then sets 8, and 8 is what the edit text colour
// returns.
TEST_F(DrawingStylesTest, LocalStyleFilesApplyInOrderAndDerive)
{
    m_env->m_integratedLook = 0;
    // Both elements go into the same style in turn. FONTDIM goes from 9 to 10, BTNTEXT stays 255
    // because the second element does not mention it, and WINDOW stays 100 because its second
    // occurrence is empty. The UNKNOWN element must not stop the reading.
    writeFile(userXml(QStringLiteral("userstyles.xml")),
              "<XFSTYLES><XFSTYLE><FONTDIM>9</FONTDIM><BTNTEXT>255</BTNTEXT><WINDOW>100</WINDOW></XFSTYLE>"
              "<XFSTYLE><FONTDIM>10</FONTDIM><VIDEOFONT2>11</VIDEOFONT2><WINDOW></WINDOW><UNKNOWN>5</UNKNOWN>"
              "</XFSTYLE></XFSTYLES>");
    writeFile(userXml(QStringLiteral("QVLIB/styles.xml")),
              "<XFSTYLES><XFSTYLE><WINDOWTEXT>7</WINDOWTEXT></XFSTYLE></XFSTYLES>");
    writeFile(userXml(QStringLiteral("QVLIB/userlibstyles.xml")),
              "<XFSTYLES><XFSTYLE><WINDOWTEXT>8</WINDOWTEXT></XFSTYLE></XFSTYLES>");
    xfDrawingStyles styles;
    const xfDrawingStyle* s = styles.GetStyle(QStringLiteral("QVLIB"));
    EXPECT_EQ(s->m_fontSize, 10);          // the second element wins
    EXPECT_EQ(s->m_videoFont[1], 11);
    EXPECT_EQ(s->m_window, 100u);          // an empty element is skipped
    EXPECT_EQ(s->GetStaticTextColor(), 255u); // BTNTEXT through Derive
    EXPECT_EQ(s->GetEditBackColor(), 100u);
    EXPECT_EQ(s->GetEditTextColor(), 8u);  // the user's library file comes last
    // a library name that is not an IBM i name reads the user file only
    const xfDrawingStyle* odd = styles.GetStyle(QStringLiteral("../QVLIB"));
    EXPECT_EQ(odd->m_windowText, xfStyleColourSource().SystemColour(xfColWindowText));
    // Font size 10 shows that the user file was still read for the odd name, while the system text
    // colour above shows that neither library file, with its 7 or 8, was reached.
    EXPECT_EQ(odd->m_fontSize, 10);
}

// Loads one file straight into a style that was only default constructed, so an untouched field
// can be compared with a fresh object. One element may set several fields: GRIDALTCLR gives both
// the alternate row and the easy reading colour, and BTNFACECLR gives the button face, the control
// bar and the group box.
TEST_F(DrawingStylesTest, HostStyleFileSetsItsColoursWithoutDerive)
{
    const QString path = m_root + QStringLiteral("/U.xml");
    writeFile(path, "<XFGSTYLE><GRIDALTCLR>1234</GRIDALTCLR><BTNFACECLR>4210752</BTNFACECLR>"
                    "<OPTSBARCLR>16777200</OPTSBARCLR><BKGHIRICLR>42</BKGHIRICLR><FRGBLCLR>43</FRGBLCLR>"
                    "<PINKBCLR>44</PINKBCLR><BTNTEXT>99</BTNTEXT></XFGSTYLE>");
    xfDrawingStyles styles;
    xfDrawingStyle s;
    ASSERT_TRUE(styles.LoadHostStyleFile(path, s));
    EXPECT_EQ(s.m_alternateRow, 1234u);
    EXPECT_EQ(s.m_easyReading, 1234u);
    EXPECT_EQ(s.m_btnFace, 4210752u);
    EXPECT_EQ(s.m_ctrlBarBkg, 4210752u);
    // The group box does not take the value as it stands. It is computed from the 4210752 just
    // read (0x404040, 64 in each channel) with a contrast of 120, and the options bar below is
    // likewise its own colour lightened by 25.
    EXPECT_EQ(s.m_ctrlGrpBx, xfContrastColour(4210752u, 120));
    EXPECT_EQ(s.m_optsBarLight, xfLightenColour(16777200u, 25));
    EXPECT_EQ(s.GetBackColor(xfDrawingStyle::HIRI), 42u);
    EXPECT_EQ(s.GetTextColor(xfDrawingStyle::BL), 43u);
    EXPECT_EQ(s.m_hostBack[4], 44u);
    // BTNTEXT is not an XFGSTYLE element; nothing was derived again
    EXPECT_EQ(s.m_btnText, xfStyleColourSource().SystemColour(xfColBtnText));
    EXPECT_EQ(s.m_barFace[0], xfDrawingStyle().m_barFace[0]);
    EXPECT_FALSE(styles.LoadHostStyleFile(m_root + QStringLiteral("/missing.xml"), s));
    // Malformed XML is reported like a missing file, by a false result. Only that result is
    // checked, so nothing here promises which colours s holds after a failed load.
    writeFile(path, "<XFGSTYLE><unclosed>");
    EXPECT_FALSE(styles.LoadHostStyleFile(path, s));
}

TEST_F(DrawingStylesTest, WithoutServerEnvironmentsTheCompanyNumbersAreTheCodes)
{
    xfDrawingStyles styles;
    EXPECT_EQ(styles.SystemCodes(),
              (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    // The default passed here is empty, so the 9 must already be in the profile. The SystemCodes
    // call above has to come first for that.
    EXPECT_EQ(xfGetProfileString(QStringLiteral("SezioneUtente"), QStringLiteral("NumeroDitta9"), QString()),
              QStringLiteral("9"));
    // A company number changed after the first call shows up in the next one, so the codes are not
    // kept from the earlier call. NumeroDitta3 is at index 2 because the settings count from 1.
    xfWriteProfileString(QStringLiteral("SezioneUtente"), QStringLiteral("NumeroDitta3"), QStringLiteral("7"));
    EXPECT_EQ(styles.SystemCodes().at(2), QStringLiteral("7"));
}

// The style file is written before the first service call, because the styles are read from disk
// on the way to the answer.
TEST_F(DrawingStylesTest, ModelsReadTheStyleThroughTheirServices)
{
    // The subfile services report this switch, so the IsIntegratedLook check below depends on it.
    m_env->m_integratedLook = 0;
    writeFile(userXml(QStringLiteral("userstyles.xml")),
              "<XFSTYLES><XFSTYLE><WINDOW>321</WINDOW><WINDOWTEXT>11</WINDOWTEXT></XFSTYLE></XFSTYLES>");
    const xfFieldStyleColours field = xfGetFieldServices().GetStyleColours(QString());
    EXPECT_EQ(field.inputBack, 321u);
    EXPECT_EQ(field.inputText, 11u);
    EXPECT_EQ(field.text[0], xfRGB(0, 0, 255));  // blue
    // The field services hand the backgrounds out in their own order. The style keeps yellow at 3
    // and pink at 4, but here pink is at 2 and yellow at 5, so an index must not be carried from
    // one array to the other.
    EXPECT_EQ(field.back[2], xfRGB(255, 221, 255)); // pink
    EXPECT_EQ(field.back[5], xfRGB(255, 255, 221)); // yellow
    EXPECT_EQ(xfGetSubfileServices().StyleBackground(QString()), 321u);
    EXPECT_EQ(xfGetSubfileServices().StyleAlternateRow(QString()), xfRGB(254, 251, 205));
    EXPECT_FALSE(xfGetSubfileServices().IsIntegratedLook());
    EXPECT_EQ(xfGetFormatServices().GetStyleValues(QString()).barColor,
              m_env->GetDrawingStyle()->GetBarColor());
}

// The host side: the styles folder of the simulator's IFS.
class HostStylesTest : public DrawingStylesTest
{
protected:
    // The order matters: the base class makes m_root and m_env, the simulator needs m_root for its
    // paths, and its port is known only once it runs. Both port settings get that port. If the
    // start fails, googletest skips the test body but still calls TearDown.
    void SetUp() override
    {
        DrawingStylesTest::SetUp();
        m_ifs = m_root + QStringLiteral("/ifs");
        m_log = m_root + QStringLiteral("/requests.log");
        QString error;
        ASSERT_TRUE(m_sim.start({QStringLiteral("--log"), m_log, QStringLiteral("--ifs-root"), m_ifs}, &error))
            << error.toStdString();
        m_env->SetPort(m_sim.port());
        m_env->SetHttpPort(m_sim.port());
        m_env->SetPassword(QStringLiteral("demo"));
        // Codes A and B take the place of the nine company numbers, and their order in the list
        // decides the order in which the style files are looked for.
        auto list = std::make_shared<xfServerEnvs>();
        for (const char* code : {"A", "B"}) {
            auto e = std::make_unique<xfServerEnv>();
            e->m_code = QString::fromLatin1(code);
            list->m_entries.push_back(std::move(e));
        }
        m_env->m_serverList = list;
    }
    // The simulator stops while the environment still exists, the reverse of the order in SetUp.
    void TearDown() override
    {
        m_sim.stop();
        DrawingStylesTest::TearDown();
    }
    // The simulator serves m_ifs as the root of its file system, so a file written here is known
    // to the client as /quovane400/styles/ plus the name.
    void hostStyle(const QString& name, const QByteArray& xml)
    {
        writeFile(m_ifs + QStringLiteral("/quovane400/styles/") + name, xml);
    }
    // (action, object) of every IFS request so far (after the first m_skip).
    QList<QPair<QString, QString>> requests() const
    {
        QList<QPair<QString, QString>> out;
        QFile f(m_log);
        if (!f.open(QIODevice::ReadOnly))
            return out;
        // The log holds one JSON object a line. A line that does not parse, such as the empty
        // piece after a final newline, becomes an empty object and is left out by the test for
        // "object".
        for (const QByteArray& line : f.readAll().split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (o.contains(QStringLiteral("object")))
                out.append({o.value(QStringLiteral("action")).toString(), o.value(QStringLiteral("object")).toString()});
        }
        return m_skip ? out.mid(m_skip) : out;
    }
    // Keeps log order and repeats, so comparing the result with a list also checks the sequence
    // and that nothing was asked for twice.
    QStringList objects(const QString& action) const
    {
        QStringList out;
        for (const auto& r : requests())
            if (r.first == action)
                out << r.second;
        return out;
    }
    QString local(const QString& name) const { return m_env->GetStylesDirectory() + QLatin1Char('/') + name; }

    simtest::SimProcess m_sim;
    QString m_ifs, m_log;
    // Give it a new value only while it is 0. requests() already applies it, so a second size
    // taken from there would count just the entries after the first skip.
    qsizetype m_skip = 0;
};

TEST_F(HostStylesTest, FilesAreLookedForInOrderAndFetchedOnlyWhenTheirTimeChanged)
{
    const QStringList names{"default.xml", "A.xml", "B.xml", "QVDEMO.xml", "QVDEMO_A.xml", "QVDEMO_B.xml"};
    // Each file carries the length of its own name as its colour: 5 for A.xml, 12 for
    // QVDEMO_B.xml. That tells the kinds of file apart but not A from B, so the checks below look
    // at the style name too.
    for (const QString& n : names)
        hostStyle(n, "<XFGSTYLE><GRIDALTCLR>" + QByteArray::number(n.size()) + "</GRIDALTCLR></XFGSTYLE>");
    // The host lists this file, but no code or user name leads to it, so it must be neither asked
    // about nor fetched.
    hostStyle(QStringLiteral("OTHER.xml"), "<XFGSTYLE/>");

    xfDrawingStyles& styles = m_env->GetDrawingStyles();
    styles.DownloadHostStyles();
    QStringList expected;
    for (const QString& n : names)
        expected << QStringLiteral("/quovane400/styles/") + n;
    EXPECT_EQ(objects(QStringLiteral("GETDIRFL")), QStringList{QStringLiteral("/quovane400/styles")});
    EXPECT_EQ(objects(QStringLiteral("GETIFSOINFO")), expected);
    EXPECT_EQ(objects(QStringLiteral("GETIFSOBJ")), expected);
    for (const QString& n : names) {
        // The local copy is given the host's modification time. The second run relies on this,
        // since it tells changed files from unchanged ones by comparing the two times.
        const QFileInfo host(m_ifs + QStringLiteral("/quovane400/styles/") + n);
        EXPECT_EQ(QFileInfo(local(n)).lastModified().toSecsSinceEpoch(), host.lastModified().toSecsSinceEpoch()) << n.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(local(QStringLiteral("OTHER.xml"))));
    // The style made from default.xml is called IP; the other five carry the name of their file.
    for (const char* name : {"IP", "A", "B", "QVDEMO", "QVDEMO_A", "QVDEMO_B"})
        EXPECT_TRUE(styles.FindStyle(QString::fromLatin1(name))) << name;
    // the integrated style of a view of B is the user's style for B
    m_env->SaveInformationSystem(QStringLiteral("B"), 1);
    int job = 0;
    // An int's address is enough because only a non-null job is wanted. Code reached from
    // GetDrawingStyle must not dereference it, as there is no model behind it.
    m_env->m_activeSessionJob = reinterpret_cast<xfBaseModel*>(&job);
    EXPECT_EQ(m_env->GetDrawingStyle()->m_name, QStringLiteral("QVDEMO_B"));
    EXPECT_EQ(m_env->GetDrawingStyle()->m_alternateRow, quint32(QStringLiteral("QVDEMO_B.xml").size()));
    // Without an active session the code B no longer counts, and the style falls back to the
    // user's own.
    m_env->m_activeSessionJob = nullptr;
    EXPECT_EQ(m_env->GetDrawingStyle()->m_name, QStringLiteral("QVDEMO"));

    // A second run asks for the times again and fetches only the file whose
    // host time changed.
    m_skip = requests().size();
    const QString changed = m_ifs + QStringLiteral("/quovane400/styles/B.xml");
    hostStyle(QStringLiteral("B.xml"), "<XFGSTYLE><GRIDALTCLR>77</GRIDALTCLR></XFGSTYLE>");
    QFile f(changed);
    // setFileTime needs an open file, and ReadWrite opens it without cutting off the text just
    // written.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // The new time lies an hour back, so the file is now older than the local copy. It must still
    // be fetched: any difference counts, not just a newer host file. An explicit time also keeps
    // the rewrite from falling in the same second as the first one.
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    f.close();
    styles.DownloadHostStyles();
    EXPECT_EQ(objects(QStringLiteral("GETIFSOINFO")), expected);
    EXPECT_EQ(objects(QStringLiteral("GETIFSOBJ")), QStringList{QStringLiteral("/quovane400/styles/B.xml")});
    EXPECT_TRUE(objects(QStringLiteral("GETDIRFL")).isEmpty()); // the listing is fetched once per run
    EXPECT_EQ(styles.FindStyle(QStringLiteral("B"))->m_alternateRow, 77u);
}

TEST_F(HostStylesTest, MissingFilesCreateNoStyleExceptTheHostDefault)
{
    // The host styles start from the local user style. Font size 12 occurs in no host file, so
    // finding it in IP and A shows that layering.
    writeFile(userXml(QStringLiteral("userstyles.xml")), "<XFSTYLES><XFSTYLE><FONTDIM>12</FONTDIM></XFSTYLE></XFSTYLES>");
    hostStyle(QStringLiteral("A.xml"), "<XFGSTYLE/>");
    xfDrawingStyles& styles = m_env->GetDrawingStyles();
    styles.DownloadHostStyles();
    ASSERT_TRUE(styles.FindStyle(QStringLiteral("IP")));
    EXPECT_EQ(styles.FindStyle(QStringLiteral("IP"))->m_fontSize, 12);
    EXPECT_TRUE(styles.FindStyle(QStringLiteral("A")));
    EXPECT_TRUE(styles.FindStyle(QStringLiteral("A"))->m_fontSize == 12);
    EXPECT_FALSE(styles.FindStyle(QStringLiteral("B")));
    EXPECT_FALSE(styles.FindStyle(QStringLiteral("QVDEMO")));
    // only listed files are asked for
    EXPECT_EQ(objects(QStringLiteral("GETIFSOINFO")), QStringList{QStringLiteral("/quovane400/styles/A.xml")});
}

TEST_F(HostStylesTest, CodesThatAreNotNamesShapeNoFileAndACutDownloadKeepsTheOldFile)
{
    // This code would turn into ../B.xml, a path outside the styles folder. It must drop out
    // before any request is sent.
    m_env->m_serverList->m_entries[1]->m_code = QStringLiteral("../B");
    hostStyle(QStringLiteral("A.xml"), "<XFGSTYLE><GRIDALTCLR>5</GRIDALTCLR></XFGSTYLE>");
    // The host has 5 and the local copy 6, so the number found afterwards tells which text
    // survived and which one the style was read from.
    writeFile(local(QStringLiteral("A.xml")), "<XFGSTYLE><GRIDALTCLR>6</GRIDALTCLR></XFGSTYLE>");
    ASSERT_TRUE(m_sim.setFault("action=GETIFSOBJ&cut=1&count=9"));
    xfDrawingStyles& styles = m_env->GetDrawingStyles();
    styles.DownloadHostStyles();
    for (const auto& req : requests())
        EXPECT_FALSE(req.second.contains(QStringLiteral(".."))) << req.second.toStdString();
    QFile f(local(QStringLiteral("A.xml")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("<XFGSTYLE><GRIDALTCLR>6</GRIDALTCLR></XFGSTYLE>"));
    EXPECT_EQ(styles.FindStyle(QStringLiteral("A"))->m_alternateRow, 6u);
}

// Asks the gateway twice, without and then with about32.zdf. The first negative answer must not be
// remembered, or the second call would leave the flag at 0.
TEST_F(HostStylesTest, LargeIconsAreOnWhenTheGatewayHasTheLargeIconSet)
{
    xfDrawingStyles& styles = m_env->GetDrawingStyles();
    styles.CheckLargeIcons();
    EXPECT_EQ(m_env->m_largeIconFlag, 0);
    writeFile(m_ifs + QStringLiteral("/quovane400/res/about32.zdf"), "ZDF");
    styles.CheckLargeIcons();
    EXPECT_EQ(m_env->m_largeIconFlag, 1);
    // The answer is also stored under a key holding host and port, so each gateway has its own.
    // The default is false, so a true result can only come from the profile.
    EXPECT_TRUE(xfGetProfileBool(QStringLiteral("SezioneUtente"),
                                 QStringLiteral("UseVistaIcons-%1").arg(m_env->GetHostAndPort()), false));
}

} // namespace
