/*
 * Builds up to 25 icon slots (path, size, flag) for one library from SQL answers kept as cache
 * files. Load tries the extended series first and falls back to the key series only when that
 * yields no record. In both, a stale file is fetched again, ReadRows sorts its records into slots,
 * and Resolve turns each winning row's rule into an icon. The getters read those slots, and the
 * mode set by Load8000Icons decides how their index is counted, so Load has to run before them.
 * Answer files are parsed through a process-wide reader that must be installed beforehand.
 */
#include "environment/xfLibraryFKeyIcons.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfSessionConfig.h"
#include "environment/xfGatewayNames.h"
#include "model/xfAttribute.h"
#include "model/xfKeyAttributes.h"

#include <mutex>

namespace {

// A function-local static is built on first use, so the reader can be installed even while other
// static objects are still being constructed.
std::mutex& readerMutex()
{
    static std::mutex m;
    return m;
}
xfQueryAnswerReader& readerSlot()
{
    static xfQueryAnswerReader reader;
    return reader;
}

// Ten blanks are the column value of a row that is not tied to one language, company, user or
// group.
const QString kBlank10 = QStringLiteral("          ");

// Carries the ORDER BY as well, so it has to stay the last piece of a query. With no session
// language the condition is dropped and rows of every language come back.
QString languageFilter()
{
    const QString language = xfCurrentSessionConfig().QVLANGID;
    QString filter;
    if (!language.isEmpty())
        filter = QStringLiteral(" AND (XFLANG = '%1' OR XFLANG = '%2')").arg(xfQuoteLiteralText(language), kBlank10);
    return filter + QStringLiteral(" ORDER BY XFATYP ");
}

// Removes leading spaces only. QString::trimmed() would also take trailing blanks and tabs, which
// stay part of the rule here.
QString trimLeft(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && s.at(i) == QLatin1Char(' '))
        ++i;
    return s.mid(i);
}

} // namespace

void xfSetQueryAnswerReader(xfQueryAnswerReader reader)
{
    std::lock_guard<std::mutex> lock(readerMutex());
    readerSlot() = std::move(reader);
}

bool xfReadQueryAnswer(const QString& path, std::vector<xfQueryRecord>& records)
{
    // The reader is copied under the lock and called after its release, so a long parse does not
    // block other threads and a reader may itself install another one without deadlock.
    xfQueryAnswerReader reader;
    {
        std::lock_guard<std::mutex> lock(readerMutex());
        reader = readerSlot();
    }
    return reader ? reader(path, records) : false;
}

xfLibraryFKeyIcons::xfLibraryFKeyIcons(const QString& library) : m_library(library)
{
    // These defaults remain for a slot without a usable row: empty name, size 16, flag 1. With an
    // empty library the three paths stay empty too, and ReadRows answers false for an empty path.
    m_sizes.fill(16);
    m_flags.fill(1);
    if (!m_library.isEmpty()) {
        m_keyFilePath = xfFormatHostListPath(QStringLiteral("sFIcons.xml"), m_library);
        m_customFilePath = xfFormatHostListPath(QStringLiteral("cFIcons.xml"), m_library);
        m_extendedFilePath = xfFormatHostListPath(QStringLiteral("s8000FIcons.xml"), m_library);
    }
}

QString xfLibraryFKeyIcons::ExtendedQuery() const
{
    return QStringLiteral("SELECT XFLANG, XFATYP, XFRULE FROM %1/QVATR WHERE XFOBJN = '*ALL' AND XFATYP BETWEEN 8000 "
                          "AND 8024 %2")
        .arg(m_library, languageFilter());
}

QString xfLibraryFKeyIcons::StandardQuery() const
{
    return QStringLiteral("SELECT XFLANG, XFATYP, XFRULE FROM %1/QVATR WHERE XFOBJN = '*ALL' AND XFATYP BETWEEN 5112 "
                          "AND 5123 %2")
        .arg(m_library, languageFilter());
}

// Needs an existing environment, as the information system and the user are read from it. Each
// column accepts either blank or the current value, so general and specific rows both come back
// and ReadRows picks between them by priority.
QString xfLibraryFKeyIcons::CustomQuery() const
{
    const xfSessionConfig& config = xfCurrentSessionConfig();
    xf400EnvironmentControl* env = xfGetEnvironment();
    // Each OR pair gets its own parentheses because AND binds tighter in SQL. The values go
    // through the multi-argument arg(), which substitutes in one pass, so a "%1" inside a value is
    // not taken for a placeholder.
    const QString filter =
        QStringLiteral(" AND (%1) AND (%2) AND (%3) AND (%4) ")
            .arg(QStringLiteral(" XFCOMP = '%1' OR XFCOMP = '%2' ")
                     .arg(kBlank10, xfQuoteLiteralText(env->GetInformationSystem())),
                 QStringLiteral(" XFUSER = '%1' OR XFUSER = '%2' ").arg(kBlank10, xfQuoteLiteralText(env->GetUser())),
                 QStringLiteral(" XFGRP  = '%1' OR XFGRP  = '%2' ").arg(kBlank10, xfQuoteLiteralText(config.QVGRPID)),
                 QStringLiteral(" XFLANG = '%1' OR XFLANG = '%2' ")
                     .arg(kBlank10, xfQuoteLiteralText(config.QVLANGID)))
        + QStringLiteral(" ORDER BY XFATYP ");
    return QStringLiteral("SELECT XFCOMP, XFLANG, XFUSER, XFGRP, XFATYP, XFRULE FROM %1/QVATRC WHERE XFOBJN = '*ALL' "
                          "AND XFATYP BETWEEN 5112 AND 5123 %2")
        .arg(m_library, filter);
}

void xfLibraryFKeyIcons::Load(const xfSqlQueryRunner& runQuery)
{
    // The library names a cache folder and goes into the queries: only an
    // IBM i name is used.
    if (m_library.isEmpty() || !xfIsValidIbmiName(m_library))
        return;
    if (!Load8000Icons(runQuery))
        LoadKeyIcons(runQuery);
}

int xfLibraryFKeyIcons::Load8000Icons(const xfSqlQueryRunner& runQuery)
{
    // Without a runner the file on disk is read as it stands, whatever its age, so extended icons
    // can still appear with no connection.
    if (!xfIsCacheFileCurrent(m_extendedFilePath) && runQuery) {
        const QString query = ExtendedQuery();
        xfFetchHostList(m_extendedFilePath, [&](const QString& target) { return runQuery(query, target); });
    }
    std::array<std::unique_ptr<xfLibraryFKeyIcon>, kEntries> rows;
    if (ReadRows(m_extendedFilePath, RowKind::Extended, rows)) {
        for (int p = 0; p < kEntries; ++p)
            if (rows[size_t(p)])
                Resolve(p, *rows[size_t(p)]);
        // One record is enough to switch the mode, even if no row gave an icon. Load then skips
        // the key series.
        m_extendedMode = 1;
    }
    return m_extendedMode;
}

void xfLibraryFKeyIcons::LoadKeyIcons(const xfSqlQueryRunner& runQuery)
{
    if (!runQuery)
        return; // no connection: the key series is not loaded in this run
    if (!xfIsCacheFileCurrent(m_keyFilePath)) {
        const QString query = StandardQuery();
        xfFetchHostList(m_keyFilePath, [&](const QString& target) { return runQuery(query, target); });
    }
    // The result is ignored on purpose of the merge below: either answer may be empty, and its
    // slots then simply stay null.
    ReadRows(m_keyFilePath, RowKind::Standard, m_standardRows);
    if (!xfIsCacheFileCurrent(m_customFilePath)) {
        const QString query = CustomQuery();
        xfFetchHostList(m_customFilePath, [&](const QString& target) { return runQuery(query, target); });
    }
    ReadRows(m_customFilePath, RowKind::Custom, m_customRows);
    // The key series fills 24 slots, twelve plain and twelve shifted; slot 24 belongs to the
    // extended series. A custom row beats the standard row of its slot whatever their priorities,
    // and the standard one is not consulted even if the custom value is empty.
    for (int p = 0; p < 24; ++p) {
        if (m_customRows[size_t(p)])
            Resolve(p, *m_customRows[size_t(p)]);
        else if (m_standardRows[size_t(p)])
            Resolve(p, *m_standardRows[size_t(p)]);
    }
    // The rows are needed only for the merge. Left in place, they would compete by priority with
    // the rows of a later load.
    for (auto& r : m_standardRows)
        r.reset();
    for (auto& r : m_customRows)
        r.reset();
}

bool xfLibraryFKeyIcons::ReadRows(const QString& path, RowKind kind,
                                  std::array<std::unique_ptr<xfLibraryFKeyIcon>, kEntries>& rows)
{
    std::vector<xfQueryRecord> records;
    if (path.isEmpty() || !xfReadQueryAnswer(path, records))
        return false;
    for (const xfQueryRecord& record : records) {
        auto row = std::make_unique<xfLibraryFKeyIcon>();
        bool shifted = false;
        for (const auto& [name, value] : record) {
            if (name == QLatin1String("XFLANG")) {
                if (kind == RowKind::Custom) {
                    row->m_customLanguage = value;
                    // The custom weights add up so that user (1000) outranks group (100), language
                    // (10) and company (1) together. A row for user and language scores 1010 and
                    // beats one for group, language and company with 111.
                    if (!value.trimmed().isEmpty())
                        row->m_priority += 10;
                } else {
                    row->m_language = value;
                    if (!value.trimmed().isEmpty())
                        row->m_priority = 10;
                }
            } else if (kind == RowKind::Custom && name == QLatin1String("XFUSER")) {
                row->m_user = value;
                if (!value.trimmed().isEmpty())
                    row->m_priority += 1000;
            } else if (kind == RowKind::Custom && name == QLatin1String("XFGRP")) {
                row->m_group = value;
                if (!value.trimmed().isEmpty())
                    row->m_priority += 100;
            } else if (kind == RowKind::Custom && name == QLatin1String("XFCOMP")) {
                row->m_company = value;
                if (!value.trimmed().isEmpty())
                    row->m_priority += 1;
            } else if (name == QLatin1String("XFATYP")) {
                bool ok = false;
                const int v = value.trimmed().toInt(&ok);
                // A type that is not a number becomes 0, which gives a negative position below and
                // drops the row.
                row->m_attributeType = ok ? v : 0;
            } else if (name == QLatin1String("XFRULE")) {
                QString rule = value;
                // A leading "Y" marks the shifted form of a key and is not part of the rule. Type
                // 5113 with rule "Y  ABC" becomes rule "ABC" in slot 13 with type 5125, while
                // without the "Y" it lands in slot 1.
                if (rule.startsWith(QLatin1Char('Y'))) {
                    rule = trimLeft(rule.mid(1));
                    shifted = true;
                }
                row->m_rule = rule;
            }
        }
        if (row->m_attributeType < 0)
            continue;
        int position;
        if (kind == RowKind::Extended) {
            position = row->m_attributeType - 8000;
        } else if (shifted) {
            position = row->m_attributeType - 5100;
            row->m_attributeType += 12;
        } else {
            position = row->m_attributeType - 5112;
        }
        if (position < 0 || position >= kEntries)
            continue; // outside the slots: dropped, never written past the end
        // Several rows can fall on one slot: the most specific one (highest
        // priority) wins; among equals the later row.
        auto& slot = rows[size_t(position)];
        if (!slot || row->m_priority >= slot->m_priority)
            slot = std::move(row);
    }
    return !records.empty();
}

// An empty value leaves the slot at its constructor defaults.
void xfLibraryFKeyIcons::Resolve(int position, const xfLibraryFKeyIcon& row)
{
    xfAttribute attribute(0, row.m_rule);
    QString value;
    attribute.GetValuePart(value);
    if (value.isEmpty())
        return;
    QString path;
    int size = 16;
    int flag = 1;
    xfResolveResourcePath(value, path, size, flag);
    m_names[size_t(position)] = path;
    // A size of zero or less falls back to 16, so a resolved slot holds a positive size.
    m_sizes[size_t(position)] = size > 0 ? size : 16;
    m_flags[size_t(position)] = flag;
}

// Extended entries count from 0 and index the slots directly. Keys count from 1, so key 14 reads
// slot 13 and index 0 has no icon.
QString xfLibraryFKeyIcons::GetIconName(unsigned int i) const
{
    if (m_extendedMode)
        return i < 25 ? m_names[i] : QString();
    return (i >= 1 && i <= 24) ? m_names[i - 1] : QString();
}

int xfLibraryFKeyIcons::GetIconSize(unsigned int i) const
{
    if (m_extendedMode) {
        if (i < 25)
            return m_sizes[i];
        return i == 25 ? -1 : int(i);
    }
    // Outside keys 1 to 24 the answer is -1, which no slot can hold.
    return (i >= 1 && i <= 24) ? m_sizes[i - 1] : -1;
}

int xfLibraryFKeyIcons::GetIconFlag(unsigned int i) const
{
    if (m_extendedMode) {
        if (i < 25)
            return m_flags[i];
        return i == 25 ? 0 : int(i);
    }
    return (i >= 1 && i <= 24) ? m_flags[i - 1] : 0;
}
