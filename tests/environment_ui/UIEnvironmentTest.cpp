// The user-interface environment: the settings its loader reads and writes,
// the tabbed layout, the data-interceptor path, the setup manager's answer
// and the document templates.
#include "environment/EnvTestSupport.h"

#include "environment/ui/xf400UIEnvironmentControl.h"
#include "environment/xfProfileSettings.h"
#include "environment/xfSetupComponentInstaller.h"
#include "environment/xfDrawingStyle.h"
#include "shell/xfDrawingAndFormatting.h"
#include "shell/xfDrawingServices.h"
#include "foundation/CQuovaneRegistry.h"
#include "platform/PrivateProfile.h"

#include <QDir>

using namespace qv::test;

namespace {

// Checks a fresh xf400UIEnvironmentControl against settings and an install prefix kept under the
// base fixture's root folder, comparing what ends up in its members with what is stored in
// xf400.ini. Some tests seed the settings, run load() and compare; others plug in a fake installer
// or recording templates and call the control directly. The last test works on the process's own
// user-interface environment instead. The current environment, the installer and the drawing
// services are process-wide, so whatever a test points them at has to be put back afterwards.
class UIEnvironmentTest : public EnvironmentTest
{
protected:
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        m_prefix = m_root + QStringLiteral("/prefix");
        QDir().mkpath(m_prefix + QStringLiteral("/lib/qvdi"));
        // Set before the control is created and before load(), so paths are judged against this
        // folder and not a prefix on the machine running the tests. setenv copies the text, so the
        // temporary byte array may go at the end of the statement.
        setenv("QV_INSTALL_PREFIX", m_prefix.toLocal8Bit().constData(), 1);
        m_ui = std::make_unique<xf400UIEnvironmentControl>();
    }
    void TearDown() override
    {
        // The global is cleared here because the installer a test plugs in is a local variable of
        // that test.
        xfSetSetupComponentInstaller(nullptr);
        // The base fixture's environment becomes current again before m_ui is deleted; in the
        // other order the global would point at a dead object.
        xfSetEnvironment(m_env.get());
        m_ui.reset();
        unsetenv("QV_INSTALL_PREFIX");
        EnvironmentTest::TearDown();
    }
    // The stored value of a setting, without writing a default back.
    static std::optional<QString> stored(const char* section, const char* key)
    {
        // With an empty default a missing key yields length 0, which becomes nullopt. A key stored
        // with an empty value gives the same answer.
        QString out;
        if (xfGetPrivateProfileString(QString::fromLatin1(section), QString::fromLatin1(key), QString(), out, 8192,
                                      QStringLiteral("xf400.ini"))
            == 0)
            return std::nullopt;
        return out;
    }
    // Also makes m_ui the current environment, which is why TearDown switches back even for tests
    // that do not call xfSetEnvironment themselves.
    void load() { xfLoadUISettings(*m_ui, QStringLiteral("QUOVANE400")); }

    QString m_prefix;
    std::unique_ptr<xf400UIEnvironmentControl> m_ui;
};

// No setting is written before the load, so each stored value found here was put there by the load
// itself. A missing key would give nullopt, which equals no string, so it cannot pass for FALSE.
TEST_F(UIEnvironmentTest, FirstStartWritesEveryKeyItReadsWithItsDefault)
{
    load();
    EXPECT_EQ(xfGetEnvironment(), m_ui.get());
    EXPECT_EQ(stored("SezioneApplicazioni", "SaveLastUser"), QStringLiteral("TRUE"));
    EXPECT_EQ(stored("SezioneUtente", "MainFrameVersion"), QStringLiteral("4"));
    EXPECT_EQ(stored("SezioneUtente", "CommandsBar"), QStringLiteral("TRUE"));
    for (const char* key : {"WorkBookMode", "MaximizeSession", "RZAttribute", "Point2Comma", "DisableCmdSrvTimer",
                            "OptimizeGridWidth", "PlaySound", "UseNotificationAgent", "DisableSelMulti",
                            "EnableSpeak", "BlockMenu", "TabbedMainFrame"})
        EXPECT_EQ(stored("SezioneUtente", key), QStringLiteral("FALSE")) << key;
    // The information system is remembered per host and port, so the key name has to be built from
    // the control's own address. The temporary Latin-1 buffer lives until the whole expression
    // ends, long enough for stored().
    EXPECT_EQ(stored("SezioneApplicazioni", QStringLiteral("LastInformationSystem-%1")
                                                .arg(m_ui->GetHostAndPort()).toLatin1().constData()),
              QStringLiteral("001"));
    EXPECT_EQ(m_ui->GetInformationSystem(), QStringLiteral("001"));
    // This key and the six bar sizes below must stay absent after a first load: nullopt is the
    // expected result, not FALSE or 0.
    EXPECT_FALSE(stored("SezioneUtente", "UseIntegratedLookAndFeel"));
    for (const char* key : {"nTastFunBig", "nTastFunMiddle", "nTastFunSmall", "nCmdServBig", "nCmdServMiddle",
                            "nCmdServSmall"})
        EXPECT_FALSE(stored("SezioneUtente", key)) << key;
    EXPECT_EQ(m_ui->m_MainFrameVersion, 4);
    EXPECT_EQ(m_ui->m_CommandsBar, 1);
    EXPECT_EQ(m_ui->m_uiSwitches[4], 1); // SaveLastUser
    EXPECT_EQ(m_ui->m_integratedLook, 1);
    EXPECT_TRUE(m_ui->GetDataInterceptorPath().isEmpty());
}

TEST_F(UIEnvironmentTest, TabbedLayoutClearsWorkbookAndMaximiseInMemoryOnly)
{
    // The settings are seeded before load() because the members are filled only there. Version 7
    // stands against the default of 4 that the first test sees.
    xfWriteProfileInt(QStringLiteral("SezioneUtente"), QStringLiteral("MainFrameVersion"), 7);
    xfWriteProfileBool(QStringLiteral("SezioneUtente"), QStringLiteral("WorkBookMode"), true);
    xfWriteProfileBool(QStringLiteral("SezioneUtente"), QStringLiteral("MaximizeSession"), true);
    // The fraction is cut off, not rounded: 48.9 loads as 48. The medium size is never written, so
    // it loads as 0.
    xfWriteProfileString(QStringLiteral("SezioneUtente"), QStringLiteral("nTastFunBig"), QStringLiteral("48.9"));
    xfWriteProfileString(QStringLiteral("SezioneUtente"), QStringLiteral("nCmdServSmall"), QStringLiteral("16"));
    load();
    EXPECT_EQ(m_ui->m_WorkBookMode, 0);
    EXPECT_EQ(m_ui->m_MaximizeSession, 0);
    // The file still says TRUE while the members are 0, so the user's choice survives for a later
    // start with another layout.
    EXPECT_EQ(stored("SezioneUtente", "WorkBookMode"), QStringLiteral("TRUE"));
    EXPECT_EQ(stored("SezioneUtente", "MaximizeSession"), QStringLiteral("TRUE"));
    EXPECT_EQ(m_ui->m_fkeyBarSizes.large, 48);
    EXPECT_EQ(m_ui->m_cmdSrvBarSizes.small, 16);
    EXPECT_EQ(m_ui->m_fkeyBarSizes.medium, 0);

    // the setters write the switches; WorkBookMode keeps its member
    m_ui->SetWorkBookMode(0);
    // The clearing belongs to the load: a later call of the setter raises the member from 0 to 1
    // again.
    m_ui->SetMaximizeSession(1);
    m_ui->SetCommandsBar(0);
    EXPECT_EQ(stored("SezioneUtente", "WorkBookMode"), QStringLiteral("FALSE"));
    EXPECT_EQ(m_ui->m_MaximizeSession, 1);
    EXPECT_EQ(m_ui->m_CommandsBar, 0);
    EXPECT_EQ(stored("SezioneUtente", "CommandsBar"), QStringLiteral("FALSE"));
}

TEST_F(UIEnvironmentTest, DataInterceptorPathIsTakenOnlyInsideTheInstallPrefix)
{
    const QString inside = m_prefix + QStringLiteral("/lib/qvdi");
    const QString outside = m_root + QStringLiteral("/elsewhere");
    QDir().mkpath(outside);
    struct Case {
        QString registryFolder; // registered before loading (empty: none)
        QString profileFolder;  // "DirectoryInstallazione" of "xf400.ini"
        QString expected;
        bool registered;        // the registry has an entry afterwards
    };
    // The registry folder wins over the profile folder, and the winner must lie inside the prefix.
    // In the second case the outside profile folder is refused and not registered. In the fourth
    // the outside registry entry hides a good profile folder, so the path is empty although an
    // entry exists.
    const Case cases[] = {
        {QString(), inside, inside + QStringLiteral("/QVDI.DLL"), true},
        {QString(), outside, QString(), false},
        {inside, outside, inside + QStringLiteral("/QVDI.DLL"), true},
        {outside, inside, QString(), true},
    };
    int n = 0;
    for (const Case& c : cases) {
        // a machine hive of its own for each case
        setenv("QV_MACHINE_ROOT", (m_root + QStringLiteral("/machine%1").arg(++n)).toLocal8Bit().constData(), 1);
        // The ini file is shared by the cases, so the folder left by the previous one is removed
        // (nullopt deletes the key). Otherwise the first load of case two would still find the
        // inside folder of case one and register it.
        qv::platform::writePrivateProfileString(QStringLiteral("QVDATAINTERCEPTOR"),
                                                QStringLiteral("DirectoryInstallazione"), std::nullopt,
                                                QStringLiteral("xf400.ini"));
        load(); // makes the product's keys
        if (!c.registryFolder.isEmpty()) {
            ASSERT_TRUE(xfSetApplicationInstallInfo(QStringLiteral("QVDATAINTERCEPTOR"), c.registryFolder,
                                                    QStringLiteral("QVDI.DLL")));
        }
        // Written only after the registry entry, so that the second load meets both sources at
        // once and has to choose between them.
        qv::platform::writePrivateProfileString(QStringLiteral("QVDATAINTERCEPTOR"),
                                                QStringLiteral("DirectoryInstallazione"), c.profileFolder,
                                                QStringLiteral("xf400.ini"));
        load();
        // Both sides are cleaned so that doubled separators do not count as a difference; an empty
        // path stays empty.
        EXPECT_EQ(QDir::cleanPath(m_ui->GetDataInterceptorPath()), QDir::cleanPath(c.expected))
            << c.registryFolder.toStdString() << " " << c.profileFolder.toStdString();
        QString registered;
        xfGetApplicationExecutablePath(QStringLiteral("QVDATAINTERCEPTOR"), registered);
        EXPECT_EQ(!registered.isEmpty(), c.registered) << registered.toStdString();
        // the registry is never rewritten from the profile when it has an entry
        if (!c.registryFolder.isEmpty()) {
            // In the third case the profile names the outside folder, yet the entry must still
            // start with the inside one.
            EXPECT_TRUE(registered.startsWith(c.registryFolder)) << registered.toStdString();
        }
    }
}

// A setup manager whose reply the test picks. The control turns an answer of 0 into 1 and keeps
// the path; an answer of 2 makes it fall back to its base class.
class FakeSetup : public xfSetupComponentInstaller
{
public:
    int InstallComponent(int code, QString& path) override
    {
        asked << code;
        // On 2 the path is left untouched, so whatever the caller finds there came from the
        // fallback.
        if (answer != 2)
            path = QStringLiteral("/opt/component%1").arg(code);
        return answer;
    }
    int answer = 2;
    QList<int> asked;
};

TEST_F(UIEnvironmentTest, InstallComponentAsksTheSetupManagerFirst)
{
    xfSetEnvironment(m_ui.get());
    QString path;
    // none installed: the plain environment's download answers
    QString plainPath;
    // The qualified call bypasses the override and gives the base class's own answer, the
    // yardstick for the fallback.
    const int plain = m_ui->xf400EnvironmentControl::InstallComponent(20, plainPath);
    EXPECT_EQ(m_ui->InstallComponent(20, path), plain);

    FakeSetup setup;
    xfSetSetupComponentInstaller(&setup);
    setup.answer = 0;
    EXPECT_EQ(m_ui->InstallComponent(20, path), 1);
    EXPECT_EQ(path, QStringLiteral("/opt/component20"));
    setup.answer = 2;
    // Emptied so that the path of component 20 is not carried into the next request.
    path.clear();
    EXPECT_EQ(m_ui->InstallComponent(21, path), m_ui->xf400EnvironmentControl::InstallComponent(21, plainPath));
    // One entry per call through the override; the qualified base call for 21 adds none, so it
    // does not consult the setup manager.
    EXPECT_EQ(setup.asked, (QList<int>{20, 21}));
}

// Keeps the names it is asked to open in order, but only the last visibility flag.
class RecordingTemplate : public xfDocumentTemplate
{
public:
    void OpenDocumentFile(const QString& name, bool makeVisible) override
    {
        opened << name;
        visible = makeVisible;
    }
    QStringList opened;
    bool visible = false;
};

TEST_F(UIEnvironmentTest, DocumentsOpenThroughTheirTemplate)
{
    RecordingTemplate workbook, topLevel, query;
    m_ui->OpenDocument(QStringLiteral("CALL X"), 1); // no template yet: nothing happens
    m_ui->m_workbookTemplate = &workbook;
    m_ui->m_topLevelTemplate = &topLevel;
    m_ui->m_queryTemplate = &query;
    // The second argument picks the template: 0 goes to the top-level one, 1 to the workbook one.
    m_ui->OpenDocument(QStringLiteral("CALL A"), 0);
    m_ui->OpenDocument(QStringLiteral("CALL B"), 1);
    m_ui->OpenQueryDocument(QStringLiteral("SELECT 1"));
    // Comparing whole lists also shows that CALL X was not kept and opened later, once the
    // templates were set.
    EXPECT_EQ(topLevel.opened, QStringList{QStringLiteral("CALL A")});
    EXPECT_EQ(workbook.opened, QStringList{QStringLiteral("CALL B")});
    EXPECT_EQ(query.opened, QStringList{QStringLiteral("SELECT 1")});
    EXPECT_TRUE(topLevel.visible && workbook.visible && query.visible);
}

} // namespace

// The drawing object lives in the process's user-interface environment and
// draws with the environment's own drawing style once start-up installed it.
TEST_F(UIEnvironmentTest, DrawingObjectDrawsWithTheEnvironmentStyle)
{
    // This is the process-wide object, not one belonging to m_ui, so load() is not needed here.
    xfDrawingAndFormatting* drawing = xfGetDrawingAndFormatting();
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(drawing, xfGetUIEnvironment()->GetDrawingAndFormatting());

    // Has to come before GetDrawingStyle(), since it puts the environment's colours behind the
    // drawing services.
    xfInstallEnvironmentDrawingServices();
    const xfDrawingStyleColors* colours = xfGetDrawingServices().GetDrawingStyle();
    ASSERT_NE(colours, nullptr);
    const xfDrawingStyle* style = xfGetUIEnvironment()->GetDrawingStyle();
    // Codes 0 to 14 are compared one by one, and the failing code is printed.
    for (int code = 0; code < 15; ++code) {
        EXPECT_EQ(colours->GetCodeTextColor(code), style->GetTextColor(code)) << code;
        EXPECT_EQ(colours->GetCodeBackColor(code), style->GetBackColor(code)) << code;
    }
    EXPECT_EQ(colours->GetDefaultTextColor(), style->GetDefaultTextColor());
    EXPECT_EQ(colours->GetDefaultBackColor(), style->GetDefaultBackColor());
    EXPECT_EQ(colours->GetOptionsBarColor(), style->GetOptionsBarColor());
    // Takes the installed services out again so that later tests do not draw with them.
    xfSetDrawingServices(nullptr);
}
