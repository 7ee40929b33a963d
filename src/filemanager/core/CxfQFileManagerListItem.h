#pragma once

#include <QString>

// One entry of a file-manager listing: a file, a folder, or the path item
// that the browsers show as the parent entry.
class CxfQFileManagerListItem
{
public:
    CxfQFileManagerListItem() = default;
    virtual ~CxfQFileManagerListItem() = default;

    const QString& GetName() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }
    const QString& GetUser() const { return m_user; }
    void SetUser(const QString& user) { m_user = user; }
    // "F" file, "D" folder, "R" path item; "P" counts as a file.
    const QString& GetType() const { return m_type; }
    void SetType(const QString& type) { m_type = type; }
    // Seconds since 1 January 1970 (UTC) of the last modification; the time
    // text is the locale's date and time ("%c").
    qint64 GetTime() const { return m_time; }
    void SetTime(qint64 time);
    const QString& GetTimeText() const { return m_timeText; }
    // The folder that holds the entry, as it was listed.
    const QString& GetFolder() const { return m_folder; }
    void SetFolder(const QString& folder) { m_folder = folder; }
    // Recursive listings: the folder relative to the listing's base.
    const QString& GetRelativeFolder() const { return m_relativeFolder; }
    void SetRelativeFolder(const QString& folder) { m_relativeFolder = folder; }
    // Bytes; the size text is set with it (a size of 0 leaves it as it was).
    quint64 GetSize() const { return m_size; }
    void SetSize(quint64 size);
    const QString& GetSizeText() const { return m_sizeText; }

    // Copies every field, time and size through their setters.
    void CopyFrom(const CxfQFileManagerListItem& other);

    // The text a size shows as: whole quotients decide the unit, largest
    // first (120 000 000 bytes for GB, 1 000 000 for MB, 800 for KB), the
    // value is divided by the unit's power of two.
    static QString SizeText(quint64 size);

private:
    QString m_name;
    QString m_user;
    QString m_type;
    qint64 m_time = 0;
    QString m_timeText;
    QString m_folder;
    QString m_relativeFolder;
    quint64 m_size = 0;
    QString m_sizeText;
};
