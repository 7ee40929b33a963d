/*
 * Takes the installed-products list through its life on disk: moving an old INI profile into the
 * XML file, reading, replacing and removing entries, saving, and refusing to write over a file
 * that did not parse. The tests first put a file in place, since constructing the list already
 * loads it, then check the object and last the file or a second list built from it. The helpers
 * turn a list into its product codes, in list order, and search a folder tree for a file name. The
 * folders come from the fixture, so the steps within a test build on what earlier steps left on
 * disk.
 */
#include "SetupTestSupport.h"

#include "platform/PrivateProfile.h"
#include "setup/core/CXPGMFile.h"

#include <QDirIterator>

namespace {

QStringList productCodes(const CXPGMFile& list)
{
    QStringList codes;
    for (int i = 0; i < list.GetCount(); ++i)
        codes << list.GetProduct(i)->GetProductCode();
    return codes;
}

// The search goes through subfolders and hidden files and ignores case, so an empty result means
// that no spelling of the name exists anywhere below the folder.
QStringList filesNamed(const QString& folder, const QString& name)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (it.fileName().compare(name, Qt::CaseInsensitive) == 0)
            found << path;
    }
    return found;
}

} // namespace

using InstalledProducts = SetupFiles;

TEST_F(InstalledProducts, TheOldProfileIsMigratedOnce)
{
    const QString oldList = qv::platform::resolveProfilePath(CXPGMFile::OldListName());
    QDir().mkpath(QFileInfo(oldList).absolutePath());
    copyFixture(QStringLiteral("zqdpgm.ini"), oldList);
    {
        // The constructor alone runs the migration; no call to Save is needed before the checks on
        // the files below.
        CXPGMFile list;
        EXPECT_EQ(list.GetPath(), appData + QStringLiteral("/zqdpgm.xml"));
        // "QVDEMO" stands twice in the profile: one product.
        ASSERT_EQ(productCodes(list), (QStringList{QStringLiteral("QVDEMO"), QStringLiteral("QVTOOLS")}));
        EXPECT_EQ(list.GetProduct(0)->GetInstallPath(), QStringLiteral("/opt/quovane/demo"));
        EXPECT_EQ(list.GetProduct(1)->GetInstallPath(), install) << "no folder: the main install folder";
    }
    EXPECT_FALSE(QFileInfo::exists(oldList));
    EXPECT_TRUE(QFileInfo::exists(appData + QStringLiteral("/zqdpgm.xml")));
    // The whole isolated root is searched, not just the application-data folder, so a stray file
    // of this name would be found wherever it was written.
    EXPECT_EQ(filesNamed(qv::test::isolatedRoot(), QStringLiteral("ZQDSECP.xml")), QStringList());

    // Now the XML file is there: a new old profile is not read.
    copyFixture(QStringLiteral("zqdpgm.ini"), oldList);
    // The profile is made to differ from the XML list. With an unchanged copy the codes would be
    // the same whichever file was read; now "OTHER" would show up.
    ASSERT_TRUE(qv::platform::writePrivateProfileString(QStringLiteral("SezioneApplicazioni"),
                                                        QStringLiteral("Applicazione000"), QStringLiteral("OTHER"),
                                                        oldList));
    CXPGMFile again;
    EXPECT_EQ(productCodes(again), (QStringList{QStringLiteral("QVDEMO"), QStringLiteral("QVTOOLS")}));
    // The old profile goes away only as part of a migration, so this one, which was not read,
    // stays.
    EXPECT_TRUE(QFileInfo::exists(oldList));
}

TEST_F(InstalledProducts, AMigrationThatCannotBeWrittenKeepsTheOldProfile)
{
    const QString oldList = qv::platform::resolveProfilePath(CXPGMFile::OldListName());
    QDir().mkpath(QFileInfo(oldList).absolutePath());
    copyFixture(QStringLiteral("zqdpgm.ini"), oldList);
    // The application-data folder lies below a plain file: nothing can be
    // written there, whoever runs the test.
    ASSERT_TRUE(qv::test::writeFile(base + QStringLiteral("/plain"), "x"));
    // The folder must be redirected before the list is constructed, because the constructor reads
    // the profile and tries to write the XML file at once.
    xfSetMainAppDataFolder(base + QStringLiteral("/plain/appdata"));
    CXPGMFile list;
    // The failed write costs nothing in memory: the products are usable for this run, and the old
    // profile remains as the source for a later attempt.
    EXPECT_EQ(productCodes(list), (QStringList{QStringLiteral("QVDEMO"), QStringLiteral("QVTOOLS")}));
    EXPECT_EQ(list.Save(), -1);
    EXPECT_TRUE(QFileInfo::exists(oldList));
}

TEST_F(InstalledProducts, ReadsTheListAndReplacesAProduct)
{
    const QString path = appData + QStringLiteral("/zqdpgm.xml");
    copyFixture(QStringLiteral("zqdpgm.xml"), path);
    CXPGMFile list;
    ASSERT_EQ(productCodes(list), (QStringList{QStringLiteral("QVDEMO"), QStringLiteral("QVTOOLS")}))
        << "the RUN element is skipped";
    EXPECT_EQ(list.GetProduct(0)->GetComponentCount(), 1);
    EXPECT_EQ(list.GetProduct(1)->GetInstallPath(), QStringLiteral("/opt/quovane/tools"));
    // Loading selects nothing; a product becomes current by being added or replaced.
    EXPECT_EQ(list.GetCurrentProduct(), nullptr);

    CXPKTFile update;
    update.SetProductCode(QStringLiteral("QVDEMO"));
    update.SetProductVersion(QStringLiteral("2.2"));
    // The list stores its own packet and returns a pointer to that one. The replaced entry leaves
    // its place and the new one goes to the end, so QVDEMO, QVTOOLS becomes QVTOOLS, QVDEMO and
    // index 1 now holds version 2.2.
    CXPKTFile* own = list.ReplaceProduct(update);
    EXPECT_NE(own, &update);
    EXPECT_EQ(list.GetCurrentProduct(), own);
    EXPECT_EQ(list.GetLastProductCode(), QStringLiteral("QVDEMO"));
    ASSERT_EQ(productCodes(list), (QStringList{QStringLiteral("QVTOOLS"), QStringLiteral("QVDEMO")}));
    EXPECT_EQ(list.GetProduct(1)->GetProductVersion(), QStringLiteral("2.2"));

    // Adding a code that is there adds nothing and makes that one current.
    CXPKTFile tools;
    tools.SetProductCode(QStringLiteral("QVTOOLS"));
    EXPECT_EQ(list.AddProduct(tools), list.GetProduct(0));
    EXPECT_EQ(list.GetCount(), 2);
    // The packet handed in had no install path, so the path still being there proves that the
    // existing entry was not overwritten.
    EXPECT_EQ(list.GetProduct(0)->GetInstallPath(), QStringLiteral("/opt/quovane/tools"));

    // Removing an unknown code leaves both products but still clears the current one, so a pointer
    // taken from GetCurrentProduct earlier must not be assumed current afterwards.
    list.RemoveProduct(QStringLiteral("NOSUCH"));
    EXPECT_EQ(list.GetCurrentProduct(), nullptr);
    EXPECT_EQ(list.GetCount(), 2);

    ASSERT_EQ(list.Save(), 0);
    CXPGMFile again;
    EXPECT_EQ(productCodes(again), (QStringList{QStringLiteral("QVTOOLS"), QStringLiteral("QVDEMO")}));
    EXPECT_EQ(again.GetProduct(1)->GetProductVersion(), QStringLiteral("2.2"));
    // In Qt's permission bits 0x0070 is the group and 0x0007 is others. A file with 0x6600 passes,
    // while 0x6644 would leave 0x0044 and fail.
    EXPECT_EQ(QFileInfo(path).permissions().toInt() & 0x0077, 0) << "the list is private";
}

TEST_F(InstalledProducts, APacketHandedInStaysItsCallers)
{
    CXPKTFile mine;
    mine.SetProductCode(QStringLiteral("MINE"));
    auto command = std::make_unique<CXPKTFileCommand>();
    command->m_componentName = QStringLiteral("C");
    command->m_action = QStringLiteral("unzip");
    mine.AddPostInstallCommand(std::move(command));
    {
        CXPGMFile list;
        list.AddProduct(mine);
        // Adding made the product current, so this changes the list's copy; the caller's packet
        // must keep its empty path.
        list.GetCurrentProduct()->SetInstallPath(QStringLiteral("/changed/in/list"));
        ASSERT_EQ(list.Save(), 0);
        // The removal comes after Save and is not saved itself. The reload below still finds the
        // product, so neither removing nor destroying the list writes the file.
        list.RemoveProduct(QStringLiteral("MINE"));
    }
    EXPECT_EQ(mine.GetProductCode(), QStringLiteral("MINE"));
    EXPECT_EQ(mine.GetInstallPath(), QString());
    ASSERT_EQ(mine.GetPostInstallCount(), 1);
    EXPECT_EQ(mine.GetPostInstallCommand(0)->m_action, QStringLiteral("unzip"));

    CXPGMFile loaded;
    ASSERT_EQ(loaded.GetCount(), 1);
    EXPECT_EQ(loaded.GetProduct(0)->GetInstallPath(), QStringLiteral("/changed/in/list"));
    ASSERT_EQ(loaded.GetProduct(0)->GetPostInstallCount(), 1);
    EXPECT_EQ(loaded.GetProduct(0)->GetPostInstallCommand(0)->m_action, QStringLiteral("unzip"));
}

TEST_F(InstalledProducts, AListThatDoesNotParseIsNeverOverwritten)
{
    const QString path = appData + QStringLiteral("/zqdpgm.xml");
    // The PRODUCT and PRODUCTS elements are never closed, so the parser fails after it has already
    // seen a product; the list must still come out empty.
    const QByteArray broken = "<?xml version=\"1.0\"?>\n<PRODUCTS><PRODUCT Name=\"A\">";
    ASSERT_TRUE(qv::test::writeFile(path, broken));
    CXPGMFile list;
    EXPECT_EQ(list.GetCount(), 0);
    CXPKTFile packet;
    packet.SetProductCode(QStringLiteral("B"));
    // Adding works in memory even after a failed load. Only Save refuses, which keeps the bytes on
    // disk for someone to repair.
    list.AddProduct(packet);
    EXPECT_EQ(list.Save(), -1);
    EXPECT_EQ(qv::test::readFile(path), broken);

    // An empty file holds nothing to keep.
    ASSERT_TRUE(qv::test::writeFile(path, "\n"));
    // A load that succeeds on the same object lifts the refusal, so the Save below goes through.
    EXPECT_EQ(list.Load(), 0);
    list.AddProduct(packet);
    EXPECT_EQ(list.Save(), 0);
    EXPECT_EQ(CXPGMFile().GetCount(), 1);
}
