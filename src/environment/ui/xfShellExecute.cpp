/*
 * Asks the desktop to open or print a target and answers in shell-style codes. The URL from the
 * open policy is the gate: an invalid one ends the call before the file check, the print command
 * or the desktop sees it. Failures with a message pass through report, which shows it and hands
 * the code back.
 */
#include "environment/ui/xfShellExecute.h"

#include "environment/xfTrace.h"
#include "foundation/xfDesktopOpenPolicy.h"
#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfResourceStrings.h"

#include <QDesktopServices>
#include <QFileInfo>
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

} // namespace

bool xfDesktopMayOpen(const QString& file)
{
    return xfDesktopOpenUrl(file).isValid();
}

int xfShellExecute(QWidget* window, const QString& verb, const QString& file, const QString& parameters,
                   const QString& folder, int show)
{
    (void)window;
    (void)folder;
    (void)show;
    xfTrace(QStringLiteral("xfShellExecute(%1, %2)").arg(verb, file));
    const QUrl url = xfDesktopOpenUrl(file);
    if (!url.isValid())
        return report(kAccessDenied);
    // A missing local file answers 2 without going through report, and kResultMessages has no
    // entry for 2, so no message appears here.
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
        // The "--" ends the options, so a path starting with a dash is still taken as a file name.
        arguments << QStringLiteral("--") << url.toLocalFile();
        // Success means only that the print command started; its outcome is not awaited.
        return QProcess::startDetached(lp, arguments) ? kSuccess : report(kNoAssociation);
    }
    return QDesktopServices::openUrl(url) ? kSuccess : report(kNoAssociation);
}
