/*
 * Fills the parts of a listing entry that are derived from others: a time and a size are each
 * stored together with the text that shows them. The copy routine goes through the same setters,
 * so number and text stay paired in the copy.
 */
#include "filemanager/core/CxfQFileManagerListItem.h"

#include <ctime>

void CxfQFileManagerListItem::SetTime(qint64 time)
{
    // The text is emptied when the time has no calendar form or does not fit the buffer, so no
    // older text stays beside a new time.
    m_time = time;
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm local{};
    char text[128] = {};
    if (localtime_r(&t, &local) && std::strftime(text, sizeof text, "%c", &local) > 0)
        m_timeText = QString::fromLocal8Bit(text);
    else
        m_timeText.clear();
}

void CxfQFileManagerListItem::SetSize(quint64 size)
{
    m_size = size;
    if (size != 0)
        m_sizeText = SizeText(size);
}

QString CxfQFileManagerListItem::SizeText(quint64 size)
{
    if (size / 120000000u > 0)
        return QString::asprintf("%.2f GB", double(size) / double(1u << 30));
    if (size / 1000000u > 0)
        return QString::asprintf("%.2f MB", double(size) / double(1u << 20));
    if (size / 800u > 0)
        return QString::asprintf("%.2f KB", double(size) / double(1u << 10));
    return QString::asprintf("%llu bytes", static_cast<unsigned long long>(size));
}

void CxfQFileManagerListItem::CopyFrom(const CxfQFileManagerListItem& other)
{
    m_name = other.m_name;
    m_user = other.m_user;
    m_type = other.m_type;
    SetTime(other.m_time);
    m_folder = other.m_folder;
    m_relativeFolder = other.m_relativeFolder;
    // The text goes before SetSize, which leaves it alone for a size of 0.
    m_sizeText = other.m_sizeText;
    SetSize(other.m_size);
}
