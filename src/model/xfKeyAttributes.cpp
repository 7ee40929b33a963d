/*
 * Turns an attribute into a key record: the rule's leading characters become modifier bits, and
 * its value part is split into key references and a resource path with size and text flag.
 */
#include "model/xfKeyAttributes.h"

#include <QStringList>

void xfResolveResourcePath(const QString& item, QString& path, int& size, int& textFlag)
{
    const qsizetype colon = item.indexOf(QLatin1Char(':'));
    path = QStringLiteral("/RES/") + (colon < 0 ? item : item.left(colon));
    if (colon < 0)
        return;
    const QString rest = item.mid(colon + 1);
    const qsizetype second = rest.indexOf(QLatin1Char(':'));
    const int number = (second < 0 ? rest : rest.left(second)).toInt();
    // A missing, zero or non-numeric size leaves the caller's value unchanged.
    if (number > 0)
        size = number;
    // "a.png:16:n" gives size 16 and flag 0; "a.png:16" leaves the flag alone.
    if (second >= 0)
        textFlag = rest.mid(second + 1).toUpper() == QStringLiteral("N") ? 0 : 1;
}

std::unique_ptr<xfKeyAttributes> xfKeyAttributes::FromAttribute(const xfAttribute& attribute)
{
    auto key = std::make_unique<xfKeyAttributes>();
    key->m_id = attribute.m_identifier;
    const QString& rule = attribute.m_rule;
    // A "Y" at position i sets bit i, so "YNY" sets bits 0 and 2.
    for (int i = 0; i < 5 && i < rule.size(); ++i)
        if (rule.at(i) == QLatin1Char('Y'))
            key->m_modifiers |= quint8(1u << i);

    QString value;
    attribute.SplitRule(key->m_condition, value, key->m_event);
    if (value.startsWith(QStringLiteral("CA;"), Qt::CaseInsensitive))
        key->m_commandAttention = 1;
    if (value.startsWith(QStringLiteral("CA;"), Qt::CaseInsensitive)
        || value.startsWith(QStringLiteral("CF;"), Qt::CaseInsensitive))
        value.remove(0, 3);

    QStringList keys;
    // Empty items (a trailing ";") name nothing.
    for (const QString& item : value.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // The two characters after the letter must form a nonzero number: "K05" is a key, while
        // "Icon.png" goes on as a resource.
        const bool keyReference = (item.startsWith(QLatin1Char('K')) || item.startsWith(QLatin1Char('I')))
            && item.mid(1, 2).toInt() != 0;
        // With several resource items the last path wins, but a size or flag it omits stays from
        // an earlier one.
        if (keyReference)
            keys << item;
        else
            xfResolveResourcePath(item, key->m_iconPath, key->m_iconSize, key->m_textFlag);
    }
    key->m_keyList = keys.join(QLatin1Char(';'));
    return key;
}
