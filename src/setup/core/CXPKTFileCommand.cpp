/*
 * Carries a packet's command between its three text fields and the attributes of an XML element,
 * and compares two commands by those same fields.
 */
#include "setup/core/CXPKTFileCommand.h"

#include "setup/core/xfSetupFiles.h"

void CXPKTFileCommand::ReadFrom(const ZXMLNode& node)
{
    node.GetAttribute(QStringLiteral("ComponentName"), m_componentName);
    node.GetAttribute(QStringLiteral("Args"), m_args);
    node.GetAttribute(QStringLiteral("Action"), m_action);
}

void CXPKTFileCommand::WriteTo(ZXMLNode& node) const
{
    xfSetupPutAttribute(node, QStringLiteral("ComponentName"), m_componentName);
    xfSetupPutAttribute(node, QStringLiteral("Args"), m_args);
    if (!m_action.isEmpty())
        node.SetAttribute(QStringLiteral("Action"), m_action);
}

// The text must match exactly, case included: "unzip" and "Unzip" make two different commands.
bool CXPKTFileCommand::operator==(const CXPKTFileCommand& other) const
{
    return m_componentName == other.m_componentName &&
        m_args == other.m_args &&
        m_action == other.m_action;
}
