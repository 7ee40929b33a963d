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

// The answer of the whole list, as a benchmark builds it.
QByteArray customerAnswerDocument(const QString& statement, const QList<DemoCustomer>& customers);

} // namespace qvsim
