#pragma once

#include <QString>

#include <functional>

// The product's LOG folder comes from the product folders, which sit above
// this class in the start-up order; the environment installs the provider.
// With none installed the folder is empty and a log without a folder of its
// own writes nothing.
using xfLogFolderProvider = std::function<QString()>;
void xfSetLogFolderProvider(xfLogFolderProvider provider);

// The writer of one log line (the setup's log line writer can take over).
// The default writes "dd/mm/yy hh:mm:ss <text>" per line, creating the
// file's folder; a file that cannot be opened is skipped silently.
using xfLogLineWriter = std::function<void(const QString& path, const QString& text)>;
void xfSetLogLineWriter(xfLogLineWriter writer);
void xfWriteModuleLogLine(const QString& path, const QString& text);

// A log file per program in the product's LOG folder, with a level filter.
class xfModuleLog
{
public:
    // `file`: a null string for "<LOG folder>/<program title>.log", a bare
    // file name for that name in the LOG folder, or a path of its own.
    explicit xfModuleLog(const QString& file = QString());

    void SetFile(const QString& file);
    // Writes `text` as one line when `level` is at most the object's level.
    void Log(int level, const QString& text) const;

    void SetLevel(int level) { m_level = level; }
    int GetLevel() const { return m_level; }
    QString GetPath() const { return m_path; }
    QString GetFolder() const { return m_folder; }

private:
    QString m_path;
    QString m_reserved;
    QString m_folder;
    int m_level = 99;
    QString m_logFolder;
    QString m_defaultPath;
};
