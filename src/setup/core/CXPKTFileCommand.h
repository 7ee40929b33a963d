#pragma once

#include "foundation/ZXMLNode.h"
#include "foundation/xfObject.h"

#include <QString>

// A command of a packet run after install or before uninstall: the component
// to start, its arguments and how ("" a program start, "runbatch", "unzip").
class CXPKTFileCommand : public xfObject
{
public:
    void ReadFrom(const ZXMLNode& node);
    // "Action" is written with the rest when there is one, so that a saved
    // "unzip" does not come back as a start of the archive.
    void WriteTo(ZXMLNode& node) const;

    bool operator==(const CXPKTFileCommand& other) const;

    QString m_componentName;
    QString m_args;
    QString m_action;
};
