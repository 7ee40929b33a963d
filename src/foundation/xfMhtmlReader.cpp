/*
 * Splits a MIME message recursively into its leaf parts, picks one as the page and indexes the
 * others by address. Reader::entity reads the headers of one entity, then either decodes the body
 * into a leaf or cuts it at the boundary lines and calls itself for each piece. xfReadMhtml
 * chooses the root among the leaves, decodes its text and stores the rest under absolute locations
 * and "cid:" keys. xfFindMhtmlResource builds its lookup key by the same resolving against the
 * base location, so both sides must stay in step.
 */
#include "foundation/xfMhtmlReader.h"

#include <QList>
#include <QStringDecoder>
#include <QUrl>

namespace {

struct Part {
    QByteArray type;       // lower case, "text/html"
    QHash<QByteArray, QByteArray> params;
    QByteArray location;
    QByteArray contentId;
    QByteArray body;       // decoded
};

struct Reader {
    const xfMhtmlLimits& limits;
    QList<Part> leaves;
    QString error;
    QByteArray messageLocation;

    // Keeps the first reason and returns false, so a caller can fail and leave in one statement.
    bool fail(const QString& why)
    {
        if (error.isEmpty())
            error = why;
        return false;
    }
    bool entity(const QByteArray& bytes, int depth);
};

QByteArray trimmedValue(QByteArray v)
{
    v = v.trimmed();
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
        v = v.mid(1, v.size() - 2);
    return v;
}

// Header lines up to the first empty line; continuation lines (starting
// with a blank) join the line before. `bodyStart` is where the body begins.
QHash<QByteArray, QByteArray> readHeaders(const QByteArray& bytes, qsizetype& bodyStart)
{
    QHash<QByteArray, QByteArray> headers;
    QByteArray last;
    qsizetype pos = 0;
    // Holds when no empty line follows the headers: the body is then empty.
    bodyStart = bytes.size();
    while (pos < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', pos);
        const qsizetype next = end < 0 ? bytes.size() : end + 1;
        if (end < 0)
            end = bytes.size();
        QByteArray line = bytes.mid(pos, end - pos);
        if (line.endsWith('\r'))
            line.chop(1);
        pos = next;
        if (line.isEmpty()) {
            bodyStart = pos;
            return headers;
        }
        // "Content-Type: multipart/related;" followed by a tab and "boundary=x" becomes
        // "multipart/related; boundary=x". Without a header before it, such a line is read as an
        // ordinary one.
        if ((line.front() == ' ' || line.front() == '\t') && !last.isEmpty()) {
            headers[last] += ' ' + line.trimmed();
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        last = line.left(colon).trimmed().toLower();
        // A repeated header replaces the earlier value; names are stored in lower case, which the
        // lookups rely on.
        headers[last] = line.mid(colon + 1).trimmed();
    }
    return headers;
}

// "type/subtype; name=value; ..." with quoted values that may hold ";".
void parseContentType(const QByteArray& value, QByteArray& type, QHash<QByteArray, QByteArray>& params)
{
    QList<QByteArray> pieces;
    QByteArray current;
    bool quoted = false;
    for (char c : value) {
        // The quotes stay in the piece and only switch the splitting off; trimmedValue removes
        // them later. So boundary="a;b" gives the value a;b instead of being cut at the semicolon.
        if (c == '"')
            quoted = !quoted;
        if (c == ';' && !quoted) {
            pieces << current;
            current.clear();
        } else {
            current += c;
        }
    }
    pieces << current;
    type = pieces.value(0).trimmed().toLower();
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const qsizetype eq = pieces[i].indexOf('=');
        if (eq > 0)
            params[pieces[i].left(eq).trimmed().toLower()] = trimmedValue(pieces[i].mid(eq + 1));
    }
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Turns "=C3" into the byte 12 * 16 + 3 = 195 and drops soft line breaks. An "=" without two hex
// digits after it is kept as it stands, so malformed input loses no bytes.
QByteArray decodeQuotedPrintable(const QByteArray& in)
{
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c != '=') {
            out += c;
            continue;
        }
        // A soft line break: "=" at the end of a line.
        if (i + 1 < in.size() && (in[i + 1] == '\n' || in[i + 1] == '\r')) {
            ++i;
            if (in[i] == '\r' && i + 1 < in.size() && in[i + 1] == '\n')
                ++i;
            continue;
        }
        const int hi = i + 2 < in.size() ? hexValue(in[i + 1]) : -1;
        const int lo = i + 2 < in.size() ? hexValue(in[i + 2]) : -1;
        if (hi < 0 || lo < 0) {
            out += c;
            continue;
        }
        out += char(hi * 16 + lo);
        i += 2;
    }
    return out;
}

QByteArray decodeBody(const QByteArray& body, const QByteArray& encoding)
{
    const QByteArray e = encoding.trimmed().toLower();
    if (e == "base64")
        return QByteArray::fromBase64(body);
    if (e == "quoted-printable")
        return decodeQuotedPrintable(body);
    // Other encodings, such as 7bit, 8bit and binary, leave the bytes as they are.
    return body;
}

// Reads one entity and appends its leaves in document order, which later decides which HTML part
// counts as the first. False stops the whole read, because each level passes it on.
bool Reader::entity(const QByteArray& bytes, int depth)
{
    // The message itself is depth 0, so with a limit of 4 an entity at depth 5 is refused.
    if (depth > limits.maxDepth)
        return fail(QStringLiteral("parts nested too deep"));
    qsizetype bodyStart = 0;
    const QHash<QByteArray, QByteArray> headers = readHeaders(bytes, bodyStart);
    Part part;
    parseContentType(headers.value("content-type", "text/plain"), part.type, part.params);
    part.location = trimmedValue(headers.value("content-location"));
    part.contentId = trimmedValue(headers.value("content-id"));
    if (part.contentId.startsWith('<') && part.contentId.endsWith('>'))
        part.contentId = part.contentId.mid(1, part.contentId.size() - 2);
    // Kept for a root part that has no location of its own.
    if (depth == 0)
        messageLocation = part.location;
    const QByteArray body = bytes.mid(bodyStart);

    if (!part.type.startsWith("multipart/")) {
        // Only leaves count towards this limit; multipart containers are bounded by the depth.
        if (leaves.size() >= limits.maxParts)
            return fail(QStringLiteral("too many parts"));
        part.body = decodeBody(body, headers.value("content-transfer-encoding"));
        leaves << part;
        return true;
    }
    const QByteArray boundary = part.params.value("boundary");
    if (boundary.isEmpty())
        return fail(QStringLiteral("a multipart without boundary"));
    const QByteArray delimiter = "--" + boundary;
    // Parts lie between delimiter lines; the closing one ends with "--".
    qsizetype pos = 0;
    // Stays -1 until the first delimiter, so the text before it is skipped and never becomes a
    // part.
    qsizetype start = -1;
    while (pos <= body.size()) {
        const qsizetype at = body.indexOf(delimiter, pos);
        if (at < 0)
            break;
        // The boundary text may also occur inside a line of content; there the search moves on by
        // one byte.
        const bool lineStart = at == 0 || body[at - 1] == '\n';
        if (!lineStart) {
            pos = at + 1;
            continue;
        }
        // In "--b\r\nX\r\n--b--" the part starts at 5 and the second delimiter is at 8; taking off
        // the line break moves the end to 6 and leaves "X".
        if (start >= 0) {
            qsizetype end = at;
            // The line break before a delimiter belongs to the delimiter.
            if (end > start && body[end - 1] == '\n')
                --end;
            if (end > start && body[end - 1] == '\r')
                --end;
            if (!entity(body.mid(start, end - start), depth + 1))
                return false;
        }
        const qsizetype after = at + delimiter.size();
        if (body.mid(after, 2) == "--")
            return true;
        const qsizetype eol = body.indexOf('\n', after);
        if (eol < 0)
            break;
        start = eol + 1;
        pos = start;
    }
    // A message cut short still gives the parts read so far.
    return true;
}

// Without a charset the text is read as UTF-8. A name the decoder does not know falls back to
// Latin-1, which gives a character for every byte.
QString decodeText(const QByteArray& bytes, const QByteArray& charset)
{
    const QByteArray name = charset.isEmpty() ? QByteArray("utf-8") : charset;
    QStringDecoder decoder(name.constData());
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringConverter::Latin1);
    return decoder.decode(bytes);
}

// Gives the key form of a location. Without a base a relative location stays relative, and a
// lookup by the same relative address still finds it.
QString absoluteLocation(const QByteArray& location, const QString& base)
{
    const QUrl url(QString::fromUtf8(location));
    if (!url.isRelative() || base.isEmpty())
        return url.toString();
    return QUrl(base).resolved(url).toString();
}

} // namespace

bool xfReadMhtml(const QByteArray& bytes, xfMhtmlDocument& out, QString* error, const xfMhtmlLimits& limits)
{
    // Every failure returns before the first field is filled, so a false result leaves the
    // document empty.
    out = {};
    Reader reader{limits, {}, {}, {}};
    auto failed = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (bytes.size() > limits.maxBytes)
        return failed(QStringLiteral("the file is too large"));
    if (!reader.entity(bytes, 0))
        return failed(reader.error);
    // The root: the part the "start" parameter names, else the first HTML part.
    qsizetype root = -1;
    qsizetype bodyStart = 0;
    QByteArray topType;
    QHash<QByteArray, QByteArray> topParams;
    // The top headers are read a second time because the reader keeps parameters for leaves only,
    // and "start" belongs to the multipart container.
    parseContentType(readHeaders(bytes, bodyStart).value("content-type", "text/plain"), topType, topParams);
    QByteArray start = topParams.value("start");
    if (start.startsWith('<') && start.endsWith('>'))
        start = start.mid(1, start.size() - 2);
    // A "start" that matches no leaf leaves root at -1, and the search for an HTML part below
    // takes over. A part that does match is taken whatever its type.
    for (qsizetype i = 0; i < reader.leaves.size() && root < 0; ++i)
        if (!start.isEmpty() && reader.leaves[i].contentId == start)
            root = i;
    for (qsizetype i = 0; i < reader.leaves.size() && root < 0; ++i)
        if (reader.leaves[i].type == "text/html")
            root = i;
    if (root < 0)
        return failed(QStringLiteral("no HTML part"));
    const Part& page = reader.leaves[root];
    out.html = decodeText(page.body, page.params.value("charset"));
    // This must be settled before the loop below, which resolves each part's location against it.
    const QByteArray base = page.location.isEmpty() ? reader.messageLocation : page.location;
    out.baseLocation = base.isEmpty() ? QString() : absoluteLocation(base, QString());
    for (qsizetype i = 0; i < reader.leaves.size(); ++i) {
        if (i == root)
            continue;
        const Part& p = reader.leaves[i];
        const QString type = QString::fromLatin1(p.type);
        if (!p.location.isEmpty()) {
            const QString key = absoluteLocation(p.location, out.baseLocation);
            // The first part with a given key wins. A part with both a location and an ID is
            // stored under both keys, one with neither is left out.
            if (!out.resources.contains(key)) {
                out.resources.insert(key, p.body);
                out.contentTypes.insert(key, type);
            }
        }
        if (!p.contentId.isEmpty()) {
            const QString key = QStringLiteral("cid:") + QString::fromUtf8(p.contentId);
            if (!out.resources.contains(key)) {
                out.resources.insert(key, p.body);
                out.contentTypes.insert(key, type);
            }
        }
    }
    return true;
}

// The pointer leads into the document's own hash, so it holds only while the document lives and
// its resources stay unchanged.
const QByteArray* xfFindMhtmlResource(const xfMhtmlDocument& document, const QString& url)
{
    auto it = document.resources.constFind(url);
    if (it != document.resources.constEnd())
        return &it.value();
    // A page may name a part by a relative address.
    if (!document.baseLocation.isEmpty()) {
        const QString resolved = QUrl(document.baseLocation).resolved(QUrl(url)).toString();
        it = document.resources.constFind(resolved);
        if (it != document.resources.constEnd())
            return &it.value();
    }
    return nullptr;
}
