/*
 * Holds the menu nodes and finds a node's text by case-insensitive name, in the current language
 * or else in English.
 */
#include "setup/core/CAHMenuManager.h"

void CAHMenuManager::AddNode(std::unique_ptr<CAHMenuNode> node)
{
    if (node)
        m_nodes.Add(std::move(node));
}

CAHMenuNode* CAHMenuManager::GetNode(int index) const
{
    return m_nodes.At<CAHMenuNode>(index);
}

QString CAHMenuManager::GetMenuText(const QString& name) const
{
    QString text;
    for (int i = 0; i < m_nodes.GetSize(); ++i) {
        const CAHMenuNode* node = m_nodes.At<CAHMenuNode>(i);
        // The loop runs on after a match, so the last of several same-named nodes gives the text.
        if (node->GetName().compare(name, Qt::CaseInsensitive) != 0)
            continue;
        text = node->GetText(m_language);
        if (text.isEmpty())
            text = node->GetText(English());
    }
    return text;
}

void CAHMenuManager::SetLanguage(const QString& language)
{
    m_language = language.isEmpty() ? English() : language;
}
