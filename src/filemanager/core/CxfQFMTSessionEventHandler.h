#pragma once

#include <QString>

// What a transfer session tells about each transfer, on the thread that
// runs it: start, running byte totals, end.
class CxfQFMTSessionEventHandler
{
public:
    virtual ~CxfQFMTSessionEventHandler() = default;

    virtual void OnDownloadStart(const QString& localPath, const QString& remotePath) = 0;
    virtual void OnDownloadProgress(qint64 received) = 0;
    virtual void OnDownloadEnd(const QString& localPath, const QString& remotePath) = 0;
    virtual void OnUploadStart(const QString& localPath, const QString& remotePath) = 0;
    virtual void OnUploadProgress(qint64 sent) = 0;
    virtual void OnUploadEnd(const QString& localPath, const QString& remotePath) = 0;
};
