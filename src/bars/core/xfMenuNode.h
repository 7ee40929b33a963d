#pragma once

#include <QString>

#include <libxml/tree.h>

#include <memory>
#include <vector>

class xfBaseModel;
class xfMenuNode;

// The ordered list of a menu's nodes; the list owns them and deletes them
// first to last.
class xfMenuNodeList
{
public:
    int GetSize() const { return int(m_nodes.size()); }
    bool IsEmpty() const { return m_nodes.empty(); }
    xfMenuNode* GetAt(int index) const;
    xfMenuNode* Add(std::unique_ptr<xfMenuNode> node);
    // Takes the first node out of the list; null when empty.
    std::unique_ptr<xfMenuNode> RemoveHead();
    void RemoveAll();

private:
    std::vector<std::unique_ptr<xfMenuNode>> m_nodes;
};

// One node of the host menu: a folder ("F", "H"), the start item ("D") or
// a command node (any other kind). A node with a shortcut holds a help
// holder that receives the node's attributes.
class xfMenuNode
{
public:
    xfMenuNode();
    ~xfMenuNode();
    xfMenuNode(const xfMenuNode&) = delete;
    xfMenuNode& operator=(const xfMenuNode&) = delete;

    // The five attributes and the command text; a shortcut creates the
    // help holder.
    void ReadNodeProperties(const xmlNode* element);
    // Properties, then the child nodes and the attribute list, in order.
    void ReadNodeTree(const xmlNode* element);
    void ReadAttributes(const xmlNode* element);
    void ReadAttribute(const xmlNode* element);
    void DeleteChildren();

    QString m_label;    // TEXT
    QString m_key;      // KEY
    QString m_command;  // the element's own text
    QString m_shortcut; // SRTCT
    QString m_library;  // LIB
    QString m_kind;     // TYPE
    std::unique_ptr<xfBaseModel> m_helpHolder;
    void* m_treeItem = nullptr; // the node's item in the menu tree
    xfMenuNodeList m_children;
};
