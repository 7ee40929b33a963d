// The client's settings against the gateway simulator: the cache dialog's
// refreshes of the command lists and the host menu, and the user-interface
// language (the gateway's list in the "Lingua" menu, the choice, the signed
// pack downloaded and loaded at the next start, packs that do not verify).
#include "shell/ShellSimSupport.h"

#include "common/SigningKey.h"
#include "environment/ui/xfCacheManagementDlg.h"
#include "environment/xfComponentPaths.h"
#include "environment/xfLanguageSupport.h"
#include "environment/xfProfileSettings.h"
#include "environment/xfQvCmdMap.h"
#include "foundation/xfResourceStrings.h"
#include "shell/xfClientCommandServices.h"

#include <QAction>
#include <QCheckBox>
#include <QJsonObject>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

using namespace qv::test;

namespace {

// Wording expected from the German pack. The second text holds a letter outside ASCII, so both are
// converted with fromUtf8 before they are compared.
const char kGermanRestart[] = "Starten Sie die Anwendung neu.";
const char kGermanChoose[] = "Bitte eine Option auswählen.";

using CacheRefreshSim = ShellSimTest;

TEST_F(CacheRefreshSim, TheCommandListsComeAgainFromTheHostNumberedFrom15000)
{
    xfQvCmdMap& map = xfGetCommandMap();
    // Stands for a count left by earlier loading. The refresh must begin again at 15000 and not go
    // on from 40.
    map.m_runningNumber = 40;
    // The log already holds requests from before the refresh; mid(before) cuts them off. The
    // filter keeps the order, so the comparison also fixes that GETQVCMD comes before GETFQCMD and
    // that each is sent once.
    const int before = int(actions().size());
    xfCacheManagementDlg::RefreshCommandList();
    QStringList fetched;
    for (const QString& a : actions().mid(before))
        if (a == QLatin1String("GETQVCMD") || a == QLatin1String("GETFQCMD"))
            fetched << a;
    EXPECT_EQ(fetched, (QStringList{QStringLiteral("GETQVCMD"), QStringLiteral("GETFQCMD")}));
    ASSERT_FALSE(map.m_all.empty());
    EXPECT_EQ(map.m_all.front()->m_id, 15000);
    // The credentials went to the environment's gateway only: every request
    // of the refresh reached the simulator.
    for (const QJsonObject& o : simtest::readRequestLog(m_log).mid(before))
        EXPECT_EQ(o.value(QStringLiteral("user")).toString(), QStringLiteral("QVDEMO"));
}

TEST_F(CacheRefreshSim, TheMenuRefreshOpensTheStartItemUnlessShortcutsRule)
{
    // A reference to the shared configuration, so the assignments below are what RefreshMenu
    // finds.
    xfSessionConfig& config = xfCurrentSessionConfig();
    config.QVINPR = QStringLiteral("*SHORTCUT");
    config.QVCMDF = QStringLiteral("QVDEMO/SHORTCUTS");
    const int before = int(actions().size());
    xfCacheManagementDlg::RefreshMenu();
    EXPECT_EQ(int(actions().size()), before) << "nothing is sent";

    // QVINPR still reads *SHORTCUT: that alone does not hold back the refresh. It takes a value in
    // QVCMDF as well, and clearing it lets the requests go out.
    config.QVCMDF.clear();
    xfCacheManagementDlg::RefreshMenu();
    settle();
    const QStringList sent = actions().mid(before);
    EXPECT_TRUE(sent.contains(QStringLiteral("GETUMNU")));
    EXPECT_TRUE(sent.contains(QStringLiteral("START")));
    EXPECT_EQ(tabs().size(), 1);
    EXPECT_EQ(xfGetUIEnvironment()->m_shellFlags[0], 1);
    EXPECT_EQ(config.QVSHRCTP, 0);
}

TEST_F(CacheRefreshSim, TheDialogRunsTheCheckedActionsAndCloses)
{
    xfCacheManagementDlg dialog(frame.get());
    dialog.show();
    dialog.findChild<QCheckBox*>(QStringLiteral("ctl7197"))->setChecked(true);
    // Counted after the dialog is shown, so the one extra request comes from the click and not
    // from opening.
    const int before = count("GETQVCMD");
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("ctl1")), Qt::LeftButton);
    EXPECT_EQ(count("GETQVCMD"), before + 1);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(boxes.empty());
}

// The simulator on a copy of its demo data whose applet folder also offers
// packs the client must pass over; `badPack` signs the German pack with a
// key made now instead of the publisher's.
class LanguageSim : public ShellSimTest
{
protected:
    // The applet folder is completed and the --data argument added before the base set-up runs,
    // because the simulator has to start on the altered copy.
    void SetUp() override
    {
        const QString data = demoDataCopy();
        const QString applet = data + QStringLiteral("/applet");
        // Neither name may turn up in the menu: XYZ is no known language code, and EN has two
        // letters where the German pack's DEU has three.
        writeFile(applet + QStringLiteral("/QV400XYZ.QM"), "no such language");
        writeFile(applet + QStringLiteral("/QV400EN.QM"), "two letters");
        if (badPack()) {
            SigningKey key;
            ASSERT_TRUE(key.make(freshFolder(QStringLiteral("keys"))));
            ASSERT_TRUE(key.sign(applet + QStringLiteral("/QV400DEU.QM")));
        }
        m_simArguments << QStringLiteral("--data") << data;
        ShellSimTest::SetUp();
        // A fatal failure or a skip in the base set-up returns from that function alone. Without
        // this check the lines below would run on a client that was not set up.
        if (HasFatalFailure() || IsSkipped())
            return;
        // Packs are verified against the key this setting points to. The German pack of the demo
        // data matches it; one signed again in BadPackLanguageSim does not.
        xfWriteProfileString(QStringLiteral("SezioneApplicazioni"), QString::fromLatin1(xfComponentPublisherKeySetting),
                             fixturePath(QStringLiteral("components/demo-publisher.pem")));
        xfSetFrameCommandServices(&xfGetClientFrameCommandServices());
    }
    void TearDown() override
    {
        // Both settings are process-wide pointers, reset so that the next test starts without this
        // one's services.
        xfSetFrameCommandServices(nullptr);
        xfSetLanguageSupport(nullptr);
        ShellSimTest::TearDown();
    }
    // SetUp asks this question, and a derived fixture's answer is reached because the test
    // framework calls SetUp after construction has finished.
    virtual bool badPack() const { return false; }
    static void chooseLanguage(quint16 language)
    {
        // Stores the choice as a language number, 1040 for Italian and 1031 for German. It takes
        // effect at the next LoadBestLanguage.
        xfWriteProfileInt(xfGetEnvironment()->GetSettingsSection(), QStringLiteral("LanguageId"), language);
    }
    // The kept copy is named qv400DEU.qm while the gateway offers QV400DEU.QM; the two differ
    // where file names are case-sensitive.
    QString pack() const { return xfLanguageSupport::PackFolder() + QStringLiteral("/qv400DEU.qm"); }
    QStringList appletFetches() const
    {
        QStringList paths;
        for (const QJsonObject& o : simtest::readRequestLog(m_log)) {
            const QString path = o.value(QStringLiteral("path")).toString();
            // The prefix is 19 characters long, so mid(19) leaves the bare file name, for example
            // "QV400DEU.QM.sig".
            if (path.startsWith(QLatin1String("/quovane400/applet/")))
                paths << path.mid(19);
        }
        return paths;
    }
    QMenu* languageMenu() const
    {
        QAction* item = frame->menuBar()->findChild<QAction*>(QStringLiteral("9134"));
        // Null when the item is missing or has no menu; the tests assert on it before use.
        return item ? item->menu() : nullptr;
    }
};

// Its German pack has a well-formed signature that does not match the publisher's key, which
// separates a refused signature from a missing one.
class BadPackLanguageSim : public LanguageSim
{
protected:
    bool badPack() const override { return true; }
};

TEST_F(LanguageSim, TheMenuListsTheProgramsLanguageAndTheGatewaysSignedPacks)
{
    chooseLanguage(1040);
    xfLanguageSupport support;
    xfSetLanguageSupport(&support);
    EXPECT_TRUE(support.LoadBestLanguage(0));

    QList<quint16> languages;
    QStringList names;
    for (const auto& entry : support.BuildLanguageMenu()) {
        languages << entry.language;
        names << entry.name;
    }
    // The program's own language comes first and needs no pack. Of the gateway's files only German
    // remains, since the two odd names were passed over.
    EXPECT_EQ(languages, (QList<quint16>{1040, 1031}));
    EXPECT_EQ(names, (QStringList{QStringLiteral("Italiano"), QStringLiteral("Deutsch")}));
    EXPECT_GE(count("GETDIRFL"), 1);

    QMenu* menu = languageMenu();
    ASSERT_NE(menu, nullptr);
    // The menu is filled when it is about to show. Emitting the signal does that without opening a
    // popup.
    emit menu->aboutToShow();
    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Aggiorna menu"));
    EXPECT_TRUE(items[0]->isEnabled());
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(items[2]->text(), QStringLiteral("Italiano"));
    EXPECT_TRUE(items[2]->isChecked());
    EXPECT_EQ(items[3]->text(), QStringLiteral("Deutsch"));
    EXPECT_FALSE(items[3]->isChecked());
    EXPECT_TRUE(items[3]->isEnabled());

    // The reload item fetches the list again.
    const int listed = count("GETDIRFL");
    emit menu->triggered(items[0]);
    settle();
    EXPECT_EQ(count("GETDIRFL"), listed + 1);
    // Still four items: the entries fetched again replace the old ones and are not added below
    // them.
    ASSERT_EQ(menu->actions().size(), 4);
}

TEST_F(LanguageSim, ChoosingGermanStoresItAndAsksForARestartInGerman)
{
    chooseLanguage(1040);
    xfLanguageSupport support;
    xfSetLanguageSupport(&support);
    support.LoadBestLanguage(0);
    QMenu* menu = languageMenu();
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    ASSERT_EQ(menu->actions().size(), 4);
    // Kept from before the choice, to show afterwards that the menu bar was not relabelled.
    const QString tools = frame->menuBar()->actions().value(0)->text();

    // Index 3 is "Deutsch", after the reload item, the separator and "Italiano".
    emit menu->triggered(menu->actions()[3]);
    EXPECT_EQ(xfGetProfileInt(xfGetEnvironment()->GetSettingsSection(), QStringLiteral("LanguageId"), 0), 1031);
    ASSERT_EQ(boxes.size(), 1u);
    // The box speaks the language just chosen, although the pack is not loaded into the running
    // client: the same request read from the resources below is still Italian.
    EXPECT_EQ(boxes[0].text, QString::fromUtf8(kGermanRestart));
    // The running client stays Italian.
    EXPECT_FALSE(support.IsLanguageDllLoaded());
    EXPECT_EQ(xfLoadResourceString(2238), QStringLiteral("Riavviare l'applicazione."));
    EXPECT_EQ(frame->menuBar()->actions().value(0)->text(), tools);
}

TEST_F(LanguageSim, AtTheNextStartThePackIsDownloadedVerifiedAndLoaded)
{
    chooseLanguage(1031);
    {
        // The life of this object stands for one run of the client. When the block ends, the
        // resource strings fall back to Italian, which is checked after it.
        xfLanguageSupport support;
        EXPECT_TRUE(support.LoadBestLanguage(0));
        EXPECT_TRUE(support.IsLanguageDllLoaded());
        EXPECT_EQ(support.GetLoadedFile(), pack());
        EXPECT_TRUE(QFileInfo::exists(pack() + QStringLiteral(".sig")));
        EXPECT_TRUE(appletFetches().contains(QStringLiteral("QV400DEU.QM")));
        EXPECT_TRUE(appletFetches().contains(QStringLiteral("QV400DEU.QM.sig")));
        EXPECT_EQ(xfLoadResourceString(57369), QString::fromUtf8(kGermanChoose));

        xfCacheManagementDlg dialog(frame.get());
        dialog.show();
        // With nothing checked the dialog asks for an option, so the German text is seen in a real
        // dialog and not just in a resource lookup.
        dialog.OnOK();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, QString::fromUtf8(kGermanChoose));
    }
    EXPECT_EQ(xfLoadResourceString(57369), QStringLiteral("Selezionare un'opzione."));

    // Kept: the next start loads it without fetching it again.
    const int fetched = int(appletFetches().size());
    {
        xfLanguageSupport support;
        EXPECT_TRUE(support.LoadBestLanguage(0));
        EXPECT_TRUE(support.IsLanguageDllLoaded());
    }
    // Pack and signature requests are both in this count, so an equal number means neither was
    // fetched again.
    EXPECT_EQ(int(appletFetches().size()), fetched);
}

TEST_F(LanguageSim, APackWhoseSignatureChangedOrOneInTheWorkingFolderIsNotLoaded)
{
    chooseLanguage(1031);
    {
        xfLanguageSupport support;
        // The first start puts a verified pack into the pack folder; the steps below change what
        // lies beside it.
        ASSERT_TRUE(support.LoadBestLanguage(0));
    }
    // Another key's signature beside the kept pack.
    SigningKey other;
    ASSERT_TRUE(other.make(freshFolder(QStringLiteral("other"))));
    // The pack's content stays as it was and just the signature file is replaced, so a refusal
    // comes from checking the signature again at each start.
    ASSERT_TRUE(other.sign(pack()));
    {
        xfLanguageSupport support;
        support.LoadBestLanguage(0);
        EXPECT_FALSE(support.IsLanguageDllLoaded());
        EXPECT_EQ(xfLoadResourceString(57369), QStringLiteral("Selezionare un'opzione."));
    }
    // No pack folder copy and no gateway: a pack in the working folder is
    // passed over.
    QFile::remove(pack());
    QFile::remove(pack() + QStringLiteral(".sig"));
    const QString work = freshFolder(QStringLiteral("work"));
    // The copy gets the local file name, so a search of the working folder would find it.
    ASSERT_TRUE(QFile::copy(fixturePath(QStringLiteral("../../tools/gateway-sim/data/applet/QV400DEU.QM")),
                            work + QStringLiteral("/qv400DEU.qm")));
    // With the gateway stopped and the pack folder's copy removed, the working folder is the one
    // place where a pack could still be found.
    m_sim.stop();
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work));
    {
        xfLanguageSupport support;
        support.LoadBestLanguage(0);
        EXPECT_FALSE(support.IsLanguageDllLoaded());
    }
    // Put back because the current folder is shared by the whole process and later tests may use
    // relative paths.
    QDir::setCurrent(previous);
}

TEST_F(BadPackLanguageSim, APackThatDoesNotVerifyIsDeletedAndTheClientStaysItalian)
{
    chooseLanguage(1031);
    xfLanguageSupport support;
    support.LoadBestLanguage(0);
    // The request for the signature shows that the download was tried, so the missing files below
    // were removed or never kept, and not simply never asked for.
    EXPECT_TRUE(appletFetches().contains(QStringLiteral("QV400DEU.QM.sig")));
    EXPECT_FALSE(support.IsLanguageDllLoaded());
    EXPECT_FALSE(QFileInfo::exists(pack()));
    EXPECT_FALSE(QFileInfo::exists(pack() + QStringLiteral(".sig")));
    // The folder holds no files at all, so a partial or temporary download under another name
    // would be noticed too.
    EXPECT_TRUE(QDir(xfLanguageSupport::PackFolder()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(xfLoadResourceString(57369), QStringLiteral("Selezionare un'opzione."));
}

} // namespace
