#include "environment/ui/xfShellExecute.h"

#include "environment/xfTrace.h"
#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfResourceStrings.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

constexpr int kSuccess = 33;
constexpr int kNotFound = 2;
constexpr int kAccessDenied = 5;
constexpr int kNoAssociation = 31;

// Shell results that show a message, with the message of each.
struct ResultMessage {
    int result;
    int message;
};
constexpr ResultMessage kResultMessages[] = {
    {5, 57415},  {8, 57421},  {11, 57414}, {26, 57422}, {27, 57416},
    {28, 57418}, {29, 57423}, {30, 57417}, {31, 57420}, {32, 57419},
};

int report(int result)
{
    for (const ResultMessage& r : kResultMessages)
        if (r.result == result) {
            xfMessageBox(xfLoadResourceString(r.message), xfMbOk | xfMbIconError);
            break;
        }
    return result;
}

bool isProgramFile(const QFileInfo& info)
{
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
    };
    if (programSuffixes.contains(info.suffix().toLower()))
        return true;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    for (const char* kind : {"application/x-executable", "application/x-sharedlib", "application/x-shellscript",
                             "application/x-desktop", "application/x-ms-dos-executable", "application/x-msdownload",
                             "text/x-python", "application/x-perl", "text/x-script"})
        if (type.inherits(QString::fromLatin1(kind)))
            return true;
    return false;
}

// The address the desktop gets for `file`; empty when it is refused.
QUrl desktopUrl(const QString& file)
{
    const QString text = file.trimmed();
    if (text.isEmpty())
        return {};
    if (text.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        return QUrl(QStringLiteral("http://") + text);
    const QUrl url(text);
    const QString scheme = url.scheme().toLower();
    if (scheme.size() > 1) {
        static const QStringList addresses = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("ftp"),
                                              QStringLiteral("mailto"), QStringLiteral("tel")};
        if (addresses.contains(scheme))
            return url;
        if (scheme == QLatin1String("file") && url.isLocalFile())
            return isProgramFile(QFileInfo(url.toLocalFile())) ? QUrl() : url;
        return {};
    }
    return isProgramFile(QFileInfo(text)) ? QUrl() : QUrl::fromLocalFile(QFileInfo(text).absoluteFilePath());
}

} // namespace

bool xfDesktopMayOpen(const QString& file)
{
    return desktopUrl(file).isValid();
}

int xfShellExecute(QWidget* window, const QString& verb, const QString& file, const QString& parameters,
                   const QString& folder, int show)
{
    (void)window;
    (void)folder;
    (void)show;
    xfTrace(QStringLiteral("xfShellExecute(%1, %2)").arg(verb, file));
    const QUrl url = desktopUrl(file);
    if (!url.isValid())
        return report(kAccessDenied);
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile()))
        return kNotFound;
    if (verb.compare(QLatin1String("print"), Qt::CaseInsensitive) == 0) {
        // Printing a document: the desktop's print spooler, with the file
        // as its one argument.
        const QString lp = QStandardPaths::findExecutable(QStringLiteral("lp"));
        if (lp.isEmpty() || !url.isLocalFile())
            return report(kNoAssociation);
        QStringList arguments;
        if (!parameters.isEmpty())
            arguments << parameters;
        arguments << QStringLiteral("--") << url.toLocalFile();
        return QProcess::startDetached(lp, arguments) ? kSuccess : report(kNoAssociation);
    }
    return QDesktopServices::openUrl(url) ? kSuccess : report(kNoAssociation);
}
