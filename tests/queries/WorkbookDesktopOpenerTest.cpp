// Workbooks go to the desktop's program for their type; without one the
// user is told so instead of seeing nothing.
#include "common/TestSupport.h"
#include "foundation/xfMessageBoxHook.h"
#include "queries/core/xfWorkbookOpener.h"
#include "queries/xfWorkbookDesktopOpener.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A desktop of its own: no programs but those a test registers. Each test
// runs in its own process, before the desktop's program list is first read.
class WorkbookDesktopOpener : public ::testing::Test
{
protected:
    // The variables have to be set before anything here asks for a program. The two DIRS variables
    // point at a folder that is not created, so programs and associations installed on the machine
    // stay out of the result.
    void SetUp() override
    {
        home = qv::test::freshFolder(QStringLiteral("desktop"));
        QDir(home).mkpath(QStringLiteral("data/applications"));
        QDir(home).mkpath(QStringLiteral("config"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/data")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/config")));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(home + QStringLiteral("/none")));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(home + QStringLiteral("/none")));
        // Texts are collected and answered at once, so no box waits for a click. The hook captures
        // this fixture and has to be taken out before the fixture goes.
        xfSetMessageBoxHook([this](const QString& text, int kind) {
            boxes << text;
            return xfHeadlessMessageBoxAnswer(kind);
        });
        xfInstallWorkbookOpener();
        workbook = home + QStringLiteral("/book.xls");
        QFile f(workbook);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    void TearDown() override
    {
        xfSetWorkbookOpener({});
        xfSetMessageBoxHook({});
    }

    QString home;
    QString workbook;
    // Texts of the message boxes in the order they came up; empty means that the user was told
    // nothing.
    QStringList boxes;
};

TEST_F(WorkbookDesktopOpener, WithoutAProgramForTheTypeTheUserIsTold)
{
    EXPECT_FALSE(xfOpenWorkbook(workbook, QString::fromLatin1(kSpreadsheetMLMimeType)));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("Nessun programma è associato"))) << boxes[0].toStdString();
}

TEST_F(WorkbookDesktopOpener, TheProgramRegisteredForTheTypeGetsTheFile)
{
    const QString log = home + QStringLiteral("/opened.log");
    const QString program = home + QStringLiteral("/sheet.sh");
    {
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // "$@" in quotes keeps a path with blanks as one argument, and printf writes one line for
        // each argument.
        f.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" >>'%1'\n").arg(log).toUtf8());
    }
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    {
        QFile f(home + QStringLiteral("/data/applications/sheet.desktop"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The two-argument arg() fills %1 and %2 in one pass and leaves %F alone, which the
        // desktop entry format replaces with the files to open.
        f.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=Sheet\nExec=%1 %F\nMimeType=%2;\n")
                    .arg(program, QString::fromLatin1(kSpreadsheetMLMimeType))
                    .toUtf8());
    }
    {
        QFile f(home + QStringLiteral("/config/mimeapps.list"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[Default Applications]\n%1=sheet.desktop\n")
                    .arg(QString::fromLatin1(kSpreadsheetMLMimeType))
                    .toUtf8());
    }
    EXPECT_TRUE(xfOpenWorkbook(workbook, QString::fromLatin1(kSpreadsheetMLMimeType)));
    EXPECT_TRUE(boxes.isEmpty());
    // The program runs as a process of its own and may write after the call has returned, hence
    // the wait of up to ten seconds. A new QFileInfo each time avoids a remembered size.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo(log).size() > 0; }, 10000));
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // trimmed() drops the newline of printf; a second argument would leave a second line and fail
    // the comparison.
    EXPECT_EQ(f.readAll().trimmed(), QFile::encodeName(workbook));
}

} // namespace
