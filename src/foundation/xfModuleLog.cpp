/*
 * Writes log lines to a file, with the folder and the writing itself replaceable through two
 * process-wide hooks under one mutex. A log object asks for the folder once, when it is built, so
 * a provider installed later does not affect it. Log filters by level and hands path and text to
 * the installed writer, or to the default one, which opens and closes the file for each line.
 */
#include "foundation/xfModuleLog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <mutex>

namespace {

std::mutex g_hookMutex;
xfLogFolderProvider g_folderProvider;
xfLogLineWriter g_lineWriter;

constexpr int kMaxLine = 4095;

void defaultWriter(const QString& path, const QString& text)
{
    // An empty path is what a log without a folder ends up with; a relative one would depend on
    // the working directory.
    if (path.isEmpty() || QFileInfo(path).isRelative())
        return;
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    QByteArray line = QString::asprintf("%02d/%02d/%02d %02d:%02d:%02d ", d.day(), d.month(), d.year() % 100,
                                        t.hour(), t.minute(), t.second())
                          .toLatin1();
    line += text.toLocal8Bit();
    // The time stamp takes 18 of the 4095 bytes, leaving 4077 for the text; the line break comes
    // on top.
    line.truncate(kMaxLine);
    line += '\n';
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write(line);
}

QString logFolder()
{
    // Copied under the lock and called after its release, so a provider may use these functions
    // itself without blocking on the mutex.
    xfLogFolderProvider provider;
    {
        std::lock_guard lock(g_hookMutex);
        provider = g_folderProvider;
    }
    return provider ? provider() : QString();
}

QString joined(const QString& folder, const QString& name)
{
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
}

} // namespace

void xfSetLogFolderProvider(xfLogFolderProvider provider)
{
    std::lock_guard lock(g_hookMutex);
    g_folderProvider = std::move(provider);
}

void xfSetLogLineWriter(xfLogLineWriter writer)
{
    std::lock_guard lock(g_hookMutex);
    g_lineWriter = std::move(writer);
}

void xfWriteModuleLogLine(const QString& path, const QString& text)
{
    xfLogLineWriter writer;
    {
        std::lock_guard lock(g_hookMutex);
        writer = g_lineWriter;
    }
    if (writer)
        writer(path, text);
    else
        defaultWriter(path, text);
}

xfModuleLog::xfModuleLog(const QString& file)
{
    m_logFolder = logFolder();
    if (!m_logFolder.isEmpty())
        QDir().mkpath(m_logFolder);
    const QString title = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    m_defaultPath = joined(m_logFolder, (title.isEmpty() ? QStringLiteral("quovane400") : title) + QStringLiteral(".log"));
    m_level = 99;
    // Comes last because SetFile reads the log folder and the default path.
    SetFile(file);
}

void xfModuleLog::SetFile(const QString& file)
{
    m_folder = m_logFolder;
    if (file.isNull()) {
        m_path = m_defaultPath;
        return;
    }
    // The later of the two separators counts: "/tmp/x/a.log" is cut at 6, giving the folder
    // "/tmp/x".
    const qsizetype cut = std::max(file.lastIndexOf(QLatin1Char('/')), file.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0) {
        m_path = file;
        m_folder = file.left(cut);
    } else {
        m_path = joined(m_logFolder, file);
    }
}

void xfModuleLog::Log(int level, const QString& text) const
{
    if (level <= m_level)
        xfWriteModuleLogLine(m_path, text);
}
