#pragma once

#include "setup/core/CPacketFile.h"

// The package description the live-update program downloads (the packet's
// INI form): the "SezioneSetup" keys of CPacketFile and, per component, the
// keys of the section named after it. Each per-component answer is also
// kept as the last component read.
class xfPacketFile : public CPacketFile
{
public:
    xfPacketFile() = default;
    explicit xfPacketFile(const QString& path)
        : CPacketFile(path)
    {
    }

    // The list entry; an index outside the list throws std::invalid_argument.
    QString GetComponent(int index) const;

    using CPacketFile::GetFileName; // the description's own "NomeFile"
    // "NomeFile" (default: the component's own name).
    QString GetFileName(const QString& component);
    // "FileVersion" (default "1.0.0.1").
    QString GetFileVersion(const QString& component);
    // "CreationDate", fourteen digits "YYYYMMDDhhmmss" (default "0").
    QString GetCreationDate(const QString& component);
    // "DimensioneFile" (default 0).
    qint64 GetFileSize(const QString& component);

    const QString& LastFileName() const { return m_lastFileName; }
    const QString& LastFileVersion() const { return m_lastFileVersion; }
    const QString& LastCreationDate() const { return m_lastCreationDate; }
    qint64 LastFileSize() const { return m_lastFileSize; }

private:
    QString m_lastFileName;
    QString m_lastFileVersion;
    QString m_lastCreationDate;
    qint64 m_lastFileSize = 0;
};
