/*
 * Builds and takes apart the compact texts that describe a subfile's grouping, sort and totals,
 * and stores such a text in an XML document. The three item builders each turn lists into one
 * text, and xfBuildSavedSettingsText joins their results or answers an empty string when none has
 * content. The list functions work on copies and return new lists: they merge grouping into sort,
 * rebuild a list from the headings an editor shows, and read column headings dropped from a grid.
 * A grouping level of several fields travels through them as one entry with "+" between the field
 * names, and is broken up where single fields are needed.
 */
#include "subfile/core/xfSflSettingsText.h"

#include <QFile>
#include <QXmlStreamWriter>

#include <algorithm>
#include <utility>

namespace {

// At most nine levels are opened by the grouping's display level.
constexpr qsizetype kMaxDisplayLevel = 9;

// Each function is one bit, so a single int per field can gather several: SUM and MAX together are
// 1 | 8 = 9.
enum TotalsBit { Sum = 1, Avg = 2, Min = 4, Max = 8, Count = 16 };

} // namespace

QString xfBuildGroupingText(const xfSflSettingsInfoList& levels)
{
    QString text = QStringLiteral("603=R(");
    for (const xfSflSettingsInfo& level : levels)
        text += level.m_fieldName + QLatin1Char(';');
    // The display level follows the number of entries, and a joined level counts as one. Levels
    // CUST and REG give "603=R(CUST;REG;C:2;);", while twelve levels still give C:9. With no
    // levels the C element is left out, so the text equals kSflEmptyGrouping.
    if (!levels.empty())
        text += QStringLiteral("C:%1;").arg(std::min(qsizetype(levels.size()), kMaxDisplayLevel));
    text += QStringLiteral(");");
    return text;
}

QString xfBuildSortText(const xfSflSettingsInfoList& fields)
{
    QString text = QStringLiteral("602=R(");
    for (const xfSflSettingsInfo& field : fields) {
        QString name = field.m_fieldName;
        // A joined level sorts by each of its fields in turn: "CUST+REG" becomes the two elements
        // "CUST;REG;".
        name.replace(QLatin1Char('+'), QLatin1Char(';'));
        text += name + QLatin1Char(';');
    }
    text += QStringLiteral(");");
    return text;
}

QString xfBuildTotalsText(const xfSflTotalsLists& totals)
{
    // One element per field (names compared exactly), its functions
    // gathered from every list in the fixed order of the host.
    std::vector<std::pair<QString, int>> fields;
    // This order decides only where a field first appears in the text: fields with a count come
    // first, those with nothing but a total last. The order of functions within a field comes from
    // the names table below.
    const std::pair<const xfSflSettingsInfoList*, int> lists[] = {
        {&totals.count, Count}, {&totals.average, Avg}, {&totals.maximum, Max},
        {&totals.minimum, Min}, {&totals.total, Sum}};
    for (const auto& [list, bit] : lists)
        for (const xfSflSettingsInfo& entry : *list) {
            auto it = std::find_if(fields.begin(), fields.end(),
                                   [&entry](const auto& f) { return f.first == entry.m_fieldName; });
            if (it != fields.end())
                it->second |= bit;
            else
                fields.emplace_back(entry.m_fieldName, bit);
        }
    // A field found in both the count and the total list comes out as "QTY<SUM,COUNT>;", whichever
    // list was read first.
    static const std::pair<int, const char*> names[] = {
        {Sum, "SUM"}, {Avg, "AVG"}, {Min, "MIN"}, {Max, "MAX"}, {Count, "COUNT"}};
    QString text = QStringLiteral("607=R(");
    for (const auto& [name, bits] : fields) {
        QStringList functions;
        for (const auto& [bit, function] : names)
            if (bits & bit)
                functions << QString::fromLatin1(function);
        // Passing both strings in one arg call fills the places in a single pass, so a "%2" inside
        // a field name is not taken for a placeholder.
        text += QStringLiteral("%1<%2>;").arg(name, functions.join(QLatin1Char(',')));
    }
    text += QStringLiteral(");");
    return text;
}

QString xfBuildSavedSettingsText(const xfSflSettingsInfoList& grouping, const xfSflSettingsInfoList& sort,
                                 const xfSflTotalsLists& totals)
{
    const QString g = xfBuildGroupingText(grouping);
    const QString s = xfBuildSortText(sort);
    const QString t = xfBuildTotalsText(totals);
    // The comparison relies on each builder giving exactly its empty constant for empty lists. A
    // change to a builder's frame must be made in the constant too.
    if (g == QLatin1String(kSflEmptyGrouping) && s == QLatin1String(kSflEmptySort) &&
        t == QLatin1String(kSflEmptyTotals))
        return QString();
    return g + s + t;
}

xfSflSettingsInfoList xfSortAfterGrouping(const xfSflSettingsInfoList& grouping, const xfSflSettingsInfoList& sort)
{
    xfSflSettingsInfoList rest = sort;
    for (const xfSflSettingsInfo& level : grouping) {
        // The type is left out of this match, unlike in operator==, so an entry that differs only
        // in type is still replaced by the level.
        auto same = std::find_if(rest.begin(), rest.end(), [&level](const xfSflSettingsInfo& e) {
            return e.m_fieldName == level.m_fieldName && e.m_heading == level.m_heading;
        });
        if (same != rest.end()) {
            rest.erase(same);
            continue;
        }
        if (!level.m_fieldName.contains(QLatin1Char('+')))
            continue;
        // A joined level stands for its fields' own sort entries.
        for (const QString& field : level.m_fieldName.split(QLatin1Char('+'))) {
            auto first = std::find_if(rest.begin(), rest.end(),
                                      [&field](const xfSflSettingsInfo& e) { return e.m_fieldName == field; });
            if (first != rest.end())
                rest.erase(first);
        }
    }
    xfSflSettingsInfoList out = grouping;
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

xfSflSettingsInfoList xfRebuildFromListTexts(const QStringList& texts, const xfSflSettingsInfoList& entries)
{
    // With equal headings the first entry wins. The pointer leads into `entries` and is used
    // before that list can change.
    auto byHeading = [&entries](const QString& heading) -> const xfSflSettingsInfo* {
        for (const xfSflSettingsInfo& e : entries)
            if (e.m_heading == heading)
                return &e;
        return nullptr;
    };
    xfSflSettingsInfoList out;
    for (const QString& text : texts) {
        if (text.isEmpty())
            continue;
        // The whole text is tried first, so a joined level already among the entries keeps its own
        // field name and type.
        if (const xfSflSettingsInfo* found = byHeading(text)) {
            out.push_back(*found);
            continue;
        }
        if (!text.contains(QLatin1String(kSflJoinedLoaded)))
            continue;
        xfSflSettingsInfo joined;
        joined.m_heading = text;
        QStringList fields;
        // With entries Customer (CUST) and Region (REG), "Customer _+_ Region" gives the field
        // name "CUST+REG". A part without an entry is left out, and the type is the first
        // non-empty one found.
        for (const QString& part : text.split(QLatin1String(kSflJoinedInBar)))
            if (const xfSflSettingsInfo* e = byHeading(part)) {
                fields << e->m_fieldName;
                if (joined.m_type.isEmpty())
                    joined.m_type = e->m_type;
            }
        joined.m_fieldName = fields.join(QLatin1Char('+'));
        out.push_back(joined);
    }
    return out;
}

xfSflSettingsInfoList xfParseDroppedHeadings(const QString& text)
{
    xfSflSettingsInfoList out;
    qsizetype at = 0;
    while (at < text.size() && text.at(at) == QLatin1Char('{')) {
        // Each search starts behind the last hit, and a miss is passed on as -1. For
        // "{CUST;A;Customer}" the ends are 5, 7 and 16, which cuts out "CUST", "A" and "Customer";
        // the next item would begin at 17. A ";" inside the heading is kept, because only "}" ends
        // it.
        const qsizetype nameEnd = text.indexOf(QLatin1Char(';'), at + 1);
        const qsizetype typeEnd = nameEnd < 0 ? -1 : text.indexOf(QLatin1Char(';'), nameEnd + 1);
        const qsizetype headingEnd = typeEnd < 0 ? -1 : text.indexOf(QLatin1Char('}'), typeEnd + 1);
        if (headingEnd < 0)
            break;
        xfSflSettingsInfo entry;
        entry.m_fieldName = text.mid(at + 1, nameEnd - at - 1);
        entry.m_type = text.mid(nameEnd + 1, typeEnd - nameEnd - 1);
        entry.m_heading = text.mid(typeEnd + 1, headingEnd - typeEnd - 1);
        out.push_back(entry);
        at = headingEnd + 1;
    }
    return out;
}

QString xfDroppedHeadingItem(const QString& fieldName, QChar type, const QString& heading)
{
    return QStringLiteral("{%1;%2;%3}").arg(fieldName, QString(type), heading);
}

bool xfWriteSettingsDocument(const QString& text, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QXmlStreamWriter writer(&file);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("QVDOC"));
    writer.writeStartElement(QStringLiteral("QVHEAD"));
    writer.writeStartElement(QStringLiteral("SETTINGS"));
    writer.writeStartElement(QStringLiteral("SETTING"));
    // The writer escapes the "<" and ">" that the totals put around their function names, so the
    // text can be stored as element content.
    writer.writeTextElement(QStringLiteral("S"), text);
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndDocument();
    return !writer.hasError() && file.error() == QFileDevice::NoError;
}
