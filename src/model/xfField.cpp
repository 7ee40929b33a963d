/*
 * Keeps a field's names in step and filters its keyboard shift. A rename sets the plain, external
 * and alternate names and derives the host-safe one, and a name test accepts any of the four.
 */
#include "model/xfField.h"

#include "model/xfSharedPart.h"

void xfField::SetName(const QString& name)
{
    m_Name = name;
    xfFieldNames& names = NamesW();
    names.m_ExternalName = name;
    names.m_AlternateName = name;
    DefW().m_HostSafeName = xfHostSafeName(name);
}

bool xfField::IsName(const QString& name) const
{
    const xfFieldNames& names = Names();
    return name == m_Name || name == names.m_AlternateName || name == names.m_ExternalName
        || name == Def().m_HostSafeName;
}

void xfField::SetKeyboardShift(const QString& text)
{
    if (text.isEmpty())
        return;
    const QChar c = text.at(0);
    // The initial shift B is not in the list, so no text brings it back.
    if (QStringView(u"ADIMNSWXY").contains(c))
        DefW().m_KeyboardShift = c;
}
