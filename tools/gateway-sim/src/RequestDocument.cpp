/*
 * Turns the bytes of a POST body into a list of header names and texts. The body is translated
 * from EBCDIC if it begins that way, cut after its last '>', and read by a streaming parser that
 * insists on the root and first child it expects. Every failure returns early with a reason in
 * error; ok becomes true only at the very end.
 */
#include "RequestDocument.h"

#include "HostCodePage.h"

#include <QXmlStreamReader>

namespace qvsim {

QString RequestDocument::value(const QString& name) const
{
    for (const auto& p : head)
        if (p.first == name)
            return p.second;
    return QString();
}

bool RequestDocument::has(const QString& name) const
{
    // Tells an empty element from an absent one, for which value() returns an empty string alike.
    for (const auto& p : head)
        if (p.first == name)
            return true;
    return false;
}

RequestDocument parseRequestDocument(const QByteArray& body)
{
    RequestDocument doc;
    if (looksHostCoded(body)) {
        doc.hostCoded = true;
        doc.xml = translatePostBodyFromHost(body);
    } else {
        doc.xml = body;
    }
    // The client sends a NUL-terminated buffer; whatever follows the last
    // '>' is not part of the document.
    const qsizetype last = doc.xml.lastIndexOf('>');
    if (last < 0) {
        doc.error = QStringLiteral("not an XML document");
        return doc;
    }
    doc.xml.truncate(last + 1);

    QXmlStreamReader xr(doc.xml);
    bool inDoc = false;
    bool headSeen = false;
    while (!xr.atEnd()) {
        const auto tok = xr.readNext();
        if (tok == QXmlStreamReader::StartDocument) {
            doc.declaredEncoding = xr.documentEncoding().toString();
            continue;
        }
        if (tok != QXmlStreamReader::StartElement)
            continue;
        if (!inDoc) {
            if (xr.name() != QLatin1String("QVDOC")) {
                doc.error = QStringLiteral("root element is not QVDOC");
                return doc;
            }
            inDoc = true;
            continue;
        }
        if (!headSeen) {
            if (xr.name() != QLatin1String("QVHEAD")) {
                doc.error = QStringLiteral("first child of QVDOC is not QVHEAD");
                return doc;
            }
            headSeen = true;
            // Stops at the end tag of QVHEAD, from where the outer loop goes on with its siblings.
            while (xr.readNextStartElement()) {
                const QString name = xr.name().toString();
                // Reads through the element's end tag, which the next round relies on; text of
                // nested elements is included instead of raising an error.
                const QString text = xr.readElementText(QXmlStreamReader::IncludeChildElements);
                doc.head.append({name, text});
            }
            continue;
        }
        xr.skipCurrentElement(); // QVFMTS and other parts: read by later handlers from doc.xml
    }
    // Checked before headSeen, so malformed XML is reported with the parser's own message. Skipped
    // parts are still parsed, so a syntax error inside them fails the document too.
    if (xr.hasError()) {
        doc.error = xr.errorString();
        return doc;
    }
    if (!headSeen) {
        doc.error = QStringLiteral("no QVHEAD");
        return doc;
    }
    doc.ok = true;
    return doc;
}

} // namespace qvsim
