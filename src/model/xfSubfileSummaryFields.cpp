/*
 * Turns the text forms of totals, column functions and grouping entries into objects, and ties
 * them to positions on a row. The two Parse methods share one reader and differ only in how they
 * treat case and quotes. The totals entries are then matched against a row by ResolveColumns,
 * whose results stay in fixed tables until the next call or DeleteAll. Group fields are parsed and
 * resolved in a single pass, and names the row lacks leave no entry.
 */
#include "model/xfSubfileSummaryFields.h"

#include "model/xfSubfileCell.h"
#include "model/xfSubfileRow.h"

namespace {

// The match is exact and case-sensitive, so callers raise the case first. An unknown word gives 0,
// which adds no flag to the mask.
quint16 kindOf(const QString& word)
{
    if (word == QLatin1String("SUM"))
        return xfSummarySum;
    if (word == QLatin1String("AVG"))
        return xfSummaryAvg;
    if (word == QLatin1String("MIN"))
        return xfSummaryMin;
    if (word == QLatin1String("MAX"))
        return xfSummaryMax;
    if (word == QLatin1String("COUNT"))
        return xfSummaryCount;
    return 0;
}

// Gives -1 only when neither separator is left, which is what ends the loop in parseKinds.
qsizetype firstSeparator(const QString& text)
{
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    const qsizetype close = text.indexOf(QLatin1Char('>'));
    if (comma < 0)
        return close;
    if (close < 0)
        return comma;
    return qMin(comma, close);
}

// The shared reading of "NAME<F1,F2>": the name and the function flags.
int parseKinds(QString text, bool upperFunctions, bool dropQuotes, QString& name, quint16& kinds)
{
    if (text.startsWith(QLatin1String("R(")))
        text.remove(0, 2);
    const qsizetype lt = text.indexOf(QLatin1Char('<'));
    // The name must have at least two characters before the bracket, counted before quotes are
    // dropped.
    if (lt < 2)
        return 0;
    name = text.left(lt);
    if (dropQuotes)
        name.remove(QLatin1Char('"'));
    QString rest = text.mid(lt + 1);
    qsizetype sep = firstSeparator(rest);
    if (sep <= 0)
        return 0;
    // "SUM,AVG>" yields 1, then 1 | 2 = 3, and stops because nothing follows the bracket. An empty
    // item also stops the loop, since its separator sits at position 0.
    while (sep > 0) {
        QString word = rest.left(sep);
        if (upperFunctions)
            word = word.toUpper();
        kinds |= kindOf(word);
        rest = rest.mid(sep + 1);
        sep = firstSeparator(rest);
    }
    return 1;
}

} // namespace

int xfSubfileSummaryField::Parse(const QString& text)
{
    return parseKinds(text, true, true, m_fieldName, m_kinds);
}

int xfColumnFunctionField::Parse(const QString& text)
{
    return parseKinds(text.toUpper(), false, false, m_fieldName, m_kinds);
}

xfSubfileSummaryFields::xfSubfileSummaryFields()
{
    m_fieldIndexes.fill(kNone);
    m_cellIndexes.fill(kNone);
}

void xfSubfileSummaryFields::DeleteAll()
{
    m_entries.clear();
    m_kindMask = 0;
    m_fieldIndexes.fill(kNone);
    m_cellIndexes.fill(kNone);
    m_firstSummaryCell = kNone;
}

quint16 xfSubfileSummaryFields::GetFieldIndex(int entry) const
{
    return entry >= 0 && entry < kMaxEntries ? m_fieldIndexes[size_t(entry)] : kNone;
}

quint16 xfSubfileSummaryFields::GetCellIndex(int entry) const
{
    return entry >= 0 && entry < kMaxEntries ? m_cellIndexes[size_t(entry)] : kNone;
}

// Fields are compared by exact m_Name, cells through IsName, and the first match wins in both. The
// kind mask only gathers bits here; DeleteAll is what clears it.
void xfSubfileSummaryFields::ResolveColumns(xfSubfileRow* row)
{
    m_firstSummaryCell = kNone;
    if (!row)
        return;
    const int count = qMin(GetSize(), kMaxEntries);
    for (int e = 0; e < count; ++e) {
        const xfSubfileSummaryField* entry = m_entries[size_t(e)].get();
        m_kindMask |= entry->m_kinds;
        m_fieldIndexes[size_t(e)] = kNone;
        for (int i = 0; i < row->GetFieldCount(); ++i)
            if (row->GetField(i)->m_Name == entry->m_fieldName) {
                m_fieldIndexes[size_t(e)] = quint16(i);
                break;
            }
        m_cellIndexes[size_t(e)] = kNone;
        for (int c = 0; c < row->GetCellCount(); ++c)
            if (row->GetCell(c)->IsName(entry->m_fieldName)) {
                m_cellIndexes[size_t(e)] = quint16(c);
                // Keeps the lowest cell whatever the entry order: entries on cells 5 and 2 leave
                // 2.
                if (m_firstSummaryCell == kNone || quint16(c) < m_firstSummaryCell)
                    m_firstSummaryCell = quint16(c);
                break;
            }
    }
}

int xfBuildGroupFields(const QStringList& names, xfSubfileRow* row, xfSubfileGroupFields& list)
{
    // Without a row nothing is appended, yet the count of names is still returned.
    if (!row)
        return int(names.size());
    for (const QString& entry : names) {
        QStringList parts;
        QString options;
        QString rest = entry;
        // "CUST+CITY<T:N,D:Y>" first splits at the plus (4 before 9), giving CUST, then at the
        // bracket, giving CITY and the options. A plus after the bracket belongs to the options
        // and does not split.
        while (!rest.isEmpty()) {
            const qsizetype plus = rest.indexOf(QLatin1Char('+'));
            const qsizetype lt = rest.indexOf(QLatin1Char('<'));
            if (plus >= 1 && (lt < 0 || plus < lt)) {
                parts << rest.left(plus);
                rest = rest.mid(plus + 1);
            } else if (lt >= 1) {
                parts << rest.left(lt);
                options = rest.mid(lt);
                rest.clear();
            } else if (lt == 0) {
                options = rest;
                rest.clear();
            } else {
                parts << rest;
                rest.clear();
            }
        }
        xfSubfileGroupField* host = nullptr;
        // -1 means the option was not written, so the group field keeps its default of 1.
        int optionT = -1;
        int optionD = -1;
        if (options.startsWith(QLatin1Char('<'))) {
            QString inner = options.mid(1);
            const qsizetype gt = inner.indexOf(QLatin1Char('>'));
            if (gt >= 0)
                inner.truncate(gt);
            for (const QString& item : inner.split(QLatin1Char(','))) {
                const QString t = item.trimmed();
                // Only a final capital Y switches an option on: "T:N" gives 0, "D:Y" gives 1.
                const int on = t.endsWith(QLatin1Char('Y')) ? 1 : 0;
                if (t.startsWith(QLatin1String("T:")))
                    optionT = on;
                else if (t.startsWith(QLatin1String("D:")))
                    optionD = on;
            }
        }
        for (int p = 0; p < parts.size(); ++p) {
            const QString& name = parts.at(p);
            int fieldIndex = -1;
            for (int i = 0; i < row->GetFieldCount(); ++i)
                if (row->GetField(i)->IsName(name)) {
                    fieldIndex = i;
                    break;
                }
            if (fieldIndex < 0)
                continue;
            auto group = std::make_unique<xfSubfileGroupField>();
            group->m_name = name;
            group->m_fieldIndex = fieldIndex;
            // Only the entry's first name searches for a cell of its own; the later ones take the
            // host's. If the first name was not found on the row, there is no host and their cell
            // and host indexes stay -1.
            if (p == 0) {
                for (int c = 0; c < row->GetCellCount(); ++c) {
                    xfFieldModel* active = row->GetCell(c)->GetActiveField();
                    if (active && active->IsName(name)) {
                        group->m_cellIndex = c;
                        break;
                    }
                }
                host = group.get();
            } else {
                // This is the position in the entry as written, so names skipped as unknown still
                // count.
                group->m_merged = p;
                if (host) {
                    group->m_hostFieldIndex = host->m_fieldIndex;
                    group->m_cellIndex = host->m_cellIndex;
                }
            }
            // Moving the pointer leaves the object in place, so host stays valid for the rest of
            // the entry.
            list.push_back(std::move(group));
        }
        if (host) {
            if (optionT >= 0)
                host->m_optionT = optionT;
            if (optionD >= 0)
                host->m_optionD = optionD;
        }
    }
    return int(names.size());
}
