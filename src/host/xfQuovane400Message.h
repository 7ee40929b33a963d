#pragma once

#include <QString>

#include <memory>
#include <vector>

// One host message: the "msgtype" and "msgsev" of a QVMSG element and its
// text, or a message the decoders make themselves.
class xfQuovane400Message
{
public:
    xfQuovane400Message(int type, int severity, const QString& text)
        : m_type(type), m_severity(severity), m_text(text)
    {
    }

    int m_type;
    int m_severity;
    QString m_text;
};

// An ordered list that owns its records: removing a record hands it to the
// caller, emptying the list deletes them.
class xfQuovane400MessageList
{
public:
    void Add(std::unique_ptr<xfQuovane400Message> message);
    void Add(int type, int severity, const QString& text);

    int GetCount() const { return static_cast<int>(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    // The record at `index`, or null when out of range.
    xfQuovane400Message* GetAt(int index) const;
    // Takes the record at `index` out of the list; null when out of range.
    std::unique_ptr<xfQuovane400Message> RemoveAt(int index);
    void RemoveAll() { m_items.clear(); }
    // Moves every record of `other` to the end of this list.
    void Append(xfQuovane400MessageList& other);

private:
    std::vector<std::unique_ptr<xfQuovane400Message>> m_items;
};

// True for a record that is a queued action for the environment: severity
// 99 with type 95 or more, or severity 9999.
bool xfIsActionMessage(int type, int severity);

// Adds the record to the end of the action-message list when it is an
// action, else to the end of the message list.
void xfSortHostMessage(std::unique_ptr<xfQuovane400Message> message,
                       xfQuovane400MessageList& messages, xfQuovane400MessageList& actions);
