/*
 * Looks up message texts by number and fills in their arguments. A lookup asks Qt's translator
 * first when the pack flag is set, then falls back to a table that is loaded on first need and
 * kept for the rest of the process. The overloads with a fallback build on the plain lookup and
 * treat an empty text like a missing one.
 */
#include "foundation/xfResourceStrings.h"

#include "foundation/CZQDLanguageSupport.h"

#include "platform/ProductRoots.h"

#include <QCoreApplication>

#include <QFile>

#include <atomic>
#include <QHash>
#include <QStringConverter>
#include <QTextStream>

namespace {

// Parses lines of the form number, tab, text. Malformed lines are skipped and a repeated number
// keeps its last text. A file that cannot be opened gives an empty table, which stringTable takes
// as the sign to try the next place.
QHash<int, QString> readTable(const QString& path)
{
    QHash<int, QString> table;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return table;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        // Covers both a line without a tab (-1) and one with nothing before it (0).
        if (tab <= 0)
            continue;
        bool ok = false;
        const int id = line.left(tab).trimmed().toInt(&ok);
        // The table keeps a line break of a message as the two characters
        // backslash and "n"; every caller gets the real break.
        if (ok)
            table.insert(id, line.mid(tab + 1).replace(QLatin1String("\\n"), QLatin1String("\n")));
    }
    return table;
}

const QHash<int, QString>& stringTable()
{
    // Initialised once, even with concurrent callers, and not retried if it ends up empty. The
    // application object must exist by then for the program's folder to be known.
    static const QHash<int, QString> table = [] {
        QHash<int, QString> t = readTable(QStringLiteral(":/strings/messages.tsv"));
        // A build without the table looks where the client is installed:
        // beside the program's folder, then at the install prefix.
        const QString programFolder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
        const QStringList folders =
            qv::platform::installedFolders(programFolder, QString::fromLatin1(qv::platform::kStringsFolder));
        for (const QString& folder : folders) {
            if (!t.isEmpty())
                break;
            t = readTable(folder + QStringLiteral("/messages.tsv"));
        }
        if (t.isEmpty())
            t = readTable(QStringLiteral(QV_SOURCE_RESOURCES "/strings/messages.tsv"));
        return t;
    }();
    return table;
}

// Atomic, so one thread may switch it while others look up texts.
std::atomic<bool> g_pack{false};

} // namespace

void xfSetResourceStringPack(bool installed)
{
    g_pack = installed;
}

QString xfLoadResourceString(int id)
{
    // A language pack translates a message by its number (context
    // "messages"); the table's Italian text is the program's own.
    if (g_pack && QCoreApplication::instance()) {
        const QByteArray key = QByteArray::number(id);
        const QString translated = QCoreApplication::translate("messages", key.constData());
        // Qt returns the source text when it has no translation, so getting the number back means
        // the pack lacks this message.
        if (!translated.isEmpty() && translated != QLatin1String(key))
            return translated;
    }
    return stringTable().value(id);
}

QString xfLoadResourceString(int id, const char* fallback)
{
    const QString text = xfLoadResourceString(id);
    return text.isEmpty() ? QString::fromUtf8(fallback) : text;
}

QString xfLoadResourceString(int id, const QString& fallback)
{
    const QString text = xfLoadResourceString(id);
    return text.isEmpty() ? fallback : text;
}

QString xfFormatMessageText(const QString& pattern, const QStringList& arguments)
{
    QString out;
    // Only "%s" advances this index; numbered places leave it alone. "%1 %s" with the arguments
    // "a" and "b" therefore gives "a a".
    qsizetype next = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c != QLatin1Char('%') || i + 1 >= pattern.size()) {
            out += c;
            continue;
        }
        const QChar k = pattern.at(i + 1);
        if (k == QLatin1Char('s')) {
            out += next < arguments.size() ? arguments.at(next) : QString();
            ++next;
            ++i;
        } else if (k >= QLatin1Char('1') && k <= QLatin1Char('9')) {
            const qsizetype n = k.unicode() - '1';
            out += n < arguments.size() ? arguments.at(n) : QString();
            ++i;
        } else if (k == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
        } else {
            // Only the "%" is copied here; the next pass handles the character after it, so "%d"
            // stays as written.
            out += c;
        }
    }
    return out;
}
