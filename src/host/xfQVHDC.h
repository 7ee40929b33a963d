#pragma once

#include <QString>

// A help document record: which document the gateway keeps for a screen key.
class xfQVHDC
{
public:
    xfQVHDC() = default;
    ~xfQVHDC() = default;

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
};
