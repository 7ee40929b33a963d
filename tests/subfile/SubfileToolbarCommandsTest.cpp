// The current record's commands on the command-services bar: the user's
// command order read from "QvCmdSettings.ini", the sharing of the bar's
// places, and, on the demo customer list against the simulator, the bar
// following the current row 50 ms after it moved.
#include "bars/xfBarButton.h"
#include "bars/xfCmdSrvBar.h"
#include "bars/xfCommandBarServices.h"
#include "controls/xfFieldController.h"
#include "environment/ui/xf400UIEnvironmentControl.h"
#include "environment/ui/xfMainWindowAccessors.h"
#include "environment/xfEnvironmentLocks.h"
#include "environment/xfSessionConfig.h"
#include "platform/PrivateProfile.h"
#include "shell/xfMainFrame.h"
#include "shell/xfMainFrameServices.h"
#include "subfile/SubfileCommandBarSupport.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace qv::test;

namespace {

QString keysOf(const std::vector<xfToolbarEntry>& entries)
{
    QStringList out;
    for (const xfToolbarEntry& e : entries)
        out << QStringLiteral("%1:%2").arg(e.name).arg(e.priority);
    return out.join(u' ');
}

TEST(SubfileToolbarLists, EntryListsParseWholeEntriesHighestPositionFirst)
{
    const struct
    {
        const char* text;
        int count;
        const char* order;
    } cases[] = {
        {"A1:5;B2:10;C3", 2, "B2:10 A1:5"}, // C3 has no ";"
        {"", 0, ""},
        {"X:1;Y:1;Z:2;", 3, "Z:2 X:1 Y:1"},
        {"A:abc;", 1, "A:0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<xfToolbarEntry> entries;
        EXPECT_EQ(xfSubfileControl::ParseToolbarCommandList(QString::fromLatin1(c.text), entries), c.count);
        EXPECT_EQ(keysOf(entries), QString::fromLatin1(c.order));
    }
}

TEST(SubfileToolbarLists, PlacesAreSharedBetweenTheFixedButtonsCommandsAndAttachments)
{
    const struct
    {
        int fixed, commands, links, commandsOut, linksOut;
    } cases[] = {
        {10, 30, 30, 20, 20}, {0, 45, 10, 40, 10}, {50, 5, 5, 0, 0},
        {0, 10, 0, 10, 0},    {0, 60, 0, 50, 0},   {0, 10, 10, 10, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fixed << " " << c.commands << " " << c.links);
        int first = -1;
        int second = -1;
        xfSubfileControl::SplitToolbarButtonSlots(c.fixed, c.commands, c.links, first, second);
        EXPECT_EQ(first, c.commandsOut);
        EXPECT_EQ(second, c.linksOut);
    }
}

TEST(SubfileToolbarLists, TheRebuiltListKeepsTheUsersPositionsAndTakesEachKeyOnce)
{
    const struct
    {
        QStringList keys;
        const char* old;
        const char* rebuilt;
    } cases[] = {
        {{"A1", " A1 ", "B2"}, "", "A1:0;B2:0;"},
        {{"A1", "B2"}, "B2:7;A1:3;", "A1:3;B2:7;"},
        {{"A1"}, "XA1:3;", "A1:0;"}, // whole names: "XA1" is not "A1"
        {{"C3", "A1"}, "A1:4;", "C3:0;A1:4;"},
        {{}, "A1:4;", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.old);
        EXPECT_EQ(xfSubfileControl::RebuildCommandList(c.keys, QString::fromLatin1(c.old)),
                  QString::fromLatin1(c.rebuilt));
    }
}

TEST(SubfileToolbarLists, TheHiddenListsAreRebuiltOnlyWhenTheCommandOrImageFileChanged)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString settings = dir.filePath(QStringLiteral("Settings/QvCmdSettings.ini"));
    const QString image = dir.filePath(QStringLiteral("CUSTLIST.zdf"));
    const QString commands = dir.filePath(QStringLiteral("qvcmd.xml"));
    const QString section = QStringLiteral("CUSTLISTQVCUSTSFL");
    const auto touch = [](const QString& path, const QDateTime& when) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    };
    const QDateTime base = QDateTime::currentDateTime().addDays(-2);
    touch(image, base);
    touch(commands, base);
    const auto read = [&](const char* key) {
        return qv::platform::readProfileValue(settings, section, QString::fromLatin1(key)).value_or(QString());
    };
    EXPECT_EQ(xfSubfileControl::CheckCommandFilesTime(settings, section, image, commands), 0);
    EXPECT_EQ(read("HIDDENtime"), base.toString(QStringLiteral("yyMMddHHmmss")));
    // "HIDDENtime" unchanged: nothing to rebuild.
    EXPECT_EQ(xfSubfileControl::CheckCommandFilesTime(settings, section, image, commands), 1);
    // A newer command list: changed, and the newer time is kept.
    touch(commands, base.addSecs(3600));
    EXPECT_EQ(xfSubfileControl::CheckCommandFilesTime(settings, section, image, commands), 0);
    EXPECT_EQ(read("HIDDENtime"), base.addSecs(3600).toString(QStringLiteral("yyMMddHHmmss")));
    EXPECT_EQ(xfSubfileControl::CheckCommandFilesTime(settings, section, image, commands), 1);

    // Both hidden lists rewritten from the record's keys.
    xfSubfileControl::RebuildHiddenCommandList(settings, section, {QStringLiteral("A1"), QStringLiteral("A1")}, true);
    xfSubfileControl::RebuildHiddenCommandList(settings, section, {QStringLiteral("L1")}, false);
    EXPECT_EQ(read("HIDDENcmd"), QStringLiteral("A1:0;"));
    EXPECT_EQ(read("HIDDENlink"), QStringLiteral("L1:0;"));
    EXPECT_EQ(QFile(settings).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
}

class SubfileToolbarCommandsSim : public CustomerListWithCommandBar
{
};

TEST_F(SubfileToolbarCommandsSim, MovingTheCurrentRowShowsThatRowsCommandsFiftyMillisecondsLater)
{
    ASSERT_FALSE(HasFatalFailure());
    const int before = grid->m_toolbarLoads;
    moveTo(1, "BAL");
    // The timer is running, the bar not filled yet.
    EXPECT_EQ(grid->m_toolbarLoads, before);
    settle();
    EXPECT_EQ(grid->m_toolbarLoads, before + 1);
    const QStringList first = labels();
    EXPECT_FALSE(first.isEmpty());
    EXPECT_TRUE(compareWithGolden(QStringLiteral("command_bars_demo_list_row"), dumpWidgetTree(window.get())));
    // The user's order lives in the settings file of the list's library.
    const QString settings = m_env->GetUserXmlDirectory() + QStringLiteral("/QVDEMO/Settings/QvCmdSettings.ini");
    const QString hidden
        = qv::platform::readProfileValue(settings, QStringLiteral("CUSTLISTQVCUSTSFL"), QStringLiteral("HIDDENcmd"))
              .value_or(QString());
    EXPECT_TRUE(hidden.contains(QStringLiteral("CUSTDEL:0;"))) << hidden.toStdString();

    // Two moves within the 50 ms: one load, for the last row.
    moveTo(2, "BAL");
    moveTo(3, "BAL");
    settle();
    EXPECT_EQ(grid->m_toolbarLoads, before + 2);
    EXPECT_EQ(labels(), first);
    // Every button runs a command the job holds for the current row.
    for (const auto& info : services->GetButtonInfos()) {
        bool pending = false;
        EXPECT_NE(viewport->FindToolbarCommandValues(info->m_command, pending), nullptr) << info->m_label.toStdString();
    }
    EXPECT_EQ(m_env->m_actionCounter.load(), 0);
    EXPECT_EQ(xfGetUIEnvironment()->m_reentryFlag.load(), 0);
    // A load given up before it ran leaves the frame's command bar free
    // to follow the fields again.
    moveTo(4, "BAL");
    EXPECT_EQ(xfGetUIEnvironment()->m_reentryFlag.load(), 1);
    grid->KillToolbarTimer();
    EXPECT_EQ(xfGetUIEnvironment()->m_reentryFlag.load(), 0);
}

TEST_F(SubfileToolbarCommandsSim, ThePositionsTheUserSetOrderTheButtons)
{
    ASSERT_FALSE(HasFatalFailure());
    moveTo(0, "BAL");
    settle();
    const QStringList first = labels();
    ASSERT_GE(first.size(), 2) << first.join(u'|').toStdString();
    // The last button raised above all others.
    const QString settings = m_env->GetUserXmlDirectory() + QStringLiteral("/QVDEMO/Settings/QvCmdSettings.ini");
    const QString section = QStringLiteral("CUSTLISTQVCUSTSFL");
    const QString hidden
        = qv::platform::readProfileValue(settings, section, QStringLiteral("HIDDENcmd")).value_or(QString());
    const QString last = services->GetButtonInfos().back()->m_toolTip;
    QString raised;
    for (const QString& entry : hidden.split(u';', Qt::SkipEmptyParts)) {
        const QString key = entry.section(u':', 0, 0);
        const xfQvCmd* command = xfFieldViewport::FindCommandByKey(key);
        raised += key + (command && command->m_text == last ? QStringLiteral(":9;") : QStringLiteral(":0;"));
    }
    // A key no column's command answers to makes no button, whatever its
    // position.
    ASSERT_TRUE(xfWriteCommandSetting(settings, section, QStringLiteral("HIDDENcmd"),
                                      QStringLiteral("NOSUCHCMD:99;") + raised));
    moveTo(1, "BAL");
    settle();
    ASSERT_FALSE(labels().isEmpty());
    EXPECT_EQ(labels().front(), first.back());
    EXPECT_EQ(labels().size(), first.size());
}

TEST_F(SubfileToolbarCommandsSim, WithTheTimerOffAndTheGuardTakenNothingLoads)
{
    ASSERT_FALSE(HasFatalFailure());
    m_env->m_uiSwitches[2] = 1; // DisableCmdSrvTimer
    const int before = grid->m_toolbarLoads;
    // At once, on this thread, without a timer.
    moveTo(1, "BAL");
    EXPECT_EQ(grid->m_toolbarLoads, before + 1);
    EXPECT_FALSE(labels().isEmpty());
    // A request holds the guard on another thread.
    std::atomic<int> held{0};
    std::atomic<int> release{0};
    std::thread request([&] {
        std::lock_guard<std::recursive_mutex> lock(xfGetRequestGuard());
        held = 1;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    while (!held)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    moveTo(2, "BAL");
    EXPECT_EQ(grid->m_cmdLoaderTimer, 0);
    release = 1;
    request.join();
    EXPECT_EQ(grid->m_toolbarLoads, before + 1);
    settle();
    EXPECT_EQ(grid->m_toolbarLoads, before + 1);
    EXPECT_EQ(m_env->m_actionCounter.load(), 0);
}

// A worker that gets the guard only after the user-interface thread gave
// up loads nothing and does not count the action off a second time.
TEST_F(SubfileToolbarCommandsSim, ALateWorkerLeavesTheActionCounterAtZero)
{
    ASSERT_FALSE(HasFatalFailure());
    std::atomic<int> late{1};
    xfSubfileControl::s_toolbarWorkerHook = [&late] {
        if (late)
            QThread::msleep(150);
    };
    const int before = grid->m_toolbarLoads;
    moveTo(1, "BAL");
    QTest::qWait(80); // the tick, the 50 ms wait given up, the load scheduled again
    late = 0;
    settle();
    QTest::qWait(200);
    EXPECT_EQ(m_env->m_actionCounter.load(), 0);
    // The load scheduled again ran once the worker came in time.
    EXPECT_EQ(grid->m_toolbarLoads, before + 1);
    EXPECT_FALSE(labels().isEmpty());
}

} // namespace
