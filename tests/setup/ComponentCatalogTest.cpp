/*
 * Checks how a component catalog is read from XML, written back, backed up and kept intact when a
 * save fails, and how dotted version numbers are packed and compared. Most tests give a catalog
 * its path, load it or fill it in memory, save it, and then look at the result through a second
 * catalog, the XML tree or the raw bytes. The path has to be set before a load or a save. Load
 * answers with the number of components, Save with 0 or, on failure, -1. The fixture supplies the
 * folders, so the tests work on copies of the sample catalog.
 */
#include "SetupTestSupport.h"

#include "foundation/ZXMLDocument.h"
#include "setup/core/CAHCatalog.h"
#include "setup/core/CAHCompareVersions.h"

#include <QDateTime>
#include <QFileInfo>

#include <unistd.h>

namespace {

// Seconds since the epoch for a time in the machine's own zone. The catalog's times are local text
// without a zone, so the expected values have to be built the same way to hold in any zone.
qint64 localTime(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s)).toSecsSinceEpoch();
}

// Reads through a catalog of its own, so the answer comes from the file and not from what a test
// still holds in memory. The result of Load is not looked at: a file that does not parse shows up
// as an empty version.
QString versionOf(const QString& path)
{
    CAHCatalog catalog;
    catalog.SetPath(path);
    catalog.Load();
    return catalog.GetVersion();
}

// Fields other than the two given keep their defaults. The caller owns the entry until it is moved
// into AddComponent.
std::unique_ptr<CAHComponentInfo> named(const QString& name, const QString& description = QString())
{
    auto c = std::make_unique<CAHComponentInfo>();
    c->m_name = name;
    c->m_description = description;
    return c;
}

} // namespace

using ComponentCatalog = SetupFiles;

TEST_F(ComponentCatalog, ReadsComponentsAndMenusOfAFile)
{
    const QString path = base + QStringLiteral("/catalog.xml");
    copyFixture(QStringLiteral("catalog.xml"), path);
    CAHCatalog catalog;
    catalog.SetPath(path);
    ASSERT_EQ(catalog.Load(), 3); // the "OTHER" element is no component
    EXPECT_EQ(catalog.GetVersion(), QStringLiteral("42"));
    // Filling the catalog from a file does not count as a change.
    EXPECT_FALSE(catalog.IsModified());

    // Sorted by description.
    EXPECT_EQ(catalog.GetComponent(0)->m_name, QStringLiteral("CONVERTER"));
    EXPECT_EQ(catalog.GetComponent(1)->m_name, QStringLiteral("AGENT"));
    EXPECT_EQ(catalog.GetComponent(2)->m_name, QStringLiteral("VIEWER"));

    // FindComponent answers with a position counted from 1, so that 0 can mean "not found", while
    // GetComponent counts from 0: VIEWER is at index 2 and is found as 3. The pointer refers to
    // the catalog's own entry and must not be deleted.
    CAHComponentInfo* viewer = nullptr;
    EXPECT_EQ(catalog.FindComponent(QStringLiteral("VIEWER"), &viewer), 3);
    ASSERT_NE(viewer, nullptr);
    EXPECT_FALSE(viewer->m_autoVersion) << "a lower-case y is no Yes";
    EXPECT_EQ(viewer->m_fileVersion, QStringLiteral("1.2.3.4"));
    EXPECT_TRUE(viewer->m_addToMenu);
    EXPECT_TRUE(viewer->m_system);
    EXPECT_FALSE(viewer->m_shared);
    EXPECT_EQ(viewer->m_type, 3);
    EXPECT_EQ(viewer->m_size, 123456);
    EXPECT_EQ(viewer->m_mtime, localTime(2024, 3, 5, 14, 15, 16));
    EXPECT_EQ(viewer->m_lastUpdate, QStringLiteral("5 March 2024"));
    EXPECT_EQ(viewer->m_menuName, QStringLiteral("TOOLS"));

    const CAHComponentInfo* agent = catalog.GetComponent(1);
    EXPECT_TRUE(agent->m_autoVersion);
    EXPECT_TRUE(agent->m_updateIfExist);
    EXPECT_FALSE(agent->m_allowCustomPath);
    EXPECT_EQ(agent->m_remotePath, QStringLiteral("/quovane400/setup"));

    // Missing attributes keep their defaults.
    const CAHComponentInfo* converter = catalog.GetComponent(0);
    EXPECT_EQ(converter->m_menuName, QStringLiteral("QUOVANE"));
    EXPECT_EQ(converter->m_type, 0);
    EXPECT_EQ(converter->m_mtime, 0);
    EXPECT_EQ(catalog.FindComponent(QStringLiteral("viewer")), 0) << "names compare exactly";
}

TEST_F(ComponentCatalog, MenuTextsByLanguage)
{
    const QString path = base + QStringLiteral("/catalog.xml");
    copyFixture(QStringLiteral("catalog.xml"), path);
    CAHCatalog catalog;
    catalog.SetPath(path);
    catalog.Load();
    CAHMenuManager& menus = catalog.GetMenuManager();
    ASSERT_EQ(menus.GetCount(), 3);
    // With three nodes the valid indexes are 0 to 2; one past either end gives null instead of a
    // failure.
    EXPECT_EQ(menus.GetNode(3), nullptr);
    EXPECT_EQ(menus.GetNode(-1), nullptr);
    // Only the two languages the reader knows are taken.
    EXPECT_EQ(menus.GetNode(0)->GetTexts().keys(), (QStringList{QStringLiteral("ENGLISH"), QStringLiteral("ITALIANO")}));

    EXPECT_EQ(menus.GetLanguage(), QStringLiteral("ENGLISH"));
    // "QUOVANE" and "quovane" both match; the last one wins.
    EXPECT_EQ(menus.GetMenuText(QStringLiteral("Quovane")), QStringLiteral("Quovane Programs"));
    // A name without a node gives an empty text, even though English is the fallback language.
    EXPECT_EQ(menus.GetMenuText(QStringLiteral("NOSUCH")), QString());

    menus.SetLanguage(QStringLiteral("ITALIANO"));
    EXPECT_EQ(menus.GetMenuText(QStringLiteral("TOOLS")), QStringLiteral("Tools")) << "an empty text falls back to English";
    // GetNode hands out the catalog's own node, so a text set on it shows in the next lookup. Node
    // 2 is the one that counts for "QUOVANE", because the last match wins.
    menus.GetNode(2)->SetText(QStringLiteral("ITALIANO"), QStringLiteral("Programmi Quovane"));
    EXPECT_EQ(menus.GetMenuText(QStringLiteral("QUOVANE")), QStringLiteral("Programmi Quovane"));

    // An empty language means going back to the default, not having no language.
    menus.SetLanguage(QString());
    EXPECT_EQ(menus.GetLanguage(), QStringLiteral("ENGLISH"));
}

TEST_F(ComponentCatalog, SavedFileHasTheCatalogsLayout)
{
    // The layout is checked with the external xmllint, so the test is skipped where that program
    // is not installed.
    SKIP_WITHOUT_XMLLINT();
    CAHCatalog catalog;
    catalog.SetPath(base + QStringLiteral("/catalog.xml"));
    catalog.SetVersion(QStringLiteral("7"));
    auto menu = std::make_unique<CAHMenuNode>(QStringLiteral("QUOVANE"));
    // The ampersand has to be escaped in the file and come back as a plain character.
    menu->SetText(QStringLiteral("ENGLISH"), QStringLiteral("Apps & tools"));
    menu->SetText(QStringLiteral("DEUTSCH"), QStringLiteral("Programme"));
    // An XML attribute name cannot contain blanks, and languages are written as attribute names.
    // Writing this one would spoil the whole file, so it has to be dropped while the others are
    // kept.
    menu->SetText(QStringLiteral("not a name"), QStringLiteral("left out"));
    catalog.GetMenuManager().AddNode(std::move(menu));
    // Name order and description order are opposed on purpose: A comes before B by name, but
    // "first by description" comes before "second". That tells the sorting done by Save from the
    // one done by Load.
    auto b = named(QStringLiteral("B"), QStringLiteral("first by description"));
    b->m_autoVersion = true;
    b->m_mtime = localTime(2023, 12, 31, 23, 59, 58);
    catalog.AddComponent(std::move(b));
    catalog.AddComponent(named(QStringLiteral("A"), QStringLiteral("second")));
    catalog.AddComponent(named(QString(), QStringLiteral("nameless")));
    EXPECT_TRUE(catalog.IsModified());
    ASSERT_EQ(catalog.Save(), 0);

    // The nameless entry has left the catalog itself; the rest are sorted by name.
    ASSERT_EQ(catalog.GetCount(), 2);
    EXPECT_EQ(catalog.GetComponent(0)->m_name, QStringLiteral("A"));
    EXPECT_EQ(catalog.GetComponent(1)->m_name, QStringLiteral("B"));

    EXPECT_EQ(xmllintErrors(catalog.GetPath()), QString());
    ZXMLDocument doc;
    ASSERT_EQ(doc.Load(catalog.GetPath()), 0);
    xmlNodePtr root = doc.GetRootNode().GetHandle();
    EXPECT_STREQ(reinterpret_cast<const char*>(root->name), "CATALOG");
    EXPECT_EQ(doc.GetRootNode().GetAttributeValue(QStringLiteral("Version")), QStringLiteral("7"));

    // Comparing whole lists checks the sequence and also that no attribute is missing: component A
    // has little more than a name and a description, yet must carry all of these.
    const QStringList order = {
        "Name", "Type", "Filename", "FileVersion", "AutoVersion", "FilePath", "RemotePath", "AllowCustomPath",
        "SuggestedInstallPath", "DestinationSubdir", "ProductName", "ProductVersion", "Description", "System",
        "Shared", "UpdateIfExist", "AddToMenu", "AddToQuicklaunch", "AddToDesktop", "MenuName", "CatalogName",
        "LastUpdate", "Size", "MTime", "AutoRunComponent", "AutoRunParams"};
    QStringList elements, names;
    for (xmlNodePtr n = root->children; n; n = n->next) {
        // Line breaks and indentation between elements are text nodes in the libxml2 tree and have
        // to be passed over.
        if (n->type != XML_ELEMENT_NODE)
            continue;
        elements << QString::fromUtf8(reinterpret_cast<const char*>(n->name));
        if (elements.last() != QLatin1String("COMPONENT"))
            continue;
        QStringList attributes;
        for (xmlAttrPtr a = n->properties; a; a = a->next)
            attributes << QString::fromUtf8(reinterpret_cast<const char*>(a->name));
        EXPECT_EQ(attributes, order);
        names << ZXMLNode(n).GetAttributeValue(QStringLiteral("Name"));
    }
    EXPECT_EQ(elements, (QStringList{"MENU", "COMPONENT", "COMPONENT"}));
    EXPECT_EQ(names, (QStringList{"A", "B"}));

    ZXMLNode b2(root->children);
    // The test for null ends the walk when no B was written; the assertion after it then reports
    // that.
    while (!b2.IsNull() && b2.GetAttributeValue(QStringLiteral("Name")) != QLatin1String("B"))
        b2 = b2.NextSibling();
    ASSERT_FALSE(b2.IsNull());
    EXPECT_EQ(b2.GetAttributeValue(QStringLiteral("AutoVersion")), QStringLiteral("Yes"));
    EXPECT_EQ(b2.GetAttributeValue(QStringLiteral("System")), QStringLiteral("No"));
    EXPECT_EQ(b2.GetAttributeValue(QStringLiteral("MTime")), QStringLiteral("2023/12/31 23:59:58"));

    // MENU comes first under the root, so the first child of the first child is the single menu
    // entry.
    ZXMLNode menuNode = ZXMLNode(root).FirstChild().FirstChild();
    EXPECT_EQ(menuNode.GetAttributeValue(QStringLiteral("NAME")), QStringLiteral("QUOVANE"));
    EXPECT_EQ(menuNode.GetAttributeValue(QStringLiteral("ENGLISH")), QStringLiteral("Apps & tools"));
    EXPECT_EQ(menuNode.GetAttributeValue(QStringLiteral("DEUTSCH")), QStringLiteral("Programme")) << "every language is written";

    // Loaded back, the order is by description again.
    CAHCatalog again;
    again.SetPath(catalog.GetPath());
    ASSERT_EQ(again.Load(), 2);
    EXPECT_EQ(again.GetComponent(0)->m_name, QStringLiteral("B"));
    EXPECT_EQ(again.GetMenuManager().GetMenuText(QStringLiteral("QUOVANE")), QStringLiteral("Apps & tools"));
}

TEST_F(ComponentCatalog, EveryFieldReadsBackAsSaved)
{
    // Values that are easily lost on the way: a negative type, a size beyond 32 bits, quotes and
    // angle brackets, accented letters and a version part above 65535.
    CAHComponentInfo full;
    full.m_type = -7;
    full.m_name = QStringLiteral("FULL");
    full.m_fileName = QStringLiteral("full \"file\" <1>.bin");
    full.m_fileVersion = QStringLiteral("1.2.3.70000");
    full.m_productName = QStringLiteral("Prodotto è già");
    full.m_productVersion = QStringLiteral("9.8");
    // An XML reader turns a plain tab or newline inside an attribute into a blank, so both survive
    // only if they are written as character references.
    full.m_description = QStringLiteral("a & b\tc\nd");
    full.m_lastUpdate = QStringLiteral("yesterday");
    full.m_size = 5000000000LL;
    full.m_mtime = localTime(2031, 7, 1, 6, 5, 4);
    full.m_system = full.m_shared = full.m_autoVersion = full.m_updateIfExist = full.m_addToMenu = true;
    full.m_addToQuickLaunch = full.m_addToDesktop = full.m_allowCustomPath = true;
    full.m_menuName = QStringLiteral("TOOLS");
    full.m_filePath = QStringLiteral("/opt/quovane/bin");
    full.m_remotePath = QStringLiteral("/quovane400/setup");
    full.m_suggestedInstallPath = QStringLiteral("%MAININSTALLFOLDER%/x");
    full.m_destinationSubdir = QStringLiteral("sub");
    full.m_catalogName = QStringLiteral("rcatalog.xml");
    full.m_autoRunComponent = QStringLiteral("AGENT");
    full.m_autoRunParams = QStringLiteral("-q 'x'");

    // The menu name is not empty by default, so it is cleared here: an attribute that is present
    // but empty must read back as empty and not as the default.
    CAHComponentInfo empty;
    empty.m_name = QStringLiteral("EMPTY");
    empty.m_menuName.clear();

    CAHComponentInfo comma;
    comma.m_name = QStringLiteral("COMMA");
    comma.m_fileVersion = QStringLiteral("4, 3, 2, 1");
    comma.m_size = -1;

    struct Case {
        const char* what;
        CAHComponentInfo info;
        CAHComponentInfo expected;
    };
    CAHComponentInfo commaRead = comma;
    commaRead.m_fileVersion = QStringLiteral("4.3.2.1");
    const std::vector<Case> cases = {
        {"every field set", full, full},
        {"every field empty or off", empty, empty},
        {"a version with commas and blanks", comma, commaRead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CAHCatalog catalog;
        catalog.SetPath(base + QStringLiteral("/roundtrip.xml"));
        catalog.AddComponent(std::make_unique<CAHComponentInfo>(c.info));
        ASSERT_EQ(catalog.Save(), 0);
        CAHCatalog again;
        again.SetPath(catalog.GetPath());
        ASSERT_EQ(again.Load(), 1);
        const CAHComponentInfo& got = *again.GetComponent(0);
        // Single fields are compared first so that a failure names the field and shows both
        // values; the comparison of whole entries at the end only says yes or no.
        EXPECT_EQ(got.m_type, c.expected.m_type);
        EXPECT_EQ(got.m_fileVersion, c.expected.m_fileVersion);
        EXPECT_EQ(got.m_size, c.expected.m_size);
        EXPECT_EQ(got.m_mtime, c.expected.m_mtime);
        EXPECT_EQ(got.m_description, c.expected.m_description);
        EXPECT_TRUE(got == c.expected);
    }
}

TEST_F(ComponentCatalog, FiveSavesKeepFourBackups)
{
    const QString path = base + QStringLiteral("/catalog.xml");
    CAHCatalog catalog;
    catalog.SetPath(path);
    catalog.AddComponent(named(QStringLiteral("A")));
    // Each save moves the file before it to .1.bak and the older backups up by one. After five
    // saves the file holds version 5, .1.bak holds 4 and .4.bak holds 1, which is 5 - n.
    for (int i = 1; i <= 5; ++i) {
        catalog.SetVersion(QString::number(i));
        ASSERT_EQ(catalog.Save(), 0);
    }
    EXPECT_EQ(versionOf(path), QStringLiteral("5"));
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(versionOf(path + QStringLiteral(".%1.bak").arg(n)), QString::number(5 - n)) << n;
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".5.bak")));
    // This is the name the new file is written under before it takes the catalog's place; nothing
    // may remain there after a successful save.
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".new")));
    // In Qt's permission flags 0x0070 stands for the group and 0x0007 for others, so the mask
    // demands that neither has any right.
    EXPECT_EQ(QFileInfo(path).permissions().toInt() & 0x0077, 0) << "the catalog is private";
}

TEST_F(ComponentCatalog, AFailedSaveLeavesTheFileAsItWas)
{
    const QString folder = base + QStringLiteral("/locked");
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/catalog.xml");
    copyFixture(QStringLiteral("catalog.xml"), path);
    const QByteArray before = qv::test::readFile(path);

    // A file at the path that does not parse, damaged or a version file in
    // its INI form, does not block the save: it is kept as the first backup.
    for (const QByteArray& unreadable :
         {QByteArray("<CATALOG Version=\"1\"><COMPONENT Name=\"A\"></CATAL"), QByteArray("[CHECK_VERSION]\n=7\n")}) {
        SCOPED_TRACE(unreadable.constData());
        // A fresh folder for each round, so that the backups of the first round are not counted in
        // the second.
        const QString broken = qv::test::freshFolder(QStringLiteral("broken")) + QStringLiteral("/catalog.xml");
        ASSERT_TRUE(qv::test::writeFile(broken, unreadable));
        CAHCatalog catalog;
        catalog.SetPath(broken);
        // A damaged file gives the same 0 as an empty one; the caller cannot tell them apart by
        // the result.
        EXPECT_EQ(catalog.Load(), 0);
        EXPECT_EQ(catalog.GetVersion(), QString());
        catalog.AddComponent(named(QStringLiteral("A")));
        catalog.SetVersion(QStringLiteral("8"));
        EXPECT_EQ(catalog.Save(), 0);
        EXPECT_EQ(qv::test::readFile(broken + QStringLiteral(".1.bak")), unreadable);
        EXPECT_EQ(versionOf(broken), QStringLiteral("8"));
        // and the next save works as any other.
        catalog.SetVersion(QStringLiteral("9"));
        EXPECT_EQ(catalog.Save(), 0);
        EXPECT_EQ(versionOf(broken + QStringLiteral(".1.bak")), QStringLiteral("8"));
        // The second save has moved the unreadable file from .1.bak to .2.bak, still byte for byte
        // the same.
        EXPECT_EQ(qv::test::readFile(broken + QStringLiteral(".2.bak")), unreadable);
    }
    // Nothing is loaded into this catalog, so a save that got through by mistake would replace the
    // sample with an empty catalog and the comparison of bytes would show it.
    CAHCatalog catalog;

    // The new file cannot be written aside (its name is taken by a folder).
    catalog.SetPath(path);
    QDir().mkpath(path + QStringLiteral(".new"));
    EXPECT_EQ(catalog.Save(), -1);
    QDir().rmdir(path + QStringLiteral(".new"));
    EXPECT_EQ(qv::test::readFile(path), before);
    // A failed save must not shift the backups either.
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".1.bak")));

    // A folder the user may not write into (root writes into any folder:
    // the case above stands for it then).
    if (::geteuid() != 0) {
        // Without the write right no name can be created or renamed in the folder, though its
        // files can still be read. The right is given back straight after the save so that the
        // folder can be cleared later.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        EXPECT_EQ(catalog.Save(), -1);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        EXPECT_EQ(qv::test::readFile(path), before);
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".1.bak")));
    }
}

TEST_F(ComponentCatalog, AHostCopyIsReadButSavedAsTheLocalCatalog)
{
    const QString hostCopy = install + QStringLiteral("/rcatalog.xml");
    copyFixture(QStringLiteral("catalog.xml"), hostCopy);
    const QByteArray before = qv::test::readFile(hostCopy);
    // The constructor with a path loads at once, but the path it keeps is the local catalog's and
    // not the one it read from. Save therefore creates the local file and leaves the host copy
    // untouched.
    CAHCatalog catalog(hostCopy);
    EXPECT_EQ(catalog.GetCount(), 3);
    EXPECT_EQ(catalog.GetFolder(), appData);
    EXPECT_EQ(catalog.GetPath(), appData + QStringLiteral("/catalog.xml"));
    EXPECT_EQ(CAHCatalog::DefaultPath(), catalog.GetPath());
    ASSERT_EQ(catalog.Save(), 0);
    EXPECT_EQ(versionOf(appData + QStringLiteral("/catalog.xml")), QStringLiteral("42"));
    EXPECT_EQ(qv::test::readFile(hostCopy), before);

    // Without a path nothing is read; a missing file reads as empty.
    CAHCatalog fresh;
    EXPECT_EQ(fresh.GetCount(), 0);
    fresh.SetPath(base + QStringLiteral("/missing.xml"));
    EXPECT_EQ(fresh.Load(), 0);
}

TEST_F(ComponentCatalog, AddRemoveAndClear)
{
    CAHCatalog catalog;
    EXPECT_EQ(catalog.AddComponent(named(QStringLiteral("A"))), 1);
    EXPECT_EQ(catalog.AddComponent(named(QStringLiteral("B"))), 2);
    // A name may occur twice; AddComponent does not replace the earlier entry and answers with the
    // new count.
    EXPECT_EQ(catalog.AddComponent(named(QStringLiteral("A"))), 3);
    EXPECT_EQ(catalog.RemoveComponent(QStringLiteral("A")), 1);
    // A, B, A without its first entry is B, A, so the remaining A is found at position 2.
    EXPECT_EQ(catalog.FindComponent(QStringLiteral("A")), 2) << "only the first of a name goes";
    EXPECT_EQ(catalog.RemoveComponent(QStringLiteral("C")), 0);
    catalog.SetVersion(QStringLiteral("3"));
    // Clear forgets the path as well, so a new one has to be set before the catalog is saved
    // again.
    catalog.Clear();
    EXPECT_EQ(catalog.GetCount(), 0);
    EXPECT_EQ(catalog.GetVersion(), QString());
    EXPECT_EQ(catalog.GetPath(), QString());
    EXPECT_FALSE(catalog.IsModified());
}

TEST(ComponentVersions, PackAndCompare)
{
    struct Parse {
        const char* text;
        quint32 packed;
    };
    // Four parts fill one byte each, from the highest down. With three parts the last number goes
    // into the fourth place, so "1.2.3" packs like 1.2.0.3. A missing or unreadable first part
    // counts as 1 and a fifth part is ignored. Parts are not cut to a byte: 300 is 0x12C, so its
    // upper 1 lands in the third byte.
    for (const Parse& p : std::initializer_list<Parse>{
             {"1.2.3.4", 0x01020304u},
             {"1.2.3", 0x01020003u},
             {"", 0x01000000u},
             {"1,2,3,4", 0x01020304u},
             {"5", 0x05000000u},
             {"1.2.3.4.5", 0x01020304u},
             {"1. 2. 3. 4", 0x01020304u},
             {"x", 0x01000000u},
             {"2.0.0.300", 0x0200012Cu}, // the overflow of the packing itself stays as it is
         })
        EXPECT_EQ(CAHParseVersion(QLatin1String(p.text)), p.packed) << p.text;

    struct Compare {
        const char* a;
        const char* b;
        int result;
    };
    for (const Compare& c : std::initializer_list<Compare>{
             {"1.2.3.5", "1.2.3.4", 1},
             {"1.2.3.4", "1,2,3,4", 0},
             {"1.2.3.4", "1.2.4.0", -1},
             {"1.2.3.300", "1.2.4.0", -1},
             {"1.2.3.70000", "1.2.3.65535", 1},
             {"5.0.0.10", "5.0.0.2", 1},
             {"1.2.3", "1.2.0.3", 0},
             {"1.2.3", "1.2.1.0", -1},
             {"", "1.0.0.0", 0},
             {"4294967295.0.0.0", "4294967294.9.9.9", 1},
             {"99999999999.0.0.0", "4294967295.0.0.0", 0},
         }) {
        EXPECT_EQ(CAHCompareVersions(QLatin1String(c.a), QLatin1String(c.b)), c.result) << c.a << " vs " << c.b;
        // Swapping the two sides must turn the sign around, and equal versions stay at 0.
        EXPECT_EQ(CAHCompareVersions(QLatin1String(c.b), QLatin1String(c.a)), -c.result) << c.b << " vs " << c.a;
    }
}
