#pragma once

// The desktop of a test for the client's real opener: the file URLs it
// hands to the desktop, and a stand-in "xdg-open" first on the search path
// that writes down what it was asked to open (in case the platform asks it).

#include "common/TestSupport.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace qv::test {

class DesktopOpenRecorder : public QObject
{
    Q_OBJECT
public:
    DesktopOpenRecorder()
    {
        m_bin = freshFolder(QStringLiteral("desktop-bin"));
        const QString opener = m_bin + QStringLiteral("/xdg-open");
        writeFile(opener, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"$0.log\"\n");
        QFile::setPermissions(opener, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_path = qgetenv("PATH");
        qputenv("PATH", m_bin.toLocal8Bit() + ':' + m_path);
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open");
    }
    ~DesktopOpenRecorder() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        qputenv("PATH", m_path);
    }
    // Every local file the desktop was asked to open, by either road.
    QStringList opened() const
    {
        QStringList out = m_files;
        const QByteArray log = readFile(m_bin + QStringLiteral("/xdg-open.log"));
        for (const QByteArray& line : log.split('\n'))
            if (!line.isEmpty())
                out << QUrl::fromUserInput(QString::fromUtf8(line)).toLocalFile();
        return out;
    }

public slots:
    void open(const QUrl& url) { m_files << url.toLocalFile(); }

private:
    QString m_bin;
    QByteArray m_path;
    QStringList m_files;
};

} // namespace qv::test
