// "Apri con...": the desktop's applications for a file's type.
#include "common/TestSupport.h"
#include "filemanager/xfOpenWithAppDialog.h"
#include "foundation/xfProcessUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QListWidget>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// Covers opening a file with an application of the user's choice, both through the replaceable
// chooser that xfOpenWithDialog asks and through the dialog that lists the desktop's applications.
// The first test installs two choosers in turn and checks how their results become 1 or 0. The
// second registers a shell script as a PDF viewer, lets the dialog find, select and launch it, and
// reads the marker file the script leaves behind.
TEST(OpenWithChooserTest, OpenAsAsksTheChooser)
{
    QStringList asked;
    xfSetOpenWithChooser([&](const QString& file) -> qint64 {
        asked << file;
        return xfShellStartedWithoutProcess;
    });
    EXPECT_EQ(xfOpenWithDialog(QStringLiteral("/tmp/x.pdf")), 1);
    xfSetOpenWithChooser([&](const QString& file) -> qint64 {
        asked << file;
        return 0;
    });
    EXPECT_EQ(xfOpenWithDialog(QStringLiteral("/tmp/y.pdf")), 0);
    // The choosers capture `asked` by reference, so the last one is taken out before that list
    // goes out of scope.
    xfSetOpenWithChooser({});
    EXPECT_EQ(asked, (QStringList{QStringLiteral("/tmp/x.pdf"), QStringLiteral("/tmp/y.pdf")}));
}

TEST(OpenWithChooserTest, ListsTheApplicationsOfTheTypeAndLaunchesTheChosenOne)
{
    // A PDF viewer of the user's own in the user's applications folder
    // (the isolated test root).
    const QString apps = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                         QStringLiteral("/applications");
    ASSERT_TRUE(QDir().mkpath(apps));
    const QString folder = qv::test::freshFolder(QStringLiteral("openwith"));
    const QString marker = folder + QStringLiteral("/opened");
    const QString viewer = folder + QStringLiteral("/viewer.sh");
    ASSERT_TRUE(qv::test::writeFile(viewer, QStringLiteral("#!/bin/sh\necho \"$1\" > %1\n").arg(marker).toUtf8()));
    QFile::setPermissions(viewer, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // arg() fills in %1 alone; %f is no numbered place marker, so it stays in the entry for the
    // launcher to replace with the file.
    ASSERT_TRUE(qv::test::writeFile(apps + QStringLiteral("/qv-test-viewer.desktop"),
                                    QStringLiteral("[Desktop Entry]\nType=Application\nName=QV Test Viewer\n"
                                                   "Exec=%1 %f\nMimeType=application/pdf;\n")
                                        .arg(viewer)
                                        .toUtf8()));
    // Its index too: where the system's applications folder has an index,
    // the desktop reads a folder's index rather than its entries.
    ASSERT_TRUE(qv::test::writeFile(apps + QStringLiteral("/mimeinfo.cache"),
                                    "[MIME Cache]\napplication/pdf=qv-test-viewer.desktop;\n"));
    const QString file = qv::test::freshFolder(QStringLiteral("doc")) + QStringLiteral("/report.pdf");
    ASSERT_TRUE(qv::test::writeFile(file, "%PDF-1.4\n"));

    xfOpenWithAppDialog dialog(file);
    ASSERT_TRUE(dialog.ApplicationIds().contains(QStringLiteral("qv-test-viewer.desktop")))
        << dialog.ApplicationIds().join(QLatin1Char(',')).toStdString();
    // The position of the id is used as the row, which holds as long as the list shows its rows in
    // the order of ApplicationIds().
    dialog.ApplicationList()->setCurrentRow(int(dialog.ApplicationIds().indexOf(QStringLiteral("qv-test-viewer.desktop"))));
    EXPECT_NE(dialog.LaunchSelected(), 0);
    // The viewer got the file.
    for (int i = 0; i < 100 && !QFileInfo::exists(marker); ++i)
        QThread::msleep(20);
    // The viewer is a process of its own, so the marker was polled for up to 100 times 20 ms, two
    // seconds; if it never came, the open below fails.
    QFile opened(marker);
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    EXPECT_EQ(opened.readAll().trimmed(), file.toUtf8());
}

} // namespace
