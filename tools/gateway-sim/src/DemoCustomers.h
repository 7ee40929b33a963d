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

constexpr int kDemoCustomerCount = 300;

const QList<DemoCustomer>& demoCustomers();
// The same sequence run to `count` customers (the demo's list is its first
// kDemoCustomerCount); benchmarks use it for lists of any length.
QList<DemoCustomer> generateDemoCustomers(int count);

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
