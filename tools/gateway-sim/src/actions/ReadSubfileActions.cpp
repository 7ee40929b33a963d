// READSUBFILE: one page of the demo's customer subfile for a running job,
// with the query document (CONDITIONS, Base64) applied as data: the filter
// rows select, ORDERBY sorts (a stable sort, ties in code order). RRNFROM and
// RRNTO count records of the selected, sorted list from 1; RRNFROM 0 with
// RRNTO 0 asks for the whole list (at most PAGESIZE rows, 9999 by default).
// A query the host cannot read answers a host message and no rows.
#include "ActionTable.h"
#include "DemoScreens.h"
#include "SimData.h"
#include "SubfileQuery.h"

#include <algorithm>

namespace qvsim {

namespace {

// ERRORCODE is a number (the client also reads it as one); the message
// carries the message identifier.
void subfileError(ActionContext& c, int code, const QString& id, const QString& text)
{
    c.answer.setAction(QLatin1String(action::Proceed));
    c.answer.setHeader(QStringLiteral("ERRORCODE"), QString::number(code));
    c.answer.addMessage(0, 30, id + QStringLiteral(" - ") + text);
}

int number(const ActionContext& c, const char* name, int fallback, bool* ok)
{
    const QString text = c.param(QLatin1String(name)).trimmed();
    if (text.isEmpty())
        return fallback;
    bool good = false;
    const int v = text.toInt(&good);
    if (!good || v < 0)
        *ok = false;
    return v;
}

int compareBy(const DemoCustomer& a, const DemoCustomer& b, DemoColumn column)
{
    switch (column) {
    case DemoColumn::Code: return a.code < b.code ? -1 : a.code > b.code;
    case DemoColumn::Balance: return a.balanceCents < b.balanceCents ? -1 : a.balanceCents > b.balanceCents;
    case DemoColumn::Date: return a.lastOrder < b.lastOrder ? -1 : a.lastOrder > b.lastOrder;
    case DemoColumn::Name: return a.name.compare(b.name);
    case DemoColumn::City: return a.city.compare(b.city);
    default: return 0;
    }
}

QList<DemoCustomer> customersAt(const QList<DemoCustomer>& all, const QList<int>& indexes)
{
    QList<DemoCustomer> out;
    out.reserve(indexes.size());
    for (int i : indexes)
        out << all.at(i);
    return out;
}

void readSubfile(ActionContext& c)
{
    DemoJob job;
    const QString jobKey = c.param(QStringLiteral("K18")).trimmed();
    if (!findDemoJob(c, jobKey, &job)) {
        c.answer.setProgramError(QStringLiteral("CPF1321"), QStringLiteral("Job %1 not found.").arg(jobKey));
        return;
    }
    c.answer.setAction(QLatin1String(action::Proceed));
    c.answer.setHeader(QStringLiteral("K18"), job.jobKey);
    c.answer.setHeader(QStringLiteral("KPGM18"), job.programKey);
    c.answer.setHeader(QStringLiteral("JOBNAME"), job.jobName);
    const QString dspf = c.param(QStringLiteral("DSPFNAME")).trimmed().toUpper();
    QString format = c.param(QStringLiteral("FMTNAME")).trimmed().toUpper();
    if (!format.startsWith(QLatin1String("QV")))
        format.prepend(QStringLiteral("QV"));
    if (dspf != QLatin1String("CUSTLIST") || format != QLatin1String("QVCUSTSFL")) {
        subfileError(c, 5029, QStringLiteral("CPF5029"),
                     QStringLiteral("Subfile %1 of %2 has no rows to read.").arg(format, dspf));
        return;
    }
    c.answer.setHeader(QStringLiteral("DSPFNAME"), dspf);
    c.answer.setHeader(QStringLiteral("QVDSPFLIB"), kDemoLibrary);
    c.answer.setHeader(QStringLiteral("MSTFMTN"), QStringLiteral("QVCUSTCTL"));

    bool ok = true;
    int from = number(c, "RRNFROM", 1, &ok);
    int to = number(c, "RRNTO", 0, &ok);
    int page = number(c, "PAGESIZE", 9999, &ok);
    if (!ok) {
        subfileError(c, 5035, QStringLiteral("CPF5035"), QStringLiteral("The record range is not valid."));
        return;
    }

    QByteArray queryXml;
    const QString conditions = c.param(QStringLiteral("CONDITIONS")).trimmed();
    if (!conditions.isEmpty()) {
        const auto decoded = QByteArray::fromBase64Encoding(conditions.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) {
            subfileError(c, 104, QStringLiteral("SQL0104"), QStringLiteral("The query document is not valid Base64."));
            return;
        }
        queryXml = decoded.decoded;
        // The client's buffer may carry zero bytes behind the document.
        while (queryXml.endsWith('\0'))
            queryXml.chop(1);
    }
    SubfileQuery query;
    QString error;
    if (!parseSubfileQuery(queryXml, &query, &error)) {
        subfileError(c, 104, QStringLiteral("SQL0104"), error);
        return;
    }

    const QList<DemoCustomer>& all = demoCustomers();
    QList<int> picked;
    for (int i = 0; i < all.size(); ++i)
        if (query.matches(all[i]))
            picked << i;
    if (!query.orderBy.isEmpty()) {
        std::stable_sort(picked.begin(), picked.end(), [&query, &all](int a, int b) {
            for (DemoColumn col : query.orderBy) {
                const int r = compareBy(all[a], all[b], col);
                if (r != 0)
                    return query.ascending ? r < 0 : r > 0;
            }
            return false;
        });
    }
    // The job's subfile now holds the records as read: the options sent on
    // them later name customers by these record numbers.
    QList<int> order = picked.size() == all.size() && query.orderBy.isEmpty() ? QList<int>() : picked;
    if (order != job.subfileOrder) {
        job.subfileOrder = order;
        storeDemoJob(job);
    }
    c.answer.setHeader(QStringLiteral("QVQUERY"), query.describe());
    // The page size asked for, echoed for tests.
    c.answer.setHeader(QStringLiteral("QVSIMPAGESIZE"), QString::number(page));

    const int total = int(picked.size());
    if (page <= 0)
        page = 9999;
    if (from == 0 && to == 0) {
        from = 1;
        to = total;
    }
    from = qMax(1, from);
    if (to < from)
        to = from + page - 1;
    to = qMin(to, from + page - 1);
    to = qMin(to, total);
    const int count = qMax(0, to - from + 1);
    // The records served and the selection they came from, for tests that
    // follow a list's paging and the conditions it was read with.
    setLogNote(QStringLiteral("rows %1-%2 %3").arg(from).arg(from + count - 1).arg(query.describe()));
    const QByteArray x = "<QVCUSTSFL O=\"QVCUSTSFL\">" + customerRows(customersAt(all, picked.mid(from - 1, count)), from)
                         + subfileValues(from, count, total) + "</QVCUSTSFL>";
    c.answer.addHeaderFormatName(QStringLiteral("QVCUSTSFL"));
    c.answer.setFormatsXml(x);
    if (total == 0)
        c.answer.addMessage(0, 10, QStringLiteral("CPF5025 - No customer meets the selection."));
}

} // namespace

void registerReadSubfileActions(ActionTable& t)
{
    t.add(program::Display, QStringLiteral("READSUBFILE"), readSubfile);
}

} // namespace qvsim
