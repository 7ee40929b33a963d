#include "foundation/xfSignedDocument.h"

#include "foundation/xfPathUtils.h"

#include <QFile>

#include <algorithm>

namespace {

// Counts the signature sub-filters of the PDF content. Each match is one
// signature dictionary; the search then continues after the dictionary's
// "/Name (...)" string when the dictionary has one, so that a name that
// happens to contain a sub-filter text is not counted again.
int countSignatures(const QByteArray& content)
{
    static const QByteArray kSha1("adbe.pkcs7.sha1");
    static const QByteArray kDetached("adbe.pkcs7.detached");
    static const QByteArray kObject(" 0 obj");
    static const QByteArray kEndObject("endobj");
    static const QByteArray kName("/Name");

    int count = 0;
    qsizetype pos = 0;
    qsizetype last = -1;
    for (;;) {
        // The nearer of the two names, so that signatures of both kinds in
        // one file are all found whatever their order.
        const qsizetype a = content.indexOf(kSha1, pos);
        const qsizetype b = content.indexOf(kDetached, pos);
        qsizetype match;
        if (a < 0 && b < 0)
            break;
        else if (a < 0)
            match = b;
        else if (b < 0)
            match = a;
        else
            match = std::min(a, b);
        if (match > last)
            last = match;

        const qsizetype object = content.lastIndexOf(kObject, match);
        if (object < 0)
            break;

        // "/Name" is optional in a signature dictionary: look for it only
        // inside the object that holds the match.
        qsizetype objectEnd = content.indexOf(kEndObject, match);
        if (objectEnd < 0)
            objectEnd = content.size();
        qsizetype next = -1;
        const qsizetype name = content.indexOf(kName, object);
        if (name >= 0 && name < objectEnd) {
            const qsizetype close = content.indexOf(')', name);
            if (close >= 0 && close >= last)
                next = close;
        }
        pos = next >= 0 ? next : last + 11;
        ++count;
    }
    return count;
}

} // namespace

int xfCountPdfSignatures(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const qint64 size = file.size();
    const QByteArray content = file.readAll();
    if (content.size() < size)
        return -1;
    return countSignatures(content);
}

bool xfIsSignedDocument(const QString& path)
{
    const QString ext = xfGetFileExtension(path, false).toLower();
    if (ext == QLatin1String(".p7m"))
        return true;
    if (ext == QLatin1String(".pdf"))
        return xfCountPdfSignatures(path) > 0;
    return false;
}
