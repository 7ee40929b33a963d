// The text control's installer: the package's "version.txt" against the
// unpacked one, the checked unpacking and the registration of the control.
#include "environment/EnvTestSupport.h"
#include "foundation/xfModuleLog.h"
#include "foundation/xfProcessUtils.h"
#include "setup/core/CApplicationHandler.h"
#include "setup/core/CZQDTX16Control.h"

#include <zip.h>

using qv::test::readFile;
using qv::test::writeFile;

namespace {

// A ZIP archive of (name, text) entries.
bool makeZip(const QString& path, const QList<QPair<QByteArray, QByteArray>>& entries)
{
    // An archive left by an earlier call goes first, so a failure further down cannot leave the
    // old package in place and pass it off as the new one.
    QFile::remove(path);
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        return false;
    for (const auto& e : entries) {
        // The last argument 0 leaves the bytes with the caller: libzip keeps only a pointer to
        // them and reads them in zip_close, so the entries must stay alive and unchanged until
        // then.
        zip_source_t* s = zip_source_buffer(z, e.second.constData(), zip_uint64_t(e.second.size()), 0);
        if (!s || zip_file_add(z, e.first.constData(), s, ZIP_FL_OVERWRITE) < 0) {
            // zip_file_add takes over the source only when it succeeds, so a refused one is freed
            // here; zip_source_free accepts null. zip_discard then drops the archive without
            // writing it.
            zip_source_free(s);
            zip_discard(z);
            return false;
        }
    }
    // Nothing reaches the disk before this call, so a path that cannot be written may show up as
    // false only here.
    return zip_close(z) == 0;
}

class TextControlTest : public qv::test::EnvironmentTest
{
protected:
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        folder = qv::test::freshFolder(QStringLiteral("tx"));
        logs = qv::test::freshFolder(QStringLiteral("logs"));
        // The provider captures this fixture, so TearDown has to clear it before the fixture is
        // destroyed.
        xfSetLogFolderProvider([this] { return logs; });
        xfSetRegisterServerHandler([](const QString& path) { return xfRegisterComponentServer(path); });
        control = std::make_unique<CZQDTX16Control>();
        // The control's paths are replaced after construction, before any call uses them, so each
        // test works in its own fresh folder. The OCX path is built from the control folder and
        // must follow it.
        control->m_packageFolder = folder;
        control->m_packagePath = folder + QStringLiteral("/TX16RES.PKG");
        control->m_controlFolder = folder + QStringLiteral("/TX16");
        control->m_controlPath = control->m_controlFolder + QStringLiteral("/TX4OLE16.OCX");
    }
    void TearDown() override
    {
        // The control is destroyed while the log folder and the registration handler are still
        // set, in case it needs them on its way out.
        control.reset();
        xfSetLogFolderProvider({});
        xfSetRegisterServerHandler({});
        EnvironmentTest::TearDown();
    }
    bool package(const QByteArray& version)
    {
        // The control's content carries the version, so a test can tell from the unpacked file
        // which package it came from.
        QList<QPair<QByteArray, QByteArray>> entries{{"TX4OLE16.OCX", "control " + version}};
        // A null version leaves the entry out; an empty but non-null one would still write a
        // version.txt holding just the line end.
        if (!version.isNull())
            entries.append({"version.txt", version + "\r\n"});
        return makeZip(control->m_packagePath, entries);
    }
    QString logText() const { return QString::fromUtf8(readFile(logs + QStringLiteral("/TX16CONTROL.LOG"))); }

    QString folder;
    QString logs;
    std::unique_ptr<CZQDTX16Control> control;
};

TEST_F(TextControlTest, PackageVersionAgainstTheUnpackedOne)
{
    struct Case {
        const char* name;
        QByteArray packaged; // null: no version.txt in the package
        const char* installed; // null: none unpacked
        int newer;
    };
    // The versions compare as text: "1.10.000" beats "1.09.999" at the third character, '1'
    // against '0'. "1.10.0009" is cut to "1.10.000" and so equals the unpacked version, which
    // gives 0.
    const Case cases[] = {
        {"nothing unpacked yet", "1.10.000", nullptr, 1},
        {"text order of eight characters", "1.10.000", "1.09.999", 1},
        {"same version", "1.10.000", "1.10.000", 0},
        {"older package", "1.09.999", "1.10.000", 0},
        {"only the first eight characters count", "1.10.0009", "1.10.000", 0},
        {"no version in the package", QByteArray(), nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the version.txt of the previous case would count as unpacked in a case
        // that has none.
        QDir(control->m_controlFolder).removeRecursively();
        ASSERT_TRUE(package(c.packaged));
        if (c.installed)
            writeFile(control->m_controlFolder + QStringLiteral("/version.txt"), QByteArray(c.installed) + "\n");
        EXPECT_EQ(control->CheckSubsystemVersion(), c.newer);
    }
    // No package at all, or one that is not an archive.
    QFile::remove(control->m_packagePath);
    EXPECT_EQ(control->CheckSubsystemVersion(), 0);
    writeFile(control->m_packagePath, "not an archive");
    EXPECT_EQ(control->CheckSubsystemVersion(), 0);
    EXPECT_TRUE(logText().contains(QLatin1String("An error occoured checking TX16RES version")));
}

TEST_F(TextControlTest, InstallUnpacksAndRegistersOnlyANewerPackage)
{
    ASSERT_TRUE(package("1.10.000"));
    EXPECT_EQ(control->InstallControl(1), 1);
    EXPECT_EQ(readFile(control->m_controlFolder + QStringLiteral("/version.txt")), QByteArray("1.10.000\r\n"));
    EXPECT_EQ(readFile(control->m_controlPath), QByteArray("control 1.10.000"));
    EXPECT_TRUE(logText().contains(QLatin1String("TXControl, Successfully installed/updated")));
    EXPECT_TRUE(logText().contains(QLatin1String("TX16Control SUCCESSFULLY INSTALLED!")));

    // Not newer: nothing is unpacked or registered.
    writeFile(control->m_controlPath, "kept");
    // The package still holds 1.10.000, the version the first call unpacked, so the check finds
    // nothing newer. Unpacking again would have replaced "kept".
    EXPECT_EQ(control->InstallControl(1), 0);
    EXPECT_TRUE(logText().contains(QLatin1String("TXControl, Unable to install/update TXRES")));
    EXPECT_EQ(readFile(control->m_controlPath), QByteArray("kept"));

    // A failed unpack still registers the control left from before.
    QFile::remove(control->m_packagePath);
    EXPECT_EQ(control->InstallControl(0), 1);
    EXPECT_TRUE(logText().contains(QLatin1String("doesn't exists!")));
    QFile::remove(control->m_controlPath);
    // With neither a package nor a control file left there is nothing to register, so the result
    // drops from 1 to 0.
    EXPECT_EQ(control->InstallControl(0), 0);
    EXPECT_TRUE(logText().contains(QLatin1String("NOT FOUND!")));
}

TEST_F(TextControlTest, EntriesOutsideTheControlFolderAreRefused)
{
    ASSERT_TRUE(makeZip(control->m_packagePath, {{"version.txt", "1.10.000\n"},
                                                 {"../escaped.txt", "outside"},
                                                 {"/tmp/absolute.txt", "outside"},
                                                 {"sub/inside.txt", "inside"}}));
    // A package with entries outside the folder is refused whole: nothing
    // of it is unpacked, and the log says which entries.
    EXPECT_EQ(control->InstallSubsystem(), 0);
    // Joined to the control folder TX16, "../escaped.txt" would land one level up, directly in the
    // package folder.
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/escaped.txt")));
    EXPECT_FALSE(QFileInfo::exists(control->m_controlFolder + QStringLiteral("/sub/inside.txt")));
    EXPECT_TRUE(logText().contains(QLatin1String("refused")));
}

} // namespace
