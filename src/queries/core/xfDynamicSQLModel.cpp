/*
 * Splits the value of a dynamic SQL field into the query and its option blocks, and sets up the
 * grid columns around a run. ParseQueryText cuts the text at the first block and sends each block
 * on by its leading number; the column options end up in parallel lists of names and rules.
 * ResetForQuery replaces the contents by a single cell with a loading message. BuildColumnLayout
 * derives the column widths and then brings arrangement and grouping up to date.
 */
#include "queries/core/xfDynamicSQLModel.h"

#include "environment/xf400EnvironmentControl.h"
#include "foundation/xfResourceStrings.h"
#include "model/xfFieldModel.h"
#include "model/xfSubfileCell.h"

namespace {

// The text shown in the grid while a statement runs.
constexpr int kLoadingMessage = 57500;

// Wraps a bare expression as a rule: A becomes "T();R(A);E()".
QString ruleOf(const QString& expression)
{
    return QStringLiteral("T();R(%1);E()").arg(expression);
}

// The leading integer of a block as the C library reads it: blanks, an
// optional sign, decimal digits; 0 when there are none.
long leadingInteger(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    long value = 0;
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i) {
        // Stops before the value can overflow a 32-bit long: at most 100000000 * 10 + 9 is
        // reached. Further digits are ignored.
        if (value > 100000000L)
            break;
        value = value * 10 + (text.at(i).unicode() - '0');
    }
    return negative ? -value : value;
}

// Where the next option block starts: the first "<?", else the first "[";
// -1 when neither occurs.
qsizetype blockStart(const QString& text)
{
    // "<?" wins wherever it stands, so a "[" in front of it is left as ordinary text.
    const qsizetype at = text.indexOf(QLatin1String("<?"));
    return at >= 0 ? at : text.indexOf(QLatin1Char('['));
}

QString valuePart(const QString& assignment)
{
    // Splits at the first "=", so the value may contain more of them. Without one there is no
    // value.
    const qsizetype eq = assignment.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : assignment.mid(eq + 1);
}

void trimTrailingSpace(QString& text)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1).isSpace())
        --n;
    text.truncate(n);
}

} // namespace

xfDynamicSQLModel::xfDynamicSQLModel()
{
    m_Type = 2;
}

xfDynamicSQLModel::~xfDynamicSQLModel() = default;

QString xfDynamicSQLModel::ParseQueryText()
{
    // With no owner field, the stored text is the query as it stands and no options are read.
    if (!m_ownerField)
        return m_queryText;
    QString text = m_ownerField->GetValue();
    text.remove(QChar(0x85));
    trimTrailingSpace(text);

    // The parsers below append, so without clearing, a second parse would double the entries.
    m_imageColumnNames.clear();
    m_imageColumnRules.clear();
    m_linkColumnNames.clear();
    m_linkColumnRules.clear();
    m_hiddenColumnNames.clear();

    const qsizetype first = blockStart(text);
    // Covers both a text without blocks and one that begins with a block: the whole text is then
    // the query, and no attributes are applied.
    if (first <= 0) {
        m_queryText = text;
        return m_queryText;
    }
    // For "SELECT * FROM T <?705=PIC(A);?>" the query is the part before "<?", and the loop then
    // sees the block "705=PIC(A);" with id 705.
    m_queryText = text.left(first);
    QString localAttributes;
    QString scan = text.mid(first + 1);
    for (;;) {
        // The start was skipped by one character, which removes a "[" completely but leaves the
        // "?" of "<?".
        if (scan.startsWith(QLatin1Char('?')))
            scan.remove(0, 1);
        qsizetype end = scan.indexOf(QLatin1String("?>"));
        if (end < 0)
            end = scan.indexOf(QLatin1Char(']'));
        if (end > 0) {
            const QString block = scan.left(end);
            // The number at the front selects the option. When several blocks fall in one of the
            // ranges that store text, the last one counts, while column options add up.
            const long id = leadingInteger(block);
            if (id >= 600 && id <= 609)
                m_settingsText = block;
            else if (id >= 610 && id <= 629)
                m_chartText = block;
            else if (id >= 650 && id <= 679)
                m_extraText = block;
            else if (id == 700)
                ParseDirectRunOption(block);
            else if (id >= 2178 && id <= 2198)
                localAttributes = block;
            else if (id == 705 || id == 706 || id == 707)
                ParseColumnOptions(block);
        }
        // The next start is looked for in the text that still holds this
        // block.
        const qsizetype next = blockStart(scan);
        if (next < 0)
            break;
        // Each round drops at least one character, so the loop comes to an end.
        scan = scan.mid(next + 1);
    }
    // The local attributes (2178 to 2198) are applied after the settings text, wherever the two
    // blocks stood in the query.
    if (!m_settingsText.isEmpty())
        ApplyAttributeText(m_settingsText);
    if (!localAttributes.isEmpty())
        ApplyAttributeText(localAttributes);
    return m_queryText;
}

void xfDynamicSQLModel::ParseDirectRunOption(const QString& block)
{
    // Only a value of exactly "1", closed by a semicolon, turns this on: "700=1;" does, "700=1"
    // and "700=01;" do not.
    m_directRun = 0;
    const qsizetype eq = block.indexOf(QLatin1Char('='));
    if (eq < 0)
        return;
    const qsizetype semicolon = block.indexOf(QLatin1Char(';'), eq + 1);
    if (semicolon < 0)
        return;
    if (block.mid(eq + 1, semicolon - eq - 1).trimmed() == QLatin1String("1"))
        m_directRun = 1;
}

void xfDynamicSQLModel::ParseColumnOptions(const QString& block)
{
    // Sends one assignment to the parser for its leading number; other numbers are ignored.
    auto dispatch = [this](const QString& assignment) {
        switch (leadingInteger(assignment)) {
        case 705: ParseImageColumns(assignment); break;
        case 706: ParseLinkColumns(assignment); break;
        case 707: ParseHiddenColumns(assignment); break;
        default: break;
        }
    };
    // Each assignment runs to the last ";" before the next assignment's "=".
    QString rest = block;
    while (!rest.isEmpty()) {
        const qsizetype eq = rest.indexOf(QLatin1Char('='));
        if (eq < 0)
            break;
        const qsizetype nextEq = rest.indexOf(QLatin1Char('='), eq + 1);
        const qsizetype limit = nextEq < 0 ? rest.size() : nextEq;
        // In "705=PIC(A);706=LNK:B;" the second "=" is at 14 and the last ";" before it at 10, so
        // "705=PIC(A);" is dispatched and "706=LNK:B;" remains.
        const qsizetype semicolon = rest.lastIndexOf(QLatin1Char(';'), limit - 1);
        // No semicolon separates this "=" from the next, so the second one belongs to the value,
        // as in "706=LNK:A=1;", and the whole rest is one assignment.
        if (semicolon < eq) {
            dispatch(rest);
            rest.clear();
            break;
        }
        dispatch(rest.left(semicolon + 1));
        rest = rest.mid(semicolon + 1);
    }
    if (!rest.isEmpty())
        dispatch(rest);
}

// Reads items of the form NAME(expression);. The expression ends at the first ")". An item lacking
// a parenthesis or its semicolon ends the parse, and the items before it are kept.
void xfDynamicSQLModel::ParseImageColumns(const QString& assignment)
{
    const QString list = valuePart(assignment);
    qsizetype at = 0;
    for (;;) {
        const qsizetype open = list.indexOf(QLatin1Char('('), at);
        if (open < 0)
            return;
        const qsizetype close = list.indexOf(QLatin1Char(')'), open + 1);
        if (close < 0)
            return;
        const qsizetype semicolon = list.indexOf(QLatin1Char(';'), close + 1);
        if (semicolon < 0)
            return;
        // Name and rule are added together, so equal indexes in the two lists belong to the same
        // column.
        m_imageColumnNames << list.mid(at, open - at).trimmed();
        m_imageColumnRules << ruleOf(list.mid(open + 1, close - open - 1));
        at = semicolon + 1;
    }
}

// Reads items of the form NAME:expression;, split at the first colon, so the expression may
// contain others. "LNK:B;" gives the name LNK and the rule "T();R(B);E()". An item without a colon
// ends the parse.
void xfDynamicSQLModel::ParseLinkColumns(const QString& assignment)
{
    const QString list = valuePart(assignment);
    qsizetype at = 0;
    for (;;) {
        const qsizetype semicolon = list.indexOf(QLatin1Char(';'), at);
        if (semicolon < 0)
            return;
        const QString item = list.mid(at, semicolon - at);
        const qsizetype colon = item.indexOf(QLatin1Char(':'));
        if (colon < 0)
            return;
        m_linkColumnNames << item.left(colon).trimmed();
        m_linkColumnRules << ruleOf(item.mid(colon + 1));
        at = semicolon + 1;
    }
}

// Reads names that each end in a semicolon; a last name without one is not taken, so "A;B" hides
// only A.
void xfDynamicSQLModel::ParseHiddenColumns(const QString& assignment)
{
    const QString list = valuePart(assignment);
    qsizetype at = 0;
    for (;;) {
        const qsizetype semicolon = list.indexOf(QLatin1Char(';'), at);
        if (semicolon < 0)
            return;
        m_hiddenColumnNames << list.mid(at, semicolon - at).trimmed();
        at = semicolon + 1;
    }
}

void xfDynamicSQLModel::ResetForQuery()
{
    // The old contents go even when there is no owner; the model is then left empty, as there is
    // no field to copy a column from.
    DeleteAll();
    if (!m_ownerField)
        return;
    auto* column = new xfFieldModel(*m_ownerField);
    // The owner is the dynamic SQL field itself; its column is a plain field.
    column->DefW().m_ControlType = 2;
    AddField(column);
    xfSubfileRow* row = AddRow(1);
    xfSubfileCell* cell = row ? row->GetCell(0) : nullptr;
    if (!cell)
        return;
    // The cell is to show just the message, so value lists and their conditions are emptied before
    // it is set.
    if (!cell->Edit().m_listAValues.isEmpty() || !cell->Edit().m_listAConditions.isEmpty()) {
        cell->EditW().m_listAValues.clear();
        cell->EditW().m_listAConditions.clear();
    }
    QString loading = xfLoadResourceString(kLoadingMessage);
    if (loading.isEmpty())
        loading = QStringLiteral("Loading");
    cell->SetValue(loading, true);
}

void xfDynamicSQLModel::BuildColumnLayout()
{
    BuildColumnTable();
    // Without an environment the minimum is 0, and the widening below does not take place.
    const xf400EnvironmentControl* env = xfGetEnvironment();
    const int minimum = env ? env->m_minHeadingWidth : 0;
    QStringList columns;
    QString layout;
    for (int i = 0; i < GetFormatFieldCount(); ++i) {
        xfFieldModel* field = GetFormatField(i);
        if (!field)
            continue;
        // A field without an edit code is as wide as its length; with one, the edited width
        // counts.
        int width = field->Edit().m_editCode.isEmpty() ? int(field->Def().m_Length) : field->GetEditWidth();
        // A column narrower than the grids' minimum that was copied from a
        // field takes the longest word of that field's title, when longer.
        if (width < minimum && field->GetLinkedField()) {
            const int longest = field->GetLinkedField()->GetLongestTitleWord();
            // With a minimum of 8 and a width of 3, a longest word of 11 gives 11, but one of 6
            // leaves the width at 3: it is not raised to the minimum.
            if (longest > minimum)
                width = longest;
        }
        const QString entry = QStringLiteral("%1:W%2;").arg(field->m_Name).arg(width);
        // The list takes the same entry without its semicolon: "NAME:W10" beside "NAME:W10;" in
        // the layout text.
        columns << entry.left(entry.size() - 1);
        layout += entry;
    }
    m_columnLayout = layout;
    // The group columns are known before the outline handling looks at
    // them: it turns grouping on and puts them first.
    RebuildGroupFields();
    AdjustColumnList(columns);
    ArrangeColumns(columns);
    // Repeated because the arranging may have changed the columns since the first call; the
    // grouping is refreshed only after that.
    RebuildGroupFields();
    RefreshGrouping();
}
