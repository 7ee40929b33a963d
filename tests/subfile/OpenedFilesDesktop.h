#pragma once

#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QUrl>

// The desktop of a test: the local files it was asked to open while it
// lives.
class OpenedFilesDesktop : public QObject
{
    Q_OBJECT
public:
    OpenedFilesDesktop() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~OpenedFilesDesktop() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList files;
public slots:
    void open(const QUrl& url) { files << url.toLocalFile(); }
};
