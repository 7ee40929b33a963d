#pragma once

#include <QString>

#include <vector>

// A list of command names with their use counts as the per-user command
// settings keep it: "name:number;" entries, one after another. Names are
// compared whole: "A1" never finds "XA1". An entry without its ";" ends the
// list; a number that is not one reads as 0 and is written back as such.
class xfCommandUseList
{
public:
    struct Entry {
        QString name;
        long number = 0;
    };

    xfCommandUseList() = default;
    explicit xfCommandUseList(const QString& text) { Parse(text); }

    void Parse(const QString& text);
    QString ToString() const;

    // The entry of `name` (compared exactly), else null.
    Entry* Find(const QString& name);
    const Entry* Find(const QString& name) const;
    // The entry's number, `absent` when the name is not listed.
    long NumberOf(const QString& name, long absent = 0) const;
    void Append(const QString& name, long number) { m_entries.push_back({name, number}); }
    // Raises the entry of `name` by one; false when it is not listed.
    bool Raise(const QString& name);

    const std::vector<Entry>& Entries() const { return m_entries; }
    bool IsEmpty() const { return m_entries.empty(); }

private:
    std::vector<Entry> m_entries;
};
