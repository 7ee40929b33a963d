#pragma once

#include "foundation/CZQDObjectArray.h"
#include "setup/core/CAHMenuNode.h"

#include <QString>

#include <memory>

// The menu nodes of a component catalog and the language their texts are
// taken in.
class CAHMenuManager
{
public:
    static QString English() { return QStringLiteral("ENGLISH"); }

    CAHMenuManager() = default;
    virtual ~CAHMenuManager() = default;

    // The manager keeps the node.
    void AddNode(std::unique_ptr<CAHMenuNode> node);
    // Null out of range.
    CAHMenuNode* GetNode(int index) const;
    int GetCount() const { return m_nodes.GetSize(); }
    void RemoveAll() { m_nodes.DeleteAll(); }

    // The text of the current language of every node whose name equals
    // `name` ignoring case, or its "ENGLISH" text when that is empty; the
    // last matching node wins; empty when none matches.
    QString GetMenuText(const QString& name) const;

    // An empty language is "ENGLISH".
    void SetLanguage(const QString& language);
    const QString& GetLanguage() const { return m_language; }

private:
    CZQDObjectArray m_nodes;
    QString m_language = English();
};
