/*
 * Turns the XML query of a subfile page request into typed tests and evaluates them against demo
 * customers in memory. parseSubfileQuery walks the document and hands the text of a TEST to
 * parseCondition, which scans it with TextScanner and checks the values against the column. The
 * resulting SubfileQuery answers matches() by row, cell and test, down to compareValue or
 * likeMatches, while describe() rebuilds a readable statement from the same values. Evaluation
 * does not recheck operands, so tests have to pass through parseCondition first. Both parsers
 * write their result only on success and otherwise set an error text.
 */
#include "SubfileQuery.h"
#include "TextScanner.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cstring>

namespace qvsim {

namespace {


// Reads a decimal number as hundredths, without floating point: "12.5" gives 1250. At most 15
// integer digits are accepted, so the multiplication by 100 stays well inside qint64. On failure
// *out is left untouched.
bool parseCents(const QString& text, qint64* out)
{
    QString t = text.trimmed();
    // A single comma counts as the decimal separator, so "12,50" equals "12.50". Text with both a
    // comma and a point keeps the comma and fails the pattern below.
    if (t.count(QLatin1Char(',')) == 1 && !t.contains(QLatin1Char('.')))
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    // Digits after the second decimal are matched but not captured, so they are cut off and not
    // rounded: "1.239" becomes 123.
    static const QRegularExpression re(QStringLiteral(R"(^([+-]?)(\d{1,15})(?:\.(\d{0,2})\d*)?$)"));
    const QRegularExpressionMatch m = re.match(t);
    if (!m.hasMatch())
        return false;
    // Padding to two digits gives the decimals their weight: "5" must count as 50 hundredths, and
    // a missing fraction as 0.
    QString decimals = m.captured(3);
    while (decimals.size() < 2)
        decimals += QLatin1Char('0');
    // The sign is applied to the finished sum, because "-0.05" has an integer part of 0 that could
    // not carry it.
    const qint64 v = m.captured(2).toLongLong() * 100 + decimals.toLongLong();
    *out = m.captured(1) == QLatin1String("-") ? -v : v;
    return true;
}

// Tries the formats in order and takes the first that yields a valid date; *out is written only
// then.
bool parseDate(const QString& text, QDate* out)
{
    const QString t = text.trimmed();
    for (const char* format : {"dd/MM/yy", "dd/MM/yyyy", "yyyy-MM-dd", "ddMMyy", "dd.MM.yy", "dd-MM-yy"}) {
        QDate d = QDate::fromString(t, QLatin1String(format));
        if (d.isValid()) {
            // Qt reads a two-digit year as 19yy. Years before 1940 move up a century, so 25
            // becomes 2025 while 85 stays 1985. A year written with four digits is kept as it is.
            if (QLatin1String(format).contains(QLatin1String("yyyy")) == false && d.year() < 1940)
                d = d.addYears(100);
            *out = d;
            return true;
        }
    }
    return false;
}

// Checks that a literal suits its column before it is stored in a test. Numbers and dates may come
// with or without apostrophes; the remaining columns insist on them. compareValue relies on this
// check, since it ignores the result of its own parsing.
bool validOperand(DemoColumn column, const QString& value, bool quoted, QString* error)
{
    switch (column) {
    case DemoColumn::Code:
    case DemoColumn::Balance: {
        qint64 v = 0;
        if (!parseCents(value, &v)) {
            *error = QStringLiteral("%1 is not a number").arg(value);
            return false;
        }
        return true;
    }
    case DemoColumn::Date: {
        QDate d;
        if (!parseDate(value, &d)) {
            *error = QStringLiteral("%1 is not a date").arg(value);
            return false;
        }
        return true;
    }
    default:
        if (!quoted) {
            *error = QStringLiteral("the value %1 must be written between apostrophes").arg(value);
            return false;
        }
        return true;
    }
}

// -1, 0, 1 as the customer's value compares with the operand.
int compareValue(const DemoCustomer& c, DemoColumn column, const QString& operand)
{
    switch (column) {
    case DemoColumn::Code: {
        qint64 v = 0;
        parseCents(operand, &v);
        // The code is scaled to hundredths to match parseCents. An operand of 12.5 becomes 1250
        // and so falls between the codes 12 (1200) and 13 (1300) instead of being cut to 12.
        const qint64 mine = qint64(c.code) * 100;
        return mine < v ? -1 : mine > v ? 1 : 0;
    }
    case DemoColumn::Balance: {
        qint64 v = 0;
        parseCents(operand, &v);
        return c.balanceCents < v ? -1 : c.balanceCents > v ? 1 : 0;
    }
    case DemoColumn::Date: {
        QDate d;
        parseDate(operand, &d);
        return c.lastOrder < d ? -1 : c.lastOrder > d ? 1 : 0;
    }
    default: {
        // Character comparison ignores trailing blanks, as the database does.
        QString a = demoCellText(c, column);
        QString b = operand;
        while (a.endsWith(QLatin1Char(' ')))
            a.chop(1);
        while (b.endsWith(QLatin1Char(' ')))
            b.chop(1);
        // This comparison is case-sensitive and goes by character code, not by the rules of a
        // language.
        const int r = a.compare(b);
        return r < 0 ? -1 : r > 0 ? 1 : 0;
    }
    }
}

// Translates a LIKE pattern into a regular expression anchored at both ends, so the whole value
// has to fit: "A%_1" becomes "^A.*.1$". Other characters are escaped and stand for themselves.
// There is no escape sign, so % and _ act as wildcards wherever they appear.
bool likeMatches(const QString& value, const QString& pattern)
{
    QString re = QStringLiteral("^");
    for (const QChar ch : pattern) {
        if (ch == QLatin1Char('%'))
            re += QStringLiteral(".*");
        else if (ch == QLatin1Char('_'))
            re += QLatin1Char('.');
        else
            re += QRegularExpression::escape(QString(ch));
    }
    re += QLatin1Char('$');
    return QRegularExpression(re, QRegularExpression::DotMatchesEverythingOption).match(value).hasMatch();
}

// Evaluates one test on one customer. The operator is worked out first and the negation applied to
// its result, so NOT covers the whole of a BETWEEN or IN.
bool testMatches(const QueryTest& t, const DemoCustomer& c)
{
    bool r = false;
    switch (t.op) {
    case QueryTest::Op::Eq: r = compareValue(c, t.column, t.operands.value(0)) == 0; break;
    case QueryTest::Op::Ne: r = compareValue(c, t.column, t.operands.value(0)) != 0; break;
    case QueryTest::Op::Lt: r = compareValue(c, t.column, t.operands.value(0)) < 0; break;
    case QueryTest::Op::Le: r = compareValue(c, t.column, t.operands.value(0)) <= 0; break;
    case QueryTest::Op::Gt: r = compareValue(c, t.column, t.operands.value(0)) > 0; break;
    case QueryTest::Op::Ge: r = compareValue(c, t.column, t.operands.value(0)) >= 0; break;
    // Both bounds belong to the range. With the lower bound above the upper one, nothing matches.
    case QueryTest::Op::Between:
        r = compareValue(c, t.column, t.operands.value(0)) >= 0 && compareValue(c, t.column, t.operands.value(1)) <= 0;
        break;
    case QueryTest::Op::In:
        for (const QString& o : t.operands)
            r = r || compareValue(c, t.column, o) == 0;
        break;
    case QueryTest::Op::Like: {
        // Trailing blanks are removed from the cell so that a pattern such as "%SON" can reach the
        // end of a padded value. LIKE works on the cell's displayed text, for numbers and dates
        // too.
        QString value = demoCellText(c, t.column);
        while (value.endsWith(QLatin1Char(' ')))
            value.chop(1);
        r = likeMatches(value, t.operands.value(0));
        break;
    }
    }
    return t.negated ? !r : r;
}

// The tests of one cell: AND binds before OR.
bool cellMatches(const QList<QueryTest>& tests, const DemoCustomer& c)
{
    // `chain` holds the current run of AND tests and `any` the runs already closed by an OR. For a
    // OR b AND c, the OR stores a in `any` and restarts the chain, which ends as b AND c; the
    // result is a OR (b AND c). A connector on the first test has no effect.
    bool any = false;
    bool chain = true;
    for (qsizetype i = 0; i < tests.size(); ++i) {
        if (i > 0 && tests[i].orWithPrevious) {
            any = any || chain;
            chain = true;
        }
        chain = chain && testMatches(tests[i], c);
    }
    return any || chain;
}

// Writes a value as a literal, doubling inner apostrophes: O'HARA becomes 'O''HARA'. This is the
// reverse of what TextScanner::literal undoes. The parameter is a copy because replace() changes
// it in place.
QString quote(QString v)
{
    return QLatin1Char('\'') + v.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// Writes one test as text. The negation always comes in front of the field, even if the condition
// had it after the field name.
QString describeTest(const QueryTest& t)
{
    const QString field = demoFieldName(t.column);
    const bool numeric = demoColumnIsNumeric(t.column);
    auto lit = [numeric](const QString& v) { return numeric ? v : quote(v); };
    QString op;
    QString rhs;
    switch (t.op) {
    case QueryTest::Op::Eq: op = QStringLiteral("="); break;
    case QueryTest::Op::Ne: op = QStringLiteral("<>"); break;
    case QueryTest::Op::Lt: op = QStringLiteral("<"); break;
    case QueryTest::Op::Le: op = QStringLiteral("<="); break;
    case QueryTest::Op::Gt: op = QStringLiteral(">"); break;
    case QueryTest::Op::Ge: op = QStringLiteral(">="); break;
    case QueryTest::Op::Like: op = QStringLiteral("LIKE"); rhs = quote(t.operands.value(0)); break;
    case QueryTest::Op::Between:
        op = QStringLiteral("BETWEEN");
        rhs = lit(t.operands.value(0)) + QStringLiteral(" AND ") + lit(t.operands.value(1));
        break;
    case QueryTest::Op::In: {
        QStringList items;
        for (const QString& o : t.operands)
            items << lit(o);
        op = QStringLiteral("IN");
        rhs = QLatin1Char('(') + items.join(QStringLiteral(", ")) + QLatin1Char(')');
        break;
    }
    }
    // The simple comparisons leave `rhs` empty and share this line. The other operators have
    // filled it by now, since their text has at least apostrophes, AND or parentheses.
    if (rhs.isEmpty())
        rhs = lit(t.operands.value(0));
    return (t.negated ? QStringLiteral("NOT ") : QString()) + field + QLatin1Char(' ') + op + QLatin1Char(' ') + rhs;
}

// The column of a FLD of ORDERBY: a field name, or an expression (date
// columns are sent as conversions) that names exactly one known field.
DemoColumn orderColumn(const QString& text)
{
    // A plain field name is settled here; only other text is searched for a field inside an
    // expression.
    const DemoColumn direct = demoColumnOf(text);
    if (direct != DemoColumn::None)
        return direct;
    static const QRegularExpression word(QStringLiteral("[A-Z0-9_$#@]+"));
    DemoColumn found = DemoColumn::None;
    auto it = word.globalMatch(text.toUpper());
    while (it.hasNext()) {
        const QString w = it.next().captured(0);
        // Function names and other words of the expression are passed over; only words with this
        // prefix count as fields.
        if (!w.startsWith(QLatin1String("QVCUSTSFL")))
            continue;
        const DemoColumn c = demoColumnOf(w);
        // An unknown field, or a second one different from the first, makes the expression
        // ambiguous and ends the search. The same field may occur repeatedly.
        if (c == DemoColumn::None || (found != DemoColumn::None && found != c))
            return DemoColumn::None;
        found = c;
    }
    return found;
}

} // namespace

// Reads one condition in the order [NOT] [field] [NOT] operator value(s), so "> 100" and "NOT
// field > 100" are both accepted. The test is built in a local and copied to *out at the end,
// which leaves *out unchanged on failure.
bool parseCondition(const QString& text, DemoColumn column, QueryTest* out, QString* error)
{
    QueryTest t;
    t.column = column;
    TextScanner cur(text);
    if (cur.keyword(QStringLiteral("NOT")))
        t.negated = true;
    // A complete expression names the field itself first.
    const QString field = demoFieldName(column);
    if (cur.keyword(field)) {
        // NOT may stand before or after the field name, but only one is taken; a second one is
        // then met where the operator is expected and fails.
        if (!t.negated && cur.keyword(QStringLiteral("NOT")))
            t.negated = true;
    }
    struct OpText { const char* text; QueryTest::Op op; bool word; };
    // Order matters for the symbols, which match as prefixes: were ">" tried before ">=", the text
    // ">= 5" would leave "= 5" to be read as the value. Words go through keyword(), which also
    // checks the character after them.
    static const OpText ops[] = {
        {"BETWEEN", QueryTest::Op::Between, true}, {"LIKE", QueryTest::Op::Like, true},
        {"IN", QueryTest::Op::In, true},           {"<>", QueryTest::Op::Ne, false},
        {">=", QueryTest::Op::Ge, false},          {"<=", QueryTest::Op::Le, false},
        {">", QueryTest::Op::Gt, false},           {"<", QueryTest::Op::Lt, false},
        {"=", QueryTest::Op::Eq, false},
    };
    bool found = false;
    for (const OpText& o : ops) {
        const QString s = QLatin1String(o.text);
        if (o.word ? cur.keyword(s) : cur.symbol(s)) {
            t.op = o.op;
            found = true;
            break;
        }
    }
    if (!found) {
        *error = QStringLiteral("condition \"%1\": no operator").arg(text);
        return false;
    }
    // Looks ahead without moving the scanner, to give quantified subqueries an error of their own.
    // The parenthesis is required, so a bare word ANY is not caught here. A subquery inside IN
    // fails later, because SELECT is neither a quoted text, a number nor a date.
    const QString rest = cur.rest().trimmed().toUpper();
    for (const char* q : {"ANY", "ALL", "SOME"}) {
        if (rest.startsWith(QLatin1String(q)) && rest.mid(int(strlen(q))).trimmed().startsWith(QLatin1Char('('))) {
            *error = QStringLiteral("condition \"%1\": subqueries are not supported").arg(text);
            return false;
        }
    }
    // Reads the next value, checks it and appends it to the operands. operand() gives no reason
    // when the text ends or a delimiter comes first, hence the substitute "a value is missing".
    auto take = [&](QString* value) {
        bool quoted = false;
        QString why;
        if (!cur.operand(value, &quoted, &why)) {
            *error = QStringLiteral("condition \"%1\": %2").arg(text, why.isEmpty() ? QStringLiteral("a value is missing") : why);
            return false;
        }
        // LIKE skips the value check because a pattern such as 12% is not a valid number.
        if (t.op != QueryTest::Op::Like && !validOperand(column, *value, quoted, &why)) {
            *error = QStringLiteral("condition \"%1\": %2").arg(text, why);
            return false;
        }
        // Number and date columns accept a pattern without apostrophes; text columns do not.
        if (t.op == QueryTest::Op::Like && !quoted && !demoColumnIsNumeric(column) && column != DemoColumn::Date) {
            *error = QStringLiteral("condition \"%1\": the pattern must be written between apostrophes").arg(text);
            return false;
        }
        t.operands << *value;
        return true;
    };
    QString v;
    if (t.op == QueryTest::Op::In) {
        if (!cur.symbol(QStringLiteral("("))) {
            *error = QStringLiteral("condition \"%1\": IN needs a list in parentheses").arg(text);
            return false;
        }
        // At least one value is required, so "IN ()" and a list ending in a comma are both refused
        // by take().
        do {
            if (!take(&v))
                return false;
        } while (cur.symbol(QStringLiteral(",")));
        if (!cur.symbol(QStringLiteral(")"))) {
            *error = QStringLiteral("condition \"%1\": the IN list is not closed").arg(text);
            return false;
        }
    } else if (t.op == QueryTest::Op::Between) {
        if (!take(&v))
            return false;
        // This AND separates the two bounds. It is unrelated to the AND that joins tests, which
        // arrives in an attribute of the document.
        if (!cur.keyword(QStringLiteral("AND"))) {
            *error = QStringLiteral("condition \"%1\": BETWEEN needs AND").arg(text);
            return false;
        }
        if (!take(&v))
            return false;
    } else if (!take(&v)) {
        return false;
    }
    // Text left over is an error, so "= 5 OR 1 = 1" is refused as a whole and not shortened to "=
    // 5".
    if (!cur.atEnd()) {
        *error = QStringLiteral("condition \"%1\": unexpected text %2").arg(text, cur.rest().trimmed());
        return false;
    }
    *out = t;
    return true;
}

bool SubfileQuery::matches(const DemoCustomer& c) const
{
    // A query without rows has no filter and selects every customer.
    if (rows.isEmpty())
        return true;
    for (const auto& row : rows) {
        bool all = true;
        for (const auto& cell : row)
            all = all && cellMatches(cell, c);
        if (all)
            return true;
    }
    return false;
}

// Parentheses keep the grouping visible: cells a and b in one row and c in the next give WHERE
// ((a) AND (b)) OR ((c)).
QString SubfileQuery::describe() const
{
    QStringList alternatives;
    for (const auto& row : rows) {
        QStringList cells;
        for (const auto& cell : row) {
            QString s;
            for (qsizetype i = 0; i < cell.size(); ++i) {
                if (i > 0)
                    s += cell[i].orWithPrevious ? QStringLiteral(" OR ") : QStringLiteral(" AND ");
                s += describeTest(cell[i]);
            }
            cells << QLatin1Char('(') + s + QLatin1Char(')');
        }
        alternatives << cells.join(QStringLiteral(" AND "));
    }
    QString text = QStringLiteral("SELECT * FROM QVDEMO/CUSTOMERS");
    if (!alternatives.isEmpty())
        text += QStringLiteral(" WHERE (") + alternatives.join(QStringLiteral(") OR (")) + QLatin1Char(')');
    if (!orderBy.isEmpty()) {
        QStringList names;
        // The document has a single direction for the whole ordering, so DESC is repeated after
        // each column.
        for (DemoColumn c : orderBy)
            names << demoFieldName(c) + (ascending ? QString() : QStringLiteral(" DESC"));
        text += QStringLiteral(" ORDER BY ") + names.join(QStringLiteral(", "));
    }
    return text;
}

// Walks the nested elements with one loop per level. readNextStartElement() returns false at the
// end of the current element, so a loop has to consume a child completely, by reading or skipping
// it, before asking for the next one.
bool parseSubfileQuery(const QByteArray& xml, SubfileQuery* out, QString* error)
{
    SubfileQuery q;
    // An empty document is valid and gives the default query: no filter and no ordering.
    if (xml.trimmed().isEmpty()) {
        *out = q;
        return true;
    }
    QXmlStreamReader xr(xml);
    if (!xr.readNextStartElement() || xr.name() != QLatin1String("QVDOC")) {
        *error = QStringLiteral("the query document is not a QVDOC document");
        return false;
    }
    while (xr.readNextStartElement()) {
        if (xr.name() == QLatin1String("WHERE")) {
            while (xr.readNextStartElement()) {
                if (xr.name() != QLatin1String("CNDS")) {
                    xr.skipCurrentElement();
                    continue;
                }
                while (xr.readNextStartElement()) {
                    if (xr.name() != QLatin1String("ROWCOND")) {
                        xr.skipCurrentElement();
                        continue;
                    }
                    QList<QList<QueryTest>> row;
                    while (xr.readNextStartElement()) {
                        if (xr.name() != QLatin1String("FLDCOND")) {
                            xr.skipCurrentElement();
                            continue;
                        }
                        QList<QueryTest> cell;
                        while (xr.readNextStartElement()) {
                            if (xr.name() != QLatin1String("TEST")) {
                                xr.skipCurrentElement();
                                continue;
                            }
                            // The attributes are fetched before readElementText(), which moves the
                            // reader on to the closing tag.
                            const QString field = xr.attributes().value(QLatin1String("O")).toString();
                            const QString connector = xr.attributes().value(QLatin1String("OP")).toString().trimmed().toUpper();
                            const QString text = xr.readElementText(QXmlStreamReader::IncludeChildElements);
                            const DemoColumn column = demoColumnOf(field);
                            if (column == DemoColumn::None || column == DemoColumn::Option) {
                                *error = QStringLiteral("field %1 cannot be filtered").arg(field);
                                return false;
                            }
                            // A missing connector is accepted and counts as AND.
                            if (!connector.isEmpty() && connector != QLatin1String("AND") && connector != QLatin1String("OR")) {
                                *error = QStringLiteral("connector %1 is not AND or OR").arg(connector);
                                return false;
                            }
                            QueryTest t;
                            if (!parseCondition(text, column, &t, error))
                                return false;
                            // Set after parseCondition, which overwrites the whole test and would
                            // reset the flag.
                            t.orWithPrevious = connector == QLatin1String("OR");
                            cell << t;
                        }
                        // Empty cells are dropped, and so are empty rows below. A row without
                        // cells would match every customer and, as rows are alternatives, cancel
                        // the other rows.
                        if (!cell.isEmpty())
                            row << cell;
                    }
                    if (!row.isEmpty())
                        q.rows << row;
                }
            }
        } else if (xr.name() == QLatin1String("ORDERBY")) {
            // Only "0" means descending; a missing or different value leaves the order ascending.
            q.ascending = xr.attributes().value(QLatin1String("O")).toString().trimmed() != QLatin1String("0");
            while (xr.readNextStartElement()) {
                if (xr.name() == QLatin1String("FLD")) {
                    const QString name = xr.attributes().value(QLatin1String("O")).toString();
                    const DemoColumn column = orderColumn(name);
                    if (column == DemoColumn::None) {
                        *error = QStringLiteral("the rows cannot be ordered by %1").arg(name.trimmed());
                        return false;
                    }
                    q.orderBy << column;
                }
                // Also needed after a FLD, whose attributes were read while the element itself is
                // still open.
                xr.skipCurrentElement();
            }
        } else {
            xr.skipCurrentElement(); // GROUPBY: the demo keeps no groups
        }
    }
    // Malformed XML merely ends the loops above, as if the elements had closed. This check tells
    // the two cases apart and keeps a half-read filter from being returned.
    if (xr.hasError()) {
        *error = QStringLiteral("the query document cannot be read: %1").arg(xr.errorString());
        return false;
    }
    *out = q;
    return true;
}

} // namespace qvsim
