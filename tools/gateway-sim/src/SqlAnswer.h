#pragma once

#include "DemoCustomers.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace qvsim {

// The demo table the SQL program serves, by the name the demo's customer
// list queries it under.
inline constexpr const char* kDemoCustomerTable = "QVDEMO/CUSTOMERS";

// The query answer document of `statement` on the demo's tables:
//   SELECT * FROM QVDEMO/CUSTOMERS [WHERE <column> = <literal>] [<?681=<column>?>]
// answers the customers (the column compared as data, never run), with
// DIAGNOSTICS SQLCODE 0 and SQLRECCNT, or SQLMSG "NO QUERY RESULTS" when
// none is selected; a statement followed by a drill-down column ("<?681=
// QVCUSTSFLBAL?>", or "[681=...]" as older gateways write it) answers that
// column's figures (DRILLDOWN: COUNT, and SUM AVG MIN MAX of a number)
// instead of the rows; another table answers SQLCODE -204, a statement that
// cannot be read -104, both with an empty SQLMSG.
QByteArray sqlAnswerDocument(const QString& statement, const QList<DemoCustomer>& customers);

// The demo table as it stands for this run of the simulator: the demo
// customers with the changes the update program QSSQLUPD made.
QList<DemoCustomer> demoTable();

// The update program QSSQLUPD over an update document:
//   SQLDOC / UPDATE / FILE(NAME, LIB) / SET(FIELD)   the new values
//                   / WHERE / FIELD(NAME)            the old values
// Each UPDATE changes the rows of the demo table whose named columns hold
// the old values (numbers compared as numbers). The answer is SQLUPDDOC
// with a first MSG naming the rows changed, then one MSG starting with
// "*" per error (an unknown file or column, a column that cannot be
// changed, no matching row, a document that cannot be read).
QByteArray runSqlUpdate(const QByteArray& document);

// Forgets the changes (tests that start a new simulator need not).
void resetDemoTable();

// The answer of the whole list, as a benchmark builds it.
QByteArray customerAnswerDocument(const QString& statement, const QList<DemoCustomer>& customers);

} // namespace qvsim
