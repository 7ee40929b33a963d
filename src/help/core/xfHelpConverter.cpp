/*
 * Runs an external document converter and judges the outcome by marker files instead of the exit
 * code. A fresh temporary file supplies the base name for both markers; the program gets their
 * names as arguments, and the runner then looks for them in the source's folder. The process is
 * awaited in steps up to a limit and killed after it, and the temporary file and markers are
 * removed on the way out.
 */
#include "help/core/xfHelpConverter.h"

#include "foundation/xfFileHelpers.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

xfHelpConverterMarkers xfHelpMarkersFor(const QString& sourcePath, const QString& tempFile)
{
    const QString name = QFileInfo(tempFile).fileName();
    // The dot stays in the base: "@HL1.tmp" gives "@HL1.", hence "@HL1.rdy" and "@HL1.err".
    const QString base = name.left(name.lastIndexOf(QLatin1Char('.')) + 1);
    const QString folder = QFileInfo(sourcePath).absolutePath();
    xfHelpConverterMarkers m;
    m.m_readyName = base + QLatin1String("rdy");
    m.m_errorName = base + QLatin1String("err");
    m.m_readyPath = folder + QLatin1Char('/') + m.m_readyName;
    m.m_errorPath = folder + QLatin1Char('/') + m.m_errorName;
    return m;
}

QStringList xfHelpConverterArguments(const QString& sourcePath, const QString& outputPath,
                                     const xfHelpConverterMarkers& markers)
{
    // The markers are passed as bare names, while the runner uses their full paths. Each option
    // and its value form one argument, so blanks in a path need no quoting.
    return {QLatin1String("/F") + sourcePath, QLatin1String("/O") + outputPath, QLatin1String("/R") + markers.m_readyName,
            QLatin1String("/E") + markers.m_errorName};
}

int xfHelpConverterPollInterval(xfHelpConversion direction)
{
    return direction == xfHelpConversion::ToHtml ? 500 : 1000;
}

int xfHelpConverterPollCount(xfHelpConversion direction)
{
    return direction == xfHelpConversion::ToHtml ? 120 : 60;
}

bool xfRunHelpConverter(const QString& program, const QString& sourcePath, const QString& outputPath,
                        xfHelpConversion direction, int limitMs)
{
    if (program.isEmpty())
        return false;
    QString temp;
    xfGetTempFileName(temp, QStringLiteral("@HL"));
    if (temp.isEmpty())
        return false;
    const xfHelpConverterMarkers markers = xfHelpMarkersFor(sourcePath, temp);

    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, xfHelpConverterArguments(sourcePath, outputPath, markers));
    bool finished = false;
    if (process.waitForStarted()) {
        const int interval = xfHelpConverterPollInterval(direction);
        int polls = xfHelpConverterPollCount(direction);
        // Rounded up to whole steps: a limit of 1200 ms at 500 ms makes 3 polls, so up to 1500 ms.
        // A limit of 200 ms makes one poll, which the step below shortens to 200 ms.
        if (limitMs >= 0)
            polls = std::max(1, (limitMs + interval - 1) / interval);
        const int step = limitMs >= 0 ? std::min(interval, std::max(1, limitMs)) : interval;
        // The state is tested first because waitForFinished() returns false for a process that has
        // already ended.
        for (int i = 0; i < polls && !finished; ++i)
            finished = process.state() == QProcess::NotRunning || process.waitForFinished(step);
        if (!finished) {
            process.kill();
            process.waitForFinished();
        }
    }
    // The temporary file only lent its name to the markers and goes whether or not the program
    // started.
    QFile::remove(temp);

    const QFileInfo ready(markers.m_readyPath);
    // A marker left by a converter that had to be killed does not count as success.
    const bool ok = finished && ready.exists() && ready.isFile() && !ready.isSymLink();
    // exists() follows links and is false for a dangling one, so isSymLink() is asked as well to
    // remove that too.
    if (ready.exists() || ready.isSymLink())
        QFile::remove(markers.m_readyPath);
    if (QFileInfo::exists(markers.m_errorPath) || QFileInfo(markers.m_errorPath).isSymLink())
        QFile::remove(markers.m_errorPath);
    return ok;
}
