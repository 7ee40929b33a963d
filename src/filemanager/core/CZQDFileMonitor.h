#pragma once

#include "filemanager/core/CxfQFMTSessionEventHandler.h"
#include "foundation/xfFileHelpers.h"

#include <QList>
#include <QMutex>
#include <QRecursiveMutex>
#include <QWaitCondition>

// A listener of a file monitor: told the status of the file in transfer.
class CZQDFileMonitorListener
{
public:
    virtual ~CZQDFileMonitorListener() = default;
    // Called on the transfer's thread with the monitor's lock held: copy what
    // is needed and return.
    virtual void OnFileStatus(const xfFileStatus& status) = 0;
};

// The transfer dialog's event handler: keeps the status of the file in
// transfer (its local path, the bytes so far, at the end of a download its
// final size and times) and passes every event on to its listeners, in the
// order they were added. Listeners are added and removed on the user
// interface thread while transfers run on a worker; the lock makes each
// notification whole with respect to them.
class CZQDFileMonitor : public CxfQFMTSessionEventHandler
{
public:
    CZQDFileMonitor() = default;
    ~CZQDFileMonitor() override = default;

    // Null is ignored.
    void AddListener(CZQDFileMonitorListener* listener);
    // Removes every entry of `listener`.
    void RemoveListener(CZQDFileMonitorListener* listener);
    void NotifyListeners();
    // Notifies, then sets the signal (manual reset).
    void NotifyAndSignal();
    // Waits up to `milliseconds` (-1: no limit) for the signal; true when set.
    bool WaitForSignal(int milliseconds);
    void ResetSignal();

    void OnDownloadStart(const QString& localPath, const QString& remotePath) override;
    void OnDownloadProgress(qint64 received) override;
    void OnDownloadEnd(const QString& localPath, const QString& remotePath) override;
    void OnUploadStart(const QString& localPath, const QString& remotePath) override;
    void OnUploadProgress(qint64 sent) override;
    void OnUploadEnd(const QString& localPath, const QString& remotePath) override;

    // A copy of the current status.
    xfFileStatus GetFileStatus() const;

private:
    void Start(const QString& localPath);
    void Progress(qint64 bytes);

    mutable QRecursiveMutex m_lock;
    QList<CZQDFileMonitorListener*> m_listeners;
    xfFileStatus m_status;
    QMutex m_signalLock;
    QWaitCondition m_signalled;
    bool m_signal = false;
};
