/*
 * Builds a tree from slash-separated command paths and turns it into a Qt menu. AddCommands feeds
 * each command to AddPath, which recurses one path segment per level; BuildMenu then walks the
 * result. AddCommands keeps existing children, so calling it again without RemoveAll repeats the
 * entries.
 */
#include "controls/xfMenuItems.h"

#include "environment/xfCommandValues.h"
#include "foundation/xfResourceStrings.h"

#include <QMenu>

void xfMenuItems::AddPath(const QString& path, int id)
{
    const qsizetype slash = path.indexOf(QLatin1Char('/'));
    if (slash < 0) {
        m_children.push_back(std::make_unique<xfMenuItems>(path, id));
        return;
    }
    const QString head = path.left(slash);
    xfMenuItems* child = FindChild(head);
    if (!child) {
        // A branch takes the id of the command that created it, but BuildMenu reads ids from
        // leaves only.
        m_children.push_back(std::make_unique<xfMenuItems>(head, id));
        child = m_children.back().get();
    }
    child->AddPath(path.mid(slash + 1), id);
}

void xfMenuItems::AddCommands()
{
    if (!m_sourceList)
        return;
    for (const auto& values : *m_sourceList)
        if (values)
            AddPath(values->m_text, values->m_commandId);
}

xfMenuItems* xfMenuItems::FindChild(const QString& text) const
{
    // Case is ignored, so "File/Open" and "file/Close" share the branch "File".
    for (const auto& child : m_children)
        if (child->m_text.compare(text, Qt::CaseInsensitive) == 0)
            return child.get();
    return nullptr;
}

void xfMenuItems::BuildMenu(const xfMenuItems& root, QMenu& menu)
{
    // Recursion enters only nodes with children, so this entry appears only for an empty top-level
    // root.
    if (root.m_children.empty()) {
        QAction* none = menu.addAction(xfLoadResourceString(57461, "Comandi non disponibili"));
        none->setEnabled(false);
        return;
    }
    for (const auto& child : root.m_children) {
        if (child->m_children.empty()) {
            QAction* entry = menu.addAction(child->m_text);
            entry->setData(child->m_commandId);
        } else {
            QMenu* sub = menu.addMenu(child->m_text);
            BuildMenu(*child, *sub);
        }
    }
}
