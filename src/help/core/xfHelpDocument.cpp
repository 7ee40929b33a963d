/*
 * Builds a help document from a link attribute and registers a factory for it. The rule must be
 * split first, because the key, title and path are taken from m_value.
 */
#include "help/core/xfHelpDocument.h"

xfHelpDocument::xfHelpDocument(const xfAttribute& link)
{
    link.SplitRule(m_condition, m_value, m_event);
    m_document.m_helpClass = link.m_identifier;
    xfSplitHelpValue(m_value, m_document.m_key, m_document.m_title, m_document.m_documentPath);
    m_document.m_link.Copy(link);
}

xfHelpDocument::~xfHelpDocument() = default;

void xfInstallHelpDocuments()
{
    xfSetHelpLinkFactory(
        [](const xfAttribute& link) -> std::unique_ptr<xfHelpLink> { return std::make_unique<xfHelpDocument>(link); });
}
