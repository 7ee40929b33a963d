#pragma once

#include "attachments/core/xfScanner.h"
#include "bars/xfBaseDialog.h"

#include <QString>

class QTimer;

// Scans a document (template 6024): lists the scanners, starts the
// acquisition into the caller's target path and shows the pages read so
// far; OK once there is a page. While the scanner is busy only keys reach
// the dialog (Esc stops the scan).
class xfScanDialog : public xfBaseDialog
{
    Q_OBJECT
public:
    enum { IdScanners = 7373, IdAcquire = 7370, IdScannerLabel = 7371, IdPagesLabel = 7374, IdPages = 7375,
           IdGroup1 = 58181, IdGroup2 = 58191 };
    explicit xfScanDialog(QWidget* parent = nullptr);
    ~xfScanDialog() override;
    int OnInitDialog() override;
    void LoadScanners();
    void OnAcquire();
    // What the page-count poll does: count, OK, swallowing while busy.
    void Poll();
    int GetPageCount() const { return m_pageCount; }
    void reject() override;
    xfScanner& Scanner() { return m_scanner; }

    QString m_targetPath;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    xfScanner m_scanner;
    QTimer* m_poll = nullptr;
    int m_acquiring = 0;
    int m_pageCount = 0;
    int m_okEnabled = 0;
};
