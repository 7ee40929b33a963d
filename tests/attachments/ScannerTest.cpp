// The scanner on SANE's test backend: the devices, feeder scans into a
// multi-page TIFF, the dialog's scanner choice and its busy state, and the
// attachments dialog taking the scanned pages.
#include "AttachmentsSimSupport.h"
#include "attachments/core/xfScanner.h"
#include "attachments/xfScanDialog.h"
#include "environment/xfProfileSettings.h"
#include "environment/xfSettingsCatalogue.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <dlfcn.h>

using namespace qv::test;

namespace {

using D = xfAttachmentsDialog;

// The SANE configuration of these tests: the test backend alone, three
// devices, line-art pages (1 bit) read slowly enough to see the scanner
// busy. The backend reads its configuration once a process, so every test
// shares this one.
QString saneConfig()
{
    static const QString folder = [] {
        // SANE's test backend leaks a read buffer of its reader thread now
        // and then, and SANE unloads the backend before the leak checker
        // of the sanitize build reports: loaded here for good, its frames
        // keep their module's name, which the checker's suppressions name.
#ifdef SANE_BACKEND_DIR
        (void)dlopen(SANE_BACKEND_DIR "/libsane-test.so.1", RTLD_NOW | RTLD_NODELETE);
#endif
        const QString f = freshFolder(QStringLiteral("sane"));
        writeFile(f + QStringLiteral("/dll.conf"), "test\n");
        // The backend's own settings first; the last word on a key wins.
        QByteArray conf = readFile(QStringLiteral("/etc/sane.d/test.conf"));
        if (conf.isEmpty())
            conf = "resolution_min 1.0\nresolution_max 1200.0\nresolution_quant 1.0\nresolution 50.0\n";
        writeFile(f + QStringLiteral("/test.conf"),
                  conf + "\nnumber_of_devices 3\nmode Gray\ndepth 1\nread-delay true\nread-delay-duration 20000\n");
        return f;
    }();
    qputenv("SANE_CONFIG_DIR", QFile::encodeName(folder));
    return folder;
}

bool waitUntil(const std::function<bool()>& done, int ms = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QTest::qWait(20);
    return done();
}

QString tiffInfo(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("tiffinfo"), {file});
    p.waitForFinished(60000);
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// The number of pages (directories) tiffinfo finds.
int tiffPages(const QString& file)
{
    return int(tiffInfo(file).count(QStringLiteral("TIFF Directory at offset")));
}

// What scanimage reads from the test backend's feeder.
int scanimagePages(const QString& folder)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(QStringLiteral("scanimage"), {QStringLiteral("-d"), QStringLiteral("test"), QStringLiteral("--source"),
                                          QStringLiteral("Automatic Document Feeder"), QStringLiteral("--batch=p%d.pnm")});
    p.waitForFinished(120000);
    return int(QDir(folder).entryList({QStringLiteral("p*.pnm")}, QDir::Files).size());
}

bool haveTools()
{
    return !QStandardPaths::findExecutable(QStringLiteral("scanimage")).isEmpty()
           && !QStandardPaths::findExecutable(QStringLiteral("tiffinfo")).isEmpty();
}

class ScannerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!haveTools())
            GTEST_SKIP() << "sane-utils and libtiff-tools are needed";
    }
    void TearDown() override { qunsetenv("SANE_CONFIG_DIR"); }
};

TEST_F(ScannerTest, AFeederScanWritesEveryPageIntoOneTiff)
{
    saneConfig();
    const int expected = scanimagePages(freshFolder(QStringLiteral("scanimage")));
    ASSERT_GT(expected, 1);
    {
        xfScanner scanner;
        ASSERT_TRUE(scanner.IsAvailable());
        ASSERT_EQ(scanner.GetDeviceCount(), 3);
        ASSERT_TRUE(scanner.SelectDevice(0));
        const QString target = freshFolder(QStringLiteral("scan")) + QStringLiteral("/DOC");
        scanner.SetTarget(target);
        ASSERT_TRUE(scanner.Acquire());
        ASSERT_TRUE(waitUntil([&] { return !scanner.IsBusy(); }));
        scanner.Cancel();
        EXPECT_EQ(scanner.GetPageCount(), expected);
        EXPECT_EQ(tiffPages(target + QStringLiteral(".TIF")), expected);
        // Line art is stored as CCITT G4.
        const QString info = tiffInfo(target + QStringLiteral(".TIF"));
        EXPECT_TRUE(info.contains(QStringLiteral("Compression Scheme: CCITT Group 4"))) << info.left(600).toStdString();
    }
    // A page limit ends the feeder scan early.
    xfScanner limited;
    limited.GetDeviceCount();
    limited.SelectDevice(1);
    limited.m_pageLimit = 3;
    const QString target = freshFolder(QStringLiteral("scan")) + QStringLiteral("/DOC");
    limited.SetTarget(target);
    ASSERT_TRUE(limited.Acquire());
    ASSERT_TRUE(waitUntil([&] { return !limited.IsBusy(); }));
    EXPECT_EQ(limited.GetPageCount(), 3);
    EXPECT_EQ(tiffPages(target + QStringLiteral(".TIF")), 3);
    // Nothing selected: nothing starts.
    EXPECT_FALSE(limited.SelectDevice(5));
    EXPECT_FALSE(limited.Acquire());
}

class ScanDialogTest : public AttachmentsSimTest
{
protected:
    void SetUp() override
    {
        if (!haveTools())
            GTEST_SKIP() << "sane-utils and libtiff-tools are needed";
        AttachmentsSimTest::SetUp();
    }
    void TearDown() override
    {
        qunsetenv("SANE_CONFIG_DIR");
        AttachmentsSimTest::TearDown();
    }
    static void setIndex(int index)
    {
        xfWriteProfileString(QString::fromLatin1(xfSettings::kSectionApplications),
                             QString::fromLatin1(xfSettings::kScannerIndex), QString::number(index));
    }
    static QString index()
    {
        return xfGetProfileString(QString::fromLatin1(xfSettings::kSectionApplications),
                                  QString::fromLatin1(xfSettings::kScannerIndex), QString());
    }
    static QPushButton* button(xfScanDialog& d, int id)
    {
        return d.findChild<QPushButton*>(QStringLiteral("ctl%1").arg(id));
    }
};

TEST_F(ScanDialogTest, TheScannerChoiceComesFromTheSetting)
{
    saneConfig();
    setIndex(5);
    {
        xfScanDialog d;
        d.m_targetPath = freshFolder(QStringLiteral("scan")) + QStringLiteral("/DOC");
        d.show();
        auto* combo = d.findChild<QComboBox*>(QStringLiteral("ctl7373"));
        ASSERT_EQ(combo->count(), 3);
        EXPECT_EQ(combo->currentIndex(), -1);
        QTest::mouseClick(button(d, xfScanDialog::IdAcquire), Qt::LeftButton);
        EXPECT_FALSE(d.Scanner().IsBusy());
        EXPECT_EQ(index(), QStringLiteral("5"));
        EXPECT_EQ(d.GetPageCount(), 0);
        EXPECT_FALSE(button(d, xfScanDialog::IdOk)->isEnabled());
    }
    setIndex(-3);
    xfScanDialog d;
    d.show();
    EXPECT_EQ(d.findChild<QComboBox*>(QStringLiteral("ctl7373"))->currentIndex(), 0);
}

TEST_F(ScanDialogTest, WhileBusyOnlyKeysReachTheDialogAndEscStopsTheScan)
{
    saneConfig();
    setIndex(0);
    xfScanDialog d;
    d.m_targetPath = freshFolder(QStringLiteral("scan")) + QStringLiteral("/DOC");
    d.show();
    d.activateWindow();
    QTest::mouseClick(button(d, xfScanDialog::IdAcquire), Qt::LeftButton);
    ASSERT_TRUE(d.Scanner().IsBusy());
    QTest::mouseClick(button(d, xfScanDialog::IdCancel), Qt::LeftButton);
    EXPECT_TRUE(d.isVisible());
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : &d;
    QTest::keyClick(focus, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), int(QDialog::Rejected));
    EXPECT_FALSE(d.Scanner().IsBusy());
}

TEST_F(ScanDialogTest, ScanAttachesTheTiff)
{
    saneConfig();
    setIndex(0);
    int pages = 0;
    services.scanner = [&](xfScanDialog& d) {
        QTest::mouseClick(button(d, xfScanDialog::IdAcquire), Qt::LeftButton);
        // OK from the first page on.
        EXPECT_TRUE(waitUntil([&] { return button(d, xfScanDialog::IdOk)->isEnabled(); }));
        EXPECT_TRUE(waitUntil([&] { return !d.Scanner().IsBusy(); }));
        QTest::qWait(300);
        pages = d.GetPageCount();
        QTest::mouseClick(button(d, xfScanDialog::IdOk), Qt::LeftButton);
        return d.result();
    };
    QString taken;
    QString cancelled;
    openDialog(1, [&](D& d) {
        auto* c = qobject_cast<QComboBox*>(d.Control(D::IdClassCombo));
        c->setCurrentIndex(0);
        Q_EMIT c->activated(0);
        typeInto(d, D::IdTitle, QStringLiteral("Scansione"));
        auto* scan = qobject_cast<QPushButton*>(d.Control(D::IdScan));
        ASSERT_TRUE(scan && scan->isEnabled());
        QTest::mouseClick(scan, Qt::LeftButton);
        taken = d.PathToArchive();
        // The pages were taken into the cache; the scan folder is gone.
        EXPECT_EQ(tiffPages(d.WorkingFile()), pages);
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(taken).absolutePath()));
        // Cancelled: nothing taken, and its folder goes too.
        services.scanner = [&](xfScanDialog& s) {
            cancelled = QFileInfo(s.m_targetPath).absolutePath();
            EXPECT_TRUE(QFileInfo(cancelled).isDir());
            return int(QDialog::Rejected);
        };
        QTest::mouseClick(scan, Qt::LeftButton);
        EXPECT_EQ(d.PathToArchive(), taken);
    });
    EXPECT_GT(pages, 1);
    EXPECT_TRUE(taken.endsWith(QStringLiteral("/SCAN.TIF"))) << taken.toStdString();
    ASSERT_FALSE(cancelled.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(cancelled));
}

// A desktop without any scanner.
class NoScannerTest : public AttachmentsSimTest
{
};

// Without a scanner "Acquisisci" says so. SANE reads its configuration
// folder once per process: after a test that gave it the test backend (a
// run of the whole program, not one test a process) this one cannot run.
TEST_F(NoScannerTest, AcquisisciSaysSo)
{
    const QByteArray config = qgetenv("SANE_CONFIG_DIR");
    if (!config.isNull())
        GTEST_SKIP() << "SANE was configured by an earlier test of this process";
    const QString empty = freshFolder(QStringLiteral("nosane"));
    qputenv("SANE_CONFIG_DIR", empty.toLocal8Bit());
    writeFile(empty + QStringLiteral("/dll.conf"), "");
    openDialog(1, [&](D& d) {
        typeInto(d, D::IdTitle, QStringLiteral("Scansione"));
        boxes.clear();
        QTest::mouseClick(qobject_cast<QPushButton*>(d.Control(D::IdScan)), Qt::LeftButton);
        EXPECT_EQ(boxes, QStringList{QStringLiteral("Nessuno scanner disponibile.")});
        EXPECT_TRUE(d.PathToArchive().isEmpty());
    });
    qunsetenv("SANE_CONFIG_DIR");
}

} // namespace
