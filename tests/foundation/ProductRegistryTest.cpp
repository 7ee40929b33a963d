/*
 * Checks how product values are kept under two alternative registry roots, the product root kQ and
 * the maker's root kZ. Tests seed keys straight into the machine hive, call the free functions or
 * a CQuovaneRegistry, and look at the hive again with valueOf, so the class is not its own
 * witness. Which root is current is process-wide state: the load or a successful read settles it,
 * and objects made afterwards follow it. Return values are 1 for success and 0 for refused or not
 * found.
 */
#include "foundation/CQuovaneRegistry.h"
#include "ProductTestSupport.h"

using ProductRegistry = ProductFixture;

TEST_F(ProductRegistry, OnlyTheMakersRootIsUsedForReadsAndWrites)
{
    seed(kZ, QStringLiteral("Main Install Directory"), QStringLiteral("/opt/zqd"));
    seed(kZ, QStringLiteral("Program Files Directory"), QStringLiteral("/opt/zqd/pf"));
    // Runs after the seeding because the load settles the root: both values lie under kZ, so kZ
    // becomes current.
    xfLoadProductFolderValues();
    EXPECT_EQ(xfGetProductRootPath(), kZ);
    EXPECT_EQ(xfGetProductRootName(), QStringLiteral("ZQD Srl"));
    QString folder;
    EXPECT_EQ(xfGetMainInstallFolder(folder), 1);
    EXPECT_EQ(folder, QStringLiteral("/opt/zqd"));

    CQuovaneRegistry reg;
    EXPECT_EQ(reg.SetRootValue(QStringLiteral("JVQ Resource Folder"), QStringLiteral("/r")), 1);
    EXPECT_EQ(valueOf(kZ, QStringLiteral("JVQ Resource Folder")), QStringLiteral("/r"));
    QString v;
    EXPECT_EQ(reg.QueryValue(QStringLiteral("JVQ Resource Folder"), v), 1);
    EXPECT_EQ(v, QStringLiteral("/r"));
    EXPECT_FALSE(machine().keyExists(kQ)); // the product root is neither read nor created
}

TEST_F(ProductRegistry, TheRootOfTheFirstValueReadStaysCurrent)
{
    struct Case {
        const char* name;
        QString valuesUnder;
        QString expectedRoot;
    } cases[] = {
        {"values under the maker's root", kZ, kZ},
        {"values under the product root", kQ, kQ},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // gtest runs SetUp once per test, not per loop pass. Without this call the second case
        // would still find the first case's values and its chosen root.
        SetUp();
        // Both roots exist in either case, so the mere presence of a key decides nothing; what
        // differs is where the three values lie.
        seed(kQ, QString(), QString());
        seed(kZ, QString(), QString());
        seed(c.valuesUnder, QStringLiteral("Program Files Directory"), QStringLiteral("/pf"));
        seed(c.valuesUnder, QStringLiteral("Main Install Directory"), QStringLiteral("/mi"));
        seed(c.valuesUnder, QStringLiteral("Main Application Data Directory"), QStringLiteral("/ad"));
        xfLoadProductFolderValues();
        EXPECT_EQ(xfGetProductRootPath(), c.expectedRoot);

        // A value present only under the other root is not seen while this
        // root is current (the product root is never read behind the maker's).
        const QString other = c.expectedRoot == kZ ? kQ : kZ;
        seed(other, QStringLiteral("Only Other"), QStringLiteral("x"));
        CQuovaneRegistry reg;
        QString v;
        if (c.expectedRoot == kZ) {
            EXPECT_EQ(reg.QueryValue(QStringLiteral("Only Other"), v), 0);
        }

        EXPECT_EQ(reg.SetRootValue(QStringLiteral("Written"), QStringLiteral("w")), 1);
        EXPECT_EQ(valueOf(c.expectedRoot, QStringLiteral("Written")), QStringLiteral("w"));
        EXPECT_EQ(valueOf(other, QStringLiteral("Written")), QStringLiteral("<none>"));
        EXPECT_EQ(xfGetProductRootPath(), c.expectedRoot);
    }
}

TEST_F(ProductRegistry, AValueOnlyUnderTheMakersRootChoosesItWhileNoneIsChosen)
{
    seed(kQ, QString(), QString());
    seed(kZ, QStringLiteral("Legacy"), QStringLiteral("old"));
    xfSetProductFolderValuesComplete(1); // as during the start-up load: no detection
    CQuovaneRegistry reg;
    QString v;
    // kQ exists but has no such value, so the lookup goes on to kZ; finding the value there is
    // what makes kZ current.
    ASSERT_EQ(reg.QueryValue(QStringLiteral("Legacy"), v), 1);
    EXPECT_EQ(v, QStringLiteral("old"));
    EXPECT_EQ(xfGetProductRootPath(), kZ);
}

TEST_F(ProductRegistry, WritesInBothRootsNeverCreateTheMakersRoot)
{
    CQuovaneRegistry reg;
    // Neither root: the first write creates the product root.
    EXPECT_EQ(reg.SetRootValueInBothRoots(QStringLiteral("V"), QStringLiteral("1")), 1);
    EXPECT_EQ(valueOf(kQ, QStringLiteral("V")), QStringLiteral("1"));
    EXPECT_FALSE(machine().keyExists(kZ));
    // Both present: both written.
    seed(kZ, QString(), QString());
    // kQ held 1 and kZ nothing, so reading 2 from both shows that this one call wrote each of
    // them.
    EXPECT_EQ(reg.SetRootValueInBothRoots(QStringLiteral("V"), QStringLiteral("2")), 1);
    EXPECT_EQ(valueOf(kQ, QStringLiteral("V")), QStringLiteral("2"));
    EXPECT_EQ(valueOf(kZ, QStringLiteral("V")), QStringLiteral("2"));
}

TEST_F(ProductRegistry, ApplicationKeysAreWrittenOnlyWhenNew)
{
    seed(kQ, QString(), QString());
    EXPECT_EQ(xfSetApplicationInstallInfo(QStringLiteral("APP"), QStringLiteral("/opt/app"), QStringLiteral("app")), 1);
    QString path;
    // Asked for as app, stored as APP: the key name is matched regardless of case. The path is the
    // folder, a slash and the executable name.
    ASSERT_EQ(xfGetApplicationExecutablePath(QStringLiteral("app"), path), 1);
    EXPECT_EQ(path, QStringLiteral("/opt/app/app"));
    // The install folder is stored under two value names, this one and InstallDirectory, which is
    // read further down.
    EXPECT_EQ(valueOf(kQ + QStringLiteral("\\APP"), QStringLiteral("DirectoryInstallazione")), QStringLiteral("/opt/app"));

    CQuovaneRegistry reg;
    EXPECT_EQ(reg.CreateApplicationKey(QStringLiteral("APP")), 0);
    // An existing key makes the call a refusal, so InstallDirectory keeps /opt/app.
    EXPECT_EQ(xfSetApplicationInstallInfo(QStringLiteral("APP"), QStringLiteral("/elsewhere"), QStringLiteral("x")), 0);
    EXPECT_EQ(valueOf(kQ + QStringLiteral("\\APP"), QStringLiteral("InstallDirectory")), QStringLiteral("/opt/app"));

    // An application value is only written into an existing key.
    EXPECT_EQ(reg.SetApplicationValue(QStringLiteral("NOKEY"), QStringLiteral("v"), QStringLiteral("x")), 0);
    EXPECT_FALSE(machine().keyExists(kQ + QStringLiteral("\\NOKEY")));
}

TEST_F(ProductRegistry, ExecutablePathNeedsBothValues)
{
    seed(kQ + QStringLiteral("\\HALF"), QStringLiteral("InstallDirectory"), QStringLiteral("/opt/half"));
    QString out = QStringLiteral("unchanged");
    EXPECT_EQ(xfGetApplicationExecutablePath(QStringLiteral("HALF"), out), 0);
    EXPECT_EQ(out, QStringLiteral("unchanged"));
    // The folder alone can be had from the same key, so the 0 above comes from the absent
    // executable value.
    EXPECT_EQ(xfGetApplicationInstallDirectory(QStringLiteral("HALF"), out), 1);
    EXPECT_EQ(out, QStringLiteral("/opt/half"));
}

TEST_F(ProductRegistry, OpenForWritingNeedsBothVariants)
{
    seed(kQ + QStringLiteral("\\APP"), QString(), QString());
    CQuovaneRegistry reg;
    reg.Connect(qv::platform::Hive::Machine);
    // Only the product variant exists, yet an open for reading through kZ succeeds by way of that
    // other variant.
    EXPECT_EQ(reg.Open(kZ + QStringLiteral("\\APP"), CQuovaneRegistry::kKeyRead), 1);
    // Here the named key itself exists; opening it for writing fails because its counterpart under
    // kZ is absent.
    EXPECT_EQ(reg.Open(kQ + QStringLiteral("\\APP"), CQuovaneRegistry::kKeyWrite), 0);
    seed(kZ + QStringLiteral("\\APP"), QString(), QString());
    EXPECT_EQ(reg.Open(kZ + QStringLiteral("\\APP"), CQuovaneRegistry::kKeyWrite), 1);
    // The path was asked for under kZ, but the object reports the product variant as the open one.
    EXPECT_EQ(reg.OpenKeyPath(), kQ + QStringLiteral("\\APP"));
}

TEST_F(ProductRegistry, CreateSecuredKeyAnswersWhetherItCreated)
{
    CQuovaneRegistry reg;
    EXPECT_EQ(reg.CreateSecuredKey(kQ + QStringLiteral("\\NEW")), 1);
    EXPECT_EQ(reg.CreateSecuredKey(kQ + QStringLiteral("\\new")), 0);
    // The maker variant of an existing product key counts as existing.
    EXPECT_EQ(reg.CreateSecuredKey(kZ + QStringLiteral("\\NEW")), 0);
    QString key;
    xfFormatProductKeyPath(key, QStringLiteral("%1\\%2").arg(QStringLiteral("A"), QStringLiteral("B")));
    EXPECT_EQ(key, kQ + QStringLiteral("\\A\\B"));
}

TEST_F(ProductRegistry, PlainReadsAndWritesNeverSwitchRoots)
{
    seed(kZ + QStringLiteral("\\APP"), QStringLiteral("v"), QStringLiteral("maker"));
    CQuovaneRegistry reg;
    QString v;
    // The value exists under kZ only; a lookup that fell back to the other root would return 1
    // here.
    EXPECT_EQ(reg.ReadValue(kQ + QStringLiteral("\\APP"), QStringLiteral("v"), v), 0);
    EXPECT_EQ(reg.WriteValue(kQ + QStringLiteral("\\APP"), QStringLiteral("v"), QStringLiteral("x")), 0);
    EXPECT_FALSE(machine().keyExists(kQ));
    // Key and value names match regardless of case: app finds APP, V finds v.
    EXPECT_EQ(reg.ReadValue(kZ + QStringLiteral("\\app"), QStringLiteral("V"), v), 1);
    EXPECT_EQ(v, QStringLiteral("maker"));
}
