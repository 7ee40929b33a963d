#pragma once

#include <QString>

#include <memory>
#include <vector>

// One field of a stored filter row: the field's name (twice: the second
// name is the one the row cell is looked up by), the condition text and
// whether the condition was built in the filter dialog's advanced mode.
class xfFilterField
{
public:
    virtual ~xfFilterField() = default;

    QString m_name;
    QString m_secondName;
    QString m_condition;
    qint32 m_advanced = 0;
};

// Stored filter rows as they are read back from the host: one entry per
// row, each the fields of that row in document order.
using xfFilterFieldRow = std::vector<std::unique_ptr<xfFilterField>>;
using xfFilterFieldRows = std::vector<xfFilterFieldRow>;
