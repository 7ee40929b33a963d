#pragma once

#include <QString>

class xfSubfileRows;

// Writes the filter document of a subfile's filter rows to `path` (UTF-8,
// written aside and renamed into place): QVDOC/QVHEAD/ROWS with one ROW per
// changed row (status 'C'), and in it one element per non-empty filterable
// cell, named after the field's host-safe name, holding the condition text,
// with the attribute A="Y" when the cell is advanced, then O = the field's
// name. Answers 1 when at least one cell was written, 0 otherwise or when
// the file cannot be written. The settings manager's filter-row reader reads
// it back.
int WriteFilterDocument(const xfSubfileRows& rows, const QString& path);
