/*
 * Builds a reproducible customer list from a seeded number sequence, keeps one such list as the
 * shared one the demo serves, and turns its columns into field names and cell texts. Readers get a
 * reference to the shared list and no lock guards it, so its length has to be set before anything
 * reads it.
 */
#include "DemoCustomers.h"

#include <iterator>

namespace qvsim {

namespace {

const char* const kSurnames[] = {
    "ROSSI", "BIANCHI", "O'NEIL", "FERRARI", "ESPOSITO", "D'ANGELO", "COLOMBO", "RICCI", "MARINO", "GRECO",
    "BRUNO", "GALLO", "CONTI", "DE LUCA", "MANCINI", "COSTA", "GIORDANO", "RIZZO", "LOMBARDI", "MORETTI",
};
const char* const kKinds[] = {"SRL", "SPA", "& FIGLI", "SNC", "SAS", "IMPIANTI", "TRASPORTI", "FORNITURE"};
const char* const kCities[] = {"MILANO", "ROMA", "TORINO", "NAPOLI", "BOLOGNA",
                               "FIRENZE", "GENOVA", "VENEZIA", "BARI", "PALERMO"};

} // namespace

QList<DemoCustomer> generateDemoCustomers(int count)
{
    QList<DemoCustomer> out;
    quint32 seed = 20261201u;
    // Each call advances the seed, wrapping modulo 2^32, and returns its upper 24 bits, since the
    // low bits of such a generator repeat quickly. A row draws four numbers in a fixed order
    // (code, city, balance, date); adding or moving a draw changes the rows that tests rely on.
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFFFFu;
    };
    const int surnames = int(std::size(kSurnames));
    const int kinds = int(std::size(kKinds));
    const int cities = int(std::size(kCities));
    for (int i = 0; i < count; ++i) {
        DemoCustomer c;
        // Row i gets a code from 1000+3i to 1002+3i, so codes are unique and ascending. The last
        // row of 300000 gets at most 1000+899997+2 = 900999, still six digits.
        c.code = 1000 + i * 3 + int(next() % 3);
        // Every surname with every kind once before any repeats, so that a
        // name picks out a known set of rows.
        c.name = QStringLiteral("%1 %2").arg(QLatin1String(kSurnames[i % surnames]),
                                             QLatin1String(kKinds[(i / surnames) % kinds]));
        // 20 surnames with 8 kinds give 160 plain names; row 160 starts over as "ROSSI SRL 2".
        if (i >= surnames * kinds)
            c.name += QStringLiteral(" %1").arg(i / (surnames * kinds) + 1);
        c.city = QLatin1String(kCities[next() % cities]);
        // The cast to a signed type comes before the subtraction, which would otherwise wrap.
        // Balances run from -2500.00 to 17499.99.
        c.balanceCents = qint64(next() % 2000000) - 250000;
        c.lastOrder = QDate(2024, 1, 1).addDays(int(next() % 700));
        out.append(c);
    }
    return out;
}

namespace {

QList<DemoCustomer>& servedCustomers()
{
    // Built with the default length on first use, even when that first use is the call that
    // replaces it.
    static QList<DemoCustomer> list = generateDemoCustomers(kDemoCustomerCount);
    return list;
}

} // namespace

const QList<DemoCustomer>& demoCustomers()
{
    return servedCustomers();
}

bool setDemoCustomerCount(int count, QString* error)
{
    if (count < 1 || count > kMaxDemoCustomerCount) {
        if (error)
            *error = QStringLiteral("the number of demo customers must be from 1 to %1").arg(kMaxDemoCustomerCount);
        return false;
    }
    // Assigns into the same list object, so references from demoCustomers() see the new rows,
    // while iterators and references to single rows no longer hold.
    servedCustomers() = generateDemoCustomers(count);
    return true;
}

QList<DemoCustomer> demoCustomersOfCities(int count, const QStringList& cities)
{
    QList<DemoCustomer> out;
    // Generates the whole sequence anew on each call and leaves the served list alone; city names
    // must match exactly, in upper case.
    for (const DemoCustomer& c : generateDemoCustomers(count))
        if (cities.contains(c.city))
            out.append(c);
    return out;
}

DemoColumn demoColumnOf(const QString& text)
{
    QString name = text.trimmed().toUpper();
    if (name.startsWith(QLatin1String("QVCUSTSFL")))
        name = name.mid(9);
    if (name == QLatin1String("OPT"))
        return DemoColumn::Option;
    if (name == QLatin1String("CODE"))
        return DemoColumn::Code;
    if (name == QLatin1String("NAME"))
        return DemoColumn::Name;
    if (name == QLatin1String("CITY"))
        return DemoColumn::City;
    if (name == QLatin1String("BAL"))
        return DemoColumn::Balance;
    if (name == QLatin1String("DATE"))
        return DemoColumn::Date;
    return DemoColumn::None;
}

QString demoFieldName(DemoColumn column)
{
    switch (column) {
    case DemoColumn::Option: return QStringLiteral("QVCUSTSFLOPT");
    case DemoColumn::Code: return QStringLiteral("QVCUSTSFLCODE");
    case DemoColumn::Name: return QStringLiteral("QVCUSTSFLNAME");
    case DemoColumn::City: return QStringLiteral("QVCUSTSFLCITY");
    case DemoColumn::Balance: return QStringLiteral("QVCUSTSFLBAL");
    case DemoColumn::Date: return QStringLiteral("QVCUSTSFLDATE");
    case DemoColumn::None: break;
    }
    return QString();
}

bool demoColumnIsNumeric(DemoColumn column)
{
    return column == DemoColumn::Code || column == DemoColumn::Balance;
}

QString demoCellText(const DemoCustomer& c, DemoColumn column)
{
    switch (column) {
    case DemoColumn::Option: return QString();
    case DemoColumn::Code: return QString::number(c.code);
    case DemoColumn::Name: return c.name;
    case DemoColumn::City: return c.city;
    case DemoColumn::Balance: {
        // The sign is written apart from the digits because -50 / 100 is 0 and would lose it: -50
        // cents becomes "-0.50". The cents are padded to two digits, so 1205 becomes "12.05".
        const qint64 a = c.balanceCents < 0 ? -c.balanceCents : c.balanceCents;
        return QStringLiteral("%1%2.%3")
            .arg(c.balanceCents < 0 ? QStringLiteral("-") : QString())
            .arg(a / 100)
            .arg(a % 100, 2, 10, QLatin1Char('0'));
    }
    case DemoColumn::Date: return c.lastOrder.toString(QStringLiteral("dd/MM/yy"));
    case DemoColumn::None: break;
    }
    return QString();
}

} // namespace qvsim
