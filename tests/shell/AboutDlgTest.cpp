// The about box shows the running program's own version record.
#include "foundation/xfFileVersionInfo.h"
#include "platform/VersionRecord.h"
#include "shell/xfAboutDlg.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>

#include <gtest/gtest.h>

// This test program's version record.
QV_VERSION_RECORD("QVTESTSHELL", "Shell tests", "qv_test_shell");

TEST(AboutDlg, TheFourLinesComeFromTheProgramsVersionRecord)
{
    xfAboutDlg about;
    // The expected build date is the modification date of the running test executable, so it
    // follows each rebuild.
    const QString built =
        QFileInfo(QCoreApplication::applicationFilePath()).lastModified().toString(QStringLiteral("dd.MM.yyyy"));
    QStringList parts = QStringLiteral(QV_VERSION_STRING).split(QLatin1Char('.'));
    while (parts.size() < 4)
        parts << QStringLiteral("0");
    EXPECT_EQ(about.LineText(0), QStringLiteral("QVTESTSHELL Version " QV_VERSION_STRING));
    EXPECT_EQ(about.LineText(1), QStringLiteral("Copyright (C) ZQD Srl"));
    EXPECT_EQ(about.LineText(2), QStringLiteral("Build Version %1 - %2").arg(parts.join(QLatin1Char('.')), built));
    EXPECT_EQ(about.LineText(3), QStringLiteral("CGI Program vers. 1.09"));
    EXPECT_EQ(about.windowTitle(), QStringLiteral("Informazioni su Quovane400 Client"));
    // The labels are looked up by object name, which is the control number as text, so renaming
    // one breaks this lookup.
    for (int id = 7283; id <= 7286; ++id)
        EXPECT_TRUE(about.findChild<QLabel*>(QString::number(id))) << id;
}
