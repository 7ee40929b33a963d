// The connection profile "zqdcnct": the password lives only in the secret
// store (older stored forms move there at the first read, the INI twin is
// cleaned), the properties dialog writes the profile and its INI twin, and
// xfAskConnectionProperties asks only while something is missing.
#include "SetupSimSupport.h"

#include "foundation/xfHostTranslationTables.h"
#include "platform/PrivateProfile.h"
#include "setup/CZQDConnectionPropertiesDialog.h"
#include "setup/core/CZQDConnectionProfile.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

// Checks how a stored host connection is read, migrated and written, by putting real files in a
// per-test folder and looking at what is left afterwards. Constructing a CZQDConnectionProfile is
// itself the read that moves or cleans passwords, so tests construct one and then examine its
// members, the files on disk and the entries of the `secrets` store. The dialog tests replace the
// user with an answerer callback that fills the controls and returns the button pressed. Callback
// and translation pair are process-wide, so they are reset once a test has used them.
class ConnectionProfile : public SetupEnvironmentTest
{
protected:
    void SetUp() override
    {
        SetupEnvironmentTest::SetUp();
        profilePath = ZXMLProfile::MapFileName(QStringLiteral("zqdcnct"));
        // The folder may not exist yet in a new environment. Removing both files gives each test
        // an empty start: a leftover profile would keep the test that writes only the INI twin
        // from exercising the import.
        QDir().mkpath(QFileInfo(profilePath).absolutePath());
        QFile::remove(profilePath);
        iniPath = QFileInfo(profilePath).absolutePath() + QStringLiteral("/ZQDCNCT.INI");
        QFile::remove(iniPath);
    }
    void TearDown() override
    {
        // Both hooks outlive a test, and an answerer may capture a test's locals by reference, as
        // the one counting in `shown` does, so they are emptied here before the next test runs.
        CZQDConnectionPropertiesDialog::SetAnswerer({});
        xfSetConnectionPropertiesAsker({});
        SetupEnvironmentTest::TearDown();
    }

    // The password goes into the file exactly as given, so the caller chooses the stored form,
    // such as "#segreto". The two-argument arg() fills both places in one pass, but nothing is
    // XML-escaped: values must not hold markup characters or quotes.
    void writeProfile(const QString& password, const QString& user = QStringLiteral("QVDEMO"))
    {
        qv::test::writeFile(profilePath,
                            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROFILE><SECTION "
                                           "Name=\"SezioneClientServer\"><PARM Name=\"RSystemName\" "
                                           "Value=\"as400.example\"/><PARM Name=\"RUsername\" Value=\"%1\"/><PARM "
                                           "Name=\"RPassword\" Value=\"%2\"/></SECTION></PROFILE>\n")
                                .arg(user, password)
                                .toUtf8());
    }

    // Searches the environment's root and the test's base folder, so a password copied into some
    // other file is found as well. An empty list is the result wanted.
    QStringList configFilesHolding(const QByteArray& text) const
    {
        return filesHolding(m_root, text) + filesHolding(base, text);
    }

    static QString ini(const QString& file, const char* key)
    {
        return qv::platform::readProfileValue(file, CZQDConnectionProfile::kSection, QLatin1String(key))
            .value_or(QStringLiteral("<none>"));
    }

    QString profilePath, iniPath;
};

TEST_F(ConnectionProfile, OlderStoredFormsMoveIntoTheSecretStoreAtTheFirstRead)
{
    struct Case {
        const char* stored;
        const char* clear;
    };
    // A "#" clear form and the older Base64 form.
    for (const Case& c : {Case{"#segreto", "segreto"}, Case{"c2VncmV0bw==", "segreto"}}) {
        SCOPED_TRACE(c.stored);
        // The store is compared as a whole further down, so an entry left by the first round would
        // make the second fail, or hide that it stored nothing itself.
        secrets.entries.clear();
        writeProfile(QLatin1String(c.stored));
        {
            // The profile is gone before the files are examined, so the checks cover whatever both
            // its construction and its destruction leave on disk.
            CZQDConnectionProfile profile;
            EXPECT_EQ(profile.m_password, QLatin1String(c.clear));
            EXPECT_TRUE(profile.m_storedPassword.startsWith(QLatin1String("secret:")));
        }
        EXPECT_EQ(configFilesHolding("segreto"), QStringList());
        // A search for the clear text cannot see the Base64 form, hence this second one. It leaves
        // out the "==" padding and so matches with or without it.
        EXPECT_FALSE(qv::test::readFile(profilePath).contains("c2VncmV0bw"));
        EXPECT_EQ(secrets.entries.values(), QStringList{QStringLiteral("segreto")});
        // Read again, the reference gives the password back.
        CZQDConnectionProfile again;
        EXPECT_EQ(again.m_password, QLatin1String(c.clear));
        EXPECT_EQ(again.m_systemName, QStringLiteral("as400.example"));
    }
}

TEST_F(ConnectionProfile, AnIniTwinWithAClearPasswordIsImportedAndCleaned)
{
    qv::test::writeFile(iniPath, "[SezioneClientServer]\r\nRSystemName=as400.example\r\nRUsername=QVDEMO\r\n"
                                 "RPassword=segreto\r\nRConversionTablePair=2\r\n");
    CZQDConnectionProfile profile;
    EXPECT_EQ(profile.m_systemName, QStringLiteral("as400.example"));
    EXPECT_EQ(profile.m_user, QStringLiteral("QVDEMO"));
    EXPECT_EQ(profile.m_password, QStringLiteral("segreto"));
    EXPECT_EQ(profile.m_conversionTablePair, 2);
    // The twin is cleaned, not deleted: the password key goes while the user name stays readable.
    EXPECT_EQ(ini(iniPath, "RPassword"), QStringLiteral("<none>"));
    EXPECT_EQ(ini(iniPath, "RUsername"), QStringLiteral("QVDEMO"));
    EXPECT_EQ(configFilesHolding("segreto"), QStringList());
}

TEST_F(ConnectionProfile, AnIniTwinLeftWithAPasswordBesideAProfileIsCleanedAtTheFirstRead)
{
    // With a profile present there is nothing to import, yet the twin must still be opened and
    // lose both its password keys, the clear one and the Base64 one.
    writeProfile(QStringLiteral("#segreto"));
    qv::test::writeFile(iniPath, "[SezioneClientServer]\r\nRUsername=QVDEMO\r\nRPassword=segreto\r\n"
                                 "ERPassword=c2VncmV0bw==\r\n");
    CZQDConnectionProfile profile;
    EXPECT_EQ(profile.m_password, QStringLiteral("segreto"));
    EXPECT_EQ(ini(iniPath, "RPassword"), QStringLiteral("<none>"));
    EXPECT_EQ(ini(iniPath, "ERPassword"), QStringLiteral("<none>"));
    EXPECT_EQ(configFilesHolding("segreto"), QStringList());
}

TEST_F(ConnectionProfile, TheDialogsOkWritesTheProfileAndItsIniTwinWithoutThePassword)
{
    // Starts from pair 0, so the 3 found after the dialog can come only from the choice made in
    // it.
    xfSelectHostTranslationTables(0);
    CZQDConnectionPropertiesDialog::SetAnswerer([](CZQDConnectionPropertiesDialog& dialog) {
        const auto edit = [&dialog](int id, const QString& text) {
            // The dialog's controls are reached by object name, "ctl" followed by the control's
            // id.
            auto* e = dialog.findChild<QLineEdit*>(QStringLiteral("ctl%1").arg(id));
            EXPECT_TRUE(e);
            if (e)
                e->setText(text);
        };
        edit(CZQDConnectionPropertiesDialog::IdSystemName, QStringLiteral("as400.example"));
        edit(CZQDConnectionPropertiesDialog::IdUser, QStringLiteral("QVDEMO"));
        edit(CZQDConnectionPropertiesDialog::IdPassword, QStringLiteral("segreto"));
        edit(CZQDConnectionPropertiesDialog::IdSessionName, QStringLiteral("SESS01"));
        edit(CZQDConnectionPropertiesDialog::IdSerialName, QStringLiteral("10ABCDE"));
        auto* tables = dialog.findChild<QComboBox*>(
            QStringLiteral("ctl%1").arg(CZQDConnectionPropertiesDialog::IdConversionTables));
        // The gtest ASSERT macros return without a value and cannot be used in a lambda that
        // returns an int, so a missing control is reported here and then skipped by the null
        // check.
        EXPECT_TRUE(tables);
        if (tables)
            tables->setCurrentIndex(tables->findText(QStringLiteral("037/850 US-IT")));
        return int(CZQDConnectionPropertiesDialog::IdOk);
    });
    CZQDConnectionPropertiesDialog dialog;
    ASSERT_EQ(dialog.DoModal(), CZQDConnectionPropertiesDialog::IdOk);

    EXPECT_EQ(xfCurrentHostTranslationPair(), 3);
    CZQDConnectionProfile profile;
    // The profile stores a number one higher than the active pair: the fourth table choice is kept
    // as 4 and selects pair 3.
    EXPECT_EQ(profile.m_conversionTablePair, 4);
    EXPECT_EQ(profile.m_password, QStringLiteral("segreto"));
    EXPECT_EQ(profile.m_sessionName, QStringLiteral("SESS01"));
    EXPECT_EQ(ini(iniPath, "RSystemName"), QStringLiteral("as400.example"));
    EXPECT_EQ(ini(iniPath, "RUsername"), QStringLiteral("QVDEMO"));
    EXPECT_EQ(ini(iniPath, "RSessionName"), QStringLiteral("SESS01"));
    EXPECT_EQ(ini(iniPath, "RAS400Name"), QStringLiteral("10ABCDE"));
    EXPECT_EQ(ini(iniPath, "RConversionTablePair"), QStringLiteral("4"));
    EXPECT_EQ(ini(iniPath, "RPassword"), QStringLiteral("<none>"));
    EXPECT_EQ(ini(iniPath, "ERPassword"), QStringLiteral("<none>"));
    EXPECT_EQ(configFilesHolding("segreto"), QStringList());
}

TEST_F(ConnectionProfile, AskingShowsTheDialogOnlyWhileSomethingIsMissing)
{
    QString host, user, password;
    // Headless, nobody answers: cancelled.
    EXPECT_EQ(xfAskConnectionProperties(host, user, password), 0);

    xfInstallConnectionPropertiesDialog();
    int shown = 0;
    // Cancels whenever it is shown. This answerer stays in place for the later call, where an
    // answer of 1 therefore proves that the dialog was not consulted.
    CZQDConnectionPropertiesDialog::SetAnswerer([&shown](CZQDConnectionPropertiesDialog&) {
        ++shown;
        return int(CZQDConnectionPropertiesDialog::IdCancel);
    });
    EXPECT_EQ(xfAskConnectionProperties(host, user, password), 0);
    EXPECT_EQ(shown, 1);

    writeProfile(QStringLiteral("#segreto"));
    // The profile written above has no session name and the answer is still 1, so a missing
    // session does not count as something to ask for.
    QString session;
    EXPECT_EQ(xfAskConnectionProperties(host, user, password, &session), 1);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(host, QStringLiteral("as400.example"));
    EXPECT_EQ(user, QStringLiteral("QVDEMO"));
    EXPECT_EQ(password, QStringLiteral("segreto"));
}

TEST(ConversionTables, ThePairsOfTheCombo)
{
    struct Case {
        int value;
        int pair;
    };
    for (const Case& c : {Case{1, 0}, Case{2, 1}, Case{3, 2}, Case{4, 3}, Case{7, 1}}) {
        // Pair 5 is expected by no case, so a call that changed nothing would show. Values 1 to 4
        // select the pair one below them, and 7 selects pair 1.
        xfSelectHostTranslationTables(5);
        xfSelectConversionTables(c.value);
        EXPECT_EQ(xfCurrentHostTranslationPair(), c.pair) << c.value;
    }
    xfSelectHostTranslationTables(5);
    // Zero means no choice: the pair selected before, 5, stays.
    xfSelectConversionTables(0);
    EXPECT_EQ(xfCurrentHostTranslationPair(), 5);
    xfSelectHostTranslationTables(0);
}

} // namespace
