/*
 * Checks where a module log puts its file and which lines reach it. A log asks the installed
 * folder provider for its place, then filters by level, stamps and cuts the text, and either hands
 * it to the installed line writer or appends it to the file. Provider and writer are global hooks,
 * so the fixture installs and clears them around each test.
 */
#include "foundation/xfModuleLog.h"

#include "common/TestSupport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

using qv::test::freshFolder;
using qv::test::readFile;

namespace {

class ModuleLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        logFolder = freshFolder("log") + "/LOG";
        // The lambda reads the fixture's member through this, so it must not outlive the fixture;
        // TearDown removes it. The LOG folder itself is not created here.
        xfSetLogFolderProvider([this] { return logFolder; });
    }
    void TearDown() override
    {
        xfSetLogFolderProvider(nullptr);
        xfSetLogLineWriter(nullptr);
    }
    QString logFolder;
};

} // namespace

TEST_F(ModuleLogTest, BareNameWritesIntoTheLogFolder)
{
    xfModuleLog log(QStringLiteral("setup.log"));
    EXPECT_TRUE(QFileInfo(logFolder).isDir()) << "the LOG folder is created";
    EXPECT_EQ(log.GetPath(), logFolder + "/setup.log");
    EXPECT_EQ(log.GetFolder(), logFolder);
    log.Log(1, QStringLiteral("Installing QVTX16"));
    log.Log(2, QStringLiteral("done"));
    // Two lines, each ended by a line break, split into three pieces with the last one empty.
    const QList<QByteArray> lines = readFile(logFolder + "/setup.log").split('\n');
    ASSERT_EQ(lines.size(), 3);
    const QRegularExpression stamp(QStringLiteral("^\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d "));
    EXPECT_TRUE(stamp.match(QString::fromLatin1(lines.at(0))).hasMatch()) << lines.at(0).constData();
    EXPECT_TRUE(lines.at(0).endsWith(" Installing QVTX16"));
    EXPECT_TRUE(lines.at(1).endsWith(" done"));
    EXPECT_TRUE(lines.at(2).isEmpty());
}

TEST_F(ModuleLogTest, DefaultAndOwnPaths)
{
    xfModuleLog byDefault;
    // completeBaseName drops only the last suffix, so a program a.b.exe would log to a.b.log.
    const QString title = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    EXPECT_EQ(byDefault.GetPath(), logFolder + "/" + title + ".log");

    const QString own = freshFolder("own") + "/deep/inst.log";
    xfModuleLog withPath(own);
    EXPECT_EQ(withPath.GetPath(), own);
    EXPECT_EQ(withPath.GetFolder(), QFileInfo(own).path());
    withPath.Log(0, QStringLiteral("x"));
    EXPECT_TRUE(readFile(own).endsWith(" x\n")) << "missing folders are created";

    // An empty name goes back to the default path.
    withPath.SetFile(QString());
    EXPECT_EQ(withPath.GetPath(), byDefault.GetPath());
}

TEST_F(ModuleLogTest, LevelFiltersAndLongLinesAreCut)
{
    QStringList written;
    // The writer replaces the file output and captures a local list, so it has to be removed
    // before the list goes away.
    xfSetLogLineWriter([&](const QString&, const QString& text) { written << text; });
    xfModuleLog log(QStringLiteral("f.log"));
    EXPECT_EQ(log.GetLevel(), 99);
    log.SetLevel(2);
    log.Log(1, "one");
    // The level is inclusive: with 2 set, 1 and 2 pass and 3 is dropped.
    log.Log(2, "two");
    log.Log(3, "three");
    EXPECT_EQ(written, QStringList({"one", "two"}));

    xfSetLogLineWriter(nullptr);
    // The 18-character time stamp counts towards the limit, so fewer than 4095 of the 6000 letters
    // survive.
    log.Log(0, QString(6000, QLatin1Char('a')));
    const QByteArray line = readFile(log.GetPath());
    EXPECT_EQ(line.size(), 4096) << "4095 characters and the line break";
}

TEST(ModuleLogNoFolder, WithoutALogFolderNothingIsWritten)
{
    // Without the fixture no folder provider is installed, and the path stays empty instead of
    // falling back to the bare name.
    xfModuleLog log(QStringLiteral("x.log"));
    EXPECT_TRUE(log.GetPath().isEmpty());
    log.Log(0, QStringLiteral("dropped")); // must not write into the current folder
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("x.log")));
}
