/*
 * Breaks a filter field's condition text into OR parts, each a list of AND rules, and brings every
 * rule into the form operator plus value. BuildSflFilterList hands ParseFieldCondition to
 * CollectFilterList as a callback, together with the cell's data type. ParseFieldCondition splits
 * at " OR " first and each part at " AND ", then lets NormalizeCondition finish the rule. The
 * separators are matched literally, in upper case with a blank on both sides.
 */
#include "subfile/core/xfSflFilterConditions.h"

#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfSflFilterList.h"

namespace {

const QString kOr = QStringLiteral(" OR ");
const QString kAnd = QStringLiteral(" AND ");
const QString kBetween = QStringLiteral("BETWEEN");
const QChar kQuote = QLatin1Char('\'');

// Tested in this order, so that ">=" wins over ">".
const QString kOperators[] = {
    QStringLiteral("BETWEEN"), QStringLiteral("LIKE"), QStringLiteral("IN"), QStringLiteral("<>"),
    QStringLiteral(">="),      QStringLiteral("<="),   QStringLiteral(">"),  QStringLiteral("<"),
    QStringLiteral("="),
};

QString quoted(const QString& value)
{
    QString v = value;
    v.replace(kQuote, QStringLiteral("''"));
    return kQuote + v + kQuote;
}

// Upper case letter by letter, so that positions found in the copy are
// positions in the text ("ß" stays one letter).
QString upperCopy(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        c = c.toUpper();
    return out;
}

qsizetype skipBlanks(const QString& text, qsizetype pos)
{
    while (pos < text.size() && text.at(pos) == QLatin1Char(' '))
        ++pos;
    return pos;
}

// Splits `text` at `separator` into its parts, in order (the last one only
// when it is not empty).
QStringList splitParts(const QString& text, const QString& separator)
{
    QStringList parts;
    qsizetype pos = 0;
    QString part;
    while (NextConditionToken(text, pos, separator, part))
        parts << part;
    // A false return leaves pos at the start of the rest: "=1 OR =2" yields "=1" in the loop and
    // "=2" here.
    const QString last = text.mid(pos);
    if (!last.isEmpty())
        parts << last;
    return parts;
}

} // namespace

bool NextConditionToken(const QString& text, qsizetype& pos, const QString& separator, QString& part)
{
    const qsizetype start = pos;
    qsizetype from = start;
    if (separator == kAnd && text.mid(start).startsWith(kBetween)) {
        // The bounds of a BETWEEN are joined by its own AND.
        const qsizetype own = text.indexOf(kAnd, start);
        // The search starts behind the inner AND: "BETWEEN 1 AND 9 AND <>5" gives "BETWEEN 1 AND
        // 9" and leaves pos at "<>5".
        if (own >= 0)
            from = own + kAnd.size();
    }
    const qsizetype found = text.indexOf(separator, from);
    if (found < 0) {
        pos = start;
        return false;
    }
    if (found == 0) {
        // A separator that opens the text leaves one part: all that follows.
        pos = separator.size();
        return false;
    }
    part = text.mid(start, found - start);
    pos = found + separator.size();
    return true;
}

// Adds what the rule lacks: on a text field abc becomes ='abc', and >= abc becomes >= 'abc'.
QString NormalizeCondition(const QString& part, QChar dataType)
{
    QString out = part.trimmed();
    // Operators are looked up in the upper-case copy, while the result is cut from the original,
    // so the value keeps its case.
    QString test = upperCopy(out);
    QString op;
    for (const QString& candidate : kOperators)
        if (test.startsWith(candidate)) {
            op = candidate;
            break;
        }
    if (op.isEmpty()) {
        // Both strings get the sign, so positions found in one stay valid in the other.
        out.prepend(QLatin1Char('='));
        test.prepend(QLatin1Char('='));
        op = QStringLiteral("=");
    }
    if (dataType == QLatin1Char('N')) {
        // Numeric values go without apostrophes: ='5' becomes =5.
        out.remove(kQuote);
        return out;
    }
    const qsizetype valueStart = skipBlanks(out, op.size());
    // A value that opens with an apostrophe counts as quoted, so a rule already normalized is not
    // quoted twice.
    if (valueStart < out.size() && out.at(valueStart) == kQuote)
        return out;
    const QString head = out.left(valueStart);
    if (op == kBetween) {
        // The copy also finds a lower-case " and ", which is kept as written. BETWEEN a AND b
        // becomes BETWEEN 'a' AND 'b'; without a second bound, the whole rest is quoted as one
        // value.
        const qsizetype and_ = test.indexOf(kAnd, valueStart);
        if (and_ < 0)
            return head + quoted(out.mid(valueStart));
        return head + quoted(out.mid(valueStart, and_ - valueStart)) + out.mid(and_, kAnd.size())
            + quoted(out.mid(and_ + kAnd.size()));
    }
    return head + quoted(out.mid(valueStart));
}

void ParseFieldCondition(xfSflFilterField& field, QChar dataType)
{
    // Parsing again replaces the earlier rules; an empty condition leaves none.
    field.m_orRules.clear();
    for (const QString& orPart : splitParts(field.m_condition, kOr)) {
        auto rules = std::make_unique<xfSflFilterFieldOrRules>();
        for (const QString& andPart : splitParts(orPart, kAnd)) {
            const QString trimmed = andPart.trimmed();
            // Blank AND parts are dropped, but their OR part still gets its entry, even with no
            // rules in it.
            if (!trimmed.isEmpty())
                rules->m_andRules << NormalizeCondition(trimmed, dataType);
        }
        field.m_orRules.push_back(std::move(rules));
    }
}

std::unique_ptr<xfSflFilterList> BuildSflFilterList(xfSubfileRows& rows, QStringList& filteredNames)
{
    auto list = xfFormatModel::CollectFilterList(rows, filteredNames,
                                                 [](xfSflFilterField& entry, const xfFieldModel& cell) {
                                                     ParseFieldCondition(entry, cell.Def().m_DataType);
                                                 });
    // A list without rows comes back as null, so the caller has to test the pointer before use.
    if (list->m_rows.empty())
        return nullptr;
    return list;
}
