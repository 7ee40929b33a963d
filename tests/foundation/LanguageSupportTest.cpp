/*
 * Checks how a language id is derived from a locale name and how that id selects a translation
 * file which is then installed in the running application. The table tests call free functions;
 * the loading tests drive a CZQDLanguageSupport through prefix, pack folder, requested language
 * and load, in that order. Whether a translation is active is judged from outside, by translating
 * one known Italian text. Translators, the working folder, the environment and the module language
 * provider are shared by the whole process, so tests that change them put them back.
 */
#include "foundation/CZQDLanguageSupport.h"

#include "common/TestSupport.h"
#include "CompressFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>


using qv::test::freshFolder;

namespace {

// With no installed translator knowing the text in context "qvtest", translate() returns the text
// itself. Italian back therefore means that no pack is active, German that the DEU file is.
QString tr(const char* text)
{
    return QCoreApplication::translate("qvtest", text);
}

// A pack folder holding the German file, every file of it accepted.
class LanguageFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = freshFolder("lang");
        // QFile::copy does not overwrite, so this also relies on the folder holding no pack from
        // an earlier run.
        ASSERT_TRUE(QFile::copy(compressFixture("qv400DEU.qm"), folder + "/qv400DEU.qm"));
    }
    void usePacks(CZQDLanguageSupport& support)
    {
        // The prefix and the language's abbreviation make the file name: 1031 is DEU, hence
        // qv400DEU.qm.
        support.SetDllPrefix("qv400");
        support.SetPackFolder(folder, [](const QString&) { return true; });
    }
    QString folder;
};

} // namespace

TEST(LanguageTable, NamesAndAbbreviations)
{
    EXPECT_EQ(xfLanguageFromLocaleName("it_IT.UTF-8"), 1040);
    // A country selects its own id where the table lists it, so de-CH is 2055 and not the 1031 of
    // plain de. Hyphen and underscore both separate the country, and an encoding suffix such as
    // .UTF-8 is ignored.
    EXPECT_EQ(xfLanguageFromLocaleName("de-CH"), 2055);
    EXPECT_EQ(xfLanguageFromLocaleName("de"), 1031);
    EXPECT_EQ(xfLanguageFromLocaleName("en"), 1033);
    EXPECT_EQ(xfLanguageFromLocaleName("de_BE"), 1031) << "unlisted country: the default";
    // 0 means that no language was recognised; it is not an id of the table.
    EXPECT_EQ(xfLanguageFromLocaleName("C"), 0);
    EXPECT_EQ(xfLanguageFromLocaleName("xx_YY"), 0);
    EXPECT_EQ(xfGetLanguageAbbreviation(1033), "ENU");
    EXPECT_EQ(xfGetLanguageAbbreviation(2057), "ENG");
    EXPECT_EQ(xfGetLanguageAbbreviation(1040), "ITA");
    EXPECT_EQ(xfGetLanguageAbbreviation(12345), QString());
    // Each entry's locale must lead back to its own id. Comparison binds tighter than ||, so id
    // 3082 passes whatever the lookup returns, while all other entries need a match.
    for (const xfLanguageEntry& e : xfLanguageTable())
        EXPECT_EQ(xfLanguageFromLocaleName(QString::fromLatin1(e.locale)) == e.id || e.id == 3082, true)
            << e.locale;
}

TEST(LanguageTable, LanguageNames)
{
    EXPECT_EQ(xfGetLanguageName(1040), "italiano");
    EXPECT_EQ(xfGetLanguageName(1031), "Deutsch");
    // An id without a name still gives displayable text, built from the number.
    EXPECT_EQ(xfGetLanguageName(9), "9 - ???");
}

TEST(LanguageTable, ModuleLanguageOfATranslationFile)
{
    EXPECT_EQ(xfGetModuleLanguage(compressFixture("qv400DEU.qm")), 1031);
    EXPECT_EQ(xfGetModuleLanguage(compressFixture("missing.qm")), 0);
    EXPECT_EQ(xfGetModuleLanguage(QCoreApplication::applicationFilePath()), 0) << "no provider installed";
    // The provider answers for files that are not translation files, here the program itself, and
    // GetOwnLanguage takes its result too.
    xfSetModuleLanguageProvider([](const QString&) -> quint16 { return 1040; });
    EXPECT_EQ(xfGetModuleLanguage(QCoreApplication::applicationFilePath()), 1040);
    CZQDLanguageSupport support;
    EXPECT_EQ(support.GetOwnLanguage(), 1040);
    // The provider is global; left installed, it would change the own language seen by later
    // tests.
    xfSetModuleLanguageProvider(nullptr);
}

TEST_F(LanguageFileTest, LoadsTheRequestedLanguageAndFreesIt)
{
    CZQDLanguageSupport support;
    usePacks(support);
    EXPECT_EQ(tr("Riavviare Applicazione"), "Riavviare Applicazione");

    support.SetRequestedLanguage(1031);
    ASSERT_EQ(support.LoadLanguageDll(), 1);
    EXPECT_TRUE(support.IsLanguageDllLoaded());
    EXPECT_EQ(tr("Riavviare Applicazione"), "Anwendung neu starten");

    // A language without a file keeps the one loaded.
    support.SetRequestedLanguage(1036);
    // 0 reports that the request was not met, not that nothing is loaded: the German translator
    // stays installed.
    EXPECT_EQ(support.LoadLanguageDll(), 0);
    EXPECT_EQ(tr("Riavviare Applicazione"), "Anwendung neu starten");
    // A language the table does not know, too.
    support.SetRequestedLanguage(9999);
    EXPECT_EQ(support.LoadLanguageDll(), 0);
    EXPECT_TRUE(support.IsLanguageDllLoaded());

    // The program's own language loads nothing and frees the file.
    support.SetRequestedLanguage(support.GetOwnLanguage());
    // The result is 1 although no file is loaded afterwards, so success has to be told apart from
    // IsLanguageDllLoaded().
    EXPECT_EQ(support.LoadLanguageDll(), 1);
    EXPECT_FALSE(support.IsLanguageDllLoaded());
    EXPECT_EQ(tr("Riavviare Applicazione"), "Riavviare Applicazione");
}

TEST_F(LanguageFileTest, DestructionUninstallsTheTranslation)
{
    {
        // The inner block ends the object's life before the last check, which must see the text
        // untranslated again.
        CZQDLanguageSupport support;
        usePacks(support);
        support.SetRequestedLanguage(1031);
        ASSERT_EQ(support.LoadLanguageDll(), 1);
        EXPECT_EQ(support.GetLoadedFile(), folder + "/qv400DEU.qm");
    }
    EXPECT_EQ(tr("Riavviare Applicazione"), "Riavviare Applicazione");
}

TEST_F(LanguageFileTest, DamagedFileIsNotLoaded)
{
    // 1036 looks for exactly this name, so the load fails on the content and not because the file
    // is absent.
    ASSERT_TRUE(qv::test::writeFile(folder + "/qv400FRA.qm", "not a translation file"));
    CZQDLanguageSupport support;
    usePacks(support);
    support.SetRequestedLanguage(1036);
    EXPECT_EQ(support.LoadLanguageDll(), 0);
    EXPECT_FALSE(support.IsLanguageDllLoaded());
}

TEST_F(LanguageFileTest, APackTheCheckRefusesOrOneInTheCurrentFolderIsNotLoaded)
{
    CZQDLanguageSupport support;
    support.SetDllPrefix("qv400");
    support.SetPackFolder(folder, [](const QString&) { return false; });
    support.SetRequestedLanguage(1031);
    EXPECT_EQ(support.LoadLanguageDll(), 0);
    // The current folder is no place to look for a pack.
    const QString previous = QDir::currentPath();
    // The folder holds a valid qv400DEU.qm, so a search of the current folder would find it and
    // return 1.
    ASSERT_TRUE(QDir::setCurrent(folder));
    support.SetPackFolder(QString(), {});
    EXPECT_EQ(support.LoadLanguageDll(), 0);
    // Restored before the last check, since the working folder belongs to the process and not to
    // the test.
    QDir::setCurrent(previous);
    EXPECT_FALSE(support.IsLanguageDllLoaded());
}

TEST(LanguageFileLookup, InstalledTranslationsFolderAtThePrefix)
{
    // An installed client keeps its translations in share/quovane400/
    // translations; with none beside the program or in the current folder,
    // the install prefix's folder answers.
    const QString previous = QDir::currentPath();
    const QString empty = freshFolder("nolang");
    const QString prefix = freshFolder("prefix");
    const QString folder = prefix + "/share/quovane400/translations";
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(compressFixture("qv400DEU.qm"), folder + "/qv400DEU.qm"));
    const QByteArray oldPrefix = qgetenv("QV_INSTALL_PREFIX");
    qputenv("QV_INSTALL_PREFIX", prefix.toLocal8Bit());
    // An empty working folder leaves the prefix as the only place prepared with a pack. No
    // SetPackFolder call follows, so the default search is what runs.
    ASSERT_TRUE(QDir::setCurrent(empty));
    {
        CZQDLanguageSupport support;
        support.SetDllPrefix("qv400");
        support.SetRequestedLanguage(1031);
        EXPECT_EQ(support.LoadLanguageDll(), 1);
        EXPECT_EQ(support.GetLoadedFile(), folder + "/qv400DEU.qm");
        EXPECT_EQ(tr("Riavviare Applicazione"), "Anwendung neu starten");
    }
    QDir::setCurrent(previous);
    qputenv("QV_INSTALL_PREFIX", oldPrefix);
}
