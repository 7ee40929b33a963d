#pragma once

#include "environment/xfHostListCache.h"

#include <QList>
#include <QPair>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

// One record of a query answer: its visible fields in order, (name, value).
using xfQueryRecord = QList<QPair<QString, QString>>;
// Reads a query answer file's "RECORDS" format (hidden fields skipped);
// false when the file is not one. The query subsystem installs the reader;
// with none installed every answer reads as holding no records.
using xfQueryAnswerReader = std::function<bool(const QString& path, std::vector<xfQueryRecord>& records)>;
void xfSetQueryAnswerReader(xfQueryAnswerReader reader);
bool xfReadQueryAnswer(const QString& path, std::vector<xfQueryRecord>& records);

// Runs an SQL query on the host with its answer written to `target`; more
// than 0 on success. Empty when no gateway session could be connected.
using xfSqlQueryRunner = std::function<int(const QString& query, const QString& target)>;

// One row of an icon answer.
struct xfLibraryFKeyIcon
{
    QString m_user, m_company, m_group, m_customLanguage, m_language, m_rule;
    int m_attributeType = 0;
    int m_priority = 0;
    void CopyFrom(const xfLibraryFKeyIcon& other) { *this = other; }
};

// The function-key icons of one library, from the attribute tables QVATR
// and QVATRC: the extended series (types 8000-8024, entries 0-24) when the
// library defines any, else the key series (types 5112-5123 and their
// shifted forms, entries 1-24). The answers are cached per library under
// the day test.
class xfLibraryFKeyIcons
{
public:
    static constexpr int kEntries = 25;

    explicit xfLibraryFKeyIcons(const QString& library);

    // Over a gateway session of its own (SQL queries, 60 polls).
    void Load();
    void Load(const xfSqlQueryRunner& runQuery);
    int Load8000Icons(const xfSqlQueryRunner& runQuery);
    void LoadKeyIcons(const xfSqlQueryRunner& runQuery);

    QString GetIconName(unsigned int i) const;
    int GetIconSize(unsigned int i) const;
    int GetIconFlag(unsigned int i) const;
    bool IsExtendedMode() const { return m_extendedMode != 0; }

    // The three queries, with the current session configuration's language
    // and group, the current information system and the signed-on user;
    // every quoted value has its apostrophes doubled.
    QString ExtendedQuery() const;
    QString StandardQuery() const;
    QString CustomQuery() const;

    const QString& KeyFilePath() const { return m_keyFilePath; }
    const QString& CustomFilePath() const { return m_customFilePath; }
    const QString& ExtendedFilePath() const { return m_extendedFilePath; }

private:
    enum class RowKind { Standard, Custom, Extended };
    // Reads an answer into `rows` (slots of kEntries); true when it had at
    // least one record.
    bool ReadRows(const QString& path, RowKind kind, std::array<std::unique_ptr<xfLibraryFKeyIcon>, kEntries>& rows);
    void Resolve(int position, const xfLibraryFKeyIcon& row);

    std::array<QString, kEntries> m_names;
    std::array<int, kEntries> m_sizes;
    std::array<int, kEntries> m_flags;
    QString m_library;
    QString m_keyFilePath;
    QString m_customFilePath;
    QString m_extendedFilePath;
    std::array<std::unique_ptr<xfLibraryFKeyIcon>, kEntries> m_standardRows;
    std::array<std::unique_ptr<xfLibraryFKeyIcon>, kEntries> m_customRows;
    int m_extendedMode = 0;
};
