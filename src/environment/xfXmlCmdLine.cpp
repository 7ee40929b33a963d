#include "environment/xfXmlCmdLine.h"

int xfXmlCmdLine::CreateDocument()
{
    m_document.reset(xfXmlNewDocument());
    m_root = nullptr;
    m_arguments = nullptr;
    if (!m_document)
        return 0;
    m_root = xfXmlNewDocNode(m_document.get(), nullptr, "QVCMDLINE", nullptr);
    if (!m_root) {
        m_document.reset();
        return 0;
    }
    xmlDocSetRootElement(m_document.get(), m_root);
    m_arguments = xfXmlNewTextChild(m_root, nullptr, "QVARGS", QString(QLatin1String("")));
    return m_arguments ? 1 : 0;
}

void xfXmlCmdLine::AddArgument(const QString& name, const QString& value)
{
    if (!m_arguments)
        return;
    xmlNodePtr arg = xfXmlNewTextChild(m_arguments, nullptr, "QVARG", value);
    if (arg)
        xfXmlSetPropW(arg, "N", name);
}

void xfXmlCmdLine::AddArgumentA(const char* name, const QString& value)
{
    AddArgument(QString::fromLatin1(name), value);
}

int xfXmlCmdLine::SaveToFile(const QString& path)
{
    if (!m_document)
        return 0;
    return xfXmlSaveFile(path, m_document.get()) > 0 ? 1 : 0;
}
