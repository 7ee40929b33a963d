#pragma once

#include <QString>

#include <memory>
#include <vector>

class QMenu;
class xfCommandValues;

// One node of a command menu tree: a text and the command id its entry
// sends; a node with children becomes a sub-menu. A command's menu path
// "a/b/c" gives the nodes a, b and the entry c. The root a field viewport
// holds also names the command values its entries come from.
class xfMenuItems
{
public:
    xfMenuItems() = default;
    xfMenuItems(const QString& text, int id) : m_text(text), m_commandId(id) {}

    // Adds `path` below this node: the part before the first "/" names a
    // child (the first of that text, case aside, or a new one), the rest
    // goes below it; a path without "/" always appends a new entry.
    void AddPath(const QString& path, int id);
    // AddPath for the menu path and id of every values object of the
    // source list.
    void AddCommands();
    xfMenuItems* FindChild(const QString& text) const;
    void RemoveAll() { m_children.clear(); }

    // Fills `menu` from the children of `root`: an entry per leaf (its id
    // as the action's data), a sub-menu per node with children; a root
    // without children gives one greyed "Comandi non disponibili".
    static void BuildMenu(const xfMenuItems& root, QMenu& menu);

    QString m_text;
    int m_commandId = 0;
    std::vector<std::unique_ptr<xfMenuItems>> m_children;
    // Only in a viewport's root: the command values the entries come from
    // (not owned).
    const std::vector<std::unique_ptr<xfCommandValues>>* m_sourceList = nullptr;
};
