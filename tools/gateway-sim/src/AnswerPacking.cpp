/*
 * Turns answer bytes into the body and content type of a chosen packing: unchanged, zlib-deflated,
 * a ZIP archive with one entry, or a fixed HTML page. packBody picks the form and reports failure
 * through its ok flag. One table ties each packing to its name and content type, and all the name
 * and type lookups read it. alterFirstZipChecksum works on a finished archive and spoils its
 * checksum on purpose.
 */
#include "AnswerPacking.h"

#include "AnswerDocument.h"

#include <zip.h>
#include <zlib.h>

#include <cstdio>

namespace qvsim {

namespace {
struct PackingName {
    Packing packing;
    const char* name;
    const char* contentType;
};
// A packing without a row here gets an empty name and the XML document content type. The row order
// is also the order of packingNames.
constexpr PackingName kPackings[] = {
    {Packing::XmlDoc, "xml", "application/qv-xml-doc"},
    {Packing::DeflatedXmlDoc, "deflated-xml", "application/qv-deflated-xml-doc"},
    {Packing::OctetStream, "octet-stream", "application/octet-stream"},
    {Packing::BinaryObject, "binary-object", "application/qv-binary-object"},
    {Packing::ZippedObject, "zipped-object", "application/qv-zipped-object"},
    {Packing::DeflatedObject, "deflated-object", "application/qv-deflated-object"},
    {Packing::Html, "html", "text/html"},
};
} // namespace

// Case is ignored, so "ZIPPED-OBJECT" matches too. *out is written only on a match.
bool packingFromName(const QString& name, Packing* out)
{
    for (const auto& p : kPackings) {
        if (name.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0) {
            *out = p.packing;
            return true;
        }
    }
    return false;
}

QString packingName(Packing p)
{
    for (const auto& e : kPackings)
        if (e.packing == p)
            return QLatin1String(e.name);
    return QString();
}

QStringList packingNames()
{
    QStringList names;
    for (const auto& e : kPackings)
        names << QLatin1String(e.name);
    return names;
}

QByteArray contentTypeOf(Packing p)
{
    for (const auto& e : kPackings)
        if (e.packing == p)
            return e.contentType;
    return "application/qv-xml-doc";
}

QByteArray zlibDeflate(const QByteArray& bytes)
{
    // The worst-case size, so one compress2 call is enough. That call then sets size to the bytes
    // really written, and the buffer is cut to it.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                  reinterpret_cast<const Bytef*>(bytes.constData()),
                  static_cast<uLong>(bytes.size()), Z_BEST_COMPRESSION) != Z_OK)
        return QByteArray();
    out.resize(static_cast<qsizetype>(size));
    return out;
}

QByteArray zipSingleEntry(const QByteArray& bytes, const QString& entryName, bool* ok)
{
    *ok = false;
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* archive = zip_source_buffer_create(nullptr, 0, 0, &err);
    if (!archive) {
        zip_error_fini(&err);
        return QByteArray();
    }
    zip_t* za = zip_open_from_source(archive, ZIP_TRUNCATE, &err);
    if (!za) {
        // A failed open does not take over the source, so it is still ours to free.
        zip_source_free(archive);
        zip_error_fini(&err);
        return QByteArray();
    }
    // zip_close and zip_discard each give up the archive's reference to the source. This extra one
    // keeps the buffer alive for reading the result, until the last zip_source_free.
    zip_source_keep(archive);
    QByteArray result;
    // The 0 means libzip neither copies nor frees the data, and it is read only in zip_close, so
    // bytes must stay unchanged until then.
    zip_source_t* entry = zip_source_buffer(za, bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0);
    const QByteArray name = entryName.toUtf8();
    bool added = entry && zip_file_add(za, name.constData(), entry, ZIP_FL_ENC_UTF_8) >= 0;
    // zip_file_add owns the entry source only when it succeeds.
    if (!added && entry)
        zip_source_free(entry);
    // A failed close leaves the archive open, so it has to be discarded.
    if (zip_close(za) < 0) {
        zip_discard(za);
        added = false;
    }
    // The buffer holds the finished archive only after zip_close. Seeking to the end gives its
    // size, and a read shorter than that counts as failure.
    if (added && zip_source_open(archive) == 0) {
        zip_source_seek(archive, 0, SEEK_END);
        const zip_int64_t size = zip_source_tell(archive);
        zip_source_seek(archive, 0, SEEK_SET);
        if (size >= 0) {
            result.resize(static_cast<qsizetype>(size));
            const zip_int64_t got = zip_source_read(archive, result.data(), static_cast<zip_uint64_t>(size));
            *ok = got == size;
        }
        zip_source_close(archive);
    }
    zip_source_free(archive);
    zip_error_fini(&err);
    return *ok ? result : QByteArray();
}

QByteArray htmlPage(int status, const QString& title, const QString& text)
{
    return "<!DOCTYPE html>\n<html><head><title>" + QByteArray::number(status) + " "
        + AnswerDocument::escape(title) + "</title></head>\n<body><h1>"
        + AnswerDocument::escape(title) + "</h1>\n<p>" + AnswerDocument::escape(text)
        + "</p></body></html>\n";
}

PackedBody packBody(const QByteArray& bytes, Packing p, const QString& entryName)
{
    PackedBody out;
    out.contentType = contentTypeOf(p);
    switch (p) {
    case Packing::XmlDoc:
    case Packing::BinaryObject:
        out.body = bytes;
        break;
    case Packing::DeflatedXmlDoc:
    case Packing::DeflatedObject:
        out.body = zlibDeflate(bytes);
        // An empty result is zlibDeflate's sign of failure; empty input is accepted either way.
        out.ok = !out.body.isEmpty() || bytes.isEmpty();
        break;
    case Packing::OctetStream:
    case Packing::ZippedObject:
        out.body = zipSingleEntry(bytes, entryName, &out.ok);
        break;
    case Packing::Html:
        // The page is the same for every answer: bytes and entryName are not used.
        out.body = htmlPage(200, QStringLiteral("Quovane400 gateway"),
                            QStringLiteral("This page carries no data for the client."));
        break;
    }
    return out;
}

// Inverts the lowest byte of the CRC-32 in the first local header and in the first central record
// found, so 0x3A becomes 0xC5. Both copies change alike and the entry's data is untouched. A
// second call restores the bytes.
bool alterFirstZipChecksum(QByteArray* zip)
{
    constexpr int kLocalCrc = 14;   // CRC-32 in a local file header
    constexpr int kCentralCrc = 16; // CRC-32 in a central-directory record
    if (!zip->startsWith(QByteArray("PK\x03\x04", 4)) || zip->size() < kLocalCrc + 4)
        return false;
    const qsizetype central = zip->indexOf(QByteArray("PK\x01\x02", 4));
    // Both positions are checked before the first write, so a false return leaves the archive as
    // it was.
    if (central < 0 || central + kCentralCrc + 4 > zip->size())
        return false;
    (*zip)[kLocalCrc] = char((*zip)[kLocalCrc] ^ 0xFF);
    (*zip)[central + kCentralCrc] = char((*zip)[central + kCentralCrc] ^ 0xFF);
    return true;
}

} // namespace qvsim
