/*
 * Exercises the settings layer from the typed profile functions down to the registry hives and INI
 * files that hold the text. The rule behind most of it is that reading a missing setting is also a
 * write: a default that is not empty is stored at once, in the machine or the user hive depending
 * on the key. The tests therefore read through the profile functions and then look into the hive
 * directly. The catalogue tests hold the table of known settings against the same rule, and the
 * last test brings an old INI file into the hives.
 */
#include "EnvTestSupport.h"

#include "environment/xfProfileSettings.h"
#include "environment/xfRegistryValue.h"
#include "environment/xfSettingsCatalogue.h"
#include "platform/PrivateProfile.h"

using qv::platform::Hive;

namespace qv::test {
namespace {

class Settings : public EnvironmentTest {};

TEST_F(Settings, MissingMachineWideKeysAreWrittenBackToTheMachineHive)
{
    // The call matters for its side effect too: it stores the default that the hive checks below
    // look for, as the text TRUE or FALSE.
    EXPECT_TRUE(xfGetProfileBool(QStringLiteral("SezioneApplicazioni"), QStringLiteral("SaveLastUser"), true));
    EXPECT_FALSE(xfGetProfileBool(QStringLiteral("SezioneUtente"), QStringLiteral("DisableCmdSrvTimer"), false));

    EXPECT_EQ(hiveValue(Hive::Machine, appKey(QStringLiteral("SezioneApplicazioni")), QStringLiteral("SaveLastUser")),
              QStringLiteral("TRUE"));
    EXPECT_EQ(hiveValue(Hive::Machine, appKey(QStringLiteral("SezioneUtente")), QStringLiteral("DisableCmdSrvTimer")),
              QStringLiteral("FALSE"));
    // The default goes into one hive only; a second copy under the user would leave two values for
    // one machine-wide setting.
    EXPECT_FALSE(hiveValue(Hive::User, appKey(QStringLiteral("SezioneUtente")), QStringLiteral("DisableCmdSrvTimer")));

    // A per-user key of the same section goes to the user's hive.
    xfGetProfileBool(QStringLiteral("SezioneUtente"), QStringLiteral("MaximizeSession"), false);
    EXPECT_EQ(hiveValue(Hive::User, appKey(QStringLiteral("SezioneUtente")), QStringLiteral("MaximizeSession")),
              QStringLiteral("FALSE"));

    // The stored text is read back, not the default.
    xfWriteProfileBool(QStringLiteral("SezioneApplicazioni"), QStringLiteral("SaveLastUser"), false);
    // The default passed is the opposite of the stored value, so returning it would be noticed.
    EXPECT_FALSE(xfGetProfileBool(QStringLiteral("SezioneApplicazioni"), QStringLiteral("SaveLastUser"), true));
}

// An empty default is returned but not stored, while -1 is stored like any other text. The section
// named after the application is no subkey: its values lie directly under the application key,
// hence appKey() without a section.
TEST_F(Settings, EmptyDefaultCreatesNothingAndTheOwnSectionIsTheApplicationKey)
{
    EXPECT_EQ(xfGetProfileString(QStringLiteral("SezioneClientServer"), QStringLiteral("Hostname"), QString()),
              QString());
    EXPECT_FALSE(hiveValue(Hive::User, appKey(QStringLiteral("SezioneClientServer")), QStringLiteral("Hostname")));

    EXPECT_EQ(xfGetProfileInt(QStringLiteral("QUOVANE400"), QStringLiteral("MainWindowPosX"), -1), -1);
    EXPECT_EQ(hiveValue(Hive::User, appKey(), QStringLiteral("MainWindowPosX")), QStringLiteral("-1"));

    QString out;
    xfWriteProfileString(QStringLiteral("SezioneUtente"), QStringLiteral("Host1"), QString());
    // A value stored as empty counts as missing here, so `out` receives the default. The result is
    // 0 all the same, although `out` holds one character: it is not the length of what was
    // delivered.
    EXPECT_EQ(xfGetPrivateProfileString(QStringLiteral("SezioneUtente"), QStringLiteral("Host1"), QStringLiteral("d"),
                                        out, 100, QStringLiteral("xf400.ini")),
              0);
    EXPECT_EQ(out, QStringLiteral("d"));
}

TEST_F(Settings, FlagsAndNumbersReadAsTheSystemReadsThem)
{
    struct Case {
        const char* text;
        bool expected;
    } cases[] = {{"true", true}, {"Vero", true}, {"on", true}, {"1", true}, {"YES", false}, {"0", false}, {"", false}};
    for (const Case& c : cases) {
        xfWriteProfileString(QStringLiteral("SezioneUtente"), QStringLiteral("PlaySound"), QString::fromLatin1(c.text));
        // The default is the opposite of the expected result, so no case can pass by falling back
        // to it. The empty text thus reads as false even with a default of true, unlike the string
        // read from xf400.ini above.
        EXPECT_EQ(xfGetProfileBool(QStringLiteral("SezioneUtente"), QStringLiteral("PlaySound"), !c.expected),
                  c.expected)
            << c.text;
    }
    xfWriteProfileString(QStringLiteral("SezioneUtente"), QStringLiteral("BeepFrequency"), QStringLiteral("abc"));
    // The value exists but is no number, so it reads as 0; the default 2000 is for a missing value
    // only. NumeroDitta3 is missing, and so its default 3 is both returned and stored.
    EXPECT_EQ(xfGetProfileInt(QStringLiteral("SezioneUtente"), QStringLiteral("BeepFrequency"), 2000), 0);
    EXPECT_EQ(xfGetProfileInt(QStringLiteral("SezioneUtente"), QStringLiteral("NumeroDitta3"), 3), 3);
    EXPECT_EQ(hiveValue(Hive::User, appKey(QStringLiteral("SezioneUtente")), QStringLiteral("NumeroDitta3")),
              QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(xfGetProfileDouble(QStringLiteral("SezioneUtente"), QStringLiteral("nTastFunBig"), 1.5), 1.5);
    // Fractions are stored with six decimals, so 1.5 becomes 1.500000 in the hive.
    EXPECT_EQ(hiveValue(Hive::User, appKey(QStringLiteral("SezioneUtente")), QStringLiteral("nTastFunBig")),
              QStringLiteral("1.500000"));
}

// Requests for xf400.ini go to the registry, while other INI files are really read and written.
// The end of the path decides, whatever the case of the letters: MYXF400.INI is redirected too,
// but xf400.ini.bak is not.
TEST_F(Settings, OnlyXf400IniIsRedirected)
{
    const QString folder = freshFolder();
    struct Case {
        QString file;
        bool redirected;
    } cases[] = {{QStringLiteral("/data/xf400.ini"), true},
                 {QStringLiteral("MYXF400.INI"), true},
                 {folder + QStringLiteral("/xf400.ini.bak"), false},
                 {folder + QStringLiteral("/other.ini"), false}};
    for (const Case& c : cases)
        EXPECT_EQ(xfIsDefaultProfileFile(c.file), c.redirected) << c.file.toStdString();

    const QString ini = folder + QStringLiteral("/other.ini");
    EXPECT_EQ(xfGetProfileStringFromFile(ini, QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("dflt")),
              QStringLiteral("dflt"));
    // A file that is not redirected follows the same rule as the hives: the read above has written
    // its default into the file.
    EXPECT_EQ(qv::platform::readProfileValue(ini, QStringLiteral("S"), QStringLiteral("K")), QStringLiteral("dflt"));
    // An empty value of an INI file counts as missing and is overwritten.
    qv::platform::writePrivateProfileString(QStringLiteral("S"), QStringLiteral("E"), QString(""), ini);
    EXPECT_EQ(xfGetProfileIntFromFile(ini, QStringLiteral("S"), QStringLiteral("E"), 7), 7);
    EXPECT_EQ(qv::platform::readProfileValue(ini, QStringLiteral("S"), QStringLiteral("E")), QStringLiteral("7"));
}

TEST_F(Settings, RegistryValueSplitsItsPathAndWritesOnlyChanges)
{
    xfRegistryValue v;
    // The path has doubled separators at the start and before the name. They are dropped, the last
    // part becomes the value name and the rest the key: Software\X and Name.
    v.Open(QStringLiteral("\\\\Software\\X\\\\Name"), QStringLiteral("def"), 0, Hive::User);
    EXPECT_TRUE(v.IsMissing());
    EXPECT_EQ(v.GetKeyPath(), QStringLiteral("Software\\X"));
    EXPECT_EQ(v.GetValueName(), QStringLiteral("Name"));
    // The value is missing, so the default stands in for it.
    EXPECT_EQ(v.GetValue(), QStringLiteral("def"));
    v.SetValue(QStringLiteral("one"));
    EXPECT_EQ(hiveValue(Hive::User, QStringLiteral("Software\\X"), QStringLiteral("Name")), QStringLiteral("one"));

    // Writing the value it already holds does not touch the hive.
    const QString hiveFile = qv::platform::RegistryHive::hiveFilePath(Hive::User);
    // With the hive file gone, any write would bring it back, so its mere existence shows whether
    // SetValue wrote something.
    QFile::remove(hiveFile);
    xfRegistryValue same;
    same.Open(QStringLiteral("Software\\X\\Name"), QString(), 0, Hive::User);
    // The object holds its empty default, so setting an empty text is no change and must be
    // skipped.
    same.SetValue(QString());
    EXPECT_FALSE(QFile::exists(hiveFile));
}

TEST_F(Settings, CatalogueListsTheSystemUserKeysAndTheFourteenMachineKeys)
{
    EXPECT_EQ(xfSettings::machineWideKeys().size(), 14);
    int count = 0;
    const xfSettings::Entry* entries = xfSettings::catalogue(&count);
    bool user = false, password = false;
    for (int i = 0; i < count; ++i) {
        const QString key = QString::fromLatin1(entries[i].key);
        // The flag in the table and the function that picks the hive at run time must agree for
        // each key. If they differed, the table would describe a setting as lying in a hive where
        // it is never looked up.
        EXPECT_EQ(entries[i].machine, xfGetProfileRootKey(key) == Hive::Machine) << entries[i].key;
        user |= key == QLatin1String("SystemUser");
        password |= key == QLatin1String("SystemPassword");
    }
    EXPECT_TRUE(user);
    EXPECT_TRUE(password);
    EXPECT_EQ(m_env->GetSystemUser(), QStringLiteral("VGOJORDI"));
}

TEST_F(Settings, FreshStartHoldsEveryCatalogueDefaultInItsHive)
{
    int count = 0;
    const xfSettings::Entry* entries = xfSettings::catalogue(&count);
    for (int i = 0; i < count; ++i) {
        const auto& e = entries[i];
        // Empty defaults are left out because reading them stores nothing, and the password
        // because it is kept in the secret store and not in a hive. The null check has to come
        // before the first character is looked at.
        if (!e.def || !*e.def || QLatin1String(e.key) == QLatin1String("SystemPassword"))
            continue;
        // An entry without a section belongs to the application's own section, whose values lie
        // directly under the application key.
        const QString section = e.section ? QString::fromLatin1(e.section) : QStringLiteral("QUOVANE400");
        // The result is not needed: the read is made so that the default gets stored.
        xfGetProfileString(section, QString::fromLatin1(e.key), QString::fromLatin1(e.def));
        const QString key = e.section ? appKey(section) : appKey();
        EXPECT_EQ(hiveValue(e.machine ? Hive::Machine : Hive::User, key, QString::fromLatin1(e.key)),
                  QString::fromLatin1(e.def))
            << e.key;
    }
}

// Walks one old file through the copy. Lines before the first section and lines without an equals
// sign are skipped, the extra brackets in [Sezione[Utente]] are removed, and the section QUOSPIFX
// must not overwrite the ToolBar of QUOVANE400.
TEST_F(Settings, OneTimeCopyOfAnOldIniFile)
{
    const QString ini = freshFolder() + QStringLiteral("/xf400.ini");
    writeFile(ini, "stray=1\n"
                   "[Sezione[Utente]]\n"
                   "PlaySound=TRUE\n"
                   "no equals sign\n"
                   "DisableCmdSrvTimer=TRUE\n"
                   "[SezioneApplicazioni]\n"
                   "Parametro1=001\n"
                   "Hostname=host:4400\n"
                   "Parametro1=007\n"
                   "[QUOVANE400]\n"
                   "ToolBar=1;2;3;0.5;4\n"
                   "[QUOSPIFX]\n"
                   "ToolBar=skipped\n");
    xfCopyProfileToRegistry(0, ini);
    EXPECT_EQ(hiveValue(Hive::User, appKey(QStringLiteral("SezioneUtente")), QStringLiteral("PlaySound")),
              QStringLiteral("TRUE"));
    // With 0 as the first argument, a machine-wide key is passed over and not put into the user's
    // hive instead.
    EXPECT_FALSE(hiveValue(Hive::Machine, appKey(QStringLiteral("SezioneUtente")), QStringLiteral("DisableCmdSrvTimer")));
    EXPECT_EQ(hiveValue(Hive::User, appKey(QStringLiteral("SezioneApplicazioni")), QStringLiteral("Parametro1")),
              QStringLiteral("001"));
    // Parametro1 occurs twice. The first, before Hostname, keeps its name and its 001; the second
    // follows Hostname=host:4400 and is stored under a name made from that host, so 007 does not
    // replace 001. The order of the lines therefore carries meaning.
    EXPECT_EQ(hiveValue(Hive::User, appKey(QStringLiteral("SezioneApplicazioni")),
                        QStringLiteral("LastInformationSystem-host:4400")),
              QStringLiteral("007"));
    EXPECT_EQ(hiveValue(Hive::User, appKey(), QStringLiteral("ToolBar")), QStringLiteral("1;2;3;0.5;4"));
    EXPECT_FALSE(hiveValue(Hive::User, appKey(), QStringLiteral("stray")));
    EXPECT_EQ(hiveValue(Hive::User, appKey(), QStringLiteral("RegistryCopyCreated")), QStringLiteral("TRUE"));
    // The mark is set in both hives although the machine-wide keys have not been copied yet.
    EXPECT_EQ(hiveValue(Hive::Machine, appKey(), QStringLiteral("RegistryCopyCreated")), QStringLiteral("TRUE"));

    // With 1 the machine-wide keys are copied as well, and the mark left by the first call does
    // not stop this.
    xfCopyProfileToRegistry(1, ini);
    EXPECT_EQ(hiveValue(Hive::Machine, appKey(QStringLiteral("SezioneUtente")), QStringLiteral("DisableCmdSrvTimer")),
              QStringLiteral("TRUE"));
}

} // namespace
} // namespace qv::test
