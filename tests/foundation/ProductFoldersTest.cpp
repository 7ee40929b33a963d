/*
 * Checks how the product's folders are found from registry values, from folders on disk or from
 * defaults, and how they are written back. The fixture supplies the registry and the base folders,
 * and each test seeds the state of one kind of machine before calling. Two registry roots, kQ and
 * kZ, can hold the values, and the detected root decides where they are read and stored. Several
 * getters also create the folder they return or store a value, so the order of calls within a test
 * matters.
 */
#include "foundation/CQuovaneRegistry.h"
#include "ProductTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using ProductFolders = ProductFixture;

TEST_F(ProductFolders, AFreshMachineGetsTheProductRootAndItsFolders)
{
    xfLoadProductFolderValues();
    QString folder;
    // 0 says that the folder is a default; the path is filled in all the same.
    EXPECT_EQ(xfGetMainInstallFolder(folder), 0);
    EXPECT_EQ(folder, programFiles + QStringLiteral("/Quovane"));

    // Until here the defaults were only computed. This call writes them under kQ and creates the
    // application data folder, and it must not create kZ as well.
    xfPrepareProductRoot();
    EXPECT_TRUE(machine().keyExists(kQ));
    EXPECT_FALSE(machine().keyExists(kZ));
    EXPECT_EQ(valueOf(kQ, QStringLiteral("Main Install Directory")), programFiles + QStringLiteral("/Quovane"));
    EXPECT_EQ(valueOf(kQ, QStringLiteral("Program Files Directory")), programFiles + QStringLiteral("/Quovane"));
    EXPECT_EQ(valueOf(kQ, QStringLiteral("Main Application Data Directory")), commonData + QStringLiteral("/Quovane"));
    EXPECT_TRUE(QFileInfo(commonData + QStringLiteral("/Quovane")).isDir());

    // Profiles default below the application data folder, created by nobody.
    EXPECT_EQ(xfGetMainProfileFolder(folder), 0);
    EXPECT_EQ(folder, commonData + QStringLiteral("/Quovane/Profiles"));
    EXPECT_EQ(xfGetApplicationProfileFolder(folder), 0);
    EXPECT_EQ(folder, commonData + QStringLiteral("/Quovane/Profiles"));
    EXPECT_FALSE(QFileInfo::exists(folder));

    // Unlike the profile getters, this one creates the folder it returns.
    xfGetLogFolder(folder);
    EXPECT_EQ(folder, commonData + QStringLiteral("/Quovane/LOG"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST_F(ProductFolders, AnOldDivazeInstallationIsFoundWithoutValues)
{
    // The folder on the system drive is the only trace of the old installation; no value is
    // seeded. It serves as both install and application data folder.
    QDir().mkpath(drive + QStringLiteral("/DIVAZE"));
    QString folder;
    xfGetMainInstallFolder(folder);
    EXPECT_EQ(folder, drive + QStringLiteral("/DIVAZE"));
    xfGetAppDataFolder(folder);
    EXPECT_EQ(folder, drive + QStringLiteral("/DIVAZE"));
}

TEST_F(ProductFolders, StoredValuesWinOverDefaults)
{
    seed(kQ, QStringLiteral("Main Application Data Directory"), base + QStringLiteral("/data/deep"));
    seed(kQ, QStringLiteral("Main Profile Directory"), QStringLiteral("/profiles"));
    QString folder;
    // 1 marks a stored value, in contrast to the 0 of a default.
    EXPECT_EQ(xfGetMainAppDataFolder(folder, 0), 1);
    EXPECT_EQ(folder, base + QStringLiteral("/data/deep"));
    EXPECT_TRUE(QFileInfo(folder).isDir()); // a stored folder missing on disk is created whole
    EXPECT_EQ(xfGetMainProfileFolder(folder), 1);
    EXPECT_EQ(folder, QStringLiteral("/profiles"));
    // The path is the stored main profile folder, yet the result is 0, so here 0 does not mean
    // that a default path was used.
    EXPECT_EQ(xfGetApplicationProfileFolder(folder), 0);
    EXPECT_EQ(folder, QStringLiteral("/profiles"));
}

TEST_F(ProductFolders, PlaceholdersExpandWithTheirCaseOnly)
{
    xfPlaceholderFolders p;
    QString out;
    // Outer blanks are trimmed and every occurrence is replaced. A name in the wrong case or an
    // unknown one stays in the text as written, with no error.
    p.Expand(out, QStringLiteral("  %TEMPFOLDER%/a;%TEMPFOLDER%/b;%tempfolder%/c;%UNKNOWN%  "));
    const QString t = QDir::tempPath();
    EXPECT_EQ(out, t + QStringLiteral("/a;") + t + QStringLiteral("/b;%tempfolder%/c;%UNKNOWN%"));

    p.Expand(out, QStringLiteral("%MAININSTALLFOLDER%/bin/%SYSTEMFOLDER%"));
    EXPECT_EQ(out, programFiles + QStringLiteral("/Quovane/bin/") + system);

    // An empty setting gives catalog.xml in the default folder. Otherwise the expanded setting is
    // the whole path and the default folder plays no part.
    EXPECT_EQ(xfLocalCatalogPath(QStringLiteral("/def"), QString()), QStringLiteral("/def/catalog.xml"));
    EXPECT_EQ(xfLocalCatalogPath(QStringLiteral("/def"), QStringLiteral("%WINPROGRAMFILESFOLDER%/c.xml")),
              programFiles + QStringLiteral("/c.xml"));
}

TEST_F(ProductFolders, LibrariesAreSoughtInSharedFoldersAfterEveryProductFolder)
{
    // All three folders are placed below the test's base, so the search does not depend on what
    // the machine has installed.
    seed(kQ, QStringLiteral("Main Install Directory"), base + QStringLiteral("/install"));
    seed(kQ, QStringLiteral("Program Files Directory"), base + QStringLiteral("/pf"));
    seed(kQ, QStringLiteral("Main Application Data Directory"), base + QStringLiteral("/ad"));
    xfLoadProductFolderValues();
    qv::test::writeFile(system + QStringLiteral("/libqvx.so"), "sys");
    qv::test::writeFile(base + QStringLiteral("/install/Shared/libqvx.so"), "shared");
    QString found;
    // Only the file name of the request counts, its folder is dropped. Copies exist in the Shared
    // and the system folder, and Shared wins.
    ASSERT_EQ(xfFindProductFile(QStringLiteral("/any/where/libqvx.so"), found), 1);
    EXPECT_EQ(found, base + QStringLiteral("/install/Shared/libqvx.so"));
    qv::test::writeFile(drive + QStringLiteral("/DIVAZE/libqvx.so"), "divaze");
    // The same search now gives another answer because a product folder holds a copy: product
    // folders come first, then Shared, then the system folder.
    ASSERT_EQ(xfFindProductFile(QStringLiteral("libqvx.so"), found), 1);
    EXPECT_EQ(found, drive + QStringLiteral("/DIVAZE/libqvx.so"));

    // A plain file is never sought in the Shared folders or the system folder.
    qv::test::writeFile(system + QStringLiteral("/tool"), "x");
    EXPECT_EQ(xfFindProductFile(QStringLiteral("tool"), found), 0);
    // A name of blanks only is refused.
    EXPECT_EQ(xfFindProductFile(QStringLiteral("  "), found), 0);

    QString folder;
    // The system search does find the tool, and returns its folder and not the full path.
    ASSERT_EQ(xfFindFileInSystemFolders(QStringLiteral("tool"), base, folder, 1), 1);
    EXPECT_EQ(folder, system);
}

TEST_F(ProductFolders, TheRunningProgramRegistersItsApplicationKeyOnce)
{
    xfRegisterRunningApplication();
    const QString key = kQ + QStringLiteral("\\QVTESTFOUNDATION");
    ASSERT_TRUE(machine().keyExists(key));
    const QFileInfo self(QCoreApplication::applicationFilePath());
    EXPECT_EQ(valueOf(key, QStringLiteral("Filename")), self.fileName());
    // absolutePath() ends without a slash, while the stored folder has one.
    EXPECT_EQ(valueOf(key, QStringLiteral("InstallDirectory")), self.absolutePath() + QLatin1Char('/'));
    EXPECT_EQ(valueOf(key, QStringLiteral("CurrentVersion")), QStringLiteral(QV_VERSION_STRING));
    EXPECT_EQ(valueOf(key, QStringLiteral("BuidVersion")), QStringLiteral(QV_VERSION_STRING));

    // A key that exists is left as it is.
    ASSERT_TRUE(machine().writeString(key, QStringLiteral("Filename"), QStringLiteral("kept")));
    xfRegisterRunningApplication();
    EXPECT_EQ(valueOf(key, QStringLiteral("Filename")), QStringLiteral("kept"));

    // A file without a version record registers nothing.
    const QString plain = base + QStringLiteral("/plain");
    qv::test::writeFile(plain, "x");
    // The list of subkeys is compared as a whole, so a key added under whatever name would show.
    const auto before = machine().subKeys(kQ);
    xfRegisterRunningApplication(plain);
    EXPECT_EQ(machine().subKeys(kQ), before);
}

TEST_F(ProductFolders, ReportEditorInADivazeFolderWorksInTheSystemDrivesDivaze)
{
    // The editor is installed in a DIVAZE folder that is not on the system drive. Its working
    // folder moves to the system drive's DIVAZE, while its resources stay with the installation.
    seed(kQ + QStringLiteral("\\JVQRES"), QStringLiteral("InstallDirectory"), base + QStringLiteral("/otherdrive/DIVAZE/JVQ"));
    QString folder;
    xfGetJvqWorkingFolder(folder);
    EXPECT_EQ(folder, drive + QStringLiteral("/DIVAZE/JVQ"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(valueOf(kQ, QStringLiteral("JVQ Working Folder")), QStringLiteral("<none>"));

    xfGetJvqResourceFolder(folder);
    // JVQ/Res is appended to the install folder, which itself ends in JVQ, hence the name twice.
    // This path, unlike the working folder, is stored as returned.
    EXPECT_EQ(folder, base + QStringLiteral("/otherdrive/DIVAZE/JVQ/JVQ/Res"));
    EXPECT_EQ(valueOf(kQ, QStringLiteral("JVQ Resource Folder")), folder);
}

TEST_F(ProductFolders, ANewMainInstallFolderIsKeptAndRedetectsTheRoot)
{
    // Values exist under kZ only, which makes it the detected root.
    seed(kZ, QStringLiteral("Main Install Directory"), QStringLiteral("/old"));
    seed(kZ, QStringLiteral("Program Files Directory"), QStringLiteral("/pf"));
    seed(kZ, QStringLiteral("Main Application Data Directory"), QStringLiteral("/ad"));
    xfLoadProductFolderValues();
    ASSERT_EQ(xfGetProductRootPath(), kZ);
    const QString fresh = base + QStringLiteral("/newinstall");
    EXPECT_EQ(xfSetMainInstallFolder(fresh), 1);
    QString folder;
    xfGetMainInstallFolder(folder);
    EXPECT_EQ(folder, fresh);
    EXPECT_TRUE(QFileInfo(fresh).isDir());
    // The new folder goes to the root in use. Written to kQ instead, it could make the next
    // detection switch roots and lose sight of the other values under kZ.
    EXPECT_EQ(valueOf(kZ, QStringLiteral("Main Install Directory")), fresh);
    EXPECT_EQ(xfGetProductRootPath(), kZ);
}
