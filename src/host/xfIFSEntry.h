#pragma once

#include <QList>
#include <QString>

#include <memory>

// One entry of an IFS folder listing, as the gateway's directory-list
// program reports it.
class xfIFSEntry
{
public:
    QString m_name;
    QChar m_type = QLatin1Char(' '); // 'F' file, 'D' folder, blank unknown
    qint64 m_size = 0;               // bytes (files above 4 GiB included)
    qint64 m_lastModified = 0;       // as the host sends it
    QString m_user;                  // owner
};

// The entries of one listing, owned by the array.
using xfIFSEntryArray = QList<std::shared_ptr<xfIFSEntry>>;

// Status of an IFS object as the info query reports it (times in seconds
// since 1970).
struct xfIFSFileStatus
{
    qint64 m_ctime = 0;
    qint64 m_mtime = 0;
    qint64 m_atime = 0;
    qint64 m_size = 0;
    unsigned char m_attribute = 0; // not filled
    QString m_fullName;
};
