#pragma once

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

// The desktop of a test: takes what the client asks the desktop to open,
// for the schemes it is installed for, while it lives.
class DesktopUrlSink : public QObject
{
    Q_OBJECT
public:
    explicit DesktopUrlSink(const QStringList& schemes) : m_schemes(schemes)
    {
        for (const QString& scheme : m_schemes)
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~DesktopUrlSink() override
    {
        for (const QString& scheme : m_schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }

private:
    QStringList m_schemes;
};
