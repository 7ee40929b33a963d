// qv-convert: turns an office document into an HTML page or another office
// format for the client, with LibreOffice.
//
//   qv-convert /F<source> [/O<output>] /R<ready marker> /E<error marker> [/C0]
//
// The output's extension chooses the format (".HTM" or ".HTML" a page,
// ".DOC", ".XLS", ".PPT" or ".PPS" the office formats, any other the
// extension itself); without /O the source is converted into its own format
// in place (/C0, a document brought to the current form of its format).
// The files a page needs besides itself (its pictures) go into the page's
// companion folder "<page>_file", and the page names them there.
//
// When it ends the program leaves one of the two markers, plain file names,
// in the source's folder: the ready marker when the output is whole, the
// error marker otherwise. LibreOffice ("soffice", or the program the
// QV_SOFFICE variable names) runs from an argument list, never a shell,
// with a profile of its own in a private folder that is removed after the
// run; its macro security is left as it stands.
//
// Exit status: 0 converted, 1 the conversion failed, 2 wrong usage (no
// marker can be written then), 3 LibreOffice not found.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>

namespace {

struct Arguments
{
    QString source;
    QString output;
    QString ready;
    QString error;
    bool inPlace = false;
};

// A marker is a plain file name: it is written beside the source.
bool plainName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".")
           && name != QLatin1String("..");
}

bool parse(const QStringList& args, Arguments& out)
{
    for (const QString& a : args) {
        const QString value = a.mid(2);
        if (a.startsWith(QLatin1String("/F")))
            out.source = value;
        else if (a.startsWith(QLatin1String("/O")))
            out.output = value;
        else if (a.startsWith(QLatin1String("/R")))
            out.ready = value;
        else if (a.startsWith(QLatin1String("/E")))
            out.error = value;
        else if (a == QLatin1String("/C0"))
            out.inPlace = true;
        else
            return false;
    }
    return !out.source.isEmpty() && plainName(out.ready) && plainName(out.error);
}

// The LibreOffice filter of an output extension (upper case, no dot).
QString filterOf(const QString& extension)
{
    if (extension == QLatin1String("HTM") || extension == QLatin1String("HTML"))
        return QStringLiteral("html");
    if (extension == QLatin1String("DOC"))
        return QStringLiteral("doc:MS Word 97");
    if (extension == QLatin1String("XLS"))
        return QStringLiteral("xls:MS Excel 97");
    if (extension == QLatin1String("PPT") || extension == QLatin1String("PPS"))
        return QStringLiteral("ppt:MS PowerPoint 97");
    return extension.toLower();
}

QString office()
{
    const QString named = qEnvironmentVariable("QV_SOFFICE");
    if (!named.isEmpty())
        return QFileInfo(named).isExecutable() ? named : QString();
    for (const char* name : {"soffice", "libreoffice"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty())
            return found;
    }
    return {};
}

bool writeMarker(const QString& path)
{
    QFile::remove(path);
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::NewOnly);
}

// Moves a converted page and the files it needs into place: the page to
// `output`, every other file into the companion folder, the page's
// references to them rewritten.
bool placePage(const QString& page, const QStringList& extras, const QString& output)
{
    QFile in(page);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QByteArray html = in.readAll();
    const QFileInfo target(output);
    const QString companionName = target.completeBaseName() + QStringLiteral("_file");
    const QString companion = target.absolutePath() + QLatin1Char('/') + companionName;
    if (!extras.isEmpty()) {
        QDir().mkpath(companion);
        for (const QString& extra : extras) {
            const QString name = QFileInfo(extra).fileName();
            QFile::remove(companion + QLatin1Char('/') + name);
            if (!QFile::copy(extra, companion + QLatin1Char('/') + name))
                return false;
            html.replace("\"" + QUrl::toPercentEncoding(name, "()") + "\"",
                         "\"" + QUrl::toPercentEncoding(companionName, "()") + "/" + QUrl::toPercentEncoding(name, "()")
                             + "\"");
            html.replace("\"" + name.toUtf8() + "\"", "\"" + companionName.toUtf8() + "/" + name.toUtf8() + "\"");
        }
    }
    QSaveFile out(output);
    if (!out.open(QIODevice::WriteOnly) || out.write(html) != html.size())
        return false;
    return out.commit();
}

int convert(const Arguments& a, QString& why)
{
    const QFileInfo source(a.source);
    if (!source.isFile()) {
        why = QStringLiteral("no source file");
        return 1;
    }
    const QString program = office();
    if (program.isEmpty()) {
        why = QStringLiteral("LibreOffice not found");
        return 3;
    }
    const QString output = a.output.isEmpty() ? source.absoluteFilePath() : QFileInfo(a.output).absoluteFilePath();
    const QString extension = QFileInfo(output).suffix().toUpper();
    const bool page = extension == QLatin1String("HTM") || extension == QLatin1String("HTML");

    QTemporaryDir work; // 0700, removed with everything in it
    if (!work.isValid()) {
        why = QStringLiteral("no private folder");
        return 1;
    }
    const QString profile = work.filePath(QStringLiteral("profile"));
    const QString outFolder = work.filePath(QStringLiteral("out"));
    const QString inFolder = work.filePath(QStringLiteral("in"));
    QDir().mkpath(outFolder);
    QDir().mkpath(inFolder);
    // The source is converted from a copy, so that an in-place conversion
    // never reads the file it writes, and a name LibreOffice would take for
    // an option stays a plain name.
    const QString copy = inFolder + QStringLiteral("/document.") + source.suffix().toLower();
    if (!QFile::copy(source.absoluteFilePath(), copy)) {
        why = QStringLiteral("source not readable");
        return 1;
    }
    QProcess office;
    office.setProcessChannelMode(QProcess::MergedChannels);
    office.setStandardOutputFile(QProcess::nullDevice());
    office.start(program, {QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--nolockcheck"),
                           QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                           QStringLiteral("--convert-to"), filterOf(extension), QStringLiteral("--outdir"), outFolder,
                           copy});
    if (!office.waitForStarted() || !office.waitForFinished(110000) || office.exitStatus() != QProcess::NormalExit
        || office.exitCode() != 0) {
        office.kill();
        office.waitForFinished();
        why = QStringLiteral("LibreOffice failed");
        return 1;
    }
    const QFileInfoList made = QDir(outFolder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    QString result;
    QStringList extras;
    for (const QFileInfo& f : made) {
        if (f.isSymLink())
            continue;
        if (f.completeBaseName() == QLatin1String("document") && result.isEmpty())
            result = f.absoluteFilePath();
        else
            extras << f.absoluteFilePath();
    }
    if (result.isEmpty() || QFileInfo(result).size() == 0) {
        why = QStringLiteral("no output");
        return 1;
    }
    if (page)
        return placePage(result, extras, output) ? 0 : 1;
    QFile in(result);
    QSaveFile out(output);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) {
        why = QStringLiteral("output not writable");
        return 1;
    }
    const QByteArray bytes = in.readAll();
    if (out.write(bytes) != bytes.size() || !out.commit()) {
        why = QStringLiteral("output not written");
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Arguments a;
    if (!parse(app.arguments().mid(1), a)) {
        std::fprintf(stderr, "usage: qv-convert /F<source> [/O<output>] /R<ready> /E<error> [/C0]\n");
        return 2;
    }
    const QString folder = QFileInfo(a.source).absolutePath();
    QString why;
    const int status = convert(a, why);
    if (status != 0) {
        std::fprintf(stderr, "qv-convert: %s\n", qPrintable(why));
        writeMarker(folder + QLatin1Char('/') + a.error);
        return status;
    }
    return writeMarker(folder + QLatin1Char('/') + a.ready) ? 0 : 1;
}
