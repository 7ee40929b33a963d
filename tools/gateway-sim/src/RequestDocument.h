#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace qvsim {

// One request document as the client POSTs it: root QVDOC, first child
// QVHEAD with one text element per value. Bodies of the ISO-8859-1 mode
// arrive translated to EBCDIC and are translated back before parsing.
struct RequestDocument {
    bool ok = false;
    bool hostCoded = false;        // the body arrived in EBCDIC
    QString declaredEncoding;      // from the XML declaration
    QString error;                 // why parsing failed
    QList<QPair<QString, QString>> head; // QVHEAD children, in order
    QByteArray xml;                // the document as parsed (after translation)

    // First value of a header element, or a null string.
    QString value(const QString& name) const;
    bool has(const QString& name) const;
};

RequestDocument parseRequestDocument(const QByteArray& body);

} // namespace qvsim
