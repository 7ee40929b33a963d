// The configuration dialog and the cache management dialog on the
// environment's own folders: what the pages show, what OK writes (the
// settings and "userstyles.xml") and what Cancel leaves; what the cache
// actions delete and keep.
#include "environment/EnvTestSupport.h"
#include "common/UiTestSupport.h"

#include "environment/ui/xfCacheManagementDlg.h"
#include "environment/ui/xfConfigurationDlg.h"
#include "environment/xfProfileSettings.h"
#include "environment/xfServerEnvs.h"
#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfResourceStrings.h"
#include "host/ui/xfMessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace qv::test;

namespace {

// Serves the tests of both dialogs through the two aliases below. Message boxes are answered by a
// hook that records their text, so a test can go through OnOK without a modal box waiting for a
// person.
class SettingsDialogTest : public EnvironmentTest
{
protected:
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        // User and host select the per-user folder that xmlFolder() and styles() return, so they
        // are set before a test asks for a path or builds a dialog.
        m_env->SetUser(QStringLiteral("QVDEMO"));
        m_env->SetHost(QStringLiteral("127.0.0.1"));
        xfSetMessageBoxAnswerer([this](const QString& text, int kind) {
            boxes << text;
            return xfHeadlessMessageBoxAnswer(kind);
        });
    }
    void TearDown() override
    {
        // The answerer from SetUp captures this fixture. It is replaced by one that captures
        // nothing before the fixture goes away, or a later box would write into a destroyed list.
        xfSetMessageBoxAnswerer([](const QString&, int kind) { return xfHeadlessMessageBoxAnswer(kind); });
        EnvironmentTest::TearDown();
    }
    QString xmlFolder() const { return m_env->GetUserXmlDirectory(); }
    QString styles() const { return xmlFolder() + QStringLiteral("/userstyles.xml"); }
    static QString user(const char* key, const QString& def = QString())
    {
        return xfGetProfileString(QStringLiteral("SezioneUtente"), QLatin1String(key), def);
    }
    // Whether a key of the default profile exists (the read writes nothing
    // back).
    static bool hasKey(const QString& section, const QString& key)
    {
        QString out;
        // The default is empty, so a non-zero result comes from the stored value and not from the
        // fallback.
        return xfGetPrivateProfileString(section, key, QString(), out, 256, QStringLiteral("xf400.ini")) != 0;
    }
    // A hash of every file under the test's settings and data folders.
    QByteArray checksums() const
    {
        // Path and content both enter the hash, so a file that is created, deleted, renamed or
        // edited changes the result. Hidden files are included.
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (const QString& folder : {m_root + QStringLiteral("/config"), m_root + QStringLiteral("/data")}) {
            QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            QStringList files;
            while (it.hasNext())
                files << it.next();
            // QDirIterator promises no order, and the hash depends on order: without the sort two
            // equal folders could give different results.
            files.sort();
            for (const QString& f : files) {
                hash.addData(f.toUtf8());
                hash.addData(readFile(f));
            }
        }
        return hash.result();
    }
    template <typename T = QWidget>
    static T* control(QWidget* dialog, int id)
    {
        // Controls carry the object name "ctl" plus their number, so 7112 is looked up as
        // "ctl7112". The result is null when no child has both that name and the type T; asking
        // for the wrong widget class therefore looks like a missing control.
        return dialog->findChild<T*>(QStringLiteral("ctl%1").arg(id));
    }
    static void showAdvanced(xfConfigurationDlg& dialog)
    {
        dialog.show();
        dialog.GetTabs()->setCurrentWidget(dialog.GetAdvancedPage());
        // The page must be laid out on an exposed window before clickBox works out a position from
        // the widget's height. A failed ASSERT here leaves this helper alone; the calling test
        // goes on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QApplication::processEvents();
    }
    // A check box takes a click on its box.
    static void clickBox(QCheckBox* box)
    {
        ASSERT_NE(box, nullptr);
        // Six pixels from the left edge at half height falls on the indicator. The default click
        // position is the centre of the widget, which can lie beyond the label when the box is
        // wider than its text, and a click there does not toggle it.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }
    static QStringList tabTitles(xfConfigurationDlg& dialog)
    {
        QStringList titles;
        for (int i = 0; i < dialog.GetTabs()->count(); ++i)
            titles << dialog.GetTabs()->tabText(i);
        return titles;
    }
    // Texts of the boxes shown so far, in order. A test that checks in steps clears the list
    // between them.
    QStringList boxes;
};

using ConfigurationDialog = SettingsDialogTest;

TEST_F(ConfigurationDialog, ServerEnvironmentsLeaveOutTheCompaniesAndTheirKeys)
{
    // One entry is enough to make the "Generale" page disappear. The list is in place before the
    // dialog is built.
    auto list = std::make_shared<xfServerEnvs>();
    auto entry = std::make_unique<xfServerEnv>();
    entry->m_code = QStringLiteral("01");
    list->m_entries.push_back(std::move(entry));
    m_env->m_serverList = list;
    {
        xfConfigurationDlg dialog;
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Configurazione Client Quovane400"));
        EXPECT_EQ(tabTitles(dialog),
                  (QStringList{QStringLiteral("Avanzate"), QStringLiteral("IPs"), QStringLiteral("Connessione")}));
        dialog.OnOK();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    // A page that is left out must not save its defaults either, so none of the nine name and
    // number pairs may exist after OK.
    for (int i = 1; i <= 9; ++i) {
        EXPECT_FALSE(hasKey(QStringLiteral("SezioneUtente"), QStringLiteral("RagioneSocialeDitta%1").arg(i)));
        EXPECT_FALSE(hasKey(QStringLiteral("SezioneUtente"), QStringLiteral("NumeroDitta%1").arg(i)));
    }
    // The other pages were saved.
    EXPECT_TRUE(hasKey(QStringLiteral("SezioneClientServer"), QStringLiteral("Username")));

    // Without server environments "Generale" comes first and is saved.
    m_env->m_serverList.reset();
    xfConfigurationDlg dialog;
    dialog.show();
    EXPECT_EQ(tabTitles(dialog), (QStringList{QStringLiteral("Generale"), QStringLiteral("Avanzate"),
                                              QStringLiteral("IPs"), QStringLiteral("Connessione")}));
    EXPECT_EQ(dialog.GetTabs()->currentIndex(), 0);
    // These two fields belong to the ninth company, as the keys read back below show; the last
    // pair also proves that saving reaches the end of the range.
    control<QLineEdit>(&dialog, 7112)->setText(QStringLiteral("Rossi S.p.A."));
    control<QLineEdit>(&dialog, 7123)->setText(QStringLiteral("42"));
    dialog.OnOK();
    EXPECT_EQ(user("RagioneSocialeDitta9"), QStringLiteral("Rossi S.p.A."));
    EXPECT_EQ(user("NumeroDitta9"), QStringLiteral("42"));
    // Nothing was typed for the first company: OK stores the default shown in its field as well.
    EXPECT_EQ(user("RagioneSocialeDitta1"), QStringLiteral("Ditta 1"));
}

TEST_F(ConfigurationDialog, TheAdvancedPageShowsItsSwitchesAndTexts)
{
    xfConfigurationDlg dialog;
    dialog.resize(700, 520);
    dialog.show();
    dialog.GetTabs()->setCurrentWidget(dialog.GetAdvancedPage());
    QApplication::processEvents();
    // Setting QV_GRAB saves a picture for a person to look at. The comparison below does not use
    // it; it works on a text dump of the page's widgets.
    if (qEnvironmentVariableIsSet("QV_GRAB"))
        dialog.grab().save(QStringLiteral("/tmp/config_dialog_advanced.png"));
    EXPECT_TRUE(compareWithGolden(QStringLiteral("config_dialog_advanced"), dumpWidgetTree(dialog.GetAdvancedPage())));
}

TEST_F(ConfigurationDialog, TheJobNameIsCutToSixAndNeverStartsWithADigit)
{
    xfConfigurationDlg dialog;
    dialog.show();
    dialog.activateWindow();
    // Key events are sent to the focus widget, and a line edit gets the focus only in an active
    // window on the current page. The steps up to the focus check below set that up; without them
    // the typed keys could go elsewhere.
    QApplication::setActiveWindow(&dialog);
    dialog.GetTabs()->setCurrentWidget(dialog.GetConnectionPage());
    auto* job = control<QLineEdit>(&dialog, 7042);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->text(), QStringLiteral("QV"));
    // The field opens with the default "QV", which would count towards the six characters.
    job->clear();
    job->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), job);

    // The seventh letter brings up one box and is dropped. The cut also turns the text to upper
    // case, unlike a short name, which keeps its case in the field until OK.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abcdefg"));
    EXPECT_EQ(job->text(), QStringLiteral("ABCDEF"));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.first(), QStringLiteral("La descrizione può essere al\n massimo di 6 caratteri."));

    job->clear();
    boxes.clear();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1"));
    EXPECT_EQ(job->text(), QString());
    // The two checks tie the box to resource 57468 and that resource to its Italian wording.
    // value(0) yields an empty string when no box appeared, where first() would need a non-empty
    // list.
    EXPECT_EQ(boxes, QStringList{xfLoadResourceString(57468)});
    EXPECT_EQ(boxes.value(0), QStringLiteral("La descrizione non può iniziare\n con valori numerici."));

    // Typed text stays as typed; OK stores it in upper case.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("qpad"));
    EXPECT_EQ(job->text(), QStringLiteral("qpad"));
    dialog.OnOK();
    EXPECT_EQ(xfGetProfileString(QStringLiteral("SezioneClientServer"), QStringLiteral("Jobname"), QString()),
              QStringLiteral("QPAD"));
}

TEST_F(ConfigurationDialog, TheSystemSoundWritesMinusOneUntilNewValuesAreTyped)
{
    {
        // Each block builds a new dialog, so the values it shows have passed through the stored
        // settings and are not left over in widgets.
        xfConfigurationDlg dialog;
        showAdvanced(dialog);
        auto* frequency = control<QLineEdit>(&dialog, 7443);
        auto* duration = control<QLineEdit>(&dialog, 7444);
        EXPECT_EQ(frequency->text(), QStringLiteral("2000"));
        EXPECT_EQ(duration->text(), QStringLiteral("1000"));
        // Switching on overwrites both fields with -1 and locks them, so the earlier 2000 and 1000
        // are gone from the dialog and OK stores -1 twice.
        clickBox(control<QCheckBox>(&dialog, 7466));
        EXPECT_EQ(frequency->text(), QStringLiteral("-1"));
        EXPECT_EQ(duration->text(), QStringLiteral("-1"));
        EXPECT_FALSE(frequency->isEnabled());
        EXPECT_FALSE(duration->isEnabled());
        dialog.OnOK();
    }
    EXPECT_EQ(user("BeepFrequency"), QStringLiteral("-1"));
    EXPECT_EQ(user("BeppDuration"), QStringLiteral("-1"));
    {
        xfConfigurationDlg dialog;
        showAdvanced(dialog);
        auto* wave = control<QCheckBox>(&dialog, 7466);
        EXPECT_TRUE(wave->isChecked());
        // Switching off unlocks the fields but does not bring back 2000 and 1000. If nothing is
        // typed, OK stores -1 again and the next dialog opens with the switch on.
        clickBox(wave);
        EXPECT_TRUE(control(&dialog, 7443)->isEnabled());
        EXPECT_EQ(control<QLineEdit>(&dialog, 7443)->text(), QStringLiteral("-1"));
        dialog.OnOK();
    }
    EXPECT_EQ(user("BeepFrequency"), QStringLiteral("-1"));
    EXPECT_EQ(user("BeppDuration"), QStringLiteral("-1"));
    {
        // Both still read -1: the switch is on until the user turns it off
        // and types.
        xfConfigurationDlg dialog;
        showAdvanced(dialog);
        EXPECT_TRUE(control<QCheckBox>(&dialog, 7466)->isChecked());
        clickBox(control<QCheckBox>(&dialog, 7466));
        // The two fields are converted separately: 750 is stored as typed, and "abc" ends as 0
        // without holding up the save.
        control<QLineEdit>(&dialog, 7443)->setText(QStringLiteral("750"));
        control<QLineEdit>(&dialog, 7444)->setText(QStringLiteral("abc"));
        dialog.OnOK();
    }
    EXPECT_EQ(user("BeepFrequency"), QStringLiteral("750"));
    EXPECT_EQ(user("BeppDuration"), QStringLiteral("0")) << "text that is no number";
}

TEST_F(ConfigurationDialog, FontSizesSelectByPrefixAndAnUnlistedOneIsKept)
{
    struct Case {
        const char* stored;
        int selected; // index in "7 8 10 12 14 16", -1 none
        const char* saved;
    };
    // The stored text is matched as a prefix against the list. "1" takes the first entry beginning
    // with it, 10 at index 2, so a mere OK changes the file from 1 to 10. "9" begins no entry:
    // nothing is selected, and the value read from the file is written back.
    const Case cases[] = {
        {"9", -1, "9"},
        {"1", 2, "10"},
        {"12", 3, "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Written anew for each case, because OK in the case before has replaced the file.
        ASSERT_TRUE(writeFile(styles(), QByteArray("<?xml version=\"1.0\"?><XFSTYLES><XFSTYLE><FONTDIM>") + c.stored
                                            + "</FONTDIM><SUBFILEMINFONT>8</SUBFILEMINFONT></XFSTYLE></XFSTYLES>"));
        xfConfigurationDlg dialog;
        dialog.show();
        EXPECT_EQ(control<QComboBox>(&dialog, 7166)->currentIndex(), c.selected);
        // The second size list reads 8 in all three cases, so a FONTDIM without a match does not
        // disturb its selection.
        EXPECT_EQ(control<QComboBox>(&dialog, 7185)->currentText(), QStringLiteral("8"));
        dialog.OnOK();
        EXPECT_TRUE(readFile(styles()).contains(QByteArray("<FONTDIM>") + c.saved + "</FONTDIM>")) << readFile(styles()).constData();
    }
}

TEST_F(ConfigurationDialog, OkAsksForARestartAndWritesTheStylesFileWholeAndPrivate)
{
    // A later style of the old file wins; other elements are dropped.
    ASSERT_TRUE(writeFile(styles(), "<?xml version=\"1.0\"?><XFSTYLES><XFSTYLE><FONTDIM>10</FONTDIM>"
                                    "<VIDEODIM1>50</VIDEODIM1></XFSTYLE><XFSTYLE><FONTDIM>14</FONTDIM>"
                                    "<SUBFILEOPT>1</SUBFILEOPT></XFSTYLE></XFSTYLES>"));
    xfConfigurationDlg dialog;
    dialog.show();
    // Styles are merged element by element: the width 50 from the first style survives although
    // the second one replaces FONTDIM 10 with 14. The fonts page holds the value while it stays
    // hidden.
    EXPECT_EQ(dialog.GetFontsPage()->m_parms.m_widths[0], 50);
    EXPECT_TRUE(dialog.GetFontsPage()->isHidden());
    EXPECT_EQ(control<QComboBox>(&dialog, 7166)->currentText(), QStringLiteral("14"));
    // This box reflects SUBFILEOPT, which is 1 in the second style.
    EXPECT_TRUE(control<QCheckBox>(&dialog, 7047)->isChecked());
    // Index 5 is the last of the sizes 7 8 10 12 14 16 and comes out as SUBFILEMINFONT 16. The old
    // file had no such element, so OK adds it.
    control<QComboBox>(&dialog, 7185)->setCurrentIndex(5);
    dialog.OnOK();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Riavviare l'applicazione per abilitare le nuove impostazioni.")});
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    // Comparing the whole file fixes the element order, the indentation and the final line break,
    // and shows that VIDEODIM1 was read but not written back.
    EXPECT_EQ(readFile(styles()), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                             "<XFSTYLES>\n"
                                             "    <XFSTYLE>\n"
                                             "        <FONTDIM>14</FONTDIM>\n"
                                             "        <SUBFILEOPT>1</SUBFILEOPT>\n"
                                             "        <SUBFILEMINFONT>16</SUBFILEMINFONT>\n"
                                             "    </XFSTYLE>\n"
                                             "</XFSTYLES>\n"));
    // This needs xmllint on the machine: when the program cannot be started, execute returns -2
    // and the check fails.
    EXPECT_EQ(QProcess::execute(QStringLiteral("xmllint"), {QStringLiteral("--noout"), styles()}), 0);
    const QFileDevice::Permissions mode = QFile::permissions(styles());
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // permissions() also reports flags for the current user, which would upset a plain comparison.
    // The mask keeps the owner, group and other bits, so the expected value is read and write for
    // the owner and nothing else.
    EXPECT_EQ(mode & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | others),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        << "0600";
}

TEST_F(ConfigurationDialog, CancelWritesNothing)
{
    xfConfigurationDlg dialog;
    showAdvanced(dialog);
    // Taken after the dialog has opened, so that anything written while opening is not blamed on
    // Cancel.
    const QByteArray before = checksums();
    // The edits cover text fields, a check box that changes other fields, and a list, so a control
    // that saves at once instead of on OK would show in the hash.
    control<QLineEdit>(&dialog, 7021)->setText(QStringLiteral("altro:8080"));
    control<QLineEdit>(&dialog, 7223)->setText(QStringLiteral("10.0.0.1"));
    clickBox(control<QCheckBox>(&dialog, 7466));
    control<QComboBox>(&dialog, 7166)->setCurrentIndex(0);
    // The real button is clicked, which also tests that control 2 is connected to the reject path.
    QTest::mouseClick(control<QPushButton>(&dialog, 2), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(checksums(), before);
    EXPECT_FALSE(QFileInfo::exists(styles()));
    EXPECT_TRUE(boxes.isEmpty());
}

using CacheManagementDialog = SettingsDialogTest;

TEST_F(CacheManagementDialog, OkWithNothingCheckedAsksForAnOptionAndStaysOpen)
{
    xfCacheManagementDlg dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Gestione cache"));
    EXPECT_EQ(control<QPushButton>(&dialog, 1)->text(), QStringLiteral("Esegui"));
    // The default button is not the one labelled "Esegui", so the Enter key does not start the
    // actions by default.
    EXPECT_TRUE(control<QPushButton>(&dialog, 2)->isDefault());
    EXPECT_EQ(control<QCheckBox>(&dialog, 7048)->text(), QStringLiteral("Aggiorna menu"));
    QTest::mouseClick(control<QPushButton>(&dialog, 1), Qt::LeftButton);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Selezionare un'opzione.")});
    // Asking for an option must not close the dialog: the user can still check a box and press the
    // button again.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
}

TEST_F(CacheManagementDialog, TheUserCacheKeepsTheUsersOwnFiles)
{
    const QString xml = xmlFolder();
    // Two files are kept by name at the top level, while Settings and QVDataInterceptor are kept
    // as folders, down to nested files such as Settings/deep/more.xml.
    const QStringList kept = {QStringLiteral("default.xml"), QStringLiteral("userstyles.xml"),
                              QStringLiteral("Settings/layout.xml"), QStringLiteral("QVDataInterceptor/rules.xml"),
                              QStringLiteral("Settings/deep/more.xml")};
    // Other files go, both at the top level and at any depth tried here below a library folder.
    // qvcmd.xml appears in both places to show that the two are handled alike.
    const QStringList gone = {QStringLiteral("serverenv.xml"), QStringLiteral("qvcmd.xml"),
                              QStringLiteral("QVDEMO/qvcmd.xml"), QStringLiteral("QVDEMO/inner/imgtext.xml")};
    for (const QString& f : kept + gone) {
        // The list holds relative paths with folders in them; the parent of each must exist before
        // writeFile can create the file.
        QDir().mkpath(QFileInfo(xml + QLatin1Char('/') + f).absolutePath());
        ASSERT_TRUE(writeFile(xml + QLatin1Char('/') + f, "x"));
    }
    xfCacheManagementDlg dialog;
    dialog.show();
    // 7198 is the user cache. The objects cache is 7196 and stays unchecked here.
    control<QCheckBox>(&dialog, 7198)->setChecked(true);
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(boxes.isEmpty());
    for (const QString& f : kept)
        EXPECT_TRUE(QFileInfo::exists(xml + QLatin1Char('/') + f)) << f.toStdString();
    for (const QString& f : gone)
        EXPECT_FALSE(QFileInfo::exists(xml + QLatin1Char('/') + f)) << f.toStdString();
    // The library folders stay, empty.
    EXPECT_TRUE(QFileInfo(xml + QStringLiteral("/QVDEMO/inner")).isDir());
}

TEST_F(CacheManagementDialog, TheObjectsCacheIsEmptiedAndALinkGoesWithoutItsTarget)
{
    const QString cache = m_env->GetObjectsCacheDirectory();
    ASSERT_FALSE(cache.isEmpty());
    QDir().mkpath(cache + QStringLiteral("/sub/deeper"));
    ASSERT_TRUE(writeFile(cache + QStringLiteral("/a.jpg"), "a"));
    ASSERT_TRUE(writeFile(cache + QStringLiteral("/sub/deeper/b.pdf"), "b"));
    // Two links lead out of the cache, one to a file and one to the folder around it. The emptying
    // must remove the links themselves: following "folderlink" on the way down would delete
    // keep.txt.
    const QString outside = freshFolder(QStringLiteral("outside"));
    ASSERT_TRUE(writeFile(outside + QStringLiteral("/keep.txt"), "mine"));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/keep.txt"), cache + QStringLiteral("/link.txt")));
    ASSERT_TRUE(QFile::link(outside, cache + QStringLiteral("/sub/folderlink")));
    // The current folder belongs to the whole process, so the emptying must not leave it changed
    // for code that uses relative paths.
    const QString current = QDir::currentPath();

    xfCacheManagementDlg dialog;
    dialog.show();
    control<QCheckBox>(&dialog, 7196)->setChecked(true);
    dialog.OnOK();
    EXPECT_TRUE(QFileInfo(cache).isDir());
    // Hidden and System widen the listing to dot files and broken links, so a leftover of either
    // kind also fails the check. The cache folder itself has to remain.
    EXPECT_TRUE(QDir(cache).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).isEmpty());
    EXPECT_EQ(readFile(outside + QStringLiteral("/keep.txt")), QByteArray("mine"));
    EXPECT_EQ(QDir::currentPath(), current);
}

} // namespace
