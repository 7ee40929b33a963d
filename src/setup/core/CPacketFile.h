#pragma once

#include <QString>
#include <QStringList>

// A product's packet in its older INI form (section "SezioneSetup"), also
// the package description the live-update program downloads.
class CPacketFile
{
public:
    CPacketFile() = default;
    // Reads "SezioneSetup" and the component names of disk 1.
    explicit CPacketFile(const QString& path);
    virtual ~CPacketFile() = default;

    // Replaces the list by the component names of that disk ("Componenti"
    // for disk 1, "Componenti<n>" after it), split at every ";" with the
    // empty pieces left out.
    void ReadComponents(int disk);

    // True when the file holds the "SezioneSetup" section, read without
    // changing the file.
    static bool IsPacket(const QString& path);

    const QString& GetPath() const { return m_path; }
    const QString& GetProductCode() const { return m_productCode; }
    const QString& GetDescription() const { return m_description; }
    const QString& GetFileName() const { return m_fileName; }
    const QString& GetCommand() const { return m_command; }
    int GetDiskCount() const { return m_disks; }
    int GetComponentCount() const { return int(m_components.size()); }
    QString GetComponentName(int index) const { return m_components.value(index); }

    static QString Section() { return QStringLiteral("SezioneSetup"); }

private:
    QString m_path;
    QString m_productCode;
    QString m_description;
    QString m_fileName;
    QString m_command;
    int m_disks = 1;
    QStringList m_components;
};
