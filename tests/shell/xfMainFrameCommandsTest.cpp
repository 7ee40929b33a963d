// The main frame's commands: the typed command, host-menu items, the
// application box, the bar toggles, the restore-layout switch, the
// synchronisation save's choices, the change of password by gateway
// version, the file transfers and the data folder.
#include "bars/core/xfMenuModel.h"
#include "common/UiTestSupport.h"
#include "environment/ui/xf400UIEnvironmentControl.h"
#include "environment/xfCustomKeys.h"
#include "environment/xfHttpServerEnvironment.h"
#include "environment/xfServerEnvs.h"
#include "environment/xfSessionConfig.h"
#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfProcessUtils.h"
#include "foundation/xfResourceStrings.h"
#include "host/ui/xfMessageBox.h"
#include "shell/xfMainFrame.h"
#include "shell/xfCommandRouting.h"
#include "shell/xfMainFrameCommands.h"
#include "shell/xfMainFrameServices.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class RecordingTemplate : public xfDocumentTemplate
{
public:
    void OpenDocumentFile(const QString& name, bool) override { opened.append(name); }
    QStringList opened;
};

class RecordingServices : public xfFrameCommandServices
{
public:
    // Every service is here (recorded), so no item waits for one.
    bool Offers(int) const override { return true; }
    bool ChangePassword(QWidget*, QString& password) override
    {
        ++passwordDialogs;
        password = QStringLiteral("NEWPWD");
        return true;
    }
    bool AskSyncCommands(QWidget*, int& pre, int& post) override
    {
        pre = syncPre;
        post = syncPost;
        return true;
    }
    bool AskSyncSaveKey(QWidget*, const xfCustomKeys&, int, int, QString& key) override
    {
        key = QStringLiteral("MYKEY");
        return true;
    }
    bool WriteSyncDocument(int pre, int post, const QString&) override
    {
        saved.push_back({pre, post});
        return true;
    }
    int TrackPopup(QMenu& menu, const QPoint&) override
    {
        for (QAction* a : menu.actions())
            popupItems.append(a->text());
        return popupChoice;
    }
    void ReloadMenuTree() override { ++menuReloads; }
    bool PromptQuery(QWidget*, QString& text) override
    {
        ++queryPrompts;
        text = QStringLiteral("select * from qvdemo/custs");
        return true;
    }
    int queryPrompts = 0;
    void OpenWithDesktop(const QString& target) override { desktop.append(target); }
    void RunServiceCommand(int command) override { services.append(command); }

    int passwordDialogs = 0;
    int syncPre = 0, syncPost = 0;
    struct Saved {
        int pre, post;
    };
    std::vector<Saved> saved;
    QStringList popupItems;
    int popupChoice = 0;
    int menuReloads = 0;
    QStringList desktop;
    QList<int> services;
};

class MainFrameCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        env = xfGetUIEnvironment();
        xfSetEnvironment(env);
        env->GetInstallDirectory();
        env->m_WorkBookMode = 0;
        env->m_uiSwitches[7] = 0;
        env->SaveInformationSystem(QStringLiteral("001"), 1);
        env->m_serverList.reset();
        env->m_serverEnvironment = std::make_shared<xfHttpServerEnvironment>();
        env->m_workbookTemplate = &sessions;
        xfGetFrameCommandSettings() = xfFrameCommandSettings();
        xfSetFrameCommandServices(&services);
        xfSetMessageBoxAnswerer([this](const QString& text, int kind) {
            boxes.append(text);
            kinds.append(kind);
            return int(xfIdOk);
        });
        frame = std::make_unique<xfMainFrame>();
        ASSERT_EQ(frame->Create(), 0);
        frame->show();
        QApplication::processEvents();
        commands = xfGetMainFrameCommands(*frame);
        ASSERT_NE(commands, nullptr);
    }
    void TearDown() override
    {
        frame.reset();
        env->RemoveAllObservers();
        env->m_workbookTemplate = nullptr;
        env->m_serverList.reset();
        env->m_serverEnvironment.reset();
        xfSetFrameCommandServices(nullptr);
        xfGetFrameCommandSettings() = xfFrameCommandSettings();
        xfCurrentSessionConfig() = xfSessionConfig();
        xfSetMessageBoxAnswerer([](const QString&, int kind) { return xfHeadlessMessageBoxAnswer(kind); });
    }
    QAction* action(int id) const { return frame->menuBar()->findChild<QAction*>(QString::number(id)); }
    void setVersion(const char* version) { env->m_serverEnvironment->m_gatewayVersion = QString::fromLatin1(version); }

    xf400UIEnvironmentControl* env = nullptr;
    RecordingTemplate sessions;
    RecordingServices services;
    QStringList boxes;
    QList<int> kinds;
    std::unique_ptr<xfMainFrame> frame;
    xfMainFrameCommands* commands = nullptr;
};

TEST_F(MainFrameCommandsTest, TypedCommandsAsTheBoxGivesThem)
{
    // Empty and blank texts do nothing; with commands limited to the menu,
    // an unknown program shows 57374 with the error icon and runs nothing.
    EXPECT_FALSE(commands->RunTypedCommand(QString()));
    EXPECT_FALSE(commands->RunTypedCommand(QStringLiteral("   ")));
    EXPECT_TRUE(boxes.isEmpty());
    xfGetFrameCommandSettings().limitCommandsToMenu = 1;
    EXPECT_FALSE(commands->RunTypedCommand(QStringLiteral("nomenu")));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], xfLoadResourceString(57374));
    EXPECT_EQ(kinds[0] & xfMbIconMask, int(xfMbIconError));
    EXPECT_TRUE(sessions.opened.isEmpty());

    // Otherwise the launcher runs it, the text trimmed and upper-cased, an
    // apostrophe doubled inside the quoted parameter.
    xfGetFrameCommandSettings().limitCommandsToMenu = 0;
    EXPECT_TRUE(commands->RunTypedCommand(QStringLiteral("  demo'x ")));
    ASSERT_EQ(sessions.opened.size(), 1);
    EXPECT_EQ(sessions.opened[0], QStringLiteral("CALL PGM(QVLAUNCH) PARM('EX DEMO''X 001')"));

    // A template takes the text at its first "&QVCMD".
    xfGetFrameCommandSettings().commandTemplate = QStringLiteral("CALL PGM(MYRUN) PARM('&QVCMD' '&QVCMD')");
    EXPECT_TRUE(commands->RunTypedCommand(QStringLiteral("pay")));
    EXPECT_EQ(sessions.opened.last(), QStringLiteral("CALL PGM(MYRUN) PARM('PAY' '&QVCMD')"));
}

TEST_F(MainFrameCommandsTest, MenuItemsAsTheyOpen)
{
    struct Case {
        const char* command;
        const char* parameters;
        const char* opened;
    } cases[] = {
        // Without parameters a command that does not start with "EX " is
        // opened as it stands, not upper-cased.
        {"call pgm(demomenu)", "", "call pgm(demomenu)"},
        {"ex demomenu", "", "CALL PGM(QVLAUNCH) PARM('QUOVANE400/ex demomenu 001')"},
        // With parameters "@@@" always separates them, also after "CALL ".
        {"call pgm(demomenu)", "K1", "CALL PGM(DEMOMENU)@@@K1"},
        {"ex (demolist)", "K2", "EX (DEMOLIST) NUMAZ(001)@@@K2"},
    };
    for (const Case& c : cases) {
        xfMenuNode node;
        node.m_command = QString::fromLatin1(c.command);
        node.m_key = QString::fromLatin1(c.parameters);
        commands->RunMenuNode(&node);
        EXPECT_EQ(sessions.opened.last(), QString::fromLatin1(c.opened)) << c.command;
    }
    // The EX item with parameters became the current shortcut.
    QString shortcut;
    env->LoadCurrentShortcut(shortcut);
    EXPECT_EQ(shortcut, QStringLiteral("DEMOLIST"));
}

TEST_F(MainFrameCommandsTest, ApplicationBoxWithAndWithoutHostList)
{
    QComboBox box;
    // A host list without the current system: the first entry is selected
    // and its code becomes current.
    auto list = std::make_shared<xfServerEnvs>();
    for (const char* code : {"A01", "B02"}) {
        auto entry = std::make_unique<xfServerEnv>();
        entry->m_code = QString::fromLatin1(code);
        entry->m_text = QStringLiteral("Sistema ") + entry->m_code;
        list->m_entries.push_back(std::move(entry));
    }
    env->m_serverList = list;
    commands->OnRegisteredCommand(xfMainFrameCommands::ApplicationBox, xfMainFrameCommands::NotifyFill, &box);
    EXPECT_EQ(box.count(), 2);
    EXPECT_EQ(box.currentIndex(), 0);
    EXPECT_EQ(env->GetInformationSystem(), QStringLiteral("A01"));

    // Without a host list a change only changes the information system.
    env->m_serverList.reset();
    xfGetFrameCommandSettings().reloadMenuOnChange = 1;
    commands->FillApplicationBox(&box);
    EXPECT_EQ(box.count(), 9);
    EXPECT_EQ(box.itemText(0), QStringLiteral("Ditta 1"));
    box.setCurrentIndex(2);
    commands->OnApplicationChanged(&box);
    EXPECT_EQ(env->GetInformationSystem(), QStringLiteral("3"));
    EXPECT_EQ(services.menuReloads, 0);
    EXPECT_TRUE(sessions.opened.isEmpty());
}

TEST_F(MainFrameCommandsTest, FormatBarsAndRestoreLayout)
{
    QDockWidget* keys = frame->GetBar(xfMainFrame::IdFKeysBar);
    QDockWidget* options = frame->GetBar(xfMainFrame::IdOptionsBar);
    ASSERT_TRUE(keys && options);
    // One of the two visible: the other is shown, both end visible; then
    // both go.
    keys->show();
    options->hide();
    commands->OnCommand(9026);
    EXPECT_FALSE(keys->isHidden());
    EXPECT_FALSE(options->isHidden());
    commands->UpdateCommand(9026, action(9026));
    EXPECT_TRUE(action(9026)->isChecked());
    commands->OnCommand(9026);
    EXPECT_TRUE(keys->isHidden());
    EXPECT_TRUE(options->isHidden());

    // 57370 only when the switch turns on.
    commands->OnCommand(9107);
    commands->OnCommand(9107);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], xfLoadResourceString(57370));
    EXPECT_EQ(xfGetFrameCommandSettings().restoreLayout, 0);
}

TEST_F(MainFrameCommandsTest, SynchronisationChoicesAtTheFirstPositionAreMinusOne)
{
    env->m_syncRecording = 1;
    services.syncPre = 0;
    services.syncPost = 3;
    commands->OnCommand(9266);
    ASSERT_EQ(services.saved.size(), 1u);
    EXPECT_EQ(services.saved[0].pre, -1);
    EXPECT_EQ(services.saved[0].post, 2);
    env->m_syncRecording = 0;
}

TEST_F(MainFrameCommandsTest, ChangePasswordByGatewayVersion)
{
    struct Case {
        const char* version;
        bool dialog;
    } cases[] = {{"5.0.0.2", true}, {"5.0.0.10", true}, {"5.0.0.1", false}};
    for (const Case& c : cases) {
        services.passwordDialogs = 0;
        sessions.opened.clear();
        setVersion(c.version);
        commands->OnCommand(9117);
        EXPECT_EQ(services.passwordDialogs, c.dialog ? 1 : 0) << c.version;
        EXPECT_EQ(sessions.opened, c.dialog ? QStringList() : QStringList{QStringLiteral("CALL PGM(QVCHGPWDR)")})
            << c.version;
    }
    EXPECT_EQ(env->GetPassword(), QStringLiteral("NEWPWD"));
}

TEST_F(MainFrameCommandsTest, FileTransfersSystemUtilitiesAndDataFolder)
{
    // Host values go into quoted parameters with apostrophes doubled.
    EXPECT_EQ(xfMainFrameCommands::FileTransferCommand(QStringLiteral("F1"), QStringLiteral("IT"), QStringLiteral("001"),
                                                       QStringLiteral("G"), QStringLiteral("O'NEIL"),
                                                       QStringLiteral("APPLIB"), true),
              QStringLiteral("CALL PGM(QVFTRPC) PARM('F1' 'IT' '' '001' 'G' 'O''NEIL' 'APPLIB' 'S')"));
    EXPECT_EQ(xfMainFrameCommands::FileTransferCommand(QStringLiteral("F2"), QStringLiteral("IT"), QStringLiteral("001"),
                                                       QStringLiteral("G"), QStringLiteral("U"),
                                                       QStringLiteral("APPLIB"), false),
              QStringLiteral("CALL PGM(QVFTRPC) PARM('F2' '' 'IT' '001' 'G' 'U' 'APPLIB' 'N')"));

    // Without definitions the pop-up has the one text 57353; choosing it does nothing.
    services.popupChoice = 0;
    commands->OnCommand(9114);
    EXPECT_EQ(services.popupItems, QStringList{xfLoadResourceString(57353)});
    EXPECT_TRUE(sessions.opened.isEmpty());

    // System utilities: the operator messages only with a letter other
    // than "*" or "N"; the chosen number goes to the environment.
    services.popupItems.clear();
    services.popupChoice = 5002;
    xfCurrentSessionConfig().QVENMSOS = 'N';
    commands->OnCommand(9094);
    EXPECT_EQ(services.popupItems.size(), 3);
    EXPECT_EQ(services.services, QList<int>{5002});

    // The data folder is opened by the desktop.
    commands->OnCommand(9222);
    EXPECT_EQ(services.desktop, QStringList{env->GetDataDirectory()});
}

TEST_F(MainFrameCommandsTest, MenuRulesOfTheFrame)
{
    // The frame menu carries the command numbers; items that never show
    // are taken out when their menu opens.
    for (int id : {57665, 9047, 9025, 9026, 9107, 9222, 9266, 57664})
        EXPECT_NE(action(id), nullptr) << id;
    // Accented letters read as written.
    ASSERT_NE(action(9050), nullptr);
    EXPECT_EQ(action(9050)->text(), QString::fromUtf8("Modalità &Workbook"));
    for (int id : {9071, 9099, 9065}) {
        ASSERT_NE(action(id), nullptr);
        commands->UpdateCommand(id, action(id));
        EXPECT_FALSE(action(id)->isVisible()) << id;
    }
    // The menu leaves recording a synchronisation out, so it is never an
    // item that does nothing the user can see; the save is offered only
    // while a recording runs.
    env->m_syncRecording = 0;
    commands->UpdateCommand(9265, action(9265));
    commands->UpdateCommand(9266, action(9266));
    EXPECT_FALSE(action(9265)->isVisible());
    EXPECT_FALSE(action(9265)->isEnabled());
    EXPECT_FALSE(action(9266)->isEnabled());
    commands->OnCommand(9265);
    EXPECT_EQ(env->m_syncRecording, 1);
    commands->UpdateCommand(9266, action(9266));
    EXPECT_TRUE(action(9266)->isEnabled());
    // The recording can be given up while it runs.
    commands->UpdateCommand(9267, action(9267));
    EXPECT_TRUE(action(9267)->isEnabled());
    commands->OnCommand(9267);
    EXPECT_EQ(env->m_syncRecording, 0);
    commands->UpdateCommand(9267, action(9267));
    EXPECT_FALSE(action(9267)->isEnabled());
    env->m_syncRecording = 0;
    // Shared notes from gateway 5.0.0.3 on, compared by number.
    xfCurrentSessionConfig().QVNOTE = 1;
    setVersion("5.0.0.10");
    commands->UpdateCommand(9229, action(9229));
    EXPECT_TRUE(action(9229)->isEnabled());
    setVersion("5.0.0.2");
    commands->UpdateCommand(9229, action(9229));
    EXPECT_FALSE(action(9229)->isEnabled());
}

} // namespace

namespace {

TEST_F(MainFrameCommandsTest, CommandBoxTakesTheRecentProgramsOnFocus)
{
    env->AddRecentProgram(QStringLiteral("PGMB"));
    env->AddRecentProgram(QStringLiteral("PGMA"));
    QComboBox box;
    box.setEditable(true);
    // The text being typed comes first, upper-cased, then the recent
    // programs; the first entry is selected.
    box.setEditText(QStringLiteral("new"));
    commands->OnCommandBoxFocus(&box);
    ASSERT_GE(box.count(), 3);
    EXPECT_EQ(box.itemText(0), QStringLiteral("NEW"));
    EXPECT_EQ(box.itemText(1), QStringLiteral("PGMA"));
    EXPECT_EQ(box.itemText(2), QStringLiteral("PGMB"));
    EXPECT_EQ(box.currentIndex(), 0);
    // A text equal to the first recent program is not added twice.
    box.setEditText(QStringLiteral("pgma"));
    commands->OnCommandBoxFocus(&box);
    EXPECT_EQ(box.itemText(0), QStringLiteral("PGMA"));
    EXPECT_EQ(box.itemText(1), QStringLiteral("PGMB"));
}

} // namespace

namespace {

TEST_F(MainFrameCommandsTest, QueryPromptNeedsTheCommandPromptSettingToo)
{
    xfGetFrameCommandSettings().queryPrompt = 1;
    xfCurrentSessionConfig().QVCPRMPT = 0;
    commands->UpdateCommand(9091, action(9091));
    EXPECT_TRUE(action(9091)->isEnabled());
    commands->OnCommand(9091);
    EXPECT_EQ(services.queryPrompts, 0);
    xfCurrentSessionConfig().QVCPRMPT = 1;
    commands->OnCommand(9091);
    EXPECT_EQ(services.queryPrompts, 1);
}

} // namespace

namespace {

// The desktop opens what the frame hands it (the cache folder, the online
// address); a desktop with no program for it leaves a message, not nothing.
TEST_F(MainFrameCommandsTest, WhatTheDesktopCannotOpenIsSaid)
{
    xfFrameCommandServices plain;
    QStringList opened;
    qint64 started = 4242;
    xfSetShellOpenHandler([&](const QString&, const QString& file) -> qint64 {
        opened << file;
        return started;
    });
    plain.OpenWithDesktop(QStringLiteral("/tmp"));
    EXPECT_EQ(opened, QStringList{QStringLiteral("/tmp")});
    EXPECT_TRUE(boxes.isEmpty());
    started = 0;
    plain.OpenWithDesktop(QStringLiteral("/tmp"));
    xfSetShellOpenHandler({});
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Impossibile aprire il file")});
}

} // namespace

namespace {

// The tools menu keeps its sub-menus, each with its own items, and the
// items after a sub-menu back in the tools menu itself.
TEST_F(MainFrameCommandsTest, TheToolsMenuHasItsSubMenus)
{
    struct Case {
        const char* title;
        std::vector<int> ids;
    };
    const Case cases[] = {
        {"Cache", {9101, 9222}},
        {"&Personalizzazioni", {9110, 9111, 9112, 9238}},
        {"&Default", {9135, 9121}},
        {"Sincronizzazioni", {9265, 9266, 9267}},
    };
    QMenu* tools = nullptr;
    for (QAction* a : frame->menuBar()->actions())
        if (a->text() == QStringLiteral("&Strumenti"))
            tools = a->menu();
    ASSERT_NE(tools, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        QMenu* sub = nullptr;
        for (QAction* a : tools->actions())
            if (a->menu() && a->text() == QString::fromLatin1(c.title))
                sub = a->menu();
        ASSERT_NE(sub, nullptr);
        std::vector<int> ids;
        for (QAction* a : sub->actions())
            if (!a->isSeparator())
                ids.push_back(a->data().toInt());
        EXPECT_EQ(ids, c.ids);
    }
    for (int id : {9070, 9230, 9219}) {
        ASSERT_NE(action(id), nullptr) << id;
        EXPECT_TRUE(tools->actions().contains(action(id))) << id;
    }
    // Opening the menu greys a sub-menu whose items are all greyed (or
    // left out), and keeps one with an item to choose.
    env->m_syncRecording = 0;
    xfUpdateCommandActions(frame.get(), tools);
    const auto enabled = [&](const char* title) {
        for (QAction* a : tools->actions())
            if (a->text() == QLatin1String(title))
                return a->isEnabled();
        ADD_FAILURE() << title;
        return false;
    };
    EXPECT_FALSE(enabled("Sincronizzazioni"));
    EXPECT_TRUE(enabled("Cache"));
    env->m_syncRecording = 1;
    xfUpdateCommandActions(frame.get(), tools);
    EXPECT_TRUE(enabled("Sincronizzazioni"));
    env->m_syncRecording = 0;
}

} // namespace

namespace {

TEST_F(MainFrameCommandsTest, TheFileManagerFollowsTheSessionConfigurationSwitch)
{
    QAction* item = action(9271);
    ASSERT_NE(item, nullptr);
    for (const int on : {1, 0, 1}) {
        xfCurrentSessionConfig().QVENUFM = on;
        commands->UpdateCommand(9271, item);
        EXPECT_EQ(item->isEnabled(), on != 0) << on;
    }
}

} // namespace
