/*
 * Checks how product packets are read and written in their two forms, INI and XML. One class reads
 * the INI keys directly; the other accepts both forms and turns an INI file into XML at the same
 * path while it is being constructed. The tests put a file in the fixture's base folder, construct
 * a packet from its path, compare the getters and, where saving matters, read the result back
 * through a new object. A file that is neither form must keep its bytes, through reading and
 * through a later Save.
 */
#include "SetupTestSupport.h"

#include "setup/core/CPacketFile.h"
#include "setup/core/CXPKTFile.h"

#include <QDateTime>

namespace {

// The time is taken in the machine's own zone, as the dates in a packet are, so the expected
// seconds move with the zone. In a zone one hour ahead of UTC the same clock time gives a value
// 3600 lower than in UTC.
qint64 localTime(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s)).toSecsSinceEpoch();
}

QStringList componentNames(const CXPKTFile& packet)
{
    QStringList names;
    for (int i = 0; i < packet.GetComponentCount(); ++i)
        names << packet.GetComponent(i)->m_name;
    return names;
}

} // namespace

using PacketFiles = SetupFiles;

TEST_F(PacketFiles, AnIniPacketIsRewrittenAsXmlInPlace)
{
    SKIP_WITHOUT_XMLLINT();
    const QString path = base + QStringLiteral("/qvdemo.pkt");
    copyFixture(QStringLiteral("packet.ini"), path);
    CXPKTFile packet(path);
    EXPECT_EQ(packet.GetProductCode(), QStringLiteral("QVDEMO"));
    EXPECT_EQ(packet.GetDescription(), QStringLiteral("QVDEMO")) << "no description: the product code";
    EXPECT_EQ(packet.GetFileName(), QStringLiteral("qvdemo.bin"));
    EXPECT_EQ(componentNames(packet), (QStringList{QStringLiteral("VIEWER"), QStringLiteral("AGENT")}));
    EXPECT_EQ(packet.GetPostInstallCount(), 0);

    // These bytes are kept for the last check, where a second read must not rewrite the file.
    const QByteArray converted = qv::test::readFile(path);
    EXPECT_TRUE(converted.startsWith("<?xml")) << converted.left(60).constData();
    EXPECT_EQ(xmllintErrors(path), QString());
    EXPECT_EQ(QFileInfo(path).permissions().toInt() & 0x0077, 0) << "the packet is private";

    // Read again: the XML road, and the file stays as it is.
    CXPKTFile again(path);
    EXPECT_EQ(again.GetProductCode(), QStringLiteral("QVDEMO"));
    EXPECT_EQ(again.GetDescription(), QStringLiteral("QVDEMO"));
    EXPECT_EQ(componentNames(again), componentNames(packet));
    // The conversion has to write the date that the first object holds. If the second read fell
    // back to its own construction time, the two could differ.
    EXPECT_EQ(again.GetLastUpdate(), packet.GetLastUpdate());
    EXPECT_EQ(qv::test::readFile(path), converted);
}

TEST_F(PacketFiles, IniPacketKeys)
{
    const QString path = base + QStringLiteral("/qvdemo.pkt");
    copyFixture(QStringLiteral("packet.ini"), path);
    CPacketFile ini(path);
    EXPECT_EQ(ini.GetProductCode(), QStringLiteral("QVDEMO"));
    EXPECT_EQ(ini.GetDiskCount(), 2);
    EXPECT_EQ(ini.GetCommand(), QStringLiteral("setup.sh"));
    // Each call replaces the component list instead of adding to it: after number 2 only EXTRA is
    // left.
    ini.ReadComponents(2);
    ASSERT_EQ(ini.GetComponentCount(), 1);
    EXPECT_EQ(ini.GetComponentName(0), QStringLiteral("EXTRA"));
    // The packet has two disks, so number 3 is past the end. It gives an empty list and not the
    // components of the previous call.
    ini.ReadComponents(3);
    EXPECT_EQ(ini.GetComponentCount(), 0);

    struct Case {
        const char* componenti;
        QStringList names;
    };
    // Empty parts between separators are dropped, not kept as nameless components: "A;;B" gives
    // two names, ";A;" one and ";;" none.
    for (const Case& c : std::initializer_list<Case>{
             {"A;;B", {"A", "B"}},
             {";A;", {"A"}},
             {"A", {"A"}},
             {";;", {}},
             {"", {}},
         }) {
        const QString file = base + QStringLiteral("/case.pkt");
        ASSERT_TRUE(qv::test::writeFile(file, QByteArray("[SezioneSetup]\nCodiceProdotto=P\nDescrizioneProdotto=Desc\n"
                                                         "Componenti=") + c.componenti + "\n"));
        // The components are there without a call to ReadComponents; the constructor has read the
        // first set.
        CPacketFile packet(file);
        QStringList names;
        for (int i = 0; i < packet.GetComponentCount(); ++i)
            names << packet.GetComponentName(i);
        EXPECT_EQ(names, c.names) << c.componenti;
        EXPECT_EQ(packet.GetDescription(), QStringLiteral("Desc"));
        // The file written above has no key for the number of disks, and a packet without one
        // counts as a single disk.
        EXPECT_EQ(packet.GetDiskCount(), 1);
    }
}

TEST_F(PacketFiles, AnXmlPacketReadsAndSavesWhole)
{
    const QString path = base + QStringLiteral("/qvdemo.xml");
    copyFixture(QStringLiteral("packet.xml"), path);
    const CXPKTFile packet(path);
    EXPECT_EQ(packet.GetProductCode(), QStringLiteral("QVDEMO"));
    EXPECT_EQ(packet.GetFileName(), QStringLiteral("qvdemo.bin"));
    EXPECT_EQ(packet.GetProductVersion(), QStringLiteral("2.1"));
    EXPECT_EQ(packet.GetDescription(), QStringLiteral("Demo product"));
    EXPECT_EQ(packet.GetInstallPath(), QStringLiteral("/opt/quovane/demo"));
    // The month comes before the day in this comparison: 5 March 2024, not 3 May.
    EXPECT_EQ(packet.GetLastUpdate(), localTime(2024, 3, 5, 14, 15, 16));
    ASSERT_EQ(packet.GetComponentCount(), 2);
    const CXPKTFileComponent* viewer = packet.GetComponent(0);
    EXPECT_EQ(viewer->m_fileVersion, QStringLiteral("1.2.3.4"));
    EXPECT_TRUE(viewer->m_shortcutMenu);
    EXPECT_EQ(viewer->m_size, 0) << "the size is not read back";
    EXPECT_EQ(viewer->m_lastUpdate, localTime(2024, 3, 4, 10, 0, 0));
    EXPECT_FALSE(packet.GetComponent(1)->m_shortcutMenu) << "only an upper-case Y is yes";
    ASSERT_EQ(packet.GetPostInstallCount(), 2);
    EXPECT_EQ(packet.GetPostInstallCommand(0)->m_action, QStringLiteral("unzip"));
    EXPECT_EQ(packet.GetPostInstallCommand(0)->m_args, QStringLiteral("-d docs"));
    ASSERT_EQ(packet.GetPreUninstallCount(), 1);
    EXPECT_EQ(packet.GetPreUninstallCommand(0)->m_args, QStringLiteral("--unregister"));

    // Saved elsewhere and read back: the same packet, "unzip" included.
    CXPKTFile copy(packet);
    copy.SetPath(base + QStringLiteral("/saved.xml"));
    // The value does not fit in 32 bits. Cut down to them it would be written as 705032704, so the
    // text search below fails if the size is narrowed anywhere on the way out.
    copy.GetComponent(0)->m_size = 5000000000LL;
    ASSERT_EQ(copy.Save(), 0);
    EXPECT_NE(qv::test::readFile(copy.GetPath()).indexOf("Size=\"5000000000\""), -1);
    const CXPKTFile back(copy.GetPath());
    EXPECT_EQ(back.GetProductCode(), packet.GetProductCode());
    EXPECT_EQ(back.GetInstallPath(), packet.GetInstallPath());
    EXPECT_EQ(back.GetLastUpdate(), packet.GetLastUpdate());
    ASSERT_EQ(back.GetComponentCount(), 2);
    // The components compare equal although a size was saved for the first one, because a size in
    // the file is ignored when reading.
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(*back.GetComponent(i) == *packet.GetComponent(i)) << i;
    ASSERT_EQ(back.GetPostInstallCount(), 2);
    EXPECT_EQ(back.GetPostInstallCommand(0)->m_action, QStringLiteral("unzip"));
    EXPECT_TRUE(*back.GetPostInstallCommand(1) == *packet.GetPostInstallCommand(1));
    ASSERT_EQ(back.GetPreUninstallCount(), 1);
    EXPECT_TRUE(*back.GetPreUninstallCommand(0) == *packet.GetPreUninstallCommand(0));
}

TEST_F(PacketFiles, AnEmptyLastUpdateKeepsTheConstructionTime)
{
    const QString path = base + QStringLiteral("/p.xml");
    ASSERT_TRUE(qv::test::writeFile(path, "<?xml version=\"1.0\"?>\n<PRODUCT Name=\"P\" LastUpdate=\"\">"
                                          "<COMPONENTS><COMPONENT Name=\"C\" LastUpdate=\"\"/></COMPONENTS></PRODUCT>\n"));
    // The clock is read in whole seconds on both sides of the construction, so the packet's time
    // must lie in between, bounds included. An empty date taken as zero would fall below the lower
    // bound.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const CXPKTFile packet(path);
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    EXPECT_EQ(packet.GetProductCode(), QStringLiteral("P"));
    EXPECT_GE(packet.GetLastUpdate(), before);
    EXPECT_LE(packet.GetLastUpdate(), after);
    ASSERT_EQ(packet.GetComponentCount(), 1);
    EXPECT_GE(packet.GetComponent(0)->m_lastUpdate, before);
}

TEST_F(PacketFiles, AFileThatIsNoPacketIsLeftAsItIs)
{
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // Each case comes close to a packet in one way: the second has a known key under the wrong
    // section, the third starts as a proper PRODUCT but is cut off, and the last contains the
    // section name without its closing bracket. The binary case passes its length, 17, because its
    // first byte is zero and would otherwise end the string at once.
    for (const Case& c : std::initializer_list<Case>{
             {"plain text", "just some text\nwith two lines\n"},
             {"an INI file of another kind", "[Other]\nCodiceProdotto=X\n"},
             {"broken XML", "<?xml version=\"1.0\"?>\n<PRODUCT Name=\"P\"><COMPONENTS>"},
             {"binary", QByteArray("\x00\x01\xff\xfe[SezioneSetup", 17)},
         }) {
        SCOPED_TRACE(c.what);
        const QString path = base + QStringLiteral("/other.pkt");
        ASSERT_TRUE(qv::test::writeFile(path, c.bytes));
        CXPKTFile packet(path);
        EXPECT_EQ(packet.GetProductCode(), QString());
        EXPECT_EQ(packet.GetComponentCount(), 0);
        // With a product code set, the packet has something worth saving, so the refusal comes
        // from the state of the file and not from an empty packet.
        packet.SetProductCode(QStringLiteral("NEW"));
        EXPECT_EQ(packet.Save(), -1);
        // Compared after both the read and the Save, so a conversion during construction would be
        // noticed here too.
        EXPECT_EQ(qv::test::readFile(path), c.bytes);
    }

    // A missing file gives an empty packet and no file.
    const CXPKTFile missing(base + QStringLiteral("/missing.pkt"));
    EXPECT_EQ(missing.GetProductCode(), QString());
    // Reading a path must not create anything there, not even an empty XML packet.
    EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral("/missing.pkt")));
}
