/*
 * Turns an address or a path into the URL the desktop may be given, or an invalid URL as the only
 * sign of refusal, so callers must test the result. xfDesktopOpenUrl chooses by scheme: listed
 * addresses pass unchanged, mailto is rebuilt by xfReducedMailtoUrl, and local files pass only if
 * xfIsProgramFile finds no sign of a program in their permissions, name or content.
 */
#include "foundation/xfDesktopOpenPolicy.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QStringList>
#include <QUrlQuery>

bool xfIsProgramFile(const QString& path)
{
    const QFileInfo info(path);
    // Folders have to leave first: their execute bit means they may be entered, and the next test
    // would take them for programs.
    if (info.isDir())
        return false;
    if (info.isExecutable())
        return true;
    static const QStringList programSuffixes = {
        QStringLiteral("desktop"), QStringLiteral("sh"),  QStringLiteral("bash"), QStringLiteral("csh"),
        QStringLiteral("zsh"),     QStringLiteral("py"),  QStringLiteral("pl"),   QStringLiteral("rb"),
        QStringLiteral("exe"),     QStringLiteral("bat"), QStringLiteral("cmd"),  QStringLiteral("com"),
        QStringLiteral("jar"),     QStringLiteral("run"), QStringLiteral("bin"),  QStringLiteral("appimage"),
        QStringLiteral("msi"),     QStringLiteral("vbs"), QStringLiteral("ps1"),  QStringLiteral("scr"),
        QStringLiteral("jnlp"),    QStringLiteral("lnk"), QStringLiteral("url"),
    };
    // Only the part after the last dot counts, in any case: "a.txt.SH" gives "sh". This works on
    // the name alone, so it also holds for a file that does not exist.
    if (programSuffixes.contains(info.suffix().toLower()))
        return true;
    // A name can hide what a file is: its content decides too.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    // `inherits` also accepts types derived from a listed one, so the list needs only the base
    // kinds.
    for (const char* kind : {"application/x-executable", "application/x-sharedlib", "application/x-shellscript",
                             "application/x-desktop", "application/x-ms-dos-executable", "application/x-msdownload",
                             "application/x-java-archive", "application/x-java-jnlp-file", "text/x-python",
                             "application/x-perl", "text/x-script"})
        if (type.inherits(QString::fromLatin1(kind)))
            return true;
    return false;
}

QUrl xfReducedMailtoUrl(const QUrl& mailto)
{
    QUrl reduced;
    reduced.setScheme(QStringLiteral("mailto"));
    // Read fully decoded because setPath takes decoded text by default; percent signs of an
    // encoded path would be encoded a second time.
    reduced.setPath(mailto.path(QUrl::FullyDecoded));
    const QUrlQuery given(mailto);
    QUrlQuery kept;
    for (const char* key : {"subject", "body"}) {
        // The first of each, whatever the case of its key.
        for (const auto& item : given.queryItems(QUrl::FullyDecoded))
            if (item.first.compare(QLatin1String(key), Qt::CaseInsensitive) == 0) {
                // The outer loop fixes the order and the break drops repeats:
                // "BODY=x&attach=y&subject=a&subject=b" becomes "subject=a&body=x".
                kept.addQueryItem(QString::fromLatin1(key), item.second);
                break;
            }
    }
    if (!kept.isEmpty())
        reduced.setQuery(kept);
    return reduced;
}

QUrl xfDesktopOpenUrl(const QString& target)
{
    const QString text = target.trimmed();
    if (text.isEmpty())
        return {};
    // Handled before parsing, since such a text has no scheme and would end up below as a local
    // path.
    if (text.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        return QUrl(QStringLiteral("http://") + text);
    const QUrl url(text);
    const QString scheme = url.scheme().toLower();
    // A one-letter scheme is a drive letter, not an address.
    if (scheme.size() > 1) {
        if (!url.isValid())
            return {};
        static const QStringList addresses = {QStringLiteral("http"), QStringLiteral("https"),
                                              QStringLiteral("ftp"), QStringLiteral("tel"),
                                              QStringLiteral("sip")};
        if (addresses.contains(scheme))
            return url;
        if (scheme == QLatin1String("mailto"))
            return xfReducedMailtoUrl(url);
        // A file URL that names a host is refused. An accepted one is rebuilt from its path, which
        // drops any query or fragment.
        if (scheme == QLatin1String("file") && url.isLocalFile() && url.host().isEmpty())
            return xfIsProgramFile(url.toLocalFile()) ? QUrl() : QUrl::fromLocalFile(url.toLocalFile());
        return {};
    }
    // Reached by plain paths and by drive letters, whose scheme has length 0 or 1. A relative path
    // is completed from the current directory; whether the file exists is not tested.
    return xfIsProgramFile(text) ? QUrl() : QUrl::fromLocalFile(QFileInfo(text).absoluteFilePath());
}
