/*
 * Keeps host messages in order of arrival, each with one owner, and routes a new one to the action
 * list or the message list by its type and severity.
 */
#include "host/xfQuovane400Message.h"

void xfQuovane400MessageList::Add(std::unique_ptr<xfQuovane400Message> message)
{
    // Null records are dropped, so a null from GetAt or RemoveAt can only mean an index out of
    // range.
    if (message)
        m_items.push_back(std::move(message));
}

void xfQuovane400MessageList::Add(int type, int severity, const QString& text)
{
    m_items.push_back(std::make_unique<xfQuovane400Message>(type, severity, text));
}

xfQuovane400Message* xfQuovane400MessageList::GetAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_items[static_cast<size_t>(index)].get();
}

std::unique_ptr<xfQuovane400Message> xfQuovane400MessageList::RemoveAt(int index)
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    auto it = m_items.begin() + index;
    // Moved out before the erase, which would otherwise delete the record along with its slot.
    std::unique_ptr<xfQuovane400Message> message = std::move(*it);
    m_items.erase(it);
    return message;
}

void xfQuovane400MessageList::Append(xfQuovane400MessageList& other)
{
    for (auto& item : other.m_items)
        m_items.push_back(std::move(item));
    // The moved-from slots hold null pointers; clearing them brings the other list's count to 0.
    other.m_items.clear();
}

bool xfIsActionMessage(int type, int severity)
{
    // Severity 99 with type 95 is an action, with type 94 a plain message; severity 9999 is an
    // action whatever the type.
    return (severity == 99 && type >= 95) || severity == 9999;
}

void xfSortHostMessage(std::unique_ptr<xfQuovane400Message> message,
                       xfQuovane400MessageList& messages, xfQuovane400MessageList& actions)
{
    if (!message)
        return;
    if (xfIsActionMessage(message->m_type, message->m_severity))
        actions.Add(std::move(message));
    else
        messages.Add(std::move(message));
}
