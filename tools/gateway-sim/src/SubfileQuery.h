#pragma once

#include "DemoCustomers.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

namespace qvsim {

// One condition of a filter cell, parsed into values: the text is never
// handed to anything that executes it.
struct QueryTest {
    enum class Op { Eq, Ne, Lt, Le, Gt, Ge, Like, Between, In };
    DemoColumn column = DemoColumn::None;
    bool negated = false;
    Op op = Op::Eq;
    QStringList operands;   // literal values, quotes removed, '' undone
    bool orWithPrevious = false;
};

// The query document of a subfile page request:
//   QVDOC / WHERE / CNDS / ROWCOND* / FLDCOND* / TEST*(O, T, OP, FS)
//   QVDOC / ORDERBY(O = 1 ascending, 0 descending) / FLD*(O)
//   QVDOC / GROUPBY / FLD*(O)
// Filter rows are alternatives (OR); the cells of a row all hold (AND); the
// tests of a cell are joined by their OP with AND before OR.
struct SubfileQuery {
    QList<QList<QList<QueryTest>>> rows;   // rows -> cells -> tests
    QList<DemoColumn> orderBy;
    bool ascending = true;

    bool matches(const DemoCustomer& c) const;
    // Readable form of the selection, rebuilt from the parsed values.
    QString describe() const;
};

// Parses the document; false with a reason for a malformed document or
// condition, an unknown field or an unsupported form (subqueries).
bool parseSubfileQuery(const QByteArray& xml, SubfileQuery* out, QString* error);

// One condition text for a column, as the client's condition grammar writes
// it (exposed for the error texts of the caller).
bool parseCondition(const QString& text, DemoColumn column, QueryTest* out, QString* error);

} // namespace qvsim
