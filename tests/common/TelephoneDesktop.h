#pragma once

#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QUrl>

// The desktop of a test: the "tel:" and "sip:" addresses it was asked to
// open while it lives.
class TelephoneDesktop : public QObject
{
    Q_OBJECT
public:
    TelephoneDesktop()
    {
        for (const char* scheme : {"tel", "sip"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
    }
    ~TelephoneDesktop() override
    {
        for (const char* scheme : {"tel", "sip"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
    QStringList opened;
public slots:
    void open(const QUrl& url) { opened << url.toString(); }
};
