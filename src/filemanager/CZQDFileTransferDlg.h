#pragma once

#include "bars/xfBaseDialog.h"
#include "filemanager/core/CZQDEvent.h"
#include "filemanager/core/CZQDFileMonitor.h"
#include "filemanager/core/CZQDThread.h"
#include "filemanager/core/CxfQFMTAgent.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;

// The modal dialog that moves a batch of files in one direction, IFS to PC
// (downloads) or PC to IFS (uploads), on its own worker through its own
// transfer agent, and shows the progress: the file in transfer, a bar for
// it and one for the batch, byte counts, elapsed and remaining time. Cancel
// (after a Yes) breaks off the file in transfer at once; a broken-off
// upload's partial object is removed. Counts are 64-bit.
class CZQDFileTransferDlg : public xfBaseDialog, public CZQDThread, public CZQDFileMonitorListener
{
    Q_OBJECT
public:
    enum { IDD = 10152 };
    enum Control {
        IdFileName = 11030,
        IdFileBar = 11028,
        IdFileBytes = 11034,
        IdTotalLabel = 11031,
        IdTotalBar = 11027,
        IdTotalBytes = 11035,
        IdElapsed = 11032,
        IdRemaining = 11033,
        IdAutoClose = 11044,
        IdClose = 11029,
    };
    // Seconds since 1970; tests put a clock of their own in its place.
    using Clock = std::function<qint64()>;

    explicit CZQDFileTransferDlg(QWidget* parent = nullptr);
    ~CZQDFileTransferDlg() override;

    void SetCaption(const QString& caption) { m_caption = caption; }
    // The connection of the agent; `host` may carry its port ("host:port").
    void SetTransferConnection(const QString& host, const QString& user, const QString& password, int ssl);
    // Whether the batch goes over HTTPS.
    int IsSecure() const { return m_ssl; }
    void SetDownloadDirection() { m_direction = 1; }
    void SetUploadDirection() { m_direction = 0; }
    int GetDirection() const { return m_direction; }
    // 0 with an empty path or while the batch runs; else 1.
    int AddDownload(const QString& remotePath, qint64 size, const QString& localPath);
    int AddUpload(const QString& localPath, qint64 size, const QString& remotePath);
    int AddDownloadUnknownSize(const QString& remotePath, const QString& localPath);
    int AddUploadUnknownSize(const QString& localPath, const QString& remotePath);
    // Items of the current direction.
    int GetItemCount();
    void SetAutoClose(int on) { m_autoClose = on; }

    int OnInitDialog() override;
    void Run() override;
    void OnFileStatus(const xfFileStatus& status) override;
    // The refresh of the texts and bars (the timer's, and each one the
    // worker asks for).
    void OnTimer();
    // Cancel: asks, then breaks the batch off and ends the dialog.
    void OnCancel();
    void reject() override;

    // Runs the dialog modally (exec) and answers how it ended; tests put a
    // runner of their own in place of exec.
    int DoModal();
    using ModalRunner = std::function<int(CZQDFileTransferDlg& dialog)>;
    static void SetModalRunner(ModalRunner runner);

    // The size text of a byte count ("0 bytes", "%d bytes", KB, MB, GB).
    static QString SizeText(qint64 bytes);

    // Tests.
    void SetAgent(std::unique_ptr<CxfQFMTAgent> agent) { m_agent = std::move(agent); }
    void SetClock(Clock clock) { m_clock = std::move(clock); }
    CZQDFileMonitor& Monitor() { return m_monitor; }
    bool IsTransferring() { return !m_idle.Wait(0); }
    // The remote paths of the files that failed in this batch.
    QStringList FailedFiles();
    double GetRate() const { return m_rate; }
    qint64 GetCurrentBytes() const { return m_currentBytes.load(); }

private:
    struct Item
    {
        QString first;
        qint64 size = -1; // -1: unknown
        QString second;
    };
    int AddItem(QList<Item>& list, const QString& first, qint64 size, const QString& second);
    qint64 Now() const;
    // Posts the refresh to the user-interface thread.
    void AskRefresh();
    // On the user-interface thread after the batch: buttons, auto close.
    void OnRunEnded();
    void Layout();

    QString m_caption;
    int m_autoClose = 0;
    QString m_host;
    QString m_user;
    QString m_password;
    int m_ssl = 0;
    CZQDEvent m_running;
    CZQDEvent m_idle{true};
    QMutex m_lock;
    CZQDFileMonitor m_monitor;
    int m_direction = 1;
    std::atomic<int> m_sizesUnknown{0};
    int m_current = -1;
    // The last file of the run and its bytes that arrived, shown once the run
    // ended (a small file may end before any refresh showed it).
    int m_lastFile = -1;
    qint64 m_lastFileBytes = 0;
    std::atomic<qint64> m_currentBytes{0};
    std::atomic<qint64> m_downloaded{0};
    std::atomic<qint64> m_uploaded{0};
    qint64 m_downloadTotal = 0;
    qint64 m_uploadTotal = 0;
    std::atomic<qint64> m_startTime{0};
    std::atomic<qint64> m_fileStartTime{0};
    std::atomic<qint64> m_endTime{0};
    std::atomic<qint64> m_progressTime{0};
    double m_rate = 0.0;
    std::unique_ptr<CxfQFMTAgent> m_agent;
    QList<Item> m_downloads;
    QList<Item> m_uploads;
    QStringList m_failed;
    std::atomic<bool> m_cancel{false};
    Clock m_clock;

    QLabel* m_fileName = nullptr;
    QProgressBar* m_fileBar = nullptr;
    QLabel* m_fileBytes = nullptr;
    QLabel* m_totalLabel = nullptr;
    QProgressBar* m_totalBar = nullptr;
    QLabel* m_totalBytes = nullptr;
    QLabel* m_elapsed = nullptr;
    QLabel* m_remaining = nullptr;
    QCheckBox* m_autoCloseBox = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    QListWidget* m_failedList = nullptr;
    QTimer* m_timer = nullptr;
};
