// The header document of an export folder: its settings texts, written and
// read back.
#include "common/TestSupport.h"
#include "queries/core/xfFormatExportHeader.h"

#include <QFile>

#include <gtest/gtest.h>

#include <tuple>

using namespace qv::test;

// Checks how a grid's arrangement becomes the settings texts of the export header, and how the
// header document carries them from one model to another. The first test calls the two static text
// builders with tables of cases. The others write or hand-craft a document and read it with a
// second xfFormatExportHeader, so that only what went through the file counts. Reading answers the
// number of entries and replaces those of an earlier read.
TEST(FormatExportHeader, SettingsTexts)
{
    struct Hierarchy {
        int mode;
        QStringList fields;
        const char* text;
    };
    const QStringList abc{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    // Mode 1 gives 604 and mode 0 gives 603; mode -1 or an empty field list gives no text. Each
    // field is followed by a semicolon, the last one included, so a single A becomes 603=R(A;).
    for (const Hierarchy& h : {Hierarchy{1, abc, "604=R(A;B;C;)"}, Hierarchy{0, abc, "603=R(A;B;C;)"},
                               Hierarchy{-1, abc, ""}, Hierarchy{0, {QStringLiteral("A")}, "603=R(A;)"},
                               Hierarchy{0, {}, ""}})
        EXPECT_EQ(xfFormatExportHeader::HierarchyText(h.mode, h.fields), QLatin1String(h.text)) << h.mode;

    using T = xfFormatExportHeader::Total;
    struct Summary {
        std::vector<T> totals;
        const char* text;
    };
    // The kinds are bits: 1 | 8 is 9 and names SUM and MAX, 2 names AVG, and 31 sets all five. A
    // field with kinds 0 stays in the text with an empty list, while no fields at all give an
    // empty text.
    for (const Summary& s : {Summary{{T{QStringLiteral("QTY"), 1 | 8}}, "607=R(QTY<SUM,MAX>;);"},
                             Summary{{T{QStringLiteral("QTY"), 0}}, "607=R(QTY<>;);"},
                             Summary{{T{QStringLiteral("A"), 31}, T{QStringLiteral("B"), 2}},
                                     "607=R(A<SUM,AVG,MIN,MAX,COUNT>;B<AVG>;);"},
                             Summary{{}, ""}})
        EXPECT_EQ(xfFormatExportHeader::SummaryText(s.totals), QLatin1String(s.text));
}

TEST(FormatExportHeader, WrittenAndReadBack)
{
    const QString path = freshFolder(QStringLiteral("hdr")) + QStringLiteral("/header.xml");
    xfFormatExportHeader header;
    header.m_printFileLibrary = QStringLiteral("QGPL");
    // The name ORDSFL appears twice on purpose, with different hierarchies, so that the lookup
    // below shows which one wins.
    for (const auto& [name, hierarchy, summary] :
         {std::tuple{"ORDSFL", "603=R(CLIENT;)", "607=R(QTY<SUM,MAX>;);"}, std::tuple{"LINSFL", "", ""},
          std::tuple{"ORDSFL", "604=R(X;)", ""}}) {
        auto entry = std::make_unique<xfExportedFormatAttributes>();
        entry->m_name = QLatin1String(name);
        entry->m_hierarchy = QLatin1String(hierarchy);
        entry->m_summary = QLatin1String(summary);
        // The header takes over the entry; the pointer must not be used after this.
        header.Add(std::move(entry));
    }
    ASSERT_TRUE(header.Write(path));
    const QByteArray xml = readFile(path);
    // An empty component text writes no element.
    EXPECT_FALSE(xml.contains("QVCOMP")) << xml.constData();
    EXPECT_TRUE(xml.contains("<PRTFILIB>QGPL</PRTFILIB>")) << xml.constData();
    // Empty hierarchy and summary texts leave out their attributes, so only the name remains.
    EXPECT_TRUE(xml.contains("<QVFMT name=\"LINSFL\"/>")) << xml.constData();
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

    xfFormatExportHeader reader;
    // Set before reading to show that a document without that element doesn't clear the member.
    reader.m_componentText = QStringLiteral("kept");
    // Entries with the same name are counted separately: two ORDSFL and one LINSFL.
    ASSERT_EQ(reader.Read(path), 3);
    // No QVCOMP: the component text stays as it was; PRTFILIB is not read.
    EXPECT_EQ(reader.m_componentText, QStringLiteral("kept"));
    EXPECT_TRUE(reader.m_printFileLibrary.isEmpty());
    const xfExportedFormatAttributes* order = reader.FindFormat(QStringLiteral("ORDSFL"));
    ASSERT_NE(order, nullptr);
    // Two entries of one name: the first one.
    EXPECT_EQ(order->m_hierarchy, QStringLiteral("603=R(CLIENT;)"));
    // The angle brackets must come back unchanged, though XML has to escape them in an attribute.
    EXPECT_EQ(order->m_summary, QStringLiteral("607=R(QTY<SUM,MAX>;);"));
    // The lookup is case-sensitive.
    EXPECT_EQ(reader.FindFormat(QStringLiteral("ordsfl")), nullptr);
    ASSERT_NE(reader.FindFormat(QStringLiteral("LINSFL")), nullptr);
    EXPECT_TRUE(reader.FindFormat(QStringLiteral("LINSFL"))->m_summary.isEmpty());
}

TEST(FormatExportHeader, ReadingFollowsTheDocumentsLevels)
{
    const QString path = freshFolder(QStringLiteral("hdr2")) + QStringLiteral("/header.xml");
    // Any element inside QVFMTS is an entry; QVFMTS outside QVHEAD is not
    // read; a second read starts empty.
    writeFile(path, "<?xml version=\"1.0\"?><QVDOC><QVFMTS><QVFMT name=\"OUT\"/></QVFMTS><QVHEAD>"
                    "<QVCOMP>ACME</QVCOMP><QVFMTS><QVFMT name=\"A\" hierarchy=\"603=R(K;)\"/>"
                    "<OTHER name=\"B\"/></QVFMTS></QVHEAD></QVDOC>");
    xfFormatExportHeader reader;
    // A and B count and OUT doesn't, as its list stands outside QVHEAD.
    EXPECT_EQ(reader.Read(path), 2);
    EXPECT_EQ(reader.m_componentText, QStringLiteral("ACME"));
    EXPECT_EQ(reader.FindFormat(QStringLiteral("OUT")), nullptr);
    ASSERT_NE(reader.FindFormat(QStringLiteral("B")), nullptr);
    // Still 2 and not 4, so the entries of the first read were dropped.
    EXPECT_EQ(reader.Read(path), 2);
    // A missing or broken file gives no entries.
    EXPECT_EQ(reader.Read(path + QStringLiteral(".missing")), 0);
    writeFile(path, "<QVDOC><QVHEAD><QVFMTS><QVFMT name=\"A\"");
    // The document breaks off inside an element. The test allows no entry or the one begun, and no
    // more than that.
    EXPECT_LE(reader.Read(path), 1);
}
