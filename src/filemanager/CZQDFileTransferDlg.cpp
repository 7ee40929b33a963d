/*
 * Runs a batch of downloads or uploads on a worker thread and shows its progress in a modal
 * dialog. The caller sets the connection and adds the items, then DoModal leads to OnInitDialog,
 * which starts the timer and the worker. Run moves the files one by one and leaves its figures in
 * members; OnTimer, on the dialog's thread, turns them into text and bars. m_lock guards the item
 * lists, the current and last index and the failed names. When the batch ends, Run queues
 * OnRunEnded, which frees the Close button.
 */
#include "filemanager/CZQDFileTransferDlg.h"

#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfResourceStrings.h"
#include "host/ui/xfMessageBox.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

enum : int {
    kStrRemainingUnknown = 61252,
    kStrRemaining = 61253,
    kStrElapsed = 61254,
    kStrStarting = 61255,
    kStrCompleted = 61256,
    kStrTotal = 61257,
    kStrTransferError = 61233,
};

constexpr int kRefreshMs = 250;
constexpr int kAutoCloseMs = 2000;
// No remaining time is guessed in the first seconds of a batch.
constexpr qint64 kRateAfterSeconds = 3;
// Elapsed time is in whole seconds, so "over 3" and "at least 4" are the same moment. The two
// limits belong together: a lower one here would show a remaining time that was not yet worked
// out.
constexpr qint64 kRemainingAfterSeconds = 4;

// The numbered text, or the built-in one when the table lacks it.
QString text(int id, const char* builtIn)
{
    const QString loaded = xfLoadResourceString(id);
    return loaded.isEmpty() ? QString::fromUtf8(builtIn) : loaded;
}

// Percent of `part` in `whole` in whole numbers, truncating; 100 once the
// part reaches the whole. Totals under 100 bytes divide by 1.
qint64 percent(qint64 part, qint64 whole)
{
    // An unknown size counts as the largest one: nothing is ever near it.
    const quint64 w = quint64(whole);
    // The whole-number step can overshoot: 150 of 199 bytes is 150 / 1 = 150, so the caller caps
    // the result at 100. An empty file has a whole of 0 and gives 100.
    return quint64(part) < w ? qint64(quint64(part) / qMax<quint64>(w / 100, 1)) : 100;
}

// The size of a file or batch that is not known.
QString unknownText()
{
    return QStringLiteral("Sconosciuta");
}

CZQDFileTransferDlg::ModalRunner& modalRunner()
{
    // One runner serves every dialog of the process; while it is empty, DoModal falls back to
    // exec().
    static CZQDFileTransferDlg::ModalRunner runner;
    return runner;
}

QWidget* named(QWidget* w, int id)
{
    w->setObjectName(QStringLiteral("ctl%1").arg(id));
    return w;
}

} // namespace

CZQDFileTransferDlg::CZQDFileTransferDlg(QWidget* parent)
    : xfBaseDialog(IDD, parent)
    , m_agent(std::make_unique<CxfQFMTAgent>())
{
    m_monitor.AddListener(this);
    m_title.SetText(QStringLiteral("Trasferimento in corso"));
    Layout();
    m_timer = new QTimer(this);
    m_timer->setInterval(kRefreshMs);
    connect(m_timer, &QTimer::timeout, this, &CZQDFileTransferDlg::OnTimer);
}

CZQDFileTransferDlg::~CZQDFileTransferDlg()
{
    // The worker is told to stop and waited for: never cut off.
    m_cancel = true;
    // The worker uses the monitor, the agent and the lists, so it must have ended before the
    // listener is removed and the lists are emptied.
    Stop();
    m_monitor.RemoveListener(this);
    QMutexLocker lock(&m_lock);
    m_downloads.clear();
    m_uploads.clear();
}

void CZQDFileTransferDlg::Layout()
{
    m_fileName = static_cast<QLabel*>(named(new QLabel(QStringLiteral("Nome del file"), this), IdFileName));
    m_fileBar = static_cast<QProgressBar*>(named(new QProgressBar(this), IdFileBar));
    m_fileBytes = static_cast<QLabel*>(named(new QLabel(this), IdFileBytes));
    m_totalLabel = static_cast<QLabel*>(named(new QLabel(QStringLiteral("Totale"), this), IdTotalLabel));
    m_totalBar = static_cast<QProgressBar*>(named(new QProgressBar(this), IdTotalBar));
    m_totalBytes = static_cast<QLabel*>(named(new QLabel(this), IdTotalBytes));
    m_elapsed = static_cast<QLabel*>(named(new QLabel(this), IdElapsed));
    m_remaining = static_cast<QLabel*>(named(new QLabel(this), IdRemaining));
    m_autoCloseBox = static_cast<QCheckBox*>(
        named(new QCheckBox(QStringLiteral("Chiudi automaticamente al termine del trasferimento"), this), IdAutoClose));
    m_cancelButton = static_cast<QPushButton*>(named(new QPushButton(QStringLiteral("Annulla"), this), IdCancel));
    m_closeButton = static_cast<QPushButton*>(named(new QPushButton(QStringLiteral("Chiudi"), this), IdClose));
    // Close stays disabled until OnRunEnded; reject reads this state to choose between IdOk and
    // IdCancel.
    m_closeButton->setEnabled(false);
    m_failedList = new QListWidget(this);
    m_failedList->setObjectName(QStringLiteral("failedFiles"));
    m_failedList->hide();
    // The labels show file names; as plain text, a name with markup characters appears as it is
    // written.
    for (QLabel* label : {m_fileName, m_fileBytes, m_totalLabel, m_totalBytes, m_elapsed, m_remaining})
        label->setTextFormat(Qt::PlainText);
    m_fileName->setMinimumWidth(360);
    for (QProgressBar* bar : {m_fileBar, m_totalBar})
        bar->setTextVisible(false);

    auto* grid = new QGridLayout;
    grid->addWidget(m_fileName, 0, 0, 1, 2);
    grid->addWidget(m_fileBar, 1, 0, 1, 2);
    grid->addWidget(m_fileBytes, 2, 0, 1, 2, Qt::AlignRight);
    grid->addWidget(m_totalLabel, 3, 0);
    grid->addWidget(m_totalBar, 4, 0, 1, 2);
    grid->addWidget(m_totalBytes, 5, 0, 1, 2, Qt::AlignRight);
    grid->addWidget(m_elapsed, 6, 0, 1, 2);
    grid->addWidget(m_remaining, 7, 0, 1, 2);
    grid->addWidget(m_failedList, 8, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_autoCloseBox);
    buttons->addStretch();
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_closeButton);
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addLayout(buttons);

    connect(m_cancelButton, &QPushButton::clicked, this, &CZQDFileTransferDlg::OnCancel);
    connect(m_closeButton, &QPushButton::clicked, this, [this] { done(IdOk); });
}

void CZQDFileTransferDlg::SetModalRunner(ModalRunner runner)
{
    modalRunner() = std::move(runner);
}

int CZQDFileTransferDlg::DoModal()
{
    return modalRunner() ? modalRunner()(*this) : exec();
}

// Call this before DoModal: the batch starts as the dialog opens, and Run reads these members on
// the worker without the lock.
void CZQDFileTransferDlg::SetTransferConnection(const QString& host, const QString& user, const QString& password,
                                                int ssl)
{
    m_host = host;
    m_user = user;
    m_password = password;
    m_ssl = ssl;
}

// Seconds, from the clock set in m_clock or else from the system. Both the worker and the dialog's
// thread ask for the time, so a replaced clock must bear calls from either.
qint64 CZQDFileTransferDlg::Now() const
{
    return m_clock ? m_clock() : QDateTime::currentSecsSinceEpoch();
}

// `first` is the source and `second` the target, whichever the direction. Nothing is added during
// a run, so the count and the totals stay fixed for the whole batch.
int CZQDFileTransferDlg::AddItem(QList<Item>& list, const QString& first, qint64 size, const QString& second)
{
    if (first.isEmpty() || second.isEmpty() || m_running.Wait(0))
        return 0;
    QMutexLocker lock(&m_lock);
    list.append({first, size, second});
    return 1;
}

int CZQDFileTransferDlg::AddDownload(const QString& remotePath, qint64 size, const QString& localPath)
{
    // A negative size is stored as 0, because -1 in an item is kept for a size that is not known.
    if (!AddItem(m_downloads, remotePath, qMax<qint64>(size, 0), localPath))
        return 0;
    m_downloadTotal += qMax<qint64>(size, 0);
    return 1;
}

int CZQDFileTransferDlg::AddUpload(const QString& localPath, qint64 size, const QString& remotePath)
{
    if (!AddItem(m_uploads, localPath, qMax<qint64>(size, 0), remotePath))
        return 0;
    m_uploadTotal += qMax<qint64>(size, 0);
    return 1;
}

int CZQDFileTransferDlg::AddDownloadUnknownSize(const QString& remotePath, const QString& localPath)
{
    if (!AddItem(m_downloads, remotePath, -1, localPath))
        return 0;
    // One item of unknown size makes the size of the whole batch unknown, which turns off the
    // percentage and the remaining time in OnTimer.
    m_sizesUnknown = 1;
    return 1;
}

int CZQDFileTransferDlg::AddUploadUnknownSize(const QString& localPath, const QString& remotePath)
{
    if (!AddItem(m_uploads, localPath, -1, remotePath))
        return 0;
    m_sizesUnknown = 1;
    return 1;
}

int CZQDFileTransferDlg::GetItemCount()
{
    QMutexLocker lock(&m_lock);
    return int(m_direction ? m_downloads.size() : m_uploads.size());
}

QStringList CZQDFileTransferDlg::FailedFiles()
{
    QMutexLocker lock(&m_lock);
    return m_failed;
}

int CZQDFileTransferDlg::OnInitDialog()
{
    xfBaseDialog::OnInitDialog();
    setWindowTitle(m_caption);
    m_fileBar->setRange(0, 100);
    m_totalBar->setRange(0, 100);
    m_totalLabel->setText(text(kStrTotal, "Totale"));
    if (m_autoClose == 1)
        m_autoCloseBox->setChecked(true);
    // The timer runs on this thread for as long as the batch lasts.
    m_timer->start();
    // Started last, when the ranges and the caption are in place for the first refresh.
    Start();
    return 1;
}

void CZQDFileTransferDlg::AskRefresh()
{
    // Called from the worker: the queued call moves the refresh to the dialog's thread, where the
    // widgets may be touched.
    QMetaObject::invokeMethod(this, &CZQDFileTransferDlg::OnTimer, Qt::QueuedConnection);
}

// The worker's body. It takes the items in list order and goes on after a failed one; only
// m_cancel ends the loop early. A file counts as moved when the connection test passes and the
// agent returns 1, otherwise its remote path joins the failed names.
void CZQDFileTransferDlg::Run()
{
    m_idle.Reset();
    m_running.Set();
    m_downloaded = 0;
    m_uploaded = 0;
    m_startTime = Now();
    m_agent->SetParameters(m_host, m_user, m_password, QString(), QString(), QStringLiteral("QUOVANE400"), 0, 0,
                           m_ssl);
    // The agent watches the same flag as the loop below, so one assignment in OnCancel or the
    // destructor both breaks off the current file and keeps the next from starting.
    m_agent->SetCancelFlag(&m_cancel);
    const bool downloads = m_direction == 1;
    int count = 0;
    {
        QMutexLocker lock(&m_lock);
        count = int(downloads ? m_downloads.size() : m_uploads.size());
    }
    for (int index = 0; index < count && !m_cancel; ++index) {
        Item item;
        {
            QMutexLocker lock(&m_lock);
            m_current = index;
            // The item is copied, so the lock is not held during the transfer and the dialog's
            // thread can go on reading the lists.
            item = (downloads ? m_downloads : m_uploads).value(index);
        }
        if (item.first.isEmpty())
            continue;
        const QString local = downloads ? item.second : item.first;
        const QString remote = downloads ? item.first : item.second;
        m_currentBytes = 0;
        m_fileStartTime = Now();
        AskRefresh();

        bool moved = false;
        if (m_agent->TestTransferConnection(m_host, m_user, m_password)) {
            m_agent->SetFiles(local, remote, 0);
            m_agent->SetEventHandler(&m_monitor);
            moved = (downloads ? m_agent->Download() : m_agent->Upload()) == 1;
            // The monitor is attached to the agent only while a file is being moved.
            m_agent->SetEventHandler(nullptr);
        }
        // The listeners hear the file's last status first; the counts below
        // are what the batch keeps of it.
        m_monitor.NotifyAndSignal();
        if (moved) {
            QMutexLocker lock(&m_lock);
            // A file of unknown size adds nothing to the batch's sum; its byte count stays as the
            // last status gave it.
            if (item.size >= 0) {
                m_currentBytes = item.size;
                (downloads ? m_downloaded : m_uploaded) += item.size;
            }
            // Kept for the final refresh: once m_current is -1, OnTimer finds the last file and
            // its bytes here.
            m_lastFile = index;
            m_lastFileBytes = m_currentBytes;
        } else {
            // A broken-off upload leaves part of the object on the host.
            if (m_cancel && !downloads)
                m_agent->RemoveRemoteFile(remote);
            m_currentBytes = 0;
            QMutexLocker lock(&m_lock);
            m_lastFile = index;
            m_lastFileBytes = 0;
            // Once the user has cancelled, a file that did not arrive is not listed as a failure.
            if (!m_cancel)
                m_failed << remote;
        }
        AskRefresh();
    }
    // m_idle is what OnTimer takes as the end of the run, so the end time has to be stored before
    // it is set, or the elapsed time would be worked out from an old value.
    m_endTime = Now();
    m_running.Reset();
    m_idle.Set();
    {
        QMutexLocker lock(&m_lock);
        m_current = -1;
        // No file is in transfer any more: the batch's bytes are the files
        // that arrived whole (a failed last file adds nothing).
        m_currentBytes = 0;
    }
    AskRefresh();
    // Queued after the last refresh, so the closing steps run on the dialog's thread.
    QMetaObject::invokeMethod(this, &CZQDFileTransferDlg::OnRunEnded, Qt::QueuedConnection);
}

void CZQDFileTransferDlg::OnRunEnded()
{
    m_timer->stop();
    // One more refresh after the timer has stopped, so that the final figures are shown.
    OnTimer();
    m_cancelButton->setEnabled(false);
    m_closeButton->setEnabled(true);
    const QStringList failed = FailedFiles();
    if (!failed.isEmpty()) {
        m_failedList->addItems(failed);
        m_failedList->show();
    }
    // The check box is read when the time is up, so the user has two seconds to tick or clear it.
    // With `this` as context, the call is dropped if the dialog is destroyed first.
    QTimer::singleShot(kAutoCloseMs, this, [this] {
        if (m_autoCloseBox->isChecked() && m_closeButton->isEnabled())
            m_closeButton->click();
    });
}

void CZQDFileTransferDlg::OnFileStatus(const xfFileStatus& status)
{
    // The status carries the file's bytes so far, so the value replaces the old one and is not
    // added to it.
    m_currentBytes = status.m_size;
    m_progressTime = Now();
}

QString CZQDFileTransferDlg::SizeText(qint64 bytes)
{
    if (bytes == 0)
        return QStringLiteral("0 bytes");
    const quint64 value = quint64(bytes);
    // Each limit lies below its unit, so values just under a unit show as a fraction of it: 799
    // stays "799 bytes", 800 is "0.78 KB", 1000000 is "0.95 MB" and 120000000 is "0.11 GB". A
    // negative size would turn into a huge number here, so OnTimer shows the unknown text instead.
    if (value / 120000000 > 0)
        return QString::asprintf("%.2f GB", double(value) / 1073741824.0);
    if (value / 1000000 > 0)
        return QString::asprintf("%.2f MB", double(value) / 1048576.0);
    if (value / 800 > 0)
        return QString::asprintf("%.2f KB", double(value) / 1024.0);
    return QStringLiteral("%1 bytes").arg(value);
}

// Rebuilds the whole display from the worker's figures; it runs on the timer, on each queued
// refresh and once from OnRunEnded. The batch's share is taken in whole steps: with 2000 bytes
// done, 500 of the current file and a total of 5000, it is 2500 / 50 = 50.
void CZQDFileTransferDlg::OnTimer()
{
    const bool downloads = m_direction == 1;
    const bool unknown = m_sizesUnknown != 0;
    bool haveItem = false;
    Item item;
    {
        QMutexLocker lock(&m_lock);
        const QList<Item>& list = downloads ? m_downloads : m_uploads;
        if (m_current >= 0 && m_current < list.size()) {
            item = list.at(m_current);
            haveItem = true;
        }
    }
    const bool running = !m_idle.Wait(0);
    qint64 fileBytes = m_currentBytes;
    // After the run no item is current, so the last file is shown with its stored bytes,
    // m_currentBytes having been set to 0. Before the first file of a run there is neither, and
    // the file's labels stay as they are.
    if (!haveItem && !running) {
        QMutexLocker lock(&m_lock);
        const QList<Item>& list = downloads ? m_downloads : m_uploads;
        if (m_lastFile >= 0 && m_lastFile < list.size()) {
            item = list.at(m_lastFile);
            haveItem = true;
            fileBytes = m_lastFileBytes;
        }
    }
    const qint64 current = m_currentBytes;
    const qint64 done = downloads ? m_downloaded.load() : m_uploaded.load();
    const qint64 total = downloads ? m_downloadTotal : m_uploadTotal;
    // A batch whose size is not known has no share to show until it ends.
    const qint64 runPercent = unknown ? (running ? 0 : 100)
                              : done < total ? (current + done) / qMax<qint64>(total / 100, 1)
                                             : 100;
    const qint64 now = Now();
    const qint64 elapsed = (running ? now : m_endTime.load()) - m_startTime;
    // When the last file has been added to `done`, `current` still holds its size until Run clears
    // it; at 100 percent `done` alone is taken, so that file does not count twice.
    const qint64 moved = runPercent > 99 && !unknown ? done : current + done;
    double remaining = -1;
    // The limit also keeps `elapsed` above zero for the division below.
    if (running && elapsed > kRateAfterSeconds) {
        const double instant = double(moved / elapsed);
        // A moving average: a quarter of the rate since the start and three quarters of the old
        // value. With an old rate of 1000 and a new one of 2000 it becomes 250 + 750 * 1 + 250 =
        // 1250, so the remaining time does not jump.
        m_rate = m_rate > 0 ? 0.25 * instant + 0.75 * m_rate : instant;
        if (m_rate != 0 && !unknown)
            remaining = double((total - done - current) / qMax<qint64>(qint64(m_rate), 1));
    }
    if (!unknown)
        setWindowTitle(QStringLiteral("%1 (%2%)").arg(m_caption).arg(runPercent));

    if (haveItem) {
        // Either way this is the path on the host: the source of a download, the target of an
        // upload.
        m_fileName->setText(downloads ? item.first : item.second);
        m_fileBytes->setText(QStringLiteral("%1 / %2").arg(
            SizeText(fileBytes), item.size < 0 ? unknownText() : SizeText(item.size)));
        // A file of unknown size that arrived is whole.
        const bool arrivedWhole = !running && item.size < 0 && fileBytes > 0;
        m_fileBar->setValue(arrivedWhole ? 100 : int(qMin<qint64>(percent(fileBytes, item.size), 100)));
    }
    m_totalBar->setValue(int(qMin<qint64>(runPercent, 100)));
    m_totalLabel->setText(text(kStrTotal, "Totale"));
    m_totalBytes->setText(
        QStringLiteral("%1 / %2").arg(SizeText(moved), unknown ? unknownText() : SizeText(total)));

    if (running) {
        // While no byte has moved, each refresh shifts the start time forward, so connecting does
        // not lower the rate.
        if (current + done != 0) {
            m_elapsed->setText(
                xfFormatMessageText(text(kStrElapsed, "Son trascorsi %1 secondi"), {QString::number(elapsed)}));
        } else {
            // Nothing has moved yet: the clock starts with the first byte.
            m_startTime = now;
            m_elapsed->setText(text(kStrStarting, "Avvio trasferimento..."));
        }
        // These conditions mirror the ones that compute `remaining`, so its starting value of -1
        // never reaches the label.
        if (elapsed < kRemainingAfterSeconds || m_rate == 0 || unknown)
            m_remaining->setText(text(kStrRemainingUnknown, "Mancano circa --- secondi"));
        else
            m_remaining->setText(xfFormatMessageText(
                text(kStrRemaining, "Mancano circa %1 secondi (rate %2 KB/s)"),
                {QString::number(remaining, 'f', 0), QString::number(m_rate / 1024.0, 'f', 2)}));
    } else {
        // A batch with failures shows their number in place of the time it took.
        const int failed = int(FailedFiles().size());
        if (failed)
            m_elapsed->setText(QStringLiteral("%1: %2").arg(xfLoadResourceString(kStrTransferError)).arg(failed));
        else
            m_elapsed->setText(
                xfFormatMessageText(text(kStrCompleted, "Completato in %1 secondi"), {QString::number(elapsed)}));
        m_remaining->clear();
    }
}

void CZQDFileTransferDlg::OnCancel()
{
    // With no transfer under way there is nothing to ask about or wait for, and the dialog closes
    // at once.
    if (!IsTransferring()) {
        done(IdCancel);
        return;
    }
    // The batch goes on while the question is open; only a Yes sets the flag.
    if (xfShowMessageBox(this, QStringLiteral("Annullare il trasferimento?"), xfMbYesNo | xfMbIconQuestion) != xfIdYes)
        return;
    m_cancel = true;
    m_cancelButton->setEnabled(false);
    // The file in transfer is broken off at once; the worker is waited for
    // while this thread's events flow.
    QEventLoop loop;
    // User input is held back, so no click or key can enter this method again or close the dialog
    // during the wait, while the worker's queued refreshes still get through.
    while (IsRunning())
        loop.processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    // The worker must be finished before done(), since the caller may destroy the dialog as soon
    // as DoModal returns.
    Stop();
    m_timer->stop();
    done(IdCancel);
}

void CZQDFileTransferDlg::reject()
{
    // Esc and the close box go the way of Cancel; after the batch Close's.
    if (IsTransferring())
        OnCancel();
    else
        done(m_closeButton->isEnabled() ? IdOk : IdCancel);
}
