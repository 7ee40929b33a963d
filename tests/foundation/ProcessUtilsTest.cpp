/*
 * Checks the helpers that start programs, wait, open files, write shortcuts, unpack an archive and
 * split addresses. Most of them report 1 or 0, while extraction returns a byte count and shell
 * opening passes on the handler's value. The tests use real processes, files and archives and then
 * look at what was left on disk. Opening a file goes through a global handler that the test
 * replaces, so no desktop program starts.
 */
#include "common/TestSupport.h"
#include "foundation/xfProcessUtils.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>

#include <zip.h>

#include <gtest/gtest.h>

namespace qv::test {
namespace {

TEST(ProcessUtils, RunHiddenAndWaitPassesArgumentsIntactAndWaits)
{
    const QString out = freshFolder() + QStringLiteral("/o.txt");
    const QString argument = QStringLiteral("x \"y z\" 'q' $PATH");
    // For sh -c, the argument after the script is $0, so argument arrives as $1 and out as $2. The
    // sleep delays the file: a call that did not wait would return before it was written.
    EXPECT_EQ(xfRunHiddenAndWait(QStringLiteral("/bin/sh"),
                                 {QStringLiteral("-c"), QStringLiteral("sleep 0.2; printf '%s' \"$1\" > \"$2\""),
                                  QStringLiteral("sh"), argument, out}),
              1);
    // The quotes and $PATH come back unchanged only if no further shell reads the argument on the
    // way.
    EXPECT_EQ(QString::fromUtf8(readFile(out)), argument);
    EXPECT_EQ(xfRunHiddenAndWait(QStringLiteral("/nonexistent/program"), {}), 0);
}

TEST(ProcessUtils, WaitOfZeroReturnsAfterOnePass)
{
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(xfWaitPumpingMessages(0), 1);
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_EQ(xfWaitPumpingMessages(30), 1);
    // The upper bound above is loose to allow for a busy machine; this lower one is exact, as the
    // wait may not end early.
    EXPECT_GE(t.elapsed(), 30);
}

TEST(ProcessUtils, ShellOpenGoesThroughTheInstalledHandler)
{
    QString seenVerb, seenFile;
    // The handler captures locals by reference and must be removed before the test returns.
    xfSetShellOpenHandler([&](const QString& verb, const QString& file) {
        seenVerb = verb;
        seenFile = file;
        return qint64(42);
    });
    EXPECT_EQ(xfShellExecuteAndWait(QStringLiteral("edit"), QStringLiteral("/tmp/a b.txt")), 42);
    EXPECT_EQ(seenVerb, QStringLiteral("edit"));
    EXPECT_EQ(seenFile, QStringLiteral("/tmp/a b.txt"));
    // The handler still returns 42, but this helper reduces it to 1.
    EXPECT_EQ(xfOpenWithDialog(QStringLiteral("/tmp/x")), 1);
    EXPECT_EQ(seenVerb, QStringLiteral("openas"));
    xfSetShellOpenHandler({});
    EXPECT_EQ(xfRegisterServer(QStringLiteral("/x/control.ocx")), 0);
}

TEST(ProcessUtils, ShortcutsAreDesktopEntries)
{
    const QString target = QStringLiteral("/opt/Quo vane/bin/qv$1 \"x\"");
    const QString text = xfDesktopEntryText(QStringLiteral("Report"), target);
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
    // Two layers of escaping add up. Inside the quoted Exec argument "$" and the quote each need a
    // backslash, and the file's string rules double that backslash, so the text holds two before
    // each.
    EXPECT_TRUE(text.contains(QStringLiteral("Exec=\"/opt/Quo vane/bin/qv\\\\$1 \\\\\"x\\\\\"\"\n"))) << text.toStdString();

    xfCreateProgramShortcuts(QString(), QStringLiteral("/opt/qv"), QStringLiteral("Quovane400"),
                             QStringLiteral("Report: 2/3"), 1, QString(), 1, 0);
    const QString apps = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    // Colon and slash cannot stay in the file name and turn into dashes: "Report: 2/3" is stored
    // as "Report- 2-3".
    const QString entry = apps + QStringLiteral("/Applicazioni Quovane/Report- 2-3.desktop");
    ASSERT_TRUE(QFileInfo::exists(entry));
    EXPECT_TRUE(readFile(entry).contains("Exec=/opt/qv/Quovane400\n"));
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    EXPECT_TRUE(QFileInfo::exists(desktop + QStringLiteral("/Report- 2-3.desktop")));

    // The backslash in the group makes nested folders, and .lnk gives way to .desktop.
    EXPECT_EQ(xfCreateStartMenuShortcut(QStringLiteral("G\\H"), QStringLiteral("Name.lnk"), QStringLiteral("/bin/true"), 0),
              1);
    EXPECT_TRUE(QFileInfo::exists(apps + QStringLiteral("/G/H/Name.desktop")));
    // A group name that climbs out of the applications folder is refused.
    EXPECT_EQ(xfCreateProgramGroup(QStringLiteral("../escape"), 0), 0);
}

TEST(ProcessUtils, FirstZipEntry)
{
    const QString folder = freshFolder();
    const QString archive = folder + QStringLiteral("/a.zip");
    // libzip does not copy the buffer, and with a last argument of 0 does not free it, so payload
    // must live until zip_close has written the archive.
    const QByteArray payload(65536, 'z');
    {
        int err = 0;
        zip_t* za = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        ASSERT_NE(za, nullptr);
        zip_source_t* src = zip_source_buffer(za, payload.constData(), zip_uint64_t(payload.size()), 0);
        zip_file_add(za, "first.bin", src, ZIP_FL_ENC_UTF_8);
        ASSERT_EQ(zip_close(za), 0);
    }
    EXPECT_EQ(xfExtractFirstZipEntry(folder + QStringLiteral("/out.bin"), archive), 65536);
    EXPECT_EQ(readFile(folder + QStringLiteral("/out.bin")), payload);

    // A failed extraction must not truncate a file already at the destination.
    writeFile(folder + QStringLiteral("/keep.bin"), "keep");
    EXPECT_EQ(xfExtractFirstZipEntry(folder + QStringLiteral("/keep.bin"), folder + QStringLiteral("/none.zip")), 0);
    EXPECT_EQ(readFile(folder + QStringLiteral("/keep.bin")), QByteArray("keep"));
}

TEST(ProcessUtils, ParseUrl)
{
    int service = -1, port = -1;
    QString server, object;
    // The user and password are left out of the server, and the query stays part of the object.
    EXPECT_NE(xfParseUrl(QStringLiteral("https://user:pw@srv:8443/a/b?x=1"), service, server, object, port), 0);
    EXPECT_EQ(service, xfUrlHttps);
    EXPECT_EQ(server, QStringLiteral("srv"));
    EXPECT_EQ(object, QStringLiteral("/a/b?x=1"));
    EXPECT_EQ(port, 8443);
    // The variables still hold the first result, so this also shows that a plain path clears the
    // server and sets the port to 0.
    EXPECT_NE(xfParseUrl(QStringLiteral("/home/u/file.txt"), service, server, object, port), 0);
    EXPECT_EQ(object, QStringLiteral("/home/u/file.txt"));
    EXPECT_TRUE(server.isEmpty());
    EXPECT_EQ(port, 0);
}

} // namespace
} // namespace qv::test
