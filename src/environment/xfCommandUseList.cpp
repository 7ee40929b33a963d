/*
 * Reads and writes the "name:number;" text of command use counts. Parse replaces the whole vector,
 * and Find is the single lookup behind NumberOf and Raise, so among duplicate names the first
 * entry counts.
 */
#include "environment/xfCommandUseList.h"

void xfCommandUseList::Parse(const QString& text)
{
    m_entries.clear();
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype end = text.indexOf(QLatin1Char(';'), at);
        if (end < 0)
            break;
        const QString entry = text.mid(at, end - at);
        at = end + 1;
        // The first colon splits, so "A:B:2;" gives name A and number 0, because "B:2" does not
        // convert. Entries with an empty name are dropped.
        const qsizetype colon = entry.indexOf(QLatin1Char(':'));
        Entry e;
        e.name = (colon < 0 ? entry : entry.left(colon)).trimmed();
        if (colon >= 0)
            e.number = entry.mid(colon + 1).trimmed().toLong();
        if (!e.name.isEmpty())
            m_entries.push_back(e);
    }
}

QString xfCommandUseList::ToString() const
{
    QString text;
    for (const Entry& e : m_entries)
        text += e.name + QLatin1Char(':') + QString::number(e.number) + QLatin1Char(';');
    return text;
}

// The pointer goes into the vector: a later Append or Parse can invalidate it.
xfCommandUseList::Entry* xfCommandUseList::Find(const QString& name)
{
    for (Entry& e : m_entries)
        if (e.name == name)
            return &e;
    return nullptr;
}

const xfCommandUseList::Entry* xfCommandUseList::Find(const QString& name) const
{
    for (const Entry& e : m_entries)
        if (e.name == name)
            return &e;
    return nullptr;
}

long xfCommandUseList::NumberOf(const QString& name, long absent) const
{
    const Entry* e = Find(name);
    return e ? e->number : absent;
}

bool xfCommandUseList::Raise(const QString& name)
{
    Entry* e = Find(name);
    if (!e)
        return false;
    ++e->number;
    return true;
}
