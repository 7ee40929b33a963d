/*
 * Takes path text apart and joins it again without touching the disk. The getters rest on
 * splitPath, whose four parts put together in order give the input back unchanged, so each one
 * just picks the parts it needs. xfMakePath and xfAppendPath rest on withSeparator, which knows
 * "/" alone, while splitting accepts "\" too. The functions that return nothing edit their first
 * argument in place.
 */
#include "foundation/xfPathUtils.h"

namespace {

struct PathParts
{
    QString drive;
    QString folder;
    QString title;
    QString extension;
};

bool isSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

// The folder keeps its last separator and the extension starts at the last dot of the name:
// "C:\data\a.tar.gz" gives "C:", "\data\", "a.tar" and ".gz". A name such as ".profile" has an
// empty title.
PathParts splitPath(const QString& path)
{
    PathParts parts;
    QString rest = path;
    if (rest.size() >= 2 && rest.at(1) == QLatin1Char(':') && rest.at(0).isLetter()
        && rest.at(0).unicode() < 128) {
        parts.drive = rest.left(2);
        rest = rest.mid(2);
    }
    // When no separator is found, -1 stays: the folder below is then left(0), which is empty, and
    // the name is mid(0), the whole rest.
    qsizetype lastSep = -1;
    for (qsizetype i = rest.size() - 1; i >= 0; --i) {
        if (isSeparator(rest.at(i))) {
            lastSep = i;
            break;
        }
    }
    parts.folder = rest.left(lastSep + 1);
    const QString name = rest.mid(lastSep + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        parts.title = name.left(dot);
        parts.extension = name.mid(dot);
    } else {
        parts.title = name;
    }
    return parts;
}

// The separator of a folder: local paths always join with "/".
QString withSeparator(const QString& folder)
{
    QString f = folder;
    xfAddTrailingSlash(f);
    return f;
}

} // namespace

QString xfGetFileName(const QString& path)
{
    const PathParts p = splitPath(path);
    return p.title + p.extension;
}

QString xfGetFileTitle(const QString& path)
{
    return splitPath(path).title;
}

QString xfGetFileFolder(const QString& path)
{
    const PathParts p = splitPath(path);
    return p.drive + p.folder;
}

QString xfGetFileDrive(const QString& path)
{
    return splitPath(path).drive;
}

QString xfGetFileExtension(const QString& path, bool strip)
{
    QString ext = splitPath(path).extension;
    if (strip && ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    return ext;
}

bool xfGetDottedExtension(const QString& path, QString& extension)
{
    const QString ext = xfGetFileExtension(path, true);
    // A name that ends in a bare dot counts as having no extension too; `extension` is then left
    // as it was.
    if (ext.isEmpty())
        return false;
    extension = QLatin1Char('.') + ext;
    return true;
}

QString xfChangeFileExtension(const QString& path, const QString& suffix)
{
    const PathParts p = splitPath(path);
    return p.drive + p.folder + p.title + suffix;
}

void xfAddTrailingBackslash(QString& text)
{
    xfAddTrailingSlash(text);
}

// One "/" goes per call, and a trailing "\" is not touched.
void xfRemoveTrailingBackslash(QString& text)
{
    // The root keeps its separator: without it, it would name the current folder.
    if (text.size() > 1 && text.endsWith(QLatin1Char('/')))
        text.chop(1);
}

void xfAddTrailingSlash(QString& text)
{
    if (text.isEmpty() || !text.endsWith(QLatin1Char('/')))
        text += QLatin1Char('/');
}

QString xfMakePath(const QString& folder, const QString& name, const QString& extension)
{
    QString path = withSeparator(folder) + name;
    if (!extension.isEmpty())
        path += QLatin1Char('.') + extension;
    return path;
}

void xfAppendPath(QString& path, const QString& part)
{
    if (part.isEmpty())
        return;
    if (!path.isEmpty())
        path = withSeparator(path);
    path += part;
}

void xfPrefixFolder(QString& name, const QString& folder)
{
    // An empty folder still gives the name a leading "/", and an empty name yields the folder as
    // it stands.
    QString result = folder;
    if (!name.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        result += QLatin1Char('/');
    name = result + name;
}

void xfReplaceInvalidFileNameChars(QString& text, const QString& replacement)
{
    static const QString kInvalid = QStringLiteral("*#%;/\\:?<>|");
    // Building a second string keeps the replacement from being scanned itself. With "-", "a/b:c"
    // becomes "a-b-c".
    QString out;
    out.reserve(text.size());
    for (QChar c : std::as_const(text)) {
        if (kInvalid.contains(c))
            out += replacement;
        else
            out += c;
    }
    text = out;
}

bool xfIsPictureOrTextExtension(const QString& extension)
{
    static const char* const kKnown[] = {
        ".clp", ".pcx", ".dcx", ".tif", ".gif", ".tga", ".jpg", ".bmp", ".dib",
        ".psd", ".msp", ".pcd", ".pct", ".xpm", ".wpg", ".eps", ".img", ".cal",
        ".cut", ".ico", ".iff", ".ica", ".lv",  ".mac", ".xbm", ".txt"};
    for (const char* known : kKnown) {
        // The dot is part of the comparison, so "jpg" without it is not found.
        const QString lower = QLatin1String(known);
        if (extension == lower || extension == lower.toUpper())
            return true;
    }
    return false;
}
