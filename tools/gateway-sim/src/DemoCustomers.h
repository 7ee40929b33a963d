#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace qvsim {

// The customers of the demo application, generated the same way on every
// start (a fixed linear congruential sequence), so tests can name rows.
struct DemoCustomer {
    int code = 0;               // QVCUSTSFLCODE, 6 digits
    QString name;               // QVCUSTSFLNAME, upper case, may hold "'"
    QString city;               // QVCUSTSFLCITY
    qint64 balanceCents = 0;    // QVCUSTSFLBAL, 2 decimals, may be negative
    QDate lastOrder;            // QVCUSTSFLDATE
};

// The demo's list has kDemoCustomerCount customers unless the command line
// (--demo-customers N) asks for another number, from 1 to
// kMaxDemoCustomerCount: the codes stay within the field's six digits.
constexpr int kDemoCustomerCount = 300;
constexpr int kMaxDemoCustomerCount = 300000;

// The customers the demo application serves.
const QList<DemoCustomer>& demoCustomers();
// Makes the demo serve `count` customers of the same sequence (the first
// ones unchanged); false with a reason, and the list unchanged, for a count
// outside 1..kMaxDemoCustomerCount. Called once, before the server starts.
bool setDemoCustomerCount(int count, QString* error);
// The same sequence run to `count` customers (the demo's list is its first
// demoCustomers().size()); benchmarks and tests use it for lists of any
// length.
QList<DemoCustomer> generateDemoCustomers(int count);
// The customers of the first `count` of the sequence whose city is one of
// `cities`, in code order: what a city filter on that list selects.
QList<DemoCustomer> demoCustomersOfCities(int count, const QStringList& cities);

// The columns of the customer subfile.
enum class DemoColumn { Option, Code, Name, City, Balance, Date, None };

// A column by its field name ("QVCUSTSFLNAME") or the field name without the
// format's prefix ("NAME"); None for any other text.
DemoColumn demoColumnOf(const QString& name);
QString demoFieldName(DemoColumn column);
bool demoColumnIsNumeric(DemoColumn column);

// The values as the host sends them in an answer: numbers unedited with a
// point for decimals, dates as dd/MM/yy (*DMY).
QString demoCellText(const DemoCustomer& c, DemoColumn column);

} // namespace qvsim
