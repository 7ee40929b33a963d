#include "model/xfField.h"

void xfField::SetName(const QString& name)
{
    m_Name = name;
    m_ExternalName = name;
    m_AlternateName = name;
    m_HostSafeName = xfHostSafeName(name);
}

bool xfField::IsName(const QString& name) const
{
    return name == m_Name || name == m_AlternateName || name == m_ExternalName
        || name == m_HostSafeName;
}

void xfField::SetKeyboardShift(const QString& text)
{
    if (text.isEmpty())
        return;
    const QChar c = text.at(0);
    if (QStringView(u"ADIMNSWXY").contains(c))
        m_KeyboardShift = c;
}
