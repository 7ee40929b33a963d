#pragma once

#include "model/xfAttribute.h"

#include <QList>
#include <QString>

// A help document record: which document the gateway keeps for a screen key,
// and the attribute rule that ties it to a display-file object.
class xfQVHDC
{
public:
    xfQVHDC() = default;
    ~xfQVHDC() = default;
    xfQVHDC(const xfQVHDC&) = delete;
    xfQVHDC& operator=(const xfQVHDC&) = delete;

    // Copies every member but the tree item and the removed flag; the link
    // is copied whole, owner keys and parts included.
    void CopyFrom(const xfQVHDC& source);

    // Reads QVDOC/QVHEAD (XKEYUN, XPATHD, XHLPCL, XTITLE) from an XML buffer;
    // true when at least one value was read, false when the buffer is not
    // such a document.
    bool LoadFromBuffer(const char* buffer, int length);

    QString m_key;          // XKEYUN
    QString m_documentPath; // XPATHD
    int m_helpClass = 0;    // XHLPCL
    QString m_title;        // XTITLE
    int m_number1 = 0;
    int m_number2 = 0;
    QString m_customisationKey;
    // The rule that links the document to its object: type id = the class,
    // rule value "key::title" or a document path.
    xfAttribute m_link;
    // The document's item in the help tree, while the tree shows it.
    void* m_treeItem = nullptr;
    // Set once the document's link was deleted (the tree marks it removed).
    int m_removed = 0;
};

// A class number of the host's text: its leading decimal digits ("12a" is
// 12), 0 when there are none.
int xfHelpClassNumber(const QString& text);

// Documents borrowed from their owners: the list never deletes them.
using xfQVHDCList = QList<xfQVHDC*>;
