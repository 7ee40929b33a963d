#pragma once

#include "model/xfAttribute.h"

#include <QString>

#include <memory>

// One function-key attribute (identifiers 5112-5123 for F1-F12, also used
// for F13-F24 with the Shift modifier).
class xfKeyAttributes
{
public:
    enum Modifier : quint8 { Shift = 0x01, Ctrl = 0x02, Alt = 0x10 };

    // Built from an attribute: characters 0-4 of the rule text ("Y" sets bit
    // i) give the modifiers; the value part ("CA;" or "CF;" and a list of
    // key references "Knn"/"Inn" and icon items) gives the rest.
    static std::unique_ptr<xfKeyAttributes> FromAttribute(const xfAttribute& attribute);

    int m_id = 0;
    quint8 m_modifiers = 0;
    QString m_condition;
    QString m_keyList;
    QString m_event;
    int m_commandAttention = 0;
    QString m_iconPath;
    int m_iconSize = 16;
    int m_textFlag = 1;
};

// An icon item "name[:size[:T]]" of a key list or library icon list: the
// path "/RES/name", the size when a number above 0 is given, and the text
// flag (0 when the third part is "N", else 1; untouched without a third part).
void xfResolveResourcePath(const QString& item, QString& path, int& size, int& textFlag);
