#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qvsim {

// How an answer body is packed and typed on the wire.
enum class Packing {
    XmlDoc,         // application/qv-xml-doc, the document as it is
    DeflatedXmlDoc, // application/qv-deflated-xml-doc, zlib stream
    OctetStream,    // application/octet-stream, ZIP archive, answer = first entry
    BinaryObject,   // application/qv-binary-object, bytes as they are
    ZippedObject,   // application/qv-zipped-object, ZIP archive
    DeflatedObject, // application/qv-deflated-object, zlib stream
    Html,           // text/html, the gateway's own page
};

// Names used on the command line, in fault hooks and in the query switch:
// "xml", "deflated-xml", "octet-stream", "binary-object", "zipped-object",
// "deflated-object", "html".
bool packingFromName(const QString& name, Packing* out);
QString packingName(Packing p);
QStringList packingNames();
QByteArray contentTypeOf(Packing p);

struct PackedBody {
    QByteArray contentType;
    QByteArray body;
    bool ok = true;
};

// Packs the bytes; entryName names the single archive entry of the ZIP forms.
PackedBody packBody(const QByteArray& bytes, Packing p, const QString& entryName);

QByteArray zlibDeflate(const QByteArray& bytes);
QByteArray zipSingleEntry(const QByteArray& bytes, const QString& entryName, bool* ok);
QByteArray htmlPage(int status, const QString& title, const QString& text);

// Alters the CRC-32 of the archive's first entry alike in its local header
// and its central-directory record: the headers still agree, only reading
// the entry to its end shows the damage. False when `zip` is no archive.
bool alterFirstZipChecksum(QByteArray* zip);

} // namespace qvsim
