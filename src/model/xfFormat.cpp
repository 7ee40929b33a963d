/*
 * Derives the names a record format answers to from one given name, and packs and unpacks the
 * comma-separated entries of the format stack.
 */
#include "model/xfFormat.h"

QString xfHostSafeName(const QString& name)
{
    QString out = name;
    for (QChar& c : out) {
        switch (c.unicode()) {
        case u'$': c = QLatin1Char('d'); break;
        case u'£':
        case u'#': c = QLatin1Char('p'); break;
        case u'§':
        case u'@': c = QLatin1Char('r'); break;
        default: break;
        }
    }
    return out;
}

bool xfFormat::IsName(const QString& name) const
{
    return name == m_Name || name == m_SecondName || name == m_ExternalName
        || name == m_HostSafeName;
}

void xfFormat::SetName(const QString& name)
{
    m_Name = name;
    m_SecondName = name;
    SetHostSafeName(name);
    m_Ind99Name = name + QLatin1String("IND99");
    m_Out99Name = name + QLatin1String("OUT99");
    // This overwrites the external name, so a differing one has to be set after SetName.
    SetExternalName(name);
}

void xfFormat::SetHostSafeName(const QString& name)
{
    m_HostSafeName = xfHostSafeName(name);
    m_HostSafeInd99Name = m_HostSafeName + QLatin1String("IND99");
    m_HostSafeOut99Name = m_HostSafeName + QLatin1String("OUT99");
}

QString xfJoinKeyList(const QString& key, const QString& name1, const QString& name2,
                      const QString& name3, bool flag)
{
    return key + QLatin1Char(',') + name1 + QLatin1Char(',') + name2 + QLatin1Char(',') + name3
        + QLatin1Char(',') + (flag ? QLatin1Char('Y') : QLatin1Char('N'));
}

void xfSplitKeyList(const QString& text, QString& key, QString& name1, QString& name2,
                    QString& name3, bool& flag)
{
    // The key is cut by length and xfJoinKeyList does not pad it, so only a key of exactly 18
    // characters reads back unchanged. A comma inside a name would likewise shift the parts after
    // it.
    key = text.left(18);
    qsizetype pos = qMin<qsizetype>(19, text.size());
    const auto nextName = [&]() {
        const qsizetype comma = text.indexOf(QLatin1Char(','), pos);
        const qsizetype end = comma < 0 ? text.size() : comma;
        const QString part = text.mid(pos, end - pos);
        // Without another comma the position stays at the end of the text, so the remaining names
        // come back empty and the flag reads as set.
        pos = comma < 0 ? text.size() : comma + 1;
        return part;
    };
    name1 = nextName();
    name2 = nextName();
    name3 = nextName();
    flag = !text.mid(pos).startsWith(QLatin1Char('N'));
}
