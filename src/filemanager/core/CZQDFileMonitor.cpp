#include "filemanager/core/CZQDFileMonitor.h"

#include <QDeadlineTimer>

namespace {

// The longest full name the status carries.
constexpr qsizetype kMaxFullName = 259;

} // namespace

void CZQDFileMonitor::AddListener(CZQDFileMonitorListener* listener)
{
    if (!listener)
        return;
    QMutexLocker lock(&m_lock);
    m_listeners.append(listener);
}

void CZQDFileMonitor::RemoveListener(CZQDFileMonitorListener* listener)
{
    QMutexLocker lock(&m_lock);
    m_listeners.removeAll(listener);
}

void CZQDFileMonitor::NotifyListeners()
{
    QMutexLocker lock(&m_lock);
    // A listener may remove itself while it is told: the list is copied.
    const QList<CZQDFileMonitorListener*> listeners = m_listeners;
    for (CZQDFileMonitorListener* listener : listeners)
        if (m_listeners.contains(listener))
            listener->OnFileStatus(m_status);
}

void CZQDFileMonitor::NotifyAndSignal()
{
    NotifyListeners();
    QMutexLocker lock(&m_signalLock);
    m_signal = true;
    m_signalled.wakeAll();
}

bool CZQDFileMonitor::WaitForSignal(int milliseconds)
{
    QMutexLocker lock(&m_signalLock);
    const QDeadlineTimer deadline = milliseconds < 0 ? QDeadlineTimer(QDeadlineTimer::Forever)
                                                     : QDeadlineTimer(milliseconds);
    while (!m_signal)
        if (!m_signalled.wait(&m_signalLock, deadline))
            break;
    return m_signal;
}

void CZQDFileMonitor::ResetSignal()
{
    QMutexLocker lock(&m_signalLock);
    m_signal = false;
}

xfFileStatus CZQDFileMonitor::GetFileStatus() const
{
    QMutexLocker lock(&m_lock);
    return m_status;
}

void CZQDFileMonitor::Start(const QString& localPath)
{
    {
        QMutexLocker lock(&m_lock);
        m_status = xfFileStatus();
        m_status.m_szFullName = localPath.left(kMaxFullName);
    }
    NotifyListeners();
}

void CZQDFileMonitor::Progress(qint64 bytes)
{
    {
        QMutexLocker lock(&m_lock);
        m_status.m_size = bytes;
    }
    NotifyListeners();
}

void CZQDFileMonitor::OnDownloadStart(const QString& localPath, const QString&)
{
    Start(localPath);
}

void CZQDFileMonitor::OnUploadStart(const QString& localPath, const QString&)
{
    Start(localPath);
}

void CZQDFileMonitor::OnDownloadProgress(qint64 received)
{
    Progress(received);
}

void CZQDFileMonitor::OnUploadProgress(qint64 sent)
{
    Progress(sent);
}

void CZQDFileMonitor::OnDownloadEnd(const QString& localPath, const QString&)
{
    {
        QMutexLocker lock(&m_lock);
        xfFileStatus status;
        if (xfGetFileStatus(localPath, status)) {
            status.m_szFullName = status.m_szFullName.left(kMaxFullName);
            m_status = status;
        }
    }
    NotifyListeners();
}

void CZQDFileMonitor::OnUploadEnd(const QString&, const QString&)
{
    NotifyListeners();
}
