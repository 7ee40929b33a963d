#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// A page saved with what it shows in one MIME file (MHTML, RFC 2557): a
// multipart/related message whose root part is the HTML and whose other
// parts are the pictures and style sheets it names, each by its
// Content-Location or its Content-ID. A single HTML part is a page too.
struct xfMhtmlDocument {
    QString html;            // the root HTML part, decoded to text
    QString baseLocation;    // the root part's Content-Location, if any
    // The other parts' bytes, by their absolute Content-Location and by
    // "cid:" + their Content-ID (without angle brackets).
    QHash<QString, QByteArray> resources;
    QHash<QString, QString> contentTypes; // the same keys: the part's type
};

// The limits of what a file may hold; beyond them the reader refuses.
struct xfMhtmlLimits {
    qsizetype maxBytes = 32 * 1024 * 1024;
    int maxParts = 512;
    int maxDepth = 4;
};

// Reads `bytes` as an MHTML page. False, with `error` saying why, when no
// HTML part is found or a limit is passed; what was read stays unused.
bool xfReadMhtml(const QByteArray& bytes, xfMhtmlDocument& out, QString* error = nullptr,
                 const xfMhtmlLimits& limits = {});
// The resource a page names at `url` (absolute, or "cid:..."), or null.
const QByteArray* xfFindMhtmlResource(const xfMhtmlDocument& document, const QString& url);
