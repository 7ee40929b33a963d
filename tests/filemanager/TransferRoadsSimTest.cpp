// Every transfer road of the threaded IFS pane keeps the connection's
// security (HTTPS with the pinned test CA, or plain HTTP), a slow upload
// shows its bytes and stops when cancelled, and edits survive a failed save
// and a restart of the manager. All against the simulator.
#include "DesktopSimFixture.h"

#include "filemanager/CZQDFileTransferDlg.h"
#include "filemanager/CxfQRemoteBrowserDlgT.h"
#include "filemanager/core/CZQDQuovaneFileManager.h"
#include "filemanager/core/CZQDQuovaneFileManagerT.h"
#include "foundation/xfFileHelpers.h"
#include "host/ui/xfMessageBox.h"
#include "host/xfHostCaPin.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QThread>

using namespace fmtest;
using namespace qv::test;

namespace {

class TransferRoadsTest : public DesktopSimTest
{
protected:
    void SetUp() override
    {
        DesktopSimTest::SetUp();
        xfSetMessageBoxAnswerer([this](const QString& text, int kind) {
            boxes << text;
            return answers.isEmpty() ? xfHeadlessMessageBoxAnswer(kind) : answers.takeFirst();
        });
    }
    void TearDown() override
    {
        browser.reset();
        env->SetSSL(0);
        DesktopSimTest::TearDown();
    }
    // The simulator again, over HTTPS with a test CA the user pinned for
    // it, or over plain HTTP.
    void restartSim(bool https)
    {
        sim.stop();
        QStringList args{QStringLiteral("--data"), data, QStringLiteral("--log"), log};
        if (https) {
            const QString ca = freshFolder(QStringLiteral("ca"));
            QProcess make;
            make.start(simtest::simulatorPath(), {QStringLiteral("--make-test-ca"), ca});
            ASSERT_TRUE(make.waitForFinished(30000));
            ASSERT_EQ(0, make.exitCode());
            args << QStringLiteral("--tls-cert") << ca + QStringLiteral("/server.pem") << QStringLiteral("--tls-key")
                 << ca + QStringLiteral("/server.key");
            caFile = ca + QStringLiteral("/ca.pem");
        }
        QString error;
        ASSERT_TRUE(sim.start(args, &error)) << error.toStdString();
        if (https) {
            const QString pin = xfPinnedCaPath(QStringLiteral("127.0.0.1"), sim.port());
            QDir().mkpath(QFileInfo(pin).path());
            QFile::remove(pin);
            ASSERT_TRUE(QFile::copy(caFile, pin));
            QFile::setPermissions(pin, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        xfBindSystemPassword(QStringLiteral("127.0.0.1:%1").arg(sim.port()), !https);
        env->SetSSL(https ? 1 : 0);
        requests();
    }
    CxfQRemoteBrowserDlgT& openBrowser()
    {
        browser = std::make_unique<CxfQRemoteBrowserDlgT>(nullptr, 0);
        browser->resize(600, 400);
        browser->Create(CxfQBrowserDlg::IDD, nullptr);
        browser->SetHomePath(QStringLiteral("/home/demo"));
        browser->show();
        return *browser;
    }
    int connectBrowser()
    {
        return browser->Connect(QStringLiteral("127.0.0.1"), kUser, kPassword, 0, sim.port(), QString());
    }

    std::unique_ptr<CxfQRemoteBrowserDlgT> browser;
    QString caFile;
};

TEST_F(TransferRoadsTest, DownloadsUploadsAndDropsKeepTheConnectionsSecurity)
{
    for (const bool https : {true, false}) {
        SCOPED_TRACE(https ? "HTTPS with the pinned CA" : "plain HTTP");
        restartSim(https);
        openBrowser();
        ASSERT_EQ(1, connectBrowser());
        ASSERT_EQ(https ? 1 : 0, browser->RemoteManager()->IsSecure());
        const QString tag = https ? QStringLiteral("s") : QStringLiteral("p");
        transfers.clear();
        // Each dialog is made with the connection's scheme, whatever the
        // gateway's profile would have switched it to.
        QList<int> secure;
        CZQDFileTransferDlg::SetModalRunner([&](CZQDFileTransferDlg& dialog) {
            transfers << QStringLiteral("%1 %2").arg(dialog.GetDirection() ? "down" : "up").arg(dialog.GetItemCount());
            secure << dialog.IsSecure();
            dialog.show();
            QPushButton* close = dialog.findChild<QPushButton*>(QStringLiteral("ctl11029"));
            EXPECT_TRUE(waitFor([close] { return close->isEnabled(); }));
            close->click();
            return dialog.result();
        });

        // A download through the transfer dialog.
        const QString into = freshFolder(QStringLiteral("into-") + tag);
        browser->DownloadFile(QStringLiteral("/home/demo/a.txt"), into);
        EXPECT_EQ(QByteArray("demo file\n"), readFile(into + QStringLiteral("/a.txt")));

        // An upload chosen from the menu's road.
        const QString up = local(QStringLiteral("up-") + tag + QStringLiteral(".txt"));
        ASSERT_TRUE(writeFile(up, "chosen"));
        picker.file = up;
        browser->UploadFile();
        EXPECT_EQ(QByteArray("chosen"), readFile(hostFile(QStringLiteral("/home/demo/up-") + tag + QStringLiteral(".txt"))));

        // A folder and a file dropped from the desktop.
        const QString folder = local(QStringLiteral("drop-") + tag);
        ASSERT_TRUE(writeFile(folder + QStringLiteral("/inner.txt"), "in a folder"));
        browser->OnFileDropped(folder);
        EXPECT_EQ(QByteArray("in a folder"),
                  readFile(hostFile(QStringLiteral("/home/demo/drop-") + tag + QStringLiteral("/inner.txt"))));
        const QString single = local(QStringLiteral("single-") + tag + QStringLiteral(".txt"));
        ASSERT_TRUE(writeFile(single, "one file"));
        browser->OnFileDropped(single);
        EXPECT_EQ(QByteArray("one file"),
                  readFile(hostFile(QStringLiteral("/home/demo/single-") + tag + QStringLiteral(".txt"))));

        EXPECT_EQ((QStringList{QStringLiteral("down 1"), QStringLiteral("up 1"), QStringLiteral("up 1")}), transfers);
        EXPECT_EQ(QList<int>(3, https ? 1 : 0), secure);
        // The simulator served them all over the scheme it speaks (an
        // HTTPS simulator logs nothing a plain request asked).
        const QStringList logged = requests({QStringLiteral("*UPLOAD")});
        EXPECT_EQ(3, logged.size()) << logged.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
        browser.reset();
    }
}

TEST_F(TransferRoadsTest, ASlowUploadShowsItsBytesAndACancelBreaksItOffAndRemovesThePart)
{
    // Small enough for the system's socket buffers to hold it whole: a
    // connection merely closed would still deliver all of it.
    constexpr qint64 kSize = 1536 * 1024;
    const QString big = local(QStringLiteral("big.bin"));
    {
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(kSize, file.write(QByteArray(kSize, 'b')));
    }
    // The gateway takes the body at 128 KB a second: the whole file would
    // take 12 seconds.
    ASSERT_TRUE(sim.setFault("count=1&rate=131072&action=*UPLOAD"));
    answers = {xfIdYes};
    QList<qint64> seen;
    bool transferringAfterCancel = true;
    qint64 cancelMs = -1;
    CZQDFileTransferDlg::SetModalRunner([&](CZQDFileTransferDlg& dialog) {
        dialog.show();
        // Bytes grow while the body goes.
        EXPECT_TRUE(waitFor([&] { return dialog.GetCurrentBytes() > 0; }));
        seen << dialog.GetCurrentBytes();
        QThread::msleep(700);
        QCoreApplication::processEvents();
        seen << dialog.GetCurrentBytes();
        dialog.OnTimer();
        const QString shown = dialog.findChild<QLabel*>(QStringLiteral("ctl%1").arg(CZQDFileTransferDlg::IdFileBytes))->text();
        EXPECT_TRUE(shown.endsWith(QLatin1String(" / 1.50 MB"))) << shown.toStdString();
        QElapsedTimer clock;
        clock.start();
        dialog.findChild<QPushButton*>(QStringLiteral("ctl2"))->click();
        transferringAfterCancel = dialog.IsTransferring();
        cancelMs = clock.elapsed();
        return dialog.result();
    });
    CZQDFileTransferDlg dialog;
    dialog.SetUploadDirection();
    dialog.SetTransferConnection(QStringLiteral("127.0.0.1:%1").arg(sim.port()), kUser, kPassword, 0);
    ASSERT_EQ(1, dialog.AddUpload(big, kSize, QStringLiteral("/home/demo/big.bin")));
    dialog.DoModal();

    ASSERT_EQ(2, seen.size());
    EXPECT_LT(seen[0], seen[1]);
    EXPECT_LT(seen[1], kSize);
    EXPECT_FALSE(transferringAfterCancel);
    // Cancel returns once the worker has ended: at once, not when the rest
    // of the body (some 10 seconds of it) has gone.
    EXPECT_LT(cancelMs, 5000);
    EXPECT_EQ(QStringList{QStringLiteral("Annullare il trasferimento?")}, boxes);
    // The gateway saw the body break off at once, and the part it kept is
    // gone.
    bool cut = false;
    EXPECT_TRUE(waitFor(
        [&] {
        for (const QJsonObject& line : simtest::readRequestLog(log))
            cut = cut || (line.value(QStringLiteral("action")).toString() == QLatin1String("*UPLOAD")
                          && line.value(QStringLiteral("cut")).toBool());
        return cut;
    },
        3000));
    EXPECT_TRUE(requests().contains(QStringLiteral("RMIFSOBJ /home/demo/big.bin")));
    EXPECT_FALSE(QFileInfo::exists(hostFile(QStringLiteral("/home/demo/big.bin"))));
}

// The copy of a file in edit is not the temporary folder's: a save that
// fails keeps it where the message says, and it is there after the manager
// and the temporary folder are gone.
TEST_F(TransferRoadsTest, AKeptCopyOutlivesTheManagerAndTheTemporaryFolder)
{
    hostWrite(QStringLiteral("/home/demo/doc.txt"), "original");
    xfSetShellOpenHandler([this](const QString& verb, const QString& file) -> qint64 {
        opened << verb + QLatin1Char(' ') + file;
        qint64 pid = 0;
        QProcess::startDetached(QStringLiteral("sleep"), {QStringLiteral("60")}, QString(), &pid);
        pids << pid;
        return pid;
    });
    QString copy;
    {
        auto fm = std::make_unique<CZQDQuovaneFileManager>();
        ASSERT_EQ(1, fm->OpenConnection(QStringLiteral("127.0.0.1"), kUser, kPassword, 0, sim.port()));
        const xfEditorHandle editor = fm->OpenForEdit(QStringLiteral("/home/demo/doc.txt"));
        ASSERT_NE(0, editor);
        copy = opened.last().section(QLatin1Char(' '), 1);
        EXPECT_EQ(CZQDQuovaneFileManager::EditCopiesFolder(), QFileInfo(copy).absolutePath());
        EXPECT_FALSE(copy.startsWith(xfGetPrivateTempFolder()));
        EXPECT_EQ(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser
                      | QFileDevice::WriteUser | QFileDevice::ExeUser,
                  QFileInfo(QFileInfo(copy).absolutePath()).permissions());
        ASSERT_TRUE(writeFile(copy, "an hour of work"));
        QFile touched(copy);
        ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
        touched.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
        touched.close();
        // The gateway refuses the save.
        ASSERT_TRUE(sim.setFault("count=5&status=500&action=*UPLOAD"));
        answers = {xfIdYes};
        fm->EndEdit(editor);
        ASSERT_EQ(3, boxes.size()) << boxes.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(boxes[2].contains(copy)) << boxes[2].toStdString();
    }
    // The process ends: its temporary folder goes with it.
    QDir(xfGetPrivateTempFolder()).removeRecursively();
    EXPECT_EQ(QByteArray("an hour of work"), readFile(copy));
    // A new manager leaves it where it is.
    CZQDQuovaneFileManager again;
    EXPECT_EQ(1, again.OpenConnection(QStringLiteral("127.0.0.1"), kUser, kPassword, 0, sim.port()));
    EXPECT_EQ(QByteArray("an hour of work"), readFile(copy));
}

TEST_F(TransferRoadsTest, ClosingABrowserEndsItsEditsAndSavesWhatTheUserWants)
{
    hostWrite(QStringLiteral("/home/demo/doc.txt"), "original");
    editor = QStringLiteral("sleep 60");
    openBrowser();
    ASSERT_EQ(1, connectBrowser());
    const xfEditorHandle handle = browser->OpenForEdit(QStringLiteral("/home/demo/doc.txt"));
    ASSERT_NE(0, handle);
    browser->WatchEditor(handle);
    const QString copy = opened.last().section(QLatin1Char(' '), 1);
    ASSERT_TRUE(writeFile(copy, "changed"));
    QFile touched(copy);
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    touched.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    touched.close();
    // "Leave anyway?" Yes; "Save the changes?" Yes.
    answers = {xfIdYes, xfIdYes};
    EXPECT_NE(0, browser->CanClose());
    ASSERT_EQ(2, boxes.size()) << boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(QStringLiteral("Salvare le modifiche al file /home/demo/doc.txt"), boxes[1]);
    EXPECT_EQ(QByteArray("changed"), readFile(hostFile(QStringLiteral("/home/demo/doc.txt"))));
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_EQ(0, browser->RemoteManager()->HasFilesInEdit());
    EXPECT_TRUE(browser->WatchedEditors().isEmpty());
    // "Leave anyway?" No keeps the browser and its edit.
    const xfEditorHandle second = browser->OpenForEdit(QStringLiteral("/home/demo/doc.txt"));
    ASSERT_NE(0, second);
    answers = {xfIdNo};
    EXPECT_EQ(0, browser->CanClose());
    EXPECT_EQ(1, browser->RemoteManager()->HasFilesInEdit());
}

// While the worker transfers, a look at an editor whose copy changed never
// uses the worker's manager: it asks nothing and looks again; once the
// worker is idle the change is offered and saved.
TEST_F(TransferRoadsTest, AnEditorLookWaitsWhileTheWorkerTransfers)
{
    hostWrite(QStringLiteral("/home/demo/doc.txt"), "original");
    hostWrite(QStringLiteral("/home/demo/slow.bin"), QByteArray(256 * 1024, 's'));
    // The editor hands the file on at once: the copy itself is watched.
    editor = QStringLiteral("true");
    openBrowser();
    ASSERT_EQ(1, connectBrowser());
    CZQDQuovaneFileManagerT* manager = browser->ThreadedManager();
    const xfEditorHandle handle = manager->OpenForEdit(QStringLiteral("/home/demo/doc.txt"));
    ASSERT_NE(0, handle);
    const QString copy = opened.last().section(QLatin1Char(' '), 1);
    QThread::msleep(300);
    EXPECT_EQ(1, manager->IsEditorRunning(handle));
    ASSERT_TRUE(writeFile(copy, "saved in the editor"));
    QFile touched(copy);
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    touched.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    touched.close();

    // A slow download runs on the worker (256 KB at 128 KB a second).
    ASSERT_TRUE(sim.setFault("count=1&rate=131072&action=GETIFSOBJ"));
    const QString target = local(QStringLiteral("slow.bin"));
    manager->GetFile(QStringLiteral("/home/demo/slow.bin"), target);
    ASSERT_FALSE(manager->IsRequestRefused());
    int looks = 0;
    while (!manager->GetDoneEvent().Wait(50)) {
        EXPECT_TRUE(manager->IsBusy());
        EXPECT_EQ(1, manager->IsEditorRunning(handle));
        // Nothing is queued beside it either.
        ++looks;
    }
    EXPECT_GT(looks, 0);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(256 * 1024, QFileInfo(target).size());

    answers = {xfIdYes};
    EXPECT_EQ(1, manager->IsEditorRunning(handle));
    EXPECT_EQ(QStringList{QStringLiteral("Salvare le modifiche al file /home/demo/doc.txt")}, boxes);
    EXPECT_EQ(QByteArray("saved in the editor"), readFile(hostFile(QStringLiteral("/home/demo/doc.txt"))));
}

} // namespace
