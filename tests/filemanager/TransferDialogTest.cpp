// The transfer progress dialog, offscreen: fed by a scripted agent that
// reports given byte counts (texts, bars, rate, title, end of the batch,
// failures), and against the simulator on a slowed line (Cancel breaks
// the file in transfer off).
#include "FileManagerSimFixture.h"

#include "filemanager/CZQDFileTransferDlg.h"
#include "host/ui/xfMessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <atomic>

using namespace fmtest;

namespace {

// Each transfer reports its byte counts to the dialog's monitor, then
// waits until the test lets it end with the next result (1 by default).
class ScriptedAgent : public CxfQFMTAgent
{
public:
    // Answers 1 without opening a connection, so the scripted tests need no simulator.
    int TestTransferConnection(const QString&, const QString&, const QString&) override { return 1; }
    int Download() override { return Transfer(true); }
    int Upload() override { return Transfer(false); }

    // Replayed for each file of the batch, not shared out among them. The transfer reads the list
    // without a lock, so a test fills it before showing the dialog.
    QList<qint64> reports;
    // One result per file, in the order the files run. Files past the end of the list succeed.
    QList<int> results;
    CZQDEvent reported;
    // Nothing in these tests resets this event; a batch of several files is let go with the same
    // event.
    CZQDEvent release;

private:
    // Both directions share this body and differ only in the handler methods they call. It blocks
    // on release while the test goes on checking the dialog, so it has to run on a thread other
    // than the test's.
    int Transfer(bool download)
    {
        CxfQFMTSessionEventHandler* h = GetEventHandler();
        if (download)
            h->OnDownloadStart(GetLocalFile(), GetRemoteFile());
        else
            h->OnUploadStart(GetLocalFile(), GetRemoteFile());
        // The const view keeps the range loop from detaching Qt's implicitly shared list.
        for (qint64 bytes : std::as_const(reports))
            download ? h->OnDownloadProgress(bytes) : h->OnUploadProgress(bytes);
        // Set only after the last count was handed over, so a test that wakes on it can rely on
        // the dialog's monitor having received them all.
        reported.Set();
        release.Wait(-1);
        // Cleared before returning, so that a later Set stands for the next file and not for this
        // one.
        reported.Reset();
        // The index moves on with each file, and value() falls back to 1 outside the list. With
        // results {0, 1} the first file fails, the second succeeds, and a third would succeed too.
        return results.value(m_done++, 1);
    }
    int m_done = 0;
};

// Finds a control by its dialog id. An unknown id or a widget of another class gives null and a
// recorded failure. ASSERT cannot be used here because it needs a function returning void, so the
// test carries on and callers that use the pointer directly rely on the id being right.
template <typename T>
T* control(QWidget& dialog, int id)
{
    T* widget = qobject_cast<T*>(xfGetDlgItem(&dialog, id));
    EXPECT_NE(nullptr, widget) << id;
    return widget;
}

QString textOf(QWidget& dialog, int id)
{
    QLabel* label = control<QLabel>(dialog, id);
    return label ? label->text() : QString();
}

// Drives a real dialog with a scripted agent and a clock the test sets by hand. The usual order is
// to fill the agent's script, choose the direction, add the files, show the dialog and wait for
// the report, check, then let the transfer end.
class TransferDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        agent = new ScriptedAgent;
        dialog = std::make_unique<CZQDFileTransferDlg>();
        // The dialog owns the agent from here on. The raw pointer is kept only to steer it and is
        // valid no longer than the dialog.
        dialog->SetAgent(std::unique_ptr<CxfQFMTAgent>(agent));
        // The dialog's time, in seconds, comes from the test, so elapsed times and rates are exact
        // and need no real waiting.
        dialog->SetClock([this] { return now.load(); });
        dialog->SetCaption(QStringLiteral("Trasferimento files"));
        // The answerer captures this fixture, which is why TearDown has to take it out again.
        xfSetMessageBoxAnswerer([this](const QString& text, int) {
            boxes << text;
            return int(xfIdYes);
        });
    }
    void TearDown() override
    {
        if (dialog) {
            // A transfer may still be blocked on this event, for instance after a failed
            // assertion. It must be released before the dialog goes, because the agent and its
            // events go with the dialog.
            agent->release.Set();
            dialog.reset();
        }
        xfSetMessageBoxAnswerer(nullptr);
    }
    // Shows the dialog and waits until the first file reported its bytes.
    void startAndWaitForReport()
    {
        dialog->show();
        // A failed ASSERT leaves only this helper; the calling test continues with its next line.
        ASSERT_TRUE(agent->reported.Wait(10000));
    }
    // Lets the blocked transfer end and takes the enabled Close button as the sign that the whole
    // batch is over. Setting the event a second time does no harm, so tests may already have
    // released it themselves.
    void finish()
    {
        agent->release.Set();
        ASSERT_TRUE(waitFor([this] { return control<QPushButton>(*dialog, CZQDFileTransferDlg::IdClose)->isEnabled(); }));
    }

    ScriptedAgent* agent = nullptr;
    std::unique_ptr<CZQDFileTransferDlg> dialog;
    // Atomic because the dialog's clock may be read while the test changes it. Batches start at
    // 1000, so a value of 1005 means five seconds elapsed.
    std::atomic<qint64> now{1000};
    QStringList boxes;
};

TEST(TransferDialogSizes, SizeTextThresholdsAreDecimalAndUnitsPowersOfTwo)
{
    const struct {
        qint64 bytes;
        const char* text;
    } cases[] = {
        {0, "0 bytes"},           {799, "799 bytes"},         {800, "0.78 KB"},
        {500000, "488.28 KB"},    {999999, "976.56 KB"},      {1000000, "0.95 MB"},
        {119999999, "114.44 MB"}, {120000000, "0.11 GB"},     {2500000000, "2.33 GB"},
        {5000000000, "4.66 GB"},  {8000000000000, "7450.58 GB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QString::fromLatin1(c.text), CZQDFileTransferDlg::SizeText(c.bytes)) << c.bytes;
}

// The expected share fits the bytes divided by a hundredth of the size: 500000 / 10000 = 50. With
// a single file in the batch, the file's row and the total row must show the same figures.
TEST_F(TransferDialogTest, HalfAFileShowsHalfBarsAndTitle)
{
    const struct {
        qint64 size;
        qint64 reported;
        int percent;
        const char* bytes;
    } cases[] = {
        {1000000, 500000, 50, "488.28 KB / 0.95 MB"},
        // Beyond 4 GiB the counts do not wrap.
        {5000000000, 2500000000, 50, "2.33 GB / 4.66 GB"},
        // A total under 100 bytes divides by 1.
        {50, 25, 25, "25 bytes / 50 bytes"},
    };
    bool first = true;
    for (const auto& c : cases) {
        if (!first) {
            // Each further case needs a new dialog and agent. The framework has already run SetUp
            // for the first case and runs TearDown after the last, so only the changes in between
            // are done by hand.
            TearDown();
            SetUp();
        }
        first = false;
        agent->reports = {c.reported};
        dialog->SetDownloadDirection();
        ASSERT_EQ(1, dialog->AddDownload(QStringLiteral("/home/demo/big.bin"), c.size, QStringLiteral("/tmp/x/big.bin")));
        startAndWaitForReport();
        // Called directly so that the bars and texts are refreshed now, without depending on when
        // the real timer fires.
        dialog->OnTimer();
        EXPECT_EQ(c.percent, control<QProgressBar>(*dialog, CZQDFileTransferDlg::IdFileBar)->value()) << c.size;
        EXPECT_EQ(c.percent, control<QProgressBar>(*dialog, CZQDFileTransferDlg::IdTotalBar)->value()) << c.size;
        EXPECT_EQ(QString::fromLatin1(c.bytes), textOf(*dialog, CZQDFileTransferDlg::IdFileBytes));
        EXPECT_EQ(QString::fromLatin1(c.bytes), textOf(*dialog, CZQDFileTransferDlg::IdTotalBytes));
        EXPECT_EQ(QStringLiteral("Trasferimento files (%1%)").arg(c.percent), dialog->windowTitle());
        EXPECT_EQ(QStringLiteral("/home/demo/big.bin"), textOf(*dialog, CZQDFileTransferDlg::IdFileName));
        EXPECT_EQ(QStringLiteral("Totale"), textOf(*dialog, CZQDFileTransferDlg::IdTotalLabel));
    }
}

TEST_F(TransferDialogTest, RemainingTimeWaitsThreeSecondsThenTheRateIsSmoothed)
{
    agent->reports = {100000};
    dialog->SetDownloadDirection();
    ASSERT_EQ(1, dialog->AddDownload(QStringLiteral("/home/demo/big.bin"), 1000000, QStringLiteral("/tmp/x/big.bin")));
    startAndWaitForReport();
    const QString unknown = QStringLiteral("Completo in --- secondi");
    // These are 0, 2 and 3 seconds after the start: at exactly three seconds the rate is still 0
    // and the remaining time still unknown.
    for (qint64 second : {1000, 1002, 1003}) {
        now = second;
        dialog->OnTimer();
        EXPECT_EQ(unknown, textOf(*dialog, CZQDFileTransferDlg::IdRemaining)) << second;
        EXPECT_EQ(0.0, dialog->GetRate());
    }
    EXPECT_EQ(QStringLiteral("Trascorsi 3 secondi"), textOf(*dialog, CZQDFileTransferDlg::IdElapsed));
    // 900000 bytes are left, and at 20000 a second they take 45 seconds; 20000 / 1024 gives the
    // 19.53 KB/s shown.
    now = 1005; // 100000 bytes in 5 seconds
    dialog->OnTimer();
    EXPECT_EQ(20000.0, dialog->GetRate());
    EXPECT_EQ(QStringLiteral("Completo in 45 secondi (rate 19.53 KB/s)"),
              textOf(*dialog, CZQDFileTransferDlg::IdRemaining));
    now = 1010; // 300000 bytes in 10 seconds: 0.25 of 30000 and 0.75 of 20000
    // Fed from the test because the agent is blocked and reports no more. The count is the file's
    // running total, so 300000 replaces the earlier 100000 and is not added to it. The smoothed
    // rate is 7500 + 15000 = 22500, and the 700000 bytes left take 31 whole seconds.
    dialog->Monitor().OnDownloadProgress(300000);
    dialog->OnTimer();
    EXPECT_EQ(22500.0, dialog->GetRate());
    EXPECT_EQ(QStringLiteral("Completo in 31 secondi (rate 21.97 KB/s)"),
              textOf(*dialog, CZQDFileTransferDlg::IdRemaining));
    // A picture of the dialog is saved only when this variable names a folder; the checks do not
    // depend on it.
    if (qEnvironmentVariableIsSet("QV_SAVE_GRABS")) {
        QCoreApplication::sendPostedEvents(); // the layout follows the new texts
        dialog->grab().toImage().save(qEnvironmentVariable("QV_SAVE_GRABS") + QStringLiteral("/filemanager_transfer.png"));
    }

    // Items are added only while nothing runs, and never with an empty path.
    EXPECT_EQ(0, dialog->AddDownload(QStringLiteral("/home/demo/more.bin"), 10, QStringLiteral("/tmp/x/more.bin")));
    // The paths are complete, so it is the running transfer that makes this call return 0. An
    // upload added to an idle dialog set for downloads would return 1.
    EXPECT_EQ(0, dialog->AddUploadUnknownSize(QStringLiteral("/tmp/x/up.bin"), QStringLiteral("/home/up.bin")));
    EXPECT_EQ(1, dialog->GetItemCount());

    // Set before the transfer is released, so that the closing text counts 12 seconds.
    now = 1012;
    finish();
    EXPECT_FALSE(control<QPushButton>(*dialog, CZQDFileTransferDlg::IdCancel)->isEnabled());
    EXPECT_TRUE(control<QPushButton>(*dialog, CZQDFileTransferDlg::IdClose)->isEnabled());
    EXPECT_EQ(QString(), textOf(*dialog, CZQDFileTransferDlg::IdRemaining));
    EXPECT_EQ(QStringLiteral("Completato in 12 secondi"), textOf(*dialog, CZQDFileTransferDlg::IdElapsed));
    EXPECT_EQ(100, control<QProgressBar>(*dialog, CZQDFileTransferDlg::IdTotalBar)->value());
    // The agent never reported more than 300000 bytes; a file that succeeds counts with its full
    // size.
    EXPECT_EQ(QStringLiteral("0.95 MB / 0.95 MB"), textOf(*dialog, CZQDFileTransferDlg::IdTotalBytes));
    // The file's own row ends whole too, though no refresh came after its
    // last bytes.
    EXPECT_EQ(QStringLiteral("/home/demo/big.bin"), textOf(*dialog, CZQDFileTransferDlg::IdFileName));
    EXPECT_EQ(QStringLiteral("0.95 MB / 0.95 MB"), textOf(*dialog, CZQDFileTransferDlg::IdFileBytes));
    EXPECT_EQ(100, control<QProgressBar>(*dialog, CZQDFileTransferDlg::IdFileBar)->value());
    EXPECT_TRUE(dialog->isVisible()); // no auto close
}

TEST_F(TransferDialogTest, EmptyPathsAreRefused)
{
    const QString a = QStringLiteral("/home/a"), b = QStringLiteral("/tmp/b");
    EXPECT_EQ(0, dialog->AddDownload(QString(), 1, b));
    EXPECT_EQ(0, dialog->AddDownload(a, 1, QString()));
    EXPECT_EQ(0, dialog->AddUpload(QString(), 1, a));
    EXPECT_EQ(0, dialog->AddDownloadUnknownSize(a, QString()));
    EXPECT_EQ(0, dialog->GetItemCount());
    EXPECT_EQ(1, dialog->AddUpload(b, 1, a));
    // The upload was accepted and kept, but the count covers only the direction now chosen.
    // Switching the direction brings the item into view.
    EXPECT_EQ(0, dialog->GetItemCount()); // downloads are the default direction
    dialog->SetUploadDirection();
    EXPECT_EQ(1, dialog->GetItemCount());
}

// With no known total there is no percentage, so the caption must stay as it was during the
// transfer and after it.
TEST_F(TransferDialogTest, UnknownSizesNeverChangeTheTitle)
{
    agent->reports = {1500};
    dialog->SetUploadDirection();
    ASSERT_EQ(1, dialog->AddUploadUnknownSize(QStringLiteral("/tmp/x/a.bin"), QStringLiteral("/home/a.bin")));
    ASSERT_EQ(1, dialog->AddUploadUnknownSize(QStringLiteral("/tmp/x/b.bin"), QStringLiteral("/home/b.bin")));
    startAndWaitForReport();
    const QString title = dialog->windowTitle();
    EXPECT_EQ(QStringLiteral("Trasferimento files"), title);
    now = 1010;
    dialog->OnTimer();
    // The bytes so far of the file and of the batch; no share of a total
    // that is not known.
    EXPECT_EQ(QStringLiteral("1.46 KB / Sconosciuta"), textOf(*dialog, CZQDFileTransferDlg::IdFileBytes));
    EXPECT_EQ(QStringLiteral("1.46 KB / Sconosciuta"), textOf(*dialog, CZQDFileTransferDlg::IdTotalBytes));
    EXPECT_EQ(0, dialog->findChild<QProgressBar*>(QStringLiteral("ctl%1").arg(CZQDFileTransferDlg::IdTotalBar))->value());
    // The row names the gateway's path for uploads as well as for downloads.
    EXPECT_EQ(QStringLiteral("/home/a.bin"), textOf(*dialog, CZQDFileTransferDlg::IdFileName));
    // Ten seconds have passed, well over the three a rate needs, yet without a total no remaining
    // time can be given.
    EXPECT_EQ(QStringLiteral("Completo in --- secondi"), textOf(*dialog, CZQDFileTransferDlg::IdRemaining));
    agent->release.Set();
    finish();
    EXPECT_EQ(title, dialog->windowTitle());
}

TEST_F(TransferDialogTest, FailedFilesAreCountedListedAndAddNoBytes)
{
    agent->reports = {400};
    agent->results = {0, 1};
    dialog->SetDownloadDirection();
    ASSERT_EQ(1, dialog->AddDownload(QStringLiteral("/home/bad.bin"), 1000, QStringLiteral("/tmp/x/bad.bin")));
    ASSERT_EQ(1, dialog->AddDownload(QStringLiteral("/home/good.bin"), 1000, QStringLiteral("/tmp/x/good.bin")));
    startAndWaitForReport();
    agent->release.Set();
    ASSERT_TRUE(waitFor([this] { return !dialog->IsTransferring(); }));
    finish();
    EXPECT_EQ(QStringList{QStringLiteral("/home/bad.bin")}, dialog->FailedFiles());
    EXPECT_EQ(QStringLiteral("Si è verificato un errore nel trasferimento del file: 1"),
              textOf(*dialog, CZQDFileTransferDlg::IdElapsed));
    EXPECT_EQ(QStringLiteral("0.98 KB / 1.95 KB"), textOf(*dialog, CZQDFileTransferDlg::IdTotalBytes));
    EXPECT_EQ(50, control<QProgressBar>(*dialog, CZQDFileTransferDlg::IdTotalBar)->value());
    auto* list = dialog->findChild<QListWidget*>(QStringLiteral("failedFiles"));
    ASSERT_NE(nullptr, list);
    EXPECT_TRUE(list->isVisible());
    ASSERT_EQ(1, list->count());
    EXPECT_EQ(QStringLiteral("/home/bad.bin"), list->item(0)->text());
}

// The closing delay runs in real time; the test's own clock stands still throughout.
TEST_F(TransferDialogTest, AutoCloseClosesAboutTwoSecondsAfterTheLastFile)
{
    agent->reports = {10};
    dialog->SetAutoClose(1);
    dialog->SetDownloadDirection();
    ASSERT_EQ(1, dialog->AddDownload(QStringLiteral("/home/a"), 10, QStringLiteral("/tmp/x/a")));
    startAndWaitForReport();
    EXPECT_TRUE(control<QCheckBox>(*dialog, CZQDFileTransferDlg::IdAutoClose)->isChecked());
    finish();
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_TRUE(waitFor([this] { return !dialog->isVisible(); }, 10000));
    // The lower limit is under two seconds because the stopwatch starts only after the test has
    // noticed the end of the batch, when part of the delay may already be gone.
    EXPECT_GE(clock.elapsed(), 1500);
    EXPECT_EQ(int(CZQDFileTransferDlg::IdOk), dialog->result());
}

// Against the simulator on a slowed line.
class TransferDialogSimTest : public FileManagerSimTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first: the connection below needs the simulator's port.
        FileManagerSimTest::SetUp();
        xfSetMessageBoxAnswerer([this](const QString& text, int) {
            asked << text;
            return int(xfIdYes);
        });
        dialog = std::make_unique<CZQDFileTransferDlg>();
        dialog->SetCaption(QStringLiteral("Trasferimento files"));
        dialog->SetTransferConnection(QStringLiteral("127.0.0.1:%1").arg(sim.port()), kUser, kPassword, 0);
        requests();
    }
    void TearDown() override
    {
        // The dialog is destroyed before the base fixture is torn down, so no transfer outlives
        // what it talks to.
        dialog.reset();
        xfSetMessageBoxAnswerer(nullptr);
        FileManagerSimTest::TearDown();
    }
    // Cancel, answered Yes, once the file in transfer has moved some bytes.
    qint64 cancelAfterProgress(const QString& arrivingObject = QString())
    {
        dialog->show();
        EXPECT_TRUE(waitFor([this] { return dialog->GetCurrentBytes() > 0; }, 20000));
        // An upload: once the gateway has begun to write the object.
        if (!arrivingObject.isEmpty()) {
            // Without this wait the cancel could come before there is a partial object, and its
            // removal would not be tested.
            EXPECT_TRUE(waitFor([&] { return QFileInfo(arrivingObject).size() > 0; }, 20000));
        }
        QElapsedTimer clock;
        clock.start();
        // The click is handled before this call returns, including the question and its answer.
        // The time taken therefore covers the whole cancel, and the dialog must be closed and idle
        // on the very next line.
        QTest::mouseClick(control<QPushButton>(*dialog, CZQDFileTransferDlg::IdCancel), Qt::LeftButton);
        const qint64 took = clock.elapsed();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(int(CZQDFileTransferDlg::IdCancel), dialog->result());
        EXPECT_FALSE(dialog->IsRunning());
        EXPECT_EQ(QStringList{QStringLiteral("Annullare il trasferimento?")}, asked);
        return took;
    }

    std::unique_ptr<CZQDFileTransferDlg> dialog;
    QStringList asked;
};

constexpr qint64 kBig = 16 * 1024 * 1024;
// At this pace the whole file would take 16 seconds.
constexpr const char* kSlow = "count=1&rate=1048576";

TEST_F(TransferDialogSimTest, CancelBreaksOffASlowDownloadAndLeavesNoFile)
{
    hostWrite(QStringLiteral("/home/big.bin"), QByteArray(kBig, 'd'));
    ASSERT_TRUE(sim.setFault(QByteArray(kSlow) + "&action=GETIFSOBJ"));
    dialog->SetDownloadDirection();
    ASSERT_EQ(1, dialog->AddDownload(QStringLiteral("/home/big.bin"), kBig, local(QStringLiteral("big.bin"))));
    // The limit lies far below the time the full file needs, so a cancel that waited for the
    // transfer to finish would fail here.
    EXPECT_LT(cancelAfterProgress(), 5000);
    // The count can still be read after the cancel, and it shows that the file was cut short.
    EXPECT_LT(dialog->GetCurrentBytes(), kBig);
    EXPECT_FALSE(QFileInfo::exists(local(QStringLiteral("big.bin"))));
    EXPECT_TRUE(dialog->FailedFiles().isEmpty()); // cancelled, not failed
}

TEST_F(TransferDialogSimTest, CancelBreaksOffASlowUploadAndRemovesThePartialObject)
{
    ASSERT_TRUE(qv::test::writeFile(local(QStringLiteral("big.bin")), QByteArray(kBig, 'u')));
    // Makes the target folder directly in the simulator's data, so the upload has somewhere to
    // write.
    QDir().mkpath(hostFile(QStringLiteral("/home/up")));
    ASSERT_TRUE(sim.setFault(QByteArray(kSlow) + "&action=*UPLOAD"));
    dialog->SetUploadDirection();
    ASSERT_EQ(1, dialog->AddUpload(local(QStringLiteral("big.bin")), kBig, QStringLiteral("/home/up/big.bin")));
    EXPECT_LT(cancelAfterProgress(hostFile(QStringLiteral("/home/up/big.bin"))), 5000);
    // The removal has to reach the gateway as a request of its own; the next check confirms its
    // effect on disk.
    EXPECT_TRUE(requests({QStringLiteral("RMIFSOBJ")}).contains(QStringLiteral("RMIFSOBJ /home/up/big.bin")));
    EXPECT_FALSE(QFileInfo::exists(hostFile(QStringLiteral("/home/up/big.bin"))));
}

// The test makes neither the local folder t nor its subfolder, so the transfer has to create them.
// The sizes given match the contents, five bytes each, which makes the total 10.
TEST_F(TransferDialogSimTest, ADownloadBatchRecreatesItsFiles)
{
    hostWrite(QStringLiteral("/home/t/a.txt"), "alpha");
    hostWrite(QStringLiteral("/home/t/sub/b.txt"), "beta!");
    dialog->SetDownloadDirection();
    dialog->AddDownload(QStringLiteral("/home/t/a.txt"), 5, local(QStringLiteral("t/a.txt")));
    dialog->AddDownload(QStringLiteral("/home/t/sub/b.txt"), 5, local(QStringLiteral("t/sub/b.txt")));
    dialog->show();
    ASSERT_TRUE(waitFor([this] { return control<QPushButton>(*dialog, CZQDFileTransferDlg::IdClose)->isEnabled(); }));
    EXPECT_EQ(QByteArray("alpha"), qv::test::readFile(local(QStringLiteral("t/a.txt"))));
    EXPECT_EQ(QByteArray("beta!"), qv::test::readFile(local(QStringLiteral("t/sub/b.txt"))));
    EXPECT_TRUE(textOf(*dialog, CZQDFileTransferDlg::IdElapsed).startsWith(QLatin1String("Completato in ")));
    EXPECT_EQ(QStringLiteral("10 bytes / 10 bytes"), textOf(*dialog, CZQDFileTransferDlg::IdTotalBytes));
    EXPECT_TRUE(asked.isEmpty());
}

} // namespace
