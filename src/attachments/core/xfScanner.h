#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <thread>

// The scanner of the attachments, on SANE: lists the devices, selects one,
// and reads pages on a worker thread into a multi-page TIFF (1-bit pages
// CCITT G4, others 8-bit gray or RGB) at "<target>.TIF". A feeder is read
// until it runs out of paper (or the page limit); any other source gives
// one page. The worker touches nothing but the file and its counters.
class xfScanner
{
public:
    xfScanner();
    ~xfScanner();
    xfScanner(const xfScanner&) = delete;
    xfScanner& operator=(const xfScanner&) = delete;

    // Whether SANE started (devices can be listed).
    bool IsAvailable() const { return m_initialised; }
    int GetDeviceCount();
    QString GetDeviceName(int index);
    // Selects device `index`; false (and none selected) when out of range.
    bool SelectDevice(int index);
    void SetTarget(const QString& path) { m_target = path; }
    // Starts the worker; false when no device is selected, one runs already
    // or the device cannot be opened.
    bool Acquire();
    int GetPageCount() const { return m_pages.load(); }
    bool IsBusy() const { return m_running.load(); }
    // Stops the scan under way and waits for the worker.
    void Cancel();
    // Pages after which a feeder scan stops (0: until the feeder is empty).
    int m_pageLimit = 0;

private:
    void run(void* handle, bool feeder);
    void join();

    bool m_initialised = false;
    QStringList m_devices;
    int m_selected = -1;
    QString m_target;
    void* m_handle = nullptr;
    std::thread m_worker;
    std::atomic<int> m_pages{0};
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_cancel{false};
};
