// The settings manager itself and the filter conditions it writes into the
// query document of a subfile.
#include "model/xfSflSettingsManager.h"

#include "foundation/ZXMLNodePropertyArray.h"
#include "foundation/ZXMLWriter.h"
#include "model/xfFiltersGridField.h"
#include "model/xfFormatModel.h"

#include <array>


// Enough for NormalizeCondition, SplitConditions, WriteTest and WriteFieldConditions, which use
// neither the model nor the setting. The methods that talk to the host return without doing
// anything.
xfSflSettingsManager::xfSflSettingsManager() = default;

xfSflSettingsManager::xfSflSettingsManager(xfFormatModel* model, xfSflSetting* setting)
    : m_model(model), m_setting(setting)
{
}

xfSflSettingsManager::~xfSflSettingsManager() = default;

// Display file "ORDERS", format "QVLIST" and value "X" give "ORDERS", four blanks, "LIST", six
// blanks, "X". The value thus begins at offset 20 whatever the length of the names.
QString xfSflSettingsManager::BuildSettingsKey(const QString& displayFile, const QString& recordFormat,
                                               const QString& value)
{
    QString format = recordFormat;
    // The prefix goes before the cut to 10, so a long format name keeps ten characters of its own.
    if (format.startsWith(QLatin1String("QV")))
        format.remove(0, 2);
    // The cut is needed beside the padding, because leftJustified on its own leaves longer text at
    // full length.
    return displayFile.left(10).leftJustified(10, QLatin1Char(' ')) + format.left(10).leftJustified(10, QLatin1Char(' '))
        + value;
}

namespace {

bool isBlank(QChar c) { return c == QLatin1Char(' '); }

// Returns the text's size when only blanks remain, so callers must compare with the size before
// reading a character there.
qsizetype skipBlanks(const QString& text, qsizetype from)
{
    while (from < text.size() && isBlank(text.at(from)))
        ++from;
    return from;
}

// The operand between apostrophes, each apostrophe inside it doubled so
// the literal ends where the host expects it to.
QString quoted(const QString& operand)
{
    QString inner = operand;
    inner.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

// Quotes the operand that starts at `from` (after the operator and its
// blanks) unless it is quoted already or a quantified subquery.
void quoteComparisonOperand(QString& text, qsizetype from)
{
    const QString operand = text.mid(from);
    // An opening apostrophe is taken to mean that the whole operand is quoted; the end is not
    // looked at.
    if (operand.startsWith(QLatin1Char('\'')))
        return;
    // The test changes its argument, so it gets a copy. "ANY (SELECT ...)" must stay unquoted, or
    // it would become a plain string.
    QString probe = operand;
    if (xfIsQuantifiedCondition(probe))
        return;
    text = text.left(from) + quoted(operand);
}

// Without a field the condition is treated as one on text.
QChar dataTypeLetter(const xfFieldModel* field)
{
    return field ? field->Def().m_DataType : QLatin1Char('A');
}

} // namespace

bool xfIsQuantifiedCondition(QString& text)
{
    text = text.toUpper();
    text.remove(0, skipBlanks(text, 0));
    qsizetype pos;
    if (text.startsWith(QLatin1String("ANY")) || text.startsWith(QLatin1String("ALL")))
        pos = 3;
    else if (text.startsWith(QLatin1String("SOME")))
        pos = 4;
    else
        return false;
    pos = skipBlanks(text, pos);
    // The parenthesis tells a subquery from a value that merely begins alike: "ANYTHING" fails
    // here because "T" follows the first three letters.
    return pos < text.size() && text.at(pos) == QLatin1Char('(');
}

void xfSflSettingsManager::NormalizeCondition(const QString& condition, QString& output, xfFieldModel* field)
{
    // The whole result is upper case, so the work is done on the upper-case
    // text from the start; only the test for the field's own name looks at
    // the condition as it was typed.
    QString text = condition.toUpper();

    // A leading NOT (after any blanks) is taken off and put back at the end.
    const qsizetype leading = skipBlanks(text, 0);
    // The blank belongs to the test, so a value such as "NOTE" is not mistaken for a negation.
    const bool negated = text.mid(leading, 4) == QLatin1String("NOT ");
    if (negated)
        text.remove(0, leading + 4);

    const QString name = field ? field->m_Name : QString();
    // A condition that names the field is taken as a complete expression and is only put in upper
    // case. The empty name is excluded first, since every string contains the empty string.
    const bool complete = !name.isEmpty() && condition.contains(name);
    const bool numeric = dataTypeLetter(field) == QLatin1Char('N');

    if (!complete) {
        text = text.trimmed();
        if (text.isEmpty()) {
            // Nothing to test: no condition at all, rather than a bare
            // operator the host cannot read.
            output.clear();
            return;
        }
        // The order matters, as the first match wins. If ">" came before ">=", the condition ">=5"
        // on a text field would end as ">'=5'".
        static const std::array<QLatin1String, 9> operators{
            QLatin1String("BETWEEN"), QLatin1String("LIKE"), QLatin1String("IN"),
            QLatin1String("<>"),      QLatin1String(">="),   QLatin1String("<="),
            QLatin1String(">"),       QLatin1String("<"),    QLatin1String("=")};
        QString op;
        for (const QLatin1String& candidate : operators) {
            if (text.startsWith(candidate)) {
                op = candidate;
                break;
            }
        }
        if (op.isEmpty()) {
            // A bare value gets a default operator: 5 on a numeric field becomes "=5", while abc
            // on a text field becomes "LIKE ABC" and, further down, "LIKE '%ABC%'".
            op = numeric ? QStringLiteral("=") : QStringLiteral("LIKE");
            text.prepend(numeric ? QStringLiteral("=") : QStringLiteral("LIKE "));
        }

        if (numeric) {
            // Numbers are compared unquoted, so ='5' becomes =5.
            text.remove(QLatin1Char('\''));
        } else if (op == QLatin1String("BETWEEN")) {
            const qsizetype first = skipBlanks(text, op.size());
            if (first < text.size() && text.at(first) != QLatin1Char('\'')) {
                // In "BETWEEN A AND C" the first operand starts at 8 and " AND " at 9, so the
                // bounds are "A" and "C" and the result is "BETWEEN 'A' AND 'C'". Without an " AND
                // " the text stays as it is.
                const qsizetype andAt = text.indexOf(QLatin1String(" AND "), first);
                if (andAt >= 0) {
                    const QString low = text.mid(first, andAt - first);
                    const QString high = text.mid(andAt + 5);
                    text = text.left(first) + quoted(low) + QStringLiteral(" AND ") + quoted(high);
                }
            }
        } else if (op == QLatin1String("LIKE")) {
            const qsizetype from = skipBlanks(text, op.size());
            if (from < text.size() && text.at(from) != QLatin1Char('\'')) {
                QString operand = text.mid(from);
                // A percent sign at either end is taken as the user's own pattern: "ABC%" stays a
                // starts-with test, and only a plain "ABC" becomes "%ABC%".
                if (!operand.startsWith(QLatin1Char('%')) && !operand.endsWith(QLatin1Char('%')))
                    operand = QLatin1Char('%') + operand + QLatin1Char('%');
                text = text.left(from) + quoted(operand);
            }
        } else if (op != QLatin1String("IN")) {
            // What is left are the comparison signs with their single operand. An IN list is not
            // touched beyond the upper case.
            quoteComparisonOperand(text, skipBlanks(text, op.size()));
        }
    }

    output = text;
    // The blanks before NOT return as well: on a numeric field "  not 5" becomes "  NOT =5".
    if (negated)
        output = QString(leading, QLatin1Char(' ')) + QStringLiteral("NOT ") + output;
}

int xfSflSettingsManager::SplitConditions(xfFieldModel* field, xfFieldRuleList& rules)
{
    if (!field)
        return 0;
    QString rest = field->GetValueText();
    // The connector kept with a rule is the one that follows its condition; it links to the next
    // rule, not to the previous one.
    auto add = [&](const QString& condition, const QString& connector) {
        auto rule = std::make_unique<xfFieldRule>();
        NormalizeCondition(condition, rule->m_condition, field);
        rule->m_connector = connector;
        rules.push_back(std::move(rule));
    };
    // A range keeps its own " AND ".
    if (rest.contains(QLatin1String("BETWEEN")) || rest.contains(QLatin1String("between"))) {
        add(rest, QString());
        return 1;
    }
    static const std::array<QLatin1String, 4> connectors{QLatin1String(" AND "), QLatin1String(" and "),
                                                          QLatin1String(" OR "), QLatin1String(" or ")};
    int count = 0;
    for (;;) {
        qsizetype best = -1;
        size_t which = 0;
        // The earliest connector of the four has to win, so that the conditions stay in typed
        // order. "=5 OR =7 AND =9" gives =5 with OR, =7 with AND, and =9 without a connector.
        for (size_t i = 0; i < connectors.size(); ++i) {
            const qsizetype at = rest.indexOf(connectors[i]);
            if (at >= 0 && (best < 0 || at < best)) {
                best = at;
                which = i;
            }
        }
        if (best < 0)
            break;
        add(rest.left(best), which < 2 ? QStringLiteral("AND") : QStringLiteral("OR"));
        ++count;
        rest = rest.mid(best + connectors[which].size());
    }
    // The remainder is always added, even when it is empty, so a field gives at least one rule.
    // WriteTest later drops conditions that are empty.
    add(rest, QString());
    return count + 1;
}

void xfSflSettingsManager::WriteTest(ZXMLWriter& writer, xfFieldModel* field, const QString& condition,
                                     const QString& previousConnector)
{
    if (!field || condition.isEmpty())
        return;
    ZXMLNodePropertyArray properties;
    properties.Add(QStringLiteral("O"), field->m_Name);
    // Attribute 2197 makes the test numeric for the host whatever the field's data type is. The
    // pattern check below still goes by the data type.
    properties.Add(QStringLiteral("T"), field->FindAttribute(2197) ? QStringLiteral("N") : QString(field->Def().m_DataType));
    if (!previousConnector.isEmpty())
        properties.Add(QStringLiteral("OP"), previousConnector);
    if (field->Def().m_DataType == QLatin1Char('A')) {
        // An ends-with pattern ('%ABC') is marked for the host.
        const QString probe = condition.trimmed().toUpper();
        if (probe.startsWith(QLatin1String("LIKE"))) {
            const qsizetype quote = probe.indexOf(QLatin1Char('\''));
            const qsizetype last = probe.size() - 1;
            // In "LIKE '%ABC'" the quote is at 5 and the last character at 10; a percent sign
            // follows the quote and none precedes the end, so the mark is set. The bounds come
            // first because a text ending at its opening quote has no next character.
            if (quote >= 0 && quote + 1 < last && probe.at(quote + 1) == QLatin1Char('%')
                && probe.at(last) == QLatin1Char('\'') && probe.at(last - 1) != QLatin1Char('%'))
                properties.Add(QStringLiteral("FS"), QString());
        }
    }
    writer.WriteElementString(QStringLiteral("TEST"), condition, &properties);
}

// The FLDCOND element is written even when no condition results, so it may be empty.
void xfSflSettingsManager::WriteFieldConditions(ZXMLWriter& writer, xfFiltersGridField* field)
{
    if (!field)
        return;
    writer.WriteStartElement(QStringLiteral("FLDCOND"));
    if (field->m_advanced) {
        // Built in the filter dialog's advanced mode: sent as typed.
        WriteTest(writer, field, field->GetValueText(), QString());
    } else {
        xfFieldRuleList rules;
        if (SplitConditions(field, rules) > 0) {
            QString previous;
            for (const auto& rule : rules) {
                WriteTest(writer, field, rule->m_condition, previous);
                // Shifts the connector by one: for "=5 OR =7" the first TEST has no OP, and the
                // second carries OR.
                previous = rule->m_connector;
            }
        }
    }
    writer.WriteEndElement(QStringLiteral("FLDCOND"));
}
