#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class xfSubfileModelEx;

// The cells of one answer row shown by its columns: (column name, value) in
// column order, hidden columns left out.
using xfAnswerRowCells = QList<QPair<QString, QString>>;

// Hands `take` the shown cells of every data row, row by row: how the rows of
// an SQL answer read into a scratch subfile are taken apart by column name.
void xfForEachAnswerRow(xfSubfileModelEx& rows, const std::function<void(const xfAnswerRowCells&)>& take);
