#pragma once

#include "environment/xfHostListCache.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

class xfQuovane400Session;

// One parameter of a host command (element V1 to V10).
struct xfQvCmdParameter
{
    int LF = 0;
    int LT = 0;
    int D = 0;
    int LO = 0;
    QString namesText; // N as sent
    QString T;
    QString M;
    QStringList conditions; // R, split at " AND " / " OR "
    QStringList connectors;
    QStringList names;      // N split at ";"
    int decimalPoint = 0;   // 1 unless DT is present and is not "."
    int placeholderMode = 0;
};

// One host command of "qvcmd.xml" or "qsfqrte.xml".
struct xfQvCmd
{
    static constexpr int kMaxParameters = 10;

    std::array<xfQvCmdParameter, kMaxParameters> m_parameters;
    // Elements whose name begins with "V", counted even beyond ten; readers
    // of the parameter records use ParameterCount().
    int m_parameterCount = 0;
    int m_id = 0;
    int m_EXSYS = 0;
    int m_EXMOD = 0;
    QString m_language, m_user, m_group, m_LIBC, m_LIBP, m_LIBR;
    QString m_command, m_displayFileLibrary, m_displayFiles, m_text, m_commandKey;
    QString m_commandBefore, m_commandAfter, m_status, m_icon, m_category;
    QString m_drillField, m_drillColumn, m_drillFunction;
    std::array<int, 6> m_QVCA{};
    QString m_QVADD;
    QStringList m_displayFileList;
    int m_percentCount = 0;
    int m_ampersandCount = 0;
    int m_useState = 0;
    int m_useFlag = 1;

    // The parameter records in use: the count, bounded by ten.
    int ParameterCount() const { return qBound(0, m_parameterCount, kMaxParameters); }
};

using xfQvCmdList = std::vector<xfQvCmd*>;

// The host commands of the signed-on session: "qvcmd.xml" (per library)
// and "qsfqrte.xml" (per user), both fetched when the file is not from
// today or when forced, filed by category. Command ids run from 15000 over
// both files. Held by the environment.
class xfQvCmdMap
{
public:
    explicit xfQvCmdMap(const QString& name = QString()) : m_name(name) {}

    // 0 with nothing loaded while the environment's command-loading switch
    // is set; else 1 when the file was read.
    int LoadCommands(const xfHostListFetch& fetch, const QString& library, bool force);
    int LoadFQCommands(const xfHostListFetch& fetch, bool force);
    // GETQVCMD / GETFQCMD over the session with the current configuration.
    int LoadCommands(xfQuovane400Session& session, const QString& library, const QString& user,
                     const QString& application, bool force);
    int LoadFQCommands(xfQuovane400Session& session, bool force);
    static void FormatCommandsPath(QString& path, const QString& library);
    static void FormatFQCommandsPath(QString& path);
    int LoadXmlFile(const QString& path);

    void RemoveAll();
    // Keeps the commands of categories "8" and "9", removes every other.
    void RemoveLoadedCommands();

    static void SplitRule(const QString& rule, QStringList& conditions, QStringList& connectors);
    // Pieces of at most 1024 characters (a longer one is cut); empty pieces
    // kept; no piece after a trailing separator.
    static void SplitList(const QString& text, const QString& separator, QStringList& items);

    const xfQvCmd* Lookup(const QString& key) const { return m_map.value(key, nullptr); }

    QString m_name;
    QString m_commandsPath;
    QString m_fqCommandsPath;
    std::vector<std::unique_ptr<xfQvCmd>> m_all;
    xfQvCmdList m_category1, m_category5, m_category3, m_category89, m_category2;
    QHash<QString, xfQvCmd*> m_map;
    int m_runningNumber = 0;

private:
    void AddCommand(std::unique_ptr<xfQvCmd> command);
    static void ReadParameter(xfQvCmd& command, const struct _xmlNode* element);
    static void CountPlaceholders(xfQvCmd& command);
};

// The environment's command map (created on first use).
xfQvCmdMap& xfGetCommandMap();
