// The subfile's own attributes (sort, group, tree, totals, view options,
// bands, headings), the settings text a user's saved settings come back as,
// and the option legend of an option column.
#include "model/xfSubfileModel.h"

#include "environment/xfTrace.h"
#include "model/xfFieldModel.h"

#include <QRegularExpression>

int xfSubfileModel::leadingNumber(const QString& text)
{
    return int(xfWideToInt(text));
}

// An attribute's rule splits into condition, value and event; only the value part matters to the
// callers here.
QString xfSubfileModel::valueOf(const xfAttribute& attribute)
{
    QString condition, value, event;
    attribute.SplitRule(condition, value, event);
    return value;
}

namespace {

// Matches exactly "C:" plus one digit, so "C:2" answers level 2 while "C:12" is no level item and
// the caller goes on to treat it as a name. `level` is left untouched when the answer is false.
bool isOpenLevelItem(const QString& item, int& level)
{
    if (item.size() == 3 && item.startsWith(QLatin1String("C:")) && item.at(2).isDigit()) {
        level = item.at(2).digitValue();
        return true;
    }
    return false;
}

// The first run of digits of `text`, consumed; 0 when there is none.
int takeNumber(QString& text)
{
    // Characters before the digits are dropped along with them: "(255,128" answers 255 and leaves
    // ",128" for the next call.
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    const QRegularExpressionMatch m = digits.match(text);
    if (!m.hasMatch()) {
        // Emptying the text makes further calls on it answer 0 as well, so a colour with missing
        // parts reads them as 0.
        text.clear();
        return 0;
    }
    const int n = m.captured(0).toInt();
    text = text.mid(m.capturedEnd(0));
    return n;
}

// Reads one band, the row count before the colon and three colour parts after it. "2:10,20,30"
// gives 2 rows and 10 + 20 * 256 + 30 * 65536 = 1971210, the first part in the lowest byte.
void readBand(const QString& band, int& rows, quint32& colour)
{
    const qsizetype colon = band.indexOf(QLatin1Char(':'));
    rows = int(xfWideToInt(colon < 0 ? band : band.left(colon)));
    QString rest = colon < 0 ? QString() : band.mid(colon + 1);
    const int r = takeNumber(rest);
    const int g = takeNumber(rest);
    const int b = takeNumber(rest);
    // Three zeros leave `colour` as the caller set it, so black and a missing colour both end as
    // the 0 given by applyColourBands.
    if (r || g || b)
        colour = quint32(r) + quint32(g) * 256u + quint32(b) * 65536u;
}

// Refills a list of summary or column-function fields from a rule value of
// ";"-separated entries (a trailing ";" ends the last entry).
template <typename Field, typename List>
void fillFieldList(List& list, const QString& value)
{
    if (value.isEmpty())
        return;
    QStringList items = value.split(QLatin1Char(';'));
    // "A;B;" splits into "A", "B" and an empty string; without this step the empty string would
    // become a third field. Only one empty entry is dropped, at the end.
    if (items.last().isEmpty())
        items.removeLast();
    for (const QString& item : items) {
        auto entry = std::make_unique<Field>();
        entry->Parse(item);
        // Entries are appended and the list takes ownership of them, so callers empty the list
        // first when the value is to replace it.
        list.Add(std::move(entry));
    }
}

} // namespace

void xfSubfileModel::applyColourBands(const QString& rule)
{
    // Reset before parsing, so a rule without a ";" leaves both bands at -1 rows and colour 0
    // instead of keeping the earlier ones.
    m_firstBandRows = m_secondBandRows = -1;
    m_firstBandColour = m_secondBandColour = 0;
    QString text = rule.trimmed().toUpper();
    // Takes off the "R(" in front and the ")" behind by position, without checking them.
    // "R(2:1,2,3;3:4,5,6;)" becomes "2:1,2,3;3:4,5,6;", which the first ";" divides into the two
    // bands.
    text = text.mid(2);
    text.chop(1);
    const qsizetype semi = text.indexOf(QLatin1Char(';'));
    if (semi < 0)
        return;
    if (text.endsWith(QLatin1Char(';')))
        text.chop(1);
    readBand(text.left(semi), m_firstBandRows, m_firstBandColour);
    readBand(text.mid(semi + 1), m_secondBandRows, m_secondBandColour);
}

// Turns an attribute into member values. The identifiers handled here answer 1 and the attribute
// is destroyed on return, as only its value is kept; any other identifier passes to the base class
// together with its ownership. A null attribute answers 0.
int xfSubfileModel::AddAttribute(std::unique_ptr<xfAttribute> attribute)
{
    if (!attribute)
        return 0;
    const int id = attribute->m_identifier;
    const QString value = valueOf(*attribute);
    // An empty value keeps the member's present setting rather than setting it to 0.
    auto number = [&](int& member) {
        if (!value.isEmpty())
            member = leadingNumber(value);
    };
    switch (id) {
    case 602:
        // While the settings bar is in force its sort order wins: the attribute counts as handled
        // but changes nothing. Grouping (603) and totals (607) follow the same rule; the tree
        // (604) and column functions (608) do not.
        if (m_settingsBarInForce)
            return 1;
        m_orderFieldNames.clear();
        xfTrace(QStringLiteral("m_orderFieldNames.RemoveAll();"));
        if (!value.isEmpty()) {
            // Sorting by named fields ends the tree view, as 604 in turn clears the sort and group
            // fields. An empty value only clears the sort list.
            m_treeLevelField.clear();
            QStringList items = value.split(QLatin1Char(';'));
            // A name counts only when a ";" follows it: "B;C;" gives B and C, "B;C" gives B alone.
            // Grouping below also takes a last name without its ";".
            items.removeLast(); // text after the last ";"
            for (QString item : items) {
                item.remove(QLatin1Char('"'));
                if (!item.isEmpty()) {
                    m_orderFieldNames << item;
                    xfTrace(QStringLiteral("xfSubfileModel m_orderFieldNames.Add"));
                }
            }
        }
        return 1;
    case 603:
        if (m_settingsBarInForce)
            return 1;
        m_groupFieldNames.clear();
        if (!value.isEmpty()) {
            m_treeLevelField.clear();
            // Names and an open level may be mixed: "A;C:2;" groups by A and sets the open level
            // to 2.
            for (QString item : value.split(QLatin1Char(';'))) {
                item = item.trimmed();
                int level = 0;
                if (isOpenLevelItem(item, level)) {
                    m_openLevel = level;
                    continue;
                }
                item.remove(QLatin1Char('"'));
                if (!item.isEmpty())
                    m_groupFieldNames << item;
            }
        }
        return 1;
    case 604:
        m_treeLevelField = value;
        m_orderFieldNames.clear();
        m_groupFieldNames.clear();
        if (!value.isEmpty()) {
            // The open level falls back to -1 unless a "C:" item below sets it, so a level from an
            // earlier grouping does not carry over into the tree.
            m_openLevel = -1;
            m_closeAll = 0;
            for (QString item : value.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                item = item.trimmed();
                int level = 0;
                if (isOpenLevelItem(item, level)) {
                    m_openLevel = level;
                } else if (item.startsWith(QLatin1String("S:"))) {
                    m_treeStateField += item.mid(2);
                    m_treeStateField.remove(QLatin1Char(';'));
                } else {
                    m_treeLevelField = item;
                    m_treeLevelField.remove(QLatin1Char(';'));
                    m_orderFieldNames.clear();
                    m_groupFieldNames.clear();
                }
            }
        }
        return 1;
    case 607: {
        if (m_settingsBarInForce)
            return 1;
        m_summaryFields.DeleteAll();
        fillFieldList<xfSubfileSummaryField>(m_summaryFields, value);
        return 1;
    }
    case 608: {
        m_columnFunctions.DeleteAll();
        fillFieldList<xfColumnFunctionField>(m_columnFunctions, value);
        return 1;
    }
    case 609: number(m_value609); return 1;
    // Gets the whole rule, not the value part, because applyColourBands strips the enclosing "R("
    // and ")" itself.
    case 640: applyColourBands(attribute->m_rule); return 1;
    case 2178: number(m_value2178); return 1;
    case 2191: number(m_value2191); return 1;
    case 2192: number(m_value2192); return 1;
    case 2193: number(m_value2193); return 1;
    case 2195: number(m_value2195); return 1;
    case 2260:
        // Marked even when the value is empty; the mode itself then stays as it was, and a given
        // one is raised to at least 1.
        m_viewModeGiven = 1;
        if (!value.isEmpty())
            m_viewMode = qMax(1, leadingNumber(value));
        return 1;
    case 2303: number(m_presetRecordCount); return 1;
    case 2313: number(m_easyReadingOverride); return 1;
    case 2314: number(m_flatOverride); return 1;
    case 2316: number(m_headerRowCount); return 1;
    case 2317:
        if (!value.isEmpty()) {
            const QStringList items = value.split(QLatin1Char(';'));
            // The first number goes to m_flatHeadings and up to four more to m_headerRows: "1;2;3"
            // sets the flag to 1 and rows 0 and 1 to 2 and 3, leaving rows 2 and 3 unchanged.
            m_flatHeadings = leadingNumber(items.value(0));
            for (int i = 0; i < 4 && i + 1 < items.size(); ++i)
                m_headerRows[size_t(i)] = leadingNumber(items.at(i + 1));
        }
        return 1;
    case 2318:
        if (!value.isEmpty()) {
            const QStringList items = value.split(QLatin1Char(';'));
            // Unlike 2317 there is no leading flag; the numbers fill m_optionRows from index 0,
            // and entries not given keep their value.
            for (int i = 0; i < 4 && i < items.size(); ++i)
                m_optionRows[size_t(i)] = leadingNumber(items.at(i));
        }
        return 1;
    case 2319: number(m_repositioningRows); return 1;
    case 2320: number(m_value2320); return 1;
    case 2326: number(m_size); return 1;
    default:
        return xfFormatModel::AddAttribute(std::move(attribute));
    }
}

void xfSubfileModel::ApplyAttributeText(const QString& input)
{
    QString text = input;
    qsizetype eq = text.indexOf(QLatin1Char('='));
    if (eq < 0)
        return;
    // No number before the first "=" means the settings are wrapped in a rule of their own. The
    // value part is taken out, cut at its last apostrophe, and searched again for the first "=".
    if (leadingNumber(text.left(eq)) == 0) {
        xfAttribute whole(0, text);
        text = valueOf(whole);
        const qsizetype quote = text.lastIndexOf(QLatin1Char('\''));
        if (quote >= 0)
            text.truncate(quote);
        eq = text.indexOf(QLatin1Char('='));
        if (eq < 0)
            return;
    }
    const QString wholeText = text;
    bool first = true;
    while (eq >= 0) {
        const int id = leadingNumber(text.left(eq));
        const qsizetype nextEq = text.indexOf(QLatin1Char('='), eq + 1);
        QString rule;
        QString rest;
        if (nextEq < 0) {
            rule = text.mid(eq + 1);
        } else {
            // Rules contain semicolons themselves, so the separator is the last ";" before the
            // next "=". In "603=R(A;);602=R(B;C;)" that is the one at index 9: the rule becomes
            // "R(A;);", its closing ";" included, and the rest starts at "602=".
            const qsizetype semi = text.lastIndexOf(QLatin1Char(';'), nextEq);
            if (semi <= eq) {
                rule = text.mid(eq + 1);
            } else {
                rule = text.mid(eq + 1, semi - eq);
                rest = text.mid(semi + 1);
            }
        }
        // The held setting's spare word is its change flag.
        xfSflSetting* held = GetSflSetting();
        if (m_held) {
            held->m_spare = 0;
        } else if (first && (id == 602 || id == 603 || id == 607)) {
            // Only the first sort, group or totals entry of a call decides about the held setting,
            // since the complete text is compared and stored at once.
            first = false;
            held->m_spare = m_settingsBarInForce ? 0 : 1;
            if (m_settingsBarInForce && held->m_attribute.m_rule != wholeText) {
                held->m_spare = 1;
                // A text that differs from the held one ends the bar's precedence. This must
                // happen before the entry is applied, because AddAttribute ignores 602, 603 and
                // 607 while the flag is set.
                m_settingsBarInForce = 0;
                m_held = 0;
            }
            held->m_attribute.m_rule = wholeText;
        }
        auto attribute = std::make_unique<xfAttribute>(id, rule);
        attribute->ParseRule();
        // Attribute 605 belongs to the reference format when there is one; otherwise it is set on
        // this model like the others.
        xfFormatModel* reference = id == 605 ? GetReferenceFormat() : nullptr;
        if (reference)
            reference->SetAttribute(std::move(attribute));
        else
            SetAttribute(std::move(attribute));
        if (id == 602 || id == 603 || id == 604 || id == 607)
            m_settingsChanged = 1;
        // After the last entry the rest is empty, so no "=" is found and the loop ends.
        text = rest;
        eq = text.indexOf(QLatin1Char('='));
    }
}

// --- option legend ---------------------------------------------------------------

void xfSubfileModel::BuildOptionLegend(xfFieldModel* field)
{
    m_optionCodes.clear();
    m_optionItems.clear();
    m_legendLastLine = -1;
    if (!field)
        return;
    xfAttributeRefList list;
    field->FindAttributes(2183, list);
    // Legend fields are looked up from the parent format when there is one, since they may sit in
    // a sibling format.
    const xfFormatModel* top = GetParentFormat() ? GetParentFormat() : this;
    int replace = 0;
    for (xfAttribute* a : list) {
        QString value = valueOf(*a);
        // The value is a row of "format.field" references, each closed by a ":"; text after the
        // last colon is ignored, and so is a reference without a format name before the dot.
        while (true) {
            const qsizetype colon = value.indexOf(QLatin1Char(':'));
            if (colon < 0)
                break;
            const QString ref = value.left(colon);
            const qsizetype dot = ref.indexOf(QLatin1Char('.'));
            if (dot > 0) {
                const QString format = ref.left(dot);
                const QString name = ref.mid(dot + 1);
                auto* legend = dynamic_cast<xfFieldModel*>(
                    top->FindFieldByFormatAndName(QStringLiteral("QV") + format, name, false));
                if (legend) {
                    const int answer = ParseOptionLegend(legend, replace);
                    if (answer == 1) {
                        m_legendLastLine = qMax(m_legendLastLine, legend->GetYPos());
                        m_legendFields << QStringLiteral("%1.%2").arg(format, name);
                        replace = 0;
                    } else {
                        // After an answer of 2 the next legend that parses replaces all items
                        // gathered so far; after 0 or 1 it is appended to them.
                        replace = answer == 2 ? 1 : 0;
                    }
                }
            }
            value = value.mid(colon + 1);
        }
    }
}

// Splits a legend's text into items: "2=Change 4=Delete" has codes at 0 and 9 and gives "2=Change"
// and "4=Delete". Answers 1 when items were stored, 2 when not even a first code was accepted, and
// 0 when a later code was too far away; with 2 and 0 m_optionItems stays unchanged.
int xfSubfileModel::ParseOptionLegend(xfFieldModel* legend, int replace)
{
    if (!legend)
        return 2;
    const QString text = legend->GetValue();
    // A code is the blank-delimited word right before "=" or ":".
    static const QRegularExpression code(QStringLiteral("(\\S+?)\\s*[=:]"));
    QList<qsizetype> starts;
    qsizetype from = 0;
    QRegularExpressionMatchIterator it = code.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // A match before `from` lies in the word right after the previous code, as "A:" does in
        // "2=A:B", and starts no item.
        if (m.capturedStart(0) < from)
            continue;
        // Measured from where the search resumed to the end of the code; a distance beyond the
        // field's length rejects the whole legend, including the codes already found.
        if (m.capturedEnd(1) - from > legend->Def().m_Length && legend->Def().m_Length > 0)
            return starts.isEmpty() ? 2 : 0;
        starts << m.capturedStart(1);
        // The item's text runs on; the next code starts after a blank.
        const qsizetype blank = text.indexOf(QLatin1Char(' '), m.capturedEnd(0));
        from = blank < 0 ? text.size() : blank;
    }
    if (starts.isEmpty())
        return 2;
    QStringList items;
    for (int i = 0; i < starts.size(); ++i) {
        const qsizetype end = i + 1 < starts.size() ? starts.at(i + 1) : text.size();
        items << text.mid(starts.at(i), end - starts.at(i)).trimmed();
    }
    if (replace)
        m_optionItems = items;
    else
        m_optionItems << items;
    return 1;
}

void xfSubfileModel::ApplyOptionList(xfFieldModel* field)
{
    if (!field)
        return;
    const xfAttribute* a = field->FindAttribute(2177);
    if (a) {
        QString value = valueOf(*a);
        while (true) {
            const qsizetype colon = value.indexOf(QLatin1Char(':'));
            if (colon < 0)
                break;
            // "1:Open;2:Close;" gives the codes 1 and 2 and the items "1=Open" and "2=Close". Both
            // lists are appended to, and BuildOptionLegend clears them, so calling that afterwards
            // would lose these entries.
            m_optionCodes << value.left(colon);
            const qsizetype semi = value.indexOf(QLatin1Char(';'));
            if (semi < 0)
                break;
            m_optionItems << value.left(semi).replace(QLatin1Char(':'), QLatin1Char('='));
            value = value.mid(semi + 1);
        }
    }
    // Set even when the field has no option list of its own.
    m_optionFieldName = field->m_Name;
}
